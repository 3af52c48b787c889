// The notepad, its window and its button: pages and the unread state, the saved record (a page past the notes is
// none), the spread's numbers and page buttons with their sounds, and the button's steps queued behind one another
// on the clock "qe_actions".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/clip_test_fixture.h"
#include "anim/text_object.h"
#include "game/app/game_window_fixture.h"
#include "game/base/game_interfaces.h"
#include "game/hud/hud.h"
#include "game/hud/hud_events.h"
#include "game/hud/hud_state.h"
#include "game/hud/notepad.h"
#include "game/hud/notepad_button.h"
#include "game/hud/notepad_window.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/universal_button_widget.h"
#include "gui/widgets/clip_widget.h"
#include "anim/clips_factory.h"

namespace
{
using game::CNotepad;
using game::CNotepadButtonWidget;
using game::CNotepadWindow;
using Id = lk::String<char, 88>;

// Static because the sound player's lambda captures nothing. It keeps its content between tests,
// so SetUp clears it.
std::vector<std::string>& Sounds()
{
    static std::vector<std::string> sounds;
    return sounds;
}

// The game window the notepad opens over: it holds a HUD (and so a notepad) and is busy on demand.
class CNotepadHost : public game::CBaseGameWindow, public game::IGameWindow
{
public:
    // The host creates and owns the HUD, so its notepad lives exactly as long as the host, unless
    // something else holds the HUD.
    CNotepadHost() : CBaseGameWindow(Id("owner")), m_Hud(new game::CHud()) {}
    void UpdateCursor() override {}
    void GoToMainMenu() override {}
    bool IsBusy() const override { return m_Busy; }
    game::CActiveObject* GetActiveObject() const override { return nullptr; }
    game::CHud* GetHud() const override { return m_Hud.get(); }

    bool m_Busy = false;
    boost::intrusive_ptr<game::CHud> m_Hud;
};

// Both texts start empty, so a number read as empty means the window has written nothing there.
const char* const kPagesClip = R"(<?xml version="1.0"?><Clip w="400" h="50">
    <text id="left_number" vis="true" tx="" bnd="0 0 100 50" c="-1" p="50 25"><kp t="0" p="50 25" c="-1"/></text>
    <text id="right_number" vis="true" tx="" bnd="0 0 100 50" c="-1" p="350 25"><kp t="0" p="350 25" c="-1"/></text>
    </Clip>)";
// The note is 100 by 80, smaller than the 300 by 200 page area, so a test can tell whether it was
// drawn at the area's size.
const char* const kNoteClip = R"(<?xml version="1.0"?><Clip w="100" h="80">
    <image id="ink" vis="true"><kp t="0" p="0 0" c="-1"/></image></Clip>)";

// Steps of 500 ms; "closing" is a plain widget where the variant asks for it.
std::string ButtonXml(bool plainClosing = false)
{
    // The plain variant has no duration to wait for, which lets a test see how a step ends without
    // a timed clip.
    const std::string closing = plainClosing ? R"(<layout_widget id="closing" width="40" height="40"/>)"
                                             : R"(<timed_clip_widget id="closing" visual_duration="500"/>)";
    // The switches nest three deep: the step shown, then normal or unread while inactive, then
    // normal or overed. State reads the first level and Look the second, while the hover test
    // reaches for the third.
    return R"(<layout_widget id="owner_layout" width="1366" height="768">
        <notepad_button_widget id="notepad_button" width="100" height="100">
            <switch_widget id="states" width="40" height="40">
                <switch_widget id="inactive" width="40" height="40">
                    <switch_widget id="normal"><layout_widget id="normal" width="40" height="40"/>
                        <layout_widget id="overed" width="40" height="40"/></switch_widget>
                    <switch_widget id="unread"><layout_widget id="normal" width="40" height="40"/>
                        <layout_widget id="overed" width="40" height="40"/></switch_widget>
                </switch_widget>
                <timed_clip_widget id="opening" visual_duration="500"/>
                <timed_clip_widget id="writing" visual_duration="500"/>)" +
           closing + R"(</switch_widget>
            <universal_button id="open_button" width="100" height="100"/>
        </notepad_button_widget></layout_widget>)";
}

