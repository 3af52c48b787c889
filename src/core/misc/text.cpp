/*
 * Converts text between UTF-8 and UTF-16, escapes it for XML, formats it into caller-owned buffers
 * and turns values and times into short strings. The UTF conversions stop at the first zero
 * character and replace malformed input with U+FFFD. The wide formatters write through WideOut,
 * which cuts the text at the buffer's end and keeps room for the terminator; they share the
 * helpers that read numbers and take arguments. The value writers print into one buffer per
 * thread, so a returned pointer keeps its text only until the next such call on that thread.
 */
#include "core/misc/text.h"

#include "core/misc/utf8.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <locale.h>

namespace lk
{

// Decodes by hand: each sequence is read, checked and written as one UTF-16 unit or a surrogate
// pair. The result ends at the first zero byte, even when the string holds more.
std::u16string Utf8ToWide(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.c_str());
    size_t i = 0;
    const size_t n = text.size();
    // Paths and names are mostly ASCII: that part is widened without decoding.
    while (i < n && s[i] != 0 && s[i] < 0x80)
        ++i;
    out.resize(i);
    for (size_t k = 0; k < i; ++k)
        out[k] = static_cast<char16_t>(s[k]);
    while (i < n && s[i] != 0)
    {
        uint32_t c = s[i];
        // The lead byte gives the length: 110xxxxx two bytes, 1110xxxx three, 11110xxx four. A
        // stray continuation byte such as 0x80 gets 0 and is rejected below.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= n;
        // The lead byte's payload bits start the value and each continuation byte adds six: C3 A9
        // gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; ok && k < len; ++k)
        {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Smallest value each length may carry. A longer form than needed is refused: C0 80
        // decodes to 0, below the 0x80 that two bytes require. Surrogates and values past 0x10FFFF
        // are refused as well.
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok)
        {
            // Only one byte is skipped, so decoding picks up again at the next possible lead byte
            // and a valid character after a broken one survives. C0 80 gives two U+FFFD.
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (cp >= 0x10000)
        {
            // Beyond 16 bits the value becomes a pair: U+1F600 leaves 0xF600, whose upper ten bits
            // give D83D and lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(cp));
        i += len;
    }
    return out;
}

// Joins surrogate pairs and encodes each code point as UTF-8, ending at the first zero unit. A
// surrogate without its partner becomes U+FFFD, so none is handed to EncodeUtf8.
std::string WideToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    // Paths and names are mostly ASCII: that part is narrowed without encoding.
    size_t ascii = 0;
    while (ascii < n && text[ascii] != 0 && text[ascii] < 0x80)
        ++ascii;
    out.resize(ascii);
    for (size_t k = 0; k < ascii; ++k)
        out[k] = static_cast<char>(text[k]);
    for (size_t i = ascii; i < n && text[i] != 0; ++i)
    {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        EncodeUtf8(cp, [&out](char byte) { out.push_back(byte); });
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Code-page conversions and escaping

std::u16string AnsiToWide(const std::string& text)
{
    // The narrow code page is UTF-8 here, so the Ansi functions share the UTF-8 converters.
    return Utf8ToWide(text);
}

void AssignAnsiToWide(std::u16string& out, const std::string& text)
{
    out = AnsiToWide(text);
}

std::string WideToAnsi(const std::u16string& text)
{
    return WideToUtf8(text);
}

std::string Utf8ToAnsi(const std::string& text)
{
    return WideToAnsi(Utf8ToWide(text));
}

std::string EscapeXml(const std::string& text)
{
    // Per thread: callers on worker threads (profile and level loading) escape too.
    thread_local std::string escaped;
    escaped.clear();
    escaped.reserve(text.size());
    for (const char ch : text)
    {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 32)
        {
            // Control characters become numeric references: a line feed gives &#x0A;, six
            // characters plus the terminator, which fit the eight. Bytes from 0x80 up pass
            // unchanged, so UTF-8 sequences stay whole.
            char ref[8];
            std::snprintf(ref, sizeof(ref), "&#x%02X;", b);
            escaped += ref;
        }
        else if (b == '"')
            escaped += "&quot;";
        else if (b == '&')
            escaped += "&amp;";
        else if (b == '\'')
            escaped += "&apos;";
        else if (b == '<')
            escaped += "&lt;";
        else if (b == '>')
            escaped += "&gt;";
        else
            escaped += ch;
    }
    return escaped;
}

std::string EscapeXmlW(const std::u16string& text)
{
    return EscapeXml(WideToUtf8(text));
}

std::string EscapeXmlAnsi(const std::string& text)
{
    return EscapeXmlW(AnsiToWide(text));
}

// ---------------------------------------------------------------------------------------------------------
// The wide formatter

namespace
{

size_t GetWideLength(const char16_t* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Writes at most size - 1 characters; the terminator goes after the last one.
struct WideOut
{
    char16_t* buffer;
    size_t size;
    size_t pos = 0;

    // Needs a size of at least 1: pos stays at most size - 1, so Terminate has a slot even after
    // characters were dropped. With size 4, three characters are stored and the rest ignored.
    void Put(char16_t c)
    {
        if (pos + 1 < size)
            buffer[pos++] = c;
    }
    void Repeat(char16_t c, size_t n)
    {
        for (size_t i = 0; i < n && pos + 1 < size; ++i)
            buffer[pos++] = c;
    }
    bool Full() const { return pos + 1 >= size; }
    void Terminate() { buffer[pos] = 0; }
};

struct Directive
{
    bool left = false;
    bool plus = false;
    bool blank = false;
    bool zero = false;
    bool half = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
};

constexpr size_t kMaxFieldWidth = 1u << 20;

// Capped at every digit, so a long run of digits can't overflow: n * 10 + 9 stays below eleven
// million. f is left on the first character that is no digit; no digits give 0.
size_t ReadNumber(const char16_t*& f)
{
    size_t n = 0;
    while (*f >= u'0' && *f <= u'9')
    {
        n = std::min(n * 10 + static_cast<size_t>(*f - u'0'), kMaxFieldWidth);
        ++f;
    }
    return n;
}

// The size of an integer argument as its length letters give it: "l" a long, "ll" a long long (both 64 bits
// here), anything else an int.
enum class IntSize
{
    Int,
    Long,
    LongLong,
};

IntSize ReadIntSize(const char16_t* lengthStart, const char16_t* lengthEnd)
{
    const auto ls = static_cast<size_t>(std::count(lengthStart, lengthEnd, u'l'));
    return ls >= 2 ? IntSize::LongLong : ls == 1 ? IntSize::Long : IntSize::Int;
}

// Takes a pointer to the list so that the caller's list moves on. The type read must match the one
// passed; char and short arrive as int by promotion.
int64_t TakeSigned(va_list* ap, IntSize size)
{
    if (size == IntSize::LongLong)
        return va_arg(*ap, long long);
    if (size == IntSize::Long)
        return va_arg(*ap, long);
    return va_arg(*ap, int);
}

uint64_t TakeUnsigned(va_list* ap, IntSize size)
{
    if (size == IntSize::LongLong)
        return va_arg(*ap, unsigned long long);
    if (size == IntSize::Long)
        return va_arg(*ap, unsigned long);
    return va_arg(*ap, unsigned int);
}

uint64_t Magnitude(int64_t v)
{
    // Negating in unsigned arithmetic also serves the smallest value: INT64_MIN gives 2^63, which
    // int64_t can't hold.
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

char SignOf(bool negative, const Directive& d)
{
    if (negative)
        return '-';
    if (d.plus)
        return '+';
    if (d.blank)
        return ' ';
    return 0;
}

// Digits are produced last first and then written backwards. Zeros come from the precision or,
// with the zero flag, from the width, and stand between sign and digits: 42 with %8.5d gives three
// blanks and 00042, -42 with %05d gives -0042.
void FormatWideInteger(WideOut& out, uint64_t magnitude, bool negative, bool isSigned, unsigned base, bool upper,
                       const Directive& d)
{
    const char sign = isSigned ? SignOf(negative, d) : 0;
    const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[20];
    size_t k = 0;
    do
    {
        digits[k++] = digitSet[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0 && k < sizeof(digits));

    const size_t p = d.hasPrecision ? d.precision : 0;
    const size_t z = p > k ? p - k : 0;
    const size_t body = std::max(p, k) + (sign ? 1 : 0);
    const size_t w = d.width > body ? d.width - body : 0;
    const size_t zeros = d.zero && z < w ? w : z;
    const size_t padding = d.zero ? 0 : w;

    if (!d.left)
        out.Repeat(u' ', padding);
    if (sign)
        out.Put(static_cast<char16_t>(sign));
    out.Repeat(u'0', zeros);
    while (k > 0)
        out.Put(static_cast<char16_t>(digits[--k]));
    if (d.left)
        out.Repeat(u' ', padding);
}

void PutNarrow(WideOut& out, const char* text)
{
    for (; *text; ++text)
        out.Put(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

void FormatWideFloat(WideOut& out, double value, const Directive& d)
{
    const bool negative = value < 0;
    const char sign = SignOf(negative, d);
    if (negative)
        value = -value;

    // Infinity and NaN have no digits to split and are written as words, without padding.
    if (!std::isfinite(value))
    {
        if (sign)
            out.Put(static_cast<char16_t>(sign));
        PutNarrow(out, std::isnan(value) ? "nan" : "inf");
        return;
    }

    const size_t p = d.hasPrecision ? std::min<size_t>(d.precision, 9) : 6;
    uint64_t scale = 1;
    for (size_t i = 0; i < p; ++i)
        scale *= 10;

    // The integer part is kept as a double so large values keep their digits.
    double whole = std::trunc(value);
    // Rounds halves away from zero, working on the magnitude: 2.999 with two decimals gives f near
    // 99.9 and q = 99, rounded up to 100.
    const double f = (value - whole) * static_cast<double>(scale);
    auto q = static_cast<uint64_t>(f);
    if (f - static_cast<double>(q) >= 0.5)
        ++q;
    // A fraction rounded up to a full unit carries over: q = 100 against scale 100 turns 2 and 100
    // into 3 and 0, printed 3.00.
    if (q >= scale)
    {
        whole += 1;
        q -= scale;
    }

    // The largest double has 309 digits before the point, so 400 characters hold any whole part.
    char intDigits[400];
    std::snprintf(intDigits, sizeof(intDigits), "%.0f", whole);
    const size_t intLength = std::strlen(intDigits);

    const size_t body = intLength + 1 + p + (sign ? 1 : 0);
    const size_t w = d.width > body ? d.width - body : 0;
    if (d.left)
    {
        if (sign)
            out.Put(static_cast<char16_t>(sign));
    }
    else if (d.zero)
    {
        if (sign)
            out.Put(static_cast<char16_t>(sign));
        out.Repeat(u'0', sign ? (w > 0 ? w - 1 : 0) : w);
    }
    else
    {
        out.Repeat(u' ', w);
        if (sign)
            out.Put(static_cast<char16_t>(sign));
    }

    PutNarrow(out, intDigits);
    if (p > 0)
    {
        out.Put(u'.');
        char frac[16];
        // Padding to p digits keeps the fraction's leading zeros: 1.05 with two decimals has q = 5
        // and prints 05.
        std::snprintf(frac, sizeof(frac), "%0*llu", static_cast<int>(p), static_cast<unsigned long long>(q));
        PutNarrow(out, frac);
    }
    if (d.left)
        out.Repeat(u' ', w);
}

void FormatWideString(WideOut& out, const char16_t* text, const Directive& d)
{
    if (!text)
        text = u"<NULL>";
    // The text is measured to its terminator before the precision applies, so it must be
    // zero-terminated even when only its first characters are wanted.
    const size_t length = GetWideLength(text);
    const size_t blanks = d.width > length ? d.width - length : 0;
    size_t budget = d.hasPrecision ? d.precision : static_cast<size_t>(-1);
    auto put = [&](char16_t c) {
        if (budget == 0)
            return;
        --budget;
        out.Put(c);
    };
    if (!d.left)
        for (size_t i = 0; i < blanks; ++i)
            put(u' ');
    for (size_t i = 0; i < length && budget > 0 && !out.Full(); ++i)
        put(text[i]);
    if (d.left)
        for (size_t i = 0; i < blanks; ++i)
            put(u' ');
}

} // namespace

// Walks the format once, copying plain characters and parsing each directive as flags, width,
// precision, length letters and conversion. The arguments must match the directives in number and
// type. Output that does not fit is cut, with no sign of it in the return value, which is the
// buffer itself.
char16_t* FormatWideCore(char16_t* buffer, size_t size, const char16_t* format, va_list args)
{
    if (!buffer || size == 0)
        return buffer;
    WideOut out{buffer, size};
    if (!format)
    {
        out.Terminate();
        return buffer;
    }
    va_list ap;
    // Works on a copy, so the caller's list is not consumed, and &ap is a true va_list pointer:
    // where va_list is an array type, the parameter args has decayed to a plain pointer.
    va_copy(ap, args);
    const char16_t* f = format;
    // Once the buffer is full no later directive can show, so parsing stops and the remaining
    // arguments stay unread.
    while (*f && !out.Full())
    {
        if (*f != u'%')
        {
            out.Put(*f++);
            continue;
        }
        ++f;
        Directive d;
        for (bool more = true; more;)
        {
            switch (*f)
            {
            case u'-':
                d.left = true;
                break;
            case u'+':
                d.plus = true;
                break;
            case u' ':
                d.blank = true;
                break;
            case u'#':
                break;
            case u'0':
                d.zero = true;
                break;
            default:
                more = false;
                continue;
            }
            ++f;
        }
        if (*f == u'*')
        {
            const int w = va_arg(ap, int);
            d.width = w > 0 ? std::min<size_t>(static_cast<size_t>(w), kMaxFieldWidth) : 0;
            ++f;
        }
        else
            d.width = ReadNumber(f);
        if (*f == u'.')
        {
            ++f;
            d.hasPrecision = true;
            if (*f == u'*')
            {
                const int p = va_arg(ap, int);
                d.hasPrecision = p >= 0;
                d.precision = p > 0 ? std::min<size_t>(static_cast<size_t>(p), kMaxFieldWidth) : 0;
                ++f;
            }
            else
                d.precision = ReadNumber(f);
        }
        const char16_t* const lengthStart = f;
        while (*f == u'h' || *f == u'l' || *f == u'L')
        {
            if (*f == u'h')
                d.half = true;
            ++f;
        }
        const IntSize intSize = ReadIntSize(lengthStart, f);
        const char16_t conversion = *f;
        if (conversion == 0)
            break;
        ++f;
        switch (conversion)
        {
        case u'%':
            out.Put(u'%');
            break;
        case u'c':
            out.Put(static_cast<char16_t>(va_arg(ap, int) & 0xFFFF));
            break;
        case u'd':
        case u'i': {
            int64_t v = TakeSigned(&ap, intSize);
            // The argument came as a wider integer and is cut to 16 bits: 70000 prints as 4464.
            if (d.half)
                v = static_cast<int16_t>(v);
            FormatWideInteger(out, Magnitude(v), v < 0, true, 10, false, d);
            break;
        }
        case u'u':
        case u'o':
        case u'x':
        case u'X': {
            uint64_t v = TakeUnsigned(&ap, intSize);
            if (d.half)
                v = static_cast<uint16_t>(v);
            const unsigned base = conversion == u'u' ? 10 : conversion == u'o' ? 8 : 16;
            FormatWideInteger(out, v, false, false, base, conversion == u'X', d);
            break;
        }
        case u'p': {
            const auto v = reinterpret_cast<uintptr_t>(va_arg(ap, void*));
            FormatWideInteger(out, v, false, false, 16, false, d);
            break;
        }
        case u's':
            FormatWideString(out, va_arg(ap, const char16_t*), d);
            break;
        case u'f':
            FormatWideFloat(out, va_arg(ap, double), d);
            break;
        // Prints nothing, but takes the double so that later directives read their own arguments.
        case u'e':
        case u'E':
        case u'g':
        case u'G':
            (void)va_arg(ap, double);
            break;
        case u'n':
            // Its pointer is taken so that later directives get their own arguments, but nothing is stored
            // through it: a format text taken from data must never write memory.
            (void)va_arg(ap, void*);
            break;
        case u'w':
            if (*f)
                ++f;
            break;
        default:
            break;
        }
    }
    va_end(ap);
    out.Terminate();
    return buffer;
}

// Returns the length up to the first zero in the buffer, so a cut text reports its cut length and
// a %c given 0 ends the count early.
size_t FormatWideV(char16_t* buffer, size_t size, const char16_t* format, va_list args)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    FormatWideCore(buffer, size, format, args);
    return GetWideLength(buffer);
}

size_t FormatWide(char16_t* buffer, size_t size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const size_t n = FormatWideV(buffer, size, format, args);
    va_end(args);
    return n;
}

// ---------------------------------------------------------------------------------------------------------
// Wide snprintf with the C library's conversions

namespace
{

// Formats one numeric directive with the C library and returns the narrow text.
std::string FormatNarrow(const char* directive, ...)
{
    va_list args;
    va_start(args, directive);
    va_list copy;
    va_copy(copy, args);
    char small[128];
    const int n = std::vsnprintf(small, sizeof(small), directive, copy);
    va_end(copy);
    std::string text;
    // n is the full length even when small was too short: 1e300 with %f needs 308 characters and
    // goes through a second pass, for which args was kept unread.
    if (n >= 0 && static_cast<size_t>(n) < sizeof(small))
        text.assign(small, static_cast<size_t>(n));
    else if (n >= 0)
    {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), directive, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return text;
}

} // namespace

// Parses each directive itself and hands numbers to the C library in a rebuilt narrow directive.
// Returns the number of characters without the terminator, or -1 for an incomplete or unknown
// directive or a text that does not fit; the buffer then holds what was written so far,
// terminated. With a null or empty buffer or a null format nothing is written.
int VSnprintfW(char16_t* buffer, size_t count, const char16_t* format, va_list args)
{
    if (!buffer || count == 0 || !format)
        return -1;
    WideOut out{buffer, count};
    bool overflow = false;
    auto put = [&](char16_t c) {
        if (out.Full())
            overflow = true;
        else
            out.Put(c);
    };
    // Pads and cuts text itself, precision first: abc with %5.2s gives three blanks and ab. A
    // negative width or precision means none.
    auto putText = [&](const std::u16string& text, const std::string& flags, int width, int precision) {
        size_t length = text.size();
        if (precision >= 0)
            length = std::min(length, static_cast<size_t>(precision));
        const size_t blanks =
            width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
        const bool left = flags.find('-') != std::string::npos;
        if (!left)
            for (size_t i = 0; i < blanks; ++i)
                put(u' ');
        for (size_t i = 0; i < length; ++i)
            put(text[i]);
        if (left)
            for (size_t i = 0; i < blanks; ++i)
                put(u' ');
    };

    va_list ap;
    va_copy(ap, args);
    int result = 0;
    const char16_t* f = format;
    while (*f)
    {
        if (*f != u'%')
        {
            put(*f++);
            continue;
        }
        ++f;
        std::string flags;
        while (*f == u'-' || *f == u'+' || *f == u' ' || *f == u'#' || *f == u'0')
            flags += static_cast<char>(*f++);
        // Widths and precisions beyond the buffer can only overflow it: they are cut to its size, so that no
        // field is built larger than the output and no negation of INT_MIN happens.
        const auto clampToBuffer = [count](uint64_t n) {
            // Cutting to count still leaves overflow visible: with a buffer of 10, %500d is built
            // 10 wide, one more than the nine characters that fit, and the call returns -1.
            return static_cast<int>(std::min<uint64_t>({n, count, static_cast<uint64_t>(INT_MAX)}));
        };
        int width = -1;
        if (*f == u'*')
        {
            const int w = va_arg(ap, int);
            // As in C, a negative width argument means left alignment with its magnitude: -6 gives
            // the flag - and width 6.
            if (w < 0)
                flags += '-';
            width = clampToBuffer(Magnitude(w));
            ++f;
        }
        else if (*f >= u'0' && *f <= u'9')
            width = clampToBuffer(ReadNumber(f));
        int precision = -1;
        if (*f == u'.')
        {
            ++f;
            if (*f == u'*')
            {
                const int p = va_arg(ap, int);
                precision = p < 0 ? -1 : clampToBuffer(static_cast<uint64_t>(p));
                ++f;
            }
            else
                precision = clampToBuffer(ReadNumber(f));
        }
        std::string length;
        while (*f == u'h' || *f == u'l' || *f == u'L' || *f == u'z' || *f == u'j' || *f == u't' || *f == u'q')
            length += static_cast<char>(*f++);
        // size_t, ptrdiff_t and intmax_t are as wide as long or long long here.
        const IntSize intSize = length == "ll" || length == "q" || length == "j" || length == "L" ? IntSize::LongLong
                                : length == "l" || length == "z" || length == "t"                 ? IntSize::Long
                                                                                                  : IntSize::Int;
        const char16_t conversion = *f;
        if (conversion == 0)
        {
            result = -1;
            break;
        }
        ++f;

        // The directive is rebuilt with the width and precision as digits and without its length
        // letters, which each case adds to suit the type it passes: %*d with -6 becomes %-6lld.
        std::string directive = "%" + flags;
        if (width >= 0)
            directive += std::to_string(width);
        if (precision >= 0)
            directive += "." + std::to_string(precision);

        std::string narrow;
        switch (conversion)
        {
        case u'%':
            put(u'%');
            continue;
        case u'n':
            // Takes its pointer, so later directives read their own arguments, and stores nothing through it.
            (void)va_arg(ap, void*);
            continue;
        case u'd':
        case u'i': {
            long long v = TakeSigned(&ap, intSize);
            if (length == "h")
                v = static_cast<short>(v);
            else if (length == "hh")
                v = static_cast<signed char>(v);
            narrow = FormatNarrow((directive + "lld").c_str(), v);
            break;
        }
        case u'u':
        case u'o':
        case u'x':
        case u'X': {
            unsigned long long v = TakeUnsigned(&ap, intSize);
            if (length == "h")
                v = static_cast<unsigned short>(v);
            else if (length == "hh")
                v = static_cast<unsigned char>(v);
            narrow = FormatNarrow((directive + "ll" + static_cast<char>(conversion)).c_str(), v);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            // A long double is passed differently from a double, so it must be taken and printed
            // under its own type.
            if (length == "L")
                narrow =
                    FormatNarrow((directive + "L" + static_cast<char>(conversion)).c_str(), va_arg(ap, long double));
            else
                narrow = FormatNarrow((directive + static_cast<char>(conversion)).c_str(), va_arg(ap, double));
            break;
        case u'p':
            narrow = FormatNarrow((directive + "p").c_str(), va_arg(ap, void*));
            break;
        case u'c':
        case u'C': {
            const auto c = static_cast<char16_t>(va_arg(ap, int) & 0xFFFF);
            putText(std::u16string(1, c), flags, width, -1);
            continue;
        }
        case u's':
        case u'S': {
            // With h the text is narrow and read as UTF-8, otherwise it is UTF-16. Both are read
            // to their terminator before a precision cuts them, and the precision counts UTF-16
            // units.
            if (length == "h")
            {
                const char* text = va_arg(ap, const char*);
                putText(text ? Utf8ToWide(text) : u"(null)", flags, width, precision);
            }
            else
            {
                const char16_t* text = va_arg(ap, const char16_t*);
                putText(text ? std::u16string(text) : u"(null)", flags, width, precision);
            }
            continue;
        }
        default:
            result = -1;
            break;
        }
        // The break in the default case only leaves the switch; this one ends the loop.
        if (result < 0)
            break;
        for (const char c : narrow)
            put(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    va_end(ap);
    out.Terminate();
    if (result < 0 || overflow)
        return -1;
    return static_cast<int>(out.pos);
}

int SnprintfW(char16_t* buffer, size_t count, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = VSnprintfW(buffer, count, format, args);
    va_end(args);
    return n;
}

// ---------------------------------------------------------------------------------------------------------
// The smaller formatter

size_t FormatWideSimpleV(char16_t* buffer, size_t size, const char16_t* format, va_list args)
{
    // Knows fewer conversions than FormatWideCore: %%, d, i, u, s and f, with a zero flag, a width
    // in digits and up to two l. Returns the number of characters stored, which for a cut text is
    // size - 1.
    if (!buffer || size == 0)
        return 0;
    WideOut out{buffer, size};
    if (!format)
    {
        out.Terminate();
        return 0;
    }
    va_list ap;
    va_copy(ap, args);
    const char16_t* f = format;
    while (*f && !out.Full())
    {
        if (*f != u'%')
        {
            out.Put(*f++);
            continue;
        }
        const char16_t* start = f++;
        if (*f == u'%')
        {
            out.Put(u'%');
            ++f;
            continue;
        }
        const bool zero = *f == u'0';
        if (zero)
            ++f;
        const size_t width = ReadNumber(f);
        if (*f == u'.')
        {
            // The precision is only stepped over here; %f reads it again from its copied
            // directive, and the other conversions ignore it.
            ++f;
            ReadNumber(f);
        }
        const char16_t* const lengthStart = f;
        while (*f == u'l' && f - lengthStart < 2)
            ++f;
        const IntSize intSize = ReadIntSize(lengthStart, f);
        const char16_t conversion = *f;
        if (conversion == 0)
            break;
        ++f;
        switch (conversion)
        {
        case u'd':
        case u'i':
        case u'u': {
            bool negative = false;
            uint64_t magnitude;
            if (conversion == u'u')
                magnitude = TakeUnsigned(&ap, intSize);
            else
            {
                const int64_t v = TakeSigned(&ap, intSize);
                negative = v < 0;
                magnitude = Magnitude(v);
            }
            char digits[24];
            std::snprintf(digits, sizeof(digits), "%llu", static_cast<unsigned long long>(magnitude));
            const size_t length = std::strlen(digits) + (negative ? 1 : 0);
            const size_t pad = width > length ? width - length : 0;
            // Blanks go before the sign and zeros after it: -42 has length 3, so width 6 gives
            // three blanks and -42, or -00042 with the zero flag.
            if (!zero)
                out.Repeat(u' ', pad);
            if (negative)
                out.Put(u'-');
            if (zero)
                out.Repeat(u'0', pad);
            PutNarrow(out, digits);
            break;
        }
        case u's': {
            const char16_t* text = va_arg(ap, const char16_t*);
            if (!text)
                text = u"<NULL>";
            const size_t length = GetWideLength(text);
            out.Repeat(u' ', width > length ? width - length : 0);
            for (size_t i = 0; i < length && !out.Full(); ++i)
                out.Put(text[i]);
            break;
        }
        case u'f': {
            char16_t directive[32];
            // f already stands past the conversion letter, so the copy runs from the percent sign
            // to that letter. A directive cut at 31 characters has lost its f and is replaced by a
            // plain %f.
            const size_t directiveLength = std::min<size_t>(static_cast<size_t>(f - start), 31);
            std::memcpy(directive, start, directiveLength * sizeof(char16_t));
            directive[directiveLength] = 0;
            if (directive[directiveLength - 1] != u'f')
                std::memcpy(directive, u"%f", 3 * sizeof(char16_t));
            char16_t number[32];
            number[0] = 0;
            // A longer number makes SnprintfW return -1 but leaves its first 31 characters
            // terminated in number, and those are printed.
            SnprintfW(number, 32, directive, va_arg(ap, double));
            for (size_t i = 0; number[i] && !out.Full(); ++i)
                out.Put(number[i]);
            break;
        }
        // An unknown letter is printed as it is and takes no argument: %x gives x.
        default:
            out.Put(conversion);
            break;
        }
    }
    va_end(ap);
    out.Terminate();
    return out.pos;
}

size_t FormatWideSimple(char16_t* buffer, size_t size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const size_t n = FormatWideSimpleV(buffer, size, format, args);
    va_end(args);
    return n;
}

// ---------------------------------------------------------------------------------------------------------
// Value to text

namespace
{

constexpr size_t kValueTextSize = 256;

// The value writers share this buffer: two results used in one expression on the same thread would
// both show the later value. Copy one before asking for the next.
char* ValueBuffer()
{
    // One per thread, so values can be written from worker threads too.
    thread_local char buffer[kValueTextSize];
    return buffer;
}

// Three decimals when the value has a fraction, none when it is whole: 2.5 prints 2.500 and 2
// prints 2.
int Decimals(float v)
{
    return v - std::trunc(v) != 0 ? 3 : 0;
}

// Bounded: an over-long text is cut, never written past the buffer.
const char* WriteValue(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* WriteValue(const char* format, ...)
{
    char* buffer = ValueBuffer();
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, kValueTextSize, format, args);
    va_end(args);
    if (n < 0)
        buffer[0] = 0;
    return buffer;
}

} // namespace

const char* FloatToString(float value)
{
    return WriteValue("%.*f", Decimals(value), static_cast<double>(value));
}

const char* IntToString(int32_t value)
{
    return WriteValue("%d", static_cast<int>(value));
}

const char* UIntToString(uint32_t value)
{
    return WriteValue("%u", static_cast<unsigned>(value));
}

const char* Int64ToString(int64_t value)
{
    return WriteValue("%lld", static_cast<long long>(value));
}

const char* BoolToString(bool value)
{
    // Literals, not the shared buffer, so these stay valid across later calls.
    return value ? "true" : "false";
}

const char* FloatPairToString(float a, float b)
{
    return WriteValue("%.*f %.*f", Decimals(a), static_cast<double>(a), Decimals(b), static_cast<double>(b));
}

const char* ShortPairToString(int16_t a, int16_t b)
{
    return WriteValue("%i %i", static_cast<int>(a), static_cast<int>(b));
}

const char* IntVectorToString(const misc::IntVector& value)
{
    return WriteValue("%i %i", static_cast<int>(value.x), static_cast<int>(value.y));
}

const char* Float4ToString(float a, float b, float c, float d)
{
    return WriteValue("%.*f %.*f %.*f %.*f", Decimals(a), static_cast<double>(a), Decimals(b), static_cast<double>(b),
                      Decimals(c), static_cast<double>(c), Decimals(d), static_cast<double>(d));
}

const char* Float4ToString(const float (&values)[4])
{
    return Float4ToString(values[0], values[1], values[2], values[3]);
}

const char* Float8ToString(const float (&v)[8])
{
    return WriteValue("%.*f %.*f %.*f %.*f %.*f %.*f %.*f %.*f", Decimals(v[0]), static_cast<double>(v[0]),
                      Decimals(v[1]), static_cast<double>(v[1]), Decimals(v[2]), static_cast<double>(v[2]),
                      Decimals(v[3]), static_cast<double>(v[3]), Decimals(v[4]), static_cast<double>(v[4]),
                      Decimals(v[5]), static_cast<double>(v[5]), Decimals(v[6]), static_cast<double>(v[6]),
                      Decimals(v[7]), static_cast<double>(v[7]));
}

const char* Short4ToString(const int16_t (&c)[4])
{
    // Only the low byte of each value counts; the mask also strips the sign bits that widening a
    // negative int16_t brings in.
    const auto byte = [](int16_t v) { return static_cast<uint32_t>(v) & 0xFFu; };
    // From the top byte down the order is c[3], c[0], c[1], c[2]: {1, 2, 3, 0} packs to 0x00010203
    // and prints 66051. A c[3] from 128 to 255 sets the sign bit, so {255, 255, 255, 255} prints
    // -1.
    const uint32_t packed = (((byte(c[3]) << 8 | byte(c[0])) << 8 | byte(c[1])) << 8) | byte(c[2]);
    return WriteValue("%d", static_cast<int>(static_cast<int32_t>(packed)));
}

// ---------------------------------------------------------------------------------------------------------
// Time stamps

int64_t GetTimeNow(int64_t* out)
{
    const auto now = static_cast<int64_t>(std::time(nullptr));
    if (out)
        *out = now;
    return now;
}

// Writes local time with the raw fields of tm, the year counted from 1900 and the month from 0,
// the form ParseTimeStamp expects: 5 March 2024, 14:07:09 gives 0124.02.05.14.07.09. That takes 20
// bytes with the terminator; a shorter buffer gets a cut text and false.
bool FormatTimeStamp(int64_t time, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return false;
    buffer[0] = 0;
    const auto t = static_cast<time_t>(time);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    const int n = std::snprintf(buffer, size, "%04d.%02d.%02d.%02d.%02d.%02d", tm.tm_year, tm.tm_mon, tm.tm_mday,
                                tm.tm_hour, tm.tm_min, tm.tm_sec);
    return n > 0 && static_cast<size_t>(n) < size;
}

// Takes the six numbers in the raw form FormatTimeStamp writes. out is changed only on success.
bool ParseTimeStamp(int64_t& out, const char* text)
{
    if (!text)
        return false;
    std::tm tm{};
    if (std::sscanf(text, "%d.%d.%d.%d.%d.%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                    &tm.tm_sec) != 6)
        return false;
    tm.tm_isdst = 0;
    const time_t t = std::mktime(&tm);
    // mktime reports failure as -1, so the one second that really has this value is refused too.
    if (t == static_cast<time_t>(-1))
        return false;
    out = static_cast<int64_t>(t);
    return true;
}

// Date only, in UTC, where FormatTimeStamp uses local time. An empty text is left when the time
// can't be converted or no locale can be made; at most 64 bytes of the buffer are used.
bool FormatDate(int32_t time, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return false;
    buffer[0] = 0;
    const auto t = static_cast<time_t>(time);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return false;
    // The user's date format without touching the process-wide locale.
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (!locale)
        locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    if (!locale)
        return false;
    const size_t n = strftime_l(buffer, std::min<size_t>(size, 64), "%x", &tm, locale);
    freelocale(locale);
    // strftime_l returns 0 when the date did not fit, and the buffer's content is then undefined,
    // so the text may be used only after a true result.
    return n > 0;
}

} // namespace lk
