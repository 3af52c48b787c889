#pragma once
// The options window (template "options_window"): the check boxes "full_screen", "navigation_arrows" and
// "custom_cursor" and the sliders "music_volume_slider" and "sound_volume_slider", each bound to a getter and a
// setter of the player's settings. Showing the window reads every getter into its widget; every change of a widget
// takes effect at once through its setter; "ok_button" saves the current profile on the background task thread
// and closes. The navigation arrows are never offered (their box is closed, the value stays in the profile), nor
// the custom cursor where no device cursor can be used.
#include <functional>
#include <vector>

#include "core/misc/fixed_string.h"
#include "game/widgets/base_game_window.h"

namespace game
{
class COptionsWindow : public CBaseGameWindow
{
public:
    static constexpr const char* kTemplateName = "options_window";

    template <class V> struct Binding
    {
        lk::String<char, 88> m_Name;
        std::function<void(V)> m_Set;
        std::function<V()> m_Get;
    };
    using CheckBinding = Binding<bool>;
    // Slider values run from 0 to 1.
    using SliderBinding = Binding<float>;

    COptionsWindow();
    ~COptionsWindow() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    bool ApplyTemplate(const lk::String<char, 88>& templateName) override;
    void OnShow() override;

    const std::vector<CheckBinding>& GetCheckBindings() const { return m_CheckBindings; }
    const std::vector<SliderBinding>& GetSliderBindings() const { return m_SliderBindings; }

private:
    std::vector<CheckBinding> m_CheckBindings;
    std::vector<SliderBinding> m_SliderBindings;
};

// "options_button" (an engine push button) and "options_clip_button" (an engine clip button): each press opens a
// new options window over the window the button stands in.
void RegisterOptionsButtonType();
void RegisterOptionsClipButtonType();
} // namespace game
