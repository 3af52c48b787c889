#pragma once
// "start_video": the scene's video object named by "video" plays from the position of the one named by "sync_with"
// (0 without one), so that two scene videos run in step. A name the scene lacks is reported and stands for the
// level's placeholder, which shows nothing and stands at 0. Complete when made.
#include "game/play/game_command.h"

namespace game
{
class CStartVideoCommand : public CGameCommand
{
public:
    CStartVideoCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

void RegisterStartVideoCommand();
} // namespace game
