#include "game/base/action_queue.h"

namespace game
{
CActionQueue::~CActionQueue()
{
    m_CurrentCallback = nullptr;
    m_Entries.clear();
}

void CActionQueue::Push(qe::actions::CAction* action, Callback callback)
{
    if (action)
        m_Entries.emplace_back(qe::actions::ActionPtr(action), std::move(callback));
}

void CActionQueue::Next()
{
    if (!m_Running && !m_Entries.empty())
    {
        std::pair<qe::actions::ActionPtr, Callback> entry = std::move(m_Entries.front());
        m_Entries.pop_front();
        m_CurrentCallback = std::move(entry.second);
        m_Running = true;
        // Started here: an action the list only holds would never begin its timing or its own start step.
        Add(entry.first.get(), &CActionQueue::OnActionDone, this, true);
    }
    Update();
}

void CActionQueue::OnActionDone(void* context, qe::actions::CAction* /*action*/)
{
    auto* queue = static_cast<CActionQueue*>(context);
    queue->m_Running = false;
    // Taken out first: the callback may push an entry or even call Next, which sets a callback of its own.
    const Callback callback = std::move(queue->m_CurrentCallback);
    queue->m_CurrentCallback = nullptr;
    if (callback)
        callback();
}
} // namespace game
