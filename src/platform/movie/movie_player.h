#pragma once
// What the engine's movie host needs of a movie player (on Windows, the Flash control). No player exists on this
// platform: CreateMoviePlayer answers null, and the host then behaves as a machine without the control.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lk::plat
{
// The player's events; the result is the host's answer code.
class IMoviePlayerEvents
{
public:
    // Dispatch ids of the events a player sends.
    static constexpr int32_t kCommand = 150; // a command of the movie's script: (command, arguments)
    static constexpr int32_t kProgress = 1958;
    static constexpr int32_t kReadyStateChange = -609;

    virtual ~IMoviePlayerEvents() = default;
    virtual uint32_t Invoke(int32_t id, const std::string& first, const std::string& second) = 0;
};

class IMoviePlayer
{
public:
    virtual ~IMoviePlayer() = default;
    // Drawn without a background of its own ("Transparent"), scaled with the given mode (2: exact fit).
    virtual void SetWindowMode(const char* mode) = 0;
    virtual void SetScaleMode(int32_t mode) = 0;
    // False when the movie cannot be loaded.
    [[nodiscard]] virtual bool LoadMovie(const std::string& pathUtf8) = 0;
    virtual void Play() = 0;
    virtual void StopPlay() = 0;
    virtual void GotoFrame(int32_t frame) = 0;
    // False once the movie reached its end.
    virtual bool IsPlaying() = 0;
    virtual int32_t GetTotalFrames() = 0;
    virtual int32_t GetCurrentFrame() = 0;
    virtual void SetQuality(const char* quality) = 0;
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
    virtual std::string GetVariable(const std::string& name) = 0;
    // The area the movie is drawn into, from (0, 0).
    virtual void SetRects(int32_t width, int32_t height) = 0;
    // The current frame into 32-bit pixels (bytes blue, green, red, alpha), rows pitch bytes apart.
    virtual void Draw(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch) = 0;
};

using MoviePlayerBackend = std::function<std::unique_ptr<IMoviePlayer>(IMoviePlayerEvents* events)>;

// A player that reports to events, or null when the machine has none (logged once).
std::unique_ptr<IMoviePlayer> CreateMoviePlayer(IMoviePlayerEvents* events);
// Replaces the backend (tests give a fake player); an empty one restores "none".
void SetMoviePlayerBackend(MoviePlayerBackend backend);
} // namespace lk::plat
