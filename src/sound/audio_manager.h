#pragma once
// The audio manager: the one object through which everything plays sound. A sound is started by its "Sound"
// asset's name and then addressed by an unsigned handle (0 names no sound; handles count from 1 and are never
// reused in a run). Volumes are percent (0 to 100), fade times and delays milliseconds of the audio clock, play
// positions seconds; -2 for pan, volume, priority or repeat count keeps the asset's default. The level of an
// instance is its volume, moved by the ducking of the priorities above its own, scaled by its group's volume and
// the master volume. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/misc/fixed_string.h"
#include "sound/sound_impl.h"
#include "sound/sound_source.h"

namespace lk::core
{
class CTimeLine;
}

namespace lk::sound
{
class CSoundType;

class CBaseAudioManager
{
public:
    using Name = lk::String<char, 88>;

    // The pool stays the caller's; without one every start fails.
    explicit CBaseAudioManager(IVoicePool* pool = nullptr);
    virtual ~CBaseAudioManager();
    CBaseAudioManager(const CBaseAudioManager&) = delete;
    CBaseAudioManager& operator=(const CBaseAudioManager&) = delete;

    // Unknown handles and assets: setters give false, getters 0.
    virtual bool IsAvailable() const;
    virtual uint32_t GetSoundCount() const;
    virtual void SetMasterVolume(float volume);
    virtual float GetMasterVolume() const;
    virtual void AddGroup(const Name& group);
    // A paused or fading instance counts.
    virtual bool IsPlaying(uint32_t handle) const;
    // Loads a known asset that is not loaded yet.
    virtual bool HasSoundAsset(const Name& name);
    virtual bool StartSound(uint32_t handle, float pan, float volume, int32_t priority, int32_t repeatCount,
                            int32_t reserved);
    virtual uint32_t PlaySoundInGroup(const Name& name, const Name& group, float pan, float volume, int32_t priority,
                                      int32_t repeatCount, int32_t reserved);
    // The new instance's handle; 0 for an empty or unknown name, an asset at its limits, or no voice to play on.
    virtual uint32_t PlaySound(const Name& name, float pan, float volume, int32_t priority, int32_t repeatCount,
                               int32_t reserved);
    // Pauses nest.
    virtual bool SetPaused(uint32_t handle, bool pause);
    // Once for each instance of the group not yet in that state: no nesting.
    virtual void SetGroupPaused(const Name& group, bool pause);
    virtual void SetAllPaused(bool pause);
    virtual bool IsPaused(uint32_t handle) const;
    virtual bool StopAsset(const Name& name, float fade);
    // Fades the volume to 0 over the fade time and removes the instance after it; false when unknown or stopped.
    virtual bool StopSound(uint32_t handle, float fade);
    virtual void StopAll(float fade);
    // Stops after the fade time without lowering the volume.
    virtual void StopGroup(const Name& group, float fade);
    virtual bool ChangeVolume(uint32_t handle, float delta, float fade, float delay);
    virtual bool ChangeAssetVolume(const Name& name, float delta, float fade, float delay);
    virtual bool SetVolume(uint32_t handle, float volume, float fade, float delay);
    virtual bool SetAssetVolume(const Name& name, float volume, float fade, float delay);
    virtual float GetVolume(uint32_t handle) const;
    virtual float GetAssetVolumeByName(const Name& name);
    // The default volume of the instance's asset (to restore a muted instance).
    virtual float GetAssetVolume(uint32_t handle) const;
    virtual void SetGroupVolume(const Name& group, float volume);
    // 100 for a group never given a volume.
    virtual float GetGroupVolume(const Name& group) const;
    virtual bool SetPriority(uint32_t handle, int32_t priority);
    virtual bool SetAssetPriority(const Name& name, int32_t priority);
    virtual int32_t GetPriority(uint32_t handle) const;
    virtual int32_t GetAssetPriority(const Name& name);
    virtual bool SetRepeatCount(uint32_t handle, int32_t count);
    virtual bool SetAssetRepeatCount(const Name& name, int32_t count);
    virtual int32_t GetRepeatCount(uint32_t handle) const;
    virtual int32_t GetAssetRepeatCount(const Name& name);
    virtual bool SetPan(uint32_t handle, float pan, float fade, float delay);
    virtual bool SetAssetPan(const Name& name, float pan, float fade, float delay);
    virtual float GetPan(uint32_t handle) const;
    virtual float GetAssetPan(const Name& name);
    // The output has no pitch: the value is ignored.
    virtual bool SetPitch(uint32_t handle, float value);
    virtual bool SetAssetPitch(const Name& name, float value);
    virtual float GetPitch(uint32_t handle) const;
    virtual float GetAssetPitch(const Name& name);
    // Percent added to the volume of every lower priority while an instance of this priority plays.
    virtual void SetPriorityDucking(int32_t priority, float ducking);
    virtual bool SetAssetConcurrentDelay(const Name& name, float ms);
    // Milliseconds of the instance's asset.
    virtual double GetDuration(uint32_t handle) const;
    // Milliseconds; -1 until an instance of the asset has started.
    virtual double GetAssetDuration(const Name& name);
    // Seconds, within the asset's duration for a looping instance.
    virtual double GetPlayPosition(uint32_t handle) const;
    virtual bool SetPlayPosition(uint32_t handle, float seconds);
    virtual float GetDuckingFor(int32_t priority) const;
    // Per frame: removes the stopped instances and steps the others.
    virtual void Update();
    virtual lk::core::CTimeLine* GetClock() const;
    // The name under which the sounds factory holds the type; null when none.
    virtual const Name* FindAssetName(const CSoundType* type) const;
    // Stops and removes every instance at once (all resources are being released).
    virtual void StopAllSounds();
    // Stops and removes every instance of the type at once (its asset is being released).
    virtual void StopSoundsOfType(const CSoundType* type);
    virtual void OnPriorityStarted(int32_t priority);
    virtual void OnPriorityStopped(int32_t priority);
    // Re-applies the gain of every instance below the priority.
    virtual void ApplyDucking(int32_t priority);
    virtual uint32_t NewHandle();

