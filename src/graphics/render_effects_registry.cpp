/*
 * Turns effect ids into new effect objects through two maps, one from class name to creator and
 * one from id to stored settings. The first Instance call fills the class map and then reads the
 * file. Create joins the two: it finds the settings, then the class they name, makes the object
 * and has it load those settings. A composite can call back into Create while it loads, and
 * m_Creating tracks that nesting.
 */
#include "graphics/render_effects_registry.h"

#include <algorithm>

#include "core/diag/log.h"
#include "graphics/color_effects.h"
#include "graphics/composite_effect.h"
#include "graphics/outline_effect.h"
#include "graphics/render_mask_effect.h"
#include "graphics/shadow_effects.h"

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
        // The pointer is set before loading, so a call to Instance during Load gets this registry
        // and does not start a second one.
        g_Registry = new CRenderEffectsRegistry();
        g_Registry->Load();
    }
    return *g_Registry;
}

// References obtained from Instance are invalid afterwards. Calling it with no registry does
// nothing.
void CRenderEffectsRegistry::Destroy()
{
    delete g_Registry;
    g_Registry = nullptr;
}

// Class names are looked up only in Create, so a class registered after the file is read still
// serves the effects that name it.
CRenderEffectsRegistry::CRenderEffectsRegistry()
{
    m_Classes["basic"] = [] { return std::make_unique<CRenderPipelineControl>(); };
    m_Classes["colorize"] = [] { return std::make_unique<CColorizeEffect>(); };
    m_Classes["composite"] = [] { return std::make_unique<CCompositeEffect>(); };
    m_Classes["blurred_shadow"] = [] { return std::make_unique<CBlurredShadowEffect>(); };
    m_Classes["gaussian_blur"] = [] { return std::make_unique<CGaussianBlurEffect>(); };
    m_Classes["grayscale"] = [] { return std::make_unique<CGrayscaleEffect>(); };
    m_Classes["render_mask"] = [] { return std::make_unique<CRenderMaskEffect>(); };
    m_Classes["outline"] = [] { return std::make_unique<COutlineEffect>(); };
    m_Classes["saturation"] = [] { return std::make_unique<CSaturationEffect>(); };
    m_Classes["shadow"] = [] { return std::make_unique<CShadowEffect>(); };
}

void CRenderEffectsRegistry::RegisterClass(const std::string& name, Creator creator)
{
    // An empty creator is refused here because calling an empty std::function in Create would
    // throw.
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
        // The registry stays usable without effects: Create then logs each id as not found and
        // returns null.
        LK_LOG("graphics", 2, "Can not load effects from '%s'", kFilePath);
        return;
    }
    AddEffects(*root);
}

// Groups can nest to any depth but add nothing to an id: all effects share one set of ids, and a
// later effect replaces an earlier one with the same id.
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
        // The settings read in Load are destroyed when it returns, so each effect keeps a copy of
        // its own.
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
    // A composite names its members by id: one that leads back to an effect still being made would make
    // members without end.
    if (std::find(m_Creating.begin(), m_Creating.end(), id) != m_Creating.end())
    {
        LK_LOG("graphics", 2, "Effect '%s' contains itself; the member is refused", id.c_str());
        return nullptr;
    }
    // The id stays listed while LoadFromXml runs, since that is where members are made. If a
    // contains b and b contains a, the list holds a and b when a is asked for again, and that
    // member becomes null. Two members with the same id side by side are fine, as the first is
    // removed before the second starts.
    m_Creating.push_back(id);
    std::unique_ptr<CRenderPipelineControl> created = creator->second();
    if (created)
        created->LoadFromXml(*effect->second);
    m_Creating.pop_back();
    return created;
}
} // namespace lk::graphics
