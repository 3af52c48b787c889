#pragma once
// The base of every game window (menus, dialogs, the cheat window, the in-game window): a layout window that shows
// one modal window at a time and queues the others, centres itself in its owner, plays its own music while it is
// shown (pausing the music of the game window under it), can hide its owner while it covers the whole screen, and
// closes itself on Escape. With the description's "debug" level at 1 or more it also takes a few developer keys
// (display modes, property reload) and outlines a tracked widget.
//
// Three button types ("open_window_button", "open_window_clip_button", "open_window_universal_button") open a game
// window made from the template their "window_id" names, as a modal window of the window they stand in.
#include <cstdint>
#include <list>
#include <utility>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/fixed_string.h"
#include "game/widgets/layout.h"
#include "gui/window.h"

namespace lk::fonts
{
class CFont;
}

namespace game
{
// What a close button, Escape or the back key asks of the window that holds it.
class IClosable
{
public:
    virtual ~IClosable() = default;
    // Starts closing; 0 when the closing had already begun or the close is locked.
    virtual int32_t Close() = 0;

    // A disabled close button holds its window open with the lock. Apart from the window's own "closing has begun",
    // so that clearing the lock never lets a closing window close again.
    void SetCloseLocked(bool locked) { m_CloseLocked = locked; }
    bool IsCloseLocked() const { return m_CloseLocked; }

protected:
    bool m_CloseLocked = false;
};

class CBaseGameWindow : public CLayout<lk::gui::CWindow>, public IClosable
{
public:
    template <class T> class CButton;

    CBaseGameWindow();
    // Default construction, then the template of that name (logged when there is none).
    explicit CBaseGameWindow(const lk::String<char, 88>& templateName);
    ~CBaseGameWindow() override;

    bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override;
    // The layout's keys, then "fullscreen" and "music"; with "stretch" the window takes the renderer's source size.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    // With a modal window already shown, the window waits in the queue (and the shown one, when it is closed
    // already, goes at once).
    void ShowModal(lk::gui::WindowPtr window) override;
    // The modal window goes, then the first queued one is shown.
    void CloseModal() override;
    void OnShow() override;
    bool OnHide() override;
    void OnTemplateApplied() override;
    GUIEffectPtr CreateDefaultShowEffect() override;
    GUIEffectPtr CreateDefaultCloseEffect() override;
    // Lays the window out (absolutely placed children too) and centres it in its owner.
    virtual void Center();
    int32_t Close() override;

    // The GUI factory's template of that name applied to the window; false (logged) when there is none.
    virtual bool ApplyTemplate(const lk::String<char, 88>& templateName);

    bool IsFullscreen() const { return m_Fullscreen; }
    bool IsClosing() const { return m_Closed; }
    bool HidesOwner() const { return m_HidesOwner; }
    const lk::String<char, 88>& GetMusicId() const { return m_MusicId; }
    uint32_t GetMusicHandle() const { return m_MusicHandle; }
    const std::list<lk::gui::WindowPtr>& GetWindowQueue() const { return m_WindowQueue; }
    const lk::gui::WidgetPtr& GetTrackedWidget() const { return m_TrackedWidget; }

protected:
    bool m_Closed = false;
    bool m_Fullscreen = false;
    lk::gui::WidgetPtr m_TrackedWidget;
    std::list<lk::gui::WindowPtr> m_WindowQueue;
    lk::String<char, 88> m_MusicId;
    uint32_t m_MusicHandle = 0;
    bool m_HidesOwner = true;

private:
    // The first game window up the owner chain whose music plays; null when there is none.
    CBaseGameWindow* FindOwnerWithMusic() const;
    // Clears the owner's hidden flag once, when this window hid it.
    void RevealOwner();
    // The developer keys; false for a key that is not one of them.
    bool OnDeveloperKey(int32_t key, bool& result);
    // The window's own template again, over fresh children, centred.
    void ReloadOwnTemplate();
    void TrackNext();

    lk::fonts::CFont* m_DebugFont = nullptr;
    bool m_DebugFontLooked = false;
};

// A button of class T that, when pressed, opens a game window made from the template its "window_id" names, as a
// modal window of the window the button stands in.
template <class T> class CBaseGameWindow::CButton : public T
{
public:
    template <class... Args> explicit CButton(Args&&... args) : T(std::forward<Args>(args)...) { Arm(); }
    CButton(const CButton& source) : T(source), m_WindowId(source.m_WindowId) { Arm(); }
    ~CButton() override = default;

    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    lk::gui::WidgetPtr Clone() const override { return new CButton(*this); }

    const lk::String<char, 88>& GetWindowId() const { return m_WindowId; }
    // Opens the window now, as a press does; false when nothing opened.
    bool OpenWindow();

private:
    // The copied callback of a clone would open its source's window.
    void Arm()
    {
        this->SetPressedCallback([this] { static_cast<void>(OpenWindow()); });
    }

    lk::String<char, 88> m_WindowId;
};

// Registers the three open-window button types.
void RegisterGameWindowTypes();
} // namespace game
