#pragma once
// The records of the clip and particle formats are described once, as tables of fields: each field names its XML
// attribute, its offset in the stored layout, its type and its member in the in-memory record. The XML readers,
// the stored-block reader and the stored-block writer all walk the same tables, so the three cannot disagree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/misc/color.h"
#include "core/misc/fixed_string.h"
#include "core/misc/little_endian.h"

namespace lk::misc::anim
{

enum class FieldType : uint8_t
{
    Int32,    // XML: leading integer
    Float,    // one float or a list of them
    Bool,     // XML: exactly "true"; stored as one byte
    Flag,     // XML: an integer, set when not 0; stored as one byte
    Color,    // XML: a decimal 0xAARRGGBB; stored as four 16-bit channels
    String88, // XML: text of at most 87 characters
    String56, // XML: UTF-8 text stored in the ANSI code page, at most 55 characters
};

// Stored sizes of the types (a Float field takes count floats).
constexpr uint32_t kStoredColorSize = 8;
constexpr uint32_t kStoredString88Size = static_cast<uint32_t>(String<char, 88>::kByteSize);
constexpr uint32_t kStoredString56Size = static_cast<uint32_t>(String<char, 56>::kByteSize);

template <class T> struct StoredField
{
    const char* key; // XML attribute; null for a field the XML does not set
    uint32_t offset;
    FieldType type;
    uint8_t count; // floats of a Float field, else 1
    void* (*member)(T& record);
};

namespace detail
{
template <auto Member, class T> void* AddressOf(T& record)
{
    return &(record.*Member);
}

template <class M> struct MemberTraits;
template <class T, class M> struct MemberTraits<M T::*>
{
    using Record = T;
    using Type = M;
};

template <class M> constexpr FieldType DefaultType()
{
    using E = std::remove_all_extents_t<M>;
    if constexpr (std::is_same_v<E, int32_t>)
        return FieldType::Int32;
    else if constexpr (std::is_same_v<E, float>)
        return FieldType::Float;
    else if constexpr (std::is_same_v<E, bool>)
        return FieldType::Bool;
    else if constexpr (std::is_same_v<E, Color>)
        return FieldType::Color;
    else if constexpr (std::is_same_v<E, String<char, 88>>)
        return FieldType::String88;
    else
    {
        static_assert(std::is_same_v<E, String<char, 56>>, "no stored form for this member type");
        return FieldType::String56;
    }
}
} // namespace detail

// A field whose type follows from its member: int32_t, float or float[N], bool, Color, String<char,88> or <char,56>.
// Flag is the one type given explicitly, for a bool that the XML writes as a number.
template <auto Member>
constexpr auto Field(const char* key, uint32_t offset, bool numberFlag = false)
    -> StoredField<typename detail::MemberTraits<decltype(Member)>::Record>
{
    using Traits = detail::MemberTraits<decltype(Member)>;
    using M = typename Traits::Type;
    FieldType type = detail::DefaultType<M>();
    if (numberFlag)
        type = FieldType::Flag;
    const uint8_t count = static_cast<uint8_t>(std::is_array_v<M> ? std::extent_v<M> : 1);
    return {key, offset, type, count, &detail::AddressOf<Member, typename Traits::Record>};
}

// Type-erased forms of the table walks below.
struct ErasedField
{
    const char* key;
    uint32_t offset;
    FieldType type;
    uint8_t count;
    void* address;
};

enum class ApplyResult : uint8_t
{
    Applied,
    UnknownKey,
    Refused, // the value does not fit its field (logged)
};

ApplyResult ApplyFieldValue(const ErasedField& field, std::string_view value, const char* channel);
// False when the stored value is invalid (a float that is not finite, a channel above 255, a broken string).
[[nodiscard]] bool ReadFieldValue(const ErasedField& field, const uint8_t* record);
void WriteFieldValue(const ErasedField& field, uint8_t* record);
// The end of the field in the stored layout.
uint32_t GetFieldEnd(FieldType type, uint32_t offset, uint8_t count);

template <class T> ErasedField Erase(const StoredField<T>& field, T& record)
{
    return {field.key, field.offset, field.type, field.count, field.member(record)};
}

// Applies an XML attribute to the field of that name.
template <class T>
ApplyResult ApplyAttribute(std::span<const StoredField<T>> fields, T& record, std::string_view name,
                           std::string_view value, const char* channel)
{
    for (const StoredField<T>& field : fields)
    {
        if (field.key != nullptr && name == field.key)
            return ApplyFieldValue(Erase(field, record), value, channel);
    }
    return ApplyResult::UnknownKey;
}

// Reads every field from a record image whose size the caller has checked.
template <class T> bool ReadFields(std::span<const StoredField<T>> fields, T& record, const uint8_t* image)
{
    for (const StoredField<T>& field : fields)
    {
        if (!ReadFieldValue(Erase(field, record), image))
            return false;
    }
    return true;
}

template <class T> void WriteFields(std::span<const StoredField<T>> fields, const T& record, uint8_t* image)
{
    T& unconst = const_cast<T&>(record); // the accessors are shared with the reader; writing only reads them
    for (const StoredField<T>& field : fields)
        WriteFieldValue(Erase(field, unconst), image);
}

} // namespace lk::misc::anim
