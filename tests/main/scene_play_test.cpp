// The sample's level as the game window plays it: the scene music of properties/scene_music.xml (scene_a's loop,
// scene_b's coming in as the old one fades, the miniscene keeping it), the game's cursors chosen from what lies
// under the pointer, and the game's sounds from the sample's table; and the level's scripts played by clicks on the
// game's quest view alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "core/time/time_system.h"
#include "game/app/cursor_manager.h"
#include "game/app/game_sounds.h"
#include "game/hud/hud.h"
#include "game/hud/hud_events.h"
#include "game/hud/inventory.h"
#include "game/minigames/chest_puzzle.h"
#include "game/minigames/hydra.h"
#include "game/play/scene_commands.h"
#include "game/scene/active_object.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/miniscene_widget.h"
#include "game/widgets/list_box_widget.h"
#include "gui/cursor_manager.h"
#include "main/game_play.h"
#include "qe/actions/action.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/command_factory.h"
#include "sound/audio_manager.h"
#include "sound/recording_audio_manager.h"

namespace
{
using lk::test::CScriptedGame;
using lk::test::ScenePoint;
using Step = CScriptedGame::Step;

game::CGameWindow* Game()
{
    return game::CGameWindow::GetInstance();
}

std::string SceneId()
{
    return Game()->GetQuestView()->GetCurrentScene()->GetId().c_str();
}

using ScenePlayTest = lk::test::GameProgramTest;
} // namespace

