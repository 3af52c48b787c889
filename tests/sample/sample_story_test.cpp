// The sample's story played whole by scripted SDL events on the offscreen driver, as a player plays it, with the
// game folder's "debug" off and no developer key: the splash, the main menu, a new player and its difficulty, the
// intro cut-scene, chapter one (a hint, the study's search, the key and the door with its note, the cabinet's
// sliding puzzle on a fixed seed), a quit and a start again that goes on from the save, chapter two (the gallery: a
// room reached through the map, the clock set, the hydra skipped), the rating prompt, the outro cut-scene and the
// credits over the main menu, the player marked finished; then New game on a new player, as far as chapter one.
// The same story runs once on the packed layout, and a fault planted in the data stops it at its milestone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anim/text_object.h"
#include "core/misc/text.h"
#include "game/app/game_window.h"
#include "game/frontend/choose_difficulty_wnd.h"
#include "game/frontend/cut_scene.h"
#include "game/frontend/edit_profile_window.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/main_menu_window.h"
#include "game/frontend/map_widgets.h"
#include "game/frontend/profiles_window.h"
#include "game/hud/hint_button.h"
#include "game/hud/hud.h"
#include "game/hud/inventory.h"
#include "game/hud/inventory_cell.h"
#include "game/hud/inventory_item.h"
#include "game/hud/notepad.h"
#include "game/hud/skip_button.h"
#include "game/minigames/clock.h"
#include "game/minigames/hydra.h"
#include "game/minigames/puzzle_frame.h"
#include "game/minigames/sliding_puzzle.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/scene/active_object.h"
#include "game/scene/hog.h"
#include "game/scene/hog_widget.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/list_box_widget.h"
#include "game/widgets/video_widget.h"
#include "graphics/video/video.h"
#include "gui/widgets/clip_widget.h"
#include "gui/widgets/label_widget.h"
#include "main/front_end_play.h"
#include "main/gallery_play.h"
#include "main/game_play.h"
#include "main/packed_layout.h"
#include "main/sliding_solver.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "res/game_pack_manager.h"
#include "sample/play_through.h"

