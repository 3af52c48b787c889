#include "gui/template_values.h"

#include "core/diag/log.h"
#include "core/misc/value_text.h"
#include "graphics/fonts_factory.h"

namespace lk::gui
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;

const CSettingsGroup& FindWidgetTemplate(const CSettingsGroup& node, const char* kind,
                                         const TemplateLoadContext* context)
{
    if (!context || !context->templates)
        return CSettingsGroup::GetEmptyGroup();
    return context->templates->GetGroupWithValue(SettingsName(kind), SettingsName("id"),
                                                 node.GetValue(SettingsName(kind)), false);
}

lk::String<char, 88> ReadName(const CSettingsGroup& group, const char* key)
{
    return lk::String<char, 88>(group.GetValue(SettingsName(key)));
}

namespace
{
template <class T> T ReadNumber(const CSettingsGroup& group, const char* key)
{
    const std::string& text = group.GetValue(SettingsName(key));
    T value = 0;
    if (!text.empty() && !lk::misc::ParseDecimal(text, value))
    {
        LK_LOG("gui", 2, "Template value '%s' of \"%s\" is not a decimal number; 0 is used", text.c_str(), key);
        return 0;
    }
    return value;
}
} // namespace

int32_t ReadInt(const CSettingsGroup& group, const char* key)
{
    return ReadNumber<int32_t>(group, key);
}

float ReadDecimal(const CSettingsGroup& group, const char* key)
{
    return ReadNumber<float>(group, key);
}

bool ReadFlag(const CSettingsGroup& group, const char* key, bool& flag)
{
    const CSettingsGroup::Value* value = group.FindValue(SettingsName(key));
    if (!value)
        return false;
    flag = lk::misc::IsTrueText(value->text.str());
    return true;
}

lk::fonts::CFont* ReadFont(const CSettingsGroup& group, const char* key)
{
    const lk::String<char, 88> name = ReadName(group, key);
    lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance();
    return fonts && !name.empty() ? fonts->FindFont(name) : nullptr;
}
} // namespace lk::gui
