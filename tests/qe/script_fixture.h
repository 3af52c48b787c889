/*
 * Gives each test a fresh set of command and minigame factories, collects message boxes in a
 * global list and turns short XML strings into live levels. Describe writes a file per scene and a
 * level file into the test directory and compiles them; Build then makes a level from that
 * description, and can be called again for another. The accessors below work on the level built
 * last. The registered factories append to the fixture's own vectors, so the notes of several
 * levels end up in one list. TearDown drops the levels before the description and the factories.
 */
#pragma once
// Levels with scripts for the script runtime's tests: scenes written as XML (areas of the given ids, each a 10 x 10
// square in a row, and the scripts), compiled through a level description and built into a live level. Two test
// commands show what runs: "note" (text) records its text and completes at once; "wait" (frames) completes after
// that many updates. "open_scene" records the scene asked for and completes at once; "lens" is a fake minigame.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/message_box.h"
#include "core/time/time_system.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/level_fixture.h"
#include "qe/minigame_base.h"
#include "qe/savable_state.h"
#include "qe/scene.h"
#include "qe/scripts/block_base.h"
#include "qe/scripts/command_factory.h"
#include "qe/scripts/interactive_blocks.h"
#include "qe/scripts/level_script.h"
#include "qe/scripts/minigame_factory.h"
#include "qe/scripts/scene_script.h"

