#include "sample/sample_widget_effects.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "gui/base_widget.h"
#include "gui/gui_factory.h"
#include "gui/mask_effect.h"
#include "gui/widget_types.h"
#include "gui/window.h"
#include "sample/sample_application.h"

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

class CWidgetEffectsPage : public CSamplePage
{
public:
    std::u16string GetTitle() const override { return u"Render effects on widgets"; }
    void Init(CSampleApplication& app) override
    {
        m_Font = app.GetFont();
        lk::gui::GetWidgetCreators()["sample_effect_tile"] = [] { return lk::gui::WidgetPtr(new CEffectTile()); };
        lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
        lk::gui::WindowPtr window(new lk::gui::CWindow());
        if (!factory || !factory->ApplyTemplate("widget_effects_window", window))
        {
            LK_LOG("game", 3, "the widget effects window's template is missing");
            return;
        }
        window->UpdateLayout();
        if (const lk::gui::WidgetPtr masked = window->FindChild("tile_masked", true))
            masked->AddEffect(new lk::gui::CMaskEffect(std::string("effect_mask")));
        m_Window = window;
        static const struct
        {
            const char* id;
            const char16_t* caption;
        } kCaptions[] = {{"tile_plain", u"no effect"},
                         {"tile_tint", u"on-start: tint"},
                         {"tile_faded", u"on-stop: faded whole"},
                         {"tile_frozen", u"snapshot: kept"},
                         {"tile_masked", u"mask effect"}};
        for (const auto& c : kCaptions)
            if (lk::gui::WidgetPtr tile = window->FindChild(lk::String<char, 88>(c.id), true))
                m_Captions.push_back({std::move(tile), c.caption});
    }
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void OnShow() override
    {
        // A snapshot keeps the frame it first drew: showing the page takes a new one.
        if (!m_Window)
            return;
        for (const lk::gui::WidgetPtr& tile : m_Window->GetChildren())
            if (lk::graphics::CRenderPipelineControl* effect = tile->GetRenderEffect())
                effect->ResetCapture();
    }
    // The captions under the tiles; the tiles are the window's.
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        if (!m_Window)
            return;
        // Below the window, which is drawn over the page.
        const float below = m_Window->GetAbsolutePosition(true).y + m_Window->GetSize().y + 17.0f;
        for (const Caption& caption : m_Captions)
        {
            const float x = caption.tile->GetAbsolutePosition(true).x;
            DrawSampleLine(renderer, m_Font, caption.text,
                           {static_cast<int32_t>(x) - 28, static_cast<int32_t>(below),
                            static_cast<int32_t>(caption.tile->GetSize().x) + 56, 42});
        }
    }
    void Shutdown() override
    {
        // The render effects' targets belong to the graphics factory, which the shutdown destroys.
        m_Captions.clear();
        m_Window.reset();
        m_Font = nullptr;
    }

private:
    struct Caption
    {
        lk::gui::WidgetPtr tile;
        const char16_t* text;
    };
    lk::gui::WindowPtr m_Window;
    // The window's tiles with their captions, found once.
    std::vector<Caption> m_Captions;
    lk::fonts::CFont* m_Font = nullptr;
};
} // namespace

std::unique_ptr<CSamplePage> MakeWidgetEffectsPage()
{
    return std::make_unique<CWidgetEffectsPage>();
}
