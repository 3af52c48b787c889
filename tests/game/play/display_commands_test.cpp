// The game's display and sound commands and the two scene commands, made by the registry from records written
// here: the built-ins' visible work with the asset handling of auto-loaded objects, the sound commands' calls to
// the audio manager, and the camera lock of "disable_scaler".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/play/display_commands.h"
#include "game/play/scene_commands.h"
#include "game/scene/auto_load_fixture.h"
#include "game/scene/quest_view.h"
#include "qe/clip_object.h"
#include "qe/scene_view.h"
#include "sound/recording_audio_manager.h"

namespace
{
using lk::test::AutoImage;
using lk::test::Pairs;
using qe::CSceneObject;

// The painting starts hidden and the loop has the flag that makes its video repeat. Both videos
// carry the label "film" and so share one package, whose load count tells whether either still
// holds it. The plain image is neither auto-loaded nor a video or clip, for the cases where a
// command must leave its object alone.
const char* const kObjects =
    R"(<image id="painting" guid="1" ctype="auto_load_image" label="painting" image_id="none" size="64 64")"
    R"( object_flags="2"/>)"
    R"(<video id="film" guid="2" ctype="auto_load_video" label="film" video_id="none"/>)"
    R"(<video id="loop" guid="3" ctype="auto_load_video" label="film" video_id="none" animation_flags="2"/>)"
    R"(<clip id="orbit" guid="4" clip_id="none"/>)"
    R"(<image id="plain" guid="5" image_id="none" size="64 64"/>)";

// Fixture in which Make builds a command from its name and arguments and Frame lets time pass for
// it. What a command does is read from the scene's objects and from the list of calls the audio
// recorder keeps.
class DisplayCommandsTest : public lk::test::AutoLoadTest
{
protected:
    void SetUp() override
    {
        AutoLoadTest::SetUp();
        m_Audio = lk::test::CRecordingAudioManager::Install();
        // Make can only build commands whose registration has run, so a test of a further command
        // needs its function in this list. One registration may serve several names, as the tests
        // also use "play_anim_ex" and "sync_start".
        for (auto* registration :
             {&game::RegisterHideCommand, &game::RegisterShowCommand, &game::RegisterPlayAnimationCommand,
              &game::RegisterStopVideoCommand, &game::RegisterSyncAnimationCommand, &game::RegisterClipSoundCommand,
              &game::RegisterPlaySoundExCommand, &game::RegisterStopSoundCommand, &game::RegisterStopMusicCommand,
              &game::RegisterDisableScalerCommand, &game::RegisterStopAnimationCommand})
            registration();
        LoadLevel(kObjects);
    }
    void TearDown() override
    {
        // The recorder is the installed audio manager and is destroyed here, after which m_Audio
        // must not be used.
        lk::sound::DestroyAudioManager();
        AutoLoadTest::TearDown();
    }
    // The calls since the last look.
    std::vector<std::string> Calls() { return std::exchange(m_Audio->m_Calls, {}); }
    uint32_t LastHandle() const
    {
        // A started sound is recorded as "play chime -> 1"; the text after "-> " is the handle,
        // here 1. The last record must therefore be a play, and the handle has to be read before
        // Calls empties the list.
        const std::string& call = m_Audio->m_Calls.back();
        return static_cast<uint32_t>(std::stoul(call.substr(call.find("-> ") + 3)));
    }

