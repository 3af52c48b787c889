/*
 * Tests the settings tree that is built from XML: elements become groups, attributes become
 * values, and special elements index their children by name. The tests load short documents, look
 * groups and values up directly or by deep search, and edit, clone and destroy trees. Names and
 * value texts are interned in pools shared by the whole process, so equality is often checked by
 * address, and pool sizes and use counts are compared with a baseline taken at the start of the
 * test.
 */
#include "core/settings/settings.h"

#include "core/misc/text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{

using lk::core::CSettings;
using lk::core::CSettingsGroup;
using lk::core::CSettingsRefCountedConstString;
using lk::core::SettingsName;

// Put in front of the inline documents; being a std::string, it also lets literals be appended
// with +.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(Settings, LoadsTheSampleGameDescription)
{
    CSettings settings;
    ASSERT_TRUE(settings.LoadXml(std::string(LK_SOURCE_DIR) + "/data/sample/game.xml"));
    const CSettingsGroup& game = settings.GetGroup("settings");
    EXPECT_EQ(game.GetValue("company"), "Lantern Works");
    // Starts at a value the file does not hold, so a read that writes nothing is noticed.
    int32_t version = -1;
    EXPECT_TRUE(game.GetValueAs("version", version));
    EXPECT_EQ(version, 100);
    bool live = false;
    EXPECT_TRUE(game.GetValueAs("live", live));
    EXPECT_TRUE(live);
    std::u16string title;
    EXPECT_TRUE(game.GetValueAs("window_title", title));
    // The text arrives as it stands in the file; loading does not replace the placeholder.
    EXPECT_EQ(title, u"$1");
    EXPECT_EQ(settings.GetGroup("profile", true).GetValue("lang"), "en");
    // The group lies deeper in the tree: the deep search above finds it, while a plain search
    // looks at the top level alone.
    EXPECT_EQ(settings.FindGroup("profile"), nullptr);

    // The mapped form reads the same file.
    CSettings mapped;
    // This form takes a UTF-16 path, hence the conversion.
    ASSERT_TRUE(mapped.LoadXmlFile(lk::Utf8ToWide(std::string(LK_SOURCE_DIR) + "/data/sample/game.xml")));
    EXPECT_EQ(mapped.GetGroup("settings").GetValue("version"), "100");
}

TEST(Settings, MissingOrBrokenFilesFail)
{
    CSettings settings;
    EXPECT_FALSE(settings.LoadXml(std::string(LK_SOURCE_DIR) + "/data/sample/no_such_file.xml"));
    EXPECT_FALSE(settings.LoadXmlFile(u"/proc/no_such_file.xml"));
    // Groups made before a syntax error stay.
    EXPECT_FALSE(settings.LoadXmlString((kDecl + "<a x=\"1\"><b y=\"2").c_str()));
    // A failed load can leave a partly filled object, so a caller that needs an empty one has to
    // call Clear.
    EXPECT_EQ(settings.GetGroup("a").GetValue("x"), "1");
}

// A typed read of one value into a variable that starts at 77 (true for flags): whether it converted, and what
// the variable then holds.
struct TypedRead
{
    bool converted;
    // Kept as text so that one table can hold the expected results of all the types.
    std::string held;
};

// Each instance has the same signature whatever T is, so the table below can store the type to
// read as a plain function pointer.
template <class T> TypedRead ReadAs(const CSettingsGroup& g, const char* key)
{
    T var{};
    // The flag starts as true so that a successful read of "0" and a refused read of "2" end
    // differently: false and true.
    if constexpr (std::is_same_v<T, bool>)
        var = true;
    else if constexpr (std::is_arithmetic_v<T>)
        var = 77;
    // On failure var must keep its starting value, which is what the table's 77 and true entries
    // check.
    const bool converted = g.GetValueAs(key, var);
    std::ostringstream held;
    if constexpr (std::is_same_v<T, SettingsName>)
        held << var.c_str();
    else if constexpr (std::is_same_v<T, bool>)
        held << (var ? "true" : "false");
    else
        held << +var; // int8_t and uint8_t as numbers
    return {converted, held.str()};
}

