#pragma once
// Kind "particle": one particle system that the clip's keys place, size, turn, tint, mirror and control. With a
// fixed emitter the object moves and turns the emitter itself, so particles stay where they were born while it
// moves; without one the whole system is drawn in the object's frame. The system runs on its own clock: pausing
// the clip object does not freeze the particles.
#include "anim/clip_object.h"
#include "anim/particle_system.h"

namespace lk::misc::anim
{
class CParticleObject : public CClipObject
{
public:
    explicit CParticleObject(const String<char, 88>& asset = String<char, 88>());
    CParticleObject(const CParticleObject& other) = default;

    // The system's asset and texture, then the sounds.
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<String<char, 88>>& outIds,
                                                      const String<char, 88>& name) override;
    void Render(lk::graphics::CRenderer& renderer) override;
    void UpdateHook() override { m_System.Update(); }
    String<char, 88> GetAssetName() const override { return m_System.GetSettings().name; }
    FloatVector GetPosition() const override { return m_Position; }
    void SetPosition(const FloatVector& point) override;
    // The keyed rectangle against the asset's emitter size (at least 50 x 50) sets the emitter size and
    // emission, or the drawing scale with scale with corners.
    void SetCorners(const FloatVector corners[4]) override;
    void GetCorners(FloatVector out[4]) const override;
    void ResetCorners() override;
    void SetRotation(float angle) override;
    float GetRotation() const override { return m_Rotation; }
    void SetColor(const Color& color) override { m_Color = color; }
    Color GetColor() const override { return m_Color; }
    void SetAdditiveBlend(bool additive) override;
    bool IsAdditiveBlend() const override;
    uint32_t GetFlags() const override { return m_Flags; }
    void SetFlags(uint32_t flags) override { m_Flags = flags; }
    uint32_t GetFlags2() const override { return m_Flags2; }
    // While playing: bit 0 releases a held system (with its warm-up), bit 1 restarts it, bit 2 resets and holds
    // it. Keys deliver the value at the key only.
    void SetFlags2(uint32_t flags) override;
    void RefreshAssets() override;
    void Init(const ClipObjectRecord& record, LoadPathHelper* paths) override;
    const char* KindName() const override { return "particle"; }
    CClipObject* Clone() const override { return new CParticleObject(*this); }
    // From a stop the system starts again: held when a key would release it, else warmed up.
    void Play() override;
    bool Prefetch() override;

    // Resets the system, loads the asset (when named) and runs the warm-up.
    void LoadSystem(const String<char, 88>& asset);
    void SetWarmUp(uint32_t ms) { m_WarmUp = ms; }
    uint32_t GetWarmUp() const { return m_WarmUp; }
    void SetFixedEmitter(bool fixed);
    bool IsFixedEmitter() const { return m_FixedEmitter; }
    void SetScaleWithCorners(bool scale);
    bool IsScaleWithCorners() const { return m_ScaleWithCorners; }
    lk::graphics::CParticleSystem& GetSystem() { return m_System; }
    const lk::graphics::ParticleSettings& GetSettings() const { return m_System.GetSettings(); }
    // Takes a copy of the system and applies the keys at once.
    void AssignSystem(const lk::graphics::CParticleSystem& system);
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }

private:
    // Position, rotation and corners through their own operations, the emitter's path starting afresh.
    void Reapply();
    float NominalWidth() const;
    float NominalHeight() const;

    lk::graphics::CParticleSystem m_System;
    float m_Rotation = 0.0f;
    Color m_Color;
    uint32_t m_WarmUp = 0;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_NominalWidth = 0.0f;
    float m_NominalHeight = 0.0f;
    float m_NominalEmission = 0.0f;
    uint32_t m_Flags = 0; // bit 0 mirrors x, bit 1 mirrors y
    uint32_t m_Flags2 = 0;
    FloatVector m_Position;
    bool m_ScaleWithCorners = false;
    bool m_FixedEmitter = true;
};
} // namespace lk::misc::anim
