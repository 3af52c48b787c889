#include "showcase/showcase_widget_effects_page.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "anim/clip_object.h"
#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "gui/base_widget.h"
#include "gui/gui_factory.h"
#include "gui/mask_effect.h"
#include "gui/widget_types.h"
#include "gui/widgets/clip_widget.h"
#include "gui/widgets/image_box_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/progress_bar_widget.h"
#include "gui/window.h"
#include "showcase/showcase_application.h"

namespace
{
// A pale tile with a dark bar turning across it: the bar shows whether the tile is drawn live, and under a fade
// whether the tile is faded quad by quad (the tile would show through the bar) or as one captured picture.
// Its widget colour stays white: a capture is drawn back in the colour it was drawn in, so a tint would count
// twice.
class CEffectTile : public lk::gui::CWidget
{
public:
    lk::gui::WidgetPtr Clone() const override { return new CEffectTile(*this); }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        const lk::misc::FloatVector size = GetSize();
        const lk::misc::FloatVector tile[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
        renderer.FillQuad(tile, lk::misc::Color(235, 225, 200, 255));
        const float angle = static_cast<float>(lk::core::GetTimeSystem()->GetTime() % 6283) / 1000.0f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        lk::misc::Matrix3x3 turn;
        turn.Set(c, s, 0.0f, -s, c, 0.0f, size.x / 2.0f, size.y / 2.0f, 1.0f);
        renderer.PushTransform();
        renderer.MultiplyTransform(turn);
        const float half = size.x * 0.45f;
        const lk::misc::FloatVector bar[4] = {{-half, -25.0f}, {half, -25.0f}, {half, 25.0f}, {-half, 25.0f}};
        renderer.FillQuad(bar, lk::misc::Color(40, 50, 70, 255));
        renderer.PopTransform();
        CWidget::Draw(renderer);
    }
};

// The spotlight wanders over a wall with a clip before it: the render control (and its mask) moves while what
// it holds moves back by as much, so that only the light moves.
struct Spotlight
{
    lk::gui::WidgetPtr control;
    boost::intrusive_ptr<lk::gui::CClipWidget> clip;
    lk::misc::FloatVector home;
    // Where the wall and the clip stand in the control while the light is at home: centred in it.
    std::vector<std::pair<lk::gui::WidgetPtr, lk::misc::FloatVector>> held;

