#include "showcase/showcase_drag_page.h"

#include "core/diag/log.h"
#include "game/base/events.h"
#include "game/widgets/scale_widget.h"
#include "game/widgets/zoom_in_clip_widget.h"
#include "gui/gui_factory.h"
#include "gui/widgets/drag_box_widget.h"
#include "gui/widgets/image_widget.h"
#include "showcase/showcase_application.h"

namespace
{
constexpr int kGems = 24;
constexpr float kGemSize = 135.0f;
constexpr float kGemSpacing = 34.0f;
// The scale of the zoomed map.
constexpr float kZoomScale = 2.0f;

class CDragViewPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Drag and view"; }
    void Init(CShowcaseApplication& app) override;
    // The mouse drags the strip and the map through the game's drag gesture.
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void Draw(lk::graphics::CRenderer& /*renderer*/) override {}
    void Shutdown() override
    {
        m_Listener.reset();
        m_Window.reset();
    }

private:
    // Each press of the zoom widget's button doubles the map's scale or takes it back, about the map's middle.
    void ToggleZoom();

    lk::gui::WindowPtr m_Window;
    boost::intrusive_ptr<game::CScaleWidget> m_Scale;
    std::unique_ptr<game::Listener> m_Listener;
};

void CDragViewPage::Init(CShowcaseApplication& /*app*/)
{
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    lk::gui::WindowPtr window(new lk::gui::CWindow());
    if (!factory || !factory->ApplyTemplate("drag_window", window))
    {
        LK_LOG("game", 3, "the drag and view window's template is missing");
        return;
    }
    window->UpdateLayout();
    // The strip's items are made here: gems of the four colours, one after another.
    if (auto strip = window->FindChildAs<lk::gui::CDragBoxWidget>("gem_strip", true))
    {
        static const char* const kNames[] = {"gem_red", "gem_green", "gem_blue", "gem_gold"};
        for (int i = 0; i < kGems; ++i)
        {
            lk::gui::WidgetPtr gem(new lk::gui::CImageWidget(lk::String<char, 88>(kNames[i % 4])));
            gem->SetSize(kGemSize, kGemSize);
            strip->AddItem(gem, kGemSpacing);
        }
    }
    m_Window = window;
    m_Scale = window->FindChildAs<game::CScaleWidget>("map_scale", true);
    const auto zoom = window->FindChildAs<game::CZoomInClipWidget>("map_zoom", true);
    if (!m_Scale || !zoom)
        return;
    // The zoomed map stays inside its panel.
    m_Scale->AddFlags(lk::gui::CBaseWidget::kClip);
    m_Listener = std::make_unique<game::Listener>();
    // The zoom widget keeps its button's press to itself: the global widget event tells the page.
    m_Listener->On(game::WidgetEvents::Pressed().Get("button"), [this, zoom](const game::WidgetRef& sender) {
        if (sender && sender->GetParent() == zoom.get())
            ToggleZoom();
    });
}

void CDragViewPage::ToggleZoom()
{
    const bool zoomIn = m_Scale->GetScale().x < kZoomScale;
    const float scale = zoomIn ? kZoomScale : 1.0f;
    m_Scale->SetScale(scale, scale);
    const lk::misc::FloatVector base = m_Scale->GetBaseSize();
    // The middle of the map stays in the middle.
    m_Scale->SetOffset(base.x / 2.0f / scale - base.x / 2.0f, base.y / 2.0f / scale - base.y / 2.0f);
}
} // namespace

std::unique_ptr<CShowcasePage> MakeDragViewPage()
{
    return std::make_unique<CDragViewPage>();
}
