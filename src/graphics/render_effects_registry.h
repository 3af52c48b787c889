#pragma once
// Named render effects: "properties/render_effects.xml" gives every effect the game uses an id, a class and
// its parameters; the registry reads it once and builds a fresh, independent effect by id on request.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "graphics/render_pipeline_control.h"

namespace lk::graphics
{
class CRenderEffectsRegistry
{
public:
    using Creator = std::function<std::unique_ptr<CRenderPipelineControl>()>;
    // Ids and class names are at most 87 characters (the engine's 88-character names); longer ones are refused.
    static constexpr size_t kMaxNameLength = 87;

    // Created on first use: registers the effect classes and loads the file.
    static CRenderEffectsRegistry& Instance();
    // Drops the registry (tests); the next Instance reads the file again.
    static void Destroy();

    // A new effect owned by the caller, or null (logged) for an unknown id or class.
    std::unique_ptr<CRenderPipelineControl> Create(const std::string& id) const;
    // Adds a class, or replaces the creator of one.
    void RegisterClass(const std::string& name, Creator creator);
    bool HasEffect(const std::string& id) const;

    static constexpr const char* kFilePath = "properties/render_effects.xml";

private:
    CRenderEffectsRegistry();
    void Load();
    void AddEffects(const lk::core::CSettingsGroup& parent);

    std::map<std::string, Creator> m_Classes;
    std::map<std::string, std::shared_ptr<lk::core::CSettingsGroup>> m_Effects;
    // Ids of the effects being made, outermost first.
    mutable std::vector<std::string> m_Creating;
};
} // namespace lk::graphics
