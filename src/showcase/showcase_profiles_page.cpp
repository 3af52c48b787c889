/*
 * Lets the user make, choose and delete player profiles and change the volumes, in a window built
 * from a template. Widget events reach the inner window, which passes them to the page; the page
 * picks an action by the event's name and the sender's id, applies it to the profile manager,
 * saves, and fills the widgets again from the manager. The page keeps no list of profiles, only
 * the window and a note. The number at the end of a widget's id is an index into the manager's
 * list, so the rows must be filled in that list's order.
 */
#include "showcase/showcase_profiles_page.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "game/base/service_registry.h"
#include "game/profile/profile_manager.h"
#include "game/profile/profile_widget.h"
#include "gui/gui_factory.h"
#include "gui/widgets/edit_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/window.h"
#include "showcase/showcase_application.h"
#include "sound/audio_manager.h"

namespace
{
using game::CProfileManager;

// Each button press moves a volume by this much.
constexpr int32_t kVolumeStep = 10;

class CProfilesPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Profiles"; }
    void Init(CShowcaseApplication& /*app*/) override
    {
        lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
        lk::gui::WindowPtr window(new CPageWindow(this));
        // The window becomes the page's only when its template has been applied. Otherwise
        // m_Window stays null, Find returns null for each id, and ShowProfiles changes nothing.
        if (!factory || !factory->ApplyTemplate("profiles_window", window))
        {
            LK_LOG("game", 3, "the profiles window's template is missing");
            return;
        }
        window->UpdateLayout();
        m_Window = window;
    }
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void OnShow() override
    {
        m_Note.clear();
        // The platform's cloud-save service is asked for copies of the current player's files as the page opens.
        CProfileManager& profiles = CProfileManager::GetInstance();
        if (game::IServiceRegistry* tools = game::GetTools(); tools && profiles.GetCurrentProfile())
        {
            tools->GetCloudSaves().RequestCopies(profiles.GetCurrentProfile()->GetUid(), [this](intptr_t copiesLeft) {
                if (copiesLeft != 0)
                    CProfileManager::GetInstance().ApplyCloudSaves();
                else
                    m_Note = u"No cloud copies.";
            });
        }
        ShowProfiles();
    }
    void Draw(lk::graphics::CRenderer& /*renderer*/) override {}
    void Shutdown() override { m_Window.reset(); }

    // Acts on "line_selected" from a profile line and on "pressed" from a button; other events
    // return without a redraw.
    void OnEvent(const std::string& name, lk::gui::CBaseWidget& sender)
    {
        CProfileManager& profiles = CProfileManager::GetInstance();
        // A press on a player's line chooses that player.
        if (const auto* line = dynamic_cast<game::CProfileWidget*>(&sender); line && name == "line_selected")
        {
            // A line that yields no profile changes no selection, but the rows are still redrawn
            // to match the manager.
            if (CProfileManager::ProfilePtr chosen = line->GetProfile())
            {
                profiles.SelectProfile(chosen);
                static_cast<void>(profiles.SaveSettings());
                m_Note = u"Playing as " + NameOf(*chosen) + u".";
            }
            ShowProfiles();
            return;
        }
        if (name != "pressed")
            return;
        const std::string id = sender.GetId().c_str();
        // This is a copy, so the index is looked up in a list that the actions below do not alter.
        const std::vector<CProfileManager::ProfilePtr> list = profiles.GetProfiles();
        // Turns a button's id into its profile: "delete_3" with the prefix "delete_" reads 3 and
        // gives list[3]. Another prefix or an index past the end gives null, and a negative number
        // becomes a huge size_t, which the same test refuses.
        const auto row = [&](const char* prefix) -> CProfileManager::ProfilePtr {
            if (id.rfind(prefix, 0) != 0)
                return nullptr;
            const size_t index = static_cast<size_t>(std::atoi(id.c_str() + std::char_traits<char>::length(prefix)));
            return index < list.size() ? list[index] : nullptr;
        };
        if (CProfileManager::ProfilePtr doomed = row("delete_"))
        {
            m_Note = NameOf(*doomed) + u" is deleted.";
            profiles.DeleteProfile(doomed);
            static_cast<void>(profiles.SaveSettings());
        }
        else if (id == "create_profile")
            Create();
        else if (id == "sound_down" || id == "sound_up")
        {
            // At 50 a press asks for 60 or 40. The label afterwards shows what the manager
            // reports, not the number asked for.
            profiles.SetSoundVolume(profiles.GetSoundVolume() + (id == "sound_up" ? kVolumeStep : -kVolumeStep));
            // A volume change is saved with the current profile, while choosing, making or
            // deleting a player goes through SaveSettings.
            static_cast<void>(profiles.SaveCurrentProfile(false));
        }
        else if (id == "music_down" || id == "music_up")
        {
            profiles.SetMusicVolume(profiles.GetMusicVolume() + (id == "music_up" ? kVolumeStep : -kVolumeStep));
            static_cast<void>(profiles.SaveCurrentProfile(false));
        }
        ShowProfiles();
    }

private:
    // Its widgets' events go to the page.
    class CPageWindow : public lk::gui::CWindow
    {
    public:
        explicit CPageWindow(CProfilesPage* page) : m_Page(page) {}
        void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override
        {
            if (sender)
                m_Page->OnEvent(name, *sender);
        }

