/*
 * Plays WebM videos by a millisecond clock: Update advances the clock, and Draw calls FrameStep,
 * which compares it with each stream's frame records and decodes or seeks where the picture is out
 * of date. Present then converts the pictures into one pixel buffer, uploads it, reads the new
 * records and queues the next decode on the thread pool. That task works on the same decoders as
 * the playback, so FinishTask has to join it before a decoder is stepped, sought or closed. The
 * opaque and translucent classes supply the streams, the task and the conversion.
 */
#include "graphics/video/webm_video.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "graphics/graphics_factory.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/video/yuv_convert.h"

namespace lk::graphics
{
namespace
{
// Gives null both without a pool and with one that is not running, so callers need a single test.
lk::mt::CThreadPool* StartedPool()
{
    lk::mt::CThreadPool* pool = lk::mt::GetThreadPool();
    return pool != nullptr && pool->IsStarted() ? pool : nullptr;
}
} // namespace

void SWebMStream::Forget()
{
    // With a start of -1 and a length of 0, neither Shows nor Reaches holds for any clock time,
    // which makes FrameStep seek.
    nextStart = -1;
    nextDuration = 0;
    currentStart = -1;
    currentDuration = 0;
}

bool CDecodeTask::Run(lk::mt::CThreadPool::WorkerState*)
{
    // Runs on a worker. The count is left for FinishTask, which moves the cursor by it after the
    // wait.
    m_BlocksDecoded = m_State->stream.decoder.DecodeAhead();
    return false;
}

bool CDecodeTaskTranslucent::Run(lk::mt::CThreadPool::WorkerState* worker)
{
    // Both counts are reset because a part may be left out or the run stopped early; an old count
    // would make FinishTask skip blocks that this run did not decode.
    m_ColourBlocksDecoded = 0;
    m_AlphaBlocksDecoded = 0;
    if (m_Part == PART_BOTH || m_Part == PART_COLOUR)
        m_ColourBlocksDecoded = m_State->colour.decoder.DecodeAhead();
    // The point between the two streams is where a cancelled run can end early. The colour count
    // is already stored, so FinishTask still accounts for that work.
    if (worker != nullptr && lk::mt::CThreadPool::ShouldStop(worker))
        return false;
    if (m_Part == PART_BOTH || m_Part == PART_ALPHA)
        m_AlphaBlocksDecoded = m_State->alpha.decoder.DecodeAhead();
    return false;
}

CWebMVideo::CWebMVideo(SWebMPlayback* playback, std::vector<SWebMStream*> streams)
    : m_Playback(*playback), m_Streams(std::move(streams))
{
    // Settled once, at construction: the derived constructors create their task only when this is
    // true.
    m_Playback.asynchronous = StartedPool() != nullptr;
}

// By now the derived class has destroyed the state that m_Playback refers to, so no playback
// clean-up can happen here; the derived destructors call Unload instead.
CWebMVideo::~CWebMVideo() = default;

uint32_t CWebMVideo::GetDuration() const
{
    return static_cast<uint32_t>(m_Streams.front()->decoder.GetDuration());
}

void CWebMVideo::FinishTask(bool cancel)
{
    if (m_Playback.taskId == -1)
        return;
    // A pool that went away joined its workers first: whatever the task did is done.
    if (lk::mt::CThreadPool* pool = lk::mt::GetThreadPool())
    {
        // Cancelling does not replace the wait: the worker may be in the middle of a block, and
        // what it has decoded counts below either way.
        if (cancel)
            pool->CancelTask(m_Playback.taskId);
        if (!pool->WaitTask(m_Playback.taskId))
            LK_LOG("graphics", 3, "video: the decode task %d could not be waited for", m_Playback.taskId);
    }
    m_Playback.taskId = -1;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        // The codec has already moved on by these blocks, even in a cancelled run, so the cursor
        // must follow. tookAhead tells FrameStep that this stream needs no further DecodeNext.
        const int32_t blocks = TaskBlocks(i);
        if (blocks > 0)
        {
            m_Streams[i]->decoder.SkipBlocks(blocks);
            m_Streams[i]->tookAhead = true;
        }
    }
    // Without this a later call could skip the same blocks a second time.
    ClearTask();
}

void CWebMVideo::ReadRecords(SWebMStream& stream) const
{
    stream.decoder.GetCursor()->CurrentFrame(&stream.currentStart, &stream.currentDuration);
    // With a worker ahead, a block of no length is decoded together with the one after it.
    if (m_Playback.asynchronous)
        stream.decoder.PeekNextFrame(&stream.nextStart, &stream.nextDuration);
    else
        stream.decoder.GetCursor()->PeekNext(&stream.nextStart, &stream.nextDuration);
}

