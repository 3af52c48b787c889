#pragma once
// What the Level page plays on the demo level: the door's two command lists of scene_a's script, joined into one
// sequence and run through the command registry (the key fades out, the click, a pause, the key comes back); a leaf
// that falls through the scene on an accelerated move, again each time it has left; and the page's title sliding
// in on the page's own action list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/path.h"
#include "core/misc/float_vector.h"
#include "qe/actions/action.h"
#include "qe/scripts/command_base.h"

namespace lk::gui
{
class CBaseWidget;
}
namespace qe
{
class CLevelDescription;
class CScene;
class CSceneObject;
} // namespace qe

// A sequence record holding copies of the given command records, in order.
std::vector<uint8_t> MakeSequenceRecord(const std::vector<qe::CCommandView>& children);

class CLevelPagePlay
{
public:
    CLevelPagePlay() = default;
    ~CLevelPagePlay();
    CLevelPagePlay(const CLevelPagePlay&) = delete;
    CLevelPagePlay& operator=(const CLevelPagePlay&) = delete;

    // The correct commands of the first scene's action blocks "open_door" and "use_key", from the level's script
    // data; false with the reason.
    bool LoadCommands(const qe::CLevelDescription& level, std::string& error);
    // Starts the commands on the scene unless they are running; false when they are, or were not loaded.
    bool RunCommands(qe::CScene* scene);
    // The same for the correct commands of "open_door" alone: the key fades out, the click, a pause.
    bool RunOpenDoor(qe::CScene* scene);
    bool IsRunning() const { return m_Command != nullptr; }

    // A leaf put on top of the scene, falling through it.
    void StartLeaf(qe::CScene* scene);
    qe::CSceneObject* GetLeaf() const { return m_Leaf; }

    // The widget slides in from one point to the other, fading in on the way.
    void SlideIn(lk::gui::CBaseWidget* widget, const lk::misc::FloatVector& from, const lk::misc::FloatVector& to);

    // Once per frame: the running commands and both action lists.
    void Update();
    // Commands and actions end where they are; the leaf leaves its scene.
    void Stop();

private:
    static void OnLeafLanded(void* context, qe::actions::CAction* action);
    void DropLeaf();

    bool Run(const std::vector<uint8_t>& tree, qe::CScene* scene);

    std::vector<uint8_t> m_Tree;
    std::vector<uint8_t> m_OpenTree;
    qe::scripts::CommandPtr m_Command;
    // Made afresh by Stop: a list let go of drops its pending actions too.
    std::unique_ptr<qe::actions::CActionList> m_PageActions = std::make_unique<qe::actions::CActionList>();
    std::unique_ptr<qe::actions::CActionList> m_SceneActions = std::make_unique<qe::actions::CActionList>();
    qe::CSceneObject* m_Leaf = nullptr;
    uint32_t m_Drops = 0;
};
