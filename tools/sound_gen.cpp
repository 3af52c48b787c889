// lksoundgen <folder>: writes the sample's sounds, synthesised here and encoded as Ogg/Vorbis: "click.ogg" (a
// short mono tick), "chime.ogg" (a stereo bell), "music_loop.ogg" (a stereo four-second loop) and
// "music_loop_mono.ogg" (a mono one), "ambience.ogg" (a quiet stereo wash of partials for the ambient group) and
// "hover.ogg" (a soft mono rising blip for a pointer coming over a button).
// The loops end where they begin, so they repeat without a seam.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "vorbis_writer/vorbis_writer.h"

namespace
{
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

double Sine(double hz, double t)
{
    return std::sin(2.0 * kPi * hz * t);
}

// A note that swells in 10 ms and fades out by the end of its length.
double Envelope(double t, double length)
{
    if (t < 0.0 || t >= length)
        return 0.0;
    const double attack = std::fmin(t / 0.01, 1.0);
    const double release = 1.0 - t / length;
    return attack * release * release;
}

std::vector<float> Click()
{
    const int frames = kRate * 8 / 100;
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double decay = std::exp(-t * 70.0);
        out[static_cast<size_t>(i)] = static_cast<float>(0.6 * decay * (0.7 * Sine(1900.0, t) + 0.3 * Sine(640.0, t)));
    }
    return out;
}

std::vector<float> Chime()
{
    const int frames = kRate * 16 / 10;
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    const double partials[3][3] = {{1.0, 1.0, 2.2}, {2.76, 0.45, 4.0}, {5.4, 0.2, 7.0}}; // ratio, level, decay
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        double left = 0.0;
        double right = 0.0;
        for (const auto& p : partials)
        {
            const double level = p[1] * std::exp(-t * p[2]) * std::fmin(t / 0.004, 1.0);
            left += level * Sine(660.0 * p[0], t);
            right += level * Sine(661.5 * p[0], t); // a slight beat between the sides
        }
        out[static_cast<size_t>(i) * 2] = static_cast<float>(0.35 * left);
        out[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(0.35 * right);
    }
    return out;
}

// Eight notes of half a second over a drone whose cycles fit the four seconds exactly.
std::vector<float> Loop(const double (&notes)[8], int channels, double droneHz)
{
    const int frames = kRate * 4;
    std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const int index = static_cast<int>(t / 0.5) % 8;
        const double local = t - 0.5 * index;
        const double note = 0.3 * Envelope(local, 0.5) * (Sine(notes[index], t) + 0.25 * Sine(2.0 * notes[index], t));
        const double drone = 0.12 * Sine(droneHz, t) * (0.8 + 0.2 * Sine(0.5, t));
        if (channels == 1)
            out[static_cast<size_t>(i)] = static_cast<float>(note + drone);
        else
        {
            // The notes wander from side to side; the drone stays in the middle.
            const double pan = 0.5 + 0.4 * Sine(0.25, t);
            out[static_cast<size_t>(i) * 2] = static_cast<float>(note * (1.0 - pan) * 1.4 + drone);
            out[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(note * pan * 1.4 + drone);
        }
    }
    return out;
}

// Forty soft partials between 180 and 900 Hz, each a whole number of cycles in four seconds and swelling at its own
// slow rate, so that the loop has no seam; the sides differ in phase.
std::vector<float> Ambience()
{
    const int frames = kRate * 4;
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    uint32_t state = 2024;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;
    };
    struct Partial
    {
        double hz, phase, swell, level;
    };
    std::vector<Partial> partials;
    for (int i = 0; i < 40; ++i)
        partials.push_back({0.25 * std::floor(720.0 + 2880.0 * next()), 2.0 * kPi * next(),
                            0.25 * (1.0 + std::floor(3.0 * next())), 0.02 + 0.02 * next()});
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        double left = 0.0;
        double right = 0.0;
        for (const Partial& p : partials)
        {
            const double level = p.level * (0.6 + 0.4 * Sine(p.swell, t + p.phase));
            left += level * std::sin(2.0 * kPi * p.hz * t + p.phase);
            right += level * std::sin(2.0 * kPi * p.hz * t + 1.7 * p.phase);
        }
        out[static_cast<size_t>(i) * 2] = static_cast<float>(left);
        out[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(right);
    }
    return out;
}

std::vector<float> Hover()
{
    const int frames = kRate * 12 / 100;
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        // The pitch glides up a fifth over the blip.
        const double hz = 660.0 * (1.0 + 0.5 * t / 0.12);
        out[static_cast<size_t>(i)] = static_cast<float>(0.35 * Envelope(t, 0.12) * Sine(hz, t));
    }
    return out;
}

bool Write(const std::string& path, const std::vector<float>& samples, int channels, int serial)
{
    const std::vector<uint8_t> data = lk::tools::EncodeOggVorbis(samples, channels, kRate, 0.3f, serial);
    FILE* file = data.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (!file)
    {
        std::fprintf(stderr, "lksoundgen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: lksoundgen <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const double minor[8] = {440.0, 523.25, 659.25, 880.0, 783.99, 659.25, 587.33, 493.88};
    const double major[8] = {523.25, 659.25, 783.99, 1046.5, 987.77, 783.99, 698.46, 587.33};
    const bool ok = Write(folder + "/click.ogg", Click(), 1, 101) && Write(folder + "/chime.ogg", Chime(), 2, 102) &&
                    Write(folder + "/music_loop.ogg", Loop(minor, 2, 110.0), 2, 103) &&
                    Write(folder + "/music_loop_mono.ogg", Loop(major, 1, 130.75), 1, 104) &&
                    Write(folder + "/ambience.ogg", Ambience(), 2, 105) &&
                    Write(folder + "/hover.ogg", Hover(), 1, 106);
    return ok ? 0 : 1;
}
