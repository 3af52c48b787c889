// The audio manager and its instances on a fake voice pool: fades, repeats, concurrency limits, pauses, ducking,
// handles, stops and the statistics files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/system/game_description.h"
#include "sound/audio_fixture.h"
#include "sound/sound_type.h"

using lk::test::AudioTest;

namespace
{
// Provides one asset for each behaviour under test, so that a limit or a default of one sound
// cannot disturb the test of another.
class AudioManagerTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // Empty attributes leave "tick" at volume 100, in the group "other" and without limits
        // that these tests would meet. The data of "hush" begins with "silent", so its voice is
        // stopped as soon as it starts.
        WriteSounds({{"tick", ""},
                     {"loop", "repeat_count=\"-1\""},
                     {"pair", "max_concurrent_sound_play=\"2\""},
                     {"spaced", "concurrent_sound_play_delay=\"500\""},
                     {"tune", "type=\"music\" volume=\"80\""},
                     {"hush", "", "silent data"}});
        Start();
    }
};
} // namespace

TEST_F(AudioManagerTest, FadesSpreadTheirChangeOverTheirTime)
{
    struct Case
    {
        const char* name;
        std::function<void(lk::sound::CAudioManager&, uint32_t)> act;
        // Milliseconds to advance before each update, and the volume after it.
        std::vector<std::pair<double, float>> steps;
    };
    // Each case starts at volume 50, and its steps add up from there. The delayed fade stays at 50
    // for 300 ms, then loses 40 over 200 ms: 30 halfway, 10 at the end. The late step goes from 50
    // to 0 in 400 ms, so 100 ms give 37.5 and the 5000 ms after them must end at 0, not below.
    const Case cases[] = {
        {"two overlapping +20 fades give +40 in a second",
         [](lk::sound::CAudioManager& a, uint32_t h) {
             // The two fades add up to 40 per 1000 ms: 60 after 250 ms, 70 after 500 and 90 after
             // 1000. The last step checks that nothing is added once they are over.
             a.ChangeVolume(h, 20.0f, 1000.0f, 0.0f);
             a.ChangeVolume(h, 20.0f, 1000.0f, 0.0f);
         },
         {{250.0, 60.0f}, {250.0, 70.0f}, {500.0, 90.0f}, {500.0, 90.0f}}},
        {"a delayed fade waits for its time",
         [](lk::sound::CAudioManager& a, uint32_t h) { a.ChangeVolume(h, -40.0f, 200.0f, 300.0f); },
         {{300.0, 50.0f}, {100.0, 30.0f}, {100.0, 10.0f}}},
        {"a late step catches up at once",
         [](lk::sound::CAudioManager& a, uint32_t h) { a.SetVolume(h, 0.0f, 400.0f, 0.0f); },
         {{100.0, 37.5f}, {5000.0, 0.0f}}},
        {"SetVolume cancels the running fades",
         [](lk::sound::CAudioManager& a, uint32_t h) {
             // Left alone this fade would reach 90 after 1000 ms. The volume staying at 30 shows
             // that it was dropped, not merely overridden for one frame.
             a.ChangeVolume(h, 40.0f, 1000.0f, 0.0f);
             a.SetVolume(h, 30.0f, 0.0f, 0.0f);
         },
         {{0.0, 30.0f}, {1000.0, 30.0f}}},
        {"a change delayed without a length comes whole",
         [](lk::sound::CAudioManager& a, uint32_t h) { a.ChangeVolume(h, 25.0f, 0.0f, 100.0f); },
         {{50.0, 50.0f}, {50.0, 75.0f}, {50.0, 75.0f}}},
    };
    for (const Case& c : cases)
    {
        const uint32_t handle = m_Audio->PlaySound("tick", -2, 50, -2, -2, -2);
        ASSERT_NE(handle, 0u) << c.name;
        c.act(*m_Audio, handle);
        for (const auto& [ms, volume] : c.steps)
        {
            Frame(ms);
            EXPECT_FLOAT_EQ(m_Audio->GetVolume(handle), volume) << c.name << " after " << ms;
        }
        // The cast cuts the fraction, so a volume of 37.5 would mean a gain of 0.37. Each case
        // here ends on a whole volume.
        EXPECT_FLOAT_EQ(Voice("tick").m_Gain, static_cast<float>(static_cast<int>(m_Audio->GetVolume(handle))) / 100.0f)
            << c.name << ": the voice follows, in whole percent";
        EXPECT_TRUE(m_Audio->StopSound(handle, 0.0f));
        // Takes the stopped instance out of the table before the next case starts the same sound.
        m_Audio->Update();
    }
}

