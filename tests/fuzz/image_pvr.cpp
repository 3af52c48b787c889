// libFuzzer target: PVR containers, plain and LZO-compressed, never read or write outside their blocks, and the
// pixels handed out always hold the bytes they claim.
#include <cstdlib>
#include <vector>

#include "fuzz/image_fuzz.h"
#include "imagelib/pvr_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    // An exact-size copy, so that any read past the end is caught.
    const std::vector<uint8_t> copy(data, data + size);
    const auto length = static_cast<uint32_t>(size);
    for (const char16_t* name : {u"in.pvr", u"in.pvrlzo"})
    {
        lk::graphics::PvrPixels pixels;
        if (lk::graphics::LoadPvrPixels(lk::fs::CPath(name), copy.data(), length, pixels))
            lk::test::TouchAll(pixels.m_Pixels, pixels.m_Size);
        uint32_t width = 0, height = 0, format = 0;
        static_cast<void>(lk::graphics::GetPvrInfo(lk::fs::CPath(name), width, height, format, copy.data(), length));
    }
    uint32_t produced = length;
    uint8_t* out = nullptr;
    bool allocated = false;
    if (lk::graphics::DecompressLzoBlock(copy.data(), produced, out, allocated))
    {
        lk::test::TouchAll(out, produced);
        if (allocated)
            std::free(out);
    }
    return 0;
}
