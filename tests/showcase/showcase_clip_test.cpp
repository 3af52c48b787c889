// The showcase's clip page end to end on the offscreen driver: the clip and its nested clip are read from the
// sample's clip assets, the frames read back show its gems moving and its title from the sample's strings.
#include <gtest/gtest.h>

#include <vector>

#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "platform/pin_modules.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase/showcase_page.h"
#include "showcase_folder_fixture.h"
#include "showcase_shots.h"

namespace
{
using ShowcaseClipTest = lk::test::ShowcaseFolderTest;
} // namespace

TEST_F(ShowcaseClipTest, ClipPageMovesItsGemsAndShowsItsTitle)
{
    // 400 ms more at every reading, so that the clip moves between frames.
    lk::core::ResetTimeSystem(std::make_unique<lk::test::CSteppingTime>(400.0));
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        lk::test::CShotsApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        ASSERT_TRUE(app.DrawPage(u"Clip animation", 3));
        ASSERT_EQ(app.m_Shots.size(), 3u);
        const float scale = app.m_View.width / static_cast<float>(app.m_Design.x);
        // The clip's 640 x 400 rectangle is centred on (960, 506): asset (x, y) is drawn at (x + 640, y + 306).
        auto at = [&](float x, float y, size_t frame) -> uint32_t {
            const auto px = static_cast<int32_t>(app.m_View.x + (x + 640.0f) * scale);
            const auto py = static_cast<int32_t>(app.m_View.y + (y + 306.0f) * scale);
            return app.m_Shots[frame][static_cast<size_t>(py * app.m_Width + px)] & 0xFFFFFFu;
        };
        // The crossing gem's row changes from frame to frame.
        bool moved = false;
        for (float x = 40.0f; x < 600.0f && !moved; x += 4.0f)
            moved = at(x, 130.0f, 0) != at(x, 130.0f, 2);
        EXPECT_TRUE(moved);
        // The title: light ink around its centre.
        bool ink = false;
        for (float x = 260.0f; x < 380.0f && !ink; x += 1.0f)
            for (float y = 30.0f; y < 50.0f && !ink; y += 1.0f)
                ink = (at(x, y, 0) & 0xFF) > 200 && ((at(x, y, 0) >> 16) & 0xFF) > 200;
        EXPECT_TRUE(ink);
        app.Shutdown();
    }
    lk::core::ResetTimeSystem();
    lk::res::CResourceManager::DestroyInstance();
}