TEST_F(ScenePlayTest, ScenesHaveTheirOwnMusicAndTheCursorsFollowThePointer)
{
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    // The music's plays and stops since the last look.
    const auto music = [audio] {
        std::vector<std::string> calls;
        for (const std::string& call : audio->m_Calls)
        {
            if (call.rfind("play music", 0) == 0 || call.rfind("stop ", 0) == 0)
                calls.push_back(call);
        }
        audio->m_Calls.clear();
        return calls;
    };
    // The cursor chosen, and that it is the one drawn: the game's cursors are pictures the engine draws.
    const auto cursor = [] {
        const lk::gui::CCursorManager& cursors = lk::gui::CCursorManager::Instance();
        const lk::gui::CursorDescription* chosen = cursors.FindCursor(cursors.GetCursor());
        EXPECT_TRUE(cursors.IsSoftwareCursor());
        EXPECT_TRUE(chosen && chosen->image.GetTexture()) << "cursor " << cursors.GetCursor() << " has no picture";
        EXPECT_EQ(cursors.GetAppliedImage(), chosen ? &chosen->image : nullptr);
        return cursors.GetCursor();
    };
    using Calls = std::vector<std::string>;
    std::string handleA;
    {
        lk::test::PrepareAsTheEntry();
        CScriptedGame app;
        app.m_Script = lk::test::IntoPlay();
        const std::vector<Step> play = {
            [&](CScriptedGame& a) {
                if (Game()->IsBusy())
                    return false;
                // The main menu's loop, stopped on the way in, then the scene's own.
                Calls plays;
                for (const std::string& call : music())
                {
                    if (call.rfind("play ", 0) == 0)
                        plays.push_back(call);
                }
                const std::string prefix = "play music_loop -> ";
                EXPECT_EQ(plays.size(), 2u);
                if (!plays.empty() && plays.back().rfind(prefix, 0) == 0)
                    handleA = plays.back().substr(prefix.size());
                EXPECT_NE(handleA, "") << (plays.empty() ? "no music" : plays.back());
                // The game's sounds were made at start-up from the sample's table.
                EXPECT_EQ(game::CGameSounds::GetInstance().GetSounds().size(), 13u);
                game::HintApplyEvent().Fire();
                EXPECT_EQ(audio->m_Calls.size(), 1u);
                EXPECT_EQ(audio->m_Calls.empty() ? "" : audio->m_Calls[0].substr(0, 11), "play click ");
                audio->m_Calls.clear();
                a.Move(ScenePoint(a, *Game()->GetQuestView(), 150.0f, 200.0f));
                return true;
            },
            [&](CScriptedGame& a) {
                EXPECT_EQ(cursor(), lk::gui::CCursorManager::kHand) << "the door is used with nothing held";
                a.Move(ScenePoint(a, *Game()->GetQuestView(), 1250.0f, 400.0f));
                return true;
            },
            [&](CScriptedGame& a) {
                EXPECT_EQ(cursor(), game::CCursorManager::kArrowRight) << "the exit labelled cursor_right";
                a.Move(ScenePoint(a, *Game()->GetQuestView(), 683.0f, 700.0f));
                return true;
            },
            [&](CScriptedGame& a) {
                EXPECT_EQ(cursor(), lk::gui::CCursorManager::kPointer) << "the backdrop has no block";
                a.Click(ScenePoint(a, *Game()->GetQuestView(), 1250.0f, 400.0f));
                return true;
            },
            [&](CScriptedGame& a) {
                if (SceneId() != "scene_b" || Game()->IsBusy())
                    return false;
                const Calls calls = music();
                EXPECT_EQ(calls.size(), 2u);
                if (calls.size() == 2)
                {
                    EXPECT_EQ(calls[0], "stop " + handleA + " 500") << "the old music fades out";
                    EXPECT_EQ(calls[1].rfind("play music_loop_mono -> ", 0), 0u) << calls[1];
                }
                a.Click(ScenePoint(a, *Game()->GetQuestView(), 600.0f, 500.0f));
                return true;
            },
            [&](CScriptedGame& a) {
                const game::CMinisceneWidget* miniscenes = Game()->GetQuestView()->GetMinisceneWidget();
                if (!miniscenes || miniscenes->GetSceneCount() != 1 || Game()->IsBusy())
                    return false;
                EXPECT_EQ(SceneId(), "mini_chest");
                EXPECT_TRUE(music().empty()) << "the miniscene keeps the music";
                a.Quit();
                return true;
            },
        };
        app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
        ASSERT_TRUE(app.Play());
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    lk::sound::DestroyAudioManager();
}

// The HUD's bell, pressed after the door took the key, brings the key back; scene_b, wider than the view, pans
// with a drag whose release clicks nothing.
TEST_F(ScenePlayTest, TheBellBringsTheKeyBackAndADragPansSceneB)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    app.m_Script = lk::test::IntoPlay();
    const auto key = [] { return Game()->GetCurrentLevel()->FindObjectByPath("scene_a/key"); };
    const auto panX = [] { return Game()->GetQuestView()->GetMainSceneView().GetCamera().m_Pan.m_X; };
    float before = 0.0f;
    SDL_Point grab{};
    const std::vector<Step> play = {
        [&](CScriptedGame& a) {
            if (Game()->IsBusy())
                return false;
            a.Click(ScenePoint(a, *Game()->GetQuestView(), 150.0f, 200.0f));
            return true;
        },
        [&](CScriptedGame& a) {
            if (Game()->IsBusy() || !key()->HasFlag(qe::CSceneObject::kHidden))
                return false;
            auto bell = Game()->GetHud()->FindChildAs<lk::gui::CWidget>(lk::String<char, 88>("bell"), true);
            EXPECT_NE(bell, nullptr);
            if (bell)
                a.Click(a.WindowPoint(*bell));
            return true;
        },
        [&](CScriptedGame& a) {
            if (Game()->IsBusy() || key()->HasFlag(qe::CSceneObject::kHidden))
                return false;
            a.Click(ScenePoint(a, *Game()->GetQuestView(), 1250.0f, 400.0f));
            return true;
        },
        [&](CScriptedGame& a) {
            if (SceneId() != "scene_b" || Game()->IsBusy())
                return false;
            before = panX();
            EXPECT_FLOAT_EQ(Game()->GetQuestView()->SceneToScreenF({0.0f, 0.0f}).x, 0.0f)
                << "the wide scene opens around its work area, which begins at its left edge";
            grab = ScenePoint(a, *Game()->GetQuestView(), 900.0f, 300.0f);
            a.Button(grab, SDL_MOUSEBUTTONDOWN);
            a.Move({grab.x - 30, grab.y});
            a.Move({grab.x - 120, grab.y});
            a.Button({grab.x - 120, grab.y}, SDL_MOUSEBUTTONUP);
            return true;
        },
        [&](CScriptedGame& a) {
            EXPECT_GT(panX(), before) << "the scene follows the pointer to the left";
            EXPECT_EQ(SceneId(), "scene_b");
            a.Quit();
            return true;
        },
    };
    app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
}

