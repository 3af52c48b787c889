// Clip and video objects: restoring a saved playing state (a clip settled at the end of its one-shot tracks, a
// one-shot video on its last frame), the playing bit in the saved flags, hit tests, and missing assets.
#include <cmath>
#include <cstring>

#include "graphics/graphics_factory.h"
#include "graphics/video/video.h"
#include "qe/clip_object.h"
#include "qe/quest_state.h"
#include "qe/scene_objects_fixture.h"
#include "qe/video_object.h"
#include "sound/recording_audio_manager.h"
#include "webm_writer/webm_writer.h"

namespace
{
using qe::CClipObject;
using qe::CSceneObject;
using qe::CVideoObject;
using qe::LevelText;

// "mover" runs once over a second; "spinner" loops every half second.
const std::string kTune = R"(<?xml version="1.0"?><Clip w="10" h="10">
    <image id="mover" vis="true"><kp t="0" p="0 0"/><kp t="1000" p="100 0"/></image>
    <image id="spinner" vis="true" at="1"><kp t="0" p="0 0"/><kp t="500" p="50 0"/></image></Clip>)";

// The attributes go in just before the closing of the element, so each test can add its own but
// must not repeat the ones already given here.
std::string ClipElement(const std::string& attributes)
{
    return R"(<clip id="c" guid="c1" clip_id="tune" offset="50 50" size="10 10" color="-1" )" + attributes + "/>";
}

class ClipObjectTest : public qe::test::SceneObjectsTest
{
protected:
    void SetUp() override
    {
        SceneObjectsTest::SetUp();
        // The asset has to be registered before a clip object asks for "tune" while loading; if
        // that fails, the test ends here instead of failing later for reasons hard to trace.
        ASSERT_TRUE(lk::test::AddClipAsset("tune", kTune));
    }
    // Builds a clip and loads it fully. The state, if there is one, goes in before the assets,
    // because loading is what brings a restored clip to its settled position.
    std::unique_ptr<CClipObject> Loaded(const std::string& attributes, const qe::CSceneObjectState* state = nullptr)
    {
        std::unique_ptr<CClipObject> clip = MakeAs<CClipObject>(ClipElement(attributes));
        if (state)
        {
            EXPECT_TRUE(clip->LoadState(*state));
        }
        int steps = 0;
        // LoadAssets works in steps and returns true when done. The limit stops the loop after ten
        // calls, so a clip that never completes fails the checks of its test instead of hanging
        // it.
        while (!clip->LoadAssets() && ++steps < 10)
        {
        }
        return clip;
    }
    // FindObject's result is used unchecked, so the clip must be loaded and the name must exist in
    // it.
    static int32_t TimeOf(const CClipObject& clip, const char* object)
    {
        return clip.GetClip().FindObject(object)->GetObjectTime();
    }
    // The saved flags of a fresh state.
    static uint32_t Save(const CSceneObject& object, qe::CSceneObjectState& state)
    {
        // The guid is filled in by hand, because LoadState turns down a state whose guid is not
        // the object's own.
        state.m_Guid = static_cast<long long>(object.GetGuid());
        object.SaveState(state);
        return static_cast<uint32_t>(state.m_Flags.Get());
    }
};

TEST_F(ClipObjectTest, AssetsLoadOneDrawablePerStepUnlessHidden)
{
    std::unique_ptr<CClipObject> clip = MakeAs<CClipObject>(ClipElement(""));
    // Starts at 1 because the loop does not count the last call, the one that returns true.
    int calls = 1;
    while (!clip->LoadAssets())
        ++calls;
    EXPECT_EQ(calls, 3) << "the clip, then one step per drawable, the last one completing";
    EXPECT_TRUE(clip->IsPlaying()) << "without animation_flags a clip plays from the start";
    EXPECT_NE(clip->GetClipBits() & CClipObject::kPrepared, 0);

    std::unique_ptr<CClipObject> hidden = MakeAs<CClipObject>(
        R"(<clip id="c" guid="c1" clip_id="tune" offset="50 50" size="10 10" color="-1" object_flags="2"/>)");
    // With this flag a single call completes, with no steps for the drawables.
    EXPECT_TRUE(hidden->LoadAssets());
    hidden->ReleaseAssets();
    EXPECT_TRUE(hidden->GetClip().GetObjects().empty());
    EXPECT_EQ(hidden->GetClipBits() & CClipObject::kPrepared, 0);
}

