/*
 * Passes touch events to a list of gesture recognizers and implements one that follows a
 * single-touch drag. The list resets finished recognizers when a new touch begins and otherwise
 * skips them. The drag recognizer keeps its start, last point and speed, moves through its states
 * as events arrive, and reports to the widget manager.
 */
#include "gui/gestures.h"

#include <algorithm>
#include <cmath>

#include "gui/widget_manager.h"

namespace lk::gui::gestures
{
// A drag stays in kRecognized while it moves, so that state shares phase 2 with kChanged. Failed
// and possible states fall to 0.
int32_t CBaseGestureRecognizer::GetPhase(int32_t state)
{
    switch (state)
    {
    case kBegan:
        return 1;
    case kChanged:
    case kRecognized:
        return 2;
    case kEnded:
        return 3;
    default:
        return 0;
    }
}

void CGestureRecognizerList::Add(const GestureRecognizerPtr& recognizer)
{
    // A null or repeated recognizer is dropped before the system gesture callback, which thus runs
    // once per actual addition.
    if (!recognizer || Contains(recognizer))
        return;
    m_Recognizers.push_back(recognizer);
    recognizer->SetWidgetManager(m_Owner);
    if (m_SystemGesture)
        m_SystemGesture(recognizer->GetKind(), false);
}

void CGestureRecognizerList::Remove(const GestureRecognizerPtr& recognizer)
{
    std::erase(m_Recognizers, recognizer);
}

bool CGestureRecognizerList::Contains(const GestureRecognizerPtr& recognizer) const
{
    return std::find(m_Recognizers.begin(), m_Recognizers.end(), recognizer) != m_Recognizers.end();
}

void CGestureRecognizerList::RemoveByName(const std::string& name)
{
    // Add compares pointers, not names, so several recognizers may share a name; all of them go.
    std::erase_if(m_Recognizers, [&name](const GestureRecognizerPtr& r) { return r->GetName() == name; });
}

void CGestureRecognizerList::TouchesBegan(const Touches& touches, uint32_t time)
{
    // A recognizer may report into the tree, and the tree may change the list: walk a copy.
    const std::vector<GestureRecognizerPtr> recognizers = m_Recognizers;
    for (const GestureRecognizerPtr& r : recognizers)
    {
        if (r->IsFinished())
            r->Reset();
        // Asked again because the state may have changed in Reset.
        if (!r->IsFinished())
            r->TouchesBegan(touches, time);
    }
}

void CGestureRecognizerList::TouchesMoved(const Touches& touches, uint32_t time)
{
    // A recognizer removed by an earlier one in this round still gets the event, because the copy
    // lists it.
    const std::vector<GestureRecognizerPtr> recognizers = m_Recognizers;
    for (const GestureRecognizerPtr& r : recognizers)
    {
        if (!r->IsFinished())
            r->TouchesMoved(touches, time);
    }
}

void CGestureRecognizerList::TouchesEnded(const Touches& touches, uint32_t time)
{
    const std::vector<GestureRecognizerPtr> recognizers = m_Recognizers;
    for (const GestureRecognizerPtr& r : recognizers)
    {
        if (!r->IsFinished())
            r->TouchesEnded(touches, time);
    }
}

void CGestureRecognizerList::Update()
{
    const std::vector<GestureRecognizerPtr> recognizers = m_Recognizers;
    for (const GestureRecognizerPtr& r : recognizers)
    {
        if (!r->IsFinished())
            r->Update();
    }
}

CDragGestureRecognizer::CDragGestureRecognizer(int32_t threshold)
    : CBaseGestureRecognizer("CDragGestureRecognizer", 4), m_SquaredThreshold(threshold * threshold)
{
}

void CDragGestureRecognizer::TouchesBegan(const Touches& touches, uint32_t time)
{
    if (touches.size() != 1 || m_State != kPossible)
    {
        m_State = kFailed;
        return;
    }
    m_Start = touches[0];
    m_Last = touches[0];
    m_LastTime = static_cast<int32_t>(time);
    m_Speed = 0.0f;
    m_State = kBegan;
    // The start is reported at once as phase 1 with speed 0, before the threshold is passed.
    Report();
}

void CDragGestureRecognizer::Track(const lk::misc::IntVector& touch, uint32_t time)
{
    const int32_t now = static_cast<int32_t>(time);
    // Two events at the same time would divide by zero, so the earlier speed is kept. A move of 3,
    // 4 in 10 time units gives 0.5.
    if (now != m_LastTime)
    {
        const float dx = static_cast<float>(touch.x - m_Last.x);
        const float dy = static_cast<float>(touch.y - m_Last.y);
        m_Speed = std::hypot(dx, dy) / std::fabs(static_cast<float>(now - m_LastTime));
    }
    m_Last = touch;
    m_LastTime = now;
}

void CDragGestureRecognizer::TouchesMoved(const Touches& touches, uint32_t time)
{
    if (touches.size() != 1)
    {
        m_State = kFailed;
    }
    else
    {
        const int64_t dx = touches[0].x - m_Start.x;
        const int64_t dy = touches[0].y - m_Start.y;
        // Measured from the start, so slow moves add up. With threshold 10, a move of 6, 8 gives
        // 100 and is not enough; 7, 8 gives 113 and is.
        if (m_State == kBegan && dx * dx + dy * dy > m_SquaredThreshold)
            m_State = kRecognized;
        Track(touches[0], time);
    }
    // Moves below the threshold are tracked but not reported. A wrong touch count is reported as
    // phase 0.
    if (m_State != kPossible && m_State != kBegan)
        Report();
}

void CDragGestureRecognizer::TouchesEnded(const Touches& touches, uint32_t time)
{
    // Taken before the state is overwritten: an end without a beginning is not reported, while a
    // tap below the threshold still reports phase 3.
    const int32_t was = m_State;
    if (touches.size() != 1)
    {
        m_State = kFailed;
    }
    else
    {
        m_State = kEnded;
        Track(touches[0], time);
    }
    if (was != kPossible)
        Report();
}

void CDragGestureRecognizer::Reset()
{
    CBaseGestureRecognizer::Reset();
    m_Start = {};
    m_Last = {};
    m_LastTime = 0;
    m_Speed = 0.0f;
}

void CDragGestureRecognizer::Report()
{
    // Sends the last tracked point, so Track has to run before this. Without a manager the report
    // is dropped.
    if (m_Manager)
        m_Manager->OnDragGesture(m_Last, m_Speed, GetPhase(m_State));
}
} // namespace lk::gui::gestures
