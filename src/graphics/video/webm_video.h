#pragma once
// WebM videos: an opaque one from one VP8 stream, a translucent one from a colour stream and a stream whose luma
// is the alpha. While the thread pool runs, the next frame of each stream is decoded ahead on a worker.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/mt/thread_pool.h"
#include "graphics/video/video.h"
#include "graphics/video/webm_decoder.h"

namespace lk::graphics
{
class CTexture;

// One stream: its decoder and the frames around the clock (start -1 when unknown), in milliseconds.
struct SWebMStream
{
    CWebMDecoder decoder;
    int64_t nextStart = -1;
    int64_t nextDuration = 0;
    int64_t currentStart = -1;
    int64_t currentDuration = 0;
    // The pending task decoded this stream ahead and its blocks were taken over in this frame step.
    bool tookAhead = false;

    bool Shows(int64_t t) const { return currentStart <= t && t < currentStart + currentDuration; }
    bool Reaches(int64_t t) const { return nextStart <= t && t < nextStart + nextDuration; }
    void Forget();
};

// What the playback of both kinds of video keeps.
struct SWebMPlayback
{
    bool looping = false;
    bool ended = false;
    // Paused while not 0.
    int32_t pauseCounter = 0;
    uint32_t time = 0;
    // The converted current frame, width x height.
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    bool open = false;
    bool asynchronous = false;
    int32_t taskId = -1;
};

class CWebMVideoState;
class CWebMTranslucentState;

class CDecodeTask : public lk::mt::CThreadPool::CTask
{
public:
    explicit CDecodeTask(CWebMVideoState* state) : m_State(state) {}
    // Decodes up to the next frame that lasts; never queued again.
    [[nodiscard]] bool Run(lk::mt::CThreadPool::WorkerState* worker) override;

    int32_t m_BlocksDecoded = 0;

private:
    CWebMVideoState* m_State;
};

class CDecodeTaskTranslucent : public lk::mt::CThreadPool::CTask
{
public:
    enum Part : int32_t
    {
        PART_BOTH = 0,
        PART_COLOUR = 1,
        PART_ALPHA = 2,
    };

    explicit CDecodeTaskTranslucent(CWebMTranslucentState* state) : m_State(state) {}
    [[nodiscard]] bool Run(lk::mt::CThreadPool::WorkerState* worker) override;

    int32_t m_ColourBlocksDecoded = 0;
    int32_t m_AlphaBlocksDecoded = 0;
    int32_t m_Part = PART_BOTH;

private:
    CWebMTranslucentState* m_State;
};

class CWebMVideoState : public SWebMPlayback
{
public:
    SWebMStream stream;
    std::unique_ptr<CDecodeTask> task;
};

class CWebMTranslucentState : public SWebMPlayback
{
public:
    SWebMStream colour;
    SWebMStream alpha;
    std::unique_ptr<CDecodeTaskTranslucent> task;
};

// The playback both videos share, over their streams (the first gives the duration and the size).
class CWebMVideo : public CVideo
{
public:
    ~CWebMVideo() override;

    void Unload() override;
    void Pause() override { ++m_Playback.pauseCounter; }
    void Resume() override { --m_Playback.pauseCounter; }
    void Seek(uint32_t milliseconds) override;
    void Draw(CRenderer& renderer, float x, float y, float width, float height, const lk::misc::Color& color) override;
    void Update() override;
    uint32_t GetTime() const override { return m_Playback.time; }
    uint32_t GetDuration() const override;
    int32_t GetWidth() const override { return m_Playback.width; }
    int32_t GetHeight() const override { return m_Playback.height; }
    void SetLooping(bool looping) override { m_Playback.looping = looping; }

    bool IsOpen() const { return m_Playback.open; }
    bool IsEnded() const { return m_Playback.ended; }
    bool IsAsynchronous() const { return m_Playback.asynchronous; }
    int32_t GetPauseCounter() const { return m_Playback.pauseCounter; }
    // The frame texture (null before the first open); its surface holds the picture last uploaded.
    CTexture* GetTexture() const { return m_Texture.get(); }
    // The converted current frame.
    const std::vector<uint32_t>& GetPixels() const { return m_Playback.pixels; }

protected:
    CWebMVideo(SWebMPlayback* playback, std::vector<SWebMStream*> streams);

    // Opens one stream per data block; the streams must agree in size and duration.
    [[nodiscard]] bool OpenStreams(const uint8_t* const* data, const uint32_t* sizes);
    // The decode task's blocks of stream i, cleared for the next run.
    virtual int32_t TaskBlocks(size_t stream) const = 0;
    virtual void ClearTask() = 0;
    // Queues the task (after ClearTask): its id, or -1 (full queue, no running pool).
    virtual int32_t QueueTask() = 0;
    virtual bool HasTask() const = 0;
    // The streams' current pictures into the pixel buffer; false (buffer unchanged) without a picture.
    virtual bool Compose() = 0;

private:
    void FrameStep();
    // Converts, uploads, reads the frame records and queues the next decode.
    void Present();
    void ReadRecords(SWebMStream& stream) const;
    // Waits for a pending task (cancelled first when its work is not wanted) and moves the cursors over the
    // blocks it decoded, so that each cursor agrees with its codec again.
    void FinishTask(bool cancel);
    void MakeSurface();

    SWebMPlayback& m_Playback;
    std::vector<SWebMStream*> m_Streams;
    std::unique_ptr<CTexture> m_Texture;
};

class CWebMOpaqueVideo : public CWebMVideo
{
public:
    CWebMOpaqueVideo();
    ~CWebMOpaqueVideo() override;

    [[nodiscard]] bool Open(const uint8_t* data, uint32_t size) override;

protected:
    int32_t TaskBlocks(size_t stream) const override;
    void ClearTask() override;
    int32_t QueueTask() override;
    bool HasTask() const override { return m_State->task != nullptr; }
    bool Compose() override;

private:
    explicit CWebMOpaqueVideo(std::unique_ptr<CWebMVideoState> state);

    std::unique_ptr<CWebMVideoState> m_State;
};

class CWebMTranslucentVideo : public CWebMVideo
{
public:
    CWebMTranslucentVideo();
    ~CWebMTranslucentVideo() override;

    [[nodiscard]] bool OpenTranslucent(const uint8_t* colour, uint32_t colourSize, const uint8_t* alpha,
                                       uint32_t alphaSize) override;

protected:
    int32_t TaskBlocks(size_t stream) const override;
    void ClearTask() override;
    int32_t QueueTask() override;
    bool HasTask() const override { return m_State->task != nullptr; }
    bool Compose() override;

private:
    explicit CWebMTranslucentVideo(std::unique_ptr<CWebMTranslucentState> state);

    std::unique_ptr<CWebMTranslucentState> m_State;
};
} // namespace lk::graphics
