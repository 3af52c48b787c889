#pragma once
// An audio manager that keeps the engine's behaviour and writes every call into a log, in order, for tests of
// what clips, widgets and windows ask of it. It plays on a pool of silent voices that play until they are stopped;
// a name that no loaded or loadable asset has becomes a sound asset of its own at its first start, so callers can
// play any name.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/system/engine_constants.h"
#include "sound/audio_manager.h"
#include "sound/silent_voice.h"
#include "sound/sound_asset_desc.h"
#include "sound/sounds_factory.h"

namespace lk::test
{
class CRecordingAudioManager : public lk::sound::CAudioManager
{
public:
    CRecordingAudioManager() : CAudioManager(&m_Pool)
    {
        m_Pool.m_Durations = &m_Durations;
        if (!lk::res::CSoundsFactory::GetInstance())
        {
            lk::res::CSoundsFactory::CreateInstance();
            m_OwnsFactory = true;
        }
    }
    ~CRecordingAudioManager() override
    {
        // The instances go before the types they were made from.
        StopAllSounds();
        if (m_OwnsFactory)
            lk::res::CSoundsFactory::DestroyInstance();
    }

    // "play <asset> -> <handle>", "stop <handle> <fade>", "stop_asset <asset> <fade>", "pause <handle>",
    // "resume <handle>", "pause_all", "resume_all", "seek <handle> <seconds>", "volume <handle> <volume>",
    // "group_volume <group> <volume>".
    std::vector<std::string> m_Calls;
    // Durations of the tests' sounds, in milliseconds; the voices report them.
    std::vector<std::pair<std::string, int32_t>> m_Durations;

    uint32_t PlaySound(const lk::String<char, 88>& name, float pan, float volume, int32_t priority, int32_t repeatCount,
                       int32_t reserved) override
    {
        MakeKnown(name);
        const uint32_t handle = CAudioManager::PlaySound(name, pan, volume, priority, repeatCount, reserved);
        m_Calls.push_back("play " + std::string(name.c_str()) + " -> " + std::to_string(handle));
        return handle;
    }
    bool StopSound(uint32_t handle, float fade) override
    {
        m_Calls.push_back("stop " + std::to_string(handle) + " " + Number(fade));
        return CAudioManager::StopSound(handle, fade);
    }
    bool StopAsset(const lk::String<char, 88>& name, float fade) override
    {
        m_Calls.push_back("stop_asset " + std::string(name.c_str()) + " " + Number(fade));
        return CAudioManager::StopAsset(name, fade);
    }
    bool SetPaused(uint32_t handle, bool pause) override
    {
        m_Calls.push_back((pause ? "pause " : "resume ") + std::to_string(handle));
        return CAudioManager::SetPaused(handle, pause);
    }
    void SetAllPaused(bool pause) override
    {
        m_Calls.push_back(pause ? "pause_all" : "resume_all");
        CAudioManager::SetAllPaused(pause);
    }
    bool SetPlayPosition(uint32_t handle, float seconds) override
    {
        m_Calls.push_back("seek " + std::to_string(handle) + " " + Number(seconds));
        return CAudioManager::SetPlayPosition(handle, seconds);
    }
    bool SetVolume(uint32_t handle, float volume, float fade, float delay) override
    {
        m_Calls.push_back("volume " + std::to_string(handle) + " " + Number(volume));
        return CAudioManager::SetVolume(handle, volume, fade, delay);
    }
    void SetGroupVolume(const lk::String<char, 88>& group, float volume) override
    {
        // The engine sets a new group again once it has added it: one call, one line.
        if (!m_InGroupVolume)
            m_Calls.push_back("group_volume " + std::string(group.c_str()) + " " + Number(volume));
        const bool outer = !m_InGroupVolume;
        m_InGroupVolume = true;
        CAudioManager::SetGroupVolume(group, volume);
        if (outer)
            m_InGroupVolume = false;
    }
    int32_t GetAssetRepeatCount(const lk::String<char, 88>& name) override
    {
        MakeKnown(name);
        return CAudioManager::GetAssetRepeatCount(name);
    }
    // A test's duration is known before the first start.
    double GetAssetDuration(const lk::String<char, 88>& name) override
    {
        MakeKnown(name);
        for (const auto& [asset, ms] : m_Durations)
            if (asset == name.c_str())
                return ms;
        return CAudioManager::GetAssetDuration(name);
    }

    // Installs a fresh recorder as the process's audio manager.
    static CRecordingAudioManager* Install()
    {
        // The previous one goes first, with a sounds factory it may have made.
        lk::sound::DestroyAudioManager();
        auto manager = std::make_unique<CRecordingAudioManager>();
        CRecordingAudioManager* raw = manager.get();
        lk::sound::InstallAudioManager(std::move(manager));
        return raw;
    }

private:
    // Voices made as needed; the data of a test's sound is its name.
    class CSilentPool : public lk::sound::IVoicePool
    {
    public:
        lk::sound::ISoundSource* Acquire(const uint8_t* data, size_t size) override
        {
            const std::string name(reinterpret_cast<const char*>(data), size);
            m_Voices.push_back(std::make_unique<CSilentVoice>());
            for (const auto& [asset, ms] : *m_Durations)
                if (asset == name)
                    m_Voices.back()->m_Seconds = ms / 1000.0;
            return m_Voices.back().get();
        }
        void Release(lk::sound::ISoundSource* voice) override { static_cast<CSilentVoice*>(voice)->Stop(); }
        int32_t CountActive() override { return 0; }

        std::vector<std::unique_ptr<CSilentVoice>> m_Voices;
        const std::vector<std::pair<std::string, int32_t>>* m_Durations = nullptr;
    };

    // A name no asset has becomes a sound of its own.
    void MakeKnown(const lk::String<char, 88>& name)
    {
        if (!name.empty() && !HasSoundAsset(name))
            AddSound(name);
    }
    void AddSound(const lk::String<char, 88>& name)
    {
        auto data = std::make_unique<lk::res::AssetData>();
        data->count = 1;
        if (!lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(name.size())))
            return;
        std::memcpy(const_cast<uint8_t*>(data->files[0].data), name.c_str(), name.size());
        auto* desc = new lk::res::CSoundAssetDesc(lk::core::kAssetTypeSound, name, "en");
        static_cast<void>(lk::res::CSoundsFactory::GetInstance()->OnNewResource(desc, std::move(data)));
    }
    static std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }

    CSilentPool m_Pool;
    bool m_OwnsFactory = false;
    bool m_InGroupVolume = false;
};
} // namespace lk::test
