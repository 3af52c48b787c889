#pragma once
// Windows: the roots of widget trees. CBaseWindow holds packages while it lives, knows the window that showed it,
// shows one modal window of its own (drawn over it, updated with it, taking all its input) and keeps the keyboard
// focus of its widgets. CWindow loads itself from a window template: packages, sounds, show and hide effects, a
// nine-part background with an optional size grid, dragging and a tool tip.
#include <cstdint>
#include <string>

#include "gui/base_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "res/packages_holder.h"

namespace lk::gui
{
class CBaseWindow : public CWidget, public lk::res::CPackagesHolder
{
public:
    explicit CBaseWindow(const lk::String<char, 88>& id = lk::String<char, 88>());
    ~CBaseWindow() override;

    // The window shown modally above this one, with a reference, or null.
    WindowPtr GetModalWindow() const { return m_ModalWindow; }
    CBaseWindow* GetOwner() const { return m_Owner; }
    CWidget* GetFocusedWidget() const { return m_FocusedWidget; }

    virtual void ShowModal(WindowPtr window);
    virtual void CloseModal();
    // Called by the GUI factory right after it applied a template to the window.
    virtual void OnTemplateApplied() {}
    // The window became a modal window, or (widget manager) the root.
    virtual void OnShow() {}
    // The window stops being shown; false keeps it.
    virtual bool OnHide() { return true; }
    virtual WindowPtr CloneWindow() const { return new CBaseWindow(*this); }

    // With the flag false the window is the origin of its widgets; with true, its place on the screen.
    lk::misc::FloatVector GetAbsolutePosition(bool flag) const override;
    void SetFocus(CWidget* widget) override;
    // Named events end at the window unless a derived window handles them.
    void OnEvent(const std::string& /*name*/, CBaseWidget* /*sender*/) override {}

    bool OnChar(char16_t ch, uint32_t modifiers, intptr_t raw, int pass) override;
    bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override;
    bool OnKeyUp(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnDoubleClick(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseWheel(lk::misc::IntVector point, int32_t steps, uint32_t modifiers, int pass) override;
    bool OnGestureBit200(lk::misc::IntVector point, int pass) override;
    bool OnGestureBit400(lk::misc::IntVector point, int pass) override;
    bool OnGestureBit800(lk::misc::IntVector point, int32_t value, int pass) override;
    bool OnGestureBit1000(lk::misc::IntVector point, int32_t value, int pass) override;
    bool OnGestureBit2000(lk::misc::IntVector point, float value, int32_t a, int32_t b, int pass) override;
    bool OnGestureBit4000(lk::misc::IntVector point, float value, int32_t a, int32_t b, int pass) override;
    bool OnDragGesture(lk::misc::IntVector point, float speed, int32_t phase, int pass) override;

    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;
    // Windows are copied with CloneWindow only.
    WidgetPtr Clone() const override { return nullptr; }

protected:
    // A fresh packages holder, no owner, modal window or focus.
    CBaseWindow(const CBaseWindow& source);

private:
    // Keyboard: the focused widget, then the children; a modal window takes it all.
    template <class Call> bool RouteKey(const Call& call);
    // Pointer: a modal window takes it all, in its own space.
    template <class Call> bool RoutePointerInput(lk::misc::IntVector point, const Call& call);

    CBaseWindow* m_Owner = nullptr;
    WindowPtr m_ModalWindow;
    CWidget* m_FocusedWidget = nullptr;
};

class CWindow : public CBaseWindow
{
public:
    explicit CWindow(const lk::String<char, 88>& id = lk::String<char, 88>());
    // A window showing the image as its background, sized to it.
    CWindow(const lk::String<char, 88>& backgroundImage, const lk::String<char, 88>& id);
    ~CWindow() override;

    void SetMoveable(bool moveable) { m_Moveable = moveable; }
    bool IsMoveable() const { return m_Moveable; }

    void SetSize(float width, float height) override;
    lk::misc::FloatVector GetPreferredSize() const override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    [[nodiscard]] bool Prefetch() override;
    void OnCloned(const CBaseWidget& source) override;
    void ShowModal(WindowPtr window) override;
    void CloseModal() override;
    void OnShow() override;
    bool OnHide() override;
    WindowPtr CloneWindow() const override { return new CWindow(*this); }
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;

    // The tool tip: the text centred on the point's x with its top at the point's y, kept inside the window.
    // Nothing when the template gave no tool-tip label.
    void ShowToolTip(lk::misc::FloatVector point, const std::u16string& text);
    void HideToolTip();
    const boost::intrusive_ptr<CLabelWidget>& GetToolTip() const { return m_ToolTip; }
    const boost::intrusive_ptr<CImageWidget>& GetToolTipBackground() const { return m_ToolTipBackground; }

    const boost::intrusive_ptr<CImageWidget>& GetBackground() const { return m_Background; }
    const lk::String<char, 88>& GetShowEffect() const { return m_ShowEffect; }
    const lk::String<char, 88>& GetHideEffect() const { return m_HideEffect; }
    const lk::String<char, 88>& GetOpenSound() const { return m_OpenSound; }
    const lk::String<char, 88>& GetCloseSound() const { return m_CloseSound; }

    // Where a tool tip of the given box (window-local left, top, width, height) stands so that its box, shrunk
    // by the insets (left, right, top, bottom) of its background, stays inside the window.
    lk::misc::FloatVector PlaceToolTip(const float box[4], const int32_t insets[4], bool withBackground) const;

protected:
    CWindow(const CWindow& source);

private:
    // Background set-up shared by the template loader and the constructor with an image.
    void AttachBackground();
    // Template steps of the tool tip: its label, background, insets, justification and colours.
    void LoadToolTip(const lk::core::CSettingsGroup& t, const TemplateLoadContext* context);

    boost::intrusive_ptr<CImageWidget> m_Background;
    // Neither is a child: the window draws them above everything, its modal window included.
    boost::intrusive_ptr<CImageWidget> m_ToolTipBackground;
    // Left, right, top, bottom.
    int32_t m_ToolTipInsets[4] = {0, 0, 0, 0};
    boost::intrusive_ptr<CLabelWidget> m_ToolTip;
    bool m_Moveable = true;
    bool m_Dragging = false;
    lk::misc::FloatVector m_DragStart;
    lk::String<char, 88> m_ShowEffect;
    lk::String<char, 88> m_HideEffect;
    lk::String<char, 88> m_OpenSound;
    lk::String<char, 88> m_CloseSound;
    int32_t m_TileStepX = 0;
    int32_t m_TileStepY = 0;
};
} // namespace lk::gui
