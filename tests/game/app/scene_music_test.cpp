// Scene music: the table of a level from "properties/scene_music.xml", the switch with a 500 ms fade when a scene
// or miniscene of other music opens, the same music going on, and music started paused under a cutscene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/diag/message_box.h"
#include "core/fs/file_access.h"
#include "core/fs/file_data.h"
#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "game/app/scene_music.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/scene.h"
#include "res/resource_manager.h"
#include "sound/recording_audio_manager.h"

namespace
{
using qe::LevelText;
using Id = game::CSceneMusic::Id;
using Calls = std::vector<std::string>;

// RecordMessage fills this with the level, a space and the text, so a test can compare whole
// reports. It is global because the handler receives no context argument through which it could
// reach the fixture.
std::vector<std::string> g_Messages;
int RecordMessage(int level, const char*, const char* text)
{
    g_Messages.push_back(std::to_string(level) + " " + text);
    return 0;
}

// Builds a small level and its music file in a temporary folder, loads the level into a quest view
// and records audio calls in a list. The working directory, the message box handler and the box
// level belong to the whole process, so SetUp saves them and TearDown puts them back.
class SceneMusicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Old = std::filesystem::current_path();
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const std::filesystem::path folder = m_Dir.Path();
        std::filesystem::create_directories(folder / "level");
        std::ofstream(folder / "level/level.xml")
            << decl << R"(<level id="l"><scenes><scene id="a"/><scene id="b"/><scene id="c"/>)"
            << R"(<scene id="m"/><scene id="n"/></scenes></level>)";
        for (const char* id : {"a", "b", "c"})
            std::ofstream(folder / "level" / (std::string(id) + ".xml"))
                << decl << "<scene id=\"" << id << R"(" size="800 600"><objects/></scene>)";
        // Scenes m and n differ from a to c by flags 2 and their smaller size; the tests open them
        // as miniscenes over a full scene.
        for (const char* id : {"m", "n"})
            std::ofstream(folder / "level" / (std::string(id) + ".xml"))
                << decl << "<scene id=\"" << id << R"(" flags="2" size="200 100"><objects/></scene>)";
        std::filesystem::create_directories(folder / "properties");
        // The level groups lie at any depth; child names are free; a later scene id wins.
        std::ofstream(folder / "properties/scene_music.xml")
            << decl << R"(<scene_music><chapter><level id="l" default_music_id="mus_x">)"
            << R"(<scene id="b" music_id="mus_b"/><scene id="m" music_id="mus_x"/><s id="n" music_id="mus_n0"/>)"
            << R"(<s id="n" music_id="mus_y"/></level></chapter>)"
            << R"(<level id="quiet"><scene id="b" music_id="mus_b"/></level></scene_music>)";
        qe::CLevelCompiler compiler;
        ASSERT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow((folder / "level").string()), m_Data), 0u)
            << compiler.GetError();
        auto level = std::make_unique<qe::CLevel>();
        ASSERT_TRUE(level->Load(qe::CLevelView(m_Data.data), nullptr, nullptr, nullptr));
        lk::test::RegisterMinisceneTemplateTypes();
        ASSERT_TRUE(m_Template.LoadXmlString(
            ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><quest_view_widget width=\"400\" height=\"300\">" +
             lk::test::MinisceneWidgetXml(400, 300) + "</quest_view_widget>")
                .c_str()));
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_Template.GetFirstGroup(), nullptr));
        m_View->SetSize(400.0f, 300.0f);
        m_View->SetLevel(std::move(level));
        m_Audio = lk::test::CRecordingAudioManager::Install();
        // The tests rewrite and remove "properties/scene_music.xml" by its relative path, so the
        // temporary folder has to be the working directory before a test body runs.
        std::filesystem::current_path(folder);
        // The list outlives the fixture, so reports left by an earlier test would otherwise be
        // counted in this one.
        g_Messages.clear();
        m_OldHandler = lk::diag::SetMessageBoxHandler(RecordMessage);
        // Boxes from level 1: the handler sees the reports that are otherwise only logged.
        m_OldBoxLevel = lk::diag::GetMessageBoxLevel();
        lk::diag::SetMessageBoxLevel(1);
    }
    void TearDown() override
    {
        lk::diag::SetMessageBoxLevel(m_OldBoxLevel);
        lk::diag::SetMessageBoxHandler(m_OldHandler);
        // The temporary folder is removed when m_Dir is destroyed, after TearDown; some systems
        // refuse to delete a folder that is still the working directory.
        std::filesystem::current_path(m_Old);
        lk::fs::DestroyFileAccess();
        // The view owns the level that was loaded from m_Data, so it goes before the data is
        // released.
        m_View.reset();
        lk::sound::DestroyAudioManager();
        lk::fs::ReleaseFileData(&m_Data);
        lk::res::CResourceManager::DestroyInstance();
    }
    qe::CScene* Scene(const char* id) { return m_View->GetLevel()->FindScene(LevelText(id)); }
    void Open(const char* id) { m_View->OpenSceneByName(LevelText(id), true); }
    // The audio calls since the last, with the handles written as the music ids they belong to.
    // The hold of every sound over a scene's load (pause_all ... resume_all, then each sound resumed) is left out.
    Calls Take()
    {
        Calls calls;
        bool held = false;
        bool resuming = false;
        for (const std::string& call : m_Audio->m_Calls)
        {
            if (call == "pause_all" || call == "resume_all")
            {
                held = call == "pause_all";
                resuming = !held;
                continue;
            }
            // Only the unbroken run of "resume" calls right after resume_all is dropped; the first
            // other call ends it. From "pause_all", "resume_all", "resume 1", "stop 1 500",
            // "resume 2" the result is "stop 1 500", "resume 2".
            resuming = resuming && call.rfind("resume ", 0) == 0;
            if (!held && !resuming)
                calls.push_back(call);
        }
        m_Audio->m_Calls.clear();
        return calls;
    }

    lk::test::TempDir m_Dir;
    std::filesystem::path m_Old;
    lk::fs::FileData m_Data;
    lk::core::CSettings m_Template;
    boost::intrusive_ptr<game::CQuestView> m_View;
    // Not owned here: DestroyAudioManager in TearDown ends the manager, and the pointer must not
    // be used after that.
    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    lk::diag::MessageBoxHandler m_OldHandler = nullptr;
    int m_OldBoxLevel = 0;
};

