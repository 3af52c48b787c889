#pragma once
// The game's start-up registrations: its widget types, commands, minigames and save-file kinds, and the set-ups that
// wait for the first window shown. Called by the game application after the engine registered its own, so that a
// game type of the same name takes the engine's place.
namespace game
{
void RegisterGame();
void UnregisterGame();
} // namespace game
