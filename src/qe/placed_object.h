#pragma once
// What image and video objects share: a picture placed by its centre, sized, turned and tinted, drawn straight or
// under the transform its flips and angle make, and hit-tested in the picture's own pixels.
#include "core/misc/color.h"
#include "qe/scene_object.h"

namespace qe
{
class CPlacedObject : public CSceneObject
{
public:
    using CSceneObject::CSceneObject;

    void SetPosition(float x, float y) override;
    lk::misc::FloatVector GetPosition() const override { return {m_X, m_Y}; }
    lk::misc::FloatVector GetSize() const override { return {m_Width, m_Height}; }
    void SetSize(float width, float height) override;
    float GetAngle() const override { return m_Angle; }
    void SetAngle(float angle) override { m_Angle = angle; }
    const lk::misc::Color& GetColor() const { return m_Color; }
    void SetColor(const lk::misc::Color& color) { m_Color = color; }

protected:
    void SetPlacement(float x, float y, float width, float height, float angle, const lk::misc::Color& color);
    // The rectangle to draw into (left, top, width, height): the placement itself when nothing mirrors or turns
    // the object; else one around (0, 0), with the transform that mirrors (first), turns and moves it to the
    // centre pushed onto the renderer. True when the caller pops that transform after drawing.
    bool BeginDraw(lk::graphics::CRenderer& renderer, bool flipH, bool flipV, float rect[4]) const;
    // The point in the pixels of a pw x ph picture drawn over the placement: turned back by the angle, scaled
    // when the size is not the picture's. False outside the picture.
    bool ToPicturePixel(const lk::misc::IntVector& point, float pw, float ph, float& u, float& v) const;

    float m_X = 0.0f, m_Y = 0.0f;
    float m_Width = 0.0f, m_Height = 0.0f;
    float m_Angle = 0.0f;
    lk::misc::Color m_Color{255, 255, 255, 255};
};
} // namespace qe
