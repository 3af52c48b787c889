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

struct MinigameRoom
{
    CBenchGameWindow m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
};

// A new quest view from the template over the room's window, which becomes the game's window.
inline bool MakeView(MinigameRoom& room, const lk::core::CSettings& viewTemplate, int width, int height)
{
    room.m_View = new game::CQuestView();
    if (!room.m_View->LoadFromTemplate(viewTemplate.GetFirstGroup(), nullptr))
        return false;
    room.m_View->SetSize(static_cast<float>(width), static_cast<float>(height));
    room.m_View->SetGameWindow(&room.m_Window);
    room.m_Window.m_View = room.m_View.get();
    // Before the level: its minigames reach the view through the game window they find.
    game::SetGameWindowInterface(&room.m_Window);
    return true;
}

// The view made from the template, the sample's level loaded and set, its scene opened and then the miniscene over it.
inline bool OpenRoom(MinigameRoom& room, const lk::core::CSettings& viewTemplate, const char* levelId,
                     const char* scene, const char* miniscene)
{
    if (!MakeView(room, viewTemplate, kRoomWidth, kRoomHeight))
        return false;
    std::unique_ptr<qe::CLevel> level = LoadSampleLevel(levelId);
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
