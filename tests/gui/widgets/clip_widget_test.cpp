// Clip widgets (template keys, autoplay, fixed size, the alpha hit test through a scaled clip, prefetch) and clip
// buttons (the press state machine driven in both routing passes, shared looks, disabling, sounds and events in
// order, clones that keep shared looks).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/clip_test_fixture.h"
#include "gui/layout_box.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"
#include "gui/widgets/clip_button_widget.h"
#include "gui/widgets/clip_widget.h"

using lk::gui::CBaseWidget;
using lk::gui::CClipButtonWidget;
using lk::gui::CClipWidget;
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
// Loads clip widgets and clip buttons from small XML elements, with clip assets assembled in
// memory by wrapping a size and a body in a Clip element. SetUp registers the assets under names
// that the elements and templates refer to, and TearDown drops the factory that holds them.
// Widgets loaded by the helpers are added to m_Window, which is driven with Move, Down, Up and
// Frame; results are read from the widgets, m_Journal and m_Audio. Playback is measured through
// the position of one moving object, so elapsed time can be read as a distance.
std::string ClipXml(const char* size, const std::string& body)
{
    return std::string("<?xml version=\"1.0\"?><Clip ") + size + ">" + body + "</Clip>";
}

// A 20 x 10 clip whose picture fills it, opaque on its left half only; a dot that moves 100 units in a second.
const char* const kLook = R"(<image id="pic" i_id="half" vis="true" p="10 5" py="-10 -5 10 -5 10 5 -10 5"/>)";
// At 100 units in 1000 ms the dot's x is a tenth of the milliseconds played: 500 ms puts it at 50,
// 250 ms at 25.
const char* const kMover = R"(<image id="dot" vis="true" at="1"><kp t="0" p="0 0" itpl="true" c="-1"/>
    <kp t="1000" p="100 0" c="-1"/></image>)";

// In "b" the over and pressed states name the same clip and there is no disabled clip; in "full"
// the normal and disabled states name the same one. The tests on shared and absent looks depend on
// these pairings.
const char* const kTemplates = R"(<T>
    <clip_button_template id="b" clip_normal="look" clip_over="mover" clip_pressed="mover"
                          sound_on_press="snd_press" sound_on_over="snd_over" sound_on_disabled_press="snd_denied"
                          label_template="l"/>
    <clip_button_template id="full" clip_normal="look" clip_over="mover" clip_pressed="look2" clip_disabled="look"
                          use_alpha="true"/>
    <label_template id="l"/>
</T>)";

class ClipWidgetTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        std::vector<uint32_t> pixels(20 * 10, 0xFF808080u);
        // i % 20 is the column, so columns 10 to 19 of every row become fully transparent. This
        // makes x = 10 the border that the alpha hit tests probe from both sides.
        for (size_t i = 0; i < pixels.size(); ++i)
            if (i % 20 >= 10)
                pixels[i] = 0;
        m_Sizes.AddPixels("half", 20, 10, pixels);
        ASSERT_TRUE(lk::test::AddClipAsset("look", ClipXml(R"(w="20" h="10")", kLook)));
        ASSERT_TRUE(lk::test::AddClipAsset("look2", ClipXml(R"(w="20" h="10")", kLook)));
        // Larger than "look" in both directions, so a button using both clips has to take its size
        // from this one.
        ASSERT_TRUE(lk::test::AddClipAsset("mover", ClipXml(R"(w="30" h="40")", kMover)));
    }
    // Undoes SetUp in reverse: the clips factory, reached through a static call and not owned by
    // the fixture, goes before the base fixture is taken down.
    void TearDown() override
    {
        lk::res::CClipsFactory::DestroyInstance();
        WidgetInputTest::TearDown();
    }

    // The load result is dropped, so an element naming a clip that does not exist can go through
    // the same path; tests judge the widget's state afterwards.
    boost::intrusive_ptr<CClipWidget> LoadClip(const std::string& element)
    {
        lk::test::TemplateDocs docs(element, "<T/>");
        boost::intrusive_ptr<CClipWidget> widget(new CClipWidget());
        static_cast<void>(widget->LoadFromTemplate(docs.Element(), &docs.context));
        m_Window->AddChild(widget);
        return widget;
    }
    boost::intrusive_ptr<CClipButtonWidget> LoadButton(const std::string& element)
    {
        lk::test::TemplateDocs docs(element, kTemplates);
        boost::intrusive_ptr<CClipButtonWidget> button(new CClipButtonWidget());
        EXPECT_TRUE(button->LoadFromTemplate(docs.Element(), &docs.context)) << element;
        m_Window->AddChild(button);
        return button;
    }
    // Works only for a clip with an object called "dot", since the found object is used without a
    // check. Callers must leave out widgets whose clip is empty.
    static float DotX(const CClipWidget& widget) { return widget.GetClip().FindObject("dot")->GetPosition().x; }
    // Copies a button in three steps: the widget, then its layout tree built for the copy, then
    // OnCloned, which therefore runs with the layout box in place. The returned pointer takes its
    // own reference, so the button survives when the local one goes.
    static boost::intrusive_ptr<CClipButtonWidget> CloneButton(const CClipButtonWidget& button)
    {
        lk::gui::WidgetPtr copy = button.Clone();
        copy->SetLayoutBox(button.GetLayoutBox()->CloneTree(copy.get(), copy.get()));
        copy->OnCloned(button);
        return boost::intrusive_ptr<CClipButtonWidget>(static_cast<CClipButtonWidget*>(copy.get()));
    }
};
} // namespace