TEST_F(ClipObjectTest, APlayingClipRestoresAtTheEndOfItsOneShotTracksAndKeepsLooping)
{
    std::unique_ptr<CClipObject> original = Loaded("");
    qe::CSceneObjectState playing;
    EXPECT_NE(Save(*original, playing) & CSceneObject::kSavedPlaying, 0u);
    EXPECT_EQ(original->GetFlags() & CSceneObject::kSavedPlaying, 0u) << "the live flags never hold it";

    std::unique_ptr<CClipObject> restored = Loaded("", &playing);
    EXPECT_TRUE(restored->IsPlaying());
    // The clock has not moved since loading, so the 1000 comes from settling alone: it is the time
    // of the track's last key.
    EXPECT_EQ(TimeOf(*restored, "mover"), 1000);
    EXPECT_FALSE(restored->GetClip().IsMuted()) << "muted only while it settled";
    // Settling must not freeze the looping track, so its time is noted here and compared again
    // after the clock has moved on by 100 ms.
    const int32_t spin = TimeOf(*restored, "spinner");
    lk::core::GetTimeSystem()->GetRoot()->Advance(100);
    restored->Update();
    EXPECT_NE(TimeOf(*restored, "spinner"), spin);

    original->Stop();
    qe::CSceneObjectState stopped;
    EXPECT_EQ(Save(*original, stopped) & CSceneObject::kSavedPlaying, 0u);
    // The record and the state disagree on purpose: the attribute asks for playing, the saved
    // flags lack the bit, and the state has the last word.
    std::unique_ptr<CClipObject> still = Loaded(R"(animation_flags="1")", &stopped);
    EXPECT_FALSE(still->IsPlaying()) << "stopped although its record plays from the start";
    // A clip restored as stopped is not settled at its end; it stays at 0, even after the clock
    // advances and it is updated.
    EXPECT_EQ(TimeOf(*still, "mover"), 0);
    lk::core::GetTimeSystem()->GetRoot()->Advance(100);
    still->Update();
    EXPECT_EQ(TimeOf(*still, "mover"), 0);

    // This state has the playing bit set but another object's guid. LoadState must return false
    // and leave the stopped clip as it was.
    qe::CSceneObjectState foreign;
    foreign.m_Flags = static_cast<int32_t>(CSceneObject::kSavedPlaying);
    foreign.m_Guid = 99;
    EXPECT_FALSE(still->LoadState(foreign));
    EXPECT_FALSE(still->IsPlaying());
}

