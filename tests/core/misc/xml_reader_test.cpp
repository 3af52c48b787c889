/*
 * Drives the callback-based XML reader and compares the sequence of events it reports with
 * expected lists. Recorder supplies the five callbacks, turns the events into short strings and
 * can stop the parse at a chosen one; later tests pass small lambdas instead, to look at raw
 * pointers or per-level data. The cases cover nesting, malformed documents, character references,
 * the effect of the declared encoding and the lifetime of reported text. Elements are addressed by
 * depth in an array of levels, with the outermost at depth 0.
 */
#include "core/misc/xml_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using lk::misc::XmlLevel;
using lk::misc::XmlSpan;

// Records every event as a short line: E<depth>:name, A<depth>:name=value, H<depth>, T<depth>:text, X<depth>.
struct Recorder
{
    std::vector<std::string> events;
    // A negative value never stops the parse.
    int stopAfter = -1; // the event with this index returns false
    // The flag from the latest attribute or text callback; it stays false when neither has run.
    bool utf8 = false;

    bool Add(std::string event)
    {
        events.push_back(std::move(event));
        // The event is stored before the decision, so the one that stops the parse is still in the
        // list. With stopAfter = 1 the second event is recorded and then returns false.
        return stopAfter < 0 || static_cast<int>(events.size()) - 1 != stopAfter;
    }

    // The callbacks are static so that they fit plain function pointers; the user argument carries
    // the Recorder.
    static bool OnElement(void* user, XmlLevel* levels, uint32_t depth)
    {
        // Names and texts are spans without a guaranteed terminator, so their lengths must be used
        // when copying.
        return static_cast<Recorder*>(user)->Add("E" + std::to_string(depth) + ":" +
                                                 std::string(levels[depth].name, levels[depth].nameLength));
    }
    static bool OnAttribute(void* user, XmlLevel*, uint32_t depth, const XmlSpan& name, const XmlSpan& value, bool utf8)
    {
        auto* self = static_cast<Recorder*>(user);
        self->utf8 = utf8;
        return self->Add("A" + std::to_string(depth) + ":" + std::string(name.text, name.length) + "=" +
                         std::string(value.text, value.length));
    }
    // Fires once the attributes are done and before any content, also for a self-closing element.
    static bool OnHeadEnd(void* user, XmlLevel*, uint32_t depth)
    {
        return static_cast<Recorder*>(user)->Add("H" + std::to_string(depth));
    }
    static bool OnElementEnd(void* user, XmlLevel*, uint32_t depth)
    {
        return static_cast<Recorder*>(user)->Add("X" + std::to_string(depth));
    }
    static bool OnText(void* user, XmlLevel* levels, uint32_t depth, bool utf8)
    {
        auto* self = static_cast<Recorder*>(user);
        self->utf8 = utf8;
        return self->Add("T" + std::to_string(depth) + ":" + std::string(levels[depth].text, levels[depth].textLength));
    }

    bool Parse(const std::string& xml)
    {
        // OnElementEnd comes before OnText in the argument list, although a leaf's text is
        // reported before its end. The spans are copied into strings during the callbacks, so the
        // events stay usable after the parse.
        return lk::misc::ParseXml(xml.data(), xml.size(), this, OnElement, OnAttribute, OnHeadEnd, OnElementEnd,
                                  OnText);
    }
};

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

struct ReaderCase
{
    const char* title;
    std::string xml;
    bool result;
    std::vector<std::string> events; // {"*"}: not compared
    // Index of the event that stops the parse; -1 lets it run through.
    int stopAfter = -1;
};

// Builds depth elements inside one another. With 64 the deepest has index 63, the last level the
// reader accepts; 65 makes it fail.
std::string Nested(int depth)
{
    std::string xml = kDecl;
    for (int i = 0; i < depth; ++i)
        xml += "<e>";
    for (int i = 0; i < depth; ++i)
        xml += "</e>";
    return xml;
}