// The key taken into the inventory, put on the cursor from its cell and used on the open door: the door takes it
// and the panel and the cursor are empty again, the HUD in its scene mode.
TEST_F(ScenePlayTest, TheKeyFromItsCellIsUsedOnTheDoor)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    app.m_Script = lk::test::IntoPlay();
    const auto panel = [] { return Game()->GetHud()->GetInventory(); };
    const auto held = [] { return Game()->GetHud()->GetActiveObject()->GetSelected(); };
    const auto arrow = [] { return Game()->GetCurrentLevel()->FindObjectByPath("scene_a/arrow_b"); };
    const std::vector<Step> play = {
        [&](CScriptedGame& a) {
            if (Game()->IsBusy())
                return false;
            a.Click(ScenePoint(a, *Game()->GetQuestView(), 600.0f, 400.0f));
            return true;
        },
        [&](CScriptedGame& a) {
            if (Game()->IsBusy() || panel()->GetItems().size() != 1)
                return false;
            a.Click(ScenePoint(a, *Game()->GetQuestView(), 150.0f, 200.0f));
            return true;
        },
        [&](CScriptedGame&) {
            if (Game()->IsBusy() || arrow()->HasFlag(qe::CSceneObject::kHidden))
                return false;
            panel()->SlideIn(true);
            return true;
        },
        [&](CScriptedGame& a) {
            if (panel()->GetState() != game::CSlideWidget::kShown)
                return false;
            a.Click(a.WindowPoint(dynamic_cast<lk::gui::CWidget&>(*panel()->GetCells()->GetItems().at(0))));
            return true;
        },
        [&](CScriptedGame& a) {
            if (held() != Game()->GetCurrentLevel()->FindObjectByPath("scene_a/key"))
                return false;
            a.Click(ScenePoint(a, *Game()->GetQuestView(), 150.0f, 200.0f));
            return true;
        },
        [&](CScriptedGame& a) {
            if (Game()->IsBusy() || !panel()->GetItems().empty())
                return false;
            EXPECT_EQ(held(), nullptr);
            EXPECT_EQ(Game()->GetHud()->GetMode(), 0);
            a.Quit();
            return true;
        },
    };
    app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
}