// The fixture builds a host window, a HUD with its notepad and the button from templates, and
// talks to them mostly through global events, as the game does. The helpers read back what is
// shown.
class NotepadTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // The clips are registered before Load, because the window template refers to the pages
        // clip by name.
        ASSERT_TRUE(lk::test::AddClipAsset("notepad_pages", kPagesClip));
        for (const char* note : {"note_a", "note_b", "note_c"})
            ASSERT_TRUE(lk::test::AddClipAsset(note, kNoteClip));
        Load(false);
        // Cleared after loading and before the player is installed, so a test sees only the sounds
        // it causes itself.
        Sounds().clear();
        game::SetGameSoundPlayer([](const Id& id) -> uint32_t {
            Sounds().push_back(id.c_str());
            return 1;
        });
    }
    void TearDown() override
    {
        game::SetGameSoundPlayer(nullptr);
        // The interface is set from a plain pointer to the host, so it is cleared before the host
        // is released. Otherwise it would point at a destroyed window.
        game::SetGameWindowInterface(nullptr);
        m_Button.reset();
        m_Host.reset();
        lk::res::CClipsFactory::DestroyInstance();
        GameWindowTest::TearDown();
    }
    // Can run again within a test, as the plain closing variant does after SetUp. It therefore
    // drops the old widgets and interface first and starts with a fresh template factory, so the
    // same template ids can be loaded anew.
    void Load(bool plainClosing)
    {
        game::SetGameWindowInterface(nullptr);
        m_Button.reset();
        m_Host.reset();
        lk::res::CGuiFactory::DestroyInstance();
        lk::res::CGuiFactory::CreateInstance();
        LoadTemplates(R"(<window id="owner" width="1366" height="768" fade_in="0" fade_out="0"/>
            <window id="notepad_window" width="800" height="600" fade_in="0" fade_out="0">
                <layout_widget id="pages" width="10" height="10">
                    <clip_widget id="page" abs_pos="true" width="300" height="200"/>
                    <clip_widget id="notepad_pages" clip="notepad_pages" abs_pos="true" width="400" height="50"/>
                    <universal_button id="left_page_button" abs_pos="true" width="40" height="40"/>
                    <universal_button id="right_page_button" abs_pos="true" width="40" height="40"/>
                </layout_widget>
            </window>)" + ButtonXml(plainClosing));
        // The templates have to be loaded by now, since the host is constructed under the id of
        // one of them.
        m_Host = new CNotepadHost();
        game::SetGameWindowInterface(m_Host.get());
        const boost::intrusive_ptr<game::CLayoutWidget> layout(new game::CLayoutWidget());
        ASSERT_TRUE(lk::res::CGuiFactory::GetInstance()->LoadWidgetTemplate(Id("owner_layout"), layout.get()));
        m_Host->AddChild(layout);
        m_Button = layout->FindChildAs<CNotepadButtonWidget>(Id("notepad_button"), true);
        ASSERT_TRUE(m_Button);
    }
    // Belongs to the current host's HUD, so a reference taken before another Load must not be used
    // after it.
    CNotepad& Notepad() { return m_Host->m_Hud->GetNotepad(); }
    void AddNotes(std::initializer_list<const char*> ids)
    {
        // The notes go through the global event, so the notepad stores them and the button reacts
        // to them in one step.
        for (const char* id : ids)
            game::NoteAddEvent().Fire(Id(id));
    }
    // Gives null both when no modal window is open and when the open one is not the notepad, so a
    // test can use it as a yes or no.
    CNotepadWindow* Shown() const { return dynamic_cast<CNotepadWindow*>(m_Host->GetModalWindow().get()); }
    static std::string Number(CNotepadWindow& window, const char* id)
    {
        auto* pages = window.FindChildAs<lk::gui::CClipWidget>(Id("notepad_pages"), true).get();
        auto* text = dynamic_cast<lk::misc::anim::CTextObject*>(pages->GetClip().FindObject(id));
        // A missing text object gives a question mark, which keeps it apart from a number that is
        // there but empty.
        return text ? text->GetText() : "?";
    }
    static bool Disabled(CNotepadWindow& window, const char* id)
    {
        return (window.FindChild(Id(id), true)->GetFlags() & lk::gui::CBaseWidget::kDisabled) != 0;
    }
    std::string State() const { return m_Button->GetShownState().c_str(); }
    // Tells which look the inactive state holds. It can be read during another step too, as that
    // switch keeps its choice while not shown.
    std::string Look() const
    {
        auto* inactive = dynamic_cast<game::CSwitchWidget*>(m_Button->GetStates()->GetChildren().at(Id("inactive")).get());
        return inactive->GetShownChild()->GetId().c_str();
    }
    // At the default 100 ms a frame, five frames make up one 500 ms step. The tests check at 400
    // and 600 ms to stay clear of the edge.
    void Run(int frames, int32_t ms = 100) { Frames(*m_Host, frames, ms); }

    boost::intrusive_ptr<CNotepadHost> m_Host;
    boost::intrusive_ptr<CNotepadButtonWidget> m_Button;
};

