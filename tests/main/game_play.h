#pragma once
// What the game program's tests share: the entry's preparations, the game application scripted as a player plays
// it, the steps from the intro through the main menu into a game window that shows its level, and the window point
// of a scene point.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/file_manager.h"
#include "core/misc/text.h"
#include "game/app/game_application.h"
#include "game/app/game_folder_fixture.h"
#include "game/app/game_window.h"
#include "game/app/scripted_app.h"
#include "game/base/strings_proxy.h"
#include "game/frontend/cut_scene.h"
#include "game/frontend/intro_window.h"
#include "game/frontend/main_menu_window.h"
#include "game/hud/dialogue_widget.h"
#include "game/profile/profile_manager.h"
#include "game/scene/quest_view.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/switch_widget.h"
#include "play_steps.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/block_base.h"
#include "qe/scripts/scene_script.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "services/registration.h"

namespace lk::test
{
using CScriptedGame = CScriptedApp<game::CGameApplication>;

// What the program's entry makes before its application: the resource manager and the strings factory with the
// game's own strings.
inline void PrepareAsTheEntry()
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    if (std::unique_ptr<game::CStringsProxy> proxy = game::CreateStringsProxy())
        lk::res::CStringsFactory::GetInstance()->SetExternalSource(std::move(proxy));
}

// The game program's tests run in the sample's game folder with the platform's services registered, as the entry
// registers them.
class GameProgramTest : public GameFolderTest
{
protected:
    void SetUp() override
    {
        GameFolderTest::SetUp();
        services::RegisterServices();
    }
    void TearDown() override
    {
        services::UnregisterServices();
        lk::res::CResourceManager::DestroyInstance();
        GameFolderTest::TearDown();
    }
};

// In the sample's folder as the working folder, as the game starts: the language's own strings (the damaged save's
// notice, the quit question) come before the packages'.
class SampleGameTest : public GameProgramTest
{
protected:
    void SetUp() override
    {
        GameProgramTest::SetUp();
        lk::fs::CFileManager* files = lk::fs::GetFileManager();
        m_Previous = files->GetWorkingFolder();
        ASSERT_TRUE(files->SetWorkingFolder(lk::fs::CPath::FromNarrow(LK_SOURCE_DIR "/data/sample")));
    }
    void TearDown() override
    {
        static_cast<void>(lk::fs::GetFileManager()->SetWorkingFolder(m_Previous));
        GameProgramTest::TearDown();
    }
    lk::fs::CPath m_Previous;
};

template <class T> T* MainAs(const CScriptedGame& app)
{
    return dynamic_cast<T*>(app.GetMainWindow().get());
}

// The window point of a point of the quest view's current scene.
inline SDL_Point ScenePoint(const CScriptedGame& app, game::CQuestView& view, float x, float y)
{
    const lk::misc::FloatVector local = view.SceneToScreenF({x, y});
    return app.WindowPoint(view, {local.x / view.GetSize().x, local.y / view.GetSize().y});
}

// The application's click at a widget's centre.
inline WidgetClick ClickOf(CScriptedGame& a)
{
    return [&a](const lk::gui::CWidget& widget) { a.Click(a.WindowPoint(widget)); };
}

// A click at the centre of the window's child of that id.
inline void ClickChild(CScriptedGame& app, const lk::gui::CBaseWidget& window, const char* id)
{
    auto child = window.FindChildAs<lk::gui::CWidget>(lk::String<char, 88>(id), true);
    ASSERT_NE(child, nullptr) << id;
    app.Click(app.WindowPoint(*child));
}

// The owner's modal window of the class once it stands (shown, its show effect over); null before.
template <class W> W* StandingModal(const lk::gui::CBaseWindow* owner)
{
    W* window = owner ? dynamic_cast<W*>(owner->GetModalWindow().get()) : nullptr;
    return window && !window->IsClosing() && !window->IsClosed() && Standing(window) ? window : nullptr;
}

// Presses the intro's pictures away one by one; done once the splash is over (the next step waits for the menu).
inline CScriptedGame::Step SkipSplash()
{
    return [pressedAt = std::optional<size_t>()](CScriptedGame& a) mutable {
        return SkipSplashFrame(a.GetMainWindow().get(), pressedAt, ClickOf(a));
    };
}

inline bool PlayingStory(CScriptedGame& a, game::CGameWindow& game, int& frames)
{
    return PlayingStory(game, frames, ClickOf(a));
}

