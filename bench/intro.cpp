// The intro's splash loading three 1920 x 1080 PNG pictures (game::CBranch: each decoded and made a texture on the
// offscreen OpenGL device, the clocks paused meanwhile), beside the image library decoding the same files. Main-
// thread CPU milliseconds per load of the three, both paths interleaved in rounds, in one run.
//
// Goal: the splash's load costs at most 1.1 times the decoding.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "cpu_time.h"
#include "demo_level_bench.h"
#include "game/frontend/intro_window.h"
#include "imagelib/encoders.h"
#include "imagelib/image_decoder.h"
#include "offscreen_renderer.h"

namespace
{
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kPictures = 3;
constexpr int kRounds = 10;

// Smooth areas, edges and some noise, as a drawn picture has; each picture its own.
lk::test::Bytes MakePng(uint32_t seed)
{
    lk::test::Bytes rgb(size_t{kWidth} * kHeight * 3);
    for (uint32_t y = 0; y < kHeight; ++y)
    {
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            seed = seed * 1103515245u + 12345u;
            const uint8_t noise = static_cast<uint8_t>((seed >> 16) & 7);
            uint8_t* p = rgb.data() + (size_t{y} * kWidth + x) * 3;
            p[0] = static_cast<uint8_t>(x / 8 + noise);
            p[1] = static_cast<uint8_t>(y / 5 + ((x / 96 + y / 96) % 2 ? 50 : 0));
            p[2] = static_cast<uint8_t>((x ^ y) / 16 + noise);
        }
    }
    return lk::test::EncodePng(kWidth, kHeight, 2, 8, rgb);
}

int Run(const std::vector<lk::fs::CPath>& files)
{
    // One untimed load of each kind first: the first upload and the first decode set up what later ones reuse.
    {
        const boost::intrusive_ptr<game::CBranch> branch(new game::CBranch());
        if (branch->GetSlides().size() != kPictures)
        {
            std::fprintf(stderr, "bench_intro: the splash found %zu pictures, not %d\n", branch->GetSlides().size(),
                         kPictures);
            return 1;
        }
        for (const auto& slide : branch->GetSlides())
        {
            if (!slide.m_Texture)
            {
                std::fprintf(stderr, "bench_intro: a picture did not become a texture\n");
                return 1;
            }
        }
    }
    bool decoded = true;
    const auto decode = [&](int) {
        const double start = lk::bench::ThreadCpuUs();
        for (const lk::fs::CPath& file : files)
        {
            lk::misc::imagelib::CImageData image;
            decoded = lk::misc::imagelib::DecodeFile(file, image) && decoded;
        }
        return lk::bench::ThreadCpuUs() - start;
    };
    const auto splash = [](int) {
        const double start = lk::bench::ThreadCpuUs();
        {
            const boost::intrusive_ptr<game::CBranch> branch(new game::CBranch());
        }
        return lk::bench::ThreadCpuUs() - start;
    };
    static_cast<void>(decode(0));
    double decodeUs = 0.0;
    double splashUs = 0.0;
    lk::bench::InterleavedRounds(kRounds, splash, decode, splashUs, decodeUs);
    if (!decoded)
    {
        std::fprintf(stderr, "bench_intro: a picture did not decode\n");
        return 1;
    }
    const double decodeMs = decodeUs / kRounds / 1000.0;
    const double splashMs = splashUs / kRounds / 1000.0;
    const double ratio = splashMs / decodeMs;
    std::printf("%d pictures of %u x %u, %d rounds, main-thread CPU per load of all three:\n", kPictures, kWidth,
                kHeight, kRounds);
    std::printf("  image library decoding    %8.2f ms\n", decodeMs);
    std::printf("  the intro's splash        %8.2f ms  (%.2fx)\n", splashMs, ratio);
    std::printf("splash load %.2fx the decoding (goal: at most 1.1x): %s\n", ratio, ratio <= 1.1 ? "met" : "MISSED");
    return 0;
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(4);
    char scratch[] = "/tmp/lk-bench-intro-XXXXXX";
    if (mkdtemp(scratch) == nullptr)
        return 1;
    const std::filesystem::path folder = std::filesystem::path(scratch) / game::CBranch::kFolder;
    std::filesystem::create_directories(folder);
    std::vector<lk::fs::CPath> files;
    for (int i = 0; i < kPictures; ++i)
    {
        const lk::test::Bytes png = MakePng(1234u + static_cast<uint32_t>(i) * 77u);
        const std::string name = "branch_" + std::to_string(i) + ".png";
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        files.push_back(lk::fs::CPath::FromNarrow(std::string(game::CBranch::kFolder) + "/" + name));
    }
    int result = 1;
    if (lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(scratch)))
    {
        COffscreenRenderer offscreen("bench_intro", static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        if (!offscreen.IsReady())
            std::fprintf(stderr, "bench_intro: no OpenGL device\n");
        else
            result = Run(files);
    }
    std::filesystem::remove_all(scratch);
    return result;
}
