// libFuzzer target: a picture without a known extension goes to the decoder its first bytes name; whatever the
// input, choosing, sizing and decoding stay inside the data, and a decoded picture holds every pixel it claims.
#include "fuzz/image_fuzz.h"
#include "imagelib/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    const std::vector<uint8_t> copy(data, data + size);
    const lk::fs::FileData file{copy.data(), static_cast<uint32_t>(size), lk::fs::kFileDataHeap};
    const lk::fs::CPath name(u"picture");
    uint32_t width = 0, height = 0;
    static_cast<void>(lk::misc::imagelib::GetImageInfo(name, file, width, height));
    lk::misc::imagelib::CImageData image;
    if (lk::misc::imagelib::DecodeMemory(name, image, file))
    {
        if (image.m_Pixels.size() != size_t{image.m_Width} * image.m_Height * image.m_FrameCount)
            __builtin_trap();
        lk::test::TouchAll(image.m_Pixels.data(), image.m_Pixels.size() * sizeof(uint32_t));
    }
    return 0;
}
