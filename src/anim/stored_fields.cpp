/*
 * Converts one field at a time between XML text, the in-memory member and the bytes of a stored
 * record. Each switch trusts the field's type to say what its untyped address points to, so a type
 * that does not match the member would write through a wrong cast. Reading and writing use the
 * same offsets, and neither checks bounds: the caller's buffer must reach GetFieldEnd of every
 * field. A read that fails leaves the fields before it already changed, so the record should then
 * be dropped.
 */
#include "anim/stored_fields.h"

#include <cmath>
#include <string>

#include "anim/value_text.h"
#include "core/diag/log.h"
#include "core/misc/text.h"

namespace lk::misc::anim
{
namespace
{

// The stored order is red, green, blue, alpha, while the XML number has alpha in its highest byte.
void StoreColor(uint8_t* p, const Color& c)
{
    PutU16(p + 0, c.r);
    PutU16(p + 2, c.g);
    PutU16(p + 4, c.b);
    PutU16(p + 6, c.a);
}

// The colour is assigned before it is checked, so c holds the bad channels when this returns
// false.
bool LoadColor(const uint8_t* p, Color& c)
{
    c = Color(GetU16(p + 0), GetU16(p + 2), GetU16(p + 4), GetU16(p + 6));
    return c.r <= 255 && c.g <= 255 && c.b <= 255 && c.a <= 255;
}

// A stored string must be what WriteTo makes: its own capacity, a length that fits and a terminator after it.
template <uint16_t N> bool LoadString(const uint8_t* p, String<char, N>& s)
{
    // The order of the tests matters: Length means something only after ReadFrom has succeeded.
    // The characters start at byte 8, so a text of length 5 needs its terminator at p[13].
    if (GetU16(p + 2) != N || !s.ReadFrom(p, String<char, N>::kByteSize) || p[8 + s.Length()] != 0)
    {
        s.Clear();
        return false;
    }
    // The stored hash is only a cache: recomputed, so that a wrong one cannot make equal names differ. A hash not
    // yet computed (0) stays so.
    if (s.GetCachedHash() != 0)
        s.UpdateHash();
    return true;
}

// Text that is too long is refused, not cut, and the field keeps its former value.
template <uint16_t N> bool AssignText(String<char, N>& s, std::string_view text, const char* key, const char* channel)
{
    if (text.size() > String<char, N>::kMaxLength)
    {
        // A string_view need not end in a zero, which the %s of the log needs, hence the copy.
        const std::string whole(text);
        LK_LOG(channel, 3, "Value of \"%s\" is longer than %u characters: '%s'", key,
               static_cast<unsigned>(String<char, N>::kMaxLength), whole.c_str());
        return false;
    }
    s.AssignCount(text.data(), text.size());
    s.UpdateHash();
    return true;
}

} // namespace

// Only Float looks at count: three floats at offset 16 end at 28.
uint32_t GetFieldEnd(FieldType type, uint32_t offset, uint8_t count)
{
    switch (type)
    {
    case FieldType::Int32:
        return offset + 4;
    case FieldType::Float:
        return offset + 4u * count;
    case FieldType::Bool:
    case FieldType::Flag:
        return offset + 1;
    case FieldType::Color:
        return offset + kStoredColorSize;
    case FieldType::String88:
        return offset + kStoredString88Size;
    case FieldType::String56:
        return offset + kStoredString56Size;
    }
    return offset;
}

ApplyResult ApplyFieldValue(const ErasedField& field, std::string_view value, const char* channel)
{
    switch (field.type)
    {
    case FieldType::Int32:
        *static_cast<int32_t*>(field.address) = ParseLeadingInt(value);
        break;
    case FieldType::Float:
        if (field.count == 1)
            *static_cast<float*>(field.address) = ParseLeadingFloat(value);
        else
            ParseFloatList(value, static_cast<float*>(field.address), field.count);
        break;
    case FieldType::Bool:
        *static_cast<bool*>(field.address) = IsTrueText(value);
        break;
    // Any number other than 0 sets the flag, so "2" gives true.
    case FieldType::Flag:
        *static_cast<bool*>(field.address) = ParseLeadingInt(value) != 0;
        break;
    case FieldType::Color:
        *static_cast<Color*>(field.address) = ParseArgbColor(value);
        break;
    case FieldType::String88:
        if (!AssignText(*static_cast<String<char, 88>*>(field.address), value, field.key, channel))
            return ApplyResult::Refused;
        break;
    case FieldType::String56: {
        // The reader hands out UTF-8; the field holds the ANSI code page.
        const std::string ansi = Utf8ToAnsi(std::string(value));
        // The limit applies to the converted text: a letter of two UTF-8 bytes that takes one byte
        // in the code page counts once.
        if (!AssignText(*static_cast<String<char, 56>*>(field.address), ansi, field.key, channel))
            return ApplyResult::Refused;
        break;
    }
    }
    return ApplyResult::Applied;
}

bool ReadFieldValue(const ErasedField& field, const uint8_t* record)
{
    const uint8_t* p = record + field.offset;
    switch (field.type)
    {
    case FieldType::Int32:
        *static_cast<int32_t*>(field.address) = GetI32(p);
        return true;
    case FieldType::Float:
        // Values are stored as they are checked, so the floats before an infinite or NaN one have
        // already been replaced.
        for (uint8_t i = 0; i < field.count; ++i)
        {
            const float v = GetF32(p + 4 * i);
            if (!std::isfinite(v))
                return false;
            static_cast<float*>(field.address)[i] = v;
        }
        return true;
    case FieldType::Bool:
    // Any byte other than 0 reads as true, but the writer puts out only 0 or 1, so a stored 7 is
    // written back as 1.
    case FieldType::Flag:
        *static_cast<bool*>(field.address) = *p != 0;
        return true;
    case FieldType::Color:
        return LoadColor(p, *static_cast<Color*>(field.address));
    case FieldType::String88:
        return LoadString(p, *static_cast<String<char, 88>*>(field.address));
    case FieldType::String56:
        return LoadString(p, *static_cast<String<char, 56>*>(field.address));
    }
    return false;
}

// Touches only the field's own bytes; gaps between fields keep whatever the caller put in the
// image.
void WriteFieldValue(const ErasedField& field, uint8_t* record)
{
    uint8_t* p = record + field.offset;
    switch (field.type)
    {
    case FieldType::Int32:
        PutI32(p, *static_cast<const int32_t*>(field.address));
        break;
    case FieldType::Float:
        for (uint8_t i = 0; i < field.count; ++i)
            PutF32(p + 4 * i, static_cast<const float*>(field.address)[i]);
        break;
    case FieldType::Bool:
    case FieldType::Flag:
        *p = *static_cast<const bool*>(field.address) ? 1 : 0;
        break;
    case FieldType::Color:
        StoreColor(p, *static_cast<const Color*>(field.address));
        break;
    case FieldType::String88:
        static_cast<const String<char, 88>*>(field.address)->WriteTo(p);
        break;
    case FieldType::String56:
        static_cast<const String<char, 56>*>(field.address)->WriteTo(p);
        break;
    }
}

} // namespace lk::misc::anim
