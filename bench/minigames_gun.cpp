// The sample's gun room in the laid-out game folder, on the offscreen OpenGL device at 1366 x 768, main-thread CPU
// microseconds per frame in one run, interleaved in rounds: the finale's "gallery_gun" open over its hall through the
// quest view, updated and drawn, with the gun attached (3 rings, 24 studs and 24 glows turning without end, one
// rotate action each, its hub clicked now and then to light ring 1), beside the same room still: the same gun with
// its puzzle and widgets in place and its turns stopped. The room held by a plain minigame (no puzzle widgets at all)
// is printed too, for comparison.
//
// Goal: a frame with the gun turning at most 1.3x one of the still room.
#include <cstdio>

#include "core/settings/settings.h"
#include "cpu_time.h"
#include "demo_level_bench.h"
#include "game/minigames/gun.h"
#include "game_frames.h"
#include "gui/registration.h"
#include "minigame_rooms.h"
#include "qe/group_object.h"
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

game::CGun* FindGun(const Room& room)
{
    for (const game::MinigamePtr& minigame : room.m_View->GetMinigames())
    {
        if (auto* gun = dynamic_cast<game::CGun*>(minigame.get()); gun != nullptr && gun->IsPlayable())
            return gun;
    }
    return nullptr;
}

// Every room's "started" reaches every gun of the name, which adds a second set of turns to a gun already turning:
// once all rooms are open, each gun's turns are dropped, and the turning one is started again, one turn an object.
bool Settle(Room& room, bool turn)
{
    game::CGun* gun = FindGun(room);
    if (gun == nullptr)
        return false;
    qe::actions::CActionList& actions = gun->GetActions();
    // Added turns wait in the pending list until an update takes them in.
    for (int frame = 0; frame < 10 && actions.GetPendingCount() != 0; ++frame)
        room.m_View->UpdateTree();
    actions.StopAll();
    if (turn)
        gun->OnStarted();
    room.m_View->UpdateTree();
    const size_t turns = gun->GetRings()->GetChildCount() + gun->GetButtons().size() * 2;
    return actions.GetActiveCount() == (turn ? turns : 0) && actions.GetPendingCount() == 0;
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
    Room plain;
    if (!Open(turning, settings, true) || !Open(still, settings, true) ||
        !Open(plain, settings, false) || !Settle(turning, true) || !Settle(still, false))
    {
        std::fprintf(stderr, "bench_minigames_gun: the finale's gun room does not open\n");
        return 1;
    }
    // The reference holds only while its rings stand still and the others turn.
    const auto ringAngle = [](const Room& room) {
        return FindGun(room)->GetRings()->FindObject(qe::LevelText("1"))->GetAngle();
    };
    const float stillBefore = ringAngle(still);
    const float turningBefore = ringAngle(turning);
    for (Room* room : {&turning, &still, &plain})
        static_cast<void>(UsPerFrame(renderer, *room, 0));
    double turningUs = 0.0;
    double stillUs = 0.0;
    double plainUs = 0.0;
    // Rounds of the three in turn, each starting the round in a different place.
    Room* rooms[3] = {&turning, &still, &plain};
    double* sums[3] = {&turningUs, &stillUs, &plainUs};
    for (int round = 0; round < kRounds; ++round)
    {
        for (int i = 0; i < 3; ++i)
        {
            const int at = (round + i) % 3;
            *sums[at] += UsPerFrame(renderer, *rooms[at], round * kFramesPerRound);
        }
    }
    if (ringAngle(still) != stillBefore || ringAngle(turning) == turningBefore)
    {
        std::fprintf(stderr, "bench_minigames_gun: the stopped gun turned, or the turning one did not (%g, %g)\n",
                     static_cast<double>(ringAngle(still)), static_cast<double>(ringAngle(turning)));
        return 1;
    }
    turningUs /= kRounds * kFramesPerRound;
    stillUs /= kRounds * kFramesPerRound;
    plainUs /= kRounds * kFramesPerRound;
    static_cast<void>(lk::bench::ReportRatio("gallery_gun with the gun turning", turningUs,
                                             "gallery_gun with the gun stopped", stillUs, "frame: turning / stopped",
                                             "frame", 1.3));
    std::printf("%-36s %9.1f us per frame\n", "gallery_gun under a plain minigame", plainUs);
    std::printf("%-36s %9.2fx (for comparison, no goal)\n", "frame: turning / plain", turningUs / plainUs);
    game::SetGameWindowInterface(nullptr);
    turning.m_View.reset();
    still.m_View.reset();
    plain.m_View.reset();
    lk::gui::UnregisterGui();
    return 0;
}
} // namespace

int main()
{
    return lk::bench::RunOnGameFolder("bench_minigames_gun", lk::bench::kRoomWidth, lk::bench::kRoomHeight, Run);
}
