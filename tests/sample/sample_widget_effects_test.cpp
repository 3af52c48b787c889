// The sample's page of render effects on widgets, end to end on the offscreen driver: its tiles are read from
// the sample's GUI and effect files, and the frames read back show each tile drawn through its effect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "gui/window.h"
#include "misc/imagelib/image_data.h"
#include "misc/imagelib/image_decoder.h"
#include "platform/pin_modules.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "sample/sample_application.h"
#include "sample/sample_folder_fixture.h"
#include "sample/sample_shots.h"

namespace
{
using SampleWidgetEffectsTest = lk::test::SampleFolderTest;
} // namespace

TEST_F(SampleWidgetEffectsTest, TilesAreDrawnThroughTheirRenderEffects)
{
    // Half a second more at every reading: the tiles' bars turn between frames.
    lk::core::ResetTimeSystem(std::make_unique<lk::test::CSteppingTime>(500.0));
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        lk::test::CShotsApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        ASSERT_TRUE(app.DrawPage(u"Render effects on widgets", 3));
        // The page's window took the root at the first update.
        lk::gui::WindowPtr window = app.GetMainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(app.m_Shots.size(), 3u);
        const float scale = app.m_View.width / static_cast<float>(app.m_Design.x);
        // A pixel of a tile, at (dx, dy) design units from its top-left corner, in a frame.
        auto at = [&](const char* id, float dx, float dy, size_t frame) -> uint32_t {
            const lk::gui::WidgetPtr tile = window->FindChild(lk::String<char, 88>(id), true);
            EXPECT_NE(tile, nullptr) << id;
            if (!tile)
                return 0;
            const lk::misc::FloatVector p = tile->GetAbsolutePosition(true);
            const auto x = static_cast<int32_t>(app.m_View.x + (p.x + dx) * scale);
            const auto y = static_cast<int32_t>(app.m_View.y + (p.y + dy) * scale);
            return app.m_Shots[frame][static_cast<size_t>(y * app.m_Width + x)] & 0xFFFFFFu;
        };
        // The corners show the tile's own colour: as it is, tinted, faded into what lies below.
        EXPECT_EQ(at("tile_plain", 6, 6, 2), 0xEBE1C8u);
        EXPECT_EQ(at("tile_tint", 6, 6, 2), 0xEB843Eu);
        EXPECT_NE(at("tile_faded", 6, 6, 2), 0xEBE1C8u);
        EXPECT_EQ(at("tile_frozen", 6, 6, 2), 0xEBE1C8u) << "a capture is drawn back as it was drawn";
        // The bars turn, but the snapshot keeps the first frame. The bar crosses the tile's middle row.
        bool plainMoved = false;
        for (float x = 14; x < 267 && !plainMoved; x += 14)
            plainMoved = at("tile_plain", x, 56, 0) != at("tile_plain", x, 56, 2);
        EXPECT_TRUE(plainMoved);
        for (float x = 14; x < 267; x += 14)
            for (float y = 14; y < 267; y += 42)
                EXPECT_EQ(at("tile_frozen", x, y, 0), at("tile_frozen", x, y, 2)) << x << "," << y;
        // The emblem under the mask, compared with the pictures themselves: where the mask is opaque and the
        // emblem is one opaque colour around a texel (a scaled view blends in the neighbours), the frame shows that
        // colour, the mask lying over the emblem texel for texel.
        lk::misc::imagelib::CImageData emblem;
        lk::misc::imagelib::CImageData mask;
        ASSERT_TRUE(lk::misc::imagelib::DecodeFile(lk::fs::CPath(u"assets/main.col/effect_emblem.png"), emblem));
        ASSERT_TRUE(lk::misc::imagelib::DecodeFile(lk::fs::CPath(u"assets/main.col/effect_mask.png"), mask));
        ASSERT_EQ(emblem.m_Width, mask.m_Width);
        ASSERT_EQ(emblem.m_Height, mask.m_Height);
        auto evenAround = [](const lk::misc::imagelib::CImageData& image, uint32_t x, uint32_t y) {
            const uint32_t centre = image.m_Pixels[y * image.m_Width + x];
            for (uint32_t ny = y - 1; ny <= y + 1; ++ny)
                for (uint32_t nx = x - 1; nx <= x + 1; ++nx)
                    if (image.m_Pixels[ny * image.m_Width + nx] != centre)
                        return false;
            return centre >> 24 == 0xFF;
        };
        int compared = 0;
        int wrong = 0;
        for (uint32_t y = 1; y + 1 < emblem.m_Height; y += 3)
            for (uint32_t x = 1; x + 1 < emblem.m_Width; x += 3)
            {
                if (!evenAround(emblem, x, y) || !evenAround(mask, x, y))
                    continue;
                ++compared;
                const uint32_t expected = emblem.m_Pixels[y * emblem.m_Width + x] & 0xFFFFFFu;
                const uint32_t shown = at("tile_masked", static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 2);
                bool near = true;
                for (int shift = 0; shift < 24; shift += 8)
                    near = near && std::abs(static_cast<int>((shown >> shift) & 0xFF) -
                                            static_cast<int>((expected >> shift) & 0xFF)) <= 3;
                if (!near && wrong++ < 5)
                    ADD_FAILURE() << "emblem texel " << x << "," << y << ": " << std::hex << shown << " is not "
                                  << expected;
            }
        // Texels all over the emblem, its right and lower parts included.
        EXPECT_GT(compared, 250);
        EXPECT_EQ(wrong, 0);
        // The tiles' render targets go with the graphics factory at the shutdown.
        window.reset();
        app.Shutdown();
    }
    lk::core::ResetTimeSystem();
    lk::res::CResourceManager::DestroyInstance();
}