TEST_F(AudioManagerTest, PausingFreezesFadesButNotAScheduledStop)
{
    const uint32_t handle = m_Audio->PlaySound("tick", -2, 0, -2, -2, -2);
    // From 0 to 100 in 1000 ms, so the 500 ms before the pause bring it to 50.
    m_Audio->ChangeVolume(handle, 100.0f, 1000.0f, 0.0f);
    Frame(500.0);
    EXPECT_FLOAT_EQ(m_Audio->GetVolume(handle), 50.0f);
    EXPECT_TRUE(m_Audio->SetPaused(handle, true));
    // The stop is due 800 ms from here. Its time runs on during the pause, although the volume
    // does not move.
    m_Audio->StopGroup("other", 800.0f);
    Frame(600.0);
    EXPECT_FLOAT_EQ(m_Audio->GetVolume(handle), 50.0f) << "frozen";
    EXPECT_TRUE(m_Audio->IsPlaying(handle));
    // Now 900 ms have passed since the stop was asked for, beyond its 800. The update without time
    // after it lets the stopped instance leave the table before the check.
    Frame(300.0);
    Frame(0.0);
    EXPECT_FALSE(m_Audio->IsPlaying(handle)) << "the stop came at its time";
}

TEST_F(AudioManagerTest, RepeatCountsPlayTheDataThatManyTimes)
{
    struct Case
    {
        int32_t repeat;
        int plays;
        bool looping;
    };
    // A count of 0 plays once, like 1. A count of -1 is endless and is left to the voice's own
    // looping, so it needs a single start.
    for (const Case c : {Case{3, 3, false}, Case{1, 1, false}, Case{0, 1, false}, Case{-1, 1, true}})
    {
        const uint32_t handle = m_Audio->PlaySound("tick", -2, -2, -2, c.repeat, -2);
        ASSERT_NE(handle, 0u);
        int plays = 0;
        // Five rounds are more than the largest finite count, so an instance that never ends fails
        // on the number of plays and does not hang the test.
        for (int end = 0; end < 5 && m_Audio->IsPlaying(handle); ++end)
        {
            lk::test::CFakeVoice* voice = m_Pool.Find("tick");
            if (!voice)
                break;
            // The sum is right because each repeat gets a freshly acquired voice whose count
            // begins at 0: three plays give 1 + 1 + 1. One voice started again in place would give
            // 1 + 2 + 3.
            plays += voice->m_Starts;
            EXPECT_EQ(voice->m_Looping, c.looping) << c.repeat;
            if (c.looping)
                break; // an endless instance loops inside its voice
            voice->m_Stopped = true;
            // Two updates leave room for the ended voice to be given back and for the next play to
            // start.
            Frame(10.0);
            Frame(10.0);
        }
        EXPECT_EQ(plays, c.plays) << "repeat count " << c.repeat;
        EXPECT_EQ(m_Audio->IsPlaying(handle), c.looping) << c.repeat;
        // The result is ignored on purpose: a finite count has ended by itself by now, and only
        // the endless instance is still there to stop.
        static_cast<void>(m_Audio->StopSound(handle, 0.0f));
        m_Audio->Update();
        EXPECT_EQ(m_Pool.CountActive(), 0);
    }
}

