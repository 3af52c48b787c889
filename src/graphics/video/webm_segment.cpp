/*
 * Runs a whole WebM source through libwebm's parser once and keeps what the callbacks report as an
 * index of tracks and blocks. CStreamReader hands the bytes over in forward order, and CIndexer
 * writes straight into the segment's own vectors. The callbacks build on each other: a cluster
 * sets the base time, a block adds an entry from it, the block's first frame fills in that entry's
 * position and size, and the end of a group may take its key mark away. Load empties the index
 * before the run and again when the run fails.
 */
#include "graphics/video/webm_segment.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/status.h>
#include <webm/webm_parser.h>

#include "core/diag/log.h"
#include "graphics/video/webm_reader.h"

namespace lk::graphics
{
namespace
{
// The parser reads forwards; this feeds it from the random-access reader.
class CStreamReader : public webm::Reader
{
public:
    CStreamReader(LKMkvReader* reader, uint64_t length) : m_Reader(reader), m_Length(length) {}

    webm::Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* done) override
    {
        *done = 0;
        // m_Position grows by at most the remainder, so it stays within m_Length and this
        // subtraction cannot wrap. With 100 bytes, position 90 and count 16, n is 10 and the
        // result is kOkPartial; the next call finds 0 left and reports the end.
        const uint64_t n = std::min<uint64_t>(count, m_Length - m_Position);
        if (n == 0)
            return webm::Status(webm::Status::kEndOfFile);
        // The reader delivers all n bytes or fails, so on failure the position stays where it was
        // and done stays 0.
        if (m_Reader->Read(static_cast<int64_t>(m_Position), static_cast<int64_t>(n), buffer) != 0)
            return webm::Status(webm::Status::kEndOfFile);
        m_Position += n;
        *done = n;
        return webm::Status(n == count ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
    }

    webm::Status Skip(std::uint64_t count, std::uint64_t* done) override
    {
        *done = 0;
        // Skipping only moves the position and leaves the source unread, which makes passing over
        // frame data cheap.
        const uint64_t n = std::min<uint64_t>(count, m_Length - m_Position);
        if (n == 0)
            return webm::Status(webm::Status::kEndOfFile);
        m_Position += n;
        *done = n;
        return webm::Status(n == count ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
    }

    std::uint64_t Position() const override { return m_Position; }

private:
    LKMkvReader* m_Reader;
    uint64_t m_Length;
    uint64_t m_Position = 0;
};

class CIndexer : public webm::Callback
{
public:
    CIndexer(uint64_t length, std::vector<CWebMSegment::STrack>& tracks, std::vector<CWebMSegment::SBlock>& blocks)
        : m_Length(length), m_Tracks(tracks), m_Blocks(blocks)
    {
    }

    // An element that claims more bytes than the file holds is malformed; refusing it here also keeps the parser
    // from sizing buffers after such a claim.
    webm::Status OnElementBegin(const webm::ElementMetadata& metadata, webm::Action* action) override
    {
        *action = webm::Action::kRead;
        if (metadata.size != webm::kUnknownElementSize && metadata.position != webm::kUnknownElementPosition &&
            metadata.header_size != webm::kUnknownHeaderSize)
        {
            // In a 1000-byte file, an element at 900 with a 12-byte header has its body at 912: a
            // size of 88 passes, 89 is refused. The first test below catches a sum that wrapped,
            // the second keeps m_Length - start from wrapping.
            const uint64_t start = metadata.position + metadata.header_size;
            if (start < metadata.position || start > m_Length || metadata.size > m_Length - start)
                return webm::Status(webm::Status::kInvalidElementSize);
        }
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override
    {
        m_TimeCodeScale = info.timecode_scale.value();
        if (info.duration.is_present())
        {
            // The file gives the duration in timecode-scale units: 2500.0 at a scale of 1000000
            // becomes 2.5e9 ns, or 2.5 s.
            const double ns = info.duration.value() * static_cast<double>(m_TimeCodeScale);
            // Casting NaN or a value beyond int64_t is undefined, so such a duration is dropped
            // and m_Duration keeps its value.
            if (std::isfinite(ns) && ns >= 0.0 && ns < 9.0e18)
                m_Duration = static_cast<int64_t>(ns);
        }
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& entry) override
    {
        CWebMSegment::STrack track;
        track.number = ToSigned(entry.track_number.value());
        track.type = static_cast<uint64_t>(entry.track_type.value());
        if (entry.video.is_present())
        {
            track.width = ToSigned(entry.video.value().pixel_width.value());
            track.height = ToSigned(entry.video.value().pixel_height.value());
        }
        m_Tracks.push_back(track);
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster& cluster,
                                webm::Action* action) override
    {
        *action = webm::Action::kRead;
        // Bounded so that a block's time (the cluster's plus a signed 16-bit offset) and the differences between
        // block times stay inside 64 bits, whatever the file says.
        m_ClusterTime = std::min(ToSigned(cluster.timecode.value()), kMaxClusterTime);
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                    webm::Action* action) override
    {
        *action = webm::Action::kRead;
        AddBlock(block, block.is_key_frame);
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override
    {
        *action = webm::Action::kRead;
        // A block of a group is a key block unless the group names blocks it refers to.
        AddBlock(block, true);
        // Kept as an index because a later push_back may move the vector's storage. The references
        // that decide the key mark are looked at only when the group ends.
        m_GroupBlock = m_Blocks.size() - 1;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnBlockGroupEnd(const webm::ElementMetadata&, const webm::BlockGroup& group) override
    {
        // kNone is the largest size_t, so a group without a block fails the first test.
        if (m_GroupBlock < m_Blocks.size() && !group.references.empty())
            m_Blocks[m_GroupBlock].key = false;
        m_GroupBlock = kNone;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnFrame(const webm::FrameMetadata& metadata, webm::Reader* reader, std::uint64_t* remaining) override
    {
        // A laced block holds several frames and OnFrame comes for each of them; only the first is
        // recorded.
        if (!m_Blocks.empty() && !m_FrameSeen)
        {
            if (metadata.position > m_Length || metadata.size > m_Length - metadata.position)
                return webm::Status(webm::Status::kInvalidElementSize);
            m_Blocks.back().framePosition = static_cast<int64_t>(metadata.position);
            m_Blocks.back().frameSize = static_cast<int64_t>(metadata.size);
            m_FrameSeen = true;
        }
        return webm::Callback::OnFrame(metadata, reader, remaining);
    }

    int64_t GetDuration() const { return m_Duration; }

private:
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();
    static constexpr int64_t kMaxClusterTime = int64_t{1} << 62;

    static int64_t ToSigned(uint64_t value)
    {
        // Values that do not fit a signed 64-bit integer become -1 instead of wrapping to some
        // other negative number.
        return value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? -1 : static_cast<int64_t>(value);
    }

    void AddBlock(const webm::Block& block, bool key)
    {
        CWebMSegment::SBlock entry;
        entry.track = ToSigned(block.track_number);
        // The block's own offset is signed: -40 in a cluster at 5000 gives 4960.
        entry.timeCode = m_ClusterTime + block.timecode;
        entry.key = key;
        entry.frameCount = block.num_frames;
        m_Blocks.push_back(entry);
        // Lets the next OnFrame fill in this entry; until then its position and size stay 0.
        m_FrameSeen = false;
    }

    uint64_t m_Length;
    std::vector<CWebMSegment::STrack>& m_Tracks;
    std::vector<CWebMSegment::SBlock>& m_Blocks;
    uint64_t m_TimeCodeScale = 1000000;
    int64_t m_Duration = 0;
    int64_t m_ClusterTime = 0;
    size_t m_GroupBlock = kNone;
    // True from the start, so that a frame is recorded only after AddBlock has made an entry for
    // it.
    bool m_FrameSeen = true;
};
} // namespace

bool CWebMSegment::Load(LKMkvReader* reader)
{
    m_Duration = 0;
    m_Tracks.clear();
    m_Blocks.clear();
    int64_t total = 0;
    int64_t available = 0;
    if (reader == nullptr || reader->Length(&total, &available) != 0 || available <= 0)
    {
        LK_LOG("graphics", 3, "WebM: no data");
        return false;
    }
    CStreamReader stream(reader, static_cast<uint64_t>(available));
    CIndexer indexer(static_cast<uint64_t>(available), m_Tracks, m_Blocks);
    webm::Status status(webm::Status::kOkCompleted);
    try
    {
        webm::WebmParser parser;
        status = parser.Feed(&indexer, &stream);
    }
    catch (const std::exception& e)
    {
        LK_LOG("graphics", 3, "WebM: parser failed: %s", e.what());
        // An exception can leave the vectors half filled; a failure status sends this case through
        // the same clean-up as malformed data.
        status = webm::Status(webm::Status::kNotEnoughMemory);
    }
    if (!status.completed_ok())
    {
        LK_LOG("graphics", 3, "WebM: malformed data (status %d at byte %llu)", static_cast<int>(status.code),
               static_cast<unsigned long long>(stream.Position()));
        m_Tracks.clear();
        m_Blocks.clear();
        return false;
    }
    // Taken over only on success, so a failed load reports a duration of 0.
    m_Duration = indexer.GetDuration();
    return true;
}
} // namespace lk::graphics
