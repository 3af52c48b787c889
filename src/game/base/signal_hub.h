#pragma once
// The game's fixed signals: components connect callables under an owner pointer (as a rule themselves) and drop
// all of their connections with one call when they go; a sender fires a signal and every connected callable runs
// at once, in connection order, on the sender's (the main) thread.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/misc/fixed_string.h"

namespace qe
{
class CScene;
class CSceneObject;
class CSceneView;
} // namespace qe

namespace game
{
class CProfile;
class CInventoryItem;

template <class... Args> class CSignal
{
public:
    struct Entry
    {
        const void* owner;
        std::function<void(Args...)> handler;
    };

    void Connect(const void* owner, std::function<void(Args...)> handler)
    {
        m_Entries.push_back({owner, std::move(handler)});
    }
    void Fire(Args... args)
    {
        for (const Entry& entry : m_Entries)
            entry.handler(args...);
    }
    // Every entry of the owner goes; the others keep their order.
    void Disconnect(const void* owner)
    {
        std::erase_if(m_Entries, [owner](const Entry& entry) { return entry.owner == owner; });
    }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    std::vector<Entry> m_Entries;
};

class CSignalHub
{
public:
    struct HogSignals
    {
        CSignal<> m_HogClicked;
        CSignal<> m_HogMissed;
        CSignal<> m_TextHogDecrement;
    };
    // The way script commands drive the HUD.
    struct HudSignals
    {
        CSignal<CInventoryItem&> m_ActionHogObjectState;
        CSignal<int32_t, qe::CScene*> m_SetInventoryMode;
        CSignal<CInventoryItem&> m_TakeComposite;
        CSignal<CInventoryItem&> m_TakeInteractive;
        CSignal<CInventoryItem&> m_TakeTextHogItem;
        CSignal<CInventoryItem&> m_Remove;
        CSignal<CInventoryItem&> m_FinishActionHog;
        CSignal<> m_HideInventory;
        CSignal<int32_t, bool> TaskAdded;
        CSignal<const std::string&> m_CustomCommand;
    };

    static CSignalHub& GetInstance();

    CSignal<qe::CSceneView&>& GetSceneScrolledSignal() { return m_SceneScrolled; }
    HogSignals& GetHogSignals() { return m_Hog; }
    HudSignals& GetHudSignals() { return m_Hud; }

    template <class... Args> static void FireSignal(CSignal<Args...>& signal, Args... args) { signal.Fire(args...); }
    // Removes every connection of the owner from every signal of the hub.
    void DisconnectAll(const void* owner);

    CSignal<CProfile&> ProfileLoaded;
    CSignal<qe::CSceneObject&> m_ItemTakenToCursor;
    CSignal<CInventoryItem&> m_InventoryItemAdded;
    CSignal<CInventoryItem&> m_InventoryItemRemoved;
    CSignal<CInventoryItem&> m_InteractiveItemClicked;
    CSignal<CInventoryItem&> m_UnassembledItemClicked;
    // A held item used on an object that wants an item, without effect.
    CSignal<qe::CSceneObject&> m_HeldItemUsed;
    CSignal<> m_ProfileSaveDone;
    CSignal<> m_GameSaveDone;

private:
    CSignal<qe::CSceneView&> m_SceneScrolled;
    HogSignals m_Hog;
    HudSignals m_Hud;
};
} // namespace game
