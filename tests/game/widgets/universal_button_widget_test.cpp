// The universal button driven as the widget manager drives it (both routing passes): states and their looks, the
// hand cursor, sounds, callbacks and events, the rule that a moved button is not pressed, the disabled look of a
// button loaded hidden, the alpha hit test through the visible look, the preferred size and clones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/clip_test_fixture.h"
#include "game/base/events.h"
#include "game/widgets/universal_button_widget.h"
#include "gui/cursor_manager.h"
#include "gui/layout_box.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"

using game::CUniversalButtonWidget;
using lk::gui::CBaseWidget;
using lk::gui::CCursorManager;
using lk::misc::FloatVector;

namespace
{
using Button = boost::intrusive_ptr<CUniversalButtonWidget>;

// use_alpha is off here because the looks are plain boxes: hits are decided by the rectangle
// alone. The three sounds have different names, so the audio log tells which action played.
const char* const kTemplates = R"(<T>
    <universal_button_template id="t" sound_on_press="snd_press" sound_on_over="snd_over"
                               sound_on_disabled_press="snd_denied" use_alpha="false"/>
</T>)";

// Four looks of 60 x 30, one over the other.
const char* const kLooks = R"(
    <box_widget id="state_normal" width="60" height="30" abs_pos="true"/>
    <box_widget id="state_over" width="60" height="30" abs_pos="true"/>
    <box_widget id="state_pressed" width="60" height="30" abs_pos="true"/>
    <box_widget id="state_disabled" width="60" height="30" abs_pos="true"/>)";

// Loads buttons from XML text into the window of the input fixture, then reads results from three
// places: which looks are visible, the log of widget events and the log of audio calls.
class UniversalButtonTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        // The looks are box_widget and clip_widget children created by type name while the button
        // loads, so the types have to be registered before the first Load.
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterUniversalButtonType();
    }
    void TearDown() override
    {
        lk::res::CClipsFactory::DestroyInstance();
        WidgetInputTest::TearDown();
    }

    // Without a parent the button goes straight into the window. A parent given by the test must
    // itself be in the window, or the pointer events would not reach the button.
    Button Load(const std::string& element, CBaseWidget* parent = nullptr)
    {
        lk::test::TemplateDocs docs(element, kTemplates);
        Button button(new CUniversalButtonWidget());
        EXPECT_TRUE(button->LoadFromTemplate(docs.Element(), &docs.context)) << element;
        (parent ? parent : m_Window.get())->AddChild(button);
        return button;
    }
    // The ids of the visible looks.
    static std::string Shown(const CUniversalButtonWidget& button)
    {
        // The ids are joined by spaces in the fixed order of the list. Two looks visible at once
        // would give "state_normal state_over", so comparing with a single id also proves that the
        // other looks are hidden. A look that does not exist is left out like a hidden one.
        std::string shown;
        for (const char* id : {"state_normal", "state_over", "state_pressed", "state_disabled"})
        {
            const lk::gui::WidgetPtr look = button.FindChild(id, true);
            if (look && !look->IsHidden())
                shown += shown.empty() ? id : std::string(" ") + id;
        }
        return shown;
    }
    // Counts the logged calls that begin with "play", the sound's name and a space. The closing
    // space keeps a longer name with the same beginning from being counted: "snd_over" does not
    // match "play snd_over2 ...".
    size_t Plays(const char* sound) const
    {
        size_t count = 0;
        for (const std::string& call : m_Audio->m_Calls)
            count += call.rfind(std::string("play ") + sound + " ", 0) == 0 ? 1u : 0u;
        return count;
    }
};
} // namespace

