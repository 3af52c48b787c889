#pragma once
// The pan-and-zoom camera of a view: a scale and a pan position driven by PID glides, fitted to the viewport
// by a scale type and clamped so that the content covers the viewport.
#include <cstdint>
#include <functional>

#include "core/time/pid.h"

namespace lk::misc
{

class CViewController
{
public:
    using Vec2 = CPidPoint::Vec2;

    enum ScaleType : int32_t
    {
        SCALE_FILL = 0,
        SCALE_WORK_AREA = 1,
        // The only type that lets the user zoom and pan.
        SCALE_USER = 2,
    };

    // screen = (content - pan) * scale + viewport / 2, per axis.
    struct Transform
    {
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float offsetX = 0.0f;
        float offsetY = 0.0f;

        Vec2 Apply(Vec2 content) const { return {content.x * scaleX + offsetX, content.y * scaleY + offsetY}; }
        Vec2 Inverse(Vec2 screen) const { return {(screen.x - offsetX) / scaleX, (screen.y - offsetY) / scaleY}; }
    };

    CViewController();
    // Settings and both values with their glides; the rest callback stays with the original.
    CViewController(const CViewController& other);
    CViewController& operator=(const CViewController& other);
    CViewController& operator=(CViewController&& other) = default;

    Transform GetTransform(bool consume);
    void Update();
    void ApplyScaleType(bool immediate);
    void ZoomAt(Vec2 screenPoint, float factor, bool immediate);
    void PanBy(Vec2 screenDelta, bool immediate);
    void Fling(Vec2 velocity, float factor, bool immediate);
    void ZoomToLimit(Vec2 contentPoint, bool useMinimum, bool immediate);
    void CenterOn(Vec2 contentPoint, bool immediate);
    // True when an axis changed by at least the float epsilon.
    bool ClampScale(Vec2& scale) const;
    bool ClampPan(Vec2& pan, bool useTargetScale) const;

    bool m_Locked = false;
    bool m_Enabled = true;
    bool m_Changed = false;
    int32_t m_ScaleType = SCALE_FILL;
    float m_ViewportWidth = 1024.0f;
    float m_ViewportHeight = 768.0f;
    float m_ContentWidth = 1024.0f;
    float m_ContentHeight = 768.0f;
    float m_WorkAreaX = 0.0f;
    float m_WorkAreaY = 0.0f;
    float m_WorkAreaWidth = 1024.0f;
    float m_WorkAreaHeight = 768.0f;
    CPidPoint m_Scale;
    CPidPoint m_Pan;
    float m_MinScaleX = 1.0f;
    float m_MinScaleY = 1.0f;
    float m_MaxScaleX = 1.0f;
    float m_MaxScaleY = 1.0f;
    float m_MarginLeft = 0.0f;
    float m_MarginTop = 0.0f;
    float m_MarginRight = 0.0f;
    float m_MarginBottom = 0.0f;
    std::function<void()> m_RestCallback;
    bool m_CallbackOnce = false;

private:
    bool UserOperationAllowed() const { return !m_Locked && m_ScaleType == SCALE_USER; }
    // Immediate: set at once and drop the glide; otherwise glide there.
    void MoveTo(CPidPoint& value, Vec2 target, bool immediate);
    Vec2 Fit() const;
};

} // namespace lk::misc
