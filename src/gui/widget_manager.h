#pragma once
// The widget manager: owns the root window (and the window that replaces it at the next update), turns window
// pixels into design units and the root's space, delivers input to the root in the two routing passes, filters
// repeated presses, maps keys (a key can act as the left mouse button), owns the gesture recognizers and updates
// and draws the root. CWidgetManager turns the shell's window messages into that input.
#include <cstdint>
#include <map>
#include <vector>

#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "gui/base_widget.h"
#include "gui/gestures.h"
#include "gui/window.h"

namespace lk::gui
{

// What the widget manager needs of the machine; the application installs it, tests their own.
class IWidgetManagerHost
{
public:
    virtual ~IWidgetManagerHost() = default;
    // Whether the virtual key is held now.
    virtual bool IsKeyHeld(uint8_t virtualKey) = 0;
    // The pointer in client pixels, and moving it there.
    virtual lk::misc::IntVector GetCursorPos() = 0;
    virtual void SetCursorPos(lk::misc::IntVector clientPoint) = 0;
    virtual lk::misc::IntVector ScreenToClient(lk::misc::IntVector screenPoint) = 0;
    // Keeps mouse input coming while a button is held outside the window.
    virtual void SetMouseCapture(bool capture) = 0;
    virtual bool IsFullscreen() = 0;
    // The time stamp of the message being handled, in ms.
    virtual uint32_t GetMessageTime() = 0;
};

class CWidgetManagerBase
{
public:
    CWidgetManagerBase();
    virtual ~CWidgetManagerBase();
    CWidgetManagerBase(const CWidgetManagerBase&) = delete;
    CWidgetManagerBase& operator=(const CWidgetManagerBase&) = delete;

    virtual lk::misc::IntVector WindowToRoot(lk::misc::IntVector windowPoint) const;
    virtual uint32_t GetModifiers() { return 0; }

    // The window that becomes the root at the next update.
    void SetPendingRoot(const WindowPtr& window) { m_PendingRoot = window; }
    WindowPtr GetPendingRoot() const { return m_PendingRoot; }
    WindowPtr GetRoot() const { return m_Root; }
    // Releases the root, then the pending root.
    void Clear();

    // The area where the design resolution is drawn, in window pixels, and window pixels per design unit.
    void SetViewport(float x, float y, float width, float height, lk::misc::FloatVector scale);
    lk::misc::FloatVector GetViewportOrigin() const { return m_ViewportOrigin; }
    lk::misc::FloatVector GetViewportSize() const { return m_ViewportSize; }
    lk::misc::IntVector WindowToGui(lk::misc::IntVector windowPoint) const;
    lk::misc::IntVector MirrorPoint(lk::misc::IntVector windowPoint) const;

    void SetKeyMapping(int32_t key, int32_t value) { m_KeyMap[key] = value; }
    void RemoveKeyMapping(int32_t key) { m_KeyMap.erase(key); }
    // The mapped value, or the key itself; -1 marks a key that acts as the left mouse button.
    int32_t MapKey(int32_t key) const;

    void SetPressFilter(bool on) { m_PressFilterOn = on; }
    void SetPressFilterWindow(uint32_t ms) { m_PressFilter.windowMs = ms; }
    void SetPressFilterRadius(float radius) { m_PressFilter.radius = radius; }
    void SetTouchEmulation(bool on) { m_TouchEmulationOn = on; }
    size_t GetRecordedPressCount() const { return m_PressFilter.presses.size(); }
    gestures::CGestureRecognizerList& GetGestureRecognizers() { return m_Recognizers; }

    // Input, with points in window pixels.
    void OnChar(char16_t ch, uint32_t modifiers, intptr_t raw);
    void OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw);
    void OnKeyUp(int32_t key, uint32_t modifiers, intptr_t raw);
    void OnMouseMove(lk::misc::IntVector point, uint32_t modifiers);
    void OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers);
    void OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers);
    void OnDoubleClick(lk::misc::IntVector point, uint32_t modifiers);
    void OnMouseWheel(lk::misc::IntVector point, int32_t steps, uint32_t modifiers);
    void OnDragGesture(lk::misc::IntVector point, float speed, int32_t phase);
    void OnGestureBit200(lk::misc::IntVector point);
    void OnGestureBit400(lk::misc::IntVector point);
    void OnGestureBit800(lk::misc::IntVector point, int32_t value);
    void OnGestureBit1000(lk::misc::IntVector point, int32_t value);
    void OnGestureBit2000(lk::misc::IntVector point, float value, int32_t a, int32_t b);
    void OnGestureBit4000(lk::misc::IntVector point, float value, int32_t a, int32_t b);

    // Per frame.
    void Update();
    void RenderRoot(lk::graphics::CRenderer& renderer);

    void SetHost(IWidgetManagerHost* host) { m_Host = host; }
    IWidgetManagerHost* GetHost() const { return m_Host; }

private:
    struct PressFilter
    {
        struct Press
        {
            lk::misc::IntVector point;
            uint32_t time;
        };
        std::vector<Press> presses;
        lk::misc::IntVector blocked{-1, -1};
        uint32_t windowMs = 300;
        float radius = 60.0f;
    };

    bool IsRootUsable() const;
    // Pass 0, then pass 1 while the root is still usable.
    template <class Call> void Deliver(const Call& call);
    void DeliverKey(int32_t key, uint32_t modifiers, intptr_t raw, bool down);
    // Records the press; true when it repeats a recent one near it.
    bool IsRepeatedPress(lk::misc::IntVector rootPoint);
    bool IsNearBlockedPoint(lk::misc::IntVector rootPoint) const;
    lk::misc::IntVector GetCursorWindowPoint() const;

    WindowPtr m_PendingRoot;
    WindowPtr m_Root;
    lk::misc::FloatVector m_ViewportOrigin;
    lk::misc::FloatVector m_ViewportSize;
    lk::misc::FloatVector m_Scale{1.0f, 1.0f};
    PressFilter m_PressFilter;
    bool m_PressFilterOn = false;
    std::map<int32_t, int32_t> m_KeyMap;
    bool m_EmulatedTouchActive = false;
    bool m_TouchEmulationOn = false;
    gestures::CGestureRecognizerList m_Recognizers;
    IWidgetManagerHost* m_Host = nullptr;
};

class CWidgetManager : public CWidgetManagerBase
{
public:
    // Turns a window message of the shell into widget input.
    void OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    uint32_t GetModifiers() override;
    uint32_t GetMouseModifiers(uintptr_t flags);
    // Counts a press (true) or a release (false); the first press takes the mouse, the last release frees it.
    void UpdateMouseCapture(bool pressed);
    // Forgets every held button and frees the mouse (the application stops running).
    void ReleaseMouseCapture();
    int32_t GetHeldButtonCount() const { return m_HeldButtons; }

private:
    void OnMouseMoveMessage(uintptr_t wParam, intptr_t lParam);
    void OnWheelMessage(uintptr_t wParam, intptr_t lParam);
    uint32_t GetMessageTime() const;

    int32_t m_HeldButtons = 0;
};
} // namespace lk::gui
