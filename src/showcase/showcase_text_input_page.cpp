#include "showcase/showcase_text_input_page.h"

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "graphics/renderer.h"
#include "gui/gui_factory.h"
#include "gui/widgets/edit_widget.h"
#include "platform/window/keys.h"
#include "showcase/showcase_application.h"

namespace
{
// Above the window, as wide as it: a longer line breaks into a second one here.
constexpr lk::graphics::TextRect kInstructionBox{398, 141, 1125, 65};
// Under the window: the profile read back from its file.
constexpr lk::graphics::TextRect kProfileBox{398, 796, 1125, 65};

// The notes take any text: spaces, punctuation and new lines, which the game's filter of names refuses.
bool IsNoteCharacter(char16_t c)
{
    return c == u'\n' || (c >= 0x20 && c != 0x7F);
}

class CTextInputPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Text input"; }
    void Init(CShowcaseApplication& app) override
    {
        m_Font = app.GetFont();
        lk::gui::CEditWidget::EnableClipboard(true);
        lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
        lk::gui::WindowPtr window(new lk::gui::CWindow());
        if (!factory || !factory->ApplyTemplate("text_input_window", window))
        {
            LK_LOG("game", 3, "the text input window's template is missing");
            return;
        }
        window->UpdateLayout();
        m_Window = window;
        // The name box keeps the game's filter of player names, which the game installs for every edit box.
        m_Name = window->FindChildAs<lk::gui::CEditWidget>("line_edit", true);
        if (const auto notes = window->FindChildAs<lk::gui::CEditWidget>("notes_edit", true))
            notes->SetFilter(IsNoteCharacter);
    }
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void OnShow() override { ShowCurrentProfile(); }
    bool OnKeyDown(uint32_t virtualKey) override
    {
        if (virtualKey != lk::plat::VK_RETURN || !m_Name || !m_Name->IsFocused())
            return false;
        SaveProfile(m_Name->GetText());
        return true;
    }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        DrawShowcaseLine(renderer, m_Font,
                         u"Click a box and type. Shift with the arrows, Home and End selects; the mouse drags a "
                         u"selection. Enter in the name box renames the current player.",
                         kInstructionBox, true);
        DrawShowcaseLine(renderer, m_Font, m_ProfileLine.c_str(), kProfileBox, true);
    }
    void Shutdown() override
    {
        m_Name.reset();
        m_Window.reset();
    }

private:
    // The current player, as the page opens.
    void ShowCurrentProfile()
    {
        m_ProfileLine = u"No player is chosen.";
        if (const game::CProfileManager::ProfilePtr profile = game::CProfileManager::GetInstance().GetCurrentProfile())
            ShowProfile(*profile);
    }

    // The typed name becomes the current player's (a first player when there is none), saved through the manager
    // and shown as its file reads back.
    void SaveProfile(const std::u16string& name)
    {
        game::CProfileManager& profiles = game::CProfileManager::GetInstance();
        if (name.empty() || profiles.GetSavesFolder().empty())
        {
            m_ProfileLine = name.empty() ? u"Type a name first." : u"There is no folder for saves.";
            return;
        }
        game::CProfileManager::ProfilePtr profile = profiles.GetCurrentProfile();
        if (profile)
        {
            profile->SetName(name);
            profile->StampSaveTime();
            if (!profiles.SaveProfile(*profile))
                profile.reset();
        }
        else if ((profile = profiles.CreateProfile(name)))
        {
            profiles.SelectProfile(profile);
            static_cast<void>(profiles.SaveSettings());
        }
        game::CProfile back;
        if (!profile || !back.Load(game::CProfileManager::ProfilePath(profiles.GetSavesFolder(), profile->GetUid())))
        {
            m_ProfileLine = u"The profile could not be saved: the log tells why.";
            return;
        }
        ShowProfile(back);
    }

    void ShowProfile(const game::CProfile& profile)
    {
        const game::CProfile::NameText& name = profile.GetName();
        m_ProfileLine = u"Read back from " + lk::Utf8ToWide(profile.GetUid()) + u".prf: the player " +
                        std::u16string(name.c_str(), name.size()) + u", saved " +
                        lk::Utf8ToWide(profile.FormatSaveTime().c_str()) + u".";
    }

    lk::fonts::CFont* m_Font = nullptr;
    lk::gui::WindowPtr m_Window;
    boost::intrusive_ptr<lk::gui::CEditWidget> m_Name;
    std::u16string m_ProfileLine;
};
} // namespace

std::unique_ptr<CShowcasePage> MakeTextInputPage()
{
    return std::make_unique<CTextInputPage>();
}
