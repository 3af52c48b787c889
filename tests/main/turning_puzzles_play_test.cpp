// The finale's gallery rooms of the turning puzzles played in the game program by SDL events, with a fixed board
// seed: the finale reached, the hall's entry of the room clicked, then the lens minigame solved by clicks on the
// rings' buttons (each ring turned until its lens shows the target, then locked, for three stages) and the king's
// coat of arms solved by undoing its recorded scramble (two more turns of each recorded circle, last first), each
// completing its minigame; each is also skipped once (the event the HUD's skip button raises), the coat of arms
// ending with every piece at home. The game's clocks run 25 times faster, so that the two hundred turns take
// seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "game/app/game_window.h"
#include "game/minigames/king_coat_of_arms.h"
#include "game/minigames/lens_minigame.h"
#include "game/minigames/puzzle_frame.h"
#include "main/gallery_play.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using game::CKingCoatOfArms;
using game::CLensMinigame;
using lk::test::CScriptedGame;
using lk::test::ScenePoint;
using lk::test::gallery::Game;
using lk::test::gallery::Object;
using lk::test::gallery::Puzzle;
using lk::test::gallery::Showing;
using Step = CScriptedGame::Step;

constexpr uint32_t kSeed = 2026;
constexpr float kClockSpeed = 25.0f;

void ClickScene(CScriptedGame& a, const lk::misc::FloatVector& at)
{
    a.Click(ScenePoint(a, *Game()->GetQuestView(), at.x, at.y));
}

class TurningPuzzlesPlayTest : public lk::test::GalleryPlayTest
{
protected:
    void SetUp() override
    {
        GalleryPlayTest::SetUp();
        game::SetMinigameSeed(kSeed);
    }
    void TearDown() override
    {
        lk::core::GetTimeSystem()->GetRoot()->m_Speed = 1.0f;
        game::SetMinigameSeed(std::nullopt);
        GalleryPlayTest::TearDown();
    }
    // In the room, the game's clocks run faster for the moves.
    void PlayFast(const char* entry, const char* room, std::vector<Step> moves, std::function<bool()> done)
    {
        moves.insert(moves.begin(), [](CScriptedGame&) {
            lk::core::GetTimeSystem()->GetRoot()->m_Speed = kClockSpeed;
            return true;
        });
        Play(entry, room, moves, std::move(done));
    }
};

constexpr const char* kLensRoom = "gallery_lens";
constexpr const char* kArmsRoom = "gallery_coat_of_arms";

// Every ring at rest and wired: the buttons answer.
bool LensAtRest(const CLensMinigame& lens)
{
    for (int ring = 0; ring < CLensMinigame::kRingCount; ++ring)
        if (lens.GetGroup(ring).m_Turning != 0)
            return false;
    return true;
}

// One click a time on the rings' buttons, each once the rings are at rest: the first active ring turned on until
// its lens shows the target, then locked; done once the minigame has left the room. The stages seen are counted.
Step SolveLens(std::shared_ptr<int> clicks, std::shared_ptr<int> stages)
{
    auto pause = std::make_shared<int>(0);
    return [clicks, stages, pause](CScriptedGame& a) {
        if (!Showing(kLensRoom))
            return false;
        CLensMinigame* lens = Puzzle<CLensMinigame>(kLensRoom);
        if (lens == nullptr)
            return *clicks > 0;
        if (--*pause > 0 || !LensAtRest(*lens))
            return false;
        *stages = std::max(*stages, lens->GetStage() + 1);
        for (int ring = 0; ring < CLensMinigame::kRingCount; ++ring)
        {
            if (!lens->GetGroup(ring).m_Active)
                continue;
            const bool matches = lens->GetGroup(ring).m_Current == lens->GetTargetValue();
            const std::string part = matches ? "normal_c" : "normal_r";
            ClickScene(
                a, Object(std::string(kLensRoom) + "/buttons_" + std::to_string(ring + 1) + "." + part)->GetPosition());
            ++*clicks;
            *pause = 4;
            return false;
        }
        // Every ring locked: the valve plays, then the next stage or the end.
        return false;
    };
}

TEST_F(TurningPuzzlesPlayTest, TheLensRingsAreTurnedToTheTargetsAndLockedForThreeStages)
{
    auto clicks = std::make_shared<int>(0);
    auto stages = std::make_shared<int>(0);
    PlayFast("to_lens", kLensRoom, {SolveLens(clicks, stages)}, Gone<CLensMinigame>(kLensRoom));
    EXPECT_EQ(*stages, 3);
    EXPECT_GE(*clicks, 9) << "three rings locked in each of three stages";
}

