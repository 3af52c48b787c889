/*
 * Works out the next useful click by searching scenes in a fixed order and stopping at the first
 * hit. The constructor sorts the inventory, then decides which scenes FindInScene visits and
 * whether interactive items are tried before or after them. FindInScene goes from direct targets
 * to miniscenes, by calling itself, and last to the exits. The answer is left in the public
 * members, and m_VisitedScenes is shared by the whole search so that the recursion ends.
 */
#include "game/hud/hint_target_finder.h"

#include <algorithm>
#include <limits>

#include "game/hud/inventory_item.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/block_base.h"
#include "qe/scripts/interactive_blocks.h"

namespace game
{
namespace
{
using Name = CHintTargetFinder::Name;

// One minigame block named "hog" is enough; a scene without a block array counts as having none.
bool IsHogScene(const qe::CScene& scene)
{
    const std::unique_ptr<qe::scripts::CBlockBase>* blocks = scene.GetScriptBlocks();
    const int32_t count = blocks != nullptr ? scene.GetScriptBlockCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const auto* minigame = dynamic_cast<const qe::scripts::CMinigameBlock*>(blocks[i].get());
        if (minigame != nullptr && minigame->GetMinigameName() == Name("hog"))
            return true;
    }
    return false;
}
} // namespace

CHintTargetFinder::CHintTargetFinder(qe::CScene* mainScene, qe::CScene* currentScene, const Name& heldItem,
                                     const std::vector<CInventoryItem>& items, bool allowInteractive)
    : m_AllowInteractive(allowInteractive)
{
    std::vector<const CInventoryItem*> interactive;
    std::vector<const CInventoryItem*> usable;
    for (const CInventoryItem& item : items)
    {
        // An item with a scene of its own is searched, not used. Other items count as usable only
        // when complete: one with 2 of 3 parts goes into neither list, one with 3 of 3 is usable.
        if (item.m_InteractiveScene != nullptr)
            interactive.push_back(&item);
        else if (item.m_CompositeCount == item.m_CompositeTotalCount)
            usable.push_back(&item);
    }
    if (mainScene == currentScene)
    {
        if (TryInteractiveItems(interactive, heldItem, usable) || FindInScene(currentScene, heldItem, usable))
            return;
        // Nothing was found: m_Target is null here, and the hint is free.
        m_CostsRecharge = false;
        m_OutsideCurrentScene = true;
        return;
    }
    if (FindInScene(currentScene, heldItem, usable))
        return;
    // Set before the wider search, since whatever turns up now lies outside the scene looked at.
    // Such a hint is free unless the exit search in FindInScene sets the cost again.
    m_CostsRecharge = false;
    m_OutsideCurrentScene = true;
    if (FindInScene(mainScene, heldItem, usable))
        return;
    TryInteractiveItems(interactive, heldItem, usable);
}

bool CHintTargetFinder::TryInteractiveItems(const std::vector<const CInventoryItem*>& interactive, const Name& heldItem,
                                            const std::vector<const CInventoryItem*>& usable)
{
    if (!m_AllowInteractive)
        return false;
    for (const CInventoryItem* item : interactive)
    {
        if (FindInScene(item->m_InteractiveScene, heldItem, usable))
        {
            m_ViaInteractiveItem = true;
            // The target found lies inside the item's own scene, so it is dropped and the hint
            // names the item to open instead.
            m_Target = nullptr;
            m_ItemObject = item->m_Object;
            return true;
        }
    }
    return false;
}

