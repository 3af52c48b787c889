/*
 * Holds an object's centre, size, angle and colour, and uses them both to draw it and to map a
 * screen point back to a pixel of its picture.
 */
#include "qe/placed_object.h"

#include <cmath>

#include "core/misc/matrix3x3.h"
#include "graphics/renderer.h"

namespace qe
{
void CPlacedObject::SetPosition(float x, float y)
{
    m_X = x;
    m_Y = y;
}

void CPlacedObject::SetSize(float width, float height)
{
    m_Width = width;
    m_Height = height;
}

void CPlacedObject::SetPlacement(float x, float y, float width, float height, float angle, const lk::misc::Color& color)
{
    SetPosition(x, y);
    SetSize(width, height);
    m_Angle = angle;
    m_Color = color;
}

bool CPlacedObject::BeginDraw(lk::graphics::CRenderer& renderer, bool flipH, bool flipV, float rect[4]) const
{
    rect[2] = m_Width;
    rect[3] = m_Height;
    if (!flipH && !flipV && !AngleCounts(m_Angle))
    {
        // The position is the centre: x 100 and width 40 give a left edge of 80.
        rect[0] = m_X - m_Width / 2.0f;
        rect[1] = m_Y - m_Height / 2.0f;
        return false;
    }
    rect[0] = -m_Width / 2.0f;
    rect[1] = -m_Height / 2.0f;
    // The rectangle is centred on the origin so that mirroring and rotation turn about the
    // object's centre. The result true tells the caller that a transform was pushed and has to be
    // popped after drawing.
    renderer.PushTransform();
    renderer.MultiplyTransform(lk::misc::Matrix3x3::MakeScale(flipH ? -1.0f : 1.0f, flipV ? -1.0f : 1.0f) *
                               lk::misc::Matrix3x3::MakeRotation(m_Angle) *
                               lk::misc::Matrix3x3::MakeTranslation(m_X, m_Y));
    return true;
}

bool CPlacedObject::ToPicturePixel(const lk::misc::IntVector& point, float pw, float ph, float& u, float& v) const
{
    const lk::misc::FloatVector d =
        UnrotateOffset(static_cast<float>(point.x) - m_X, static_cast<float>(point.y) - m_Y, m_Angle);
    u = m_Width / 2.0f + d.x;
    v = m_Height / 2.0f + d.y;
    // Scales only when the whole-number size differs from the picture's: at width 200 with pw 100,
    // u 150 becomes 75.
    if (std::trunc(m_Width) != pw || std::trunc(m_Height) != ph)
    {
        u = u * pw / m_Width;
        v = v * ph / m_Height;
    }
    // Written so that a NaN from a zero size misses.
    return u >= 0.0f && v >= 0.0f && u < pw && v < ph;
}
} // namespace qe
