#pragma once
// Kind "path": a motion path placed in a quad, along which other objects of its clip move when their keys give a
// path parameter. Its quad is keyed like any object; followers read points and parameters from it.
#include "anim/bezier_path.h"
#include "anim/clip_object.h"

namespace lk::misc::anim
{
class CPathObject : public CClipObject
{
public:
    CPathObject() = default;

    // Drawn in yellow while visible, for tools.
    void Render(lk::graphics::CRenderer& renderer) override;
    FloatVector GetPosition() const override { return {m_Path.GetQuad().x, m_Path.GetQuad().y}; }
    void SetPosition(const FloatVector& point) override;
    void SetCorners(const FloatVector corners[4]) override;
    void GetCorners(FloatVector out[4]) const override;
    void ResetCorners() override {}
    void SetRotation(float angle) override;
    float GetRotation() const override { return m_Path.GetQuad().angle; }
    void SetColor(const Color&) override {}
    Color GetColor() const override { return {}; }
    void SetAdditiveBlend(bool) override {}
    bool IsAdditiveBlend() const override { return false; }
    uint32_t GetFlags() const override { return 0; }
    void SetFlags(uint32_t) override {}
    uint32_t GetFlags2() const override { return 0; }
    void SetFlags2(uint32_t) override {}
    CBoundingQuad GetBounds() const override { return m_Path.GetQuad(); }
    // Within 3 units of the sampled path.
    bool HitTest(const FloatVector& point) const override;
    // The base's, then the closed flag and the record's points in order.
    void Init(const ClipObjectRecord& record, LoadPathHelper* paths) override;
    const char* KindName() const override { return "path"; }
    CClipObject* Clone() const override { return new CPathObject(*this); }

    // The path itself (a path object follows no path: this hides the followed path of the base).
    CBezierPath& GetPath() { return m_Path; }
    const CBezierPath& GetPath() const { return m_Path; }
    void SetClosed(bool closed) { m_Path.SetClosed(closed); }
    bool IsClosed() const { return m_Path.IsClosed(); }
    // What followers read: the clip-space point at a parameter ((-1, -1) while the path has no segment) and the
    // parameter of the path point nearest to a clip-space point, with the offset from the point to it.
    FloatVector GetPointAt(float parameter) const { return m_Path.GetPointAt(parameter); }
    float GetNearestParameter(const FloatVector& point, FloatVector& offset) const
    {
        return m_Path.GetNearestParameter(point, offset);
    }

private:
    CBezierPath m_Path;
};
} // namespace lk::misc::anim