    // Not owned: it points to the manager that SetUp installs and TearDown destroys.
    lk::test::CRecordingAudioManager* m_Audio = nullptr;
};

TEST_F(DisplayCommandsTest, ShowLoadsAnAutoLoadedImageAndHideReleasesItWhenTheFadeHasEnded)
{
    EXPECT_TRUE(Make("show", {{"object", "painting"}})->IsComplete());
    AutoImage& painting = As<AutoImage>("painting");
    EXPECT_FALSE(painting.HasFlag(CSceneObject::kHidden));
    EXPECT_TRUE(Package("painting").IsLoaded());

    // The fade lasts 300 ms: after 200 the image is still partly visible and needs its assets, and
    // the further 100 end it exactly. Releasing earlier would take the picture away in the middle
    // of the fade.
    qe::scripts::CommandPtr hide = Make("hide", {{"object", "painting"}, {"time", "300"}});
    Frame(*hide, 200);
    EXPECT_FALSE(hide->IsComplete());
    EXPECT_TRUE(Package("painting").IsLoaded()) << "still fading out";
    Frame(*hide, 100);
    EXPECT_TRUE(hide->IsComplete());
    EXPECT_TRUE(painting.HasFlag(CSceneObject::kHidden));
    EXPECT_EQ(painting.GetPackages(), nullptr);
    EXPECT_EQ(Package("painting").GetState(), lk::res::CPackage::State::Unloaded);

    // Deleted by the scene in the middle of the fade: the command ends without it.
    ASSERT_TRUE(Make("show", {{"object", "painting"}})->IsComplete());
    // The image is shown again first, so that there is a new fade to interrupt. It is removed
    // before any time has passed, and after 100 of the 300 ms the command already reports its end,
    // since nothing is left to fade.
    hide = Make("hide", {{"object", "painting"}, {"time", "300"}});
    m_Scene->RemoveObject(&painting);
    m_Scene->ApplyObjectChanges();
    Frame(*hide, 100);
    EXPECT_TRUE(hide->IsComplete());
}

TEST_F(DisplayCommandsTest, AutoLoadedVideosKeepTheirAssetsWhilePlaying)
{
    auto& film = As<game::CAutoLoadVideo>("film");
    auto& loop = As<game::CAutoLoadVideo>("loop");
    // A looping video: complete at once, playing on, loaded.
    EXPECT_TRUE(Make("play_animation", {{"object", "loop"}})->IsComplete());
    // A video that repeats has no end to wait for, so the command must not hold up the script that
    // runs it.
    EXPECT_TRUE(loop.IsPlaying());
    EXPECT_NE(loop.GetPackages(), nullptr);
    // Hidden while playing: it keeps its assets.
    EXPECT_TRUE(Make("hide", {{"object", "loop"}})->IsComplete());
    EXPECT_NE(loop.GetPackages(), nullptr);
    // Stopped while hidden: released.
    EXPECT_TRUE(Make("stop_video", {{"video", "loop"}})->IsComplete());
    EXPECT_FALSE(loop.IsPlaying());
    EXPECT_EQ(loop.GetPackages(), nullptr);

    // A plain one for a given time, hidden by its end: stopped and released then.
    qe::scripts::CommandPtr play = Make("play_anim_ex", {{"object", "film"}, {"time", "500"}});
    EXPECT_TRUE(Package("film").IsLoaded());
    ASSERT_FALSE(play->IsComplete());
    // The flag is set directly, without a hide command, so the release seen below is the work of
    // the play command's end alone.
    film.SetFlags(film.GetFlags() | CSceneObject::kHidden);
    // 499 + 1 = 500 ms: the video plays up to the last millisecond and stops on the given time,
    // not a frame before.
    Frame(*play, 499);
    EXPECT_TRUE(film.IsPlaying());
    Frame(*play, 1);
    EXPECT_TRUE(play->IsComplete());
    EXPECT_FALSE(film.IsPlaying());
    EXPECT_EQ(film.GetPackages(), nullptr);
    // The package is shared with the looping video, so the count reaches 0 only because that one
    // was released above too.
    EXPECT_EQ(Package("film").GetLoadCount(), 0u);
}

TEST_F(DisplayCommandsTest, PlaySoundExClampsTheVolumeAndRestartsASoundThatPlays)
{
    // Volumes run from 0 to 100, and "37.5" keeps its fraction. A value outside the range plays at
    // full volume on either side: "-5" gives 100, not 0, while "0" is a valid volume and stays
    // silent.
    const struct
    {
        const char* volume;
        float played;
    } cases[] = {{"100", 100.0f}, {"150", 100.0f}, {"-5", 100.0f}, {"37.5", 37.5f}, {"", 100.0f}, {"0", 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_TRUE(Make("play_sound_ex", {{"a", "0"}, {"b", "chime"}, {"c", c.volume}})->IsComplete());
        EXPECT_FLOAT_EQ(m_Audio->GetVolume(LastHandle()), c.played) << "volume '" << c.volume << "'";
    }
    // The sound started last, at volume 0, still counts as playing, so it can show that a new
    // start ends the old one.
    const uint32_t before = LastHandle();
    ASSERT_TRUE(m_Audio->IsPlaying(before));
    Calls();
    EXPECT_TRUE(Make("play_sound_ex", {{"a", ""}, {"b", "chime"}})->IsComplete());
    const std::vector<std::string> calls = Calls();
    // Makes sure there is a first and a last call to look at. Others may stand between them, so
    // only the two ends are compared.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), "stop_asset chime 0") << "the running instances stop before the new one starts";
    // Finding the text at position 0 makes this a test of how the call begins, as the handle after
    // it may vary.
    EXPECT_EQ(calls.back().rfind("play chime", 0), 0u);
    // The old handle is asked only after the manager has updated, by when the stop has taken
    // effect.
    m_Audio->Update();
    EXPECT_FALSE(m_Audio->IsPlaying(before));

    // No sound name, or too many values: nothing.
    EXPECT_TRUE(Make("play_sound_ex", {{"a", "100"}})->IsComplete());
    // The first three values alone would play the chime; the fourth makes the whole command do
    // nothing.
    EXPECT_TRUE(Make("play_sound_ex", {{"a", "0"}, {"b", "chime"}, {"c", "1"}, {"d", "1"}})->IsComplete());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DisplayCommandsTest, SoundAndClipCommands)
{
    // The values are taken as "a", then "b": for stop_sound the first is passed on with the stop
    // and the second names the sound. Without a name no call is made. sync_start makes none either
    // if its object is no video. Handle 1 in the last case holds because nothing before it in this
    // test starts a sound.
    const struct
    {
        const char* name;
        Pairs arguments;
        std::vector<std::string> calls;
    } cases[] = {
        {"stop_sound", {{"a", "0.5"}, {"b", "chime"}}, {"stop_asset chime 0.5"}},
        {"stop_sound", {{"a", ""}, {"b", "chime"}}, {"stop_asset chime 0"}},
        {"stop_sound", {{"a", "0.5"}}, {}},
        {"stop_music", {}, {}},
        {"sync_start", {{"a", "chime"}, {"b", "plain"}}, {}},
        {"sync_start", {{"a", "chime"}, {"b", "film"}}, {"stop_asset chime 0", "play chime -> 1"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(Make(c.name, c.arguments)->IsComplete()) << c.name;
        // Calls empties the list, so each case is compared with its own calls only.
        EXPECT_EQ(Calls(), c.calls) << c.name;
    }
    EXPECT_TRUE(As<game::CAutoLoadVideo>("film").IsPlaying()) << "sync_start plays the video from its start";

    auto& orbit = As<qe::CClipObject>("orbit");
    // The value says whether the clip is to be heard, so "false" mutes it and "true" brings the
    // sound back.
    EXPECT_TRUE(Make("clip_sound", {{"a", "false"}, {"b", "orbit"}})->IsComplete());
    EXPECT_TRUE(orbit.GetClip().IsMuted());
    EXPECT_TRUE(Make("clip_sound", {{"a", "true"}, {"b", "orbit"}})->IsComplete());
    EXPECT_FALSE(orbit.GetClip().IsMuted());

    // Started first, to show that the command for another object does not stop it and that the one
    // naming it does.
    orbit.Play();
    EXPECT_TRUE(Make("stop_animation", {{"animation", "plain"}})->IsComplete()) << "no clip: left alone";
    EXPECT_TRUE(orbit.IsPlaying());
    EXPECT_TRUE(Make("stop_animation", {{"animation", "orbit"}})->IsComplete());
    EXPECT_FALSE(orbit.IsPlaying());
}

TEST_F(DisplayCommandsTest, DisableScalerGlidesTheCameraBackAndLocksIt)
{
    // The scene is twice as wide as the 800 x 600 view and equally high, so the camera has room to
    // move sideways.
    WriteSceneLevel(kObjects, R"( size="1600 600")");
    ASSERT_EQ(Compile(), 0u);
    auto level = std::make_unique<qe::CLevel>();
    ASSERT_TRUE(level->Load(Level(), nullptr, nullptr, nullptr));
    // Looked up before the level is moved into the view, as the local pointer is empty from then
    // on. The fixture's scene now belongs to this level.
    m_Scene = level->FindScene(qe::LevelText("s"));
    const boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
    view->SetSize(800.0f, 600.0f);
    view->SetLevel(std::move(level));
    // Without a scene shown only the lock changes.
    EXPECT_TRUE(Make("disable_scaler", {{"disable", "true"}})->IsComplete());
    lk::misc::CViewController& camera = view->GetMainSceneView().GetCamera();
    EXPECT_TRUE(camera.m_Locked);
    view->OpenSceneByName(qe::LevelText("s"), true);

    // Zoomed in over the right part of the scene.
    camera.m_Locked = false;
    camera.m_MaxScaleX = camera.m_MaxScaleY = 2.0f;
    camera.ZoomAt({700.0f, 300.0f}, 2.0f, true);
    ASSERT_FLOAT_EQ(camera.m_Scale.m_X, 2.0f);
    EXPECT_TRUE(Make("disable_scaler", {{"disable", "true"}})->IsComplete());
    EXPECT_TRUE(camera.m_Locked);
    // Only the targets have changed so far; the camera itself still has to travel. At scale 1 the
    // 600 high scene just fills the view, and 1600 / 2 = 800 is its middle.
    EXPECT_FLOAT_EQ(camera.m_Scale.GetTarget().x, 1.0f) << "the smallest scale";
    EXPECT_FLOAT_EQ(camera.m_Pan.GetTarget().x, 800.0f) << "the centre of the scene";
    camera.PanBy({300.0f, 0.0f}, false);
    EXPECT_FLOAT_EQ(camera.m_Pan.GetTarget().x, 800.0f) << "a pan meanwhile is ignored";
    // 600 frames of 16 ms are 9.6 seconds, ample for the glide to settle. The lock refuses new
    // pans but must not stop the movement already under way.
    for (int frame = 0; frame < 600; ++frame)
    {
        Tick(16.0);
        camera.Update();
    }
    EXPECT_NEAR(camera.m_Pan.m_X, 800.0f, 2.0f) << "the return went on";
    camera.PanBy({300.0f, 0.0f}, false);
    EXPECT_FLOAT_EQ(camera.m_Pan.GetTarget().x, 800.0f) << "and afterwards";

    // Only "true" locks: capitals unlock.
    EXPECT_TRUE(Make("disable_scaler", {{"disable", "TRUE"}})->IsComplete());
    EXPECT_FALSE(camera.m_Locked);
    // The view is half as wide as the scene and centred, so there is room for the pan to show that
    // the camera obeys again.
    camera.PanBy({300.0f, 0.0f}, false);
    EXPECT_GT(camera.m_Pan.GetTarget().x, 800.0f);
}
} // namespace
