// The item and hidden-object commands in a running script: the flags each gives its object, what it hands to the
// HUD (requests, signals, the held object), the messages for a missing object, and wrong argument counts.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/message_box.h"
#include "core/fs/temp_tree.h"
#include "game/base/events.h"
#include "game/base/signal_hub.h"
#include "game/hud/hud.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_item.h"
#include "game/play/command_level.h"
#include "game/play/hog_commands.h"
#include "game/play/item_commands.h"
#include "game/scene/active_object.h"
#include "game/scene/fake_game_window.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/command_factory.h"
#include "res/resource_manager.h"

namespace
{
using qe::CSceneObject;
// These short names serve both as starting states in Run's XML and as expected results, so a test
// compares the whole flag word. A bit that is gained or lost by mistake fails the comparison as
// surely as a missing one.
constexpr uint32_t kDisabled = CSceneObject::kDisabled;
constexpr uint32_t kHidden = CSceneObject::kHidden;
constexpr uint32_t kTaken = CSceneObject::kHiddenByGame;

// Global because the message box handler is a plain function with no way to reach the fixture.
// SetUp empties it, so one test's messages do not count in the next.
std::vector<std::string> g_Messages;

// Takes the place of the real message box, so a command that reports an error neither blocks the
// run nor needs a user. Caption and text are joined, which lets a test tell "Error: ..." from
// "Warning: ..." in one string.
int RecordMessage(int, const char* caption, const char* text)
{
    g_Messages.push_back(std::string(caption) + ": " + text);
    return 1;
}

// Turns an item into one comparable line: object path, then the optional icon and scene, then
// count/total. A composite of gem with key as its icon and a total of 3 reads "s/gem icon s/key
// 1/3"; a plain item reads "s/key 1/1". Absent parts leave no text, so an unexpected icon or scene
// also shows up.
std::string Describe(const game::CInventoryItem& item)
{
    std::string text = item.m_Object != nullptr ? item.m_Object->GetPath().c_str() : "none";
    text += item.m_IconObject != nullptr ? std::string(" icon ") + item.m_IconObject->GetPath().c_str() : "";
    text += item.m_InteractiveScene != nullptr ? std::string(" opens ") + item.m_InteractiveScene->GetId().c_str() : "";
    return text + " " + std::to_string(item.m_CompositeCount) + "/" + std::to_string(item.m_CompositeTotalCount);
}

// Each test passes command XML to Run, which builds a level and starts its scripts; the commands
// have run by the time it returns. What they sent to the HUD is then read from m_Fired, messages
// from g_Messages and object state through Flags. SetUp hooks into process-wide objects (signal
// hub, message handler, command factory), and TearDown has to undo each of these.
class ItemCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Messages.clear();
        m_OldHandler = lk::diag::SetMessageBoxHandler(RecordMessage);
        // TearDown resets the command factory, so the commands must be registered again for each
        // test, and before Run creates a level that uses them.
        for (auto* reg :
             {game::RegisterTakeCommand, game::RegisterTakeToCursorCommand, game::RegisterClearCursorCommand,
              game::RegisterTakeCompositeCommand, game::RegisterTakeInteractiveCommand,
              game::RegisterTakeTextHogItemCommand, game::RegisterRemoveCommand, game::RegisterEndActionHogCommand,
              game::RegisterActionHogObjectStateCommand, game::RegisterSetInventoryModeCommand,
              game::RegisterHideInventoryCommand, game::RegisterTextHogDecrementCommand, game::RegisterHogClearCommand,
              game::RegisterHogInvertCommand, game::RegisterHogToggleCommand, game::RegisterHogRestoreCommand,
              game::RegisterEnableCommand, game::RegisterDisableCommand})
            reg();
        m_Window.m_Active = new game::CActiveObject();
        // Take requests travel through a named event and not through the hub, so m_Panels holds
        // this subscription and DisconnectAll in TearDown does not concern it.
        m_Panels.On(game::InventoryTakeEvent().Get(game::EventName("inventory")),
                    [this](const game::CInventoryItem& item, bool instant) {
                        m_Fired.push_back("take " + Describe(item) + (instant ? " instant" : " flying"));
                    });
        game::CSignalHub& hub = game::CSignalHub::GetInstance();
        game::CSignalHub::HudSignals& hud = hub.GetHudSignals();
        // The inner lambda copies the name pointer because record is gone once SetUp returns,
        // while the slots stay connected for the whole test. The names are string literals, so the
        // copied pointers remain valid.
        const auto record = [this](game::CSignal<game::CInventoryItem&>& signal, const char* name) {
            signal.Connect(this, [this, name](game::CInventoryItem& item) {
                m_Fired.push_back(std::string(name) + " " + Describe(item));
            });
        };
        record(hud.m_ActionHogObjectState, "state");
        record(hud.m_TakeComposite, "composite");
        record(hud.m_TakeInteractive, "interactive");
        record(hud.m_TakeTextHogItem, "text_hog");
        record(hud.m_Remove, "remove");
        record(hud.m_FinishActionHog, "finish");
        // The scene may be null, when the command names no scene or one that is not found; it is
        // then written as "none".
        hud.m_SetInventoryMode.Connect(this, [this](int32_t mode, qe::CScene* scene) {
            m_Fired.push_back("mode " + std::to_string(mode) + " " +
                              (scene != nullptr ? scene->GetId().c_str() : "none"));
        });
        hud.m_HideInventory.Connect(this, [this] { m_Fired.push_back("hide_inventory"); });
        hub.GetHogSignals().m_TextHogDecrement.Connect(this, [this] { m_Fired.push_back("decrement"); });
        hub.m_ItemTakenToCursor.Connect(this, [this](CSceneObject& object) {
            m_Fired.push_back(std::string("cursor ") + object.GetPath().c_str());
        });
    }
    void TearDown() override
    {
        // The hub is a singleton that outlives the fixture, and its slots capture this. Left
        // connected, they would write into a destroyed m_Fired when a later test fires a signal.
        game::CSignalHub::GetInstance().DisconnectAll(this);
        // Levels are locals of the test bodies, so they are already destroyed when the handler,
        // the factory and the resources are put back here.
        lk::diag::SetMessageBoxHandler(m_OldHandler);
        qe::scripts::ResetCommandFactory();
        lk::res::CResourceManager::DestroyInstance();
    }

    // A small triangle is enough shape for an object here, as the tests look at flags and paths
    // and not at hits. The flags are written as a decimal number, so combinations such as kTaken |
    // kHidden can be passed in directly.
    static std::string Area(const char* id, uint32_t flags = 0)
    {
        return std::string("<area id=\"") + id + "\" object_flags=\"" + std::to_string(flags) +
               "\"><point offset=\"0 0\"/><point offset=\"10 0\"/><point offset=\"10 10\"/></area>";
    }

    // Scene "s" runs the commands when the scripts start; "t" is a second scene of the level.
    std::unique_ptr<qe::CLevel> Run(const std::string& commands)
    {
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        // Each stream is a temporary that closes at the end of its statement, so the file is
        // complete before the level is built from it. A second Run in the same test overwrites the
        // files.
        std::ofstream(m_Dir / "level.xml")
            << decl << R"(<level id="l"><scenes><scene id="s"/><scene id="t"/></scenes></level>)";
        // The objects cover the starting states: "key" and "gem" have no flags, "worn" is
        // disabled, "found" is taken and hidden, "off" is disabled and hidden. The commands are
        // pasted in as raw XML, so the caller must pass well-formed elements.
        std::ofstream(m_Dir / "s.xml")
            << decl << R"(<scene id="s" guid="a" flags="1" size="800 600"><objects>)" << Area("key") << Area("gem")
            << Area("worn", kDisabled) << Area("found", kTaken | kHidden) << Area("off", kDisabled | kHidden)
            << R"(<group id="Action_hog_saw" guid="g1"><image id="__inv" guid="g2" object_flags="2"/>)"
            << R"(<image id="outline" guid="g3"/></group>)"
            << "</objects><scripts><auto_action_block guid=\"b1\" id=\"go\"><commands><sequence>" << commands
            << "</sequence></commands></auto_action_block></scripts></scene>";
        std::ofstream(m_Dir / "t.xml") << decl << R"(<scene id="t" guid="c" size="800 600"><objects>)" << Area("coin")
                                       << "</objects><scripts/></scene>";
        // Each level keeps its own description: an earlier level may still be alive.
        return lk::test::StartCommandLevel(m_Descriptions.emplace_back(), m_Dir / "level.xml", m_Window);
    }
    // The path must name an existing object, scene included, such as "s/key" or "t/coin", because
    // the found pointer is used directly.
    static uint32_t Flags(const qe::CLevel& level, const char* path)
    {
        return level.FindObjectByPath(path)->GetFlags();
    }

    lk::test::TempDir m_Dir;
    // Run appends an empty pointer and passes it on to be filled. When the vector grows only the
    // pointers move, so descriptions used by earlier levels keep their addresses.
    std::vector<std::unique_ptr<qe::CLevelDescription>> m_Descriptions;
    lk::test::CFakeGameWindow m_Window;
    game::Listener m_Panels;
    // One list for the event and all the signals, so a test checks the order across them as well
    // as the content.
    std::vector<std::string> m_Fired;
    lk::diag::MessageBoxHandler m_OldHandler = nullptr;
};

