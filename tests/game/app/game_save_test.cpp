// Saving and loading the running game over its trees: capture of the level, the open scenes and the HUD, the four
// game files of the current profile, the fallback to the backups with the main files put back, damaged saves kept
// aside with the message and a new game, failed writes that keep what was there, and the removal of the game files.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/file_data.h"
#include "core/misc/text.h"
#include "core/settings/settings.h"
#include "core/time/time_system.h"
#include "game/app/game_save.h"
#include "game/app/game_window_fixture.h"
#include "game/base/background_task_thread.h"
#include "game/frontend/generic_dialog.h"
#include "game/hud/hud.h"
#include "game/profile/profile_manager.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "gamestate/jsoncpp_reference.h"
#include "gamestate/state_file.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/level_description.h"
#include "qe/savable_state.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using game::CProfileManager;
using gamestate::Id;
using qe::LevelText;
namespace fs = std::filesystem;

// A minigame as the trees see it: a node under the minigames root by its id, for as long as it lives.
class CTestMinigame : public gamestate::CSavableGameState
{
public:
    // The two ids make the path in the file, minigames / base_state / chest / pieces, so renaming
    // either one would make older files lose the value.
    explicit CTestMinigame(gamestate::ISavable* parent)
        : CSavableGameState(parent, Id("chest")), m_Pieces(this, Id("pieces"))
    {
    }
    gamestate::CSavable<int32_t> m_Pieces;
};

// What the game window does with the trees, on a quest view without a window: capture, and the restore of the level,
// its open scenes, the HUD and the minigames from the files of a suffix.
class CTestGame : public qe::CSavableState
{
public:
    // Keeps a reference to the compiled level, so the data must outlive this object. The view is
    // built from a small template of its own, and no level is set: Start or Restore does that.
    explicit CTestGame(const lk::fs::FileData& data) : m_Data(data)
    {
        // The widget types must be known before LoadFromTemplate builds widgets from their names.
        lk::test::RegisterMinisceneTemplateTypes();
        EXPECT_TRUE(m_Template.LoadXmlString(("<?xml version=\"1.0\" encoding=\"UTF-8\"?><quest_view_widget "
                                              "width=\"400\" height=\"300\">" +
                                              lk::test::MinisceneWidgetXml(400, 300) + "</quest_view_widget>")
                                                 .c_str()));
        m_View = new game::CQuestView();
        EXPECT_TRUE(m_View->LoadFromTemplate(m_Template.GetFirstGroup(), nullptr));
        m_View->SetSize(400.0f, 300.0f);
    }
    // The open miniscenes' widgets, bottom first.
    const std::vector<game::CMinisceneWidget::SceneWidgetPtr>& Miniscenes() const
    {
        return m_View->GetMinisceneWidget()->GetSceneWidgets();
    }
    // The level may have been made with this object as its listener. Dropping it in the
    // destructor's body takes it away while the members that a capture uses are still alive.
    ~CTestGame() override { m_View->SetLevel(nullptr); }

    // Called by TrySaveGame, and by a level that has this object as its listener when its scripts
    // fall idle. It is false, and collects nothing, while there is no level or the scripts are
    // busy.
    bool CaptureState() override
    {
        return game::CaptureGameState(m_State.GetBaseState(), m_View->GetLevel(), m_View.get(), m_Hud.get());
    }

    // A new game: the level at its start scene.
    void Start()
    {
        m_View->SetLevel(NewLevel());
        m_View->OpenScene(m_View->GetLevel()->GetStartScene(), true);
    }
    std::unique_ptr<qe::CLevel> NewLevel() const
    {
        // Each call builds a separate level over the same compiled bytes, so the state of one game
        // never shows in another.
        auto level = std::make_unique<qe::CLevel>();
        EXPECT_TRUE(level->Load(qe::CLevelView(m_Data.data), nullptr, nullptr, nullptr));
        return level;
    }

