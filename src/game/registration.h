#pragma once
// The game framework's start-up registrations: its widget types. Called by the game application after the engine
// registered its own, so that a game type of the same name takes the engine's place.
namespace game
{
void RegisterGame();
void UnregisterGame();
} // namespace game