namespace
{
namespace fs = std::filesystem;
using lk::test::ClickChild;
using lk::test::CScriptedGame;
using lk::test::MainAs;
using lk::test::ScenePoint;
using lk::test::StandingModal;
using lk::test::gallery::ClickObject;
using lk::test::gallery::Game;
using lk::test::gallery::Map;
using lk::test::gallery::Object;
using lk::test::gallery::Preview;
using lk::test::gallery::Showing;
using namespace lk::test::front_end;
using lk::test::story::CPlayThrough;
using lk::test::story::Milestone;
using Step = CScriptedGame::Step;
using Id = lk::String<char, 88>;

// The cabinet's board falls to the same slides every run.
constexpr uint32_t kSeed = 94;

bool Hidden(const std::string& path)
{
    const qe::CSceneObject* object = Object(path);
    return object == nullptr || object->HasFlag(qe::CSceneObject::kHidden);
}

// Once the scene shows and the condition holds, a click at the scene point.
Step ClickIn(const char* scene, float x, float y, std::function<bool()> ready = nullptr)
{
    return [=](CScriptedGame& a) {
        if (!Showing(scene) || (ready && !ready()))
            return false;
        a.Click(ScenePoint(a, *Game()->GetQuestView(), x, y));
        return true;
    };
}

Step Until(std::function<bool()> done)
{
    return [done = std::move(done)](CScriptedGame&) { return done(); };
}

// Over the menu's standing modal window of the class, a click on its child.
template <class W> Step ClickOnModal(const char* id)
{
    return [id](CScriptedGame& a) {
        W* window = StandingModal<W>(Menu(a));
        if (!window || window->GetModalWindow())
            return false;
        ClickChild(a, *window, id);
        return true;
    };
}

game::CProfileManager& Players()
{
    return game::CProfileManager::GetInstance();
}

bool ChapterSaved(int chapter)
{
    return lk::test::ChapterFile().find("<State current=\"" + std::to_string(chapter) + "\" />") != std::string::npos;
}

game::CCutScene* ShownCutScene(const char* video)
{
    game::CCutScene* cutScene = Game() ? dynamic_cast<game::CCutScene*>(Game()->GetModalWindow().get()) : nullptr;
    return cutScene && cutScene->GetInfo().m_Video == Id(video) && lk::test::Standing(cutScene) ? cutScene : nullptr;
}

// The cut-scene shows with its video and its first subtitle line (the text object of the id) in English; after a second
// of it, the picture.
std::vector<Step> WatchCutScene(CPlayThrough& story, const char* video, const char* subtitles, const char* lineId,
                                const char16_t* line, const char* shot)
{
    std::vector<Step> steps = {
        [=, frames = 0](CScriptedGame&) mutable {
            game::CCutScene* cutScene = ShownCutScene(video);
            if (!cutScene || ++frames < 60)
                return false;
            EXPECT_TRUE(cutScene->GetVideoWidget() && cutScene->GetVideoWidget()->GetVideo()) << video;
            const lk::gui::CClipWidget* clip = cutScene->GetSubtitlesWidget();
            EXPECT_TRUE(clip && clip->GetClip().GetName() == Id(subtitles)) << subtitles;
            const auto* text =
                clip ? dynamic_cast<const lk::misc::anim::CTextObject*>(clip->GetClip().FindObject(lineId)) : nullptr;
            EXPECT_EQ(text ? lk::WideToUtf8(text->GetDisplayedText()) : "no line", lk::WideToUtf8(line)) << subtitles;
            return true;
        },
    };
    if (shot)
        steps.push_back(story.Screenshot(shot));
    return steps;
}

// The cut-scene's skip button, once it shows, is pressed; done when the cut-scene has gone.
Step SkipShownCutScene(const char* video)
{
    return [video, pressed = false](CScriptedGame& a) mutable {
        game::CCutScene* cutScene = Game() ? dynamic_cast<game::CCutScene*>(Game()->GetModalWindow().get()) : nullptr;
        if (!cutScene || cutScene->GetInfo().m_Video != Id(video))
            return pressed;
        auto* skip = dynamic_cast<lk::gui::CWidget*>(cutScene->FindChild(Id("skip_button"), true).get());
        if (!pressed && skip && !skip->IsHidden() && !skip->IsDisabled() && lk::test::Standing(cutScene))
        {
            pressed = true;
            a.Click(a.WindowPoint(*skip));
        }
        return false;
    };
}

// The story after a cut-scene: the dialogue clicked through, the chapter title waited for; done once the scene
// stands with nothing running.
Step PlayStory(const char* scene)
{
    return [scene, frames = 0, idle = 0](CScriptedGame& a) mutable {
        if (!Game() || Game()->GetModalWindow())
            return false;
        if (lk::test::PlayingStory(a, *Game(), frames) || !Showing(scene))
        {
            idle = 0;
            return false;
        }
        return ++idle > 10;
    };
}

game::CHud* Hud()
{
    return Game()->GetHud();
}

bool Holds(const char* path)
{
    for (const game::CInventoryItem& item : Hud()->GetInventory()->GetItems())
        if (item.m_Object == Object(path))
            return true;
    return false;
}

bool SearchActive()
{
    const game::CHogWidget* hog = Game()->GetQuestView()->GetHogWidget();
    return hog && hog->IsActive();
}

std::function<bool()> TakenAndSearching(const char* path)
{
    return [path] { return Object(path)->HasFlag(game::CHog::kTaken) && SearchActive(); };
}

game::CSlidingPuzzle* Cabinet()
{
    return lk::test::gallery::Puzzle<game::CSlidingPuzzle>("mini_cabinet");
}

bool CabinetOpen()
{
    return Cabinet() == nullptr && Hidden("mini_cabinet/drawing") && !Hidden("mini_cabinet/inside");
}

// Back from a room of the gallery to the hall, by its close corner.
std::vector<Step> BackToTheHall(const char* room)
{
    return {ClickIn(room, 560.0f, 20.0f), Until([] { return Showing("hall"); })};
}

// From the hall into the room by its picture.
std::vector<Step> IntoTheRoom(const char* entry, const char* room)
{
    return {ClickObject("hall", entry), Until([room] { return Showing(room); })};
}

template <class T> std::vector<T> Joined(std::initializer_list<std::vector<T>> parts)
{
    std::vector<T> all;
    for (const std::vector<T>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The milestones of a start of the game: from the splash to the main menu.
std::vector<Milestone> ToTheMenu(CPlayThrough& story, const char* shot)
{
    std::vector<Step> menu = {
        [](CScriptedGame& a) { return lk::test::Standing(Menu(a)) && !Menu(a)->GetModalWindow(); }};
    if (shot)
        menu.push_back(story.Screenshot(shot));
    return {
        {"splash", 300, {lk::test::SkipSplash()}},
        {"menu", 300, menu},
    };
}

// A new player made in the profiles window is chosen; the menu greets it. With `replacing`, the player before is
// deleted in the same visit.
Milestone NewPlayer(const char* milestone, const char* name, const char16_t* replacing = nullptr)
{
    const std::u16string wide = lk::Utf8ToWide(name);
    std::vector<Step> steps = {
        ClickOnMenu("profile_window_button"),
        ClickOnProfiles("new"),
        TypeName(name),
        [wide](CScriptedGame& a) {
            game::CProfilesWindow* window = Profiles(a);
            return window && !window->GetModalWindow() && LineOf(*window, wide) && CurrentName() == wide;
        },
    };
    if (replacing)
    {
        steps.push_back(ClickLine(replacing));
        steps.push_back(ClickOnProfiles("delete"));
        steps.push_back([](CScriptedGame& a) {
            auto* question = StandingModal<game::CGenericDialog>(Profiles(a));
            if (!question)
                return false;
            ClickChild(a, *question, "other_button");
            return true;
        });
        steps.push_back([replacing, wide](CScriptedGame& a) {
            game::CProfilesWindow* window = Profiles(a);
            if (!window || window->GetModalWindow() || LineOf(*window, replacing))
                return false;
            return LineOf(*window, wide) != nullptr && CurrentName() == wide;
        });
    }
    steps.push_back(ClickOnProfiles("ok"));
    steps.push_back([wide](CScriptedGame& a) {
        if (!lk::test::Standing(Menu(a)) || Menu(a)->GetModalWindow())
            return false;
        EXPECT_EQ(Welcome(a), wide);
        return true;
    });
    return {milestone, 600, steps};
}

// Play on a fresh player asks its difficulty: easy, then OK, into the game window.
Milestone Difficulty()
{
    return {"difficulty",
            600,
            {
                ClickOnMenu("play_button"),
                ClickOnModal<game::CChooseDifficultyWnd>("easy_checkbox"),
                ClickOnModal<game::CChooseDifficultyWnd>("ok"),
                [](CScriptedGame& a) {
                    if (!MainAs<game::CGameWindow>(a))
                        return false;
                    EXPECT_EQ(Players().GetDifficulty(), 1);
                    return true;
                },
            }};
}

// A new game: the intro cut-scene with its subtitles, skipped once its skip button shows.
Milestone Intro(CPlayThrough& story, const char* shot)
{
    return {"cs_intro", 600,
            Joined<Step>({WatchCutScene(story, "cs_intro_video", "cs_intro_subtitles", "line_1",
                                        u"Dusk falls over Lantern Keep. Someone climbs the path with a lantern.", shot),
                          {SkipShownCutScene("cs_intro_video")}})};
}

// Chapter one begins in scene_a: the butler's greeting clicked through, the chapter stored.
Milestone ChapterOne()
{
    return {"chapter 1", 900, {PlayStory("scene_a"), Until([] { return ChapterSaved(1); })}};
}

// The hint button pressed in scene_a points at the key; then the study's search, its word list seen, its four
// objects found and its reward taken, which brings play back to the hall of scene_b.
Milestone Search(CPlayThrough& story)
{
    static constexpr char kCup[] = "hog_room/hog1_cup";
    static constexpr char kKey[] = "hog_room/hog1_key";
    static constexpr char kBook[] = "hog_room/hog1_book";
    return {"search",
            1200,
            {
                [](CScriptedGame& a) {
                    game::CHintButton* hint = Hud()->GetHintButton();
                    if (!Showing("scene_a") || !hint || hint->GetState() != game::CHintButton::kNormal)
                        return false;
                    a.Click(a.WindowPoint(*hint));
                    return true;
                },
                Until([] {
                    game::CHintButton* hint = Hud()->GetHintButton();
                    return hint->GetState() != game::CHintButton::kNormal;
                }),
                ClickIn("scene_a", 1250.0f, 400.0f),
                ClickIn("scene_b", 990.0f, 470.0f),
                ClickIn("hog_room", 420.0f, 500.0f, &SearchActive),
                story.Screenshot("search"),
                ClickIn("hog_room", 1100.0f, 338.0f, TakenAndSearching(kCup)),
                ClickIn("hog_room", 1200.0f, 458.0f, TakenAndSearching(kKey)),
                // The quill counts only at its feather.
                ClickIn("hog_room", 660.0f, 480.0f, TakenAndSearching(kBook)),
                [frames = 0](CScriptedGame& a) mutable {
                    if (!Showing("hog_room") || SearchActive() || !Hud()->IsRewardShown() || ++frames < 60)
                        return false;
                    // The reward panel lies over the middle of the screen: a release on it takes the medal.
                    a.Click(ScenePoint(a, *Game()->GetQuestView(), 683.0f, 384.0f));
                    return true;
                },
                Until([] { return Showing("scene_b") && Holds("hog_room/medal"); }),
            }};
}

// Back in scene_a: the key taken, the door opened (its note in the notepad), the key used on the open door.
Milestone Door()
{
    return {"door",
            1200,
            {
                ClickIn("scene_b", 70.0f, 400.0f),
                ClickObject("scene_a", "key"),
                Until([] { return Showing("scene_a") && Holds("scene_a/key"); }),
                ClickIn("scene_a", 150.0f, 200.0f),
                Until([] {
                    const std::vector<Id>& notes = Hud()->GetNotepad().GetNotes();
                    return Showing("scene_a") && std::find(notes.begin(), notes.end(), Id("note_door")) != notes.end();
                }),
                // The pointer over the panel's rise area brings the panel up; the key's cell puts the key on the
                // cursor; the open door takes it, and the panel goes down again behind the pointer.
                [](CScriptedGame& a) {
                    auto area = Hud()->GetInventory()->FindChildAs<lk::gui::CWidget>(Id("bottom_rise"), true);
                    if (!area)
                        return false;
                    // Hidden, the panel shows a strip at the screen's bottom edge.
                    a.Move(a.WindowPoint(*area, {0.5f, 0.1f}));
                    return true;
                },
                [](CScriptedGame& a) {
                    game::CInventory* inventory = Hud()->GetInventory();
                    if (inventory->GetState() != game::CSlideWidget::kShown)
                        return false;
                    for (const lk::gui::WidgetPtr& widget : inventory->GetCells()->GetItems())
                    {
                        auto* cell = dynamic_cast<game::CInventoryCell*>(widget.get());
                        if (cell && cell->PeekItem().m_Object == Object("scene_a/key"))
                        {
                            a.Move(a.WindowPoint(*cell));
                            a.Click(a.WindowPoint(*cell));
                            return true;
                        }
                    }
                    return false;
                },
                ClickIn("scene_a", 150.0f, 200.0f,
                        [] { return Hud()->GetActiveObject()->GetSelected() == Object("scene_a/key"); }),
                Until([] {
                    return Showing("scene_a") && !Holds("scene_a/key") &&
                           Hud()->GetInventory()->GetState() != game::CSlideWidget::kShown;
                }),
            }};
}

// The cabinet in scene_b: its sliding board clicked home.
Milestone Puzzle()
{
    return {"puzzle",
            1500,
            {
                ClickIn("scene_a", 1250.0f, 400.0f),
                ClickObject("scene_b", "cabinet"),
                // The close-up zooms in before its board answers.
                Until([] { return Showing("mini_cabinet") && Cabinet() != nullptr; }),
                lk::test::SlideHome(&Cabinet),
                Until([] { return Showing("mini_cabinet") && CabinetOpen(); }),
            }};
}

Step Quit()
{
    return [](CScriptedGame& a) {
        a.Quit();
        return true;
    };
}

// Started again, Play goes on from the save: the cabinet's close-up, open.
Milestone Restart()
{
    return {"restart",
            600,
            {
                ClickOnMenu("play_button"),
                Until([] { return Showing("mini_cabinet") && CabinetOpen() && Holds("hog_room/medal"); }),
            }};
}

// The portal, shown now that the study is searched and the cabinet open, leads to the gallery: the butler's words
// clicked through, chapter two stored, the map button up.
Milestone ChapterTwo()
{
    return {"chapter 2",
            1800,
            {
                ClickIn("mini_cabinet", 560.0f, 20.0f),
                ClickObject("scene_b", "portal", [] { return !Hidden("scene_b/portal"); }),
                Until([] { return Game() && Game()->GetCurrentLevel()->GetId() == qe::LevelText("finale"); }),
                PlayStory("hall"),
                Until([] {
                    const auto* button =
                        dynamic_cast<lk::gui::CWidget*>(Game()->FindChild(Id("map_button"), false).get());
                    return ChapterSaved(2) && button && !button->IsHidden() && !button->IsDisabled() &&
                           Hidden("hall/lantern");
                }),
            }};
}

// The map opened by its button; the globe's room, off the way out, reached by its preview pressed twice; back.
Milestone MapTravel(CPlayThrough& story)
{
    return {"map", 600,
            Joined<Step>({{[](CScriptedGame& a) {
                               if (!Showing("hall"))
                                   return false;
                               a.Click(a.WindowPoint(
                                   *dynamic_cast<lk::gui::CWidget*>(Game()->FindChild(Id("map_button"), false).get())));
                               return true;
                           },
                           [](CScriptedGame& a) {
                               if (!Preview("gallery_globe"))
                                   return false;
                               a.Click(a.WindowPoint(*Preview("gallery_globe")));
                               return true;
                           },
                           story.Screenshot("map"),
                           [](CScriptedGame& a) {
                               if (!Preview("gallery_globe") || !Preview("gallery_globe")->IsPreviewShown())
                                   return false;
                               a.Click(a.WindowPoint(*Preview("gallery_globe")));
                               return true;
                           },
                           Until([] { return Showing("gallery_globe") && !Game()->GetModalWindow(); })},
                          BackToTheHall("gallery_globe")})};
}

// The clock set by dragging its hands, then the hydra: its skip button, once recharged, skips it.
Milestone ClockAndSkip()
{
    using lk::test::gallery::At;
    using lk::test::gallery::Sweep;
    using lk::test::gallery::Turn;
    const lk::misc::FloatVector pin{300.0f, 200.0f};
    const char* clock = "gallery_clock";
    return {
        "skip", 3600,
        Joined<Step>(
            {IntoTheRoom("to_clock", clock),
             {Until([clock] { return lk::test::gallery::ReadyPuzzle<game::CClock>(clock) != nullptr; }),
              Sweep(std::make_shared<Turn>(Turn{At(clock, "hour_hand"), pin, game::CClock::HourTarget(), 0.05f})),
              Sweep(std::make_shared<Turn>(Turn{At(clock, "minute_hand"), pin, game::CClock::MinuteTarget(), 0.05f})),
              Until([clock] { return Showing(clock) && lk::test::gallery::Puzzle<game::CClock>(clock) == nullptr; })},
             BackToTheHall(clock),
             IntoTheRoom("to_hydra", "gallery_hydra"),
             {[](CScriptedGame& a) {
                  game::CSkipButton* skip = Hud()->GetSkipButton();
                  if (!Showing("gallery_hydra") || !skip || skip->GetState() != game::CSkipButton::kReady ||
                      !skip->GetClickArea())
                      return false;
                  a.Click(a.WindowPoint(*skip->GetClickArea()));
                  return true;
              },
              Until([] {
                  return Showing("gallery_hydra") &&
                         lk::test::gallery::Puzzle<game::CHydra>("gallery_hydra") == nullptr;
              })},
             BackToTheHall("gallery_hydra")})};
}

// The rooms on the way out done, the lantern burns: taken, it asks for a rating, closed.
Milestone Rate()
{
    return {"rate",
            300,
            {
                ClickObject("hall", "lantern", [] { return !Hidden("hall/lantern"); }),
                lk::test::AnswerRatePrompt("close_button"),
            }};
}

Milestone Outro(CPlayThrough& story)
{
    return {"cs_outro", 600,
            Joined<Step>({WatchCutScene(story, "cs_outro_video", "cs_outro_subtitles", "line_3",
                                        u"Morning comes to the keep. The lantern has done its work.", nullptr),
                          {SkipShownCutScene("cs_outro_video")}})};
}

// The credits over the main menu; the player has finished the game.
Milestone Credits(CPlayThrough& story)
{
    return {"credits",
            300,
            {
                [](CScriptedGame& a) {
                    return Menu(a) && Menu(a)->GetModalWindow() &&
                           Menu(a)->GetModalWindow()->GetId() == Id("credits_window") &&
                           lk::test::Standing(Menu(a)->GetModalWindow().get());
                },
                story.Screenshot("credits"),
                [](CScriptedGame& a) {
                    EXPECT_TRUE(Players().GetCurrentProfile()->GetOptions().m_FinishMain);
                    a.Click(a.WindowPoint(*Menu(a)->GetModalWindow()));
                    return true;
                },
                [](CScriptedGame& a) { return Menu(a) && !Menu(a)->GetModalWindow(); },
            }};
}

// New game for a new player: made in place of the finished one, its difficulty, the intro, chapter one.
std::vector<Milestone> NewGame(CPlayThrough& story)
{
    Milestone game = Difficulty();
    game.m_Name = "new game";
    game.m_Steps.push_back([](CScriptedGame&) {
        for (const auto& profile : Players().GetProfiles())
            EXPECT_NE(std::u16string(profile->GetName().c_str()), u"Keeper") << "the new player replaces the first";
        EXPECT_FALSE(Players().GetCurrentProfile()->GetOptions().m_FinishMain);
        return true;
    });
    return {NewPlayer("new player", "Second", u"Keeper"), game, Intro(story, nullptr), ChapterOne()};
}

// The story's first start, to the quit after the cabinet's puzzle.
std::vector<Milestone> FirstSitting(CPlayThrough& story)
{
    return Joined<Milestone>({ToTheMenu(story, "menu"),
                              {NewPlayer("profile", "Keeper"), Difficulty(), Intro(story, "cs_intro"), ChapterOne(),
                               Search(story), Door(), Puzzle()}});
}

// Started again: on from the save to the credits.
std::vector<Milestone> SecondSitting(CPlayThrough& story)
{
    return Joined<Milestone>(
        {ToTheMenu(story, nullptr),
         {Restart(), ChapterTwo(), MapTravel(story), ClockAndSkip(), Rate(), Outro(story), Credits(story)}});
}

const std::vector<std::string> kMilestones = {
    "splash", "menu", "profile", "difficulty", "cs_intro", "chapter 1", "search", "door",     "puzzle",
    "splash", "menu", "restart", "chapter 2",  "map",      "skip",      "rate",   "cs_outro", "credits",
};

class SampleStory : public lk::test::GameProgramTest
{
protected:
    void SetUp() override
    {
        GameProgramTest::SetUp();
        game::SetMinigameSeed(kSeed);
    }
    void TearDown() override
    {
        game::SetMinigameSeed(std::nullopt);
        GameProgramTest::TearDown();
    }
    // Plays in the folder: the whole story, then New game as far as chapter one.
    void PlayWhole(const fs::path& folder, const std::string& artifacts)
    {
        fs::current_path(folder);
        Reset();
        {
            CPlayThrough story(fs::path(LK_ARTIFACTS_DIR) / artifacts);
            const std::vector<Milestone> first = FirstSitting(story);
            const std::vector<Milestone> second = SecondSitting(story);
            bool played = story.Play(Joined<Milestone>({first, {{"quit", 60, {Quit()}}}}));
            played = played && story.Play(Joined<Milestone>({second, {{"quit", 60, {Quit()}}}}));
            played =
                played &&
                story.Play(Joined<Milestone>({ToTheMenu(story, nullptr), NewGame(story), {{"quit", 60, {Quit()}}}}));
            // The game's own log beside the checkpoints, kept as the run left it.
            std::ofstream(story.Artifacts() / "game.log") << LogText();
            ASSERT_TRUE(played) << story.Failure() << " (artefacts in " << story.Artifacts().string() << ")";
            std::vector<std::string> expected = kMilestones;
            std::vector<std::string> reached;
            for (const std::string& name : story.Reached())
                if (name != "quit")
                    reached.push_back(name);
            expected.insert(expected.end(), {"splash", "menu", "new player", "new game", "cs_intro", "chapter 1"});
            EXPECT_EQ(reached, expected);
            EXPECT_EQ(story.Screenshots(), 5);
        }
    }
};
} // namespace

TEST_F(SampleStory, PlaysFromTheSplashToTheCredits)
{
    PlayWhole(LK_GAME_DIR, "play-through");
}

TEST_F(SampleStory, PlaysTheSameStoryPacked)
{
    lk::fs::CGamePackManager::DestroyInstance();
    ASSERT_NO_FATAL_FAILURE(lk::test::LayOutPackedGame(m_Dir.Path(), m_Dir / "packed-game"));
    PlayWhole(m_Dir / "packed-game", "play-through-packed");
    lk::fs::CGamePackManager::DestroyInstance();
}

namespace
{
// A fault planted in one file of the game folder: the text replaced, and the milestone the play-through must stop
// at.
struct Fault
{
    const char* m_Name;
    const char* m_File;
    const char* m_From;
    const char* m_To;
    const char* m_Milestone;
};

// A failing case names its fault.
[[maybe_unused]] void PrintTo(const Fault& fault, std::ostream* out)
{
    *out << fault.m_Name;
}

class PlantedFault : public SampleStory, public ::testing::WithParamInterface<Fault>
{
protected:
    // The built game folder again, each file a link to the built one but the faulty file, a copy with the fault.
    static void PlantInto(const fs::path& folder, const Fault& fault)
    {
        const fs::path built(LK_GAME_DIR);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(built))
        {
            const fs::path to = folder / fs::relative(entry.path(), built);
            if (entry.is_directory())
                fs::create_directories(to);
            else
                fs::create_symlink(entry.path(), to);
        }
        const fs::path file = folder / fault.m_File;
        std::string text = lk::test::ReadWholeFile(fs::read_symlink(file).string());
        const size_t at = text.find(fault.m_From);
        ASSERT_NE(at, std::string::npos) << fault.m_File << " lacks " << fault.m_From;
        text.replace(at, std::string(fault.m_From).size(), fault.m_To);
        fs::remove(file);
        std::ofstream(file, std::ios::binary) << text;
    }
};

const Fault kFaults[] = {
    {"MissingRoomExit", "levels/demo/scene_b.xml",
     R"(<scene_block guid="4e1" id="go_hog" object="exit_hog" scene="hog_room"/>)", "", "search"},
    {"PuzzleNeverCompletes", "levels/demo/mini_cabinet.xml", R"(minigame="sliding_puzzle")",
     R"(minigame="missing_puzzle")", "puzzle"},
    {"UnsavedChapter", "levels/demo/scene_a.xml", R"(<to_chapter chapter="1"/>)", "", "chapter 1"},
};
} // namespace

TEST_P(PlantedFault, StopsThePlayThroughAtItsMilestone)
{
    const Fault& fault = GetParam();
    const fs::path folder = m_Dir / "faulty-game";
    ASSERT_NO_FATAL_FAILURE(PlantInto(folder, fault));
    fs::current_path(folder);
    Reset();
    CPlayThrough story(fs::path(LK_ARTIFACTS_DIR) / (std::string("planted-") + fault.m_Name));
    EXPECT_FALSE(story.Play(FirstSitting(story)));
    EXPECT_EQ(story.Failure().find(std::string("the play-through failed at milestone '") + fault.m_Milestone + "'"), 0u)
        << story.Failure();
}

INSTANTIATE_TEST_SUITE_P(Faults, PlantedFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& fault) { return std::string(fault.param.m_Name); });
