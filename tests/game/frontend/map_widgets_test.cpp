// The map on small compiled levels held by a quest view in the main window: which scenes are reachable (through
// miniscenes, the first 16 scene blocks, a missing target, rings of miniscenes), the five looks of the nodes, the
// preview's open, travel and close with its fade and layers, and the map button's activation and queueing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../app/app_fakes.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/app/game_window_fixture.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/map_widgets.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_item.h"
#include "game/play/hud_commands.h"
#include "game/scene/auto_load_fixture.h"
#include "game/scene/fake_game_window.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/layout.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/universal_button_widget.h"
#include "gui/gui_factory.h"
#include "gui/gui_test_widgets.h"
#include "gui/widget_manager.h"
#include "gui/widget_types.h"
#include "qe/scene.h"
#include "qe/script_fixture.h"
#include "sound/recording_audio_manager.h"

namespace
{
using Id = lk::String<char, 88>;
using qe::LevelText;
using Attributes = std::vector<std::pair<std::string, std::string>>;

std::string El(const std::string& tag, const Attributes& attributes, const std::string& inner = "")
{
    std::string text = "<" + tag;
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + value + "\"";
    return text + ">" + inner + "</" + tag + ">";
}
std::string Use(const std::string& guid, const std::string& object, const std::string& item)
{
    return El("action_block", {{"guid", guid}, {"id", guid}, {"object", object}, {"active_object", item}},
              "<correct_commands><note text=\"" + guid + "\"/></correct_commands>");
}
std::string Exit(const std::string& guid, const std::string& object, const std::string& scene)
{
    return El("scene_block", {{"guid", guid}, {"id", guid}, {"object", object}, {"scene", scene}});
}
std::string Looks()
{
    std::string looks;
    for (const char* look :
         {"not_available", "available", "available_current", "available_actions", "available_current_actions"})
        looks += std::string("<layout_widget id=\"") + look + "\" width=\"10\" height=\"10\"/>";
    return looks;
}
std::string Node(const std::string& id)
{
    return "<node id=\"" + id + "\">" + Looks() + "</node>";
}
// A preview at x on the top edge: a 40 x 40 look, the preview 100 x 100, and (optionally) a fade over the window.
std::string Preview(const std::string& id, int x, bool fade)
{
    return "<map_preview_widget id=\"" + id + "\" abs_pos=\"true\" x=\"" + std::to_string(x) +
           "\" y=\"0\">"
           "<layout_widget id=\"state_normal\" abs_pos=\"true\" width=\"40\" height=\"40\"/>"
           "<switch_widget id=\"states\" fit=\"true\"><layout_widget id=\"default\" width=\"40\" height=\"40\"/>"
           "<layout_widget id=\"preview\" width=\"100\" height=\"100\"/></switch_widget>" +
           (fade ? "<layout_widget id=\"fade\" abs_pos=\"true\" x=\"0\" y=\"0\" width=\"800\" height=\"600\" "
                   "hidden=\"true\" fade_in=\"200\" fade_out=\"200\"/>"
                 : "") +
           "</map_preview_widget>";
}

class MapWidgetsTest : public qe::test::ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        m_App = std::make_unique<lk::test::CTestApplication>(&m_Journal);
        m_App->SetSystemIntegration(&m_Shell);
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        lk::core::GetTimeSystem()->Tick();
        // Its clock is the time system's: made after it.
        m_Audio = lk::test::CRecordingAudioManager::Install();
        lk::gui::RegisterEngineWidgetTypes();
        lk::test::RegisterMinisceneTemplateTypes();
        game::RegisterLayoutWidgetType();
        game::RegisterSwitchWidgetType();
        game::RegisterUniversalButtonType();
        game::RegisterMapButtonType();
        game::RegisterMapWidgetType();
        game::RegisterMapPreviewWidgetType();
        lk::res::CGuiFactory::CreateInstance();
        game::SetGameWindowInterface(&m_Game);
    }
    void TearDown() override
    {
        m_Gather.reset();
        m_Window.reset();
        m_View.reset();
        m_App.reset();
        game::SetGameWindowInterface(nullptr);
        lk::res::CGuiFactory::DestroyInstance();
        lk::sound::DestroyAudioManager();
        ScriptRuntimeTest::TearDown();
    }

    // hall (main): its arch leads to b, its box opens mini1, whose door leads on to beyond and whose gem needs
    // the key. b: nothing of its own, its path leads to c and its chest opens mini_b with a coin to take. c and
    // beyond: dead ends. island: reached from nowhere.
    void BuildWorld()
    {
        const std::string hall = Exit("H1", "arch", "b") + Exit("H2", "box", "mini1");
        const std::string mini1 = Exit("M1", "door", "beyond") + Use("M2", "gem", "hall/key");
        const std::string b = Exit("B1", "path", "c") + Exit("B2", "chest", "mini_b");
        ASSERT_NE(BuildLevel({{"hall", "1", {"arch", "box", "key"}, hall, "1"},
                              {"mini1", "2", {"door", "gem"}, mini1, "2"},
                              {"beyond", "3", {}, ""},
                              {"b", "4", {"path", "chest"}, b},
                              {"mini_b", "5", {"coin"}, Use("C1", "coin", ""), "2"},
                              {"c", "6", {}, ""},
                              {"island", "7", {}, ""}}),
                  nullptr);
        Play("hall");
    }
    // The built level goes to a quest view in the main window, the scene of the id shown.
    void Play(const char* main)
    {
        Level().StartScripts();
        m_Level = m_Levels.back().get();
        m_Window = new game::CBaseGameWindow();
        m_Window->SetSize(800, 600);
        lk::test::TemplateDocs view(R"(<quest_view_widget id="quest_view" width="800" height="600">)" +
                                        lk::test::MinisceneWidgetXml(800, 600) + "</quest_view_widget>",
                                    "<T/>");
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(view.Element(), &view.context));
        m_View->SetLevel(std::move(m_Levels.back()));
        m_Levels.pop_back();
        m_Window->AddChild(m_View);
        m_App->SetMainWindow(m_Window);
        m_App->m_WidgetManager->Update();
        ASSERT_TRUE(m_View->OpenSceneByName(LevelText(main), true));
    }
    qe::CScene* Scene(const char* id) const { return m_Level->FindScene(LevelText(id)); }
    // The inventory's answer to "gather".
    void Hold(const char* scene, const std::vector<const char*>& objects)
    {
        m_Gather = std::make_unique<game::Listener>();
        m_Gather->On(game::InventoryGatherEvent(), [this, scene, objects](std::vector<game::CInventoryItem>& items) {
            for (const char* object : objects)
                items.emplace_back(Scene(scene)->FindObject(LevelText(object)), nullptr);
        });
    }
    // A map window's map layout loaded from the template; the map window is the main window's modal window.
    boost::intrusive_ptr<game::CMapWidget> LoadMap(const std::string& children)
    {
        m_MapDocs = std::make_unique<lk::test::TemplateDocs>(
            "<map_widget id=\"map\" width=\"800\" height=\"600\">" + children + "</map_widget>", "<T/>");
        boost::intrusive_ptr<game::CMapWidget> map(new game::CMapWidget());
        EXPECT_TRUE(map->LoadFromTemplate(m_MapDocs->Element(), &m_MapDocs->context));
        return map;
    }
    static std::string Look(const game::CMapWidget& map, const char* node)
    {
        const auto found = map.FindChildAs<game::CMapNodeWidget>(Id(node), true);
        if (!found)
            return "no node";
        const lk::gui::CBaseWidget* shown = found->GetShownChild();
        return shown != nullptr ? shown->GetId().c_str() : "none";
    }
    void Frames(int count, double ms = 20.0)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Now += ms;
            lk::core::GetTimeSystem()->Tick();
            m_App->m_WidgetManager->Update();
        }
    }
    // A click (down and up) at the point of the main window, through the widget manager.
    void Click(lk::misc::IntVector point)
    {
        m_App->m_WidgetManager->OnMouseDown(point, 0, 0);
        m_App->m_WidgetManager->OnMouseUp(point, 0, 0);
    }

    std::vector<std::string> m_Journal;
    lk::test::CFakeShell m_Shell{&m_Journal};
    std::unique_ptr<lk::test::CTestApplication> m_App;
    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    double m_Now = 1000.0;
    lk::test::CFakeGameWindow m_Game;
    lk::gui::WindowPtr m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
    qe::CLevel* m_Level = nullptr;
    std::unique_ptr<lk::test::TemplateDocs> m_MapDocs;
    std::unique_ptr<game::Listener> m_Gather;
    std::string m_GuiDocs[2];
};