TEST_F(ClipObjectTest, SettlingARestoredClipPlaysNoSound)
{
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    // The sound sits on the key at 500, in the middle of a one-shot track, so settling at 1000 has
    // to pass over it.
    ASSERT_TRUE(lk::test::AddClipAsset("chimes", R"(<?xml version="1.0"?><Clip w="10" h="10">
        <image id="bell" vis="true"><kp t="0" c="-1"/><kp t="500" c="-1"/><kp t="1000" c="-1"/>
        <sd k="500" id="ding"/></image></Clip>)"));
    const std::string element = R"(<clip id="c" guid="c1" clip_id="chimes" offset="50 50" size="10 10" color="-1"/>)";
    qe::CSceneObjectState playing;
    // A throwaway clip made from the same element supplies the guid, so the state matches the clip
    // below without the number being spelled out here.
    playing.m_Guid = static_cast<long long>(MakeAs<CClipObject>(element)->GetGuid());
    // The state is written by hand with only the playing bit, as if a playing clip had been saved.
    playing.m_Flags = static_cast<int32_t>(CSceneObject::kSavedPlaying);
    std::unique_ptr<CClipObject> clip = MakeAs<CClipObject>(element);
    ASSERT_TRUE(clip->LoadState(playing));
    while (!clip->LoadAssets())
    {
    }
    // Proves that settling really went past the key; otherwise the silence checked below would
    // mean nothing.
    EXPECT_EQ(clip->GetClip().FindObject("bell")->GetObjectTime(), 1000) << "past the sound's key";
    // rfind with position 0 returns 0 only when the text starts with "play", so other calls to the
    // audio manager are allowed.
    for (const std::string& call : audio->m_Calls)
        EXPECT_NE(call.rfind("play", 0), 0u) << call;
    EXPECT_FALSE(clip->GetClip().IsMuted());
    lk::sound::DestroyAudioManager();
}

TEST_F(ClipObjectTest, UseAlphaAsksTheClipElseTheAssetRectangleCounts)
{
    std::unique_ptr<CClipObject> plain = Loaded(R"(use_alpha="false")");
    std::unique_ptr<CClipObject> alpha = Loaded(R"(use_alpha="true")");
    // The 10 x 10 asset rectangle is centred on (50, 50) and reaches from 45 to 55 on both axes,
    // so 46 and 52 are inside and 56 is outside.
    EXPECT_TRUE(Hit(*plain, 52, 52));
    EXPECT_TRUE(Hit(*plain, 46, 46));
    EXPECT_FALSE(Hit(*plain, 56, 50)) << "outside the asset rectangle";
    EXPECT_FALSE(Hit(*alpha, 52, 52)) << "the clip's pictures are not there";
    plain->SetAngle(0.009f);
    EXPECT_TRUE(Hit(*plain, 54, 54));
    // An eighth of a turn. The point (4, 4) from the centre comes out about 5.66 along one axis of
    // the turned rectangle, beyond its half size of 5, while the tiny angle before left it inside.
    plain->SetAngle(0.7853982f);
    EXPECT_FALSE(Hit(*plain, 54, 54)) << "a corner turned away";
}

TEST_F(ClipObjectTest, AMissingClipIsLoggedAndNeverHit)
{
    // Both hit test paths are tried, the rectangle and the clip's own pictures, since a missing
    // clip must not be hit through either.
    for (const char* useAlpha : {"false", "true"})
    {
        std::unique_ptr<CClipObject> clip = MakeAs<CClipObject>(
            std::string(R"(<clip id="c" guid="c1" clip_id="none" offset="50 50" size="10 10" color="-1" use_alpha=")") +
            useAlpha + R"("/>)");
        // A missing clip reports itself as loaded on the first call, so code that waits for the
        // assets does not wait forever.
        EXPECT_TRUE(clip->LoadAssets());
        EXPECT_FALSE(Hit(*clip, 50, 50));
        EXPECT_EQ(clip->GetClipBits() & CClipObject::kPrepared, 0);
        clip->Update();
    }
    EXPECT_NE(Log().find("Unknown clip 'none' of object 's/c'"), std::string::npos);
}

class VideoObjectTest : public qe::test::SceneObjectsTest
{
protected:
    void SetUp() override
    {
        SceneObjectsTest::SetUp();
        // Where the video's frame surface comes from.
        lk::res::CGraphicsFactory::CreateInstance();
        lk::tools::SWebMClip clip;
        // Twenty times, 100 ms apart, fill the duration of 2000 ms set below.
        clip.times = lk::tools::EvenTimes(20, 100);
        clip.keyEvery = 10;
        clip.durationMs = 2000;
        const std::vector<uint8_t> webm = lk::tools::MakeWebM(clip);
        lk::res::CVideosFactory::CreateInstance();
        lk::res::CVideosFactory* videos = lk::res::CVideosFactory::GetInstance();
        auto data = std::make_unique<lk::res::AssetData>();
        data->count = 1;
        ASSERT_TRUE(lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(webm.size())));
        // The file data is exposed as const, so the cast is needed to fill the buffer just
        // allocated; the copy must be finished before the data is handed to the factory.
        std::memcpy(const_cast<uint8_t*>(data->files[0].data), webm.data(), webm.size());
        lk::res::CXmlAssetDesc* desc = videos->CreateAssetDesc("film", "en", "Video");
        desc->SetFile0("film.webm");
        // The factory takes over the data here, so it must not be used through this pointer
        // afterwards.
        ASSERT_EQ(videos->OnNewResource(desc, std::move(data)), lk::res::kOk);
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: the videos go first, because their frame
        // surfaces come from the graphics factory, and the base fixture goes last.
        lk::res::CVideosFactory::DestroyInstance();
        lk::res::CGraphicsFactory::DestroyInstance();
        SceneObjectsTest::TearDown();
    }
    // Unlike Loaded above, this does not load the assets; the tests call Start or LoadAssets
    // themselves, because some check the state before that. The video covers x 18 to 82 and y 26
    // to 74.
    std::unique_ptr<CVideoObject> Video(const std::string& attributes)
    {
        return MakeAs<CVideoObject>(R"(<video id="v" guid="d1" video_id="film" offset="50 50" size="64 48" )"
                                    R"(color="-1" )" +
                                    attributes + "/>");
    }
    static uint32_t Save(const CSceneObject& object, qe::CSceneObjectState& state)
    {
        state.m_Guid = static_cast<long long>(object.GetGuid());
        object.SaveState(state);
        return static_cast<uint32_t>(state.m_Flags.Get());
    }
};