TEST_F(NotepadTest, PagesFollowTheFirstOpeningAndTheWindowClearsUnread)
{
    CNotepad& notepad = Notepad();
    AddNotes({"note_a", "note_a", "note_b"});
    EXPECT_EQ(notepad.GetNotes().size(), 3u) << "one id twice takes two pages";
    EXPECT_EQ(notepad.GetCurrentPage(), -1) << "never opened: no page yet";
    EXPECT_EQ(notepad.GetCurrentState(), 1);
    EXPECT_EQ(notepad.GetCurrentNote(), Id()) << "no page, no note";
    // Three notes give pages 0 to 2, so 3 is one too far. The value -1 is reported for no page but
    // cannot be set.
    EXPECT_FALSE(notepad.SetCurrentPage(3));
    EXPECT_FALSE(notepad.SetCurrentPage(-1));
    ASSERT_TRUE(notepad.SetCurrentPage(0));
    // Page 0 was set just before, which counts as opened, so the fourth note moves the page to its
    // own index, 3.
    AddNotes({"note_c"});
    EXPECT_EQ(notepad.GetCurrentPage(), 3) << "once opened, a new note is the page";
    EXPECT_EQ(notepad.GetCurrentNote(), Id("note_c"));

    // The window shown clears the unread state, whether or not anything came since.
    for (int round = 0; round < 2; ++round)
    {
        game::WidgetEvents::Shown().FireWithName(game::WidgetRef(m_Host.get()), Id("notepad_window"));
        EXPECT_EQ(notepad.GetCurrentState(), 0);
    }
}

