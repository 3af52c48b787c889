// The hint marker over a quest view: a press while it shows moves it and restarts its clip, a target under an open
// miniscene waits for the close-ups to go (with their sound), a secondary marker, a miniscene opening hides the
// markers, an interactive item fires "applied" without a marker, and a new skin's clip still hides it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/hud/hint_fixture.h"
#include "game/hud/hud_events.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_item.h"
#include "game/scene/fake_game_window.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "game/widgets/widget_events.h"
#include "qe/actions/action.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "res/resource_manager.h"
#include "sound/recording_audio_manager.h"

namespace
{
using game::CHintWidget;
using qe::LevelText;
using Id = lk::String<char, 88>;

// Lists the corners going round the rectangle, so Area("lever", 100, 100, 200, 200) gives 100 100,
// 200 100, 200 200, 100 200. Swapping two of them would make the outline cross itself.
std::string Area(const char* id, int x0, int y0, int x1, int y1)
{
    const auto p = [](int x, int y) {
        return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
    };
    return std::string("<area id=\"") + id + "\">" + p(x0, y0) + p(x1, y0) + p(x1, y1) + p(x0, y1) + "</area>";
}

class HintWidgetTest : public ::testing::Test
{
protected:
    // The order matters: the clock and the recording audio manager come first, the level files are
    // on disk before the description loads them, and the widget types are registered before a
    // template names them. The HUD is loaded last, over a view that already shows scene "s".
    void SetUp() override
    {
        // The clock reads m_Now through this pointer, so Run moves time simply by changing the
        // field.
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        lk::core::GetTimeSystem()->Tick();
        m_Audio = lk::test::CRecordingAudioManager::Install();
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        std::ofstream(m_Dir / "level.xml")
            << decl << R"(<level id="l"><scenes><scene id="s"/><scene id="m"/><scene id="c"/></scenes></level>)";
        const std::string objects = Area("lever", 100, 100, 200, 200) + Area("door", 300, 100, 400, 200) +
                                    Area("key", 600, 400, 650, 450) + Area("sign", 500, 300, 520, 320);
        // The lever needs an empty hand and the door needs "s/key", so what is held decides which
        // of the two is hinted. "key" and "sign" have no action of their own.
        const std::string scripts = R"(<action_block guid="a1" id="pull" object="lever" active_object="">)"
                                    R"(<correct_commands><hide object="lever"/></correct_commands></action_block>)"
                                    R"(<action_block guid="a2" id="open" object="door" active_object="s/key">)"
                                    R"(<correct_commands><hide object="door"/></correct_commands></action_block>)";
        std::ofstream(m_Dir / "s.xml") << decl << R"(<scene id="s" guid="a" flags="1" size="800 600"><objects>)"
                                       << objects << "</objects><scripts>" << scripts << "</scripts></scene>";
        // An empty close-up: with nothing to do in it, a hint pressed while it is open has to
        // point back into "s".
        std::ofstream(m_Dir / "m.xml")
            << decl << R"(<scene id="m" guid="b" flags="2" size="200 100"><objects/><scripts/></scene>)";
        // The close-up of the interactive item. Its seal can be broken with an empty hand, so
        // there is something to hint at inside.
        std::ofstream(m_Dir / "c.xml") << decl << R"(<scene id="c" guid="c" flags="2" size="200 100"><objects>)"
                                       << Area("seal", 10, 10, 20, 20)
                                       << R"(</objects><scripts><action_block guid="c1" id="break" object="seal" )"
                                          R"(active_object=""><correct_commands><hide object="seal"/>)"
                                          R"(</correct_commands></action_block></scripts></scene>)";
        m_Description = std::make_unique<qe::CLevelDescription>();
        ASSERT_TRUE(m_Description->LoadFromPath(lk::fs::CPath::FromNarrow(m_Dir / "level.xml")));
        lk::test::RegisterMinisceneTemplateTypes();
        lk::test::RegisterHintWidgetTypes();
        ASSERT_TRUE(m_ViewTemplate.LoadXmlString((decl + R"(<quest_view_widget id="quest_view">)" +
                                                  lk::test::MinisceneWidgetXml(800, 600) + "</quest_view_widget>")
                                                     .c_str()));
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_ViewTemplate.GetFirstGroup(), nullptr));
        m_View->SetSize(800.0f, 600.0f);
        m_View->SetGameWindow(&m_Window);
        m_Window.m_Active = new game::CActiveObject();
        m_Window.m_View = m_View.get();
        m_Window.SetSize(800.0f, 600.0f);
        m_Window.AddChild(m_View);
        game::SetGameWindowInterface(&m_Window);
        std::unique_ptr<qe::CLevel> level = m_Description->CreateLevel(nullptr, nullptr);
        ASSERT_NE(level, nullptr);
        // Scripts are started while the level is still owned here; the next line moves it into the
        // view, and from then on it is reached through m_View->GetLevel().
        level->StartScripts();
        m_View->SetLevel(std::move(level));
        m_View->OpenSceneByName(LevelText("s"), true);

