#pragma once
// The named events of the front end and its service hooks: the rating prompt ("rate": the player answered it;
// "rate" / "shown": it is to be shown), the more-games button pressed (with the button's id) and the story's
// chapters (with a chapter number).
#include <string>

#include "game/base/events.h"

namespace game
{
inline constexpr EventPath<> kRatePath{"rate"};
inline constexpr EventPath<> kRateShownPath{"rate", "shown"};

inline constexpr EventPath<const std::string&> kMoreGamesShownPath{"more_games", "shown"};

inline constexpr EventPath<unsigned int> kChapterChangedPath{"chapter", "changed"};
inline constexpr EventPath<unsigned int> kChapterStartedPath{"chapter", "started"};
inline constexpr EventPath<unsigned int> kChapterCompletedPath{"chapter", "completed"};
} // namespace game
