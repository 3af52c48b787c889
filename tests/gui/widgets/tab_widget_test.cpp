// The tab widget: buttons placed along the row (or down the side) with overlaps and descending layers, panels
// sized to the largest, the back under them, selection by a press and by code, and an element without tabs.
#include <gtest/gtest.h>

#include <string>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"
#include "gui/widgets/tab_widget.h"

using lk::gui::CTabWidget;
using lk::misc::FloatVector;

namespace
{
const char* const kTemplates = R"(<T>
    <label_template id="caption"/>
    <button_template id="tb" image="tab_strip" states_mask="nopd" label_template="caption"/>
    <tab_template id="top" button_template="tb" back_image="tab_back" tab_offset_left="10" tab_space="6"
        tab_offset_right="20" tab_offset_bottom="4">
        <tab_insets left="5" right="5" top="5" bottom="5"/>
    </tab_template>
    <tab_template id="noback" button_template="tb" back_image="lost"/>
    <tab_template id="side" button_template="tb" back_image="tab_back" tab_offset_left="8" tab_space="2"
        tab_offset_bottom="3" alignment_left="true"/>
</T>)";

const char* const kThreeTabs = R"(<tabs>
        <tab id="p0" caption="Schlüssel"><box_widget width="300" height="100"/></tab>
        <tab id="p1" caption="Two"/>
        <tab id="p2" caption="Three"/>
    </tabs>)";

class TabTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        // The panels' content.
        lk::gui::RegisterEngineWidgetTypes();
        // Buttons of 100 x 30 (four looks side by side), a back of 200 x 50.
        m_Sizes.Add("tab_strip", 400, 30);
        m_Sizes.Add("tab_back", 200, 50);
    }
    boost::intrusive_ptr<CTabWidget> Load(const std::string& element)
    {
        lk::test::TemplateDocs docs(element, kTemplates);
        boost::intrusive_ptr<CTabWidget> tabs(new CTabWidget());
        m_Window->AddChild(tabs);
        EXPECT_TRUE(tabs->LoadFromTemplate(docs.Element(), &docs.context)) << element;
        return tabs;
    }
    size_t Selections() const { return Count("event panel_selected from tw") + Count("event panel_selected from "); }
};
} // namespace

TEST_F(TabTest, ButtonsOverlapAlongTheTopWithDescendingLayers)
{
    auto tabs = Load(std::string(R"(<tab_widget id="tw" tab_template="top" x="100" y="100">)") + kThreeTabs +
                     "</tab_widget>");
    ASSERT_EQ(tabs->GetTabCount(), 3);
    EXPECT_EQ(Selections(), 1u) << "loading selects tab 0 and tells it once";
    EXPECT_EQ(tabs->GetSelectedTab(), 0);
    struct Expected
    {
        float x;
        int32_t layer;
    };
    // Each starts where the one before ends, less the space; the selected button lies under everything.
    const Expected expected[] = {{10.0f, -1}, {104.0f, 4}, {198.0f, 3}};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(tabs->GetTabButton(i)->GetPosition(), (FloatVector{expected[i].x, 0.0f})) << i;
        EXPECT_EQ(tabs->GetTabButton(i)->GetLayer(), expected[i].layer) << i;
        EXPECT_EQ(tabs->GetPanel(i)->GetLayer(), 2) << i;
        EXPECT_EQ(tabs->GetPanel(i)->GetPosition(), (FloatVector{0.0f, 30.0f})) << i;
        EXPECT_EQ(tabs->GetPanel(i)->IsHidden(), i != 0) << i;
    }
    EXPECT_EQ(tabs->GetTabButton(0)->GetLabelText(), u"Schl\u00FCssel") << "captions are UTF-8";
    EXPECT_EQ(tabs->GetTabButton(0)->GetState(), lk::gui::CButtonWidget::kDisabledState);
    // Panels: the row's end and room (318) against the first panel's content and insets (310 x 110).
    EXPECT_EQ(tabs->GetPanel(2)->GetSize(), (FloatVector{318.0f, 110.0f}));
    EXPECT_EQ(tabs->GetSize(), (FloatVector{318.0f, 140.0f}));
    EXPECT_EQ(tabs->GetBack()->GetPosition(), (FloatVector{0.0f, 26.0f})) << "reaching under the tabs";
    EXPECT_EQ(tabs->GetBack()->GetSize(), (FloatVector{318.0f, 114.0f}));
    EXPECT_EQ(tabs->GetBack()->GetLayer(), 1);
    EXPECT_EQ(tabs->GetPosition(), (FloatVector{100.0f, 100.0f}));

    // A press on the second tab selects it; the first goes back to its place.
    Down({100 + 150, 100 + 15});
    Up({100 + 150, 100 + 15});
    EXPECT_EQ(tabs->GetSelectedTab(), 1);
    EXPECT_EQ(Selections(), 2u);
    EXPECT_EQ(tabs->GetTabButton(1)->GetLayer(), -1);
    EXPECT_EQ(tabs->GetTabButton(0)->GetLayer(), 5);
    EXPECT_EQ(tabs->GetTabButton(0)->GetState(), lk::gui::CButtonWidget::kNormal);
    EXPECT_FALSE(tabs->GetPanel(1)->IsHidden() || tabs->GetPanel(1)->IsDisabled());
    EXPECT_TRUE(tabs->GetPanel(0)->IsHidden() && tabs->GetPanel(0)->IsDisabled());
    // The selected tab's button takes a press and does nothing with it.
    Down({100 + 150, 100 + 15});
    Up({100 + 150, 100 + 15});
    tabs->SelectTab(1);
    tabs->SelectTab(3);
    EXPECT_EQ(tabs->GetSelectedTab(), 1);
    EXPECT_EQ(Selections(), 2u);

    EXPECT_EQ(tabs->FindPanelIndex("p2"), 2);
    EXPECT_EQ(tabs->FindPanel("p2"), tabs->GetPanel(2));
    EXPECT_EQ(tabs->FindPanelIndex("p9"), -1);
    EXPECT_EQ(tabs->GetPanel(3), nullptr);
    EXPECT_EQ(tabs->GetTabButton(-1), nullptr);
    EXPECT_EQ(tabs->Clone(), nullptr) << "tab widgets are not cloned";
}

