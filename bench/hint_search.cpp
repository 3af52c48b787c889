// The hint search on the generated level of 100 scenes: the hint target finder with 30 usable items, two close-ups
// open over the main scene (the finder sees the top one), beside the scene queries it makes replayed directly
// (the same hint queries, block walks and exit searches, without the finder's bookkeeping). Microseconds of thread
// CPU time, the mean of many runs, in one run.
//
// Goal: the finder takes at most 1.3 times its queries.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/path.h"
#include "cpu_time.h"
#include "game/hud/hint_target_finder.h"
#include "game/hud/inventory_item.h"
#include "generated_level.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/block_base.h"
#include "qe/scripts/interactive_blocks.h"

namespace
{
using qe::LevelText;

constexpr int kRuns = 2000;
constexpr int kItems = 30;
constexpr double kGoal = 1.3;

// What the finder asks of one scene when nothing there can be done: the held item, the empty hand and each item by
// its path.
size_t Replay(const qe::CScene& scene, const LevelText& held, const std::vector<qe::CSceneObject*>& items)
{
    size_t found = 0;
    found += scene.FindHintTarget(&held, true) != nullptr;
    std::vector<LevelText> names{LevelText()};
    for (const qe::CSceneObject* item : items)
        names.push_back(item->GetPath());
    for (const LevelText& name : names)
        found += scene.FindHintTarget(&name, true) != nullptr;
    const std::unique_ptr<qe::scripts::CBlockBase>* blocks = scene.GetScriptBlocks();
    for (int32_t i = 0; blocks != nullptr && i < scene.GetScriptBlockCount(); ++i)
    {
        if (const auto* exit = dynamic_cast<const qe::scripts::CSceneBlock*>(blocks[i].get()))
            found += scene.GetLevel()->FindScene(exit->GetTargetSceneId()) != nullptr;
    }
    for (const LevelText& name : names)
    {
        int32_t steps = 0;
        if (const qe::CScene* next = scene.GetNextSceneForItem(name, steps))
        {
            const std::unique_ptr<qe::scripts::CBlockBase>* nextBlocks = next->GetScriptBlocks();
            for (int32_t i = 0; nextBlocks != nullptr && i < next->GetScriptBlockCount(); ++i)
                found += dynamic_cast<const qe::scripts::CMinigameBlock*>(nextBlocks[i].get()) != nullptr;
        }
    }
    return found;
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(4);
    qe::CLevelDescription description;
    std::unique_ptr<qe::CLevel> level = lk::bench::BuildGeneratedLevel(description, "lk-bench-hint-search");
    if (!level)
    {
        std::printf("the generated level did not build: see the log\n");
        return 1;
    }
    qe::CScene* main = level->FindScene(LevelText("scene_0"));
    // Two close-ups over it: the top one is the scene looked at.
    qe::CScene* top = level->FindScene(LevelText("scene_2"));
    std::vector<game::CInventoryItem> items;
    std::vector<qe::CSceneObject*> objects;
    for (int i = 0; i < kItems; ++i)
    {
        objects.push_back(main->FindObject(LevelText(("object_" + std::to_string(i)).c_str())));
        items.emplace_back(objects.back(), nullptr);
    }
    const LevelText held;
    const game::CHintTargetFinder sample(main, top, held, items, true);
    size_t sink = 0;
    const double finderUs = lk::bench::MeanCpuUs(kRuns, [&] {
        const game::CHintTargetFinder finder(main, top, held, items, true);
        sink += finder.m_Target != nullptr;
    });
    const double queriesUs = lk::bench::MeanCpuUs(kRuns, [&] { sink += Replay(*top, held, objects) + Replay(*main, held, objects); });
    const double ratio = queriesUs > 0 ? finderUs / queriesUs : 0.0;
    std::printf("hint search over 100 scenes, %d usable items, two close-ups open (%zu)\n", kItems, sink % 2);
    std::printf("  target: %s, costs a recharge: %s, outside the close-up: %s\n",
                sample.m_Target ? sample.m_Target->GetPath().c_str() : "none", sample.m_CostsRecharge ? "yes" : "no",
                sample.m_OutsideCurrentScene ? "yes" : "no");
    std::printf("  the finder                 %10.1f us\n", finderUs);
    std::printf("  its queries replayed       %10.1f us\n", queriesUs);
    std::printf("  finder / queries: %.2f (goal at most %.1f): %s\n", ratio, kGoal, ratio <= kGoal ? "met" : "missed");
    return 0;
}