TEST_F(NotepadTest, ARestoredPageIsOneOfTheRestoredNotes)
{
    struct Case
    {
        const char* name;
        int32_t livePage;
        int32_t savedPage;
        int32_t expected;
    };
    // Live notes a, b, c, d; the record holds three.
    const Case cases[] = {
        {"a saved page is taken", 0, 2, 2},
        {"-1 keeps the live page", 1, -1, 1},
        {"5 over three notes keeps the live page", 2, 5, 2},
        {"a kept page past the restored notes is none", 3, -1, -1},
        {"-1 over a notepad never opened", -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        CNotepad notepad;
        for (const char* id : {"a", "b", "c", "d"})
            notepad.AddNote(Id(id));
        // SetCurrentPage refuses -1, so the case of a notepad never opened is made by not calling
        // it.
        if (c.livePage != -1)
        {
            ASSERT_TRUE(notepad.SetCurrentPage(c.livePage));
        }
        game::CNotepadState state;
        for (const char* id : {"x", "y", "z"})
            state.m_Notes.Append() = Id(id);
        state.m_CurrentPage = c.savedPage;
        state.m_CurrentState = 0;
        ASSERT_TRUE(notepad.RestoreState(state)) << c.name;
        EXPECT_EQ(notepad.GetCurrentPage(), c.expected) << c.name;
        EXPECT_EQ(notepad.GetCurrentState(), 0) << c.name;
        ASSERT_EQ(notepad.GetNotes().size(), 3u) << c.name;
        EXPECT_EQ(notepad.GetNotes()[0], Id("x")) << c.name;

        game::CNotepadState again;
        // The record already holds a note, so a save that appended would leave four elements and
        // not three.
        again.m_Notes.Append() = Id("stale");
        notepad.SaveState(again);
        EXPECT_EQ(again.m_CurrentPage.Get(), c.expected) << c.name;
        ASSERT_EQ(again.m_Notes.GetElements().size(), 3u) << c.name << ": the old list is replaced";
        EXPECT_EQ(*again.m_Notes.GetElements()[2], Id("z")) << c.name;
    }
}

TEST_F(NotepadTest, TheWindowNumbersTheSpreadAndDisablesThePageButtonsAtTheEnds)
{
    {
        // An empty notepad: no page, no numbers, no sound.
        const boost::intrusive_ptr<CNotepadWindow> window(new CNotepadWindow());
        // Merely building the window fills it in, so the test needs no host to open it.
        EXPECT_EQ(Number(*window, "left_number"), "");
        EXPECT_EQ(Number(*window, "right_number"), "");
        EXPECT_FALSE(Disabled(*window, "left_page_button"));
        EXPECT_TRUE(Sounds().empty());
    }
    AddNotes({"note_a"});
    {
        const boost::intrusive_ptr<CNotepadWindow> window(new CNotepadWindow());
        // The page was -1 until now. Building the window moved it to 0, and the left and right
        // numbers follow as 2 x 1 - 1 = 1 and 2 x 1 = 2.
        EXPECT_EQ(Notepad().GetCurrentPage(), 0) << "the first opening starts at the first page";
        EXPECT_EQ(Number(*window, "left_number"), "1");
        EXPECT_EQ(Number(*window, "right_number"), "2");
        EXPECT_TRUE(Disabled(*window, "left_page_button")) << "one note: both ends";
        EXPECT_TRUE(Disabled(*window, "right_page_button"));
        EXPECT_EQ(Sounds(), std::vector<std::string>{"notepad_open"});
        auto* page = window->FindChildAs<lk::gui::CClipWidget>(Id("page"), true).get();
        EXPECT_STREQ(page->GetClip().GetName().c_str(), "note_a");
        EXPECT_EQ(page->GetSize(), lk::misc::FloatVector(300.0f, 200.0f)) << "drawn at the page area's size";
        // The layout is declared 10 by 10 in the template and is stretched to the window's 800 by
        // 600.
        EXPECT_EQ(window->FindChild(Id("pages"), true)->GetSize(), lk::misc::FloatVector(800.0f, 600.0f));
    }
    AddNotes({"note_b", "note_c"});
    Sounds().clear();
    const boost::intrusive_ptr<CNotepadWindow> window(new CNotepadWindow());
    // The notes b and c came after the first opening, so the page stands at index 2, the third
    // spread: 2 x 3 - 1 = 5 and 6.
    EXPECT_EQ(Number(*window, "left_number"), "5") << "opened before: the new note's spread, 2n - 1 and 2n";
    EXPECT_EQ(Number(*window, "right_number"), "6");
    EXPECT_FALSE(Disabled(*window, "left_page_button"));
    EXPECT_TRUE(Disabled(*window, "right_page_button"));
    window->PreviousPage();
    EXPECT_EQ(Number(*window, "left_number"), "3");
    EXPECT_FALSE(Disabled(*window, "right_page_button"));
    // The first of these two calls goes from page 1 to page 0, and the second has nowhere to go.
    window->PreviousPage();
    window->PreviousPage();
    EXPECT_EQ(Notepad().GetCurrentPage(), 0) << "no page before the first";
    EXPECT_TRUE(Disabled(*window, "left_page_button"));
    // Three scroll sounds for two real page changes: the sound goes with the call, not with the
    // move.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"notepad_open", "notepad_scroll", "notepad_scroll",
                                                  "notepad_scroll"}));
}

TEST_F(NotepadTest, TwoNotesInARowPlayOneWriting)
{
    EXPECT_EQ(State(), "inactive");
    AddNotes({"note_a"});
    EXPECT_EQ(State(), "writing");
    EXPECT_EQ(Look(), "unread");
    // The step is remembered by address, so the later comparison shows that the same step is still
    // running and was not replaced by a new one.
    CNotepadButtonWidget::Step* writing = m_Button->GetPending();
    ASSERT_NE(writing, nullptr);
    Run(2);
    AddNotes({"note_b"});
    EXPECT_EQ(m_Button->GetPending(), writing) << "the second note only marks the look";
    Run(2);
    EXPECT_EQ(State(), "writing");
    // At 600 ms the 500 ms writing is over. Had the second note at 200 ms started it again, it
    // would last until 700, and a queued second one until about 1000.
    Run(2);
    EXPECT_EQ(State(), "inactive");
    EXPECT_EQ(m_Button->GetPending(), nullptr);
    EXPECT_EQ(Look(), "unread");
    game::kMapActivatePath.Get().Fire();
    EXPECT_EQ(State(), "writing") << "the map activated writes too";
}

