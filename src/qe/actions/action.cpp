/*
 * Runs timed actions against a clock and keeps them in a list that is updated step by step. An
 * added action waits in a pending queue and joins the active ones at the next list update. Each
 * update then steps the running actions, reports the finished ones through their callbacks and
 * drops finished and stopped ones.
 */
#include "qe/actions/action.h"

#include "core/time/time_system.h"

namespace qe::actions
{
// The time line is created under the root at the first call and found by name afterwards; the time
// system has to exist by then.
lk::core::CTimeLine* GetActionsClock()
{
    lk::core::CTimeSystem* system = lk::core::GetTimeSystem();
    const lk::core::TimeLineName name("qe_actions");
    if (lk::core::CTimeLine* line = system->FindTimeLine(name))
        return line;
    return system->CreateTimeLine(name, system->GetRoot());
}

// ---------------------------------------------------------------------------------------------------------------
// CAction

CAction::CAction(lk::core::CTimeLine* clock)
{
    SetClock(clock);
}

CAction::~CAction() = default;

void CAction::SetClock(lk::core::CTimeLine* clock)
{
    m_Clock = clock ? clock : GetActionsClock();
}

uint32_t CAction::GetTime() const
{
    return static_cast<uint32_t>(m_Clock->m_Time);
}

void CAction::Start(uint32_t time)
{
    // Zero stands for the clock's current time.
    m_StartTime = time != 0 ? time : GetTime();
    m_LastUpdateTime = m_StartTime;
}

void CAction::Finish()
{
    m_Finished = true;
    OnFinish();
}

void CAction::Update()
{
    const uint32_t now = GetTime();
    // Started at 1000 and updated at 1016 and 1050, the action sees steps of 16 and 34.
    m_Delta = now - m_LastUpdateTime;
    m_LastUpdateTime = now;
}

bool CAction::IsExpired() const
{
    // -1 is asked for explicitly ("done at the first update"); other sums are taken wide so that long durations
    // and late start times never wrap.
    if (m_Duration == kFinishAtOnce)
        return true;
    // The end itself still counts as running: a start of 1000 with a duration of 500 expires at
    // 1501, not at 1500.
    return uint64_t{m_StartTime} + m_Duration < uint64_t{GetTime()};
}

// ---------------------------------------------------------------------------------------------------------------
// CActionList

CActionList::~CActionList() = default;

CAction* CActionList::Add(CAction* action, ActionCallback callback, void* context, bool startNow)
{
    if (!action)
        return nullptr;
    action->SetCallback(callback, context);
    m_Pending.emplace_back(action);
    if (startNow)
        action->Start(0);
    return action;
}

void CActionList::Update()
{
    for (ActionPtr& action : m_Pending)
        m_Active.push_back(std::move(action));
    m_Pending.clear();

    // StopAll changes this number, which tells the walk that m_Active was emptied under it and
    // that writing to m_Active[kept] would be out of range.
    const uint32_t generation = m_StopGeneration;
    // Kept entries are packed to the front as the walk goes; the list never grows during it (additions wait).
    size_t kept = 0;
    for (size_t i = 0; i < m_Active.size(); ++i)
    {
        // A copy, so that the action outlives a StopAll made from its own callback.
        const ActionPtr action = m_Active[i];
        bool drop = true;
        if (action->IsStopped())
        {
            action->OnStop();
        }
        else if (action->IsFinished())
        {
            // A callback with a null context is not called.
            if (action->GetCallback() && action->GetCallbackContext())
                action->GetCallback()(action->GetCallbackContext(), action.get());
        }
        else
        {
            // An action that finishes in this step stays listed; its callback comes at the next
            // list update.
            action->Update();
            drop = false;
        }
        if (generation != m_StopGeneration)
            return; // a callback or update emptied the list
        if (!drop)
            m_Active[kept++] = action;
    }
    // With A, B, C and B dropped, C has moved to index 1 and the leftover third entry is cut off.
    m_Active.resize(kept);
}

void CActionList::StopAll()
{
    ++m_StopGeneration;
    for (const ActionPtr& action : m_Active)
    {
        if (action)
            action->Stop();
    }
    m_Active.clear();
}
} // namespace qe::actions
