#include "showcase/showcase_options_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "game/profile/profile_manager.h"
#include "gui/gui_factory.h"
#include "gui/widgets/combobox_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/list_widget.h"
#include "gui/widgets/slider_widget.h"
#include "gui/widgets/table_widget.h"
#include "gui/window.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "sound/audio_manager.h"

namespace
{
const lk::String<char, 88> kSoundGroup("sound");
const lk::String<char, 88> kMusicGroup("music");
// The combo box's lines, in this order.
const char* const kLanguages[] = {"en", "de", "ru"};
// Group volumes run from 0 to 100, slider values from 0 to 1.
constexpr float kFullVolume = 100.0f;
// The sound table's body rows, in this order below its title row; each row's duration label is "duration_" and
// the sound's name.
const char* const kSounds[] = {"click", "chime", "music_loop", "music_loop_mono", "ambience"};

class COptionsPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Options"; }
    void Init(CShowcaseApplication& app) override;
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void OnShow() override;
    void Draw(lk::graphics::CRenderer& /*renderer*/) override {}
    void Shutdown() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget& sender);

private:
    // Its widgets' events go to the page.
    class CPageWindow : public lk::gui::CWindow
    {
    public:
        explicit CPageWindow(COptionsPage* page) : m_Page(page) {}
        void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override
        {
            if (sender)
                m_Page->OnEvent(name, *sender);
        }

    private:
        COptionsPage* m_Page;
    };

    template <class T> boost::intrusive_ptr<T> Find(const char* id) const
    {
        return m_Window ? m_Window->FindChildAs<T>(lk::String<char, 88>(id), true) : nullptr;
    }
    // The widgets show the volumes, the language and the page as they are, without reporting.
    void ShowState();
    // The durations of the sounds that have played.
    void ShowDurations();
    // The current player's volume, which sets its group too and is kept for the next start; the group alone
    // without a player.
    static void SetVolume(bool sound, float volume);
    // The sound of the table's selected row, once (looping sounds too); the one played before stops.
    void PlaySelectedSound();

    CShowcaseApplication* m_App = nullptr;
    lk::gui::WindowPtr m_Window;
    // Loading the widgets reports their first values: those change nothing.
    bool m_Ready = false;
    uint32_t m_Playing = 0;
};

void COptionsPage::Init(CShowcaseApplication& app)
{
    m_App = &app;
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    lk::gui::WindowPtr window(new CPageWindow(this));
    if (!factory || !factory->ApplyTemplate("showcase_options_window", window))
    {
        LK_LOG("game", 3, "the options window's template is missing");
        return;
    }
    window->UpdateLayout();
    m_Window = window;
    if (auto pages = Find<lk::gui::CListWidget>("pages_list"))
    {
        // Every page is made before any is set up.
        for (size_t i = 0; i < app.GetPageCount(); ++i)
            pages->AddLine(app.GetPage(i)->GetTitle());
    }
    m_Ready = true;
}

void COptionsPage::OnShow()
{
    ShowState();
    ShowDurations();
}

void COptionsPage::Shutdown()
{
    // At the application's end the audio manager may be gone already: asking for it would make a new one.
    if (m_Playing && lk::sound::HasAudioManager())
        static_cast<void>(lk::sound::GetAudioManager()->StopSound(m_Playing, 0.0f));
    m_Playing = 0;
    m_Window.reset();
}

void COptionsPage::SetVolume(bool sound, float volume)
{
    game::CProfileManager& profiles = game::CProfileManager::GetInstance();
    if (!profiles.GetCurrentProfile())
    {
        lk::sound::GetAudioManager()->SetGroupVolume(sound ? kSoundGroup : kMusicGroup, volume);
        return;
    }
    const auto percent = static_cast<int32_t>(std::lround(volume));
    if (sound)
        profiles.SetSoundVolume(percent);
    else
        profiles.SetMusicVolume(percent);
    // A drag changes the value often: the pending save of the current player is replaced, not queued.
    static_cast<void>(profiles.SaveCurrentProfile(true));
}