TEST_F(ClipWidgetTest, TemplateKeysSizeAndStartTheClip)
{
    struct Case
    {
        const char* element;
        FloatVector size;
        bool playing;
    };
    // Autoplay is on when the key is absent, and "yes" does not count as true. For width 60 and
    // height 20 on the 30 x 40 clip the larger value wins on each axis, giving 60 x 40. With a
    // fixed size the clip's own size plays no part, so without size keys the widget stays at 0 x
    // 0.
    const Case cases[] = {
        {R"(<clip_widget clip="mover"/>)", {30, 40}, true},
        {R"(<clip_widget clip="mover" autoplay="false"/>)", {30, 40}, false},
        {R"(<clip_widget clip="mover" autoplay="yes"/>)", {30, 40}, false},
        // Size keys only ever enlarge.
        {R"(<clip_widget clip="mover" width="60" height="20"/>)", {60, 40}, true},
        {R"(<clip_widget clip="mover" fixed_size="true"/>)", {0, 0}, true},
        {R"(<clip_widget clip="mover" fixed_size="true" width="50" height="50"/>)", {50, 50}, true},
        {R"(<clip_widget clip="nothing_of_that_name"/>)", {0, 0}, true},
    };
    for (const Case& c : cases)
    {
        boost::intrusive_ptr<CClipWidget> widget = LoadClip(c.element);
        EXPECT_EQ(widget->GetSize(), c.size) << c.element;
        EXPECT_EQ(widget->GetClip().GetWidth(), c.size.x) << "the clip is shown at the widget's size";
        // The clip that does not exist has no dot to measure, so its playing value in the table
        // goes unused.
        if (widget->GetClip().GetObjects().empty())
            continue;
        Frame(500);
        // The same 50 is expected for the widget enlarged to 60 and for the one of size 0: object
        // positions stay in the clip's own units, however large the clip is shown.
        EXPECT_NEAR(DotX(*widget), c.playing ? 50.0f : 0.0f, 1.0f) << c.element;
        // A copy of a widget that holds its first frame holds it too.
        lk::gui::WidgetPtr copy = widget->Clone();
        copy->OnCloned(*widget);
        m_Window->AddChild(copy);
        Frame(250);
        // The copy starts from the beginning instead of taking over the time already played: 250
        // ms gives 25, where continuing from 500 ms would give 75.
        EXPECT_NEAR(DotX(static_cast<CClipWidget&>(*copy)), c.playing ? 25.0f : 0.0f, 1.0f) << c.element;
        // Empties the window so that the next case runs with its own widgets only.
        m_Window->RemoveAllChildren(true);
    }
}

