/*
 * Builds arrows through a factory registered by name; each hides once, before its first base
 * update.
 */
#include "game/scene/scene_arrow.h"

#include "game/base/events.h"
#include "qe/scene.h"

namespace game
{
void CSceneArrow::Update()
{
    if (!m_Initialised)
    {
        // The other flags are kept.
        SetFlags(GetFlags() | kHidden);
        m_Initialised = true;
    }
    CClipObject::Update();
}

void RegisterNavigationArrowObjectType()
{
    // The lambdas capture nothing, so they can run after this function returns.
    RunAtFirstShown([] {
        qe::RegisterSceneObjectType(qe::LevelText("navigation_arrow"),
                                    [](qe::CScene* scene) { return std::make_unique<CSceneArrow>(scene); });
    });
}
} // namespace game
