#pragma once
// Turns two analog axis values (a game controller's stick, each about -1 to 1) into movement of the system
// cursor scaled by the frame time, or per axis into key presses and releases sent to the widget manager.
// Every axis starts disabled.
#include <cstdint>

namespace lk::gui
{
class CWidgetManagerBase;

class CAnalogCursorController
{
public:
    explicit CAnalogCursorController(CWidgetManagerBase& manager) : m_Manager(manager) {}

    // A value whose magnitude is below its axis's dead zone is stored as 0.
    void SetAxisValues(float x, float y);
    // Axis 0 is X, 1 is Y; other indexes are ignored.
    void SetAxisEnabled(int axis, bool enabled);
    bool IsAxisEnabled(int axis) const;
    // Cursor pixels per millisecond at full deflection.
    void SetAxisSpeed(int axis, float speed);
    float GetAxisSpeed(int axis) const;
    void SetAxisDeadZone(int axis, float deadZone);
    float GetAxisDeadZone(int axis) const;
    // Releases nothing: both pressed marks are cleared; threshold and keys are kept only in key mode.
    void SetAxisKeys(int axis, bool keyMode, float threshold, int32_t negativeKey, int32_t positiveKey);
    bool IsAxisKeyMode(int axis) const;

    // Once per frame: moves the cursor by the axes' displacement, or sends their keys.
    void Update();

private:
    struct Axis
    {
        float speed = 0.0f;
        float deadZone = 0.0f;
        float keyThreshold = 0.5f;
        int32_t negativeKey = 0;
        int32_t positiveKey = 0;
        bool enabled = false;
        bool keyMode = false;
        bool negativePressed = false;
        bool positivePressed = false;
    };

    Axis* Find(int axis) { return axis == 0 || axis == 1 ? &m_Axes[axis] : nullptr; }
    const Axis* Find(int axis) const { return axis == 0 || axis == 1 ? &m_Axes[axis] : nullptr; }
    float Step(Axis& axis, float value);
    void PressKey(int32_t key, bool& pressed, bool down);

    CWidgetManagerBase& m_Manager;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    Axis m_Axes[2];
};
} // namespace lk::gui
