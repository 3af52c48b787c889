#pragma once
// Touch gesture recognizers: the widget manager feeds them lists of touch points (window pixels) with the
// message time; a recognizer that sees its gesture reports it to the manager, which routes it like pointer input.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/int_vector.h"

namespace lk::gui
{
class CWidgetManagerBase;
}

namespace lk::gui::gestures
{
using Touches = std::vector<lk::misc::IntVector>;

class CBaseGestureRecognizer
{
public:
    enum State : int32_t
    {
        kPossible = 0,
        kBegan = 1,
        kChanged = 2,
        kEnded = 3,
        kCancelled = 4,
        kFailed = 5,
        kRecognized = 6,
    };

    CBaseGestureRecognizer(std::string name, int32_t kind) : m_Name(std::move(name)), m_Kind(kind) {}
    virtual ~CBaseGestureRecognizer() = default;

    virtual void TouchesBegan(const Touches& /*touches*/, uint32_t /*time*/) {}
    virtual void TouchesMoved(const Touches& /*touches*/, uint32_t /*time*/) {}
    virtual void TouchesEnded(const Touches& /*touches*/, uint32_t /*time*/) {}
    virtual void Update() {}
    virtual void Reset() { m_State = kPossible; }

    // The phase handed to the widgets: 1 began, 2 changed or recognized, 3 ended, else 0.
    static int32_t GetPhase(int32_t state);
    int32_t GetState() const { return m_State; }
    bool IsFinished() const { return m_State == kEnded || m_State == kCancelled || m_State == kFailed; }
    const std::string& GetName() const { return m_Name; }
    int32_t GetKind() const { return m_Kind; }
    // The manager the recognizer reports to; set when it is registered.
    void SetWidgetManager(CWidgetManagerBase* manager) { m_Manager = manager; }

protected:
    int32_t m_State = kPossible;
    CWidgetManagerBase* m_Manager = nullptr;

private:
    std::string m_Name;
    int32_t m_Kind;
};

using GestureRecognizerPtr = std::shared_ptr<CBaseGestureRecognizer>;

class CGestureRecognizerList
{
public:
    // Switches the platform's own gesture of a kind on or off; installed by the application.
    using SystemGestureSwitch = std::function<void(int32_t kind, bool enabled)>;

    explicit CGestureRecognizerList(CWidgetManagerBase* owner) : m_Owner(owner) {}
    void SetSystemGestureSwitch(SystemGestureSwitch fn) { m_SystemGesture = std::move(fn); }

    void Add(const GestureRecognizerPtr& recognizer);
    void Remove(const GestureRecognizerPtr& recognizer);
    bool Contains(const GestureRecognizerPtr& recognizer) const;
    void RemoveByName(const std::string& name);
    const std::vector<GestureRecognizerPtr>& GetRecognizers() const { return m_Recognizers; }

    void TouchesBegan(const Touches& touches, uint32_t time);
    void TouchesMoved(const Touches& touches, uint32_t time);
    void TouchesEnded(const Touches& touches, uint32_t time);
    void Update();

private:
    CWidgetManagerBase* m_Owner;
    SystemGestureSwitch m_SystemGesture;
    std::vector<GestureRecognizerPtr> m_Recognizers;
};

// The one-finger drag.
class CDragGestureRecognizer : public CBaseGestureRecognizer
{
public:
    explicit CDragGestureRecognizer(int32_t threshold);

    void TouchesBegan(const Touches& touches, uint32_t time) override;
    void TouchesMoved(const Touches& touches, uint32_t time) override;
    void TouchesEnded(const Touches& touches, uint32_t time) override;
    void Reset() override;

    float GetSpeed() const { return m_Speed; }

private:
    void Track(const lk::misc::IntVector& touch, uint32_t time);
    void Report();

    lk::misc::IntVector m_Start;
    lk::misc::IntVector m_Last;
    int32_t m_LastTime = 0;
    float m_Speed = 0.0f;
    int32_t m_SquaredThreshold;
};
} // namespace lk::gui::gestures
