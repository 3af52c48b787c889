#pragma once
// "start_video": the scene's video object named by "video" plays from the position of the one named by "sync_with"
// (0 without one), so that two scene videos run in step. A name the scene lacks is reported and stands for the
// level's placeholder, which shows nothing and stands at 0. Complete when made.
#include "qe/scripts/command_base.h"

namespace game
{
class CStartVideoCommand : public qe::scripts::CCommandBase
{
public:
    CStartVideoCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

void RegisterStartVideoCommand();
} // namespace game
