// The sample's videos, drawn here: a lantern light drifting over a dusk gradient ("sample_video.webm") and the
// alpha video that cuts it into a pulsing round window ("sample_video_alpha.webm"), 3 seconds at 25 frames a
// second; and the two cut-scenes, 640 x 360 at 25 frames a second: the keep's towers against the dusk while a
// lantern climbs to the gate (6 seconds, "cs_intro_video.webm") and the same towers as the dawn comes up
// (4 seconds, "cs_outro_video.webm"); and the short clips of the doll beside the hint button, 96 x 96 (the hint's gem
// going and coming back, the lantern keeper rising, idling three ways, waving and sinking: "doll_*.webm").
// Usage: lkvideogen <output folder>.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "webm_writer/webm_writer.h"

namespace
{
constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 136;
constexpr int32_t kFrames = 75;
constexpr int64_t kFrameMs = 40;
constexpr double kPi = 3.14159265358979323846;

struct Rgb
{
    double r, g, b;
};

uint8_t Byte(double value)
{
    return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

// The colour of a pixel of frame i.
Rgb Scene(int32_t x, int32_t y, int32_t i)
{
    const double t = static_cast<double>(i) / kFrames;
    const double v = static_cast<double>(y) / kHeight;
    // Dusk: deep blue above, warm red below, with slow bands moving sideways.
    const double band = 0.5 + 0.5 * std::sin((x * 0.05) + (y * 0.02) - t * 2.0 * kPi);
    Rgb c{40.0 + 150.0 * v + 20.0 * band, 30.0 + 50.0 * v, 110.0 - 70.0 * v + 25.0 * band};
    // The lantern's light on a figure-eight path.
    const double lx = kWidth * (0.5 + 0.32 * std::sin(2.0 * kPi * t));
    const double ly = kHeight * (0.5 + 0.25 * std::sin(4.0 * kPi * t));
    const double dx = x - lx;
    const double dy = y - ly;
    const double glow = std::exp(-(dx * dx + dy * dy) / 260.0);
    c.r += 255.0 * glow;
    c.g += 210.0 * glow;
    c.b += 120.0 * glow;
    return c;
}

// The picture of colour(x, y) in the image's planes (full-size luma, chroma of every second pixel and row).
template <class Colour> void PaintRgb(vpx_image_t* image, const Colour& colour)
{
    for (int32_t y = 0; y < static_cast<int32_t>(image->d_h); ++y)
    {
        uint8_t* luma = image->planes[0] + y * image->stride[0];
        for (int32_t x = 0; x < static_cast<int32_t>(image->d_w); ++x)
        {
            const Rgb c = colour(x, y);
            luma[x] = Byte(16.0 + (65.7 * c.r + 129.1 * c.g + 25.1 * c.b) / 256.0);
            if ((x | y) & 1)
                continue;
            image->planes[1][(y / 2) * image->stride[1] + x / 2] =
                Byte(128.0 + (-37.9 * c.r - 74.5 * c.g + 112.4 * c.b) / 256.0);
            image->planes[2][(y / 2) * image->stride[2] + x / 2] =
                Byte(128.0 + (112.4 * c.r - 94.1 * c.g - 18.3 * c.b) / 256.0);
        }
    }
}

void PaintColour(vpx_image_t* image, int32_t i)
{
    PaintRgb(image, [i](int32_t x, int32_t y) { return Scene(x, y, i); });
}

// Luma 16 is transparent, 235 opaque: a round window with a soft rim whose size breathes.
void PaintAlpha(vpx_image_t* image, int32_t i)
{
    const double t = static_cast<double>(i) / kFrames;
    const double radius = kHeight * (0.36 + 0.08 * std::sin(2.0 * kPi * t));
    for (int32_t y = 0; y < static_cast<int32_t>(image->d_h); ++y)
    {
        uint8_t* luma = image->planes[0] + y * image->stride[0];
        for (int32_t x = 0; x < static_cast<int32_t>(image->d_w); ++x)
        {
            const double d = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0);
            const double opacity = std::fmin(1.0, std::fmax(0.0, (radius - d) / 6.0));
            luma[x] = Byte(16.0 + 219.0 * opacity);
        }
    }
    for (int plane = 1; plane < 3; ++plane)
        for (uint32_t y = 0; y < (image->d_h + 1) / 2; ++y)
            for (uint32_t x = 0; x < (image->d_w + 1) / 2; ++x)
                image->planes[plane][y * static_cast<uint32_t>(image->stride[plane]) + x] = 128;
}

constexpr int32_t kCutWidth = 640;
constexpr int32_t kCutHeight = 360;

// The keep's outline: a wall with two towers and a gate; true where a pixel is stone.
bool Keep(int32_t x, int32_t y)
{
    const int32_t ground = kCutHeight * 3 / 4;
    if (y >= ground)
        return true;
    const bool wall = x > 180 && x < 460 && y > ground - 90;
    const bool towers = (x > 150 && x < 220 && y > ground - 170) || (x > 420 && x < 490 && y > ground - 170);
    const bool merlons = ((x / 14) % 2 == 0) && ((x > 150 && x < 220) || (x > 420 && x < 490)) && y > ground - 184;
    const bool gate = x > 295 && x < 345 && y > ground - 55;
    return (wall || towers || merlons) && !gate;
}

// Frame i of n of a cut-scene: the sky from dusk (dawn false) or towards morning, the keep dark against it, and at
// dusk a lantern that climbs the path to the gate.
Rgb CutScene(int32_t x, int32_t y, int32_t i, int32_t n, bool dawn)
{
    const double t = static_cast<double>(i) / n;
    const double v = static_cast<double>(y) / kCutHeight;
    const double light = dawn ? t : 0.0;
    Rgb c{30.0 + 120.0 * v + 150.0 * light * (1.0 - v), 25.0 + 40.0 * v + 140.0 * light,
          90.0 - 50.0 * v + 90.0 * light};
    if (Keep(x, y))
        c = {18.0 + 40.0 * light, 16.0 + 35.0 * light, 24.0 + 30.0 * light};
    if (!dawn)
    {
        const double lx = 320.0 + 200.0 * (1.0 - t) * std::cos(3.0 * t);
        const double ly = kCutHeight * (0.95 - 0.22 * t);
        const double dx = x - lx;
        const double dy = y - ly;
        const double glow = std::exp(-(dx * dx + dy * dy) / 90.0) * (0.8 + 0.2 * std::sin(40.0 * t));
        c.r += 255.0 * glow;
        c.g += 200.0 * glow;
        c.b += 90.0 * glow;
    }
    return c;
}

// A clip of that size and frame count at 25 frames a second, a key frame every second.
std::vector<uint8_t> MakeClip(int32_t width, int32_t height, int32_t frames,
                              std::function<void(vpx_image_t*, int32_t)> paint)
{
    lk::tools::SWebMClip clip;
    clip.width = width;
    clip.height = height;
    clip.times = lk::tools::EvenTimes(frames, kFrameMs);
    clip.keyEvery = 25;
    clip.durationMs = frames * kFrameMs;
    clip.paint = std::move(paint);
    return lk::tools::MakeWebM(clip);
}

std::vector<uint8_t> MakeCutScene(int32_t frames, bool dawn)
{
    return MakeClip(kCutWidth, kCutHeight, frames, [frames, dawn](vpx_image_t* image, int32_t i) {
        PaintRgb(image, [i, frames, dawn](int32_t x, int32_t y) { return CutScene(x, y, i, frames, dawn); });
    });
}

constexpr int32_t kDollSize = 96;

// What a frame of a doll clip shows: the gem of the hint at a scale, and the lantern keeper, a hooded figure with a
// lantern, raised by rise (0 out of sight below, 1 in place), with the eyes open or shut, the arm down by the side
// or raised to an angle (radians, negative is up), and the lantern's light.
struct DollPose
{
    double gem = 0.0;
    double rise = 1.0;
    bool eyesShut = false;
    bool armRaised = false;
    double arm = 0.0;
    double glow = 1.0;
    double bob = 0.0;
};

Rgb Doll(int32_t x, int32_t y, const DollPose& pose)
{
    const double cx = kDollSize / 2.0;
    // The dusk behind, a little lighter at the centre.
    const double r0 = std::hypot(x - cx, y - cx) / cx;
    Rgb c{34.0 - 12.0 * r0, 30.0 - 10.0 * r0, 70.0 - 25.0 * r0};
    if (pose.gem > 0.0)
    {
        // A gold diamond that grows from the centre.
        const double d = (std::fabs(x - cx) + std::fabs(y - cx)) / (40.0 * pose.gem);
        if (d < 1.0)
            c = {230.0 - 60.0 * d, 180.0 - 70.0 * d, 40.0};
    }
    const double dy = (1.0 - pose.rise) * 70.0 + pose.bob;
    const double fy = y - dy;
    const double hx = x - cx;
    // Body: a cloak widening downwards; head: a hood's circle.
    const bool body = fy > 44.0 && fy < 92.0 && std::fabs(hx) < 10.0 + (fy - 44.0) * 0.35;
    const bool head = std::hypot(hx, fy - 36.0) < 13.0;
    if (body || head)
        c = {70.0, 90.0, 60.0};
    if (head && std::hypot(hx, fy - 38.0) < 9.0)
        c = {230.0, 200.0, 170.0};
    const bool eye = (std::hypot(hx - 4.0, fy - 37.0) < 1.8) || (std::hypot(hx + 4.0, fy - 37.0) < 1.8);
    if (head && eye)
        c = pose.eyesShut && std::fabs(fy - 37.0) > 0.6 ? Rgb{230.0, 200.0, 170.0} : Rgb{20.0, 20.0, 30.0};
    // The arm that holds the lantern, down by the side or raised to wave.
    const double ax = cx + 14.0;
    const double ay = 52.0;
    const double angle = pose.armRaised ? pose.arm : kPi * 0.45;
    const double ex = ax + 24.0 * std::cos(angle);
    const double ey = ay + 24.0 * std::sin(angle);
    const double t = std::fmax(0.0, std::fmin(1.0, ((x - ax) * (ex - ax) + (fy - ay) * (ey - ay)) / 576.0));
    if (std::hypot(x - (ax + t * (ex - ax)), fy - (ay + t * (ey - ay))) < 3.2)
        c = {70.0, 90.0, 60.0};
    // The lantern at the hand, with its light.
    const double l = std::hypot(x - ex, fy - ey - 5.0);
    const double light = std::exp(-(l * l) / 40.0) * pose.glow;
    c.r += 255.0 * light;
    c.g += 200.0 * light;
    c.b += 90.0 * light;
    return c;
}

// A doll clip of that many frames, each pose drawn by its fraction of the clip.
std::vector<uint8_t> MakeDollClip(int32_t frames, const std::function<DollPose(double)>& pose)
{
    return MakeClip(kDollSize, kDollSize, frames, [frames, pose](vpx_image_t* image, int32_t i) {
        const DollPose p = pose(static_cast<double>(i) / (frames - 1));
        PaintRgb(image, [&p](int32_t x, int32_t y) { return Doll(x, y, p); });
    });
}

// The clips of the sample's doll: the hint's gem goes and comes back, the keeper rises, idles three ways, waves and
// sinks.
std::vector<std::pair<const char*, std::vector<uint8_t>>> MakeDollClips()
{
    const auto hidden = [](double gem) {
        DollPose p;
        p.gem = gem;
        p.rise = 0.0;
        return p;
    };
    const auto rising = [](double rise) {
        DollPose p;
        p.rise = rise;
        return p;
    };
    std::vector<std::pair<const char*, std::vector<uint8_t>>> clips;
    clips.emplace_back("doll_hint_disappear", MakeDollClip(15, [hidden](double t) { return hidden(1.0 - t); }));
    clips.emplace_back("doll_hint_appear", MakeDollClip(15, [hidden](double t) { return hidden(t); }));
    clips.emplace_back("doll_appear", MakeDollClip(20, [rising](double t) { return rising(t); }));
    clips.emplace_back("doll_disappear", MakeDollClip(20, [rising](double t) { return rising(1.0 - t); }));
    clips.emplace_back("doll_idle1", MakeDollClip(40, [](double t) {
                           DollPose p;
                           p.bob = 2.0 * std::sin(2.0 * kPi * t);
                           return p;
                       }));
    clips.emplace_back("doll_idle2", MakeDollClip(40, [](double t) {
                           DollPose p;
                           p.eyesShut = (t > 0.45 && t < 0.55) || (t > 0.7 && t < 0.78);
                           return p;
                       }));
    clips.emplace_back("doll_idle3", MakeDollClip(40, [](double t) {
                           DollPose p;
                           p.glow = 0.6 + 0.6 * std::sin(2.0 * kPi * t) * std::sin(2.0 * kPi * t);
                           return p;
                       }));
    clips.emplace_back("doll_wave", MakeDollClip(30, [](double t) {
                           DollPose p;
                           p.armRaised = true;
                           p.arm = -kPi * (0.35 + 0.15 * std::sin(6.0 * kPi * t));
                           return p;
                       }));
    return clips;
}

// The masks' roller turning on (right) or back: bands of the tray's wood rolling past for 700 ms.
std::vector<uint8_t> MakeSpinClip(bool right)
{
    constexpr int32_t kSpinWidth = 240;
    constexpr int32_t kSpinHeight = 72;
    const int32_t frames = 700 / kFrameMs;
    return MakeClip(kSpinWidth, kSpinHeight, frames, [frames, right](vpx_image_t* image, int32_t i) {
        const double shift = (right ? -1.0 : 1.0) * kSpinHeight * 2.0 * i / frames;
        PaintRgb(image, [shift](int32_t x, int32_t y) {
            const double band = std::sin((y + shift) * kPi / 12.0);
            const double edge = (x < 4 || x >= kSpinWidth - 4) ? 0.5 : 1.0;
            return Rgb{(70 + 40 * band) * edge, (48 + 28 * band) * edge, (34 + 18 * band) * edge};
        });
    });
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: lkvideogen <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    try
    {
        const std::vector<uint8_t> colour = MakeClip(kWidth, kHeight, kFrames, PaintColour);
        const std::vector<uint8_t> alpha = MakeClip(kWidth, kHeight, kFrames, PaintAlpha);
        if (!WriteFile(folder / "sample_video.webm", colour) || !WriteFile(folder / "sample_video_alpha.webm", alpha) ||
            !WriteFile(folder / "cs_intro_video.webm", MakeCutScene(150, false)) ||
            !WriteFile(folder / "cs_outro_video.webm", MakeCutScene(100, true)) ||
            !WriteFile(folder / "masks_spin_right.webm", MakeSpinClip(true)) ||
            !WriteFile(folder / "masks_spin_left.webm", MakeSpinClip(false)))
        {
            std::fprintf(stderr, "lkvideogen: cannot write into %s\n", folder.string().c_str());
            return 1;
        }
        for (const auto& [name, clip] : MakeDollClips())
        {
            if (!WriteFile(folder / (std::string(name) + ".webm"), clip))
            {
                std::fprintf(stderr, "lkvideogen: cannot write into %s\n", folder.string().c_str());
                return 1;
            }
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "lkvideogen: %s\n", e.what());
        return 1;
    }
    return 0;
}
