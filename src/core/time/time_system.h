#pragma once
// Game time: one process-wide millisecond source and a tree of time lines, each with its own speed and
// nestable pause, carrying the timers that game objects read. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "core/misc/fixed_string.h"

namespace lk::core
{

// At most 23 characters.
using TimeLineName = lk::String<char, 24>;

// Where the time system reads its milliseconds from; tests put in a clock they drive by hand.
class ITimeSource
{
public:
    virtual ~ITimeSource() = default;
    // Monotonic time in milliseconds (any origin).
    virtual double GetMs() = 0;
};

// The monotonic clock of the machine (std::chrono::steady_clock).
class CSteadyTimeSource : public ITimeSource
{
public:
    double GetMs() override;
};

class CTimeLine;
class CTimeSystem;

class CTimer
{
public:
    void Pause(bool pause);
    void Destroy();
    // A new timer on the line (null: this timer's own line) with this timer's time, delta, pauses and speed.
    CTimer* Clone(CTimeLine* timeLine = nullptr);
    void SetTimeLine(CTimeLine* timeLine);

    int32_t m_Time = 0;
    int32_t m_Delta = 0;
    uint8_t m_PauseCount = 0;
    float m_Speed = 1.0f;
    CTimeLine* m_TimeLine = nullptr;

private:
    friend class CTimeSystem;
    explicit CTimer(CTimeSystem* system) : m_System(system) {}
    CTimeSystem* m_System;
};

class CTimeLine
{
public:
    CTimer* CreateTimer();
    void Pause(bool pause);
    void Destroy();
    // Deep copy (timers and descendants) under the parent (null: this line's own parent), with an empty name.
    CTimeLine* Clone(CTimeLine* parent = nullptr);
    void SetParent(CTimeLine* parent);
    CTimeLine* FindChild(const TimeLineName& name) const;
    void Advance(int32_t ms);

    TimeLineName m_Name;
    std::set<CTimeLine*> m_Children;
    std::set<CTimer*> m_Timers;
    int32_t m_Time = 0;
    int32_t m_Delta = 0;
    uint8_t m_PauseCount = 0;
    float m_Speed = 1.0f;
    CTimeLine* m_Parent = nullptr;

private:
    friend class CTimeSystem;
    explicit CTimeLine(CTimeSystem* system) : m_System(system) {}
    CTimeSystem* m_System;
};

class CTimeSystem
{
public:
    // Null source: the machine's monotonic clock.
    explicit CTimeSystem(std::unique_ptr<ITimeSource> source = nullptr);
    ~CTimeSystem();
    CTimeSystem(const CTimeSystem&) = delete;
    CTimeSystem& operator=(const CTimeSystem&) = delete;

    void Tick();
    void PauseAll(bool pause);
    int32_t GetTime() const;

    CTimer* CreateTimer(CTimeLine* timeLine = nullptr);
    void DestroyTimer(CTimer* timer);
    CTimeLine* CreateTimeLine(const TimeLineName& name, CTimeLine* parent = nullptr);
    void DestroyTimeLine(CTimeLine* timeLine);
    CTimeLine* FindTimeLine(const TimeLineName& name) const;

    CTimeLine* GetRoot() const { return m_Root; }
    bool HasTimer(const CTimer* timer) const { return m_Timers.count(const_cast<CTimer*>(timer)) != 0; }
    bool HasTimeLine(const CTimeLine* line) const { return m_TimeLines.count(const_cast<CTimeLine*>(line)) != 0; }

    std::set<CTimer*> m_Timers;
    std::set<CTimeLine*> m_TimeLines;
    std::map<TimeLineName, CTimeLine*> m_NamedTimeLines;
    CTimeLine* m_Root = nullptr;
    int32_t m_Elapsed = 0;
    float m_PauseOffset = 20.0f;
    int32_t m_FrameDelta = 0;

private:
    void Start();
    // Source time since the start, in single precision as the frame arithmetic expects.
    float GetElapsedSourceTime();

    std::unique_ptr<ITimeSource> m_Source;
    double m_BaseTime = 0.0;
};

CTimeSystem* GetTimeSystem();
// Replaces the process-wide time system by a fresh one on the given source (null: the monotonic clock).
// For tests: every pointer into the old system becomes invalid.
void ResetTimeSystem(std::unique_ptr<ITimeSource> source = nullptr);

// Written by every tick: the frame's time stamp, used to mark when a surface was last used.
extern uint32_t g_FrameTimeStamp;

} // namespace lk::core
