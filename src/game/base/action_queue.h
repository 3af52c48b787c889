#pragma once
// Timed actions run one after another, each with its own completion callback: an entry starts at the first Next
// after its predecessor finished. An action that is stopped instead of finishing never reports its end, so the
// queue stays on it and no later entry starts. Main thread only.
#include <cstddef>
#include <functional>
#include <list>
#include <utility>

#include "qe/actions/action.h"

namespace game
{
class CActionQueue : public qe::actions::CActionList
{
public:
    using Callback = std::function<void()>;

    CActionQueue() = default;
    ~CActionQueue();

    // Appends an entry; the queue holds the action.
    void Push(qe::actions::CAction* action, Callback callback = nullptr);
    // Once per frame: starts the first waiting entry when none runs, then updates the running actions.
    void Next();

    bool IsRunning() const { return m_Running; }
    size_t GetWaitingCount() const { return m_Entries.size(); }

private:
    static void OnActionDone(void* context, qe::actions::CAction* action);

    std::list<std::pair<qe::actions::ActionPtr, Callback>> m_Entries;
    bool m_Running = false;
    Callback m_CurrentCallback;
};
} // namespace game
