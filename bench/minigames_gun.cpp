// The sample's gun room in the laid-out game folder, on the offscreen OpenGL device at 1366 x 768, main-thread CPU
// microseconds per frame in one run, interleaved in rounds: the finale's "gallery_gun" open over its hall through the
// quest view, updated and drawn, with the gun attached (3 rings, 24 studs and 24 glows turning without end, one
// rotate action each, its hub clicked now and then to light ring 1), beside the same room held by a plain minigame,
// where nothing turns.
//
// Goal: a frame with the gun at most 1.3x one of the still room.
#include <cstdio>

#include "core/settings/settings.h"
#include "cpu_time.h"
#include "demo_level_bench.h"
#include "game/minigames/gun.h"
#include "game_frames.h"
#include "gui/registration.h"
#include "minigame_rooms.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace
{
constexpr int kRounds = 10;
constexpr int kFramesPerRound = 200;

using Room = lk::bench::MinigameRoom;

bool Open(Room& room, const lk::core::CSettings& settings, bool real)
{
    if (real)
        game::RegisterGunMinigame();
    else
        qe::scripts::GetMinigameFactory()->Register(qe::LevelText("gun"), &game::CMinigame::CreateEmpty);
    if (!lk::bench::OpenRoom(room, settings, "finale", "hall", "gallery_gun"))
        return false;
    for (const game::MinigamePtr& minigame : room.m_View->GetMinigames())
    {
        const auto* gun = dynamic_cast<const game::CGun*>(minigame.get());
        if (minigame->GetScene() != nullptr && (!real || (gun != nullptr && gun->IsPlayable())))
            return true;
    }
    return false;
}

// Every 50th frame a click on the hub.
double UsPerFrame(lk::graphics::CRenderer& renderer, Room& room, int first)
{
    game::SetGameWindowInterface(&room.m_Window);
    const qe::CSceneObject* hub = room.m_View->GetLevel()->FindObjectByPath("gallery_gun/hub");
    if (hub == nullptr)
        return -1.0;
    const lk::misc::FloatVector at = room.m_View->SceneToScreenF(hub->GetPosition());
    const lk::misc::IntVector point{static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
    return lk::bench::DrawnFramesUs(renderer, first, kFramesPerRound, [&](int frame) {
        room.m_View->UpdateTree();
        room.m_View->RenderTree(renderer);
        if (frame % 50 == 0)
        {
            static_cast<void>(room.m_View->OnMouseDown(point, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
            static_cast<void>(room.m_View->OnMouseUp(point, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
        }
    });
}

int Run(lk::graphics::CRenderer& renderer)
{
    // The gun's template comes from the GUI asset of the room's package.
    lk::gui::RegisterGui();
    lk::bench::RegisterQuestViewTypes();
    lk::core::CSettings settings;
    if (!settings.LoadXmlString(lk::bench::QuestViewXml().c_str()))
        return 1;
    Room turning;
    Room still;
    if (!Open(turning, settings, true) || !Open(still, settings, false))
    {
        std::fprintf(stderr, "bench_minigames_gun: the finale's gun room does not open\n");
        return 1;
    }
    static_cast<void>(UsPerFrame(renderer, turning, 0));
    static_cast<void>(UsPerFrame(renderer, still, 0));
    double turningUs = 0.0;
    double stillUs = 0.0;
    lk::bench::InterleavedRounds(
        kRounds, [&](int round) { return UsPerFrame(renderer, turning, round * kFramesPerRound); },
        [&](int round) { return UsPerFrame(renderer, still, round * kFramesPerRound); }, turningUs, stillUs);
    turningUs /= kRounds * kFramesPerRound;
    stillUs /= kRounds * kFramesPerRound;
    const double ratio = turningUs / stillUs;
    std::printf("gallery_gun with the gun turning     %9.1f us per frame\n", turningUs);
    std::printf("gallery_gun held still               %9.1f us per frame\n", stillUs);
    std::printf("frame: turning / still               %9.2fx (goal at most 1.3x): %s\n", ratio,
                ratio <= 1.3 ? "met" : "MISSED");
    game::SetGameWindowInterface(nullptr);
    turning.m_View.reset();
    still.m_View.reset();
    lk::gui::UnregisterGui();
    return 0;
}
} // namespace

int main()
{
    return lk::bench::RunOnGameFolder("bench_minigames_gun", lk::bench::kRoomWidth, lk::bench::kRoomHeight, Run);
}
