/*
 * Holds the process-wide pointers through which lower code reaches the application, the window,
 * the sound player and the window maker. All start null, and a setter simply replaces the previous
 * value. Nothing here owns the registered objects, so their owner must set null before destroying
 * one, or the getters would keep returning a dead pointer.
 */
#include "game/base/game_interfaces.h"

#include "core/diag/log.h"

namespace game
{
namespace
{
IGameApplication* g_Application = nullptr;
IGameWindow* g_Window = nullptr;
GameWindowMaker g_WindowMaker = nullptr;
GameSoundPlayer g_SoundPlayer = nullptr;
} // namespace

IGameApplication* GetGameApplicationInterface()
{
    return g_Application;
}

void SetGameApplicationInterface(IGameApplication* app)
{
    g_Application = app;
}

IGameWindow* GetGameWindowInterface()
{
    return g_Window;
}

void SetGameWindowInterface(IGameWindow* window)
{
    g_Window = window;
}

void SetGameSoundPlayer(GameSoundPlayer player)
{
    g_SoundPlayer = player;
}

uint32_t PlayGameSound(const lk::String<char, 88>& id)
{
    return g_SoundPlayer != nullptr ? g_SoundPlayer(id) : 0;
}

void SetGameWindowMaker(GameWindowMaker maker)
{
    g_WindowMaker = maker;
}

lk::gui::WindowPtr MakeGameWindow()
{
    if (g_WindowMaker == nullptr)
    {
        LK_LOG("game", 2, "no game window can be made: the game has not registered its maker");
        return nullptr;
    }
    return lk::gui::WindowPtr(g_WindowMaker());
}
} // namespace game
