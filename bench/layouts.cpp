// 200 game layouts showing and hiding with the window appear effect, every one in a transition in every frame (a
// show grows it in over a darkening screen, a hide shrinks it away again; each starts when the one before ended),
// beside the same 200 widgets drawn without effects; the layouts run a second time without the effect's screen
// shade (a full-screen layer per panel, which is fill work of the device, not of the layouts), and a third time as
// game windows (the base of the game's menus and dialogs), also without the shade. OpenGL on the offscreen driver
// (or the display), one run; prints the main thread's CPU microseconds per frame and the ratios.
// Goal: at most 1.5x, for the layouts and for the game windows.
#include <cstdio>
#include <vector>

#include "game/widgets/base_game_window.h"
#include "game/widgets/easing.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/layout.h"
#include "offscreen_renderer.h"
#include "qe/actions/action.h"
#include "widget_frames.h"

namespace
{
constexpr int32_t kWidth = 1366;
constexpr int32_t kHeight = 768;
constexpr int kLayouts = 200;
constexpr int kFrames = 300;
constexpr int32_t kStepMs = 16;

using lk::graphics::CRenderer;

// A panel filled with one colour, as a plain widget or as a layout.
template <class Base> class CFilled : public Base
{
public:
    void Draw(CRenderer& renderer) override
    {
        const lk::misc::FloatVector size = this->GetSize();
        const lk::misc::FloatVector quad[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
        renderer.FillQuad(quad, lk::misc::Color(90, 140, 200, 255));
        Base::Draw(renderer);
    }
};

template <class Layout> class CPanel : public CFilled<Layout>
{
public:
    // Shows and hides in turn, each transition starting when the one before ended.
    void Next()
    {
        game::GUIEffectPtr effect(new game::CWindowAppearEffect());
        if (!m_Shade)
            effect->m_ShadeEnd = 0.0f;
        effect->m_Easing = m_Showing ? game::EaseQuintIn : game::EaseQuintOut;
        if (m_Showing)
        {
            effect->Reverse();
            effect->m_FinishCallback = [this] { m_Due = true; };
            this->Hide(effect);
        }
        else
        {
            effect->m_FinishCallback = [this] { m_Due = true; };
            this->Show(effect);
        }
        m_Showing = !m_Showing;
        m_Due = false;
    }
    bool m_Due = true;
    // The appear effect's black layer over the whole screen behind each panel.
    bool m_Shade = true;

private:
    bool m_Showing = false;
};

template <class Widget> lk::gui::WidgetPtr Board(std::vector<Widget*>* panels)
{
    lk::gui::WidgetPtr root(new lk::gui::CWidget());
    root->SetSize(kWidth, kHeight);
    for (int i = 0; i < kLayouts; ++i)
    {
        auto* panel = new Widget();
        panel->SetPositionXY(static_cast<float>((i % 20) * 68), static_cast<float>((i / 20) * 76));
        panel->SetSize(60, 68);
        root->AddChild(lk::gui::WidgetPtr(panel));
        if (panels)
            panels->push_back(panel);
    }
    return root;
}
} // namespace

int main()
{
    COffscreenRenderer screen("layouts", kWidth, kHeight);
    if (!screen.IsReady())
    {
        std::fprintf(stderr, "layouts: nothing could be drawn\n");
        return 1;
    }
    CRenderer& renderer = screen.Renderer();
    lk::core::CTimeLine* clock = qe::actions::GetActionsClock();

    const lk::gui::WidgetPtr plain = Board<CFilled<lk::gui::CWidget>>(nullptr);
    const double plainUs = lk::bench::WidgetUsPerFrame(renderer, *plain, kFrames, [](int) {});

    // The layouts run twice: with the appear effect as it is, and without its screen shade (each panel's own
    // full-screen layer, which costs fill rather than work of the layouts); then the game windows, without the shade
    // too.
    const auto run = [&]<class Panel>(bool shade, int& transitions) {
        std::vector<Panel*> panels;
        const lk::gui::WidgetPtr layouts = Board<Panel>(&panels);
        // Staggered, so that transitions start and end in every frame.
        for (size_t i = 0; i < panels.size(); ++i)
        {
            panels[i]->m_Shade = shade;
            clock->Advance(static_cast<int32_t>(i % 37));
            panels[i]->Next();
        }
        return lk::bench::WidgetUsPerFrame(renderer, *layouts, kFrames, [&](int) {
            clock->Advance(kStepMs);
            for (Panel* panel : panels)
            {
                if (panel->m_Due)
                {
                    panel->Next();
                    ++transitions;
                }
            }
        });
    };
    int transitions[3] = {0, 0, 0};
    const double layoutUs[3] = {run.operator()<CPanel<game::CLayoutWidget>>(true, transitions[0]),
                                run.operator()<CPanel<game::CLayoutWidget>>(false, transitions[1]),
                                run.operator()<CPanel<game::CBaseGameWindow>>(false, transitions[2])};
    if (plainUs < 0.0 || layoutUs[0] < 0.0 || layoutUs[1] < 0.0 || layoutUs[2] < 0.0)
    {
        std::fprintf(stderr, "layouts: a frame could not be drawn\n");
        return 1;
    }
    std::printf("layouts: us per frame (update and draw) of %d panels: plain widgets %.1f; layouts showing and hiding "
                "with the appear effect %.1f (%d transitions started), %.2fx (goal at most 1.5x); the same without "
                "the effect's screen shade %.1f (%d transitions), %.2fx; game windows without the shade %.1f "
                "(%d transitions), %.2fx (goal at most 1.5x)\n",
                kLayouts, plainUs, layoutUs[0], transitions[0], layoutUs[0] / plainUs, layoutUs[1], transitions[1],
                layoutUs[1] / plainUs, layoutUs[2], transitions[2], layoutUs[2] / plainUs);
    return 0;
}
