// The scene script runtime on small compiled levels: the click passes and their order, the busy refusal across
// scenes, inputs across scenes, the flow-control blocks, scene and minigame blocks, events, saving and loading the
// block flags, hover, and linking's log lines. Each scenario reads flags, the available lists, the test commands'
// notes and the "block '...' complete" log lines.
#include "qe/quest_state.h"
#include "qe/script_fixture.h"
#include "qe/scripts/flow_blocks.h"

namespace qe::test
{
namespace
{
using scripts::CActionBlock;
using scripts::CEnvironmentBlock;
using scripts::CMinigameBlock;
using scripts::CSceneBlock;
using Strings = std::vector<std::string>;

std::string Note(const std::string& text)
{
    return "<note text=\"" + text + "\"/>";
}
// The list's name becomes the element's name, so one helper serves unblock, block, condition, loop
// and or inputs. A guid given twice is written twice, which the linking test relies on.
std::string Inputs(const char* list, const std::vector<std::string>& guids)
{
    std::string text = std::string("<") + list + ">";
    for (const std::string& guid : guids)
        text += "<input guid=\"" + guid + "\"/>";
    return text + "</" + list + ">";
}
// An action block of the object needing the item, with its correct commands and what else is given.
std::string Action(const std::string& guid, const std::string& id, const std::string& object, const std::string& item,
                   const std::string& inner)
{
    // An empty item makes an action for the empty hand: in the hover test "plain" answers a click
    // with nothing held and refuses one with the coin.
    return "<action_block guid=\"" + guid + "\" id=\"" + id + "\" object=\"" + object + "\" active_object=\"" + item +
           "\">" + inner + "</action_block>";
}
std::string Correct(const std::string& commands)
{
    return "<correct_commands>" + commands + "</correct_commands>";
}
// The commands to run for a click with this item; an empty item stands for nothing held. Both
// action and environment blocks take such lists.
std::string ItemList(const std::string& item, const std::string& commands)
{
    return "<commands active_object=\"" + item + "\">" + commands + "</commands>";
}
} // namespace

// One door carries a block for each pass, and every click holds an item for which the passes
// before the expected one have nothing to offer.
TEST_F(ScriptRuntimeTest, ClickPassesGoCorrectUseTooEarlyOtherItemEnvironmentThenExit)
{
    // Everything on the door. "early" waits for an event that never comes; "use" is usable at once.
    const std::string scripts =
        Action("A1", "early", "door", "key",
               Inputs("condition_inputs", {"E1"}) + Correct(Note("early correct")) + "<incorrect_commands>" +
                   Note("too early") + "</incorrect_commands>" + ItemList("", Note("nothing held"))) +
        Action("A2", "use", "door", "key", Correct(Note("use"))) +
        "<environment_block guid=\"A3\" id=\"env\" object=\"door\">" + ItemList("coin", Note("coin")) +
        "</environment_block><scene_block guid=\"A4\" id=\"exit\" object=\"door\" scene=\"t\"/>" +
        "<external_event_block guid=\"E1\" id=\"never\"><arguments><argument key=\"k\" value=\"v\"/></arguments>"
        "</external_event_block>";
    ASSERT_NE(BuildLevel({{"s", "1", {"door", "wall"}, scripts, "1"}, {"t", "2", {}, ""}}), nullptr);
    Level().StartScripts();
    // "early" is missing because its condition has not arrived. The environment block and the
    // event block do not belong to these lists.
    EXPECT_EQ(Available("s"), (Strings{"use", "exit"}));

    // The order of the rows matters: the first click uses up "use", and only then can a second
    // click with the key reach the incorrect commands of "early".
    const struct
    {
        const char* held;
        bool taken;
        Strings notes;
        Strings opened;
    } clicks[] = {
        {"key", true, {"use"}, {}},       // the correct use wins over the earlier block's incorrect commands
        {"key", true, {"too early"}, {}}, // now only "early" matches the item, and its conditions are not met
        {"", true, {"nothing held"}, {}}, // another item than "key": its item list for nothing held
        {"coin", true, {"coin"}, {}},     // "early" has no list for a coin: the environment block's
        {"stone", true, {}, {"t"}},       // nothing for a stone: the exit
    };
    for (const auto& c : clicks)
    {
        EXPECT_EQ(Click("s", "door", c.held), c.taken) << c.held;
        EXPECT_EQ(TakeNotes(), c.notes) << c.held;
        EXPECT_EQ(m_Opened, c.opened) << c.held;
        // TakeNotes empties only the notes, so the openings are cleared by hand to compare each
        // click on its own.
        m_Opened.clear();
    }
    EXPECT_TRUE(Block("use").HasFlag(CActionBlock::kDone));
    EXPECT_EQ(Completions("use"), 1u);
    EXPECT_FALSE(Click("s", "wall", "key")) << "no block of the wall";
    // The test commands complete when they are made, so each list has ended within its click and
    // the count is back at 0 without an update.
    EXPECT_EQ(Script().GetBusyCount(), 0);
}

// Scene "t" is busy with a list that waits two frames, while the door being clicked belongs to
// scene "s".
TEST_F(ScriptRuntimeTest, ClicksAreRefusedWhileAListOfAnotherSceneRunsAndHoverSaysTheSame)
{
    ASSERT_NE(BuildLevel({{"s", "1", {"door"}, Action("A1", "open", "door", "", Correct(Note("open"))), "1"},
                          {"t",
                           "2",
                           {},
                           "<auto_action_block guid=\"B1\" id=\"busy\"><commands><wait frames=\"2\"/>"
                           "</commands></auto_action_block>"}}),
              nullptr);
    Level().Update(); // starts the scripts: the other scene's list runs
    // This first update took the wait from 2 to 1, so the list is still running; the second takes
    // it to 0.
    EXPECT_TRUE(Level().IsScriptBusy());
    EXPECT_FALSE(Hover("s", "door"));
    EXPECT_FALSE(Click("s", "door"));
    EXPECT_TRUE(TakeNotes().empty());
    Level().Update();
    EXPECT_FALSE(Level().IsScriptBusy());
    // One capture for the change from busy to idle, not one per frame.
    EXPECT_EQ(m_Listener.m_Captures, 1) << "the level heard the scripts go idle";
    EXPECT_TRUE(Hover("s", "door"));
    EXPECT_TRUE(TakeNotes().empty()) << "hover runs nothing";
    // The click refused earlier was neither kept for later nor did it use up the block: it left no
    // note, and the door still answers now.
    EXPECT_TRUE(Click("s", "door"));
    EXPECT_EQ(TakeNotes(), (Strings{"open"}));
}

// Two things hold "box" back here, its missing input and an explicit Block call. The test lets the
// input arrive first and lifts the block afterwards.
TEST_F(ScriptRuntimeTest, ABlockOfAnotherSceneBecomesUsableWhenItsInputCompletesWhileItsSceneIsNotShown)
{
    ASSERT_NE(BuildLevel({{"s", "1", {"door"}, Action("A1", "open", "door", "", Correct(Note("open"))), "1"},
                          {"t",
                           "2",
                           {"box"},
                           Action("B1", "box", "box", "", Inputs("unblock_inputs", {"A1"}) + Correct(Note("box")))}}),
              nullptr);
    Level().StartScripts();
    // The unblock input from "open" has not arrived yet.
    EXPECT_TRUE(Available("t").empty());
    EXPECT_FALSE(SceneOf("t").IsOpen());
    // Blocked while its input completes: usable only once unblocked.
    Block("box").Block();
    ASSERT_TRUE(Click("s", "door"));
    // "open" has completed and delivered its signal, but the explicit block still holds.
    EXPECT_TRUE(Available("t").empty());
    Block("box").Unblock();
    // The input received in the meantime was remembered, so Unblock is enough and "open" need not
    // complete again. Scene "t" was never opened.
    EXPECT_EQ(Available("t"), (Strings{"box"}));
    // An action leaves the list once it is done.
    EXPECT_EQ(Available("s"), Strings{});
}

// The reaction of "unlocker" opens the tap and that of "locker" closes it again. Both can react
// any number of times, so the tap must follow each change and not just the first.
TEST_F(ScriptRuntimeTest, EnvironmentBlocksLockAndUnlockAgainAndAgain)
{
    const std::string scripts =
        "<environment_block guid=\"L1\" id=\"locker\" object=\"l\">" + ItemList("", Note("lock")) +
        "</environment_block><environment_block guid=\"U1\" id=\"unlocker\" object=\"u\">" +
        ItemList("", Note("unlock")) + "</environment_block><environment_block guid=\"T1\" id=\"tap\" object=\"t\">" +
        Inputs("unblock_inputs", {"U1"}) + Inputs("block_inputs", {"L1"}) + ItemList("", Note("tap")) +
        "</environment_block>";
    ASSERT_NE(BuildLevel({{"s", "1", {"l", "u", "t"}, scripts, "1"}}), nullptr);
    Level().StartScripts();
    // The first row clicks nothing and checks the start: the tap is locked because its unblock
    // input has not arrived. After that the rows take turns between unlocking and locking.
    const struct
    {
        const char* object;
        bool tapTaken;
    } steps[] = {{nullptr, false}, {"u", true}, {"l", false}, {"u", true}, {"l", false}, {"u", true}};
    for (const auto& step : steps)
    {
        if (step.object)
        {
            EXPECT_TRUE(Click("s", step.object));
        }
        // This click is both the probe and a real use: when the tap is unlocked it runs its list
        // and completes.
        EXPECT_EQ(Click("s", "t"), step.tapTaken) << (step.object ? step.object : "start");
        EXPECT_EQ(Block("tap").HasFlag(CEnvironmentBlock::kLocked), !step.tapTaken);
    }
    // The tap is unlocked in three of the six steps and is clicked once in each of them.
    EXPECT_EQ(Completions("tap"), 3u) << "every reaction signals the outputs again";
    EXPECT_FALSE(Block("tap").HasFlag(1 << 8)) << "never done";
}

// Follows one scene block through its phases frame by frame, twice, to show that a finished
// opening leaves it ready to start over.
TEST_F(ScriptRuntimeTest, SceneBlocksRunPreopenOpenAndPostopenAndOpenAgainOnTheNextClick)
{
    const std::string scripts = "<scene_block guid=\"G1\" id=\"go\" object=\"exit\" scene=\"t\"><preopen_commands>"
                                "<sequence>" +
                                Note("pre") +
                                "<wait frames=\"1\"/></sequence></preopen_commands>"
                                "<postopen_commands><wait frames=\"1\"/></postopen_commands></scene_block>";
    ASSERT_NE(BuildLevel({{"s", "1", {"exit"}, scripts, "1"}, {"t", "2", {}, ""}}), nullptr);
    Level().StartScripts();
    auto& go = BlockAs<CSceneBlock>("go");
    for (int round = 1; round <= 2; ++round)
    {
        ASSERT_TRUE(Click("s", "exit"));
        // The sequence runs its first command within the click; only the wait is left for the next
        // frame.
        EXPECT_EQ(TakeNotes(), (Strings{"pre"}));
        // Compares the whole flags word, so in round 2 this also shows that kOpened from round 1
        // was cleared.
        EXPECT_EQ(go.GetFlags(), CSceneBlock::kPreopenRunning);
        EXPECT_TRUE(Available("s").empty()) << "unavailable while it runs";
        EXPECT_EQ(Script().GetBusyCount(), 1);
        EXPECT_FALSE(Click("s", "exit")) << "busy";
        Level().Update(); // preopen ends: the opening, then the postopen commands
        // m_Opened is not cleared between the rounds, so it holds one "t" after the first and two
        // after the second.
        EXPECT_EQ(m_Opened, Strings(static_cast<size_t>(round), "t"));
        EXPECT_EQ(go.GetFlags(), CSceneBlock::kPostopenRunning);
        // The block goes from preopen to postopen within one update and never lets the count drop
        // to 0 in between. The postopen wait is not advanced in that same frame, so a second
        // update is needed to end it.
        EXPECT_EQ(Script().GetBusyCount(), 1);
        Level().Update();
        EXPECT_EQ(go.GetFlags(), CSceneBlock::kOpened);
        EXPECT_EQ(Script().GetBusyCount(), 0);
        EXPECT_EQ(Available("s"), (Strings{"go"})) << "usable blocks stay available";
        EXPECT_EQ(Completions("go"), static_cast<size_t>(round));
    }
}

// Takes a minigame from its creation at the start through a block and unblock, which replaces it,
// to its end. A second block names a minigame that nobody registered.
TEST_F(ScriptRuntimeTest, MinigameBlocksMakeTheirMinigameAgainWhenUnblockedAndCompleteWhenItEnds)
{
    const std::string scripts = "<minigame_block guid=\"M1\" id=\"game\" minigame=\"lens\"><arguments><argument "
                                "key=\"pieces\" value=\"4\"/></arguments>" +
                                Inputs("condition_inputs", {"A1"}) + "<commands>" + Note("game commands") +
                                "</commands></minigame_block>" +
                                "<minigame_block guid=\"M2\" id=\"unknown\" minigame=\"clock\"/>" +
                                Action("A1", "hint", "x", "", Correct(Note("x")));
    ASSERT_NE(BuildLevel({{"s", "1", {"x"}, scripts, "1"}}), nullptr);
    Level().StartScripts();
    auto& game = BlockAs<CMinigameBlock>("game");
    // The minigame is made at the start although its condition is still open; it can be asked
    // about that through AreConditionsMet.
    ASSERT_EQ(m_Minigames.size(), 1u);
    EXPECT_EQ(game.GetMinigame(), m_Minigames[0].get());
    // "lens" is registered and "clock" is not, so exactly one message arrives, from the second
    // block.
    EXPECT_EQ(g_ScriptMessages, (Strings{"Error: Minigame is not registered: 'clock'"}));
    EXPECT_EQ(BlockAs<CMinigameBlock>("unknown").GetMinigame(), nullptr);
    EXPECT_EQ(Available("s"), (Strings{"hint", "game", "unknown"})) << "an unregistered name still counts";

    // Stays valid after the block makes its second minigame, because the fixture keeps both of
    // them.
    CMinigameBase& minigame = *m_Minigames[0];
    EXPECT_EQ(minigame.GetArgumentCount(), 1u);
    EXPECT_STREQ(minigame.GetArgumentValue(0).c_str(), "4");
    EXPECT_FALSE(minigame.AreConditionsMet());
    ASSERT_TRUE(Click("s", "x"));
    EXPECT_EQ(TakeNotes(), (Strings{"x"}));
    EXPECT_TRUE(minigame.AreConditionsMet());
    EXPECT_TRUE(minigame.IsInMainScene());

    game.Block();
    // Blocking takes "game" off the list, and "unknown" is not affected.
    EXPECT_EQ(Available("s"), (Strings{"unknown"}));
    game.Unblock();
    ASSERT_EQ(m_Minigames.size(), 2u) << "a second unblock makes a new minigame";
    EXPECT_EQ(game.GetMinigame(), m_Minigames[1].get());

    // The commands run only when the minigame asks for them; making it did not leave a note.
    m_Minigames[1]->RunCommands();
    EXPECT_EQ(TakeNotes(), (Strings{"game commands"}));
    m_Minigames[1]->NotifyFinished();
    // NotifyFinished does not complete the block on the spot. The block counts as busy until the
    // next update, which marks it done and drops its minigame.
    EXPECT_EQ(Script().GetBusyCount(), 1);
    Level().Update();
    EXPECT_TRUE(game.HasFlag(CMinigameBlock::kDone));
    // The block has let go of its pointer; the object itself still belongs to the fixture.
    EXPECT_EQ(game.GetMinigame(), nullptr);
    EXPECT_EQ(Script().GetBusyCount(), 0);
    EXPECT_EQ(Available("s"), (Strings{"unknown"}));
    EXPECT_EQ(Completions("game"), 1u);
}

// The cycle signals "first", "first" enables "second", and "second" is the loop block that makes
// the cycle reset its column and signal again.
TEST_F(ScriptRuntimeTest, ACycleReplaysItsChainWhenTheLastBlockCompletes)
{
    const std::string scripts =
        "<cycle guid=\"C1\" id=\"loop\">" + Inputs("loop_blocks", {"A2"}) + "<column>" +
        Action("A1", "first", "a", "", Inputs("unblock_inputs", {"C1"}) + Correct(Note("1"))) +
        Action("A2", "second", "b", "", Inputs("condition_inputs", {"A1"}) + Correct(Note("2"))) + "</column></cycle>";
    ASSERT_NE(BuildLevel({{"s", "1", {"a", "b"}, scripts, "1"}}), nullptr);
    Level().StartScripts();
    // The cycle has already completed once at the start; otherwise "first", which waits for C1,
    // would not be available.
    EXPECT_EQ(Available("s"), (Strings{"first"}));
    for (int round = 1; round <= 2; ++round)
    {
        // In round 2 this shows that the reset also made "second" forget the A1 it received in
        // round 1.
        EXPECT_FALSE(Click("s", "b")) << "the second waits for the first";
        ASSERT_TRUE(Click("s", "a"));
        EXPECT_EQ(Available("s"), (Strings{"second"}));
        ASSERT_TRUE(Click("s", "b"));
        EXPECT_EQ(TakeNotes(), (Strings{"1", "2"}));
        // The reset and the new signal both happen within the click on "b"; no update is needed.
        EXPECT_EQ(Available("s"), (Strings{"first"})) << "round " << round;
        EXPECT_FALSE(Block("first").HasFlag(CActionBlock::kDone));
    }
    // Once at the start and once for each of the two rounds.
    EXPECT_EQ(Completions("loop"), 3u);
}

// An event block reacts when the posted pairs are the same set as its own: neither one too many
// nor one too few will do.
TEST_F(ScriptRuntimeTest, ExternalEventsMatchTheirPairsInAnyOrderButNoExtraPair)
{
    const std::string scripts =
        "<external_event_block guid=\"X1\" id=\"won\"><arguments><argument key=\"minigame\" value=\"lens\"/>"
        "<argument key=\"result\" value=\"won\"/></arguments></external_event_block>"
        "<external_event_block guid=\"X2\" id=\"bare\"/>";
    ASSERT_NE(BuildLevel({{"s", "1", {}, scripts, "1"}}), nullptr);
    Level().StartScripts();
    const auto pair = [](const char* key, const char* value) {
        return std::make_pair(LevelText(key), LevelText(value));
    };
    // The rows build on each other, since a completed block stays completed. In the last row "won"
    // is true because of the row before it, while the empty event matches only "bare", which has
    // no pairs.
    const struct
    {
        scripts::ScriptEvent event;
        bool won;
        bool bare;
    } events[] = {
        {{pair("result", "won"), pair("minigame", "lens"), pair("extra", "1")}, false, false},
        {{pair("minigame", "lens")}, false, false},
        {{pair("result", "won"), pair("minigame", "lens")}, true, false},
        {{}, true, true},
    };
    for (const auto& e : events)
    {
        Level().PostScriptEvent(e.event);
        EXPECT_EQ(Block("won").HasFlag(1), e.won) << e.event.size();
        EXPECT_EQ(Block("bare").HasFlag(1), e.bare) << e.event.size();
    }
    // The empty event posted after the match did not complete it again.
    EXPECT_EQ(Completions("won"), 1u);
}

// The input listed second arrives first, so the order in the list does not matter.
TEST_F(ScriptRuntimeTest, AnOrBlockCompletesWithItsFirstInputAndIgnoresTheSecond)
{
    const std::string scripts =
        Action("A1", "a", "a", "", Correct(Note("a"))) + Action("A2", "b", "b", "", Correct(Note("b"))) +
        "<or_block guid=\"O1\" id=\"either\">" + Inputs("inputs", {"A1", "A2"}) + "</or_block>" +
        Action("A3", "after", "c", "", Inputs("unblock_inputs", {"O1"}) + Correct(Note("c")));
    ASSERT_NE(BuildLevel({{"s", "1", {"a", "b", "c"}, scripts, "1"}}), nullptr);
    Level().StartScripts();
    EXPECT_EQ(Available("s"), (Strings{"a", "b"}));
    ASSERT_TRUE(Click("s", "b"));
    // Clicking "b" completed the or block, which unblocked "after" without waiting for "a".
    EXPECT_EQ(Available("s"), (Strings{"a", "after"}));
    ASSERT_TRUE(Click("s", "a"));
    // The click on "a" delivered the other input to a block that was already complete.
    EXPECT_EQ(Completions("either"), 1u);
}

// Compares three blocks with commands: "intro" has no inputs, "later" is held by a group, and
// "arrive" needs both its input and an opening of the scene after that.
TEST_F(ScriptRuntimeTest, AutoActionsRunAtStartOrWhenUnblockedAndSceneEventsWaitForTheNextOpening)
{
    const std::string s =
        "<auto_action_block guid=\"B1\" id=\"intro\"><commands>" + Note("intro") +
        "</commands></auto_action_block><group guid=\"G1\" id=\"hold\">" + Inputs("unblock_inputs", {"A1"}) +
        "<column><auto_action_block guid=\"B2\" id=\"later\">"
        "<commands>" +
        Note("later") + "</commands></auto_action_block></column></group>" +
        Action("A1", "free", "a", "", Correct(Note("free"))) +
        "<scene_event_block guid=\"V1\" id=\"arrive\" event=\"open\">" + Inputs("unblock_inputs", {"A1"}) +
        "<commands>" + Note("arrive") + "</commands></scene_event_block>";
    ASSERT_NE(BuildLevel({{"s", "1", {"a"}, s, "1"}}), nullptr);
    // The scene opens before the scripts have started, so this opening is not one "arrive" could
    // use later.
    SceneOf("s").Load();
    EXPECT_TRUE(TakeNotes().empty()) << "nothing before the scripts start";
    // The first update starts the scripts, and "intro" runs and completes in it.
    Level().Update();
    EXPECT_EQ(TakeNotes(), (Strings{"intro"})) << "the blocked one waits";
    EXPECT_EQ(Completions("intro"), 1u);
    ASSERT_TRUE(Click("s", "a"));
    // The commands of "free" run before its completion signals the group, hence the order.
    // "arrive" was unblocked by the same click but stays silent, as the scene is already open.
    EXPECT_EQ(TakeNotes(), (Strings{"free", "later"})) << "unblocked by the group";
    SceneOf("s").Unload(true);
    EXPECT_TRUE(TakeNotes().empty());
    SceneOf("s").Load();
    SceneOf("s").Unload(true);
    SceneOf("s").Load();
    // The scene was opened twice after the unblocking, but only the first opening left a note.
    EXPECT_EQ(TakeNotes(), (Strings{"arrive"})) << "once: a scene event block with commands ends done";
}

// Update visits only the blocks at work, in level order: a list started by a block's frame runs in the same frame
// when its block comes later in the order, from the next frame when it comes earlier, and idle blocks cost nothing.
TEST_F(ScriptRuntimeTest, ListsStartedDuringAFrameRunInLevelOrder)
{
    // Waits one frame and then notes its own id, so a block's note shows the frame in which it
    // first got an update.
    const auto autoAction = [](const std::string& guid, const std::string& id, const std::string& inputs) {
        return "<auto_action_block guid=\"" + guid + "\" id=\"" + id + "\">" + inputs +
               "<commands><sequence><wait frames=\"1\"/>" + Note(id) + "</sequence></commands></auto_action_block>";
    };
    // "early" lies in the first scene and so comes before "starter" in the level order, while
    // "late" follows it in the second scene.
    const std::string first = autoAction("E1", "early", Inputs("unblock_inputs", {"S1"}));
    const std::string second =
        autoAction("S1", "starter", "") + autoAction("L1", "late", Inputs("unblock_inputs", {"S1"}));
    ASSERT_NE(BuildLevel({{"s1", "1", {"a"}, first, "1"}, {"s2", "2", {"b"}, second}}), nullptr);
    // The start, then the frame: the starter ends and unblocks both; the later block runs its first frame at once.
    Level().Update();
    EXPECT_EQ(TakeNotes(), (Strings{"starter", "late"}));
    Level().Update();
    // The pass had already gone by the place of "early" when "starter" unblocked it, so its first
    // frame is this one.
    EXPECT_EQ(TakeNotes(), (Strings{"early"}));
    Level().Update();
    EXPECT_TRUE(TakeNotes().empty());
    // With their lists finished neither scene has a block left to update, and both drop out of the
    // frame.
    EXPECT_FALSE(ScriptOf("s1").IsAwake());
    EXPECT_FALSE(ScriptOf("s2").IsAwake());
}

TEST_F(ScriptRuntimeTest, AGroupBlocksMembersInOtherScenes)
{
    // Describe and Build are called separately here, so that the compiled data can be changed
    // before a level is made from it. "stub" only fills the member list with one guid to replace.
    ASSERT_TRUE(Describe(
        {{"s",
          "1",
          {"lever"},
          Action("A1", "lever", "lever", "", Correct(Note("lever"))) + "<group guid=\"G1\" id=\"g\">" +
              Inputs("block_inputs", {"A1"}) + "<column>" + Action("D1", "stub", "x", "", "") + "</column></group>",
          "1"},
         {"t", "2", {"box"}, Action("B1", "box", "box", "", Correct(Note("box")))}}));
    // Columns hold blocks of the group's own file; the compiled member list may name any block of the level.
    const CScriptDataView data(m_Description->GetScriptData().data, m_Description->GetScriptData().size);
    const CBlockView group = CScriptLevelView(data.GetFirstLevel()).GetFirstScene().GetFirstBlock(kGroupBlock);
    // Makes sure that part 2 really starts with the stub's guid before it is overwritten.
    ASSERT_EQ(group.GetGuid(2, 0), ParseGuid("D1"));
    // Writes into the description's own buffer, hence the const_cast. One 8-byte guid replaces
    // another, so no size or offset in the data changes.
    PutU64(const_cast<uint8_t*>(group.GetPart(2)), ParseGuid("B1"));
    ASSERT_NE(Build(), nullptr);

    Level().StartScripts();
    EXPECT_EQ(Available("t"), (Strings{"box"}));
    // The lever completes the group's block input, and the group passes the block on to "box" in
    // the other scene.
    ASSERT_TRUE(Click("s", "lever"));
    EXPECT_TRUE(Available("t").empty());
    EXPECT_TRUE(Block("box").HasFlag(CActionBlock::kBlocked));
    EXPECT_FALSE(Click("t", "box"));
}

// The state is taken in the middle of the chain a, b, c, with an auto action already done, an
// environment block unlocked and an or block completed, and is loaded into levels newly built from
// the same description.
TEST_F(ScriptRuntimeTest, SaveLoadAndStartGiveTheSameAvailabilityWithoutRunningACommand)
{
    const std::string s = "<auto_action_block guid=\"B1\" id=\"intro\"><commands>" + Note("intro") +
                          "</commands></auto_action_block>" + Action("A1", "a", "a", "", Correct(Note("a"))) +
                          Action("A2", "b", "b", "", Inputs("condition_inputs", {"A1"}) + Correct(Note("b"))) +
                          Action("A3", "c", "c", "", Inputs("condition_inputs", {"A2"}) + Correct(Note("c"))) +
                          "<environment_block guid=\"N1\" id=\"env\" object=\"e\">" + Inputs("unblock_inputs", {"A1"}) +
                          ItemList("", Note("env")) + "</environment_block>" + "<or_block guid=\"O1\" id=\"or\">" +
                          Inputs("inputs", {"A1"}) + "</or_block>";
    ASSERT_NE(BuildLevel({{"s", "1", {"a", "b", "c", "e"}, s, "1"},
                          {"t",
                           "2",
                           {"box"},
                           Action("T1", "box", "box", "", Inputs("unblock_inputs", {"A2"}) + Correct(Note("box")))}}),
              nullptr);
    Level().Update();
    ASSERT_TRUE(Click("s", "a"));
    ASSERT_TRUE(Click("s", "b"));
    // Drops the notes of the first level, as the levels share one list and the checks below expect
    // it to be empty.
    TakeNotes();
    CLevelState state;
    Level().SaveState(state);
    const Strings availableS = Available("s"), availableT = Available("t");
    // "a" and "b" are done, and "b" has met the condition of "c" and unblocked "box" in the other
    // scene.
    EXPECT_EQ(availableS, (Strings{"c"}));
    EXPECT_EQ(availableT, (Strings{"box"}));

    // A fresh level of the same data: loading runs nothing; the start gives the same lists.
    Build();
    ASSERT_TRUE(Level().LoadState(state));
    EXPECT_TRUE(Available("s").empty()) << "silent signals report nothing before the start";
    Level().StartScripts();
    // "intro" was saved as done, so the start does not run it a second time.
    EXPECT_TRUE(TakeNotes().empty());
    EXPECT_EQ(Available("s"), availableS);
    EXPECT_EQ(Available("t"), availableT);
    for (const char* id : {"intro", "a", "b", "or"})
        EXPECT_TRUE(Block(id).HasFlag(1)) << id;
    // The saved input from "a" keeps it unlocked, although "a" was never clicked in this level.
    EXPECT_FALSE(Block("env").HasFlag(CEnvironmentBlock::kLocked));
    EXPECT_TRUE(Click("s", "e")) << "unlocked as saved";
    EXPECT_EQ(TakeNotes(), (Strings{"env"}));

    // A block absent from the state starts fresh: "b" loses its entry, so "c" waits for it again.
    CSceneScriptState* scene = state.m_LevelScriptState.FindSceneScriptState(static_cast<long long>(ParseGuid("1")));
    ASSERT_NE(scene, nullptr);
    CBlockState* entry = scene->FindBlockState(static_cast<long long>(ParseGuid("A2")));
    ASSERT_NE(entry, nullptr);
    // With guid 0 the entry no longer belongs to "b", so the loader finds nothing for that block.
    entry->m_Guid = 0;
    Build();
    ASSERT_TRUE(Level().LoadState(state));
    Level().StartScripts();
    // "a" is still done and meets the condition of "b", so "b" can be used again. "c" kept its own
    // entry but needs "b" to be complete, so it drops out of the list.
    EXPECT_EQ(Available("s"), (Strings{"b"}));
    EXPECT_TRUE(TakeNotes().empty());
}

// A flags word of -1 (edited, damaged) keeps the bits the block's kind defines, and the drop is logged; a word of
// defined bits only loads as it is, silently.
TEST_F(ScriptRuntimeTest, SavedFlagsKeepOnlyTheBitsTheirKindDefines)
{
    const std::string s = Action("A1", "act", "a", "", Correct(Note("a"))) +
                          "<environment_block guid=\"N1\" id=\"env\" object=\"e\">" + ItemList("", Note("env")) +
                          "</environment_block><scene_block guid=\"S1\" id=\"go\" object=\"x\" scene=\"t\"/>" +
                          "<minigame_block guid=\"M1\" id=\"game\" minigame=\"lens\"/>" +
                          "<auto_action_block guid=\"B1\" id=\"auto\"><commands>" + Note("auto") +
                          "</commands></auto_action_block>" + "<or_block guid=\"O1\" id=\"or\">" +
                          Inputs("inputs", {"A1"}) + "</or_block><group guid=\"G1\" id=\"group\">" +
                          Inputs("unblock_inputs", {"A1"}) + "<column>" +
                          Action("A2", "member", "m", "", Correct(Note("m"))) + "</column></group>";
    ASSERT_NE(BuildLevel({{"s", "1", {"a", "e", "x", "m"}, s, "1"}, {"t", "2", {}, ""}}), nullptr);
    // The scripts are not started, so the state only supplies an entry for each block, whose flags
    // are overwritten below.
    CLevelState state;
    Level().SaveState(state);
    // A saved -1 has all 32 bits set, so what remains is exactly the set of bits the kind defines:
    // 3 is bits 0 and 1, 7 is bits 0 to 2, and 0x3F is bits 0 to 5. "member" is saved with 2,
    // which lies within the 3 of an action, so it is kept and must not be logged.
    const struct
    {
        const char* id;
        int32_t saved;
        uint32_t kept;
    } cases[] = {{"act", -1, 3},  {"env", -1, 3}, {"go", -1, 0x3F}, {"game", -1, 7},
                 {"auto", -1, 3}, {"or", -1, 7},  {"group", -1, 1}, {"member", 2, 2}};
    for (const auto& c : cases)
    {
        CSceneScriptState* scene =
            state.m_LevelScriptState.FindSceneScriptState(static_cast<long long>(ParseGuid("1")));
        ASSERT_NE(scene, nullptr);
        // The guid comes from the first level; the second is built only after all entries have
        // been changed.
        CBlockState* entry = scene->FindBlockState(static_cast<long long>(Block(c.id).GetGuid()));
        ASSERT_NE(entry, nullptr) << c.id;
        entry->m_Flags = c.saved;
    }
    Build();
    // Undefined bits do not make the load fail. The scripts are not started afterwards, so the
    // flags compared below are the ones just loaded.
    ASSERT_TRUE(Level().LoadState(state));
    const std::string log = LogText();
    for (const auto& c : cases)
    {
        EXPECT_EQ(Block(c.id).GetFlags(), c.kept) << c.id;
        const std::string line = std::string("block '") + c.id + "': the saved flags";
        EXPECT_EQ(log.find(line) != std::string::npos, c.saved == -1) << c.id;
    }
}

// Runs one table twice, first as hovers and then as clicks, and expects the same answers from
// both.
TEST_F(ScriptRuntimeTest, HoverAnswersAsTheClickWouldAndChangesNothing)
{
    const std::string s = Action("A1", "early", "door", "key",
                                 Inputs("condition_inputs", {"A2"}) + Correct(Note("c")) + "<incorrect_commands>" +
                                     Note("i") + "</incorrect_commands>") +
                          Action("A2", "plain", "door", "", Correct(Note("p"))) +
                          "<environment_block guid=\"N1\" id=\"env\" object=\"e\">" + ItemList("coin", Note("n")) +
                          // A list without commands runs nothing, and the click still counts.
                          "<commands active_object=\"\"/></environment_block>"
                          "<scene_block guid=\"G1\" id=\"go\" object=\"x\" scene=\"t\"/>";
    ASSERT_NE(BuildLevel({{"s", "1", {"door", "e", "x", "w"}, s, "1"}, {"t", "2", {}, ""}}), nullptr);
    Level().StartScripts();
    // "door" with the key counts although "early" still waits for A2, because its incorrect
    // commands would run. With the coin neither action has anything to offer. "x" is an exit and
    // accepts any item, while "w" has no block.
    const struct
    {
        const char* object;
        const char* held;
        bool taken;
    } cases[] = {{"door", "key", true}, {"door", "", true},  {"door", "coin", false}, {"e", "coin", true},
                 {"e", "", true},       {"e", "key", false}, {"x", "stone", true},    {"w", "", false}};
    for (const auto& c : cases)
    {
        // Taken anew for each row, so the first hover that changes the lists is the one reported.
        const Strings before = Available("s");
        EXPECT_EQ(Hover("s", c.object, c.held), c.taken) << c.object << " " << c.held;
        EXPECT_EQ(Available("s"), before);
        EXPECT_TRUE(TakeNotes().empty());
        EXPECT_TRUE(m_Opened.empty());
        EXPECT_EQ(Script().GetBusyCount(), 0);
    }
    // The clicks come last because they do change the state: "door" with the empty hand completes
    // "plain", which meets the condition of "early". No later row uses the key on the door, so the
    // table still holds.
    for (const auto& c : cases)
        EXPECT_EQ(Click("s", c.object, c.held), c.taken) << c.object << " " << c.held;
}

// Goes through the scene's own mouse and loading calls, where the other tests call the script
// directly. The point 5, 5 lies inside the first object's square, which covers 0 to 10 both ways.
TEST_F(ScriptRuntimeTest, TheSceneOffersClicksAndItsOpeningsToItsScript)
{
    const std::string s = Action("A1", "door", "door", "key", Correct(Note("door"))) +
                          "<scene_event_block guid=\"V1\" id=\"shown\" event=\"open\"/>"
                          "<scene_event_block guid=\"V2\" id=\"left\"/>";
    ASSERT_NE(BuildLevel({{"s", "1", {"door"}, s, "1"}}), nullptr);
    Level().StartScripts();
    CScene& scene = SceneOf("s");
    Strings needed;
    // The callback is shared by all scenes and refers to the local vector, so it must be removed
    // before this function returns. Only EXPECT checks stand between here and the removal, so a
    // failed one cannot skip it.
    CScene::SetNeededItemCallback([&needed](const LevelText& item) { needed.emplace_back(item.c_str()); });
    EXPECT_FALSE(scene.OnClick({5, 5}, LevelText("coin")));
    EXPECT_EQ(needed, (Strings{"key"})) << "the hook hears what the object needs";
    EXPECT_TRUE(scene.OnMouseMove({5, 5}, LevelText("key")));
    EXPECT_TRUE(scene.OnClick({5, 5}, LevelText("key")));
    EXPECT_EQ(TakeNotes(), (Strings{"door"}));
    CScene::SetNeededItemCallback(nullptr);
    // The door's only action was used up by the click with the key.
    EXPECT_EQ(scene.GetAvailableActionBlockCount(), 0);

    // Two openings with one closing between them, which is why "shown" completes twice below and
    // "left", which has no event attribute, once.
    scene.Load();
    scene.Unload(true);
    scene.Load();
    EXPECT_EQ(Completions("shown"), 2u) << "without commands it reacts at every opening";
    EXPECT_EQ(Completions("left"), 1u);
    // The counterpart to "arrive" in the test above: without commands the block is not marked, so
    // it can go on reacting.
    EXPECT_FALSE(Block("shown").HasFlag(1));
}

// "a" waits for a guid that no block has, and "b" lists A3 twice though that block completes only
// once. Both are reported but do not stop the level from being built.
TEST_F(ScriptRuntimeTest, LinkingLogsInputsThatCanNeverArriveAndAutoActionsWithoutCommands)
{
    const std::string s = Action("A1", "a", "a", "", Inputs("unblock_inputs", {"ZZ"}) + Correct(Note("a"))) +
                          Action("A2", "b", "b", "", Inputs("condition_inputs", {"A3", "A3"}) + Correct(Note("b"))) +
                          Action("A3", "c", "c", "", Correct(Note("c"))) +
                          "<auto_action_block guid=\"B1\" id=\"empty\"/>";
    ASSERT_NE(BuildLevel({{"s", "1", {"a", "b", "c"}, s, "1"}}), nullptr);
    // Linking is part of building the level, so the lines are in the log before the scripts start.
    const std::string log = LogText();
    EXPECT_NE(log.find("block 'a': its input list \"unblock_inputs\" names an input that can never be received"),
              std::string::npos);
    EXPECT_NE(log.find("block 'b': its input list \"condition_inputs\" repeats an input"), std::string::npos);
    EXPECT_NE(log.find("auto action block 'empty' has no commands"), std::string::npos);
    Level().StartScripts();
    ASSERT_TRUE(Click("s", "c"));
    // "c" is used up by the click, and its single signal fills only one of the two places in the
    // list of "b".
    EXPECT_EQ(Available("s"), Strings{}) << "both lists stay incomplete";
    EXPECT_EQ(Block("c").GetOutputs().size(), 1u) << "the block waiting twice is one output";
}

TEST_F(ScriptRuntimeTest, BlocksCompletingEachOtherInARingWithoutWaitingStopWithALogLine)
{
    // The cycle's chain is an or block that completes as soon as the cycle signals it, and loops the cycle at once.
    const std::string s = "<cycle guid=\"C1\" id=\"ring\">" + Inputs("loop_blocks", {"O1"}) +
                          "<column><or_block guid=\"O1\" id=\"at_once\">" + Inputs("inputs", {"C1"}) +
                          "</or_block></column></cycle>";
    ASSERT_NE(BuildLevel({{"s", "1", {}, s, "1"}}), nullptr);
    // The whole ring runs inside this call: the cycle signals the or block, which completes the
    // cycle's loop list, which makes the cycle signal again. Neither has commands that could wait
    // for a frame, so without a stop the call would not return.
    Level().StartScripts();
    EXPECT_NE(LogText().find("the script completes blocks in a ring without waiting"), std::string::npos);
    // A frame after the stop must also come to an end.
    Level().Update();
}

} // namespace qe::test
