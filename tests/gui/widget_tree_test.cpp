// The widget tree: layer order, closing, the two input passes, named events, anchors, templates, effects,
// clones and the order of drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/base_widget.h"
#include "gui/gui_test_widgets.h"

using lk::gui::CBaseWidget;
using lk::gui::CWidget;
using lk::gui::WidgetPtr;
using lk::misc::IntVector;
using lk::test::CRecordingWidget;
using lk::test::Journal;

namespace
{
// Builds a widget that is not yet in a tree; by default it is 100 x 100 at the origin, with layer
// 0 and an empty event mask. The widget keeps the journal's address and writes to it even when it
// is destroyed ("~a"), so each test declares its journal before its widgets.
boost::intrusive_ptr<CRecordingWidget> Make(Journal& journal, const char* name, int32_t layer = 0, uint32_t mask = 0,
                                            float x = 0, float y = 0, float w = 100, float h = 100)
{
    boost::intrusive_ptr<CRecordingWidget> widget(new CRecordingWidget(&journal, name, layer, mask));
    widget->SetPositionXY(x, y);
    widget->SetSize(w, h);
    return widget;
}

// Lists the children front to back as "id:layer", each followed by a space, which is why the
// expected strings end in one.
std::string Order(const CBaseWidget& parent)
{
    std::string out;
    for (const WidgetPtr& child : parent.GetChildren())
        out += std::string(child->GetId().c_str()) + ":" + std::to_string(child->GetLayer()) + " ";
    return out;
}

// Puts the XML declaration before the element and parses the result. A parse failure is reported
// but does not stop the test. Callers keep the returned settings in a local while they read its
// first group.
std::unique_ptr<lk::core::CSettings> Template(const char* xml)
{
    auto settings = std::make_unique<lk::core::CSettings>();
    const std::string document = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + xml;
    EXPECT_TRUE(settings->LoadXmlString(document.c_str()));
    return settings;
}
} // namespace

TEST(WidgetTree, ChildrenStandInLayerOrderAndLayerZeroJoinsTheTopLayer)
{
    Journal journal;
    struct Case
    {
        std::vector<int32_t> existing;
        int32_t added;
        const char* order;
    };
    // Higher layers stand first, and within a layer the newest child comes first: 2, 5, 5 gives c,
    // b, a. An added layer of 0 is replaced by the highest one present, so x joins 3, -1, 7 as a 7
    // in front of c. That replacement is at least 1, as the empty parent and the one with two -1
    // children show.
    const Case cases[] = {
        {{2, 5, 5}, -2, "c:5 b:5 a:2 x:-2 "}, {{}, 0, "x:1 "},
        {{-1, -1}, 0, "x:1 b:-1 a:-1 "},      {{7, 3}, 0, "x:7 a:7 b:3 "},
        {{3, -1, 7}, 0, "x:7 c:7 a:3 b:-1 "},
    };
    for (const Case& c : cases)
    {
        CWidget parent;
        const char* names[] = {"a", "b", "c"};
        for (size_t i = 0; i < c.existing.size(); ++i)
            parent.AddChild(Make(journal, names[i], c.existing[i]));
        WidgetPtr x = Make(journal, "x", c.added);
        parent.AddChild(x);
        // Adding a child that is already there, or a null one, must change nothing: x appears once
        // in each expected order.
        parent.AddChild(x);
        parent.AddChild(nullptr);
        EXPECT_EQ(Order(parent), c.order);
        EXPECT_EQ(x->GetParent(), &parent);
    }

    CWidget parent;
    auto a = Make(journal, "a", 2);
    auto b = Make(journal, "b", 4);
    parent.AddChild(a);
    parent.AddChild(b);
    a->SetLayer(9);
    EXPECT_EQ(Order(parent), "b:4 a:9 ") << "re-sorted at the next update, not at once";
    parent.UpdateTree();
    EXPECT_EQ(Order(parent), "a:9 b:4 ");
    // The moved child takes over the layer of the one it is put before: b goes from 4 to 9. With
    // its old layer the list would no longer be in layer order.
    parent.MoveChildBefore(b.get(), a.get());
    EXPECT_EQ(Order(parent), "b:9 a:9 ");
}