TEST_F(ClipWidgetTest, AlphaHitTestFollowsTheClipAtTheWidgetsSize)
{
    boost::intrusive_ptr<CClipWidget> plain = LoadClip(R"(<clip_widget clip="look"/>)");
    EXPECT_TRUE(plain->HitTest({15, 5})) << "without use alpha the rectangle counts";
    boost::intrusive_ptr<CClipWidget> widget = LoadClip(R"(<clip_widget clip="look" use_alpha="true"/>)");
    // The picture is opaque up to x = 10: 3 hits and 15 misses, though both lie inside the 20 x 10
    // rectangle.
    EXPECT_TRUE(widget->HitTest({3, 5}));
    EXPECT_FALSE(widget->HitTest({15, 5}));
    EXPECT_FALSE(widget->HitTest({25, 5})) << "outside the widget";
    // Twice the size: the opaque half is twice as wide.
    widget->SetSize(40, 20);
    // At scale 2 the point (18, 10) maps back to (9, 5) in the opaque half, and (22, 10) to (11,
    // 5) just past the border.
    EXPECT_TRUE(widget->HitTest({18, 10}));
    EXPECT_FALSE(widget->HitTest({22, 10}));
    EXPECT_FALSE(widget->HitTest({30, 10}));
    // A clip that does not exist is never hit.
    EXPECT_FALSE(widget->SetClip("nothing_of_that_name", false));
    // A failed SetClip does not keep the former clip: its objects are gone, and the point (3, 5),
    // which hit before, now misses.
    EXPECT_TRUE(widget->GetClip().GetObjects().empty());
    EXPECT_FALSE(widget->HitTest({3, 5}));
}

TEST_F(ClipWidgetTest, PrefetchIsReadyOnlyAfterEveryObject)
{
    CClipWidget empty;
    EXPECT_FALSE(empty.Prefetch()) << "the first call only starts";
    EXPECT_TRUE(empty.Prefetch());

    // The nested clip "n" brings in the picture of "look", so the walk has three objects to visit,
    // not the two written here.
    ASSERT_TRUE(lk::test::AddClipAsset(
        "pair", ClipXml(R"(w="10" h="10")", R"(<image id="a" vis="true"/><clip id="n" clip_id="look" vis="true"/>)")));
    CClipWidget widget;
    ASSERT_TRUE(widget.SetClip("pair", true));
    // The image, the nested clip and the nested clip's image: one a call after the start.
    EXPECT_FALSE(widget.Prefetch());
    EXPECT_FALSE(widget.Prefetch());
    EXPECT_FALSE(widget.Prefetch());
    // A clip loaded half way starts the walk again over its own objects.
    ASSERT_TRUE(widget.SetClip("look", true));
    // After three calls on "pair" only one object was left, so a walk that simply went on could
    // have reported ready here. The false shows that it started over; "look" has a single object
    // and is ready on the second call.
    EXPECT_FALSE(widget.Prefetch());
    EXPECT_TRUE(widget.Prefetch());
}

TEST_F(ClipWidgetTest, StockTypesAreRegistered)
{
    lk::gui::RegisterEngineWidgetTypes();
    // The dynamic_cast checks the real type of the created object, so a name registered for some
    // other widget would fail as well.
    EXPECT_TRUE(dynamic_cast<CClipWidget*>(lk::gui::CreateWidget("clip_widget").get()));
    EXPECT_TRUE(dynamic_cast<CClipButtonWidget*>(lk::gui::CreateWidget("clip_button_widget").get()));
}

