// The notepad and the task list played as a player meets them: the key taken brings the door's task, the task
// button grows the list with its one label and a second press shrinks it back; the door opening ends the task and
// writes its note (the notepad turns unread), the notepad's button opens the book at that page, and its close button
// shuts it. After a restart the note and the read state are back, and the task list is empty as it was left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/game_window.h"
#include "game/hud/hud.h"
#include "game/hud/notepad.h"
#include "game/hud/notepad_button.h"
#include "game/hud/notepad_window.h"
#include "game/hud/task_widget.h"
#include "game/scene/quest_view.h"
#include "game/widgets/list_box_widget.h"
#include "main/game_play.h"

namespace
{
using lk::test::CScriptedGame;
using lk::test::IntoPlay;
using lk::test::ScenePoint;
using Step = CScriptedGame::Step;
using Id = lk::String<char, 88>;

game::CGameWindow* Game()
{
    return game::CGameWindow::GetInstance();
}
game::CHud& Hud()
{
    return *Game()->GetHud();
}
game::CTaskWidget& Tasks()
{
    return *Hud().GetTaskWidget();
}
game::CNotepadButtonWidget* Button()
{
    return Hud().FindChildAs<game::CNotepadButtonWidget>(Id("notepad_button"), true).get();
}
game::CNotepadWindow* Book()
{
    return dynamic_cast<game::CNotepadWindow*>(Game()->GetModalWindow().get());
}
bool Idle()
{
    return Game() && !Game()->IsBusy() && !Game()->GetModalWindow() && !Game()->GetQuestView()->IsInputLocked();
}
// The HUD child's middle, clicked.
Step Press(const char* id, bool (*ready)())
{
    return [=](CScriptedGame& a) {
        if (!ready())
            return false;
        const auto widget = Hud().FindChildAs<lk::gui::CWidget>(Id(id), true);
        EXPECT_TRUE(widget) << id;
        if (widget)
            a.Click(a.WindowPoint(*widget));
        return true;
    };
}
Step ClickScene(float x, float y, bool (*ready)())
{
    return [=](CScriptedGame& a) {
        if (!ready())
            return false;
        a.Click(ScenePoint(a, *Game()->GetQuestView(), x, y));
        return true;
    };
}
bool Standing()
{
    return lk::test::Standing(&Tasks());
}

class NotepadPlayTest : public lk::test::SampleGameTest
{
protected:
    void Play(const std::vector<Step>& steps)
    {
        lk::test::PrepareAsTheEntry();
        CScriptedGame app;
        app.m_FrameLimit = 900;
        app.m_Script = IntoPlay();
        app.m_Script.insert(app.m_Script.end(), steps.begin(), steps.end());
        ASSERT_TRUE(app.Play());
        ASSERT_EQ(app.m_Next, app.m_Script.size());
    }
};
} // namespace

TEST_F(NotepadPlayTest, TheTaskAndTheNoteArriveTheBookOpensAndBothComeBackAfterARestart)
{
    const game::CTaskWidget::Slots none{-1, -1, -1};
    Play({
        [&](CScriptedGame&) {
            if (!Idle())
                return false;
            EXPECT_EQ(Tasks().GetTasks(), none) << "no task before the key";
            EXPECT_TRUE(Tasks().IsHidden());
            EXPECT_EQ(Button()->GetShownState(), Id("inactive"));
            return true;
        },
        ClickScene(600.0f, 400.0f, &Idle),
        // Once the ring that announces the task over the button has played.
        Press("task_button",
              [] { return Idle() && Tasks().GetTasks()[0] == 1012 && !Hud().IsTaskClipPlaying(); }),
        Press("task_button",
              [] {
                  if (!Standing())
                      return false;
                  EXPECT_EQ(Tasks().GetTaskList()->GetItems().size(), 1u) << "the key's task";
                  return true;
              }),
        ClickScene(150.0f, 200.0f, [] { return Idle() && Tasks().IsHidden(); }),
        Press("open_button",
              [] {
                  if (!Idle() || Hud().GetNotepad().GetNotes().empty() ||
                      Button()->GetShownState() != Id("inactive"))
                      return false;
                  EXPECT_EQ(Tasks().GetTasks()[0], -1) << "the door ends the task";
                  EXPECT_EQ(Hud().GetNotepad().GetNotes(), std::vector<Id>{Id("note_door")});
                  EXPECT_EQ(Hud().GetNotepad().GetCurrentState(), 1) << "unread";
                  return true;
              }),
        [](CScriptedGame& a) {
            game::CNotepadWindow* book = Book();
            if (!lk::test::Standing(book))
                return false;
            EXPECT_EQ(Hud().GetNotepad().GetCurrentPage(), 0);
            EXPECT_EQ(Hud().GetNotepad().GetCurrentState(), 0) << "read once the book is shown";
            const auto page = book->FindChildAs<lk::gui::CClipWidget>(Id("page"), true);
            EXPECT_STREQ(page->GetClip().GetName().c_str(), "note_door");
            const auto close = book->FindChildAs<lk::gui::CWidget>(Id("close_button"), true);
            a.Click(a.WindowPoint(*close));
            return true;
        },
        [](CScriptedGame& a) {
            if (Book() || Button()->GetShownState() != Id("inactive"))
                return false;
            a.Quit();
            return true;
        },
    });
    Play({[&](CScriptedGame&) {
        if (!Game() || Game()->IsBusy())
            return false;
        EXPECT_EQ(Hud().GetNotepad().GetNotes(), std::vector<Id>{Id("note_door")});
        EXPECT_EQ(Hud().GetNotepad().GetCurrentPage(), 0);
        EXPECT_EQ(Hud().GetNotepad().GetCurrentState(), 0);
        EXPECT_EQ(Tasks().GetTasks(), none);
        return true;
    }});
}
