#pragma once
// Render-effect tests that read "properties/render_effects.xml": the recording device, a game folder of their
// own as the working folder, and a fresh effect registry.
#include <filesystem>
#include <string>

#include "core/fs/temp_tree.h"
#include "graphics/render_effects_registry.h"
#include "graphics_fixture.h"

namespace lk::test
{
class EffectsFileTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        m_Saved = std::filesystem::current_path();
        std::filesystem::current_path(m_Game.Path());
        lk::graphics::CRenderEffectsRegistry::Destroy();
    }
    void TearDown() override
    {
        lk::graphics::CRenderEffectsRegistry::Destroy();
        std::filesystem::current_path(m_Saved);
        RecordingDeviceTest::TearDown();
    }
    void WriteEffects(const std::string& xml) { WriteWholeFile(m_Game / "properties/render_effects.xml", xml); }

    TempDir m_Game;
    std::filesystem::path m_Saved;
};
} // namespace lk::test
