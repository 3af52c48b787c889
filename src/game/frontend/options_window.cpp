/*
 * Ties the checkboxes and volume sliders of the options window to the current settings in the
 * profile manager. ApplyTemplate builds two lists of bindings, each entry a widget name with a
 * setter and a getter; OnShow runs the getters to fill the widgets, and OnEvent runs the setters
 * as the player changes them. A change therefore takes effect at once, and "ok_button" only saves
 * the profile and closes the window. The bindings find their widgets by name at each use, so a
 * widget that the template lacks or that was closed is skipped.
 */
#include "game/frontend/options_window.h"

#include "game/base/game_interfaces.h"
#include "game/frontend/window_buttons.h"
#include "game/profile/profile_manager.h"
#include "gui/cursor_manager.h"
#include "gui/widget_types.h"
#include "gui/widgets/checkbox_widget.h"
#include "gui/widgets/clip_button_widget.h"
#include "gui/widgets/slider_widget.h"

namespace game
{
namespace
{
// The factor between a slider's range and a stored volume, used both ways: 0.5 is stored as 50 and
// shown again as 0.5.
constexpr float kFullVolume = 100.0f;
const lk::String<char, 88> kFullScreen("full_screen");
const lk::String<char, 88> kNavigationArrows("navigation_arrows");
const lk::String<char, 88> kCustomCursor("custom_cursor");

// Looked up at each call: tests replace the manager.
CProfileManager& Profiles()
{
    return CProfileManager::GetInstance();
}

// The fader of a running game follows the volumes the sliders set, at once.
void UpdateVolumeFader()
{
    IGameWindow* window = GetGameWindowInterface();
    // Without a game window there is no fader to set; the profile manager has the new volume
    // already.
    if (!window)
        return;
    const CProfileManager& profiles = CProfileManager::GetInstance();
    const auto sound = static_cast<float>(profiles.GetSoundVolume());
    // The sound volume goes in as the first and the third value, the music volume as the second.
    window->SetFaderVolumes(sound, static_cast<float>(profiles.GetMusicVolume()), sound);
}

// A slider's 0 to 1 as a volume: truncated, so 0.999 is 99.
int32_t ToVolume(float value)
{
    return static_cast<int32_t>(value * kFullVolume);
}

// Flags the child as closed instead of taking it out here; an id the template does not have is
// ignored.
void CloseChild(lk::gui::CBaseWidget& window, const lk::String<char, 88>& id)
{
    if (const lk::gui::WidgetPtr child = window.FindChild(id, true))
        child->AddFlags(lk::gui::CBaseWidget::kClosed);
}
} // namespace

// The template is applied once at construction, not at each show, so OnShow has to bring the
// values up to date. A virtual call made here runs this class's ApplyTemplate, even for a derived
// window.
COptionsWindow::COptionsWindow()
{
    static_cast<void>(ApplyTemplate(lk::String<char, 88>(kTemplateName)));
}

COptionsWindow::~COptionsWindow() = default;

bool COptionsWindow::ApplyTemplate(const lk::String<char, 88>& templateName)
{
    const bool applied = CBaseGameWindow::ApplyTemplate(templateName);
    // A new option needs an entry here and a widget of the same name; OnShow and OnEvent then
    // handle it unchanged. Both lists are assigned whole, so a second template replaces the
    // entries and does not double them.
    m_CheckBindings = {
        {kFullScreen, [](bool on) { Profiles().SetFullscreen(on); }, [] { return Profiles().IsFullscreen(); }},
        {kNavigationArrows, [](bool on) { Profiles().SetNavigationArrows(on); },
         [] { return Profiles().GetNavigationArrows(); }},
        // The manager's setter switches the cursor manager's device cursor, then stores the flag.
        {kCustomCursor, [](bool on) { Profiles().SetCustomCursors(on); }, [] { return Profiles().GetCustomCursors(); }},
    };
    m_SliderBindings = {
        {lk::String<char, 88>("music_volume_slider"),
         [](float value) {
             // Stored first, because UpdateVolumeFader reads both volumes back from the profile
             // manager.
             Profiles().SetMusicVolume(ToVolume(value));
             UpdateVolumeFader();
         },
         [] { return static_cast<float>(Profiles().GetMusicVolume()) / kFullVolume; }},
        {lk::String<char, 88>("sound_volume_slider"),
         [](float value) {
             Profiles().SetSoundVolume(ToVolume(value));
             UpdateVolumeFader();
         },
         [] { return static_cast<float>(Profiles().GetSoundVolume()) / kFullVolume; }},
    };
    if (!lk::gui::CCursorManager::Instance().IsDeviceCursorAvailable())
        CloseChild(*this, kCustomCursor);
    // Never offered; the binding and the profile's value stay.
    CloseChild(*this, kNavigationArrows);
    // Keeps the box in line when fullscreen changes while the window exists, whoever changed it.
    On(CProfileManager::GetFullscreenEvent(), [this](bool fullscreen) {
        if (const auto box = FindChildAs<lk::gui::CCheckboxWidget>(kFullScreen, true))
            box->SetChecked(fullscreen, false);
    });
    // Comes after the children are flagged as closed, so the layout is worked out with those flags
    // set.
    UpdateLayoutEx(true);
    return applied;
}

// Reads the settings at each show, since they may have changed since the window was made.
void COptionsWindow::OnShow()
{
    CBaseGameWindow::OnShow();
    for (const SliderBinding& binding : m_SliderBindings)
    {
        const auto slider = FindChildAs<lk::gui::CSliderWidget>(binding.m_Name, true);
        if (slider && binding.m_Get)
            slider->SetValue(binding.m_Get(), false);
    }
    for (const CheckBinding& binding : m_CheckBindings)
    {
        const auto box = FindChildAs<lk::gui::CCheckboxWidget>(binding.m_Name, true);
        if (box && binding.m_Get)
            box->SetChecked(binding.m_Get(), false);
    }
}

void COptionsWindow::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (name == "check_changed")
    {
        const auto* box = dynamic_cast<lk::gui::CCheckboxWidget*>(sender);
        for (const CheckBinding& binding : m_CheckBindings)
        {
            // Only the checked state counts as on; whatever else the box holds is stored as off. A
            // null sender or one of another type fails the cast and sets nothing.
            if (box && binding.m_Set && binding.m_Name == box->GetId())
                binding.m_Set(box->m_Checked == lk::gui::CCheckboxWidget::kChecked);
        }
    }
    else if (name == "value_changed")
    {
        // Only a slider's value is a volume: another sender of the name changes nothing.
        const auto* slider = dynamic_cast<lk::gui::CSliderWidget*>(sender);
        for (const SliderBinding& binding : m_SliderBindings)
        {
            if (slider && binding.m_Set && binding.m_Name == slider->GetId())
                binding.m_Set(slider->GetValue());
        }
    }
    else if (name == "pressed")
    {
        // A second press while the window fades out saves nothing twice.
        if (!sender || sender->GetId() != lk::String<char, 88>("ok_button") || m_Closed || m_CloseLocked)
            return;
        // Saved before closing, with the setters having already put each change into the profile
        // manager. Presses of other buttons end in this branch too: only events with a name not
        // handled here go on to the owner.
        static_cast<void>(CProfileManager::GetInstance().SaveCurrentProfile(true));
        static_cast<void>(Close());
    }
    else if (lk::gui::CBaseWindow* owner = GetOwner())
        owner->OnEvent(name, sender);
}

void RegisterOptionsButtonType()
{
    lk::gui::GetWidgetCreators()["options_button"] = [] {
        return lk::gui::WidgetPtr(new CWindowButton<lk::gui::CButtonWidget, COptionsWindow>());
    };
}

// Opens the same window as "options_button"; only the widget class that draws and takes the press
// differs.
void RegisterOptionsClipButtonType()
{
    lk::gui::GetWidgetCreators()["options_clip_button"] = [] {
        return lk::gui::WidgetPtr(new CWindowButton<lk::gui::CClipButtonWidget, COptionsWindow>());
    };
}
} // namespace game
