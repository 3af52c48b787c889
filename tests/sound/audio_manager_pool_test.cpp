// The audio manager over a voice pool of the test's own: "File" assets start voices, and the instances follow
// them (gain, looping, pauses, end, release).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/files_factory.h"
#include "res/res_fixture.h"
#include "sound/audio_manager.h"

namespace
{
// Stands in for an output voice and logs starts, pauses, resumes and seeks in the order they come,
// so that a test can compare the whole history and catch a call made twice. Gain, looping and stop
// changes are kept as state and are not logged.
class CFakeVoice : public lk::sound::ISoundSource
{
public:
    void Start() override
    {
        m_Calls.push_back("start");
        // A silent voice is already stopped when Start returns, which is how the manager can tell
        // that there was nothing to play. Other voices run until Stop is called or a test sets
        // m_Stopped.
        m_Stopped = m_Silent;
    }
    void Pause() override { m_Calls.push_back("pause"); }
    void Resume() override { m_Calls.push_back("resume"); }
    void Stop() override { m_Stopped = true; }
    void Update() override {}
    void SetGain(float gain) override { m_Gain = gain; }
    bool IsStopped() const override { return m_Stopped; }
    void SetLooping(bool looping) override { m_Looping = looping; }
    double GetPosition() override { return 0.0; }
    void Seek(double seconds) override { m_Calls.push_back("seek " + std::to_string(seconds)); }
    // In seconds, while the manager reports milliseconds: 1.25 becomes 1250.
    double GetDuration() override { return 1.25; }

    std::vector<std::string> m_Calls;
    // Below the range of real gains, so a voice whose gain was never set cannot pass for a muted
    // one.
    float m_Gain = -1.0f;
    bool m_Looping = false;
    bool m_Stopped = true;
    bool m_Silent = false;
    bool m_Busy = false;
    std::string m_Data;
};

// Two voices; data beginning "silent" starts a voice that has nothing to play.
class CFakePool : public lk::sound::IVoicePool
{
public:
    // Hands out the first free voice in array order. The tests rely on this when they look into
    // m_Voices[0] and m_Voices[1] directly.
    lk::sound::ISoundSource* Acquire(const uint8_t* data, size_t size) override
    {
        for (CFakeVoice& voice : m_Voices)
            if (!voice.m_Busy)
            {
                // Clears what an earlier sound left behind, the call log included, while the
                // voice's address stays the same.
                voice = CFakeVoice();
                voice.m_Busy = true;
                voice.m_Data.assign(reinterpret_cast<const char*>(data), size);
                // Searching backwards from position 0 can only match at the beginning: "silent
                // data" counts, "tick data" does not.
                voice.m_Silent = voice.m_Data.rfind("silent", 0) == 0;
                return &voice;
            }
        return nullptr;
    }
    void Release(lk::sound::ISoundSource* voice) override
    {
        // Only the busy mark goes. The log and the data stay readable until the voice is acquired
        // again.
        static_cast<CFakeVoice*>(voice)->m_Busy = false;
        ++m_Releases;
    }
    int32_t CountActive() override { return (m_Voices[0].m_Busy ? 1 : 0) + (m_Voices[1].m_Busy ? 1 : 0); }

    CFakeVoice m_Voices[2];
    int m_Releases = 0;
};

class AudioManagerPoolTest : public lk::test::ResTest
{
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        Write("assets/sound.col/collection.xml",
              lk::test::Xml(R"(<collection id="sound"><res id="tick"/><res id="hush"/></collection>)"));
        Write("assets/sound.col/tick.xml",
              lk::test::Xml(R"(<File id="tick"><profile id="en" file="tick.ogg"/></File>)"));
        Write("assets/sound.col/tick.ogg", "tick data");
        Write("assets/sound.col/hush.xml",
              lk::test::Xml(R"(<File id="hush"><profile id="en" file="hush.ogg"/></File>)"));
        Write("assets/sound.col/hush.ogg", "silent data");
        StartManager("en");
        lk::res::CFilesFactory::CreateInstance();
        // The manager works on a pointer to the fixture's own pool, so TearDown destroys the
        // manager while m_Pool still exists.
        lk::sound::InstallAudioManager(std::make_unique<lk::sound::CAudioManager>(&m_Pool));
        m_Audio = lk::sound::GetAudioManager();
    }
    void TearDown() override
    {
        lk::sound::DestroyAudioManager();
        lk::res::CFilesFactory::DestroyInstance();
        ResTest::TearDown();
    }

