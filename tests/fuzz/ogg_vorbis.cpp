// libFuzzer target: the Ogg/Vorbis decoder opens, reads, seeks and measures any bytes without reading outside
// them, hands out whole frames only, and ends every decode. A mutation would break the checksum of the page it
// hits, and the page reader drops such pages before the decoder sees them: the custom mutator gives every whole
// page its checksum again, so that mutated headers and packets reach the decoder's checks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <ogg/ogg.h>

#include "fuzz/quiet_fuzz_target.h"
#include "sound/ogg_vorbis_stream.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace
{
// Sets the checksum of each whole page that starts where the one before ended ("OggS", the header, the segment
// table and the body inside the data); stops at the first place that holds none.
void RepairChecksums(uint8_t* data, size_t size)
{
    size_t at = 0;
    while (size - at >= 27 && std::memcmp(data + at, "OggS", 4) == 0)
    {
        const size_t segments = data[at + 26];
        if (size - at < 27 + segments)
            return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += data[at + 27 + i];
        const size_t header = 27 + segments;
        if (size - at - header < body)
            return;
        ogg_page page{data + at, static_cast<long>(header), data + at + header, static_cast<long>(body)};
        ogg_page_checksum_set(&page);
        at += header + body;
    }
}
} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int /*seed*/)
{
    const size_t mutated = LLVMFuzzerMutate(data, size, maxSize);
    RepairChecksums(data, mutated);
    return mutated;
}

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