// The chest puzzle in the chest's close-up: the hall is played in the scene mode, with no puzzle on screen; the
// close-up brings the puzzle and the HUD's minigame mode, and clicking the four pieces solves it: the chest in the
// hall goes and the puzzle leaves the screen.
TEST_F(ScenePlayTest, TheChestPuzzleIsPlayedInItsCloseUpAndTheHallStaysInTheSceneMode)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    app.m_Script = lk::test::IntoPlay();
    const auto chest = []() -> game::CChestPuzzle* {
        for (const game::MinigamePtr& minigame : Game()->GetQuestView()->GetMinigames())
            if (auto* found = dynamic_cast<game::CChestPuzzle*>(minigame.get()))
                return found;
        return nullptr;
    };
    const auto idle = [] { return !Game()->IsBusy() && !Game()->GetQuestView()->IsMinisceneAnimating(); };
    const auto mode = [] { return static_cast<game::HudMode>(Game()->GetHud()->GetMode()); };
    std::vector<Step> play = {
        [&](CScriptedGame& a) {
            if (!idle())
                return false;
            a.Click(ScenePoint(a, *Game()->GetQuestView(), 1250.0f, 400.0f));
            return true;
        },
        [&](CScriptedGame& a) {
            if (SceneId() != "scene_b" || !idle())
                return false;
            EXPECT_TRUE(chest() && chest()->GetParent() == nullptr) << "made, but its scene is the close-up";
            EXPECT_EQ(mode(), game::HudMode::Scene);
            EXPECT_FALSE(Game()->GetHud()->GetInventory()->IsDisabled());
            a.Click(ScenePoint(a, *Game()->GetQuestView(), 600.0f, 520.0f));
            return true;
        },
    };
    for (int piece = 0; piece < game::CChestPuzzle::kMaxPieces; ++piece)
        play.push_back([&, piece](CScriptedGame& a) {
            game::CChestPuzzle* puzzle = chest();
            if (SceneId() != "mini_chest" || !idle() || !puzzle || puzzle->GetPiece(piece)->IsHidden())
                return false;
            EXPECT_TRUE(puzzle->GetParent() != nullptr) << "shown over the close-up";
            EXPECT_EQ(mode(), game::HudMode::Minigame);
            a.Click(a.WindowPoint(dynamic_cast<lk::gui::CWidget&>(*puzzle->GetPiece(piece))));
            return true;
        });
    play.push_back([&](CScriptedGame& a) {
        if (chest() != nullptr ||
            !Game()->GetCurrentLevel()->FindObjectByPath("scene_b/chest")->HasFlag(qe::CSceneObject::kHidden) ||
            mode() != game::HudMode::Scene)
            return false;
        EXPECT_EQ(SceneId(), "mini_chest");
        a.Quit();
        return true;
    });
    app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
}

