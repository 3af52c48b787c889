#pragma once
// A play for puzzle tests: a level of one scene written from inline objects and scripts, an optional GUI asset of
// inline templates, a game window holding a quest view with its "minigame" container, a hand clock stepped frame by
// frame, the minigame events in the order they came, a fixed board seed, and pointer input sent through the window
// as the widget manager sends it (hit-tested, then broadcast): presses of widgets by id, releases at scene points,
// drag phases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/minigames/puzzle_frame.h"
#include "game/scene/fake_game_window.h"
#include "game/scene/minigame.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "gui/gui_factory.h"
#include "gui/widget_types.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scripts/minigame_factory.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"

namespace lk::test
{
class PuzzleKit : public ::testing::Test
{
public:
    using Name = game::CMinigame::Name;
    using Names = std::vector<std::string>;
    static constexpr int kHit = lk::gui::CBaseWidget::kHitTestPass;
    static constexpr int kBroadcast = lk::gui::CBaseWidget::kBroadcastPass;
    static constexpr uint32_t kSeed = 1234;

    static std::string Area(const char* id, float cx, float cy, float side, const char* extra = "")
    {
        const float h = side / 2.0f;
        std::string xml = std::string("<area id=\"") + id + "\" " + extra + ">";
        const float xs[4] = {cx - h, cx + h, cx + h, cx - h}, ys[4] = {cy - h, cy - h, cy + h, cy + h};
        for (int i = 0; i < 4; ++i)
            xml += "<point offset=\"" + std::to_string(xs[i]) + " " + std::to_string(ys[i]) + "\"/>";
        return xml + "</area>";
    }
    static std::string Clip(const char* id) { return std::string("<clip id=\"") + id + "\" clip_id=\"no_clip\"/>"; }
    // A minigame block of the guid with its arguments, and an auto action hiding the object once it completes.
    static std::string Block(const char* guid, const char* minigame,
                             const std::vector<std::pair<std::string, std::string>>& args,
                             const char* hideWhenDone = nullptr)
    {
        std::string xml = std::string("<minigame_block guid=\"") + guid + "\" id=\"b_" + guid + "\" minigame=\"" +
                          minigame + "\"><arguments>";
        for (const auto& [key, value] : args)
            xml += "<argument key=\"" + key + "\" value=\"" + value + "\"/>";
        xml += "</arguments></minigame_block>";
        if (hideWhenDone != nullptr)
            xml += std::string("<auto_action_block guid=\"") + guid + "_done\" id=\"done_" + guid +
                   "\"><unblock_inputs><input guid=\"" + guid + "\"/></unblock_inputs><commands><hide object=\"" +
                   hideWhenDone + "\"/></commands></auto_action_block>";
        return xml;
    }

protected:
    // The sound player is a plain function: it finds the running test here.
    static PuzzleKit*& Current()
    {
        static PuzzleKit* current = nullptr;
        return current;
    }
    void SetUp() override
    {
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        m_Now = 10.0;
        lk::core::GetTimeSystem()->Tick();
        qe::scripts::ResetMinigameFactory();
        game::SetMinigameSeed(kSeed);
        Current() = this;
        game::SetGameSoundPlayer([](const Name& id) -> uint32_t {
            if (id == Name("minigame_completed"))
                Current()->m_Events.push_back("sound");
            return 0u;
        });
        const auto log = [this](const char* what) {
            return [this, what](const game::MinigamePtr& minigame) {
                m_Events.push_back(std::string(what) + " " + minigame->GetId().c_str());
            };
        };
        m_Listener.On(game::MinigameStartedEvent(), log("started"));
        m_Listener.On(game::MinigameCompletedEvent(), log("completed"));
        m_Listener.On(game::MinigameSkipedEvent(), log("skiped"));
        m_Listener.On(game::MinigameClosedEvent(), log("closed"));
    }
    void TearDown() override
    {
        // The minigames in the view's tree go before the window's minigame states.
        if (m_Window)
            m_Window->RemoveAllChildren(false);
        m_View.reset();
        m_Window.reset();
        m_Description.reset();
        if (lk::res::CGuiFactory::GetInstance() != nullptr)
            lk::res::CGuiFactory::DestroyInstance();
        game::SetGameSoundPlayer(nullptr);
        game::SetGameWindowInterface(nullptr);
        game::SetMinigameSeed(std::nullopt);
        qe::scripts::ResetMinigameFactory();
        lk::res::CResourceManager::DestroyInstance();
        lk::core::ResetTimeSystem();
    }

    // The GUI asset of the templates (the inside of its root "GUI").
    void Templates(const std::string& templates)
    {
        if (lk::res::CGuiFactory::GetInstance() == nullptr)
            lk::res::CGuiFactory::CreateInstance();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterLayoutWidgetType();
        m_GuiDocuments[0] = std::string(kDecl) + "<GUI>" + templates + "</GUI>";
        m_GuiDocuments[1] = std::string(kDecl) + "<GUITemplates/>";
        auto data = std::make_unique<lk::res::AssetData>();
        for (const std::string& document : m_GuiDocuments)
        {
            lk::fs::FileData& file = data->files[data->count++];
            file.data = reinterpret_cast<const uint8_t*>(document.data());
            file.size = static_cast<uint32_t>(document.size());
        }
        ASSERT_EQ(lk::res::CGuiFactory::GetInstance()->OnNewResource(new lk::res::CGuiAssetDesc("Gui", "gui", "en"),
                                                                     std::move(data)),
                  lk::res::kOk);
    }

