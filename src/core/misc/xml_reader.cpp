#include "core/misc/xml_reader.h"

#include "core/misc/byte_scan.h"
#include "core/misc/utf8.h"

#include <cstring>
#include <memory>
#include <string_view>

// The dialect: the first tag must mention "xml" (and "utf-8"/"UTF-8" switches on UTF-8 mode); names are runs of
// ASCII letters, digits and '_'; attribute values in either quote; the five predefined entities and numeric
// character references; comments; the text of an element is reported only when it has no child element or
// comment. End-tag names are not compared with the open element.
//
// An '&' that does not begin one of those entities or a reference to a character ("Tom & Jerry", "&nbsp;", a
// reference cut by the end of its span, with bad digits or naming no character) stays a literal '&': one stray
// byte of hand-written data must not cost the whole document.
//
// Malformed input makes the parse fail instead of reading outside the document or the level table: nesting
// deeper than the level table, an end tag with no open element, and the end of the document inside a tag, a
// value or a comment.

namespace lk::misc
{
namespace
{

struct CharTables
{
    bool name[256] = {};
    uint8_t seqLen[256] = {};

    constexpr CharTables()
    {
        for (int c = 0; c < 256; ++c)
        {
            name[c] = IsWordByte(static_cast<char>(c));
            seqLen[c] = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
        }
    }
};

constexpr CharTables kTables;

inline bool IsNameChar(char c)
{
    return kTables.name[static_cast<uint8_t>(c)];
}

inline uint32_t SeqLen(char c)
{
    return kTables.seqLen[static_cast<uint8_t>(c)];
}

// One heap block per parse, taken only when something holds an entity.
class DecodeBuffer
{
public:
    char* Reserve(size_t size)
    {
        if (size > m_Capacity)
        {
            m_Capacity = size < 128 ? 128 : size;
            m_Data.reset(new char[m_Capacity]);
        }
        return m_Data.get();
    }

private:
    std::unique_ptr<char[]> m_Data;
    size_t m_Capacity = 0;
};

// Reads one of the five predefined entities at src[0] == '&'. Returns the bytes consumed, 0 when there is none.
size_t ReadEntity(const char* src, size_t length, char& value)
{
    const auto is = [src, length](std::string_view entity) {
        return length >= entity.size() && std::memcmp(src, entity.data(), entity.size()) == 0;
    };
    if (length < 4)
        return 0;
    switch (src[1])
    {
    case 'l':
        value = '<';
        return is("&lt;") ? 4 : 0;
    case 'g':
        value = '>';
        return is("&gt;") ? 4 : 0;
    case 'a':
        value = '&';
        if (is("&amp;"))
            return 5;
        value = '\'';
        return is("&apos;") ? 6 : 0;
    case 'q':
        value = '"';
        return is("&quot;") ? 6 : 0;
    default:
        return 0;
    }
}

inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads "&#NNN;" or "&#xHHH;" starting at src[0] == '&'. Returns the bytes consumed, 0 when malformed.
size_t ReadCharReference(const char* src, size_t length, uint32_t& value)
{
    if (length < 2 || src[1] != '#')
        return 0;
    size_t i = 2;
    bool hex = false;
    if (i < length && (src[i] == 'x' || src[i] == 'X'))
    {
        hex = true;
        ++i;
    }
    const size_t firstDigit = i;
    uint32_t v = 0;
    for (; i < length && src[i] != ';'; ++i)
    {
        const int d = hex ? HexDigit(src[i]) : (src[i] >= '0' && src[i] <= '9' ? src[i] - '0' : -1);
        if (d < 0)
            return 0;
        v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        if (v > 0x10FFFF)
            return 0;
    }
    if (i == length || i == firstDigit || v == 0 || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    value = v;
    return i + 1;
}

// Room the decoding buffer keeps after the longest text it takes, so that plain runs are copied 16 bytes at a
// time.
constexpr size_t kDecodeSlack = 16;

// Decodes entities of src into out (which holds at least length + kDecodeSlack bytes: decoding never grows the
// text). src lies in a document that ends at documentEnd, up to which it may be loaded. Returns the decoded
// length.
size_t DecodeEntities(const char* src, size_t length, [[maybe_unused]] const char* documentEnd, bool utf8, char* out)
{
    char* o = out;
    size_t i = 0;
    const ByteFinder stops(ByteSet{'&', '&', utf8});
    while (i < length)
    {
        size_t run;
#if defined(__SSE2__)
        if (documentEnd - (src + i) >= 16)
        {
            // Copy 16 bytes and keep those before the first '&' (or UTF-8 byte).
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
            const int hits =
                _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('&'))) | (utf8 ? _mm_movemask_epi8(v) : 0);
            run = hits != 0 ? static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits))) : 16;
            if (run > length - i)
                run = length - i;
            o += run;
            i += run;
            if (hits == 0)
                continue;
        }
        else