std::vector<ReaderCase> Cases()
{
    // Text is reported just before the end of an element that held nothing else: a child or a
    // comment suppresses it, while an empty pair of tags reports an empty text. A stop requested
    // by a callback still returns true, so true does not prove that the whole document was read.
    // Malformed input returns false, but events seen before the error have already been delivered;
    // a missing ">" in an end tag even comes after X0.
    return {
        {"self closing", kDecl + "<a x=\"1\" y='2'/>", true, {"E0:a", "A0:x=1", "A0:y=2", "H0", "X0"}},
        {"leaf text", kDecl + "<a>plain</a>", true, {"E0:a", "H0", "T0:plain", "X0"}},
        {"empty and blank texts",
         kDecl + "<r><a></a><b> x </b></r>",
         true,
         {"E0:r", "H0", "E1:a", "H1", "T1:", "X1", "E1:b", "H1", "T1: x ", "X1", "X0"}},
        {"entities in text", kDecl + "<a>x &amp; y</a>", true, {"E0:a", "H0", "T0:x & y", "X0"}},
        {"mixed content reports no text", kDecl + "<a>t<b/>u</a>", true, {"E0:a", "H0", "E1:b", "H1", "X1", "X0"}},
        {"comment hides text", kDecl + "<a><!-- c <x> -->t</a>", true, {"E0:a", "H0", "X0"}},
        {"quotes and blanks",
         kDecl + "<a x = 'say \"hi\"' y=\"it's\"/>",
         true,
         {"E0:a", "A0:x=say \"hi\"", "A0:y=it's", "H0", "X0"}},
        {"a decoded value ends at its quote, whatever follows",
         kDecl + "<a v=\"&lt;x\" w=\"&amp;\">&gt;y</a>",
         true,
         {"E0:a", "A0:v=<x", "A0:w=&", "H0", "T0:>y", "X0"}},
        {"predefined entities",
         kDecl + "<a v=\"&lt;&gt;&amp;&quot;&apos;\"/>",
         true,
         {"E0:a", "A0:v=<>&\"'", "H0", "X0"}},
        {"character references",
         kDecl + "<a v=\"&#65;&#x41;&#x4a;&#x4A;&#126;&#x0a;\"/>",
         true,
         {"E0:a", "A0:v=AAJJ~\n", "H0", "X0"}},
        {"references above ASCII become UTF-8",
         kDecl + "<a v=\"&#233;&#x20AC;&#x1F600;\"/>",
         true,
         {"E0:a", "A0:v=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "H0", "X0"}},
        {"empty end tag reports nothing", kDecl + "<a><b>t</></a>", true, {"E0:a", "H0", "E1:b", "H1", "X0"}},
        {"end tag names are not checked", kDecl + "<a>t</zzz>", true, {"E0:a", "H0", "T0:t", "X0"}},
        {"open elements at the end are fine", kDecl + "<a><b/>", true, {"E0:a", "H0", "E1:b", "H1", "X1"}},
        {"64 levels deep", Nested(64), true, {"*"}},
        {"callback stop", kDecl + "<a x=\"1\" y=\"2\"/><b/>", true, {"E0:a", "A0:x=1"}, 1},
        {"stop in text", kDecl + "<a>t</a><b/>", true, {"E0:a", "H0", "T0:t"}, 2},
        {"no declaration", "<a x=\"1\"/>", false, {}},
        {"no tag at all", "xml", false, {}},
        {"65 levels deep", Nested(65), false, {"*"}},
        {"stray end tag", kDecl + "<a/></a>", false, {"E0:a", "H0", "X0"}},
        {"unterminated attribute", kDecl + "<a v=\"abc", false, {"E0:a"}},
        {"attribute without quote", kDecl + "<a v=abc", false, {"E0:a"}},
        {"unterminated comment", kDecl + "<a><!-- x", false, {"E0:a", "H0"}},
        {"lone < at the end", kDecl + "<a>x<", false, {"E0:a", "H0"}},
        {"slash without >", kDecl + "<a/ >", false, {"E0:a", "H0"}},
        {"end tag without >", kDecl + "<a>x</a", false, {"E0:a", "H0", "T0:x", "X0"}},
        {"name runs to the end", kDecl + "<abc", false, {}},
    };
}

TEST(XmlReader, CaseTable)
{
    for (const ReaderCase& c : Cases())
    {
        Recorder recorder;
        recorder.stopAfter = c.stopAfter;
        EXPECT_EQ(recorder.Parse(c.xml), c.result) << c.title;
        // The deep nesting rows check the result alone, as their event lists would be long.
        if (c.events != std::vector<std::string>{"*"})
        {
            EXPECT_EQ(recorder.events, c.events) << c.title;
        }
    }
}

// How a value or a text reads after decoding. An '&' that does not begin a well-formed reference to a character
// stays a literal '&', and the rest of the document is read on.
TEST(XmlReader, ReferenceTable)
{
    // Each raw text is tried as an attribute value and as leaf text, and both must decode alike.
    // The number 4294967361 is 2^32 + 65: in 32 bits it would wrap to 65 and wrongly read as "A",
    // so the range check has to notice the overflow.
    const struct
    {
        const char* raw;
        std::string decoded;
    } cases[] = {
        {"Tom & Jerry", "Tom & Jerry"},
        {"&nbsp;", "&nbsp;"},
        {"&", "&"},
        {"x&", "x&"},
        {"&&amp;&", "&&&"},
        {"&amp", "&amp"},
        {"&lt;b&gt; & more", "<b> & more"},
        {"& #65;", "& #65;"},
        {"&#65;&#x41;&#X41;", "AAA"},
        {"&#6", "&#6"},
        {"x&#12", "x&#12"},
        {"&#x4G;", "&#x4G;"},
        {"&#;", "&#;"},
        {"&#x;", "&#x;"},
        {"&#-1;", "&#-1;"},
        // Not characters: the NUL, surrogates, and code points past U+10FFFF, also those that wrap 32 bits.
        {"&#0;", "&#0;"},
        {"&#x0;", "&#x0;"},
        {"&#xD800;", "&#xD800;"},
        {"&#xDFFF;", "&#xDFFF;"},
        {"&#x110000;", "&#x110000;"},
        {"&#1114112;", "&#1114112;"},
        {"&#x100000041;", "&#x100000041;"},
        {"&#4294967361;", "&#4294967361;"},
        // The neighbours of those ranges are characters.
        {"&#xD7FF;&#xE000;&#x10FFFF;", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
        {"\xC3\xA9&x\xE2\x82\xAC&", "\xC3\xA9&x\xE2\x82\xAC&"},
        // Longer than the reader's 16-byte steps, with references on both sides of a step.
        {"0123456789abcd&amp;ef 0123456789&lt;abcdef & 0123456789abcdef&#x41;", "0123456789abcd&ef 0123456789<abcdef & "
                                                                                "0123456789abcdefA"},
    };
    for (const auto& c : cases)
    {
        Recorder attribute;
        // The trailing element shows that reading goes on after an odd '&' and that the depth is
        // back at 0.
        EXPECT_TRUE(attribute.Parse(kDecl + "<a v=\"" + c.raw + "\"/><b/>")) << c.raw;
        EXPECT_EQ(attribute.events,
                  (std::vector<std::string>{"E0:a", "A0:v=" + c.decoded, "H0", "X0", "E0:b", "H0", "X0"}))
            << c.raw;
        Recorder text;
        EXPECT_TRUE(text.Parse(kDecl + "<a>" + c.raw + "</a><b/>")) << c.raw;
        EXPECT_EQ(text.events, (std::vector<std::string>{"E0:a", "H0", "T0:" + c.decoded, "X0", "E0:b", "H0", "X0"}))
            << c.raw;
    }
}

TEST(XmlReader, Utf8ModeFollowsTheDeclaration)
{
    // The flag reaches the Recorder through the attribute callback, which is why these documents
    // carry an attribute.
    Recorder upper;
    ASSERT_TRUE(upper.Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a v=\"1\"/>"));
    EXPECT_TRUE(upper.utf8);
    Recorder lower;
    ASSERT_TRUE(lower.Parse("<?xml encoding='utf-8'?><a v=\"1\"/>"));
    EXPECT_TRUE(lower.utf8);
    Recorder mixed;
    ASSERT_TRUE(mixed.Parse("<?xml encoding='Utf-8'?><a v=\"1\"/>"));
    // The encoding name is recognised in all capitals or all small letters; the mixed spelling
    // leaves UTF-8 mode off.
    EXPECT_FALSE(mixed.utf8);
    // Outside UTF-8 mode a reference below 256 stays one byte.
    Recorder latin;
    ASSERT_TRUE(latin.Parse("<?xml?><a v=\"&#233;\"/>"));
    // Index 0 is the element, so index 1 is its attribute. 233 is 0xE9 and stays a single byte
    // here, whereas the UTF-8 case in the table gives C3 A9.
    EXPECT_EQ(latin.events[1], "A0:v=\xE9");
}

TEST(XmlReader, Utf8SequencesAreSteppedOverWhole)
{
    // In UTF-8 mode a lead byte carries its continuation bytes, even when one of them looks like a quote.
    Recorder utf8;
    // 0xC3 announces two bytes, so the quote after it belongs to the sequence and the value ends
    // at the next quote.
    ASSERT_TRUE(utf8.Parse(kDecl + "<a v=\"\xC3\"x\"/>"));
    EXPECT_EQ(utf8.events[1], "A0:v=\xC3\"x");
    Recorder late;
    // The same rule after decoding has begun: 0xE2 announces three bytes and takes both quotes
    // with it, and the reference behind them is still decoded.
    ASSERT_TRUE(late.Parse(kDecl + "<a v=\"0123456789abcdef&amp;\xE2\"\"x&amp;\"/>"));
    EXPECT_EQ(late.events[1], "A0:v=0123456789abcdef&\xE2\"\"x&");
    // A sequence cut by the end of the document is an error, not a read past it.
    Recorder cut;
    // 0xE2 needs two more bytes, but one is left.
    EXPECT_FALSE(cut.Parse(kDecl + "<a v=\"\xE2\x82"));
}

// Every prefix of a document, each in a heap block of its exact size: the reader ends wherever the document
// does (true or false) without reading past it.
TEST(XmlReader, EveryPrefixStaysInsideTheDocument)
{
    // Mixes long values, references, a comment, multibyte characters and nested elements, so that
    // the cuts below fall inside many kinds of construct.
    const std::string xml = kDecl + "<root name=\"a value longer than sixteen bytes\" v='x &amp; \xC3\xA9'>" +
                            "<!-- a comment --><s>text &lt; more text\xE2\x82\xAC</s><e/><t>long leaf text of a "
                            "child &#x41;</t></root>";
    for (size_t size = 1; size <= xml.size(); ++size)
    {
        // The block has no terminator and no spare byte, so a memory checker can report a read
        // past the prefix.
        std::unique_ptr<char[]> copy(new char[size]);
        std::memcpy(copy.get(), xml.data(), size);
        Recorder recorder;
        const bool result = lk::misc::ParseXml(copy.get(), size, &recorder, Recorder::OnElement, Recorder::OnAttribute,
                                               Recorder::OnHeadEnd, Recorder::OnElementEnd, Recorder::OnText);
        // Shorter prefixes may give either result, since a document may end with elements still
        // open; their run checks for stray reads.
        if (size == xml.size())
        {
            EXPECT_TRUE(result);
            EXPECT_EQ(recorder.events.back(), "X0");
        }
    }
}

TEST(XmlReader, PlainSpansPointIntoTheDocument)
{
    const std::string xml = kDecl + "<a v=\"plain\">word</a>";
    // Keeps the raw pointers instead of copies, because the test is about where they point.
    struct Spans
    {
        const char* value = nullptr;
        const char* text = nullptr;
        const char* name = nullptr;
    } spans;
    // A lambda without captures converts to a function pointer, so its results travel through the
    // user argument.
    auto onAttr = [](void* user, XmlLevel*, uint32_t, const XmlSpan&, const XmlSpan& value, bool) {
        static_cast<Spans*>(user)->value = value.text;
        return true;
    };
    auto onText = [](void* user, XmlLevel* levels, uint32_t depth, bool) {
        static_cast<Spans*>(user)->text = levels[depth].text;
        static_cast<Spans*>(user)->name = levels[depth].name;
        return true;
    };
    // A null callback is skipped, so a caller passes just the ones it needs.
    ASSERT_TRUE(lk::misc::ParseXml(xml.data(), xml.size(), &spans, nullptr, onAttr, nullptr, nullptr, onText));
    // Equal addresses show that text without references is not copied. Such spans are valid only
    // as long as the document buffer is.
    EXPECT_EQ(spans.value, xml.data() + xml.find("plain"));
    EXPECT_EQ(spans.text, xml.data() + xml.find("word"));
    EXPECT_EQ(spans.name, xml.data() + xml.find("a v"));
}

TEST(XmlReader, DecodedTextIsTerminatedAndTheSpanRestored)
{
    const std::string xml = kDecl + "<a>1 &lt; 2</a>";
    struct State
    {
        bool terminated = false;
        const char* after = nullptr;
    } state;
    auto onText = [](void* user, XmlLevel* levels, uint32_t depth, bool) {
        // Reading one past the length is fine for decoded text, which ends with a zero. Plain text
        // is followed by the next byte of the document instead.
        static_cast<State*>(user)->terminated = levels[depth].text[levels[depth].textLength] == 0;
        return true;
    };
    auto onEnd = [](void* user, XmlLevel* levels, uint32_t depth) {
        // By the end callback the level points at the raw text in the document again, so decoded
        // text has to be used or copied inside the text callback.
        static_cast<State*>(user)->after = levels[depth].text;
        return true;
    };
    ASSERT_TRUE(lk::misc::ParseXml(xml.data(), xml.size(), &state, nullptr, nullptr, nullptr, onEnd, onText));
    EXPECT_TRUE(state.terminated);
    EXPECT_EQ(state.after, xml.data() + xml.find("1 &lt;"));
}

TEST(XmlReader, UserWordsSurviveBetweenCallbacks)
{
    const std::string xml = kDecl + "<a><b/><c>t</c></a>";
    std::vector<uintptr_t> seen;
    auto onElement = [](void* user, XmlLevel* levels, uint32_t depth) {
        // The user words belong to the caller and are kept per depth. Siblings share a level, so a
        // new element must set its words anew.
        levels[depth].user[0] = 100 + depth;
        (void)user;
        return true;
    };
    auto onEnd = [](void* user, XmlLevel* levels, uint32_t depth) {
        static_cast<std::vector<uintptr_t>*>(user)->push_back(levels[depth].user[0]);
        return true;
    };
    ASSERT_TRUE(lk::misc::ParseXml(xml.data(), xml.size(), &seen, onElement, nullptr, nullptr, onEnd, nullptr));
    // Both children end at depth 1 with 101, then the parent ends at depth 0. Its 100 is intact
    // although two children were opened after it was stored.
    EXPECT_EQ(seen, (std::vector<uintptr_t>{101, 101, 100}));
}

TEST(XmlReader, LongDecodedValuesGrowTheBuffer)
{
    std::string value;
    // Each round adds six raw bytes that decode to two characters, so 500 rounds give 1000.
    for (int i = 0; i < 500; ++i)
        value += "&amp;x";
    Recorder recorder;
    // The first attribute is decoded as well, so the buffer has already been used when the long
    // value makes it grow.
    ASSERT_TRUE(recorder.Parse(kDecl + "<a v=\"&lt;\" w=\"" + value + "\"/>"));
    // Index 2 is the second attribute, after the element and the short value.
    EXPECT_EQ(recorder.events[2].size(), std::string("A0:w=").size() + 1000);
}

} // namespace
