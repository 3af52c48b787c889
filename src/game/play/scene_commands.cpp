/*
 * Lets scripts drive the quest view, the level and the game window. The commands differ in how
 * they end: opening or closing a scene waits for the view's event, a scene effect passes its
 * completion on to the effect or action it starts, and most of the others do their work in the
 * constructor and complete there. Those that wait attach their completion before or right after
 * starting the work, and each path on which nothing was started completes at once, so that the
 * script does not hang.
 */
#include "game/play/scene_commands.h"

#include "core/diag/log.h"
#include "game/base/game_interfaces.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "game/widgets/gui_effects.h"
#include "qe/clip_object.h"
#include "qe/level.h"
#include "qe/level_data.h"
#include "qe/scene.h"
#include "qe/scene_view.h"

namespace game
{
namespace
{
// Compares scene pointers, so the scene has to come from the same level that the widgets show.
bool IsMinisceneOpen(const CQuestView& view, const qe::CScene* scene)
{
    const CMinisceneWidget* miniscenes = view.GetMinisceneWidget();
    if (miniscenes == nullptr)
        return false;
    for (const CMinisceneWidget::SceneWidgetPtr& widget : miniscenes->GetSceneWidgets())
    {
        if (widget->GetScene() == scene)
            return true;
    }
    return false;
}

// The scene of the id in the level of the view; null when there is none.
qe::CScene* FindViewScene(const CQuestView* view, const qe::LevelText& id)
{
    qe::CLevel* level = view != nullptr ? view->GetLevel() : nullptr;
    return level != nullptr ? level->FindScene(id) : nullptr;
}

// Finds the view by its name in the main window, apart from any scene. The cast gives null when
// the widget is missing or of another type, and the counted pointer keeps the view alive while the
// caller works with it.
boost::intrusive_ptr<CQuestView> FindMainQuestView()
{
    const lk::gui::WidgetPtr widget = CGameCommand::FindInMainWindow(CGameCommand::Name("quest_view"));
    return boost::intrusive_ptr<CQuestView>(dynamic_cast<CQuestView*>(widget.get()));
}
} // namespace

COpenSceneCommand::COpenSceneCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (!HasArgumentCount(1, 1))
    {
        SetComplete();
        return;
    }
    const qe::LevelText id(GetArgument(0u).c_str());
    CQuestView* view = GetQuestView();
    qe::CScene* target = FindViewScene(view, id);
    const char* cannot = nullptr;
    // A target can only come from an existing view, so once this test has failed the ones below,
    // and the calls after them, may use the view without a null check.
    if (target == nullptr)
        cannot = "no quest view holds a level with that scene";
    else if (target->HasFlag(qe::kSceneMiniscene) && view->GetMinisceneWidget() == nullptr)
        cannot = "the quest view has no miniscenes";
    else if (target->HasFlag(qe::kSceneMiniscene) && IsMinisceneOpen(*view, target))
        cannot = "the miniscene is open already";
    if (cannot != nullptr)
    {
        LK_LOG("game", 2, "open_scene '%s': %s; done at once", id.c_str(), cannot);
        SetComplete();
        return;
    }
    const EventName name(id.c_str());
    // Listens for both events, since the same id may be opened as a main scene or as a miniscene.
    Once(detail::Any(SceneOpenedEvent().Get(name), MinisceneOpenedEvent().Get(name)),
         [this](const qe::CSceneView&) { SetComplete(); });
    // Read before the request, to be compared after it. If it is 4 here, a count of 5 is this
    // opening alone, while 6 means that another one came in during the call. The IsComplete test
    // keeps a command that its event has already finished from being logged as refused.
    const uint64_t before = view->GetOpeningCount();
    // Refused, or overtaken by an opening that the events of this one asked for: nothing will open it.
    if ((!view->OpenSceneByName(id, false) || view->GetOpeningCount() > before + 1) && !IsComplete())
    {
        LK_LOG("game", 2, "open_scene '%s': the opening was refused or overtaken; done at once", id.c_str());
        SetComplete();
    }
}

CCloseMinisceneCommand::CCloseMinisceneCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (!HasArgumentCount(1, 1))
    {
        SetComplete();
        return;
    }
    const qe::LevelText id(GetArgument(0u).c_str());
    CQuestView* view = GetQuestView();
    qe::CScene* target = FindViewScene(view, id);
    // The null test has to come first: a null view gives a null target, and the view is used only
    // after that.
    if (target == nullptr || !IsMinisceneOpen(*view, target))
    {
        LK_LOG("game", 2, "close_miniscene '%s': no miniscene of that id is open; done at once", id.c_str());
        SetComplete();
        return;
    }
    Once(MinisceneClosedEvent().Get(EventName(id.c_str())), [this](const qe::CSceneView&) { SetComplete(); });
    view->CloseMinisceneByName(id, false);
}

