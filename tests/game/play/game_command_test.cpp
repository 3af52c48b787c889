// The game commands' base over a level compiled from XML: a game command put under a built-in's name is the one the
// script gets, positional values follow the byte order of the attribute names, a wrong count does nothing, keys
// that are absent read empty, and the game window arrives as the scripts' context.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/temp_tree.h"
#include "game/base/game_interfaces.h"
#include "game/play/command_level.h"
#include "game/play/game_command.h"
#include "game/scene/fake_game_window.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene_object.h"
#include "qe/scripts/command_factory.h"
#include "res/resource_manager.h"

namespace
{
using game::CGameCommand;

using lk::test::CFakeGameWindow;

// Filled in by a probe command's constructor, since the test gets no hold of the command itself. A
// field the probe does not set keeps its default, so a null window in a "game hide" entry says
// nothing about the context.
struct Seen
{
    std::string name;
    std::vector<std::string> values;
    std::string byKey;
    bool worked = false;
    game::IGameWindow* window = nullptr;
};
// One list for the whole process, in the order the commands were constructed. The tests index it
// by position, so TearDown has to empty it or the next test would start with old entries.
std::vector<Seen>& Log()
{
    static std::vector<Seen> log;
    return log;
}

// Exactly two by position; the key "a" read as well.
class CPairCommand : public CGameCommand
{
public:
    CPairCommand(const qe::CCommandView& record, qe::CScene* scene, void* context)
        : CGameCommand(record, scene, context)
    {
        Seen seen{"pair", {}, GetArgument("a").c_str(), false, GetGameWindow()};
        // The lower and upper bound are both two. With one or three arguments the positional reads
        // are skipped, so "worked" stays false and "values" stays empty, while "byKey" and
        // "window" are filled in either way.
        if (HasArgumentCount(2, 2))
        {
            seen.worked = true;
            for (uint32_t i = 0; i < GetArgumentCount(); ++i)
                seen.values.emplace_back(GetArgument(i).c_str());
        }
        Log().push_back(seen);
        // Completed on a wrong count too: the sequence moves on only after a complete command, and
        // the test needs the entries that follow the two bad pairs.
        SetComplete();
    }
};

class CHideProbe : public CGameCommand
{
public:
    CHideProbe(const qe::CCommandView& record, qe::CScene* scene, void* context) : CGameCommand(record, scene, context)
    {
        // Only notes what it read and leaves the object alone, so the box's flag can later tell
        // this probe from the built-in.
        Log().push_back({"game hide", {GetArgument("object").c_str()}, GetArgument("missing").c_str(), true});
        SetComplete();
    }
};

class GameCommandTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The factory is shared by the process, so without the reset this file's "pair" and "hide"
        // would still be registered for later tests.
        qe::scripts::ResetCommandFactory();
        lk::res::CResourceManager::DestroyInstance();
        Log().clear();
    }

    // A level of one scene whose auto action runs the commands when the scripts start.
    std::unique_ptr<qe::CLevel> Level(const std::string& commands)
    {
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        // The stream is a temporary: it is closed at the end of the statement, so the file is
        // complete before the level is loaded from it.
        std::ofstream(m_Dir / "level.xml") << decl << R"(<level id="l"><scenes><scene id="s"/></scenes></level>)";
        std::ofstream(m_Dir / "s.xml") << decl
                                       << R"(<scene id="s" guid="a" size="800 600"><objects><area id="box">)"
                                          R"(<point offset="0 0"/><point offset="10 0"/><point offset="10 10"/>)"
                                          R"(</area></objects><scripts><auto_action_block guid="b1" id="go">)"
                                          R"(<commands><sequence>)"
                                       << commands << "</sequence></commands></auto_action_block></scripts></scene>";
        return lk::test::StartCommandLevel(m_Description, m_Dir / "level.xml", m_Window);
    }

    lk::test::TempDir m_Dir;
    std::unique_ptr<qe::CLevelDescription> m_Description;
    CFakeGameWindow m_Window;
};

TEST_F(GameCommandTest, ArgumentsByPositionFollowTheNamesByteOrderAndAWrongCountDoesNothing)
{
    // Both registrations must come before Level(), because the commands are created while it
    // starts the scripts.
    game::RegisterGameCommand<CPairCommand>("pair");
    game::RegisterGameCommand<CHideProbe>("hide");
    const std::unique_ptr<qe::CLevel> level =
        Level(R"(<pair b="second" a="first"/><pair a="1" b="2" c="3"/><pair a="alone"/><hide object="box"/>)");
    // An assertion that stops the test, as the lines below index four entries.
    ASSERT_EQ(Log().size(), 4u) << "every command of the sequence completed at once, in one frame's run";
    EXPECT_TRUE(Log()[0].worked);
    EXPECT_EQ(Log()[0].values, (std::vector<std::string>{"first", "second"})) << "b written before a: a comes first";
    EXPECT_EQ(Log()[0].byKey, "first");
    EXPECT_EQ(Log()[0].window, &m_Window) << "the scripts' context is the game window";
    EXPECT_FALSE(Log()[1].worked) << "one argument too many";
    EXPECT_FALSE(Log()[2].worked) << "one too few";
    EXPECT_EQ(Log()[3].name, "game hide") << "the game's command took the built-in's place";
    EXPECT_EQ(Log()[3].values, (std::vector<std::string>{"box"}));
    EXPECT_EQ(Log()[3].byKey, "") << "an absent key reads empty";
    EXPECT_FALSE(level->FindObjectByPath("s/box")->HasFlag(qe::CSceneObject::kHidden)) << "the built-in hide never ran";
}
} // namespace
