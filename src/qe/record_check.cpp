/*
 * Implements the checks on raw bytes that derived validators call. A failed check goes through
 * Fail, which stores the message and returns false, so a caller can return its result directly.
 */
#include "qe/record_check.h"

#include <cstdarg>
#include <cstdio>

#include "core/misc/fixed_string.h"
#include "core/misc/little_endian.h"

namespace qe
{
bool CRecordCheck::Fail(uint64_t offset, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Cuts a longer message to 255 characters and a zero.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    char where[48];
    std::snprintf(where, sizeof(where), " (offset %llu)", Ull(offset));
    m_Error = std::string(text) + where;
    return false;
}

bool CRecordCheck::CheckText(uint64_t at, uint32_t capacity, const char* what)
{
    const uint32_t length = lk::misc::GetU16(m_Data + at);
    // The length is tested first, so that the byte after the text is read only inside the field.
    // With capacity 16, length 15 reads the last byte and length 16 fails unread.
    if (length >= capacity || m_Data[at + 8 + length] != 0)
        return Fail(at, "%s is not terminated inside its field", what);
    const uint16_t hash = lk::misc::GetU16(m_Data + at + 4);
    if (hash != 0 && hash != lk::CalcStringHash(m_Data + at + 8, length))
        return Fail(at + 4, "%s carries the hash 0x%04X of another text", what, hash);
    return true;
}

bool CRecordCheck::HasZero(uint64_t at, uint32_t length) const
{
    for (uint32_t i = 0; i < length; ++i)
    {
        if (m_Data[at + i] == 0)
            return true;
    }
    return false;
}
} // namespace qe