TEST_F(ItemCommandsTest, FlagCommandsChangeOnlyTheirBits)
{
    struct Case
    {
        const char* commands;
        const char* object;
        uint32_t flags;
    };
    // Starting states are those set in Run. Inverting "worn" turns kDisabled into kHidden, while
    // inverting "key" twice brings it back to 0. Restoring "off" drops kHidden but keeps
    // kDisabled, and removing "found" trades kTaken for kDisabled. The last row has too many
    // arguments in both commands, so "key" stays at 0.
    const Case cases[] = {
        {R"(<hog_clear_obj a="worn"/>)", "worn", kDisabled | kHidden},
        {R"(<hog_invert_obj a="key"/><hog_invert_obj a="key"/>)", "key", 0},
        {R"(<hog_invert_obj a="worn"/>)", "worn", kHidden},
        {R"(<hog_toggle a="off" b="x"/>)", "off", 0},
        {R"(<restore a="found"/>)", "found", 0},
        {R"(<restore a="off"/>)", "off", kDisabled},
        {R"(<enable a="worn"/>)", "worn", 0},
        {R"(<disable a="t/coin"/>)", "coin", kDisabled},
        {R"(<remove a="found"/>)", "found", kDisabled | kHidden},
        {R"(<hog_clear_obj a="key" b="1" c="2"/><disable a="key" b="1"/>)", "key", 0},
    };
    for (const Case& each : cases)
    {
        // A fresh level for each row, so that no row inherits flags from the one before.
        const std::unique_ptr<qe::CLevel> level = Run(each.commands);
        ASSERT_NE(level, nullptr);
        const std::string path = std::string(std::string(each.object) == "coin" ? "t/" : "s/") + each.object;
        EXPECT_EQ(Flags(*level, path.c_str()), each.flags) << each.commands;
    }
    // Holds for the row with wrong argument counts too: those commands are ignored without a
    // message.
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(ItemCommandsTest, TakeHidesTheObjectAndIsInstantOnlyForExactTrue)
{
    const std::unique_ptr<qe::CLevel> level =
        Run(R"(<take object="key" instant="True"/><take object="t/coin" instant="true"/><take instant="true"/>)");
    ASSERT_NE(level, nullptr);
    // Three commands give two entries, because the take without an object asks for nothing. "True"
    // with a capital counts as not instant, so "key" flies.
    EXPECT_EQ(m_Fired, (std::vector<std::string>{"take s/key 1/1 flying", "take t/coin 1/1 instant"}));
    // The flag is set for the flying item as well, so the object leaves the scene without waiting
    // for the flight.
    EXPECT_EQ(Flags(*level, "s/key"), kHidden);
    EXPECT_EQ(Flags(*level, "t/coin"), kHidden);
}

TEST_F(ItemCommandsTest, TakeToCursorHoldsTheCursorObjectOnceBothExist)
{
    // With an empty first argument the object of the second one is held; when both are given, as
    // with "gem" and "t/coin" below, the first is held.
    const std::unique_ptr<qe::CLevel> level = Run(R"(<take_to_cursor a="" b="key"/>)");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(m_Window.m_Active->GetSelected(), level->FindObjectByPath("s/key"));
    EXPECT_EQ(Flags(*level, "s/key"), 0u) << "flags untouched";

    // The same window and list serve all three runs, so the first run's records are dropped before
    // the second is checked.
    m_Fired.clear();
    const std::unique_ptr<qe::CLevel> second =
        Run(R"(<take_to_cursor a="gem" b="nothing"/><take_to_cursor a="nothing" b="key"/>)"
            R"(<take_to_cursor a="gem" b="t/coin"/>)");
    ASSERT_NE(second, nullptr);
    // Only the third command finds both of its objects. The first two each lack one and leave a
    // message each, in either argument position, without touching the cursor.
    EXPECT_EQ(m_Fired, (std::vector<std::string>{"cursor s/gem"}));
    EXPECT_EQ(m_Window.m_Active->GetSelected(), second->FindObjectByPath("s/gem"));
    EXPECT_EQ(g_Messages,
              (std::vector<std::string>{"Error: Object not found 'nothing'.", "Error: Object not found 'nothing'."}));

    // The window still holds "gem" from the second level, which stays in scope, so a null
    // selection here is the work of clear_cursor.
    const std::unique_ptr<qe::CLevel> third = Run(R"(<clear_cursor/>)");
    EXPECT_EQ(m_Window.m_Active->GetSelected(), nullptr);
}

TEST_F(ItemCommandsTest, SignalsCarryTheirItemsAndAMissingObjectFiresNothing)
{
    // Most commands appear once with good arguments and again with an object "none" or a missing
    // argument. The lines expected below are in script order, and the failing commands simply
    // leave no line there.
    const std::unique_ptr<qe::CLevel> level =
        Run(R"(<take_composite a="key" b="x" c="gem" d="3abc"/><take_composite a="worn" b="" c="t/coin" d="abc"/>)"
            R"(<take_composite a="none" b="" c="gem" d="3"/><take_composite a="key" b="" c="gem"/>)"
            R"(<take_interactive a="found" b="t"/><take_interactive a="t/coin" b="nowhere"/>)"
            R"(<take_interactive a="none" b="t"/>)"
            R"(<take_text_hog_item a="off"/><take_text_hog_item a="none"/>)"
            R"(<remove a="t/coin"/><remove a="none"/>)"
            R"(<finish_action_hog a="gem" b=""/><finish_text_hog a="none" b=""/>)"
            R"(<action_hog_obj_state a="Action_hog_saw" b="true"/><action_hog_obj_state a="none" b="true"/>)"
            R"(<set_inventory_mode a="hog_action" b="t"/><set_inventory_mode a="HOG_ACTION" b="t"/>)"
            R"(<set_inventory_mode a="hog_text" b="nowhere"/><set_inventory_mode a="hog_text"/><set_inventory_mode/>)"
            R"(<hide_inventory/><text_hog_decrement/>)");
    ASSERT_NE(level, nullptr);
    // Totals are read from the leading digits: "3abc" gives 1/3 and "abc" gives 1/0. An unknown
    // scene does not stop take_interactive; its item just opens nothing. Modes match by exact
    // case, so "hog_action" is 1 but "HOG_ACTION" is 0, and a missing mode is 0 with no scene.
    EXPECT_EQ(m_Fired, (std::vector<std::string>{
                           "composite s/gem icon s/key 1/3",
                           "composite t/coin icon s/worn 1/0",
                           "interactive s/found opens t 1/1",
                           "interactive t/coin 1/1",
                           "text_hog s/off 1/1",
                           "remove t/coin 1/1",
                           "finish s/gem 1/1",
                           "state s/Action_hog_saw 1/1",
                           "mode 1 t",
                           "mode 0 t",
                           "mode 2 none",
                           "mode 2 none",
                           "mode 0 none",
                           "hide_inventory",
                           "decrement",
                       }));
    EXPECT_EQ(Flags(*level, "s/key"), kHidden) << "a part is hidden";
    // "worn" started out disabled, so becoming a part adds kHidden and keeps the bit it had.
    EXPECT_EQ(Flags(*level, "s/worn"), kDisabled | kHidden);
    EXPECT_EQ(Flags(*level, "s/found"), kTaken | kHidden);
    EXPECT_EQ(Flags(*level, "s/off"), kDisabled | kHidden);
    EXPECT_EQ(Flags(*level, "s/gem"), kHidden);
    EXPECT_EQ(g_Messages,
              (std::vector<std::string>{"Error: Object not found 'none'.", "Error: Object not found 'none'."}))
        << "take_interactive and finish_text_hog report; the others stay silent";
}

TEST_F(ItemCommandsTest, ActionObjectStateSwapsTheTwoLooks)
{
    // "true" shows the "__inv" image and hides "outline"; other text, such as "True" in the second
    // run, does the opposite. Children of a group are reached with a dot after the group's id.
    const std::unique_ptr<qe::CLevel> level = Run(R"(<action_hog_obj_state a="Action_hog_saw" b="true"/>)");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Flags(*level, "s/Action_hog_saw.__inv"), 0u);
    EXPECT_EQ(Flags(*level, "s/Action_hog_saw.outline"), kHidden);
    const std::unique_ptr<qe::CLevel> back = Run(R"(<action_hog_obj_state a="Action_hog_saw" b="True"/>)");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Flags(*back, "s/Action_hog_saw.__inv"), kHidden);
    EXPECT_EQ(Flags(*back, "s/Action_hog_saw.outline"), 0u);
}

TEST_F(ItemCommandsTest, EnableAndDisableWarnOfAMissingObject)
{
    const std::unique_ptr<qe::CLevel> level = Run(R"(<enable a="t/none"/><disable a="nope"/>)");
    ASSERT_NE(level, nullptr);
    // The text repeats the path as the script wrote it, scene part included, and the caption is
    // "Warning" where the take commands say "Error".
    EXPECT_EQ(g_Messages, (std::vector<std::string>{"Warning: Enable command failed. Can't find 't/none' object",
                                                    "Warning: Disable command failed. Can't find 'nope' object"}));
}
} // namespace