void CWebMVideo::MakeSurface()
{
    // One texture serves from one open to the next Unload; later frames are uploaded into its
    // surface.
    if (m_Texture)
        return;
    lk::res::CGraphicsFactory* factory = lk::res::CGraphicsFactory::GetInstance();
    CSurface* surface = factory != nullptr ? factory->CreateSurface(static_cast<uint16_t>(m_Playback.width),
                                                                    static_cast<uint16_t>(m_Playback.height), false, 1)
                                           : nullptr;
    if (surface == nullptr)
    {
        LK_LOG("graphics", 2, "video: no frame surface of %d x %d pixels; the video is not drawn", m_Playback.width,
               m_Playback.height);
        return;
    }
    // Evictable although no asset restores it: the video decodes its frame again itself.
    surface->SetFlags(static_cast<uint8_t>(surface->GetFlags() | CSurface::kFlagEvictionMark));
    const uint16_t width = surface->GetWidth();
    const uint16_t height = surface->GetHeight();
    m_Texture = std::make_unique<CTexture>(
        surface, lk::res::CGraphicsFactory::CreateImageDescForSurface(surface, 0, 0, width, height), nullptr);
}

bool CWebMVideo::OpenStreams(const uint8_t* const* data, const uint32_t* sizes)
{
    if (m_Playback.open)
        Unload();
    // Also needed when nothing is open: the decoders are closed next, and no task may still be
    // using them.
    FinishTask(true);
    for (SWebMStream* stream : m_Streams)
        stream->decoder.Close();
    // All streams open or none stays open: one failure closes those opened before it.
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        if (!m_Streams[i]->decoder.Open(data[i], sizes[i]))
        {
            for (SWebMStream* stream : m_Streams)
                stream->decoder.Close();
            return false;
        }
    }
    const CWebMDecoder& first = m_Streams.front()->decoder;
    // The others are compared with the first, so a single stream passes without a check.
    for (size_t i = 1; i < m_Streams.size(); ++i)
    {
        const CWebMDecoder& other = m_Streams[i]->decoder;
        const char* fault = nullptr;
        if (other.GetWidth() != first.GetWidth() || other.GetHeight() != first.GetHeight())
            fault = "Video and alpha video has diffrent width or height\n";
        else if (other.GetDuration() != first.GetDuration())
            fault = "Video and alpha video has diffrent duration\n";
        if (fault != nullptr)
        {
            lk::DebugPrint("%s", fault);
            for (SWebMStream* stream : m_Streams)
                stream->decoder.Close();
            return false;
        }
    }
    m_Playback.width = static_cast<int32_t>(first.GetWidth());
    m_Playback.height = static_cast<int32_t>(first.GetHeight());
    try
    {
        // Both factors are widened first, so the product is not computed in 32 bits. A 1920 x 1080
        // video takes 2073600 entries of four bytes.
        m_Playback.pixels.assign(static_cast<size_t>(m_Playback.width) * static_cast<size_t>(m_Playback.height), 0u);
    }
    catch (const std::bad_alloc&)
    {
        lk::DebugPrint("can't allocate buffer\n");
        for (SWebMStream* stream : m_Streams)
            stream->decoder.Close();
        return false;
    }
    m_Playback.open = std::all_of(m_Streams.begin(), m_Streams.end(),
                                  [](const SWebMStream* stream) { return stream->decoder.IsOpen(); });
    m_Playback.time = 0;
    m_Playback.ended = false;
    // Drops the records of an earlier video. The looping flag and the pause counter are left alone
    // and carry over to the new one.
    for (SWebMStream* stream : m_Streams)
        stream->Forget();
    MakeSurface();
    // The first frame is decoded here, on the calling thread; Present shows it and may queue the
    // following one.
    for (SWebMStream* stream : m_Streams)
        stream->decoder.DecodeNext();
    Present();
    return true;
}

void CWebMVideo::Unload()
{
    if (!m_Playback.open)
        return;
    // Must come before the decoders are closed, since a running task reads from them.
    FinishTask(true);
    for (SWebMStream* stream : m_Streams)
    {
        stream->decoder.Close();
        stream->Forget();
    }
    m_Playback.pixels = {};
    m_Texture.reset();
    m_Playback.open = false;
}

void CWebMVideo::Present()
{
    // Without a new picture (a block that did not decode) the previous one is uploaded again.
    static_cast<void>(Compose());
    if (m_Texture != nullptr && m_Texture->GetSurface() != nullptr)
        static_cast<void>(m_Texture->GetSurface()->UpdatePixels(m_Playback.pixels.data()));
    for (SWebMStream* stream : m_Streams)
        ReadRecords(*stream);
    if (!m_Playback.asynchronous || !HasTask())
        return;
    // There is only one task object, so a run still pending must end before it is queued again.
    FinishTask(true);
    // A full queue leaves the id at -1: the next frame is then decoded at its boundary.
    m_Playback.taskId = QueueTask();
}

