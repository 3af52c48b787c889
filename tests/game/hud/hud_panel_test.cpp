// The HUD's template load: its "slide_panel" elements are bare slide widgets, known only while the HUD loads, and
// the widgets written inside a list box become its items in their order.
#include <gtest/gtest.h>

#include <string>

#include "game/hud/hud.h"
#include "game/widgets/list_box_widget.h"
#include "game/widgets/slide_widget.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"

// Loads a HUD from one template and checks the widget tree it built, from the panel down to the
// lines inside the list box.
TEST(HudPanel, SlidePanelsAndTheItemsOfTheirListBoxes)
{
    // The loader makes widgets by tag through the global creators, so the tags used below have to
    // be registered first; "slide_panel" is deliberately left out, since the HUD's load supplies
    // it.
    lk::gui::RegisterEngineWidgetTypes();
    game::RegisterListboxWidgetType();
    game::RegisterRiseAreaType();
    lk::test::TemplateDocs docs(R"(<hud id="hud" width="800" height="1">
        <slide_panel id="panel" abs_pos="true" y="-100" width="400" height="100" hidden_y="80">
            <rise_area id="rise" abs_pos="true" width="400" height="100"/>
            <listbox_widget id="row" abs_pos="true" width="100" height="80" line_count="2" align="start" crop_content="true">
                <box_widget id="a" width="40" height="40"/>
                <box_widget id="b" width="40" height="40"/>
                <box_widget id="c" width="40" height="40"/>
            </listbox_widget>
        </slide_panel>
    </hud>)",
                                "<T/>");
    boost::intrusive_ptr<game::CHud> hud(new game::CHud());
    ASSERT_TRUE(hud->LoadFromTemplate(docs.Element(), &docs.context));
    // The panel found below proves that the tag was known during the load, and a count of 0 here
    // proves that it was taken out again.
    EXPECT_EQ(lk::gui::GetWidgetCreators().count("slide_panel"), 0u) << "only for the HUD's own load";
    const auto panel = hud->FindChildAs<game::CSlideWidget>(lk::String<char, 88>("panel"), false);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetHiddenOffset(), (lk::misc::FloatVector{0.0f, 80.0f}));
    // The list lies inside the panel, so this search goes down the tree (true), while the panel is
    // a direct child of the HUD and is found without that (false).
    const auto row = hud->FindChildAs<game::CListBoxWidget>(lk::String<char, 88>("row"), true);
    ASSERT_TRUE(row);
    std::string ids;
    for (const lk::gui::WidgetPtr& item : row->GetItems())
        ids += item->GetId().c_str();
    EXPECT_EQ(ids, "abc");
    // Three items of 40 need 120 of the list's 100, yet the third still has the first of the two
    // lines as its parent: the width does not push it to the second.
    EXPECT_EQ(row->GetItems()[2]->GetParent(), row->GetLines()[0].get());
    EXPECT_EQ(row->GetChildren().size(), 1u) << "only the viewport is left directly under the list";
    EXPECT_EQ(row->GetSize(), (lk::misc::FloatVector{100.0f, 80.0f})) << "the pictures once beside the viewport";
}
