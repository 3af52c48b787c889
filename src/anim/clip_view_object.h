/*
 * Lets a clip stand as one object inside another clip by answering the CClipObject interface from
 * a CClip held by value. Setters and getters for placement and look forward straight to that clip,
 * so this class stores no copy of them; it adds just the asset id. Load a clip through the naming
 * constructor, SetClip or Init before expecting content.
 */
#pragma once
// Kind "clip": another clip asset played inside a clip. Position, size, angle, colour and mirror flags are the
// nested clip's own; time, play commands and mute are passed on to it.
#include "anim/clip.h"

namespace lk::misc::anim
{
class CClipViewObject : public CClipObject
{
public:
    CClipViewObject() = default;
    explicit CClipViewObject(const String<char, 88>& name);
    // Copies the id and the nested clip as CClip's own copy constructor does; Clone depends on it.
    CClipViewObject(const CClipViewObject& other) = default;

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<String<char, 88>>& outIds,
                                                      const String<char, 88>& name) override;
    void Render(lk::graphics::CRenderer& renderer) override;
    void UpdateHook() override { m_Clip.Update(); }
    String<char, 88> GetAssetName() const override { return m_ClipId; }
    FloatVector GetPosition() const override { return m_Clip.GetPosition(); }
    void SetPosition(const FloatVector& point) override { m_Clip.SetPosition(point); }
    void SetCorners(const FloatVector corners[4]) override;
    void GetCorners(FloatVector out[4]) const override;
    void ResetCorners() override;
    void SetRotation(float angle) override { m_Clip.SetRotation(angle); }
    float GetRotation() const override { return m_Clip.GetRotation(); }
    void SetColor(const Color& color) override { m_Clip.SetColor(color); }
    Color GetColor() const override { return m_Clip.GetColor(); }
    void SetAdditiveBlend(bool additive) override { m_Clip.SetAdditiveBlend(additive); }
    bool IsAdditiveBlend() const override { return m_Clip.IsAdditiveBlend(); }
    uint32_t GetFlags() const override { return m_Clip.GetFlags(); }
    void SetFlags(uint32_t flags) override { m_Clip.SetFlags(flags); }
    // This kind has no second flag word: reads give 0 and writes are dropped.
    uint32_t GetFlags2() const override { return 0; }
    void SetFlags2(uint32_t) override {}
    void RefreshAssets() override { m_Clip.RefreshAssets(); }
    void Init(const ClipObjectRecord& record, LoadPathHelper* paths) override;
    // The prefetcher compares this text and then casts to CClipViewObject without a check, so no
    // unrelated class may return "clip".
    const char* KindName() const override { return "clip"; }
    // The caller owns the new object.
    CClipObject* Clone() const override { return new CClipViewObject(*this); }
    void SetMuted(bool muted) override;
    void StopSounds() override;
    void SetTime(int32_t time, bool apply, const ClipTransform& transform) override;
    void AdvanceToTime(int32_t time, bool apply, const ClipTransform& transform) override;
    void Play() override;
    void Pause() override;
    void Stop() override;

    // Plays the named clip from now on.
    void SetClip(const String<char, 88>& name);
    const String<char, 88>& GetClipId() const { return m_ClipId; }
    // A reference into this object, not to be used after it is destroyed.
    CClip& GetClip() { return m_Clip; }
    const CClip& GetClip() const { return m_Clip; }

private:
    String<char, 88> m_ClipId;
    CClip m_Clip;
};
} // namespace lk::misc::anim
