#pragma once
// VP8 video of a WebM file in memory: the first video track walked block by block, decoded with libvpx, and
// the start and length of the frames around the cursor.
#include <cstdint>
#include <memory>
#include <vector>

#include <vpx/vpx_decoder.h>

#include "graphics/video/webm_reader.h"
#include "graphics/video/webm_segment.h"

namespace lk::graphics
{
// A position in the blocks of one track. Times are in milliseconds.
class CWebMTrackCursor
{
public:
    using SBlock = CWebMSegment::SBlock;

    CWebMTrackCursor(const CWebMSegment* segment, int64_t trackNumber);

    // Back on the first block, which the next NextBlock takes.
    void Rewind();
    // The next block of the track, or null at the end.
    const SBlock* NextBlock();
    // The block the cursor stands on, or null (before the first, at the end).
    const SBlock* CurrentBlock() const;
    int64_t CurrentTime() const;
    int64_t CurrentDuration();
    void CurrentFrame(int64_t* start, int64_t* duration);
    // Start and length of the block after the current one; (0, 0) at the end.
    void PeekNext(int64_t* start, int64_t* duration);
    bool Contains(int64_t t);
    // Moves to the block that contains t, or to the block decoding must start from (count blocks up to and
    // including the one with t). False when t is past the end or no block contains it.
    [[nodiscard]] bool SeekTo(int64_t t, bool* decodeNeeded, int32_t* count);
    void PushPosition();
    void PopPosition();

    int64_t GetDuration() const { return m_Duration; }

private:
    static constexpr size_t kNoEntry = static_cast<size_t>(-1);

    bool IsOwn(size_t entry) const;
    const SBlock* BlockAt(size_t entry) const;

    int64_t m_TrackNumber;
    const CWebMSegment* m_Segment;
    size_t m_Entry = kNoEntry;
    bool m_AtFirstEntry = false;
    int64_t m_Duration = 0;
    std::vector<size_t> m_Positions;
};

class CWebMDecoder
{
public:
    CWebMDecoder() = default;
    ~CWebMDecoder();
    CWebMDecoder(const CWebMDecoder&) = delete;
    CWebMDecoder& operator=(const CWebMDecoder&) = delete;

    // The data is not copied and must outlive the decoder. False (with a log line) for missing or malformed
    // data, a file without a video track, or a codec that cannot start.
    [[nodiscard]] bool Open(const uint8_t* data, uint32_t size);
    void Close();
    bool IsOpen() const { return m_Open; }

    void Rewind();
    void DecodeNext();
    void DecodeCurrent();
    // Decodes ahead up to the next block that lasts, then puts the cursor back: the number of blocks decoded.
    int32_t DecodeAhead();
    void SkipBlocks(int32_t count);
    void Seek(int64_t milliseconds);
    // Start and length of the next frame that lasts, looking past one block of zero length.
    void PeekNextFrame(int64_t* start, int64_t* duration);
    // The picture of the last decoded block that produced one, or null.
    const vpx_image_t* GetFrame() const { return m_Frame; }

    CWebMTrackCursor* GetCursor() const { return m_Cursor.get(); }
    int64_t GetDuration() const { return m_Duration; }
    int64_t GetWidth() const { return m_Width; }
    int64_t GetHeight() const { return m_Height; }

private:
    [[nodiscard]] bool FindVideoTrack(const CWebMSegment* segment);
    void Decode(const CWebMSegment::SBlock* block);
    [[nodiscard]] bool FitsTrack(const uint8_t* frame, int64_t size) const;

    std::unique_ptr<LKMkvReader> m_Reader;
    std::unique_ptr<CWebMSegment> m_Segment;
    vpx_codec_ctx_t m_Codec{};
    bool m_Open = false;
    bool m_CodecReady = false;
    std::unique_ptr<CWebMTrackCursor> m_Cursor;
    int64_t m_TrackNumber = -1;
    std::vector<uint8_t> m_FrameBuffer;
    int64_t m_Duration = 0;
    int64_t m_Width = 0;
    int64_t m_Height = 0;
    const vpx_image_t* m_Frame = nullptr;
};
} // namespace lk::graphics
