// The level page's outline: the sample's demo level scene by scene with its objects and script blocks by kind (from
// its folder, or from the registry's description of its XML or its bindump), and the log line of a level or a script
// whose scene file is broken; a click on the start scene names the front object hit; what a click would do and where
// the hint points; the scenes' music played on the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/fs/temp_tree.h"
#include "core/misc/text.h"
#include "game/app/game_sounds.h"
#include "game/hud/hud_events.h"
#include "game/scene/quest_view.h"
#include "gui/cursor_manager.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "sample/sample_level_page.h"
#include "sample_folder_fixture.h"
#include "sample_scripted_app.h"
#include "sound/audio_manager.h"
#include "sound/recording_audio_manager.h"

// Checks what the level page says and plays for the demo level. The first three tests need no
// window: they call the page's own functions on a folder, a loaded description, objects made from
// compiled data, or a level whose scripts were started. The last one runs the page in a scripted
// application, with a recording audio manager installed beforehand, and reads the calls logged
// between steps. Its steps depend on their order, since the handle logged when a music starts is
// the one expected when it stops.
TEST(SampleLevelPage, OutlinesTheDemoLevelOrNamesWhyItDoesNotCompile)
{
    const std::string demo = std::string(LK_SOURCE_DIR) + "/data/sample/levels/demo";
    // One line for the level, then two for each scene: 1 + 3 * 2 = 7. The lists are compared
    // whole, so a change to the demo level's objects, blocks or data size has to be made here too.
    const std::vector<std::u16string> expected = {
        u"Level \"demo\" of packages \"main_package\": 3 scenes in 8192 bytes of level data",
        u"Scene \"scene_a\" (start), 1366 x 768: 2 areas, 3 images, 1 clip, 1 video",
        u"Blocks: 2 action, 1 auto action, 1 scene",
        u"Scene \"scene_b\", 1366 x 768: 1 group, 2 areas, 3 images, 1 video",
        u"Blocks: 1 environment, 2 scene, 1 minigame, 1 scene event, 1 group, 1 or, 1 external event",
        u"Scene \"mini_chest\" (miniscene), 600 x 400: 1 group, 1 area, 2 images, 1 clip",
        u"Blocks: 1 action, 1 scene, 1 cycle",
    };
    EXPECT_EQ(MakeLevelOutline(lk::fs::CPath::FromNarrow(demo)), expected);

    // The registry's descriptions give the same outline, compiled from the XML or read from the bindump.
    qe::CLevelDescription compiled;
    ASSERT_TRUE(compiled.LoadFromPath(lk::fs::CPath::FromNarrow(demo + "/level.xml")));
    EXPECT_EQ(MakeLevelOutline(compiled), expected);
    lk::test::TempDir dumps;
    // The dump is a single file: the level's bytes first, the scripts' bytes right after them.
    lk::test::WriteWholeFile(
        dumps / "_b_level_demo.xml",
        lk::test::ReadWholeFile(std::string(LK_SOURCE_DIR) + "/tests/data/qe/demo_level.qst") +
            lk::test::ReadWholeFile(std::string(LK_SOURCE_DIR) + "/tests/data/qe/demo_script.qsc"));
    qe::CLevelDescription read;
    ASSERT_TRUE(read.LoadFromPath(lk::fs::CPath::FromNarrow(std::string(dumps / "_b_level_demo.xml"))));
    EXPECT_EQ(MakeLevelOutline(read), expected);

    // The scenes are broken in a temporary copy, which leaves the sample's own folder as it is.
    lk::test::TempDir broken;
    std::filesystem::copy(demo, broken.Path(), std::filesystem::copy_options::recursive);
    // Opening the stream empties the copied file, and the temporary stream closes at the end of
    // the statement, so the text is on disk before the outline reads it.
    std::ofstream(broken / "scene_b.xml") << "<?xml version=\"1.0\"?><scene id=\"scene_b\"><objects><door/>"
                                             "</objects></scene>";
    const std::vector<std::u16string> lines = MakeLevelOutline(lk::fs::CPath::FromNarrow(broken.Path()));
    // A scene that does not compile takes the whole outline with it: its error is the one line
    // left. The assertion guards the index below.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(u"scene_b.xml: element <door> is no object"), std::u16string::npos);

    // Scripts that do not compile leave the level's outline and name their failure last.
    std::filesystem::copy(demo + "/scene_b.xml", broken / "scene_b.xml",
                          std::filesystem::copy_options::overwrite_existing);
    // The objects are valid though empty, so the fault is in the scripts alone. The line break
    // puts <door/> on the second line of the file, which is the 2 in the message expected below.
    std::ofstream(broken / "mini_chest.xml") << "<?xml version=\"1.0\"?><scene id=\"mini_chest\"><objects/>\n"
                                                "<scripts><door/></scripts></scene>";
    const std::vector<std::u16string> outline = MakeLevelOutline(lk::fs::CPath::FromNarrow(broken.Path()));
    // The level, its three scenes and the failure: 1 + 3 + 1 = 5. The lines of blocks are missing
    // because no scripts were compiled.
    ASSERT_EQ(outline.size(), 5u);
    // The replaced scene gives no size and no miniscene mark, hence 0 x 0 and the plain name.
    EXPECT_EQ(outline[3], u"Scene \"mini_chest\", 0 x 0: no objects");
    EXPECT_NE(outline[4].find(u"mini_chest.xml:2: <door> is no block element"), std::u16string::npos);
}