TEST_F(SceneMusicTest, ScenesSwitchTheirMusicWithAFade)
{
    game::CSceneMusic music;
    // This is the one time the test hands over a scene. Later scenes are only opened on the view,
    // and the music object has to follow them by itself.
    music.Load(m_View->GetLevel(), Scene("a"));
    EXPECT_EQ(music.GetDefaultMusicId(), Id("mus_x"));
    EXPECT_EQ(music.GetCurrentScene(), Scene("a"));
    EXPECT_EQ(music.GetMusicOf(Scene("n")), Id("mus_y")) << "a later scene id wins";
    EXPECT_TRUE(Take().empty()) << "loading plays nothing";

    Open("a");
    // Scene a has no entry in the file, so the default is used. Nothing was playing before, so no
    // "stop" comes first.
    EXPECT_EQ(Take(), (Calls{"play mus_x -> 1"})) << "the level's default";
    EXPECT_EQ(m_Audio->GetRepeatCount(1), -1) << "looping";
    // Scene m has an entry of its own, but it names mus_x, which is already playing as handle 1;
    // equal ids must not restart the music.
    Open("m");
    EXPECT_TRUE(Take().empty()) << "a miniscene of the same music: it goes on";
    EXPECT_EQ(music.GetCurrentScene(), Scene("m"));
    m_View->CloseCurrentScene(true);
    Open("b");
    // The old handle gets its 500 ms fade before the new music starts, so the two overlap for that
    // time.
    EXPECT_EQ(Take(), (Calls{"stop 1 500", "play mus_b -> 2"}));
    Open("n");
    EXPECT_EQ(Take(), (Calls{"stop 2 500", "play mus_y -> 3"}));
    m_View->CloseCurrentScene(true);
    EXPECT_TRUE(Take().empty()) << "closing the miniscene leaves its music playing";
    // Scene b, which lies under the closed miniscene, has mus_b, yet the id and the handle stay
    // those of n: music changes on opening a scene, not on coming back to one.
    EXPECT_EQ(music.GetCurrentMusicId(), Id("mus_y"));
    EXPECT_EQ(music.GetMusicHandle(), 3u);
}

