#pragma once
// The base of every object a clip animates (images, nested clips, texts, particle systems, paths): the object's
// own clock with its three play states, the walk along its track of key points in the three repeat modes, the
// interpolation between keys, the sounds that keys start and the key markers they report. The concrete kind
// supplies what the keys drive (position, corners, angle, colour, flags) through the virtual operations.
#include <cstdint>
#include <utility>
#include <vector>

#include "anim/clip_data.h"
#include "anim/clip_transform.h"
#include "core/misc/color.h"
#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "res/asset_dependencies.h"

namespace lk::core
{
class CTimeLine;
class CTimer;
} // namespace lk::core

namespace lk::graphics
{
class CRenderer;
}

namespace lk::misc::anim
{
class CPathObject;

// A quad placed in clip space: position, four corners relative to it (top-left, top-right, bottom-right,
// bottom-left before rotation) and an angle in radians.
struct CBoundingQuad
{
    float x = 0.0f;
    float y = 0.0f;
    FloatVector corners[4];
    float angle = 0.0f;

    // The corners rotated by the angle, then moved by the position.
    void GetWorldCorners(FloatVector out[4]) const;
    // Strictly inside: a point on an edge is outside.
    bool Contains(const FloatVector& point) const;
};

class IKeyMarkerListener
{
public:
    virtual ~IKeyMarkerListener() = default;
    virtual void OnKeyMarker(const String<char, 88>& id) = 0;
};

class CClipObject : public lk::res::IAssetDependencies
{
public:
    enum PlayState : uint8_t
    {
        kPlaying = 0,
        kPaused = 1,
        kStopped = 2,
    };
    enum RepeatMode : uint8_t
    {
        kOnce = 0,
        kLoop = 1,
        kPingPong = 2,
    };

    // How an object finds the path it follows among the paths of the clip being loaded.
    class LoadPathHelper
    {
    public:
        virtual ~LoadPathHelper() = default;
        virtual CPathObject* FindPath(const String<char, 88>& name) = 0;
    };

    // With a time line the object gets its own timer on it; without one its clock starts at 0 now and runs with
    // the time system's time.
    explicit CClipObject(lk::core::CTimeLine* timeLine = nullptr);
    CClipObject(const CClipObject& other);
    CClipObject& operator=(const CClipObject&) = delete;
    ~CClipObject() override;

    // Appends the id of every sound point.
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<String<char, 88>>& outIds,
                                                      const String<char, 88>& name) override;
    virtual void Render(lk::graphics::CRenderer& renderer) = 0;
    // Once per frame, before the keys are applied.
    virtual void UpdateHook() {}
    virtual String<char, 88> GetAssetName() const { return {}; }
    virtual FloatVector GetPosition() const = 0;
    virtual void SetCorners(const FloatVector corners[4]) = 0;
    virtual void GetCorners(FloatVector out[4]) const = 0;
    // Corners back to the natural size of what is shown.
    virtual void ResetCorners() = 0;
    virtual void SetRotation(float angle) = 0;
    virtual float GetRotation() const = 0;
    virtual void SetColor(const Color& color) = 0;
    virtual Color GetColor() const = 0;
    virtual void SetAdditiveBlend(bool additive) = 0;
    virtual bool IsAdditiveBlend() const = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual void AddFlags(uint32_t bits) { SetFlags(GetFlags() | bits); }
    virtual void RemoveFlags(uint32_t bits) { SetFlags(GetFlags() & ~bits); }
    virtual uint32_t GetFlags2() const = 0;
    virtual void SetFlags2(uint32_t flags) = 0;
    virtual void AddFlags2(uint32_t bits) { SetFlags2(GetFlags2() | bits); }
    virtual void RemoveFlags2(uint32_t bits) { SetFlags2(GetFlags2() & ~bits); }
    virtual void SetPath(CPathObject* path) { m_Path = path; }
    virtual CBoundingQuad GetBounds() const;
    virtual bool HitTest(const FloatVector& point) const { return GetBounds().Contains(point); }
    virtual void RefreshAssets() {}
    // Initialises the object from its record of the clip block, which outlives it.
    virtual void Init(const ClipObjectRecord& record, LoadPathHelper* paths);
    // "image", "text", "clip", "particle" or "path".
    virtual const char* KindName() const = 0;
    virtual CClipObject* Clone() const = 0;
    virtual void SetMuted(bool muted);
    virtual void StopSounds();
    // Set the clock. SetTime fires exactly the keys at that time; AdvanceToTime every key passed since the last
    // applied time. With apply the keys are applied at once.
    virtual void SetTime(int32_t time, bool apply, const ClipTransform& transform);
    virtual void AdvanceToTime(int32_t time, bool apply, const ClipTransform& transform);
    virtual void Play();
    virtual void Pause();
    virtual void Stop();
    // False while the object's resources are not resident yet.
    virtual bool Prefetch() { return true; }
    virtual void SetPosition(const FloatVector& point) = 0;

