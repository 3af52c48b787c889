#pragma once
// What the Level page plays on the demo level beside its scripts: a leaf that falls through the scene on an
// accelerated move, again each time it has left, and the page's title sliding in on the page's own action list.
#include <cstdint>
#include <memory>

#include "core/misc/float_vector.h"
#include "qe/actions/action.h"
#include "qe/scene_object.h"

namespace lk::gui
{
class CBaseWidget;
}
namespace qe
{
class CScene;
class CSceneObject;
} // namespace qe

class CLevelPagePlay
{
public:
    CLevelPagePlay() = default;
    ~CLevelPagePlay();
    CLevelPagePlay(const CLevelPagePlay&) = delete;
    CLevelPagePlay& operator=(const CLevelPagePlay&) = delete;

    // A leaf put on top of the scene, falling through it.
    void StartLeaf(qe::CScene* scene);
    qe::CSceneObject* GetLeaf() const { return m_Leaf.Get(); }

    // The widget slides in from one point to the other, fading in on the way.
    void SlideIn(lk::gui::CBaseWidget* widget, const lk::misc::FloatVector& from, const lk::misc::FloatVector& to);

    // Once per frame: both action lists.
    void Update();
    // The actions end where they are; the leaf leaves its scene.
    void Stop();

private:
    static void OnLeafLanded(void* context, qe::actions::CAction* action);
    void DropLeaf();

    // Made afresh by Stop: a list let go of drops its pending actions too.
    std::unique_ptr<qe::actions::CActionList> m_PageActions = std::make_unique<qe::actions::CActionList>();
    std::unique_ptr<qe::actions::CActionList> m_SceneActions = std::make_unique<qe::actions::CActionList>();
    qe::CSceneObjectRef m_Leaf;
    uint32_t m_Drops = 0;
};

// The demo level's minigame "chest_puzzle": a stand-in with no board of its own, which ends when it is skipped.
// Registered when the sample starts, so that the minigame block of scene_b finds it.
void RegisterSampleMinigames();