TEST(SampleLevelPage, AClickFindsTheFrontObjectThatIsHit)
{
    // Holds the compiled level that the views below read; it is released by hand at the end of the
    // test.
    lk::fs::FileData data;
    std::string error;
    ASSERT_TRUE(
        CompileLevel(lk::fs::CPath::FromNarrow(std::string(LK_SOURCE_DIR) + "/data/sample/levels/demo"), data, error))
        << error;
    qe::CScene scene;
    const auto view = qe::CLevelView(data.data).GetFirstScene();
    std::vector<std::unique_ptr<qe::CSceneObject>> objects;
    // One cursor serves the whole loop: the loop relies on CreateObject moving it on to the next
    // object.
    qe::CObjectView cursor = view.GetFirstObject();
    for (uint32_t i = 0; i < view.GetObjectCount(); ++i)
        objects.push_back(scene.CreateObject(cursor));
    // A null id stands for a point where nothing is hit.
    const struct
    {
        lk::misc::IntVector point;
        const char* id;
    } cases[] = {{{150, 200}, "door"}, {{1290, 320}, "exit_b"}, {{600, 400}, nullptr}};
    for (const auto& c : cases)
    {
        const qe::CSceneObject* hit = FindFrontObject(objects, c.point);
        // Both sides become text, so a null hit compares as "none" and a failure prints the ids.
        EXPECT_EQ(hit ? std::string(hit->GetId().c_str()) : std::string("none"), c.id ? c.id : "none")
            << "pictures are not loaded here: never hit";
    }
    // The first object is the door hit above. Once disabled it is passed over, and no object
    // behind it takes the hit.
    objects.front()->SetFlags(qe::CSceneObject::kDisabled);
    EXPECT_EQ(FindFrontObject(objects, {150, 200}), nullptr);
    // The objects were made from views of the data, so they go before its bytes are released.
    objects.clear();
    lk::fs::ReleaseFileData(&data);
}

// Works on a level made from the description, with no quest view: the scene is passed in, so
// scene_b can be asked about without being opened.
TEST(SampleLevelPage, NamesWhatAClickWouldDoAndWhereTheHintPoints)
{
    qe::CLevelDescription description;
    ASSERT_TRUE(description.LoadFromPath(
        lk::fs::CPath::FromNarrow(std::string(LK_SOURCE_DIR) + "/data/sample/levels/demo/level.xml")));
    std::unique_ptr<qe::CLevel> level = description.CreateLevel(nullptr, nullptr);
    ASSERT_TRUE(level && level->GetScript());
    level->StartScripts();
    qe::CScene& scene = *level->FindScene(qe::LevelText("scene_a"));
    // The door's first block needs nothing; the key's use waits for it.
    EXPECT_EQ(DescribeClick(scene, {150, 200}), "3: use door");
    EXPECT_EQ(DescribeClick(scene, {1290, 320}), "4: exit_b goes to scene_b");
    EXPECT_EQ(DescribeClick(scene, {683, 700}), "") << "the backdrop has no block";
    EXPECT_EQ(DescribeClick(*level->FindScene(qe::LevelText("scene_b")), {600, 500}), "5: chest opens mini_chest");
    const qe::LevelText nothing;
    const qe::CSceneObject* hint = scene.FindHintTarget(&nothing, false);
    // The hint names the door, whose first block can run at once. A null target would read as
    // "none".
    EXPECT_EQ(hint ? std::string(hint->GetId().c_str()) : "none", "door");
}

namespace
{
// The resources are made once the sample's folder is current, and the manager goes before the base
// teardown.
class SampleLevelMusicTest : public lk::test::SampleFolderTest
{
protected:
    void SetUp() override
    {
        SampleFolderTest::SetUp();
        lk::res::CResourceManager::CreateInstance();
        lk::res::CStringsFactory::CreateInstance();
    }
    void TearDown() override
    {
        lk::res::CResourceManager::DestroyInstance();
        SampleFolderTest::TearDown();
    }
};

// Looks through the direct children of the main window and returns the first quest view, or null
// when there is no window or no such child. The pointer is not owned; the steps look it up anew.
game::CQuestView* FindQuestView(const lk::test::CScriptedApplication& app)
{
    const lk::gui::WindowPtr main = app.GetMainWindow();
    if (!main)
        return nullptr;
    for (const lk::gui::WidgetPtr& child : main->GetChildren())
    {
        if (auto* view = dynamic_cast<game::CQuestView*>(child.get()))
            return view;
    }
    return nullptr;
}
} // namespace

