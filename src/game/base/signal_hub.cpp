/*
 * Clears an owner's connections through hand-written lists of the hub's signals: a signal added to
 * the hub must be listed here too.
 */
#include "game/base/signal_hub.h"

namespace game
{
CSignalHub& CSignalHub::GetInstance()
{
    static CSignalHub hub;
    return hub;
}

void CSignalHub::DisconnectAll(const void* owner)
{
    // The signals differ in argument types, so a generic lambda takes them as a pack.
    const auto all = [owner](auto&... signals) { (signals.Disconnect(owner), ...); };
    all(ProfileLoaded, m_ItemTakenToCursor, m_InventoryItemAdded, m_InventoryItemRemoved, m_InteractiveItemClicked,
        m_UnassembledItemClicked, m_HeldItemUsed, m_ProfileSaveDone, m_GameSaveDone, m_SceneScrolled);
    all(m_Hog.m_HogClicked, m_Hog.m_HogMissed, m_Hog.m_TextHogDecrement);
    all(m_Hud.m_ActionHogObjectState, m_Hud.m_SetInventoryMode, m_Hud.m_TakeComposite, m_Hud.m_TakeInteractive,
        m_Hud.m_TakeTextHogItem, m_Hud.m_Remove, m_Hud.m_FinishActionHog, m_Hud.m_HideInventory, m_Hud.TaskAdded,
        m_Hud.m_CustomCommand);
}
} // namespace game
