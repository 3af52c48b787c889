// The track of a clip object walked on a clock the test moves by hand, with a recording audio manager: the
// three repeat modes, keys skipped by a long frame, the sounds keys start and the ones their object must still
// reach when it is stopped, paused, muted or destroyed, key markers, and tracks that break the invariants.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/clip_object.h"
#include "anim/clip_test_fixture.h"
#include "core/time/time_system.h"
#include "sound/recording_audio_manager.h"

using namespace lk::misc::anim;
using lk::misc::FloatVector;
using lk::test::CProbeObject;

namespace
{
// Sets x alone of the position, so the tests compare x alone; an interpolating key with flags2 at
// 0 is the default.
ClipKeyPoint Key(int32_t time, float x, bool interpolate = true, int32_t flags2 = 0)
{
    ClipKeyPoint key;
    key.time = time;
    key.position[0] = x;
    key.color = lk::misc::Color();
    key.interpolate = interpolate;
    key.flags2 = flags2;
    return key;
}

// Serves sounds and markers alike. The tests put each point at the time of one of the track's
// keys.
ClipSoundPoint Point(int32_t time, const char* id)
{
    ClipSoundPoint point;
    point.time = time;
    point.id = id;
    return point;
}

// Copies each id in the order of the calls, so a test can compare a whole sequence and clear the
// list between two moves.
class CMarkerLog : public IKeyMarkerListener
{
public:
    void OnKeyMarker(const lk::String<char, 88>& id) override { m_Ids.emplace_back(id.c_str()); }
    std::vector<std::string> m_Ids;
};

class ClipObjectTest : public lk::test::ClipClockTest
{
protected:
    // The recording manager is installed anew before each test, so m_Calls and the sound numbers
    // in it begin again from 1.
    void SetUp() override
    {
        ClipClockTest::SetUp();
        m_Audio = lk::test::CRecordingAudioManager::Install();
    }

    // A playing object on the track, its clock at 0.
    std::unique_ptr<CProbeObject> Start(int32_t repeat, int32_t direction = 0)
    {
        // The object is initialised from the fixture's record, so a test has to change keys,
        // sounds or markers before it calls Start.
        m_Record.repeatMode = repeat;
        m_Record.direction = direction;
        auto object = std::make_unique<CProbeObject>();
        object->Init(m_Record, nullptr);
        // The listener is attached before Play, so no marker of the first key can be missed.
        object->SetKeyMarkerListener(&m_Markers);
        object->Play();
        return object;
    }
    // Moves the clock to t and applies the keys.
    void At(CProbeObject& object, int32_t t)
    {
        // Advance takes a step, not a time: an object at 400 asked for 700 moves the clock by 300.
        // The clock moves first because ApplyKeys evaluates the track at the object's current
        // time.
        Advance(t - object.GetObjectTime());
        object.ApplyKeys(ClipTransform::Identity());
    }

    // x is a tenth of the key's time, so a position tells which track time was evaluated: 25 means
    // 250.
    ClipObjectRecord m_Record = lk::test::Track({Key(0, 0.0f), Key(500, 50.0f), Key(1000, 100.0f)});
    CMarkerLog m_Markers;
    lk::test::CRecordingAudioManager* m_Audio = nullptr;
};
} // namespace

// At 1001 the loop is 1 ms into its second pass, so x is 50 * 1 / 500 = 0.1. The markers of both
// ends of the track arrive in that one step, the end before the start.
TEST_F(ClipObjectTest, LoopingTrackAppliesTheLastAndTheFirstKeyTogetherThenInterpolates)
{
    m_Record.markers = {Point(0, "start"), Point(500, "middle"), Point(1000, "end")};
    auto object = Start(1);
    At(*object, 999);
    // Drops the markers of the first pass, so that what is compared comes from crossing the loop's
    // end alone.
    m_Markers.m_Ids.clear();
    At(*object, 1001);
    EXPECT_EQ(m_Markers.m_Ids, (std::vector<std::string>{"end", "start"}));
    EXPECT_NEAR(object->m_Position.x, 0.1f, 1e-4f);
    At(*object, 1250);
    EXPECT_NEAR(object->m_Position.x, 25.0f, 1e-3f);
    EXPECT_EQ(object->GetLocalTime(), 250);
}

