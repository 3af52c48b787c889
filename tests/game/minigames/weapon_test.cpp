// The weapon puzzle over three weapons and two stuffs (the pictures "w1" to "w3" in the groups "s1" and "s2", the
// first one shown) with the correct pair (2, 2): presses step and wrap with their sounds, the correct sound plays on
// the correct pair and breaks off when it goes, the take completes (once) or runs the block's commands, the hint
// points at the next area, and content it cannot play is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/minigames/puzzle_kit.h"
#include "game/minigames/weapon.h"
#include "qe/clip_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using game::CWeapon;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;
using Args = std::vector<std::pair<std::string, std::string>>;

// The numbers in "correct" count from 1 into the two lists, weapon first, so "2 2" means picture
// w2 of group s2. The area names must match the areas that Start puts into the scene. Tests that
// need other content change a copy.
const Args kArgs = {{"weapon", "w1 w2 w3"},       {"stuff", "s1 s2"},         {"correct", "2 2"},
                    {"weapon_area", "weapon_at"}, {"stuff_area", "stuff_at"}, {"take_area", "take_at"}};

// Fixture that drives the puzzle by clicks on its three areas and reads the result back from the
// scene: which pictures are not hidden, how many sounds wait, and which events were recorded.
// Start and Close may be paired several times within one test.
class WeaponTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterWeaponMinigame();
    }
    void TearDown() override
    {
        m_Game.reset();
        PuzzleKit::TearDown();
    }
    // The pictures shown, "weapon stuff" pairs separated by commas (empty: none shown).
    void Start(const Args& args = kArgs, const std::string& shown = "w1 s1", const char* commands = "")
    {
        std::string objects;
        for (const char* stuff : {"s1", "s2"})
        {
            objects += std::string("<group id=\"") + stuff + "\" guid=\"g" + stuff + "\">";
            for (const char* weapon : {"w1", "w2", "w3"})
                objects += std::string("<image id=\"") + weapon + "\" guid=\"" + stuff + weapon +
                           "\" image_id=\"pic\" offset=\"400 300\" size=\"100 100\" color=\"-1\"" +
                           (("," + shown + ",").find("," + std::string(weapon) + " " + stuff + ",") != std::string::npos
                                ? ""
                                : " object_flags=\"2\"") +
                           "/>";
            objects += "</group>";
        }
        objects += Area("weapon_at", 100, 100, 60) + Area("stuff_at", 300, 100, 60) + Area("take_at", 500, 100, 60) +
                   Area("flag", 700, 100, 20) + Clip("correct_weapon_sound") + Clip("change_weapon_sound") +
                   Clip("change_stuff_sound") + Area("door", 700, 560, 30);
        std::string block = Block("m1", "weapon", args, "door");
        // Commands have to stand inside the block, so they go in just before its closing tag.
        if (*commands != '\0')
            block.insert(block.find("</minigame_block>"), commands);
        Play(objects, block);
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* found = dynamic_cast<CWeapon*>(made.get()))
                m_Game = found;
        ASSERT_NE(m_Game, nullptr);
        // The first frame's events are dropped, so that counts in the tests start from zero.
        Frames(1);
        TakeEvents();
    }
    // A click on the area's picture, which its button answers for; the sounds it started.
    size_t Click(const char* area)
    {
        EXPECT_TRUE(ClickAt(Object((std::string("p/") + area).c_str())->GetPosition())) << area;
        // Counted before the frame, after which the queued sounds are gone. That is why three
        // presses in a row give 1 each and not 1, 2, 3.
        const size_t sounds = m_Game->GetActions().GetPendingCount();
        Frames(1);
        return sounds;
    }
    std::string Shown()
    {
        // Reads the hidden flags in the same "weapon stuff" form that Start takes, group by group.
        // A picture left visible by mistake would appear as a second pair, so comparing with a
        // single pair also proves that the others are hidden.
        std::string shown;
        for (const char* stuff : {"s1", "s2"})
            for (const char* weapon : {"w1", "w2", "w3"})
                if (!Object((std::string("p/") + stuff + "." + weapon).c_str())->HasFlag(qe::CSceneObject::kHidden))
                    shown += std::string(shown.empty() ? "" : ",") + weapon + " " + stuff;
        return shown;
    }
    size_t Completions()
    {
        // Taking the events empties the record, so each call counts only the completions since the
        // last one.
        const std::vector<std::string> events = TakeEvents();
        return static_cast<size_t>(std::count(events.begin(), events.end(), "completed weapon"));
    }

    // The play ended as the fixture ends it, so that another can start.
    void Close()
    {
        // The test's own reference is let go first, then the window's children, the view and the
        // window, so nothing of the old play is still held when Start builds the next.
        m_Game.reset();
        m_Window->RemoveAllChildren(false);
        m_View.reset();
        m_Window.reset();
    }

    // Keeps the minigame usable after it has completed, when a test still calls Take on it.
    boost::intrusive_ptr<CWeapon> m_Game;
};