namespace qe::test
{
// Works entirely in its constructor, so the note exists as soon as the command is made and no
// update is needed. The list pointer is not kept.
class CNoteCommand : public scripts::CCommandBase
{
public:
    CNoteCommand(std::vector<std::string>* notes, const CCommandView& record, CScene* scene, void* context)
        : CCommandBase(scene, context)
    {
        notes->emplace_back(record.GetArgumentValue(0).c_str());
        SetComplete();
    }
};

class CWaitCommand : public scripts::CCommandBase
{
public:
    CWaitCommand(const CCommandView& record, CScene* scene, void* context)
        : CCommandBase(scene, context), m_Frames(std::stoi(record.GetArgumentValue(0).c_str()))
    {
    }
    void Update() override
    {
        // Counts down before the test: 2 frames go to 1 on the first update and complete at 0 on
        // the second. A count of 1, 0 or less completes on the first.
        if (--m_Frames <= 0)
            SetComplete();
    }

private:
    int m_Frames;
};

class CFakeMinigame : public CMinigameBase
{
public:
    void Start() override {}
    CSceneObject* GetHintObject(const LevelText&) override { return nullptr; }
    void Skip() override { NotifyFinished(); }
};

// Handed to the levels as their listener; a test reads the count to see that going idle asked for
// a capture.
class CCaptureCounter : public CSavableState
{
public:
    bool CaptureState() override
    {
        ++m_Captures;
        return true;
    }
    int m_Captures = 0;
};

// The handler is a free function without access to the fixture, so the messages go to a global,
// which SetUp clears for each test.
inline std::vector<std::string> g_ScriptMessages;
inline int RecordScriptMessage(int, const char* caption, const char* text)
{
    g_ScriptMessages.push_back(std::string(caption) + ": " + text);
    return 1;
}

class ScriptRuntimeTest : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        lk::core::ResetTimeSystem();
        // An entry left from an earlier test would hold the address of a fixture that is gone, so
        // the factories are reset before anything is registered.
        scripts::ResetCommandFactory();
        scripts::ResetMinigameFactory();
        g_ScriptMessages.clear();
        lk::diag::SetMessageBoxLevel(1);
        m_PreviousHandler = lk::diag::SetMessageBoxHandler(&RecordScriptMessage);
        scripts::CCommandFactory* commands = scripts::GetCommandFactory();
        // Captures the fixture, not the notes themselves, so TakeNotes may empty the list and
        // later commands still write to it.
        commands->Register(LevelText("note"), [this](const CCommandView& record, CScene* scene, void* context) {
            return std::make_unique<CNoteCommand>(&m_Notes, record, scene, context);
        });
        commands->Register(LevelText("wait"), [](const CCommandView& record, CScene* scene, void* context) {
            return std::make_unique<CWaitCommand>(record, scene, context);
        });
        commands->Register(LevelText("open_scene"), [this](const CCommandView& record, CScene* scene, void* context) {
            return std::make_unique<CNoteCommand>(&m_Opened, record, scene, context);
        });
        // The fixture owns the minigame and the block gets a raw pointer. Elements are
        // unique_ptrs, so that pointer survives the vector growing. TearDown does not clear this
        // vector, so the minigames outlive the levels.
        scripts::GetMinigameFactory()->Register(LevelText("lens"), [this](const LevelText&) {
            return m_Minigames.emplace_back(std::make_unique<CFakeMinigame>()).get();
        });
    }
    void TearDown() override
    {
        // The levels were created from the description with pointers to m_Context and m_Listener,
        // so they go while all three still exist.
        m_Levels.clear();
        m_Description.reset();
        lk::diag::SetMessageBoxHandler(m_PreviousHandler);
        scripts::ResetCommandFactory();
        scripts::ResetMinigameFactory();
        LevelTest::TearDown();
    }

    struct SceneSource
    {
        std::string id;
        std::string guid;
        std::vector<std::string> objects;
        std::string scripts;
        std::string flags = "0";
    };

    // Writes and compiles the level; false when the description refuses it.
    bool Describe(const std::vector<SceneSource>& scenes)
    {
        // Ids and scripts are pasted in unescaped, so an id must not hold a quote or an angle
        // bracket.
        std::string list;
        for (const SceneSource& scene : scenes)
        {
            list += "<scene id=\"" + scene.id + "\"/>";
            std::string objects;
            for (size_t i = 0; i < scene.objects.size(); ++i)
            {
                // The corners go round the square. Object i covers x from 20 * i to 20 * i + 10,
                // so object 1 lies at 20 to 30, and ten objects end at 190, inside the scene's
                // width of 200.
                const auto p = [](size_t x, int y) {
                    return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
                };
                objects += "<area id=\"" + scene.objects[i] + "\" guid=\"" + std::to_string(i + 1) + "\">" +
                           p(20 * i, 0) + p(20 * i + 10, 0) + p(20 * i + 10, 10) + p(20 * i, 10) + "</area>";
            }
            Write(scene.id + ".xml", "<scene id=\"" + scene.id + "\" guid=\"" + scene.guid + "\" flags=\"" +
                                         scene.flags + "\" size=\"200 100\"><objects>" + objects +
                                         "</objects><scripts>" + scene.scripts + "</scripts></scene>");
        }
        Write("level.xml", "<level id=\"l\"><scenes>" + list + "</scenes></level>");
        m_Description = std::make_unique<CLevelDescription>();
        return m_Description->LoadFromPath(lk::fs::CPath::FromNarrow(m_Dir.Path() + "/level.xml"));
    }
    // A new live level of the description.
    CLevel* Build()
    {
        // Earlier levels stay alive until TearDown, so a test can load a saved state into a second
        // level beside the first.
        m_Levels.push_back(m_Description->CreateLevel(&m_Context, &m_Listener));
        return m_Levels.back().get();
    }
    CLevel* BuildLevel(const std::vector<SceneSource>& scenes)
    {
        EXPECT_TRUE(Describe(scenes));
        // EXPECT_TRUE does not stop the test, so a refused description comes back as null; the
        // tests wrap this call in ASSERT_NE.
        return m_Description->GetLevelId() ? Build() : nullptr;
    }

    CLevel& Level() { return *m_Levels.back(); }
    scripts::CLevelScript& Script() { return *Level().GetScript(); }
    CScene& SceneOf(const char* id) { return *Level().FindScene(LevelText(id)); }
    scripts::CSceneScript& ScriptOf(const char* scene) { return *SceneOf(scene).GetScript(); }
    scripts::CBlockBase& Block(const char* id)
    {
        for (scripts::CBlockBase* block : Script().GetLevelBlocks())
        {
            if (std::string(block->GetId().c_str()) == id)
                return *block;
        }
        // The failure is only recorded and a reference must still be returned, which needs a level
        // with at least one block.
        ADD_FAILURE() << "no block " << id;
        return *Script().GetLevelBlocks().front();
    }
    // The cast is unchecked: T must be the block's real type.
    template <class T> T& BlockAs(const char* id) { return static_cast<T&>(Block(id)); }
    // A click on the object of the scene with the item held.
    bool Click(const char* scene, const char* object, const char* held = "")
    {
        return ScriptOf(scene).OnObjectClick(SceneOf(scene).FindObject(LevelText(object)), LevelText(held));
    }
    bool Hover(const char* scene, const char* object, const char* held = "")
    {
        return ScriptOf(scene).OnObjectHover(SceneOf(scene).FindObject(LevelText(object)), LevelText(held));
    }
    // The ids of the scene's available action and scene blocks, in list order.
    std::vector<std::string> Available(const char* scene)
    {
        // The kinds come one after the other, actions, scenes, then minigames, so the result need
        // not follow the XML. Environment blocks are in none of these lists; tests probe them with
        // clicks.
        std::vector<std::string> ids;
        const scripts::CBlockGraph& graph = ScriptOf(scene).GetBlockGraph();
        for (const scripts::CActionBlock* block : graph.GetAvailableActions())
            ids.emplace_back(block->GetId().c_str());
        for (const scripts::CSceneBlock* block : graph.GetAvailableScenes())
            ids.emplace_back(block->GetId().c_str());
        for (const scripts::CMinigameBlock* block : graph.GetAvailableMinigames())
            ids.emplace_back(block->GetId().c_str());
        return ids;
    }
    std::vector<std::string> TakeNotes()
    {
        std::vector<std::string> notes;
        notes.swap(m_Notes);
        return notes;
    }
    // How often the log says the block completed.
    size_t Completions(const char* id)
    {
        // Searches the whole log of the test, so the count grows from call to call and covers all
        // levels built. The quotes around the id keep "a" from matching a longer id.
        const std::string text = LogText();
        const std::string line = std::string("block '") + id + "' complete";
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }

    // Only the address is used, as the context pointer of the levels.
    int m_Context = 0;
    CCaptureCounter m_Listener;
    std::unique_ptr<CLevelDescription> m_Description;
    std::vector<std::unique_ptr<CLevel>> m_Levels;
    std::vector<std::string> m_Notes;
    std::vector<std::string> m_Opened;
    std::vector<std::unique_ptr<CFakeMinigame>> m_Minigames;
    lk::diag::MessageBoxHandler m_PreviousHandler = nullptr;
};
} // namespace qe::test
