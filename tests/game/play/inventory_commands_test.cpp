// "take_to" and "remove_from" in a running script: the panel id they address ("inventory" when none is given), the
// flags they give the object, an object named by its path, and a missing object that changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/temp_tree.h"
#include "game/base/events.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_item.h"
#include "game/play/command_level.h"
#include "game/play/inventory_commands.h"
#include "game/scene/fake_game_window.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene_object.h"
#include "qe/scripts/command_factory.h"
#include "res/resource_manager.h"

namespace
{
// Plays both panels itself: the listeners turn each request into a line of text, so a test can
// compare what was sent, to which panel and in what order, without real inventory panels.
class InventoryCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game::RegisterTakeToCommand();
        game::RegisterRemoveFromCommand();
        for (const char* panel : {"inventory", "other"})
        {
            // Each pair of listeners keeps its own copy of the id, because they are called long
            // after this loop's variable is gone.
            const std::string id = panel;
            // The event is picked by the panel's name, so a request lands in the list under the id
            // it was addressed to. One sent to a name other than these two would leave no line.
            m_Panels.On(game::InventoryTakeEvent().Get(game::EventName(panel)),
                        [this, id](const game::CInventoryItem& item, bool instant) {
                            m_Requests.push_back("take " + id + " " + item.m_Object->GetPath().c_str() +
                                                 (instant ? " instant" : " flying"));
                        });
            m_Panels.On(game::InventoryRemoveEvent().Get(game::EventName(panel)),
                        [this, id](const game::CInventoryItem& item) {
                            m_Requests.push_back("remove " + id + " " + item.m_Object->GetPath().c_str());
                        });
        }
    }
    void TearDown() override
    {
        // Takes the two commands out of the process-wide factory again, so that each test starts
        // from SetUp's registration.
        qe::scripts::ResetCommandFactory();
        lk::res::CResourceManager::DestroyInstance();
    }

    // Two scenes; the first one's auto action runs the commands when the scripts start.
    std::unique_ptr<qe::CLevel> Run(const std::string& commands)
    {
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const std::string box = R"(<point offset="0 0"/><point offset="10 0"/><point offset="10 10"/>)";
        std::ofstream(m_Dir / "level.xml")
            << decl << R"(<level id="l"><scenes><scene id="s"/><scene id="t"/></scenes></level>)";
        std::ofstream(m_Dir / "s.xml") << decl << R"(<scene id="s" guid="a" flags="1" size="800 600"><objects>)"
                                       << "<area id=\"key\">" << box << "</area><area id=\"gem\">" << box
                                       << "</area></objects><scripts><auto_action_block guid=\"b1\" id=\"go\">"
                                       << "<commands><sequence>" << commands
                                       << "</sequence></commands></auto_action_block></scripts></scene>";
        // The coin lies in a scene without scripts of its own, so only a command run from "s" can
        // reach it, and only by its path "t/coin".
        std::ofstream(m_Dir / "t.xml") << decl << R"(<scene id="t" guid="c" size="800 600"><objects><area id="coin">)"
                                       << box << "</area></objects><scripts/></scene>";
        return lk::test::StartCommandLevel(m_Description, m_Dir / "level.xml", m_Window);
    }
    // Returns the whole set of flags, so a comparison also fails on a flag too many. The path must
    // name an existing object, since the result is used unchecked.
    static uint32_t Flags(const qe::CLevel& level, const char* path)
    {
        return level.FindObjectByPath(path)->GetFlags();
    }

    lk::test::TempDir m_Dir;
    std::unique_ptr<qe::CLevelDescription> m_Description;
    lk::test::CFakeGameWindow m_Window;
    game::Listener m_Panels;
    std::vector<std::string> m_Requests;
};

TEST_F(InventoryCommandsTest, RequestsGoToThePanelNamedElseToTheMainOne)
{
    // The first command has no "to" and the third an empty "from": both go to "inventory". The
    // other two name "other".
    const std::unique_ptr<qe::CLevel> level = Run(R"(<take_to object="key"/><take_to object="gem" to="other"/>)"
                                                  R"(<remove_from object="t/coin" from=""/>)"
                                                  R"(<remove_from object="key" from="other"/>)");
    ASSERT_NE(level, nullptr);
    // The key was taken to "inventory" yet its removal goes to "other": the request follows the
    // attribute, not where the object was put before.
    EXPECT_EQ(m_Requests, (std::vector<std::string>{"take inventory s/key flying", "take other s/gem flying",
                                                    "remove inventory t/coin", "remove other s/key"}));
    EXPECT_EQ(Flags(*level, "s/gem"), qe::CSceneObject::kHidden) << "taken: hidden only";
    // Removing also disables the object, where taking only hides it.
    EXPECT_EQ(Flags(*level, "t/coin"), qe::CSceneObject::kHidden | qe::CSceneObject::kDisabled);
}

TEST_F(InventoryCommandsTest, AMissingObjectIsReportedAndTheScriptGoesOn)
{
    // Three misses in a row: an unknown id, an unknown id in a named scene, and "coin" without its
    // scene, which is looked for only in the script's own scene "s". The valid key comes last, so
    // its request proves that none of the misses held the sequence up.
    const std::unique_ptr<qe::CLevel> level =
        Run(R"(<take_to object="none"/><remove_from object="t/none"/><take_to object="coin"/><take_to object="key"/>)");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(m_Requests, (std::vector<std::string>{"take inventory s/key flying"})) << "coin lies in the other scene";
    // The failed take left the coin's flags untouched as well.
    EXPECT_EQ(Flags(*level, "t/coin"), 0u);
}
} // namespace