    // The per-frame step: applies the track at the object's time.
    void ApplyKeys(const ClipTransform& transform);
    // Moves the object, onto its path when it is snapped to one.
    void MoveTo(const FloatVector& point);

    const String<char, 88>& GetName() const;
    bool IsSnapped() const { return m_Record != nullptr && m_Record->snap; }
    CPathObject* GetPath() const { return m_Path; }
    const ClipObjectRecord* GetRecord() const { return m_Record; }
    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsVisible() const { return m_Visible; }
    void SetUserFlags(uint32_t flags) { m_UserFlags = flags; }
    uint32_t GetUserFlags() const { return m_UserFlags; }
    bool IsMuted() const { return m_Muted; }
    void SetKeyMarkerListener(IKeyMarkerListener* listener) { m_KeyMarkerListener = listener; }
    uint8_t GetPlayState() const { return m_PlayState; }
    uint8_t GetRepeatMode() const { return m_RepeatMode; }
    uint8_t GetDirection() const { return m_Direction; }
    int32_t GetLastAppliedTime() const { return m_LastAppliedTime; }
    // Milliseconds of object time.
    int32_t GetObjectTime() const;

    // The time of the last key point (0 without keys), doubled for ping-pong.
    int32_t GetDuration() const;
    // The clock's place inside one pass of the track.
    int32_t GetLocalTime() const;
    size_t GetKeyCount() const { return m_KeyCount; }
    const ClipKeyPoint* GetKeys() const { return m_Keys; }
    const ClipKeyPoint* FindKey(int32_t time) const;
    ClipKeyPoint* FindKeyForEdit(int32_t time);
    String<char, 88> GetSoundAtKey(int32_t time) const;
    const ClipKeyMarker* FindKeyMarker(const char* id) const;
    // A key filled from the object's current state; its time and interpolate flag stay as they were.
    void CaptureKey(ClipKeyPoint& key) const;
    // Copies the key points out of the block so that edits change this object only.
    void MakeKeysPrivate();
    bool OwnsKeyCopy() const { return m_OwnsKeyCopy; }
    // The values of the last application, shaped like a key point.
    const ClipKeyPoint& GetCurrentValues() const { return m_Current; }

protected:
    // The keys as they are, for kinds that rescale them (text).
    ClipKeyPoint* GetEditableKeys();

private:
    void FreeKeyCopy();
    // Applies the track at t; the check that t differs from the last applied time is the caller's.
    void ApplyKeysAt(int32_t t, const ClipTransform& transform);
    // One key's values; keyTime selects the sound and marker, elapsed seeks the sound.
    void ApplyKey(const ClipKeyPoint& key, int32_t keyTime, int32_t elapsed, const ClipTransform& transform);
    void ApplyValues(const ClipKeyPoint& values, const ClipTransform& transform);
    void Interpolate(const ClipKeyPoint& a, const ClipKeyPoint& b, float f, const ClipTransform& transform);
    void FireSoundsAndMarkers(int32_t keyTime, int32_t elapsed);
    // False when a once track ran out of keys (the walk ends there).
    bool WalkTrack(int32_t t, const ClipTransform& transform);
    void SetClock(int32_t time);
    lk::core::CTimer* EnsureTimer();
    void DestroyTimer();

    CPathObject* m_Path = nullptr;
    const ClipObjectRecord* m_Record = nullptr;
    uint32_t m_UserFlags = 0;
    bool m_Muted = false;
    bool m_Visible = true;
    bool m_OwnsKeyCopy = false;
    uint8_t m_PlayState = kStopped;
    uint8_t m_RepeatMode = kOnce;
    uint8_t m_Direction = 0;
    int32_t m_LastAppliedTime = -1;
    const ClipKeyPoint* m_Keys = nullptr;
    size_t m_KeyCount = 0;
    std::vector<ClipKeyPoint> m_KeyCopy;
    ClipKeyPoint m_Current{0, {}, 0.0f, {}, 0.0f, Color(), 0, 0, false}; // white until keys are applied
    lk::core::CTimer* m_Timer = nullptr;
    int32_t m_StartOffset = 0;
    IKeyMarkerListener* m_KeyMarkerListener = nullptr;
};

// The sounds clip objects started through their sound points, as (object, sound handle) pairs. Main thread only.
std::vector<std::pair<const CClipObject*, uint32_t>>& GetObjectSounds();
// Forgets the object's sounds that no longer play.
void DropFinishedObjectSounds(const CClipObject* object);
// Stops (no fade) and forgets every sound of the object.
void StopObjectSounds(const CClipObject* object);
void PauseObjectSounds(const CClipObject* object, bool pause);
// Muting sets the volume of each sound to 0; unmuting gives it its asset's volume back.
void MuteObjectSounds(const CClipObject* object, bool mute);
// Starts the sound of a sound point passed elapsed ms ago, sought forward by that time; not when it would
// already be over.
void StartObjectSound(const CClipObject* object, const String<char, 88>& id, int32_t elapsed);

} // namespace lk::misc::anim