// The last key is applied when the clock runs past it, and the track is then finished. The
// hand-set 7 would be overwritten by 100 if a later ApplyKeys still wrote to the object.
TEST_F(ClipObjectTest, OnceTrackChangesNothingAfterItsLastKey)
{
    auto object = Start(0);
    At(*object, 1200);
    EXPECT_EQ(object->m_Position.x, 100.0f);
    object->m_Position = {7.0f, 7.0f};
    At(*object, 5000);
    EXPECT_EQ(object->m_Position.x, 7.0f);
    EXPECT_EQ(object->GetLocalTime(), 1000);
}

// The duration counts both ways, 2 * 1000. At 1250 the walk is 250 past the turn, so local time is
// 1000 - 250 = 750; at 2100 a new round has begun and local time is 100.
TEST_F(ClipObjectTest, PingPongWalksBackAndLocalTimeFolds)
{
    auto object = Start(2);
    EXPECT_EQ(object->GetDuration(), 2000);
    At(*object, 1250);
    EXPECT_NEAR(object->m_Position.x, 75.0f, 1e-3f);
    EXPECT_EQ(object->GetLocalTime(), 750);
    At(*object, 2100);
    EXPECT_NEAR(object->m_Position.x, 10.0f, 1e-3f);
    EXPECT_EQ(object->GetLocalTime(), 100);
}

// With direction 1 the clock still counts up while local time counts down: 1000 - 250 = 750, which
// puts x at 75.
TEST_F(ClipObjectTest, BackwardTrackRunsFromTheLastKey)
{
    auto object = Start(0, 1);
    At(*object, 250);
    EXPECT_NEAR(object->m_Position.x, 75.0f, 1e-3f);
    EXPECT_EQ(object->GetLocalTime(), 750);
}

TEST_F(ClipObjectTest, SkippedKeyStartsItsSoundSoughtForwardAndAnOverSoundIsNotStarted)
{
    m_Record.sounds = {Point(500, "long"), Point(1000, "short")};
    m_Audio->m_Durations = {{"long", 2000}, {"short", 100}};
    auto object = Start(0);
    // Stops short of the key, so that the next move jumps over it instead of landing on it.
    At(*object, 400);
    At(*object, 700);
    EXPECT_EQ(m_Audio->m_Calls, (std::vector<std::string>{"play long -> 1", "seek 1 0.2"}));
    At(*object, 1300);
    EXPECT_EQ(m_Audio->m_Calls.size(), 2u) << "the short sound would be over";
}

// The object keeps the number of the sound it started, so pause, resume and stop all address sound
// 1. A sound started exactly at its key needs no seek.
TEST_F(ClipObjectTest, SoundStartedAtItsKeyIsReachedByPauseStopAndDestruction)
{
    m_Record.sounds = {Point(0, "bell")};
    m_Audio->m_Durations = {{"bell", 5000}};
    auto object = Start(1);
    At(*object, 0);
    object->Pause();
    object->Play();
    object->Stop();
    EXPECT_EQ(m_Audio->m_Calls, (std::vector<std::string>{"play bell -> 1", "pause 1", "resume 1", "stop 1 0"}));

    object->Play();
    // Playing again after Stop runs the track from 0, and the key at 0 is now found 500 ms late:
    // the bell starts as sound 2, sought to half a second.
    At(*object, 500);
    EXPECT_EQ(m_Audio->m_Calls.back(), "seek 2 0.5");
    m_Audio->m_Calls.clear();
    // Destroying a playing object must stop its sound, or a 5000 ms bell would ring on with
    // nothing left to reach it. The shared list of object sounds has to be empty afterwards too.
    object.reset();
    EXPECT_EQ(m_Audio->m_Calls, (std::vector<std::string>{"stop 2 0"}));
    EXPECT_TRUE(GetObjectSounds().empty());
}

