// Main-scene changes on the "qe_actions" clock driven by hand: the scene events and their times, the fades on the
// main window's "scene_fade", changes that cut a fade short, and the sounds and clocks held over a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../app/app_fakes.h"
#include "core/fs/file_data.h"
#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "core/system/game_description.h"
#include "core/time/time_system.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "gui/widget_manager.h"
#include "gui/window.h"
#include "qe/actions/action.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/scene.h"
#include "res/resource_manager.h"
#include "sound/recording_audio_manager.h"

namespace
{
using qe::LevelText;
using Events = std::vector<std::string>;

class SceneChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::core::ResetTimeSystem();
        m_App = std::make_unique<lk::test::CTestApplication>(&m_Journal);
        m_App->SetSystemIntegration(&m_Shell);
        m_Audio = lk::test::CRecordingAudioManager::Install();
        // The main window holding "scene_fade", as the game's does.
        lk::gui::WindowPtr window(new lk::gui::CWindow());
        m_Fade = new lk::gui::CWidget();
        m_Fade->SetId(lk::String<char, 88>("scene_fade"));
        window->AddChild(m_Fade);
        m_App->SetMainWindow(window);
        m_App->m_WidgetManager->Update();
        ASSERT_EQ(game::GetSceneFadeWidget(), m_Fade.get());

        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const std::filesystem::path folder = m_Dir.Path();
        std::ofstream(folder / "level.xml") << decl << R"(<level id="l"><scenes><scene id="a"/><scene id="b"/>)"
                                            << R"(</scenes></level>)";
        std::ofstream(folder / "a.xml") << decl << R"(<scene id="a" size="800 600"><objects/></scene>)";
        std::ofstream(folder / "b.xml") << decl << R"(<scene id="b" size="200 100"><objects/></scene>)";
        qe::CLevelCompiler compiler;
        ASSERT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder.string()), m_Data), 0u)
            << compiler.GetError();
        ASSERT_TRUE(m_Template.LoadXmlString(
            (decl + R"(<quest_view_widget id="quest_view" base_scale="0.25" width="400" height="300"/>)").c_str()));
        MakeView();

        const auto record = [this](const char* name) {
            return [this, name](const qe::CSceneView& view) {
                m_Events.push_back(std::to_string(m_Now) + " " + name + " " + view.GetScene()->GetId().c_str());
            };
        };
        m_Listener.On(game::SceneOpeningEvent(), record("opening"));
        m_Listener.On(game::SceneOpenedEvent(), record("opened"));
        m_Listener.On(game::SceneClosingEvent(), record("closing"));
        m_Listener.On(game::SceneClosedEvent(), record("closed"));
    }
    void TearDown() override
    {
        m_View.reset();
        m_Fade.reset();
        m_App.reset();
        lk::sound::DestroyAudioManager();
        lk::fs::ReleaseFileData(&m_Data);
        lk::res::CResourceManager::DestroyInstance();
        lk::core::ResetTimeSystem();
    }
    // A new view on a new load of the level, the clock counted from 0.
    void MakeView()
    {
        m_View.reset();
        m_Fade->ClearEffects();
        auto level = std::make_unique<qe::CLevel>();
        ASSERT_TRUE(level->Load(qe::CLevelView(m_Data.data), nullptr, nullptr, nullptr));
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_Template.GetFirstGroup(), nullptr));
        m_View->SetLevel(std::move(level));
        m_Now = 0;
        m_Events.clear();
    }
    // Frames of 10 ms of the whole time system (actions and camera glides) up to the time.
    void RunTo(int32_t time)
    {
        while (m_Now < time)
        {
            lk::core::GetTimeSystem()->GetRoot()->Advance(10);
            m_Now += 10;
            m_View->UpdateTree();
            m_Fade->UpdateTree();
        }
    }
    void Open(const char* id, bool immediate) { m_View->OpenSceneByName(LevelText(id), immediate); }
    std::string Main() const
    {
        const qe::CScene* scene = m_View->GetMainSceneView().GetScene();
        return scene ? scene->GetId().c_str() : "none";
    }
    Events Take()
    {
        Events events;
        events.swap(m_Events);
        return events;
    }

    std::vector<std::string> m_Journal;
    lk::test::CFakeShell m_Shell{&m_Journal};
    std::unique_ptr<lk::test::CTestApplication> m_App;
    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    lk::gui::WidgetPtr m_Fade;
    lk::test::TempDir m_Dir;
    lk::fs::FileData m_Data;
    lk::core::CSettings m_Template;
    boost::intrusive_ptr<game::CQuestView> m_View;
    game::Listener m_Listener;
    Events m_Events;
    int32_t m_Now = 0;
};

