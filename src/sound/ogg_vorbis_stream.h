#pragma once
// Decodes an Ogg/Vorbis file held in memory into interleaved signed 16-bit PCM, chunk by chunk, on the Ogg
// framing layer and the Vorbis synthesis layer. Mono and stereo only, at 1 to kMaxRate Hz. The block stays the
// caller's.
#include <cstddef>
#include <cstdint>
#include <vorbis/codec.h>

#include "sound/ogg_page_reader.h"

namespace lk::sound
{
// A decoded sample as 16-bit PCM: scaled by 32768, truncated toward zero, clamped (1.0 gives 32767).
int16_t FloatToPcm16(float value);

class COggVorbisStream
{
public:
    // The highest sample rate played (Hz).
    static constexpr uint32_t kMaxRate = 384000;

    explicit COggVorbisStream(uint32_t chunkSize = 8192);
    ~COggVorbisStream();
    COggVorbisStream(const COggVorbisStream&) = delete;
    COggVorbisStream& operator=(const COggVorbisStream&) = delete;

    [[nodiscard]] bool Open(const uint8_t* data, size_t size);
    void Close();
    [[nodiscard]] bool Rewind();
    bool IsOpen() const { return m_Data != nullptr; }
    bool AtEnd() const { return !m_Data || m_EndOfStream; }
    // Decodes up to bytes of PCM into out and returns the bytes written (even); null out decodes and discards.
    size_t Read(void* out, size_t bytes);
    // Positions the decoder at a time (seconds); times below a millisecond are refused.
    [[nodiscard]] bool Seek(double seconds);
    // Of the whole stream, in seconds, measured from its last pages.
    double GetDuration() const;
    int32_t GetRate() const { return m_Rate; }
    bool IsStereo() const { return m_Stereo; }

private:
    bool InitDecoder();
    // False, with a line naming them, when the identification header's channel count or rate cannot be played.
    bool CheckIdHeader(const ogg_packet& packet);
    void ReleaseDecoder();
    bool PendingSamples();

    COggPageReader m_Reader;
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    bool m_EndOfStream = false;
    vorbis_info m_Info{};
    vorbis_comment m_Comment{};
    vorbis_dsp_state m_Dsp{};
    vorbis_block m_Block{};
    int32_t m_Rate = 0;
    bool m_Stereo = false;
    // Which parts of the decoder state are made, so that a failure part-way releases only those.
    bool m_InfoReady = false;
    bool m_DspReady = false;
    bool m_BlockReady = false;
    // The identification header was refused with its own line.
    bool m_IdRefused = false;
};
} // namespace lk::sound