void COptionsPage::ShowDurations()
{
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    if (!audio)
        return;
    for (const char* sound : kSounds)
    {
        auto label = Find<lk::gui::CLabelWidget>((std::string("duration_") + sound).c_str());
        const double ms = audio->GetAssetDuration(lk::String<char, 88>(sound));
        if (!label || ms <= 0.0)
            continue;
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f s", ms / 1000.0);
        label->SetText(lk::Utf8ToWide(text));
    }
}

void COptionsPage::PlaySelectedSound()
{
    auto table = Find<lk::gui::CTableWidget>("sounds_table");
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    if (!table || !audio)
        return;
    // Row 0 is the title.
    const int32_t row = table->GetSelectedRow() - 1;
    if (row < 0 || static_cast<size_t>(row) >= std::size(kSounds))
        return;
    if (m_Playing)
        static_cast<void>(audio->StopSound(m_Playing, 0.0f));
    m_Playing = audio->PlaySound(lk::String<char, 88>(kSounds[row]), -2.0f, -2.0f, -2, 1, -2);
    if (!m_Playing)
        LK_LOG("game", 2, "the sound '%s' could not be played", kSounds[row]);
    ShowDurations();
}

void COptionsPage::ShowState()
{
    if (!m_Window)
        return;
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    if (auto slider = Find<lk::gui::CSliderWidget>("sound_slider"); slider && audio)
        slider->SetValue(audio->GetGroupVolume(kSoundGroup) / kFullVolume, false);
    if (auto slider = Find<lk::gui::CSliderWidget>("music_slider"); slider && audio)
        slider->SetValue(audio->GetGroupVolume(kMusicGroup) / kFullVolume, false);
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    if (auto combo = Find<lk::gui::CComboBoxWidget>("language_combo"); combo && strings)
    {
        int32_t line = 0;
        for (size_t i = 0; i < std::size(kLanguages); ++i)
        {
            if (strings->GetLanguage() == lk::String<char, 88>(kLanguages[i]))
                line = static_cast<int32_t>(i);
        }
        combo->SetSelected(line, false);
    }
    if (auto pages = Find<lk::gui::CListWidget>("pages_list"); pages && m_App)
    {
        const auto current = static_cast<int32_t>(m_App->GetPageIndex());
        pages->SetSelected(current, false);
        // The current page's line in view, at the foot when it lies below the first screenful.
        const auto shown = static_cast<int32_t>(pages->GetScrollBar() ? pages->GetScrollBar()->GetPageSize() : 1.0f);
        pages->SetScrollPosition(std::max(0, current - shown + 1));
    }
}

void COptionsPage::OnEvent(const std::string& name, lk::gui::CBaseWidget& sender)
{
    if (!m_Ready)
        return;
    const lk::String<char, 88>& id = sender.GetId();
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    if (name == "value_changed" && audio && (id == "sound_slider" || id == "music_slider"))
    {
        const float value = static_cast<lk::gui::CSliderWidget&>(sender).GetValue();
        SetVolume(id == "sound_slider", value * kFullVolume);
    }
    else if (name == "pressed" && id == "defaults_button" && audio)
    {
        SetVolume(true, kFullVolume);
        SetVolume(false, kFullVolume);
        ShowState();
    }
    else if (name == "line_selected" && id == "language_combo")
    {
        const int32_t line = static_cast<lk::gui::CComboBoxWidget&>(sender).GetSelected();
        lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
        if (strings && line >= 0 && static_cast<size_t>(line) < std::size(kLanguages) &&
            !strings->SetLanguage(lk::String<char, 88>(kLanguages[line])))
            LK_LOG("game", 2, "the strings have no language '%s'", kLanguages[line]);
    }
    else if (name == "table_double_click" && id == "sounds_table")
    {
        PlaySelectedSound();
    }
    else if (name == "row_selected" && id == "sounds_table")
    {
        // Sounds played elsewhere (the click of every button) have their durations by now.
        ShowDurations();
    }
    else if (name == "line_selected" && id == "pages_list" && m_App)
    {
        const int32_t line = static_cast<lk::gui::CListWidget&>(sender).GetSelected();
        if (line >= 0 && static_cast<size_t>(line) != m_App->GetPageIndex())
            m_App->ShowPage(static_cast<size_t>(line));
    }
}
} // namespace

std::unique_ptr<CShowcasePage> MakeOptionsPage()
{
    return std::make_unique<COptionsPage>();
}