TEST(WidgetTree, ClosedChildrenLeaveAtTheParentsNextUpdate)
{
    Journal journal;
    WidgetPtr parent(new CWidget());
    auto a = Make(journal, "a");
    auto b = Make(journal, "b");
    parent->AddChild(a);
    parent->AddChild(b);
    // Makes b close itself in its own update. The parent has dropped its closed children by then,
    // so b stays in the list for one more round.
    b->m_CloseOnUpdate = true;
    CWidget stranger;
    EXPECT_FALSE(stranger.RemoveChild(a));
    // Removal just marks the child as closed; the parent keeps its reference until its next
    // update. Meanwhile the size is zero, so even the point (0, 0), inside the former 100 x 100
    // area, misses.
    EXPECT_TRUE(parent->RemoveChild(a));
    EXPECT_TRUE(a->IsClosed());
    EXPECT_EQ(a->GetSize(), (lk::misc::FloatVector{0, 0}));
    EXPECT_FALSE(a->HitTest({0, 0}));
    // With the test's own references gone, the parent holds the last ones, so "~a" and "~b" in the
    // journal show exactly when it lets go.
    a.reset();
    b.reset();
    EXPECT_TRUE(journal.empty()) << "the parent still holds both";
    parent->UpdateTree();
    EXPECT_EQ(journal, Journal{"~a"}) << "b closed itself during this update: it goes at the next";
    EXPECT_EQ(parent->GetChildren().size(), 1u);
    parent->UpdateTree();
    EXPECT_EQ(journal, (Journal{"~a", "~b"}));
}

TEST(WidgetTree, ADestroyedParentLeavesNoLinkInChildrenHeldElsewhere)
{
    Journal journal;
    auto child = Make(journal, "child");
    {
        WidgetPtr parent(new CWidget());
        parent->AddChild(child);
        EXPECT_EQ(child->GetParent(), parent.get());
    }
    // The child outlives the parent because the test holds a reference. The dying parent has to
    // clear the child's link to it; otherwise the calls below, which concern a widget's place in
    // the tree, could follow a dangling pointer.
    EXPECT_EQ(child->GetParent(), nullptr);
    child->SetLayer(3);
    child->OnEvent("pressed", child.get());
    child->SetFocus(child.get());
    EXPECT_EQ(child->GetAbsolutePosition(false), (lk::misc::FloatVector{0, 0}));
}

