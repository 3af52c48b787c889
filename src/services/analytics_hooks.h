#pragma once
// The game's reports to the analytics tool of the service registry: level starts and completions, the more-games
// event, and the rating dialog's buttons and its closing. Each handler asks the registry for the tool at its event;
// the tool of this platform does nothing with what it hears.
namespace game
{
// Subscribes the hooks in this order: ("level", "started") and ("level", "completed"), each reported with the last
// character of the level's id (a level id that ends in a number gives its last digit; empty for an empty id),
// ("more_games", "shown"), "pressed" of "rate_button", "closed" of "rate_dialog" (reported only when the rating tool
// did not handle the prompt) and "pressed" of "support_button". Made again by a second call, never twice.
void RegisterAnalyticsHooks();
void UnregisterAnalyticsHooks();
} // namespace game
