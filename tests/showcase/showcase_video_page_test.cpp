// The showcase's video page on the offscreen driver, in its laid-out folder, which holds the videos the project's
// tool drew: the opaque video (of the game's package) plays on as game time passes, and the translucent one (of the
// showcase's) lets the squares behind it through outside its round window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "game/app/design_mode.h"
#include "graphics/renderer.h"
#include "platform/pin_modules.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase_folder_fixture.h"

namespace
{
class CSteppedTime : public lk::core::ITimeSource
{
public:
    explicit CSteppedTime(double* now) : m_Now(now) {}
    double GetMs() override { return *m_Now; }

private:
    double* m_Now;
};

class CShotApplication : public lk::test::CDesignMode<CShowcaseApplication>
{
public:
    void OnRender(lk::graphics::CRenderer& renderer) override
    {
        CShowcaseApplication::OnRender(renderer);
        m_Taken = renderer.TakeScreenshot(m_Shot, m_Width, m_Height);
        m_View = renderer.GetAspectViewport();
        m_Design = renderer.GetSourceSize();
    }
    // The pixel (0xAARRGGBB) at a point of the drawing area.
    uint32_t At(float x, float y) const
    {
        const auto px = static_cast<int32_t>(m_View.x + x * m_View.width / static_cast<float>(m_Design.x));
        const auto py = static_cast<int32_t>(m_View.y + y * m_View.height / static_cast<float>(m_Design.y));
        return m_Shot[static_cast<size_t>(py * m_Width + px)];
    }
    lk::graphics::ViewportRect m_View;
    lk::misc::IntVector m_Design;
    std::vector<uint32_t> m_Shot;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_Taken = false;
};

bool IsGrey(uint32_t argb, int32_t level)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int32_t>((argb >> shift) & 0xFF) - level) > 6)
            return false;
    return true;
}

using ShowcaseVideoPageTest = lk::test::ShowcaseFolderTest;
} // namespace

TEST_F(ShowcaseVideoPageTest, ThePageShowsBothVideosPlaying)
{
    double now = 1000.0;
    lk::core::ResetTimeSystem(std::make_unique<CSteppedTime>(&now));
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        CShotApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        const size_t page = app.FindPage(u"Video");
        ASSERT_LT(page, app.GetPageCount());
        app.ShowPage(page);
        app.Update();
        app.Render();
        ASSERT_TRUE(app.m_Taken);
        // Points of the opaque video's area, before and after 0.6 s of game time.
        std::vector<uint32_t> before;
        for (float x = 239.0f; x < 886.0f; x += 56.0f)
            before.push_back(app.At(x, 464.0f));
        // Behind the translucent video's corner the squares show; its middle is the video.
        EXPECT_TRUE(IsGrey(app.At(1049.0f, 281.0f), 200)) << std::hex << app.At(1049.0f, 281.0f);
        EXPECT_FALSE(IsGrey(app.At(1373.0f, 458.0f), 200));
        EXPECT_FALSE(IsGrey(app.At(1373.0f, 458.0f), 120));
        now += 600.0;
        app.Update();
        app.Render();
        size_t changed = 0;
        size_t i = 0;
        for (float x = 239.0f; x < 886.0f; x += 56.0f, ++i)
            changed += app.At(x, 464.0f) != before[i] ? 1u : 0u;
        EXPECT_GE(changed, before.size() / 2) << "the opaque video did not move on";
        app.Shutdown();
    }
    lk::res::CResourceManager::DestroyInstance();
    lk::core::ResetTimeSystem();
}
