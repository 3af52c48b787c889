#pragma once
// What the game program's play tests and the benchmarks that play the game share: whether the game window shows a
// scene and whether a window stands, the player with a started game, and one frame each of pressing the intro's
// splash away and of getting past a cut-scene and the story after it. The click is the caller's.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>

#include "core/misc/fixed_string.h"
#include "game/app/game_window.h"
#include "game/frontend/cut_scene.h"
#include "game/frontend/intro_window.h"
#include "game/hud/dialogue_widget.h"
#include "game/profile/profile_manager.h"
#include "game/scene/quest_view.h"
#include "game/widgets/gui_effects.h"
#include "gui/base_widget.h"
#include "qe/scene.h"

namespace lk::test
{
using WidgetClick = std::function<void(const lk::gui::CWidget&)>;

// The running game window shows the scene as its current scene, with no scene change, close-up effect or blocking
// action under way.
inline bool ShowingScene(const char* scene)
{
    game::CGameWindow* game = game::CGameWindow::GetInstance();
    if (!game || game->IsBusy() || !game->GetQuestView() || game->GetQuestView()->IsInputLocked() ||
        game->GetQuestView()->IsMinisceneAnimating())
        return false;
    const qe::CScene* current = game->GetQuestView()->GetCurrentScene();
    return current && current->GetId() == qe::LevelText(scene);
}

// Shown and no longer growing in: enabled, and each of its effects finished or standing at its end.
inline bool Standing(const lk::gui::CBaseWidget* window)
{
    if (!window || window->IsDisabled())
        return false;
    return std::all_of(window->GetEffects().begin(), window->GetEffects().end(), [](const lk::gui::EffectPtr& effect) {
        const auto* gui = dynamic_cast<const game::CBaseGUIEffect*>(effect.get());
        return effect->IsFinished() || (gui && gui->IsDone());
    });
}

// The current player as one with a started game: Play goes straight into it. The difficulty choice on the way
// has tests of its own; here it would only spend the script's frames.
inline void StartedGame()
{
    game::CProfileManager& profiles = game::CProfileManager::GetInstance();
    if (profiles.GetCurrentProfile() && profiles.GetDifficulty() == 0)
        profiles.SetDifficulty(1);
}

// One frame of pressing the intro's pictures away one by one, each press once the one before has been taken, so
// that no press is left over for the main menu; true once the splash is over.
inline bool SkipSplashFrame(lk::gui::CBaseWidget* main, std::optional<size_t>& pressedAt, const WidgetClick& click)
{
    auto* intro = dynamic_cast<game::CIntroWindow*>(main);
    if (!intro)
        return pressedAt.has_value();
    const game::CBranch* branch = intro->GetBranch();
    if (!branch || branch->IsDone())
        return true;
    const size_t left = branch->GetSlides().size();
    if (pressedAt != left)
    {
        pressedAt = left;
        click(*intro);
    }
    return false;
}

// While the story after the intro cut-scene plays: a line of the dialogue shown is clicked away every few frames,
// and the chapter title fades in and out by itself.
inline bool PlayingStory(game::CGameWindow& game, int& frames, const WidgetClick& click)
{
    const auto dialogue = game.FindChildAs<game::CDialogueWidget>(lk::String<char, 88>("dialogue"), true);
    if (dialogue && !dialogue->IsHidden())
    {
        if (!dialogue->IsDisabled() && ++frames % 10 == 0)
            click(*dialogue);
        return true;
    }
    return game.FindChild(lk::String<char, 88>("chapter_title"), false) != nullptr;
}

// A cut-scene's skip button pressed once it shows; the dialogue after it clicked through and its chapter title
// waited for. Done once no cut-scene is shown and, for a few frames, the level's scripts are idle (a restored game
// plays none) or another window is shown (the cut-scene then waits behind it).
class CCutSceneSkipper
{
public:
    // One frame; `watched` tells whether the frame went to a cut-scene or the story.
    bool Frame(game::CGameWindow& game, const WidgetClick& click, bool& watched)
    {
        watched = false;
        const lk::gui::WindowPtr modal = game.GetModalWindow();
        auto* cutScene = dynamic_cast<game::CCutScene*>(modal.get());
        if (!cutScene && !modal && PlayingStory(game, m_Frames, click))
        {
            m_Idle = 0;
            watched = true;
            return false;
        }
        if (!cutScene)
        {
            m_Idle = game.IsBusy() && !modal ? 0 : m_Idle + 1;
            return m_Idle > 3;
        }
        m_Idle = 0;
        watched = true;
        const lk::gui::WidgetPtr skip = cutScene->FindChild(lk::String<char, 88>("skip_button"), true);
        auto* button = dynamic_cast<lk::gui::CWidget*>(skip.get());
        if (!m_Pressed && button && !button->IsHidden() && !button->IsDisabled() && Standing(cutScene))
        {
            m_Pressed = true;
            click(*button);
        }
        return false;
    }

private:
    bool m_Pressed = false;
    int m_Idle = 0;
    int m_Frames = 0;
};
} // namespace lk::test
