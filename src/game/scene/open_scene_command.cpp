#include "game/scene/open_scene_command.h"

#include "core/diag/log.h"
#include "game/scene/quest_view.h"
#include "qe/level.h"
#include "qe/scene.h"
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
    m_View->OpenScene(m_Target, false);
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
