#include "showcase/showcase_drag_page.h"

#include "core/diag/log.h"
#include "gui/gui_factory.h"
#include "gui/widgets/drag_box_widget.h"
#include "gui/widgets/image_widget.h"
#include "showcase/showcase_application.h"

namespace
{
constexpr int kGems = 24;
constexpr float kGemSize = 135.0f;
constexpr float kGemSpacing = 34.0f;

class CDragViewPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Drag and view"; }
    void Init(CShowcaseApplication& app) override;
    // The mouse drags the strip and the map through the game's drag gesture.
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void Draw(lk::graphics::CRenderer& /*renderer*/) override {}
    void Shutdown() override { m_Window.reset(); }

private:
    lk::gui::WindowPtr m_Window;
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
}
} // namespace

std::unique_ptr<CShowcasePage> MakeDragViewPage()
{
    return std::make_unique<CDragViewPage>();
}
