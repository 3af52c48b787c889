#pragma once
// The front end played by SDL events: the main menu, its profiles window and the name editor, each clicked once it
// stands.
#include <SDL.h>

#include <string>

#include "game/frontend/edit_profile_window.h"
#include "game/frontend/main_menu_window.h"
#include "game/frontend/profiles_window.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/profile/profile_widget.h"
#include "game/widgets/list_box_widget.h"
#include "gui/widgets/label_widget.h"
#include "main/game_play.h"

namespace lk::test::front_end
{
using Step = CScriptedGame::Step;

inline game::CMainMenuWindow* Menu(const CScriptedGame& app)
{
    return lk::test::MainAs<game::CMainMenuWindow>(app);
}

inline game::CProfilesWindow* Profiles(const CScriptedGame& app)
{
    return lk::test::StandingModal<game::CProfilesWindow>(Menu(app));
}

inline game::CProfileWidget* LineOf(const game::CProfilesWindow& window, const std::u16string& name)
{
    for (const lk::gui::WidgetPtr& item : window.GetList()->GetItems())
    {
        auto* line = dynamic_cast<game::CProfileWidget*>(item.get());
        if (line && std::u16string(line->GetProfile()->GetName().c_str()) == name)
            return line;
    }
    return nullptr;
}

inline std::u16string CurrentName()
{
    const game::CProfileManager::ProfilePtr current = game::CProfileManager::GetInstance().GetCurrentProfile();
    return current ? current->GetName().c_str() : u"";
}

inline std::u16string Welcome(const CScriptedGame& app)
{
    return Menu(app) && Menu(app)->GetWelcomeLabel() ? Menu(app)->GetWelcomeLabel()->GetText() : u"";
}

// Over the menu standing with nothing on it, a click on its button.
inline Step ClickOnMenu(const char* id)
{
    return [id](CScriptedGame& a) {
        if (!lk::test::Standing(Menu(a)) || Menu(a)->GetModalWindow())
            return false;
        ClickChild(a, *Menu(a), id);
        return true;
    };
}

// Over the profiles window standing with nothing on it, a click on its button.
inline Step ClickOnProfiles(const char* id)
{
    return [id](CScriptedGame& a) {
        game::CProfilesWindow* window = Profiles(a);
        if (!window || window->GetModalWindow())
            return false;
        ClickChild(a, *window, id);
        return true;
    };
}

// Once the line of the name stands in the profiles window, a click on it.
inline Step ClickLine(const char16_t* name)
{
    return [name](CScriptedGame& a) {
        game::CProfilesWindow* window = Profiles(a);
        game::CProfileWidget* line = window && !window->GetModalWindow() ? LineOf(*window, name) : nullptr;
        if (!line)
            return false;
        a.Click(a.WindowPoint(*line));
        return true;
    };
}

// The name typed over the editor's first text, then Enter.
inline Step TypeName(const char* name)
{
    return [name](CScriptedGame& a) {
        game::CEditProfileWindow* editor = lk::test::StandingModal<game::CEditProfileWindow>(Profiles(a));
        if (!editor)
            return false;
        a.Text(name);
        a.Key(SDLK_RETURN);
        return true;
    };
}
} // namespace lk::test::front_end
