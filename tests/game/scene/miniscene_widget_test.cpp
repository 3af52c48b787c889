// The miniscene widget on the "qe_actions" clock driven by hand: the mode and scale each shape of miniscene opens
// in, the open and close effects of the lone framed one, the stack closing one by one or all at once, and the
// miniscene events with their times.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/fs/file_data.h"
#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "core/time/time_system.h"
#include "game/app/registration.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/scene_events.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/switch_widget.h"
#include "gui/widget_types.h"
#include "qe/actions/action.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/scene.h"
#include "res/resource_manager.h"

namespace
{
using qe::LevelText;
using Events = std::vector<std::string>;
using Text = lk::String<char, 88>;

// Runs one miniscene widget without a quest view. The scenes are written as XML, compiled into
// m_Data and loaded as a level, and the widget comes from a small template. Events are logged with
// the hand-driven time, so a test can compare both their order and the moment each one fired.
class MinisceneWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::core::ResetTimeSystem();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterGame();
        // 200 ms effects stand in for the view's grow and shrink.
        for (const char* name : {"miniscene_open", "miniscene_close"})
        {
            game::RegisterNamedEffect(Text(name), [] {
                return lk::gui::EffectPtr(new game::CActionEffect({0, 0}, {0, 0}, {0, 0}, {0, 0}, 0.0f, 1.0f, 0.0f,
                                                                  1.0f, 200.0f, 0.0f, 0.0f, false));
            });
        }
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const std::filesystem::path folder = m_Dir.Path();
        std::ofstream(folder / "level.xml") << decl << R"(<level id="l"><scenes><scene id="s"/><scene id="t"/>)"
                                            << R"(<scene id="u"/><scene id="w"/><scene id="n"/></scenes></level>)";
        // Each row is id, flags and size. The value 6 for "n" is 2 plus 4, so it is a miniscene
        // that also has flag 4; "w" is the one at least 1024 wide; "s", "t" and "u" have neither
        // trait and open framed.
        for (const auto& [id, flags, size] :
             {std::tuple{"s", 2, "800 600"}, std::tuple{"t", 2, "400 300"}, std::tuple{"u", 2, "200 100"},
              std::tuple{"w", 2, "1366 768"}, std::tuple{"n", 6, "600 384"}})
        {
            std::ofstream(folder / (std::string(id) + ".xml")) << decl << "<scene id=\"" << id << "\" flags=\"" << flags
                                                               << "\" size=\"" << size << "\"><objects/></scene>";
        }
        qe::CLevelCompiler compiler;
        // A result of 0 is success. The compiled bytes go into m_Data, and the level below is
        // loaded through a view over them, so they must not be released while the level lives.
        ASSERT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder.string()), m_Data), 0u)
            << compiler.GetError();
        m_Level = std::make_unique<qe::CLevel>();
        ASSERT_TRUE(m_Level->Load(qe::CLevelView(m_Data.data), nullptr, nullptr, nullptr));

        std::string states;
        // The state ids are what SetMode selects by, and each state has its own "scene" switch
        // with a placeholder in it.
        for (const char* state : {"no_gui", "frame", "fullscreen"})
            states += std::string("<layout_widget id=\"") + state +
                      "\"><switch_widget id=\"scene\"><layout_widget id=\"empty\"/></switch_widget></layout_widget>";
        ASSERT_TRUE(m_Template.LoadXmlString(
            (decl + R"(<miniscene_widget id="miniscenes" width="1366" height="768" base_scale="0.75" hidden="true">)" +
             "<switch_widget id=\"states\">" + states + "</switch_widget></miniscene_widget>")
                .c_str()));
        m_Widget = new game::CMinisceneWidget();
        ASSERT_TRUE(m_Widget->LoadFromTemplate(m_Template.GetFirstGroup(), nullptr));
        m_Widget->AddFlags(lk::gui::CBaseWidget::kHidden);

        // Writes entries such as "200 opened s". When the event carries a view without a scene,
        // the id is replaced by "-", which is how closing a scene that is not open shows up in the
        // log.
        const auto record = [this](const char* name) {
            return [this, name](const qe::CSceneView& view) {
                m_Events.push_back(std::to_string(m_Now) + " " + name + " " +
                                   (view.GetScene() ? view.GetScene()->GetId().c_str() : "-"));
            };
        };
        m_Listener.On(game::MinisceneOpeningEvent(), record("opening"));
        m_Listener.On(game::MinisceneOpenedEvent(), record("opened"));
        m_Listener.On(game::MinisceneClosingEvent(), record("closing"));
        m_Listener.On(game::MinisceneClosedEvent(), record("closed"));
    }
    // The widget goes first because it shows scenes of the level, then the level, and then the
    // bytes it was loaded from. The named effects are global, so they are cleared to keep the 200
    // ms ones out of other tests.
    void TearDown() override
    {
        m_Widget.reset();
        m_Level.reset();
        lk::fs::ReleaseFileData(&m_Data);
        lk::res::CResourceManager::DestroyInstance();
        game::GetNamedEffects().clear();
        lk::core::ResetTimeSystem();
    }
    qe::CScene* Scene(const char* id) { return m_Level->FindScene(LevelText(id)); }
    void Open(const char* id, bool immediate) { m_Widget->OpenMiniscene(Scene(id), immediate, nullptr); }
    // Takes an absolute time, not a duration, and does nothing if that time has passed. The clock
    // and m_Now move together in steps of 10 before the widget updates, so a logged time is that
    // of the step in which the event fired. A target between steps is overshot: 105 would end at
    // 110.
    void RunTo(int32_t time)
    {
        while (m_Now < time)
        {
            qe::actions::GetActionsClock()->Advance(10);
            m_Now += 10;
            m_Widget->UpdateTree();
        }
    }
    Events Take()
    {
        Events events;
        events.swap(m_Events);
        return events;
    }
    // Gives the id of the state on show, or "none" when the switch is missing or shows nothing.
    std::string State() const
    {
        const auto states = m_Widget->FindChildAs<game::CSwitchWidget>(Text("states"), true);
        return states && states->GetShownChild() ? states->GetShownChild()->GetId().c_str() : "none";
    }

    lk::test::TempDir m_Dir;
    lk::fs::FileData m_Data;
    std::unique_ptr<qe::CLevel> m_Level;
    lk::core::CSettings m_Template;
    boost::intrusive_ptr<game::CMinisceneWidget> m_Widget;
    game::Listener m_Listener;
    Events m_Events;
    int32_t m_Now = 0;
};