    // Gives 0 when the game is back, 1 when there is no file and 2 when the file is there but of
    // no use; LoadGame decides by these numbers. The suffix goes behind the kind, so ".bp" reads
    // "<base>.save.bp" and an empty one the main file.
    int32_t Restore(const std::u16string& suffix)
    {
        const std::u16string base = game::GetCurrentSaveBasePath();
        if (base.empty())
            return 1;
        const int32_t read = game::ReadGameStateFile(m_State, base + u".save" + suffix);
        if (read != 0)
            return read;
        const game::CGameState& state = m_State.GetBaseState();
        std::unique_ptr<qe::CLevel> level = NewLevel();
        // The checks run from left to right and rely on it: the first scene is read only once the
        // list is known not to be empty, and the level takes its state only once its id and that
        // scene fit. The view gets the level after all of them, so a refusal here leaves the view
        // as it was.
        if (state.m_Scenes.Size() == 0 || !(state.m_Level.m_LevelId.Get() == level->GetId()) ||
            !level->FindScene(state.m_Scenes[0].m_Id) || !level->LoadState(state.m_Level) ||
            !m_Hud->RestoreState(state.m_Hud, level.get()))
            return 2;
        m_View->SetLevel(std::move(level));
        m_View->OpenSceneByName(state.m_Scenes[0].m_Id, true);
        // Entry 0 is the main scene, the rest are miniscenes from the bottom up. A miniscene opens
        // on top, so back() is the one just opened and takes the saved entry point. For a, m1, m2
        // that opens m1 and then m2 over a.
        for (size_t i = 1; i < state.m_Scenes.Size(); ++i)
        {
            m_View->OpenSceneByName(state.m_Scenes[i].m_Id, true);
            Miniscenes().back()->m_EntryPoint = {state.m_Scenes[i].m_X, state.m_Scenes[i].m_Y};
        }
        // The minigames come last, when the scenes are already open. Only a 2 refuses the whole
        // game; any other result lets the load stand.
        if (game::ReadMinigamesFile(m_Minigames, base, suffix) == 2)
        {
            // Undoes the opening, miniscenes before the scene beneath them, so that the next
            // attempt or a new game starts with nothing open.
            m_View->CloseAllMiniscenes(true, false);
            m_View->CloseCurrentScene(true);
            return 2;
        }
        return 0;
    }

    // Needs a level in the view, so call it after Start or a successful load.
    qe::CSceneObject* Key() const { return m_View->GetLevel()->FindScene(LevelText("a"))->FindObject("key"); }

    // A reference, not a copy: the fixture owns the data and releases it in TearDown, after the
    // test's games are gone.
    const lk::fs::FileData& m_Data;
    game::GameStateRoot m_State{nullptr, Id("state")};
    game::MinigamesRoot m_Minigames{nullptr, Id("minigames")};
    // Declared after the minigames root because it registers with the root's base state. Members
    // die in reverse order, so the node leaves the tree before the tree goes.
    CTestMinigame m_Minigame{&m_Minigames.GetBaseState()};
    lk::core::CSettings m_Template;
    boost::intrusive_ptr<game::CQuestView> m_View;
    boost::intrusive_ptr<game::CHud> m_Hud{new game::CHud()};
};

