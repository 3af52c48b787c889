#include "sample/sample_text_input.h"

#include <cstdlib>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/misc/text.h"
#include "game/common/game_functions.h"
#include "game/profile/profile.h"
#include "game/profile/save_paths.h"
#include "graphics/renderer.h"
#include "gui/gui_factory.h"
#include "gui/widgets/edit_widget.h"
#include "platform/window/keys.h"
#include "sample/sample_application.h"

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

class CTextInputPage : public CSamplePage
{
public:
    std::u16string GetTitle() const override { return u"Text input"; }
    void Init(CSampleApplication& app) override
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
        ShowNewestProfile();
    }
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    bool OnKeyDown(uint32_t virtualKey) override
    {
        if (virtualKey != lk::plat::VK_RETURN || !m_Name || !m_Name->IsFocused())
            return false;
        SaveProfile(m_Name->GetText());
        return true;
    }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        DrawSampleLine(renderer, m_Font,
                       u"Click a box and type. Shift with the arrows, Home and End selects; the mouse drags a "
                       u"selection. Enter in the name box saves a player profile.",
                       kInstructionBox, true);
        DrawSampleLine(renderer, m_Font, m_ProfileLine.c_str(), kProfileBox, true);
    }
    void Shutdown() override
    {
        m_Name.reset();
        m_Window.reset();
    }

private:
    // The saves folder of the user data folder, made when missing; empty without a user data folder.
    static std::u16string SavesFolder()
    {
        lk::fs::CFileManager* files = lk::fs::GetFileManager();
        const lk::fs::CPath user = files->GetUserDataFolder();
        if (user.IsEmpty())
            return {};
        const lk::fs::CPath saves = lk::fs::CPath::Combine(user, u"saves");
        if (!files->CreatePrivateFolders(saves))
            return {};
        return saves.GetSlashed();
    }

    // The profile of the folder saved last, shown as the page opens.
    void ShowNewestProfile()
    {
        const std::u16string folder = SavesFolder();
        m_ProfileLine = u"No profile is saved yet.";
        if (folder.empty())
            return;
        long long newest = -1;
        for (const lk::fs::FileEntry& entry :
             lk::fs::GetFileManager()->FindFiles(lk::fs::CPath(folder), u"*.prf", false, true))
        {
            game::CProfile profile;
            if (!profile.Load(entry.path.GetSlashed()))
                continue;
            const long long saved = std::atoll(profile.GetSaveTime().c_str());
            if (saved >= newest)
            {
                newest = saved;
                ShowProfile(profile);
            }
        }
    }

    void SaveProfile(const std::u16string& name)
    {
        const std::u16string folder = SavesFolder();
        if (name.empty() || folder.empty())
        {
            m_ProfileLine = folder.empty() ? u"There is no folder for saves." : u"Type a name first.";
            return;
        }
        // The page keeps one profile: a new name renames it.
        if (!game::IsValidUid(m_Uid))
        {
            char uid[9];
            m_Uid = game::MakeRandomUid(uid);
        }
        game::CProfile profile(name, m_Uid);
        const std::u16string path = game::ProfilePath(folder, m_Uid);
        game::CProfile back;
        if (!profile.Save(path) || !back.Load(path))
        {
            m_ProfileLine = u"The profile could not be saved: the log tells why.";
            return;
        }
        ShowProfile(back);
    }

    void ShowProfile(const game::CProfile& profile)
    {
        m_Uid = profile.GetUid();
        const game::CProfile::NameText& name = profile.GetName();
        m_ProfileLine = u"Read back from " + lk::Utf8ToWide(m_Uid) + u".prf: the player " +
                        std::u16string(name.c_str(), name.size()) + u", saved " +
                        lk::Utf8ToWide(profile.FormatSaveTime().c_str()) + u".";
    }

    lk::fonts::CFont* m_Font = nullptr;
    lk::gui::WindowPtr m_Window;
    boost::intrusive_ptr<lk::gui::CEditWidget> m_Name;
    std::string m_Uid;
    std::u16string m_ProfileLine;
};
} // namespace

std::unique_ptr<CSamplePage> MakeTextInputPage()
{
    return std::make_unique<CTextInputPage>();
}