    // For the instances.
    IVoicePool* GetVoicePool() const { return m_Pool; }
    // The instance's level, 0 to 100.
    int32_t GetEffectiveLevel(const CSoundImpl& sound) const;

protected:
    void SetPool(IVoicePool* pool) { m_Pool = pool; }
    void SetAvailable(bool available) { m_Available = available; }
    CSoundImpl* FindSound(uint32_t handle) const;
    // The asset's type from the sounds factory (loaded on demand); null when unknown.
    static CSoundType* FindType(const Name& name);
    const std::map<uint32_t, std::unique_ptr<CSoundImpl>>& GetSounds() const { return m_Sounds; }

private:
    struct SDucking
    {
        int32_t count = 0;
        float ducking = 0.0f;
    };
    template <class F> void ForEachInstance(F f);
    template <class F> bool OnSound(uint32_t handle, F f) const;
    template <class F> static bool OnType(const Name& name, F f);
    template <class T, class F> T FromSound(uint32_t handle, T none, F f) const;
    template <class T, class F> static T FromType(const Name& name, T none, F f);
    void ApplyGainToAll();
    // Removes the instance (its priority leaves the ducking count); returns the next entry.
    std::map<uint32_t, std::unique_ptr<CSoundImpl>>::iterator
    Remove(std::map<uint32_t, std::unique_ptr<CSoundImpl>>::iterator it);
    uint32_t Play(const Name& name, const Name* group, float pan, float volume, int32_t priority, int32_t repeatCount,
                  int32_t reserved);

    bool m_Available = false;
    float m_MasterVolume = 100.0f;
    lk::core::CTimeLine* m_Clock = nullptr;
    std::map<uint32_t, std::unique_ptr<CSoundImpl>> m_Sounds;
    std::map<int32_t, SDucking> m_Ducking;
    std::map<Name, float> m_Groups;
    uint32_t m_HandleCounter = 0;
    IVoicePool* m_Pool = nullptr;
};

class CAudioManager : public CBaseAudioManager
{
public:
    // Opens the OpenAL output with its voice pool; without a device every start fails. While another manager
    // holds the output (one about to replace the other) the new one leaves it alone and plays nothing.
    CAudioManager();
    // Tests: no output is opened; the given pool (or none) plays the sounds.
    explicit CAudioManager(IVoicePool* pool);
    ~CAudioManager() override;
    // The base step and, with a debug level above 2, the statistics dump.
    void Update() override;

private:
    // Every 5000 ms: "sound_stat_A", "B", ... "Z", "AA", ... in the log's folder, one line per asset with
    // instances: its name right-aligned in 20 characters and the count.
    void DumpStatistics();

    bool m_OwnsOutput = false;
    bool m_StatsStarted = false;
    uint32_t m_StatsTime = 0;
    uint32_t m_StatsCount = 0;
};

// Created on first use (which opens the output), or the one installed.
CAudioManager* GetAudioManager();
// Replaces the audio manager (tests install their own); the previous one is destroyed.
void InstallAudioManager(std::unique_ptr<CAudioManager> manager);
void DestroyAudioManager();
bool HasAudioManager();
// The statistics file name of the given dump (0 is "sound_stat_A").
std::string MakeStatisticsName(uint32_t index);
} // namespace lk::sound
