#pragma once
// What a hint points at: searched once, in the constructor, over the scene scripts of the main scene, the scene
// looked at (an open miniscene), the held item and the inventory's items. The result is the object to click next
// (or the interactive item to open), the item to use on it, and whether the hint costs the button a recharge.
#include <utility>
#include <vector>

#include "core/misc/fixed_string.h"

namespace qe
{
class CScene;
class CSceneObject;
} // namespace qe

namespace game
{
class CInventoryItem;

class CHintTargetFinder
{
public:
    using Name = lk::String<char, 88>;
    using Miniscenes = std::vector<std::pair<qe::CScene*, qe::CSceneObject*>>;

    CHintTargetFinder(qe::CScene* mainScene, qe::CScene* currentScene, const Name& heldItem,
                      const std::vector<CInventoryItem>& items, bool allowInteractive);

    qe::CSceneObject* m_Target = nullptr;
    qe::CSceneObject* m_ItemObject = nullptr;
    bool m_CostsRecharge = true;
    bool m_OutsideCurrentScene = false;
    bool m_ViaInteractiveItem = false;
    std::vector<qe::CScene*> m_VisitedScenes;
    bool m_AllowInteractive = false;

    bool FindInScene(qe::CScene* scene, const Name& heldItem, const std::vector<const CInventoryItem*>& usable);
    bool TryInteractiveItems(const std::vector<const CInventoryItem*>& interactive, const Name& heldItem,
                             const std::vector<const CInventoryItem*>& usable);
    static qe::CSceneObject* FindObjectTarget(qe::CScene* scene, const Name& itemName, bool directOnly);
    // The rule of the scene "heart": its parts in their fixed order while its trigger is enabled.
    static qe::CSceneObject* FindSpecialTarget(qe::CScene* scene, bool enabled);
    // The miniscenes the scene's blocks open, with their openers available now, in block order; each scene is
    // collected once per search.
    Miniscenes CollectMiniscenes(qe::CScene* scene);
};
} // namespace game
