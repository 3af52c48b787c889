/*
 * Checks a strings factory that turns ids into texts, asking an optional external source first and
 * then the loaded tables from newest to oldest. The fixture sets LANGUAGE, creates the resource
 * manager and then the factory, and destroys the two in reverse order. Tests load XML tables,
 * bindumps or containers of several languages built by the fixtures header, then read the texts
 * back. Container texts depend on the current language, so the tests about them rely on the "de"
 * that the fixture sets before the factory exists.
 */
#include "res/strings_factory.h"

#include <gtest/gtest.h>

#include "core/fs/temp_tree.h"
#include "res/resource_manager.h"
#include "strings_fixtures.h"

using lk::fs::FileData;
using lk::res::CStringsFactory;
using namespace lk::test;

namespace
{
// Knows three ids and returns null for the rest. Null is the signal to go on to the tables: id 5
// is still found there while this source is set.
class CTableSource : public lk::res::IExtStringsSource
{
public:
    const char16_t* GetString(int32_t id) override
    {
        switch (id)
        {
        // This text is not expected to show up anywhere: id 0 reads as "$" even with a source set
        // and a table that defines id 0.
        case 0:
            return u"source zero";
        case 12:
            return u"twelve";
        case 7:
            return u"$1"; // inserted texts are not scanned again
        default:
            return nullptr;
        }
    }
};

struct StringsFactoryTest : ::testing::Test
{
    void SetUp() override
    {
        // The user's language decides which table a container serves first.
        env.Set("LANGUAGE", "de");
        // Created before the factory, which can then be found in the manager as "Strings" and
        // "Strings.2" without a registering call here.
        lk::res::CResourceManager::CreateInstance();
        CStringsFactory::CreateInstance();
        strings = CStringsFactory::GetInstance();
    }
    void TearDown() override
    {
        CStringsFactory::DestroyInstance();
        lk::res::CResourceManager::DestroyInstance();
    }

    lk::res::Result LoadTable(const char* id, const std::string& body)
    {
        const std::string doc = StringsDoc(body);
        // The record is not released here. LoadTableData takes it by reference, and the bad XML
        // case below expects it emptied even when the load fails.
        FileData file = CopyRecord(std::vector<uint8_t>(doc.begin(), doc.end()));
        return strings->LoadTableData(id, file, false);
    }
    lk::res::Result LoadContainer(const char* id, const std::vector<std::pair<std::string, std::string>>& languages)
    {
        FileData container = MakeContainer(languages);
        return strings->LoadContainerData(id, container);
    }
    // Copies the result at once, so a later miss, which rewrites the shared buffer, cannot change
    // a text already taken.
    std::u16string Text(int32_t id) { return strings->GetString(id); }

    EnvOverride env;
    CStringsFactory* strings = nullptr;
};
} // namespace

TEST_F(StringsFactoryTest, RegistersForBothTypes)
{
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    EXPECT_EQ(manager->FindFactory("Strings"), strings);
    EXPECT_EQ(manager->FindFactory("Strings.2"), strings);
    EXPECT_TRUE(strings->GetLanguage().Equals("de"));
}

TEST_F(StringsFactoryTest, SourceFirstThenTheNewestTable)
{
    // Ids 0 and 12 are defined here only to lose, to the fixed "$" and to the source. Id 5 is
    // hidden by the newer table, and id 6 is found by falling through to this one.
    ASSERT_EQ(LoadTable("old", "<s id=\"0\">zero</s><s id=\"5\">old five</s><s id=\"6\">six</s><s id=\"12\">t</s>"),
              lk::res::kOk);
    ASSERT_EQ(LoadTable("new", "<s id=\"5\">new five</s>"), lk::res::kOk);
    strings->SetExternalSource(std::make_shared<CTableSource>());
    EXPECT_EQ(Text(0), u"$");
    EXPECT_EQ(Text(12), u"twelve");
    EXPECT_EQ(Text(5), u"new five");
    EXPECT_EQ(Text(6), u"six");
    EXPECT_TRUE(strings->HasString(6));
    EXPECT_FALSE(strings->HasString(7)) << "the source is not the factory's";

    EXPECT_EQ(strings->ReleaseResource("new"), lk::res::kOk);
    // Releasing the newer table uncovers the older text, so a hidden entry is kept and not
    // overwritten.
    EXPECT_EQ(Text(5), u"old five");
    EXPECT_EQ(strings->ReleaseResource("new"), lk::res::kInvalidAsset);

    // Misses share one buffer.
    const char16_t* first = strings->GetString(404);
    EXPECT_EQ(std::u16string(first), u"! string 404 is not found !");
    // The call matters only for its effect on the buffer that first still points to. A caller that
    // keeps a miss text must copy it before the next miss.
    strings->GetString(-3);
    EXPECT_EQ(std::u16string(first), u"! string -3 is not found !");
}

