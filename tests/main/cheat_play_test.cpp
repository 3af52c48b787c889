// The game played with the developer's cheat window, on the offscreen driver: with "debug" 1 in the installation's
// game.xml the game window draws its red cheat area at its right edge, a press there opens the cheat window over
// scene_a, and its buttons run the scene's blocks: the door opens, the exit leads to scene_b and scene_b's back to
// scene_a. The game is saved on quitting; started again with "debug" 0 it comes back in scene_a with the door open,
// and nothing of the cheats shows or answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/cheat_window.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/list_box_widget.h"
#include "graphics/reference_picture.h"
#include "gui/widgets/button_widget.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "res/resource_manager.h"

namespace
{
using lk::test::CScriptedGame;
using Step = CScriptedGame::Step;

// Keeps the frame drawn after a step asked for it.
class CCheatPlayApplication : public CScriptedGame
{
public:
    void OnRender(lk::graphics::CRenderer& renderer) override
    {
        CScriptedGame::OnRender(renderer);
        if (!m_Take)
            return;
        m_Take = false;
        EXPECT_TRUE(m_Frame.Take(renderer));
    }
    // The pixel (0xRRGGBB) at the design point.
    uint32_t At(float x, float y) const { return m_Frame.At(x, y); }

    bool m_Take = false;
    lk::test::CFrameShot m_Frame;
};

class CheatPlayTest : public lk::test::GameProgramTest
{
protected:
    void SetUp() override
    {
        GameProgramTest::SetUp();
        // The installation's description replaces the game's: the same with "debug" 1.
        const std::filesystem::path common = m_Dir / "common";
        std::filesystem::create_directories(common);
        std::stringstream description;
        description << std::ifstream("game.xml").rdbuf();
        std::string text = description.str();
        const size_t at = text.find("debug=\"0\"");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 9, "debug=\"1\"");
        std::ofstream(common / "game.xml") << text;
        SetDebug(true);
    }
    void SetDebug(bool on)
    {
        if (on)
            m_Env.Set("LK_COMMON_DATA_DIR", m_Dir / "common");
        else
            m_Env.Unset("LK_COMMON_DATA_DIR");
        Reset();
    }
    // The texts of the game saves in the saves folder.
    std::vector<std::string> SaveTexts() const
    {
        std::vector<std::string> texts;
        const std::filesystem::path saves =
            std::filesystem::path(m_Dir / "home") / "Lantern Works" / "Lantern Keep" / "saves";
        for (const auto& entry : std::filesystem::directory_iterator(saves))
        {
            if (entry.path().extension() == ".save")
                texts.push_back(lk::test::ReadWholeFile(entry.path().string()));
        }
        return texts;
    }
};

game::CGameWindow* Game()
{
    return game::CGameWindow::GetInstance();
}

game::CCheatWindow* Cheats()
{
    game::CGameWindow* game = Game();
    return game ? dynamic_cast<game::CCheatWindow*>(game->GetModalWindow().get()) : nullptr;
}

// The centre of the cheat area (the window's right 80 units, from 320 down 400).
lk::misc::FloatVector CheatAreaFraction(const game::CGameWindow& game, float y)
{
    return {(game.GetSize().x - 40.0f) / game.GetSize().x, y / game.GetSize().y};
}

std::string SceneId()
{
    return Game()->GetQuestView()->GetCurrentScene()->GetId().c_str();
}

// The window has grown in: its show effect is over (a game window's stays, done, at its end).
bool Stands(const lk::gui::CBaseWidget& widget)
{
    for (const lk::gui::EffectPtr& effect : widget.GetEffects())
    {
        const auto* timed = dynamic_cast<const game::CBaseGUIEffect*>(effect.get());
        if (timed && !timed->IsDone())
            return false;
    }
    return true;
}

bool KeyHidden()
{
    const qe::CSceneObject* key = Game()->GetCurrentLevel()->FindObjectByPath("scene_a/key");
    return key && (key->GetFlags() & qe::CSceneObject::kHidden) != 0;
}

