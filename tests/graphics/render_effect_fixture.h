#pragma once
// Render effects on the recording device: the renderer with the graphics factory (render targets), frames that
// check the renderer is left balanced, and a game folder of its own for "properties/render_effects.xml".
#include <filesystem>
#include <functional>
#include <string>

#include "graphics/graphics_factory.h"
#include "graphics/graphics_fixture.h"
#include "graphics/render_effects_registry.h"
#include "graphics/renderer.h"

namespace lk::test
{
class RenderEffectDeviceTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        lk::res::CGraphicsFactory::CreateInstance();
    }
    void TearDown() override
    {
        lk::res::CGraphicsFactory::DestroyInstance();
        RecordingDeviceTest::TearDown();
    }
    // A design area of sw x sh in a window of ww x wh on the memory device.
    lk::plat::gpu::CNullDevice& Start(int32_t sw, int32_t sh, int32_t ww, int32_t wh)
    {
        m_Renderer.SetSourceSize(sw, sh);
        EXPECT_TRUE(m_Renderer.SetScreenMode(false, true, ww, wh));
        return Device();
    }
    // One frame around the drawing; the number of draw calls it sent. Whatever the effects did, the back buffer
    // is current again, the stacks are back at their base and the scene is open.
    size_t RecordFrame(const std::function<void()>& draw)
    {
        Device().ClearCalls();
        EXPECT_TRUE(m_Renderer.BeginFrame());
        draw();
        EXPECT_EQ(m_Renderer.GetRenderTarget(), nullptr);
        EXPECT_EQ(m_Renderer.GetStateStack().m_Transform.GetTop(), 0);
        EXPECT_EQ(m_Renderer.GetStateStack().m_Color.GetTop(), 0);
        EXPECT_TRUE(m_Renderer.GetBatcher().IsSceneOpen());
        EXPECT_TRUE(m_Renderer.EndFrame());
        return Device().CountCalls(lk::plat::gpu::CallKind::Draw);
    }

    lk::graphics::CRenderer m_Renderer;
};

// A temporary game folder made current while it lives; the effect registry is read from it afresh.
class CEffectsFolder
{
public:
    CEffectsFolder() : m_Saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(m_Game.Path());
        lk::graphics::CRenderEffectsRegistry::Destroy();
    }
    ~CEffectsFolder()
    {
        lk::graphics::CRenderEffectsRegistry::Destroy();
        std::filesystem::current_path(m_Saved);
    }
    CEffectsFolder(const CEffectsFolder&) = delete;
    CEffectsFolder& operator=(const CEffectsFolder&) = delete;

    void WriteEffects(const std::string& xml) { WriteWholeFile(m_Game / "properties/render_effects.xml", xml); }
    const TempDir& Game() const { return m_Game; }

private:
    TempDir m_Game;
    std::filesystem::path m_Saved;
};
} // namespace lk::test
