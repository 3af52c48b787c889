#pragma once
// What libwebm's parser finds in a WebM file, kept as an index: the segment's duration, its tracks and every
// block in file order with where its first frame lies. Frames are read from the reader on demand.
#include <cstdint>
#include <vector>

namespace lk::graphics
{
class LKMkvReader;

class CWebMSegment
{
public:
    struct STrack
    {
        int64_t number = 0;
        uint64_t type = 0; // 1 video, 2 audio, ...
        int64_t width = 0;
        int64_t height = 0;
    };

    struct SBlock
    {
        int64_t track = 0;
        // Cluster timecode plus the block's own, in timecode-scale units.
        int64_t timeCode = 0;
        bool key = false;
        int32_t frameCount = 0;
        // Frame 0 of the block.
        int64_t framePosition = 0;
        int64_t frameSize = 0;
    };

    static constexpr uint64_t kVideoTrack = 1;

    // Parses the whole source. Malformed or truncated data fails with a log line and leaves the index empty.
    [[nodiscard]] bool Load(LKMkvReader* reader);

    // Nanoseconds, 0 when the file declares none.
    int64_t GetDuration() const { return m_Duration; }
    const std::vector<STrack>& GetTracks() const { return m_Tracks; }
    const std::vector<SBlock>& GetBlocks() const { return m_Blocks; }

private:
    int64_t m_Duration = 0;
    std::vector<STrack> m_Tracks;
    std::vector<SBlock> m_Blocks;
};
} // namespace lk::graphics
