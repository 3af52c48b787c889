#include "graphics/render_effects_registry.h"

#include "core/diag/log.h"

namespace lk::graphics
{
using lk::core::SettingsName;

namespace
{
CRenderEffectsRegistry* g_Registry = nullptr;
} // namespace

CRenderEffectsRegistry& CRenderEffectsRegistry::Instance()
{
    if (!g_Registry)
    {
        g_Registry = new CRenderEffectsRegistry();
        g_Registry->Load();
    }
    return *g_Registry;
}

void CRenderEffectsRegistry::Destroy()
{
    delete g_Registry;
    g_Registry = nullptr;
}

CRenderEffectsRegistry::CRenderEffectsRegistry()
{
    // Every class starts as the base effect with the class's default mode; the concrete effects register
    // their own creators over these.
    static const struct
    {
        const char* name;
        int32_t mode;
    } classes[] = {{"basic", 1},     {"colorize", 1},    {"composite", 0}, {"blurred_shadow", 2}, {"gaussian_blur", 1},
                   {"grayscale", 1}, {"render_mask", 1}, {"outline", 1},   {"saturation", 1},     {"shadow", 2}};
    for (const auto& c : classes)
    {
        const int32_t mode = c.mode;
        m_Classes[c.name] = [mode] { return std::make_unique<CRenderPipelineControl>(mode); };
    }
}

void CRenderEffectsRegistry::RegisterClass(const std::string& name, Creator creator)
{
    if (name.empty() || name.size() > kMaxNameLength || !creator)
    {
        LK_LOG("graphics", 2, "Can not register effect class '%s'", name.c_str());
        return;
    }
    m_Classes[name] = std::move(creator);
}

void CRenderEffectsRegistry::Load()
{
    lk::core::CSettings settings;
    const lk::core::CSettingsGroup* root = nullptr;
    if (settings.LoadXml(std::string(kFilePath)))
        root = settings.FindGroup(SettingsName("RenderEffects"), true);
    if (!root)
    {
        LK_LOG("graphics", 2, "Can not load effects from '%s'", kFilePath);
        return;
    }
    AddEffects(*root);
}

void CRenderEffectsRegistry::AddEffects(const lk::core::CSettingsGroup& parent)
{
    for (const lk::core::SettingsGroupPtr& child : parent.GetChildren())
    {
        const std::string kind = child->GetName().c_str();
        if (kind == "group")
        {
            AddEffects(*child);
            continue;
        }
        if (kind != "effect")
            continue;
        const std::string& id = child->GetValue(SettingsName("id"));
        if (id.empty())
            continue;
        if (id.size() > kMaxNameLength)
        {
            LK_LOG("graphics", 2, "Effect id '%s' is longer than %d characters; the effect is skipped", id.c_str(),
                   static_cast<int>(kMaxNameLength));
            continue;
        }
        auto copy = std::make_shared<lk::core::CSettingsGroup>(child->GetName());
        child->Clone(*copy);
        m_Effects[id] = std::move(copy);
    }
}

bool CRenderEffectsRegistry::HasEffect(const std::string& id) const
{
    return m_Effects.count(id) != 0;
}

std::unique_ptr<CRenderPipelineControl> CRenderEffectsRegistry::Create(const std::string& id) const
{
    const auto effect = m_Effects.find(id);
    if (effect == m_Effects.end())
    {
        LK_LOG("graphics", 2, "Can not find effect '%s'", id.c_str());
        return nullptr;
    }
    const std::string& className = effect->second->GetValue(SettingsName("class"));
    const auto creator = m_Classes.find(className);
    if (creator == m_Classes.end())
    {
        LK_LOG("graphics", 2, "Can not find class '%s' for effect '%s'", className.c_str(), id.c_str());
        return nullptr;
    }
    std::unique_ptr<CRenderPipelineControl> created = creator->second();
    if (created)
        created->LoadFromXml(*effect->second);
    return created;
}
} // namespace lk::graphics