// The hydra in the niche's close-up off scene_a, played by drags: a head, dropped on its place first, is refused
// and stays where it fell; its neck goes in with the chime, which frees it; with all five pieces in, the minigame
// completes, the plate fades away, what it hid shows and the puzzle leaves the screen; the puts ring the chime.
TEST_F(ScenePlayTest, TheNichesHydraIsAssembledByDraggingItsPiecesOntoTheirPlaces)
{
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    const auto chimes = [audio] {
        return std::count_if(audio->m_Calls.begin(), audio->m_Calls.end(),
                             [](const std::string& call) { return call.rfind("play chime", 0) == 0; });
    };
    {
        lk::test::PrepareAsTheEntry();
        CScriptedGame app;
        app.m_Script = lk::test::IntoPlay();
        app.m_FrameLimit = 900;
        const auto puzzle = []() -> game::CHydra* {
            for (const game::MinigamePtr& minigame : Game()->GetQuestView()->GetMinigames())
                if (auto* found = dynamic_cast<game::CHydra*>(minigame.get()))
                    return found;
            return nullptr;
        };
        const auto object = [](const std::string& id) {
            return Game()->GetCurrentLevel()->FindObjectByPath(("mini_niche/" + id).c_str());
        };
        const auto shown = [&](const std::string& id) { return !object(id)->HasFlag(qe::CSceneObject::kHidden); };
        const auto idle = [] { return !Game()->IsBusy() && !Game()->GetQuestView()->IsMinisceneAnimating(); };
        const auto piece = [&](const char* id) {
            return dynamic_cast<game::CSceneObjectDragWidget*>(puzzle()->FindChild(game::CMinigame::Name(id)));
        };
        // A press on the scene point, moves in steps of a tenth, a release at the end.
        const auto drag = [](CScriptedGame& a, lk::misc::FloatVector from, lk::misc::FloatVector to) {
            game::CQuestView& view = *Game()->GetQuestView();
            a.Button(ScenePoint(a, view, from.x, from.y), SDL_MOUSEBUTTONDOWN);
            for (int step = 1; step <= 10; ++step)
            {
                const float t = static_cast<float>(step) / 10.0f;
                a.Move(ScenePoint(a, view, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
            }
            a.Button(ScenePoint(a, view, to.x, to.y), SDL_MOUSEBUTTONUP);
        };
        // Each piece onto its place, in an order the locks allow, one drag once the one before has been put.
        const std::vector<std::string> order = {"neck_left", "body", "head_left", "neck_right", "head_right"};
        size_t next = 0;
        // A put's chime is let ring out before the next put, so that each put rings its own.
        int rung = 0;
        std::vector<Step> play = {
            [&](CScriptedGame& a) {
                if (!idle())
                    return false;
                a.Click(ScenePoint(a, *Game()->GetQuestView(), 470.0f, 520.0f));
                return true;
            },
            [&](CScriptedGame& a) {
                if (SceneId() != "mini_niche" || !idle() || !puzzle())
                    return false;
                EXPECT_NE(puzzle()->GetParent(), nullptr) << "shown over its close-up";
                EXPECT_EQ(puzzle()->GetPiecesLeft(), 5);
                EXPECT_TRUE(piece("head_left")->IsBlocked()) << "it waits for its neck";
                audio->m_Calls.clear();
                drag(a, object("head_left")->GetPosition(), object("place_head_left")->GetPosition());
                return true;
            },
            [&](CScriptedGame&) {
                // The release is in once the head stands still on its place.
                const lk::misc::FloatVector at = object("place_head_left")->GetPosition();
                if (!idle() || piece("head_left")->IsDragging() ||
                    std::fabs(object("head_left")->GetPosition().x - at.x) > 3.0f)
                    return false;
                EXPECT_FALSE(shown("place_head_left")) << "refused";
                EXPECT_TRUE(shown("head_left")) << "left where it fell";
                EXPECT_EQ(chimes(), 0);
                return true;
            },
            [&](CScriptedGame& a) {
                if (!idle())
                    return false;
                if (next == order.size())
                    return true;
                const std::string& id = order[next];
                if (next > 0 && (!shown("place_" + order[next - 1]) || ++rung < 30))
                    return false;
                rung = 0;
                drag(a, object(id)->GetPosition(), object("place_" + id)->GetPosition());
                ++next;
                return false;
            },
            [&](CScriptedGame& a) {
                if (puzzle() != nullptr || !idle() || !shown("reward"))
                    return false;
                for (const std::string& id : order)
                    EXPECT_TRUE(shown("place_" + id)) << id;
                EXPECT_FALSE(shown("plate")) << "lifted";
                // Each of the five puts starts the put sound's clip (the unit tests count them); the chime its clip
                // rings is heard from the first puts on.
                EXPECT_GE(chimes(), 2);
                EXPECT_EQ(SceneId(), "mini_niche");
                a.Quit();
                return true;
            },
        };
        app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
        ASSERT_TRUE(app.Play());
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    lk::sound::DestroyAudioManager();
}

namespace
{
const std::string kDemo = std::string(LK_SOURCE_DIR) + "/data/sample/levels/demo";

class DemoLevelScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::core::ResetTimeSystem();
        qe::scripts::ResetCommandFactory();
        game::RegisterOpenSceneCommand();
        game::RegisterDisableScalerCommand();
        m_Audio = lk::test::CRecordingAudioManager::Install();
        ASSERT_TRUE(m_Description.LoadFromPath(lk::fs::CPath::FromNarrow(kDemo + "/level.xml")));
        std::unique_ptr<qe::CLevel> level = m_Description.CreateLevel(nullptr, nullptr);
        ASSERT_NE(level, nullptr);
        lk::test::RegisterMinisceneTemplateTypes();
        ASSERT_TRUE(m_Template.LoadXmlString(("<?xml version=\"1.0\" encoding=\"UTF-8\"?><quest_view_widget>" +
                                              lk::test::MinisceneWidgetXml(960, 540) + "</quest_view_widget>")
                                                 .c_str()));
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_Template.GetFirstGroup(), nullptr));
        m_View->SetSize(960.0f, 540.0f);
        m_View->SetLevel(std::move(level));
        m_View->OpenSceneByName(qe::LevelText("scene_a"), true);
    }
    void TearDown() override
    {
        m_View.reset();
        qe::scripts::ResetCommandFactory();
        lk::sound::DestroyAudioManager();
        lk::res::CResourceManager::DestroyInstance();
    }
    qe::CLevel& Level() { return *m_View->GetLevel(); }
    void Frame(int32_t ms)
    {
        lk::core::GetTimeSystem()->m_FrameDelta = ms;
        // The view advances the level it holds.
        m_View->OnUpdate();
    }
    // A click at a point of the scene shown, nothing held.
    bool Click(int32_t x, int32_t y) { return m_View->GetCurrentScene()->OnClick({x, y}, qe::LevelText()); }
    // The fades of a walk, frame by frame on the actions clock, until the view takes input again.
    void Walk()
    {
        for (int i = 0; i < 200 && m_View->IsInputLocked(); ++i)
        {
            qe::actions::GetActionsClock()->Advance(10);
            Frame(10);
        }
        EXPECT_FALSE(m_View->IsInputLocked());
    }
    std::string Current() const { return m_View->GetCurrentScene()->GetId().c_str(); }
    size_t Clicks() const
    {
        size_t count = 0;
        for (const std::string& call : m_Audio->m_Calls)
            count += call.rfind("play snd_click -> ", 0) == 0 ? 1u : 0u;
        return count;
    }

    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    qe::CLevelDescription m_Description;
    lk::core::CSettings m_Template;
    boost::intrusive_ptr<game::CQuestView> m_View;
};
} // namespace

