// The intro window covers the drawing area and lays its template out in it, also when the template's own size is
// already the area's.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/app/game_window_fixture.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/intro_window.h"

namespace
{
class IntroWindowTest : public lk::test::GameWindowTest
{
};

TEST_F(IntroWindowTest, TheTemplateIsCentredInTheDrawingArea)
{
    // Without a renderer the area is the design size.
    const lk::misc::IntVector area = game::kDesignSize;
    for (const int width : {area.x, 1920})
    {
        SCOPED_TRACE(width);
        LoadTemplates("<window id=\"intro_window\" x=\"0\" y=\"0\" width=\"" + std::to_string(width) +
                      "\" height=\"768\" orient=\"vertical\" pack=\"center\" align=\"center\">"
                      "<label_widget id=\"intro_title\" width=\"600\" height=\"60\"/><spacer height=\"20\"/>"
                      "<label_widget id=\"intro_line\" width=\"600\" height=\"50\"/></window>");
        const boost::intrusive_ptr<game::CIntroWindow> intro(new game::CIntroWindow());
        // A template wider than the area keeps its width and is centred on the area.
        EXPECT_FLOAT_EQ(intro->GetSize().x, static_cast<float>(std::max(width, area.x)));
        EXPECT_FLOAT_EQ(intro->GetPosition().x, static_cast<float>(area.x - std::max(width, area.x)) / 2.0f);
        const lk::gui::WidgetPtr title = intro->FindChild(lk::String<char, 88>("intro_title"), true);
        const lk::gui::WidgetPtr line = intro->FindChild(lk::String<char, 88>("intro_line"), true);
        ASSERT_TRUE(title && line);
        // 130 lines of boxes in the middle of 768; side by side in the middle of the width.
        EXPECT_FLOAT_EQ(title->GetPosition().y, (768.0f - 130.0f) / 2.0f);
        EXPECT_FLOAT_EQ(line->GetPosition().y, title->GetPosition().y + 80.0f);
        EXPECT_FLOAT_EQ(title->GetAbsolutePosition(true).x, (static_cast<float>(area.x) - 600.0f) / 2.0f);
        lk::res::CGuiFactory::DestroyInstance();
        lk::res::CGuiFactory::CreateInstance();
    }
}
} // namespace