TEST(Settings, TypedReadsTakeWholeValuesAndKeepDefaultsOtherwise)
{
    using Reader = TypedRead (*)(const CSettingsGroup&, const char*);
    struct Case
    {
        // Null and "" are different cases: an absent value leaves the default alone, while an
        // empty one converts to 0.
        const char* text; // null: no such value
        Reader read;
        bool converted;
        const char* held;
    };
    // A number has to use up the whole text and fit its type. One leading plus is accepted, but
    // not a second sign after it. 300 is over the 255 of uint8_t, and 4294967295 is the largest
    // uint32_t. 1e39 is over the float maximum of about 3.4e38 but fits a double, so it appears
    // once as a refusal and once as a success.
    const Case cases[] = {
        {"42", ReadAs<int32_t>, true, "42"},
        {"-7", ReadAs<int32_t>, true, "-7"},
        {"+5", ReadAs<int32_t>, true, "5"},
        {"", ReadAs<int32_t>, true, "0"},
        {"abc", ReadAs<int32_t>, false, "77"},
        {"12x", ReadAs<int32_t>, false, "77"},
        {" 1", ReadAs<int32_t>, false, "77"},
        {"+-5", ReadAs<int32_t>, false, "77"},
        {"++5", ReadAs<int32_t>, false, "77"},
        {"+", ReadAs<int32_t>, false, "77"},
        {"-", ReadAs<int32_t>, false, "77"},
        {nullptr, ReadAs<int32_t>, false, "77"},
        {"-7", ReadAs<uint32_t>, false, "77"},
        {"+-5", ReadAs<uint32_t>, false, "77"},
        {"4294967295", ReadAs<uint32_t>, true, "4294967295"},
        {"300", ReadAs<uint8_t>, false, "77"},
        {"-9000000000", ReadAs<int64_t>, true, "-9000000000"},
        {"2.5", ReadAs<float>, true, "2.5"},
        {"+-2.5", ReadAs<float>, false, "77"},
        {"abc", ReadAs<float>, false, "77"},
        // Only finite decimal numbers the type holds.
        {"inf", ReadAs<float>, false, "77"},
        {"-infinity", ReadAs<float>, false, "77"},
        {"nan", ReadAs<float>, false, "77"},
        {"+nan", ReadAs<double>, false, "77"},
        {"1e39", ReadAs<float>, false, "77"},
        {"1e39", ReadAs<double>, true, "1e+39"},
        {"0x10", ReadAs<float>, false, "77"},
        {"0x10", ReadAs<int32_t>, false, "77"},
        {".5", ReadAs<float>, true, "0.5"},
        {"-.5e1", ReadAs<float>, true, "-5"},
        {"2.", ReadAs<float>, true, "2"},
        {"2.5 ", ReadAs<float>, false, "77"},
        {"true", ReadAs<bool>, true, "true"},
        {"0", ReadAs<bool>, true, "false"},
        {"2", ReadAs<bool>, false, "true"},
        {"True", ReadAs<bool>, false, "true"},
        {"abc", ReadAs<SettingsName>, true, "abc"},
    };
    std::string doc = kDecl + "<g ";
    // Attributes are named after their row, v0, v1 and so on. A null row writes nothing but still
    // uses up its number, so reading v11 finds no such value.
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].text != nullptr)
            doc += "v" + std::to_string(i) + "=\"" + cases[i].text + "\" ";
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString((doc + "/>").c_str()));
    const CSettingsGroup& g = s.GetGroup("g");
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        const TypedRead got = c.read(g, ("v" + std::to_string(i)).c_str());
        const std::string what = c.text ? c.text : "(missing)";
        EXPECT_EQ(got.converted, c.converted) << "case " << i << ": " << what;
        EXPECT_EQ(got.held, c.held) << "case " << i << ": " << what;
    }
}

TEST(Settings, DeepSearchIsPreOrder)
{
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString((kDecl + "<r><a><x id=\"grandchild\"/></a><x id=\"child\"/></r>").c_str()));
    const CSettingsGroup& r = s.GetGroup("r");
    // The search goes all the way down into the first child before it looks at the second, so the
    // x inside a wins over the x beside it. The plain search on the next line sees direct children
    // only.
    EXPECT_EQ(r.GetGroup("x", true).GetValue("id"), "grandchild");
    EXPECT_EQ(r.GetGroup("x").GetValue("id"), "child");
    // Counts direct children, a and x; the nested x is left out of both counts.
    EXPECT_EQ(r.GetGroupCount(), 2u);
    EXPECT_EQ(r.GetGroupCount("x"), 1u);
}

