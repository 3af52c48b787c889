/*
 * Turns the text values of template settings into names, numbers, flags, insets and fonts. The
 * readers follow two conventions. Those that return the value fall back to 0 or null, so the
 * caller cannot tell a fallback from a real value. Those that fill an argument return whether they
 * wrote it and otherwise leave it as it was, so a caller can set its default first.
 */
#include "gui/template_values.h"

#include "core/diag/log.h"
#include "core/misc/value_text.h"
#include "graphics/fonts_factory.h"

#include <algorithm>
#include <vector>

namespace lk::gui
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;

const CSettingsGroup& FindWidgetTemplate(const CSettingsGroup& node, const char* kind,
                                         const TemplateLoadContext* context)
{
    // The shared empty group stands in when there are no templates, so the result is a valid
    // reference in this case too.
    if (!context || !context->templates)
        return CSettingsGroup::GetEmptyGroup();
    // The node's value under the kind key is the id to look for among the groups of that kind.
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
    // Empty text skips the parser and gives 0 without a log entry.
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

namespace
{
// FindValue separates an absent key, which returns false silently, from a present one. Parsing
// goes into a local, so a failed parse cannot disturb the caller's value.
template <class T> bool ReadNumber(const CSettingsGroup& group, const char* key, T& value, const char* owner)
{
    const CSettingsGroup::Value* found = group.FindValue(SettingsName(key));
    if (!found)
        return false;
    const std::string& text = found->text.str();
    T parsed{};
    // A key that is present but empty counts as read: 0 replaces the caller's value and the result
    // is true.
    if (!text.empty() && !lk::core::ParseSettingsValue(text, parsed))
    {
        LK_LOG("gui", 2, "'%s': \"%s\" is not a number: '%s'; the value stays", owner, key, text.c_str());
        return false;
    }
    value = parsed;
    return true;
}
} // namespace

bool ReadNumberKey(const CSettingsGroup& group, const char* key, float& value, const char* owner)
{
    return ReadNumber(group, key, value, owner);
}

bool ReadNumberKey(const CSettingsGroup& group, const char* key, uint32_t& value, const char* owner)
{
    return ReadNumber(group, key, value, owner);
}

bool ReadNumberKey(const CSettingsGroup& group, const char* key, int32_t& value, const char* owner)
{
    return ReadNumber(group, key, value, owner);
}

bool ReadNumbersKey(const CSettingsGroup& group, const char* key, float* values, size_t count, const char* owner)
{
    const CSettingsGroup::Value* found = group.FindValue(SettingsName(key));
    if (!found)
        return false;
    // The zeroed buffer keeps the caller's array untouched until the text is accepted. With count
    // 4, a blank text writes four zeros.
    std::vector<float> parsed(count, 0.0f);
    const std::string& text = found->text.str();
    // A parse result of 0 is an error only if the text holds something besides whitespace.
    if (lk::misc::ParseFloatList(text, parsed.data(), count) == 0 &&
        text.find_first_not_of(" \t\r\n") != std::string::npos)
    {
        LK_LOG("gui", 2, "'%s': \"%s\" is not a number: '%s'; the value stays", owner, key, text.c_str());
        return false;
    }
    std::copy(parsed.begin(), parsed.end(), values);
    return true;
}

// Overwrites all four insets even when the group is missing, so defaults set beforehand do not
// survive. The order matches the insets of CLayoutBox.
void ReadTemplateInsets(const CSettingsGroup& templateGroup, float insets[4], const char* groupName)
{
    const CSettingsGroup* group = templateGroup.FindGroup(SettingsName(groupName));
    const CSettingsGroup& values = group ? *group : CSettingsGroup::GetEmptyGroup();
    insets[0] = ReadDecimal(values, "left");
    insets[1] = ReadDecimal(values, "right");
    insets[2] = ReadDecimal(values, "top");
    insets[3] = ReadDecimal(values, "bottom");
}

// The result tells whether the key exists, not what it says: text not recognised as true sets the
// flag to false and still returns true.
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
    // Null also when the factory has no instance or the name is empty, so callers must check the
    // font.
    return fonts && !name.empty() ? fonts->FindFont(name) : nullptr;
}
} // namespace lk::gui
