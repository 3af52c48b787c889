#pragma once
// An invisible polygonal click area, hit by the crossing rule.
#include "qe/scene_object.h"

namespace qe
{
class CAreaObject : public CSceneObject
{
public:
    explicit CAreaObject(CScene* scene);
    CAreaObject(const CAreaObject& other) = default;

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& filter) override;
    void Update() override {}
    bool HitTest(const lk::misc::IntVector& point) override;
    int32_t GetType() const override { return kTypeArea; }
    std::unique_ptr<CSceneObject> Clone() const override;
    void SetPosition(float x, float y) override;
    lk::misc::FloatVector GetPosition() const override;
    lk::misc::FloatVector GetSize() const override;
    void SetSize(float, float) override {}
    float GetAngle() const override { return 0.0f; }
    void SetAngle(float) override {}
    bool LoadAssets() override { return true; }
    void ReleaseAssets() override {}
    void Render(lk::graphics::CRenderer& renderer) override;

    void InitFromData(const CObjectView& record) override;

    // Min x, min y, max x, max y of the points; zeros without points.
    void GetBoundingRect(float rect[4]) const;
    // x, y, width, height of the bounding rectangle.
    void GetBounds(float rect[4]) const;
    const std::vector<lk::misc::FloatVector>& GetPoints() const { return m_Points; }
    void SetPoints(std::vector<lk::misc::FloatVector> points) { m_Points = std::move(points); }

private:
    const uint8_t* m_TypeRecord = nullptr;
    std::vector<lk::misc::FloatVector> m_Points;
};
} // namespace qe
