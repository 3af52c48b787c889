/*
 * Runs child actions side by side or in a row, on a list owned by the group. The group's Update
 * drives that list, the list reports each finished child to OnChildDone, and that callback
 * finishes the group or starts the next child. The group's own duration is not tested here; it is
 * there for those who ask, such as an enclosing group adding up its children.
 */
#include "qe/actions/group_actions.h"

#include <algorithm>

namespace qe::actions
{
namespace
{
std::vector<ActionPtr> MakeChildren(CAction* first, CAction* second, CAction* third)
{
    std::vector<ActionPtr> children;
    for (CAction* child : {first, second, third})
    {
        if (child)
            children.emplace_back(child);
    }
    return children;
}

lk::core::CTimeLine* FirstClock(const std::vector<ActionPtr>& children)
{
    // This reads the caller's list before the constructor body drops its null entries, so it has
    // to skip them itself. The base is initialised before m_Children, so the list has not been
    // moved away yet.
    for (const ActionPtr& child : children)
    {
        if (child)
            return child->GetClock();
    }
    return nullptr;
}

// A child asked to finish at once takes no time of its group.
uint64_t TimeTaken(const CAction& action)
{
    const uint32_t duration = action.GetDuration();
    return duration == kFinishAtOnce ? 0 : duration;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CGroupAction

CGroupAction::CGroupAction(std::vector<ActionPtr> children)
    : CAction(FirstClock(children)), m_Children(std::move(children))
{
    // Null entries of a caller's list are dropped here, so that the children can be used without checks.
    std::erase(m_Children, nullptr);
}

void CGroupAction::Update()
{
    CAction::Update();
    // Child callbacks arrive during this call, so the group may be finished when it returns.
    m_List.Update();
}

// ---------------------------------------------------------------------------------------------------------------
// CParallelAction

CParallelAction::CParallelAction(CAction* first, CAction* second, CAction* third)
    : CParallelAction(MakeChildren(first, second, third))
{
}

CParallelAction::CParallelAction(std::vector<ActionPtr> children) : CGroupAction(std::move(children))
{
    // Children that finish at once take no time: the parallel lasts as long as its timed children, or finishes at
    // once itself when it has no other.
    uint32_t longest = 0;
    // An empty group counts as timed and gets duration 0. Children of 300, kFinishAtOnce and 500
    // give 500; without the skip below, the marker would win as the largest number.
    bool timed = m_Children.empty();
    for (const ActionPtr& child : m_Children)
    {
        if (child->GetDuration() == kFinishAtOnce)
            continue;
        timed = true;
        longest = std::max(longest, child->GetDuration());
    }
    SetDuration(timed ? longest : kFinishAtOnce);
}

void CParallelAction::Start(uint32_t time)
{
    CAction::Start(time);
    // The children are queued without startNow, since that would start them with Start(0), the
    // clock's now, instead of the time given to the group.
    for (const ActionPtr& child : m_Children)
        m_List.Add(child.get(), &CParallelAction::OnChildDone, this, false);
    for (const ActionPtr& child : m_Children)
        child->Start(time);
    // Nothing to wait for: no child callback would ever come.
    if (m_Children.empty())
        Finish();
}

void CParallelAction::OnStop()
{
    for (const ActionPtr& child : m_Children)
        child->Stop();
}

void CParallelAction::OnChildDone(void* context, CAction* /*child*/)
{
    auto* self = static_cast<CParallelAction*>(context);
    // A callback arriving after the group has finished must not finish it a second time.
    if (self->m_Finished)
        return;
    for (const ActionPtr& child : self->m_Children)
    {
        if (!child->IsFinished())
            return;
    }
    self->Finish();
}

// ---------------------------------------------------------------------------------------------------------------
// CSequenceAction

CSequenceAction::CSequenceAction(CAction* first, CAction* second, CAction* third)
    : CSequenceAction(MakeChildren(first, second, third))
{
}

CSequenceAction::CSequenceAction(std::vector<ActionPtr> children) : CGroupAction(std::move(children))
{
    // Summed in 64 bits and capped one below kFinishAtOnce, so that a long sequence is never
    // mistaken for one that ends at once. Two kNoEnd children add up to exactly that cap; a third
    // would pass it.
    uint64_t sum = 0;
    for (const ActionPtr& child : m_Children)
        sum += TimeTaken(*child);
    SetDuration(static_cast<uint32_t>(std::min<uint64_t>(sum, kFinishAtOnce - 1)));
}

void CSequenceAction::Start(uint32_t time)
{
    CAction::Start(time);
    m_Current = 0;
    // Read after the base Start, which has replaced a time of 0 by the clock's now.
    m_RunningStart = m_StartTime;
    StartNext();
}

void CSequenceAction::StartNext()
{
    const uint64_t now = GetTime();
    // Children due to end before now are finished directly, without the list, so no callback comes
    // and the index moves on here. With a running start of 1000, now 1160 and children of 100, 50
    // and 300, the first two finish and the third starts at 1150, already 10 ms in. One ending
    // exactly now is still started.
    while (m_Current < m_Children.size())
    {
        CAction& child = *m_Children[m_Current];
        const uint64_t end = uint64_t{m_RunningStart} + TimeTaken(child);
        if (!(end < now))
            break;
        child.Finish();
        m_RunningStart = static_cast<uint32_t>(end);
        ++m_Current;
    }
    if (m_Current == m_Children.size())
    {
        Finish();
        return;
    }
    CAction* child = m_Children[m_Current].get();
    // Add only queues the child, so this also works when called from a callback inside
    // m_List.Update.
    m_List.Add(child, &CSequenceAction::OnChildDone, this, false);
    child->Start(m_RunningStart);
}

void CSequenceAction::OnStop()
{
    // Later children have not been started, and once all are done the index is past the end.
    if (m_Current < m_Children.size())
        m_Children[m_Current]->Stop();
}

void CSequenceAction::OnChildDone(void* context, CAction* child)
{
    auto* self = static_cast<CSequenceAction*>(context);
    // Only the running child may move the sequence on; a callback from another one would skip a
    // step.
    if (self->m_Finished || self->m_Current >= self->m_Children.size() || self->m_Children[self->m_Current] != child)
        return;
    // Past the child that ended, then on as at the start.
    self->m_RunningStart = static_cast<uint32_t>(uint64_t{self->m_RunningStart} + TimeTaken(*child));
    ++self->m_Current;
    // The clock is read again: if a child due at 1100 reports at 1130, a following child of 20 ms,
    // due at 1120, is finished in this same call.
    self->StartNext();
}
} // namespace qe::actions
