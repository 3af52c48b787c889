// The audio manager's per-frame update with a full pool: 64 playing instances, each with two volume fades running
// over the whole run, on a pool of voices that only take what they are told (no decoding), the time system moved
// by 16.7 ms per frame. Prints the main thread's CPU microseconds per Update beside the frame's 16.7 ms, in one
// run. Goal: under 1% of the frame.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_data.h"
#include "core/system/engine_constants.h"
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "sound/audio_manager.h"
#include "sound/silent_voice.h"
#include "sound/sound_asset_desc.h"
#include "sound/sounds_factory.h"

namespace
{
constexpr int kInstances = 64;
constexpr int kFrames = 3000;
constexpr double kFrameMs = 1000.0 / 60.0;

class CClock : public lk::core::ITimeSource
{
public:
    double GetMs() override { return m_Now; }
    double m_Now = 0.0;
};

class CPool : public lk::sound::IVoicePool
{
public:
    lk::sound::ISoundSource* Acquire(const uint8_t*, size_t) override
    {
        for (lk::test::CSilentVoice& voice : m_Voices)
            if (!voice.m_Busy)
            {
                voice.m_Busy = true;
                return &voice;
            }
        return nullptr;
    }
    void Release(lk::sound::ISoundSource* voice) override
    {
        static_cast<lk::test::CSilentVoice*>(voice)->m_Busy = false;
    }
    int32_t CountActive() override { return 0; }

    lk::test::CSilentVoice m_Voices[kInstances];
};

void AddSound(const std::string& name)
{
    auto data = std::make_unique<lk::res::AssetData>();
    data->count = 1;
    if (!lk::fs::AllocateFileData(data->files[0], 16))
        return;
    std::memset(const_cast<uint8_t*>(data->files[0].data), 0, 16);
    auto* desc = new lk::res::CSoundAssetDesc(lk::core::kAssetTypeSound, lk::String<char, 88>(name), "en");
    static_cast<void>(lk::res::CSoundsFactory::GetInstance()->OnNewResource(desc, std::move(data)));
}
} // namespace

int main()
{
    auto source = std::make_unique<CClock>();
    CClock* clock = source.get();
    lk::core::ResetTimeSystem(std::move(source));
    lk::core::GetTimeSystem()->Tick();
    lk::res::CSoundsFactory::CreateInstance();
    CPool pool;
    lk::sound::InstallAudioManager(std::make_unique<lk::sound::CAudioManager>(&pool));
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();

    // Instances of a few assets spread over the groups and priorities, the way a scene plays them.
    const char* groups[4] = {"sound", "music", "voice", "other"};
    std::vector<uint32_t> handles;
    for (int i = 0; i < kInstances; ++i)
    {
        const std::string name = "sound_" + std::to_string(i % 16);
        AddSound(name);
        const uint32_t handle = audio->PlaySoundInGroup(name.c_str(), groups[i % 4], -2, 50, i % 3, -1, -2);
        if (handle == 0)
        {
            std::printf("audio manager: instance %d did not start\n", i);
            return 1;
        }
        // Two fades that outlast the run.
        audio->ChangeVolume(handle, 40.0f, 200000.0f, 0.0f);
        audio->ChangeVolume(handle, -30.0f, 150000.0f, 500.0f);
        handles.push_back(handle);
    }
    audio->SetPriorityDucking(2, -20.0f);
    audio->SetGroupVolume("music", 80.0f);

    double us = 0.0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        clock->m_Now += kFrameMs;
        lk::core::GetTimeSystem()->Tick();
        const double before = lk::bench::ThreadCpuUs();
        audio->Update();
        us += lk::bench::ThreadCpuUs() - before;
    }
    const double perUpdate = us / kFrames;
    const double share = perUpdate / (kFrameMs * 1000.0) * 100.0;
    std::printf("audio manager: %d instances, 2 fades each, %d frames: %.2f us per Update = %.3f%% of a %.1f ms frame "
                "(goal: under 1%%) %s\n",
                kInstances, kFrames, perUpdate, share, kFrameMs, share < 1.0 ? "met" : "MISSED");
    if (audio->GetSoundCount() != kInstances || audio->GetVolume(handles[0]) == 50.0f)
    {
        std::printf("audio manager: the instances did not play and fade as set\n");
        return 1;
    }
    lk::sound::DestroyAudioManager();
    lk::res::CSoundsFactory::DestroyInstance();
    return 0;
}
