// The sample's page of render effects on widgets, end to end on the offscreen driver: its tiles are read from
// the sample's GUI and effect files, and the frames read back show each tile drawn through its effect.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "gui/window.h"
#include "main/sample_application.h"
#include "main/sample_folder_fixture.h"
#include "main/sample_shots.h"
#include "platform/pin_modules.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"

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
        const size_t page = app.FindPage(u"Render effects on widgets");
        ASSERT_LT(page, app.GetPageCount());
        app.ShowPage(page);
        for (int frame = 0; frame < 3; ++frame)
        {
            app.Update();
            app.Render();
        }
        // The page's window took the root at the first update.
        lk::gui::WindowPtr window = app.GetMainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(app.m_Shots.size(), 3u);
        const float scale = app.m_View.width / 1366.0f;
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
        for (float x = 10; x < 190 && !plainMoved; x += 10)
            plainMoved = at("tile_plain", x, 40, 0) != at("tile_plain", x, 40, 2);
        EXPECT_TRUE(plainMoved);
        for (float x = 10; x < 190; x += 10)
            for (float y = 10; y < 190; y += 30)
                EXPECT_EQ(at("tile_frozen", x, y, 0), at("tile_frozen", x, y, 2)) << x << "," << y;
        // The tiles' render targets go with the graphics factory at the shutdown.
        window.reset();
        app.Shutdown();
    }
    lk::core::ResetTimeSystem();
    lk::res::CResourceManager::DestroyInstance();
}
