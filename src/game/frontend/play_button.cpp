/*
 * Takes the player from the main menu into the game. A press runs OnPlay, which gets its next step
 * from CreateStartWindow: a window that asks for the difficulty, or the game set as the main
 * window. When the difficulty window closes, OnStartWindowClosed takes that step again, so a
 * chosen difficulty leads straight on. The new-game button puts a question and a change of profile
 * before the same path. The pressed callback is what they share: CPlayButton::OnPlay removes it
 * and ArmPlay puts it back.
 */
#include "game/frontend/play_button.h"

#include "app/application.h"
#include "core/diag/log.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/choose_difficulty_wnd.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/main_menu_window.h"
#include "game/profile/profile_manager.h"
#include "gui/widget_types.h"
#include "qe/actions/basic_actions.h"
#include "res/strings_factory.h"
#include "sound/audio_manager.h"

namespace game
{
namespace
{
constexpr int32_t kNewGameQuestionStringId = 10154;
constexpr float kGameStartFadeMs = 500.0f;
constexpr int32_t kDefaultProfileNameId = 195;
} // namespace

void SelectNewDefaultProfile()
{
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    const char16_t* text = strings ? strings->GetString(kDefaultProfileNameId) : nullptr;
    // A string must not be built from a null pointer, so a missing text becomes an empty one and
    // both take the fallback below.
    std::u16string name = text ? text : u"";
    if (name.empty())
    {
        LK_LOG("game", 2, "string %i, the default player's name, is missing", kDefaultProfileNameId);
        name = u"Player";
    }
    CProfileManager& profiles = CProfileManager::GetInstance();
    profiles.SelectProfile(profiles.CreateProfile(name));
    static_cast<void>(profiles.SaveSettings());
}

CPlayButton::CPlayButton()
{
    ArmPlay();
}

// A clone's callback must call its own OnPlay, not its source's.
CPlayButton::CPlayButton(const CPlayButton& source) : CLayout(source)
{
    ArmPlay();
}

CPlayButton::~CPlayButton() = default;

void CPlayButton::ArmPlay()
{
    // OnPlay is virtual and resolved at the press, so a callback set by this base class still
    // reaches CNewGameButton's version.
    SetPressedCallback([this] { OnPlay(); });
}

bool CPlayButton::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayout::LoadFromTemplate(node, context);
    // Refresh may subscribe to events, and a second run would subscribe twice. The copy
    // constructor leaves the flag at false, so a clone refreshes at its own first load.
    if (!m_Refreshed)
    {
        m_Refreshed = true;
        Refresh();
    }
    return ok;
}

lk::gui::WindowPtr CPlayButton::CreateStartWindow()
{
    CProfileManager& profiles = CProfileManager::GetInstance();
    if (profiles.GetDifficulty() == 0)
        return lk::gui::WindowPtr(new CChooseDifficultyWnd());
    lk::sound::GetAudioManager()->StopAll(kGameStartFadeMs);
    lk::core::CApplication* app = lk::core::GetApplication();
    lk::gui::WindowPtr window = MakeGameWindow();
    if (app && window)
        app->SetMainWindow(window);
    // Null tells the callers that there is nothing to show, also when no game window could be
    // made.
    return nullptr;
}

void CPlayButton::OnPlay()
{
    if (!CProfileManager::GetInstance().GetCurrentProfile())
        return;
    lk::gui::WindowPtr window = CreateStartWindow();
    // With the difficulty window open, only OnStartWindowClosed arms the button again. The return
    // above for a missing profile comes earlier and leaves the button armed.
    SetPressedCallback(nullptr);
    if (!window)
        return;
    lk::gui::CBaseWindow* parent = GetParent() ? FindParentWindow(GetParent()) : nullptr;
    auto* start = dynamic_cast<CBaseGameWindow*>(window.get());
    if (!parent || !start)
        return; // the window goes with its last holder
    // The difficulty window holds the subscription, so it ends with that window.
    start->Once(start->m_ClosedEvent, [this] { OnStartWindowClosed(); });
    parent->ShowModal(window);
}

void CPlayButton::OnStartWindowClosed()
{
    // A chosen difficulty starts the game now; otherwise the new window is let go at once.
    if (CreateStartWindow())
        ArmPlay();
}

CNewGameButton::~CNewGameButton() = default;

void CNewGameButton::Refresh()
{
    On(ProfileSelectedEvent(), [this](CProfile* profile) {
        if (profile)
            ShowFor(profile);
    });
    // The subscription reports later selections only, so the profile that is already current is
    // applied by hand.
    ShowFor(CProfileManager::GetInstance().GetCurrentProfile().get());
}

void CNewGameButton::ShowFor(const CProfile* profile)
{
    const bool started = profile && profile->GetOptions().m_Difficulty != 0;
    // Nothing to do when the button already stands as it should: with difficulty 0 and the button
    // hidden, both sides are false. With difficulty 2 and the button hidden, true meets false and
    // it is shown.
    if (started == !IsHidden())
        return;
    if (started)
    {
        GUIEffectPtr effect = CreateDefaultShowEffect();
        if (effect)
            effect->m_Duration = 0.0f;
        Show(effect);
    }
    else
    {
        GUIEffectPtr effect = CreateDefaultCloseEffect();
        if (effect)
            effect->m_Duration = 0.0f;
        Hide(effect);
    }
}

void CNewGameButton::OnPlay()
{
    lk::gui::CBaseWindow* parent = GetParent() ? FindParentWindow(GetParent()) : nullptr;
    if (!parent)
        return;
    CGenericDialog* dialog = CGenericDialog::Create(CGenericDialog::kYesNo);
    if (!dialog)
        return;
    const lk::gui::WindowPtr held(dialog);
    dialog->SetMessage(kNewGameQuestionStringId).OnYes([this] {
        // Next frame, once the dialog has gone.
        GetActions().Add(
            new qe::actions::CDelayAction(qe::actions::kFinishAtOnce),
            [](void* context, qe::actions::CAction*) { static_cast<CNewGameButton*>(context)->StartNewGame(); }, this);
    });
    parent->ShowModal(held);
}

void CNewGameButton::StartNewGame()
{
    CProfileManager& profiles = CProfileManager::GetInstance();
    if (CProfileManager::ProfilePtr old = profiles.GetCurrentProfile())
        profiles.DeleteProfile(old);
    SelectNewDefaultProfile();
    // The qualified call skips this class's own OnPlay, which would ask the question again.
    CPlayButton::OnPlay();
}

void RegisterPlayButtonType()
{
    lk::gui::GetWidgetCreators()["play_button"] = [] { return lk::gui::WidgetPtr(new CPlayButton()); };
}

void RegisterNewgameButtonType()
{
    lk::gui::GetWidgetCreators()["newgame_button"] = [] { return lk::gui::WidgetPtr(new CNewGameButton()); };
}
} // namespace game
