#pragma once
// What the minigame benchmarks share: a quest view of the game window's states at 1366 x 768 over a never-busy game
// window, opened on a sample level's scene and one of its miniscenes.
#include <memory>
#include <string>

#include "core/settings/settings.h"
#include "demo_level_bench.h"
#include "game/base/game_interfaces.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/quest_view.h"
#include "game/widgets/layout.h"
#include "game/widgets/switch_widget.h"
#include "game_frames.h"
#include "qe/level.h"

namespace lk::bench
{
inline constexpr int kRoomWidth = 1366;
inline constexpr int kRoomHeight = 768;

// The widget types the quest view's template uses.
inline void RegisterQuestViewTypes()
{
    game::RegisterLayoutWidgetType();
    game::RegisterSwitchWidgetType();
    game::RegisterMinisceneWidgetType();
}

// The view made from the template, the sample's level loaded and set, its scene opened and then the miniscene over it.
inline bool OpenRoom(MinigameRoom& room, const lk::core::CSettings& viewTemplate, const char* levelId,
                     const char* scene, const char* miniscene)
{
    if (!MakeView(room, viewTemplate, kRoomWidth, kRoomHeight))
        return false;
    std::unique_ptr<qe::CLevel> level = LoadStartedLevel(levelId);
    if (!level)
        return false;
    room.m_View->SetLevel(std::move(level));
    room.m_View->OpenSceneByName(qe::LevelText(scene), true);
    room.m_View->OpenSceneByName(qe::LevelText(miniscene), true);
    return true;
}

// Both paths in interleaved rounds, each total divided by count; prints both per-unit figures and their ratio
// against the goal, and answers the ratio.
template <class First, class Second>
double ComparePaths(int rounds, int count, const First& first, const Second& second, const char* firstLabel,
                    const char* secondLabel, const char* unit, const char* ratioLabel, double goal)
{
    double firstUs = 0.0;
    double secondUs = 0.0;
    InterleavedRounds(rounds, first, second, firstUs, secondUs);
    return ReportRatio(firstLabel, firstUs / count, secondLabel, secondUs / count, ratioLabel, unit, goal);
}
} // namespace lk::bench
