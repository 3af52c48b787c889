// Strings assets through the resource system: the asset XML and its description, loading from a collection,
// the package writer's preparation and loading what it prepared.
#include <gtest/gtest.h>

#include "core/misc/little_endian.h"
#include "res/collection.h"
#include "res/strings_asset_desc.h"
#include "res/strings_factory.h"
#include "res_fixture.h"
#include "strings_fixtures.h"

using lk::res::CStringsAssetDesc;
using lk::res::CStringsFactory;

namespace
{
// Sets up one collection "ui" with one asset of the same id. Text 1 exists in English and Russian,
// text 2 in English only, and text 3 only in base.xml, which has no language. The tests tell by
// these ids which file an answer came from.
class StringsAssetTest : public lk::test::ResTest
{
protected:
    void SetUp() override
    {
        lk::test::ResTest::SetUp();
        // Makes Russian the current language, apart from the profile, which is "en" throughout.
        // That is why text 1 first reads "Zamok". It is set before the manager and the factory
        // exist, so neither can have seen another value.
        m_Env.Set("LANGUAGE", "ru");
        Write("assets/ui.col/collection.xml", lk::test::Xml("<collection id=\"ui\"><res id=\"ui\"/></collection>"));
        Write("assets/ui.col/ui.xml", lk::test::Xml(kAssetXml));
        Write("assets/ui.col/ui#en.xml", lk::test::StringsDoc("<s id=\"1\">Keep</s><s id=\"2\">Lamp</s>"));
        Write("assets/ui.col/ui#ru.xml", lk::test::StringsDoc("<s id=\"1\">Zamok</s>"));
        Write("assets/ui.col/base.xml", lk::test::StringsDoc("<s id=\"3\">base</s>"));
        // The files are on disk by now, so the manager finds the collection when it starts. The
        // factory is created after it, and TearDown takes the two down in the opposite order.
        StartManager("en");
        CStringsFactory::CreateInstance();
        m_Strings = CStringsFactory::GetInstance();
    }
    void TearDown() override
    {
        CStringsFactory::DestroyInstance();
        lk::test::ResTest::TearDown();
    }
    // The description and data of an asset as the resource manager makes them in live mode.
    CStringsAssetDesc* LoadDesc(const char* id, std::unique_ptr<lk::res::AssetData>& data)
    {
        lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
        // The caller receives a bare pointer and has to hand it on: to OnNewResource, or to
        // ReleaseAssetDesc when it is not registered.
        auto* desc = static_cast<CStringsAssetDesc*>(m_Strings->CreateAssetDesc(id, "en", "Strings"));
        EXPECT_EQ(manager->FindCollection("ui")->LoadAsset(id, data, desc), lk::res::kOk);
        return desc;
    }
    std::u16string Text(int32_t id) { return m_Strings->GetString(id); }

    // Full of things the loader must pass over: a profile "de" that is not asked for, an unknown
    // attribute, an element "other", and a lang="x" that contradicts the file name. What remains
    // is base.xml as the own file and ui#en.xml and ui#ru.xml as language files.
    static constexpr const char* kAssetXml =
        "<Strings id=\"ui\"><profile id=\"de\" file=\"x.xml\"><string file=\"de#de.xml\"/></profile>"
        "<profile id=\"en\" file=\"base.xml\" extra=\"1\"><string file=\"ui#en.xml\" lang=\"x\"/><other file=\"no\"/>"
        "<string file=\"ui#ru.xml\"/></profile></Strings>";
    CStringsFactory* m_Strings = nullptr;
};
} // namespace

