#pragma once
// What the validation passes over compiled data share: the buffer, the first failure with its offset, and the
// check of a stored text field. Offsets are 64-bit so that no sum of stored values can wrap.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qe
{
class CRecordCheck
{
public:
    CRecordCheck(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    const std::string& GetError() const { return m_Error; }

protected:
    static unsigned long long Ull(uint64_t v) { return v; }

    // Keeps "<text> (offset N)"; always false.
    bool Fail(uint64_t offset, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The header of four words, then capacity bytes: fewer characters than the capacity, a zero right after them
    // and a hash that is 0 or the text's own. The field must lie inside the buffer.
    bool CheckText(uint64_t at, uint32_t capacity, const char* what);
    bool HasZero(uint64_t at, uint32_t length) const;

    const uint8_t* m_Data;
    size_t m_Size;
    std::string m_Error;
};
} // namespace qe