TEST_F(AudioManagerTest, ConcurrencyLimitsRefuseStartsAndAResumeChecksOnlyTheInstanceLimit)
{
    // At most two at once; a paused one leaves its place.
    const uint32_t a = Play("pair");
    const uint32_t b = Play("pair");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // Both places are taken by a and b. After the pause below only b counts, so c gets in and the
    // limit of two is reached again.
    EXPECT_EQ(Play("pair"), 0u);
    EXPECT_TRUE(m_Audio->SetPaused(a, true));
    const uint32_t c = Play("pair");
    EXPECT_NE(c, 0u);
    // The result only says that the handle was known. That the resume found no place shows after
    // the next update.
    EXPECT_TRUE(m_Audio->SetPaused(a, false)) << "known";
    Frame(1.0);
    EXPECT_FALSE(m_Audio->IsPlaying(a)) << "no place to resume into: stopped";

    // 500 ms between starts; the first start right after loading plays.
    const uint32_t first = Play("spaced");
    ASSERT_NE(first, 0u);
    // At 499 ms the start is refused and at exactly 500 it is allowed. The refused attempt must
    // not begin a new delay, or the start 1 ms later would fail too.
    Frame(499.0);
    EXPECT_EQ(Play("spaced"), 0u);
    Frame(1.0);
    const uint32_t second = Play("spaced");
    ASSERT_NE(second, 0u);

    // A minimise and restore: both resume although they were started less than 500 ms ago.
    m_Audio->SetAllPaused(true);
    Frame(100.0);
    m_Audio->SetAllPaused(false);
    EXPECT_TRUE(m_Audio->IsPlaying(first));
    // This one started only 100 ms ago, so checking the delay again on a resume would have stopped
    // it.
    EXPECT_TRUE(m_Audio->IsPlaying(second));
    EXPECT_FALSE(m_Audio->IsPaused(second));
}

TEST_F(AudioManagerTest, PausesNestAndGroupPausesDoNot)
{
    const uint32_t tick = Play("tick");
    const uint32_t tune = Play("tune");
    // Pauses of everything are counted, so two of them need two resumes.
    m_Audio->SetAllPaused(true);
    m_Audio->SetAllPaused(true);
    EXPECT_TRUE(Voice("tick").m_Paused);
    m_Audio->SetAllPaused(false);
    EXPECT_TRUE(m_Audio->IsPaused(tick)) << "one pause left";
    m_Audio->SetAllPaused(false);
    EXPECT_FALSE(m_Audio->IsPaused(tick));
    EXPECT_FALSE(Voice("tick").m_Paused);

    m_Audio->SetGroupPaused("music", true);
    m_Audio->SetGroupPaused("music", true);
    EXPECT_TRUE(m_Audio->IsPaused(tune));
    EXPECT_FALSE(m_Audio->IsPaused(tick)) << "another group";
    // One call undoes both group pauses, because a group is either paused or not.
    m_Audio->SetGroupPaused("music", false);
    EXPECT_FALSE(m_Audio->IsPaused(tune)) << "group pauses do not nest";

    // An instance put in another group follows that group, not its asset's.
    const uint32_t moved = m_Audio->PlaySoundInGroup("tick", "music", -2, -2, -2, -2, -2);
    m_Audio->SetGroupPaused("music", true);
    // Both instances play the "tick" asset, and only the one started in "music" follows that
    // group.
    EXPECT_TRUE(m_Audio->IsPaused(moved));
    EXPECT_FALSE(m_Audio->IsPaused(tick));
}

TEST_F(AudioManagerTest, AStartWhileTheClockIsPausedWaitsForTheResumes)
{
    lk::core::GetTimeSystem()->PauseAll(true);
    m_Audio->SetAllPaused(true);
    const uint32_t handle = Play("tick");
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(m_Audio->IsPaused(handle));
    EXPECT_TRUE(Voice("tick").m_Paused);
    // The clock goes on first, then the manager. The voice must run after these two calls alone,
    // with no Update and no step of time in between.
    lk::core::GetTimeSystem()->PauseAll(false);
    m_Audio->SetAllPaused(false);
    EXPECT_FALSE(m_Audio->IsPaused(handle));
    EXPECT_FALSE(Voice("tick").m_Paused);
}

