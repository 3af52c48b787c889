/*
 * Loads the game's description from game.xml into a settings tree, copies the "settings" group
 * into fields and derives the product's data folders from company and product. A description in
 * the all-users folder can then replace the tree. Profile, language and live queries read the tree
 * on each call, while the version text comes from the parsed fields. One shared instance is
 * created on first use and lives until it is destroyed explicitly.
 */
#include "core/system/game_description.h"

#include <mutex>

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/fs/file_manager.h"
#include "core/misc/text.h"
#include "core/system/engine_constants.h"
#include "core/system/system_info.h"

namespace lk::core
{
namespace
{
// Guards creation and deletion of the shared instance, not the use of the object afterwards.
std::mutex g_DescriptionCreation;
CGameDescription* g_Description = nullptr;

lk::String<char, 88> ValueOf(const CSettingsGroup& group, const char* name)
{
    return lk::String<char, 88>(group.GetValue(SettingsName(name)).c_str());
}
} // namespace

CGameDescription::CGameDescription()
{
    // A failed load is logged by Load and leaves the defaults, which is what the game then runs with.
    static_cast<void>(Load());
    ApplyLogLevel();
}

void CGameDescription::ApplyLogLevel() const
{
    // Detail lines (level 0) cost a formatted write each: only a debug description wants them. A program that
    // quieted its log further (tools, benchmarks) keeps its own level.
    lk::diag::CLog* log = lk::diag::GetLog();
    // A level of 2 or more is left alone; 0 and 1 are set anew, so a reload can switch detail
    // lines on or off.
    if (log->GetMinLevel() <= 1)
        log->SetMinLevel(m_Debug >= 1 ? 0 : 1);
}

bool CGameDescription::Load()
{
    if (!m_Settings.LoadXmlFile(u"game.xml"))
        return false;
    // The order matters: the folders are built from the parsed company and product, and
    // m_CommonFolder, needed below, is set by MakeFolders.
    ParseKeys();
    MakeFolders();

    // The installation-wide description lives in the all-users layer only; without that layer there is none.
    if (m_CommonFolder.IsEmpty())
        return true;
    lk::fs::CFileManager* fm = lk::fs::GetFileManager();
    lk::fs::CPath additional(kAdditionalDescriptionFile);
    if (IsPathRelative(additional.m_Text))
        additional = lk::fs::CPath::Combine(m_CommonFolder, additional.m_Text);
    // The configured file comes first, then a game.xml in the common folder. Having neither is
    // normal and counts as success.
    if (!fm->Exists(additional))
        additional = lk::fs::CPath::Combine(m_CommonFolder, u"game.xml");
    if (!fm->Exists(additional))
        return true;
    // Checked before anything is parsed. A refusal fails the load, but the values and folders from
    // the first description are already in place.
    if (!lk::fs::IsTrustedSystemFile(additional, m_CommonFolder))
        return false;
    LK_LOG("core", 1, "Loading additional game.xml from '%s'", additional.GetNarrow().c_str());
    // Read into a separate tree, so a file that fails to load leaves the current one untouched.
    CSettings replacement;
    if (!replacement.LoadXmlFile(additional.m_Text))
        return false;
    // It replaces the tree as a whole; fields it does not set keep the values read before.
    m_Settings.Clear();
    replacement.Clone(m_Settings);
    // Only the fields are read again. The folders keep the first description's names even if the
    // replacement has another company or product.
    ParseKeys();
    return true;
}

void CGameDescription::ParseKeys()
{
    const CSettingsGroup* settings = m_Settings.FindGroup(SettingsName("settings"), false);
    if (settings == nullptr)
        return;
    // A value that is not a whole number keeps the field's value; the settings log it.
    settings->GetValueAs(SettingsName("debug"), m_Debug);
    settings->GetValueAs(SettingsName("company"), m_Company);
    settings->GetValueAs(SettingsName("product"), m_Product);
    settings->GetValueAs(SettingsName("version"), m_Version);
    settings->GetValueAs(SettingsName("full_version"), m_FullVersion);
    settings->GetValueAs(SettingsName("window_title"), m_WindowTitle);
}

void CGameDescription::MakeFolders()
{
    // Company and product become folder names: they must stay single names below the data folders.
    if (m_Product.empty() || !lk::fs::CheckSingleFolderName(m_Company, "core") ||
        !lk::fs::CheckSingleFolderName(m_Product, "core"))
    {
        LK_LOG("core", 2, "No data folders: the description names no usable company and product");
        // The folder fields stay as they were. If the common folder is empty, Load then skips the
        // installation-wide description.
        return;
    }
    lk::fs::CFileManager* fm = lk::fs::GetFileManager();
    fm->SetProductFolders(m_Company, m_Product);

    m_UserFolder = fm->GetUserDataFolder();
    if (!m_UserFolder.IsEmpty() && !fm->Exists(m_UserFolder))
    {
        if (!fm->CreatePrivateFolders(m_UserFolder))
            LK_LOG("core", 3, "Can not create the user data folder '%s'", m_UserFolder.GetNarrow().c_str());
        // Applies to the company folder, the parent of the product's, and only when the user
        // folder did not exist yet.
        fm->GrantFullAccess(lk::fs::CPath::Combine(fm->GetAppDataFolder(), m_Company), true);
    }
    m_CommonFolder = fm->GetCommonDataFolder();
}

// Rebuilds the tree from the description and then loads the remembered files in the order they
// were added. Buffers from LoadXmlBuffer are not remembered and are gone afterwards. On failure
// the tree keeps whatever was loaded so far and the log level is not touched.
bool CGameDescription::Reload()
{
    m_Settings.Clear();
    if (!Load())
        return false;
    for (const lk::fs::CPath& path : m_AdditionalFiles)
    {
        if (!m_Settings.LoadXml(path.m_Text))
            return false;
    }
    ApplyLogLevel();
    return true;
}

bool CGameDescription::LoadAdditionalXml(const lk::fs::CPath& path)
{
    return LoadAdditionalXmlOpt(path, true);
}

bool CGameDescription::LoadAdditionalXmlOpt(const lk::fs::CPath& path, bool remember)
{
    if (!m_Settings.LoadXml(path.m_Text))
        return false;
    // Reached only after a successful load, so a file that failed here is not tried again by
    // Reload.
    if (remember)
        m_AdditionalFiles.push_back(path);
    return true;
}

bool CGameDescription::LoadXmlBuffer(const void* data, size_t size)
{
    // Changes the tree only; the parsed fields, such as the version or window title, keep their
    // values.
    return m_Settings.LoadXmlBuffer(data, size);
}

const CSettingsGroup& CGameDescription::GetResourceProfiles() const
{
    return m_Settings.GetGroup(SettingsName("resources_profiles"), true);
}

const CSettingsGroup* CGameDescription::FindLanguageProfile() const
{
    char language[64];
    if (!GetUILanguageName(language))
        return nullptr;
    return FindLanguageProfile(language);
}

const CSettingsGroup* CGameDescription::FindLanguageProfile(const std::string& language) const
{
    // An empty string is found in every text, so without this check the first profile would match.
    if (language.empty())
        return nullptr;
    for (const SettingsGroupPtr& profile : GetResourceProfiles().GetChildren())
    {
        // A substring match, so one profile can serve several languages: "en,de" matches "de". The
        // first matching child wins, which makes the order in the file significant.
        if (profile->GetValue(SettingsName("lang")).find(language) != std::string::npos)
            return profile.get();
    }
    return nullptr;
}

// Without a profile for the UI language, the id comes from the "default" value of the profiles
// group itself.
lk::String<char, 88> CGameDescription::GetProfileId() const
{
    const CSettingsGroup* profile = FindLanguageProfile();
    return profile ? ValueOf(*profile, "id") : GetDefaultProfileId();
}

lk::String<char, 88> CGameDescription::GetProfileLang() const
{
    const CSettingsGroup* profile = FindLanguageProfile();
    return profile ? ValueOf(*profile, "lang") : GetDefaultLang();
}

lk::String<char, 88> CGameDescription::GetDefaultProfileId() const
{
    return ValueOf(GetResourceProfiles(), "default");
}

lk::String<char, 88> CGameDescription::GetDefaultLang() const
{
    return ValueOf(GetResourceProfiles(), "lang");
}

bool CGameDescription::IsLive() const
{
    const CSettingsGroup& profiles = GetResourceProfiles();
    const SettingsName live("live");
    // A missing value means live; a present one must be exactly "true", so "1" or "True" gives
    // false.
    if (!profiles.HasValue(live))
        return true;
    return profiles.GetValue(live) == "true";
}

std::u16string CGameDescription::GetVersionText() const
{
    if (!m_FullVersion.empty())
        return m_FullVersion;
    // 105 shows as "1.5" and 150 as "1.50": the remainder is not padded.
    return lk::Utf8ToWide(std::to_string(m_Version / 100) + "." + std::to_string(m_Version % 100));
}

CGameDescription* GetGameDescription()
{
    std::lock_guard<std::mutex> guard(g_DescriptionCreation);
    // The constructor loads the files while the lock is held. The mutex is not recursive, so
    // nothing called from there may ask for the description again.
    if (g_Description == nullptr)
        g_Description = new CGameDescription();
    return g_Description;
}

void DestroyGameDescription()
{
    std::lock_guard<std::mutex> guard(g_DescriptionCreation);
    delete g_Description;
    // Lets the next GetGameDescription build a fresh instance; pointers handed out earlier are
    // dangling from here on.
    g_Description = nullptr;
}
} // namespace lk::core
