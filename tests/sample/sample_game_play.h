#pragma once
// What the sample's play-throughs share: the steps from the intro through the main menu into a game window that
// shows its level, and the window point of a scene point.
#include <SDL.h>

#include <vector>

#include "game/app/game_window.h"
#include "game/frontend/intro_window.h"
#include "game/frontend/main_menu_window.h"
#include "game/scene/quest_view.h"
#include "sample_scripted_app.h"

namespace lk::test
{
template <class T> T* MainAs(const CScriptedApplication& app)
{
    return dynamic_cast<T*>(app.GetMainWindow().get());
}

// The window point of a point of the quest view's current scene.
inline SDL_Point ScenePoint(const CScriptedApplication& app, const game::CQuestView& view, float x, float y)
{
    const lk::misc::FloatVector local = view.SceneToScreenF({x, y});
    return app.WindowPoint(view, {local.x / view.GetSize().x, local.y / view.GetSize().y});
}

// The steps from the intro to a game window showing a scene that the quest view holds.
inline std::vector<CScriptedApplication::Step> IntoPlay()
{
    return {
        [](CScriptedApplication& a) {
            game::CIntroWindow* intro = MainAs<game::CIntroWindow>(a);
            if (intro)
                a.Click(a.WindowPoint(*intro));
            return intro != nullptr;
        },
        [](CScriptedApplication& a) {
            game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(a);
            auto play = menu ? menu->FindChildAs<lk::gui::CWidget>(lk::String<char, 88>("play_button"), true) : nullptr;
            // The menu grows in: its buttons answer once it stands.
            if (!play || menu->IsDisabled())
                return false;
            a.Click(a.WindowPoint(*play));
            return true;
        },
        [](CScriptedApplication& a) {
            game::CGameWindow* game = MainAs<game::CGameWindow>(a);
            return game && game->GetQuestView() && game->GetCurrentLevel() && !game->IsDisabled() &&
                   game->GetQuestView()->GetLevel() == game->GetCurrentLevel();
        },
    };
}

} // namespace lk::test
