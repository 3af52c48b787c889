/*
 * Drives a clip object's properties from a sorted track of key points and an own clock. Init binds
 * the object to a record; the clock is either a timer or an offset from the system time, and
 * GetObjectTime hides which. ApplyKeys reads it once per step: a stopped object just looks up the
 * values for that time, while a playing or paused one walks the keys since m_LastAppliedTime, so
 * sounds and markers of passed keys fire too. Values end up in the virtual setters of the concrete
 * kind. Changes to the clock must keep m_LastAppliedTime in step, since it decides which keys
 * count as passed.
 */
#include "anim/clip_object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "anim/clip_geometry.h"
#include "anim/path_object.h"
#include "core/time/time_system.h"

namespace lk::misc::anim
{
namespace
{
float Cross(const FloatVector& a, const FloatVector& b)
{
    return a.x * b.y - a.y * b.x;
}

FloatVector Minus(const FloatVector& a, const FloatVector& b)
{
    return {a.x - b.x, a.y - b.y};
}

// A path parameter brought into [0, 1).
float ReduceParameter(float k)
{
    // Values up to 1.001 are kept as they are, so the end of a path, 1, does not jump to its start
    // through rounding. Examples: 1.25 gives 0.25, and -0.25 gives 0.75.
    float v = std::fabs(k);
    if (v > 1.001f)
        v -= std::floor(v);
    if (k < 0.0f)
        v = 1.0f - v;
    return v;
}

// Shortest way round a closed path from a to b.
float InterpolateClosedParameter(float a, float b, float f)
{
    // Both distances are measured, each wrapping over the seam at 1 where needed. From 0.9 to 0.1
    // forward is 0.2 and backward 0.8, so f = 0.75 gives 0.9 + 0.15 = 1.05, reduced to 0.05. On a
    // tie the backward way is taken.
    const float forward = (b >= a && b <= 1.001f) ? b - a : 1.0f - a + b;
    const float backward = (b >= 0.0f && b <= a) ? a - b : 1.0f - b + a;
    return ReduceParameter(backward <= forward ? a - backward * f : a + forward * f);
}

// The fraction is cut off, not rounded: halfway from 0 to 255 gives 127. The result is held to
// 0..255 although the channel type is wider.
uint16_t LerpChannel(uint16_t a, uint16_t b, float f)
{
    const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * f;
    return static_cast<uint16_t>(std::clamp(static_cast<int32_t>(v), 0, 255));
}

// The time system is looked up on each call, not cached, so a replaced one is picked up. It must
// exist before an object is constructed.
lk::core::CTimeSystem& Time()
{
    return *lk::core::GetTimeSystem();
}
} // namespace

void CBoundingQuad::GetWorldCorners(FloatVector out[4]) const
{
    for (int i = 0; i < 4; ++i)
    {
        // Rotation comes before the move, so the quad turns about its position and not about the
        // clip's origin.
        const FloatVector r = Rotate(corners[i], angle);
        out[i] = {r.x + x, r.y + y};
    }
}

bool CBoundingQuad::Contains(const FloatVector& point) const
{
    FloatVector w[4];
    GetWorldCorners(w);
    // A point inside a convex quad lies on the same side of all four edges, so each cross product
    // must share the sign of this one, whichever way round the corners run. For the square (0,0)
    // to (10,10), the point (5,5) gives -50 on each edge and products of 2500; (15,5) gives +50 on
    // the right edge and a product of -2500.
    const float last = Cross(Minus(point, w[2]), Minus(w[3], w[2]));
    const int starts[3] = {3, 0, 1};
    for (const int s : starts)
    {
        const FloatVector& a = w[s];
        const FloatVector& b = w[(s + 1) % 4];
        if (Cross(Minus(point, a), Minus(b, a)) * last < 0.001f)
            return false;
    }
    return true;
}

CClipObject::CClipObject(lk::core::CTimeLine* timeLine)
{
    // Without a time line no timer is made; the clock is the system time minus this offset until
    // EnsureTimer is called.
    if (timeLine != nullptr)
        m_Timer = Time().CreateTimer(timeLine);
    else
        m_StartOffset = Time().GetTime();
}

CClipObject::CClipObject(const CClipObject& other)
    : lk::res::IAssetDependencies(other), m_Path(other.m_Path), m_Record(other.m_Record),
      m_UserFlags(other.m_UserFlags), m_Muted(other.m_Muted), m_Visible(other.m_Visible),
      m_OwnsKeyCopy(other.m_OwnsKeyCopy), m_PlayState(other.m_PlayState), m_RepeatMode(other.m_RepeatMode),
      m_Direction(other.m_Direction), m_LastAppliedTime(other.m_LastAppliedTime), m_Keys(other.m_Keys),
      m_KeyCount(other.m_KeyCount), m_KeyCopy(other.m_KeyCopy), m_Current(other.m_Current),
      m_StartOffset(other.m_StartOffset), m_KeyMarkerListener(other.m_KeyMarkerListener)
{
    // The copied pointer still refers to the other object's buffer, which ends with that object,
    // so it is turned to the own copy. Keys that were not made private stay shared with the
    // record.
    if (m_OwnsKeyCopy)
        m_Keys = m_KeyCopy.data();
    // Each object needs its own timer, or pausing one would pause both. Without a timer the copied
    // start offset already gives the same clock.
    if (other.m_Timer != nullptr && Time().HasTimer(other.m_Timer))
        m_Timer = other.m_Timer->Clone();
}

CClipObject::~CClipObject()
{
    // Started sounds are listed under this object's address, so the entries must go before the
    // address becomes invalid.
    StopObjectSounds(this);
    DestroyTimer();
}

// Adds nothing without a record and skips empty ids; an id used by several sound points is
// appended once for each.
lk::res::Result CClipObject::CollectDependencies(std::vector<String<char, 88>>& outIds, const String<char, 88>&)
{
    if (m_Record != nullptr)
    {
        for (const ClipSoundPoint& sound : m_Record->sounds)
        {
            if (!sound.id.IsEmpty())
                outIds.push_back(sound.id);
        }
    }
    return lk::res::kOk;
}

CBoundingQuad CClipObject::GetBounds() const
{
    CBoundingQuad quad;
    const FloatVector p = GetPosition();
    quad.x = p.x;
    quad.y = p.y;
    GetCorners(quad.corners);
    quad.angle = GetRotation();
    return quad;
}

void CClipObject::Init(const ClipObjectRecord& record, LoadPathHelper* paths)
{
    // Any private key copy is dropped first, because the keys are about to point into the new
    // record. From here on the record must stay alive and unmoved.
    FreeKeyCopy();
    StopSounds();
    // Set before MoveTo, which asks IsSnapped and thereby reads the record.
    m_Record = &record;
    m_Keys = record.keys.empty() ? nullptr : record.keys.data();
    m_KeyCount = record.keys.size();

    MoveTo({record.position[0], record.position[1]});
    FloatVector corners[4];
    CornersFromFloats(record.corners, corners);
    SetCorners(corners);
    SetRotation(record.angle);
    SetColor(record.color);
    SetAdditiveBlend(record.additiveBlend);
    SetFlags(static_cast<uint32_t>(record.flip));

    m_UserFlags = static_cast<uint32_t>(record.userFlags);
    m_Visible = record.visible;
    // A value outside the known modes leaves the present mode as it is; the direction below is
    // treated alike.
    if (record.repeatMode >= 0 && record.repeatMode <= 2)
        m_RepeatMode = static_cast<uint8_t>(record.repeatMode);
    if (record.direction == 0 || record.direction == 1)
        m_Direction = static_cast<uint8_t>(record.direction);
    if (!record.path.IsEmpty())
        m_Path = paths != nullptr ? paths->FindPath(record.path) : nullptr;
}

void CClipObject::SetMuted(bool muted)
{
    if (muted == m_Muted)
        return;
    m_Muted = muted;
    // Finished sounds are forgotten first, so the volume change only meets sounds still playing.
    // Sound points passed while muted start nothing, so unmuting does not bring them back.
    DropFinishedObjectSounds(this);
    MuteObjectSounds(this, muted);
}

void CClipObject::StopSounds()
{
    DropFinishedObjectSounds(this);
    StopObjectSounds(this);
}

int32_t CClipObject::GetObjectTime() const
{
    if (m_Timer != nullptr)
        return m_Timer->m_Time;
    return Time().GetTime() - m_StartOffset;
}

// The inverse of GetObjectTime. With the system at 5000, setting 1200 stores the offset 3800, and
// at 5100 the object reads 1300.
void CClipObject::SetClock(int32_t time)
{
    if (m_Timer != nullptr)
        m_Timer->m_Time = time;
    else
        m_StartOffset = Time().GetTime() - time;
}

void CClipObject::SetTime(int32_t time, bool apply, const ClipTransform& transform)
{
    if (m_KeyCount == 0)
        return;
    SetClock(time);
    // One less than the time, so a playing walk skips the keys before it but still meets a key
    // exactly on it.
    m_LastAppliedTime = time - 1;
    if (apply)
        ApplyKeysAt(time, transform);
}

void CClipObject::AdvanceToTime(int32_t time, bool apply, const ClipTransform& transform)
{
    if (m_KeyCount == 0)
        return;
    // m_LastAppliedTime is left alone, which makes the next walk start there and fire each key in
    // between.
    SetClock(time);
    if (apply)
        ApplyKeysAt(time, transform);
}

lk::core::CTimer* CClipObject::EnsureTimer()
{
    if (m_Timer == nullptr)
    {
        // Read before m_Timer is set, because GetObjectTime switches to the timer as soon as there
        // is one. This way the clock goes on from the same value.
        const int32_t now = GetObjectTime();
        m_Timer = Time().CreateTimer();
        m_Timer->m_Time = now;
    }
    return m_Timer;
}

void CClipObject::DestroyTimer()
{
    // A test may have replaced the time system, taking the timer with it.
    if (m_Timer != nullptr && Time().HasTimer(m_Timer))
        m_Timer->Destroy();
    m_Timer = nullptr;
}

void CClipObject::Play()
{
    if (m_PlayState == kPaused)
    {
        DropFinishedObjectSounds(this);
        PauseObjectSounds(this, false);
    }
    if (m_Timer != nullptr && m_Timer->m_PauseCount != 0)
        m_Timer->Pause(false);
    // Lets a key exactly at the current time fire on the next step. After Stop the clock is 0, so
    // this gives -1, the value that means nothing has been applied yet.
    m_LastAppliedTime = GetObjectTime() - 1;
    m_PlayState = kPlaying;
}

void CClipObject::Pause()
{
    DropFinishedObjectSounds(this);
    PauseObjectSounds(this, true);
    if (m_KeyCount == 0)
        return;
    // An offset from the running system time cannot be held still, so pausing needs a real timer.
    // The pause count is checked so that repeated calls do not nest pauses.
    lk::core::CTimer* timer = EnsureTimer();
    if (timer->m_PauseCount == 0)
        timer->Pause(true);
    m_PlayState = kPaused;
}

void CClipObject::Stop()
{
    StopSounds();
    if (m_KeyCount == 0)
        return;
    lk::core::CTimer* timer = EnsureTimer();
    timer->m_Time = 0;
    if (timer->m_PauseCount == 0)
        timer->Pause(true);
    // Differs from the clock, now 0, so the next ApplyKeys is not skipped and puts the object back
    // to its state at time 0.
    m_LastAppliedTime = -1;
    m_PlayState = kStopped;
}

void CClipObject::MoveTo(const FloatVector& point)
{
    if (IsSnapped() && m_Path != nullptr)
    {
        FloatVector offset;
        SetPosition(m_Path->GetPointAt(m_Path->GetNearestParameter(point, offset)));
        return;
    }
    SetPosition(point);
}

const String<char, 88>& CClipObject::GetName() const
{
    static const String<char, 88> kNoName;
    return m_Record != nullptr ? m_Record->id : kNoName;
}

int32_t CClipObject::GetDuration() const
{
    if (m_KeyCount == 0)
        return 0;
    // Key times come from data: a ping-pong track twice as long as the clock can count saturates.
    const int64_t last = m_Keys[m_KeyCount - 1].time;
    const int64_t duration = m_RepeatMode == kPingPong ? last * 2 : last;
    return static_cast<int32_t>(std::clamp<int64_t>(duration, INT32_MIN, INT32_MAX));
}

int32_t CClipObject::GetLocalTime() const
{
    if (m_KeyCount == 0)
        return 0;
    const int32_t length = m_Keys[m_KeyCount - 1].time;
    // Also keeps the remainders below from dividing by zero.
    if (length <= 0)
        return 0;
    const int32_t clock = GetObjectTime();
    const bool backward = m_Direction == 1;
    if (m_RepeatMode == kPingPong)
    {
        // With a length of 1000 a round is 2000: clock 1300 is 300 into the way back and reads
        // 700, or 300 when the direction is backward. Negative clocks are shifted into the round
        // first.
        const int64_t round = 2 * int64_t{length};
        int64_t e = clock % round;
        if (e < 0)
            e += round;
        if (e == 0 && clock != 0)
            e = round;
        if (backward)
            return static_cast<int32_t>(e > length ? e - length : length - e);
        return static_cast<int32_t>(e <= length ? e : round - e);
    }
    int32_t forward = 0;
    if (m_RepeatMode == kLoop)
    {
        forward = clock % length;
        if (forward < 0)
            forward += length;
        // The exact end of a pass reads as its end, not as the start of the next: with length
        // 1000, clock 2000 gives 1000, and only clock 0 gives 0.
        if (forward == 0 && clock != 0)
            forward = length;
    }
    else
    {
        forward = std::clamp(clock, 0, length);
    }
    return backward ? length - forward : forward;
}

const ClipKeyPoint* CClipObject::FindKey(int32_t time) const
{
    for (size_t i = 0; i < m_KeyCount; ++i)
    {
        if (m_Keys[i].time == time)
            return &m_Keys[i];
    }
    return nullptr;
}

// Makes the keys private even when no key matches. The pointer refers into the private copy and is
// valid until Init clears it.
ClipKeyPoint* CClipObject::FindKeyForEdit(int32_t time)
{
    MakeKeysPrivate();
    for (ClipKeyPoint& key : m_KeyCopy)
    {
        if (key.time == time)
            return &key;
    }
    return nullptr;
}

String<char, 88> CClipObject::GetSoundAtKey(int32_t time) const
{
    if (m_Record != nullptr)
    {
        for (const ClipSoundPoint& sound : m_Record->sounds)
        {
            if (sound.time == time)
                return sound.id;
        }
    }
    return {};
}

const ClipKeyMarker* CClipObject::FindKeyMarker(const char* id) const
{
    if (m_Record == nullptr || id == nullptr)
        return nullptr;
    for (const ClipKeyMarker& marker : m_Record->markers)
    {
        if (std::string_view(marker.id.c_str()) == id)
            return &marker;
    }
    return nullptr;
}

// Values are taken as the getters report them; a transform used when they were applied is not
// undone.
void CClipObject::CaptureKey(ClipKeyPoint& key) const
{
    const FloatVector p = GetPosition();
    key.position[0] = p.x;
    key.position[1] = p.y;
    key.pathParameter = 0.0f;
    if (IsSnapped() && m_Path != nullptr)
    {
        FloatVector offset;
        key.pathParameter = m_Path->GetNearestParameter(p, offset);
    }
    FloatVector corners[4];
    GetCorners(corners);
    FloatsFromCorners(corners, key.corners);
    key.angle = GetRotation();
    key.color = GetColor();
    key.flags = static_cast<int32_t>(GetFlags());
    key.flags2 = static_cast<int32_t>(GetFlags2());
}

// Key count and values stay the same, only the storage changes. Pointers obtained earlier from
// GetKeys keep referring to the record and do not see later edits.
void CClipObject::MakeKeysPrivate()
{
    if (m_OwnsKeyCopy)
        return;
    m_KeyCopy.assign(m_Keys, m_Keys + m_KeyCount);
    m_Keys = m_KeyCopy.empty() ? nullptr : m_KeyCopy.data();
    m_OwnsKeyCopy = true;
}

ClipKeyPoint* CClipObject::GetEditableKeys()
{
    MakeKeysPrivate();
    return m_KeyCopy.data();
}

void CClipObject::FreeKeyCopy()
{
    m_KeyCopy.clear();
    m_OwnsKeyCopy = false;
    m_Keys = nullptr;
    m_KeyCount = 0;
}

void CClipObject::ApplyValues(const ClipKeyPoint& values, const ClipTransform& transform)
{
    // Kept before the transform and the path are applied, so GetCurrentValues gives track values,
    // not placed ones.
    m_Current = values;
    FloatVector position{values.position[0], values.position[1]};
    // For a snapped object the path parameter decides and the stored position is ignored.
    if (IsSnapped() && m_Path != nullptr)
        position = m_Path->GetPointAt(values.pathParameter);
    SetPosition(transform.MapPoint(position.x, position.y));

    FloatVector corners[4];
    CornersFromFloats(values.corners, corners);
    FloatVector mapped[4];
    transform.MapCorners(corners, values.angle, mapped);
    SetCorners(mapped);
    SetRotation(transform.MapAngle(values.angle));

    SetColor(values.color);
    SetFlags(static_cast<uint32_t>(values.flags));
    SetFlags2(static_cast<uint32_t>(values.flags2));
}

void CClipObject::FireSoundsAndMarkers(int32_t keyTime, int32_t elapsed)
{
    if (m_Record == nullptr)
        return;
    // Muting holds back sounds only; markers are still reported. For each kind the first non-empty
    // entry at the key's time is used.
    if (!m_Muted)
    {
        for (const ClipSoundPoint& sound : m_Record->sounds)
        {
            if (sound.time == keyTime && !sound.id.IsEmpty())
            {
                StartObjectSound(this, sound.id, elapsed);
                break;
            }
        }
    }
    if (m_KeyMarkerListener != nullptr)
    {
        for (const ClipKeyMarker& marker : m_Record->markers)
        {
            if (marker.time == keyTime && !marker.id.IsEmpty())
            {
                m_KeyMarkerListener->OnKeyMarker(marker.id);
                break;
            }
        }
    }
}

void CClipObject::ApplyKey(const ClipKeyPoint& key, int32_t keyTime, int32_t elapsed, const ClipTransform& transform)
{
    // The values go first, so a marker listener finds the object already in the state of this key.
    // It is called in the middle of the walk, before later keys are applied.
    ApplyValues(key, transform);
    FireSoundsAndMarkers(keyTime, elapsed);
}

void CClipObject::Interpolate(const ClipKeyPoint& a, const ClipKeyPoint& b, float f, const ClipTransform& transform)
{
    ClipKeyPoint v = a;
    auto lerp = [f](float x, float y) { return x + (y - x) * f; };
    v.position[0] = lerp(a.position[0], b.position[0]);
    v.position[1] = lerp(a.position[1], b.position[1]);
    for (int i = 0; i < 8; ++i)
        v.corners[i] = lerp(a.corners[i], b.corners[i]);
    // Angles are blended as plain numbers, without taking the shorter way round, so a track can
    // turn an object by more than a full circle.
    v.angle = lerp(a.angle, b.angle);
    v.color = {LerpChannel(a.color.r, b.color.r, f), LerpChannel(a.color.g, b.color.g, f),
               LerpChannel(a.color.b, b.color.b, f), LerpChannel(a.color.a, b.color.a, f)};
    if (m_Path != nullptr)
    {
        const float ka = ReduceParameter(a.pathParameter);
        const float kb = ReduceParameter(b.pathParameter);
        v.pathParameter = m_Path->IsClosed() ? InterpolateClosedParameter(ka, kb, f) : ka + (kb - ka) * f;
    }
    // Flags cannot be blended: they hold the first key's value until the second is practically
    // reached. The second flag set counts only on a key, so at f = 0.5 it is 0.
    if (f <= 0.999f)
    {
        v.flags = a.flags;
        v.flags2 = f < 0.001f ? a.flags2 : 0;
    }
    else
    {
        v.flags = b.flags;
        v.flags2 = b.flags2;
    }
    ApplyValues(v, transform);
    // The time -1 stands for no key, so points placed at real key times stay silent between keys.
    FireSoundsAndMarkers(-1, 0);
}

void CClipObject::ApplyKeys(const ClipTransform& transform)
{
    if (m_KeyCount == 0)
        return;
    const int32_t t = GetObjectTime();
    if (t == m_LastAppliedTime)
        return;
    ApplyKeysAt(t, transform);
}

void CClipObject::ApplyKeysAt(int32_t t, const ClipTransform& transform)
{
    const size_t n = m_KeyCount;
    if (n == 0)
        return;
    // A stopped object shows the values at the raw clock time; repeat mode and direction play no
    // part, and no key's sound or marker is fired.
    if (m_PlayState == kStopped)
    {
        if (n == 1)
        {
            ApplyKey(m_Keys[0], -1, 0, transform);
        }
        else if (m_Keys[n - 1].time < t)
        {
            // The last key's own values; flags2 stays 0 off a key.
            Interpolate(m_Keys[n - 1], m_Keys[n - 1], 0.5f, transform);
        }
        else
        {
            for (size_t i = 0; i + 1 < n; ++i)
            {
                const ClipKeyPoint& a = m_Keys[i];
                const ClipKeyPoint& b = m_Keys[i + 1];
                if (a.time <= t && t <= b.time)
                {
                    const int32_t span = b.time - a.time;
                    // Keys at 0 and 1000 with t = 250 give f = 0.25. Keys that do not interpolate,
                    // or share one time, use f = 0, the first key's values.
                    const float f =
                        a.interpolate && span > 0 ? static_cast<float>(t - a.time) / static_cast<float>(span) : 0.0f;
                    Interpolate(a, b, f, transform);
                    break;
                }
            }
        }
    }
    else if (n == 1)
    {
        // A lone key has nothing to walk to, so it is applied once, when nothing has been applied
        // before, and fires the points at time 0.
        if (m_LastAppliedTime == -1)
            ApplyKey(m_Keys[0], 0, 0, transform);
    }
    else if (!WalkTrack(t, transform))
    {
        // The walk has already recorded t if it reached the end in this step. In later steps the
        // recorded time stays put and nothing more is applied.
        return;
    }
    m_LastAppliedTime = t;
}

bool CClipObject::WalkTrack(int32_t t, const ClipTransform& transform)
{
    const auto n = static_cast<int32_t>(m_KeyCount);
    int32_t step = m_Direction == 1 ? -1 : 1;
    int32_t startKey = m_Direction == 1 ? n - 1 : 0;
    int32_t endKey = m_Direction == 1 ? 0 : n - 1;
    int32_t current = startKey;
    // A repeating track that cannot advance its clock is walked once, so that the walk always ends.
    const int32_t duration = GetDuration();
    const uint8_t mode = duration > 0 ? m_RepeatMode : static_cast<uint8_t>(kOnce);
    int64_t clock = 0;
    // Skips whole passes instead of walking them again. With duration 1000 and last applied time
    // 2300, integer division gives 2, so the walk begins at clock 2000 on the start key.
    if (m_LastAppliedTime != -1 && mode != kOnce)
        clock = static_cast<int64_t>(m_LastAppliedTime / duration) * duration;
    int64_t passTime = 0; // time added since the last turn at an end

    // Moves to the next key in walking order; false at the end of a once track.
    auto advance = [&]() -> bool {
        if (current == endKey)
        {
            // A pass that added no time would repeat forever. This can happen with a positive
            // duration, for instance when both keys lie at 500.
            if (mode == kOnce || passTime == 0)
                return false;
            passTime = 0;
            if (mode == kLoop)
            {
                // The clock does not move here: the last key of one pass and the first of the next
                // fall on the same instant, and both are applied.
                current = startKey;
                return true;
            }
            // Ping-pong turns round on the end key and goes straight to its neighbour, so the end
            // key is not applied twice.
            std::swap(startKey, endKey);
            step = -step;
        }
        const int32_t next = current + step;
        // Decreasing key times are taken as equal ones: the clock never runs back.
        const int64_t added =
            std::max<int64_t>(0, static_cast<int64_t>(m_Keys[next].time - m_Keys[current].time) * step);
        clock += added;
        passTime += added;
        current = next;
        return true;
    };

    // Passes over the keys already handled, without applying them.
    while (clock <= m_LastAppliedTime)
    {
        if (!advance())
            return false;
    }
    while (clock <= t)
    {
        // Each key due by t is applied in order, so a long frame loses no sound or marker. With
        // keys at 0, 500 and 1000 looping, going from 2300 to 2600 applies the key at clock 2500
        // with 100 ms elapsed.
        ApplyKey(m_Keys[current], m_Keys[current].time, static_cast<int32_t>(t - clock), transform);
        if (!advance())
        {
            m_LastAppliedTime = t;
            return false;
        }
    }

    const int32_t previous = current - step;
    // With a clock before 0 the walk never leaves the start key, which has no predecessor to blend
    // from.
    if (previous < 0 || previous >= n)
        return true;
    // The pair is in walking order: going backward, a is the later key in time, and its
    // interpolate flag decides.
    const ClipKeyPoint& a = m_Keys[previous];
    const ClipKeyPoint& b = m_Keys[current];
    const int64_t span = std::abs(static_cast<int64_t>(b.time) - a.time);
    // Exactly on a key, that key's values are already set. Without interpolation they simply hold
    // until the next key.
    if (span == 0 || t == clock - span || !a.interpolate)
        return true;
    // Here clock is the time of the coming key. Continuing the example, clock is 3000 and span
    // 500, so t = 2600 gives 100 / 500 = 0.2.
    const float f = static_cast<float>(t - (clock - span)) / static_cast<float>(span);
    Interpolate(a, b, f, transform);
    return true;
}

} // namespace lk::misc::anim
