// The OpenAL output and its voice pool on OpenAL Soft's null driver (ALSOFT_DRIVERS=null), and on a loopback
// device where the mixed samples matter.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <thread>

#include "sound/device_change_notifier.h"
#include "sound/openal/al_device_watch.h"
#include "sound/openal/al_output.h"
#include "sound/sound_fixtures.h"

using lk::sound::CAlSource;
using lk::sound::CAlSourcePool;
using lk::sound::ISoundSource;

namespace
{
// The tones are made at this rate and the loopback device mixes at it, so a frame of the file is a
// frame of the mix and the tests can compare frame counts directly.
constexpr int kRate = 22050;

// Reports whatever the test asks it to, on the test's thread.
class CFakeDeviceWatch : public lk::sound::IDeviceWatch
{
public:
    // Keeps only a pointer, so Report works just between Start and Stop; the notifier stays with
    // the caller.
    void Start(lk::sound::DeviceChangeNotifier& notifier) override { m_Notifier = &notifier; }
    void Stop() override { m_Notifier = nullptr; }
    void Report(const char16_t* id)
    {
        ASSERT_NE(m_Notifier, nullptr);
        // One switch of the default output arrives as three reports, one per role with the same
        // id, and the notifier has to make a single change out of them.
        for (int32_t role : {lk::sound::kRoleConsole, lk::sound::kRoleMultimedia, lk::sound::kRoleCommunications})
            m_Notifier->OnDefaultDeviceChanged(lk::sound::kFlowRender, role, id);
    }

private:
    lk::sound::DeviceChangeNotifier* m_Notifier = nullptr;
};

// A device that mixes only when the test asks, at the fixtures' rate, in stereo 16-bit.
class CLoopbackProvider : public lk::sound::IAudioDeviceProvider
{
public:
    ALCdevice* OpenDevice() override { return alcLoopbackOpenDeviceSOFT(nullptr); }
    const ALCint* GetContextAttributes() override { return m_Attributes; }

private:
    // Three key and value pairs and the closing 0 make the seven entries. The format must stay
    // stereo 16-bit, because Render hands over an int16_t buffer with two samples per frame.
    const ALCint m_Attributes[7] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, kRate, 0};
};

// A device that cannot be opened.
class CNoDeviceProvider : public lk::sound::IAudioDeviceProvider
{
public:
    // With no device to open, OpenAudioDevice reports false, while the pool still has to exist, as
    // Open checks.
    ALCdevice* OpenDevice() override { return nullptr; }
    const ALCint* GetContextAttributes() override { return nullptr; }
};

// Each test calls Open itself, so it can choose its device; SetUp only puts the fake watch in
// place beforehand, so that opening starts this one.
class AlPoolTest : public ::testing::Test
{
protected:
    void SetUp() override { lk::sound::SetDeviceWatch(&m_Watch); }
    void TearDown() override
    {
        // Closing comes first: the streaming thread has to be gone before the watch is taken away
        // and the fixture's sound data is destroyed.
        lk::sound::CloseAudioDevice(true);
        lk::sound::SetAudioDeviceProvider(nullptr);
        lk::sound::SetDeviceWatch(nullptr);
    }
    void Open(lk::sound::IAudioDeviceProvider* provider = nullptr)
    {
        lk::sound::SetAudioDeviceProvider(provider);
        // The result is kept rather than asserted, since the test without a device expects false
        // here.
        m_Opened = lk::sound::OpenAudioDevice(true);
        m_Pool = lk::sound::GetAlSourcePool();
        ASSERT_NE(m_Pool, nullptr);
    }
    // The voice goes on reading the file's bytes after this returns, so pass data that came from
    // Keep, not a temporary.
    CAlSource* Play(const std::vector<uint8_t>& file, bool looping = false)
    {
        ISoundSource* voice = m_Pool->Acquire(file.data(), file.size());
        // An ASSERT would not compile in a function that returns a value, hence the EXPECT
        // followed by a null return that callers check.
        EXPECT_NE(voice, nullptr);
        if (!voice)
            return nullptr;
        voice->SetLooping(looping);
        voice->Start();
        // The pool hands out the plain interface; the tests need the OpenAL side as well, such as
        // the source name and the queued buffers.
        return static_cast<CAlSource*>(voice);
    }
    // Mixes frames on the loopback device, refilling the voices between small steps as the thread would.
    std::vector<int16_t> Render(size_t frames)
    {
        // Two interleaved samples per frame, so frame n starts at index 2n.
        std::vector<int16_t> out(frames * 2);
        for (size_t done = 0; done < frames;)
        {
            // The last step is cut to what remains: 22364 frames are 43 steps of 512 and one of
            // 348.
            const size_t step = std::min<size_t>(512, frames - done);
            alcRenderSamplesSOFT(lk::sound::GetAudioDevice(), &out[done * 2], static_cast<ALCsizei>(step));
            done += step;
            // Refilling here, after each step, keeps the result independent of when the streaming
            // thread happens to wake; rendering runs faster than real time and would otherwise
            // outpace it.
            m_Pool->RefillAll();
        }
        return out;
    }

