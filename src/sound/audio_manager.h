#pragma once
// The audio manager: plays sounds by asset name and refers to each playing instance by a handle (0 for none).
// Clips, widgets and windows start, stop, pause, seek and query their sounds through it. Until the sounds factory
// joins, a sound asset is a "File" asset holding Ogg/Vorbis data, played on a voice of the pool at full default
// volume; a repeat count of -1 loops it. A manager made without a pool (tests) keeps its instances as records
// that play on until they are stopped.
#include <cstdint>
#include <map>
#include <memory>

#include "core/misc/fixed_string.h"
#include "sound/sound_source.h"

namespace lk::sound
{
class CSoundType;

class CBaseAudioManager
{
public:
    // The pool stays the caller's; null keeps instances as records.
    explicit CBaseAudioManager(IVoicePool* pool = nullptr) : m_Pool(pool) {}
    virtual ~CBaseAudioManager();
    CBaseAudioManager(const CBaseAudioManager&) = delete;
    CBaseAudioManager& operator=(const CBaseAudioManager&) = delete;

    // Pauses or resumes every playing sound; pauses nest, and a resume without a pause does nothing.
    virtual void SetAllPaused(bool pause);
    virtual void StopAllSounds();
    virtual void StopSoundsOfType(CSoundType* type);

    // Starts a new instance of a sound asset and returns its handle, 0 when none was started (an empty name, and
    // with a pool: no such asset, no free voice or no decodable sound).
    // -2 for pan, volume, priority or repeat count keeps the asset's own setting; the last value is passed as -2.
    virtual uint32_t PlaySound(const lk::String<char, 88>& name, int32_t pan, int32_t volume, int32_t priority,
                               int32_t repeatCount, int32_t last);
    // Stops the sound over the fade time (seconds); false when the handle is unknown or the sound is already
    // stopping.
    virtual bool StopSound(uint32_t handle, float fadeSeconds = 0.0f);
    // Stops every playing instance of the asset over the fade time.
    virtual void StopAsset(const lk::String<char, 88>& name, float fadeSeconds);
    // Pauses (true) or resumes (false) one sound; pauses nest. False when the handle is unknown.
    virtual bool SetPaused(uint32_t handle, bool pause);
    // True while the sound has at least one pause level.
    virtual bool IsPaused(uint32_t handle) const;
    // Volumes are 0 to 100; the fade and the delay are seconds.
    virtual bool SetVolume(uint32_t handle, int32_t volume, float fadeSeconds, float delaySeconds);
    // 0 when the handle is unknown.
    virtual int32_t GetVolume(uint32_t handle) const;
    // The default volume of the sound's asset; 0 when the handle is unknown.
    virtual int32_t GetAssetVolume(uint32_t handle) const;
    // -1 for endless.
    virtual int32_t GetAssetRepeatCount(const lk::String<char, 88>& name) const;
    // Milliseconds, -1 when unknown.
    virtual int32_t GetAssetDuration(const lk::String<char, 88>& name) const;
    virtual int32_t GetDuration(uint32_t handle) const;
    // Seeks the sound (seconds).
    virtual bool SetPlayPosition(uint32_t handle, float seconds);
    // True while the sound exists in the manager.
    virtual bool IsPlaying(uint32_t handle) const;

    int32_t GetPauseCount() const { return m_PauseCount; }

protected:
    struct SoundInstance
    {
        lk::String<char, 88> m_Asset;
        int32_t m_Volume = 100;
        int32_t m_Pauses = 0;
        float m_Position = 0.0f;
        bool m_Stopping = false;
        // Time system milliseconds at which a fading stop ends.
        int32_t m_StopAt = 0;
        // The voice playing the instance; null for a record.
        ISoundSource* m_Voice = nullptr;
    };
    const SoundInstance* FindSound(uint32_t handle) const;
    SoundInstance* FindSound(uint32_t handle);
    // Drops the sounds whose fading stop has ended and those whose voice has played to its end.
    void DropStoppedSounds();
    void SetPool(IVoicePool* pool) { m_Pool = pool; }

private:
    // Erases the instance and gives its voice back.
    std::map<uint32_t, SoundInstance>::iterator RemoveSound(std::map<uint32_t, SoundInstance>::iterator it);
    ISoundSource* StartVoice(const lk::String<char, 88>& name, int32_t volume, int32_t repeatCount);

    IVoicePool* m_Pool = nullptr;
    int32_t m_PauseCount = 0;
    uint32_t m_NextHandle = 1;
    std::map<uint32_t, SoundInstance> m_Sounds;
};

class CAudioManager : public CBaseAudioManager
{
public:
    // Opens the OpenAL output with its voice pool; without a device every start fails.
    CAudioManager();
    // Tests: no output is opened, the given pool (or none) plays the sounds.
    explicit CAudioManager(IVoicePool* pool);
    ~CAudioManager() override;
    bool IsAvailable() const { return m_Available; }
    // Per active frame: drops finished sounds and advances the others.
    virtual void Update();

private:
    bool m_Available = false;
    bool m_OwnsOutput = false;
};

// Created on first use, or the one the application installs.
CAudioManager* GetAudioManager();
// Replaces the audio manager (tests install recording ones); the previous one is destroyed.
void InstallAudioManager(std::unique_ptr<CAudioManager> manager);
void DestroyAudioManager();
bool HasAudioManager();
} // namespace lk::sound