    void Move(int32_t timeMs) const
    {
        const float t = static_cast<float>(timeMs % 62832) / 1000.0f;
        const float dx = 60.0f * std::sin(t * 1.1f);
        const float dy = 24.0f * std::sin(t * 1.7f);
        control->SetPositionXY(home.x + dx, home.y + dy);
        for (const auto& [widget, at] : held)
            widget->SetPositionXY(at.x - dx, at.y - dy);
    }
};

class CWidgetEffectsPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Render effects on widgets"; }
    void Init(CShowcaseApplication& /*app*/) override
    {
        lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
        lk::gui::WindowPtr window(new CPageWindow(this));
        if (!factory || !factory->ApplyTemplate("widget_effects_window", window))
        {
            LK_LOG("game", 3, "the widget effects window's template is missing");
            return;
        }
        window->UpdateLayout();
        if (const lk::gui::WidgetPtr masked = window->FindChild("tile_masked", true))
            masked->AddEffect(new lk::gui::CMaskEffect(std::string("effect_mask")));
        FramePortrait(*window, "portrait_small", "portrait_a", 1.0f);
        // Larger than the frame's inner rectangle: the box cuts it at its insets.
        FramePortrait(*window, "portrait_large", "portrait_b", 1.5f);
        m_Spotlight.control = window->FindChild("spotlight", true);
        m_Spotlight.clip = window->FindChildAs<lk::gui::CClipWidget>("spotlight_clip", true);
        if (m_Spotlight.control && m_Spotlight.clip)
        {
            // Only what the light falls on inside the control's own rectangle shows.
            m_Spotlight.control->AddFlags(lk::gui::CBaseWidget::kClip);
            m_Spotlight.home = m_Spotlight.control->GetPosition();
            const lk::misc::FloatVector room = m_Spotlight.control->GetSize();
            for (const lk::gui::WidgetPtr& held : m_Spotlight.control->GetChildren())
            {
                const lk::misc::FloatVector size = held->GetSize();
                m_Spotlight.held.emplace_back(
                    held, lk::misc::FloatVector{(room.x - size.x) / 2.0f, (room.y - size.y) / 2.0f});
            }
            m_Spotlight.Move(0);
        }
        m_Progress = window->FindChildAs<lk::gui::CProgressBarWidget>("clip_progress", true);
        m_Window = window;
    }
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void OnShow() override
    {
        // A snapshot keeps the frame it first drew: showing the page takes a new one.
        if (!m_Window)
            return;
        std::vector<lk::gui::WidgetPtr> pending(m_Window->GetChildren());
        while (!pending.empty())
        {
            const lk::gui::WidgetPtr widget = pending.back();
            pending.pop_back();
            if (lk::graphics::CRenderPipelineControl* effect = widget->GetRenderEffect())
                effect->ResetCapture();
            pending.insert(pending.end(), widget->GetChildren().begin(), widget->GetChildren().end());
        }
    }
    // Everything is in the window.
    void Draw(lk::graphics::CRenderer& /*renderer*/) override {}
    void Shutdown() override
    {
        // The render effects' targets belong to the graphics factory, which the shutdown destroys.
        m_Spotlight = Spotlight();
        m_Progress.reset();
        m_Window.reset();
    }

private:
    // Moves the spotlight and fills the bar with the clip's time, after the window's widgets updated.
    class CPageWindow : public lk::gui::CWindow
    {
    public:
        explicit CPageWindow(CWidgetEffectsPage* page) : m_Page(page) {}
        void OnUpdate() override
        {
            lk::gui::CWindow::OnUpdate();
            m_Page->OnFrame();
        }

    private:
        CWidgetEffectsPage* m_Page;
    };

    void OnFrame()
    {
        if (m_Spotlight.control && m_Spotlight.clip)
            m_Spotlight.Move(static_cast<int32_t>(lk::core::GetTimeSystem()->GetTime()));
        if (!m_Progress || !m_Spotlight.clip)
            return;
        // The orbiting part of the clip turns once per round of the clip.
        const lk::misc::anim::CClipObject* orbit = m_Spotlight.clip->GetClip().FindObject("orbit");
        const int32_t round = orbit ? orbit->GetDuration() : 0;
        if (round > 0)
            m_Progress->SetProgress(static_cast<float>(orbit->GetLocalTime()) / static_cast<float>(round));
    }

    // The picture as the box's content, its natural size scaled.
    static void FramePortrait(const lk::gui::CBaseWidget& window, const char* boxId, const char* picture, float scale)
    {
        const auto box = window.FindChildAs<lk::gui::CImageBoxWidget>(lk::String<char, 88>(boxId), true);
        if (!box)
            return;
        boost::intrusive_ptr<lk::gui::CImageWidget> portrait(new lk::gui::CImageWidget(lk::String<char, 88>(picture)));
        const lk::misc::FloatVector size = portrait->GetSize();
        portrait->SetSize(size.x * scale, size.y * scale);
        box->SetContent(portrait);
    }

    lk::gui::WindowPtr m_Window;
    Spotlight m_Spotlight;
    boost::intrusive_ptr<lk::gui::CProgressBarWidget> m_Progress;
};
} // namespace

void RegisterEffectTile()
{
    lk::gui::GetWidgetCreators()["sample_effect_tile"] = [] { return lk::gui::WidgetPtr(new CEffectTile()); };
}

std::unique_ptr<CShowcasePage> MakeWidgetEffectsPage()
{
    return std::make_unique<CWidgetEffectsPage>();
}