    // Sound data the voices read: kept by the fixture, so that it outlives the streaming thread, which plays on
    // until TearDown closes the device (after the test body's own objects are gone).
    const std::vector<uint8_t>& Keep(std::vector<uint8_t> data) { return m_Files.emplace_back(std::move(data)); }

    lk::test::LogCapture m_Log;
    CFakeDeviceWatch m_Watch;
    CAlSourcePool* m_Pool = nullptr;
    bool m_Opened = false;
    // A list, because adding to it leaves earlier elements where they are, so the references Keep
    // has returned stay valid.
    std::list<std::vector<uint8_t>> m_Files;
};

// The frame after the last audible one; OpenAL Soft dithers its 16-bit output, so the quietest steps don't count.
size_t LastSound(const std::vector<int16_t>& mix)
{
    size_t last = 0;
    // Either channel counts: index 2001 is the right sample of frame 1000 and gives 1001. A silent
    // mix gives 0.
    for (size_t i = 0; i < mix.size(); ++i)
        if (std::abs(mix[i]) > 8)
            last = i / 2 + 1;
    return last;
}
} // namespace

TEST_F(AlPoolTest, TheSixtyFifthStartFailsUntilAVoiceIsFree)
{
    Open();
    ASSERT_TRUE(m_Opened);
    const std::vector<uint8_t>& file = Keep(lk::test::Ogg(lk::test::Tone(0.5, 2, kRate), 2));
    std::vector<ISoundSource*> voices;
    // Looping, so that no half-second voice reaches its end while the others are still being
    // started.
    for (int i = 0; i < CAlSourcePool::kVoiceCount; ++i)
        voices.push_back(Play(file, true));
    EXPECT_EQ(m_Pool->CountActive(), 64);
    EXPECT_EQ(m_Pool->Acquire(file.data(), file.size()), nullptr);
    EXPECT_NE(m_Log.Text().find("Total number of concurrently playing sounds exceeded allowed maximum (64)."),
              std::string::npos);
    for (ISoundSource* voice : voices)
        EXPECT_FALSE(voice->IsStopped()) << "no playing voice is taken away";

    // With all 64 taken, this slot is the only free one, so the next Acquire must return the same
    // pointer.
    m_Pool->Release(voices[17]);
    EXPECT_EQ(m_Pool->CountActive(), 63);
    EXPECT_EQ(m_Pool->Acquire(file.data(), file.size()), voices[17]) << "the freed voice is the first free one";

    // It starts like an Ogg page and is zeros after that, so the signature alone must not be
    // enough to get a voice.
    const uint8_t garbage[64] = {'O', 'g', 'g', 'S'};
    m_Pool->Release(voices[3]);
    EXPECT_EQ(m_Pool->Acquire(garbage, sizeof(garbage)), nullptr) << "undecodable data";
    EXPECT_EQ(m_Pool->CountActive(), 63) << "the voice that tried it stays free";
}

