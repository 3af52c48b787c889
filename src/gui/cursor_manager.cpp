/*
 * Keeps a fixed table of cursor descriptions, loads their pictures and shows the one whose id is
 * current. Lookups and loading walk the table from index 0 to m_LastIndex. SetCursor and
 * SetPosition only record a choice; Apply turns it into a system cursor, a device cursor or a
 * pointer to a table image, and Draw paints what Apply picked. A new choice therefore becomes
 * visible only once Apply has run.
 */
#include "gui/cursor_manager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/diag/log.h"
#include "graphics/renderer.h"
#include "gui/gui_renderer.h"
#include "platform/window/input.h"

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
    // The assignment below replaces every member, so the hooks are kept aside; otherwise the
    // application would have to attach them again.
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
        // Tested before the increment: with m_LastIndex at 31 the next place would be 32, one past
        // the end. On an empty table the four entries take places 0 to 3.
        if (m_LastIndex + 1 >= static_cast<int32_t>(kTableSize))
            return;
        CursorDescription& description = m_Descriptions[static_cast<size_t>(++m_LastIndex)];
        // Clears whatever held this place before, including its loaded flag, so that
        // LoadAll(false) loads the new entry.
        description = CursorDescription();
        description.id = cursor.id;
        description.imageName = lk::String<char, 88>(cursor.image);
        description.systemCursor = cursor.system;
    }
}

void CCursorManager::LoadCursor(CursorDescription& description)
{
    // A name that is not found leaves the image empty, and an empty image draws nothing.
    description.image.SetImage(description.imageName, true);
    if (description.image.GetTexture())
    {
        // Shifts the picture back by half its size so that its centre lies on the pointer: a 32 by
        // 32 picture moves by -16, -16. The overlay gets no such shift.
        const lk::misc::IntVector size = description.image.GetTextureSize();
        description.image.m_Transform = lk::misc::Matrix3x3();
        description.image.m_Transform.m31 = -static_cast<float>(size.x) / 2.0f;
        description.image.m_Transform.m32 = -static_cast<float>(size.y) / 2.0f;
    }
    description.overlay.SetImage(description.overlayName, true);
    const std::string device = std::string(description.imageName.c_str()) + "_acc";
    // With no image name there is no lookup, since the bare suffix would be searched for. A null
    // device image makes Apply use the drawn image instead.
    description.deviceImage =
        description.imageName.empty() ? nullptr : lk::graphics::CTexture::Find(lk::String<char, 88>(device));
}

void CCursorManager::LoadAll(bool reload)
{
    if (m_LastIndex < 0)
        AddBuiltInCursors();
    for (int32_t i = 0; i <= m_LastIndex; ++i)
    {
        CursorDescription& description = m_Descriptions[static_cast<size_t>(i)];
        // The flag is set even when no picture was found, so a missing one is looked for again
        // only on a reload.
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
    // The id is not checked here. If the table lacks it, Apply returns early and the cursor shown
    // before stays.
    m_CurrentId = id;
}

void CCursorManager::AddCursors(const CursorTable& table)
{
    // The table can be empty here, and the built-in cursors then come first. FindCursor returns
    // the first match, so an added entry that repeats a built-in id does not take its place.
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
    // Gaps are kept: ids at places 0 and 5 alone give m_LastIndex 5. A table without used entries
    // leaves -1, and LoadAll then puts the built-in cursors back.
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
    // Apply sets these again from the reloaded entries. While suspended it returns early, so both
    // stay null and Draw has nothing to paint.
    m_AppliedImage = nullptr;
    m_AppliedOverlay = nullptr;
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
    // Shares the const search; dropping const is allowed because this manager is not const here.
    return const_cast<CursorDescription*>(static_cast<const CCursorManager*>(this)->FindCursor(id));
}

void CCursorManager::SetSoftwareCursor(bool on)
{
    // Only a real switch forgets the device cursor, which makes the next Apply in device mode hand
    // its picture over again. Repeating the same value costs nothing.
    if (on != m_SoftwareCursor)
        m_DeviceCursorId = -1;
    m_SoftwareCursor = on;
    if (!m_Loaded)
        LoadAll(false);
}

// Only the id changes here, so a widget that then calls SetCursor(kHand) wins before Apply shows
// anything. An hourglass stays until SetCursor names another cursor.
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
        if (m_DeviceCursor && description->deviceImage)
        {
            lk::plat::ShowCursor(true);
            const lk::graphics::CRenderer* renderer = GetGuiRenderer();
            const bool fullscreen = renderer && renderer->IsFullscreen();
            if (fullscreen != m_FullscreenSeen)
            {
                // A mode change loses the cursor: make it again (unless the id is 104 itself).
                m_FullscreenSeen = fullscreen;
                m_DeviceCursorId = 104;
            }
            // The id is stored only on success, so a failed picture is tried again at the next
            // Apply. An unchanged id skips the costly pixel copy.
            if (m_DeviceCursorId != m_CurrentId && SetDeviceCursorImage(*description->deviceImage))
                m_DeviceCursorId = m_CurrentId;
            return;
        }
        // Without this hook the window counts as active and shown. When the hook says no, the
        // system cursor and the applied image are left as they are.
        if (!m_Hooks.isActiveAndShown || m_Hooks.isActiveAndShown())
        {
            if (m_Hooks.showSystemCursor)
                m_Hooks.showSystemCursor(false);
            m_AppliedImage = &description->image;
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
    // Points into the table, whose places do not move. An overlay without a texture may be stored
    // too, because Draw checks for that.
    m_AppliedOverlay = &description->overlay;
}

bool CCursorManager::SetDeviceCursorImage(lk::graphics::CTexture& texture)
{
    const int32_t width = texture.GetWidth();
    const int32_t height = texture.GetHeight();
    uint32_t first = 0;
    if (width == 0 || height == 0)
        return false;
    // An uploaded picture has no pixel copy: one is made for the read-back and dropped after.
    const bool readBack = !texture.GetPixelColor(0, 0, 0, first);
    if (readBack)
    {
        texture.KeepPixels();
        texture.ReadBackPixels();
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            // Rows are packed without padding: at width 32, x 5 and y 2 give index 69.
            uint32_t& pixel = pixels[static_cast<size_t>(y * width + x)];
            if (!texture.GetPixelColor(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, pixel))
            {
                LK_LOG("gui", 2, "cursor picture '%s' has no readable pixels",
                       lk::graphics::GetTextureAssetId(texture).c_str());
                if (readBack)
                    texture.FreePixels();
                return false;
            }
        }
    }
    if (readBack)
        texture.FreePixels();
    // The hook takes precedence over the platform call. Both get the top left corner as hot spot.
    if (m_Hooks.setColorCursor)
        return m_Hooks.setColorCursor(pixels.data(), width, height, 0, 0);
    return lk::plat::SetColorCursor(pixels.data(), width, height, 0, 0);
}

