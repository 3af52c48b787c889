#pragma once
// "set_hint_state" (attribute "state_id", a skin name): the hint button takes that skin and stores it for the
// save; each skin has its own state clips, and the state under way carries over. Complete when made; nothing
// without a widget "hint_button".
#include "game/play/game_command.h"

namespace game
{
class CHintSkinCommand : public CGameCommand
{
public:
    CHintSkinCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

qe::scripts::CommandPtr CreateSetHintStateCommand(const qe::CCommandView& record, qe::CScene* scene, void* context);
// Puts "set_hint_state" into the command registry.
void RegisterSetHintStateCommand();
} // namespace game