#endif
        {
            run = static_cast<size_t>(stops.Find(src + i, src + length) - (src + i));
            std::memcpy(o, src + i, run);
            o += run;
            i += run;
        }
        if (i == length)
            break;
        const char c = src[i];
        if (c != '&')
        {
            // In UTF-8 mode a lead byte carries its whole sequence, whatever bytes follow it.
            size_t n = SeqLen(c);
            if (n > length - i)
                n = length - i;
            std::memcpy(o, src + i, n);
            o += n;
            i += n;
            continue;
        }
        char entity = 0;
        if (const size_t used = ReadEntity(src + i, length - i, entity))
        {
            *o++ = entity;
            i += used;
            continue;
        }
        uint32_t value = 0;
        const size_t used = ReadCharReference(src + i, length - i, value);
        if (used == 0)
        {
            *o++ = '&';
            ++i;
            continue;
        }
        // Below 256 outside UTF-8 mode the reference is one byte of the document's own code page; anything
        // else is written as UTF-8, the engine's narrow encoding.
        if (!utf8 && value < 256)
            *o++ = static_cast<char>(value);
        else
            EncodeUtf8(value, [&o](char byte) { *o++ = byte; });
        i += used;
    }
    return static_cast<size_t>(o - out);
}

bool Contains(std::string_view text, std::string_view what)
{
    return text.find(what) != std::string_view::npos;
}

} // namespace