// A press in the cheat area, then, once the cheat window stands, a click on the button of that block.
std::vector<Step> Cheat(const char* block, std::vector<std::string>* listed = nullptr)
{
    return {
        [](CScriptedGame& a) {
            if (Game()->IsBusy() || Game()->GetModalWindow())
                return false;
            a.Click(a.WindowPoint(*Game(), CheatAreaFraction(*Game(), 520.0f)));
            return true;
        },
        [block, listed](CScriptedGame& a) {
            game::CCheatWindow* cheats = Cheats();
            if (!cheats || cheats->IsDisabled())
                return false;
            for (const lk::gui::WidgetPtr& item : cheats->GetList()->GetItems())
            {
                auto& button = static_cast<lk::gui::CButtonWidget&>(*item);
                const std::u16string text = button.GetLabelText();
                if (listed)
                    listed->emplace_back(text.begin(), text.end());
                if (text == std::u16string(block, block + std::char_traits<char>::length(block)))
                    a.Click(a.WindowPoint(button));
            }
            return true;
        },
    };
}
} // namespace

TEST_F(CheatPlayTest, TheCheatWindowRunsTheScenesBlocksAndTheGameComesBackWithoutIt)
{
    std::vector<std::string> listedA;
    std::vector<std::string> listedB;
    uint32_t cheatArea = 0;
    uint32_t besideArea = 0;
    {
        lk::test::PrepareAsTheEntry();
        CCheatPlayApplication app;
        app.m_FrameLimit = 600;
        app.m_Script = lk::test::IntoPlay();
        const auto add = [&app](const std::vector<Step>& steps) {
            app.m_Script.insert(app.m_Script.end(), steps.begin(), steps.end());
        };
        add({[](CScriptedGame& a) {
                 // Above the area a press does what any press in the scene does.
                 if (!Stands(*Game()))
                     return false;
                 EXPECT_EQ(SceneId(), "scene_a");
                 EXPECT_FALSE(KeyHidden());
                 a.Click(a.WindowPoint(*Game(), CheatAreaFraction(*Game(), 300.0f)));
                 static_cast<CCheatPlayApplication&>(a).m_Take = true;
                 return true;
             },
             [&](CScriptedGame& a) {
                 EXPECT_EQ(Cheats(), nullptr);
                 auto& shots = static_cast<CCheatPlayApplication&>(a);
                 const float right = Game()->GetSize().x;
                 cheatArea = shots.At(right - 40.0f, 520.0f);
                 besideArea = shots.At(right - 40.0f, 300.0f);
                 return true;
             }});
        add(Cheat("open_door", &listedA));
        add({[](CScriptedGame&) { return KeyHidden() && !Cheats() && !Game()->IsBusy(); }});
        add(Cheat("go_b"));
        add({[](CScriptedGame&) { return SceneId() == "scene_b" && !Game()->IsBusy(); }});
        add(Cheat("go_a", &listedB));
        add({[](CScriptedGame& a) {
            if (SceneId() != "scene_a" || Game()->IsBusy() || Cheats())
                return false;
            a.Quit();
            return true;
        }});
        ASSERT_TRUE(app.Play());
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    EXPECT_EQ(listedA,
              (std::vector<std::string>{"open_door", "use_key", "take_key", "go_b", "open_niche", "go_workshop"}));
    EXPECT_EQ(listedB,
              (std::vector<std::string>{"enter_portal", "take_gems", "go_a", "open_chest", "open_cabinet", "go_hog"}));
    EXPECT_EQ(cheatArea, 0x963232u) << "the cheat area is drawn in (150, 50, 50)";
    EXPECT_NE(besideArea, 0x963232u);
    // Saved on quitting: the main scene is scene_a again.
    const std::vector<std::string> saves = SaveTexts();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].find("\"scene_a\""), std::string::npos);

    SetDebug(false);
    {
        lk::test::PrepareAsTheEntry();
        CCheatPlayApplication app;
        app.m_Script = lk::test::IntoPlay();
        app.m_Script.push_back([](CScriptedGame& a) {
            if (!Stands(*Game()))
                return false;
            EXPECT_EQ(SceneId(), "scene_a");
            EXPECT_TRUE(KeyHidden()) << "the door stays open";
            a.Click(a.WindowPoint(*Game(), CheatAreaFraction(*Game(), 520.0f)));
            static_cast<CCheatPlayApplication&>(a).m_Take = true;
            return true;
        });
        app.m_Script.push_back([&](CScriptedGame& a) {
            EXPECT_EQ(Cheats(), nullptr);
            cheatArea = static_cast<CCheatPlayApplication&>(a).At(Game()->GetSize().x - 40.0f, 520.0f);
            return true;
        });
        ASSERT_TRUE(app.Play());
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    EXPECT_NE(cheatArea, 0x963232u) << "without debug no cheat area is drawn";
}
