#pragma once
// The speech bubble through which the player character comments ("say_widget"): a slide panel with one label. A
// text slides it in and fades the label in; a click on it slides it out, and any change of scene, miniscene,
// hidden-object search, minigame or level takes it away at once. It starts out of view, and its first update puts
// it out of view again whatever happened between its load and that frame.
#include <cstdint>
#include <string>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "game/widgets/slide_widget.h"

namespace lk::gui
{
class CLabelWidget;
}

namespace qe::actions
{
class CAlphaAction;
}

namespace game
{
class CSayWidget : public CSlideWidget
{
public:
    CSayWidget();
    ~CSayWidget() override;
    lk::gui::WidgetPtr Clone() const override { return new CSayWidget(*this); }
    void OnCloned(const lk::gui::CBaseWidget& source) override;

    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // The "say_widget_template" the node's "template" names, then the node itself; the bubble ends out of view.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    void OnUpdate() override;

    // The label takes the text (its "$" references resolved), the bubble slides in and the label fades in again
    // from 0.3.
    void Say(const std::u16string& text);
    void SayById(int32_t id);

    lk::gui::CLabelWidget* GetLabel() const { return m_Label; }
    lk::gui::CBaseWidget* GetBack() const { return m_Back; }
    qe::actions::CAlphaAction* GetFade() const { return m_Fade.get(); }

protected:
    // The slide part; children and subscriptions are bound again once the copy has its children.
    CSayWidget(const CSayWidget& source);

private:
    void Bind();

    lk::gui::CLabelWidget* m_Label = nullptr;
    lk::gui::CBaseWidget* m_Back = nullptr;
    boost::intrusive_ptr<qe::actions::CAlphaAction> m_Fade;
    bool m_HideOnFirstUpdate = true;
};

lk::gui::WidgetPtr CreateSayWidget();
// Registers the type "say_widget".
void RegisterSayWidgetType();
} // namespace game