TEST_F(StringsAssetTest, DescriptionCollectsTheLanguageFiles)
{
    const std::string xml = lk::test::Xml(kAssetXml);
    const lk::fs::FileData text = lk::test::TextRecord(xml);
    std::unique_ptr<lk::res::CXmlAssetDesc> made(m_Strings->CreateAssetDesc("ui", "en", "Strings"));
    auto& desc = static_cast<CStringsAssetDesc&>(*made);
    EXPECT_EQ(desc.GetType().ToStdString(), "Strings.2");
    lk::res::CXmlAssetLoader loader;
    ASSERT_EQ(loader.Load(&text, &desc), lk::res::kOk);
    EXPECT_EQ(desc.GetFile0().ToStdString(), "base.xml");
    ASSERT_NE(desc.GetHelper(), nullptr);
    std::vector<std::string> files;
    for (const auto& entry : desc.GetHelper()->GetEntries())
        files.push_back(entry.language.ToStdString() + ":" + entry.file.ToStdString());
    // The languages come from the file names, so the first entry is "en" in spite of its lang="x",
    // and the order is that of the XML.
    EXPECT_EQ(files, (std::vector<std::string>{"en:ui#en.xml", "ru:ui#ru.xml"}));

    // The stored record: the base record, then two zero words; read back without a file list.
    std::vector<uint8_t> image;
    // 504 bytes of base record and two words of 4 bytes make 512, so the words lie at 504 and 508.
    // An image cut to 508 bytes lacks the last word and must be refused below.
    ASSERT_EQ(desc.GetBinaryImage(image), 512u);
    EXPECT_EQ(lk::misc::GetU32(image.data() + 504), 0u);
    EXPECT_EQ(lk::misc::GetU32(image.data() + 508), 0u);
    CStringsAssetDesc read;
    ASSERT_TRUE(read.ReadBinaryImage(image.data(), image.size()));
    EXPECT_EQ(read.GetFile0().ToStdString(), "base.xml");
    EXPECT_EQ(read.GetHelper(), nullptr);
    EXPECT_FALSE(read.ReadBinaryImage(image.data(), 508));

    // Equal when both lists hold the same files in the same order.
    CStringsAssetDesc same = desc;
    CStringsAssetDesc swapped("Strings.2", "ui", "en");
    swapped.AddFileToHelper("ui#ru.xml");
    swapped.AddFileToHelper("ui#en.xml");
    CStringsAssetDesc none("Strings.2", "ui", "en");
    CStringsAssetDesc otherType("Strings", "ui", "en");
    EXPECT_TRUE(desc.IsEqual(same));
    EXPECT_FALSE(desc.IsEqual(swapped));
    EXPECT_FALSE(desc.IsEqual(none));
    // Neither side has a file list, and they count as equal although only one was ever given an
    // own file. The type does count, as the next line shows.
    EXPECT_TRUE(none.IsEqual(read));
    EXPECT_FALSE(none.IsEqual(otherType));
    desc.ResetFiles();
    EXPECT_EQ(desc.GetHelper(), nullptr);
    EXPECT_TRUE(desc.GetFile0().IsEmpty());
}

TEST_F(StringsAssetTest, LoadsFromTheCollectionInTheCurrentLanguage)
{
    EXPECT_EQ(m_Strings->LoadStrings("ui"), lk::res::kOk);
    EXPECT_TRUE(m_Strings->IsLoaded("ui"));
    EXPECT_NE(m_Strings->LoadStrings("ui"), lk::res::kOk) << "loaded already";
    EXPECT_EQ(Text(1), u"Zamok");
    EXPECT_EQ(m_Strings->SetLanguage("en"), true);
    EXPECT_EQ(Text(2), u"Lamp");
    // The description's own file is the last entry, with the empty language.
    ASSERT_TRUE(m_Strings->SetLanguage("x"));
    // The container holds no "x", yet SetLanguage returns true and the texts come from the first
    // entry, English.
    EXPECT_EQ(Text(1), u"Keep") << "a missing language serves the first entry";
    std::vector<std::string> languages;
    for (const auto& language : m_Strings->GetLanguages())
        languages.push_back(language.ToStdString());
    // The entry with the empty language is listed as "__default_lang" and comes first here,
    // although it is last in the container.
    EXPECT_EQ(languages, (std::vector<std::string>{"__default_lang", "en", "ru"}));

    EXPECT_EQ(m_Strings->LoadStrings("nothing"), lk::res::kInvalidAsset);
}