TEST_F(UniversalButtonTest, OverPressAndLeaveWithTheirSoundsCallbacksAndEvents)
{
    // The node's own sound wins over its template's.
    const Button button = Load(std::string(R"(<universal_button id="u" template="t" x="100" y="50"
                                                  sound_on_over="snd_node_over">)") +
                               kLooks + "</universal_button>");
    EXPECT_EQ(button->m_EventMask, 0x48u);
    int presses = 0, overs = 0, losses = 0, global = 0;
    button->SetPressedCallback([&] { ++presses; });
    button->SetOverCallback([&] { ++overs; });
    button->SetLostOverCallback([&] { ++losses; });
    // The callback belongs to this one button, while the listener hears the global event sent
    // under the id "u". Both have to fire for one press.
    game::Listener listener;
    listener.On(game::WidgetEvents::Pressed().Get("u"), [&](const game::WidgetRef& sender) {
        EXPECT_EQ(sender.get(), button.get());
        ++global;
    });
    EXPECT_EQ(Shown(*button), "state_normal");

    // The hand on every move over it; "overed", its callback and sound once.
    for (int move = 0; move < 3; ++move)
    {
        // Set back to the pointer before every move, so the hand seen afterwards was set by that
        // very move and is not left over from the one before.
        CCursorManager::Instance().SetCursor(CCursorManager::kPointer);
        // The points 110, 111 and 112 all lie inside the button, which spans 100 to 160 across and
        // 50 to 80 down. Only the first move enters it.
        Move({110 + move, 60});
        EXPECT_EQ(CCursorManager::Instance().GetCursor(), CCursorManager::kHand) << move;
    }
    EXPECT_EQ(Shown(*button), "state_over");
    EXPECT_EQ(Count("event overed from u"), 1u);
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(Plays("snd_node_over"), 1u);
    // The node's sound replaces the template's, so the two are not played together.
    EXPECT_EQ(Plays("snd_over"), 0u);

    Down({112, 60});
    EXPECT_EQ(Shown(*button), "state_pressed");
    Up({112, 60});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(global, 1);
    EXPECT_EQ(Count("event pressed from u"), 1u);
    // The node names no press sound of its own, so this one comes from the template.
    EXPECT_EQ(Plays("snd_press"), 1u);
    EXPECT_EQ(Shown(*button), "state_over") << "the broadcast pass of the release";

    // Pressed, then released outside: "lost_over" and normal, no press.
    Down({112, 60});
    Move({400, 400});
    Up({400, 400});
    // The release outside ends the hold: the button is back to normal and not left in its pressed
    // look.
    EXPECT_EQ(button->GetState(), CUniversalButtonWidget::kNormal);
    EXPECT_EQ(Count("event lost_over from u"), 1u);
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(presses, 1);

    // The right button presses nothing.
    m_Window->OnMouseDown({112, 60}, 1, 0, CBaseWidget::kHitTestPass);
    m_Window->OnMouseUp({112, 60}, 1, 0, CBaseWidget::kHitTestPass);
    // Still the single press of the left button from above.
    EXPECT_EQ(presses, 1);
}

TEST_F(UniversalButtonTest, AButtonMovedWhileHeldIsNotPressed)
{
    // The panel is larger than the button, so the pointer stays over the panel for the whole test.
    boost::intrusive_ptr<lk::gui::CWidget> panel(new lk::gui::CWidget("panel"));
    panel->SetSize(400, 400);
    m_Window->AddChild(panel);
    const Button button =
        Load(std::string(R"(<universal_button id="u" template="t">)") + kLooks + "</universal_button>", panel.get());
    int presses = 0;
    button->SetPressedCallback([&] { ++presses; });
    Move({10, 10});
    Down({10, 10});
    // The panel slides one unit under the held pointer.
    panel->SetPositionXY(1.0f, 0.0f);
    // The button now spans 1 to 61 across, so the pointer at 10 is still over it. The press is
    // dropped because the button moved, not because the pointer left.
    Up({10, 10});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(Count("event pressed from u"), 0u);
    EXPECT_EQ(Plays("snd_press"), 0u);
    // Still again: the next press counts.
    Down({10, 10});
    Up({10, 10});
    EXPECT_EQ(presses, 1);
}

TEST_F(UniversalButtonTest, LoadedHiddenItShowsTheDisabledLookUntilItsDisabledFlagChanges)
{
    const Button button =
        Load(std::string(R"(<universal_button id="u" template="t" hidden="true">)") + kLooks + "</universal_button>");
    // Only the hidden flag was given in the template, yet the look chosen is the disabled one.
    EXPECT_EQ(Shown(*button), "state_disabled");
    button->SetFlags(button->GetFlags() & ~CBaseWidget::kHidden);
    EXPECT_EQ(Shown(*button), "state_disabled") << "shown, still the disabled look";
    // A release over it plays the disabled-press sound (once, though both passes reach it) and presses nothing.
    int presses = 0;
    button->SetPressedCallback([&] { ++presses; });
    // A release without a press before it: the disabled-press sound belongs to the release.
    Up({10, 10});
    EXPECT_EQ(Plays("snd_denied"), 1u);
    // Setting the flag changes nothing to be seen, as the disabled look is already up. It is
    // needed so that clearing the flag below is a real change, and that change brings the normal
    // look back.
    button->AddFlags(CBaseWidget::kDisabled);
    EXPECT_EQ(Shown(*button), "state_disabled");
    button->SetFlags(button->GetFlags() & ~CBaseWidget::kDisabled);
    EXPECT_EQ(Shown(*button), "state_normal");
    EXPECT_EQ(presses, 0);
}