// A new game opens with the intro cut-scene: it and the story after it are got past. The frames the cut-scene and
// the story are shown do not count against the script's limit.
inline CScriptedGame::Step SkipCutScene()
{
    return [skipper = CCutSceneSkipper()](CScriptedGame& a) mutable {
        game::CGameWindow* game = MainAs<game::CGameWindow>(a);
        if (!game)
            return false;
        bool watched = false;
        const bool done = skipper.Frame(*game, ClickOf(a), watched);
        if (watched)
            ++a.m_FrameLimit;
        return done;
    };
}

// The story's end asks for a rating: once "rate_dialog" stands over the game window, a click on its "rate_button"
// (or the button named).
inline CScriptedGame::Step AnswerRatePrompt(const char* button = "rate_button")
{
    return [button](CScriptedGame& a) {
        game::CGameWindow* game = MainAs<game::CGameWindow>(a);
        const lk::gui::WindowPtr modal = game ? game->GetModalWindow() : nullptr;
        if (!modal || modal->GetId() != lk::String<char, 88>("rate_dialog") || !Standing(modal.get()))
            return false;
        auto rate = modal->FindChildAs<lk::gui::CWidget>(lk::String<char, 88>(button), true);
        if (!rate)
            return false;
        a.Click(a.WindowPoint(*rate));
        return true;
    };
}

// The current player's chapter file, as it stands on disk.
inline std::string ChapterFile()
{
    game::CProfileManager& profiles = game::CProfileManager::GetInstance();
    std::u16string base;
    if (!profiles.SaveFilePath(profiles.GetCurrentProfile().get(), false, base))
        return "";
    return ReadWholeFile(lk::WideToUtf8(base) + ".chp");
}

// The blocks done at once, as if played (the finale's way out: "gallery_clock/clock_game",
// "gallery_hydra/hydra_game"); their followers run at the next update.
inline void CompleteBlocks(std::initializer_list<const char*> paths)
{
    const qe::CLevel* level = game::CGameWindow::GetInstance()->GetCurrentLevel();
    for (const char* path : paths)
    {
        const std::string text(path);
        const size_t slash = text.find('/');
        const qe::CScene* scene = level->FindScene(qe::LevelText(text.substr(0, slash).c_str()));
        ASSERT_TRUE(scene && scene->GetScript()) << path;
        bool found = false;
        for (const std::unique_ptr<qe::scripts::CBlockBase>& block : scene->GetScript()->GetBlocks())
            if (block->GetId() == qe::LevelText(text.substr(slash + 1).c_str()))
            {
                block->Complete(false);
                found = true;
            }
        EXPECT_TRUE(found) << path;
    }
}

// From a level in play straight to the finale's hall, its story played, and its way out done at once: the lantern
// burns, ready to be taken.
inline std::vector<CScriptedGame::Step> ToTheFinale()
{
    return {
        [](CScriptedGame&) {
            game::CGameWindow::GetInstance()->CompleteLevel();
            return true;
        },
        [](CScriptedGame&) {
            const game::CGameWindow* game = game::CGameWindow::GetInstance();
            return game && game->GetCurrentLevel()->GetId() == qe::LevelText("finale");
        },
        SkipCutScene(),
        [](CScriptedGame&) {
            CompleteBlocks({"gallery_clock/clock_game", "gallery_hydra/hydra_game"});
            return true;
        },
        [](CScriptedGame&) {
            const qe::CSceneObject* lantern =
                game::CGameWindow::GetInstance()->GetCurrentLevel()->FindObjectByPath("hall/lantern");
            return lantern && !lantern->HasFlag(qe::CSceneObject::kHidden) && ShowingScene("hall");
        },
    };
}

// The steps from the intro to a game window showing a scene that the quest view holds.
inline std::vector<CScriptedGame::Step> IntoPlay()
{
    return {
        SkipSplash(),
        [](CScriptedGame& a) {
            game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(a);
            auto play = menu ? menu->FindChildAs<lk::gui::CWidget>(lk::String<char, 88>("play_button"), true) : nullptr;
            // The menu grows in: its buttons answer once it stands.
            if (!play || menu->IsDisabled())
                return false;
            StartedGame();
            a.Click(a.WindowPoint(*play));
            return true;
        },
        [](CScriptedGame& a) {
            game::CGameWindow* game = MainAs<game::CGameWindow>(a);
            return game && game->GetQuestView() && game->GetCurrentLevel() && !game->IsDisabled() &&
                   game->GetQuestView()->GetLevel() == game->GetCurrentLevel();
        },
        SkipCutScene(),
    };
}
} // namespace lk::test
