/*
 * Turns script commands into calls on widgets, window effects and HUD signals, with the work
 * started in each constructor. Most commands complete there, even when the widget they need is
 * absent. The dialogue command waits for its widget's hidden event, and the chapter title waits
 * through a chain of show effect, shown event, close effect and finish callback. Callbacks are
 * attached before the step that can trigger them, and an order change there could lose the
 * completion.
 */
#include "game/play/hud_commands.h"

#include <string>

#include "anim/text_object.h"
#include "app/application.h"
#include "core/diag/log.h"
#include "core/misc/text.h"
#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/hud/dialogue_widget.h"
#include "game/hud/hud.h"
#include "game/hud/hud_events.h"
#include "game/hud/say_widget.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/layout.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/widget_events.h"
#include "game/widgets/widget_utils.h"
#include "gui/gui_factory.h"
#include "gui/widgets/clip_widget.h"

namespace game
{
namespace
{
lk::gui::WindowPtr GetMainWindow()
{
    lk::core::CApplication* app = lk::core::GetApplication();
    return app != nullptr ? app->GetMainWindow() : nullptr;
}

// Show or hide with the widget's default effect, made immediate when asked.
void ShowLayout(CLayoutWidget& widget, bool show, bool atOnce)
{
    GUIEffectPtr effect = show ? widget.CreateDefaultShowEffect() : widget.CreateDefaultCloseEffect();
    // Setting the duration to zero keeps the widget on the same Show or Hide path as an animated
    // change. A null effect is passed on as it is.
    if (effect && atOnce)
        effect->m_Duration = 0.0f;
    if (show)
        widget.Show(effect);
    else
        widget.Hide(effect);
}

CGameCommand::Name WidgetIdOrHud(const CGameCommand::Name& id)
{
    return id.IsEmpty() ? CGameCommand::Name("hud") : id;
}

// Played forwards the effect darkens the window; reversed it clears it. Each call makes a new
// effect, so the two halves of a fade share no state.
GUIEffectPtr MakeScreenFade(bool clearing)
{
    GUIEffectPtr fade(new CWindowFadeEffect());
    fade->m_Duration = FadeCommand::kFadeMs;
    if (clearing)
        fade->Reverse();
    return fade;
}
} // namespace

CDialogueCommand::CDialogueCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // The count is tested first, so a wrong one skips the search and ends in the same early
    // completion as a missing widget or one of another class.
    const lk::gui::WidgetPtr found = HasArgumentCount(1, 1) ? FindInMainWindow(Name("dialogue")) : nullptr;
    const boost::intrusive_ptr<CDialogueWidget> dialogue(dynamic_cast<CDialogueWidget*>(found.get()));
    if (!dialogue)
    {
        SetComplete();
        return;
    }
    // Before the play: a dialogue without lines may hide the widget within it.
    Once(WidgetEvents::Hidden().Get(dialogue->GetId()), [this](const WidgetRef&) { SetComplete(); });
    dialogue->Play(GetArgument("id").c_str());
}

CShowChapterTitle::CShowChapterTitle(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    const lk::gui::WindowPtr window = GetMainWindow();
    // Without a window there is nothing to carry the title, and no event would come to complete
    // the command, so it completes here.
    if (!HasArgumentCount(2, 2) || !window)
    {
        SetComplete();
        return;
    }
    const boost::intrusive_ptr<CLayoutWidget> title(new CLayoutWidget());
    // A missing factory or template is only logged. The title still goes on to be shown, because
    // completion depends on its shown event and its closing.
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    if (factory == nullptr || !factory->LoadWidgetTemplate(Name("chapter_title"), title.get()))
        LK_LOG("game", 2, "show_chapter_title: there is no template 'chapter_title'");
    MoveWidget(title, window.get());
    if (const auto clip = title->FindChildAs<lk::gui::CClipWidget>(Name("chapter_title"), true))
    {
        for (const char* key : {"upper_text", "lower_text"})
        {
            // The value is a string id: only the strings table reads it.
            auto* text = dynamic_cast<lk::misc::anim::CTextObject*>(clip->GetClip().FindObject(key));
            // The prefix goes before the converted value, so an argument "intro" sets the text
            // "$intro".
            if (text != nullptr)
                text->SetText(u"$" + lk::Utf8ToWide(GetArgument(key).c_str()));
        }
    }
    // The effects live on the title, so the title is there whenever they call back.
    CLayoutWidget* raw = title.get();
    // Subscribed before Show, so a shown event raised within that call is not missed. The lambda
    // holds a raw pointer because an owning one, stored on the title itself, would keep the title
    // alive in a cycle. The completer is needed since the command may be gone before the title
    // closes.
    raw->Once(raw->m_ShownEvent, [raw, done = Completer()] {
        GUIEffectPtr close = raw->CreateDefaultCloseEffect();
        close->m_FinishCallback = done;
        raw->Close(close);
    });
    raw->Show(raw->CreateDefaultShowEffect());
}