TEST_F(StringsFactoryTest, ExpandsReferences)
{
    ASSERT_EQ(LoadTable("t", "<s id=\"12\">5</s><s id=\"7\">seven</s><s id=\"1\">one</s>"), lk::res::kOk);
    // Text is read from left to right and "$$" is used up as a pair: "$$$12" gives "$" and then
    // reference 12, so "$5", while "$$12" gives "$" and the plain digits. A number ends at the
    // first character that is not a digit, as in "$7a".
    const struct
    {
        const char* text;
        std::u16string expected;
    } cases[] = {
        {"Total: $12$$ left $", u"Total: 5$ left $"},
        {"$0", u"$"},
        {"$x", u"$x"},
        {"$7a", u"sevena"},
        {"$$12", u"$12"},
        {"$$$12", u"$5"},
        {"$", u"$"},
        {"$$", u"$"},
        {"a$1$7", u"aoneseven"},
        {"$99", u"! string 99 is not found !"},
        {"$4294967308", u"5"}, // the number wraps at 32 bits: 2^32 + 12
        {"\xC3\xA9$1", u"\u00e9one"},
        {"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strings->ExpandStringReferencesAnsi(c.text), c.expected) << c.text;
    EXPECT_EQ(strings->ExpandStringReferencesAnsi(static_cast<const char*>(nullptr)), u"");
    EXPECT_EQ(strings->ExpandStringReferences(u"[$1]"), u"[one]");

    strings->SetExternalSource(std::make_shared<CTableSource>());
    // A second scan would turn the inserted "$1" into the table's "one".
    EXPECT_EQ(strings->ExpandStringReferencesAnsi("$7 $12"), u"$1 twelve");
}

TEST_F(StringsFactoryTest, ContainersServeTheCurrentLanguage)
{
    ASSERT_EQ(LoadContainer("ui", {{"en", "<s id=\"1\">Hello</s>"}, {"ru", "<s id=\"1\">Privet</s>"}}), lk::res::kOk);
    EXPECT_EQ(Text(1), u"Hello") << "no 'de' in the container: its first language";
    EXPECT_TRUE(strings->SetLanguage("ru"));
    EXPECT_EQ(Text(1), u"Privet");
    ASSERT_EQ(LoadContainer("more", {{"en", "<s id=\"2\">More</s>"}, {"ru", "<s id=\"2\">Eshche</s>"}}), lk::res::kOk);
    EXPECT_EQ(Text(2), u"Eshche") << "loaded in the current language";
    for (const char* language : {"", "__default_lang"})
    {
        // Starts each pass from "ru", so that both names are seen to switch back to the user's
        // language.
        EXPECT_TRUE(strings->SetLanguage("ru"));
        EXPECT_TRUE(strings->SetLanguage(language));
        EXPECT_TRUE(strings->GetLanguage().Equals("de")) << language;
        EXPECT_EQ(Text(1), u"Hello") << language;
        EXPECT_EQ(Text(2), u"More") << language;
    }
    // "Strings" tables keep their texts whatever the language.
    ASSERT_EQ(LoadTable("plain", "<s id=\"3\">plain</s>"), lk::res::kOk);
    static_cast<void>(strings->SetLanguage("ru")); // only the texts matter here
    EXPECT_EQ(Text(3), u"plain");

    EXPECT_EQ(strings->ReleaseResource("ui"), lk::res::kOk);
    EXPECT_FALSE(strings->IsLoaded("ui"));
    EXPECT_TRUE(strings->IsLoaded("more"));
    strings->ReleaseAllResources();
    EXPECT_FALSE(strings->IsLoaded("more"));
    EXPECT_FALSE(strings->HasString(3));
}

TEST_F(StringsFactoryTest, LanguagesOfAllContainers)
{
    ASSERT_EQ(LoadContainer("a", {{"ru", ""}, {"en", ""}}), lk::res::kOk);
    ASSERT_EQ(LoadContainer("b", {{"en", ""}, {"", ""}}), lk::res::kOk);
    std::vector<std::string> names;
    for (const auto& language : strings->GetLanguages())
        names.push_back(language.c_str());
    // "en" is in both containers but listed once, the unnamed language appears as
    // "__default_lang", and the names come sorted, not in load order.
    EXPECT_EQ(names, (std::vector<std::string>{"__default_lang", "en", "ru"}));
}

TEST_F(StringsFactoryTest, LoadFailuresKeepNothing)
{
    ASSERT_EQ(LoadTable("t", "<s id=\"1\">first</s>"), lk::res::kOk);
    EXPECT_EQ(LoadTable("t", "<s id=\"1\">second</s>"), lk::res::kAlreadyPresent);
    // Tables and containers share one set of ids, so a container cannot take the id of a loaded
    // table.
    EXPECT_EQ(LoadContainer("t", {{"en", "<s id=\"1\">third</s>"}}), lk::res::kAlreadyPresent);
    EXPECT_EQ(Text(1), u"first");

    FileData xml = CopyRecord({'<', 'x'});
    EXPECT_EQ(strings->LoadTableData("bad xml", xml, false), lk::res::kBadData);
    EXPECT_EQ(xml.data, nullptr) << "the record is released";
    FileData empty;
    EXPECT_EQ(strings->LoadContainerData("empty", empty), lk::res::kInvalidAsset);

    std::vector<uint8_t> bytes = TakeBytes(MakeContainer({{"en", "<s id=\"1\">x</s>"}}));
    PutU32At(bytes, 4 + 100, 0xFFFFu);
    FileData spoilt = CopyRecord(bytes);
    EXPECT_EQ(strings->LoadContainerData("spoilt", spoilt), lk::res::kBadData);
    FileData bindump = CopyRecord({0xFF, 0xFF, 0, 0});
    // Reuses the id of the container that has just failed. kBadData instead of kAlreadyPresent
    // shows that a failed load does not occupy its id.
    EXPECT_EQ(strings->LoadTableData("spoilt", bindump, true), lk::res::kBadData);
    for (const char* id : {"bad xml", "empty", "spoilt"})
        EXPECT_FALSE(strings->IsLoaded(id)) << id;

    FileData good = MakeBindump("<s id=\"8\">eight</s>");
    ASSERT_EQ(strings->LoadTableData("dump", good, true), lk::res::kOk);
    EXPECT_EQ(Text(8), u"eight");
}
