/*
 * Runs a tree of game clocks from one time source. Tick turns the elapsed source time into a step
 * in whole milliseconds and sends it through the root line; a line applies its own speed or pause
 * and passes the result to its timers and child lines. The system's sets own the objects, while
 * the sets inside the lines are only links, so creation and destruction go through the system to
 * keep both in step. One global instance is created on demand and can be replaced.
 */
#include "core/time/time_system.h"

#include <chrono>
#include <vector>

#include "core/diag/log.h"

namespace lk::core
{

uint32_t g_FrameTimeStamp = 0;

namespace
{
CTimeSystem* g_TimeSystem = nullptr;

void StepPauseCount(uint8_t& count, bool pause)
{
    // Pauses nest: two need two resumes. A resume without a pause is ignored, since the unsigned
    // count would otherwise wrap to 255.
    if (pause)
        ++count;
    else if (count != 0)
        --count;
}

// Timers and lines carry the same clock state.
template <typename T> void CopyClockState(const T& from, T& to)
{
    // Name, owner and system are not copied, so the target keeps its own place in the tree.
    to.m_Time = from.m_Time;
    to.m_Delta = from.m_Delta;
    to.m_PauseCount = from.m_PauseCount;
    to.m_Speed = from.m_Speed;
}

// A paused clock stands still for the frame; a running one moves by the parent's step at its own speed.
template <typename T> void AdvanceClock(T& clock, int32_t ms)
{
    if (clock.m_PauseCount != 0)
    {
        // A line hands this delta down, so a zero here also stops everything below it.
        clock.m_Delta = 0;
        return;
    }
    // The fraction is cut off and not carried over: 15 ms at speed 0.5 moves the clock by 7.
    clock.m_Delta = static_cast<int32_t>(static_cast<float>(ms) * clock.m_Speed);
    clock.m_Time += clock.m_Delta;
}

// Moves an item out of its old owner's set into the new owner's (either may be null).
template <typename Item, typename Owner>
void MoveTo(Item* item, Owner*& owner, Owner* to, std::set<Item*> Owner::*members)
{
    // The owner is a reference to the item's own field, so the old set must be updated before the
    // field is overwritten.
    if (owner)
        (owner->*members).erase(item);
    owner = to;
    if (owner)
        (owner->*members).insert(item);
}
} // namespace

double CSteadyTimeSource::GetMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------------------------------------------
// CTimer

void CTimer::Pause(bool pause)
{
    StepPauseCount(m_PauseCount, pause);
}

void CTimer::Destroy()
{
    // The timer is deleted by this call; the caller must not use it afterwards.
    m_System->DestroyTimer(this);
}

CTimer* CTimer::Clone(CTimeLine* timeLine)
{
    // Without a given line the clone joins the original's line rather than the root.
    CTimer* clone = m_System->CreateTimer(timeLine ? timeLine : m_TimeLine);
    CopyClockState(*this, *clone);
    return clone;
}

void CTimer::SetTimeLine(CTimeLine* timeLine)
{
    // A null line detaches the timer: the system still owns it, but no tick reaches it.
    MoveTo(this, m_TimeLine, timeLine, &CTimeLine::m_Timers);
}

// ---------------------------------------------------------------------------------------------------------------
// CTimeLine

CTimer* CTimeLine::CreateTimer()
{
    return m_System->CreateTimer(this);
}

void CTimeLine::Pause(bool pause)
{
    StepPauseCount(m_PauseCount, pause);
}

void CTimeLine::Destroy()
{
    m_System->DestroyTimeLine(this);
}

CTimeLine* CTimeLine::Clone(CTimeLine* parent)
{
    // Taken before the clone exists: it may land among this line's own children.
    const std::vector<CTimer*> timers(m_Timers.begin(), m_Timers.end());
    const std::vector<CTimeLine*> children(m_Children.begin(), m_Children.end());
    // The clone has no name, because registering the same one would take over the original's entry
    // in the name lookup.
    CTimeLine* clone = m_System->CreateTimeLine(TimeLineName(), parent ? parent : m_Parent);
    for (CTimer* timer : timers)
        timer->Clone(clone);
    for (CTimeLine* child : children)
        child->Clone(clone);
    CopyClockState(*this, *clone);
    return clone;
}

void CTimeLine::SetParent(CTimeLine* parent)
{
    MoveTo(this, m_Parent, parent, &CTimeLine::m_Children);
}

CTimeLine* CTimeLine::FindChild(const TimeLineName& name) const
{
    if (name.empty())
        return nullptr;
    // Searches direct children only. The set is ordered by address, so which of several children
    // with the same name is found is not defined.
    for (CTimeLine* child : m_Children)
    {
        if (child->m_Name == name)
            return child;
    }
    return nullptr;
}

void CTimeLine::Advance(int32_t ms)
{
    // This line moves first because its delta is the step for everything below. A step of 20 at
    // line speed 0.5 gives 10, which a timer of speed 2 turns into 20.
    AdvanceClock(*this, ms);
    for (CTimer* timer : m_Timers)
        AdvanceClock(*timer, m_Delta);
    for (CTimeLine* child : m_Children)
        child->Advance(m_Delta);
}

// ---------------------------------------------------------------------------------------------------------------
// CTimeSystem

CTimeSystem::CTimeSystem(std::unique_ptr<ITimeSource> source) : m_Source(std::move(source))
{
    Start();
    // m_Root is not set yet during this call, so the new line gets no parent and becomes the root.
    m_Root = CreateTimeLine(TimeLineName(), nullptr);
    m_Elapsed = static_cast<int32_t>(GetElapsedSourceTime());
}

CTimeSystem::~CTimeSystem()
{
    // Deleted directly, since DestroyTimer would erase from the set being iterated.
    for (CTimer* timer : m_Timers)
        delete timer;
    for (CTimeLine* line : m_TimeLines)
        delete line;
}

void CTimeSystem::Start()
{
    if (!m_Source)
        m_Source = std::make_unique<CSteadyTimeSource>();
    m_BaseTime = m_Source->GetMs();
    LK_LOG("core", 1, "Time system choose monotonic clock");
}

float CTimeSystem::GetElapsedSourceTime()
{
    // Subtracted as doubles before narrowing, because a raw clock reading may be too large for a
    // float to resolve milliseconds.
    return static_cast<float>(m_Source->GetMs() - m_BaseTime);
}

void CTimeSystem::Tick()
{
    const float t = GetElapsedSourceTime() - m_PauseOffset;
    // Measured from the whole milliseconds already counted, so fractions are not lost: readings of
    // 116.7 and 133.4 after 100 give steps of 16 and 17.
    const float delta = t - static_cast<float>(m_Elapsed);
    m_Elapsed = static_cast<int32_t>(t);
    // Through the signed value: the first ticks may come before the initial offset has passed.
    g_FrameTimeStamp = static_cast<uint32_t>(m_Elapsed);
    m_Root->Advance(static_cast<int32_t>(delta));
    // Read after the advance, so it includes the root's pause and speed.
    m_FrameDelta = m_Root->m_Delta;
}

void CTimeSystem::PauseAll(bool pause)
{
    const uint8_t before = m_Root->m_PauseCount;
    StepPauseCount(m_Root->m_PauseCount, pause);
    // Only the release of the last pause counts; a resume while nothing was paused must not shift
    // the offset.
    if (!pause && before != 0 && m_Root->m_PauseCount == 0)
    {
        // Game time continues where the last tick left it: the offset swallows the time since then.
        const float elapsed = GetElapsedSourceTime();
        // If the last tick left 5000 and the resume comes at 5300, the offset is 300; a tick at
        // 5316 then sees 5016 and steps by 16.
        m_PauseOffset = elapsed - static_cast<float>(m_Elapsed);
        m_Elapsed = static_cast<int32_t>(elapsed - m_PauseOffset);
    }
}

int32_t CTimeSystem::GetTime() const
{
    return m_Root->m_Time;
}

CTimer* CTimeSystem::CreateTimer(CTimeLine* timeLine)
{
    CTimer* timer = new CTimer(this);
    timer->m_TimeLine = timeLine ? timeLine : m_Root;
    // The first set gives the system ownership, the second lets the line advance the timer.
    m_Timers.insert(timer);
    timer->m_TimeLine->m_Timers.insert(timer);
    return timer;
}

void CTimeSystem::DestroyTimer(CTimer* timer)
{
    // Looks up the address without reading through it, so null or a timer already removed is
    // simply ignored.
    auto it = m_Timers.find(timer);
    if (it == m_Timers.end())
        return;
    if (timer->m_TimeLine && HasTimeLine(timer->m_TimeLine))
        timer->m_TimeLine->m_Timers.erase(timer);
    m_Timers.erase(it);
    delete timer;
}

CTimeLine* CTimeSystem::CreateTimeLine(const TimeLineName& name, CTimeLine* parent)
{
    CTimeLine* line = new CTimeLine(this);
    line->m_Name = name;
    line->m_Parent = parent ? parent : m_Root;
    m_TimeLines.insert(line);
    // The newest line of a name wins the lookup; an older one stays in the tree but is no longer
    // found by name.
    if (!line->m_Name.empty())
        m_NamedTimeLines[line->m_Name] = line;
    if (line->m_Parent)
        line->m_Parent->m_Children.insert(line);
    return line;
}

void CTimeSystem::DestroyTimeLine(CTimeLine* line)
{
    if (!HasTimeLine(line))
        return;
    // Tick and the default parent of new lines and timers rely on the root.
    if (line == m_Root)
    {
        LK_LOG("core", 3, "Time system: the root time line cannot be destroyed");
        return;
    }
    if (!line->m_Name.empty())
    {
        // A newer line of the same name keeps its entry.
        auto named = m_NamedTimeLines.find(line->m_Name);
        if (named != m_NamedTimeLines.end() && named->second == line)
            m_NamedTimeLines.erase(named);
    }
    if (line->m_Parent && HasTimeLine(line->m_Parent))
        line->m_Parent->m_Children.erase(line);
    while (!line->m_Timers.empty())
    {
        CTimer* timer = *line->m_Timers.begin();
        DestroyTimer(timer);
        // DestroyTimer has usually unlinked it already; this erase, which uses only the address,
        // guarantees that the loop ends.
        line->m_Timers.erase(timer);
    }
    while (!line->m_Children.empty())
    {
        CTimeLine* child = *line->m_Children.begin();
        // Child lines are destroyed along with their own timers and children, not moved to another
        // parent.
        DestroyTimeLine(child);
        line->m_Children.erase(child);
    }
    m_TimeLines.erase(line);
    delete line;
}

CTimeLine* CTimeSystem::FindTimeLine(const TimeLineName& name) const
{
    if (name.empty())
        return nullptr;
    auto it = m_NamedTimeLines.find(name);
    return it == m_NamedTimeLines.end() ? nullptr : it->second;
}

CTimeSystem* GetTimeSystem()
{
    if (!g_TimeSystem)
        g_TimeSystem = new CTimeSystem();
    return g_TimeSystem;
}

void ResetTimeSystem(std::unique_ptr<ITimeSource> source)
{
    // This also deletes its timers and lines, so pointers to them, such as those held by CPid
    // objects, become invalid.
    delete g_TimeSystem;
    g_TimeSystem = new CTimeSystem(std::move(source));
}

} // namespace lk::core
