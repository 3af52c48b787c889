// The table's grid drawn on the OpenGL device: every tile of the strip in its own colour, so the reference
// picture shows which tile went where (corners, edges, joints, crossings, inner lines), over a fixed title row
// and a scrolled body clipped below it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics_fixture.h"
#include "graphics/reference_picture.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "gui/gui_test_widgets.h"
#include "gui/widgets/table_widget.h"
#include "platform/window/window.h"

namespace
{
// These sizes go to the renderer twice and to the root widget, so one gui unit is one pixel and
// the probes below can read table coordinates straight from the screenshot.
constexpr int kWidth = 200;
constexpr int kHeight = 100;
// Tiles of 4 x 4 on a pitch of 6.
constexpr int kPitch = 6;
// The index is the tile number. The fifteen colours all differ from each other, from both cell
// backs and from the black root, so one probed pixel tells which tile was drawn there.
constexpr uint32_t kTileColours[lk::gui::CTableWidget::kTileCount] = {
    0xFFFF0000u, 0xFFFF8000u, 0xFFFFFF00u, 0xFF80FF00u, 0xFF00FF00u, 0xFF00FF80u, 0xFF00FFFFu, 0xFF0080FFu,
    0xFF0000FFu, 0xFF8000FFu, 0xFFFF00FFu, 0xFFFF0080u, 0xFF808080u, 0xFFFFFFFFu, 0xFF804000u};
constexpr uint32_t kCellBack = 0xFF203040u;
constexpr uint32_t kTitleBack = 0xFF604020u;

std::vector<uint32_t> LinesStrip()
{
    // 15 tiles x 6 pixels = 90 wide and 4 high, 360 pixels stored row by row.
    std::vector<uint32_t> pixels(static_cast<size_t>(kPitch * 15 * 4));
    // i % 90 is the pixel's x in its row, and dividing that by the pitch gives the tile: i = 100
    // is x 10 of the second row, which is tile 1. A tile's colour fills its whole pitch, the
    // dropped margin included.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = kTileColours[(i % (kPitch * 15)) / kPitch];
    return pixels;
}
} // namespace

