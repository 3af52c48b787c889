#pragma once
// The application description: "game.xml" in the working folder, optionally replaced as a whole by the
// installation-wide "win.game.xml" (or "game.xml") of the all-users game data folder. It names the company and
// the product, which decide the data folders, the version shown in the title, the debug level and the resource
// profiles; its settings tree is also the game's general property store.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fs/path.h"
#include "core/misc/fixed_string.h"
#include "core/settings/settings.h"

namespace lk::core
{
class CGameDescription
{
public:
    // Loads the description; a failed load keeps the defaults.
    CGameDescription();
    CGameDescription(const CGameDescription&) = delete;
    CGameDescription& operator=(const CGameDescription&) = delete;

    [[nodiscard]] bool Load();
    // Empties the settings, loads again and then every remembered additional file; false at the first failure.
    [[nodiscard]] bool Reload();
    [[nodiscard]] bool LoadAdditionalXml(const lk::fs::CPath& path);
    [[nodiscard]] bool LoadAdditionalXmlOpt(const lk::fs::CPath& path, bool remember);
    [[nodiscard]] bool LoadXmlBuffer(const void* data, size_t size);

    // The "resources_profiles" group (the empty group when there is none).
    const CSettingsGroup& GetResourceProfiles() const;
    // The first profile whose "lang" contains the user interface language; null when none does.
    const CSettingsGroup* FindLanguageProfile() const;
    const CSettingsGroup* FindLanguageProfile(const std::string& language) const;
    lk::String<char, 88> GetProfileId() const;
    lk::String<char, 88> GetProfileLang() const;
    lk::String<char, 88> GetDefaultProfileId() const;
    lk::String<char, 88> GetDefaultLang() const;
    // "live" of the resource profiles equal to "true" exactly; true when there is no such value.
    bool IsLive() const;

    const std::u16string& GetCompany() const { return m_Company; }
    const std::u16string& GetProduct() const { return m_Product; }
    int32_t GetVersion() const { return m_Version; }
    const std::u16string& GetFullVersion() const { return m_FullVersion; }
    // The version as the title shows it: the full version, or version / 100 "." version % 100 without it.
    std::u16string GetVersionText() const;
    const std::u16string& GetWindowTitle() const { return m_WindowTitle; }
    int32_t GetDebug() const { return m_Debug; }
    // $XDG_DATA_HOME/<company>/<product>, created private to the user; empty before a successful load.
    const lk::fs::CPath& GetUserFolder() const { return m_UserFolder; }
    // The read-only all-users game data folder; empty when the system has none.
    const lk::fs::CPath& GetCommonFolder() const { return m_CommonFolder; }
    CSettings& GetSettings() { return m_Settings; }
    const CSettings& GetSettings() const { return m_Settings; }

    static constexpr const char16_t* kDefaultCompany = u"Tovaro Luminark";

private:
    void ParseKeys();
    // The log's minimum level follows the debug level: 0 with "debug" of 1 or more, else 1.
    void ApplyLogLevel() const;
    void MakeFolders();

    CSettings m_Settings;
    std::u16string m_Company = kDefaultCompany;
    std::u16string m_Product;
    int32_t m_Version = 0;
    std::u16string m_FullVersion;
    std::u16string m_WindowTitle;
    int32_t m_Debug = 0;
    lk::fs::CPath m_UserFolder;
    lk::fs::CPath m_CommonFolder;
    std::vector<lk::fs::CPath> m_AdditionalFiles;
};

// The description, created and loaded on first use.
CGameDescription* GetGameDescription();
// Deletes it; the next GetGameDescription loads a new one (tests).
void DestroyGameDescription();
} // namespace lk::core
