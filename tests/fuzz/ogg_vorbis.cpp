// libFuzzer target: the Ogg/Vorbis decoder opens, reads, seeks and measures any bytes without reading outside
// them, hands out whole frames only, and ends every decode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/quiet_fuzz_target.h"
#include "sound/ogg_vorbis_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that a read past its end is caught.
    const std::vector<uint8_t> block(data, data + size);
    lk::sound::COggVorbisStream stream;
    if (!stream.Open(block.data(), block.size()))
        return 0;
    lk::test::FuzzCheck(stream.GetRate() > 0);
    const double duration = stream.GetDuration();
    lk::test::FuzzCheck(duration >= 0.0);
    const size_t frame = stream.IsStereo() ? 4 : 2;
    int16_t out[4096];
    // Bounded: damaged data may decode to a long sound, but never to an endless one.
    for (int reads = 0; reads < 256 && !stream.AtEnd(); ++reads)
    {
        const size_t bytes = stream.Read(out, sizeof(out) - 2);
        lk::test::FuzzCheck(bytes % frame == 0 && bytes <= sizeof(out) - 2);
        if (bytes == 0)
            break;
    }
    (void)stream.Seek(duration / 2.0);
    (void)stream.Read(nullptr, 8192);
    (void)stream.Rewind();
    (void)stream.Read(out, sizeof(out));
    return 0;
}
