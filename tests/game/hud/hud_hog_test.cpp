// The HUD through a search's events, with real "hog" games made by their minigame blocks: the list of the game's
// kind filled with its objects and slid in, the reward shown on completion, and the release on it that flies the
// reward into the main panel and then sends "on_hog_reward_taken" up the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/hud/hud_fixture.h"
#include "game/play/command_level.h"
#include "game/scene/hog.h"
#include "game/scene/scene_events.h"
#include "gui/widgets/label_widget.h"
#include "qe/level_description.h"
#include "qe/scripts/minigame_factory.h"

namespace
{
using game::CHogTextListItemWidget;
using game::HudMode;
using Id = lk::String<char, 88>;

// The label is the text a word list shows and groups by; an empty one suits a picture that is only
// part of a group.
std::string Picture(const std::string& id, const std::string& label)
{
    return "<image id=\"" + id + "\" image_id=\"pic\" offset=\"10 10\" size=\"20 20\" color=\"-1\" label=\"" + label +
           "\"/>";
}

// The guid also forms the id: "w1" gives a block called "hog_w1".
std::string HogBlock(const char* guid, const std::string& arguments)
{
    return std::string("<minigame_block guid=\"") + guid + "\" id=\"hog_" + guid + "\" minigame=\"hog\"><arguments>" +
           arguments + "</arguments></minigame_block>";
}

// Lists with entry lists and entries, the words coloured by what is left of them.
const char* const kListsXml = R"(<hog_text_list_with_scroll_widget id="hog_text_list" abs_pos="true" width="600"
        height="100" hidden_y="-100" action_time="300">
    <listbox_widget id="items" abs_pos="true" width="600" height="100" align="start"/>
    <hog_label width="100" height="30" default_color="#255 255 255 255" taken_color="#255 60 60 60">
        <label_widget id="label" width="100" height="30"/>
    </hog_label>
</hog_text_list_with_scroll_widget>
<hog_shape_list_widget id="hog_shape_list" abs_pos="true" width="600" height="100" hidden_y="-100">
    <listbox_widget id="items" abs_pos="true" width="600" height="100" align="start"/>
    <hog_shape_item width="80" height="80">
        <image_widget id="shape" width="80" height="80"/><image_widget id="inv" width="80" height="80"/>
    </hog_shape_item>
</hog_shape_list_widget>)";

