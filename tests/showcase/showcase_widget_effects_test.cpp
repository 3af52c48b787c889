// The showcase's page of render effects on widgets, end to end on the offscreen driver: its tiles are read from
// the sample's GUI and effect files, and the frames read back show each tile drawn through its effect; its
// framed portraits, spotlight and progress bar, and the widgets page greyed under its dialog, compared with
// reference pictures (LK_WRITE_REFERENCE=1 writes them anew after an intended change).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/time/time_system.h"
#include "graphics/reference_picture.h"
#include "graphics/renderer.h"
#include "gui/window.h"
#include "imagelib/image_data.h"
#include "imagelib/image_decoder.h"
#include "platform/pin_modules.h"
#include "qe/actions/action.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase_folder_fixture.h"
#include "showcase_shots.h"

namespace
{
using ShowcaseWidgetEffectsTest = lk::test::ShowcaseFolderTest;

class CFixedTime : public lk::core::ITimeSource
{
public:
    double GetMs() override { return 2500.0; }
};

// The design rectangle around the widgets of those ids (left, top, width, height).
void AroundWidgets(const lk::gui::WindowPtr& window, std::initializer_list<const char*> ids, float out[4])
{
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const char* id : ids)
    {
        const lk::gui::WidgetPtr widget = window->FindChild(lk::String<char, 88>(id), true);
        EXPECT_NE(widget, nullptr) << id;
        if (!widget)
            continue;
        const lk::misc::FloatVector at = widget->GetAbsolutePosition(true);
        const lk::misc::FloatVector size = widget->GetSize();
        left = std::min(left, at.x);
        top = std::min(top, at.y);
        right = std::max(right, at.x + size.x);
        bottom = std::max(bottom, at.y + size.y);
    }
    out[0] = left;
    out[1] = top;
    out[2] = right - left;
    out[3] = bottom - top;
}

// The cells of the part compared with the reference: edges may differ by a cell's worth of rounding, the
// picture as a whole may not.
void ExpectLikeReference(const lk::test::CShotsApplication& app, const std::vector<uint32_t>& shot, const float part[4],
                         int32_t columns, int32_t rows, const char* name)
{
    const std::vector<uint32_t> cells =
        lk::test::DesignCells(shot, app.m_Width, app.m_Height, app.m_View, app.m_Design, part, columns, rows);
    const std::string reference = std::string(LK_TEST_DATA_DIR) + "/showcase/" + name;
    const lk::test::PictureDifference diff = lk::test::CompareWithReference(reference, cells, columns, rows, 12);
    ASSERT_TRUE(diff.loaded) << reference;
    EXPECT_LT(diff.offChannels, cells.size() / 100) << name << ": worst difference " << diff.worst;
}

// Near grey: the channels of 0xRRGGBB within a few steps of each other.
bool IsGrey(uint32_t colour)
{
    const int r = static_cast<int>((colour >> 16) & 0xFF);
    const int g = static_cast<int>((colour >> 8) & 0xFF);
    const int b = static_cast<int>(colour & 0xFF);
    return std::max({r, g, b}) - std::min({r, g, b}) <= 4;
}
} // namespace

TEST_F(ShowcaseWidgetEffectsTest, TilesAreDrawnThroughTheirRenderEffects)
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
        ASSERT_TRUE(lk::misc::imagelib::DecodeFile(lk::fs::CPath(u"assets/showcase.col/effect_mask.png"), mask));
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

TEST_F(ShowcaseWidgetEffectsTest, FramedPortraitsTheSpotlightAndTheBarMatchTheReferencePicture)
{
    // A fixed time: the clip, the light and the bar hold still.
    lk::core::ResetTimeSystem(std::make_unique<CFixedTime>());
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        lk::test::CShotsApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        ASSERT_TRUE(app.DrawPage(u"Render effects on widgets", 2));
        lk::gui::WindowPtr window = app.GetMainWindow();
        ASSERT_NE(window, nullptr);
        float part[4];
        AroundWidgets(window, {"portrait_small", "portrait_large", "spotlight", "clip_progress"}, part);
        // Cells of 4 design units.
        ExpectLikeReference(app, app.m_Shots.back(), part, static_cast<int32_t>(part[2] / 4),
                            static_cast<int32_t>(part[3] / 4), "widget_frames.bmp");
        window.reset();
        app.Shutdown();
    }
    lk::core::ResetTimeSystem();
    lk::res::CResourceManager::DestroyInstance();
}