FadeCommand::FadeCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    const lk::gui::WindowPtr window = GetMainWindow();
    const lk::gui::WidgetPtr found = window ? window->FindChild(Name("hud"), true) : nullptr;
    const boost::intrusive_ptr<CLayoutWidget> hud(dynamic_cast<CLayoutWidget*>(found.get()));
    // Without a HUD of the layout class the screen is not darkened at all.
    if (hud)
    {
        // The HUD's state is captured now, not when the screen is dark. A HUD visible at the start
        // gives wasHidden false and is hidden later, even if something else changed it in the
        // meantime.
        GUIEffectPtr darken = MakeScreenFade(false);
        // The fade lives on the window, so the window is there whenever it calls back.
        darken->m_FinishCallback = [hud, wasHidden = hud->IsHidden(), screen = window.get()] {
            // Done at once so that no HUD animation is still running when the screen clears. The
            // captured pointer keeps the HUD referenced until then.
            ShowLayout(*hud, wasHidden, true);
            // Added from the callback, so clearing starts only after darkening has ended: 1500 ms
            // plus 1500 ms, 3000 ms in all.
            screen->AddEffect(MakeScreenFade(true));
        };
        window->AddEffect(darken);
    }
    // The fade's callbacks capture nothing of the command, so it can complete and be destroyed
    // while they are pending.
    SetComplete();
}

CShowGuiCommand::CShowGuiCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(3, 3))
    {
        const lk::gui::WidgetPtr found = FindInWindows(WidgetIdOrHud(GetArgument("widget")));
        if (auto* widget = dynamic_cast<CLayoutWidget*>(found.get()))
        {
            // Only the exact text "true" shows; any other value hides. For a visible widget asked
            // to show, IsHidden() is false and show is true, so they differ and the change is
            // instant. For a hidden one both are true, and the effect plays unless "instant" is
            // "true".
            const bool show = GetArgument("show") == Name("true");
            // Already where it is asked to be: no effect to watch.
            const bool atOnce = GetArgument("instant") == Name("true") || widget->IsHidden() != show;
            ShowLayout(*widget, show, atOnce);
        }
    }
    SetComplete();
}

CDisableGuiCommand::CDisableGuiCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // No argument count is checked here: without "widget" the HUD is taken, and without "disable"
    // the widget is enabled.
    if (const lk::gui::WidgetPtr widget = FindInWindows(WidgetIdOrHud(GetArgument("widget"))))
    {
        // The bit is cleared first and set again only on request, so the result does not depend on
        // the former state and the other flags survive.
        const uint32_t flags = widget->GetFlags() & ~lk::gui::CBaseWidget::kDisabled;
        widget->SetFlags(GetArgument("disable") == Name("true") ? flags | lk::gui::CBaseWidget::kDisabled : flags);
    }
    SetComplete();
}

ActivateMap::ActivateMap(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (IGameWindow* window = GetGameWindow())
    {
        window->SetMapActivated(true);
        lk::gui::CBaseWidget* root = window->GetRootWidget();
        const lk::gui::WidgetPtr found = root != nullptr ? root->FindChild(Name("map_button"), false) : nullptr;
        // A button already visible gets a zero duration, so its show effect is not played again; a
        // hidden one appears with the effect.
        if (auto* button = dynamic_cast<CLayoutWidget*>(found.get()))
            ShowLayout(*button, true, !button->IsHidden());
    }
    // Outside the window branch, so listeners are told even without a game window. With one, the
    // map is already marked activated when they run.
    kMapActivatePath.Get().Fire();
    SetComplete();
}

CAddNoteCommand::CAddNoteCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(1, 1))
        NoteAddEvent().Fire(GetArgument(0u));
    SetComplete();
}

CTaskCommand::CTaskCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(2, 2))
    {
        CSignalHub::HudSignals& hud = CSignalHub::GetInstance().GetHudSignals();
        // The signal takes the id first, the reverse of the script's order: arguments "true" and
        // "12" fire (12, true). An id that does not begin with a digit is sent as 0.
        CSignalHub::FireSignal(hud.TaskAdded, ReadLeadingInt(GetArgument(1u)), GetArgument(0u) == Name("true"));
    }
    SetComplete();
}

CSayCommand::CSayCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // A wrong count, a missing game window, HUD or say widget each end in a null pointer, and
    // nothing is said.
    CHud* hud = HasArgumentCount(1, 1) ? GetHud() : nullptr;
    if (CSayWidget* say = hud != nullptr ? hud->GetSay() : nullptr)
        say->SayById(ReadLeadingInt(GetArgument(0u)));
    SetComplete();
}

CCustomCommand::CCustomCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(1, 1))
    {
        // The signal passes a string by reference, so the text is put in a local that lives
        // through the call. A receiver that needs it afterwards must copy it.
        const std::string text = GetArgument(0u).c_str();
        CSignalHub::FireSignal<const std::string&>(CSignalHub::GetInstance().GetHudSignals().m_CustomCommand, text);
    }
    SetComplete();
}

void RegisterDialogueCommand()
{
    RegisterGameCommand<CDialogueCommand>("dialogue");
}

void RegisterShowChapterTitleCommand()
{
    RegisterGameCommand<CShowChapterTitle>("show_chapter_title");
}

void RegisterFadeCommand()
{
    RegisterGameCommand<FadeCommand>("fade");
}

void RegisterShowGuiCommand()
{
    RegisterGameCommand<CShowGuiCommand>("show_gui");
}

void RegisterDisableGuiCommand()
{
    RegisterGameCommand<CDisableGuiCommand>("disable_gui");
}

void RegisterActivateMapCommand()
{
    RegisterGameCommand<ActivateMap>("activate_map");
}

void RegisterAddNoteCommand()
{
    RegisterGameCommand<CAddNoteCommand>("add_note");
}

void RegisterTaskCommand()
{
    RegisterGameCommand<CTaskCommand>("add_task");
}

void RegisterSayCommand()
{
    RegisterGameCommand<CSayCommand>("say");
}

void RegisterCustomCommand()
{
    RegisterGameCommand<CCustomCommand>("custom_command");
}
} // namespace game