void CWebMVideo::FrameStep()
{
    if (!m_Playback.open)
        return;
    const CSurface* surface = m_Texture != nullptr ? m_Texture->GetSurface() : nullptr;
    const bool fresh = surface != nullptr && surface->HasDeviceTexture();
    // A pause or the end stops the steps only while the texture is intact; a lost one is rebuilt
    // even then.
    if (fresh && (m_Playback.pauseCounter != 0 || m_Playback.ended))
        return;
    // The flag holds for one step. FinishTask may set it for several streams at once, and each
    // stream's turn below reads its own.
    for (SWebMStream* stream : m_Streams)
        stream->tookAhead = false;
    if (!fresh)
    {
        // The texture was never made or was evicted: decode the frame shown again, one block before it first
        // so that the steps below bring it.
        FinishTask(true);
        for (SWebMStream* stream : m_Streams)
        {
            // For a frame that starts at 2000 this seeks to 1999, inside the frame before it. A
            // frame at 0 has none before it, so the target is held at 0.
            if (stream->currentStart == 0)
                stream->decoder.Rewind();
            stream->decoder.Seek(std::max<int64_t>(stream->currentStart - 1, 0));
            ReadRecords(*stream);
            // FinishTask may have set the flag, but the seek has moved the decoder away from those
            // blocks. Left set, it would suppress the DecodeNext that is needed below.
            stream->tookAhead = false;
        }
    }
    // Streams may change pictures at different times, so one outdated stream is enough to go on.
    const bool stale = std::any_of(m_Streams.begin(), m_Streams.end(),
                                   [this](const SWebMStream* s) { return !s->Shows(m_Playback.time); });
    if (!stale && fresh)
        return;

    const int64_t duration = m_Streams.front()->decoder.GetDuration();
    // With a duration of 5000, a looping clock at 12040 continues at 2040; the remainder also
    // covers a jump over several rounds.
    if (static_cast<int64_t>(m_Playback.time) >= duration)
    {
        // A video without a duration shows its first frame and ends, looping or not.
        if (m_Playback.looping && duration > 0)
            m_Playback.time = static_cast<uint32_t>(static_cast<int64_t>(m_Playback.time) % duration);
        else
            m_Playback.ended = true;
    }
    const int64_t time = m_Playback.time;
    for (SWebMStream* stream : m_Streams)
    {
        // The first stream to get here joins the task for all of them; for the next one FinishTask
        // returns at once. A stream the task did not decode still has its flag clear and is
        // decoded on this thread.
        if (stream->Reaches(time))
        {
            // The clock reached the following frame: the worker's, or decoded here.
            FinishTask(false);
            if (!stream->tookAhead)
                stream->decoder.DecodeNext();
        }
        else if (!stream->Shows(time))
        {
            // The clock jumped past the following frame, or back.
            FinishTask(true);
            // A clock at 5040 in a video of 5000 that does not loop seeks to 4999, so the last
            // frame stays on screen. With a duration of 0 the subtraction wraps to the largest
            // value and the clock's time is used unchanged.
            const uint64_t last = static_cast<uint64_t>(duration - 1);
            stream->decoder.Seek(static_cast<int64_t>(std::min(last, static_cast<uint64_t>(time))));
        }
    }
    // Runs after all streams have moved, so that colour and alpha are combined for the same clock
    // time.
    Present();
}

void CWebMVideo::Seek(uint32_t milliseconds)
{
    if (!m_Playback.open || static_cast<int64_t>(milliseconds) >= m_Streams.front()->decoder.GetDuration())
        return;
    m_Playback.time = milliseconds;
    // Without records each stream takes the seek branch of FrameStep. The end mark must also be
    // cleared before that call, or it would return early. While paused with an intact texture it
    // does so anyway, and the new frame appears once playback resumes.
    for (SWebMStream* stream : m_Streams)
        stream->Forget();
    m_Playback.ended = false;
    FrameStep();
}

void CWebMVideo::Draw(CRenderer& renderer, float x, float y, float width, float height, const lk::misc::Color& color)
{
    if (!m_Playback.open)
        return;
    FrameStep();
    // A negative width or height stands for the video's own, each by itself: -1 and 50 on a 320 x
    // 240 video give 320 x 50.
    const float rect[4] = {x, y, width < 0.0f ? static_cast<float>(GetWidth()) : width,
                           height < 0.0f ? static_cast<float>(GetHeight()) : height};
    renderer.DrawImageRect(m_Texture.get(), rect, -1, color);
}

void CWebMVideo::Update()
{
    if (!m_Playback.open || m_Playback.pauseCounter != 0)
        return;
    // Only the clock moves here. It may pass the duration; the next FrameStep wraps it or marks
    // the end. A negative delta is ignored, since the cast would turn it into a huge step.
    const int32_t delta = lk::core::GetTimeSystem()->m_FrameDelta;
    if (delta > 0)
        m_Playback.time += static_cast<uint32_t>(delta);
}

