/*
 * Holds drawing state for nested code: a push copies the top entry, setters and ClipToPolygon edit
 * the copy, and a pop uncovers the old value. Reset gives each stack except the clip stack a
 * bottom entry, which the pop guard keeps so that Top() stays valid. An empty clip stack means no
 * clipping. Clip regions are stored in window pixels, so later transform changes do not move them.
 */
#include "graphics/render_state_stack.h"

#include <cmath>

#include "core/diag/log.h"
#include "graphics/vertex_batcher.h"

namespace lk::graphics
{
template <typename T> bool CStateStack<T>::Push(const char* name)
{
    if (m_Top < 0 || m_Top + 1 >= kDepth)
    {
        LK_LOG("renderer", 3, "%s stack: push refused at depth %d", name, m_Top + 1);
        return false;
    }
    m_Entries[static_cast<size_t>(m_Top + 1)] = m_Entries[static_cast<size_t>(m_Top)];
    ++m_Top;
    return true;
}

template <typename T> bool CStateStack<T>::Pop(const char* name, bool allowEmpty)
{
    // With allowEmpty the last pop takes m_Top from 0 to -1. A popped value stays in the array
    // until a push overwrites it or Clear runs, so a popped shader is still referenced until then.
    if (m_Top < (allowEmpty ? 0 : 1))
    {
        LK_LOG("renderer", 3, "%s stack: pop refused at depth %d", name, m_Top + 1);
        return false;
    }
    --m_Top;
    return true;
}

template <typename T> void CStateStack<T>::PushValue(const T& value)
{
    if (m_Top + 1 >= kDepth)
    {
        LK_LOG("renderer", 3, "state stack: push refused at depth %d", m_Top + 1);
        return;
    }
    m_Entries[static_cast<size_t>(++m_Top)] = value;
}

// The member bodies live in this source file, so a stack of a new type needs its own instantiation
// here to link.
template class CStateStack<lk::misc::Matrix3x3>;
template class CStateStack<lk::misc::Color>;
template class CStateStack<lk::misc::ClipPolygon>;
template class CStateStack<int32_t>;
template class CStateStack<std::shared_ptr<IShaderPrograms>>;
template class CStateStack<TextureStages>;

lk::misc::FloatVector TransformPoint(const lk::misc::Matrix3x3& m, const lk::misc::FloatVector& p)
{
    return {p.x * m.m11 + p.y * m.m21 + m.m31, p.x * m.m12 + p.y * m.m22 + m.m32};
}

lk::misc::Matrix3x3 InverseAffine(const lk::misc::Matrix3x3& m)
{
    const float det = m.m11 * m.m22 - m.m12 * m.m21;
    lk::misc::Matrix3x3 r;
    if (det == 0.0f || !std::isfinite(det))
        return r;
    const float a = m.m22 / det;
    const float b = -m.m12 / det;
    const float c = -m.m21 / det;
    const float d = m.m11 / det;
    // The last row undoes the translation after the inverse scale: for scale 2 and offset 10, a is
    // 0.5 and the new offset -5, so 30 maps back to 10.
    r.Set(a, b, 0.0f, c, d, 0.0f, -(m.m31 * a + m.m32 * c), -(m.m31 * b + m.m32 * d), 1.0f);
    return r;
}

void CRenderStateStack::Reset()
{
    m_Transform.Clear();
    m_Transform.PushValue(lk::misc::Matrix3x3{});
    m_Color.Clear();
    m_Color.PushValue(lk::misc::Color(255, 255, 255, 255));
    m_Clip.Clear();
    m_BlendMode.Clear();
    m_BlendMode.PushValue(BlendNormal);
    m_AlphaBlendMode.Clear();
    m_AlphaBlendMode.PushValue(AlphaBlendAdditive);
    m_Shader.Clear();
    m_Shader.PushValue(nullptr);
    m_TextureStages.Clear();
    m_TextureStages.PushValue(TextureStages{});
}

void CRenderStateStack::PushAll()
{
    m_Transform.Push("transform");
    m_Color.Push("colour");
    if (!m_Clip.IsEmpty())
        m_Clip.Push("clip");
    m_BlendMode.Push("blend mode");
    m_AlphaBlendMode.Push("alpha-blend mode");
    m_Shader.Push("shader");
    m_TextureStages.Push("texture stages");
}

void CRenderStateStack::PopAll()
{
    m_Transform.Pop("transform");
    m_Color.Pop("colour");
    // A region first set after PushAll sits at depth 1 with nothing beneath it; allowEmpty lets
    // this pop remove it and return to no clipping.
    if (!m_Clip.IsEmpty())
        m_Clip.Pop("clip", true);
    m_BlendMode.Pop("blend mode");
    m_AlphaBlendMode.Pop("alpha-blend mode");
    m_Shader.Pop("shader");
    m_TextureStages.Pop("texture stages");
}

void CRenderStateStack::SetViewFromAspect(const lk::misc::FloatVector& scale, const lk::misc::FloatVector& offset)
{
    m_ViewTransform.Set(scale.x, 0, 0, 0, scale.y, 0, offset.x, offset.y, 1);
}

void CRenderStateStack::ClipToPolygon(const lk::misc::FloatVector quad[4])
{
    const lk::misc::Matrix3x3 m = m_Transform.Top() * m_ViewTransform;
    lk::misc::ClipPolygon q;
    for (int i = 0; i < 4; ++i)
        q.Add(TransformPoint(m, quad[i]));
    if (m_Clip.IsEmpty())
    {
        m_Clip.PushValue(q);
        return;
    }
    lk::misc::ClipPolygon& r = m_Clip.Top();
    if (r.Count() == 0)
        return;
    // Clipping again to nearly the same quad, corner by corner in the same order, replaces the
    // region instead of intersecting two almost coincident outlines.
    if (r.Count() == 4)
    {
        bool near = true;
        for (int i = 0; i < 4 && near; ++i)
            near = std::fabs(r.points[i].x - q.points[i].x) < 0.5f && std::fabs(r.points[i].y - q.points[i].y) < 0.5f;
        if (near)
        {
            r = q;
            return;
        }
    }
    lk::misc::ClipPolygon out;
    // Fewer than three points enclose no area. The entry stays on the stack as an empty region,
    // which hides everything, unlike an empty stack.
    lk::misc::ClipConvex(r, q, out);
    if (out.Count() < 3)
        out.last = -1;
    r = out;
}
} // namespace lk::graphics