CSceneEffectCommand::CSceneEffectCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    const boost::intrusive_ptr<CQuestView> view = FindMainQuestView();
    if (!view)
    {
        SetComplete();
        return;
    }
    const Name name = GetArgument("effect");
    // GUI effects take precedence over the view's camera effects of the same name. An effect that
    // is not a CBaseGUIEffect has no finish callback to wait on, so the command then goes on to
    // the camera effect.
    if (GetNamedEffects().count(name.c_str()) != 0)
    {
        const lk::gui::EffectPtr effect = CreateNamedEffect(name);
        if (auto* gui = dynamic_cast<CBaseGUIEffect*>(effect.get()))
        {
            // Set before the view gets the effect, so that it cannot end without the callback.
            gui->m_FinishCallback = Completer();
            view->AddEffect(effect);
            return;
        }
    }
    const auto action = view->PlaySceneEffect(name);
    if (!action)
    {
        SetComplete();
        return;
    }
    // The action may already have a completion of its own. It is moved into the new one and called
    // first, because overwriting it would lose that work; it may also be empty, hence the test.
    action->m_Completion = [had = std::move(action->m_Completion),
                            done = Completer()](CAction<qe::actions::CDelayAction>& self) {
        if (had)
            had(self);
        done();
    };
}

CCompleteLevelCommand::CCompleteLevelCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // Without a game window nothing happens, and the command stays incomplete in that case too.
    if (IGameWindow* window = GetGameWindow())
        window->CompleteLevel();
}

CCompleteMinigameCommand::CCompleteMinigameCommand(const qe::CCommandView& record, qe::CScene* scene,
                                                   void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (const boost::intrusive_ptr<CQuestView> view = FindMainQuestView())
    {
        const Name name = GetArgument("minigame");
        for (const MinigamePtr& minigame : view->GetMinigames())
        {
            // The list may hold null entries. Only the first match is completed.
            if (minigame && minigame->GetId() == name)
            {
                // Completing may take it off the list.
                const MinigamePtr held = minigame;
                held->Complete();
                // The loop has to stop here, because the list may have changed under its iterator.
                break;
            }
        }
    }
    SetComplete();
}

CMainMenuReturnCommand::CMainMenuReturnCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // Skipped for a command without a scene or level; the return to the menu below does not depend
    // on it.
    if (qe::CLevel* level = scene != nullptr ? scene->GetLevel() : nullptr)
        level->NotifyScriptIdle();
    if (IGameWindow* window = GetGameWindow())
        window->GoToMainMenu();
    SetComplete();
}

void RegisterOpenSceneCommand()
{
    RegisterGameCommand<COpenSceneCommand>("open_scene");
}

void RegisterCloseMinisceneCommand()
{
    RegisterGameCommand<CCloseMinisceneCommand>("close_miniscene");
}

void RegisterSceneEffectCommand()
{
    RegisterGameCommand<CSceneEffectCommand>("scene_effect");
}

void RegisterCompleteLevelCommand()
{
    RegisterGameCommand<CCompleteLevelCommand>("complete_level");
}

void RegisterCompleteMinigameCommand()
{
    RegisterGameCommand<CCompleteMinigameCommand>("complete_minigame");
}

void RegisterMainMenuReturnCommand()
{
    RegisterGameCommand<CMainMenuReturnCommand>("go_to_main_menu");
}

CDisableScalerCommand::CDisableScalerCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (CQuestView* view = GetQuestView())
    {
        qe::CSceneView& main = view->GetMainSceneView();
        lk::misc::CViewController& camera = main.GetCamera();
        if (GetArgument("disable") == Name("true"))
        {
            // The return starts before the lock, which stops only what comes after it.
            if (main.GetScene() != nullptr)
                camera.ApplyScaleType(false);
            // Set even when the view has no main scene; only the glide needs one.
            camera.m_Locked = true;
        }
        else
        {
            // Only lifts the lock: the camera stays at the scale and place it has.
            camera.m_Locked = false;
        }
    }
    SetComplete();
}

CStopAnimationCommand::CStopAnimationCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    qe::CSceneObject* object = FindObject(GetArgument("animation").c_str());
    // The type tag is what makes the static_cast valid, so it has to be tested first.
    if (object != nullptr && object->GetType() == qe::CSceneObject::kTypeClip)
        static_cast<qe::CClipObject*>(object)->Stop();
    SetComplete();
}

void RegisterDisableScalerCommand()
{
    RegisterGameCommand<CDisableScalerCommand>("disable_scaler");
}

void RegisterStopAnimationCommand()
{
    RegisterGameCommand<CStopAnimationCommand>("stop_animation");
}
} // namespace game