// Flag 4: the widget's height, "no_gui"; 1024 wide or more: the larger ratio, "fullscreen"; else the base scale in
// "frame". The top scene widget is shown inside the state.
TEST_F(MinisceneWidgetTest, EachShapeOpensInItsModeAtItsScale)
{
    const struct
    {
        const char* scene;
        int mode;
        const char* state;
        float scale;
    } cases[] = {{"n", 1, "no_gui", 2.0f}, {"w", 3, "fullscreen", 1.0f}, {"s", 2, "frame", 0.75f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scene);
        Open(c.scene, true);
        EXPECT_EQ(m_Widget->GetMode(), c.mode);
        EXPECT_EQ(State(), c.state);
        ASSERT_EQ(m_Widget->GetTopScene(), Scene(c.scene));
        const auto& top = m_Widget->GetSceneWidgets().back();
        EXPECT_FLOAT_EQ(top->GetView().GetCamera().m_Scale.m_X, c.scale);
        // All three states contain a switch called "scene", so this check also demands that the
        // search arrives at the one in the state being shown.
        const auto sceneSwitch = m_Widget->FindChildAs<game::CSwitchWidget>(Text("scene"), true);
        ASSERT_NE(sceneSwitch, nullptr);
        EXPECT_EQ(sceneSwitch->GetShownChild(), top.get());
        // Null asks for the view of the top miniscene; naming that scene must give the same
        // object, not a copy, hence the comparison of addresses.
        EXPECT_EQ(&m_Widget->GetSceneView(nullptr), &top->GetView());
        EXPECT_EQ(&m_Widget->GetSceneView(Scene(c.scene)), &top->GetView());
        m_Widget->CloseMiniscene(Scene(c.scene), true);
        EXPECT_EQ(m_Widget->GetSceneCount(), 0u);
        EXPECT_EQ(m_Widget->GetMode(), 0);
        Take();
    }
    EXPECT_EQ(m_Widget->GetSceneView(Scene("s")).GetScene(), nullptr) << "a scene not open: the empty view";
}