TEST(WidgetInput, TheHitTestedPassStopsAtTheTopmostTakerAndTheBroadcastReachesTheMask)
{
    Journal journal;
    WidgetPtr root(new CWidget(lk::String<char, 88>("root"), 1, 0));
    root->SetSize(400, 400);
    // high is added after highOld in the same layer and so stands before it. The grandchild's
    // origin is at 200 + 5 = 205 on both axes, and its holder has an empty mask.
    auto low = Make(journal, "low", 2, 0, 0, 0);
    auto highOld = Make(journal, "highOld", 5, 0, 50, 0);
    auto high = Make(journal, "high", 5, 0, 50, 0);
    auto disabled = Make(journal, "disabled", 9, 0x20, 0, 0);
    auto hidden = Make(journal, "hidden", 1, 0, 0, 200);
    auto holder = Make(journal, "holder", 1, 0, 200, 200);
    auto grandchild = Make(journal, "grandchild", 1, 0x20, 5, 5, 10, 10);
    for (auto* w : {low.get(), highOld.get(), high.get(), disabled.get(), hidden.get(), holder.get()})
        root->AddChild(w);
    holder->AddChild(grandchild);
    disabled->AddFlags(CBaseWidget::kDisabled);
    hidden->AddFlags(CBaseWidget::kHidden);

    // Under the pointer: high, highOld (same layer, older) and low; the disabled widget on top is skipped.
    high->m_Take = true;
    // The last argument is the pass, noted as "p0" or "p1"; the two before it are noted at the
    // end. Points arrive in the receiver's own coordinates: x is 60 - 50 = 10 for high. Because
    // high takes the event, nothing below it is asked.
    EXPECT_TRUE(root->OnMouseDown({60, 10}, 0, 0, 0));
    EXPECT_EQ(journal, Journal{"high down 10,10 p0 0,0"});

    journal.clear();
    high->m_Take = false;
    // When nobody takes the event, it goes on to each enabled widget under the pointer from top to
    // bottom, and the result is false.
    EXPECT_FALSE(root->OnMouseDown({60, 10}, 0, 0, 0));
    EXPECT_EQ(journal, (Journal{"high down 10,10 p0 0,0", "highOld down 10,10 p0 0,0", "low down 60,10 p0 0,0"}));

    journal.clear();
    EXPECT_FALSE(root->OnMouseDown({10, 210}, 1, 4, 0));
    EXPECT_EQ(journal, Journal{"hidden down 10,10 p0 1,4"}) << "a hidden widget still takes input";

    // Pass 1: only the masks decide; the holder lacks the bit, its grandchild has it, wherever the pointer is.
    journal.clear();
    grandchild->m_Take = true;
    // The disabled widget has this bit too but is passed over. low gets the event first and
    // declines it, so the broadcast goes on to the grandchild, which takes it and makes the result
    // true. Its point is 0 - 205 = -205 on both axes.
    low->m_EventMask = 0x20;
    EXPECT_TRUE(root->OnMouseDown({0, 0}, 0, 0, 1));
    EXPECT_EQ(journal, (Journal{"low down 0,0 p1 0,0", "grandchild down -205,-205 p1 0,0"}));

    // Keys reach every enabled widget whose subtree asks for them, with pass 1, in list order.
    journal.clear();
    high->m_EventMask = 0x2;
    grandchild->m_EventMask = 0x2;
    disabled->m_EventMask = 0x2;
    // The holder is called although its own mask is empty, because the grandchild's mask asks for
    // keys. The grandchild still has m_Take set from the step above, yet the result is false and
    // the calls before it are not cut short.
    EXPECT_FALSE(root->OnKeyDown(65, 1, 0, 0));
    EXPECT_EQ(journal, (Journal{"high key 0,0 p1 65,1", "holder key 0,0 p1 65,1", "grandchild key 0,0 p1 65,1"}));
}