std::vector<std::string> Sorted(const game::SceneIdSet& set)
{
    std::vector<std::string> ids;
    for (const Id& id : set)
        ids.emplace_back(id.c_str());
    return ids;
}

TEST_F(MapWidgetsTest, ReachableScenesGoThroughMiniscenesAndTheFirstSixteenBlocks)
{
    // many: 17 ways on, s1 to s17; s1 leads back and into a ring of two miniscenes whose way out leads to far.
    std::vector<qe::test::ScriptRuntimeTest::SceneSource> scenes;
    std::string many;
    std::vector<std::string> objects;
    for (int i = 1; i <= 17; ++i)
    {
        const std::string n = std::to_string(i);
        objects.push_back("to" + n);
        many += Exit("X" + n, "to" + n, "s" + n);
        scenes.push_back({"s" + n, std::to_string(100 + i), {}, ""});
    }
    scenes[0].objects = {"back", "ring"};
    scenes[0].scripts = Exit("S1", "back", "many") + Exit("S2", "ring", "r1");
    scenes.push_back({"many", "1", objects, many, "1"});
    scenes.push_back({"r1", "2", {"on", "out"}, Exit("R1", "on", "r2") + Exit("R2", "out", "far"), "2"});
    scenes.push_back({"r2", "3", {"on"}, Exit("R3", "on", "r1"), "2"});
    scenes.push_back({"far", "4", {}, ""});
    // broken: one of its blocks leads nowhere, so none of them counts.
    scenes.push_back({"broken", "5", {"a", "b"}, Exit("K1", "a", "s2") + Exit("K2", "b", "gone")});
    ASSERT_NE(BuildLevel(scenes), nullptr);
    Play("many");

    game::SceneIdSet set;
    game::CollectReachableScenes(Scene("many"), set);
    std::vector<std::string> expected{"far", "many"};
    for (int i = 1; i <= 16; ++i)
        expected.push_back("s" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(set), expected) << "s17 lies past the 16th block; r1 and r2 are walked, not counted";

    game::SceneIdSet none;
    game::CollectReachableScenes(Scene("broken"), none);
    EXPECT_TRUE(none.empty());
    game::SceneIdSet ring;
    game::CollectReachableScenes(Scene("r2"), ring);
    EXPECT_EQ(Sorted(ring), (std::vector<std::string>{"far"})) << "round the ring once, then out";
    // The ring has nothing to do: the search over it ends.
    game::CMapNodeWidget node(&set, nullptr);
    EXPECT_FALSE(node.HasActions(Scene("r1")));
}

