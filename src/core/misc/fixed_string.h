#pragma once
// lk::String<C,N>: a value string of fixed size holding up to N-1 characters inline, with a cached 16-bit
// hash that makes equality between identifiers cheap. Packages and packs store the object's byte image
// (u16 length, u16 capacity, u16 hash, u16 reserved, N characters, little-endian); WriteTo/ReadFrom
// produce and read that image field by field.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

namespace lk
{

// 16-bit hash of a byte range: rotate right by one, add the next little-endian word. An odd trailing byte
// is paired with a zero byte. Never 0, so 0 can mean "not computed".
uint16_t CalcStringHash(const void* bytes, size_t count);

// Characters before the first zero character, for characters of 1, 2 or 4 bytes; 0 for any other size.
size_t GetTextLength(size_t charSize, const void* text);

template <class C> inline size_t GetTextLength(const C* text)
{
    return GetTextLength(sizeof(C), text);
}

template <class C, uint16_t N> class String
{
    static_assert(sizeof(C) == 1 || sizeof(C) == 2, "String holds 8-bit or 16-bit characters");
    static_assert(N >= 1, "String needs room for its terminator");

public:
    using CharType = C;
    using Unit = std::conditional_t<sizeof(C) == 1, uint8_t, uint16_t>;
    static constexpr uint16_t kCapacity = N;
    static constexpr size_t kMaxLength = N - 1;
    // Size of the stored image in bytes.
    static constexpr size_t kByteSize = 8 + N * sizeof(C);

    String() { Clear(); }
    String(const C* text)
    {
        Clear();
        Assign(text);
    }
    String(const std::basic_string<C>& text)
    {
        Clear();
        AssignCount(text.data(), text.size());
    }

    void Clear()
    {
        m_Length = 0;
        m_Capacity = N;
        m_Hash = 0;
        m_Reserved = 0;
        m_Chars[0] = 0;
    }

    // Every mutating operation keeps at most N-1 characters: longer input is cut.
    void Assign(const C* text) { AssignCount(text, text ? GetTextLength(text) : 0); }

    // Copies exactly count characters, zero characters included.
    void AssignCount(const C* text, size_t count)
    {
        count = Clamp(count);
        if (count && text)
            std::memmove(m_Chars, text, count * sizeof(C));
        else
            count = 0;
        SetLength(count);
    }

    void AssignSub(const C* text, size_t offset, size_t count) { AssignCount(text ? text + offset : nullptr, count); }

    void AppendText(const C* text)
    {
        if (text)
            AppendCount(text, GetTextLength(text));
    }

    void Append(const String& other) { AppendCount(other.m_Chars, other.m_Length); }

    // Appends count characters (zero characters included), cut at the capacity.
    void AppendCount(const C* text, size_t count)
    {
        count = std::min(count, kMaxLength - m_Length);
        if (count && text)
            std::memmove(m_Chars + m_Length, text, count * sizeof(C));
        else
            count = 0;
        SetLength(m_Length + count);
    }

    // Same length: nothing at all happens, so a cached hash survives.
    void ResizeFill(size_t newLength, uint32_t fill)
    {
        newLength = Clamp(newLength);
        if (newLength == m_Length)
            return;
        for (size_t i = m_Length; i < newLength; ++i)
            m_Chars[i] = static_cast<C>(static_cast<Unit>(fill));
        SetLength(newLength);
    }

    void Resize(size_t newLength) { ResizeFill(newLength, 0); }

    // Removes [from, to).
    void Erase(size_t from, size_t to)
    {
        to = std::min<size_t>(to, m_Length);
        if (from >= to)
            return;
        std::memmove(m_Chars + from, m_Chars + to, (m_Length - to) * sizeof(C));
        SetLength(m_Length - (to - from));
    }

    // Index of the first occurrence of text at or after start, or -1. An empty text is found at start.
    int32_t Find(const C* text, size_t start = 0) const
    {
        const size_t n = text ? GetTextLength(text) : 0;
        if (start > m_Length)
            return -1;
        if (n == 0)
            return static_cast<int32_t>(start);
        for (size_t i = start; i + n <= m_Length; ++i)
        {
            if (std::memcmp(m_Chars + i, text, n * sizeof(C)) == 0)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    // Three-way comparison of unsigned character codes; the terminator sorts before every character.
    int CompareText(const C* text) const
    {
        if (!text)
            return m_Length ? 1 : 0;
        for (size_t i = 0;; ++i)
        {
            const Unit a = static_cast<Unit>(m_Chars[i]);
            const Unit b = static_cast<Unit>(text[i]);
            if (a != b)
                return a < b ? -1 : 1;
            if (a == 0)
                return 0;
        }
    }

    int Compare(const String& other) const { return CompareText(other.m_Chars); }

    // Equality through the cached hashes; fills in a missing hash on either side.
    bool Equals(const String& other) const
    {
        if (m_Length != other.m_Length)
            return false;
        if (GetHash() != other.GetHash())
            return false;
        return CompareText(other.m_Chars) == 0;
    }

    void UpdateHash() const
    {
        m_Reserved = 0;
        m_Hash = CalcStringHash(m_Chars, m_Length * sizeof(C));
    }

    // The hash, computed and cached when missing.
    uint16_t GetHash() const
    {
        if (m_Hash == 0)
            UpdateHash();
        return m_Hash;
    }

    // The cached hash as it stands (0: not computed).
    uint16_t GetCachedHash() const { return m_Hash; }
    const C* c_str() const { return m_Chars; }
    const C* data() const { return m_Chars; }
    size_t Length() const { return m_Length; }
    size_t size() const { return m_Length; }
    bool IsEmpty() const { return m_Length == 0; }
    bool empty() const { return m_Length == 0; }
    uint16_t Capacity() const { return m_Capacity; }
    C operator[](size_t index) const { return m_Chars[index]; }
    std::basic_string<C> ToStdString() const { return std::basic_string<C>(m_Chars, m_Length); }

    bool operator==(const String& other) const { return Equals(other); }
    bool operator<(const String& other) const { return Compare(other) < 0; }

    // Writes the kByteSize-byte image; characters past the terminator are written as zeros.
    void WriteTo(uint8_t* dst) const
    {
        PutU16(dst + 0, m_Length);
        PutU16(dst + 2, m_Capacity);
        PutU16(dst + 4, m_Hash);
        PutU16(dst + 6, m_Reserved);
        for (size_t i = 0; i < N; ++i)
        {
            const Unit u = i < m_Length ? static_cast<Unit>(m_Chars[i]) : 0;
            dst[8 + i * sizeof(C)] = static_cast<uint8_t>(u & 0xFF);
            if constexpr (sizeof(C) == 2)
                dst[8 + i * 2 + 1] = static_cast<uint8_t>(u >> 8);
        }
    }

    // Reads an image; false (and an empty string) when the buffer is short or the length does not fit.
    // The stored hash is kept as it is.
    [[nodiscard]] bool ReadFrom(const uint8_t* src, size_t size)
    {
        Clear();
        if (!src || size < kByteSize)
            return false;
        const uint16_t length = GetU16(src + 0);
        if (length > kMaxLength)
            return false;
        for (size_t i = 0; i < length; ++i)
        {
            Unit u = src[8 + i * sizeof(C)];
            if constexpr (sizeof(C) == 2)
                u = static_cast<Unit>(u | (src[8 + i * 2 + 1] << 8));
            m_Chars[i] = static_cast<C>(u);
        }
        m_Chars[length] = 0;
        m_Length = length;
        m_Hash = GetU16(src + 4);
        m_Reserved = GetU16(src + 6);
        return true;
    }

private:
    static size_t Clamp(size_t count) { return count < kMaxLength ? count : kMaxLength; }

    void SetLength(size_t length)
    {
        m_Length = static_cast<uint16_t>(length);
        m_Chars[length] = 0;
        m_Hash = 0;
    }

    static void PutU16(uint8_t* p, uint16_t v)
    {
        p[0] = static_cast<uint8_t>(v & 0xFF);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    static uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

    uint16_t m_Length;
    uint16_t m_Capacity;
    // The hash is a cache, filled in also on objects that are otherwise only read.
    mutable uint16_t m_Hash;
    mutable uint16_t m_Reserved;
    C m_Chars[N];
};

static_assert(sizeof(String<char, 88>) == 96);
static_assert(sizeof(String<char, 24>) == 32);
static_assert(sizeof(String<char, 248>) == 256);
static_assert(sizeof(String<char16_t, 28>) == 64);
static_assert(sizeof(String<char16_t, 112>) == 232);
static_assert(sizeof(String<char16_t, 124>) == 256);
static_assert(std::is_trivially_copyable_v<String<char, 88>>);

} // namespace lk

template <class C, uint16_t N> struct std::hash<lk::String<C, N>>
{
    size_t operator()(const lk::String<C, N>& s) const noexcept { return s.GetHash(); }
};