void CCursorManager::Draw(lk::graphics::CRenderer& renderer)
{
    if (!m_SoftwareCursor)
    {
        if (m_AppliedOverlay && m_AppliedOverlay->GetTexture())
        {
            const lk::misc::IntVector size = m_AppliedOverlay->GetTextureSize();
            // The overlay sits 9 units right of and below the pointer: position 100, 50 puts it at
            // 109, 59.
            const float rect[4] = {static_cast<float>(m_Position.x + 9), static_cast<float>(m_Position.y + 9),
                                   static_cast<float>(size.x), static_cast<float>(size.y)};
            m_AppliedOverlay->DrawInRect(renderer, rect);
        }
        return;
    }
    lk::misc::IntVector point;
    // The hook is asked last, so point is filled in only when everything else allows drawing. This
    // path uses the system's position, not m_Position.
    if (!m_AppliedImage || m_Suspended || m_ObjectOnCursor || !m_Hooks.getClientCursorPos ||
        !m_Hooks.getClientCursorPos(point))
        return;
    const lk::graphics::ViewportRect viewport = renderer.GetAspectViewport();
    const lk::misc::FloatVector& scale = *renderer.GetAspectK();
    float x = static_cast<float>(point.x);
    float y = static_cast<float>(point.y);
    const bool outside =
        x < viewport.x || y < viewport.y || x >= viewport.x + viewport.width || y >= viewport.y + viewport.height;
    // In a window the image vanishes once the pointer leaves the viewport; in fullscreen it is
    // held at the edge by the clamps below.
    if (!renderer.IsFullscreen() && outside)
        return;
    x = std::clamp(x, viewport.x, viewport.x + viewport.width);
    y = std::clamp(y, viewport.y, viewport.y + viewport.height);
    // A zero scale would divide by zero below.
    if (scale.x == 0.0f || scale.y == 0.0f)
        return;
    // Turns window pixels into design units: x 501 with the viewport at 100 and scale 2 gives
    // 200.5, cut to 200.
    const float gx =
        std::trunc(static_cast<float>(static_cast<int32_t>(x) - static_cast<int32_t>(viewport.x)) / scale.x);
    const float gy =
        std::trunc(static_cast<float>(static_cast<int32_t>(y) - static_cast<int32_t>(viewport.y)) / scale.y);
    const lk::misc::IntVector size = m_AppliedImage->GetTextureSize();
    const float rect[4] = {gx, gy, static_cast<float>(size.x), static_cast<float>(size.y)};
    m_AppliedImage->DrawInRect(renderer, rect);
    if (m_GhostShown)
    {
        // The saved colour is put back afterwards, so the ghost's colour does not spill into later
        // drawing. The ghost has its own position but shares the early returns above.
        renderer.PushColor();
        renderer.SetColor(lk::misc::Color(255, 255, 255, 128));
        const float ghost[4] = {static_cast<float>(m_GhostPosition.x), static_cast<float>(m_GhostPosition.y),
                                static_cast<float>(size.x), static_cast<float>(size.y)};
        m_AppliedImage->DrawInRect(renderer, ghost);
        renderer.PopColor();
    }
}
} // namespace lk::gui