TEST_F(AlPoolTest, AnOutputWithoutADeviceRunsSilent)
{
    CNoDeviceProvider none;
    Open(&none);
    EXPECT_FALSE(m_Opened);
    EXPECT_NE(m_Log.Text().find("Cannot initialize audio subsystem."), std::string::npos);
    // The data is good, so the null below comes from the missing device and not from decoding.
    const std::vector<uint8_t>& file = Keep(lk::test::Ogg(lk::test::Tone(0.2, 1, kRate), 1));
    EXPECT_EQ(m_Pool->Acquire(file.data(), file.size()), nullptr);
}

TEST_F(AlPoolTest, ANonLoopingVoiceEndsOnlyAfterItsLastBufferPlayed)
{
    CLoopbackProvider loopback;
    Open(&loopback);
    ASSERT_TRUE(m_Opened);
    // Longer than four chunks, so that the refills carry it to its end.
    const size_t frames = static_cast<size_t>(1.2 * kRate);
    const std::vector<uint8_t>& file = Keep(lk::test::Ogg(lk::test::Tone(1.2, 2, kRate), 2));
    CAlSource* voice = Play(file);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->CountQueuedBuffers(), 4);
    // Of the 26460 frames, 4096 are left unplayed here. The next 8192 cover them and then run 4096
    // frames past the end, where only silence may follow.
    std::vector<int16_t> mix = Render(frames - 4096);
    voice->Update();
    EXPECT_FALSE(voice->IsStopped()) << "buffers are still queued";
    std::vector<int16_t> rest = Render(8192);
    mix.insert(mix.end(), rest.begin(), rest.end());
    voice->Update();
    EXPECT_TRUE(voice->IsStopped());
    const size_t last = LastSound(mix);
    // Together the two bounds put the end of the sound between frames 26396 and 27484: nothing cut
    // off, and nothing repeated after it.
    EXPECT_GE(last, frames - 64) << "every buffer was played";
    EXPECT_LE(last, frames + 1024);
}

TEST_F(AlPoolTest, ALoopingVoicePlaysOnWithoutAGap)
{
    CLoopbackProvider loopback;
    Open(&loopback);
    const std::vector<uint8_t>& file = Keep(lk::test::Ogg(lk::test::Tone(0.3, 2, kRate, 200.0), 2));
    CAlSource* voice = Play(file, true);
    ASSERT_NE(voice, nullptr);
    // 1.6 seconds of a 0.3 second tone cross the seam five times.
    const std::vector<int16_t> mix = Render(static_cast<size_t>(1.6 * kRate));
    voice->Update();
    EXPECT_FALSE(voice->IsStopped());
    size_t first = 0;
    while (first < mix.size() && std::abs(mix[first]) <= 8)
        ++first;
    // Steps back to the left sample of its frame, 7 becoming 6, so that i and i + 1 below are the
    // two channels of one frame.
    first -= first % 2;
    size_t silentRun = 0;
    size_t longest = 0;
    for (size_t i = first; i < mix.size(); i += 2)
    {
        // Counts frames in which both channels are quiet; one loud sample starts the run again.
        // Short runs are normal where the wave passes through zero.
        silentRun = std::abs(mix[i]) <= 8 && std::abs(mix[i + 1]) <= 8 ? silentRun + 1 : 0;
        longest = std::max(longest, silentRun);
    }
    EXPECT_LT(longest, 16u) << "a gap at a loop's seam";
    // 1.2 is four times the tone's length, so a position that wrapped at each loop could not reach
    // it.
    EXPECT_GT(voice->GetPosition(), 1.2) << "the position counts the loops";
}

