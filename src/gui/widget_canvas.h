#pragma once
// What the widget tree asks of the renderer while it draws: nested states, transform, colour, clipping and
// solid shapes. CRendererCanvas puts it on the renderer.
#include <vector>

#include "core/misc/color.h"
#include "core/misc/float_vector.h"
#include "core/misc/matrix3x3.h"

namespace lk::graphics
{
class CRenderer;
}

namespace lk::gui
{
class IWidgetCanvas
{
public:
    virtual ~IWidgetCanvas() = default;

    virtual void PushState() = 0;
    virtual void PopState() = 0;
    // The current transform becomes m x current: m applies first.
    virtual void MultiplyTransform(const lk::misc::Matrix3x3& m) = 0;
    virtual lk::misc::Color GetColor() const = 0;
    virtual void SetColor(const lk::misc::Color& color) = 0;
    // Narrows the drawable region to the quad, given in current coordinates.
    virtual void ClipToQuad(const lk::misc::FloatVector quad[4]) = 0;
    virtual void FillQuad(const lk::misc::FloatVector quad[4], const lk::misc::Color& color) = 0;
    virtual void DrawLine(const lk::misc::FloatVector& from, const lk::misc::FloatVector& to,
                          const lk::misc::Color& color) = 0;
};

// Point p through m in the row-vector convention.
lk::misc::FloatVector TransformPoint(const lk::misc::Matrix3x3& m, const lk::misc::FloatVector& p);
lk::misc::Matrix3x3 TranslationMatrix(float x, float y);

// Keeps the state stack itself and hands the renderer solid quads in design units, clipped on the processor.
class CRendererCanvas : public IWidgetCanvas
{
public:
    explicit CRendererCanvas(lk::graphics::CRenderer& renderer);
    ~CRendererCanvas() override;

    void PushState() override;
    void PopState() override;
    void MultiplyTransform(const lk::misc::Matrix3x3& m) override;
    lk::misc::Color GetColor() const override { return m_States.back().color; }
    void SetColor(const lk::misc::Color& color) override { m_States.back().color = color; }
    void ClipToQuad(const lk::misc::FloatVector quad[4]) override;
    void FillQuad(const lk::misc::FloatVector quad[4], const lk::misc::Color& color) override;
    void DrawLine(const lk::misc::FloatVector& from, const lk::misc::FloatVector& to,
                  const lk::misc::Color& color) override;

private:
    struct State
    {
        lk::misc::Matrix3x3 transform;
        lk::misc::Color color;
        bool clipped = false;
        // Convex, in design units.
        std::vector<lk::misc::FloatVector> clip;
    };
    void FillPolygon(std::vector<lk::misc::FloatVector> polygon, const lk::misc::Color& color);

    lk::graphics::CRenderer& m_Renderer;
    lk::misc::Color m_SavedColor;
    std::vector<State> m_States;
};
} // namespace lk::gui
