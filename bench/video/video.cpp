// Video decoding: a 1366 x 768 VP8 clip decoded and converted to 32-bit pixels by the engine's decoder, next to
// libvpx's own decode loop over the same frames without conversion, in the same run, on one core. Prints frames
// per second of both and their ratio, and the time the conversion alone takes a frame.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include "../cpu_time.h"
#include "../video_frames.h"
#include "graphics/video/webm_decoder.h"
#include "graphics/video/yuv_convert.h"
#include "webm_writer/webm_writer.h"

namespace
{
constexpr int32_t kWidth = 1366;
constexpr int32_t kHeight = 768;
constexpr int32_t kFrames = 90;
// The two loops take turns going first, so that neither always meets the caches and clock the other left.
constexpr int32_t kRounds = 20;

// The thread's processor time: the frames per second one core gives, whoever else shares it.
double CpuSeconds()
{
    return lk::bench::ThreadCpuUs() / 1e6;
}
} // namespace

int main()
{
    lk::tools::SWebMClip clip;
    clip.width = kWidth;
    clip.height = kHeight;
    clip.times = lk::tools::EvenTimes(kFrames, 33);
    clip.keyEvery = 30;
    clip.durationMs = kFrames * 33;
    clip.paint = lk::bench::PaintMovingPattern;
    const std::vector<uint8_t> file = lk::tools::MakeWebM(clip);

    lk::graphics::CWebMDecoder decoder;
    if (!decoder.Open(file.data(), static_cast<uint32_t>(file.size())))
    {
        std::printf("video: the clip does not open\n");
        return 1;
    }
    // The frames as libvpx's own loop gets them.
    std::vector<std::vector<uint8_t>> frames;
    while (const auto* block = decoder.GetCursor()->NextBlock())
        frames.emplace_back(file.begin() + block->framePosition,
                            file.begin() + block->framePosition + block->frameSize);

    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    // Each frame counts at the shortest time any round took for it, so that a frame another process disturbed
    // in one round is taken from another round; each loop still runs whole, with the caches as it leaves them.
    std::vector<double> plainTimes(kFrames, 1e9);
    std::vector<double> engineTimes(kFrames, 1e9);
    auto keep = [](std::vector<double>& times, int32_t frame, double start) {
        const size_t at = static_cast<size_t>(frame);
        times[at] = std::min(times[at], CpuSeconds() - start);
    };
    auto plainLoop = [&]() {
        vpx_codec_ctx_t codec;
        if (vpx_codec_dec_init(&codec, vpx_codec_vp8_dx(), nullptr, 0) != VPX_CODEC_OK)
            return false;
        for (int32_t i = 0; i < kFrames; ++i)
        {
            const std::vector<uint8_t>& frame = frames[static_cast<size_t>(i)];
            const double start = CpuSeconds();
            vpx_codec_decode(&codec, frame.data(), static_cast<unsigned int>(frame.size()), nullptr, 1);
            vpx_codec_iter_t iterator = nullptr;
            while (vpx_codec_get_frame(&codec, &iterator) != nullptr)
            {
            }
            keep(plainTimes, i, start);
        }
        vpx_codec_destroy(&codec);
        return true;
    };
    // As a playing video does it: the next block decoded, its picture converted into the frame's pixels.
    bool converted = true;
    auto engineLoop = [&]() {
        if (!decoder.Open(file.data(), static_cast<uint32_t>(file.size())))
            return false;
        for (int32_t i = 0; i < kFrames; ++i)
        {
            const double start = CpuSeconds();
            decoder.DecodeNext();
            converted = lk::graphics::ConvertYuvFrame(pixels.data(), decoder.GetFrame(), kWidth, kHeight) && converted;
            keep(engineTimes, i, start);
        }
        return true;
    };
    bool ran = true;
    for (int32_t round = 0; round < kRounds; ++round)
    {
        if (round % 2 == 0)
            ran = plainLoop() && ran;
        ran = engineLoop() && ran;
        if (round % 2 != 0)
            ran = plainLoop() && ran;
    }
    if (!ran || !converted)
    {
        std::printf("video: a decoder did not start or a frame did not convert\n");
        return 1;
    }
    auto fps = [](const std::vector<double>& times) {
        double total = 0.0;
        for (double t : times)
            total += t;
        return kFrames / total;
    };
    const double plainBest = fps(plainTimes);
    const double engineBest = fps(engineTimes);
    // The conversion alone, on the last picture.
    double convertBest = 1e9;
    for (int32_t round = 0; round < kRounds; ++round)
    {
        const double start = CpuSeconds();
        for (int32_t i = 0; i < kFrames; ++i)
            converted = lk::graphics::ConvertYuvFrame(pixels.data(), decoder.GetFrame(), kWidth, kHeight) && converted;
        convertBest = std::min(convertBest, (CpuSeconds() - start) / kFrames);
    }
    const char* paths[] = {"scalar", "sse2", "avx2"};
    const char* path = paths[0];
    for (lk::graphics::YuvPath candidate :
         {lk::graphics::YuvPath::Scalar, lk::graphics::YuvPath::Sse2, lk::graphics::YuvPath::Avx2})
        if (lk::graphics::IsYuvPathSupported(candidate))
            path = paths[static_cast<size_t>(candidate)];
    std::printf("video %dx%d, %d frames, %zu KiB, each at its best of %d rounds, one core\n", kWidth, kHeight, kFrames,
                file.size() / 1024, kRounds);
    std::printf("  libvpx decode only:         %8.1f fps\n", plainBest);
    std::printf("  engine decode + conversion: %8.1f fps (%.2f of decode only)\n", engineBest, engineBest / plainBest);
    std::printf("  conversion alone (%s):    %8.3f ms a frame\n", path, convertBest * 1000.0);
    return 0;
}
