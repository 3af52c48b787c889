// libFuzzer target: the BMP decoder never reads or writes outside the file or its pictures, whatever the input.
#include <vector>

#include "fuzz/image_fuzz.h"
#include "misc/imagelib/decoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    lk::test::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    // An exact-size copy, so that any read past the end is caught.
    const std::vector<uint8_t> copy(data, data + size);
    const lk::fs::FileData file{copy.data(), static_cast<uint32_t>(size), lk::fs::kFileDataHeap};
    lk::misc::imagelib::CBmpDecoder decoder;
    uint32_t width = 0, height = 0;
    decoder.GetInfo(file, width, height);
    lk::misc::imagelib::CImageData image;
    if (decoder.Decode(file, image))
        lk::test::TouchAll(image.m_Pixels.data(), image.m_Pixels.size() * sizeof(uint32_t));
    return 0;
}
