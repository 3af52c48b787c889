#pragma once
// The game's "open_scene" command (exactly one argument: the scene id): the quest view holding the command's level
// opens the scene (a miniscene over the current scene, any other scene in place of the main one); complete once the
// view has opened it or shows it. Another argument count, a scene id the level lacks, a level no quest view holds or
// an opening the view refuses completes at once.
#include "game/base/events.h"
#include "qe/scripts/command_base.h"

namespace qe
{
class CScene;
}

namespace game
{
class CQuestView;

class COpenSceneCommand : public qe::scripts::CCommandBase
{
public:
    COpenSceneCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
    void Update() override;

private:
    // The view's current scene is the target (or either is gone): complete.
    void CheckShown();

    qe::CScene* m_Target = nullptr;
    CQuestView* m_View = nullptr;
    // The view's announcements of openings.
    Listener m_Opened;
};

// Puts "open_scene" into the command registry, in place of any command of the name.
void RegisterOpenSceneCommand();
} // namespace game
