// Every window of the game at every display mode, on the offscreen driver: the intro, the main menu, the game window
// with its HUD, the in-game menu, a message box and the credits, each looked at once it stands at the mode's render
// size. Their widgets lie inside the screen, no two texts overlap, the scene keeps its aspect and covers the screen,
// and scene_a's start area (its work area: the exit to scene_b and the right tower) is on screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/system/engine_constants.h"
#include "game/app/game_window.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/intro_window.h"
#include "game/frontend/main_menu_window.h"
#include "game/hud/hud.h"
#include "game/scene/quest_view.h"
#include "game/widgets/list_box_widget.h"
#include "game/widgets/slide_widget.h"
#include "graphics/renderer.h"
#include "gui/widgets/label_widget.h"
#include "main/game_play.h"
#include "qe/scene.h"

namespace
{
using lk::test::CScriptedGame;
using lk::test::MainAs;
using lk::test::Standing;
using Step = CScriptedGame::Step;

struct Rect
{
    float x0, y0, x1, y1;
};

Rect RectOf(const lk::gui::CBaseWidget& widget)
{
    const lk::misc::FloatVector at = widget.GetAbsolutePosition(true);
    const lk::misc::FloatVector size = widget.GetSize();
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

std::string Describe(const lk::gui::CBaseWidget& widget)
{
    const Rect r = RectOf(widget);
    return "'" + std::string(widget.GetId().c_str()) + "' at (" + std::to_string(r.x0) + ", " + std::to_string(r.y0) +
           ") to (" + std::to_string(r.x1) + ", " + std::to_string(r.y1) + ")";
}

// The shown widgets below the window (and the window itself when it is not the screen's root), and the labels
// among them that show a text.
void Collect(const lk::gui::CBaseWidget& widget, std::vector<const lk::gui::CBaseWidget*>& widgets,
             std::vector<const lk::gui::CLabelWidget*>& texts)
{
    for (const lk::gui::WidgetPtr& child : widget.GetChildren())
    {
        if (!child || child->IsHidden())
            continue;
        // A window's background covers the window, which may be cut at the screen's edges.
        if (child->GetId() != lk::core::kWindowBackgroundId)
            widgets.push_back(child.get());
        // A list box's items scroll inside its cropped view: the list box itself is what must fit.
        if (dynamic_cast<const game::CListBoxWidget*>(child.get()))
            continue;
        // The splash covers the window, and its pictures take the full height, their sides cut off on a narrow
        // screen: the template beneath is what must fit.
        if (dynamic_cast<const game::CBranch*>(child.get()))
        {
            widgets.pop_back();
            continue;
        }
        if (const auto* label = dynamic_cast<const lk::gui::CLabelWidget*>(child.get());
            label && !label->GetText().empty())
            texts.push_back(label);
        Collect(*child, widgets, texts);
    }
}

// The window's layout on a screen of the render size: every widget inside it, no two texts on each other.
void ExpectLaidOut(const lk::gui::CBaseWidget& window, bool withWindow, lk::misc::IntVector screen, const char* what)
{
    SCOPED_TRACE(what);
    std::vector<const lk::gui::CBaseWidget*> widgets;
    std::vector<const lk::gui::CLabelWidget*> texts;
    if (withWindow)
        widgets.push_back(&window);
    Collect(window, widgets, texts);
    // Half a unit of rounding at an edge.
    constexpr float kSlack = 0.5f;
    for (const lk::gui::CBaseWidget* widget : widgets)
    {
        const Rect r = RectOf(*widget);
        EXPECT_TRUE(r.x0 >= -kSlack && r.y0 >= -kSlack && r.x1 <= static_cast<float>(screen.x) + kSlack &&
                    r.y1 <= static_cast<float>(screen.y) + kSlack)
            << Describe(*widget) << " leaves the screen of " << screen.x << " x " << screen.y;
    }
    for (size_t i = 0; i < texts.size(); ++i)
    {
        for (size_t j = i + 1; j < texts.size(); ++j)
        {
            const Rect a = RectOf(*texts[i]);
            const Rect b = RectOf(*texts[j]);
            const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
            EXPECT_TRUE(apart) << Describe(*texts[i]) << " and " << Describe(*texts[j]) << " overlap";
        }
    }
}

// The slide panels below the widget that are away: a hidden panel waits off screen by design, so each is looked
// at where it comes to stand.
void CollectHiddenSlides(lk::gui::CBaseWidget& widget, std::vector<game::CSlideWidget*>& slides)
{
    for (const lk::gui::WidgetPtr& child : widget.GetChildren())
    {
        if (!child || child->IsHidden())
            continue;
        if (auto* slide = dynamic_cast<game::CSlideWidget*>(child.get());
            slide && slide->GetState() != game::CSlideWidget::kShown)
            slides.push_back(slide);
        CollectHiddenSlides(*child, slides);
    }
}

// The game at one display mode of the list.
class CModeGame : public CScriptedGame
{
public:
    explicit CModeGame(size_t mode) : m_Mode(mode) {}
    [[nodiscard]] bool Init() override
    {
        if (!CScriptedGame::Init())
            return false;
        game::CDisplayModes& modes = GetDisplayModes();
        static_cast<void>(modes.SelectOrAdd(modes.GetModes().at(m_Mode)));
        return true;
    }
    lk::misc::IntVector Screen() const { return m_Renderer->GetSourceSize(); }

private:
    size_t m_Mode;
};

game::CBaseGameWindow* StandingModal(const lk::gui::CBaseWindow& window)
{
    auto* modal = dynamic_cast<game::CBaseGameWindow*>(window.GetModalWindow().get());
    return Standing(modal) && !modal->IsClosing() ? modal : nullptr;
}

// A step that waits for the game window's modal window of type T to stand, looks at it and closes it.
template <class T> Step LookAtModal(const lk::misc::IntVector& screen, const char* what)
{
    return [&screen, what](CScriptedGame& a) {
        game::CBaseGameWindow* modal = StandingModal(*MainAs<game::CGameWindow>(a));
        if (!dynamic_cast<T*>(modal))
            return false;
        ExpectLaidOut(*modal, true, screen, what);
        static_cast<void>(modal->Close());
        return true;
    };
}

// A step that shows the window the maker makes over the game window once no other is shown there.
Step ShowWhenFree(std::function<lk::gui::CBaseWindow*()> make)
{
    return [make = std::move(make)](CScriptedGame& a) {
        auto* game = MainAs<game::CGameWindow>(a);
        if (game->GetModalWindow())
            return false;
        game->ShowModal(lk::gui::WindowPtr(make()));
        return true;
    };
}

class DisplayModesPlayTest : public lk::test::GameProgramTest, public testing::WithParamInterface<size_t>
{
};
} // namespace

TEST_P(DisplayModesPlayTest, EveryWindowLiesInsideTheScreen)
{
    lk::test::PrepareAsTheEntry();
    CModeGame app(GetParam());
    lk::misc::IntVector screen;
    app.m_Script = {
        [&](CScriptedGame& a) {
            auto* intro = MainAs<game::CIntroWindow>(a);
            if (!intro)
                return false;
            screen = app.Screen();
            const game::CDisplayModes& modes = app.GetDisplayModes();
            EXPECT_EQ(modes.GetCurrentIndex(), static_cast<int32_t>(GetParam()));
            EXPECT_EQ(screen.x, modes.GetRenderSize().x);
            EXPECT_EQ(screen.y, modes.GetRenderSize().y);
            // Kept aspect: the picture is scaled alike on both axes.
            const lk::graphics::ViewportRect view = app.m_Renderer->GetAspectViewport();
            EXPECT_NEAR(view.width / view.height, static_cast<float>(screen.x) / static_cast<float>(screen.y), 0.01f);
            ExpectLaidOut(*intro, false, screen, "intro");
            return true;
        },
        lk::test::SkipSplash(),
        [&](CScriptedGame& a) {
            auto* menu = MainAs<game::CMainMenuWindow>(a);
            if (!Standing(menu))
                return false;
            ExpectLaidOut(*menu, true, screen, "main menu");
            lk::test::StartedGame();
            a.Click(a.WindowPoint(*menu->FindChildAs<lk::gui::CWidget>(lk::String<char, 88>("play_button"), true)));
            return true;
        },
        [&, looked = false](CScriptedGame&) mutable {
            auto* game = game::CGameWindow::GetInstance();
            auto* cutScene = game ? dynamic_cast<game::CCutScene*>(game->GetModalWindow().get()) : nullptr;
            if (!cutScene)
                return false;
            // The scene opened on its start area; the cut-scene's show resets the camera once it stands.
            if (!looked)
            {
                looked = true;
                const qe::CScene& scene = *game->GetQuestView()->GetCurrentScene();
                const int32_t* area = scene.GetWorkArea();
                const lk::misc::FloatVector from =
                    game->GetQuestView()->SceneToScreenF({static_cast<float>(area[0]), static_cast<float>(area[1])});
                const lk::misc::FloatVector to = game->GetQuestView()->SceneToScreenF(
                    {static_cast<float>(area[0] + area[2]), static_cast<float>(area[1] + area[3])});
                EXPECT_GE(from.x, -0.5f);
                EXPECT_GE(from.y, -0.5f);
                EXPECT_LE(to.x, static_cast<float>(screen.x) + 0.5f);
                EXPECT_LE(to.y, static_cast<float>(screen.y) + 0.5f);
            }
            if (!Standing(cutScene))
                return false;
            ExpectLaidOut(*cutScene, true, screen, "cut-scene");
            return true;
        },
        lk::test::SkipCutScene(),
        [&](CScriptedGame& a) {
            auto* game = MainAs<game::CGameWindow>(a);
            if (!Standing(game) || !game->GetQuestView() || !game->GetQuestView()->GetCurrentScene() || game->IsBusy())
                return false;
            std::vector<game::CSlideWidget*> slides;
            CollectHiddenSlides(*game, slides);
            for (game::CSlideWidget* slide : slides)
                slide->SlideIn(true);
            ExpectLaidOut(*game, true, screen, "game window");
            for (game::CSlideWidget* slide : slides)
                slide->SlideOut(true);
            EXPECT_TRUE(game->GetHud() && !game->GetHud()->IsHidden());
            // The scene covers the screen at one scale, cut rather than stretched.
            game::CQuestView& view = *game->GetQuestView();
            const Rect whole = RectOf(view);
            EXPECT_EQ(whole.x0, 0.0f);
            EXPECT_EQ(whole.y0, 0.0f);
            EXPECT_EQ(whole.x1, static_cast<float>(screen.x));
            EXPECT_EQ(whole.y1, static_cast<float>(screen.y));
            qe::CSceneView& main = game->GetQuestView()->GetMainSceneView();
            EXPECT_FLOAT_EQ(main.GetCamera().m_Scale.m_X, main.GetCamera().m_Scale.m_Y);
            const qe::CScene& scene = *view.GetCurrentScene();
            EXPECT_EQ(scene.GetId(), qe::LevelText("scene_a"));
            const lk::misc::FloatVector origin = view.SceneToScreenF({0.0f, 0.0f});
            const lk::misc::FloatVector far =
                view.SceneToScreenF({static_cast<float>(scene.GetSize().x), static_cast<float>(scene.GetSize().y)});
            EXPECT_LE(origin.x, 0.5f);
            EXPECT_LE(origin.y, 0.5f);
            EXPECT_GE(far.x, static_cast<float>(screen.x) - 0.5f);
            EXPECT_GE(far.y, static_cast<float>(screen.y) - 0.5f);
            // The cut-scene's show reset the camera: the scene's middle is the screen's.
            EXPECT_NEAR((origin.x + far.x) / 2.0f, static_cast<float>(screen.x) / 2.0f, 0.5f);
            EXPECT_NEAR((origin.y + far.y) / 2.0f, static_cast<float>(screen.y) / 2.0f, 0.5f);
            a.Key(SDLK_ESCAPE);
            return true;
        },
        LookAtModal<game::CIngameMenu>(screen, "in-game menu"),
        ShowWhenFree([] {
            game::CGenericDialog* dialog = game::CreateTitledGenericDialog(game::CGenericDialog::kYesNo);
            dialog->SetTitleText(u"A question").SetMessageText(u"Two lines of a message\nthat the box wraps.");
            return dialog;
        }),
        LookAtModal<game::CGenericDialog>(screen, "message box"),
        ShowWhenFree([] { return game::MakeCreditsWindow(); }),
        LookAtModal<game::CBaseGameWindow>(screen, "credits"),
    };
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size()) << "stopped at step " << app.m_Next;
}

namespace
{
std::string ModeName(const testing::TestParamInfo<size_t>& mode)
{
    static const char* const kNames[] = {"1366x768", "1280x800", "1024x768", "800x480",
                                         "960x640",  "1136x640", "1920x1080"};
    return std::string("Mode") + kNames[mode.param];
}
} // namespace

INSTANTIATE_TEST_SUITE_P(EveryMode, DisplayModesPlayTest, testing::Range<size_t>(0, 7), ModeName);