TEST_F(TurningPuzzlesPlayTest, TheLensMinigameCanBeSkipped)
{
    std::vector<Step> moves = {[](CScriptedGame&) {
        if (Puzzle<CLensMinigame>(kLensRoom) == nullptr)
            return false;
        Game()->OnEvent("on_skip_button_pressed", nullptr);
        return true;
    }};
    PlayFast("to_lens", kLensRoom, moves, Gone<CLensMinigame>(kLensRoom));
}

// The circles the scramble turned, as the puzzle drew them from the seed.
std::vector<int> RecordedScramble()
{
    std::mt19937 engine(kSeed);
    std::uniform_int_distribution<int32_t> circle(0, CKingCoatOfArms::kCircleCount - 1);
    std::vector<int> turns;
    for (int i = 0; i < 100; ++i)
        turns.push_back(circle(engine));
    return turns;
}

// A press on the circle's cap once the board is idle, for every circle of the list in turn.
Step PressCaps(std::vector<int> circles)
{
    auto next = std::make_shared<size_t>(0);
    auto pause = std::make_shared<int>(0);
    return [circles, next, pause](CScriptedGame& a) {
        CKingCoatOfArms* arms = Puzzle<CKingCoatOfArms>(kArmsRoom);
        if (!Showing(kArmsRoom) || arms == nullptr)
            return false;
        if (*next == circles.size())
            return true;
        if (--*pause > 0 || arms->GetState() != CKingCoatOfArms::kIdle || arms->GetQueue().IsRunning())
            return false;
        char cap[48];
        std::snprintf(cap, sizeof(cap), "/circles_top.circle_top_%02d", circles[*next] + 1);
        ClickScene(a, Object(std::string(kArmsRoom) + cap)->GetPosition());
        ++*next;
        *pause = 3;
        return false;
    };
}

TEST_F(TurningPuzzlesPlayTest, TheCoatOfArmsIsSolvedByUndoingItsScramble)
{
    std::vector<int> undo;
    const std::vector<int> scramble = RecordedScramble();
    for (auto it = scramble.rbegin(); it != scramble.rend(); ++it)
        undo.insert(undo.end(), {*it, *it});
    PlayFast("to_coat_of_arms", kArmsRoom, {PressCaps(undo)}, Gone<CKingCoatOfArms>(kArmsRoom));
}

TEST_F(TurningPuzzlesPlayTest, TheCoatOfArmsCanBeSkippedAndEveryPieceGoesHome)
{
    struct Home
    {
        std::string m_Path;
        lk::misc::FloatVector m_Position;
        float m_Angle = 0.0f;
    };
    auto homes = std::make_shared<std::vector<Home>>();
    auto clicked = std::make_shared<bool>(false);
    // The fourth circle's cap clicked; in the frame that starts its turn, the skip, which waits for the turn.
    std::vector<Step> moves = {[homes, clicked](CScriptedGame& a) {
        CKingCoatOfArms* arms = Puzzle<CKingCoatOfArms>(kArmsRoom);
        if (!Showing(kArmsRoom) || arms == nullptr)
            return false;
        if (!*clicked)
        {
            if (arms->GetState() != CKingCoatOfArms::kIdle)
                return false;
            ClickScene(a, Object(std::string(kArmsRoom) + "/circles_top.circle_top_04")->GetPosition());
            *clicked = true;
            return false;
        }
        EXPECT_EQ(arms->GetState(), CKingCoatOfArms::kTurning);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                const CKingCoatOfArms::Place& place = arms->GetPlace(r, c);
                homes->push_back({std::string(kArmsRoom) + "/" + place.m_Piece->GetId().c_str(), place.m_HomePosition,
                                  place.m_HomeAngle});
            }
        Game()->OnEvent("on_skip_button_pressed", nullptr);
        return true;
    }};
    int atHome = -1;
    PlayFast("to_coat_of_arms", kArmsRoom, moves, [&] {
        if (!Gone<CKingCoatOfArms>(kArmsRoom)())
            return false;
        atHome = 0;
        for (const Home& home : *homes)
        {
            const qe::CSceneObject* piece = Object(home.m_Path);
            atHome += piece->GetPosition() == home.m_Position && piece->GetAngle() == home.m_Angle;
        }
        return true;
    });
    EXPECT_EQ(homes->size(), 9u);
    EXPECT_EQ(atHome, 9);
}
} // namespace
