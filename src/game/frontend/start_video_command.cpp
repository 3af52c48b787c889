/*
 * Starts one scene video at the current time of another, all within the constructor, so the
 * command has nothing left to do afterwards.
 */
#include "game/frontend/start_video_command.h"

#include "qe/scene.h"
#include "qe/video_object.h"

namespace game
{
CStartVideoCommand::CStartVideoCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    const auto find = [this, scene](const char* key) {
        // Without a scene both lookups give null, and the command completes without playing
        // anything.
        return scene != nullptr ? scene->FindVideo(qe::LevelText(GetArgument(key).c_str())) : nullptr;
    };
    qe::CVideoObject* video = find("video");
    qe::CVideoObject* sync = find("sync_with");
    if (video)
        video->PlayFrom(sync != nullptr ? sync->GetTime() : 0);
    SetComplete();
}

void RegisterStartVideoCommand()
{
    RegisterGameCommand<CStartVideoCommand>("start_video");
}
} // namespace game
