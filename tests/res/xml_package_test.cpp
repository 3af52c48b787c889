// XML packages: the package name and its "res" entries in order.
#include <gtest/gtest.h>

#include "res/xml_package.h"
#include "res_fixture.h"

namespace
{
using lk::test::TextRecord;
using lk::test::Xml;

// Plain copy of the two checked fields. The defaulted comparison covers both, so whole lists can
// be compared, order included.
struct Entry
{
    std::string id;
    std::string collection;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const lk::res::CXmlPackage& package)
{
    std::vector<Entry> out;
    for (const auto& entry : package.m_Entries)
        out.push_back({entry->GetId()->ToStdString(), entry->GetCollection()->ToStdString()});
    return out;
}

} // namespace

TEST(XmlPackage, EntriesInOrder)
{
    // Only direct "res" children with exactly that name count: "inner", "resource", "Res" and the
    // one inside "group" give no entry. The order of attributes is free, unknown ones are ignored,
    // a repeated entry is kept twice, and a missing collection stays empty.
    const std::string text = Xml(R"(<package id="main_package" version="2"><res id="a" collection="main"/>)"
                                 R"(<res collection="other" extra="1" id="b"><res id="inner" collection="x"/></res>)"
                                 R"(<resource id="no"/><Res id="no"/><group><res id="no"/></group>)"
                                 R"(<res id="a" collection="main"/><res id="nocoll"/></package>)");
    const lk::fs::FileData record = TextRecord(text);
    const lk::res::CXmlPackage package("package", &record);
    EXPECT_EQ(package.m_Name.ToStdString(), "main_package");
    const std::vector<Entry> expected = {{"a", "main"}, {"b", "other"}, {"a", "main"}, {"nocoll", ""}};
    EXPECT_EQ(Entries(package), expected);
    // The package text gives an entry no type or profile, so both stay empty until their setters
    // are called.
    EXPECT_TRUE(package.m_Entries[0]->GetType()->IsEmpty());
    EXPECT_TRUE(package.m_Entries[0]->GetProfile()->IsEmpty());
}

TEST(XmlPackage, OtherRootsAndBrokenTexts)
{
    // Only a "package" element counts, wherever it stands.
    const std::string other = Xml(R"(<collection id="c"><res id="a" collection="main"/></collection>)");
    lk::fs::FileData record = TextRecord(other);
    EXPECT_TRUE(lk::res::CXmlPackage("package", &record).m_Entries.empty());
    const std::string deeper = Xml(R"(<wrap><package id="p"><res id="a" collection="c"/></package></wrap>)");
    record = TextRecord(deeper);
    const lk::res::CXmlPackage found("package", &record);
    EXPECT_EQ(found.m_Name.ToStdString(), "p");
    EXPECT_EQ(found.m_Entries.size(), 1u);

    // A record without data leaves the package empty; a broken text keeps the entries before the error.
    lk::fs::FileData none;
    const lk::res::CXmlPackage empty("package", &none);
    EXPECT_TRUE(empty.m_Name.IsEmpty());
    EXPECT_TRUE(empty.m_Entries.empty());
    // The text breaks off inside the second "res", after its id was read but before its collection
    // had a value. The entry therefore exists with the id "b" and an empty collection, and code
    // that uses a partly read package must expect such an entry.
    const std::string broken = Xml(R"(<package id="p"><res id="a" collection="c"/><res id="b" collection=)");
    record = TextRecord(broken);
    const lk::res::CXmlPackage partial("package", &record);
    const std::vector<Entry> expected = {{"a", "c"}, {"b", ""}};
    EXPECT_EQ(Entries(partial), expected);
}

TEST(XmlPackage, EntrySettersCopy)
{
    lk::res::CXmlAssetPackageEntry entry;
    lk::String<char, 88> type("Image");
    entry.SetType(&type);
    // Changes the source string after the call. An entry that kept only the pointer would now
    // return "changed".
    type = "changed";
    EXPECT_EQ(entry.GetType()->ToStdString(), "Image");
    // Null is accepted and clears the field, so the earlier "Image" must not remain.
    entry.SetType(nullptr);
    EXPECT_TRUE(entry.GetType()->IsEmpty());
    const lk::String<char, 88> profile("en");
    entry.SetProfile(&profile);
    entry.SetId(&profile);
    entry.SetCollection(&profile);
    EXPECT_EQ(entry.GetProfile()->ToStdString(), "en");
}
