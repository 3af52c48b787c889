#pragma once
// Sound test fixtures: signals encoded as Ogg/Vorbis by the project's writer, whole decodes, and a private log
// whose lines a test can read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "sound/ogg_vorbis_stream.h"
#include "vorbis_writer/vorbis_writer.h"

namespace lk::test
{
// A sine of the given frequency in every channel, interleaved.
inline std::vector<float> Tone(double seconds, int channels, int rate, double hz = 440.0, double level = 0.5)
{
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<float>(
                level * std::sin(2.0 * 3.14159265358979 * hz * (1.0 + 0.5 * c) * static_cast<double>(i) / rate));
    return out;
}

// Noise without repeats (for finding where a decode lies in a longer one).
inline std::vector<float> Noise(double seconds, int rate)
{
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    uint32_t state = 12345;
    float last = 0.0f;
    for (float& sample : out)
    {
        state = state * 1664525u + 1013904223u;
        last = 0.7f * last + 0.3f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
        sample = last;
    }
    return out;
}

inline std::vector<uint8_t> Ogg(const std::vector<float>& samples, int channels, int rate = 22050)
{
    return lk::tools::EncodeOggVorbis(samples, channels, rate);
}

// Everything the decoder gives from where it stands, read in 8192-byte steps; a bounded number of reads.
inline std::vector<int16_t> DecodeAll(lk::sound::COggVorbisStream& stream)
{
    std::vector<int16_t> out;
    int16_t chunk[4096];
    for (int guard = 0; guard < 100000 && !stream.AtEnd(); ++guard)
    {
        const size_t bytes = stream.Read(chunk, sizeof(chunk));
        out.insert(out.end(), chunk, chunk + bytes / 2);
        if (bytes == 0 && !stream.AtEnd())
            break;
    }
    return out;
}

// A log of the test's own, read back as text.
class LogCapture
{
public:
    LogCapture() { EXPECT_TRUE(lk::diag::GetLog()->Reopen(m_Dir / "log.lklog", true)); }
    std::string Text()
    {
        lk::diag::GetLog()->Flush();
        return ReadWholeFile(m_Dir / "log.lklog");
    }

private:
    TempDir m_Dir;
};
} // namespace lk::test