    private:
        // A plain pointer back to the page that holds this window: the page must still exist
        // whenever the window receives an event.
        CProfilesPage* m_Page;
    };

    static std::u16string NameOf(const game::CProfile& profile)
    {
        return std::u16string(profile.GetName().c_str(), profile.GetName().size());
    }

    // Gives null without a window, and callers test the result, so a widget the template lacks
    // only leaves its own part out.
    template <class T> boost::intrusive_ptr<T> Find(const std::string& id) const
    {
        return m_Window ? m_Window->FindChildAs<T>(lk::String<char, 88>(id.c_str()), true) : nullptr;
    }

    // Checks in order for an empty name, a name already taken and a refusal by the manager, and
    // each leaves its own note. The typed text is cleared only on success, so a refused name can
    // be corrected. Without an edit box the name is empty and the first check ends it, which is
    // why the box can be used unchecked at the end.
    void Create()
    {
        CProfileManager& profiles = CProfileManager::GetInstance();
        const auto edit = Find<lk::gui::CEditWidget>("new_profile_name");
        const std::u16string name = edit ? edit->GetText() : std::u16string();
        if (name.empty())
            m_Note = u"Type a name first.";
        else if (profiles.ProfileNameExists(nullptr, name))
            m_Note = u"There is a player of that name.";
        else if (const CProfileManager::ProfilePtr profile = profiles.CreateProfile(name))
        {
            profiles.SelectProfile(profile);
            static_cast<void>(profiles.SaveSettings());
            m_Note = NameOf(*profile) + u" is made and chosen.";
            edit->SetText(u"");
        }
        else
            m_Note = u"Ten players are the most: delete one first.";
    }

    // The labels and buttons as the manager holds the profiles now.
    void ShowProfiles()
    {
        CProfileManager& profiles = CProfileManager::GetInstance();
        const std::vector<CProfileManager::ProfilePtr> list = profiles.GetProfiles();
        // Goes through all the possible rows, not just the used ones, so that a row freed by a
        // deletion is emptied too. With three profiles, rows 0 to 2 get a line and a delete
        // button; the later ones lose both.
        for (size_t i = 0; i < static_cast<size_t>(CProfileManager::kMaxProfiles); ++i)
        {
            const std::string index = std::to_string(i);
            const bool used = i < list.size();
            // Each player's line is made afresh from the template "profile_widget", ticked for the current one.
            if (const auto holder = Find<lk::gui::CWidget>("line_" + index))
            {
                // The old line may be the one whose press is being handled: it leaves at the next update.
                for (const lk::gui::WidgetPtr& old : std::vector<lk::gui::WidgetPtr>(holder->GetChildren()))
                    static_cast<void>(holder->RemoveChild(old));
                if (used)
                {
                    boost::intrusive_ptr<game::CProfileWidget> line(new game::CProfileWidget(list[i]));
                    line->SetId(lk::String<char, 88>(("profile_" + index).c_str()));
                    line->SetSelected(list[i] == profiles.GetCurrentProfile());
                    holder->AddChild(line);
                }
            }
            // Only the hidden bit is changed; the button's other flags stay as they were.
            if (const auto button = Find<lk::gui::CBaseWidget>("delete_" + index))
                button->SetFlags(used ? button->GetFlags() & ~lk::gui::CBaseWidget::kHidden
                                      : button->GetFlags() | lk::gui::CBaseWidget::kHidden);
        }
        if (const auto label = Find<lk::gui::CLabelWidget>("profile_volumes"))
        {
            const lk::sound::CAudioManager* audio =
                lk::sound::HasAudioManager() ? lk::sound::GetAudioManager() : nullptr;
            std::string text = "Sound " + std::to_string(profiles.GetSoundVolume()) + ", music " +
                               std::to_string(profiles.GetMusicVolume());
            // Without an audio manager the text ends after the profile's two volumes.
            if (audio)
                text += " (groups " + std::to_string(static_cast<int>(audio->GetGroupVolume("sound"))) + ", " +
                        std::to_string(static_cast<int>(audio->GetGroupVolume("music"))) + ")";
            label->SetText(lk::Utf8ToWide(text));
        }
        if (const auto label = Find<lk::gui::CLabelWidget>("profiles_note"))
            label->SetText(m_Note);
    }

    lk::gui::WindowPtr m_Window;
    // The last message shown; it stays through volume changes until another action replaces it or
    // the page is shown again.
    std::u16string m_Note;
};
} // namespace

std::unique_ptr<CShowcasePage> MakeProfilesPage()
{
    return std::make_unique<CProfilesPage>();
}
