/*
 * Checks how the strings of the game's language are found on disk and served ahead of those loaded
 * from packages. The fixture enters a temporary game folder, and each test writes a description
 * and, where wanted, a strings file before it asks for the proxy. The proxy is then queried by id,
 * or handed to the strings factory, which consults it first when it expands references. The
 * working folder and the description are shared by the whole process, so both are reset after each
 * test.
 */
#include "game/base/strings_proxy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/fs/file_manager.h"
#include "core/fs/temp_tree.h"
#include "core/system/game_description.h"
#include "res/resource_manager.h"

namespace
{
// A game folder with the given language in its description, entered as the working folder.
struct StringsProxyTest : ::testing::Test
{
    void SetUp() override
    {
        env.Set("XDG_DATA_HOME", dir / "data");
        previous = lk::fs::GetFileManager()->GetWorkingFolder();
        lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(dir.Path()));
    }
    void TearDown() override
    {
        // The old folder is restored here because the temporary tree is a member and goes only
        // after TearDown, when nothing should be working in it any more.
        lk::fs::GetFileManager()->SetWorkingFolder(previous);
        lk::core::DestroyGameDescription();
    }
    void Describe(const std::string& language)
    {
        lk::test::WriteWholeFile(dir / "game.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings "
                                                   "company=\"Lantern Works\" product=\"Proxy Test\" language=\"" +
                                                       language + "\"/>");
        // Dropped after the new file is in place, so a description read for an earlier language is
        // not used again.
        lk::core::DestroyGameDescription();
    }
    // The folder is relative to the game folder, and the body goes into the XML unescaped.
    void WriteStrings(const std::string& folder, const std::string& body)
    {
        lk::test::WriteWholeFile(dir / folder + "/properties/strings.xml",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>" + body + "</strings>");
    }

    lk::test::TempDir dir;
    lk::test::EnvOverride env;
    lk::fs::CPath previous;
};
} // namespace

TEST_F(StringsProxyTest, TheLanguageFileIsAskedBeforeThePackages)
{
    Describe("ru");
    // Id 195 has a text, 196 is present but empty and 197 is missing; the last two must behave
    // differently below.
    WriteStrings("!langs/ru", "<s id=\"195\">Zamok</s><s id=\"196\"></s>");
    WriteStrings("!langs/en", "<s id=\"195\">Keep</s>");
    std::unique_ptr<game::CStringsProxy> proxy = game::CreateStringsProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(std::u16string(proxy->GetString(195)), u"Zamok");
    // Null marks a missing id, which lets the factory go on to the package.
    EXPECT_EQ(proxy->GetString(197), nullptr);

    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t><s id=\"196\">package</s><s "
                            "id=\"197\">package only</s></t>";
    lk::fs::FileData file;
    ASSERT_TRUE(lk::fs::AllocateFileData(file, static_cast<uint32_t>(doc.size())));
    std::copy(doc.begin(), doc.end(), const_cast<uint8_t*>(file.data));
    ASSERT_EQ(strings->LoadTableData("pkg", file, false), lk::res::kOk);
    strings->SetExternalSource(std::move(proxy));
    // The empty entry for 196 counts as an answer, so the package's text for it is not used; only
    // 197 comes from there.
    EXPECT_EQ(strings->ExpandStringReferences(u"$195|$196|$197"), u"Zamok||package only");
    lk::res::CStringsFactory::DestroyInstance();
    lk::res::CResourceManager::DestroyInstance();
}

TEST_F(StringsProxyTest, NoFileNoProxy)
{
    const struct
    {
        const char* language;
        const char* folder; // where the strings file lies, or null
        bool proxy;
    } cases[] = {
        {"de", nullptr, false},
        {"de", "!langs/en", false},
        {"", "!langs", true}, // no language: the file right under "!langs"
        {"../x", "x", false}, // the language must stay a folder under "!langs"
    };
    for (const auto& c : cases)
    {
        // The cases share one temporary folder, so a file left by an earlier case could yield a
        // proxy where none is expected.
        std::filesystem::remove_all(dir / "!langs");
        Describe(c.language);
        if (c.folder)
            WriteStrings(c.folder, "<s id=\"1\">x</s>");
        EXPECT_EQ(game::CreateStringsProxy() != nullptr, c.proxy) << c.language << " " << (c.folder ? c.folder : "");
    }
}

TEST_F(StringsProxyTest, AMalformedFileGivesAProxyWithoutStrings)
{
    Describe("en");
    // The closing tag is cut short. The file exists, so there is a proxy, but the entry before the
    // damage is not served.
    lk::test::WriteWholeFile(dir / "!langs/en/properties/strings.xml", "<?xml version=\"1.0\"?><s id=\"1\">x</s");
    std::unique_ptr<game::CStringsProxy> proxy = game::CreateStringsProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetString(1), nullptr);
}
