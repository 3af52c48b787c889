// The finale's mechanism rooms played in the game program by SDL events: the finale reached, the hall's entry of the
// room clicked, then the cash register's puppet posed key by key until it completes, and the gun fired from its hub
// and then ring by ring, each click where a lit stud lines up with one of the next ring, until a stud of the outer
// ring passes over the second lamp, whose event the room's script answers by completing the gun.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/minigames/cash_register.h"
#include "game/minigames/gun.h"
#include "main/gallery_play.h"
#include "main/game_play.h"
#include "qe/group_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using lk::test::CScriptedGame;
using lk::test::ScenePoint;
using Range = game::CGun::Range;

using namespace lk::test::gallery;

using MechanismPuzzlesPlayTest = lk::test::GalleryPlayTest;

TEST_F(MechanismPuzzlesPlayTest, ThePuppetIsPosedKeyByKey)
{
    const char* room = "gallery_cash_register";
    std::vector<Step> moves;
    // Left leg out, right leg straight, both arms down with the hands raised, the head upright.
    for (const auto& [limb, pose] : {std::pair{0, 2}, {1, 4}, {2, 2}, {3, 2}, {4, 2}})
    {
        const std::string key = "key_" + std::to_string(limb) + "_" + std::to_string(pose);
        moves.push_back([room, key](CScriptedGame& a) {
            if (!Showing(room) || Puzzle<game::CCashRegister>(room) == nullptr)
                return false;
            ClickScene(a, Object(std::string(room) + "/" + key)->GetPosition());
            return true;
        });
        moves.push_back(Wait(5));
    }
    bool posed = false;
    Play("to_cash_register", room, moves, [&] {
        if (!Showing(room) || Puzzle<game::CCashRegister>(room) != nullptr)
            return false;
        // Upright again: the head's picture turned back to angle 0, the right arm's hand raised.
        const auto turned = [room](const char* part, float degrees) {
            const float angle = Object(std::string(room) + "/dude_parts." + part)->GetAngle();
            return std::abs(std::remainder(angle - degrees * 3.14159265f / 180.0f, 6.2831853f)) < 1e-3f;
        };
        posed = turned("head", 0.0f) && turned("hand2", 295.0f) && turned("hip", 45.0f);
        return true;
    });
    EXPECT_TRUE(posed);
}

// The lit stud of the ring whose range lines up, well inside, with a dark stud of the next ring (or, past the outer
// ring, with the lamp's sector); null while none does.
game::CGun::CButton* LinedUp(game::CGun& gun, int32_t ring, int32_t lamp)
{
    const auto inside = [](const Range& source, const Range& target) {
        const float middle = (target.first + target.second) / 2.0f;
        return middle > source.first + 0.04f && middle < source.second - 0.04f;
    };
    for (game::CGun::CButton* lit : gun.GetButtons())
    {
        if (lit->m_RingId != ring || !lit->m_Active)
            continue;
        const Range from = lit->GetCurrentRange();
        if (ring == static_cast<int32_t>(gun.GetRings()->GetChildCount()))
        {
            if (inside(from, gun.GetLampSectors()[static_cast<size_t>(lamp - 1)]))
                return lit;
            continue;
        }
        for (const game::CGun::CButton* dark : gun.GetButtons())
            if (dark->m_RingId == ring + 1 && !dark->m_Active && inside(from, dark->GetCurrentRange()))
                return lit;
    }
    return nullptr;
}

bool AnyLit(game::CGun& gun, int32_t ring)
{
    for (const game::CGun::CButton* button : gun.GetButtons())
        if (button->m_RingId == ring && button->m_Active)
            return true;
    return false;
}

TEST_F(MechanismPuzzlesPlayTest, TheGunIsFiredRingByRingUntilTheSecondLampLights)
{
    const char* room = "gallery_gun";
    const auto gun = [room] { return Showing(room) ? Puzzle<game::CGun>(room) : nullptr; };
    std::vector<Step> moves = {[gun](CScriptedGame& a) {
        game::CGun* g = gun();
        if (g == nullptr || !g->IsPlayable())
            return false;
        ClickScene(a, Object("gallery_gun/hub")->GetPosition());
        return true;
    }};
    moves.push_back([gun](CScriptedGame&) { return gun() != nullptr && AnyLit(*gun(), 1); });
    for (int32_t ring = 1; ring <= 3; ++ring)
    {
        // Click where it lines up, then wait for the next ring to light (past the last, for the lamp's script).
        moves.push_back([gun, ring](CScriptedGame& a) {
            game::CGun* g = gun();
            if (g == nullptr)
                return false;
            game::CGun::CButton* lit = LinedUp(*g, ring, 2);
            if (lit == nullptr)
                return false;
            ClickScene(a, lit->GetGlowObject()->GetPosition());
            return true;
        });
        if (ring < 3)
            moves.push_back([gun, ring](CScriptedGame&) { return gun() != nullptr && AnyLit(*gun(), ring + 1); });
    }
    bool lamp = false;
    Play("to_gun", room, moves, [&] {
        if (!Showing(room) || Puzzle<game::CGun>(room) != nullptr)
            return false;
        lamp = !Object("gallery_gun/lamp_2_on")->HasFlag(qe::CSceneObject::kHidden);
        return true;
    });
    EXPECT_TRUE(lamp) << "the second lamp lit, and the script completed the gun";
}
} // namespace
