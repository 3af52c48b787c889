/*
 * Gives widget code a scene object that needs no assets and draws nothing. Position, size and
 * angle are plain values behind their setters and getters, and HitTest reads the first two, so a
 * test can move or resize the box and see the hit area follow at once. Loading succeeds without
 * doing anything.
 */
#pragma once
// A scene object for tests and benchmarks of widgets bound to scene objects: a rectangle about its position, hit
// inside, turned only in its angle. Put into a live scene with CScene::InsertObjectOnTop.
#include <memory>

#include "qe/scene_object.h"

namespace lk::test
{
class CBoxObject : public qe::CSceneObject
{
public:
    CBoxObject(qe::CScene* scene, lk::misc::FloatVector position, lk::misc::FloatVector size)
        : qe::CSceneObject(scene), m_Position(position), m_Size(size)
    {
    }
    // Adds nothing to the list and reports success, as the box uses no resources.
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>&,
                                                      const lk::String<char, 88>&) override
    {
        return lk::res::kOk;
    }
    void Update() override {}
    // The left and top edges count, the right and bottom ones do not. A box of 10 by 10 at (0, 0)
    // is hit from -5 up to but not including 5 on each axis, so boxes side by side do not share an
    // edge point, and a box of size 0 is never hit. The angle is ignored.
    bool HitTest(const lk::misc::IntVector& point) override
    {
        const auto x = static_cast<float>(point.x) - m_Position.x;
        const auto y = static_cast<float>(point.y) - m_Position.y;
        return x >= -m_Size.x / 2.0f && x < m_Size.x / 2.0f && y >= -m_Size.y / 2.0f && y < m_Size.y / 2.0f;
    }
    int32_t GetType() const override { return kTypeImage; }
    // A member-wise copy, so the clone starts with the same scene, position, size and angle.
    std::unique_ptr<qe::CSceneObject> Clone() const override { return std::make_unique<CBoxObject>(*this); }
    void SetPosition(float x, float y) override { m_Position = {x, y}; }
    lk::misc::FloatVector GetPosition() const override { return m_Position; }
    lk::misc::FloatVector GetSize() const override { return m_Size; }
    void SetSize(float width, float height) override { m_Size = {width, height}; }
    float GetAngle() const override { return m_Angle; }
    void SetAngle(float angle) override { m_Angle = angle; }
    bool LoadAssets() override { return true; }
    void ReleaseAssets() override {}
    void Render(lk::graphics::CRenderer&) override {}

private:
    lk::misc::FloatVector m_Position;
    lk::misc::FloatVector m_Size;
    float m_Angle = 0.0f;
};
} // namespace lk::test