// Every test works on one small level, compiled from XML in SetUp, and on one fresh profile. Games
// are played and loaded in separate CTestGame objects, so whatever a loaded game shows has come
// through the files.
class GameSaveTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const fs::path folder = m_Dir / "level";
        fs::create_directories(folder);
        // The triangle (0,0), (10,0), (10,10), shared by the door and the key. The click at (7, 2)
        // in the script test lies inside it, because 2 is less than 7.
        const std::string area = R"(<point offset="0 0"/><point offset="10 0"/><point offset="10 10"/></area>)";
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before the compiler reads them. The id "l" is what a save's level_id must match
        // in Restore.
        std::ofstream(folder / "level.xml") << decl << R"(<level id="l"><scenes><scene id="a"/><scene id="m1"/>)"
                                            << R"(<scene id="m2"/></scenes></level>)";
        // A click on the door keeps the scripts busy for a second.
        std::ofstream(folder / "a.xml") << decl << R"(<scene id="a" guid="a1" flags="1" size="800 600"><objects>)"
                                        << R"(<area id="door" guid="b1">)" << area << R"(<area id="key" guid="b2">)"
                                        << area << "</objects><scripts>"
                                        << R"(<action_block guid="c1" id="open_door" object="door" active_object="">)"
                                        << R"(<correct_commands><sleep time="1000"/></correct_commands>)"
                                        << "</action_block></scripts></scene>";
        // The miniscenes carry flags 2 where the main scene has 1, and they are otherwise empty:
        // the tests need only their ids and entry points.
        for (const char* mini : {"m1", "m2"})
            std::ofstream(folder / (std::string(mini) + ".xml"))
                << decl << "<scene id=\"" << mini << "\" guid=\"" << mini << "\" flags=\"2\" size=\"200 100\">"
                << "<objects/><scripts/></scene>";
        qe::CLevelCompiler compiler;
        ASSERT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder.string()), m_Data), 0u)
            << compiler.GetError();
        // The first template is for the message about a damaged save, the second for the window it
        // is shown over.
        LoadTemplates(R"(<window id="generic_dialog_ok" width="400" height="200"><label_widget id="message_label"/>)"
                      R"(<box_widget id="close_button"/></window><window id="owner" width="800" height="600"/>)");
        NewProfile();
    }
    void TearDown() override
    {
        CProfileManager::DestroyInstance();
        // Released only after the test body has ended, since the levels there read these bytes in
        // place.
        lk::fs::ReleaseFileData(&m_Data);
        GameWindowTest::TearDown();
    }

    // A manager over an empty saves folder with one current profile.
    void NewProfile()
    {
        // The folder is emptied before the new manager is made, so a test that calls this in a
        // loop finds neither files nor profiles of the round before.
        fs::remove_all(Saves());
        CProfileManager& manager = CProfileManager::CreateInstance(lk::Utf8ToWide(Saves()));
        manager.SelectProfile(manager.CreateProfile(u"Ann"));
        // The full path of the profile's files without an extension; ".save", ".mg.bp" and the
        // like are added to it. A new profile has a new path, so take no copy of it across a call
        // of NewProfile.
        m_Base = lk::WideToUtf8(game::GetCurrentSaveBasePath());
        ASSERT_FALSE(m_Base.empty());
    }
    std::string Saves() const { return m_Dir / "saves"; }
    std::string File(const std::string& suffix) const { return lk::test::ReadWholeFile(m_Base + suffix); }
    bool Exists(const std::string& suffix) const { return fs::exists(m_Base + suffix); }

    // A game with the key taken, both miniscenes open over the main scene, a minigame part way and a HUD mode,
    // captured and saved.
    void SavePlayedGame()
    {
        // The game lives only in this function. What a test loads later goes into another object
        // and can not be left over from this one.
        CTestGame game(m_Data);
        game.Start();
        game.Key()->SetFlags(qe::CSceneObject::kHidden);
        game.m_View->OpenSceneByName(LevelText("m1"), true);
        game.m_View->OpenSceneByName(LevelText("m2"), true);
        // The four coordinates all differ, so a mix-up of x and y or of the two miniscenes shows
        // after the load.
        game.Miniscenes()[0]->m_EntryPoint = {12.0f, 34.0f};
        game.Miniscenes()[1]->m_EntryPoint = {56.0f, 78.0f};
        game.m_Minigame.m_Pieces = 7;
        game.m_Hud->SetMode(3);
        // The capture copies the running level, scenes and HUD into the state tree, and SaveGame
        // writes the tree as it stands. Without the capture the file would hold an empty game. The
        // minigame needs none, as its value lives in its tree already.
        ASSERT_TRUE(game.CaptureState());
        const game::GameSaveResult saved = game::SaveGame(game.m_State, game.m_Minigames);
        ASSERT_TRUE(saved.m_State && saved.m_Minigames);
    }

    lk::fs::FileData m_Data;
    std::string m_Base;
};