TEST_F(WeaponTest, ThreePressesWrapEachWithItsSound)
{
    Start();
    EXPECT_FALSE(m_Game->UsesMinigameHud());
    EXPECT_EQ(Shown(), "w1 s1");
    // The route is (1, 1), (2, 1), (3, 1), (1, 1) for the weapon, then (1, 2), (1, 1) for the
    // stuff. It never touches the correct pair (2, 2), so each press has just the one change
    // sound.
    EXPECT_EQ(Click("weapon_at"), 1u);
    EXPECT_EQ(Shown(), "w2 s1");
    EXPECT_EQ(Click("weapon_at"), 1u);
    EXPECT_EQ(Click("weapon_at"), 1u);
    EXPECT_EQ(Shown(), "w1 s1") << "the last wraps to the first";
    EXPECT_EQ(Click("stuff_at"), 1u);
    EXPECT_EQ(Click("stuff_at"), 1u);
    EXPECT_EQ(Shown(), "w1 s1");
}

TEST_F(WeaponTest, TheCorrectPairAddsItsSoundAndStepsAwayBreakItOff)
{
    Start();
    // This makes the pair (1, 2). The next press gives (2, 2), the correct one, and the press
    // after that (3, 2), which must silence the correct sound again.
    Click("stuff_at");
    qe::CClipObject* correct = Scene()->FindClip(qe::LevelText("correct_weapon_sound"));
    EXPECT_EQ(Click("weapon_at"), 2u) << "the change, then the correct sound";
    EXPECT_TRUE(correct->IsPlaying());
    EXPECT_EQ(Click("weapon_at"), 1u);
    EXPECT_FALSE(correct->IsPlaying());
}

// The areas to click, in order, each list ending on the correct pair.
struct Order
{
    std::vector<const char*> clicks;
};

class WeaponOrderTest : public WeaponTest, public ::testing::WithParamInterface<Order>
{
};

TEST_P(WeaponOrderTest, EitherOrderThenTakeCompletesOnce)
{
    Start();
    for (const char* area : GetParam().clicks)
        Click(area);
    EXPECT_EQ(Shown(), "w2 s2");
    Click("take_at");
    EXPECT_EQ(Completions(), 1u);
    EXPECT_TRUE(m_Game->IsCompleted());
    // Called directly, without a click, to reach the check for a finished minigame itself.
    m_Game->Take();
    EXPECT_EQ(Completions(), 0u) << "a take after completion is ignored";
}

// The long case wraps both lists: the weapon goes 2, 3, 1, 2 and the stuff 2, 1, 2. It reaches the
// correct pair, leaves it and returns, which must still give a single completion.
INSTANTIATE_TEST_SUITE_P(Cases, WeaponOrderTest,
                         ::testing::Values(Order{{"weapon_at", "stuff_at"}}, Order{{"stuff_at", "weapon_at"}},
                                           Order{{"weapon_at", "weapon_at", "weapon_at", "weapon_at", "stuff_at",
                                                  "stuff_at", "stuff_at"}}));