    // Writes the level of the one scene "p" (800 x 600) and plays it with that scene open.
    void Play(const std::string& objects, const std::string& scripts)
    {
        std::ofstream(m_Dir / "level.xml") << kDecl << R"(<level id="l"><scenes><scene id="p"/></scenes></level>)";
        std::ofstream(m_Dir / "p.xml") << kDecl << R"(<scene id="p" guid="p_" flags="1" size="800 600"><objects>)"
                                       << objects << "</objects><scripts>" << scripts << "</scripts></scene>";
        m_Description = std::make_unique<qe::CLevelDescription>();
        ASSERT_TRUE(m_Description->LoadFromPath(lk::fs::CPath::FromNarrow(m_Dir / "level.xml")));
        lk::test::RegisterMinisceneTemplateTypes();
        ASSERT_TRUE(
            m_ViewTemplate.LoadXmlString((std::string(kDecl) +
                                          R"(<quest_view_widget id="quest_view" width="800" height="600">)"
                                          R"(<layout_widget id="minigame" abs_pos="true" width="800" height="600" )"
                                          R"(fade_in="0" fade_out="0"/>)" +
                                          lk::test::MinisceneWidgetXml(800, 600) + "</quest_view_widget>")
                                             .c_str()));
        m_Window = new CFakeGameWindow();
        m_Window->SetSize(800.0f, 600.0f);
        if (m_PrepareWindow)
            m_PrepareWindow(*m_Window);
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_ViewTemplate.GetFirstGroup(), nullptr));
        m_Window->AddChild(m_View);
        m_View->SetSize(800.0f, 600.0f);
        m_View->SetGameWindow(m_Window.get());
        m_Window->m_View = m_View.get();
        game::SetGameWindowInterface(m_Window.get());
        std::unique_ptr<qe::CLevel> level =
            m_Description->CreateLevel(game::ContextOfGameWindow(m_Window.get()), nullptr);
        ASSERT_NE(level, nullptr);
        level->StartScripts();
        m_View->SetLevel(std::move(level));
        m_View->OpenSceneByName(qe::LevelText("p"), true);
    }

    void Frames(int count, uint32_t ms = 20)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Now += ms;
            lk::core::GetTimeSystem()->Tick();
            m_View->UpdateTree();
        }
    }
    // Frames until the time has passed.
    void Run(uint32_t ms, uint32_t step = 20) { Frames(static_cast<int>((ms + step - 1) / step), step); }

    qe::CScene* Scene() const { return m_View->GetLevel()->FindScene(qe::LevelText("p")); }
    qe::CSceneObject* Object(const char* path) const { return m_View->GetLevel()->FindObjectByPath(path); }
    std::vector<std::string> TakeEvents() { return std::exchange(m_Events, {}); }

    // Mouse down and up at a screen point, each in both passes; whether the release was taken in either.
    bool ClickScreen(lk::misc::IntVector at)
    {
        static_cast<void>(m_Window->OnMouseDown(at, 0, 0, kHit) || m_Window->OnMouseDown(at, 0, 0, kBroadcast));
        return ReleaseScreen(at);
    }
    bool ReleaseScreen(lk::misc::IntVector at)
    {
        const bool hit = m_Window->OnMouseUp(at, 0, 0, kHit);
        const bool broadcast = m_Window->OnMouseUp(at, 0, 0, kBroadcast);
        return hit || broadcast;
    }
    lk::misc::IntVector ScreenOfScene(lk::misc::FloatVector scene) const
    {
        const lk::misc::FloatVector s = m_View->SceneToScreenF(scene);
        return {static_cast<int32_t>(std::lround(s.x)), static_cast<int32_t>(std::lround(s.y))};
    }
    bool ReleaseAt(lk::misc::FloatVector scene) { return ReleaseScreen(ScreenOfScene(scene)); }
    bool ClickAt(lk::misc::FloatVector scene) { return ClickScreen(ScreenOfScene(scene)); }
    // A click at the centre of the widget of that id below the minigame.
    bool Press(const game::CMinigame& minigame, const char* id)
    {
        lk::gui::CBaseWidget* widget = minigame.FindChild(Name(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget != nullptr && ClickWidget(*widget);
    }
    // A click at the centre of the widget.
    bool ClickWidget(const lk::gui::CBaseWidget& widget)
    {
        const lk::misc::FloatVector at = widget.GetAbsolutePosition(false);
        const lk::misc::FloatVector size = widget.GetSize();
        return ClickScreen({static_cast<int32_t>(at.x + size.x / 2.0f), static_cast<int32_t>(at.y + size.y / 2.0f)});
    }
    // One drag phase (1 began, 2 moved, 3 ended, 0 cancelled) at a scene point.
    bool DragAt(lk::misc::FloatVector scene, int32_t phase)
    {
        const lk::misc::IntVector at = ScreenOfScene(scene);
        return m_Window->OnDragGesture(at, 0.0f, phase, kHit) || m_Window->OnDragGesture(at, 0.0f, phase, kBroadcast);
    }

    static constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    double m_Now = 0.0;
    lk::test::TempDir m_Dir;
    std::unique_ptr<qe::CLevelDescription> m_Description;
    lk::core::CSettings m_ViewTemplate;
    std::string m_GuiDocuments[2];
    boost::intrusive_ptr<CFakeGameWindow> m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
    std::vector<std::string> m_Events;
    // Runs on each new game window before the level plays (HUD panels a puzzle looks up).
    std::function<void(CFakeGameWindow&)> m_PrepareWindow;
    game::Listener m_Listener;
};
} // namespace lk::test
