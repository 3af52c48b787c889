// The drawer with roller over rollers "0" (three states), "1" and "2" (two each) and a stray roller "5", each a
// square area with its states bound to clips (of no length: a click's clip ends at the next frame): the wrap, the
// busy roller, text comparison only when a clip ends, and the refused id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/minigames/drawer_with_roller.h"
#include "game/minigames/puzzle_kit.h"

namespace
{
using game::CDrawerWithRoller;
using lk::test::PuzzleKit;

class DrawerWithRollerTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterDrawerWithRollerMinigame();
    }
    // The fixture's own reference goes before the base class tears down, so the drawer isn't kept
    // alive past the kit it was started in.
    void TearDown() override
    {
        m_Drawer.reset();
        PuzzleKit::TearDown();
    }
    // Builds the template and the scene side by side: state s of roller r is a child widget bound
    // to clip "c" + id + s, and state 0 alone starts visible. The sequence reaches the drawer as a
    // block parameter.
    void Start(const char* sequence)
    {
        std::string layout = R"(<layout_widget id="drawer_with_roller" width="800" height="600">)";
        std::string objects;
        const std::pair<const char*, int> rollers[] = {{"0", 3}, {"1", 2}, {"2", 2}, {"5", 2}};
        for (int r = 0; r < 4; ++r)
        {
            const std::string id = rollers[r].first;
            // Area and widget share a centre: for r = 1 the widget spans x 210 to 290, so its
            // middle is 250, which is also 100 + 150 * 1. Click() relies on this.
            objects += Area(("r" + id).c_str(), 100.0f + 150.0f * static_cast<float>(r), 300.0f, 80.0f);
            layout += "<roller id=\"" + id + "\" objects=\"r" + id + "\" abs_pos=\"true\" x=\"" +
                      std::to_string(60 + 150 * r) + "\" y=\"260\" width=\"80\" height=\"80\">";
            for (int s = 0; s < rollers[r].second; ++s)
            {
                const std::string clip = "c" + id + std::to_string(s);
                objects += Clip(clip.c_str());
                layout += "<scene_object id=\"" + std::to_string(s) + "\" objects=\"" + clip + "\"" +
                          (s == 0 ? "" : " hidden=\"true\"") + "/>";
            }
            layout += "</roller>";
        }
        Templates(layout + "</layout_widget>");
        Play(objects, Block("m1", "drawer_with_roller", {{"sequence", sequence}}));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* drawer = dynamic_cast<CDrawerWithRoller*>(made.get()))
                m_Drawer = drawer;
        ASSERT_NE(m_Drawer, nullptr);
        // The first frame's events are thrown away, so Completed() reports just what the test
        // itself causes.
        Frames(1);
        TakeEvents();
    }
    // Takes the position in the row, not the id: Click(3) hits the roller with id "5".
    void Click(int roller) { ClickAt({100.0f + 150.0f * static_cast<float>(roller), 300.0f}); }
    // Reading the events also consumes them, so each call answers for the time since the previous
    // one.
    bool Completed()
    {
        for (const std::string& e : TakeEvents())
            if (e == "completed drawer_with_roller")
                return true;
        return false;
    }
    bool StateShown(const char* roller, const char* state)
    {
        return !m_Drawer->FindChild(game::CMinigame::Name(roller))
                    ->FindChild(game::CMinigame::Name(state), false)
                    ->IsHidden();
    }

    boost::intrusive_ptr<CDrawerWithRoller> m_Drawer;
};

TEST_F(DrawerWithRollerTest, ClicksTurnWrapAndOpenOnTheSequence)
{
    Start("2 0 1");
    EXPECT_EQ(m_Drawer->GetEntered(), (std::vector<std::string>{"0", "0", "0"}));
    // Busy until the clip ends: a second click in the same frame is ignored, another roller answers.
    Click(0);
    Click(0);
    Click(2);
    EXPECT_EQ(m_Drawer->GetEntered(), (std::vector<std::string>{"1", "0", "1"}));
    Frames(2);
    // Roller 1 wraps after its two states.
    Click(1);
    Run(700);
    EXPECT_FALSE(Completed());
    EXPECT_TRUE(StateShown("1", "1") && !StateShown("1", "0"));
    // From "1" the second state wraps to "0", which leaves "1 0 1"; one more click on roller 0
    // then gives the wanted "2 0 1".
    Click(1);
    Run(700);
    EXPECT_TRUE(StateShown("1", "0") && !StateShown("1", "1"));
    Click(0);
    EXPECT_EQ(m_Drawer->GetEntered(), (std::vector<std::string>{"2", "0", "1"}));
    EXPECT_FALSE(Completed()) << "only when the clip ends";
    Frames(2);
    EXPECT_TRUE(Completed());
}

TEST_F(DrawerWithRollerTest, ARollerNamingNoWordIsRefused)
{
    // The sequence equals the starting states, so a comparison made at set-up or on every frame
    // would complete at once.
    Start("0 0 0");
    Frames(3);
    EXPECT_FALSE(Completed()) << "an all-\"0\" sequence waits for a click";
    Click(3);
    Frames(2);
    EXPECT_FALSE(Completed());
    EXPECT_TRUE(StateShown("5", "0"));
    // Two clicks take roller 1 from "0" to "1" and back, and the end of the second clip finds "0 0
    // 0" again.
    Click(1);
    Frames(2);
    Click(1);
    Frames(2);
    EXPECT_TRUE(Completed());
}

TEST_F(DrawerWithRollerTest, WordsAreComparedAsText)
{
    EXPECT_FALSE(CDrawerWithRoller::IsSequenceEntered({"1", "0"}, {"01", "0"}));
    EXPECT_FALSE(CDrawerWithRoller::IsSequenceEntered({"1", "0"}, {"+1", "0"}));
    EXPECT_FALSE(CDrawerWithRoller::IsSequenceEntered({"1"}, {"1", "0"}));
    EXPECT_TRUE(CDrawerWithRoller::IsSequenceEntered({"1", "0"}, {"1", "0"}));
    Start("01 0 0");
    // Four clicks show "1", "2", "0" and "1", so the state that equals "01" as a number comes up
    // twice without completing.
    for (int i = 0; i < 4; ++i)
    {
        Click(0);
        Frames(2);
    }
    EXPECT_FALSE(Completed());
}
} // namespace