TEST_F(WeaponTest, AWrongTakeRunsTheBlocksCommandsOrNothing)
{
    Start();
    Click("take_at");
    EXPECT_EQ(Completions(), 0u);
    EXPECT_FALSE(m_Game->IsCompleted()) << "no commands: nothing";

    Close();
    Start(kArgs, "w1 s1", R"(<commands><hide object="flag"/></commands>)");
    // Checked beforehand, so that the hiding seen later can only come from the commands.
    EXPECT_FALSE(Object("p/flag")->HasFlag(qe::CSceneObject::kHidden));
    Click("take_at");
    // The commands are given a few frames to run. The puzzle stays open afterwards, and the player
    // can go on trying.
    Frames(3);
    EXPECT_TRUE(Object("p/flag")->HasFlag(qe::CSceneObject::kHidden));
    EXPECT_FALSE(m_Game->IsCompleted());
}

TEST_F(WeaponTest, TheHintPointsAtTheNextAreaToUse)
{
    Start();
    // Asks without a held item. The weapon is looked at first: at (1, 1) both are wrong and the
    // weapon's area is named, at (2, 1) the stuff's, and at (2, 2) the take area.
    const auto hint = [this] { return m_Game->GetHintObject(qe::LevelText()); };
    EXPECT_EQ(hint(), Object("p/weapon_at"));
    EXPECT_EQ(m_Game->GetHintObject(qe::LevelText("item")), nullptr) << "nothing for a held item";
    Click("weapon_at");
    EXPECT_EQ(hint(), Object("p/stuff_at"));
    Click("stuff_at");
    EXPECT_EQ(hint(), Object("p/take_at"));
}

TEST_F(WeaponTest, ContentItCannotPlayIsRefused)
{
    // Copies the good arguments and replaces the value of one key, so each case differs from
    // playable content in a single point.
    const auto with = [](const char* key, const char* value) {
        Args args = kArgs;
        for (auto& [k, v] : args)
            if (k == key)
                v = value;
        return args;
    };
    // "correct" needs exactly two numbers, each within its list: "2" is too short, "2 2 1" too
    // long, 4 is past the three weapons and 0 is below the first. "w9" has no picture and
    // "nothing" no area. The last case shows two pictures at once, which leaves no single pair to
    // start from.
    const std::vector<std::pair<Args, std::string>> cases = {{with("weapon", ""), "w1 s1"},
                                                             {with("stuff", ""), "w1 s1"},
                                                             {with("correct", "2"), "w1 s1"},
                                                             {with("correct", "2 2 1"), "w1 s1"},
                                                             {with("correct", "4 1"), "w1 s1"},
                                                             {with("correct", "0 1"), "w1 s1"},
                                                             {with("correct", "1 x"), "w1 s1"},
                                                             {with("weapon", "w1 w2 w9"), "w1 s1"},
                                                             {with("take_area", "nothing"), "w1 s1"},
                                                             {kArgs, ""},
                                                             {kArgs, "w1 s1,w3 s2"}};
    for (const auto& [args, shown] : cases)
    {
        Start(args, shown);
        EXPECT_FALSE(m_Game->IsReady());
        EXPECT_TRUE(static_cast<lk::gui::CBaseWidget&>(*m_Game).GetChildren().empty()) << "no buttons";
        // With no buttons there is nothing to click, so the methods are called directly; on
        // refused content they must do nothing.
        m_Game->Step(0, 3, nullptr);
        m_Game->Take();
        EXPECT_FALSE(m_Game->IsCompleted());
        EXPECT_EQ(m_Game->GetHintObject(qe::LevelText()), nullptr);
        Close();
    }
}

} // namespace
