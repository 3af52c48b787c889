#pragma once
// Kind "path": a motion path placed in a quad, along which other objects of its clip move when their keys give a
// path parameter. Its quad is keyed like any object; followers read points and parameters from it.
#include "misc/anim/clip_object.h"

namespace lk::misc::anim
{
class CPathObject : public CClipObject
{
public:
    CPathObject() = default;

    void Render(lk::graphics::CRenderer&) override {}
    FloatVector GetPosition() const override { return {m_Quad.x, m_Quad.y}; }
    void SetPosition(const FloatVector& point) override;
    void SetCorners(const FloatVector corners[4]) override;
    void GetCorners(FloatVector out[4]) const override;
    void ResetCorners() override {}
    void SetRotation(float angle) override { m_Quad.angle = angle; }
    float GetRotation() const override { return m_Quad.angle; }
    void SetColor(const Color&) override {}
    Color GetColor() const override { return {}; }
    void SetAdditiveBlend(bool) override {}
    bool IsAdditiveBlend() const override { return false; }
    uint32_t GetFlags() const override { return 0; }
    void SetFlags(uint32_t) override {}
    uint32_t GetFlags2() const override { return 0; }
    void SetFlags2(uint32_t) override {}
    CBoundingQuad GetBounds() const override { return m_Quad; }
    void Init(const ClipObjectRecord& record, LoadPathHelper* paths) override;
    const char* KindName() const override { return "path"; }
    CClipObject* Clone() const override { return new CPathObject(*this); }

    void SetClosed(bool closed) { m_Closed = closed; }
    bool IsClosed() const { return m_Closed; }
    // What followers read: the clip-space point at a parameter ((-1, -1) while the path has no segment) and the
    // parameter of the path point nearest to a clip-space point, with the offset from the point to it.
    FloatVector GetPointAt(float parameter) const;
    float GetNearestParameter(const FloatVector& point, FloatVector& offset) const;

private:
    CBoundingQuad m_Quad{0.0f, 0.0f, {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}, 0.0f};
    bool m_Closed = true;
};
} // namespace lk::misc::anim
