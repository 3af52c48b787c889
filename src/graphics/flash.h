#pragma once
// Flash movies hosted through the platform's movie player, each frame drawn into 32-bit pixels of the movie's
// size, with an optional sound asset started, paused and stopped together with the movie. Without a player
// (always, on this platform) opening fails and every other operation does nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "platform/movie/movie_player.h"

namespace lk::graphics
{
// The sounds a movie plays, registered by the application (graphics does not reach the audio system itself).
class IMovieSound
{
public:
    virtual ~IMovieSound() = default;
    // Starts the sound asset with its default settings: a handle, or -1.
    virtual int32_t PlaySound(const char* name) = 0;
    virtual void SetPaused(int32_t handle, bool paused) = 0;
    virtual void StopSound(int32_t handle) = 0;
    // Volume 0..100.
    virtual void SetVolume(int32_t handle, float volume) = 0;
    virtual float GetVolume(int32_t handle) = 0;
};

// The player's events: script commands, progress and ready-state changes are accepted and change nothing.
class CFlashSink : public lk::plat::IMoviePlayerEvents
{
public:
    static constexpr uint32_t kMemberNotFound = 0x80020003;
    uint32_t Invoke(int32_t id, const std::string& first, const std::string& second) override;
};

class CFlash
{
public:
    enum State : int32_t
    {
        STATE_PAUSED = 0,
        STATE_PLAYING = 1,
        STATE_STOPPED = 2,
    };

    CFlash(const std::u16string& moviePath, int32_t width, int32_t height, const char* soundName);
    virtual ~CFlash();
    CFlash(const CFlash&) = delete;
    CFlash& operator=(const CFlash&) = delete;

    // The path is relative to the working folder and must stay inside it. False without a player, for an empty
    // or refused path, or when the player cannot load the movie (the previous frame and size then stay).
    [[nodiscard]] bool Open(const std::u16string& moviePath, int32_t width, int32_t height, const char* soundName);
    void Play();
    // Pauses nest: as many resumes as pauses bring the movie back.
    void Pause();
    void Resume();
    void Stop();
    int32_t GetState() const { return m_State; }
    // Per frame: a movie that reached its end stops (and so does its sound).
    void Update();
    // The movie's frame as 32-bit pixels of its size (empty before a successful open), first drawn again by the
    // player when asked.
    const std::vector<uint8_t>& GetFramePixels(bool redraw);
    void GetSize(int32_t* width, int32_t* height) const;
    void SetMuted(bool muted);
    void ApplyVolume();
    void SetVariable(const std::string& name, const std::string& value);
    std::string GetVariable(const std::string& name);
    int32_t GetTotalFrames();
    int32_t GetCurrentFrame();
    // 0 "Low", 1 "Medium", 2 "High".
    void SetQuality(int32_t quality);

    // Pauses (or resumes) every live movie and tells its script through the variable "pause_count".
    static void PauseAll(bool pause);
    // The sound system movies use; null: movies are silent.
    static void SetSound(IMovieSound* sound);

private:
    CFlashSink m_Sink;
    std::unique_ptr<lk::plat::IMoviePlayer> m_Flash;
    int32_t m_State = STATE_STOPPED;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_PauseCount = 0;
    std::vector<uint8_t> m_FramePixels;
    lk::String<char, 88> m_SoundName;
    int32_t m_SoundHandle = -1;
    float m_Volume = 100.0f;
    bool m_Muted = false;
};
} // namespace lk::graphics
