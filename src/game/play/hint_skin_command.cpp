/*
 * Finds the hint button under the command's root widget, hands it the skin named by the script,
 * and completes within the constructor.
 */
#include "game/play/hint_skin_command.h"

#include "game/hud/hint_button.h"
#include "gui/window.h"

namespace game
{
CHintSkinCommand::CHintSkinCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    lk::gui::CBaseWidget* root = FindCommandRoot(GetValue());
    const lk::gui::WidgetPtr found = root != nullptr ? root->FindChild(Name("hint_button"), true) : nullptr;
    // The cast gives null both for a missing widget and for one of another class, so either case
    // leaves everything as it was. The pointer in found keeps the widget referenced during the
    // call.
    if (auto* button = dynamic_cast<CHintButton*>(found.get()))
        button->SetSkin(GetArgument("state_id"), true);
    SetComplete();
}

qe::scripts::CommandPtr CreateSetHintStateCommand(const qe::CCommandView& record, qe::CScene* scene, void* context)
{
    return std::make_unique<CHintSkinCommand>(record, scene, context);
}

void RegisterSetHintStateCommand()
{
    qe::scripts::GetCommandFactory()->Register(qe::LevelText("set_hint_state"), CreateSetHintStateCommand);
}
} // namespace game
