// The sample's texture containers page on the offscreen driver: its PVR pictures of the formats the device lacks
// come out in their colours, with their transparent pixels showing the panel behind them.
#include <gtest/gtest.h>

#include <array>

#include "graphics/renderer.h"
#include "platform/pin_modules.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase_folder_fixture.h"
#include "showcase_shots.h"

namespace
{
using ShowcasePicturesTest = lk::test::ShowcaseFolderTest;
} // namespace

TEST_F(ShowcasePicturesTest, PvrPicturesShowInTheirColours)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        lk::test::CShotsApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        ASSERT_TRUE(app.DrawPage(u"Texture containers", 1));
        ASSERT_EQ(app.m_Shots.size(), 1u);
        const float scale = app.m_View.width / static_cast<float>(app.m_Design.x);
        // Texel (x, y) of the 64 x 64 picture drawn 180 x 180 at (left, 352).
        constexpr float kZoom = 180.0f / 64.0f;
        auto at = [&](float left, float x, float y) {
            const auto px = static_cast<int32_t>(app.m_View.x + (left + kZoom * (x + 0.5f)) * scale);
            const auto py = static_cast<int32_t>(app.m_View.y + (352.0f + kZoom * (y + 0.5f)) * scale);
            const uint32_t c = app.m_Shots[0][static_cast<size_t>(py * app.m_Width + px)];
            return std::array<uint32_t, 3>{(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
        };
        auto dark = [](const std::array<uint32_t, 3>& c) { return c[0] < 70 && c[1] < 70 && c[2] < 80; };
        // RGBA 4444: the red quarter of the glass, translucent over the panel; a clear corner shows the panel.
        const auto glass = at(510, 44, 44);
        EXPECT_TRUE(glass[0] > 120 && glass[1] < 90 && glass[2] < 90) << glass[0] << "," << glass[1] << "," << glass[2];
        EXPECT_TRUE(dark(at(510, 1, 1)));
        // RGBA 5551: the key's gold ring around its clear hole.
        const auto ring = at(870, 16, 23);
        EXPECT_TRUE(ring[0] > 180 && ring[1] > 140 && ring[2] < 100) << ring[0] << "," << ring[1] << "," << ring[2];
        EXPECT_TRUE(dark(at(870, 16, 32)));
        // ETC1: a warm tile beside a cool one.
        const auto warm = at(1230, 1, 1);
        const auto cool = at(1230, 9, 1);
        EXPECT_TRUE(warm[0] > 150 && warm[2] < 100) << warm[0] << "," << warm[1] << "," << warm[2];
        EXPECT_TRUE(cool[2] > 110 && cool[0] < 100) << cool[0] << "," << cool[1] << "," << cool[2];
        app.Shutdown();
    }
    lk::res::CResourceManager::DestroyInstance();
}