TEST_F(TabTest, LeftAlignmentStacksTheButtons)
{
    auto tabs = Load(std::string(R"(<tab_widget id="tw" tab_template="side" selected="2">)") + kThreeTabs +
                     "</tab_widget>");
    EXPECT_EQ(tabs->GetSelectedTab(), 2);
    EXPECT_EQ(Selections(), 1u);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(tabs->GetTabButton(i)->GetPosition(), (FloatVector{0.0f, 8.0f + 28.0f * static_cast<float>(i)}));
        EXPECT_EQ(tabs->GetPanel(i)->GetPosition(), (FloatVector{100.0f, 0.0f}));
    }
    // Width: the back's less the overlap, or the content; height: the column's end (92) or the back's (50).
    EXPECT_EQ(tabs->GetPanel(0)->GetSize(), (FloatVector{300.0f, 100.0f}));
    EXPECT_EQ(tabs->GetSize(), (FloatVector{400.0f, 100.0f}));
    EXPECT_EQ(tabs->GetBack()->GetPosition(), (FloatVector{97.0f, 0.0f}));
}

TEST_F(TabTest, AnElementWithoutTabsOrTemplate)
{
    auto empty = Load(R"(<tab_widget id="tw" tab_template="top" x="40" y="30" width="50" height="20"/>)");
    EXPECT_EQ(empty->GetTabCount(), 0);
    EXPECT_EQ(empty->GetBack(), nullptr);
    EXPECT_EQ(empty->GetSelectedTab(), -1);
    EXPECT_EQ(empty->GetId(), "tw");
    EXPECT_EQ(empty->GetPosition(), (FloatVector{40.0f, 30.0f}));
    EXPECT_EQ(Selections(), 0u);
    EXPECT_EQ(empty->GetPreferredSize(), (FloatVector{0.0f, 0.0f}));

    // A template that is not there: plain buttons, no offsets, the tabs still work. A missing back is logged.
    lk::test::TempDir dir;
    lk::test::EnvOverride env;
    lk::diag::DestroyLog();
    env.Set("XDG_RUNTIME_DIR", dir.Path());
    ASSERT_TRUE(lk::diag::GetLog()->Open(dir / "log.lklog"));
    auto plain = Load(std::string(R"(<tab_widget id="tw" tab_template="gone">)") + kThreeTabs + "</tab_widget>");
    auto noBack = Load(std::string(R"(<tab_widget id="nb" tab_template="noback">)") + kThreeTabs + "</tab_widget>");
    EXPECT_NE(lk::test::ReadWholeFile(dir / "log.lklog").find("the back image 'lost' is missing"), std::string::npos);
    EXPECT_EQ(noBack->GetBack()->GetImage().GetTexture(), nullptr);
    lk::diag::DestroyLog();
    EXPECT_EQ(plain->GetTabCount(), 3);
    EXPECT_EQ(plain->GetTabButton(0)->GetPosition(), (FloatVector{0.0f, 0.0f}));
    plain->SelectTab(2);
    EXPECT_EQ(plain->GetSelectedTab(), 2);
}