TEST(WidgetInput, TheHitRectangleHoldsItsLeftAndTopEdgesButNotItsRightAndBottom)
{
    CWidget widget;
    widget.SetSize(40.9f, 20.5f); // truncated to 40 x 20
    // The points at x = 40 and y = 20 also prove the truncation: both lie below 40.9 and 20.5 but
    // must miss.
    const struct
    {
        IntVector point;
        bool hit;
    } cases[] = {{{0, 0}, true},    {{39, 19}, true}, {{40, 0}, false}, {{0, 20}, false},
                 {{40, 20}, false}, {{-1, 5}, false}, {{5, -1}, false}, {{39, 0}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(widget.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
}

TEST(WidgetInput, PointsReachChildrenRoundedAfterTheInverseTransform)
{
    Journal journal;
    CWidget root;
    auto child = Make(journal, "child", 1, 0, 10.5f, 0);
    root.AddChild(child);
    root.OnMouseMove({12, 3}, 0, 0);
    // 12 - 10.5 = 1.5 becomes 2; truncation would give 1.
    EXPECT_EQ(journal.back(), "child move 2,3 p0 0");

    // Scaled by 2: the parent's (30, 21) is (10, 10.5) locally, rounded away from zero.
    lk::misc::Matrix3x3 scale;
    scale.m11 = 2.0f;
    scale.m22 = 2.0f;
    child->SetTransform(scale);
    child->SetPositionXY(10, 0);
    EXPECT_EQ(child->ToLocalPoint({30, 21}), (IntVector{10, 11}));
    // (9 - 10) / 2 and -1 / 2 are both -0.5 and become -1, so negative halves also round away from
    // zero.
    EXPECT_EQ(child->ToLocalPoint({9, -1}), (IntVector{-1, -1}));
    // The way back is not exact: the local 11, rounded up from 10.5, maps to 22 and not to the 21
    // it came from.
    EXPECT_EQ(child->ToParentPoint({10, 11}), (IntVector{30, 22}));
}

TEST(WidgetEvents, NamedEventsClimbToTheWindow)
{
    Journal journal;
    boost::intrusive_ptr<lk::test::CRecordingWindow> window(new lk::test::CRecordingWindow(&journal, "window"));
    auto box = Make(journal, "box");
    auto button = Make(journal, "button");
    window->AddChild(box);
    box->AddChild(button);
    // The event passes through the box, and the window still sees the button as its source, not
    // the box that handed it on.
    button->OnEvent("pressed", button.get());
    EXPECT_EQ(journal, Journal{"event pressed from button"});

    lk::gui::CBaseWindow plain;
    auto inner = Make(journal, "inner");
    plain.AddChild(inner);
    inner->OnEvent("pressed", inner.get()); // ends quietly at a window that does not handle it
    EXPECT_EQ(journal.size(), 1u);
}

TEST(WidgetAnchors, AWidgetFollowsItsParentsResizeByItsAnchors)
{
    struct Case
    {
        uint32_t anchors;
        float x, w;
    };
    // The parent grows from 100 to 200 and the child starts at x 10, width 80, so 10 units are
    // free on its right. Both side anchors keep both margins: width 200 - 10 - 10 = 180. The right
    // one alone keeps the width: x = 200 - 10 - 80 = 110. With neither, position and width scale
    // by 200 / 100; a top anchor has no say in the horizontal direction.
    const Case cases[] = {
        {CWidget::kAnchorLeft | CWidget::kAnchorRight, 10, 180},
        {CWidget::kAnchorRight, 110, 80},
        {CWidget::kAnchorTop, 20, 160},
        {0, 20, 160},
        {CWidget::kAnchorLeft | CWidget::kAnchorTop, 10, 80},
    };
    Journal journal;
    for (const Case& c : cases)
    {
        CWidget parent;
        parent.SetSize(100, 100);
        auto child = Make(journal, "child", 1, 0, 10, 10, 80, 50);
        child->m_Anchors = c.anchors;
        parent.AddChild(child);
        // The child has to be attached and its anchors set before this call, since the layout is
        // worked out from the change between the old and the new parent size.
        parent.SetSize(200, 100);
        EXPECT_EQ(child->GetPosition().x, c.x) << c.anchors;
        EXPECT_EQ(child->GetSize().x, c.w) << c.anchors;
    }

    // A parent that had no width gives no ratio: the widget stays.
    CWidget parent;
    auto child = Make(journal, "child", 1, 0, 10, 10, 80, 50);
    child->m_Anchors = 0;
    parent.AddChild(child);
    // The old width is 0, so 200 / 0 would be the scale factor; the child has to keep its place
    // and size instead.
    parent.SetSize(200, 100);
    EXPECT_EQ(child->GetPosition().x, 10);
    EXPECT_EQ(child->GetSize().x, 80);

    // The same size again tells nobody.
    child->m_Anchors = CWidget::kAnchorRight;
    parent.SetSize(200, 100);
    EXPECT_EQ(child->GetPosition().x, 10);
}

TEST(WidgetTemplate, CommonKeysAreReadStrictly)
{
    Journal journal;
    auto parent = Make(journal, "parent");
    auto widget = Make(journal, "widget", 4);
    parent->AddChild(widget);
    // An empty number reads as 0, and a colour with a single component sets the alpha and leaves
    // the rest white.
    auto node = Template(R"(<w id="named" x="10.5" y="" color="#128" hidden="true" layer="4"/>)");
    EXPECT_TRUE(widget->LoadFromTemplate(node->GetFirstGroup(), nullptr));
    EXPECT_STREQ(widget->GetId().c_str(), "named");
    EXPECT_EQ(widget->GetPosition(), (lk::misc::FloatVector{10.5f, 0.0f}));
    EXPECT_EQ(widget->GetBasePosition(), widget->GetPosition());
    EXPECT_EQ(widget->GetColor(), lk::misc::Color(255, 255, 255, 128));
    EXPECT_TRUE(widget->IsHidden());

    auto again = Template(R"(<w color="" hidden="no" disabled="true" x="twelve" layer="6"/>)");
    // One bad value makes the load return false but does not abort it: the colour, the disabled
    // flag and the layer from the same element are still applied. An empty colour means all four
    // channels are 0.
    EXPECT_FALSE(widget->LoadFromTemplate(again->GetFirstGroup(), nullptr));
    EXPECT_EQ(widget->GetColor(), lk::misc::Color(0, 0, 0, 0));
    EXPECT_TRUE(widget->IsHidden()) << "only \"true\" changes a flag";
    EXPECT_TRUE(widget->IsDisabled());
    EXPECT_EQ(widget->GetPosition().x, 10.5f) << "a malformed number leaves the position";
    EXPECT_EQ(widget->GetLayer(), 6);

    // With this flag off, a template's id no longer replaces the widget's own, while its other
    // keys still apply.
    widget->SetTemplateIdFlag(false);
    auto renamed = Template(R"(<w id="other" color="-16777216"/>)");
    EXPECT_TRUE(widget->LoadFromTemplate(renamed->GetFirstGroup(), nullptr));
    EXPECT_STREQ(widget->GetId().c_str(), "named");
    // -16777216 has the 32-bit pattern 0xFF000000, with the alpha in the top byte: opaque black.
    EXPECT_EQ(widget->GetColor(), lk::misc::Color(0, 0, 0, 255));
    auto bad = Template(R"(<w color="#1 2 3 4 5"/>)");
    // Five components are one more than a colour has, so the value is refused.
    EXPECT_FALSE(widget->LoadFromTemplate(bad->GetFirstGroup(), nullptr));
}

namespace
{
// Writes every call it gets into the journal under its name, so that a test can compare the order
// of effect calls with a single list.
class CNotingEffect : public lk::gui::CEffect
{
public:
    CNotingEffect(Journal* journal, std::string name, bool cloneable)
        : m_Journal(journal), m_Name(std::move(name)), m_Cloneable(cloneable)
    {
    }
    void Update(CBaseWidget&) override
    {
        m_Journal->push_back("update " + m_Name);
        // Finishing is just a mark set here; the effect stays attached, and still wraps the
        // drawing, until the widget's next update.
        if (m_FinishOnUpdate)
            SetFinished();
    }
    void PreRender(CBaseWidget&, lk::graphics::CRenderer&) override { m_Journal->push_back("pre " + m_Name); }
    void PostRender(CBaseWidget&, lk::graphics::CRenderer&) override { m_Journal->push_back("post " + m_Name); }
    lk::gui::EffectPtr Clone() const override
    {
        // The added apostrophe tells a copy's entries from the original's. A null result means the
        // effect cannot be copied, and the widget's copy then goes without it. m_FinishOnUpdate is
        // not carried over.
        return m_Cloneable ? new CNotingEffect(m_Journal, m_Name + "'", true) : nullptr;
    }
    void OnAttach(CBaseWidget& widget) override
    {
        m_Journal->push_back("attach " + m_Name + " to " + widget.GetId().c_str());
    }

    bool m_FinishOnUpdate = false;

private:
    // Not owned, and shared with the clones, so the journal has to outlive them all.
    Journal* m_Journal;
    std::string m_Name;
    bool m_Cloneable;
};
} // namespace

TEST(WidgetEffects, EffectsWrapTheDrawingInOrderAndLeaveWhenFinished)
{
    Journal journal;
    auto widget = Make(journal, "w");
    boost::intrusive_ptr<CNotingEffect> a(new CNotingEffect(&journal, "A", true));
    boost::intrusive_ptr<CNotingEffect> b(new CNotingEffect(&journal, "B", false));
    widget->AddEffect(a);
    widget->AddEffect(b);
    lk::graphics::CRenderer canvas;
    widget->RenderTree(canvas);
    // The calls nest: PreRender runs in the order of attachment and PostRender in reverse, so the
    // effect that began first ends last.
    EXPECT_EQ(journal, (Journal{"attach A to w", "attach B to w", "pre A", "pre B", "post B", "post A"}));

    journal.clear();
    a->m_FinishOnUpdate = true;
    widget->UpdateTree();
    widget->RenderTree(canvas);
    widget->UpdateTree();
    // A finishes in the first update, still wraps the frame after it, and is gone before the
    // second update calls the effects: there is no second "update A".
    EXPECT_EQ(journal, (Journal{"update A", "update B", "pre A", "pre B", "post B", "post A", "update B"}));

    journal.clear();
    widget->AddFlags(CBaseWidget::kEffectsFrozen);
    widget->UpdateTree();
    widget->RenderTree(canvas);
    // Freezing stops the effects' Update but not their part in drawing.
    EXPECT_EQ(journal, (Journal{"pre B", "post B"}));
}

TEST(WidgetClone, ACopyHasNoParentChildrenFocusOrUncopyableEffects)
{
    Journal journal;
    CWidget parent;
    auto widget = Make(journal, "w", 3, 0x20, 7, 8, 20, 30);
    parent.AddChild(widget);
    widget->AddChild(Make(journal, "child"));
    widget->SetFocused(true);
    widget->AddEffect(new CNotingEffect(&journal, "A", true));
    widget->AddEffect(new CNotingEffect(&journal, "B", false));
    // Drops the entries from attaching the two originals, so what follows comes from the cloning
    // alone.
    journal.clear();
    WidgetPtr copy = widget->Clone();
    // The copied effect is attached to the copy, which already has the id "w" by then; nothing is
    // noted for B, which cannot be cloned.
    EXPECT_EQ(journal, Journal{"attach A' to w"});
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_TRUE(copy->GetChildren().empty());
    EXPECT_FALSE(copy->IsFocused());
    EXPECT_EQ(copy->GetLayer(), 3);
    EXPECT_EQ(copy->m_EventMask, 0x20u);
    EXPECT_EQ(copy->GetSize(), (lk::misc::FloatVector{20, 30}));
    EXPECT_EQ(copy->GetEffects().size(), 1u);
}

TEST(WidgetUpdate, DisabledWidgetsSkipOnlyTheirOwnUpdate)
{
    Journal journal;
    CWidget root;
    auto disabled = Make(journal, "disabled");
    auto inner = Make(journal, "inner");
    auto hidden = Make(journal, "hidden");
    for (auto* w : {disabled.get(), inner.get(), hidden.get()})
        w->m_NoteUpdates = true;
    root.AddChild(disabled);
    root.AddChild(hidden);
    disabled->AddChild(inner);
    disabled->AddFlags(CBaseWidget::kDisabled);
    hidden->AddFlags(CBaseWidget::kHidden);
    root.UpdateTree();
    // hidden was added last to the same layer, so it stands first. The disabled widget notes
    // nothing itself, but the update still goes down to its child.
    EXPECT_EQ(journal, (Journal{"update hidden", "update inner"}));

    journal.clear();
    root.AddFlags(CBaseWidget::kChildrenFrozen);
    root.UpdateTree();
    EXPECT_TRUE(journal.empty());
}

namespace
{
// Notes the transform, colour and clip region it is drawn with.
class CProbe : public CWidget
{
public:
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        // These have to be read while drawing, because the renderer's state is restored once the
        // tree has been drawn.
        m_Seen = renderer.GetTransform();
        m_Color = renderer.GetColor();
        const auto& clip = renderer.GetStateStack().m_Clip;
        m_ClipPoints = clip.IsEmpty() ? 0 : clip.Top().Count();
        CWidget::Draw(renderer);
    }
    lk::misc::Matrix3x3 m_Seen;
    lk::misc::Color m_Color;
    // -1 means not drawn yet; 0 means drawn without a clip region.
    int32_t m_ClipPoints = -1;
};
} // namespace

TEST(WidgetDrawing, PositionsAreTruncatedAndHiddenChildrenSkippedByTheirParent)
{
    struct Case
    {
        float x;
        bool subPixel;
        float drawnAt;
    };
    // Positions are cut towards zero, so -0.5 becomes 0 and not -1. With kSubPixel the fraction is
    // kept.
    for (const Case& c : {Case{10.7f, false, 10.0f}, Case{-0.5f, false, 0.0f}, Case{10.7f, true, 10.7f}})
    {
        boost::intrusive_ptr<CProbe> widget(new CProbe());
        widget->SetPositionXY(c.x, 0);
        if (c.subPixel)
            widget->AddFlags(CBaseWidget::kSubPixel);
        lk::graphics::CRenderer renderer;
        widget->RenderTree(renderer);
        EXPECT_EQ(widget->m_Seen.m31, c.drawnAt) << c.x;
        EXPECT_EQ(renderer.GetTransform(), lk::misc::Matrix3x3()) << "the state is restored";
    }

    boost::intrusive_ptr<CProbe> parent(new CProbe());
    boost::intrusive_ptr<CProbe> child(new CProbe());
    parent->SetPositionXY(100.9f, 50.0f);
    parent->SetColor(lk::misc::Color(255, 128, 0, 255));
    child->SetPositionXY(-0.5f, 2.0f);
    child->SetColor(lk::misc::Color(128, 255, 255, 128));
    lk::misc::Matrix3x3 scale;
    scale.m11 = 2.0f;
    child->SetTransform(scale);
    parent->AddChild(child);
    lk::graphics::CRenderer canvas;
    parent->RenderTree(canvas);
    EXPECT_EQ(child->m_Seen.m11, 2.0f);
    // Each position is cut before they are combined: 100.9 gives 100 and -0.5 gives 0. Rounding
    // the child's down would give 99. Vertically it is 50 + 2 = 52.
    EXPECT_EQ(child->m_Seen.m31, 100.0f);
    EXPECT_EQ(child->m_Seen.m32, 52.0f);
    // Colours multiply channel by channel with 255 as one: red is 255 * 128 / 255 = 128, and blue
    // stays 0 because the parent's is 0.
    EXPECT_EQ(child->m_Color, lk::misc::Color(128, 128, 0, 128));

    child->AddFlags(CBaseWidget::kHidden);
    // Clears what the earlier drawing left; otherwise the old 100 would still be there and a
    // skipped child could not be told from a drawn one.
    child->m_Seen = {};
    parent->RenderTree(canvas);
    EXPECT_EQ(child->m_Seen.m31, 0.0f) << "its parent skips a hidden child";
    child->RenderTree(canvas);
    EXPECT_EQ(child->m_Seen.m11, 2.0f) << "drawn directly, a hidden widget draws";

    EXPECT_EQ(parent->m_ClipPoints, 0);
    parent->AddFlags(CBaseWidget::kClip);
    parent->SetSize(30, 40);
    parent->RenderTree(canvas);
    // The region is counted in points, and a rectangle has four corners. It must be off the stack
    // again after drawing, or it would also cut whatever is drawn next.
    EXPECT_EQ(parent->m_ClipPoints, 4) << "clipped to its rectangle";
    EXPECT_TRUE(canvas.GetStateStack().m_Clip.IsEmpty());
}
