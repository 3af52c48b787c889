#pragma once
// Shared by the image fuzz targets: a quiet log and a read of every delivered byte, so that a block shorter than
// it claims to be is caught by the sanitizer.
#include <cstddef>
#include <cstdint>

#include "core/diag/log.h"

namespace lk::test
{
inline void QuietLog()
{
    // Refusals are expected on nearly every input; writing them would only slow the run.
    lk::diag::GetLog()->SetMinLevel(4);
}

inline void TouchAll(const void* data, size_t size)
{
    volatile uint8_t sum = 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
}
} // namespace lk::test
