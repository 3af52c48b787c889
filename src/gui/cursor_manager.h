#pragma once
// The mouse cursor: a table of cursor descriptions (pointer, hand, text beam and hourglass built in; the game adds
// its own), the chosen cursor, the pointer position in design units and the switches: software or system cursor,
// device cursor, an object held on the cursor, a block on mouse input, suspended, and a ghost copy.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/misc/fixed_string.h"
#include "core/misc/int_vector.h"
#include "graphics/image.h"

namespace lk::graphics
{
class CRenderer;
}

namespace lk::gui
{
struct CursorDescription
{
    int32_t id = -1;
    lk::String<char, 88> imageName;
    lk::String<char, 88> overlayName;
    // The system cursor's resource id: 32512 arrow, 32649 hand, 32513 text beam, 32514 wait.
    int32_t systemCursor = 32512;
    // When not empty, used in place of the resource id.
    lk::String<char16_t, 28> systemCursorName;
    bool loaded = false;
    // Centred on the pointer.
    lk::graphics::CImage image;
    lk::graphics::CImage overlay;
    // The image name + "_acc": the picture of the colour cursor the system shows in place of a drawn one.
    lk::graphics::CTexture* deviceImage = nullptr;
};

class CCursorManager
{
public:
    static constexpr size_t kTableSize = 32;
    static constexpr int32_t kPointer = 100;
    static constexpr int32_t kHand = 101;
    static constexpr int32_t kText = 102;
    static constexpr int32_t kHourglass = 103;
    using CursorTable = std::array<CursorDescription, kTableSize>;

    // How the cursor manager reaches the shell; installed by the application with its shell.
    struct ShellHooks
    {
        std::function<void(bool show)> showSystemCursor;
        std::function<bool()> isActiveAndShown;
        // Shows the system cursor of the resource id, or of the name when it is not empty.
        std::function<void(int32_t systemCursor, const lk::String<char16_t, 28>& name)> setSystemCursor;
        // The system's pointer position in the window's client area; false when it is not known.
        std::function<bool(lk::misc::IntVector& point)> getClientCursorPos;
        // Shows the hardware cursor made of 0xAARRGGBB pixels with its hot spot; the platform's colour cursor
        // when not given.
        std::function<bool(const uint32_t* argb, int32_t width, int32_t height, int32_t hotX, int32_t hotY)>
            setColorCursor;
    };

    static CCursorManager& Instance();
    void Attach(ShellHooks hooks) { m_Hooks = std::move(hooks); }

    void SetCursor(int32_t id);
    int32_t GetCursor() const { return m_CurrentId; }
    // Appends the used entries of the table (after the built-in cursors when the table is empty).
    void AddCursors(const CursorTable& table);
    void ReplaceCursors(const CursorTable& table);
    void Reload();
    const CursorDescription* FindCursor(int32_t id) const;

    void SetSoftwareCursor(bool on);
    bool IsSoftwareCursor() const { return m_SoftwareCursor; }
    // Hides the mouse cursor while an object stands in for it (the engine neither sets nor draws it then).
    void SetObjectOnCursor(bool on) { m_ObjectOnCursor = on; }
    // Every platform here can hide the cursor.
    bool CanHideCursor() const { return true; }
    void SetSuspended(bool on) { m_Suspended = on; }
    void SetDeviceCursor(bool on) { m_DeviceCursor = on; }
    // Whether the device cursor can be used: every desktop here draws one.
    bool IsDeviceCursorAvailable() const { return true; }
    void SetGhost(bool shown, int32_t x, int32_t y)
    {
        m_GhostShown = shown;
        m_GhostPosition = {x, y};
    }
    bool HasPointer() const { return true; }

    // Before every mouse move is routed: the pointer comes back unless the hourglass or a held object shows.
    void SetPosition(lk::misc::IntVector position);
    lk::misc::IntVector GetPosition() const { return m_Position; }
    // While set, the widget manager gives the widgets no mouse input.
    void SetInputBlocked(bool blocked) { m_InputBlocked = blocked; }
    bool IsInputBlocked() const { return m_InputBlocked; }

    // Shows the chosen cursor: through the system, or as the image drawn by Draw.
    void Apply();
    void Draw(lk::graphics::CRenderer& renderer);
    const lk::graphics::CImage* GetAppliedImage() const { return m_AppliedImage; }

    // Tests: back to the state of construction.
    void Reset();

private:
    CCursorManager();
    void AddBuiltInCursors();
    void LoadCursor(CursorDescription& description);
    void LoadAll(bool reload);
    CursorDescription* Find(int32_t id);
    // The colour cursor from the device image; false when its pixels cannot be read.
    [[nodiscard]] bool SetDeviceCursorImage(lk::graphics::CTexture& texture);

    ShellHooks m_Hooks;
    bool m_Loaded = false;
    CursorTable m_Descriptions;
    int32_t m_LastIndex = -1;
    int32_t m_CurrentId = kPointer;
    // Entries of the table.
    lk::graphics::CImage* m_AppliedImage = nullptr;
    lk::graphics::CImage* m_AppliedOverlay = nullptr;
    bool m_ObjectOnCursor = false;
    bool m_InputBlocked = false;
    bool m_Suspended = false;
    bool m_SoftwareCursor = false;
    bool m_GhostShown = false;
    lk::misc::IntVector m_GhostPosition;
    bool m_DeviceCursor = false;
    bool m_FullscreenSeen = false;
    int32_t m_DeviceCursorId = -1;
    lk::misc::IntVector m_Position;
};
} // namespace lk::gui
