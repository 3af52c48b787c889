#pragma once
// The HUD's hints and the inventory convert points between the scene and the screen, and scroll the scene, through
// this proxy without knowing whether a scene view exists: the scene view registers itself as the provider while it
// lives; without one the points stay as they are and nothing scrolls. Main thread only.
#include "core/misc/float_vector.h"

namespace game
{
class ISceneViewProvider
{
public:
    virtual ~ISceneViewProvider() = default;
    virtual lk::misc::FloatVector SceneToScreenF(const lk::misc::FloatVector& point) = 0;
    virtual lk::misc::FloatVector ScreenToSceneF(const lk::misc::FloatVector& point) = 0;
    // Glides the scene so that the scene point comes to the middle.
    virtual void MoveViewTo(const lk::misc::FloatVector& scenePoint) = 0;
};

class SceneViewProxy : public ISceneViewProvider
{
public:
    static SceneViewProxy& GetInstance();

    lk::misc::FloatVector SceneToScreenF(const lk::misc::FloatVector& point) override;
    lk::misc::FloatVector ScreenToSceneF(const lk::misc::FloatVector& point) override;
    void MoveViewTo(const lk::misc::FloatVector& scenePoint) override;
    ~SceneViewProxy() override = default;
    // Not owned; null for none.
    void SetProvider(ISceneViewProvider* provider) { m_Provider = provider; }
    ISceneViewProvider* GetProvider() const { return m_Provider; }

private:
    SceneViewProxy() = default;

    ISceneViewProvider* m_Provider = nullptr;
};
} // namespace game