TEST_F(NotepadTest, ANoteDuringClosingWritesNextWithoutRestingBetween)
{
    game::WidgetEvents::Closed().FireWithName(game::WidgetRef(m_Host.get()), Id("notepad_window"));
    EXPECT_EQ(State(), "closing");
    Run(2);
    AddNotes({"note_a"});
    EXPECT_EQ(State(), "closing");
    // Records the state only when it changes, sampled after every frame, so a rest between closing
    // and writing would show up as an extra entry.
    std::vector<std::string> seen;
    // Twelve frames are 1200 ms, enough for the 300 ms left of closing and the full 500 ms of
    // writing.
    for (int i = 0; i < 12; ++i)
    {
        Run(1);
        if (seen.empty() || seen.back() != State())
            seen.push_back(State());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"closing", "writing", "inactive"}));
}

TEST_F(NotepadTest, APressDuringWritingOpensTheWindowAtItsEnd)
{
    AddNotes({"note_a"});
    Run(2);
    // The press comes 200 ms into the writing and is queued behind it: nothing changes yet, and
    // the window is there by 600 ms.
    m_Button->OnOpenPressed();
    EXPECT_EQ(State(), "writing");
    EXPECT_EQ(Shown(), nullptr);
    Run(4);
    ASSERT_NE(Shown(), nullptr) << "the window opens when the writing ends";
    EXPECT_EQ(State(), "writing") << "without the opening's animation";
    EXPECT_EQ(Notepad().GetCurrentPage(), 0);
}

TEST_F(NotepadTest, APressAtRestOpensAfterTheOpeningAndNothingWhileBusy)
{
    m_Host->m_Busy = true;
    m_Button->OnOpenPressed();
    EXPECT_EQ(State(), "inactive");
    EXPECT_EQ(m_Button->GetPending(), nullptr);
    // A full second passes with nothing opening, so a press while the host is busy is dropped and
    // not kept for later.
    Run(10);
    EXPECT_EQ(Shown(), nullptr);

    m_Host->m_Busy = false;
    m_Button->OnOpenPressed();
    EXPECT_EQ(State(), "opening");
    // Still closed at 400 ms and open at 600, so the window waits for the 500 ms opening to end.
    Run(4);
    EXPECT_EQ(Shown(), nullptr);
    Run(2);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(m_Button->GetPending(), nullptr);
}

TEST_F(NotepadTest, AStepWithoutATimedClipEndsAtTheNextUpdate)
{
    Load(true);
    game::WidgetEvents::Closed().FireWithName(game::WidgetRef(m_Host.get()), Id("notepad_window"));
    EXPECT_EQ(State(), "closing");
    // The frame lasts 0 ms, so the step is ended by the update itself and not by time passing.
    Run(1, 0);
    EXPECT_EQ(State(), "inactive");
}

TEST_F(NotepadTest, TheHoverLookFollowsTheOpenButton)
{
    m_Button->SetButtonLook(true);
    auto* inactive = dynamic_cast<game::CSwitchWidget*>(m_Button->GetStates()->GetChildren().at(Id("inactive")).get());
    // The overed look is set on both branches, so a change between normal and unread under the
    // pointer keeps it.
    for (const char* look : {"normal", "unread"})
    {
        auto* each = dynamic_cast<game::CSwitchWidget*>(inactive->GetChildren().at(Id(look)).get());
        EXPECT_STREQ(each->GetShownChild()->GetId().c_str(), "overed") << look;
    }
    game::WidgetEvents::Shown().FireWithName(game::WidgetRef(m_Host.get()), Id("notepad_window"));
    EXPECT_EQ(Look(), "normal");
}
} // namespace
