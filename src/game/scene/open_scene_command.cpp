#include "game/scene/open_scene_command.h"

#include "core/diag/log.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_view.h"
#include "qe/scripts/command_factory.h"

namespace game
{
COpenSceneCommand::COpenSceneCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CCommandBase(scene, scriptContext)
{
    qe::CLevel* level = scene != nullptr ? scene->GetLevel() : nullptr;
    m_View = level != nullptr ? CQuestView::FindByLevel(level) : nullptr;
    if (record.GetArgumentCount() == 1 && level != nullptr)
        m_Target = level->FindScene(qe::LevelText(record.GetArgumentValue(0).c_str()));
    if (m_Target == nullptr || m_View == nullptr)
    {
        LK_LOG("game", 2, "open_scene: no scene '%s' to open, or no quest view holds the level",
               record.GetArgumentCount() >= 1 ? record.GetArgumentValue(0).c_str() : "");
        SetComplete();
        return;
    }
    // The opening's own event completes the command, also when a scene event's script opens another scene right
    // after it, so that the view never shows this one when the call returns.
    const auto opened = [this](const qe::CSceneView& view) {
        if (view.GetScene() == m_Target)
            SetComplete();
    };
    m_Opened.On(SceneOpenedEvent(), opened);
    m_Opened.On(MinisceneOpenedEvent(), opened);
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

void RegisterOpenSceneCommand()
{
    qe::scripts::GetCommandFactory()->Register(
        qe::LevelText("open_scene"),
        [](const qe::CCommandView& record, qe::CScene* scene, void* context) -> qe::scripts::CommandPtr {
            return std::make_unique<COpenSceneCommand>(record, scene, context);
        });
}
} // namespace game