TEST_F(MapWidgetsTest, NodesShowTheirScenesLook)
{
    BuildWorld();
    // A global "node" type is only shadowed while the map loads.
    bool globalMade = false;
    lk::gui::GetWidgetCreators()["node"] = [&globalMade] {
        globalMade = true;
        return lk::gui::WidgetPtr(new game::CLayoutWidget());
    };
    const std::string nodes = Node("hall") + Node("b") + Node("c") + Node("beyond") + Node("island") +
                              Node("mini1") + Node("mini_b") + Node("nowhere");
    struct Case
    {
        const char* what;
        std::vector<const char*> held;
        bool miniscene;
        std::vector<std::pair<const char*, const char*>> looks;
    };
    const Case cases[] = {
        {"the hall's way into b and mini_b's coin",
         {},
         false,
         {{"hall", "available_current_actions"},
          {"b", "available_actions"},
          {"c", "available"},
          {"beyond", "available"},
          {"island", "not_available"},
          {"mini1", "not_available"},
          {"mini_b", "not_available"},
          {"nowhere", "not_available"}}},
        {"the current scene stays while a miniscene is open", {}, true, {{"hall", "available_current_actions"}}},
    };
    for (const Case& c : cases)
    {
        Hold("hall", c.held);
        if (c.miniscene)
        {
            ASSERT_TRUE(m_View->OpenSceneByName(LevelText("mini1"), true));
            Frames(30);
        }
        const auto map = LoadMap(nodes);
        for (const auto& [node, look] : c.looks)
            EXPECT_EQ(Look(*map, node), look) << c.what << ": " << node;
    }
    EXPECT_FALSE(globalMade);
    EXPECT_EQ(lk::gui::GetWidgetCreators().count("node"), 1u);
    lk::gui::GetWidgetCreators().erase("node");
}