        // The secondary marker is a plain layout_widget with the same clip, and both come from one
        // template so that the main marker can find it beside itself.
        m_Docs = std::make_unique<lk::test::TemplateDocs>(
            "<layout_widget id=\"hud\" width=\"800\" height=\"600\">" + lk::test::HintMarkerXml("hint_widget", "hint") +
                lk::test::HintMarkerXml("layout_widget", "secondary_hint") + "</layout_widget>",
            "<T/>");
        m_Hud = new game::CLayoutWidget();
        ASSERT_TRUE(m_Hud->LoadFromTemplate(m_Docs->Element(), &m_Docs->context));
        m_Window.AddChild(m_Hud);
        m_Marker = m_Hud->FindChildAs<CHintWidget>(Id("hint"), true);
        ASSERT_NE(m_Marker, nullptr);
        // Notes each applied hint by its target's id. A finder without a target is written as
        // "item", which is how the interactive item's hint shows up.
        m_Listener.On(game::kHintAppliedPath.Get(), [this](const game::CHintTargetFinder& finder) {
            m_Applied.push_back(finder.m_Target ? finder.m_Target->GetId().c_str() : "item");
        });
    }
    // The global window pointer goes first, then the widgets, then the description the view's
    // level was created from. The audio and resource managers follow once the widgets have been
    // released, and the time system, which reads m_Now, is reset last.
    void TearDown() override
    {
        game::SetGameWindowInterface(nullptr);
        m_Window.RemoveAllChildren(false);
        m_Hud.reset();
        m_Marker.reset();
        m_View.reset();
        m_Description.reset();
        lk::sound::DestroyAudioManager();
        lk::res::CResourceManager::DestroyInstance();
        lk::core::ResetTimeSystem();
    }
    // Moves time in steps of 20 ms, rounding up: Run(3100) makes 155 steps, Run(50) would make 3
    // and pass 60 ms. Each step advances both the time system and the separate actions clock
    // before the widgets update, so that they see the new time.
    void Run(int32_t ms)
    {
        for (int32_t done = 0; done < ms; done += 20)
        {
            m_Now += 20;
            lk::core::GetTimeSystem()->Tick();
            qe::actions::GetActionsClock()->Advance(20);
            m_Window.UpdateTree();
        }
    }
    qe::CSceneObject* Object(const char* path) const { return m_View->GetLevel()->FindObjectByPath(path); }
    // Both skins hold a clip with this id, so the one returned depends on the skin in use. The
    // marker's tree owns it; fetch it again after a skin change.
    static game::CTimedClipWidget* Clip(const lk::gui::CBaseWidget& marker)
    {
        return marker.FindChildAs<game::CTimedClipWidget>(Id("hint_clip"), true).get();
    }
    // The marker's centre on the screen.
    static lk::misc::FloatVector Centre(const lk::gui::CBaseWidget& marker)
    {
        const lk::misc::FloatVector at = marker.GetAbsolutePosition(false);
        return {at.x + marker.GetSize().x / 2.0f, at.y + marker.GetSize().y / 2.0f};
    }
    // Counts the recorded calls that begin with this text, whatever follows it. Tests compare the
    // count before and after a step, as opening a scene may add to it too.
    size_t Sounds() const
    {
        return static_cast<size_t>(std::count_if(m_Audio->m_Calls.begin(), m_Audio->m_Calls.end(), [](const auto& c) {
            return c.rfind("play gui_window_open_close", 0) == 0;
        }));
    }

    // In milliseconds. The clock installed in SetUp points here.
    double m_Now = 1000.0;
    lk::test::TempDir m_Dir;
    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    std::unique_ptr<qe::CLevelDescription> m_Description;
    lk::core::CSettings m_ViewTemplate;
    std::unique_ptr<lk::test::TemplateDocs> m_Docs;
    // Held by value, so it outlives TearDown; its children have to be removed there by hand.
    lk::test::CFakeGameWindow m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
    boost::intrusive_ptr<game::CLayoutWidget> m_Hud;
    boost::intrusive_ptr<CHintWidget> m_Marker;
    game::Listener m_Listener;
    std::vector<std::string> m_Applied;
};
} // namespace

TEST_F(HintWidgetTest, APressWhileTheMarkerShowsMovesItAndRestartsItsClip)
{
    EXPECT_TRUE(m_Marker->IsHidden()) << "it starts hidden";
    game::HintApplyEvent().Fire();
    // The event is handled within Fire, so the hint is already recorded without any time passing.
    EXPECT_EQ(m_Applied, (std::vector<std::string>{"lever"}));
    EXPECT_FALSE(m_Marker->IsHidden());
    const lk::misc::FloatVector lever = m_View->SceneToScreenF(Object("s/lever")->GetPosition());
    EXPECT_NEAR(Centre(*m_Marker).x, lever.x, 0.5f);
    EXPECT_NEAR(Centre(*m_Marker).y, lever.y, 0.5f);
    // 2000 of the clip's 3000 ms is about 0.67.
    Run(2000);
    EXPECT_NEAR(Clip(*m_Marker)->GetProgress(), 0.66f, 0.05f);

    // With the key in hand the door's action becomes the one to hint at, though the lever can
    // still be pulled.
    m_Window.m_Active->Select(Object("s/key"));
    game::HintApplyEvent().Fire();
    EXPECT_EQ(m_Applied.back(), "door") << "the held item first";
    EXPECT_FALSE(m_Marker->IsHidden()) << "shown at once";
    // 40 of 3000 ms is about 0.01; a clip that had merely gone on would stand near 0.68.
    Run(40);
    EXPECT_LT(Clip(*m_Marker)->GetProgress(), 0.05f) << "the clip started over";
    // Only x is compared, because the lever and the door span the same heights and y could not
    // tell them apart.
    const lk::misc::FloatVector door = m_View->SceneToScreenF(Object("s/door")->GetPosition());
    EXPECT_NEAR(Centre(*m_Marker).x, door.x, 0.5f);
    // Counted from the second press: 40 + 3100 ms is past the 3000 ms of the restarted clip.
    Run(3100);
    EXPECT_TRUE(m_Marker->IsHidden()) << "the clip's end hides it";
}

