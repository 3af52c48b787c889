// libFuzzer target: clip XML and stored clip blocks. Neither reader may read outside its input, and whatever the
// XML reader accepts must encode into a block that the block reader accepts and decodes to the same block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "anim/clip_data.h"
#include "fuzz/quiet_fuzz_target.h"

using namespace lk::misc::anim;

namespace
{
using lk::test::FuzzCheck;

void RoundTrip(const ClipData& clip)
{
    std::vector<uint8_t> block;
    FuzzCheck(WriteClipBlock(clip, block));
    ClipData again;
    FuzzCheck(ReadClipBlock(block.data(), block.size(), again) == lk::res::kOk);
    std::vector<uint8_t> second;
    FuzzCheck(WriteClipBlock(again, second));
    FuzzCheck(second == block);
    FuzzCheck(GetClipRecordsEnd(block.data(), block.size()) + kClipEndMarkerSize == block.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exact-size copies, so that any read past the end is caught.
    const std::vector<char> text(data, data + size);
    ClipData clip;
    if (ParseClipsXml(text.data(), text.size(), clip))
        RoundTrip(clip);

    const std::vector<uint8_t> bytes(data, data + size);
    if (ReadClipBlock(bytes.data(), bytes.size(), clip) == lk::res::kOk)
        RoundTrip(clip);
    GetClipRecordsEnd(bytes.data(), bytes.size());
    return 0;
}
