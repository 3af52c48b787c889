#include "game/frontend/start_video_command.h"

#include <map>

#include "game/base/game_functions.h"
#include "qe/scene.h"
#include "qe/scripts/command_factory.h"
#include "qe/video_object.h"

namespace game
{
CStartVideoCommand::CStartVideoCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CCommandBase(scene, scriptContext)
{
    const std::map<Name, Name> arguments = CommandArgsToMap(record);
    const auto value = [&arguments](const char* key) {
        const auto found = arguments.find(Name(key));
        return found != arguments.end() ? qe::LevelText(found->second.c_str()) : qe::LevelText();
    };
    qe::CVideoObject* video = scene != nullptr ? scene->FindVideo(value("video")) : nullptr;
    qe::CVideoObject* sync = scene != nullptr ? scene->FindVideo(value("sync_with")) : nullptr;
    if (video)
        video->PlayFrom(sync != nullptr ? sync->GetTime() : 0);
    SetComplete();
}

void RegisterStartVideoCommand()
{
    qe::scripts::GetCommandFactory()->Register(
        qe::LevelText("start_video"),
        [](const qe::CCommandView& record, qe::CScene* scene, void* context) -> qe::scripts::CommandPtr {
            return std::make_unique<CStartVideoCommand>(record, scene, context);
        });
}
} // namespace game
