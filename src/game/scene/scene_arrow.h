#pragma once
// A navigation arrow of a scene: a clip object that hides itself at its first update, so that it stays invisible
// until a script shows it. The flag is not saved: an arrow built anew hides again whatever its restored flags say.
#include <memory>

#include "qe/clip_object.h"

namespace game
{
class CSceneArrow : public qe::CClipObject
{
public:
    explicit CSceneArrow(qe::CScene* scene) : CClipObject(scene) {}
    // Keeps the flag: a copy of an arrow already updated does not hide again.
    CSceneArrow(const CSceneArrow& other) = default;
    ~CSceneArrow() override = default;

    void Update() override;
    std::unique_ptr<qe::CSceneObject> Clone() const override { return std::make_unique<CSceneArrow>(*this); }

    bool m_Initialised = false;
};

// "navigation_arrow" in the quest engine's object types, at the first shown widget.
void RegisterNavigationArrowObjectType();
} // namespace game