CWebMOpaqueVideo::CWebMOpaqueVideo() : CWebMOpaqueVideo(std::make_unique<CWebMVideoState>()) {}

// The base is initialised before m_State, so it takes its pointers while the parameter still owns
// the state. The move changes the owner and not the address, so they stay valid.
CWebMOpaqueVideo::CWebMOpaqueVideo(std::unique_ptr<CWebMVideoState> state)
    : CWebMVideo(state.get(), {&state->stream}), m_State(std::move(state))
{
    if (IsAsynchronous())
        m_State->task = std::make_unique<CDecodeTask>(m_State.get());
}

CWebMOpaqueVideo::~CWebMOpaqueVideo()
{
    // Has to happen here, while the state and the overrides of TaskBlocks and ClearTask that
    // FinishTask uses still exist.
    Unload();
}

bool CWebMOpaqueVideo::Open(const uint8_t* data, uint32_t size)
{
    const uint8_t* const blocks[1] = {data};
    const uint32_t sizes[1] = {size};
    return OpenStreams(blocks, sizes);
}

int32_t CWebMOpaqueVideo::TaskBlocks(size_t) const
{
    return m_State->task ? m_State->task->m_BlocksDecoded : 0;
}

void CWebMOpaqueVideo::ClearTask()
{
    if (m_State->task)
        m_State->task->m_BlocksDecoded = 0;
}

int32_t CWebMOpaqueVideo::QueueTask()
{
    // Checked again because the pool may have stopped since construction; with -1, FrameStep
    // decodes the frame itself.
    lk::mt::CThreadPool* pool = StartedPool();
    return pool != nullptr ? pool->Enqueue(m_State->task.get()) : -1;
}

bool CWebMOpaqueVideo::Compose()
{
    return ConvertYuvFrame(reinterpret_cast<uint8_t*>(m_State->pixels.data()), m_State->stream.decoder.GetFrame(),
                           m_State->width, m_State->height);
}

CWebMTranslucentVideo::CWebMTranslucentVideo() : CWebMTranslucentVideo(std::make_unique<CWebMTranslucentState>()) {}

CWebMTranslucentVideo::CWebMTranslucentVideo(std::unique_ptr<CWebMTranslucentState> state)
    : CWebMVideo(state.get(), {&state->colour, &state->alpha}), m_State(std::move(state))
{
    if (IsAsynchronous())
        m_State->task = std::make_unique<CDecodeTaskTranslucent>(m_State.get());
}

CWebMTranslucentVideo::~CWebMTranslucentVideo()
{
    Unload();
}

bool CWebMTranslucentVideo::OpenTranslucent(const uint8_t* colour, uint32_t colourSize, const uint8_t* alpha,
                                            uint32_t alphaSize)
{
    // Colour first, then alpha: the order in which the constructor lists the streams and
    // TaskBlocks numbers them.
    const uint8_t* const blocks[2] = {colour, alpha};
    const uint32_t sizes[2] = {colourSize, alphaSize};
    return OpenStreams(blocks, sizes);
}

int32_t CWebMTranslucentVideo::TaskBlocks(size_t stream) const
{
    if (!m_State->task)
        return 0;
    return stream == 0 ? m_State->task->m_ColourBlocksDecoded : m_State->task->m_AlphaBlocksDecoded;
}

void CWebMTranslucentVideo::ClearTask()
{
    if (!m_State->task)
        return;
    m_State->task->m_ColourBlocksDecoded = 0;
    m_State->task->m_AlphaBlocksDecoded = 0;
}

int32_t CWebMTranslucentVideo::QueueTask()
{
    // Only the stream whose next frame comes first is decoded ahead. With colour due at 40 and
    // alpha at 80, the worker takes colour alone; decoding alpha too would replace its picture 40
    // ms early.
    const int64_t colour = m_State->colour.nextStart;
    const int64_t alpha = m_State->alpha.nextStart;
    m_State->task->m_Part = colour == alpha  ? CDecodeTaskTranslucent::PART_BOTH
                            : colour < alpha ? CDecodeTaskTranslucent::PART_COLOUR
                                             : CDecodeTaskTranslucent::PART_ALPHA;
    lk::mt::CThreadPool* pool = StartedPool();
    return pool != nullptr ? pool->Enqueue(m_State->task.get()) : -1;
}

bool CWebMTranslucentVideo::Compose()
{
    return ConvertYuvFrameWithAlpha(reinterpret_cast<uint8_t*>(m_State->pixels.data()),
                                    m_State->colour.decoder.GetFrame(), m_State->alpha.decoder.GetFrame(),
                                    m_State->width, m_State->height);
}
} // namespace lk::graphics