TEST_F(MapWidgetsTest, NodesWithNothingToDoAndMinisceneActions)
{
    // c (main) leads to b, whose chest opens mini_b; mini_b's coin wants c's gem, its lid leads on to d, whose
    // spot wants it too. Nothing to do without the gem.
    ASSERT_NE(BuildLevel({{"c", "1", {"gate", "gem"}, Exit("G1", "gate", "b")},
                          {"b", "2", {"chest"}, Exit("B1", "chest", "mini_b")},
                          {"mini_b", "3", {"coin", "lid"}, Use("C1", "coin", "c/gem") + Exit("C2", "lid", "d"), "2"},
                          {"d", "4", {"spot"}, Use("D1", "spot", "c/gem")}}),
              nullptr);
    Play("c");
    const std::string nodes = Node("c") + Node("b") + Node("d");
    const auto empty = LoadMap(nodes);
    EXPECT_EQ(Look(*empty, "c"), "available_current");
    EXPECT_EQ(Look(*empty, "b"), "available");
    EXPECT_EQ(Look(*empty, "d"), "available") << "beyond the miniscene";
    Hold("c", {"gem"});
    const auto held = LoadMap(nodes);
    EXPECT_EQ(Look(*held, "c"), "available_current_actions");
    EXPECT_EQ(Look(*held, "b"), "available_actions") << "nothing in b itself, the coin in its miniscene";
    EXPECT_EQ(Look(*held, "d"), "available_actions");
    m_Gather.reset();
    m_View->SetLevel(nullptr);
    const auto none = LoadMap(nodes);
    EXPECT_EQ(Look(*none, "c"), "not_available") << "no level: nothing is reachable";
}