TEST_F(GameSaveTest, TheSavedScenesAreTheMainSceneThenTheMiniscenesInTheirOrder)
{
    SavePlayedGame();
    Json::Value document;
    const std::string text = File(".save");
    ASSERT_TRUE(lk::test::ReferenceParse(text, document));
    const Json::Value& base = document["state"]["base_state"];
    const Json::Value& scenes = base["scenes"];
    // Asserted before the scenes are indexed, with the whole text as the message.
    ASSERT_EQ(scenes.size(), 3u) << text;
    const char* const ids[] = {"a", "m1", "m2"};
    const float xs[] = {0.0f, 12.0f, 56.0f};
    const float ys[] = {0.0f, 34.0f, 78.0f};
    for (Json::ArrayIndex i = 0; i < 3; ++i)
    {
        EXPECT_EQ(scenes[i]["id"].asString(), ids[i]);
        EXPECT_EQ(scenes[i]["x"].asFloat(), xs[i]);
        EXPECT_EQ(scenes[i]["y"].asFloat(), ys[i]);
    }
    EXPECT_EQ(base["level"]["level_id"].asString(), "l");
    EXPECT_EQ(base["hud"]["state"].asInt(), 3);
    // The minigames have a file of their own, so their member in the .save stays an empty object.
    EXPECT_TRUE(base["minigames"].isObject() && base["minigames"].empty());
    EXPECT_EQ(document["state"]["crc"].asInt(), 0);
    // The text is compared byte for byte, down to the three-space indents and the final newline,
    // so a change in the writer's layout fails here even when the data is the same.
    EXPECT_EQ(File(".mg"), "{\n   \"minigames\" : {\n      \"base_state\" : {\n         \"chest\" : {\n"
                           "            \"pieces\" : 7\n         }\n      },\n      \"crc\" : 0\n   }\n}\n");
}

