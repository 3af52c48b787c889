#pragma once
// Small WebM files for the video tests: VP8 frames from libvpx's encoder in a Matroska container written here.
#include <cstdint>
#include <functional>
#include <vector>

#include <vpx/vpx_image.h>

namespace lk::test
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
std::vector<uint8_t> MakeWebM(const SWebMClip& clip);
// The mean luma of a decoded picture.
int32_t MeanLuma(const vpx_image_t* picture);
// Which frame of the default painting a picture shows (-1: none close).
int32_t FrameOf(const vpx_image_t* picture);
} // namespace lk::test
