#pragma once
// Small WebM files: VP8 frames from libvpx's encoder in a Matroska container written here (Debian's libwebm has
// the parser only). The tests, the video benchmark and the sample's video tool make their clips with it.
#include <cstdint>
#include <functional>
#include <vector>

#include <vpx/vpx_image.h>

namespace lk::tools
{
struct SWebMClip
{
    int32_t width = 64;
    int32_t height = 48;
    // The size the track header declares; 0: the size of the frames.
    int32_t declaredWidth = 0;
    int32_t declaredHeight = 0;
    // Block times in milliseconds, one frame each.
    std::vector<int64_t> times;
    // A key frame every this many frames (the first is always one); 0: only the first.
    int32_t keyEvery = 0;
    // Written as the segment's duration; negative: none.
    int64_t durationMs = -1;
    bool audioTrackFirst = false;
    // A new cluster starts when a block is this far from its cluster's time.
    int64_t clusterMs = 1000;
    // Blocks in groups (a ReferenceBlock marks inter frames) instead of simple blocks.
    bool blockGroups = false;
    // Paints frame i; the default gives every frame the flat luma FrameLuma(i).
    std::function<void(vpx_image_t*, int32_t)> paint;
};

// Times 0, step, 2 step, ... for count frames.
std::vector<int64_t> EvenTimes(int32_t count, int64_t step);
// The flat luma of frame i in the default painting.
uint8_t FrameLuma(int32_t i);
// Throws std::runtime_error when the encoder fails.
std::vector<uint8_t> MakeWebM(const SWebMClip& clip);
} // namespace lk::tools
