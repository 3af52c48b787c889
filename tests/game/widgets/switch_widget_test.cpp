// The switch widget: its children built from the elements of its template (the first of an id kept, names of no
// widget type skipped), one shown at a time, "fit", showing the child shown, and an unknown id.
#include <gtest/gtest.h>

#include <string>

#include "game/widgets/switch_widget.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"
#include "gui/widgets/label_widget.h"

using game::CSwitchWidget;
using lk::gui::CBaseWidget;
using lk::misc::FloatVector;

namespace
{
using Switch = boost::intrusive_ptr<CSwitchWidget>;

class SwitchWidgetTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        lk::gui::RegisterEngineWidgetTypes();
    }
    Switch Load(const std::string& element)
    {
        lk::test::TemplateDocs docs(element, "<T/>");
        Switch widget(new CSwitchWidget());
        EXPECT_TRUE(widget->LoadFromTemplate(docs.Element(), &docs.context));
        m_Window->AddChild(widget);
        return widget;
    }
    // The tree's children, after the update that detaches closed ones.
    static std::string Attached(const CSwitchWidget& widget)
    {
        std::string ids;
        for (const lk::gui::WidgetPtr& child : widget.CBaseWidget::GetChildren())
            ids += std::string(ids.empty() ? "" : " ") + child->GetId().c_str();
        return ids;
    }
};

const char* const kThree = R"(
    <box_widget id="a" width="40" height="10"/>
    <insets left="3"/>
    <box_widget id="b" width="20" height="30"/>
    <label_widget id="a" width="99" height="99"/>)";
} // namespace

TEST_F(SwitchWidgetTest, ChildrenComeFromTheElementsAndOneIsShown)
{
    const Switch widget =
        Load(std::string(R"(<switch_widget id="s" width="100" height="50">)") + kThree + "</switch_widget>");
    ASSERT_EQ(widget->GetChildren().size(), 2u);
    EXPECT_FALSE(dynamic_cast<lk::gui::CLabelWidget*>(widget->GetChildren().at("a").get())) << "the first of an id";
    EXPECT_EQ(widget->GetShownChild(), widget->GetChildren().at("a").get());
    EXPECT_EQ(Attached(*widget), "a");
    EXPECT_EQ(widget->GetSize(), (FloatVector{100, 50}));

    widget->ShowChildById("b");
    Frame(10);
    EXPECT_EQ(Attached(*widget), "b");
    const CBaseWidget* a = widget->GetChildren().at("a").get();
    EXPECT_TRUE(a->IsHidden());
    EXPECT_EQ(a->GetParent(), nullptr) << "kept by the map, detached from the tree";

    // An unknown id keeps the child shown.
    widget->ShowChildById("c");
    Frame(10);
    EXPECT_EQ(widget->GetShownChild(), widget->GetChildren().at("b").get());
    EXPECT_EQ(Attached(*widget), "b");

    // Showing the child shown: flagged and re-attached with the close undone, still visible.
    widget->ShowChildById("b");
    Frame(10);
    EXPECT_EQ(Attached(*widget), "b");
    EXPECT_FALSE(widget->GetShownChild()->IsHidden());
    EXPECT_FALSE(widget->GetShownChild()->IsClosed());

    // Added in code: stored, not shown.
    lk::gui::WidgetPtr extra(new lk::gui::CWidget("x"));
    widget->AddChild(extra);
    EXPECT_EQ(widget->GetChildren().at("x"), extra);
    EXPECT_EQ(extra->GetParent(), nullptr);
}

TEST_F(SwitchWidgetTest, AFitSwitchTakesTheSizeOfTheChildShown)
{
    const Switch widget = Load(std::string(R"(<switch_widget id="s" fit="true">)") + kThree + "</switch_widget>");
    EXPECT_TRUE(widget->IsFit());
    EXPECT_EQ(widget->GetSize(), (FloatVector{40, 10}));
    for (const char* id : {"b", "a", "a"})
    {
        widget->ShowChildById(id);
        Frame(10);
        EXPECT_EQ(widget->GetSize(), widget->GetChildren().at(id)->GetSize()) << id;
    }
}
