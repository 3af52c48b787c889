// Box layout from templates: flexible children, packing (also past the edges), alignment, anchors, minimum sizes,
// closed children leaving the box tree, and the copy of a box tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/base_widget.h"
#include "gui/layout_box.h"
#include "gui/widget_types.h"

using lk::gui::CBaseWidget;
using lk::gui::CWidget;
using lk::gui::WidgetPtr;
using lk::misc::FloatVector;

namespace
{
class LayoutFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::gui::GetWidgetCreators()["test_box"] = [] { return WidgetPtr(new CWidget()); };
    }
    void TearDown() override { lk::gui::GetWidgetCreators().erase("test_box"); }

    // The template's root element loaded into a widget that has a parent 200 x 100.
    WidgetPtr Load(const std::string& xml)
    {
        settings = std::make_unique<lk::core::CSettings>();
        const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xml;
        EXPECT_TRUE(settings->LoadXmlString(document.c_str()));
        parent = new CWidget();
        parent->SetSize(200, 100);
        WidgetPtr widget(new CWidget());
        EXPECT_TRUE(widget->LoadFromTemplate(settings->GetFirstGroup(), nullptr));
        parent->AddChild(widget);
        return widget;
    }
    // "x,y wxh" of the children in template order (the children list holds the newest first).
    static std::string Places(const CBaseWidget& widget)
    {
        std::string out;
        const auto& children = widget.GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
        {
            const FloatVector p = (*it)->GetPosition();
            const FloatVector s = (*it)->GetSize();
            out += Number(p.x) + "," + Number(p.y) + " " + Number(s.x) + "x" + Number(s.y) + "; ";
        }
        return out;
    }
    static std::string Number(float v)
    {
        std::string text = std::to_string(v);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }

    std::unique_ptr<lk::core::CSettings> settings;
    WidgetPtr parent;
};
} // namespace

TEST_F(LayoutFixture, TemplatesPlaceTheirChildren)
{
    struct Case
    {
        const char* xml;
        bool measure;
        const char* places;
    };
    const Case cases[] = {
        // Free space 200 shared 1:3 beside a fixed child; stretched across.
        {R"(<w width="240" height="50"><test_box width="40"/><test_box flex="1"/><test_box flex="3"/></w>)", true,
         "0,0 40x50; 40,0 50x50; 90,0 150x50; "},
        // Distributing 240: a flexible child keeps a minimum above its share; the others are not reduced.
        {R"(<w width="240" height="50"><test_box width="40"/><test_box flex="1" width="80"/><test_box flex="3"/></w>)",
         false, "0,0 40x50; 40,0 80x50; 120,0 150x50; "},
        // Packed at the end; larger than the inner size, the children start before the inset.
        // Measured, the box grows until every flexible share is at least its child's size.
        {R"(<w width="240" height="50"><test_box width="40"/><test_box flex="1" width="80"/><test_box flex="3"/></w>)",
         true, "0,0 40x50; 40,0 80x50; 120,0 240x50; "},
        {R"(<w width="100" height="20" pack="end"><insets left="5" right="5"/><test_box width="80" height="20"/>)"
         R"(<test_box width="60" height="20"/></w>)",
         false, "-45,0 80x20; 35,0 60x20; "},
        {R"(<w width="100" height="20" pack="center"><test_box width="40" height="20"/></w>)", false, "30,0 40x20; "},
        // Across a vertical box: centred fixed children keep their size, stretched ones take the inner width.
        {R"(<w width="100" height="60" orient="vertical" align="center"><test_box width="40" height="20"/>)"
         R"(<test_box width="60" height="10"/></w>)",
         true, "30,0 40x20; 20,20 60x10; "},
        {R"(<w width="100" height="60" orient="vertical" align="end"><test_box width="40" height="20"/></w>)", true,
         "60,0 40x20; "},
        {R"(<w width="100" height="60" orient="vertical"><insets left="10" right="10" top="4"/>)"
         R"(<test_box width="40" height="20"/></w>)",
         true, "10,4 80x20; "},
        // Nested widgetless boxes and a spacer with a flex.
        {R"(<w width="100" height="40" orient="vertical"><hbox><test_box width="30" height="10"/>)"
         R"(<spacer flex="1"/><test_box width="20" height="10"/></hbox><test_box height="30"/></w>)",
         true, "0,0 30x10; 80,0 20x10; 0,10 100x30; "},
        // Any other orientation leaves the box horizontal.
        {R"(<w width="100" height="10" orient="diagonal"><test_box width="10"/><test_box width="10"/></w>)", true,
         "0,0 10x10; 10,0 10x10; "},
    };
    for (const Case& c : cases)
    {
        WidgetPtr widget = Load(c.xml);
        if (c.measure)
        {
            widget->UpdateLayout();
        }
        else
        {
            // Distributed and arranged at the template's size.
            const FloatVector size = widget->GetSize();
            widget->SetSize(size.x, size.y);
        }
        EXPECT_EQ(Places(*widget), c.places) << c.xml;
    }
}