// Each step: at its time, a scene opened (immediate or not); the events by the end, with their times. A fade ends at
// the first frame past its duration.
TEST_F(SceneChangeTest, ChangesFireTheirEventsAtTheirTimes)
{
    struct Step
    {
        int32_t at;
        const char* scene;
        bool immediate;
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        Events events;
        const char* main;
    } cases[] = {
        {"the first scene closes nothing", {{0, "a", false}}, {"0 opening a", "1010 opened a"}, "a"},
        {"the first scene at once", {{0, "a", true}}, {"0 opening a", "0 opened a"}, "a"},
        {"a walk",
         {{0, "a", true}, {100, "b", false}},
         {"0 opening a", "0 opened a", "100 closing a", "610 closed a", "610 opening b", "1620 opened b"},
         "b"},
        {"a change at once",
         {{0, "a", true}, {100, "b", true}},
         {"0 opening a", "0 opened a", "100 closing a", "100 closed a", "100 opening b", "100 opened b"},
         "b"},
        {"the main scene opened again",
         {{0, "a", true}, {100, "a", false}},
         {"0 opening a", "0 opened a", "100 closing a", "610 closed a", "610 opening a", "1620 opened a"},
         "a"},
        // The first change never tells its "opened"; the second starts from the scene it opened.
        {"a change during the fade-in",
         {{0, "a", true}, {100, "b", false}, {800, "a", false}},
         {"0 opening a", "0 opened a", "100 closing a", "610 closed a", "610 opening b", "800 closing b",
          "1310 closed b", "1310 opening a", "2320 opened a"},
         "a"},
        // The old scene is still main: its "closing" fires again, its first "closed" never.
        {"a change during the fade-out",
         {{0, "a", true}, {100, "b", false}, {300, "b", false}},
         {"0 opening a", "0 opened a", "100 closing a", "300 closing a", "810 closed a", "810 opening b",
          "1820 opened b"},
         "b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeView();
        for (const Step& step : c.steps)
        {
            RunTo(step.at);
            Open(step.scene, step.immediate);
        }
        EXPECT_EQ(m_View->IsInputLocked(), !c.steps.back().immediate) << "input waits for the fades";
        RunTo(3000);
        EXPECT_EQ(Take(), c.events);
        EXPECT_EQ(Main(), c.main);
        EXPECT_FALSE(m_View->IsInputLocked());
        EXPECT_TRUE(m_Fade->GetEffects().empty()) << "the screen is clear again";
    }
}

// The fade-out darkens "scene_fade" and stays dark until the load; the fade-in clears it. A fade cut short by a
// change at once leaves no dark screen behind.
TEST_F(SceneChangeTest, FadesDarkenAndClearTheSceneFadeAndACutFadeLeavesItClear)
{
    Open("a", true);
    Open("b", false);
    ASSERT_EQ(m_Fade->GetEffects().size(), 1u);
    RunTo(400);
    const auto* out = dynamic_cast<const game::CBaseGUIEffect*>(m_Fade->GetEffects().front().get());
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->m_Persistent);
    EXPECT_NEAR(m_View->GetFadeProgress(), 0.8f, 1e-5f);
    EXPECT_EQ(Main(), "a");
    RunTo(510);
    ASSERT_EQ(m_Fade->GetEffects().size(), 1u) << "the fade-out's effect gives way to the fade-in's";
    EXPECT_NE(m_Fade->GetEffects().front().get(), out);
    EXPECT_EQ(Main(), "b");

    // Cut during the fade-out, then during the fade-in.
    for (const int32_t cutAfter : {200, 700})
    {
        SCOPED_TRACE(cutAfter);
        Open("b", false);
        RunTo(m_Now + cutAfter);
        EXPECT_TRUE(m_View->IsInputLocked());
        EXPECT_FALSE(m_Fade->GetEffects().empty());
        Open("a", true);
        EXPECT_TRUE(m_Fade->GetEffects().empty());
        EXPECT_FALSE(m_View->IsInputLocked());
        EXPECT_EQ(m_View->GetFadeProgress(), -1.0f);
        EXPECT_EQ(Main(), "a");
        RunTo(m_Now + 2000);
        EXPECT_TRUE(m_Fade->GetEffects().empty());
    }
}

