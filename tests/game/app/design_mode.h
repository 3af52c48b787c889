#pragma once
// The game's layouts (and the showcase's pages) are laid out at the render size of 16:9 (1920 x 1080), and the
// offscreen driver's desktop is 4:3, which would start the game in a 4:3 mode. Tests that look at the screen switch
// to the design mode, as the game starts on a 16:9 desktop. App is the game's application or one derived from it.
#include "game/app/game_application.h"

namespace lk::test
{
template <class App> class CDesignMode : public App
{
public:
    [[nodiscard]] bool Init() override
    {
        if (!App::Init())
            return false;
        game::CDisplayModes& modes = App::GetDisplayModes();
        static_cast<void>(modes.SelectOrAdd(modes.GetDesignSize()));
        return true;
    }
};
} // namespace lk::test
