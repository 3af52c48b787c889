/*
 * Turns the elapsed time of a timed action into a value from 0 to 1 for a callback: Start hands
 * out 0, Update the eased ratio, and OnFinish the closing 1.
 */
#include "game/widgets/custom_action.h"

namespace game
{
CCustomAction::CCustomAction(uint32_t duration, std::function<void(float)> valueCallback)
    : m_ValueCallback(std::move(valueCallback))
{
    SetDuration(duration);
}

CCustomAction::~CCustomAction() = default;

void CCustomAction::Start(uint32_t time)
{
    qe::actions::CAction::Start(time);
    SetValue(0.0f);
}

void CCustomAction::Update()
{
    qe::actions::CAction::Update();
    // The base update may have finished the action; another value now would follow the final 1.
    if (m_Finished)
        return;
    if (IsExpired())
    {
        Finish();
        return;
    }
    // An action of no duration stands at its start until it has expired.
    const float duration = static_cast<float>(m_Duration);
    // With 125 of 500 elapsed the ratio is 0.25.
    const float ratio = m_Duration != 0 ? static_cast<float>(GetElapsed()) / duration : 0.0f;
    SetValue(m_Easing ? m_Easing(ratio, duration) : ratio);
}

void CCustomAction::OnFinish()
{
    SetValue(1.0f);
}

void CCustomAction::SetValue(float value)
{
    m_Value = value;
    if (m_ValueCallback)
        m_ValueCallback(value);
}
} // namespace game
