/*
 * Checks how the game description is read from game.xml and what follows from it: values, the user
 * and all-users folders, the log level and the language profile. Most tests write a file into the
 * working folder and then call GetGameDescription, whose first call does the loading. The
 * description, the file manager and the log are shared objects, so a loop over cases has to drop
 * the old state before it writes the next file. Results are read from the getters, the log text
 * and the folders that do or do not appear on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "core/diag/log.h"
#include "core/fs/engine_folders_fixture.h"
#include "core/fs/file_access.h"
#include "core/fs/file_manager.h"
#include "core/system/game_description.h"

namespace
{
using lk::core::CGameDescription;
using lk::test::ReadWholeFile;
using lk::test::WriteWholeFile;

// The sample shared by several tests. The profile languages are comma-separated lists, and
// full_version is deliberately present but empty.
const char* const kGameXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<settings company="Lantern Works" product="Lantern Keep" version="105" full_version="" window_title="Keep"
          debug="2" language="en">
  <resources_profiles default="en" lang="en" live="true">
    <profile id="en" lang="en,fr"/>
    <profile id="de" lang="german,de"/>
    <profile id="es" lang="spanish"/>
  </resources_profiles>
</settings>
)";

// Documents of the settings reader begin with the declaration.
std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

// Each test runs in a working folder of its own, with the user and all-users data folders below it.
class GameDescriptionTest : public lk::test::EngineFoldersTest
{
protected:
    void SetUp() override
    {
        EngineFoldersTest::SetUp();
        // Keeps the lookup of all-users data inside the test folder instead of the machine's real
        // data folders. The folder is not created here, so a test has no all-users layer unless it
        // calls MakeCommonFolder.
        m_Env.Set("XDG_DATA_DIRS", m_Dir / "system");
    }
    // The all-users layer of the sample company and product, as the system would install it.
    std::string MakeCommonFolder()
    {
        const std::string folder = m_Dir / "system/Lantern Works/Lantern Keep";
        std::filesystem::create_directories(folder);
        // Rights are set on each level explicitly, because the umask could otherwise leave a
        // folder writable by the group.
        for (const std::string& f : {m_Dir / "system", m_Dir / "system/Lantern Works", folder})
            chmod(f.c_str(), 0755);
        return folder;
    }
};

TEST_F(GameDescriptionTest, WithoutGameXmlTheDefaultsStay)
{
    CGameDescription* d = lk::core::GetGameDescription();
    EXPECT_EQ(d->GetCompany(), u"Tovaro Luminark");
    EXPECT_EQ(d->GetProduct(), u"");
    EXPECT_EQ(d->GetVersion(), 0);
    EXPECT_TRUE(d->GetUserFolder().IsEmpty());
    EXPECT_TRUE(d->GetCommonFolder().IsEmpty());
    EXPECT_TRUE(d->IsLive());
    // With no file to read, Load reports failure and the defaults above remain.
    EXPECT_FALSE(d->Load());
    // Without a product name no user folder is made, not even its parent.
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "home"));
}

TEST_F(GameDescriptionTest, KeysAndThePrivateUserFolder)
{
    // Must be written before the first GetGameDescription call, which reads it.
    WriteWholeFile(m_Dir / "work/game.xml", kGameXml);
    CGameDescription* d = lk::core::GetGameDescription();
    EXPECT_EQ(d->GetCompany(), u"Lantern Works");
    EXPECT_EQ(d->GetProduct(), u"Lantern Keep");
    EXPECT_EQ(d->GetVersion(), 105);
    EXPECT_EQ(d->GetWindowTitle(), u"Keep");
    EXPECT_EQ(d->GetDebug(), 2);
    EXPECT_EQ(d->GetDefaultProfileId().ToStdString(), "en");
    EXPECT_EQ(d->GetDefaultLang().ToStdString(), "en");

    const std::string user = m_Dir / "home/Lantern Works/Lantern Keep";
    EXPECT_EQ(d->GetUserFolder().GetNarrow(), user);
    struct stat st;
    // Both the company and the product folder must be open to their owner only, so the check
    // covers each level.
    for (const std::string& folder : {user, m_Dir / "home/Lantern Works"})
    {
        ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    // The "/" binds tighter than "+", so the path is built first and then joined to the message.
    EXPECT_NE(LogText().find("Access rights of '" + m_Dir / "home/Lantern Works' are left unchanged"),
              std::string::npos);
    EXPECT_TRUE(d->GetCommonFolder().IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "system")) << "the all-users folder is never created";
    // The file manager knows the product folders from now on (crash reports, file sources).
    EXPECT_EQ(lk::fs::GetFileManager()->GetUserDataFolder().GetNarrow(), user);
}

// Company and product each become exactly one folder below the data folder, or no folder is made at all.
TEST_F(GameDescriptionTest, NamesThatAreNotOneFolderAreRefused)
{
    // Covers a slash in either name, a lone dot and control characters. The XML references &#10;
    // and &#9; arrive as a newline and a tab, which the log must show escaped as \x0A and \x09, so
    // that a name can not break a log line.
    struct Case
    {
        const char* attributes;
        const char* logged;
    } cases[] = {
        {R"(company="Co" product="Lantern/Keep")", "Lantern/Keep"},
        {R"(company="Lantern/Works" product="Keep")", "Lantern/Works"},
        {R"(company="." product=".")", "."},
        {R"(company="Co" product="Keep&#10;Two")", "Keep\\x0ATwo"},
        {R"(company="Co&#9;" product="Keep")", "Co\\x09"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // Drops the previous case's description, so that the next call loads the new file.
        Reset();
        // Removed so that a folder found afterwards can only come from this case.
        std::filesystem::remove_all(m_Dir / "home");
        WriteWholeFile(m_Dir / "work/game.xml", Xml(std::string("<settings ") + c.attributes + "/>"));
        CGameDescription* d = lk::core::GetGameDescription();
        EXPECT_TRUE(d->GetUserFolder().IsEmpty());
        // Not even the company folder may appear when only the product is refused.
        EXPECT_FALSE(std::filesystem::exists(m_Dir / "home"));
        EXPECT_NE(LogText().find(std::string("Refused the name '") + c.logged + "'"), std::string::npos);
    }
}

TEST_F(GameDescriptionTest, TitleVersionRule)
{
    struct Case
    {
        const char* attributes;
        const char16_t* expected;
    };
    // The version splits into hundreds and remainder, the latter without padding: 105 gives 1 and
    // 5, so "1.5", while 150 gives "1.50" and 7 gives "0.7". A full_version that is set replaces
    // the computed text.
    for (const Case& c : {Case{R"(version="105")", u"1.5"}, Case{R"(version="150")", u"1.50"},
                          Case{R"(version="7")", u"0.7"}, Case{R"(version="105" full_version="2.0.1")", u"2.0.1"}})
    {
        Reset();
        WriteWholeFile(m_Dir / "work/game.xml", Xml(std::string(R"(<settings product="P" )") + c.attributes + "/>"));
        EXPECT_EQ(lk::core::GetGameDescription()->GetVersionText(), c.expected) << c.attributes;
    }
}

TEST_F(GameDescriptionTest, MalformedNumbersKeepTheirDefaultsAndAreLogged)
{
    // "1x5" must give the default 0 and not the leading 1. The bad values do not stop the company
    // from being read.
    WriteWholeFile(m_Dir / "work/game.xml", Xml(R"(<settings product="P" version="1x5" debug="" company="Co"/>)"));
    CGameDescription* d = lk::core::GetGameDescription();
    EXPECT_EQ(d->GetVersion(), 0);
    EXPECT_EQ(d->GetDebug(), 0);
    EXPECT_EQ(d->GetCompany(), u"Co");
    EXPECT_NE(LogText().find("[core][3]: Settings value 'version'"), std::string::npos);
}

// Detail lines are written only when the description asks for debugging; a log quieted further stays quiet.
TEST_F(GameDescriptionTest, DebugLevelDecidesWhetherDetailLinesAreWritten)
{
    // A null debug means no game.xml at all. Without debugging, level 0 is raised to 1; with it,
    // level 1 is lowered to 0. Starting levels 2 and 3 are left as they were in both cases.
    struct Case
    {
        const char* debug;
        int before;
        int after;
    } const cases[] = {{nullptr, 0, 1}, {"0", 0, 1}, {"1", 1, 0}, {"3", 0, 0}, {"1", 3, 3}, {"0", 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.debug ? c.debug : "none") + " from " + std::to_string(c.before));
        lk::core::DestroyGameDescription();
        // Needed for the case without a file, which would otherwise read the one left by an
        // earlier case.
        std::filesystem::remove(m_Dir / "work/game.xml");
        if (c.debug != nullptr)
            WriteWholeFile(m_Dir / "work/game.xml",
                           Xml(std::string(R"(<settings product="P" company="Co" debug=")") + c.debug + "\"/>"));
        // Set before loading, because loading is what adjusts the level.
        lk::diag::GetLog()->SetMinLevel(c.before);
        lk::core::GetGameDescription();
        EXPECT_EQ(lk::diag::GetLog()->GetMinLevel(), c.after);
    }
}

TEST_F(GameDescriptionTest, LiveFlag)
{
    // Only the exact text "true" keeps the flag set once the attribute is given, so "True" counts
    // as false. A missing attribute or element leaves the default, which is live.
    struct Case
    {
        const char* profiles;
        bool live;
    };
    for (const Case& c :
         {Case{R"(<resources_profiles live="true"/>)", true}, Case{R"(<resources_profiles live="True"/>)", false},
          Case{R"(<resources_profiles live="false"/>)", false}, Case{R"(<resources_profiles default="en"/>)", true},
          Case{"", true}})
    {
        Reset();
        WriteWholeFile(m_Dir / "work/game.xml",
                       Xml(std::string(R"(<settings product="P">)") + c.profiles + "</settings>"));
        EXPECT_EQ(lk::core::GetGameDescription()->IsLive(), c.live) << c.profiles;
    }
}

TEST_F(GameDescriptionTest, ProfileLookupByLanguageIsASubstringMatch)
{
    WriteWholeFile(m_Dir / "work/game.xml", kGameXml);
    CGameDescription* d = lk::core::GetGameDescription();
    struct Case
    {
        const char* language;
        const char* id;
    };
    // "fr" is found inside "en,fr" and so selects the profile "en"; "german" is found inside
    // "german,de". An empty language is part of any string, yet it must select nothing.
    for (const Case& c : {Case{"en", "en"}, Case{"fr", "en"}, Case{"de", "de"}, Case{"german", "de"},
                          Case{"it", nullptr}, Case{"", nullptr}})
    {
        const lk::core::CSettingsGroup* profile = d->FindLanguageProfile(c.language);
        // A null id marks a language that has no profile.
        if (c.id == nullptr)
        {
            EXPECT_EQ(profile, nullptr) << c.language;
            continue;
        }
        ASSERT_NE(profile, nullptr) << c.language;
        EXPECT_EQ(profile->GetValue(lk::core::SettingsName("id")), c.id);
    }

    // These variables take precedence over LANG in the usual locale rules, so they are cleared to
    // let LANG decide.
    m_Env.Unset("LANGUAGE");
    m_Env.Unset("LC_ALL");
    m_Env.Unset("LC_MESSAGES");
    m_Env.Set("LANG", "de_DE.UTF-8");
    // The description is not reloaded between the changes of LANG, so the profile has to be looked
    // up from the environment at each call.
    EXPECT_EQ(d->GetProfileId().ToStdString(), "de");
    // The whole language list of the matching profile is returned, not just the part that matched.
    EXPECT_EQ(d->GetProfileLang().ToStdString(), "german,de");
    m_Env.Set("LANG", "it_IT.UTF-8");
    EXPECT_EQ(d->GetProfileId().ToStdString(), "en") << "no profile: the default one";
    // The fallback is the lang attribute of resources_profiles, "en", and not the list "en,fr" of
    // the default profile.
    EXPECT_EQ(d->GetProfileLang().ToStdString(), "en");
    // The "C" locale names no language, so there is nothing to match.
    m_Env.Set("LANG", "C");
    EXPECT_EQ(d->FindLanguageProfile(), nullptr);
}

TEST_F(GameDescriptionTest, TheAllUsersVariantReplacesTheTreeButOnlyTheKeysItSets)
{
    WriteWholeFile(m_Dir / "work/game.xml", kGameXml);
    const std::string common = MakeCommonFolder();
    WriteWholeFile(common + "/win.game.xml", Xml(R"(<settings window_title="Installed" full_version="9.9"/>)"));
    // Both files are present at once to show that win.game.xml is preferred.
    WriteWholeFile(common + "/game.xml", Xml(R"(<settings window_title="Not this one"/>)"));
    // Set explicitly, since a variant that other users can write is refused.
    chmod((common + "/win.game.xml").c_str(), 0644);
    chmod((common + "/game.xml").c_str(), 0644);

    CGameDescription* d = lk::core::GetGameDescription();
    EXPECT_EQ(d->GetCommonFolder().GetNarrow(), common);
    EXPECT_EQ(d->GetWindowTitle(), u"Installed");
    EXPECT_EQ(d->GetVersionText(), u"9.9");
    EXPECT_EQ(d->GetCompany(), u"Lantern Works") << "kept from the program folder's file";
    EXPECT_EQ(d->GetVersion(), 105);
    // Values already read survive the variant, but the settings tree does not: the profiles from
    // the working folder's file can no longer be found.
    EXPECT_EQ(d->GetSettings().FindGroup(lk::core::SettingsName("resources_profiles"), true), nullptr)
        << "the tree is the variant's alone";
    EXPECT_NE(LogText().find("[core][1]: Loading additional game.xml from '" + common + "/win.game.xml'"),
              std::string::npos);

    // Without "win.game.xml" the all-users "game.xml" is the variant.
    Reset();
    std::filesystem::remove(common + "/win.game.xml");
    EXPECT_EQ(lk::core::GetGameDescription()->GetWindowTitle(), u"Not this one");
}

TEST_F(GameDescriptionTest, AVariantOtherUsersCanChangeIsRefused)
{
    WriteWholeFile(m_Dir / "work/game.xml", kGameXml);
    const std::string common = MakeCommonFolder();
    WriteWholeFile(common + "/win.game.xml", Xml(R"(<settings window_title="Planted"/>)"));
    // The write bit for other users is the only thing wrong with this file.
    chmod((common + "/win.game.xml").c_str(), 0666);
    CGameDescription* d = lk::core::GetGameDescription();
    EXPECT_EQ(d->GetWindowTitle(), u"Keep");
    // Load reports failure because of the refused variant, although the working folder's file was
    // read and its title kept.
    EXPECT_FALSE(d->Load());
    EXPECT_NE(LogText().find("is writable by other users"), std::string::npos);
}

TEST_F(GameDescriptionTest, AdditionalFilesAreReloadedWhenRemembered)
{
    WriteWholeFile(m_Dir / "work/game.xml", kGameXml);
    WriteWholeFile(m_Dir / "work/properties/a.xml", Xml(R"(<props_a value="1"/>)"));
    WriteWholeFile(m_Dir / "work/properties/b.xml", Xml(R"(<props_b value="2"/>)"));
    CGameDescription* d = lk::core::GetGameDescription();
    const lk::core::SettingsName a("props_a"), b("props_b");
    EXPECT_TRUE(d->LoadAdditionalXml(lk::fs::CPath(u"properties/a.xml")));
    // The false argument loads the file without remembering it for Reload.
    EXPECT_TRUE(d->LoadAdditionalXmlOpt(lk::fs::CPath(u"properties/b.xml"), false));
    EXPECT_FALSE(d->LoadAdditionalXml(lk::fs::CPath(u"properties/missing.xml")));
    // Shows that b was loaded, so its absence after Reload means that it was forgotten.
    EXPECT_NE(d->GetSettings().FindGroup(b), nullptr);

    // Succeeds even though missing.xml was asked for above, so a file that failed to load is not
    // remembered.
    EXPECT_TRUE(d->Reload());
    EXPECT_NE(d->GetSettings().FindGroup(a), nullptr);
    EXPECT_EQ(d->GetSettings().FindGroup(b), nullptr);
    EXPECT_NE(d->GetSettings().FindGroup(lk::core::SettingsName("settings")), nullptr);

    std::filesystem::remove(m_Dir / "work/properties/a.xml");
    // A remembered file that has since gone makes the whole reload report failure.
    EXPECT_FALSE(d->Reload());
}

TEST_F(GameDescriptionTest, CompanyOrProductLeavingTheDataFolderIsRefused)
{
    struct Case
    {
        const char* company;
        const char* product;
        const char* refused;
    };
    // A good company with a bad product too, so that the product's own check is what refuses it.
    for (const Case& c : {Case{"..", "P", ".."}, Case{"Co", "../../escape", "../../escape"}, Case{"Co", "..", ".."}})
    {
        Reset();
        WriteWholeFile(m_Dir / "work/game.xml",
                       Xml(std::string("<settings company=\"") + c.company + "\" product=\"" + c.product + "\"/>"));
        CGameDescription* d = lk::core::GetGameDescription();
        EXPECT_TRUE(d->GetUserFolder().IsEmpty()) << c.company << " / " << c.product;
        // The file manager must not learn the refused folder either, as other code takes the user
        // folder from there.
        EXPECT_TRUE(lk::fs::GetFileManager()->GetUserDataFolder().IsEmpty()) << c.company << " / " << c.product;
        // This is where the second case would end up: home/Co/../../escape climbs out of both
        // folders and leaves "escape" beside "home".
        EXPECT_FALSE(std::filesystem::exists(m_Dir / "escape"));
        EXPECT_FALSE(std::filesystem::exists(m_Dir / "home")) << c.company << " / " << c.product;
        EXPECT_NE(LogText().find(std::string("Refused the name '") + c.refused + "'"), std::string::npos)
            << c.company << " / " << c.product;
    }
}

TEST_F(GameDescriptionTest, SampleGameDescription)
{
    // The target must not exist yet, because copy_file throws instead of overwriting.
    // LK_SOURCE_DIR has to be a string supplied by the build.
    std::filesystem::copy_file(std::string(LK_SOURCE_DIR) + "/data/sample/game.xml", m_Dir / "work/game.xml");
    CGameDescription* d = lk::core::GetGameDescription();
    EXPECT_EQ(d->GetCompany(), u"Lantern Works");
    EXPECT_EQ(d->GetProduct(), u"Lantern Keep");
    EXPECT_FALSE(d->GetWindowTitle().empty());
    // The shipped sample's default profile is not the English one, which is therefore looked up
    // separately below.
    EXPECT_EQ(d->GetDefaultProfileId().ToStdString(), "cp");
    EXPECT_NE(d->FindLanguageProfile("en"), nullptr);
    EXPECT_TRUE(d->IsLive());
}
} // namespace
