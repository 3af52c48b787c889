#pragma once
// Buttons that GUI templates place to open a front-end window or to close the window they stand in, with no code of
// the window's own. A window button opens a new W, shown modally on the nearest window, at every press. A close
// button closes the nearest closable widget above it and, while it is disabled, locks that widget's closing (Escape
// included).
#include <type_traits>

#include "game/base/game_functions.h"
#include "game/widgets/base_game_window.h"
#include "gui/widgets/button_widget.h"

namespace game
{
// The nearest closable widget among the widget's parents; null when there is none.
IClosable* FindClosableParent(lk::gui::CBaseWidget& widget);
// The button's disabled state (its look, and no presses), or its normal one; nothing for none.
void SetButtonDisabled(lk::gui::CButtonWidget* button, bool disabled);

template <class T, class W> class CWindowButton : public T
{
public:
    CWindowButton() : CWindowButton(std::is_same<T, lk::gui::CButtonWidget>()) {}
    CWindowButton(const CWindowButton& source) : T(source) { Arm(); }
    ~CWindowButton() override = default;

    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override
    {
        const bool ok = T::LoadFromTemplate(node, context);
        Arm();
        return ok;
    }
    lk::gui::WidgetPtr Clone() const override { return new CWindowButton(*this); }

    void OpenWindow()
    {
        lk::gui::CBaseWindow* owner = this->GetParent() ? FindParentWindow(this->GetParent()) : nullptr;
        if (owner)
            owner->ShowModal(lk::gui::WindowPtr(new W()));
    }

private:
    // The engine's push button has no default construction: no image, no label, an empty id.
    explicit CWindowButton(std::true_type) : T(lk::graphics::CImage(), nullptr, lk::String<char, 88>(), 0, 0u)
    {
        Arm();
    }
    explicit CWindowButton(std::false_type) { Arm(); }
    // The copied callback of a clone would open from its source.
    void Arm()
    {
        this->SetPressedCallback([this] { OpenWindow(); });
    }
};

template <class T> class CCloseButton : public T
{
public:
    CCloseButton() { Arm(); }
    CCloseButton(const CCloseButton& source) : T(source) { Arm(); }
    ~CCloseButton() override = default;

    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override
    {
        const bool ok = T::LoadFromTemplate(node, context);
        Arm();
        return ok;
    }
    lk::gui::WidgetPtr Clone() const override { return new CCloseButton(*this); }

    void CloseOwner()
    {
        if (IClosable* closable = FindClosableParent(*this))
            static_cast<void>(closable->Close());
    }
    void OnDisabledChanged(bool disabled) override
    {
        T::OnDisabledChanged(disabled);
        if (IClosable* closable = FindClosableParent(*this))
            closable->SetCloseLocked(disabled);
    }

private:
    void Arm()
    {
        this->SetPressedCallback([this] { CloseOwner(); });
    }
};

// "close_button" (a layout button) and "clip_close_button" (an engine clip button).
void RegisterCloseButtonType();
void RegisterClipCloseButtonType();
} // namespace game