TEST_F(VideoObjectTest, APlayingOneShotVideoRestoresOnItsLastFrameALoopingOneAtItsStart)
{
    for (const bool loops : {false, true})
    {
        // The value 1 plays once and 3 plays and loops, as IsLooping confirms below.
        const std::string flags = loops ? R"(animation_flags="3")" : R"(animation_flags="1")";
        std::unique_ptr<CVideoObject> original = Video(flags);
        // No LoadAssets was called before; Start alone is enough to get the video.
        original->Start();
        ASSERT_NE(original->GetVideo(), nullptr);
        EXPECT_TRUE(original->IsPlaying());
        EXPECT_EQ(original->IsLooping(), loops);
        qe::CSceneObjectState state;
        EXPECT_NE(Save(*original, state) & CSceneObject::kSavedPlaying, 0u);

        std::unique_ptr<CVideoObject> restored = Video(flags);
        ASSERT_TRUE(restored->LoadState(state));
        // The playing state is back as soon as the state is loaded, while the position is only set
        // by LoadAssets, so the time is checked after that.
        EXPECT_TRUE(restored->IsPlaying());
        ASSERT_TRUE(restored->LoadAssets());
        // The last frame is found one millisecond before the end. The subtraction is unsigned and
        // needs a duration above 0, which a missing video does not have.
        EXPECT_EQ(restored->GetTime(), loops ? 0u : restored->GetDuration() - 1) << loops;

        original->ClearPlaying();
        qe::CSceneObjectState again;
        EXPECT_EQ(Save(*original, again) & CSceneObject::kSavedPlaying, 0u);
    }
}

TEST_F(VideoObjectTest, AFlippedVideoIsHitWhereAnUnflippedOneIs)
{
    std::unique_ptr<CVideoObject> plain = Video("");
    std::unique_ptr<CVideoObject> flipped = Video(R"(flip_h="true")");
    EXPECT_FALSE(Hit(*plain, 50, 50)) << "no video before the assets";
    ASSERT_TRUE(plain->LoadAssets());
    ASSERT_TRUE(flipped->LoadAssets());
    EXPECT_NE(flipped->GetVideoBits() & CVideoObject::kFlipH, 0);
    // The points lie on and around the edges: 81 is the last column inside, 82 and 17 are just
    // outside. The loop only compares the two videos; the checks after it pin the real edges on
    // the plain one.
    const struct
    {
        int32_t x, y;
    } points[] = {{50, 50}, {19, 27}, {81, 50}, {82, 50}, {17, 50}, {50, 74}, {50, 75}};
    for (const auto& p : points)
    {
        EXPECT_EQ(Hit(*flipped, p.x, p.y), Hit(*plain, p.x, p.y)) << p.x << "," << p.y;
    }
    EXPECT_TRUE(Hit(*plain, 18, 26));
    EXPECT_FALSE(Hit(*plain, 82, 50));
    plain->SetSize(128, 96);
    // The size grows about the centre, so the half sizes are now 64 and 48 and the far edges move
    // to 114 and 98.
    EXPECT_TRUE(Hit(*plain, 113, 97)) << "sized twice: still inside";
}