TEST_F(DemoLevelScripts, TheFirstPuzzlePlaysByClicks)
{
    Frame(16);
    EXPECT_EQ(Clicks(), 1u) << "the intro sound at the start";
    qe::CSceneObject* key = m_View->GetCurrentScene()->FindObject(qe::LevelText("key"));
    ASSERT_NE(key, nullptr);
    const qe::LevelText nothing;
    const qe::CSceneObject* hint = m_View->GetCurrentScene()->FindHintTarget(&nothing, false);
    EXPECT_EQ(hint ? std::string(hint->GetId().c_str()) : "none", "door") << "a hint points at the door first";

    // The door: the key fades out, the click, a pause; the door's other block then waits for the key item.
    ASSERT_TRUE(Click(150, 200));
    EXPECT_TRUE(Level().IsScriptBusy());
    EXPECT_FALSE(Click(1280, 330)) << "the exit waits while the door's commands run";
    for (int i = 0; i < 3; ++i)
        Frame(100);
    EXPECT_TRUE(key->HasFlag(qe::CSceneObject::kHidden));
    EXPECT_EQ(Clicks(), 2u);
    Frame(100);
    Frame(100);
    // The door look: the arrow to the hall fades in while the camera holds still, then the camera is free again.
    const qe::CSceneObject* arrow = m_View->GetCurrentScene()->FindObject(qe::LevelText("arrow_b"));
    ASSERT_NE(arrow, nullptr);
    Frame(100);
    EXPECT_FALSE(arrow->HasFlag(qe::CSceneObject::kHidden));
    EXPECT_TRUE(m_View->GetMainSceneView().GetCamera().m_Locked);
    EXPECT_TRUE(Level().IsScriptBusy());
    for (int i = 0; i < 10; ++i)
        Frame(100);
    EXPECT_FALSE(m_View->GetMainSceneView().GetCamera().m_Locked);
    EXPECT_FALSE(Level().IsScriptBusy());
    EXPECT_EQ(m_View->GetCurrentScene()->GetAvailableActionBlockCount(), 2)
        << "use_key, for the key item, and take_key";

    // The exit to scene_b, whose opening plays the click; the chest opens the miniscene after its own click.
    ASSERT_TRUE(Click(1280, 330));
    Walk();
    EXPECT_EQ(Current(), "scene_b");
    Frame(16);
    EXPECT_EQ(Clicks(), 3u);
    ASSERT_TRUE(Click(600, 500));
    Frame(16);
    EXPECT_EQ(Current(), "mini_chest");
    EXPECT_EQ(Clicks(), 4u);

    // The miniscene's close leads back to scene_b, and its exit to scene_a.
    ASSERT_TRUE(Click(560, 20));
    EXPECT_EQ(Current(), "scene_b");
    Frame(100);
    Frame(16);
    ASSERT_TRUE(Click(60, 350));
    Walk();
    EXPECT_EQ(Current(), "scene_a");
}
