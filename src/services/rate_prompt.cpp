#include "services/rate_prompt.h"

#include <string>

#include "app/application.h"
#include "core/diag/log.h"
#include "core/misc/text.h"
#include "game/base/events.h"
#include "game/base/store_version.h"
#include "game/frontend/frontend_events.h"
#include "game/widgets/base_game_window.h"
#include "qe/scripts/command_factory.h"
#include "res/strings_factory.h"
#include "services/service_registry.h"
#include "services/service_tools.h"

namespace rate
{
namespace
{
// The prompt's texts as the rating tool takes them: title, message, and the rate, support and later answers.
constexpr int32_t kFirstText = 2097;
constexpr int32_t kTextCount = 5;

services::CRateMyApp* RatingTool()
{
    return services::GetServiceTool<services::CRateMyApp>();
}

std::unique_ptr<game::Listener>& Hooks()
{
    static std::unique_ptr<game::Listener> hooks;
    return hooks;
}

void ShowPromptOfTool()
{
    services::CRateMyApp* tool = RatingTool();
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    if (!tool || !strings)
        return;
    std::string texts[kTextCount];
    for (int32_t i = 0; i < kTextCount; ++i)
        texts[i] = lk::WideToUtf8(strings->GetString(kFirstText + i));
    tool->ShowRatePrompt(texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(), texts[4].c_str());
}
} // namespace

CCommand::CCommand(qe::CScene* scene, void* scriptContext)
    : CCommandBase(scene, scriptContext), m_Self(std::make_shared<CCommand*>(this))
{
    const int32_t store = game::GetStoreVersion();
    if (store == game::kWinVersion || store == game::kMacVersion)
    {
        SetComplete();
        return;
    }
    if (services::CRateMyApp* tool = RatingTool(); tool && tool->IsPromptHandled())
    {
        SetComplete();
        return;
    }
    lk::core::CApplication* app = lk::core::GetApplication();
    const lk::gui::WindowPtr main = app ? app->GetMainWindow() : nullptr;
    if (!main)
    {
        LK_LOG("services", 3, "rate_app: there is no main window to show the rating prompt over; skipped");
        SetComplete();
        return;
    }
    const boost::intrusive_ptr<game::CBaseGameWindow> dialog(new game::CBaseGameWindow());
    // Waiting on a window that cannot be made would hold the script for ever.
    if (!dialog->ApplyTemplate(lk::String<char, 88>(kDialogTemplate)))
    {
        LK_LOG("services", 3, "rate_app: the window template '%s' is missing; the rating prompt is skipped",
               kDialogTemplate);
        SetComplete();
        return;
    }
    // Both subscriptions live in the dialog's own list and end with it; a command dropped before the dialog closed
    // is not reached.
    const std::weak_ptr<CCommand*> command = m_Self;
    dialog->Once(dialog->m_ClosedEvent, [command] {
        if (const std::shared_ptr<CCommand*> alive = command.lock())
            (*alive)->SetComplete();
    });
    game::CBaseGameWindow* shown = dialog.get();
    dialog->On(game::kRatePath.Get(), [shown] { static_cast<void>(shown->Close()); });
    main->ShowModal(dialog);
}

CCommand::~CCommand()
{
    m_Self.reset();
}

void RegisterHooks()
{
    // The events are made before the holder, so that at the process's end the holder goes first.
    game::CEvents<>& shown = game::kRateShownPath.Get();
    game::CEvents<>& rated = game::kRatePath.Get();
    game::CEvents<game::WidgetRef>& pressed = game::WidgetEvents::Pressed();
    std::unique_ptr<game::Listener>& hooks = Hooks();
    hooks = std::make_unique<game::Listener>();
    hooks->On(shown, [] { ShowPromptOfTool(); });
    hooks->On(rated, [] {
        if (services::CRateMyApp* tool = RatingTool())
            tool->OnRate();
    });
    const auto answer = [](const game::WidgetRef& /*button*/) { game::kRatePath.Get().Fire(); };
    hooks->On(pressed.Get(game::EventName("rate_button")), answer);
    hooks->On(pressed.Get(game::EventName("support_button")), answer);
}

void UnregisterHooks()
{
    Hooks().reset();
}
} // namespace rate

namespace game
{
void RegisterRateAppCommand()
{
    qe::scripts::GetCommandFactory()->Register(
        qe::LevelText("rate_app"),
        [](const qe::CCommandView& /*record*/, qe::CScene* scene, void* context) -> qe::scripts::CommandPtr {
            return std::make_unique<rate::CCommand>(scene, context);
        });
}
} // namespace game
