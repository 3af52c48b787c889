#pragma once
// Actions made of actions: all at once, or one after another. Each runs its children on a list of its own, on the
// clock of its first child.
#include <vector>

#include "qe/actions/action.h"

namespace qe::actions
{
class CGroupAction : public CAction
{
public:
    void OnFinish() override {}
    void Update() override;
    const std::vector<ActionPtr>& GetChildren() const { return m_Children; }

protected:
    explicit CGroupAction(std::vector<ActionPtr> children);

    std::vector<ActionPtr> m_Children;
    CActionList m_List;
};

// Lasts as long as its longest timed child (one that finishes at once takes no time); finishes once every child has.
// A stopped child never counts as finished.
class CParallelAction : public CGroupAction
{
public:
    CParallelAction(CAction* first, CAction* second, CAction* third = nullptr);
    explicit CParallelAction(std::vector<ActionPtr> children);
    void Start(uint32_t time) override;
    void OnStop() override;

private:
    static void OnChildDone(void* context, CAction* child);
};

// Lasts the sum of its children. Each child starts when the one before it was due to end, so late frames do not
// shift the timing; children whose time has passed by then are finished without being started.
class CSequenceAction : public CGroupAction
{
public:
    CSequenceAction(CAction* first, CAction* second, CAction* third = nullptr);
    explicit CSequenceAction(std::vector<ActionPtr> children);
    void Start(uint32_t time) override;
    void OnStop() override;

    // The running child's index; the child count once all are done.
    size_t GetCurrentIndex() const { return m_Current; }

private:
    void StartNext();
    static void OnChildDone(void* context, CAction* child);

    size_t m_Current = 0;
    uint32_t m_RunningStart = 0;
};
} // namespace qe::actions