TEST(Settings, GroupWithValueMatchesTheExactText)
{
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString(
        (kDecl + "<r><i v=\"1 \" n=\"a\"/><i v=\"01\" n=\"b\"/><i v=\"1\" n=\"c\"/><i v=\"1\" n=\"d\"/></r>").c_str()));
    const CSettingsGroup& r = s.GetGroup("r");
    // "1 " and "01" come first but do not match, since no trimming or numeric comparison takes
    // place. Of the two exact matches the earlier one, c, is returned.
    EXPECT_EQ(r.GetGroupWithValue("i", "v", "1").GetValue("n"), "c");
    // A name that exists with another value and a name that does not exist both give null.
    EXPECT_EQ(r.FindGroupWithValue("i", "v", "2"), nullptr);
    EXPECT_EQ(r.FindGroupWithValue("j", "v", "1"), nullptr);
}

TEST(Settings, NextGroupWalksSiblings)
{
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString((kDecl + "<r><a/><b/></r>").c_str()));
    const CSettingsGroup& a = s.GetGroup("r").GetFirstGroup();
    EXPECT_STREQ(a.GetName().c_str(), "a");
    EXPECT_STREQ(a.GetNextGroup().GetName().c_str(), "b");
    // The end of a sibling chain is the shared empty group, not null. It is also its own
    // successor, so a loop over siblings has to compare addresses with GetEmptyGroup to come to an
    // end.
    EXPECT_EQ(&a.GetNextGroup().GetNextGroup(), &CSettingsGroup::GetEmptyGroup());
    EXPECT_EQ(&CSettingsGroup::GetEmptyGroup().GetNextGroup(), &CSettingsGroup::GetEmptyGroup());
    // Group a has no children, so the second step already yields the empty group, and the Find
    // form reports null there.
    EXPECT_EQ(s.GetGroup("r").GetFirstGroup().GetFirstGroup().FindFirstGroup(), nullptr);
}

TEST(Settings, NamedObjectsIndexTheirChildren)
{
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString((kDecl + "<settings debug=\"1\"><named_object name=\"ma&amp;in\" lost=\"x\">"
                                         "<item a=\"1\"/></named_object><NAMED_OBJECT NAME=\"deep\"><x/></NAMED_OBJECT>"
                                         "<other><named_object name=\"inner\"><leaf b=\"2\"/></named_object></other>"
                                         "</settings>")
                                    .c_str()));
    const CSettingsGroup& root = s.GetGroup("settings");
    // The attributes of the settings element stay ordinary values; only named_object elements are
    // treated specially.
    EXPECT_EQ(root.GetValue("debug"), "1");
    // The named_object makes no group; its child hangs on the group above it, indexed by the name.
    EXPECT_EQ(root.GetGroupCount(), 3u);
    // The index key is the decoded attribute, so the document's ma&amp;in is looked up as ma&in.
    EXPECT_EQ(root.GetNamedGroup("ma&in").GetValue("a"), "1");
    // One group reached in two ways: as an ordinary child and through the index.
    EXPECT_EQ(&root.GetGroup("item"), &root.GetNamedGroup("ma&in"));
    // Other attributes of a named_object are dropped and do not pass to its child.
    EXPECT_FALSE(root.GetNamedGroup("ma&in").HasValue("lost"));
    // Names are matched without regard to case.
    EXPECT_STREQ(root.GetNamedGroup("deep").GetName().c_str(), "x");
    // The index belongs to the group directly above the named_object, here other, so root does not
    // know the name.
    EXPECT_EQ(root.FindNamedGroup("inner"), nullptr);
    // Even the deep form misses it, because that search goes down only through groups that are
    // themselves indexed, and neither settings nor other is. The empty text comes from the empty
    // group.
    EXPECT_EQ(s.GetNamedGroup("inner", true).GetValue("b"), "");
    EXPECT_EQ(root.GetGroup("other").GetNamedGroup("inner").GetValue("b"), "2");
}

