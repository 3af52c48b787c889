// Routing of the reader's events to self-loading objects: root names, skipped subtrees, handler ends, stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/xml_self_loaded_data.h"
#include "res_fixture.h"

namespace
{
using lk::test::TextRecord;
using lk::test::Xml;

// Records every call it gets; takes children named "take" (as itself) and "other" (as a second recorder).
class CRecorder : public lk::res::CXmlSelfLoadedData
{
public:
    explicit CRecorder(std::vector<std::string>& log, std::string tag) : m_Log(log), m_Tag(std::move(tag)) {}

    // Leaving handler unset makes the dispatcher skip the child with all it contains, while
    // returning false ends the parse. Here only "stop" returns false, and "other" is skipped when
    // there is no second recorder.
    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override
    {
        // The name is given as pointer and length, so it is copied by length and not read up to a
        // terminator.
        const std::string name(levels[depth].name, levels[depth].nameLength);
        m_Log.push_back(m_Tag + " child " + name);
        if (name == "take")
        {
            handler = this;
            handlerName = "take";
        }
        else if (name == "other" && m_Other)
        {
            handler = m_Other;
            handlerName = "other";
        }
        return name != "stop";
    }
    bool OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name, const lk::misc::XmlSpan& value,
                     bool) override
    {
        m_Log.push_back(m_Tag + " attr " + std::string(name.text, name.length) + "=" +
                        std::string(value.text, value.length));
        return true;
    }
    bool OnElementEnd() override
    {
        m_Log.push_back(m_Tag + " end");
        return true;
    }
    bool OnChildEnd(const lk::res::XmlHandlerRecord& child) override
    {
        m_Log.push_back(m_Tag + " childend " + child.name.ToStdString());
        return m_ChildEndResult;
    }

    // Held by reference so that several recorders can write to one log, which then shows the order
    // of calls across them. The log must outlive the recorders.
    std::vector<std::string>& m_Log;
    std::string m_Tag;
    CXmlSelfLoadedData* m_Other = nullptr;
    bool m_ChildEndResult = true;
};
} // namespace

TEST(XmlDispatch, MissingOrEmptyTextIsBadData)
{
    std::vector<std::string> log;
    CRecorder recorder(log, "r");
    EXPECT_EQ(recorder.LoadXml("package", nullptr), lk::res::kBadData);
    lk::fs::FileData empty;
    EXPECT_EQ(recorder.LoadXml("package", &empty), lk::res::kBadData);
    // The quote of the id is never closed, so the text is malformed rather than missing, with the
    // same result.
    const std::string broken = Xml("<package id=\"a></package>");
    const lk::fs::FileData record = TextRecord(broken);
    EXPECT_EQ(recorder.LoadXml("package", &record), lk::res::kBadData);
}

TEST(XmlDispatch, RootNameIsFoundAtAnyDepthAndOtherwiseNothingIsCalled)
{
    std::vector<std::string> log;
    CRecorder recorder(log, "r");
    const std::string noPackage = Xml("<collection id=\"c\"><res id=\"a\"/></collection>");
    lk::fs::FileData record = TextRecord(noPackage);
    EXPECT_EQ(recorder.LoadXml("package", &record), lk::res::kOk);
    EXPECT_TRUE(log.empty());

    const std::string deeper = Xml("<outer x=\"1\"><package id=\"p\"><take a=\"2\"/><skip b=\"3\"><take/></skip>"
                                   "</package><package id=\"q\"/></outer>");
    record = TextRecord(deeper);
    EXPECT_EQ(recorder.LoadXml("package", &record), lk::res::kOk);
    // A skipped subtree reaches nobody; after the first "package" ends, the next one is picked up again.
    const std::vector<std::string> expected = {"r attr id=p", "r child take",    "r attr a=2",
                                               "r end",       "r childend take", "r child skip",
                                               "r end",       "r attr id=q",     "r end"};
    EXPECT_EQ(log, expected);
}

namespace
{
// An outer recorder that hands "other" children to an inner one; both write to one log.
struct Nested
{
    lk::res::Result Load(const char* rootName, const std::string& body)
    {
        // Cleared so that a test can load several documents and compare each log on its own.
        log.clear();
        const std::string text = Xml(body);
        const lk::fs::FileData record = TextRecord(text);
        return outer.LoadXml(rootName, &record);
    }

    std::vector<std::string> log;
    CRecorder outer{log, "o"};
    CRecorder inner{log, "i"};
    // Outer points to the inner of this same object, and both write to its log, so a copied Nested
    // would still work on the original's members.
    Nested() { outer.m_Other = &inner; }
};
} // namespace

TEST(XmlDispatch, EmptyRootNameHandsTheRootToTheObjectAsAChild)
{
    Nested nested;
    EXPECT_EQ(nested.Load("", "<other k=\"v\"><take/></other>"), lk::res::kOk);
    // Inner handles "take" itself, so it ends twice: first for "take", followed by its own child
    // end, then for "other", whose child end goes to outer.
    const std::vector<std::string> expected = {"o child other",   "i attr k=v", "i child take",    "i end",
                                               "i childend take", "i end",      "o childend other"};
    EXPECT_EQ(nested.log, expected);
}

TEST(XmlDispatch, FalseFromAHandlerStopsTheParseWithoutFailure)
{
    Nested nested;
    // Inner still returns true from its own end call, so the stop can come only from the parent.
    nested.outer.m_ChildEndResult = false;
    // The parent's child-end result decides, so the second "other" is never reached.
    EXPECT_EQ(nested.Load("root", "<root><other/><other/><stop/></root>"), lk::res::kOk);
    const std::vector<std::string> expected = {"o child other", "i end", "o childend other"};
    EXPECT_EQ(nested.log, expected);

    nested.outer.m_ChildEndResult = true;
    EXPECT_EQ(nested.Load("root", "<root><stop/><take/></root>"), lk::res::kOk);
    // After the stop not even the end of the root is reported, so a handler cannot count on an end
    // call for each element that was opened.
    EXPECT_EQ(nested.log, std::vector<std::string>{"o child stop"});
}