TEST_F(LayoutFixture, AnchorsPinAbsoluteChildrenToTheirParent)
{
    struct Case
    {
        const char* anchor;
        bool anchored;
        FloatVector position;
    };
    const Case cases[] = {
        {"right-bottom,right-bottom", true, {160, 75}},
        {"0.5 0, 0.5 1", true, {75, 95}},
        {"center,left-top", true, {-25, -15}},
        {"left-top", false, {-10, -5}},
        {"0.5 0 , 0.5 1", false, {-10, -5}},
        {"0.5 0, 0.5", false, {-10, -5}},
        {"nan 0, 0.5 1", false, {-10, -5}},
        {"0.5 0, 0.5 1e39", false, {-10, -5}},
    };
    for (const Case& c : cases)
    {
        const std::string xml =
            std::string(R"(<w abs_pos="true" x="-10" y="-5" width="30" height="20" anchor=")") + c.anchor + R"("/>)";
        WidgetPtr widget = Load(xml);
        EXPECT_EQ(widget->GetLayoutBox()->GetSelfAnchor().has_value(), c.anchored) << c.anchor;
        widget->ArrangeLayout(true);
        EXPECT_EQ(widget->GetPosition(), c.position) << c.anchor;
    }

    // Inside a box, an absolute child counts for nothing and is placed only when absolute children are included.
    WidgetPtr box = Load(R"(<w width="100" height="20"><test_box width="40" height="20"/>)"
                         R"(<test_box abs_pos="true" anchor="right-top,right-top" width="10" height="10"/></w>)");
    box->UpdateLayout();
    EXPECT_EQ(Places(*box), "0,0 40x20; 0,0 10x10; ");
    box->UpdateLayoutEx(true);
    EXPECT_EQ(Places(*box), "0,0 40x20; 90,0 10x10; ");
    EXPECT_EQ(box->GetSize(), (FloatVector{100, 20}));
}

TEST_F(LayoutFixture, TheMinimumSizeOnlyGrows)
{
    CWidget widget;
    auto box = std::make_shared<CBaseWidget::CLayoutBox>(&widget);
    widget.SetLayoutBox(box);
    widget.SetSize(200, 10);
    box->SetMinSize(100, 0);
    EXPECT_EQ(widget.GetSize(), (FloatVector{200, 10}));
    widget.SetSize(50, 10);
    box->SetMinSize(100, 0);
    EXPECT_EQ(widget.GetSize(), (FloatVector{100, 10}));
    box->SetMinSize(80, 0);
    EXPECT_EQ(box->GetMinSize(), (FloatVector{100, 0}));
}

TEST_F(LayoutFixture, MalformedNumbersFailTheLoad)
{
    settings = std::make_unique<lk::core::CSettings>();
    ASSERT_TRUE(settings->LoadXmlString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w width=\"wide\" flex=\"1.5\"><insets left=\"x\"/></w>"));
    CWidget widget;
    EXPECT_FALSE(widget.LoadFromTemplate(settings->GetFirstGroup(), nullptr));
    EXPECT_EQ(widget.GetLayoutBox()->GetFlex(), 0u);
    EXPECT_EQ(widget.GetSize(), (FloatVector{0, 0}));
}

TEST_F(LayoutFixture, AClosedChildLeavesEveryBoxAndACopyKeepsTheTree)
{
    WidgetPtr widget = Load(R"(<w width="100" height="40"><vbox><test_box id="a" height="10"/>)"
                            R"(<test_box id="b" height="10"/></vbox><test_box id="c" flex="1"/></w>)");
    widget->UpdateLayout();
    EXPECT_EQ(Places(*widget), "0,0 0x10; 0,10 0x10; 0,0 100x40; ");

    // The copy: same children in the same order, with boxes of their own.
    WidgetPtr copy = widget->Clone();
    widget->GetLayoutBox()->CloneTree(copy.get(), copy.get());
    ASSERT_EQ(copy->GetChildren().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(copy->GetChildren()[i]->GetId(), widget->GetChildren()[i]->GetId());
        EXPECT_EQ(copy->GetChildren()[i]->GetCloneSource(), widget->GetChildren()[i].get());
    }
    EXPECT_EQ(copy->GetLayoutBox()->GetBoxCount(), 2u);
    EXPECT_EQ(copy->GetLayoutBox()->GetBoxAt(0)->GetBoxCount(), 2u);
    copy->SetSize(50, 40);
    EXPECT_EQ(copy->FindChild(lk::String<char, 88>("c"), false)->GetSize(), (FloatVector{50, 40}));

    widget->FindChild(lk::String<char, 88>("a"), false)->AddFlags(CBaseWidget::kClosed);
    widget->UpdateTree();
    EXPECT_EQ(widget->GetLayoutBox()->GetBoxAt(0)->GetBoxCount(), 1u) << "removed from the nested box too";
    widget->UpdateLayout();
    EXPECT_EQ(Places(*widget), "0,0 0x10; 0,0 100x40; ");
}