TEST(Settings, NamedObjectsWithoutAGroupAreRefused)
{
    // An indexed child needs a real group to hang on. The first document has none above the
    // named_object; in the second, the element above is itself a named_object and makes no group.
    for (const std::string& doc : {kDecl + "<named_object name=\"top\"><item a=\"1\"/></named_object>",
                                   kDecl + "<r><named_object name=\"a\"><named_object name=\"b\"><i/>"
                                           "</named_object></named_object></r>"})
    {
        CSettings s;
        EXPECT_FALSE(s.LoadXmlString(doc.c_str())) << doc;
        // Children of the refused element must not end up elsewhere in the tree. Each document
        // contains one of the two names.
        EXPECT_EQ(s.FindGroup("item", true), nullptr);
        EXPECT_EQ(s.FindGroup("i", true), nullptr);
    }
}

TEST(Settings, DeepNamedSearchGoesThroughIndexedGroups)
{
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString((kDecl + "<r><named_object name=\"outer\"><g><named_object name=\"inner\">"
                                         "<h v=\"deep\"/></named_object></g></named_object></r>")
                                    .c_str()));
    const CSettingsGroup& r = s.GetGroup("r");
    EXPECT_EQ(r.FindNamedGroup("inner"), nullptr);
    // The path is r, then g through the name outer, then h through the name inner. It works
    // because g is indexed, in contrast to the plain groups of the test above.
    EXPECT_EQ(r.GetNamedGroup("inner", true).GetValue("v"), "deep");
}

TEST(Settings, DuplicateValuesAreKeptSorted)
{
    CSettings s;
    // The reader accepts a repeated attribute, and both values are stored.
    ASSERT_TRUE(s.LoadXmlString((kDecl + "<g b=\"1\" a=\"2\" b=\"3\" c=\"4\"/>").c_str()));
    CSettingsGroup& g = *s.FindGroup("g");
    EXPECT_EQ(g.GetValueCount(), 4u);
    const std::string b = g.GetValue("b");
    // Which of two equal names a lookup finds is left open, so callers must not rely on the first
    // or the last.
    EXPECT_TRUE(b == "1" || b == "3");
    std::vector<std::string> names;
    for (uint32_t i = 0; i < g.GetValueCount(); ++i)
        names.push_back(g.GetValueName(i).c_str());
    // Values are listed by name, not in document order, so an index from GetValueName can shift
    // when a value is added or removed.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "b", "c"}));
    // An index past the end gives an empty name.
    EXPECT_STREQ(g.GetValueName(9).c_str(), "");

    // Removes both entries called b, taking the count from 4 to 2.
    g.RemoveValue("b");
    EXPECT_EQ(g.GetValueCount(), 2u);
    EXPECT_FALSE(g.HasValue("b"));
    EXPECT_EQ(g.GetValue("a"), "2");
    EXPECT_EQ(g.GetValue("c"), "4");

    // Replaces the existing a and adds d, so two calls raise the count by one, from 2 to 3.
    g.SetValue("a", "20");
    g.SetValue("d", "5");
    EXPECT_EQ(g.GetValue("a"), "20");
    EXPECT_EQ(g.GetValue("d"), "5");
    EXPECT_EQ(g.GetValueCount(), 3u);
}