// Muting silences the running bell by volume instead of stopping it. The gong's key at 500 passes
// while muted, and unmuting at 600 does not make up for it: only the bell's volume comes back.
TEST_F(ClipObjectTest, MutedObjectStartsNoSoundsAndUnmutingRestoresTheVolume)
{
    m_Record.sounds = {Point(0, "bell"), Point(500, "gong")};
    auto object = Start(0);
    At(*object, 0);
    object->SetMuted(true);
    At(*object, 600);
    object->SetMuted(false);
    EXPECT_EQ(m_Audio->m_Calls, (std::vector<std::string>{"play bell -> 1", "volume 1 0", "volume 1 100"}));
}

// The flags of the key at 500 are seen at 500 exactly and are 0 again at 600, while x moves on to
// 50 + 50 * 100 / 500 = 60.
TEST_F(ClipObjectTest, FlagsTwoReachTheObjectOnlyAtItsKeyAndClearInterpolationHolds)
{
    m_Record = lk::test::Track({Key(0, 0.0f, false), Key(500, 50.0f, true, 4), Key(1000, 100.0f)});
    auto object = Start(0);
    At(*object, 300);
    EXPECT_EQ(object->m_Position.x, 0.0f) << "a key without interpolation holds its values";
    At(*object, 500);
    EXPECT_EQ(object->m_Flags2, 4u);
    At(*object, 600);
    EXPECT_EQ(object->m_Flags2, 0u);
    EXPECT_NEAR(object->m_Position.x, 60.0f, 1e-3f);
}

// A jump with SetTime skips the keys between the old and the new time; AdvanceToTime reports them
// in order. Its starting key is not reported again, so going from 0 to 1000 gives no "start".
TEST_F(ClipObjectTest, SetTimeFiresOnlyTheKeysAtThatTimeAndAdvanceFiresAllPassed)
{
    m_Record.markers = {Point(0, "start"), Point(500, "middle"), Point(1000, "end")};
    auto object = Start(0);
    At(*object, 0);
    m_Markers.m_Ids.clear();
    object->SetTime(500, true, ClipTransform::Identity());
    EXPECT_EQ(m_Markers.m_Ids, (std::vector<std::string>{"middle"}));

    object->SetTime(0, true, ClipTransform::Identity());
    // The jump back to 0 lands on the "start" key, so the log is emptied before the advance is
    // measured.
    m_Markers.m_Ids.clear();
    object->AdvanceToTime(1000, true, ClipTransform::Identity());
    EXPECT_EQ(m_Markers.m_Ids, (std::vector<std::string>{"middle", "end"}));
}

// Stop puts the clock back to 0, yet SetTime still moves and evaluates a stopped object. Play then
// goes on from the held 750, so reaching 1500 takes another 750 ms and ends on the last key.
TEST_F(ClipObjectTest, StoppedObjectEvaluatesItsTrackAtTheClock)
{
    auto object = Start(0);
    object->Stop();
    EXPECT_EQ(object->GetObjectTime(), 0);
    object->SetTime(750, true, ClipTransform::Identity());
    EXPECT_NEAR(object->m_Position.x, 75.0f, 1e-3f);
    Advance(5000);
    EXPECT_EQ(object->GetObjectTime(), 750) << "a stopped object's clock is held";
    object->Play();
    At(*object, 1500);
    EXPECT_EQ(object->m_Position.x, 100.0f);
}

TEST_F(ClipObjectTest, StoppedObjectHoldsAStepKeyUntilTheNextKey)
{
    m_Record = lk::test::Track({Key(0, 0.0f, false), Key(500, 50.0f, false), Key(1000, 100.0f)});
    auto object = Start(0);
    object->Stop();
    // The times lie on both sides of the keys: 499 must still hold the first key's 0, 999 the
    // second key's 50, and 1200, past the end, the last key's 100.
    const struct
    {
        int32_t time;
        float x;
    } cases[] = {{300, 0.0f}, {499, 0.0f}, {750, 50.0f}, {999, 50.0f}, {1200, 100.0f}};
    for (const auto& c : cases)
    {
        object->SetTime(c.time, true, ClipTransform::Identity());
        EXPECT_EQ(object->m_Position.x, c.x) << "at " << c.time;
    }
}

