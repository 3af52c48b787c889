#pragma once
// Timed actions: something that changes over time on a clock (a time line of the time system) and is driven once
// per frame by an action list, which calls its completion callback once it has finished. Main thread only.
#include <cstdint>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/ref_counted_obj.h"

namespace lk::core
{
class CTimeLine;
}

namespace qe::actions
{
class CAction;
using ActionPtr = boost::intrusive_ptr<CAction>;
using ActionCallback = void (*)(void* context, CAction* action);

// A duration that ends an action at its first update, whatever its start time.
constexpr uint32_t kFinishAtOnce = 0xFFFFFFFF;
// A duration that never ends by time: the action ends when it is finished or stopped from outside.
constexpr uint32_t kNoEnd = 0x7FFFFFFF;

// The clock of actions on widgets and of delays made without one: the time line "qe_actions", made under the root
// time line when it is missing.
lk::core::CTimeLine* GetActionsClock();

class CAction : public lk::misc::CRefCountedObj
{
public:
    // No clock: "qe_actions".
    explicit CAction(lk::core::CTimeLine* clock = nullptr);
    ~CAction() override;

    // Start time and last update time become the time, or the clock's now when it is 0.
    virtual void Start(uint32_t time);
    virtual uint32_t GetDuration() const { return m_Duration; }
    // Sets the finished flag, then applies the end state.
    virtual void Finish();
    // Every kind calls the base first: it takes the delta since the last update.
    virtual void Update();
    virtual void OnStop() {}
    virtual void OnFinish() = 0;

    void SetDuration(uint32_t duration) { m_Duration = duration; }
    uint32_t GetTime() const;
    bool IsExpired() const;
    uint32_t GetElapsed() const { return GetTime() - m_StartTime; }

    bool IsFinished() const { return m_Finished; }
    bool IsStopped() const { return m_Stopped; }
    // Its list drops it at the next update with OnStop, without the callback.
    void Stop() { m_Stopped = true; }

    void SetCallback(ActionCallback callback, void* context)
    {
        m_Callback = callback;
        m_CallbackContext = context;
    }
    ActionCallback GetCallback() const { return m_Callback; }
    void* GetCallbackContext() const { return m_CallbackContext; }

    lk::core::CTimeLine* GetClock() const { return m_Clock; }
    uint32_t GetStartTime() const { return m_StartTime; }
    uint32_t GetLastUpdateTime() const { return m_LastUpdateTime; }
    uint32_t GetDelta() const { return m_Delta; }

protected:
    void SetClock(lk::core::CTimeLine* clock);

    bool m_Finished = false;
    bool m_Stopped = false;
    ActionCallback m_Callback = nullptr;
    void* m_CallbackContext = nullptr;
    uint32_t m_Duration = 0;
    uint32_t m_StartTime = 0;
    uint32_t m_LastUpdateTime = 0;
    uint32_t m_Delta = 0;
    lk::core::CTimeLine* m_Clock = nullptr;
};

// Runs actions: those added wait in the pending list and join the active ones at the next update.
class CActionList
{
public:
    CActionList() = default;
    // Releases every action without OnStop.
    ~CActionList();
    CActionList(const CActionList&) = delete;
    CActionList& operator=(const CActionList&) = delete;

    // Keeps the callback in the action and queues it; started at once (Start (0)) when asked.
    CAction* Add(CAction* action, ActionCallback callback = nullptr, void* context = nullptr, bool startNow = false);
    void Update();
    // Marks every active action stopped and drops it, without OnStop; pending actions stay.
    void StopAll();

    bool IsEmpty() const { return m_Active.empty() && m_Pending.empty(); }
    size_t GetActiveCount() const { return m_Active.size(); }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    std::vector<ActionPtr> m_Active;
    std::vector<ActionPtr> m_Pending;
    // Changes at every StopAll, so that an update walking the active list notices a callback that emptied it.
    uint32_t m_StopGeneration = 0;
};
} // namespace qe::actions