TEST_F(ClipWidgetTest, ButtonHoversPressesAndReportsInOrder)
{
    boost::intrusive_ptr<CClipButtonWidget> button = LoadButton(R"(<clip_button_widget id="go" template="b" x="100"
        y="100" label_template="l" text="Go"/>)");
    std::vector<std::string> calls;
    button->SetOverCallback([&] { calls.push_back("over"); });
    button->SetLostOverCallback([&] { calls.push_back("lost"); });
    // Records the newest event and sound at the moment the callback runs, which proves that both
    // came before it. The 14 characters kept are exactly "play snd_press", without the play
    // number.
    button->SetPressedCallback(
        [&] { calls.push_back("pressed; " + m_Journal.back() + "; " + m_Audio->m_Calls.back().substr(0, 14)); });
    // The larger value on each axis: 30 from 20 and 30, 40 from 10 and 40. At (100, 100) the
    // button therefore covers x up to 130 and y up to 140, and (110, 110) is inside.
    EXPECT_EQ(button->GetSize(), (FloatVector{30, 40})) << "the over clip is wider and taller than the normal one";
    EXPECT_EQ(button->GetState(), CClipButtonWidget::kNormal);
    EXPECT_FALSE(button->GetLook(CClipButtonWidget::kNormal)->IsHidden());
    EXPECT_EQ(button->GetText(), u"Go");
    EXPECT_EQ(button->GetChildren().front(), button->GetLabel()) << "the text is drawn over the looks";
    EXPECT_EQ(button->GetLabel()->GetSize(), button->GetSize()) << "the label follows the button's size";

    Move({110, 110});
    EXPECT_EQ(button->GetState(), CClipButtonWidget::kOver);
    EXPECT_EQ(m_Audio->m_Calls, (std::vector<std::string>{"play snd_over -> 1"}));
    EXPECT_EQ(Count("event overed from go"), 1u);
    EXPECT_TRUE(button->GetLook(CClipButtonWidget::kNormal)->IsHidden());
    Down({110, 110});
    Up({110, 110});
    EXPECT_EQ(button->GetState(), CClipButtonWidget::kOver);
    // Going from pressed back to over does not report hovering again: "over" appears once, before
    // the press.
    EXPECT_EQ(calls, (std::vector<std::string>{"over", "pressed; event pressed from go; play snd_press"}));

    // Released elsewhere: back to normal, no press.
    Down({110, 110});
    Up({500, 500});
    EXPECT_EQ(button->GetState(), CClipButtonWidget::kNormal);
    EXPECT_EQ(Count("event pressed from go"), 1u);

    // Moved by its parent between press and release: over, no press.
    Move({110, 110});
    Down({110, 110});
    // The button now starts at x = 105, so the pointer at 110 is still inside when released. That
    // is why it ends in the over state, but the move in between cancels the press.
    button->SetPositionXY(105, 100);
    Up({110, 110});
    EXPECT_EQ(button->GetState(), CClipButtonWidget::kOver);
    EXPECT_EQ(Count("event pressed from go"), 1u);
    Move({500, 500});
    EXPECT_EQ(button->GetState(), CClipButtonWidget::kNormal);
    // The button has returned to normal twice, by the release elsewhere and by this move, yet only
    // one lost_over was raised.
    EXPECT_EQ(Count("event lost_over from go"), 1u);
    EXPECT_EQ(calls.back(), "lost");
}

