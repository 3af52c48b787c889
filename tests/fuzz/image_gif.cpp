// libFuzzer target: the GIF decoder never reads or writes outside the file or its pictures, whatever the input.
#include "fuzz/image_fuzz.h"
#include "imagelib/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return lk::test::FuzzDecoder<lk::misc::imagelib::CGifDecoder>(data, size);
}