// On failure m_Target is left null, so a later search starts clean. The order of the steps is the
// priority: the special rule, the held item, no item, each usable item, miniscenes, exits.
bool CHintTargetFinder::FindInScene(qe::CScene* scene, const Name& heldItem,
                                    const std::vector<const CInventoryItem*>& usable)
{
    if (scene == nullptr)
        return false;
    if ((m_Target = FindSpecialTarget(scene, true)) != nullptr)
        return true;
    if ((m_Target = scene->FindHintTarget(&heldItem, true)) != nullptr)
        return true;
    if ((m_Target = FindObjectTarget(scene, Name(), true)) != nullptr)
        return true;
    // Collects the names tried here for the exit search below, starting with the default one; an
    // item without an object adds the default name again.
    std::vector<Name> names{Name()};
    for (const CInventoryItem* item : usable)
    {
        const Name name = item->m_Object != nullptr ? item->m_Object->GetPath() : Name();
        names.push_back(name);
        if ((m_Target = FindObjectTarget(scene, name, true)) != nullptr)
        {
            m_ItemObject = item->m_Object;
            return true;
        }
    }
    // A hit inside a miniscene becomes a free hint at its opener, and the item is cleared because
    // it would be used only inside. With nested miniscenes the outermost opener wins: if A opens B
    // and B opens C, a target in C ends as the opener of B.
    for (const auto& [miniscene, opener] : CollectMiniscenes(scene))
    {
        if (FindInScene(miniscene, heldItem, usable))
        {
            m_CostsRecharge = false;
            m_Target = opener;
            m_ItemObject = nullptr;
            return true;
        }
    }
    int32_t best = std::numeric_limits<int32_t>::max();
    Name bestName;
    bool bestIsMiniscene = false;
    // Whether a name was taken: the exit search of that name finds a scene again.
    bool taken = false;
    for (const Name& name : names)
    {
        int32_t steps = 0;
        const qe::CScene* next = scene->GetNextSceneForItem(name, steps);
        if (next == nullptr)
            continue;
        // Walking straight into a search is as good as doing something here.
        if (steps == 1 && IsHogScene(*next))
            steps = 0;
        const bool miniscene = next->HasFlag(qe::kSceneMiniscene);
        // Fewer steps win; on a tie a miniscene beats an ordinary scene, and otherwise the earlier
        // name stays. For 3 steps, 2 steps and 2 steps into a miniscene, the third is chosen.
        if (steps < best || (steps == best && miniscene && !bestIsMiniscene))
        {
            best = steps;
            bestName = name;
            bestIsMiniscene = miniscene;
            taken = true;
        }
    }
    if (taken)
    {
        // Here indirect targets are allowed, which gives the object leading towards the chosen
        // scene. Only zero steps cost a recharge: a search scene one step away was counted as 0
        // and does, an ordinary scene one step away does not. The object may still be missing,
        // hence the test on return.
        m_Target = FindObjectTarget(scene, bestName, false);
        m_CostsRecharge = best == 0;
    }
    return m_Target != nullptr;
}

qe::CSceneObject* CHintTargetFinder::FindObjectTarget(qe::CScene* scene, const Name& itemName, bool directOnly)
{
    qe::CSceneObject* target = FindSpecialTarget(scene, directOnly);
    if (target == nullptr)
        target = scene->FindHintTarget(&itemName, directOnly);
    if (target == nullptr)
        return nullptr;
    // A designer may give any target a separate spot to point at.
    const std::string spot = std::string("*") + target->GetId().c_str();
    // A target "door" is redirected to "*door" if the scene has one. An id too long for the star
    // to fit keeps its own target.
    if (spot.size() < Name::kCapacity)
    {
        if (qe::CSceneObject* redirected = scene->FindObject(Name(spot.c_str())))
            return redirected;
    }
    return target;
}

qe::CSceneObject* CHintTargetFinder::FindSpecialTarget(qe::CScene* scene, bool enabled)
{
    // The callers pass their directOnly flag as enabled, so the rule is off during the exit
    // search.
    if (!enabled || scene == nullptr || scene->GetId() != Name("heart"))
        return nullptr;
    const qe::CSceneObject* trigger = scene->FindObject(Name("area_trigger"));
    if (trigger == nullptr || trigger->HasFlag(qe::CSceneObject::kDisabled))
        return nullptr;
    // The array order is the order in which parts are hinted, with 12 ahead of 11, so it must not
    // be sorted.
    static const char* const kParts[] = {"R_part_01", "R_part_02", "R_part_03", "R_part_04", "R_part_05", "R_part_06",
                                         "R_part_07", "R_part_08", "R_part_09", "R_part_10", "R_part_12", "R_part_11"};
    for (const char* id : kParts)
    {
        qe::CSceneObject* part = scene->FindObject(Name(id));
        if (part != nullptr && !part->HasFlag(qe::CSceneObject::kDisabled | qe::CSceneObject::kHiddenByGame))
            return part;
    }
    return nullptr;
}

CHintTargetFinder::Miniscenes CHintTargetFinder::CollectMiniscenes(qe::CScene* scene)
{
    Miniscenes found;
    const std::unique_ptr<qe::scripts::CBlockBase>* blocks = scene->GetScriptBlocks();
    const int32_t count = blocks != nullptr ? scene->GetScriptBlockCount() : 0;
    qe::CLevel* level = scene->GetLevel();
    // Without a level no scene can be looked up, so the loop does not run and the list stays
    // empty.
    for (int32_t i = 0; i < count && level != nullptr; ++i)
    {
        const auto* block = dynamic_cast<const qe::scripts::CSceneBlock*>(blocks[i].get());
        if (block == nullptr)
            continue;
        qe::CScene* target = level->FindScene(block->GetTargetSceneId());
        // Skipping scenes already met keeps miniscenes that open each other from recursing
        // forever.
        if (target == nullptr ||
            std::find(m_VisitedScenes.begin(), m_VisitedScenes.end(), target) != m_VisitedScenes.end())
            continue;
        m_VisitedScenes.push_back(target);
        qe::CSceneObject* opener = block->GetObject();
        if (target->HasFlag(qe::kSceneMiniscene) && block->IsActiveObject(opener))
            found.emplace_back(target, opener);
    }
    return found;
}
} // namespace game