TEST_F(ClipWidgetTest, SharedLooksPlayOnAndMissingLooksHideTheButton)
{
    boost::intrusive_ptr<CClipButtonWidget> button = LoadButton(R"(<clip_button_widget id="go" template="b"/>)");
    CClipWidget* shared = button->GetLook(CClipButtonWidget::kOver).get();
    // Fatal, because the timing below means something only if both states use one and the same
    // widget.
    ASSERT_EQ(shared, button->GetLook(CClipButtonWidget::kPressed).get());
    EXPECT_EQ(shared->GetId(), "__lk_clip_button_widget_state_over");
    Move({5, 5});
    Frame(400);
    Down({5, 5});
    Frame(100);
    // 400 ms of hovering and 100 ms of pressing add up to 50; a restart on the press would leave
    // the dot at 10.
    EXPECT_NEAR(DotX(*shared), 50.0f, 1.0f) << "pressing does not restart the shared look";

    // No disabled look: a disabled button shows nothing, plays the refusal on release and reports nothing.
    button->AddFlags(CBaseWidget::kDisabled);
    EXPECT_EQ(button->GetState(), CClipButtonWidget::kDisabledState);
    // The label is a child too, so the text disappears along with the looks.
    for (const auto& child : button->GetChildren())
        EXPECT_TRUE(child->IsHidden());
    m_Audio->m_Calls.clear();
    // Routing passes disabled widgets over: the release is handed to the button itself.
    EXPECT_FALSE(button->OnMouseUp({5, 5}, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_FALSE(button->OnMouseUp({5, 5}, 0, 0, CBaseWidget::kBroadcastPass));
    // Both passes are delivered but the refusal sounds once. Clearing the list does not reset the
    // play number: snd_over was 1, so the 2 also shows that the earlier mouse-down played nothing.
    EXPECT_EQ(m_Audio->m_Calls, (std::vector<std::string>{"play snd_denied -> 2"}));
    EXPECT_EQ(Count("event pressed from go"), 0u);
    button->SetFlags(button->GetFlags() & ~CBaseWidget::kDisabled);
    // Clearing the flag brings the normal look back, although the button was being pressed when it
    // was disabled.
    EXPECT_FALSE(button->GetLook(CClipButtonWidget::kNormal)->IsHidden());

    CClipButtonWidget bare;
    EXPECT_EQ(bare.GetPreferredSize(), (FloatVector{0, 0}));
    EXPECT_FALSE(bare.HasStateWidget());
}

TEST_F(ClipWidgetTest, DisabledTemplateShowsTheDisabledLookAndAlphaMissesTransparentPixels)
{
    boost::intrusive_ptr<CClipButtonWidget> off =
        LoadButton(R"(<clip_button_widget id="off" template="full" disabled="true"/>)");
    ASSERT_TRUE(off->HasStateWidget());
    // With one widget serving both states, hiding the normal look after showing the disabled one
    // would leave the button blank.
    EXPECT_FALSE(off->GetStateWidget()->IsHidden());
    EXPECT_EQ(off->GetStateWidget(), off->GetLook(CClipButtonWidget::kNormal).get()) << "normal and disabled share";

    boost::intrusive_ptr<CClipButtonWidget> button =
        LoadButton(R"(<clip_button_widget id="go" template="full" x="200" y="0"/>)");
    // HitTest takes points relative to the button, while Down and Up take window points: (3, 5)
    // here is (203, 5) there, and (15, 5) is (215, 5).
    EXPECT_TRUE(button->HitTest({3, 5}));
    EXPECT_FALSE(button->HitTest({15, 5})) << "the transparent half of the normal look";
    Down({215, 5});
    Up({215, 5});
    EXPECT_EQ(Count("event pressed from go"), 0u);
    Move({203, 5});
    Down({203, 5});
    Up({203, 5});
    EXPECT_EQ(Count("event pressed from go"), 1u);
}

TEST_F(ClipWidgetTest, CloneKeepsSharedLooksAndShowsOnlyTheNormalOne)
{
    boost::intrusive_ptr<CClipButtonWidget> button = LoadButton(R"(<clip_button_widget id="go" template="b"/>)");
    int presses = 0;
    button->SetPressedCallback([&presses] { ++presses; });
    Move({5, 5});
    // The original has to be hovering when it is copied, so that its over look is visible and the
    // clone has something to hide.
    ASSERT_EQ(button->GetState(), CClipButtonWidget::kOver);

    boost::intrusive_ptr<CClipButtonWidget> clone = CloneButton(*button);
    EXPECT_EQ(clone->GetState(), CClipButtonWidget::kNormal);
    // States 0 to 2 must each have a look that belongs to the clone, not one borrowed from the
    // original. The disabled state is checked separately, as "b" gives it no clip.
    for (int32_t state = 0; state < 3; ++state)
    {
        ASSERT_TRUE(clone->GetLook(state)) << state;
        EXPECT_NE(clone->GetLook(state), button->GetLook(state));
        EXPECT_EQ(clone->GetLook(state)->GetParent(), clone.get());
    }
    EXPECT_EQ(clone->GetLook(CClipButtonWidget::kOver), clone->GetLook(CClipButtonWidget::kPressed))
        << "the pressed state keeps the look it shared";
    EXPECT_FALSE(clone->GetLook(CClipButtonWidget::kDisabledState));
    EXPECT_TRUE(clone->GetLook(CClipButtonWidget::kOver)->IsHidden()) << "copied visible, shown by no state";

    // Placed clear of the original, which covers 30 x 40 from the corner, so the pointer at (305,
    // 305) meets only the clone.
    clone->SetPositionXY(300, 300);
    m_Window->AddChild(clone);
    Move({305, 305});
    Down({305, 305});
    EXPECT_FALSE(clone->GetStateWidget()->IsHidden());
    Up({305, 305});
    // The clone carries over the callback and the id: its press raises the original's counter and
    // is logged as coming from "go".
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(Count("event pressed from go"), 1u);
}