TEST(Settings, FindValueOverManyNames)
{
    CSettingsGroup g("g");
    // Added from 99 down and read from 0 up, so a lookup cannot depend on the order of insertion.
    for (int i = 99; i >= 0; --i)
        g.AddValueText(("k" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(g.GetValue(("k" + std::to_string(i)).c_str()), std::to_string(i));
    // Neither a name that extends the stored k10 nor an empty name may match.
    EXPECT_FALSE(g.HasValue("k100"));
    EXPECT_FALSE(g.HasValue(""));
}

TEST(Settings, LoadsAppendAndClearEmpties)
{
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString((kDecl + "<first/>").c_str()));
    // A second load adds its groups behind those already there, and a document may have more than
    // one top-level element. The chain becomes first, second, third.
    ASSERT_TRUE(s.LoadXmlString((kDecl + "<second/><third/>").c_str()));
    EXPECT_STREQ(s.GetFirstGroup().GetName().c_str(), "first");
    EXPECT_STREQ(s.GetFirstGroup().GetNextGroup().GetNextGroup().GetName().c_str(), "third");
    s.Clear();
    EXPECT_EQ(s.GetGroupCount(), 0u);
    EXPECT_TRUE(s.GetName().IsEmpty());
}

TEST(Settings, AddRemoveAndClone)
{
    CSettingsGroup root("root");
    auto child = std::make_shared<CSettingsGroup>("child");
    child->AddValueText("v", "1");
    // The index name is separate from the group's own name: this group is called child but is
    // found as idx. The test keeps its own shared pointer, so the group survives its removal
    // below.
    root.AddGroup(child, "idx");
    root.AddGroup(std::make_shared<CSettingsGroup>("plain"));
    EXPECT_EQ(child->GetParent(), &root);

    CSettingsGroup copy;
    root.Clone(copy);
    EXPECT_STREQ(copy.GetName().c_str(), "root");
    EXPECT_EQ(copy.GetNamedGroup("idx").GetValue("v"), "1");
    // Cloning makes new groups, so the address differs although the index name and the value are
    // carried over.
    EXPECT_NE(&copy.GetNamedGroup("idx"), child.get());
    EXPECT_EQ(copy.GetGroupCount(), 2u);

    // Removal must also clear the parent pointer and the index entry; otherwise the child would
    // point to a group it no longer belongs to, and idx would still find it.
    root.RemoveGroup(child.get());
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(root.FindNamedGroup("idx"), nullptr);
    EXPECT_EQ(root.GetGroupCount(), 1u);
    // The copy is independent and keeps both of its groups.
    EXPECT_EQ(copy.GetGroupCount(), 2u);
}

TEST(Settings, NamesArePooled)
{
    const SettingsName* a = lk::core::PoolSettingsName("pooled_name");
    // The length cuts the text to its first 11 characters, "pooled_name". The source string is
    // gone after this statement, so the pool has to hold its own copy.
    const SettingsName* b = lk::core::PoolSettingsName(std::string("pooled_name_x").c_str(), 11);
    EXPECT_EQ(a, b);
    EXPECT_NE(a->GetCachedHash(), 0);
    CSettingsGroup g1("same"), g2("same");
    // Two unrelated groups with equal names refer to the same pooled record.
    EXPECT_EQ(&g1.GetName(), &g2.GetName());
}

TEST(Settings, TextPoolCountsAndCollects)
{
    // Other tests use the same pool, so sizes are only compared with this starting point.
    const uint32_t pooled0 = CSettingsRefCountedConstString::GetPooledBytes();
    {
        CSettingsRefCountedConstString a("pool test text");
        CSettingsRefCountedConstString b(std::string("pool test text"));
        EXPECT_EQ(a, b);
        // Equal texts built from a literal and from a string share one stored entry.
        EXPECT_EQ(&a.str(), &b.str());
        EXPECT_TRUE(a == std::string("pool test text"));
    }
    std::vector<CSettingsRefCountedConstString> many;
    for (int i = 0; i < 300; ++i)
        many.emplace_back("a long unique text to fill the pool, number " + std::to_string(i));
    const uint32_t filled = CSettingsRefCountedConstString::GetPooledBytes();
    // The fixed part is 44 characters and the number adds at least one, so 45 is a lower bound for
    // a text and 13,500 for the 300 together.
    EXPECT_GE(filled, pooled0 + 300 * 45);
    EXPECT_GE(CSettingsRefCountedConstString::GetUsedBytes(), 300u * 45);
    // The check below asks for a drop of over 9,000 bytes, not the whole amount, since released
    // texts can stay in the pool until a later collection.
    many.clear();
    // Releasing them leaves far more than 11 % unused, so a collection has run.
    EXPECT_LT(CSettingsRefCountedConstString::GetPooledBytes(), filled - 200 * 45);
}

TEST(Settings, SmallTextPoolKeepsUnreferencedTexts)
{
    const uint32_t pooled0 = CSettingsRefCountedConstString::GetPooledBytes();
    // Starting at 2,048 bytes or less leaves room for the two texts below the collection limit,
    // whichever tests ran before.
    if (pooled0 > 2048)
        GTEST_SKIP() << "the pool is already large in this process";
    {
        CSettingsRefCountedConstString a("a small pool keeps this text");
        CSettingsRefCountedConstString b("and this one");
    }
    // Wholly unreferenced now, but the pool is below 4,096 bytes: nothing is collected.
    const uint32_t added = sizeof("a small pool keeps this text") + sizeof("and this one");
    // sizeof includes the terminating zero, and so does the pool's count: 29 + 13 = 42 bytes.
    EXPECT_EQ(CSettingsRefCountedConstString::GetPooledBytes(), pooled0 + added);
    // Interning the text again finds the kept entry.
    EXPECT_EQ(CSettingsRefCountedConstString::Intern("and this one")->second, 0u);
    // Intern found the existing entry, so nothing was added. The use count of 0 also shows that
    // interning alone does not count as a use.
    EXPECT_EQ(CSettingsRefCountedConstString::GetPooledBytes(), pooled0 + added);
}

// A document interns its texts once and counts their uses when it ends: shared entries, the right counts, and
// entity-decoded values that do not share the reader's decoding buffer.
TEST(Settings, LoadedTextsAreSharedAndCounted)
{
    const std::string text = "a text counted across a document";
    // Holds a use for the whole test, so the entry cannot be collected and its address stays good
    // for the comparisons below.
    const CSettingsRefCountedConstString held(text);
    const uint32_t before = CSettingsRefCountedConstString::Intern(text)->second;
    {
        CSettings s;
        ASSERT_TRUE(s.LoadXmlString((kDecl + "<r a=\"" + text + "\" b=\"&lt;\" c=\"&gt;\" d=\"" + text + "\"><c a=\"" +
                                     text + "\" e=\"&amp;&amp;\"/></r>")
                                        .c_str()));
        const CSettingsGroup& r = s.GetGroup("r");
        const CSettingsGroup& c = r.GetGroup("c");
        EXPECT_EQ(r.GetValue("b"), "<");
        EXPECT_EQ(r.GetValue("c"), ">");
        EXPECT_EQ(c.GetValue("e"), "&&");
        // Equal addresses show that the loaded value refers to the pooled text instead of holding
        // a copy.
        EXPECT_EQ(&r.GetValue("a"), &held.str());
        EXPECT_EQ(&r.GetValue("d"), &held.str());
        EXPECT_EQ(&c.GetValue("a"), &held.str());
        // Three uses in the document: a and d of r, and a of c.
        EXPECT_EQ(CSettingsRefCountedConstString::Intern(text)->second, before + 3);

        CSettings copy;
        s.Clone(copy);
        // The clone shares the same entry but counts its own three uses, giving 3 + 3 = 6.
        EXPECT_EQ(CSettingsRefCountedConstString::Intern(text)->second, before + 6);
    }
    // Both trees are gone and have given back all their uses. A count that stayed higher would
    // keep the text from ever being collected.
    EXPECT_EQ(CSettingsRefCountedConstString::Intern(text)->second, before);

    // A document that fails half-way still counts what it built.
    {
        CSettings s;
        EXPECT_FALSE(s.LoadXmlString((kDecl + "<r a=\"" + text + "\"><c b=\"" + text + "\"/><d e=\"").c_str()));
        // The two complete attributes count, while the one cut off at the end does not. If they
        // were not counted, releasing the tree would take the number below where it began.
        EXPECT_EQ(CSettingsRefCountedConstString::Intern(text)->second, before + 2);
    }
    EXPECT_EQ(CSettingsRefCountedConstString::Intern(text)->second, before);
}

// A loaded document's names live with the groups made from it: a group taken out of the tree, or a copy cloned
// from it, keeps them after the document's bytes and the tree itself are gone.
TEST(Settings, LoadedGroupsOutliveTheirDocumentAndTree)
{
    auto settings = std::make_unique<CSettings>();
    {
        std::string doc = kDecl + "<root kind=\"top\"><named_object name=\"first\"><item a=\"\" b=\"caf\xC3\xA9 &amp; "
                                  "co\"/></named_object><item a=\"2\"/></root>";
        ASSERT_TRUE(settings->LoadXmlBuffer(doc.data(), doc.size()));
        // Overwrites the source bytes, so a name or value still pointing into the buffer would
        // come out as x characters.
        doc.assign(doc.size(), 'x');
    }
    // Shared pointers keep these two groups alive when the settings object that owned the tree is
    // destroyed.
    const lk::core::SettingsGroupPtr root = settings->GetChildren().front();
    const lk::core::SettingsGroupPtr item = root->GetChildren().front();
    CSettingsGroup copy;
    root->Clone(copy);
    settings.reset();

    EXPECT_STREQ(root->GetName().c_str(), "root");
    EXPECT_STREQ(item->GetName().c_str(), "item");
    // An empty value is still present; HasValue tells it apart from an absent one, for which
    // GetValue would give the same text.
    EXPECT_TRUE(item->HasValue("a"));
    EXPECT_EQ(item->GetValue("a"), "");
    // The entity is decoded and the two-byte UTF-8 character passes through unchanged.
    EXPECT_EQ(item->GetValue("b"), "caf\xC3\xA9 & co");
    EXPECT_STREQ(item->GetValueName(1).c_str(), "b");
    // The index has to survive together with the group that holds it.
    EXPECT_EQ(&root->GetNamedGroup("first"), item.get());
    EXPECT_EQ(copy.GetValue("kind"), "top");
    // Counts the indexed item and the plain one, since both are ordinary children.
    EXPECT_EQ(copy.GetGroupCount("item"), 2u);
    EXPECT_EQ(copy.GetNamedGroup("first").GetValue("b"), "caf\xC3\xA9 & co");
    EXPECT_STREQ(copy.GetNamedGroup("first").GetValueName(0).c_str(), "a");
}

// Within one document equal names are one record; names longer than a name holds are cut, so names that differ
// only past the cut become the same name.
TEST(Settings, DocumentNamesAreSharedAndCut)
{
    // 87 characters is the most a name keeps, so any suffix added below is cut off.
    const std::string longName(87, 'n');
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString((kDecl + "<r><" + longName + "_tail1 " + longName + "a=\"1\" " + longName +
                                 "b=\"2\"/><" + longName + "_tail2/><q v=\"x\"/><q v=\"y\"/></r>")
                                    .c_str()));
    const CSettingsGroup& r = s.GetGroup("r");
    // The two elements differ only in _tail1 and _tail2, so after the cut both have the same name.
    EXPECT_EQ(r.GetGroupCount(SettingsName(longName.c_str())), 2u);
    const CSettingsGroup& first = r.GetFirstGroup();
    EXPECT_STREQ(first.GetName().c_str(), longName.c_str());
    // The two attribute names differ only in their 88th character and become equal as well, but
    // both values are kept as duplicates.
    EXPECT_EQ(first.GetValueCount(), 2u);
    EXPECT_TRUE(first.GetValue(SettingsName(longName.c_str())) == "1" ||
                first.GetValue(SettingsName(longName.c_str())) == "2");
    // The same address, not just equal text, shows that the document stores the name once. The q
    // elements below check this for a short name and for a value name.
    EXPECT_EQ(&first.GetName(), &first.GetNextGroup().GetName());
    const CSettingsGroup& q1 = r.GetGroup("q");
    EXPECT_EQ(&q1.GetName(), &q1.GetNextGroup().GetName());
    EXPECT_EQ(&q1.GetValueName(0), &q1.GetNextGroup().GetValueName(0));
    EXPECT_EQ(r.GetGroupWithValue("q", "v", "y").GetValue("v"), "y");
}

TEST(Settings, ParallelLoadsDoNotInterfere)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // Each thread loads into its own settings objects, so the name and text pools are what
        // they share. The attribute names repeat after 37 rounds and the value texts are the same
        // in all four threads, which makes them meet on the same entries.
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
            {
                CSettings s;
                const std::string doc = kDecl + "<r t=\"" + std::to_string(t) + "\" n" + std::to_string(i % 37) +
                                        "=\"" + std::to_string(i) + "\"><c v=\"text " + std::to_string(i) + "\"/></r>";
                // A failed ASSERT leaves only this thread's function; the remaining threads run on
                // and are still joined.
                ASSERT_TRUE(s.LoadXmlString(doc.c_str()));
                ASSERT_EQ(s.GetGroup("r").GetValue("t"), std::to_string(t));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
}

} // namespace