// The lone framed miniscene opens and closes with the effects; one over it opens and closes at once; immediate
// steps and a missing effect finish in the call.
TEST_F(MinisceneWidgetTest, TheLoneFramedOneAnimatesAndTheOthersStepAtOnce)
{
    Open("s", false);
    EXPECT_FALSE(m_Widget->GetEffects().empty());
    // Stops halfway through the 200 ms effect, so "t" opens over a miniscene that is still
    // growing. "s" keeps its own schedule and is reported open at 200.
    RunTo(100);
    Open("t", false);
    Open("t", false);
    EXPECT_EQ(m_Widget->GetSceneCount(), 2u) << "a scene already open opens nothing";
    RunTo(300);
    m_Widget->CloseMiniscene(Scene("t"), false);
    // With "t" gone at 300, "s" is alone again and gets the close effect, which ends at 300 + 200
    // = 500.
    m_Widget->CloseMiniscene(Scene("s"), false);
    RunTo(600);
    EXPECT_EQ(Take(), (Events{"0 opening s", "100 opening t", "100 opened t", "200 opened s", "300 closing t",
                              "300 closed t", "300 closing s", "500 closed s"}));
    EXPECT_EQ(m_Widget->GetSceneCount(), 0u);
    RunTo(1200);
    EXPECT_TRUE(m_Widget->IsHidden()) << "then the widget fades away with its own close effect";

    Open("s", true);
    m_Widget->CloseMiniscene(Scene("s"), true);
    EXPECT_EQ(Take(), (Events{"1200 opening s", "1200 opened s", "1200 closing s", "1200 closed s"}));
    RunTo(1300);
    // Removes the effects by name, leaving the widget nothing to play. The opening must then
    // finish inside the call, or "opened" would never be reported.
    game::GetNamedEffects().clear();
    Open("s", false);
    EXPECT_EQ(Take(), (Events{"1300 opening s", "1300 opened s"})) << "no effect of the name: at once";
}

// "close_all" with three: the top two at once, the last with the close effect. A scene not open is told closing
// and the open ones stay; a mode without a state keeps the state shown.
TEST_F(MinisceneWidgetTest, CloseAllAndTheStepsThatChangeNothing)
{
    Open("s", true);
    Open("t", true);
    Open("u", true);
    Take();
    m_Widget->CloseMiniscene(Scene("w"), false);
    EXPECT_EQ(Take(), (Events{"0 closing -"}));
    EXPECT_EQ(m_Widget->GetSceneCount(), 3u);
    // There is no state for mode 5, so the call is ignored as a whole: GetMode() also stays at 2
    // and never disagrees with the state on show.
    m_Widget->SetMode(5);
    EXPECT_EQ(State(), "frame");
    EXPECT_EQ(m_Widget->GetMode(), 2);

    // Closing runs from the top down: "u" and "t" each report closing and closed at 0, and "s", by
    // then the lone framed one, starts its effect and is closed at 200. Until then it still counts
    // as open.
    m_Widget->CloseAll();
    EXPECT_EQ(m_Widget->GetSceneCount(), 1u) << "the last one shrinks away";
    RunTo(300);
    EXPECT_EQ(Take(),
              (Events{"0 closing u", "0 closed u", "0 closing t", "0 closed t", "0 closing s", "200 closed s"}));
}
} // namespace
