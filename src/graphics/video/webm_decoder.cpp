/*
 * Turns the blocks of a WebM file's first video track into VP8 pictures. The cursor only moves
 * over the segment's block list and derives times from it; the decoder takes the block it stands
 * on, reads its bytes into one reused buffer and passes them to libvpx. Codec and cursor are
 * separate state: moving the cursor decodes nothing, and a VP8 frame usually builds on those
 * before it, so blocks must reach the codec in order from a key block. Until Open succeeds there
 * is no cursor, and the decode and seek calls do nothing.
 */
#include "graphics/video/webm_decoder.h"

#include <algorithm>
#include <new>

#include <vpx/vp8dx.h>

#include "core/diag/log.h"
#include "graphics/video/webm_reader.h"

namespace lk::graphics
{
namespace
{
constexpr int64_t kNanosecondsPerMillisecond = 1000000;
// Larger than any texture a video is drawn from, and the codec would allocate several pictures of that size.
constexpr int64_t kMaxVideoSide = 4096;
// The decoder's deadline argument: real time.
constexpr long kDecodeRealTime = 1;
} // namespace

// True means only that no conflicting size was found: short blocks, delta frames (lowest bit of
// the first byte set) and blocks without the start code pass and are left to the codec.
bool CWebMDecoder::FitsTrack(const uint8_t* frame, int64_t size) const
{
    // A key frame gives the picture size in its header (after a 3-byte tag and the start code 9d 01 2a); one
    // that differs from the track's would make the codec allocate for it and hand out a picture larger than the
    // buffers sized from the track.
    if (size < 10 || (frame[0] & 1) != 0 || frame[3] != 0x9D || frame[4] != 0x01 || frame[5] != 0x2A)
        return true;
    // The low 14 bits are the size, the top two a scaling hint: bytes 80 42 give 0x4280, masked to
    // 0x0280, a width of 640.
    const int64_t width = (frame[6] | (frame[7] << 8)) & 0x3FFF;
    const int64_t height = (frame[8] | (frame[9] << 8)) & 0x3FFF;
    return width == m_Width && height == m_Height;
}

CWebMTrackCursor::CWebMTrackCursor(const CWebMSegment* segment, int64_t trackNumber)
    : m_TrackNumber(trackNumber), m_Segment(segment), m_Duration(segment->GetDuration() / kNanosecondsPerMillisecond)
{
    Rewind();
}

// Entry 0 may belong to another track, so it is not taken here; the flag makes NextBlock test it
// before stepping on. Until then CurrentBlock gives null.
void CWebMTrackCursor::Rewind()
{
    m_Entry = 0;
    m_AtFirstEntry = true;
}

// The bounds test comes first because the cursor rests at blocks.size() after the end.
bool CWebMTrackCursor::IsOwn(size_t entry) const
{
    const auto& blocks = m_Segment->GetBlocks();
    return entry < blocks.size() && blocks[entry].track == m_TrackNumber && blocks[entry].frameCount > 0;
}

const CWebMTrackCursor::SBlock* CWebMTrackCursor::BlockAt(size_t entry) const
{
    return IsOwn(entry) ? &m_Segment->GetBlocks()[entry] : nullptr;
}

// Entries of other tracks and blocks without frames are passed over. With entries video, audio,
// video the calls give 0, 2, then null with m_Entry at 3, and further calls stay there.
const CWebMTrackCursor::SBlock* CWebMTrackCursor::NextBlock()
{
    const size_t count = m_Segment->GetBlocks().size();
    if (m_AtFirstEntry)
    {
        m_AtFirstEntry = false;
        if (IsOwn(m_Entry))
            return BlockAt(m_Entry);
    }
    while (m_Entry < count)
    {
        ++m_Entry;
        if (IsOwn(m_Entry))
            return BlockAt(m_Entry);
    }
    return nullptr;
}

const CWebMTrackCursor::SBlock* CWebMTrackCursor::CurrentBlock() const
{
    return m_AtFirstEntry ? nullptr : BlockAt(m_Entry);
}

// 0 also stands for no block, so a caller that must tell this from a block at time 0 has to ask
// CurrentBlock.
int64_t CWebMTrackCursor::CurrentTime() const
{
    const SBlock* block = CurrentBlock();
    return block != nullptr ? block->timeCode : 0;
}

// A block lasts until the next one starts, the last until the end of the segment. With blocks at
// 0, 40 and 80 and a duration of 100, the result is (40, 40) from the first block and (80, 20)
// from the second.
void CWebMTrackCursor::PeekNext(int64_t* start, int64_t* duration)
{
    *start = 0;
    *duration = 0;
    PushPosition();
    if (const SBlock* next = NextBlock())
    {
        *start = next->timeCode;
        const SBlock* after = NextBlock();
        *duration = (after != nullptr ? after->timeCode : m_Duration) - *start;
    }
    PopPosition();
}

int64_t CWebMTrackCursor::CurrentDuration()
{
    const SBlock* block = CurrentBlock();
    if (block == nullptr)
        return 0;
    // Whether a next block exists decides, not its start: a next block at time 0 is still a block.
    PushPosition();
    const SBlock* next = NextBlock();
    const int64_t end = next != nullptr ? next->timeCode : m_Duration;
    PopPosition();
    return end - block->timeCode;
}

void CWebMTrackCursor::CurrentFrame(int64_t* start, int64_t* duration)
{
    *start = CurrentTime();
    *duration = CurrentDuration();
}

// The end is exclusive, so a block of zero length contains nothing; of two blocks at the same
// time, the later one is found.
bool CWebMTrackCursor::Contains(int64_t t)
{
    const SBlock* block = CurrentBlock();
    if (block == nullptr)
        return false;
    return block->timeCode <= t && t < block->timeCode + CurrentDuration();
}

// On success without decodeNeeded the cursor is on the block with t; with it, the cursor is on the
// first block of the run and the caller walks the rest. A failure leaves the cursor where it was.
bool CWebMTrackCursor::SeekTo(int64_t t, bool* decodeNeeded, int32_t* count)
{
    *decodeNeeded = false;
    *count = 0;
    if (t >= m_Duration)
        return false;
    if (Contains(t))
        return true;

    const size_t before = m_Entry;
    const bool beforeAtFirst = m_AtFirstEntry;
    const SBlock* current = CurrentBlock();
    const size_t previous = current != nullptr ? m_Entry : kNoEntry;
    size_t start = kNoEntry;
    if (current == nullptr || t < current->timeCode)
    {
        // Backwards: the last key block at or before t, from the first block of the track.
        Rewind();
        size_t first = kNoEntry;
        while (const SBlock* block = NextBlock())
        {
            if (first == kNoEntry)
                first = m_Entry;
            // Relies on the track's blocks being in ascending time; later ones cannot matter.
            if (block->timeCode > t)
                break;
            if (block->key)
                start = m_Entry;
        }
        // Without a key block at or before t, the run starts at the track's first block.
        if (start == kNoEntry)
            start = first;
    }
    else
    {
        // Forwards: a later key block only helps when the next key block lies beyond t.
        size_t candidate = kNoEntry;
        bool keyAfter = false;
        for (const SBlock* block = current; block != nullptr; block = NextBlock())
        {
            if (!block->key)
                continue;
            if (block->timeCode > t)
            {
                keyAfter = true;
                break;
            }
            candidate = m_Entry;
        }
        // With key blocks at 0, 400 and 800 and the cursor at 100, t = 500 starts at 400. With no
        // key block beyond t, the run goes on from the current block.
        start = keyAfter && candidate != kNoEntry ? candidate : previous;
    }
    // Happens only when the track has no block to stand on.
    if (start == kNoEntry)
    {
        m_Entry = before;
        m_AtFirstEntry = beforeAtFirst;
        return false;
    }
    m_Entry = start;
    m_AtFirstEntry = false;
    if (Contains(t))
        return true;

    // Count the blocks to decode; what was decoded last need not be decoded again.
    int32_t n = 1;
    bool found = false;
    while (NextBlock() != nullptr)
    {
        ++n;
        if (m_Entry == previous)
        {
            n = 1;
            start = previous;
        }
        if (Contains(t))
        {
            found = true;
            break;
        }
    }
    // For example t = 10 when the first block starts at 20.
    if (!found)
    {
        m_Entry = before;
        m_AtFirstEntry = beforeAtFirst;
        return false;
    }
    m_Entry = start;
    *decodeNeeded = true;
    *count = n;
    return true;
}

// The state before the first block is stored as kNoEntry, since m_Entry is 0 there and would look
// like standing on entry 0. Pushes nest, and each needs its own pop.
void CWebMTrackCursor::PushPosition()
{
    m_Positions.push_back(m_AtFirstEntry ? kNoEntry : m_Entry);
}

void CWebMTrackCursor::PopPosition()
{
    if (m_Positions.empty())
        return;
    const size_t entry = m_Positions.back();
    m_Positions.pop_back();
    if (entry == kNoEntry)
        Rewind();
    else
    {
        m_Entry = entry;
        m_AtFirstEntry = false;
    }
}

CWebMDecoder::~CWebMDecoder()
{
    Close();
}

bool CWebMDecoder::Open(const uint8_t* data, uint32_t size)
{
    Close();
    if (data == nullptr || size == 0)
    {
        LK_LOG("graphics", 3, "WebM: no data");
        return false;
    }
    m_Reader = std::make_unique<LKMkvReader>();
    if (m_Reader->OpenMemory(data, size) != 0)
        return false;
    m_Segment = std::make_unique<CWebMSegment>();
    if (!m_Segment->Load(m_Reader.get()) || !FindVideoTrack(m_Segment.get()))
    {
        Close();
        return false;
    }
    m_Cursor = std::make_unique<CWebMTrackCursor>(m_Segment.get(), m_TrackNumber);
    int64_t largest = 0;
    // One walk over the track finds the largest block, so the buffer is sized once and Decode
    // never has to grow it.
    while (const CWebMSegment::SBlock* block = m_Cursor->NextBlock())
        largest = std::max(largest, block->frameSize);
    m_Cursor->Rewind();
    try
    {
        m_FrameBuffer.resize(static_cast<size_t>(largest));
    }
    catch (const std::bad_alloc&)
    {
        LK_LOG("graphics", 3, "WebM: no memory for frames of %lld bytes", static_cast<long long>(largest));
        Close();
        return false;
    }
    if (vpx_codec_dec_init(&m_Codec, vpx_codec_vp8_dx(), nullptr, 0) != VPX_CODEC_OK)
    {
        LK_LOG("graphics", 3, "WebM: the VP8 decoder cannot start: %s", vpx_codec_error(&m_Codec));
        Close();
        return false;
    }
    // Kept apart from m_Open so that Close destroys the codec only after a successful start.
    m_CodecReady = true;
    m_Open = true;
    return true;
}

void CWebMDecoder::Close()
{
    m_Cursor.reset();
    m_Reader.reset();
    m_FrameBuffer = {};
    m_Segment.reset();
    if (m_CodecReady)
        vpx_codec_destroy(&m_Codec);
    m_CodecReady = false;
    m_Open = false;
    // The picture belongs to the codec, so the pointer must not outlive it.
    m_Frame = nullptr;
    m_TrackNumber = -1;
    m_Duration = 0;
    m_Width = 0;
    m_Height = 0;
}

bool CWebMDecoder::FindVideoTrack(const CWebMSegment* segment)
{
    m_Duration = segment->GetDuration() / kNanosecondsPerMillisecond;
    for (const CWebMSegment::STrack& track : segment->GetTracks())
    {
        if (track.type != CWebMSegment::kVideoTrack)
            continue;
        // The first video track decides: one with a bad size fails the file, and later tracks are
        // not tried. A side of 4096 passes, 4097 does not.
        if (track.width <= 0 || track.height <= 0 || track.width > kMaxVideoSide || track.height > kMaxVideoSide)
        {
            LK_LOG("graphics", 3, "WebM: video track of %lld x %lld pixels", static_cast<long long>(track.width),
                   static_cast<long long>(track.height));
            return false;
        }
        m_Width = track.width;
        m_Height = track.height;
        m_TrackNumber = track.number;
        return true;
    }
    LK_LOG("graphics", 3, "WebM: no video track");
    return false;
}

// After a failed read, size check or decode GetFrame gives null. A null block returns before the
// picture is dropped, so running past the end keeps the last one.
void CWebMDecoder::Decode(const CWebMSegment::SBlock* block)
{
    if (block == nullptr || !m_Open)
        return;
    // Any earlier picture may live in buffers this decode reuses or frees.
    m_Frame = nullptr;
    const int64_t size = block->frameSize;
    if (size <= 0 || size > static_cast<int64_t>(m_FrameBuffer.size()) ||
        m_Reader->Read(block->framePosition, size, m_FrameBuffer.data()) != 0)
        return;
    if (!FitsTrack(m_FrameBuffer.data(), size))
        return;
    if (vpx_codec_decode(&m_Codec, m_FrameBuffer.data(), static_cast<unsigned int>(size), nullptr, kDecodeRealTime) !=
        VPX_CODEC_OK)
        return;
    // A null iterator starts at the first picture of this decode; the result is null when the
    // block yields none to show.
    vpx_codec_iter_t iterator = nullptr;
    m_Frame = vpx_codec_get_frame(&m_Codec, &iterator);
}

void CWebMDecoder::Rewind()
{
    if (m_Cursor)
        m_Cursor->Rewind();
}

void CWebMDecoder::DecodeNext()
{
    if (m_Cursor)
        Decode(m_Cursor->NextBlock());
}

void CWebMDecoder::DecodeCurrent()
{
    if (m_Cursor)
        Decode(m_Cursor->CurrentBlock());
}

// The codec moves on while the cursor goes back, so the caller passes the count to SkipBlocks
// rather than decoding these blocks twice. With blocks at 0, 40, 40 and 80, a call from the first
// decodes both at 40 and returns 2.
int32_t CWebMDecoder::DecodeAhead()
{
    if (!m_Cursor)
        return 0;
    int32_t count = 0;
    m_Cursor->PushPosition();
    while (const CWebMSegment::SBlock* block = m_Cursor->NextBlock())
    {
        Decode(block);
        ++count;
        if (m_Cursor->CurrentDuration() != 0)
            break;
    }
    m_Cursor->PopPosition();
    return count;
}

void CWebMDecoder::SkipBlocks(int32_t count)
{
    if (!m_Cursor)
        return;
    for (int32_t i = 0; i < count; ++i)
        if (m_Cursor->NextBlock() == nullptr)
            break;
}

void CWebMDecoder::Seek(int64_t milliseconds)
{
    if (!m_Cursor || m_Duration < 0 || milliseconds >= m_Duration)
        return;
    const CWebMSegment::SBlock* before = m_Cursor->CurrentBlock();
    // -1 marks that no block was current, so a seek to a block at time 0 still decodes it.
    const int64_t previous = before != nullptr ? before->timeCode : -1;
    bool decodeNeeded = false;
    int32_t count = 0;
    if (!m_Cursor->SeekTo(milliseconds, &decodeNeeded, &count))
        return;
    const int64_t now = m_Cursor->CurrentTime();
    if (!decodeNeeded)
    {
        // An unchanged time means the cursor stayed on its block, and nothing is decoded again.
        if (previous != now)
            DecodeCurrent();
        return;
    }
    if (previous == now)
    {
        // The start is the block decoded last: go on from the one after it.
        m_Cursor->NextBlock();
        --count;
    }
    if (count <= 0)
        return;
    // The blocks in between are decoded for the codec's reference pictures; only the last one's
    // picture remains.
    DecodeCurrent();
    for (int32_t decoded = 1; decoded < count; ++decoded)
        DecodeNext();
}

void CWebMDecoder::PeekNextFrame(int64_t* start, int64_t* duration)
{
    *start = 0;
    *duration = 0;
    if (!m_Cursor)
        return;
    m_Cursor->PeekNext(start, duration);
    if (*duration != 0)
        return;
    // With blocks at 0, 40, 40 and 80, the first peek from 0 gives (40, 0); stepping onto that
    // block and peeking again gives (40, 40).
    m_Cursor->PushPosition();
    if (m_Cursor->NextBlock() != nullptr)
        m_Cursor->PeekNext(start, duration);
    m_Cursor->PopPosition();
}
} // namespace lk::graphics
