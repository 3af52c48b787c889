#pragma once
// Ogg/Vorbis from float samples through libvorbisenc: the sample's sounds, the sound tests' fixtures and the
// voice benchmark are made with it. The packets can be taken apart before they are framed, so that tests can
// write damaged or unusual streams (a missing header, a patched channel count, no end-of-stream page).
#include <cstdint>
#include <vector>

namespace lk::tools
{
struct VorbisPacket
{
    std::vector<uint8_t> bytes;
    int64_t granule = 0;
    bool endOfStream = false;
};

// The three header packets followed by the audio packets, as the encoder made them.
struct VorbisPackets
{
    std::vector<VorbisPacket> packets;
};

// Encodes interleaved samples (-1..1, frame-major) of 1 to 8 channels. Quality is libvorbisenc's VBR quality
// (-0.1..1). False when the encoder refuses the settings.
bool EncodeVorbisPackets(const std::vector<float>& interleaved, int channels, int rate, float quality,
                         VorbisPackets& out);

// Frames packets as one Ogg logical stream of the given serial. Headers end their pages, as encoders do.
// Without endOfStream, the last page carries no end-of-stream flag.
std::vector<uint8_t> WriteOggStream(const VorbisPackets& packets, int serial, bool endOfStream = true);

// Both steps at once; empty on failure.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& interleaved, int channels, int rate,
                                     float quality = 0.3f, int serial = 1);
} // namespace lk::tools
