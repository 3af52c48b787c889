// The showcase's particle page, end to end on the offscreen driver: its three emitters are loaded from the sample's
// particle assets, and the frames read back show the fountain's warm sparks, the comet moving round its circle
// and the ring's burst.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "platform/pin_modules.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase_folder_fixture.h"
#include "showcase_shots.h"

namespace
{
using ShowcaseParticlesTest = lk::test::ShowcaseFolderTest;
} // namespace

TEST_F(ShowcaseParticlesTest, EmittersDrawTheirParticles)
{
    lk::core::ResetTimeSystem(std::make_unique<lk::test::CSteppingTime>(200.0));
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        lk::test::CShotsApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        ASSERT_TRUE(app.DrawPage(u"Particles", 3));
        ASSERT_EQ(app.m_Shots.size(), 3u);
        const float scale = app.m_View.width / static_cast<float>(app.m_Design.x);
        // The pixels of a design rectangle in a frame that pass a test.
        auto count = [&](size_t frame, float x0, float y0, float x1, float y1,
                         const std::function<bool(uint32_t r, uint32_t g, uint32_t b)>& pass) {
            size_t n = 0;
            for (float y = y0; y < y1; y += 1.0f / scale)
                for (float x = x0; x < x1; x += 1.0f / scale)
                {
                    const auto px = static_cast<int32_t>(app.m_View.x + x * scale);
                    const auto py = static_cast<int32_t>(app.m_View.y + y * scale);
                    const uint32_t c = app.m_Shots[frame][static_cast<size_t>(py * app.m_Width + px)];
                    n += pass((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF) ? 1u : 0u;
                }
            return n;
        };
        auto warm = [](uint32_t r, uint32_t g, uint32_t b) { return r > 200 && g > 100 && b < 120; };
        auto cyan = [](uint32_t r, uint32_t g, uint32_t b) { return r < 120 && g > 150 && b > 100; };
        // The fountain above its emitter at (422, 844), below the towers' lit windows; the ring's burst about
        // (1499, 563), where the background has no such colour.
        EXPECT_GT(count(2, 281, 577, 563, 900, warm), 100u);
        EXPECT_GT(count(2, 1379, 443, 1619, 683, cyan), 50u);
        // The comet runs round a circle of 197 about (960, 563): its frames differ there.
        size_t changed = 0;
        for (float y = 352; y < 774; y += 4)
            for (float x = 750; x < 1172; x += 4)
            {
                const auto px = static_cast<int32_t>(app.m_View.x + x * scale);
                const auto py = static_cast<int32_t>(app.m_View.y + y * scale);
                const size_t at = static_cast<size_t>(py * app.m_Width + px);
                changed += app.m_Shots[0][at] != app.m_Shots[2][at] ? 1u : 0u;
            }
        EXPECT_GT(changed, 20u);
        app.Shutdown();
    }
    lk::core::ResetTimeSystem();
    lk::res::CResourceManager::DestroyInstance();
}