bool ParseXml(const char* data, size_t size, void* user, XmlElementCallback onElement, XmlAttributeCallback onAttribute,
              XmlElementCallback onHeadEnd, XmlElementCallback onElementEnd, XmlTextCallback onText)
{
    if (data == nullptr || size == 0 || size > UINT32_MAX)
        return false;
    const char* const end = data + size;
    const char* p = static_cast<const char*>(std::memchr(data, '>', size));
    if (p == nullptr)
        return false;
    const std::string_view firstTag(data, static_cast<size_t>(p - data) + 1);
    if (!Contains(firstTag, "xml"))
        return false;
    const bool utf8 = Contains(firstTag, "utf-8") || Contains(firstTag, "UTF-8");
    ++p;

    XmlLevel levels[kXmlLevelCount];
    std::memset(levels, 0, sizeof(levels));
    DecodeBuffer buffer;
    uint32_t depth = 0;
    const ByteFinder textStops(ByteSet{'<', '&', false});
    const ByteFinder ltStops(ByteSet{'<', '<', false});
    const ByteFinder gtStops(ByteSet{'>', '>', false});
    const ByteFinder doubleQuoteStops(ByteSet{'"', '&', utf8});
    const ByteFinder apostropheStops(ByteSet{'\'', '&', utf8});

    while (p < end)
    {
        // Bytes up to the next '<' are skipped; an end tag may report them as its element's text, which then
        // needs decoding only when it holds an '&'.
        const char* const textStart = p;
        bool textHasAmp = false;
        p = textStops.Find(p, end);
        if (p < end && *p == '&')
        {
            textHasAmp = true;
            p = ltStops.Find(p + 1, end);
        }
        if (p == end)
            break;
        if (end - p < 2)
            return false;

        if (p[1] == '/')
        {
            if (depth == 0)
                return false;
            --depth;
            const char* const tagStart = p;
            p += 2;
            if (p < end && *p == '>')
            {
                ++p;
                continue;
            }
            XmlLevel& level = levels[depth];
            if (level.text != nullptr)
            {
                const char* const text = level.text;
                const uint32_t textLength = static_cast<uint32_t>(tagStart - text);
                level.textLength = textLength;
                if (onText != nullptr)
                {
                    const bool hasAmp = text == textStart ? textHasAmp : std::memchr(text, '&', textLength) != nullptr;
                    if (!hasAmp)
                    {
                        if (!onText(user, levels, depth, utf8))
                            return true;
                    }
                    else
                    {
                        char* out = buffer.Reserve(static_cast<size_t>(textLength) + kDecodeSlack);
                        const size_t decoded = DecodeEntities(text, textLength, end, utf8, out);
                        out[decoded] = 0;
                        level.text = out;
                        level.textLength = static_cast<uint32_t>(decoded);
                        const bool goOn = onText(user, levels, depth, utf8);
                        level.text = text;
                        level.textLength = textLength;
                        if (!goOn)
                            return true;
                    }
                }
            }
            if (onElementEnd != nullptr && !onElementEnd(user, levels, depth))
                return true;
            p = gtStops.Find(p, end);
            if (p == end)
                return false;
            ++p;
            continue;
        }

        // A start tag or a comment: the enclosing element no longer reports its text.
        if (depth > 0)
            levels[depth - 1].text = nullptr;
        if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0)
        {
            const std::string_view rest(p + 4, static_cast<size_t>(end - p - 4));
            const size_t close = rest.find("-->");
            if (close == std::string_view::npos)
                return false;
            p = rest.data() + close + 3;
            continue;
        }

        ++p;
        while (p < end && !IsNameChar(*p))
            ++p;
        const char* const name = p;
        p = FindNonWord(p, end);
        if (p == end)
            return false;
        if (depth >= kXmlLevelCount)
            return false;
        XmlLevel& level = levels[depth];
        level.name = name;
        level.nameLength = static_cast<uint32_t>(p - name);
        if (onElement != nullptr && !onElement(user, levels, depth))
            return true;

        for (;;)
        {
            while (p < end && !IsNameChar(*p) && *p != '/' && *p != '>')
                ++p;
            if (p == end)
                return false;
            if (*p == '/' || *p == '>')
                break;
            const char* const attrName = p;
            p = FindNonWord(p, end);
            const XmlSpan nameSpan{attrName, static_cast<uint32_t>(p - attrName)};
            while (p < end && *p != '"' && *p != '\'')
                ++p;
            if (p == end)
                return false;
            const char quote = *p++;
            const char* const value = p;
            // One pass finds the closing quote and whether the value needs decoding. In UTF-8 mode the search
            // steps over whole sequences, so a quote byte inside a (malformed) sequence does not end the value.
            bool hasAmp = false;
            const ByteFinder& stops = quote == '"' ? doubleQuoteStops : apostropheStops;
            for (;;)
            {
                p = stops.Find(p, end);
                if (p == end)
                    return false;
                if (*p == quote)
                    break;
                if (*p == '&')
                {
                    hasAmp = true;
                    ++p;
                    continue;
                }
                const uint32_t n = SeqLen(*p);
                if (static_cast<size_t>(end - p) < n)
                    return false;
                for (uint32_t k = 1; k < n; ++k)
                    hasAmp = hasAmp || p[k] == '&';
                p += n;
            }
            XmlSpan valueSpan{value, static_cast<uint32_t>(p - value)};
            ++p;
            if (onAttribute != nullptr)
            {
                if (hasAmp)
                {
                    char* out = buffer.Reserve(valueSpan.length + kDecodeSlack);
                    const size_t decoded = DecodeEntities(valueSpan.text, valueSpan.length, end, utf8, out);
                    valueSpan = XmlSpan{out, static_cast<uint32_t>(decoded)};
                }
                if (!onAttribute(user, levels, depth, nameSpan, valueSpan, utf8))
                    return true;
            }
        }

        if (onHeadEnd != nullptr && !onHeadEnd(user, levels, depth))
            return true;
        if (*p == '/')
        {
            if (end - p < 2 || p[1] != '>')
                return false;
            p += 2;
            if (onElementEnd != nullptr && !onElementEnd(user, levels, depth))
                return true;
        }
        else
        {
            ++p;
            level.text = p;
            level.textLength = 0;
            if (depth + 1 < kXmlLevelCount)
                levels[depth + 1].text = nullptr;
            ++depth;
        }
    }
    return true;
}

} // namespace lk::misc