// Starts a level of two scenes with one search each and collects the games as the factory makes
// them, so the tests can fire search events with real games.
class HudHogTest : public lk::test::HudTest
{
protected:
    void SetUp() override
    {
        lk::test::HudTest::SetUp();
        // The order counts: the factory is reset, then learns the "hog" kind, then gets the
        // callback, all before the level starts, because starting it is what makes the games.
        qe::scripts::ResetMinigameFactory();
        game::RegisterHogMinigame();
        qe::scripts::GetMinigameFactory()->SetCreatedCallback(
            [](const qe::LevelText&, qe::CMinigameBase* made, void* context) {
                // The lambda captures nothing and gets the fixture through the context pointer.
                // The stored pointers keep the games referenced until TearDown.
                static_cast<HudHogTest*>(context)->m_Games.emplace_back(dynamic_cast<game::CMinigame*>(made));
            },
            this);

        // A word search of two cups of one text and a vase, whose reward is a group with its picture "object";
        // a picture search without a reward.
        const std::filesystem::path folder = m_Dir / "hogs";
        std::filesystem::create_directories(folder);
        // Writes one scene file named after its id. The stream is a temporary, so the file is
        // closed at the end of the statement and complete before the level reads it.
        const auto scene = [&folder](const char* id, const char* guid, const std::string& objects,
                                     const std::string& scripts) {
            std::ofstream(folder / (std::string(id) + ".xml"))
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scene id=\"" << id << "\" guid=\"" << guid
                << "\" flags=\"0\" size=\"1000 800\"><objects>" << objects << "</objects><scripts>" << scripts
                << "</scripts></scene>";
        };
        std::ofstream(folder / "level.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><level id=\"l\"><scenes>"
                                               "<scene id=\"words\"/><scene id=\"shapes\"/></scenes></level>";
        // The ids begin with "hog" and the block's index, so index 1 goes with "hog1_". The
        // argument item1 names the reward; "medal" lacks the prefix and gets no entry in the list.
        scene("words", "10",
              Picture("hog1_cup1", "$7") + Picture("hog1_cup2", "$7") + Picture("hog1_vase", "$8") +
                  "<group id=\"medal\" label=\"$9\">" + Picture("object", "") + "</group>",
              HogBlock("w1", R"(<argument key="index" value="1"/><argument key="item1" value="medal"/>)"));
        // texture_list_view turns this search into one with silhouettes. Its two pictures share a
        // label on purpose, to show that silhouettes are not grouped by text.
        scene("shapes", "20", Picture("hog2_a", "$1") + Picture("hog2_b", "$1"),
              HogBlock("s1", R"(<argument key="index" value="2"/><argument key="texture_list_view" value="true"/>)"));
        m_Level = lk::test::StartCommandLevel(m_Description, folder / "level.xml", *m_HudRoot);
        ASSERT_NE(m_Level, nullptr);
        // One game per scene; fewer would leave Game without a match.
        ASSERT_EQ(m_Games.size(), 2u);
    }
    void TearDown() override
    {
        // Undone in reverse: the games go before the level they belong to, and the level before
        // its description. The factory is reset last, since its callback holds a pointer to this
        // fixture.
        m_Games.clear();
        m_Level.reset();
        m_Description.reset();
        qe::scripts::ResetMinigameFactory();
        lk::test::HudTest::TearDown();
    }
    // Finds the game by the id of its scene. If none matches, the failure is recorded and the
    // first game stands in, because a reference has to be returned.
    game::CHog& Game(const char* scene) const
    {
        for (const game::MinigamePtr& minigame : m_Games)
        {
            if (minigame->GetScene()->GetId() == qe::LevelText(scene))
                return dynamic_cast<game::CHog&>(*minigame);
        }
        ADD_FAILURE() << scene;
        return dynamic_cast<game::CHog&>(*m_Games.front());
    }
    size_t Entries(const game::CHogListWidget* list) const { return list->GetItems()->GetItems().size(); }

    std::vector<game::MinigamePtr> m_Games;
    std::unique_ptr<qe::CLevelDescription> m_Description;
    std::unique_ptr<qe::CLevel> m_Level;
};

TEST_F(HudHogTest, ASearchShowsTheListOfItsKindFilledWithItsObjects)
{
    game::CHud& hud = LoadHud(lk::test::HudXml("", kListsXml));
    game::CHogTextListWidget& words = *hud.GetHogTextList();
    game::CHogShapeListWidget& shapes = *hud.GetHogShapeList();
    // Puts the list away first; otherwise the state checked after the start could simply be the
    // one it was loaded with.
    words.SlideOut(true);
    Frame(20);

    // No frame follows the event, so the mode, the entries and the slide are all settled within
    // Fire.
    game::HogStartedEvent().Fire(&Game("words"));
    EXPECT_EQ(hud.GetMode(), static_cast<int32_t>(HudMode::HogTextList));
    ASSERT_EQ(Entries(&words), 2u) << "the two cups share an entry";
    EXPECT_EQ(dynamic_cast<CHogTextListItemWidget&>(*words.GetItems()->GetItems()[0]).GetObjects().size(), 2u);
    EXPECT_EQ(words.GetState(), 0) << "slid in at once";
    EXPECT_FALSE(words.IsHidden());
    EXPECT_TRUE(shapes.IsHidden());

    // A search started again starts from an empty list.
    game::HogStartedEvent().Fire(&Game("words"));
    EXPECT_EQ(Entries(&words), 2u);

    game::HogStartedEvent().Fire(&Game("shapes"));
    EXPECT_EQ(hud.GetMode(), static_cast<int32_t>(HudMode::HogShapeList));
    // Both objects are labelled "$1" and would share one entry in a word list.
    EXPECT_EQ(Entries(&shapes), 2u) << "one silhouette per object";
    EXPECT_TRUE(words.IsHidden());
    EXPECT_FALSE(shapes.IsHidden());

    game::HogClosedEvent().Fire(&Game("shapes"));
    EXPECT_EQ(hud.GetMode(), static_cast<int32_t>(HudMode::Scene));
}

TEST_F(HudHogTest, TheRewardOfACompletedSearchFliesIntoThePanelOnARelease)
{
    game::CHud& hud = LoadHud(lk::test::HudXml("", kListsXml));
    game::CHogRewardWidget& reward = *hud.GetHogReward();
    const game::CInventory& panel = *hud.GetInventory();
    // Counts items on their way as well as those in place, since the reward is first pending and
    // settles only when its flight ends.
    const auto inPanel = [&panel] { return panel.GetItems().size() + panel.GetPendingItems().size(); };

    game::HogCompletedEvent().Fire(&Game("shapes"));
    EXPECT_FALSE(hud.IsRewardShown()) << "a search without a reward shows none";
    EXPECT_TRUE(reward.IsHidden());

    game::CHog& search = Game("words");
    game::HogStartedEvent().Fire(&search);
    game::HogCompletedEvent().Fire(&search);
    ASSERT_TRUE(hud.IsRewardShown());
    EXPECT_FALSE(reward.IsHidden());
    // The reward is the group itself, so its label "$9" is the one shown, not the empty label of
    // the picture inside.
    EXPECT_EQ(reward.GetReward(), search.GetRewardObject());
    ASSERT_NE(reward.GetReward(), nullptr);
    EXPECT_EQ(std::string(reward.GetReward()->GetId().c_str()), "medal");
    const auto* label = dynamic_cast<lk::gui::CLabelWidget*>(reward.FindChild(Id("reward_label"), true).get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"$9");
    // Ten frames of 100 pass, so the release meets a reward that has been up for a while, not one
    // just shown.
    for (int i = 0; i < 10; ++i)
        Frame(100);

    // A release anywhere on it: once hidden, the reward is in the panel when the HUD says it was taken.
    EXPECT_TRUE(reward.OnMouseUp({480, 280}, 1, 0, lk::gui::CBaseWidget::kHitTestPass));
    // The reward counts as taken from the release on, though its widget is still hiding and the
    // panel gets nothing yet.
    EXPECT_FALSE(hud.IsRewardShown());
    EXPECT_EQ(inPanel(), 0u) << "not while it still hides";
    size_t given = 0;
    // Stops at the frame in which the event arrives, so "given" holds the panel's count at that
    // moment. The limit of 20 frames ends the loop if the event never comes.
    for (int i = 0; i < 20 && Events("on_hog_reward_taken hud") == 0; ++i)
    {
        Frame(50);
        given = inPanel();
    }
    EXPECT_EQ(Events("on_hog_reward_taken hud"), 1u);
    EXPECT_EQ(given, 1u);
    EXPECT_TRUE(reward.IsHidden());
    // Time for the flight to end, which moves the reward from the pending items to the items in
    // place.
    for (int i = 0; i < 20; ++i)
        Frame(100);
    ASSERT_EQ(panel.GetItems().size(), 1u) << "the flight ends in the panel";
    EXPECT_EQ(panel.GetItems().front().m_Object, search.GetRewardObject());
    // Counted again after the flight, since landing must not send the event a second time.
    EXPECT_EQ(Events("on_hog_reward_taken hud"), 1u);
}
} // namespace