TEST_F(HintWidgetTest, ATargetUnderAnOpenMinisceneWaitsForTheCloseUpsToGo)
{
    m_View->OpenSceneByName(LevelText("m"), true);
    Run(100);
    ASSERT_EQ(m_View->GetCurrentScene()->GetId(), LevelText("m"));
    // Taken after the close-up has opened, so the difference below is the sound of the press
    // alone.
    const size_t before = Sounds();
    game::HintApplyEvent().Fire();
    EXPECT_EQ(Sounds(), before + 1);
    EXPECT_TRUE(m_Applied.empty()) << "not before the miniscenes are hidden";
    EXPECT_TRUE(m_Marker->IsHidden());
    // Long enough for the close-up to go; the hint is applied and the marker shown only after
    // that, and the marker's 3 s clip has not run out yet.
    Run(2000);
    EXPECT_EQ(m_View->GetCurrentScene()->GetId(), LevelText("s"));
    EXPECT_EQ(m_Applied, (std::vector<std::string>{"lever"}));
    EXPECT_FALSE(m_Marker->IsHidden());

    // Opening a close-up hides the marker.
    m_View->OpenSceneByName(LevelText("m"), true);
    Run(100);
    EXPECT_TRUE(m_Marker->IsHidden());
}

TEST_F(HintWidgetTest, ASecondaryObjectGetsItsOwnMarker)
{
    // The attribute on the hinted object names a second object of the scene. "sign" has no action,
    // so it could not become a target by itself.
    Object("s/lever")->SetAttribute(LevelText("secondary_hint"), LevelText("sign"));
    game::HintApplyEvent().Fire();
    lk::gui::CBaseWidget* secondary = m_Marker->GetSecondary();
    ASSERT_NE(secondary, nullptr);
    EXPECT_FALSE(secondary->IsHidden());
    const lk::misc::FloatVector sign = m_View->SceneToScreenF(Object("s/sign")->GetPosition());
    EXPECT_NEAR(Centre(*secondary).x, sign.x, 0.5f);
    EXPECT_NEAR(Centre(*secondary).y, sign.y, 0.5f);
    Run(3100);
    EXPECT_TRUE(secondary->IsHidden()) << "its own clip hides it";

    // A name the scene lacks: no second marker.
    Object("s/lever")->SetAttribute(LevelText("secondary_hint"), LevelText("nowhere"));
    // The secondary marker was hidden by its clip above, so this shows that the new press does not
    // bring it back.
    game::HintApplyEvent().Fire();
    EXPECT_TRUE(secondary->IsHidden());
}

TEST_F(HintWidgetTest, AnInteractiveItemIsHintedWithoutAMarkerAndANewSkinKeepsTheClipsEnd)
{
    // The item's object lies in "s" while its scene is "c"; that scene, with the seal left to
    // break, makes it interactive.
    game::CInventoryItem letter(Object("s/key"), m_View->GetLevel()->FindScene(LevelText("c")));
    // The press collects the inventory through this event. The item is captured by reference, so
    // the change to it further down reaches the next press.
    m_Listener.On(game::InventoryGatherEvent(),
                  [&letter](std::vector<game::CInventoryItem>& items) { items.push_back(letter); });
    game::HintApplyEvent().Fire();
    EXPECT_EQ(m_Applied, (std::vector<std::string>{"item"}));
    EXPECT_TRUE(m_Marker->IsHidden());

    // Without its scene this is an ordinary key. The hint then goes to the lever, which needs
    // nothing held, and not to the door the key would open.
    letter.m_InteractiveScene = nullptr;
    game::SkinEvent().Get(game::EventName("hint_skin")).Fire(Id("gold"));
    game::HintApplyEvent().Fire();
    EXPECT_EQ(m_Applied.back(), "lever");
    EXPECT_FALSE(m_Marker->IsHidden());
    // The marker plays the clip inside the "gold" layout, so the end awaited below belongs to a
    // different widget than the default skin's.
    EXPECT_EQ(Clip(*m_Marker)->GetParent()->GetId(), Id("gold"));
    Run(3100);
    EXPECT_TRUE(m_Marker->IsHidden()) << "the new skin's clip hides it too";
}