TEST_F(MapWidgetsTest, TheButtonOpensTheMapAndPreviewsOpenTravelAndClose)
{
    BuildWorld();
    lk::test::LoadGuiTemplates(m_GuiDocs, "<window id=\"map_window\" width=\"800\" height=\"600\" fade_in=\"100\" "
                                          "fade_out=\"100\"><map_widget id=\"map\" width=\"800\" height=\"600\">" +
                                              Node("hall") + Preview("b", 0, true) + Preview("hall", 200, true) +
                                              Preview("c", 400, false) + "</map_widget></window>");
    lk::test::TemplateDocs buttonDocs(R"(<map_button id="map_button" window_id="map_window" width="40" height="40"/>)",
                                      "<T/>");
    const auto makeButton = [&buttonDocs] {
        boost::intrusive_ptr<game::CMapButton> button(new game::CMapButton());
        EXPECT_TRUE(button->LoadFromTemplate(buttonDocs.Element(), &buttonDocs.context));
        return button;
    };
    const auto before = makeButton();
    EXPECT_TRUE(before->IsHidden() && before->IsDisabled()) << "the map is not activated yet";
    m_Game.SetMapActivated(true);
    const auto button = makeButton();
    EXPECT_FALSE(button->IsHidden() || button->IsDisabled());
    EXPECT_FALSE(button->OpenWindow()) << "outside every window";
    m_Window->AddChild(button);

    const auto map = [this] { return boost::dynamic_pointer_cast<game::CBaseGameWindow>(m_Window->GetModalWindow()); };
    const auto preview = [&map](const char* id) {
        return map()->FindChildAs<game::CMapPreviewWidget>(Id(id), true);
    };
    const auto shown = [&preview](const char* id) {
        return std::string(preview(id)->GetStates()->GetShownChild()->GetId().c_str());
    };
    ASSERT_TRUE(button->OpenWindow());
    ASSERT_TRUE(map());
    Frames(10);
    EXPECT_EQ(shown("b"), "default");
    const auto fade = preview("b")->FindChildAs<game::CLayoutWidget>(Id("fade"), true);
    ASSERT_TRUE(fade);
    lk::gui::CWidget* layout = map()->FindChildAs<game::CMapWidget>(Id("map"), true).get();
    const int32_t previewLayer = preview("b")->GetLayer();
    const int32_t mapLayer = layout->GetLayer();

    // A press opens the preview: the fade comes, the preview and its ancestors rise over their siblings.
    Click({20, 20});
    EXPECT_EQ(shown("b"), "preview");
    EXPECT_FALSE(fade->IsHidden());
    EXPECT_EQ(preview("b")->GetLayer(), game::CMapPreviewWidget::kTopLayer);
    EXPECT_EQ(layout->GetLayer(), game::CMapPreviewWidget::kTopLayer);
    Frames(20);
    EXPECT_EQ(layout->GetChildren().front().get(), preview("b").get()) << "drawn last, hit first";
    EXPECT_EQ(preview("b")->GetSize(), (lk::misc::FloatVector{100.0f, 100.0f}));

    // A release elsewhere: the layers come back as the fade starts hiding, "default" once it has hidden.
    Click({700, 500});
    EXPECT_EQ(preview("b")->GetLayer(), previewLayer);
    EXPECT_EQ(layout->GetLayer(), mapLayer);
    EXPECT_EQ(shown("b"), "preview");
    Frames(20);
    EXPECT_TRUE(fade->IsHidden());
    EXPECT_EQ(shown("b"), "default");
    EXPECT_EQ(preview("b")->GetSize(), (lk::misc::FloatVector{40.0f, 40.0f}));

    // Without a fade: no layers change, and a release elsewhere closes it at once.
    Click({420, 20});
    EXPECT_EQ(shown("c"), "preview");
    EXPECT_NE(preview("c")->GetLayer(), game::CMapPreviewWidget::kTopLayer);
    Click({700, 500});
    EXPECT_EQ(shown("c"), "default");

    // Another press of the map button while the map is open waits in the queue.
    ASSERT_TRUE(button->OpenWindow());
    EXPECT_EQ(boost::dynamic_pointer_cast<game::CBaseGameWindow>(m_Window)->GetWindowQueue().size(), 1u);

    // Travel from a miniscene of the hall to b: the miniscene closes, b opens, the map closes.
    ASSERT_TRUE(m_View->OpenSceneByName(LevelText("mini1"), true));
    Frames(30);
    ASSERT_TRUE(m_View->HasOpenMiniscene());
    Click({20, 20});
    Click({20, 20});
    Frames(150);
    EXPECT_FALSE(m_View->HasOpenMiniscene());
    EXPECT_EQ(std::string(m_View->GetMainSceneView().GetScene()->GetId().c_str()), "b");

    // The queued map came next; its preview of the scene the player is in only closes it.
    ASSERT_TRUE(map());
    const uint64_t openings = m_View->GetOpeningCount();
    Frames(10);
    Click({20, 20});
    Click({20, 20});
    Frames(30);
    EXPECT_FALSE(m_Window->GetModalWindow());
    EXPECT_EQ(m_View->GetOpeningCount(), openings);
    EXPECT_EQ(std::string(m_View->GetMainSceneView().GetScene()->GetId().c_str()), "b");
}
} // namespace