// Over the load the sounds and the clocks stand still; a change started without an exit click does not zoom.
TEST_F(SceneChangeTest, TheLoadHoldsSoundsAndClocksAndAScriptChangeDoesNotZoom)
{
    Open("a", true);
    m_Audio->m_Calls.clear();
    Open("b", false);
    EXPECT_LT(m_View->GetEntryPoint().x, 0.0f);
    RunTo(510);
    const Events pauses{"pause_all", "resume_all"};
    Events seen;
    std::copy_if(m_Audio->m_Calls.begin(), m_Audio->m_Calls.end(), std::back_inserter(seen),
                 [](const std::string& call) { return call == "pause_all" || call == "resume_all"; });
    EXPECT_EQ(seen, pauses);
    // The small scene is scaled up until it covers the view.
    EXPECT_FLOAT_EQ(m_View->GetMainSceneView().GetCamera().m_MinScaleX, 3.0f);

    Open("a", false);
    RunTo(2000);
    m_View->CloseCurrentScene(false);
    RunTo(2510);
    EXPECT_EQ(Main(), "none") << "a main scene left after its fade-out leaves the view empty";
    EXPECT_EQ(Take().back(), "2510 closed a");
}

// The camera effects of "Scene": a pan held for its duration and back, a zoom past the camera's limits while it
// holds, one of no duration, and a zoom without a usable scale that leaves the camera alone.
TEST_F(SceneChangeTest, CameraEffectsMoveHoldAndGoBack)
{
    lk::core::CSettings& settings = lk::core::GetGameDescription()->GetSettings();
    ASSERT_TRUE(settings.LoadXmlString(R"(<?xml version="1.0" encoding="UTF-8"?><Scene>)"
                                       R"(<look_door offset="100 0" duration="1500"/>)"
                                       R"(<zoom_key scale="2" center="400 300" duration="1000"/>)"
                                       R"(<quick offset="0 40" duration="0"/><flat scale="" duration="300"/>)"
                                       "</Scene>"));
    Open("a", true);
    lk::misc::CViewController& camera = m_View->GetMainSceneView().GetCamera();
    ASSERT_FLOAT_EQ(camera.m_MinScaleX, 0.5f);
    const float startX = camera.m_Pan.m_X;
    const float startScale = camera.m_Scale.m_X;
    const struct
    {
        const char* name;
        int32_t endsAt;
        float panX;  // content units away from the start while it holds
        float scale; // while it holds
    } cases[] = {{"look_door", 1510, 200.0f, 0.5f},
                 {"zoom_key", 1010, 0.0f, 1.0f},
                 {"quick", 10, 0.0f, 0.5f},
                 {"flat", 310, 0.0f, 0.5f},
                 {"no_such_effect", 10, 0.0f, 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t start = m_Now;
        const auto action = m_View->PlaySceneEffect(lk::String<char, 88>(c.name));
        ASSERT_NE(action, nullptr);
        if (c.endsAt > 10)
        {
            RunTo(start + c.endsAt - 20);
            EXPECT_FALSE(action->IsFinished());
            EXPECT_EQ(camera.m_Enabled, c.panX == 0.0f && c.scale == 0.5f) << "no clamp while it holds";
            EXPECT_NEAR(camera.m_Pan.m_X - startX, c.panX, 1.0f);
            EXPECT_NEAR(camera.m_Scale.m_X, c.scale, 0.01f);
        }
        RunTo(start + c.endsAt);
        EXPECT_TRUE(action->IsFinished());
        EXPECT_TRUE(camera.m_Enabled);
        RunTo(m_Now + 3000);
        EXPECT_NEAR(camera.m_Pan.m_X, startX, 1.0f) << "back where it was";
        EXPECT_NEAR(camera.m_Scale.m_X, startScale, 0.01f);
    }
    lk::core::DestroyGameDescription();
}

// The sample's presets: "look_door" pans for 1500 ms, "zoom_key" zooms in for 1000 ms.
TEST_F(SceneChangeTest, TheSamplesPresetsPlayThroughTheView)
{
    std::ifstream file(std::filesystem::path(LK_TEST_DATA_DIR) / "../../data/sample/properties/effects.xml");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(lk::core::GetGameDescription()->GetSettings().LoadXmlString(text.c_str()));
    Open("a", true);
    const lk::misc::CViewController& camera = m_View->GetMainSceneView().GetCamera();
    const float startX = camera.m_Pan.m_X;
    const struct
    {
        const char* name;
        int32_t endsAt;
    } cases[] = {{"look_door", 1510}, {"zoom_key", 1010}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t start = m_Now;
        const auto action = m_View->PlaySceneEffect(lk::String<char, 88>(c.name));
        RunTo(start + c.endsAt - 20);
        EXPECT_FALSE(action->IsFinished());
        EXPECT_TRUE(camera.m_Pan.m_X != startX || camera.m_Scale.m_X > 0.5f) << "the camera has moved";
        RunTo(start + c.endsAt);
        EXPECT_TRUE(action->IsFinished());
        RunTo(m_Now + 3000);
        EXPECT_NEAR(camera.m_Pan.m_X, startX, 1.0f);
        EXPECT_NEAR(camera.m_Scale.m_X, 0.5f, 0.01f);
    }
    lk::core::DestroyGameDescription();
}
} // namespace
