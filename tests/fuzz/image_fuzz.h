#pragma once
// Shared by the image fuzz targets, each of which includes it once: a quiet log and a read of every delivered
// byte, so that a block shorter than it claims to be is caught by the sanitizer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "imagelib/image_data.h"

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

// GetInfo and Decode of one decoder over an exact-size copy of the input, so that any read past the end is caught.
template <class Decoder> int FuzzDecoder(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    const std::vector<uint8_t> copy(data, data + size);
    const lk::fs::FileData file{copy.data(), static_cast<uint32_t>(size), lk::fs::kFileDataHeap};
    Decoder decoder;
    uint32_t width = 0, height = 0;
    static_cast<void>(decoder.GetInfo(file, width, height));
    lk::misc::imagelib::CImageData image;
    if (decoder.Decode(file, image))
        TouchAll(image.m_Pixels.data(), image.m_Pixels.size() * sizeof(uint32_t));
    return 0;
}
} // namespace lk::test

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    lk::test::QuietLog();
    return 0;
}