// Each case saves a played game (unless it says otherwise), does something to the files and loads in a new game.
TEST_F(GameSaveTest, LoadingFallsBackToTheBackupsRepairsTheMainFilesAndKeepsDamagedSavesAside)
{
    struct Case
    {
        const char* name;
        bool save;
        // Gets the path at the time of the call, because each case has a new profile and so a new
        // base.
        std::function<void(const std::string& base)> damage;
        int32_t result;
        // After the load: whether a main file was put back from its backup, the damaged files kept aside.
        std::vector<std::string> repaired;
        std::vector<std::string> damaged;
    };
    // Half of the text leaves the outer braces open, so the file can not be parsed.
    const auto cut = [](const std::string& path) {
        const std::string text = lk::test::ReadWholeFile(path);
        lk::test::WriteWholeFile(path, text.substr(0, text.size() / 2));
    };
    const auto remove = [](const std::string& path) { fs::remove(path); };
    // When the .save has to come from its backup, the .mg is put back with it, good or not, so
    // that both are of the same save. When only the .mg is missing, the good .save is left alone.
    // When nothing can be loaded, the files that exist are moved aside together.
    const std::vector<Case> cases = {
        {"a new profile has no files", false, [](const std::string&) {}, 1, {}, {}},
        {"nothing damaged", true, [](const std::string&) {}, 0, {}, {}},
        {"a deleted .save", true, [&](const std::string& b) { remove(b + ".save"); }, 0, {".save", ".mg"}, {}},
        {"a .save cut mid-way", true, [&](const std::string& b) { cut(b + ".save"); }, 0, {".save", ".mg"}, {}},
        {"a missing .mg beside its backup", true, [&](const std::string& b) { remove(b + ".mg"); }, 0, {".mg"}, {}},
        {"an outer member other than \"state\", no backups",
         true,
         [&](const std::string& b) {
             // Well-formed JSON, but under the wrong outer name. With the backups gone there is
             // nothing to fall back on, and only the two main files are left to be moved.
             lk::test::WriteWholeFile(b + ".save", "{\"other\": {\"base_state\": {}, \"crc\": 0}}");
             remove(b + ".save.bp");
             remove(b + ".mg.bp");
         },
         2,
         {},
         {".save", ".mg"}},
        {"a bad .mg and .mg.bp",
         true,
         [&](const std::string& b) {
             // The .save and its backup are good here, yet they go aside as well: a game without
             // readable minigames is refused as a whole.
             cut(b + ".mg");
             cut(b + ".mg.bp");
         },
         2,
         {},
         {".save", ".save.bp", ".mg", ".mg.bp"}},
        {"main and backup cut",
         true,
         [&](const std::string& b) {
             cut(b + ".save");
             cut(b + ".save.bp");
         },
         2,
         {},
         {".save", ".save.bp", ".mg", ".mg.bp"}},
        {"the main files missing and both backups cut",
         true,
         [&](const std::string& b) {
             // No main file exists, but this is not the result 1 of a new profile: the backups
             // show that there was a game, so the player gets the message.
             remove(b + ".save");
             remove(b + ".mg");
             cut(b + ".save.bp");
             cut(b + ".mg.bp");
         },
         2,
         {},
         {".save.bp", ".mg.bp"}},
        {"a .save larger than a state file may be",
         true,
         [&](const std::string& b) { fs::resize_file(b + ".save", marshal::CDataBuffer::kMaxSize + 1); },
         0,
         {".save", ".mg"},
         {}},
        {"a level the game does not know, in both",
         true,
         [&](const std::string& b) {
             for (const char* file : {".save", ".save.bp"})
             {
                 std::string text = lk::test::ReadWholeFile(b + file);
                 // The searched text, quotes and spaces included, is 16 characters long, which is
                 // the count replaced below. The file stays valid JSON and is refused only by the
                 // level id check in Restore.
                 const size_t at = text.find("\"level_id\" : \"l\"");
                 ASSERT_NE(at, std::string::npos);
                 lk::test::WriteWholeFile(b + file, text.replace(at, 16, "\"level_id\" : \"x\""));
             }
         },
         2,
         {},
         {".save", ".save.bp", ".mg", ".mg.bp"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewProfile();
        if (c.save)
            SavePlayedGame();
        c.damage(m_Base);
        // Read before the load, which may write the main files or move the backups away.
        const std::string backupSave = File(".save.bp");
        const std::string backupMg = File(".mg.bp");

        CProfileManager::GetInstance().ClearProfileCorrupted();
        // No Start here: without a successful load this game has no level, so the checks below can
        // not pass on a new game's state.
        CTestGame game(m_Data);
        boost::intrusive_ptr<game::CBaseGameWindow> owner = new game::CBaseGameWindow("owner");
        // LoadGame chooses the suffixes and calls back for each attempt, so Restore may run more
        // than once on the same object.
        const int32_t result =
            game::LoadGame([&](const std::u16string& suffix) { return game.Restore(suffix); }, owner.get());
        EXPECT_EQ(result, c.result);
        if (result == 0)
        {
            EXPECT_EQ(game.Key()->GetFlags(), qe::CSceneObject::kHidden) << "the quest state comes back";
            ASSERT_EQ(game.Miniscenes().size(), 2u);
            EXPECT_EQ(game.Miniscenes()[1]->m_EntryPoint.x, 56.0f) << "each miniscene keeps its entry point";
            EXPECT_EQ(game.Miniscenes()[0]->m_EntryPoint.y, 34.0f);
            EXPECT_EQ(game.m_Minigame.m_Pieces.Get(), 7);
            EXPECT_EQ(game.m_Hud->GetMode(), 3);
        }
        else
        {
            EXPECT_EQ(game.m_Minigame.m_Pieces.Get(), 0) << "a failed load leaves the minigames fresh";
        }
        for (const std::string& file : c.repaired)
            EXPECT_EQ(File(file), file == ".save" ? backupSave : backupMg) << file << " is put back from its backup";
        // All four files are checked in each case, so one moved aside without being listed fails
        // as well.
        for (const char* file : {".save", ".save.bp", ".mg", ".mg.bp"})
        {
            const bool aside = std::find(c.damaged.begin(), c.damaged.end(), file) != c.damaged.end();
            EXPECT_EQ(Exists(std::string(file) + ".damaged"), aside) << file;
            if (aside)
            {
                EXPECT_FALSE(Exists(file)) << file << " is moved, not copied: the new game starts on no files";
            }
        }
        // The message of a damaged save, over the owner.
        auto* dialog = dynamic_cast<game::CGenericDialog*>(owner->GetModalWindow().get());
        // A new profile, with the result 1, gets no message: having no save is not damage.
        EXPECT_EQ(dialog != nullptr, result == 2);
        if (dialog)
        {
            EXPECT_EQ(dialog->GetKind(), game::CGenericDialog::kOk);
        }
    }
}

// Cut, edited and foreign files over one main file at a time: the load never breaks and the good backups bring the
// game back, the main file put back from its backup.
TEST_F(GameSaveTest, MalformedMainFilesNeverCostTheSaveBehindThem)
{
    const std::string longId(200, 'a');
    // Arrays nested 5000 deep, against a reader that would go one call deeper for each level until
    // the stack ran out.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // Every text must be refused in either file, whether it does not parse, has the wrong outer
    // member or holds wrong types. The text that starts with a zero byte is given its length, 4,
    // because as a plain C string it would be empty.
    const std::vector<std::string> texts = {
        "",
        "\xEF\xBB\xBF",
        std::string("\0\xff\x01{", 4),
        "{",
        "[]",
        "null",
        deep,
        R"({"state": 5})",
        R"({"minigames": 5})",
        R"({"state": {"base_state": 5, "crc": "x"}})",
        R"({"minigames": {"base_state": [], "crc": 0}})",
        R"({"state": {"base_state": {"scenes": 7, "level": [], "hud": "x"}}, "minigames": 1})",
        R"({"state": {"base_state": {"scenes": [{"id": ")" + longId + R"("}], "level": {"level_id": "l"}}}})",
        R"({"state": {"base_state": {"scenes": [{"id": 5, "x": "a", "y": 1e999}], "level": {"level_id": "l"}}}})",
        // Damaged inventory records load (the HUD takes what it can of them); the scene no longer there is refused.
        R"({"state": {"base_state": {"scenes": [{"id": "gone"}], "level": {"level_id": "l", "scene_states": 4}, "hud": {"inventories": [{}, 5]}}}})",
    };
    for (const char* file : {".save", ".mg"})
    {
        for (size_t i = 0; i < texts.size(); ++i)
        {
            SCOPED_TRACE(std::string(file) + " text " + std::to_string(i));
            NewProfile();
            SavePlayedGame();
            const std::string backup = File(std::string(file) + ".bp");
            lk::test::WriteWholeFile(m_Base + file, texts[i]);

            CTestGame game(m_Data);
            // No owner is passed, as a load that succeeds has no message to show.
            ASSERT_EQ(game::LoadGame([&](const std::u16string& suffix) { return game.Restore(suffix); }, nullptr), 0);
            EXPECT_EQ(game.Key()->GetFlags(), qe::CSceneObject::kHidden);
            EXPECT_EQ(game.m_Minigame.m_Pieces.Get(), 7);
            // Equal to the backup means that the bad text was overwritten, not just passed over.
            EXPECT_EQ(File(file), backup);
        }
    }
}

TEST_F(GameSaveTest, TheFirstSaveWritesFourFilesWithTheBackupsEqualAndTheProfile)
{
    // NewProfile has already written this file; with it removed, finding it later proves that
    // saving the game writes the profile too.
    fs::remove(m_Base + ".prf");
    SavePlayedGame();
    for (const char* file : {".save", ".mg"})
    {
        ASSERT_TRUE(Exists(file)) << file;
        // A first save has no earlier file to keep as the backup, so the backup must hold the same
        // save and not be missing.
        EXPECT_EQ(File(std::string(file) + ".bp"), File(file)) << file;
    }
    EXPECT_TRUE(Exists(".prf")) << "the profile is saved with the game";
}

TEST_F(GameSaveTest, AFailedWriteKeepsTheFileAndItsBackup)
{
    SavePlayedGame();
    const std::string save = File(".save");
    const std::string mg = File(".mg");

    CTestGame game(m_Data);
    game.Start();
    // This game differs from the saved one, with 1 piece instead of 7 and the key not taken, so a
    // write that got through would change the files compared below.
    game.m_Minigame.m_Pieces = 1;
    ASSERT_TRUE(game.CaptureState());
    // Files may not grow past a few bytes: every write fails part way.
    struct rlimit old
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // The signal for an exceeded file size ends the process by default. Ignored, it lets the write
    // return an error, which is the case to be tested.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // Only the soft limit goes down to 16 bytes. The hard limit stays, because an ordinary process
    // could not raise it again.
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const game::GameSaveResult result = game::SaveGame(game.m_State, game.m_Minigames);
    // Put back before any check, since the limit holds for the whole process and would also cut
    // the test's own output files.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result.m_State);
    EXPECT_FALSE(result.m_Minigames);
    EXPECT_EQ(File(".save"), save);
    EXPECT_EQ(File(".save.bp"), save);
    EXPECT_EQ(File(".mg"), mg);
    EXPECT_EQ(File(".mg.bp"), mg);
    for (const std::string& name : lk::test::FolderNames(Saves()))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << ": no temporary file is left";
}

TEST_F(GameSaveTest, NothingIsCapturedOrSavedWithoutALevelOrWhileABackgroundTaskRuns)
{
    CTestGame game(m_Data);
    EXPECT_FALSE(game.CaptureState()) << "no level";
    // The last argument asks for a deferred save; with false the files would be written during
    // this call.
    EXPECT_FALSE(game::TrySaveGame(game, game.m_State, game.m_Minigames, false));
    EXPECT_FALSE(Exists(".save")) << "a refused capture saves nothing";
    game.Start();

    auto tasks = std::make_unique<game::CBackgroundTaskThread>();
    std::mutex gate;
    // This thread holds the gate, so the task pushed below can not finish until the gate is
    // unlocked.
    std::unique_lock<std::mutex> held(gate);
    std::atomic<bool> started{false};
    tasks->Push(
        [&] {
            started = true;
            const std::lock_guard<std::mutex> wait(gate);
        },
        1);
    // Waits until the task is really running. While it was only queued the task lock could still
    // be free, and the save below might get through.
    while (!started)
        std::this_thread::yield();
    game.Key()->SetFlags(qe::CSceneObject::kHidden);
    // The call must come back at once instead of waiting: the task waits for the gate, and the
    // gate is held by this very thread.
    EXPECT_FALSE(game::TrySaveGame(game, game.m_State, game.m_Minigames, true)) << "the task holds the lock";
    EXPECT_EQ(game.m_State.GetBaseState().m_Scenes.Size(), 0u) << "nothing was collected";
    // Unlocked before the wait, or the two threads would wait for each other for ever.
    held.unlock();
    tasks->Wait();

    // Deferred: the capture is made now; the game's text and the files are made by the worker, which holds the task
    // lock while it writes, so the tree it writes is the capture's (the tree changes only under that lock).
    EXPECT_TRUE(game::TrySaveGame(game, game.m_State, game.m_Minigames, true));
    // Ending the worker runs what is pending.
    tasks.reset();
    ASSERT_TRUE(Exists(".save") && Exists(".save.bp"));
    // The 2 is the key's hidden flag, set just before the refused save; it reaches the file
    // through the second capture.
    EXPECT_NE(File(".save").find("\"flags\" : 2"), std::string::npos);
    EXPECT_NE(File(".save").find("\"id\" : \"a\""), std::string::npos) << "the worker writes the captured tree";
}

TEST_F(GameSaveTest, NothingIsCapturedWhileTheScriptsRunAndTheirEndCaptures)
{
    qe::CLevelDescription description;
    ASSERT_TRUE(description.LoadFromPath(lk::fs::CPath::FromNarrow(m_Dir / "level/level.xml")));
    CTestGame game(m_Data);
    // Made through the description and not by NewLevel, because this level needs its scripts and
    // this game as its listener.
    game.m_View->SetLevel(description.CreateLevel(nullptr, &game));
    qe::CLevel& level = *game.m_View->GetLevel();
    ASSERT_TRUE(level.HasScript());
    game.m_View->OpenScene(level.GetStartScene(), true);
    level.Update();
    ASSERT_TRUE(level.GetStartScene()->OnClick({7, 2}, LevelText()));
    ASSERT_TRUE(level.IsScriptBusy());
    // Emptied so that the sizes below tell: 0 means that the refused capture added nothing, 1 that
    // the level's own call collected the main scene.
    game.m_State.GetBaseState().m_Scenes.Clear();

    EXPECT_FALSE(game.CaptureState());
    EXPECT_FALSE(game::TrySaveGame(game, game.m_State, game.m_Minigames, false));
    EXPECT_FALSE(Exists(".save"));
    EXPECT_EQ(game.m_State.GetBaseState().m_Scenes.Size(), 0u);

    // The door's second passes; the level tells its listener that the scripts are idle, which captures.
    for (int frame = 0; frame < 4 && level.IsScriptBusy(); ++frame)
    {
        // The sleep of 1000 ms ends in the third frame: two make 800, three 1200. The loop's limit
        // of four keeps a script that never ends from hanging the test.
        lk::core::GetTimeSystem()->m_FrameDelta = 400;
        level.Update();
    }
    ASSERT_FALSE(level.IsScriptBusy());
    // The test has not called for a capture since the scripts fell idle, so the scene can only
    // have come from the level telling its listener.
    EXPECT_EQ(game.m_State.GetBaseState().m_Scenes.Size(), 1u);
    EXPECT_TRUE(game::TrySaveGame(game, game.m_State, game.m_Minigames, false));
    EXPECT_TRUE(Exists(".save"));
}

TEST_F(GameSaveTest, DeletingTheGameFilesLeavesNoneOfTheProfilesKinds)
{
    game::RegisterDamagedSaveKinds();
    // Kinds are given without the dot: "chapter" stands for the file "<base>.chapter". Deleting
    // works from the registered kinds, so a kind has to be registered before its files can go.
    ASSERT_TRUE(CProfileManager::AddSaveFileKind("chapter"));
    SavePlayedGame();
    for (const char* extra : {".chapter", ".save.damaged", ".mg.bp.damaged"})
        lk::test::WriteWholeFile(m_Base + extra, "x");
    // Has a registered kind but belongs to no profile, so it must survive the removal.
    lk::test::WriteWholeFile(Saves() + "/other.save", "x");

    game::DeleteGameFiles(lk::Utf8ToWide(m_Base));

    const std::string uid = fs::path(m_Base).filename().string();
    std::vector<std::string> left;
    // Keeps the names that start with the profile's uid and cuts it off, so the comparison is
    // between bare suffixes.
    for (const std::string& name : lk::test::FolderNames(Saves()))
        if (name.rfind(uid, 0) == 0)
            left.push_back(name.substr(uid.size()));
    EXPECT_EQ(left, (std::vector<std::string>{".prf", ".prf.bp"})) << "the profile stays";
    EXPECT_TRUE(fs::exists(Saves() + "/other.save"));
}

TEST_F(GameSaveTest, AReadTakesTheWholeFileOrNothing)
{
    // One root takes all the reads in turn, so anything that an earlier file left behind would
    // show in the next check.
    game::GameStateRoot root(nullptr, Id("state"));
    const auto write = [&](const std::string& text) { lk::test::WriteWholeFile(m_Dir / "g.save", text); };
    const std::u16string path = lk::Utf8ToWide(m_Dir / "g.save");
    write(R"({"state": {"base_state": {"hud": {"state": 3}, "scenes": [{"id": "a"}]}, "crc": 5}})");
    ASSERT_EQ(game::ReadGameStateFile(root, path), 0);
    EXPECT_EQ(root.GetBaseState().m_Hud.m_State.Get(), 3);
    EXPECT_EQ(root.GetCrc(), 5) << "held as read, never checked";

    // The two outermost braces are missing, so all values stand before the error. A reader that
    // filled the tree as it went would have left 4 and two scenes in it.
    write(R"({"state": {"base_state": {"hud": {"state": 4}, "scenes": [{"id": "b"}, {"id": "c"}]}, "crc": 0)");
    EXPECT_EQ(game::ReadGameStateFile(root, path), 2);
    EXPECT_EQ(root.GetBaseState().m_Hud.m_State.Get(), 3) << "a file that does not parse changes nothing";
    EXPECT_EQ(root.GetBaseState().m_Scenes.Size(), 1u);

    // The file names neither the HUD nor the crc; both must fall back to 0 and not keep the 3 and
    // the 5 of the first read.
    write(R"({"state": {"base_state": {"scenes": []}}})");
    ASSERT_EQ(game::ReadGameStateFile(root, path), 0);
    EXPECT_EQ(root.GetBaseState().m_Hud.m_State.Get(), 0) << "nothing of the earlier load stays";
    EXPECT_EQ(root.GetCrc(), 0);
    // A missing file gives 1 and not the 2 of a damaged one, the difference by which a new profile
    // starts without a message.
    EXPECT_EQ(game::ReadGameStateFile(root, lk::Utf8ToWide(m_Dir / "none.save")), 1);
}
} // namespace
