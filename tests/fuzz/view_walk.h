#pragma once
// Shared by the fuzz targets that walk accepted quest data through its views: everything a view reaches must lie
// inside the data, and what it reads is summed so that the reads are not optimised away.
#include <cstddef>
#include <cstdint>

#include "qe/level_reader.h"
#include "quiet_fuzz_target.h"

namespace lk::test
{
struct ViewWalk
{
    const uint8_t* begin;
    const uint8_t* end;
    volatile uint32_t sum = 0;

    void Inside(const void* p, size_t size)
    {
        const auto* q = static_cast<const uint8_t*>(p);
        FuzzCheck(q >= begin && q <= end && size <= static_cast<size_t>(end - q));
    }
    void Text(const qe::CTextField& text)
    {
        Inside(text.c_str(), text.GetText().size() + 1);
        for (const char c : text.GetText())
            sum = sum + static_cast<uint8_t>(c);
    }
};
} // namespace lk::test
