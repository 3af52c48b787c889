#include "sample/sample_drag_page.h"

#include "core/diag/log.h"
#include "gui/gestures.h"
#include "gui/gui_factory.h"
#include "gui/widget_manager.h"
#include "gui/widgets/drag_box_widget.h"
#include "gui/widgets/image_widget.h"
#include "sample/sample_application.h"

namespace
{
constexpr int kGems = 24;
constexpr float kGemSize = 96.0f;
constexpr float kGemSpacing = 24.0f;
// Pixels the pointer travels before a press becomes a drag; the strip has a threshold of its own.
constexpr int32_t kDragThreshold = 4;

class CDragViewPage : public CSamplePage
{
public:
    std::u16string GetTitle() const override { return u"Drag and view"; }
    void Init(CSampleApplication& app) override;
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    // The drag gesture is recognised while the page shows: the mouse drags the strip and the map.
    void OnShow() override;
    void OnHide() override;
    void Draw(lk::graphics::CRenderer& /*renderer*/) override {}
    void Shutdown() override { m_Window.reset(); }

private:
    CSampleApplication* m_App = nullptr;
    lk::gui::WindowPtr m_Window;
    std::shared_ptr<lk::gui::gestures::CDragGestureRecognizer> m_Drag;
};

void CDragViewPage::Init(CSampleApplication& app)
{
    m_App = &app;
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
}
void CDragViewPage::OnShow()
{
    if (!m_Drag)
        m_Drag = std::make_shared<lk::gui::gestures::CDragGestureRecognizer>(kDragThreshold);
    if (m_App->m_WidgetManager)
        m_App->m_WidgetManager->GetGestureRecognizers().Add(m_Drag);
}

void CDragViewPage::OnHide()
{
    if (m_App->m_WidgetManager && m_Drag)
        m_App->m_WidgetManager->GetGestureRecognizers().Remove(m_Drag);
}
} // namespace

std::unique_ptr<CSamplePage> MakeDragViewPage()
{
    return std::make_unique<CDragViewPage>();
}
