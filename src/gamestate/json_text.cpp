/*
 * Writes JSON as indented text and reads JSON text back into objects. The styled writer keeps a
 * stack of frames and writes a container's bracket when its first content arrives, so empty ones
 * come out as {} or []; a short array is gathered in one shared line and moved to separate lines
 * when it grows too long. For reading, RapidJSON's events pass through a handler to a sink, and
 * the load driver is the sink that leads each value to its load target. LoadText joins the parser
 * and the driver.
 */
#include "gamestate/json_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "core/diag/log.h"

namespace gamestate
{
// Null, strings and containers give 0. Integers beyond 2^53 may be rounded, as a double has 53
// significant bits.
double JsonValue::AsDouble() const
{
    switch (m_Kind)
    {
    case kBool:
        return m_Bool ? 1.0 : 0.0;
    case kInt:
        return static_cast<double>(m_Int);
    case kUint:
        return static_cast<double>(m_Uint);
    case kDouble:
        return m_Double;
    default:
        return 0.0;
    }
}

namespace
{
// The styled writer's right margin: an array whose one-line form would reach it takes one item a line.
constexpr size_t kRightMargin = 74;
constexpr size_t kIndent = 3;
const char kHex[] = "0123456789abcdef";

bool NeedsEscape(unsigned char c)
{
    // All bytes above 0x7F count, so the quoted output is plain ASCII. Callers must pass an
    // unsigned char: a negative char would turn into a huge value only by luck of the conversion.
    return c == '"' || c == '\\' || c < 0x20 || c > 0x7F;
}

void AppendHex(std::string& into, unsigned unit)
{
    const char text[6] = {
        '\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
    into.append(text, 6);
}

// The code point of the UTF-8 sequence at `at` as the JSON library decodes it for escaping (continuation bytes
// are not checked; a cut, overlong or surrogate sequence is U+FFFD); `at` is left on its last byte.
unsigned DecodeUtf8(const char*& at, const char* end)
{
    constexpr unsigned kReplacement = 0xFFFD;
    const auto byte = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(at[i])); };
    const unsigned first = byte(0);
    if (first < 0x80)
        return first;
    if (first < 0xE0)
    {
        // A cut sequence leaves the position on its first byte, so the bytes after it are looked
        // at again by themselves.
        if (end - at < 2)
            return kReplacement;
        // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
        const unsigned code = ((first & 0x1F) << 6) | (byte(1) & 0x3F);
        at += 1;
        return code < 0x80 ? kReplacement : code;
    }
    if (first < 0xF0)
    {
        if (end - at < 3)
            return kReplacement;
        const unsigned code = ((first & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        at += 2;
        if (code >= 0xD800 && code <= 0xDFFF)
            return kReplacement;
        return code < 0x800 ? kReplacement : code;
    }
    if (first < 0xF8)
    {
        if (end - at < 4)
            return kReplacement;
        // The bytes F0 9F 98 80 give 0x1F000 | 0x600 = 0x1F600.
        const unsigned code =
            ((first & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        at += 3;
        return code < 0x10000 ? kReplacement : code;
    }
    return kReplacement;
}

// Printf's "%.17g" with ".0" added to a number without point or exponent; the JSON library's words for what is
// not finite.
size_t FormatDouble(double value, char* out)
{
    if (!std::isfinite(value))
    {
        const char* text = std::isnan(value) ? "null" : value < 0 ? "-1e+9999" : "1e+9999";
        const size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return length;
    }
    // The buffer must hold 34 bytes: the 32 offered here and the two that may be added below. The
    // conversion ignores the locale, so the point is a point everywhere.
    const std::to_chars_result result = std::to_chars(out, out + 32, value, std::chars_format::general, 17);
    auto length = static_cast<size_t>(result.ptr - out);
    // Keeps a whole number recognisable as a double when it is read back: 3 becomes "3.0", while
    // 1e+17 has an exponent and stays as it is.
    if (!std::memchr(out, '.', length) && !std::memchr(out, 'e', length))
    {
        std::memcpy(out + length, ".0", 2);
        length += 2;
    }
    return length;
}
} // namespace

void AppendQuoted(std::string_view text, std::string& into)
{
    into.push_back('"');
    const char* at = text.data();
    const char* end = at + text.size();
    // Start of the run of characters not copied yet. Runs go over in one piece, when an escape
    // interrupts them or at the end of the text.
    const char* plain = at;
    for (; at != end; ++at)
    {
        const auto c = static_cast<unsigned char>(*at);
        if (!NeedsEscape(c))
            continue;
        into.append(plain, static_cast<size_t>(at - plain));
        switch (c)
        {
        case '"':
            into.append("\\\"");
            break;
        case '\\':
            into.append("\\\\");
            break;
        case '\b':
            into.append("\\b");
            break;
        case '\f':
            into.append("\\f");
            break;
        case '\n':
            into.append("\\n");
            break;
        case '\r':
            into.append("\\r");
            break;
        case '\t':
            into.append("\\t");
            break;
        default: {
            // The decoder moves the position to the last byte of the sequence, so the next run
            // starts right after it and the loop's own step does not land inside it.
            unsigned code = DecodeUtf8(at, end);
            if (code < 0x20)
                AppendHex(into, code);
            else if (code < 0x80)
                into.push_back(static_cast<char>(code));
            else if (code < 0x10000)
                AppendHex(into, code);
            else
            {
                code -= 0x10000;
                AppendHex(into, 0xD800 + ((code >> 10) & 0x3FF));
                AppendHex(into, 0xDC00 + (code & 0x3FF));
            }
        }
        }
        plain = at + 1;
    }
    into.append(plain, static_cast<size_t>(end - plain));
    into.push_back('"');
}

// The styled writer ------------------------------------------------------------------------------------------------

CStyledWriter::CStyledWriter(size_t expectedSize)
{
    // The string's size is the room available; m_Size tells how much of it is written. The spare
    // room saves small texts from growing the buffer.
    m_Out.resize(expectedSize + 1024);
}

void CStyledWriter::SetDrain(Drain drain, void* context)
{
    m_Drain = drain;
    m_DrainContext = context;
}

void CStyledWriter::DrainOut()
{
    // The last byte stays: the indentation looks at it.
    m_Drain(m_DrainContext, m_Out.data(), m_Size - 1);
    // The kept byte moves to the front, and writing goes on behind it. Pointers into the buffer
    // from before no longer match its contents.
    m_Out[0] = m_Out[m_Size - 1];
    m_Size = 1;
}

// Draining is tried first, as it may free enough room. Otherwise the buffer at least doubles,
// which keeps the number of reallocations low: with 2048 bytes of room, 2000 written and 100
// wanted, it grows to 6196. Growing may move the buffer, so earlier pointers into it must not be
// used afterwards.
void CStyledWriter::MakeRoom(size_t count)
{
    if (m_Drain && m_Size > kDrainPiece)
        DrainOut();
    if (m_Size + count > m_Out.size())
        m_Out.resize(std::max(m_Out.size() * 2, m_Size + count + 4096));
}

void CStyledWriter::Append(const char* text, size_t count)
{
    std::memcpy(Grow(count), text, count);
}

// Looks at the last byte to choose. After a space, which a member's " : " leaves, nothing is
// written, so the value stays on its name's line; after a newline just the indent is added; after
// anything else a newline comes first. Quoted text cannot mislead it, since it ends with a quote.
void CStyledWriter::WriteIndent()
{
    if (m_Size > 0)
    {
        const char last = m_Out[m_Size - 1];
        if (last == ' ')
            return;
        if (last != '\n')
        {
            *Grow(1) = '\n';
            // Records the offset just after the newline, where the new line begins.
            if (m_Marks)
                m_Marks->push_back(static_cast<uint32_t>(m_Size));
        }
    }
    // Indents are short: a fixed copy of spaces, of which the indent's count is kept.
    static constexpr char kSpaces[] = "                                                                ";
    const size_t count = m_Level * kIndent;
    if (count < sizeof(kSpaces))
    {
        std::memcpy(Grow(sizeof(kSpaces)), kSpaces, sizeof(kSpaces));
        // Gives back what the fixed copy wrote beyond the indent. The count is below the array's
        // size, so the terminating zero is cut off as well.
        m_Size -= sizeof(kSpaces) - count;
        return;
    }
    std::memset(Grow(count), ' ', count);
}

// Writes the comma if asked, the newline and the indent, then returns room for count bytes that
// the caller must fill completely, since they already count as written.
char* CStyledWriter::IndentedRoom(bool comma, size_t count)
{
    const char last = m_Size > 0 ? m_Out[m_Size - 1] : '\n';
    // Takes the general way when the last byte changes what WriteIndent does, or when the indent
    // is longer than the 64 spaces: level 21 needs 63 and still fits, level 22 needs 66.
    if (last == ' ' || last == '\n' || m_Level * kIndent > 64)
    {
        if (comma)
            *Grow(1) = ',';
        WriteIndent();
        return Grow(count);
    }
    // The common case in one piece: ",\n" and the indent, written with a fixed copy of spaces.
    static constexpr char kSpaces[64 + 1] = "                                                                ";
    const size_t indent = m_Level * kIndent;
    const size_t head = (comma ? 2 : 1) + indent;
    // The extra 64 bytes make the fixed copy fit however short the indent and the text are, and
    // are taken off again at once. At level 2 with a comma and a count of 5, the head is 8 bytes:
    // 77 are reserved and 13 stay. Spaces beyond the indent are overwritten by the caller or lie
    // past the written end.
    char* at = Grow(head + 64 + count);
    m_Size -= 64;
    if (comma)
        *at++ = ',';
    *at++ = '\n';
    if (m_Marks)
        m_Marks->push_back(static_cast<uint32_t>(at - m_Out.data()));
    std::memcpy(at, kSpaces, 64);
    return at + indent;
}

// Prepares a parent for a child written straight to the output. A gathered line is broken up
// first, then the child is counted and separated by a comma. An object parent needs nothing,
// because Key has already counted the member and written its comma.
void CStyledWriter::OpenIn(size_t parentIndex)
{
    Frame& parent = m_Frames[parentIndex];
    if (parent.m_Kind == kArrayLine)
        ToLines(parent, parentIndex);
    if (parent.m_Kind == kArrayLines && parent.m_Count++ > 0)
        *Grow(1) = ',';
}

// Every finished piece of text that is one value passes through here, including an empty container
// or a short array. The top frame decides whether it joins the gathered line, gets a line of its
// own or follows a member's name.
void CStyledWriter::PutValue(const char* text, size_t count)
{
    if (m_Frames.empty())
    {
        Append(text, count);
        return;
    }
    Frame& top = m_Frames.back();
    // Turns the frame into a gathered line; the reference stays valid because Open does not add or
    // remove frames.
    if (top.m_Kind == kArrayOpening)
        Open();
    switch (top.m_Kind)
    {
    case kArrayLine:
        if (top.m_Count++ > 0)
            m_Line.append(", ");
        // Offsets of the items within the line let ToLines cut it apart again without searching
        // for commas, which strings may contain.
        m_LineStarts.push_back(static_cast<uint32_t>(m_Line.size()));
        m_Line.append(text, count);
        // The 2 stands for the closing " ]". With one-digit items, 23 make 71 characters and stay
        // on the line, while the 24th makes 74 and moves them all to separate lines.
        if (top.m_Count * 3 >= kRightMargin || m_Line.size() + 2 >= kRightMargin)
            ToLines(top, m_Frames.size() - 1);
        return;
    case kArrayLines:
        std::memcpy(IndentedRoom(top.m_Count++ > 0, count), text, count);
        return;
    default:
        // A member's value, after its " : ".
        Append(text, count);
        return;
    }
}

// Writes the gathered items to the output, one a line. The frame's item count is left alone, so
// the next item still gets its comma.
void CStyledWriter::ToLines(Frame& frame, size_t index)
{
    // The parent must have its comma, and its own bracket if it was a gathered line, before this
    // array's bracket is written.
    if (index > 0)
        OpenIn(index - 1);
    WriteIndent();
    *Grow(1) = '[';
    ++m_Level;
    frame.m_Kind = kArrayLines;
    for (size_t i = 0; i < m_LineStarts.size(); ++i)
    {
        const size_t start = m_LineStarts[i];
        // An item ends two characters before the next start, leaving out the ", ". In "[ 1, 20"
        // the starts are 2 and 5, so the items span 2 to 3 and 5 to 7.
        const size_t end = i + 1 < m_LineStarts.size() ? m_LineStarts[i + 1] - 2 : m_Line.size();
        if (i > 0)
            *Grow(1) = ',';
        WriteIndent();
        Append(m_Line.data() + start, end - start);
    }
    m_Line.clear();
    m_LineStarts.clear();
}

// Called when the top container gets its first content. An object writes its brace at once,
// whereas an array begins a gathered line and writes nothing to the output yet.
void CStyledWriter::Open()
{
    Frame& top = m_Frames.back();
    const size_t index = m_Frames.size() - 1;
    if (top.m_Kind == kObjectOpening)
    {
        if (index > 0)
            OpenIn(index - 1);
        WriteIndent();
        *Grow(1) = '{';
        ++m_Level;
        top.m_Kind = kObject;
        return;
    }
    // An array with an item: its parent's line, if it had one, cannot hold it; the array itself may keep one.
    if (index > 0 && m_Frames[index - 1].m_Kind == kArrayLine)
        ToLines(m_Frames[index - 1], index - 1);
    top.m_Kind = kArrayLine;
    // There is one line buffer for all levels, so a parent's gathered line has to be written out
    // before this point or its items would be lost.
    m_Line.assign("[ ");
    m_LineStarts.clear();
}

void CStyledWriter::Null()
{
    PutValue("null", 4);
}

void CStyledWriter::Bool(bool value)
{
    if (value)
        PutValue("true", 4);
    else
        PutValue("false", 5);
}

void CStyledWriter::Int(int64_t value)
{
    // The longest 64-bit values, with or without a sign, take 20 characters.
    char text[24];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
    PutValue(text, static_cast<size_t>(result.ptr - text));
}

void CStyledWriter::Uint(uint64_t value)
{
    char text[24];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
    PutValue(text, static_cast<size_t>(result.ptr - text));
}

void CStyledWriter::Double(double value)
{
    // Seventeen digits cost hundreds of instructions, and saved values repeat (positions, depths, fractions):
    // each thread keeps the latest texts.
    struct Entry
    {
        uint64_t m_Bits = 0;
        uint8_t m_Length = 0;
        char m_Text[39] = {};
    };
    thread_local Entry cache[256];
    uint64_t bits = 0;
    // Comparing bits rather than values keeps 0.0 apart from -0.0, whose texts differ, and lets a
    // NaN find its own entry.
    std::memcpy(&bits, &value, sizeof(bits));
    // The multiplication mixes the bits, and the top eight of the product give an index from 0 to
    // 255, the size of the cache.
    Entry& entry = cache[(bits * 0x9E3779B97F4A7C15ull) >> 56];
    // A zero length marks an unused entry; the bits alone could not, since 0.0 has all bits zero.
    // A different value with the same index simply replaces the entry.
    if (entry.m_Length == 0 || entry.m_Bits != bits)
    {
        entry.m_Bits = bits;
        entry.m_Length = static_cast<uint8_t>(FormatDouble(value, entry.m_Text));
    }
    PutValue(entry.m_Text, entry.m_Length);
}

void CStyledWriter::Quote(std::string_view text, std::string& into)
{
    into.clear();
    AppendQuoted(text, into);
}

void CStyledWriter::String(std::string_view text)
{
    // Plain text is the common case: no copy on the way.
    bool plain = true;
    for (const char c : text)
    {
        if (NeedsEscape(static_cast<unsigned char>(c)))
        {
            plain = false;
            break;
        }
    }
    // The direct way is for a member's value, which just follows the " : ". In an array the text
    // has to go through PutValue, which handles commas and the gathered line.
    if (plain && !m_Frames.empty() && m_Frames.back().m_Kind == kObject)
    {
        char* at = Grow(text.size() + 2);
        at[0] = '"';
        std::memcpy(at + 1, text.data(), text.size());
        at[text.size() + 1] = '"';
        return;
    }
    Quote(text, m_Scratch);
    PutValue(m_Scratch.data(), m_Scratch.size());
}

void CStyledWriter::StartObject()
{
    // A container is its parent's content, empty or not: only the top frame may still be opening.
    if (!m_Frames.empty() && m_Frames.back().m_Kind == kArrayOpening)
        Open();
    // Nothing is written yet: the first key opens the object, and EndObject writes {} if none
    // came.
    m_Frames.push_back({kObjectOpening, 0});
}

void CStyledWriter::Key(std::string_view name)
{
    Frame& top = m_Frames.back();
    if (top.m_Kind == kObjectOpening)
        Open();
    // The count before this member decides the comma, so the first member has none.
    const bool comma = top.m_Count++ > 0;
    bool plain = true;
    for (const char c : name)
    {
        if (NeedsEscape(static_cast<unsigned char>(c)))
        {
            plain = false;
            break;
        }
    }
    if (plain)
    {
        // The 5 extra bytes are the two quotes and " : ", so the name id takes 7. The space left
        // at the end keeps the value on the same line.
        char* at = IndentedRoom(comma, name.size() + 5);
        at[0] = '"';
        std::memcpy(at + 1, name.data(), name.size());
        std::memcpy(at + 1 + name.size(), "\" : ", 4);
        return;
    }
    // The JSON library writes a member's name as a C string: it ends at a zero byte.
    if (comma)
        *Grow(1) = ',';
    WriteIndent();
    Quote(name.substr(0, name.find('\0')), m_Scratch);
    Append(m_Scratch);
    Append(" : ", 3);
}

void CStyledWriter::EndObject()
{
    if (m_Frames.back().m_Kind == kObjectOpening)
    {
        // The frame goes first, so that PutValue sees the parent and places the braces as one of
        // its values.
        m_Frames.pop_back();
        PutValue("{}", 2);
        return;
    }
    m_Frames.pop_back();
    // The level drops before the brace, which puts it under the line that opened the object.
    --m_Level;
    *IndentedRoom(false, 1) = '}';
}

void CStyledWriter::StartArray()
{
    if (!m_Frames.empty() && m_Frames.back().m_Kind == kArrayOpening)
        Open();
    m_Frames.push_back({kArrayOpening, 0});
}

void CStyledWriter::EndArray()
{
    const Kind kind = m_Frames.back().m_Kind;
    m_Frames.pop_back();
    if (kind == kArrayOpening)
    {
        PutValue("[]", 2);
        return;
    }
    if (kind == kArrayLine)
    {
        // Short enough: the gathered line is the array's text. It may go into a parent's line of its own only
        // when that parent had none, so the line is free to move.
        std::string line;
        // Taken out of the shared buffer because PutValue may start or extend a parent's line
        // there while it reads this text.
        line.swap(m_Line);
        m_LineStarts.clear();
        line.append(" ]");
        PutValue(line.data(), line.size());
        line.clear();
        // Hands the allocated buffer back for the next array, unless the shared line is in use
        // again.
        if (m_Line.empty())
            m_Line.swap(line);
        return;
    }
    --m_Level;
    *IndentedRoom(false, 1) = ']';
}

// Ends the text with a newline and resets the writer. With a drain, the last piece goes there and
// the returned string is empty.
std::string CStyledWriter::Finish()
{
    *Grow(1) = '\n';
    m_Level = 0;
    m_Frames.clear();
    std::string text;
    if (m_Drain)
    {
        m_Drain(m_DrainContext, m_Out.data(), m_Size);
        m_Size = 0;
        return text;
    }
    // Cuts off the unused room, which would otherwise become part of the returned text.
    m_Out.resize(m_Size);
    text.swap(m_Out);
    m_Size = 0;
    return text;
}

// Loading ------------------------------------------------------------------------------------------------------------

ILoadTarget* CLoadDriver::NextTarget()
{
    // Finds who receives the coming value: the root once, then the array's next item or the member
    // chosen by the last key. Null means that the value is skipped.
    if (m_Frames.empty())
    {
        ILoadTarget* root = m_Root;
        m_Root = nullptr;
        return root;
    }
    const Frame& top = m_Frames.back();
    // The container itself was refused or skipped, so everything inside it is skipped too.
    if (!top.m_Target)
        return nullptr;
    if (top.m_Array)
        return top.m_Target->Item();
    ILoadTarget* member = m_Member;
    // Cleared after use, so that one key serves one value.
    m_Member = nullptr;
    return member;
}

void CLoadDriver::Scalar(const JsonValue& value)
{
    // Tested before NextTarget, which takes the root away. The result is the root's answer; nested
    // values do not change it.
    const bool first = m_Frames.empty() && m_Root;
    ILoadTarget* target = NextTarget();
    const LoadStep step = target ? target->Begin(value) : LoadStep::kDone;
    if (first)
        m_Result = step;
}

void CLoadDriver::Start(JsonValue::Kind kind)
{
    const bool first = m_Frames.empty() && m_Root;
    ILoadTarget* target = NextTarget();
    JsonValue value;
    value.m_Kind = kind;
    const LoadStep step = target ? target->Begin(value) : LoadStep::kDone;
    if (first)
        m_Result = step;
    // A frame is pushed even for a skipped container, because its end will pop one. The null
    // target makes the contents pass unseen.
    m_Frames.push_back({step == LoadStep::kContents ? target : nullptr, kind == JsonValue::kArray});
}

void CLoadDriver::Finish()
{
    // End goes just to targets that agreed to take the contents when the container began.
    if (ILoadTarget* target = m_Frames.back().m_Target)
        target->End();
    m_Frames.pop_back();
    m_Member = nullptr;
}

void CLoadDriver::Null()
{
    Scalar(JsonValue{});
}

void CLoadDriver::Bool(bool value)
{
    JsonValue v;
    v.m_Kind = JsonValue::kBool;
    v.m_Bool = value;
    Scalar(v);
}

void CLoadDriver::Int(int64_t value)
{
    JsonValue v;
    v.m_Kind = JsonValue::kInt;
    v.m_Int = value;
    Scalar(v);
}

void CLoadDriver::Uint(uint64_t value)
{
    JsonValue v;
    // Values that fit a signed integer are passed as such, so kUint from here means more than
    // 9223372036854775807.
    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    {
        v.m_Kind = JsonValue::kInt;
        v.m_Int = static_cast<int64_t>(value);
    }
    else
    {
        v.m_Kind = JsonValue::kUint;
        v.m_Uint = value;
    }
    Scalar(v);
}

void CLoadDriver::Double(double value)
{
    JsonValue v;
    v.m_Kind = JsonValue::kDouble;
    v.m_Double = value;
    Scalar(v);
}

void CLoadDriver::String(std::string_view text)
{
    JsonValue v;
    v.m_Kind = JsonValue::kString;
    v.m_Text = text;
    Scalar(v);
}

void CLoadDriver::StartObject()
{
    Start(JsonValue::kObject);
}

void CLoadDriver::Key(std::string_view name)
{
    const Frame& top = m_Frames.back();
    // A target may answer null for a name it does not know; the member's value is then skipped,
    // nested contents included.
    m_Member = top.m_Target ? top.m_Target->Member(name) : nullptr;
}

void CLoadDriver::EndObject()
{
    Finish();
}

void CLoadDriver::StartArray()
{
    Start(JsonValue::kArray);
}

void CLoadDriver::EndArray()
{
    Finish();
}

// Parsing ------------------------------------------------------------------------------------------------------------

namespace
{
// RapidJSON's reader handing its values to a sink, refusing texts nested deeper than the limit.
template <class Sink> class CReaderHandler
{
public:
    explicit CReaderHandler(Sink& sink) : m_Sink(sink) {}

    bool Null()
    {
        m_Sink.Null();
        return true;
    }
    bool Bool(bool value)
    {
        m_Sink.Bool(value);
        return true;
    }
    bool Int(int value)
    {
        m_Sink.Int(value);
        return true;
    }
    bool Uint(unsigned value)
    {
        m_Sink.Int(static_cast<int64_t>(value));
        return true;
    }
    bool Int64(int64_t value)
    {
        m_Sink.Int(value);
        return true;
    }
    bool Uint64(uint64_t value)
    {
        m_Sink.Uint(value);
        return true;
    }
    bool Double(double value)
    {
        m_Sink.Double(value);
        return true;
    }
    // Numbers come as their text and are converted here, exactly: an integer (as the JSON library read it, one
    // without point or exponent that fits 64 bits) or the double nearest to the text. A number beyond a double is
    // no JSON, as the JSON library had it.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const char* end = text + length;
        // Numbers are short: one look at each character tells an integer.
        bool integer = true;
        for (const char* at = text; at != end; ++at)
        {
            if (*at == '.' || *at == 'e' || *at == 'E')
            {
                integer = false;
                break;
            }
        }
        if (integer)
        {
            if (*text == '-')
            {
                int64_t value = 0;
                // The whole text must be used and must fit. An integer too large falls through to
                // the double below, so 18446744073709551616 still loads, as a double.
                const std::from_chars_result result = std::from_chars(text, end, value);
                if (result.ec == std::errc() && result.ptr == end)
                {
                    m_Sink.Int(value);
                    return true;
                }
            }
            else
            {
                uint64_t value = 0;
                const std::from_chars_result result = std::from_chars(text, end, value);
                if (result.ec == std::errc() && result.ptr == end)
                {
                    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                        m_Sink.Int(static_cast<int64_t>(value));
                    else
                        m_Sink.Uint(value);
                    return true;
                }
            }
        }
        double value = 0.0;
        const std::from_chars_result result = std::from_chars(text, end, value);
        // Returning false stops the reader; a number such as 1e400 ends here.
        if (result.ec != std::errc() || result.ptr != end)
            return false;
        m_Sink.Double(value);
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        m_Sink.String(std::string_view(text, length));
        return true;
    }
    bool StartObject()
    {
        // Checked before the sink hears of the container, so the sink's stack of frames cannot
        // grow past the limit.
        if (++m_Depth > kMaxJsonDepth)
            return false;
        m_Sink.StartObject();
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        m_Sink.Key(std::string_view(text, length));
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        --m_Depth;
        m_Sink.EndObject();
        return true;
    }
    bool StartArray()
    {
        if (++m_Depth > kMaxJsonDepth)
            return false;
        m_Sink.StartArray();
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        --m_Depth;
        m_Sink.EndArray();
        return true;
    }
    size_t GetDepth() const { return m_Depth; }

private:
    Sink& m_Sink;
    size_t m_Depth = 0;
};

// Comments as the JSON library allowed them; what follows the first value is not looked at. Numbers come as text
// (RawNumber): the reader's own conversion is off by a bit at normal precision (the largest float read back above
// it) and undefined at full precision for a zero significand with an exponent ("0e40").
constexpr unsigned kParseFlags =
    rapidjson::kParseCommentsFlag | rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseNumbersAsStringsFlag;

template <class Sink> bool Parse(std::string_view text, Sink& sink, std::string* error)
{
    // Works from a pointer and a length, so the text needs no terminating zero.
    rapidjson::MemoryStream stream(text.data(), text.size());
    CReaderHandler<Sink> handler(sink);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, handler);
    if (result)
        return true;
    if (error)
    {
        const bool deep = result.Code() == rapidjson::kParseErrorTermination;
        *error = std::string(deep ? "the text nests deeper than the reader allows"
                                  : rapidjson::GetParseError_En(result.Code())) +
                 " at offset " + std::to_string(result.Offset());
    }
    return false;
}
} // namespace

bool ParseJson(std::string_view text, IJsonSink& sink, std::string* error)
{
    // The load driver gets its own instantiation of the parser; other sinks are called through the
    // interface.
    if (auto* driver = dynamic_cast<CLoadDriver*>(&sink))
        return Parse(text, *driver, error);
    return Parse(text, sink, error);
}

bool LoadText(ILoadTarget& target, std::string_view text)
{
    CLoadDriver driver(target);
    std::string error;
    // Values reach the target while the text is being read, so after a failure it may already hold
    // part of them.
    if (!ParseJson(text, driver, &error))
    {
        LK_LOG("gamestate", 3, "marshal::FromData %s", error.c_str());
        return false;
    }
    // Tells just whether the root had the wrong type; a nested value of the wrong type does not
    // make the load fail here.
    return driver.GetResult() != LoadStep::kWrongType;
}
} // namespace gamestate