TEST_F(ShowcaseWidgetEffectsTest, TheWidgetsPageGreysWhileItsDialogIsOpen)
{
    lk::core::ResetTimeSystem(std::make_unique<CFixedTime>());
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        lk::test::CShotsApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        ASSERT_TRUE(app.DrawPage(u"Widgets", 2));
        const lk::gui::WindowPtr page = app.GetMainWindow();
        ASSERT_NE(page, nullptr);
        const lk::gui::WidgetPtr button = page->FindChild("dialog_button", true);
        ASSERT_NE(button, nullptr);
        // The average colour of 2 x 2 design units at (dx, dy) from a widget's corner, in the last frame.
        auto at = [&](const lk::gui::WidgetPtr& widget, float dx, float dy) -> uint32_t {
            const lk::misc::FloatVector p = widget->GetAbsolutePosition(true);
            const float part[4] = {p.x + dx, p.y + dy, 2, 2};
            return lk::test::DesignCells(app.m_Shots.back(), app.m_Width, app.m_Height, app.m_View, app.m_Design, part,
                                         1, 1)[0] &
                   0xFFFFFFu;
        };
        // The gold rim of the page's frame, which no dialog covers.
        EXPECT_FALSE(IsGrey(at(page, 1, 1))) << std::hex << at(page, 1, 1);

        // The dialog is made step by step; the page greys once it is shown.
        page->OnEvent("pressed", button.get());
        for (int frame = 0; frame < 100 && !page->GetModalWindow(); ++frame)
        {
            app.Update();
            app.Render();
        }
        const lk::gui::WindowPtr dialog = page->GetModalWindow();
        ASSERT_NE(dialog, nullptr);
        // The clock stands still here: the dialog's appear effect is moved to its end by hand.
        qe::actions::GetActionsClock()->Advance(600);
        app.Update();
        app.Render();
        EXPECT_FALSE(dialog->IsDisabled()) << "grown in";
        EXPECT_TRUE(IsGrey(at(page, 1, 1))) << std::hex << at(page, 1, 1);
        // Where the dialog stands on the screen, it keeps its own gold rim.
        const lk::misc::FloatVector corner = dialog->GetAbsolutePosition(true);
        if (corner.x >= 0 && corner.y >= 0)
        {
            EXPECT_FALSE(IsGrey(at(dialog, 1, 1))) << std::hex << at(dialog, 1, 1);
        }
        // The page's head (title and texts) against the reference, in cells of 4 design units: it lies above
        // wherever the dialog is placed.
        float head[4];
        AroundWidgets(page, {"widgets_title", "english", "german", "localized"}, head);
        ExpectLikeReference(app, app.m_Shots.back(), head, static_cast<int32_t>(head[2] / 4),
                            static_cast<int32_t>(head[3] / 4), "widgets_greyed.bmp");

        // Closed, the dialog takes the grey with it.
        dialog->AddFlags(lk::gui::CBaseWidget::kClosed);
        for (int frame = 0; frame < 3; ++frame)
        {
            app.Update();
            app.Render();
        }
        EXPECT_EQ(page->GetModalWindow(), nullptr);
        EXPECT_FALSE(IsGrey(at(page, 1, 1)));
        for (const lk::gui::WidgetPtr& widget : page->GetChildren())
            EXPECT_TRUE(widget->GetEffects().empty()) << widget->GetId().c_str();
        app.Shutdown();
    }
    lk::core::ResetTimeSystem();
    lk::res::CResourceManager::DestroyInstance();
}
