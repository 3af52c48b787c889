#include "game/play/scene_commands.h"

#include "core/diag/log.h"
#include "game/base/game_interfaces.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "qe/clip_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_view.h"

namespace game
{
COpenSceneCommand::COpenSceneCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    qe::CLevel* level = scene != nullptr ? scene->GetLevel() : nullptr;
    m_View = GetQuestView();
    if (HasArgumentCount(1, 1) && level != nullptr)
        m_Target = level->FindScene(qe::LevelText(GetArgument(0u).c_str()));
    if (m_Target == nullptr || m_View == nullptr || m_View->GetLevel() != level)
    {
        LK_LOG("game", 2, "open_scene: no scene '%s' to open, or no quest view holds the level",
               GetArgument(0u).c_str());
        SetComplete();
        return;
    }
    // The opening's own event completes the command, also when a scene event's script opens another scene right
    // after it, so that the view never shows this one when the call returns.
    const auto opened = [this](const qe::CSceneView& view) {
        if (view.GetScene() == m_Target)
            SetComplete();
    };
    On(SceneOpenedEvent(), opened);
    On(MinisceneOpenedEvent(), opened);
    const uint64_t before = m_View->GetOpeningCount();
    // Refused, or overtaken by an opening that the scene events of this one asked for: nothing will show it.
    if (!m_View->OpenScene(m_Target, false) || m_View->GetOpeningCount() > before + 1)
    {
        SetComplete();
        return;
    }
    if (!IsComplete())
        CheckShown();
}

void COpenSceneCommand::CheckShown()
{
    // The view may have let the level go meanwhile.
    if (CQuestView::FindByLevel(m_Target->GetLevel()) != m_View || m_View->GetCurrentScene() == m_Target ||
        m_View->GetMainSceneView().GetScene() == m_Target)
        SetComplete();
}

void COpenSceneCommand::Update()
{
    if (!IsComplete())
        CheckShown();
}

CCompleteLevelCommand::CCompleteLevelCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (IGameWindow* window = GetGameWindow())
        window->CompleteLevel();
}

void RegisterOpenSceneCommand()
{
    RegisterGameCommand<COpenSceneCommand>("open_scene");
}

void RegisterCompleteLevelCommand()
{
    RegisterGameCommand<CCompleteLevelCommand>("complete_level");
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
            camera.m_Locked = true;
        }
        else
        {
            camera.m_Locked = false;
        }
    }
    SetComplete();
}

CStopAnimationCommand::CStopAnimationCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    qe::CSceneObject* object = FindObject(GetArgument("animation").c_str());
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