TEST_F(VideoObjectTest, AMirroredOrTurnedVideoDrawsItsSizeAboutItsCentre)
{
    std::unique_ptr<CVideoObject> plain = Video("");
    ASSERT_TRUE(plain->LoadAssets());
    const std::vector<lk::plat::gpu::Vertex> straight =
        Frame([&](lk::graphics::CRenderer& r) { plain->DrawObject(r); });
    ASSERT_FALSE(straight.empty());
    float cx = 0.0f, cy = 0.0f;
    // The centre is the average of the drawn vertices. This also holds for two triangles that
    // share a diagonal, because the two corners counted twice lie opposite each other and cancel
    // out.
    for (const auto& vertex : straight)
    {
        cx += vertex.x / static_cast<float>(straight.size());
        cy += vertex.y / static_cast<float>(straight.size());
    }
    const struct
    {
        const char* attributes;
        float angle;
        bool flipH, flipV;
    } cases[] = {
        {"", 0.0f, false, false},
        {R"(flip_h="true")", 0.0f, true, false},
        {R"(flip_v="true")", 0.5f, false, true},
        {"", -1.2f, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + " angle " + std::to_string(c.angle));
        std::unique_ptr<CVideoObject> video = Video(c.attributes);
        video->SetAngle(c.angle);
        ASSERT_TRUE(video->LoadAssets());
        const std::vector<lk::plat::gpu::Vertex> drawn =
            Frame([&](lk::graphics::CRenderer& r) { video->DrawObject(r); });
        // The same number of vertices as the plain video means that mirroring or turning neither
        // adds nor drops geometry, and that the loop below has something to check.
        ASSERT_EQ(drawn.size(), straight.size());
        // Turned back about the centre, every corner sits half the size away; a mirrored axis runs its texture
        // coordinates the other way.
        float uLeft = 0.0f, uRight = 0.0f, vTop = 0.0f, vBottom = 0.0f;
        for (const auto& vertex : drawn)
        {
            const float dx = vertex.x - cx;
            const float dy = vertex.y - cy;
            // Rotates the offset from the centre back by the angle, so the corners of a turned
            // video can be compared with the upright half sizes of 64 x 48, which are 32 and 24.
            const float lx = dx * std::cos(c.angle) + dy * std::sin(c.angle);
            const float ly = dy * std::cos(c.angle) - dx * std::sin(c.angle);
            EXPECT_NEAR(std::fabs(lx), 32.0f, 0.01f);
            EXPECT_NEAR(std::fabs(ly), 24.0f, 0.01f);
            (lx < 0.0f ? uLeft : uRight) = vertex.u;
            (ly < 0.0f ? vTop : vBottom) = vertex.v;
        }
        // Unflipped, u grows from left to right and v from top to bottom, so the comparison is
        // true only for a mirrored axis. The sides are told apart after turning back, so the angle
        // does not disturb them.
        EXPECT_EQ(uLeft > uRight, c.flipH);
        EXPECT_EQ(vTop > vBottom, c.flipV);
    }
}

TEST_F(VideoObjectTest, AMissingVideoCompletesAtOnceAndIsNeverDrawnNorHit)
{
    std::unique_ptr<CVideoObject> video =
        MakeAs<CVideoObject>(R"(<video id="v" guid="d1" video_id="gone" offset="50 50" size="64 48" color="-1"/>)");
    // Starting must cope with an unknown id: the video stays null, and the hit test, update and
    // drawing that follow all have to work without it.
    video->Start();
    EXPECT_EQ(video->GetVideo(), nullptr);
    EXPECT_FALSE(Hit(*video, 50, 50));
    video->Update();
    EXPECT_TRUE(Frame([&](lk::graphics::CRenderer& r) { video->DrawObject(r); }).empty());
    EXPECT_EQ(video->GetDuration(), 0u);
    EXPECT_NE(Log().find("Unknown video 'gone' of object 's/v'"), std::string::npos);
}
} // namespace
