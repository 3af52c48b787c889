#pragma once
// The audio manager over a voice pool of the tests' own, with "Sound" assets in a live collection of the test's
// working folder and a time system moved by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "res/res_fixture.h"
#include "sound/audio_manager.h"
#include "sound/sound_groups.h"
#include "sound/sounds_factory.h"

namespace lk::test
{
// A voice that plays until the test ends it (m_Stopped) and reports what it was asked.
class CFakeVoice : public lk::sound::ISoundSource
{
public:
    void Start() override
    {
        ++m_Starts;
        m_Stopped = m_Data.rfind("silent", 0) == 0;
        m_Paused = false;
    }
    void Pause() override { m_Paused = true; }
    void Resume() override { m_Paused = false; }
    void Stop() override { m_Stopped = true; }
    void Update() override { ++m_Updates; }
    void SetGain(float gain) override { m_Gain = gain; }
    bool IsStopped() const override { return m_Stopped; }
    void SetLooping(bool looping) override { m_Looping = looping; }
    double GetPosition() override { return m_Position; }
    void Seek(double seconds) override { m_Position = seconds; }
    double GetDuration() override { return 1.25; }

    std::string m_Data;
    int m_Starts = 0;
    int m_Updates = 0;
    float m_Gain = -1.0f;
    double m_Position = 0.0;
    bool m_Looping = false;
    bool m_Stopped = true;
    bool m_Paused = false;
    bool m_Busy = false;
};

// A fixed number of voices; data beginning "silent" starts a voice with nothing to play.
class CFakePool : public lk::sound::IVoicePool
{
public:
    explicit CFakePool(size_t count = 8) : m_Voices(count) {}
    lk::sound::ISoundSource* Acquire(const uint8_t* data, size_t size) override
    {
        for (CFakeVoice& voice : m_Voices)
            if (!voice.m_Busy)
            {
                voice = CFakeVoice();
                voice.m_Busy = true;
                voice.m_Data.assign(reinterpret_cast<const char*>(data), size);
                return &voice;
            }
        return nullptr;
    }
    void Release(lk::sound::ISoundSource* voice) override
    {
        static_cast<CFakeVoice*>(voice)->m_Busy = false;
        ++m_Releases;
    }
    int32_t CountActive() override
    {
        int32_t count = 0;
        for (const CFakeVoice& voice : m_Voices)
            count += voice.m_Busy ? 1 : 0;
        return count;
    }
    // The busy voice of a sound, by the data it plays (the test's sounds hold their names).
    CFakeVoice* Find(const std::string& data)
    {
        for (CFakeVoice& voice : m_Voices)
            if (voice.m_Busy && voice.m_Data == data)
                return &voice;
        return nullptr;
    }

    std::vector<CFakeVoice> m_Voices;
    int m_Releases = 0;
};

class AudioTest : public ResTest
{
protected:
    void SetUp() override
    {
        lk::core::ResetTimeSystem(std::make_unique<CHandClock>(&m_Now));
        // The first tick takes the time system's start offset; the tests' steps are exact after it.
        lk::core::GetTimeSystem()->Tick();
        ResTest::SetUp();
        lk::sound::ResetCustomSoundGroups();
    }
    void TearDown() override
    {
        lk::sound::DestroyAudioManager();
        lk::res::CSoundsFactory::DestroyInstance();
        ResTest::TearDown();
        lk::sound::ResetCustomSoundGroups();
        lk::core::ResetTimeSystem();
    }

    // One "Sound" asset per entry: its id and the attributes of its profile; its data is its id (or "silent").
    struct SoundAsset
    {
        std::string id;
        std::string attributes;
        std::string data = {};
    };
    void WriteSounds(const std::vector<SoundAsset>& sounds)
    {
        std::string collection = "<collection id=\"sound\">";
        for (const SoundAsset& sound : sounds)
        {
            collection += "<res id=\"" + sound.id + "\"/>";
            Write("assets/sound.col/" + sound.id + ".xml",
                  Xml("<Sound id=\"" + sound.id + "\"><profile id=\"en\" file=\"" + sound.id + ".ogg\" " +
                      sound.attributes + "/></Sound>"));
            Write("assets/sound.col/" + sound.id + ".ogg", sound.data.empty() ? sound.id : sound.data);
        }
        Write("assets/sound.col/collection.xml", Xml(collection + "</collection>"));
    }
    // The resource manager, the sounds factory and the audio manager on the fake pool.
    void Start()
    {
        StartManager("en");
        lk::res::CSoundsFactory::CreateInstance();
        lk::sound::InstallAudioManager(std::make_unique<lk::sound::CAudioManager>(&m_Pool));
        m_Audio = lk::sound::GetAudioManager();
    }
    void Advance(double ms)
    {
        m_Now += ms;
        lk::core::GetTimeSystem()->Tick();
    }
    // Advances and updates the manager once.
    void Frame(double ms)
    {
        Advance(ms);
        m_Audio->Update();
    }
    CFakeVoice& Voice(const std::string& data)
    {
        CFakeVoice* voice = m_Pool.Find(data);
        EXPECT_NE(voice, nullptr) << data;
        static CFakeVoice none;
        return voice ? *voice : none;
    }
    uint32_t Play(const char* name) { return m_Audio->PlaySound(name, -2, -2, -2, -2, -2); }

    double m_Now = 1000.0;
    CFakePool m_Pool;
    lk::sound::CAudioManager* m_Audio = nullptr;
};
} // namespace lk::test