// A whole number of passes reads as the end of the pass just finished, not as the start of the
// next: a loop at 3000 gives 1000 and at 3001 gives 1. Run backward, the end of a pass is 0, and
// 2250 gives 1000 - 250 = 750.
TEST_F(ClipObjectTest, LocalTimeAtWholePassesReadsTheEndOfThePass)
{
    const struct
    {
        int32_t repeat, direction, clock, local;
    } cases[] = {
        {1, 0, 0, 0},      {1, 0, 1000, 1000}, {1, 0, 3000, 1000}, {1, 0, 3001, 1},    {1, 1, 2000, 0},
        {1, 1, 2250, 750}, {2, 0, 2000, 0},    {2, 0, 1000, 1000}, {2, 0, 3000, 1000}, {0, 0, 3000, 1000},
    };
    for (const auto& c : cases)
    {
        auto object = Start(c.repeat, c.direction);
        // The keys are not applied here, so local time has to follow from the clock alone.
        Advance(c.clock);
        EXPECT_EQ(object->GetLocalTime(), c.local)
            << "repeat " << c.repeat << " direction " << c.direction << " clock " << c.clock;
    }
}

// The tracks have no length, have no key at 0, run out of order, or overflow when doubled for the
// way back (4000000000 against a 32-bit limit of 2147483647). Coming back from each call at all is
// the main check; a negative duration or local time would betray an overflow.
TEST_F(ClipObjectTest, TracksBreakingTheInvariantsEndTheirWalk)
{
    const std::vector<std::vector<ClipKeyPoint>> tracks = {
        {Key(0, 1.0f), Key(0, 2.0f)},
        {Key(500, 1.0f), Key(500, 2.0f)},
        {Key(0, 1.0f), Key(800, 2.0f), Key(300, 3.0f)},
        {Key(0, 1.0f), Key(2000000000, 2.0f)}, // twice its length is beyond the clock's range
    };
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        for (const auto& keys : tracks)
        {
            m_Record = lk::test::Track(keys);
            auto object = Start(mode);
            At(*object, 100);
            At(*object, 100000);
            EXPECT_GE(object->GetDuration(), 0);
            EXPECT_GE(object->GetLocalTime(), 0);
        }
    }
}

// Editing gives the object keys of its own, so the record still reads 50. The clone is made
// between the two edits and must keep 9 while the original goes on to 11.
TEST_F(ClipObjectTest, PrivateKeysAreCopiedWithTheObject)
{
    auto object = Start(0);
    object->FindKeyForEdit(500)->position[0] = 9.0f;
    EXPECT_EQ(m_Record.keys[1].position[0], 50.0f);
    // Clone hands over a raw pointer that the caller owns.
    std::unique_ptr<CClipObject> copy(object->Clone());
    object->FindKeyForEdit(500)->position[0] = 11.0f;
    EXPECT_EQ(copy->FindKey(500)->position[0], 9.0f);
}

// The corners are offsets from the centre (10, 20), so the square spans 5 to 15 and 15 to 25, and
// x = 15 lies on its edge.
TEST(BoundingQuad, PointsOnAnEdgeAreOutside)
{
    CBoundingQuad quad{10.0f, 20.0f, {{-5.0f, -5.0f}, {5.0f, -5.0f}, {5.0f, 5.0f}, {-5.0f, 5.0f}}, 0.0f};
    EXPECT_TRUE(quad.Contains({10.0f, 20.0f}));
    EXPECT_TRUE(quad.Contains({14.9f, 24.9f}));
    EXPECT_FALSE(quad.Contains({15.0f, 20.0f}));
    EXPECT_FALSE(quad.Contains({0.0f, 0.0f}));
    // Turned by an eighth, the corners point along the axes and reach 5 * 1.414 = 7.07, so 6.5
    // below the centre is now inside. (14, 24) is 5.66 away along the diagonal, beyond the side at
    // 5, though it was inside before the turn.
    quad.angle = 3.14159265f / 4.0f;
    EXPECT_TRUE(quad.Contains({10.0f, 26.5f}));
    EXPECT_FALSE(quad.Contains({14.0f, 24.0f}));
}
