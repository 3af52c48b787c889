// libFuzzer target: the JPEG 2000 decoder, as codestream and as JP2 file, never reads or writes outside the file or
// its pictures, whatever the components the codec hands over.
#include "fuzz/image_fuzz.h"
#include "imagelib/decoders.h"

namespace
{
template <int32_t Kind> struct Jpeg2kOf : lk::misc::imagelib::CJpeg2kDecoder
{
    Jpeg2kOf() : CJpeg2kDecoder(Kind) {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using lk::misc::imagelib::CJpeg2kDecoder;
    lk::test::FuzzDecoder<Jpeg2kOf<CJpeg2kDecoder::kCodestream>>(data, size);
    return lk::test::FuzzDecoder<Jpeg2kOf<CJpeg2kDecoder::kJp2File>>(data, size);
}