TEST_F(SceneMusicTest, MissingLevelsAndMusicChangeNothing)
{
    game::CSceneMusic music;
    music.Load(m_View->GetLevel(), Scene("a"));
    Open("a");
    // Drops the "play mus_x" of scene a, so that the later check sees just what follows the failed
    // loads.
    Take();

    // A level not in the file: reported, and the previous level's default goes on.
    qe::CLevel other;
    // This level was never loaded, so its id is empty and the report shows ''. A null level gives
    // the same report, and neither call may touch the state left by the first Load.
    music.Load(&other, Scene("c"));
    music.Load(nullptr, Scene("c"));
    EXPECT_EQ(g_Messages,
              (Calls{"1 Can't find level '' in scene_music.xml", "1 Can't find level '' in scene_music.xml"}));
    EXPECT_EQ(music.GetDefaultMusicId(), Id("mus_x")) << "the default stays";
    EXPECT_EQ(music.GetCurrentScene(), Scene("a")) << "the current scene stays";
    Open("c");
    EXPECT_TRUE(Take().empty()) << "the previous level's default is the music already playing";

    std::filesystem::remove("properties/scene_music.xml");
    music.Load(m_View->GetLevel(), Scene("b"));
    EXPECT_EQ(music.GetCurrentScene(), Scene("c")) << "without the file nothing is read";
    // Scene b had mus_b in the table before. Falling back to mus_x shows that the failed Load
    // dropped the entries but kept the default.
    EXPECT_EQ(music.GetMusicOf(Scene("b")), Id("mus_x")) << "and the table is empty";
}

TEST_F(SceneMusicTest, NoEntryAndNoDefaultAndAnUnknownAsset)
{
    // Replaces the fixture's file. The temporary stream closes at the end of this statement, so
    // the file is complete before Load reads it. Scene a has no entry here, b has an empty one, c
    // has mus_c, and the level has no default.
    std::ofstream("properties/scene_music.xml")
        << R"(<?xml version="1.0"?><scene_music><level id="l"><scene id="b" music_id=""/><scene id="c" music_id="mus_c"/></level>)"
        << R"(</scene_music>)";
    game::CSceneMusic music;
    music.Load(m_View->GetLevel(), nullptr);
    Open("a");
    Open("b");
    EXPECT_TRUE(Take().empty()) << "no entry and no default, or an empty one: nothing changes";
    // The current scene is followed even when its opening changes no music.
    EXPECT_EQ(music.GetCurrentScene(), Scene("b"));
    Open("c");
    EXPECT_EQ(Take(), (Calls{"play mus_c -> 1"}));
}

TEST_F(SceneMusicTest, MusicStartsPausedUnderACutscene)
{
    game::CSceneMusic music;
    music.Load(m_View->GetLevel(), nullptr);
    // No window exists here: the event is fired with an empty reference, so the name alone has to
    // mark the cutscene as showing.
    game::WidgetEvents::Shown().FireWithName(game::WidgetRef(), game::EventName("cutscene_window"));
    Open("a");
    // The music is started first and then paused by its new handle, so the handle is already known
    // while the cutscene runs.
    EXPECT_EQ(Take(), (Calls{"play mus_x -> 1", "pause 1"}));
    game::WidgetEvents::Shown().FireWithName(game::WidgetRef(), game::EventName("another_window"));
    // The other window's event in between must not count as a cutscene. After this close, mus_b
    // starts without a "pause", and the close itself adds no audio call.
    game::WidgetEvents::Closed().FireWithName(game::WidgetRef(), game::EventName("cutscene_window"));
    Open("b");
    EXPECT_EQ(Take(), (Calls{"stop 1 500", "play mus_b -> 2"}));
}
} // namespace
