#pragma once
// One running particle emitter: it spawns textured particles at a rate or in one burst, moves them with speed,
// gravity, wind and radial and tangential acceleration, changes their size, spin and colour over the two halves
// of their life and draws each as a coloured quad. It keeps its own clock, so it can be paused, reset and
// simulated ahead apart from whatever shows it. Times are milliseconds, angles radians.
#include <cstdint>
#include <vector>

#include "anim/particle_settings.h"
#include "res/asset_dependencies.h"

namespace lk::core
{
class CTimer;
}

namespace lk::graphics
{
class CRenderer;
class CTexture;

struct Particle
{
    float angle = 0.0f;
    float angleRate[2] = {}; // per ms, first and second half of the life
    float size = 0.0f;       // a factor on the texture size
    float sizeRate[2] = {};
    float gravity = 0.0f; // units per second squared along +y
    float wind = 0.0f;
    float radialAcceleration = 0.0f;
    float tangentialAcceleration = 0.0f;
    uint16_t life = 0; // ms
    uint16_t age = 0;
    uint8_t startColor[4] = {}; // r, g, b, a
    uint8_t midColor[4] = {};
    uint8_t endColor[4] = {};
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f; // units per second
    float vy = 0.0f;
    // Where it was born, moved with the emitter: the centre of its radial and tangential acceleration.
    int16_t spawnX = 0;
    int16_t spawnY = 0;
};

// Bits of the settings' "flags".
namespace ParticleFlags
{
constexpr int32_t kAdditive = 0x200;
constexpr int32_t kEndless = 0x800;
constexpr int32_t kBurst = 0x1000;
constexpr int32_t kRotateWithMovement = 0x2000;
constexpr int32_t kEmissionOff = 0x8000;
constexpr int32_t kRandomSpinDirection = 0x20000;
constexpr int32_t kGravityBySize = 0x40000;
constexpr int32_t kGravityDividedBySize = 0x80000;
constexpr int32_t kWind = 0x100000;
constexpr int32_t kWindBySize = 0x200000;
constexpr int32_t kWindDividedBySize = 0x400000;
constexpr int32_t kMoveWithEmitter = 0x800000;
constexpr int32_t kOutlineOnly = 0x1000000;
constexpr int32_t kAccelerateAboutEmitter = 0x2000000;
} // namespace ParticleFlags

// Every particle system of the process draws from one generator (state 7 at start). Tests set the state to make
// a run repeatable.
float DrawParticleRandom();
void SetParticleRandomState(uint32_t state = 7);
uint32_t GetParticleRandomState();

class CParticleSystem : public lk::res::IAssetDependencies
{
public:
    static constexpr int32_t kMaxParticles = 512;

    explicit CParticleSystem(lk::core::CTimer* clock = nullptr);
    CParticleSystem(const CParticleSystem& other);
    CParticleSystem& operator=(const CParticleSystem& other);
    ~CParticleSystem() override;

    // Loads the settings of a particle asset from the particles factory; false (logged, settings kept) when it
    // has none. A missing texture is logged and the system draws nothing until one is set.
    [[nodiscard]] bool Load(const String<char, 88>& name);
    // One step with the clock's frame delta.
    void Update();
    void UpdateAndEmit(uint32_t ms);
    void UpdateParticles(uint32_t ms);
    void Emit(uint32_t ms);
    // Runs total ms ahead in steps of step ms (the last step takes the rest), moving the clock along.
    void Simulate(uint32_t total, uint32_t step);
    void Render(CRenderer& renderer);

    void Reset();
    void RearmBurst() { m_BurstPending = true; }
    // The new pause count of the clock; 0 without one.
    uint32_t SetPaused(bool pause);
    bool IsPaused() const;
    // Takes over the timer (the current one is destroyed).
    void SetClock(lk::core::CTimer* clock);
    lk::core::CTimer* GetClock() const { return m_Clock; }
    // False when the graphics factory has no such texture (the old one stays).
    bool SetTexture(const String<char, 88>& name);
    CTexture* GetTexture() const { return m_Texture; }
    void SetPosition(float x, float y);
    bool IsFinished() const;
    uint16_t GetLiveCount() const { return m_LiveCount; }

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<String<char, 88>>& outIds,
                                                      const String<char, 88>& name) override;

    // Setters of the settings copy; live particles keep what they were given.
    void SetEmission(float perSecond);
    void SetMaxParticles(int32_t count);
    void SetEmitterSize(float width, float height);
    void SetEmitterAngle(float radians);
    void SetDirection(float degrees);
    void SetSpread(float degrees);
    void SetSizes(const float sizes[5]);
    void SetColors(const lk::misc::Color& start, const lk::misc::Color& mid, const lk::misc::Color& end);
    void SetLifeTimeMin(float ms);
    void SetLifeTimeMax(float ms);
    void SetMovementRotation(float radians) { m_MovementRotation = radians; }
    void SetExtraRotation(float radians) { m_ExtraRotation = radians; }
    void SetScale(float x, float y)
    {
        m_ScaleX = x;
        m_ScaleY = y;
    }
    // The next SetPosition starts the emitter's path afresh instead of spreading particles from the old place.
    void InvalidatePreviousPosition() { m_PreviousValid = false; }

    const ParticleSettings& GetSettings() const { return m_Settings; }
    ParticleSettings& GetSettings() { return m_Settings; }
    const std::vector<Particle>& GetParticles() const { return m_Particles; }
    float GetMovementRotation() const { return m_MovementRotation; }
    float GetExtraRotation() const { return m_ExtraRotation; }
    uint32_t GetAge() const { return m_Age; }
    float GetCapacityFactor() const { return m_CapacityFactor; }
    float GetEmissionRemainder() const { return m_EmissionRemainder; }
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }

private:
    void SpawnParticle(Particle& p, float f);
    void EmitterOffset(float& x, float& y) const;

    std::vector<Particle> m_Particles; // the first live-count slots are alive
    ParticleSettings m_Settings;
    lk::core::CTimer* m_Clock = nullptr;
    CTexture* m_Texture = nullptr; // the graphics factory's
    float m_MovementRotation = 0.0f;
    uint32_t m_Age = 0;
    float m_PreviousX = 0.0f;
    float m_PreviousY = 0.0f;
    // Seconds of emission the array is sized for; -1 when its maximum may not grow.
    float m_CapacityFactor = -1.0f;
    float m_EmissionRemainder = 0.0f; // ms
    float m_ExtraRotation = 0.0f;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    bool m_BurstPending = true;
    bool m_PreviousValid = false;
    uint16_t m_LiveCount = 0;
};

} // namespace lk::graphics
