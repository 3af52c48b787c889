#pragma once
// The renderer's current state: seven stacks of 32 entries (transform, colour, clip region, blend mode,
// alpha-blend mode, shader, texture stages) and the view transform. A push past the 32nd entry and a pop of
// the last entry are refused with a log line, so a caller's imbalance never reaches outside the stacks.
#include <array>
#include <cstdint>
#include <memory>

#include "core/misc/color.h"
#include "core/misc/geometry.h"
#include "core/misc/matrix3x3.h"
#include "platform/gpu/device.h"

namespace lk::graphics
{
class CSurface;
class IShaderPrograms;

template <typename T> class CStateStack
{
public:
    static constexpr int32_t kDepth = 32;

    // Copies the top entry into the next one; false (nothing changes) when the stack is full or empty. A refusal
    // is logged by the renderer's wrappers and drawing goes on, so callers may ignore the result.
    bool Push(const char* name);
    // False (nothing changes) when only the bottom entry is left, unless allowEmpty.
    bool Pop(const char* name, bool allowEmpty = false);
    // Empties the stack; entries left by pops let go of what they hold (shader references).
    void Clear()
    {
        m_Entries.fill(T{});
        m_Top = -1;
    }
    void PushValue(const T& value);
    bool IsEmpty() const { return m_Top < 0; }
    int32_t GetTop() const { return m_Top; }
    T& Top() { return m_Entries[static_cast<size_t>(m_Top)]; }
    const T& Top() const { return m_Entries[static_cast<size_t>(m_Top)]; }

private:
    std::array<T, kDepth> m_Entries{};
    int32_t m_Top = -1;
};

using TextureStages = std::array<CSurface*, lk::plat::gpu::kStageCount>;

class CRenderStateStack
{
public:
    CRenderStateStack() { Reset(); }

    // Empties every stack and pushes the initial entries; the clip stack stays empty (no clipping).
    void Reset();
    void PushAll();
    void PopAll();

    CStateStack<lk::misc::Matrix3x3> m_Transform;
    CStateStack<lk::misc::Color> m_Color;
    CStateStack<lk::misc::ClipPolygon> m_Clip;
    CStateStack<int32_t> m_BlendMode;
    CStateStack<int32_t> m_AlphaBlendMode;
    CStateStack<std::shared_ptr<IShaderPrograms>> m_Shader;
    CStateStack<TextureStages> m_TextureStages;
    lk::misc::Matrix3x3 m_ViewTransform;

    std::shared_ptr<IShaderPrograms> GetShader() const { return m_Shader.Top(); }
    void SetShader(std::shared_ptr<IShaderPrograms> shader) { m_Shader.Top() = std::move(shader); }
    // The view transform from the aspect: scale, then offset.
    void SetViewFromAspect(const lk::misc::FloatVector& scale, const lk::misc::FloatVector& offset);
    // Intersects the current clip region with a quad of local coordinates.
    void ClipToPolygon(const lk::misc::FloatVector quad[4]);

    // Maps vertices of local coordinates through the current and view transforms into window pixels, clips
    // them to the current region (unless noClip) and moves them onto Direct3D 9's pixel centres. count is
    // updated; the clipped list never grows past capacity (triangles that would not fit are dropped).
    void TransformAndClip(lk::plat::gpu::Vertex* vertices, uint32_t& count, bool noClip,
                          uint32_t capacity = kMaxClipVertices) const;
    // Clipping alone, in place. Two vertices are a line and stay a line: the part of the segment inside.
    void ClipVertices(lk::plat::gpu::Vertex* vertices, uint32_t& count, uint32_t capacity = kMaxClipVertices) const;

    static constexpr uint32_t kMaxClipVertices = 128;
};

// Clips a triangle list (or one line of two vertices) to a convex region of at least three points; texture
// coordinates of new points follow each triangle's plane.
void ClipVerticesToRegion(const lk::misc::ClipPolygon& region, lk::plat::gpu::Vertex* vertices, uint32_t& count,
                          uint32_t capacity);

// A point through a transform of the row-vector convention.
lk::misc::FloatVector TransformPoint(const lk::misc::Matrix3x3& m, const lk::misc::FloatVector& p);
// The inverse of an affine transform (third column 0, 0, 1); identity for a singular one.
lk::misc::Matrix3x3 InverseAffine(const lk::misc::Matrix3x3& m);
} // namespace lk::graphics