// The page plays the level's scene music from properties/scene_music.xml: scene_a's loop, scene_b's with a fade, the
// miniscene keeping it; leaving the page fades it out. Pointer moves over the scene let the game's cursors choose.
// The game's sounds come from the sample's table.
TEST_F(SampleLevelMusicTest, ScenesHaveTheirOwnMusicAndTheMiniSceneKeepsIt)
{
    // Installed before the application is made, so that the calls made at its start-up are logged
    // too.
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    // Returns the music starts and the stops logged since the last clearing, then empties the
    // whole log. Other calls, such as clicks, are dropped with it.
    const auto music = [audio] {
        std::vector<std::string> calls;
        for (const std::string& call : audio->m_Calls)
        {
            // rfind with position 0 can match only at the start of the call, so this tests for a
            // prefix.
            if (call.rfind("play music", 0) == 0 || call.rfind("stop ", 0) == 0)
                calls.push_back(call);
        }
        audio->m_Calls.clear();
        return calls;
    };
    using Calls = std::vector<std::string>;
    // Handles cut from the play calls, kept outside the steps because a later step expects them in
    // a stop call.
    std::string handleA;
    std::string handleB;
    {
        lk::test::CScriptedApplication app;
        app.m_Script = {
            [&](lk::test::CScriptedApplication& a) -> bool {
                game::CQuestView* view = FindQuestView(a);
                // The page may not have its view or scene yet; the step waits until both are
                // there.
                if (!view || !view->GetCurrentScene())
                    return false;
                const Calls calls = music();
                EXPECT_EQ(calls.size(), 1u);
                if (!calls.empty())
                {
                    // The arrow is part of the prefix, so music_loop_mono would not pass for
                    // music_loop. What follows it is the handle: "play music_loop -> 7" would give
                    // "7", and the next step would expect "stop 7 500".
                    EXPECT_EQ(calls[0].rfind("play music_loop -> ", 0), 0u) << calls[0];
                    handleA = calls[0].substr(std::string("play music_loop -> ").size());
                }
                a.Move(a.WindowPoint(*view, {0.15f, 0.3f}));
                // The game's sounds were made at start-up from the sample's table.
                EXPECT_EQ(game::CGameSounds::GetInstance().GetSounds().size(), 13u);
                game::HintApplyEvent().Fire();
                // music() emptied the log above, so the one call here comes from the hint event.
                EXPECT_EQ(audio->m_Calls.size(), 1u);
                // "play click " is 11 characters long; the cut leaves out the rest of the call,
                // which is not checked.
                EXPECT_EQ(audio->m_Calls.empty() ? "" : audio->m_Calls[0].substr(0, 11), "play click ");
                audio->m_Calls.clear();
                return true;
            },
            [&](lk::test::CScriptedApplication& a) -> bool {
                // Checked a step after the pointer was moved, not in the same one.
                EXPECT_EQ(lk::gui::CCursorManager::Instance().GetCursor(), lk::gui::CCursorManager::kPointer)
                    << "the scene's analysis finds nothing yet";
                FindQuestView(a)->OpenSceneByName(qe::LevelText("scene_b"), false);
                // The log is read right after the scene is opened, so both calls must be made
                // within OpenSceneByName: first the stop of the old music, then the start of the
                // new.
                const Calls calls = music();
                EXPECT_EQ(calls.size(), 2u);
                if (calls.size() == 2)
                {
                    EXPECT_EQ(calls[0], "stop " + handleA + " 500");
                    EXPECT_EQ(calls[1].rfind("play music_loop_mono -> ", 0), 0u) << calls[1];
                    handleB = calls[1].substr(std::string("play music_loop_mono -> ").size());
                }
                return true;
            },
            [&](lk::test::CScriptedApplication& a) -> bool {
                // Opened and closed within one step, so the empty log below covers both changes of
                // scene.
                FindQuestView(a)->OpenSceneByName(qe::LevelText("mini_chest"), false);
                FindQuestView(a)->CloseCurrentScene(false);
                EXPECT_TRUE(music().empty()) << "the miniscene keeps the music";
                a.Key(SDLK_PAGEDOWN);
                return true;
            },
            [&](lk::test::CScriptedApplication&) -> bool {
                const Calls calls = music();
                // The whole list is compared: one stop, of the music scene_b started, and no new
                // music after it.
                EXPECT_EQ(calls, (Calls{"stop " + handleB + " 500"})) << "leaving the page fades the music out";
                return true;
            },
        };
        ASSERT_TRUE(app.PlayOnPage(u"Level"));
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    // Comes after the application's block, so the recorder is still there while the application
    // shuts down.
    lk::sound::DestroyAudioManager();
}
