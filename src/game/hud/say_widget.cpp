/*
 * Shows a text in a sliding panel and takes it away again on a click or on one of the subscribed
 * game events. Loading and cloning both go through Bind, which finds the label and backdrop and
 * subscribes the slide-out, so Say has its label only after one of them. Say sets the text, slides
 * the panel in and replaces the fade of the previous text.
 */
#include "game/hud/say_widget.h"

#include "game/base/game_functions.h"
#include "game/hud/hud.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_events.h"
#include "gui/widget_types.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "qe/actions/basic_actions.h"

namespace qe
{
class CLevel;
}

namespace game
{
namespace
{
constexpr float kFadeFrom = 0.3f;
constexpr float kFadeTo = 1.0f;
constexpr uint32_t kFadeMs = 1000;
// The level sequence lives above the HUD: its event is met by its path.
constexpr EventPath<qe::CLevel*> kLevelStartedPath{"started", "level"};
} // namespace

CSayWidget::CSayWidget() = default;

// Label, backdrop and fade are not taken from the source: they start null here, so the copy
// doesn't point at the source's children, and its own first-update hide is still due.
CSayWidget::CSayWidget(const CSayWidget& source) : CSlideWidget(source) {}

CSayWidget::~CSayWidget()
{
    m_Fade.reset();
}

void CSayWidget::OnCloned(const lk::gui::CBaseWidget& source)
{
    CSlideWidget::OnCloned(source);
    Bind();
}

bool CSayWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    using lk::core::SettingsName;
    bool ok = true;
    if (context && context->templates)
    {
        // The shared template goes first so that the node's own values are applied over it.
        const lk::core::CSettingsGroup& shared = context->templates->GetGroupWithValue(
            SettingsName("say_widget_template"), SettingsName("id"), node.GetValue(SettingsName("template")));
        ok = CSlideWidget::LoadFromTemplate(shared, context);
    }
    // The slide's own load reads an absent "action_time" as a jump: here the shared template's time stays.
    const int32_t sharedTime = GetActionTime();
    // The load is the left operand, so it runs even when the shared template failed; the failure
    // still reaches the result.
    ok = CSlideWidget::LoadFromTemplate(node, context) && ok;
    if (!node.HasValue(SettingsName("action_time")))
        SetActionTime(sharedTime);
    Bind();
    SlideOut(true);
    return ok;
}

void CSayWidget::Bind()
{
    m_Label = dynamic_cast<lk::gui::CLabelWidget*>(FindChild(lk::String<char, 88>("say_label"), true).get());
    m_Back = FindChild(lk::String<char, 88>("black_back"), true).get();
    if (auto* back = dynamic_cast<lk::gui::CImageWidget*>(m_Back))
        back->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart;
    // The events carry different arguments; the generic lambda accepts and ignores them, so one
    // handler serves them all.
    const auto away = [this](auto&&...) { SlideOut(true); };
    On(detail::Any(HogClosedEvent(), MinigameClosedEvent(), HogStartedEvent(), MinigameStartedEvent(),
                   MinisceneOpeningEvent(), MinisceneClosingEvent(), SceneClosingEvent()),
       away);
    On(kLevelStartedPath.Get(), away);
}

void CSayWidget::OnUpdate()
{
    CSlideWidget::OnUpdate();
    if (m_HideOnFirstUpdate)
    {
        SlideOut(true);
        m_HideOnFirstUpdate = false;
    }
}

void CSayWidget::Say(const std::u16string& text)
{
    if (m_Label)
        m_Label->SetText(text);
    SlideIn(false);
    // The earlier fade is stopped first, or two actions would drive the alpha of the same label
    // when texts follow each other quickly.
    if (m_Fade)
    {
        m_Fade->Stop();
        m_Fade.reset();
    }
    if (!m_Label)
        return;
    m_Fade = new qe::actions::CAlphaAction(qe::actions::CActionTarget(m_Label), kFadeFrom, kFadeTo, kFadeMs);
    m_Actions.Add(m_Fade.get(), nullptr, nullptr, true);
}

void CSayWidget::SayById(int32_t id)
{
    Say(MakeStringRef(id));
}

bool CSayWidget::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_MouseUpEvent.Fire(point);
    const bool taken = lk::gui::CWidget::OnMouseUp(point, button, modifiers, pass);
    // A click taken by a child, or one on the clickable bubble in the hit-test pass, slides it out
    // with animation. Otherwise the hit-test pass still reports the click as taken, and other
    // passes let it through.
    if (taken || (pass == kHitTestPass && IsClickable()))
    {
        SlideOut(false);
        return true;
    }
    return pass == kHitTestPass;
}

lk::gui::WidgetPtr CreateSayWidget()
{
    return new CSayWidget();
}

void RegisterSayWidgetType()
{
    RegisterWidgetCreator("say_widget", CreateSayWidget);
}
} // namespace game
