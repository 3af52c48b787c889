#include "sample/sample_text_input.h"

#include "core/diag/log.h"
#include "graphics/renderer.h"
#include "gui/gui_factory.h"
#include "gui/widgets/edit_widget.h"
#include "sample/sample_application.h"

namespace
{
// Above the window, as wide as it: a longer line breaks into a second one here.
constexpr lk::graphics::TextRect kInstructionBox{398, 141, 1125, 65};

class CTextInputPage : public CSamplePage
{
public:
    std::u16string GetTitle() const override { return u"Text input"; }
    void Init(CSampleApplication& app) override
    {
        m_Font = app.GetFont();
        lk::gui::CEditWidget::EnableClipboard(true);
        lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
        lk::gui::WindowPtr window(new lk::gui::CWindow());
        if (!factory || !factory->ApplyTemplate("text_input_window", window))
        {
            LK_LOG("game", 3, "the text input window's template is missing");
            return;
        }
        window->UpdateLayout();
        m_Window = window;
    }
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        DrawSampleLine(
            renderer, m_Font,
            u"Click a box and type. Shift with the arrows, Home and End selects; the mouse drags a selection.",
            kInstructionBox, true);
    }
    void Shutdown() override { m_Window.reset(); }

private:
    lk::fonts::CFont* m_Font = nullptr;
    lk::gui::WindowPtr m_Window;
};
} // namespace

std::unique_ptr<CSamplePage> MakeTextInputPage()
{
    return std::make_unique<CTextInputPage>();
}