    CFakePool m_Pool;
    lk::sound::CAudioManager* m_Audio = nullptr;
};
} // namespace

TEST_F(AudioManagerPoolTest, AFileAssetPlaysOnAVoiceUntilItEnds)
{
    // Volume 40 and repeat count -1 are given. The arguments of -2 leave their settings to the
    // defaults.
    const uint32_t music = m_Audio->PlaySound("tick", -2, 40, -2, -1, -2);
    ASSERT_NE(music, 0u);
    CFakeVoice& voice = m_Pool.m_Voices[0];
    EXPECT_EQ(voice.m_Data, "tick data") << "the asset's bytes";
    EXPECT_FLOAT_EQ(voice.m_Gain, 0.4f);
    EXPECT_TRUE(voice.m_Looping) << "a repeat count of -1 loops";
    EXPECT_EQ(voice.m_Calls, std::vector<std::string>{"start"});
    EXPECT_EQ(m_Audio->GetDuration(music), 1250);

    // With no length and no delay the new volume reaches the voice inside the call, without an
    // Update.
    EXPECT_TRUE(m_Audio->SetVolume(music, 70, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(voice.m_Gain, 0.7f);
    // Pauses nest: the voice pauses at the first and resumes at the last.
    m_Audio->SetAllPaused(true);
    // The pause depth goes 1, 2, 1, 0 over these four calls. Only the steps from 0 to 1 and from 1
    // to 0 may reach the voice, hence one "pause" and one "resume" in the log.
    EXPECT_TRUE(m_Audio->SetPaused(music, true));
    EXPECT_TRUE(m_Audio->SetPaused(music, false));
    m_Audio->SetAllPaused(false);
    EXPECT_EQ(voice.m_Calls, (std::vector<std::string>{"start", "pause", "resume"}));

    const uint32_t once = m_Audio->PlaySound("tick", -2, -2, -2, -2, -2);
    ASSERT_NE(once, 0u);
    EXPECT_FALSE(m_Pool.m_Voices[1].m_Looping);
    EXPECT_EQ(m_Audio->PlaySound("tick", -2, -2, -2, -2, -2), 0u) << "no free voice";
    m_Pool.m_Voices[1].m_Stopped = true; // played to its end
    // The end of a voice is noticed in Update, which gives the voice back and drops the instance.
    m_Audio->Update();
    EXPECT_FALSE(m_Audio->IsPlaying(once));
    EXPECT_EQ(m_Pool.m_Releases, 1);
    EXPECT_TRUE(m_Audio->IsPlaying(music));

    // A stop without a fade gives the voice back at once, before any Update.
    EXPECT_TRUE(m_Audio->StopSound(music, 0.0f));
    EXPECT_EQ(m_Pool.m_Releases, 2);
    EXPECT_EQ(m_Pool.CountActive(), 0);
}

TEST_F(AudioManagerPoolTest, StartsThatCannotPlayReturnNoHandle)
{
    EXPECT_EQ(m_Audio->PlaySound("nothing", -2, -2, -2, -2, -2), 0u);
    EXPECT_EQ(m_Audio->PlaySound("hush", -2, -2, -2, -2, -2), 0u) << "nothing to play";
    EXPECT_EQ(m_Pool.CountActive(), 0) << "the voice went back";
    const std::string log = LogText();
    EXPECT_NE(log.find("sound asset \"nothing\" not found"), std::string::npos) << log;
    EXPECT_NE(log.find("sound \"hush\" has nothing to play"), std::string::npos) << log;

    // Started while everything is paused: it waits for the resume.
    m_Audio->SetAllPaused(true);
    const uint32_t handle = m_Audio->PlaySound("tick", -2, -2, -2, -2, -2);
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(m_Audio->IsPaused(handle));
    m_Audio->SetAllPaused(false);
    // Voice 0 is free again after "hush". The voice is started first and paused straight after, so
    // the resume has something to continue.
    EXPECT_EQ(m_Pool.m_Voices[0].m_Calls, (std::vector<std::string>{"start", "pause", "resume"}));
}
