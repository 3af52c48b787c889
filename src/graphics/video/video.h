#pragma once
// A playable video: its own millisecond clock, advanced by the application's update, and a frame texture that
// shows the picture belonging to the clock whenever the video is drawn.
#include <cstdint>
#include <memory>

#include "core/misc/color.h"
#include "core/misc/fixed_string.h"

namespace lk::graphics
{
class CRenderer;

class CVideo
{
public:
    CVideo() = default;
    virtual ~CVideo() = default;
    CVideo(const CVideo&) = delete;
    CVideo& operator=(const CVideo&) = delete;

    // The data is not copied: it must outlive the video. The base opens nothing.
    [[nodiscard]] virtual bool OpenTranslucent(const uint8_t* colour, uint32_t colourSize, const uint8_t* alpha,
                                               uint32_t alphaSize);
    [[nodiscard]] virtual bool Open(const uint8_t* data, uint32_t size);
    // Stops decoding and gives the texture back.
    virtual void Unload() = 0;
    // Pauses nest; a resume without a pause drives the counter below 0, and the clock then stays stopped until
    // as many pauses bring it back.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Ignored at or beyond the duration.
    virtual void Seek(uint32_t milliseconds) = 0;
    // A negative width or height means the video's own.
    virtual void Draw(CRenderer& renderer, float x, float y, float width, float height,
                      const lk::misc::Color& color) = 0;
    virtual void DrawSized(CRenderer& renderer, float x, float y, float width, float height);
    virtual void DrawAt(CRenderer& renderer, float x, float y);
    // Advances the clock by the frame's time.
    virtual void Update() = 0;
    virtual uint32_t GetTime() const = 0;
    virtual uint32_t GetDuration() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetLooping(bool looping) = 0;
};

// A translucent video when alpha data is given, an opaque one otherwise, opened from the memory blocks (which
// must outlive it). ok false after a failure, logged: null for an unsupported format, else the unopened video.
std::unique_ptr<CVideo> CreateVideo(const lk::String<char, 88>& fileName, const uint8_t* data, uint32_t size,
                                    const uint8_t* alpha, uint32_t alphaSize, bool* ok);
} // namespace lk::graphics