TEST_F(StringsAssetTest, PreparedForPackagingAndLoadedBack)
{
    std::unique_ptr<lk::res::AssetData> data;
    CStringsAssetDesc* desc = LoadDesc("ui", data);
    ASSERT_EQ(m_Strings->PrepareDataForPackaginge(desc, data.get(), 0), lk::res::kOk);
    // The name is made of the asset's id "ui" and its profile "en". Three source files have become
    // one, so the file list is gone as well.
    EXPECT_EQ(desc->GetFile0().ToStdString(), "_b_ui_en.xml");
    EXPECT_EQ(desc->GetHelper(), nullptr);
    ASSERT_EQ(data->count, 1u);
    std::vector<lk::res::StringsContainerEntry> entries;
    ASSERT_TRUE(lk::res::ReadStringsContainer(data->files[0], entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[2].language.IsEmpty());

    // What the package writer stored loads as a container from its bindump.
    ASSERT_EQ(m_Strings->OnNewResource(desc, std::move(data)), lk::res::kOk);
    EXPECT_EQ(Text(1), u"Zamok");
    // Text 3 is in base.xml, whose entry has the empty language. The current language has an entry
    // of its own, so a text missing there yields the message and is not looked up in the others.
    EXPECT_EQ(Text(3), u"! string 3 is not found !") << "the own file's strings are in another language";

    // 32-bit characters on request; only "Strings.2" descriptions are prepared.
    desc = LoadDesc("ui", data);
    ASSERT_EQ(m_Strings->PrepareDataForPackaginge(desc, data.get(), 1), lk::res::kOk);
    const std::vector<uint8_t> wide = lk::test::Bytes(data->files[0]);
    // Two steps: the word at 4 + 96 = 100 is the offset of the first entry's bindump, and the
    // first word there is the size of its text area. Each text has 4 letters and a terminator, so
    // (5 + 5) * 4 = 40; with 16-bit characters it would be 20.
    EXPECT_EQ(lk::test::GetU32At(wide, lk::test::GetU32At(wide, 4 + 96)), 40u)
        << "\"Keep\", \"Lamp\": 10 units of 4 bytes";
    EXPECT_EQ(lk::res::CResourceManager::FreeAssetData(std::move(data), true), lk::res::kOk);
    lk::res::ReleaseAssetDesc(desc);
    CStringsAssetDesc plain("Strings", "ui", "en");
    lk::res::AssetData none;
    EXPECT_EQ(m_Strings->PrepareDataForPackaginge(&plain, &none, 0), lk::res::kInvalidAsset);
}

TEST_F(StringsAssetTest, NewResourcesByType)
{
    // A single table from a bindump or from XML.
    auto* dumped = new CStringsAssetDesc("Strings", "dumped", "en");
    dumped->SetFile0("_b_dumped_en.xml");
    auto data = std::make_unique<lk::res::AssetData>();
    data->count = 1;
    // This record is a bindump and the next one is XML text, both under the type "Strings". Their
    // file names differ in the same way as those of a prepared and a plain asset.
    data->files[0] = lk::test::MakeBindump("<s id=\"5\">five</s>");
    ASSERT_EQ(m_Strings->OnNewResource(dumped, std::move(data)), lk::res::kOk);
    EXPECT_EQ(Text(5), u"five");

    auto* xml = new CStringsAssetDesc("Strings", "xml", "en");
    xml->SetFile0("t.xml");
    data = std::make_unique<lk::res::AssetData>();
    data->count = 1;
    const std::string doc = lk::test::StringsDoc("<s id=\"6\">six</s>");
    data->files[0] = lk::test::CopyRecord(std::vector<uint8_t>(doc.begin(), doc.end()));
    ASSERT_EQ(m_Strings->OnNewResource(xml, std::move(data)), lk::res::kOk);
    EXPECT_EQ(Text(6), u"six");

    auto* again = new CStringsAssetDesc("Strings", "xml", "en");
    // The id "xml" was registered just above. The data is empty, yet the answer is kAlreadyPresent
    // and not a complaint about the data.
    EXPECT_EQ(m_Strings->OnNewResource(again, std::make_unique<lk::res::AssetData>()), lk::res::kAlreadyPresent);
    auto* other = new CStringsAssetDesc("Font", "font", "en");
    EXPECT_EQ(m_Strings->OnNewResource(other, std::make_unique<lk::res::AssetData>()), lk::res::kInvalidAsset);

    // Without a bindump and without a collection there is nothing to build the container from.
    ASSERT_EQ(lk::res::CResourceManager::GetInstance()->InitForProfile("en", false), lk::res::kOk);
    auto* packed = new CStringsAssetDesc("Strings.2", "packed", "en");
    packed->SetFile0("ui.xml");
    EXPECT_EQ(m_Strings->OnNewResource(packed, std::make_unique<lk::res::AssetData>()), lk::res::kInvalidAsset);
    EXPECT_FALSE(m_Strings->IsLoaded("packed"));
}