TEST(TablePixels, TheGridMatchesTheReference)
{
    // Video starts before the renderer is made, and the block that follows ends before
    // ShutdownVideo, so the window and the device go away while video is still up.
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        lk::test::CGLRenderer gl(kWidth, kHeight, kWidth, kHeight, lk::test::kShadersFactory);
        ASSERT_NE(gl.window, nullptr);
        lk::test::CImageSizes pictures;
        pictures.AddPixels("lines", kPitch * 15, 4, LinesStrip());
        pictures.AddPixels("cell", 8, 8, std::vector<uint32_t>(64, kCellBack));
        pictures.AddPixels("title", 8, 8, std::vector<uint32_t>(64, kTitleBack));
        // The provider is a plain pointer to a local, so it must be set before the table loads its
        // pictures and taken back while that local still exists.
        lk::graphics::CTexture::SetProvider(&pictures);
        {
            // A title and five rows of three cells (40, 30, 50 wide, 12 high), four rows shown, scrolled by 6.
            std::string rows = R"(<row><cell width="40" height="12" back_image="title"/><cell width="30" height="12"
                back_image="title"/><cell width="50" height="12" back_image="title"/></row>)";
            // With the title this makes six rows, one more than the title and body need to fill
            // the four shown, so there is something to scroll.
            for (int i = 0; i < 5; ++i)
                rows += R"(<row><cell width="40" height="12"/><cell width="30" height="12"/><cell width="50"
                    height="12"/></row>)";
            lk::test::TemplateDocs docs(
                R"(<table_widget id="t" table_template="tt" table_height="4" has_title="true" x="20" y="10"><rows>)" +
                    rows + "</rows></table_widget>",
                R"(<T><scroll_template id="sb"/>
                    <table_template id="tt" lines_image="lines" default_back_image="cell" scroll_template="sb"/></T>)");
            lk::gui::WidgetPtr root(new lk::test::CBoxWidget(0, 0, kWidth, kHeight, {0, 0, 0, 255}));
            boost::intrusive_ptr<lk::gui::CTableWidget> table(new lk::gui::CTableWidget());
            root->AddChild(table);
            // Loading fits the table to its cells: 40 + 30 + 50 = 120 wide and 4 x 12 = 48 high.
            // From (20, 10) it covers x 20 to 139 and y 10 to 57, the limits the edge probes use.
            ASSERT_TRUE(table->LoadFromTemplate(docs.Element(), &docs.context));
            // The bar has no pictures: it takes no room and draws nothing.
            ASSERT_EQ(table->GetSize(), (lk::misc::FloatVector{120.0f, 48.0f}));
            // Half a row. The title keeps y 10 to 21, while row 1 moves from 22 up to 16 and is
            // cut by the title. Row 2 then covers y 28 to 39, row 3 40 to 51, and row 4 starts at
            // 52 and is cut at the bottom.
            table->GetScrollBar()->SetValue(6.0f);
            root->UpdateTree();
            ASSERT_TRUE(gl.renderer.BeginFrame());
            root->RenderTree(gl.renderer);
            std::vector<uint32_t> pixels;
            int32_t w = 0;
            int32_t h = 0;
            // The picture is read while the frame is still open, after everything is drawn and
            // before EndFrame.
            ASSERT_TRUE(gl.renderer.TakeScreenshot(pixels, w, h));
            EXPECT_TRUE(gl.renderer.EndFrame());
            // The index in the probe below is built from w, so a wrong width would make every
            // later check read the wrong pixel.
            ASSERT_EQ(w, kWidth);
            auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * w + x)]; };
            // Over a fixed title the frame's top is the title's own: its side lines run over the corners.
            EXPECT_EQ(at(20, 10), kTileColours[11]) << "top-left";
            EXPECT_EQ(at(139, 10), kTileColours[12]) << "top-right";
            EXPECT_EQ(at(30, 10), kTileColours[9]) << "top edge";
            EXPECT_EQ(at(20, 57), kTileColours[2]) << "bottom-left corner";
            EXPECT_EQ(at(139, 57), kTileColours[3]) << "bottom-right corner";
            EXPECT_EQ(at(80, 10), kTileColours[9]) << "top edge";
            EXPECT_EQ(at(80, 57), kTileColours[10]) << "bottom edge";
            EXPECT_EQ(at(20, 45), kTileColours[11]) << "left edge";
            EXPECT_EQ(at(139, 45), kTileColours[12]) << "right edge";
            // y 39 is the last pixel line of row 2 after the scroll, as row lines lie on the last
            // line of their row.
            EXPECT_EQ(at(20, 39), kTileColours[4]) << "a row line meets the left edge";
            // Column 0 covers x 20 to 59, and its line lies on its last pixel column.
            EXPECT_EQ(at(59, 10), kTileColours[14]) << "a column line through the title";
            EXPECT_EQ(at(80, 21), kTileColours[13]) << "the line below the title";
            EXPECT_EQ(at(80, 22), kCellBack) << "the body scrolled up to the title, not over it";
            EXPECT_EQ(at(59, 45), kTileColours[14]) << "the line between columns 0 and 1";
            EXPECT_EQ(at(59, 21), kTileColours[8]) << "crossing";
            EXPECT_EQ(at(30, 16), kTitleBack);
            // Inside row 2 and column 0, clear of the lines around them.
            EXPECT_EQ(at(30, 34), kCellBack);
            EXPECT_EQ(at(150, 30), 0xFF000000u) << "nothing beside the table";
            // The probes name the tile that went wrong; the comparison covers the rest of the
            // picture, such as line lengths and clipping.
            const lk::test::PictureDifference diff = lk::test::CompareWithReference(
                std::string(LK_TEST_DATA_DIR) + "/gui/table_grid.bmp", pixels, w, h, 8);
            // Checked first, so that a reference that could not be read is not taken for a match.
            ASSERT_TRUE(diff.loaded);
            EXPECT_EQ(diff.offChannels, 0u) << "worst difference " << diff.worst;
        }
        // By here the inner block has released the table and its root, and the pictures are still
        // alive.
        lk::graphics::CTexture::SetProvider(nullptr);
    }
    lk::plat::ShutdownVideo();
}