TEST_F(UniversalButtonTest, TheAlphaHitTestGoesThroughTheVisibleLook)
{
    // A 20 x 10 look opaque on its left half only.
    std::vector<uint32_t> pixels(20 * 10, 0xFF808080u);
    // i % 20 is the column: pixel 25 is column 5 of the second row and stays opaque, pixel 35 is
    // column 15 and is cleared.
    for (size_t i = 0; i < pixels.size(); ++i)
        if (i % 20 >= 10)
            pixels[i] = 0;
    m_Sizes.AddPixels("half", 20, 10, pixels);
    // The corners are 10 and 5 units around the point 10, 5, so the image covers 0 to 20 by 0 to
    // 10 and each unit of the look is one pixel.
    ASSERT_TRUE(lk::test::AddClipAsset("look", R"(<?xml version="1.0"?><Clip w="20" h="10">
        <image id="pic" i_id="half" vis="true" p="10 5" py="-10 -5 10 -5 10 5 -10 5"/></Clip>)"));
    const char* const look = R"(<clip_widget id="state_normal" clip="look" use_alpha="true"/>)";
    struct Case
    {
        const char* keys;
        bool rightHalfHits;
    };
    // A button without the key behaves like one with "true". Only "false" makes the clear half
    // count as a hit, although the look itself still has use_alpha on.
    for (const Case& c : {Case{"", false}, Case{R"(use_alpha="true")", false}, Case{R"(use_alpha="false")", true}})
    {
        const Button button = Load(std::string("<universal_button ") + c.keys + ">" + look + "</universal_button>");
        // The button has no size in its keys and takes the 20 x 10 of its look.
        EXPECT_EQ(button->GetSize(), (FloatVector{20, 10})) << c.keys;
        EXPECT_TRUE(button->HitTest({3, 5})) << c.keys;
        EXPECT_EQ(button->HitTest({15, 5}), c.rightHalfHits) << c.keys;
        // The event handler has to agree with HitTest at the same point.
        EXPECT_EQ(button->OnGestureBit200({15, 5}, CBaseWidget::kHitTestPass), c.rightHalfHits) << c.keys;
        // No look in the over state: the rectangle.
        button->SetState(CUniversalButtonWidget::kOver);
        EXPECT_TRUE(button->HitTest({15, 5})) << c.keys;
    }
}

TEST_F(UniversalButtonTest, ThePreferredSizeComesFromTheWidestAndTallestLook)
{
    // The pressed look is the largest on both axes. With it out of the way, the widest and the
    // tallest are two different looks.
    const char* const looks = R"(
        <box_widget id="state_normal" width="70" height="10" abs_pos="true"/>
        <box_widget id="state_over" width="20" height="45" abs_pos="true"/>
        <box_widget id="state_pressed" width="200" height="100" abs_pos="true"/>)";
    const Button sized = Load(std::string("<universal_button>") + looks + "</universal_button>");
    EXPECT_EQ(sized->GetSize(), (FloatVector{200, 100}));
    // Closed looks count as nothing; width and height are taken per axis from different looks.
    sized->FindChild("state_pressed", true)->AddFlags(CBaseWidget::kClosed);
    // Clears the 200 x 100 set by the load, so the preferred size below can come only from the
    // looks.
    sized->SetSize(0, 0);
    // 70 is the width of the normal look and 45 the height of the over look. No single look is 70
    // x 45.
    EXPECT_EQ(sized->GetPreferredSize(), (FloatVector{70, 45}));
    // Its own width and height win over the looks.
    const Button own =
        Load(std::string(R"(<universal_button width="30" height="20">)") + looks + "</universal_button>");
    EXPECT_EQ(own->GetSize(), (FloatVector{30, 20}));
    EXPECT_EQ(own->GetPreferredSize(), (FloatVector{30, 20}));
}

TEST_F(UniversalButtonTest, AClonesLooksAreFoundAgainAfterItsChildrenExist)
{
    const Button button =
        Load(std::string(R"(<universal_button id="u" template="t">)") + kLooks + "</universal_button>");
    int presses = 0;
    button->SetPressedCallback([&] { ++presses; });
    // The source is put in another state than the one expected of the clone, which shows that the
    // state is not carried over.
    button->SetState(CUniversalButtonWidget::kOver);

    // Clone copies the widget without its children, so there are no looks to find yet: the state
    // stays kCloned and there is no state widget.
    const auto copy = boost::dynamic_pointer_cast<CUniversalButtonWidget>(button->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetState(), CUniversalButtonWidget::kCloned);
    EXPECT_EQ(copy->GetStateWidget(), nullptr);

    // Here the children are cloned too. Once they exist the button finds its looks again and
    // settles in the normal state.
    const auto tree = boost::dynamic_pointer_cast<CUniversalButtonWidget>(lk::gui::CloneWidgetTree(*button));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetState(), CUniversalButtonWidget::kNormal);
    EXPECT_EQ(Shown(*tree), "state_normal") << "the source's over look is not copied as shown";
    std::vector<lk::String<char, 88>> ids;
    // The names come from the template of the source, so this also shows that the clone kept its
    // sounds.
    ASSERT_EQ(tree->CollectDependencies(ids, "u"), lk::res::kOk);
    EXPECT_EQ(ids, (std::vector<lk::String<char, 88>>{"snd_press", "snd_over", "snd_denied"}));
    // The callbacks stay with the source.
    m_Window->AddChild(tree);
    // The source still covers 0 to 60 by 0 to 30. The clone is moved well away, so the events
    // below reach the clone alone.
    tree->SetPositionXY(300, 300);
    Move({310, 310});
    Down({310, 310});
    Up({310, 310});
    EXPECT_EQ(presses, 0);
    // The clone was pressed, as its sound shows, so the zero above means a callback that was not
    // copied and not a press that was missed.
    EXPECT_EQ(Plays("snd_press"), 1u);
}
