// 300 panels under running action effects (each moves, grows about a pivot and fades in over a second, without the
// screen shade, and the next starts when one ends) and 50 under running shakes (one after another), updated and
// drawn in every frame, beside the same 350 panels without effects. OpenGL on the offscreen driver (or the
// display), one run; prints the main thread's CPU microseconds per frame and the ratio.
// Goal: at most 1.3x.
#include <cstdio>
#include <vector>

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
constexpr int kActions = 300;
constexpr int kShakes = 50;
constexpr int kFrames = 300;
constexpr int32_t kStepMs = 16;

using lk::graphics::CRenderer;

class CFilled : public lk::gui::CWidget
{
public:
    void Draw(CRenderer& renderer) override
    {
        const lk::misc::FloatVector size = GetSize();
        const lk::misc::FloatVector quad[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
        renderer.FillQuad(quad, lk::misc::Color(90, 140, 200, 255));
        CWidget::Draw(renderer);
    }
};

game::GUIEffectPtr MakeAction()
{
    game::GUIEffectPtr effect(new game::CActionEffect({0.0f, 12.0f}, {0.0f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}, 0.5f,
                                                      1.0f, 0.0f, 1.0f, 1000.0f, 0.0f, 0.0f, false));
    effect->m_Easing = game::EaseQuadOut;
    return effect;
}

game::GUIEffectPtr MakeShake()
{
    const float amplitude[4] = {2.0f, 4.0f, 2.0f, 4.0f};
    const float variance[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    return new game::CShakeEffect(amplitude, variance, 20.0f, 20.0f, 200, 200, 300, 300);
}

lk::gui::WidgetPtr Board(std::vector<lk::gui::CWidget*>& panels)
{
    lk::gui::WidgetPtr root(new lk::gui::CWidget());
    root->SetSize(kWidth, kHeight);
    for (int i = 0; i < kActions + kShakes; ++i)
    {
        auto* panel = new CFilled();
        panel->SetPositionXY(static_cast<float>((i % 25) * 54), static_cast<float>((i / 25) * 54));
        panel->SetSize(48, 48);
        root->AddChild(lk::gui::WidgetPtr(panel));
        panels.push_back(panel);
    }
    return root;
}
} // namespace

int main()
{
    COffscreenRenderer screen("gui_effects", kWidth, kHeight);
    if (!screen.IsReady())
    {
        std::fprintf(stderr, "gui_effects: nothing could be drawn\n");
        return 1;
    }
    CRenderer& renderer = screen.Renderer();
    lk::core::CTimeLine* clock = qe::actions::GetActionsClock();

    std::vector<lk::gui::CWidget*> plainPanels;
    const lk::gui::WidgetPtr plain = Board(plainPanels);
    const double plainUs =
        lk::bench::WidgetUsPerFrame(renderer, *plain, kFrames, [&](int) { clock->Advance(kStepMs); });

    std::vector<lk::gui::CWidget*> panels;
    const lk::gui::WidgetPtr board = Board(panels);
    int started = 0;
    // A panel whose effect has ended (and been dropped) gets the next; staggered, so effects end in every frame.
    const auto refill = [&] {
        for (size_t i = 0; i < panels.size(); ++i)
        {
            if (!panels[i]->GetEffects().empty())
                continue;
            game::PlayWidgetEffect(*panels[i], i < static_cast<size_t>(kActions) ? MakeAction() : MakeShake());
            ++started;
        }
    };
    for (size_t i = 0; i < panels.size(); ++i)
    {
        clock->Advance(static_cast<int32_t>(i % 41));
        game::PlayWidgetEffect(*panels[i], i < static_cast<size_t>(kActions) ? MakeAction() : MakeShake());
    }
    const double effectsUs = lk::bench::WidgetUsPerFrame(renderer, *board, kFrames, [&](int) {
        clock->Advance(kStepMs);
        refill();
    });
    if (plainUs < 0.0 || effectsUs < 0.0)
    {
        std::fprintf(stderr, "gui_effects: a frame could not be drawn\n");
        return 1;
    }
    std::printf("gui_effects: us per frame (update and draw) of %d panels: without effects %.1f; %d under action "
                "effects and %d under shakes %.1f (%d effects started), %.2fx (goal at most 1.3x)\n",
                kActions + kShakes, plainUs, kActions, kShakes, effectsUs, started, effectsUs / plainUs);
    return 0;
}