TEST_F(AlPoolTest, ShortAndEmptySounds)
{
    CLoopbackProvider loopback;
    Open(&loopback);
    const std::vector<uint8_t>& shortFile = Keep(lk::test::Ogg(lk::test::Tone(0.05, 2, kRate), 2));
    CAlSource* voice = Play(shortFile);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->CountQueuedBuffers(), 1) << "under one chunk: one buffer";
    const std::vector<int16_t> mix = Render(4096);
    voice->Update();
    EXPECT_TRUE(voice->IsStopped());
    // 0.05 seconds are 1102.5 frames, well inside the 4096 rendered, so the mix contains the
    // sound's real end.
    EXPECT_NEAR(static_cast<double>(LastSound(mix)), 0.05 * kRate, 64.0);

    // Headers and no sample at all.
    const std::vector<uint8_t>& empty = Keep(lk::test::Ogg({}, 2));
    // Unlike the undecodable data in the first test, a valid file without samples does get a
    // voice; it is Start that leaves it stopped, with no Update needed.
    ISoundSource* silent = m_Pool->Acquire(empty.data(), empty.size());
    ASSERT_NE(silent, nullptr);
    silent->Start();
    EXPECT_TRUE(silent->IsStopped()) << "nothing to queue";
}

TEST_F(AlPoolTest, AVoiceStarvedByAStalledThreadPlaysOnOnceRefilled)
{
    CLoopbackProvider loopback;
    Open(&loopback);
    const std::vector<uint8_t>& file = Keep(lk::test::Ogg(lk::test::Tone(2.0, 2, kRate), 2));
    CAlSource* voice = Play(file);
    ASSERT_NE(voice, nullptr);
    // Starts as the opposite of what is expected first, so a query that wrote nothing could not
    // pass.
    ALint state = AL_PLAYING;
    {
        // The streaming thread waits for the pool lock while the four queued chunks run out.
        lk::sound::CPoolLockGuard stall(m_Pool->GetLock());
        // About 0.45 seconds rendered in one go, without Render's refills, which is more than the
        // queued chunks hold.
        std::vector<int16_t> dry(2 * 10000);
        alcRenderSamplesSOFT(lk::sound::GetAudioDevice(), dry.data(), 10000);
        alGetSourcei(voice->GetSourceName(), AL_SOURCE_STATE, &state);
        EXPECT_EQ(state, AL_STOPPED) << "ran dry";
    }
    // The guard's block has ended by now, so the lock is free again for refilling.
    m_Pool->RefillAll();
    alGetSourcei(voice->GetSourceName(), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING) << "started again once buffers were queued";
    voice->Update();
    EXPECT_FALSE(voice->IsStopped());
    const std::vector<int16_t> mix = Render(4096);
    // The tone has 44100 frames and some 14000 have been rendered by now, so sound must reach
    // almost to the end of this mix.
    EXPECT_GT(LastSound(mix), 4000u) << "it plays on";
}

