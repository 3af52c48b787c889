#pragma once
// An audio manager that keeps the engine's behaviour and writes every call into a log, in order, for tests of
// what clips, widgets and windows ask of it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sound/audio_manager.h"

namespace lk::test
{
class CRecordingAudioManager : public lk::sound::CAudioManager
{
public:
    // No output and no pool: sounds are records.
    CRecordingAudioManager() : CAudioManager(nullptr) {}

    // "play <asset> -> <handle>", "stop <handle> <fade>", "stop_asset <asset> <fade>", "pause <handle>",
    // "resume <handle>", "seek <handle> <seconds>", "volume <handle> <volume>".
    std::vector<std::string> m_Calls;

    uint32_t PlaySound(const lk::String<char, 88>& name, int32_t pan, int32_t volume, int32_t priority,
                       int32_t repeatCount, int32_t last) override
    {
        const uint32_t handle = CAudioManager::PlaySound(name, pan, volume, priority, repeatCount, last);
        m_Calls.push_back("play " + std::string(name.c_str()) + " -> " + std::to_string(handle));
        return handle;
    }
    bool StopSound(uint32_t handle, float fadeSeconds) override
    {
        m_Calls.push_back("stop " + std::to_string(handle) + " " + Number(fadeSeconds));
        return CAudioManager::StopSound(handle, fadeSeconds);
    }
    void StopAsset(const lk::String<char, 88>& name, float fadeSeconds) override
    {
        m_Calls.push_back("stop_asset " + std::string(name.c_str()) + " " + Number(fadeSeconds));
        CAudioManager::StopAsset(name, fadeSeconds);
    }
    bool SetPaused(uint32_t handle, bool pause) override
    {
        m_Calls.push_back((pause ? "pause " : "resume ") + std::to_string(handle));
        return CAudioManager::SetPaused(handle, pause);
    }
    bool SetPlayPosition(uint32_t handle, float seconds) override
    {
        m_Calls.push_back("seek " + std::to_string(handle) + " " + Number(seconds));
        return CAudioManager::SetPlayPosition(handle, seconds);
    }
    bool SetVolume(uint32_t handle, int32_t volume, float fadeSeconds, float delaySeconds) override
    {
        m_Calls.push_back("volume " + std::to_string(handle) + " " + std::to_string(volume));
        return CAudioManager::SetVolume(handle, volume, fadeSeconds, delaySeconds);
    }
    // Durations the tests give to their sound assets, in milliseconds.
    std::vector<std::pair<std::string, int32_t>> m_Durations;
    int32_t GetAssetDuration(const lk::String<char, 88>& name) const override
    {
        for (const auto& [asset, ms] : m_Durations)
            if (asset == name.c_str())
                return ms;
        return -1;
    }

    // Installs a fresh recorder as the process's audio manager.
    static CRecordingAudioManager* Install()
    {
        auto manager = std::make_unique<CRecordingAudioManager>();
        CRecordingAudioManager* raw = manager.get();
        lk::sound::InstallAudioManager(std::move(manager));
        return raw;
    }

private:
    static std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }
};
} // namespace lk::test