TEST_F(AudioManagerTest, DuckingLowersLowerPrioritiesWhileAHigherOnePlays)
{
    // While a sound of priority 5 plays, those of lower priority are lowered by 50: volume 100
    // then gives a gain of 0.5.
    m_Audio->SetPriorityDucking(5, -50.0f);
    const uint32_t low = m_Audio->PlaySound("tick", -2, -2, 1, -2, -2);
    EXPECT_FLOAT_EQ(Voice("tick").m_Gain, 1.0f) << "nothing above it plays";
    const uint32_t high = m_Audio->PlaySound("tune", -2, 100, 5, -2, -2);
    // The new gain reaches the voice already playing during the start of the other sound, without
    // an Update.
    EXPECT_FLOAT_EQ(Voice("tick").m_Gain, 0.5f);
    EXPECT_FLOAT_EQ(Voice("tune").m_Gain, 1.0f);
    EXPECT_FLOAT_EQ(m_Audio->GetDuckingFor(1), -50.0f);
    EXPECT_FLOAT_EQ(m_Audio->GetDuckingFor(5), 0.0f);
    EXPECT_TRUE(m_Audio->StopSound(high, 0.0f));
    // A stopped instance counts for the ducking until Update removes it.
    EXPECT_FLOAT_EQ(Voice("tick").m_Gain, 0.5f) << "until it has left the table";
    m_Audio->Update();
    EXPECT_FLOAT_EQ(Voice("tick").m_Gain, 1.0f);
    EXPECT_TRUE(m_Audio->IsPlaying(low));

    // Group and master volumes scale the level.
    m_Audio->SetGroupVolume("other", 50.0f);
    m_Audio->SetMasterVolume(50.0f);
    // Volume 100 at half the group level and half the master level: 1.0 * 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(Voice("tick").m_Gain, 0.25f);
    EXPECT_FLOAT_EQ(m_Audio->GetGroupVolume("music"), 100.0f) << "never named";
    m_Audio->SetGroupVolume("ambient", 120.0f);
    EXPECT_FLOAT_EQ(m_Audio->GetGroupVolume("ambient"), 100.0f) << "made, clamped";
}