TEST_F(AlPoolTest, ADeviceChangeContinuesWherePlaybackWouldBe)
{
    Open();
    const std::vector<uint8_t>& file = Keep(lk::test::Ogg(lk::test::Tone(3.0, 2, kRate), 2));
    CAlSource* voice = Play(file);
    CAlSource* paused = Play(file);
    ASSERT_TRUE(voice && paused);
    voice->SetGain(0.25f);
    paused->Seek(1.0);
    paused->Pause();
    // Lets the voice move well away from zero, so that a restart from the beginning would miss the
    // 0.1 second tolerance below.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The clock and the position are read back to back, so that elapsed measures from the same
    // moment as position.
    const auto before = std::chrono::steady_clock::now();
    const double position = voice->GetPosition();

    m_Watch.Report(u"headphones");
    // Leaves time for the change to be carried out; the position must include this wait, as if
    // playback had never stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_EQ(voice->GetState(), CAlSource::kPlaying);
    EXPECT_NEAR(voice->GetPosition(), position + elapsed, 0.1);
    EXPECT_EQ(paused->GetState(), CAlSource::kPaused) << "a paused voice stays paused";
    EXPECT_NEAR(paused->GetPosition(), 1.0, 0.1);

    // The rebuilt source keeps the gain and the direct channels.
    ALfloat gain = 0.0f;
    // The name is asked for again after the change, since the rebuilt source need not have the old
    // one.
    alGetSourcef(voice->GetSourceName(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    ALint direct = AL_FALSE;
    alGetSourcei(voice->GetSourceName(), AL_DIRECT_CHANNELS_SOFT, &direct);
    EXPECT_EQ(direct, AL_TRUE);
}

TEST_F(AlPoolTest, ClosingWaitsForTheStreamingThread)
{
    const std::vector<uint8_t>& file = Keep(lk::test::Ogg(lk::test::Tone(0.5, 2, kRate), 2));
    for (int round = 0; round < 3; ++round)
    {
        // Closing leaves no pool behind, so every round has to open again and fetch the new
        // pointer.
        Open();
        for (int i = 0; i < 8; ++i)
            Play(file, true);
        // Gives the thread time to be at work on the looping voices when the close comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Under AddressSanitizer a thread still refilling freed voices fails the test.
        lk::sound::CloseAudioDevice(true);
        EXPECT_EQ(lk::sound::GetAlSourcePool(), nullptr);
        EXPECT_EQ(lk::sound::GetAudioDevice(), nullptr);
    }
}

TEST(DeviceChangeNotifier, CallsBackOncePerRealChangeOfTheRenderDevice)
{
    // Static, because the callback's lambda captures nothing and could not reach an ordinary
    // local.
    static int calls = 0;
    lk::sound::DeviceChangeNotifier notifier;
    notifier.SetCallback([] { ++calls; });
    using lk::sound::kFlowCapture;
    using lk::sound::kFlowRender;
    struct Step
    {
        int32_t flow;
        int32_t role;
        const char16_t* id;
        // The running total after the step, not the calls made by that step.
        int expectedCalls;
    };
    // Covers repeats under other roles, a capture device, which is ignored, and the loss of the
    // device: null counts as a change, and the empty id after it means the same and adds nothing.
    const Step steps[] = {
        {kFlowRender, lk::sound::kRoleConsole, u"speakers", 1}, // the first report always counts
        {kFlowRender, lk::sound::kRoleMultimedia, u"speakers", 1},
        {kFlowRender, lk::sound::kRoleCommunications, u"speakers", 1},
        {kFlowCapture, lk::sound::kRoleConsole, u"microphone", 1},
        {kFlowRender, lk::sound::kRoleConsole, u"headphones", 2},
        {kFlowRender, lk::sound::kRoleMultimedia, u"headphones", 2},
        {kFlowRender, lk::sound::kRoleConsole, nullptr, 3},
        {kFlowRender, lk::sound::kRoleConsole, u"", 3},
        {kFlowRender, lk::sound::kRoleConsole, u"speakers", 4},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(notifier.OnDefaultDeviceChanged(step.flow, step.role, step.id), 0);
        EXPECT_EQ(calls, step.expectedCalls);
    }
    // The last step left "speakers" as the known device, so without this the same id would be
    // dropped as a repeat and the total would stay at 4.
    notifier.ForgetDevice();
    notifier.OnDefaultDeviceChanged(kFlowRender, lk::sound::kRoleConsole, u"speakers");
    EXPECT_EQ(calls, 5) << "a lost device is reported again under the same id";
    // Without a callback even a real change, here to "hdmi", must pass quietly.
    notifier.SetCallback(nullptr);
    notifier.OnDefaultDeviceChanged(kFlowRender, lk::sound::kRoleConsole, u"hdmi");
    EXPECT_EQ(calls, 5);
}

TEST_F(AlPoolTest, ThePollingWatchStaysQuietWhileTheOutputStaysTheSame)
{
    Open();
    ASSERT_TRUE(m_Opened);
    EXPECT_TRUE(lk::sound::IsAudioDeviceConnected());
    static int calls = 0;
    // A static's initializer runs once per process, so the count is set back for a repeated run.
    calls = 0;
    lk::sound::DeviceChangeNotifier notifier;
    notifier.SetCallback([] { ++calls; });
    lk::sound::CPollingDeviceWatch watch(5);
    watch.Start(notifier);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Stopped before the count is read and before the notifier goes out of scope.
    watch.Stop();
    EXPECT_EQ(calls, 0) << "the device opened at the start is no change";
    // Shows that the silence above was not just a lack of any device name to compare.
    EXPECT_FALSE(lk::sound::CPollingDeviceWatch::GetDefaultDeviceName().empty());
}
