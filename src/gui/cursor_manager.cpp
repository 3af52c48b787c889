#include "gui/cursor_manager.h"

#include "core/diag/log.h"

namespace lk::gui
{
CCursorManager& CCursorManager::Instance()
{
    static CCursorManager manager;
    return manager;
}

CCursorManager::CCursorManager()
{
    AddBuiltInCursors();
    LoadAll(false);
}

void CCursorManager::Reset()
{
    ShellHooks hooks = std::move(m_Hooks);
    *this = CCursorManager();
    m_Hooks = std::move(hooks);
}

void CCursorManager::AddBuiltInCursors()
{
    struct BuiltIn
    {
        int32_t id;
        const char* image;
        int32_t system;
    };
    static const BuiltIn kBuiltIn[] = {{kPointer, "gui_cursors_pointer", 32512},
                                       {kHand, "gui_cursors_hand", 32649},
                                       {kText, "gui_cursors_text", 32513},
                                       {kHourglass, "gui_cursors_hourglass", 32514}};
    for (const BuiltIn& cursor : kBuiltIn)
    {
        if (m_LastIndex + 1 >= static_cast<int32_t>(kTableSize))
            return;
        CursorDescription& description = m_Descriptions[static_cast<size_t>(++m_LastIndex)];
        description = CursorDescription();
        description.id = cursor.id;
        description.imageName = lk::String<char, 88>(cursor.image);
        description.systemCursor = cursor.system;
    }
}

void CCursorManager::LoadCursor(CursorDescription& description)
{
    lk::res::CGraphicsFactory* pictures = lk::res::CGraphicsFactory::GetInstance();
    if (!pictures)
    {
        description.image.reset();
        description.overlay.reset();
        description.deviceImage.reset();
        return;
    }
    // Missing images stay empty, and an empty image draws nothing. The drawing centres the image on the pointer.
    description.image = description.imageName.empty() ? nullptr : pictures->FindTextureShared(description.imageName);
    description.overlay =
        description.overlayName.empty() ? nullptr : pictures->FindTextureShared(description.overlayName);
    const std::string device = std::string(description.imageName.c_str()) + "_acc";
    description.deviceImage =
        description.imageName.empty() ? nullptr : pictures->FindTextureShared(lk::String<char, 88>(device));
}

void CCursorManager::LoadAll(bool reload)
{
    if (m_LastIndex < 0)
        AddBuiltInCursors();
    for (int32_t i = 0; i <= m_LastIndex; ++i)
    {
        CursorDescription& description = m_Descriptions[static_cast<size_t>(i)];
        if (!description.loaded || reload)
        {
            LoadCursor(description);
            description.loaded = true;
        }
    }
    m_Loaded = true;
}

void CCursorManager::SetCursor(int32_t id)
{
    if (!m_Loaded)
        LoadAll(false);
    m_CurrentId = id;
}

void CCursorManager::AddCursors(const CursorTable& table)
{
    if (m_LastIndex < 0)
        AddBuiltInCursors();
    for (const CursorDescription& description : table)
    {
        if (description.id == -1)
            continue;
        // The table has 32 places; a game table that does not fit loses its last entries.
        if (m_LastIndex + 1 >= static_cast<int32_t>(kTableSize))
        {
            LK_LOG("gui", 3, "cursor table full: cursor %d not added", description.id);
            continue;
        }
        m_Descriptions[static_cast<size_t>(++m_LastIndex)] = description;
    }
    LoadAll(false);
}

void CCursorManager::ReplaceCursors(const CursorTable& table)
{
    m_Descriptions = table;
    m_LastIndex = -1;
    for (size_t i = 0; i < kTableSize; ++i)
    {
        if (table[i].id != -1)
            m_LastIndex = static_cast<int32_t>(i);
    }
    LoadAll(false);
}

void CCursorManager::Reload()
{
    LoadAll(true);
    m_AppliedImage.reset();
    m_AppliedOverlay.reset();
    Apply();
}

const CursorDescription* CCursorManager::FindCursor(int32_t id) const
{
    for (int32_t i = 0; i <= m_LastIndex; ++i)
    {
        if (m_Descriptions[static_cast<size_t>(i)].id == id)
            return &m_Descriptions[static_cast<size_t>(i)];
    }
    return nullptr;
}

CursorDescription* CCursorManager::Find(int32_t id)
{
    return const_cast<CursorDescription*>(static_cast<const CCursorManager*>(this)->FindCursor(id));
}

void CCursorManager::SetSoftwareCursor(bool on)
{
    if (on != m_SoftwareCursor)
        m_DeviceCursorId = -1;
    m_SoftwareCursor = on;
    if (!m_Loaded)
        LoadAll(false);
}

void CCursorManager::SetPosition(lk::misc::IntVector position)
{
    // Widgets under the pointer choose another cursor while the same move is routed.
    if (!m_ObjectOnCursor && m_CurrentId != kHourglass)
        m_CurrentId = kPointer;
    m_Position = position;
}

void CCursorManager::Apply()
{
    if (m_Suspended || m_LastIndex < 0)
        return;
    CursorDescription* description = Find(m_CurrentId);
    if (!description)
        return;
    if (m_SoftwareCursor)
    {
        // No device cursor exists on this platform: the image is drawn by Draw.
        if (!m_Hooks.isActiveAndShown || m_Hooks.isActiveAndShown())
        {
            if (m_Hooks.showSystemCursor)
                m_Hooks.showSystemCursor(false);
            m_AppliedImage = description->image;
        }
        return;
    }
    if (m_ObjectOnCursor)
    {
        if (m_Hooks.showSystemCursor)
            m_Hooks.showSystemCursor(false);
    }
    else if (m_Hooks.setSystemCursor)
    {
        m_Hooks.setSystemCursor(description->systemCursor, description->systemCursorName);
    }
    m_AppliedOverlay = description->overlay;
}

void CCursorManager::Draw(lk::graphics::CRenderer& /*renderer*/)
{
    // Pictures are not drawn by the widgets yet: the software cursor and the overlay wait for textured drawing.
}
} // namespace lk::gui
