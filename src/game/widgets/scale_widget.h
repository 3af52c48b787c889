#pragma once
// A zoomed and pannable container: its children are drawn scaled and shifted by the pan offset, the pointer input
// is mapped back into their space, and drags the children do not take pan the content within its bounds.
#include "gui/base_widget.h"

namespace game
{
class CScaleWidget : public lk::gui::CWidget
{
public:
    CScaleWidget();
    ~CScaleWidget() override;

    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnGestureBit200(lk::misc::IntVector point, int pass) override;
    // Handed on to the children as a drag gesture.
    bool OnGestureBit2000(lk::misc::IntVector point, float value, int32_t a, int32_t b, int pass) override;
    // What the children do not take pans the content while the gesture moves (phase 2); always taken.
    bool OnDragGesture(lk::misc::IntVector point, float speed, int32_t phase, int pass) override;
    // The widget's keys, "x_scale" and "y_scale"; the size loaded becomes the base size. A scale of 0 is a template
    // error: the widget stays inert.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    lk::gui::WidgetPtr Clone() const override { return new CScaleWidget(*this); }

    void SetScale(float x, float y) { m_Scale = {x, y}; }
    lk::misc::FloatVector GetScale() const { return m_Scale; }
    // Kept between (size - scale * base size) / 2 and 0 on each axis.
    void SetOffset(float x, float y);
    lk::misc::FloatVector GetOffset() const { return m_Offset; }
    void SetBaseSize(float width, float height) { m_BaseSize = {width, height}; }
    lk::misc::FloatVector GetBaseSize() const { return m_BaseSize; }
    // A point of the widget in the children's space: point / scale - offset per axis.
    lk::misc::IntVector ToContentPoint(lk::misc::IntVector point) const;
    lk::misc::FloatVector ToContentPointF(lk::misc::FloatVector point) const;
    // A scale of 0 on an axis maps no point: the widget neither draws nor takes input.
    bool IsInert() const { return m_Scale.x == 0.0f || m_Scale.y == 0.0f; }

protected:
    CScaleWidget(const CScaleWidget& source) = default;

private:
    lk::misc::FloatVector m_Scale{1.0f, 1.0f};
    lk::misc::FloatVector m_Offset;
    lk::misc::FloatVector m_BaseSize;
    lk::misc::IntVector m_LastDragPoint;
};

lk::gui::WidgetPtr CreateScaleWidget();
// Registers the type "scale_widget".
void RegisterScaleWidgetType();
} // namespace game