TEST_F(AudioManagerTest, HandlesCountFromOneAndStartsThatCannotPlayGiveNone)
{
    const uint32_t first = Play("tick");
    // Counting from 1 keeps 0 free to mean that nothing was started.
    EXPECT_EQ(first, 1u);
    EXPECT_DOUBLE_EQ(m_Audio->GetAssetDuration("tune"), -1.0) << "no start yet";
    // The voice reports 1.25 seconds when it starts. Before an asset's first start its duration is
    // unknown and given as -1.
    EXPECT_DOUBLE_EQ(m_Audio->GetAssetDuration("tick"), 1250.0) << "learnt from the voice";
    EXPECT_TRUE(m_Audio->StopSound(first, 0.0f));
    EXPECT_FALSE(m_Audio->StopSound(first, 0.0f)) << "already stopped";
    m_Audio->Update();
    EXPECT_FALSE(m_Audio->IsPlaying(first));

    EXPECT_EQ(Play(""), 0u);
    EXPECT_EQ(Play("nothing"), 0u);
    EXPECT_EQ(Play("hush"), 0u) << "nothing decodable";
    // A start that fails must leave no instance behind, whichever way it failed.
    EXPECT_EQ(m_Audio->GetSoundCount(), 0u);
    EXPECT_EQ(m_Pool.CountActive(), 0) << "the voice went back";
    EXPECT_GT(Play("tick"), first) << "never reused";

    // All voices busy: no handle, the table unchanged.
    while (m_Pool.CountActive() < static_cast<int32_t>(m_Pool.m_Voices.size()))
        ASSERT_NE(Play("loop"), 0u);
    // "tick" holds one of the eight voices and the loops hold the rest. The assertion inside the
    // loop ends the test if a start fails, so the loop cannot run forever.
    const uint32_t count = m_Audio->GetSoundCount();
    EXPECT_EQ(Play("tick"), 0u);
    EXPECT_EQ(m_Audio->GetSoundCount(), count);

    // Unknown handles and assets.
    EXPECT_FALSE(m_Audio->SetVolume(999, 10.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_Audio->GetVolume(999), 0.0f);
    EXPECT_FALSE(m_Audio->SetAssetVolume("nothing", 10.0f, 0.0f, 0.0f));
    EXPECT_FALSE(m_Audio->StopAsset("nothing", 0.0f));
}

TEST_F(AudioManagerTest, AFadingStopLowersTheVolumeAndRemovesTheInstanceAfterIt)
{
    const uint32_t handle = Play("tick");
    // The stop fades from 100 to 0 over 400 ms, so the instance is at 50 and still playing after
    // 200.
    EXPECT_TRUE(m_Audio->StopSound(handle, 400.0f));
    Frame(200.0);
    EXPECT_FLOAT_EQ(m_Audio->GetVolume(handle), 50.0f);
    EXPECT_TRUE(m_Audio->IsPlaying(handle));
    Frame(200.0);
    Frame(0.0);
    EXPECT_FALSE(m_Audio->IsPlaying(handle));
    EXPECT_EQ(m_Pool.CountActive(), 0);

    // The asset's defaults change what later instances copy, not the ones playing.
    const uint32_t before = Play("tune");
    EXPECT_TRUE(m_Audio->SetAssetVolume("tune", 30.0f, 0.0f, 0.0f));
    const uint32_t after = Play("tune");
    EXPECT_FLOAT_EQ(m_Audio->GetVolume(before), 80.0f);
    EXPECT_FLOAT_EQ(m_Audio->GetVolume(after), 30.0f);
    // Takes an instance's handle but reads the asset's present default: 30, although this instance
    // still plays at 80.
    EXPECT_FLOAT_EQ(m_Audio->GetAssetVolume(before), 30.0f);

    // Seeking and a looping position within the duration.
    EXPECT_TRUE(m_Audio->SetPlayPosition(after, 3.0f));
    EXPECT_NEAR(m_Audio->GetPlayPosition(after), 0.5, 1e-9);
    EXPECT_TRUE(m_Audio->StopAsset("tune", 0.0f));
    m_Audio->StopAllSounds();
    // The table is empty right after the call, with no Update needed.
    EXPECT_EQ(m_Audio->GetSoundCount(), 0u);
}

TEST_F(AudioManagerTest, WithDebugAboveTwoTheInstancesAreCountedBesideTheLogEveryFiveSeconds)
{
    Write("game.xml", lk::test::Xml(R"(<settings company="c" product="p" debug="3"/>)"));
    // The description is dropped after the new game.xml is written, so that the debug level of 3
    // can take effect.
    lk::core::DestroyGameDescription();
    Play("tick");
    Play("tick");
    Play("tune");
    m_Audio->Update(); // the first call only starts the period
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "sound_stat_A"));
    // A real wait: the period does not follow the clock moved by hand, which stands still in this
    // test. The extra 100 ms keep the second update past the five seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(5100));
    m_Audio->Update();
    // One line per asset, with its padded name and the number of its instances.
    EXPECT_EQ(lk::test::ReadWholeFile(m_Dir / "sound_stat_A"), "                tick 2\n                tune 1\n");
    // The mask leaves only the permission bits, which must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(std::filesystem::status(m_Dir / "sound_stat_A").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    m_Audio->Update();
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "sound_stat_B")) << "not before the next five seconds";
}
