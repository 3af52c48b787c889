// libFuzzer target: opening, walking, seeking and converting a WebM video must stay inside the data and the pixel
// buffer, whatever the file says.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/video/webm_decoder.h"
#include "graphics/video/yuv_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    // A copy of exactly the input's size, so that any read past it is caught.
    const std::vector<uint8_t> file(data, data + size);
    lk::graphics::CWebMDecoder decoder;
    if (!decoder.Open(file.data(), static_cast<uint32_t>(file.size())))
        return 0;
    // Small buffers of the declared size only: frames may claim another size.
    const int64_t width = decoder.GetWidth() > 256 ? 256 : decoder.GetWidth();
    const int64_t height = decoder.GetHeight() > 256 ? 256 : decoder.GetHeight();
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    for (int32_t i = 0; i < 8; ++i)
    {
        decoder.DecodeNext();
        lk::graphics::ConvertYuvFrame(pixels.data(), decoder.GetFrame(), static_cast<int32_t>(width),
                                      static_cast<int32_t>(height));
        lk::graphics::ConvertYuvFrameWithAlpha(pixels.data(), decoder.GetFrame(), decoder.GetFrame(),
                                               static_cast<int32_t>(width), static_cast<int32_t>(height));
    }
    int64_t start = 0;
    int64_t duration = 0;
    decoder.PeekNextFrame(&start, &duration);
    decoder.DecodeAhead();
    decoder.Seek(decoder.GetDuration() / 2);
    decoder.Seek(0);
    decoder.SkipBlocks(3);
    decoder.Rewind();
    decoder.DecodeNext();
    return 0;
}
