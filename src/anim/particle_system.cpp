/*
 * Simulates one particle emitter and draws its particles as textured quads. Load copies a settings
 * block from the factory and works out the particle limit; Update then takes the clock's delta,
 * first ageing and moving the live particles and then emitting new ones, and Render turns them
 * into vertices. The live particles fill the first m_LiveCount slots of m_Particles, and whatever
 * lies behind them is stale. Each system owns its clock, while the random state is shared by all
 * systems, so what one draws changes what the next one gets.
 */
#include "anim/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "anim/particles_factory.h"
#include "anim/particles_workload_stat.h"
#include "core/diag/log.h"
#include "core/system/game_description.h"
#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

namespace lk::graphics
{
namespace gpu = lk::plat::gpu;
namespace F = ParticleFlags;

namespace
{
constexpr char kChannel[] = "particle";
// Vectors with both parts at or below this are not normalised, which avoids dividing by a zero
// length.
constexpr float kTiny = 0.0001f;
// In milliseconds. Ages and lives are 16-bit, so this stays below 65535.
constexpr uint16_t kLongestLife = 65500;
// The degree conversions of the setters use 6.29 for a full turn.
constexpr float kTurn = 6.29f;

// Must not become 0: the generator only multiplies, so it would stay at 0 and every draw would be
// 0.
uint32_t g_RandomState = 7;

// Data may hold any float: conversions to integers saturate, and NaN gives 0.
template <typename T> T Saturate(float value)
{
    // Only NaN differs from itself. It has to go first, since it would pass both range tests below
    // and reach the cast.
    if (!(value == value))
        return 0;
    constexpr auto lo = static_cast<float>(std::numeric_limits<T>::min());
    // For int32_t this rounds up to 2147483648, one above the largest value, so the test below
    // must be >= to keep that number away from the cast.
    constexpr auto hi = static_cast<float>(std::numeric_limits<T>::max());
    if (value <= lo)
        return std::numeric_limits<T>::min();
    if (value >= hi)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

float Between(float min, float max)
{
    // Takes one draw even when both limits are equal. Limits in reverse order work too: the result
    // still lies between them.
    return DrawParticleRandom() * (max - min) + min;
}

// Branch-free, as it runs four times for every particle drawn: NaN fails the first comparison and gives 0.
uint8_t ColorChannel(float value)
{
    return static_cast<uint8_t>(std::min(std::max(0.0f, value), 255.0f));
}

bool Has(const ParticleSettings& s, int32_t flag)
{
    return (s.flags & flag) != 0;
}
} // namespace

// Multiplies the state modulo 2^32 and scales bits 16 to 30 to a value from 0 to about 1. From the
// initial 7 the state becomes 117649, whose upper bits give 1, so the first draw is about 0.00003.
float DrawParticleRandom()
{
    g_RandomState *= 16807u;
    return static_cast<float>((g_RandomState >> 16) & 0x7FFF) * 3.0518509e-5f;
}

// Putting back a state read earlier repeats the same sequence of draws.
void SetParticleRandomState(uint32_t state)
{
    g_RandomState = state;
}

uint32_t GetParticleRandomState()
{
    return g_RandomState;
}

// Takes ownership of the clock, which may be null; Update then does nothing.
CParticleSystem::CParticleSystem(lk::core::CTimer* clock)
{
    m_PreviousX = m_Settings.position[0];
    m_PreviousY = m_Settings.position[1];
    SetClock(clock);
}

// The clock is cloned because each system destroys its own; sharing the pointer would destroy it
// twice. Members are listed by hand here and in the assignment, so a new one must be added to
// both.
CParticleSystem::CParticleSystem(const CParticleSystem& other)
    : m_Particles(other.m_Particles), m_Settings(other.m_Settings),
      m_Clock(other.m_Clock ? other.m_Clock->Clone() : nullptr), m_Texture(other.m_Texture),
      m_MovementRotation(other.m_MovementRotation), m_Age(other.m_Age), m_PreviousX(other.m_PreviousX),
      m_PreviousY(other.m_PreviousY), m_CapacityFactor(other.m_CapacityFactor),
      m_EmissionRemainder(other.m_EmissionRemainder), m_ExtraRotation(other.m_ExtraRotation), m_ScaleX(other.m_ScaleX),
      m_ScaleY(other.m_ScaleY), m_BurstPending(other.m_BurstPending), m_PreviousValid(other.m_PreviousValid),
      m_LiveCount(other.m_LiveCount)
{
}

CParticleSystem& CParticleSystem::operator=(const CParticleSystem& other)
{
    if (this == &other)
        return *this;
    // The clone is made before SetClock destroys the old timer.
    SetClock(other.m_Clock ? other.m_Clock->Clone() : nullptr);
    m_Particles = other.m_Particles;
    m_Settings = other.m_Settings;
    m_Texture = other.m_Texture;
    m_MovementRotation = other.m_MovementRotation;
    m_Age = other.m_Age;
    m_PreviousX = other.m_PreviousX;
    m_PreviousY = other.m_PreviousY;
    m_CapacityFactor = other.m_CapacityFactor;
    m_EmissionRemainder = other.m_EmissionRemainder;
    m_ExtraRotation = other.m_ExtraRotation;
    m_ScaleX = other.m_ScaleX;
    m_ScaleY = other.m_ScaleY;
    m_BurstPending = other.m_BurstPending;
    m_PreviousValid = other.m_PreviousValid;
    m_LiveCount = other.m_LiveCount;
    return *this;
}

CParticleSystem::~CParticleSystem()
{
    SetClock(nullptr);
}

void CParticleSystem::SetClock(lk::core::CTimer* clock)
{
    // Setting the clock already held must not destroy it, as it stays in use.
    if (m_Clock && m_Clock != clock)
        m_Clock->Destroy();
    m_Clock = clock;
}

bool CParticleSystem::Load(const String<char, 88>& name)
{
    if (name.IsEmpty())
        return false;
    lk::res::CParticlesFactory* factory = lk::res::CParticlesFactory::GetInstance();
    const ParticleSettings* block = factory ? factory->FindParticle(name) : nullptr;
    if (!block)
    {
        LK_LOG(kChannel, 3, "cannot load particle: %s", name.c_str());
        return false;
    }
    // Replaces every setting, the emitter position included, so the previous position no longer
    // belongs to the same path.
    m_Settings = *block;
    m_PreviousValid = false;
    // Computed once here for UpdateParticles, replacing whatever the block held.
    m_Settings.windVector[0] = std::cos(m_Settings.windDirection);
    m_Settings.windVector[1] = std::sin(m_Settings.windDirection);
    // A missing texture does not fail the load; the texture set before stays.
    if (!m_Settings.textureId.IsEmpty() && !SetTexture(m_Settings.textureId))
        LK_LOG(kChannel, 2, "texture not found: %s", m_Settings.textureId.c_str());

    m_CapacityFactor = 1.0f;
    if (!Has(m_Settings, F::kBurst))
    {
        float life = m_Settings.lifeTimeMax;
        if (!Has(m_Settings, F::kEndless) && m_Settings.systemLifeTime < life)
            life = m_Settings.systemLifeTime;
        // Particles alive at once are about emission times life, with half as much again in
        // reserve. At 20 per second and 2000 ms the factor is 3 and 60 are wanted: a limit of 100
        // drops to 60.
        m_CapacityFactor = life / 1000.0f * 1.5f;
    }
    const auto wanted = Saturate<int32_t>(m_Settings.emission * m_CapacityFactor);
    if (m_Settings.maxLiveParticles >= wanted)
        m_Settings.maxLiveParticles = wanted;
    else
        m_CapacityFactor = -1.0f;
    if (m_Settings.maxLiveParticles > kMaxParticles || m_Settings.maxLiveParticles < 0)
        m_Settings.maxLiveParticles = kMaxParticles;
    return true;
}

void CParticleSystem::Update()
{
    if (!m_Clock)
        return;
    // A clock that went backwards counts as no time passed; cast directly, it would become a huge
    // step.
    UpdateAndEmit(static_cast<uint32_t>(std::max(m_Clock->m_Delta, 0)));
}

void CParticleSystem::UpdateAndEmit(uint32_t ms)
{
    // Old particles move before new ones appear, because Emit already gives newcomers their age
    // within this step.
    UpdateParticles(ms);
    Emit(ms);
}

void CParticleSystem::UpdateParticles(uint32_t ms)
{
    const float dt = static_cast<float>(ms);
    const float dts = dt / 1000.0f;
    const int32_t flags = m_Settings.flags;
    const bool aboutEmitter = (flags & F::kAccelerateAboutEmitter) != 0;
    const bool wind = (flags & F::kWind) != 0;
    const float windX = m_Settings.windVector[0];
    const float windY = m_Settings.windVector[1];
    for (uint32_t i = 0; i < m_LiveCount;)
    {
        Particle& p = m_Particles[i];
        // Summed wide: a long step must end the particle, not wrap its age round to young again.
        const uint32_t age = uint32_t{p.age} + ms;
        // A particle whose age equals its life is still alive. The index does not advance on
        // removal, so the particle moved into the slot gets its step too.
        if (age > p.life)
        {
            // The last live particle takes the slot and is stepped in this same pass.
            --m_LiveCount;
            p = m_Particles[m_LiveCount];
            continue;
        }
        p.age = static_cast<uint16_t>(age);
        // Picks the rates for the first or second half of life. The age after the step decides, so
        // a step across the middle uses the second rate throughout. These rates are per
        // millisecond, the motion below is per second.
        const int half = p.age < (p.life >> 1) ? 0 : 1;
        p.angle += p.angleRate[half] * dt;
        p.size += p.sizeRate[half] * dt;

        // Radial and tangential acceleration act about this point: the emitter's present position
        // or the particle's own birthplace.
        const float ox = aboutEmitter ? m_Settings.position[0] : static_cast<float>(p.spawnX);
        const float oy = aboutEmitter ? m_Settings.position[1] : static_cast<float>(p.spawnY);
        float dx = p.x - ox;
        float dy = p.y - oy;
        if (std::fabs(dx) > kTiny || std::fabs(dy) > kTiny)
        {
            const float length = std::sqrt(dx * dx + dy * dy);
            dx /= length;
            dy /= length;
        }
        // The radial part points away from the origin and the tangential part at a right angle to
        // it. For a particle straight along +x, radial 10 and tangential 5 give (10, 5).
        float ax = p.radialAcceleration * dx - p.tangentialAcceleration * dy;
        float ay = p.radialAcceleration * dy + p.tangentialAcceleration * dx;
        if (wind)
        {
            float wx = windX * p.wind;
            float wy = windY * p.wind;
            if (flags & F::kWindBySize)
            {
                // Near size 0 the division would explode, so such a particle feels no wind;
                // gravity below follows the same rule.
                if (p.size > 0.00001f)
                {
                    const float k = (flags & F::kWindDividedBySize) ? 1.0f / p.size : p.size;
                    wx *= k;
                    wy *= k;
                }
                else
                    wx = wy = 0.0f;
            }
            ax += wx;
            ay += wy;
        }
        p.vx += ax * dts;
        p.vy += ay * dts;
        float gravity = p.gravity;
        if (flags & F::kGravityBySize)
        {
            if (p.size > 0.00001f)
                gravity = (flags & F::kGravityDividedBySize) ? gravity / p.size : gravity * p.size;
            else
                gravity = 0.0f;
        }
        p.vy += gravity * dts;
        // Uses the velocity just updated, not the one from before the step.
        p.x += p.vx * dts;
        p.y += p.vy * dts;
        ++i;
    }
    // This is the system's age, which Emit compares with systemLifeTime.
    m_Age += ms;
    if (m_LiveCount == 0)
        m_Particles.clear();
}

void CParticleSystem::Emit(uint32_t ms)
{
    if (!Has(m_Settings, F::kRotateWithMovement))
        m_MovementRotation = 0.0f;
    const float dt = static_cast<float>(ms);
    int32_t count = 0;
    if (Has(m_Settings, F::kBurst))
    {
        // Only Reset arms the burst again.
        if (m_BurstPending)
        {
            count = Saturate<int32_t>(m_Settings.emission);
            m_BurstPending = false;
        }
    }
    else if (Has(m_Settings, F::kEndless) || m_Settings.systemLifeTime > static_cast<float>(m_Age))
    {
        m_EmissionRemainder += dt;
        // Written as a negation to catch NaN along with 0 and below. Clearing the remainder keeps
        // time spent switched off from coming out as a sudden crowd later.
        if (!(m_Settings.emission > 0.0f) || Has(m_Settings, F::kEmissionOff))
            m_EmissionRemainder = 0.0f;
        else
        {
            // At 40 per second the period is 25 ms: a step of 60 ms emits 2 particles and carries
            // 10 ms over.
            const float period = 1000.0f / m_Settings.emission;
            count = Saturate<int32_t>(m_EmissionRemainder / period);
            m_EmissionRemainder -= static_cast<float>(count) * period;
        }
    }
    const auto maximum = static_cast<size_t>(std::clamp(m_Settings.maxLiveParticles, 0, kMaxParticles));
    // Grows to the full limit at once, so the loop below never reallocates. UpdateParticles
    // empties the vector when no particle is left.
    if (count > 0 && m_Particles.size() < maximum)
        m_Particles.resize(maximum);
    for (int32_t i = 0; i < count; ++i)
    {
        // Spreads the births over the step: 4 particles in 20 ms get ages 0, 5, 10 and 15.
        const float f = static_cast<float>(i) / static_cast<float>(count);
        // Later particles of the step are older still: once one would be past every life, so are the rest.
        if (f * dt > m_Settings.lifeTimeMax)
            break;
        // Particles beyond the limit are dropped, not kept for the next step.
        if (m_LiveCount >= maximum || m_LiveCount >= m_Particles.size())
            break;
        Particle& p = m_Particles[m_LiveCount++];
        // The slot may still hold a dead particle.
        p = Particle();
        p.age = Saturate<uint16_t>(f * dt);
        SpawnParticle(p, f);
    }
}

// Fills in a new particle; its age is already set, and f is its share of the step, 0 being the
// newest. Every random value comes from the one shared sequence, so adding, removing or reordering
// draws changes the look of everything spawned after it.
void CParticleSystem::SpawnParticle(Particle& p, float f)
{
    const ParticleSettings& s = m_Settings;
    const float turn = m_MovementRotation + m_ExtraRotation;

    float ox = 0.0f;
    float oy = 0.0f;
    EmitterOffset(ox, oy);
    const float d = std::sqrt(ox * ox + oy * oy);
    if (std::fabs(ox) > kTiny || std::fabs(oy) > kTiny)
    {
        ox /= d;
        oy /= d;
    }
    // The turn enters with a minus sign and so rotates opposite to emitterAngle. With emitterAngle
    // 0 and a turn of a quarter circle, the offset (10, 0) becomes (0, 10), matching the way the
    // same turn rotates the direction below.
    const float a = s.emitterAngle - turn;
    const float ca = std::cos(a);
    const float sa = std::sin(a);
    p.x = s.position[0] + (ox * ca + oy * sa) * d;
    p.y = s.position[1] + (oy * ca - ox * sa) * d;
    if (m_PreviousValid)
    {
        // The particles of one step lie along the path the emitter took during it.
        p.x += f * (m_PreviousX - s.position[0]);
        p.y += f * (m_PreviousY - s.position[1]);
    }
    // Kept as whole 16-bit coordinates, the fraction cut off and far values held at the limits.
    p.spawnX = Saturate<int16_t>(p.x);
    p.spawnY = Saturate<int16_t>(p.y);

    p.radialAcceleration = Between(s.radialAccelerationMin, s.radialAccelerationMax);
    p.gravity = Between(s.gravityMin, s.gravityMax);
    p.wind = Has(s, F::kWind) ? Between(s.windMin, s.windMax) : 0.0f;
    p.tangentialAcceleration = Between(s.tangentialAccelerationMin, s.tangentialAccelerationMax);

    // The spread is centred on the direction: a spread of 1 radian reaches 0.5 to either side.
    const float direction = s.direction + turn - s.spread / 2.0f + DrawParticleRandom() * s.spread;
    const float speed = Between(s.startSpeedMin, s.startSpeedMax);
    p.vx = std::sin(direction) * speed;
    p.vy = -std::cos(direction) * speed;

    const float life = Between(s.lifeTimeMin, s.lifeTimeMax);
    p.life = life >= static_cast<float>(kLongestLife) ? kLongestLife : Saturate<uint16_t>(life);
    // A life under 2 ms has no halves to change across: its rates stay 0.
    const float half = static_cast<float>(p.life) * 0.5f;
    // Change per millisecond over half a life: growing by 10 with a life of 1000 ms gives 0.02.
    auto rate = [half](float change) { return half > 0.0f ? change / half : 0.0f; };

    // Channels in the order a, r, g, b.
    const uint16_t lk::misc::Color::*channels[4] = {&lk::misc::Color::a, &lk::misc::Color::r, &lk::misc::Color::g,
                                                    &lk::misc::Color::b};
    // Draws go in the order alpha, red, green, blue, but storage is red, green, blue, alpha, which
    // Render relies on when it packs the colour.
    const int slot[4] = {3, 0, 1, 2};
    float base[4];
    for (int c = 0; c < 4; ++c)
        base[c] = DrawParticleRandom() * static_cast<float>(s.baseVarColor.*channels[c]);
    for (int c = 0; c < 4; ++c)
    {
        const auto start = static_cast<int32_t>(s.startColor.*channels[c]);
        const auto mid = static_cast<int32_t>(s.midColor.*channels[c]);
        const auto end = static_cast<int32_t>(s.endColor.*channels[c]);
        // The start colour moves a random part of the way towards the middle one. From 100 to 200
        // with a variation of 255, a draw of 0.5 starts at 150; a variation of 0 always starts at
        // 100.
        const int32_t spread = (mid - start) * static_cast<int32_t>(s.varColor.*channels[c]);
        const auto at = static_cast<size_t>(slot[c]);
        p.startColor[at] = ColorChannel(static_cast<float>(start) +
                                        DrawParticleRandom() * static_cast<float>(spread) / 255.0f + base[c]);
        // The same base offset is added to all three colours, so it shifts the channel for the
        // whole life.
        p.midColor[at] = ColorChannel(static_cast<float>(mid) + base[c]);
        p.endColor[at] = ColorChannel(static_cast<float>(end) + base[c]);
    }

    // One offset for the whole life. The first rate is measured from the varied start, so all
    // particles reach the middle size plus their offset at half life, however they began.
    const float sizeOffset = DrawParticleRandom() * s.size[4];
    p.size = s.size[0] + DrawParticleRandom() * (s.size[1] - s.size[0]) * s.size[3] + sizeOffset;
    p.sizeRate[0] = rate(s.size[1] + sizeOffset - p.size);
    p.sizeRate[1] = rate(s.size[2] - s.size[1]);

    const float spinOffset = DrawParticleRandom() * s.spin[4];
    p.angle = s.spin[0] + turn + DrawParticleRandom() * (s.spin[1] - s.spin[0]) * s.spin[3] + spinOffset;
    // The turn is part of the starting angle, so it must be in the target as well, or the particle
    // would turn back by that amount in its first half.
    p.angleRate[0] = rate(s.spin[1] + spinOffset + turn - p.angle);
    p.angleRate[1] = rate(s.spin[2] - s.spin[1]);
    // The draw is made only when the flag is set, so the flag also shifts the random sequence.
    if (Has(s, F::kRandomSpinDirection) && DrawParticleRandom() > 0.5f)
    {
        p.angleRate[0] = -p.angleRate[0];
        p.angleRate[1] = -p.angleRate[1];
    }
}

void CParticleSystem::EmitterOffset(float& x, float& y) const
{
    const float w = m_Settings.emitterSize[0];
    const float h = m_Settings.emitterSize[1];
    const bool outline = Has(m_Settings, F::kOutlineOnly);
    if (m_Settings.emitterType == 0)
    {
        if (outline)
        {
            // Picks a point along the whole perimeter, so longer sides get more particles. For 100
            // by 50, a draw landing at 120 is past the first side by 20 and lies on the right
            // edge, at (50, 5).
            const float l = DrawParticleRandom() * (2.0f * w + 2.0f * h);
            if (l < w)
                x = w / 2.0f - l, y = -h / 2.0f;
            else if (l < w + h)
                x = w / 2.0f, y = h / 2.0f - (l - w);
            else if (l < 2.0f * w + h)
                x = -w / 2.0f + (l - w - h), y = h / 2.0f;
            else if (l < 2.0f * w + 2.0f * h)
                x = -w / 2.0f, y = -h / 2.0f + (l - 2.0f * w - h);
            else
                x = -w / 2.0f, y = -h / 2.0f;
            return;
        }
        y = DrawParticleRandom() * h - h / 2.0f;
        x = DrawParticleRandom() * w - w / 2.0f;
        return;
    }
    if (m_Settings.emitterType == 1)
    {
        if (outline)
        {
            // kTurn is slightly more than a full circle, so no gap is left.
            const float t = DrawParticleRandom() * kTurn;
            x = w / 2.0f * std::cos(t);
            y = h / 2.0f * std::sin(t);
            return;
        }
        const float rx = w / 2.0f;
        const float ry = h / 2.0f;
        // Draws points in the bounding box until one lies inside the ellipse. About 78.5 percent
        // do, so three misses in a row happen about once in a hundred times.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            y = DrawParticleRandom() * h - ry;
            x = DrawParticleRandom() * w - rx;
            // Written as products so that a flat ellipse never divides by zero.
            if (y * y * rx * rx + x * x * ry * ry <= rx * rx * ry * ry)
                return;
        }
        // The fallback always gives a point: an angle over half a circle sets x, and y is drawn
        // between the lower and upper edge there. The absolute value is needed as 3.145 goes just
        // past pi.
        const float t = DrawParticleRandom() * 3.145f;
        x = rx * std::cos(t);
        const float y0 = std::fabs(ry * std::sin(t));
        y = y0 - DrawParticleRandom() * 2.0f * y0;
        return;
    }
    // Any other emitter type is a point.
    x = 0.0f;
    y = 0.0f;
}

void CParticleSystem::SetPosition(float x, float y)
{
    const float dx = x - m_Settings.position[0];
    const float dy = y - m_Settings.position[1];
    const int32_t shiftX = Saturate<int32_t>(dx);
    const int32_t shiftY = Saturate<int32_t>(dy);
    const bool carry = Has(m_Settings, F::kMoveWithEmitter);
    // Birthplaces always follow the emitter, so accelerations about them shift along; the
    // particles themselves move only with kMoveWithEmitter. Stale slots are shifted too, which
    // does not matter, since Emit clears a slot before using it.
    for (Particle& p : m_Particles)
    {
        // Added in 64 bits, because a saturated shift plus the old value could overflow 32.
        p.spawnX = static_cast<int16_t>(std::clamp<int64_t>(int64_t{p.spawnX} + shiftX, INT16_MIN, INT16_MAX));
        p.spawnY = static_cast<int16_t>(std::clamp<int64_t>(int64_t{p.spawnY} + shiftY, INT16_MIN, INT16_MAX));
        if (carry)
        {
            p.x += dx;
            p.y += dy;
        }
    }
    if (Has(m_Settings, F::kRotateWithMovement) && (std::fabs(dx) > kTiny || std::fabs(dy) > kTiny))
    {
        // Direction 0 points against the motion.
        const float length = std::sqrt(dx * dx + dy * dy);
        const float ux = dx / length;
        const float uy = dy / length;
        // The clamp keeps rounding from pushing the value past 1, where acos gives NaN. Moving
        // straight down gives 0, and moving right gives minus a quarter turn, so that direction 0
        // then points left.
        m_MovementRotation = std::acos(std::clamp(uy, -1.0f, 1.0f));
        if (ux > 0.0f)
            m_MovementRotation = -m_MovementRotation;
    }
    else
        m_MovementRotation = 0.0f;
    if (m_PreviousValid)
    {
        m_PreviousX = m_Settings.position[0];
        m_PreviousY = m_Settings.position[1];
    }
    else
    {
        // After a load or an invalidation there is no path yet. Starting it at the new point keeps
        // particles from being strung out from an unrelated place.
        m_PreviousX = x;
        m_PreviousY = y;
        m_PreviousValid = true;
    }
    // Stored last, since all the steps above need the old position.
    m_Settings.position[0] = x;
    m_Settings.position[1] = y;
}

// Runs the system ahead without waiting for the clock, whose time is moved along by the total. A
// total of 50 with step 20 runs 20, 20 and a last step of 10; a total of 40 runs 20 and 20. A step
// of 0 means one single step.
void CParticleSystem::Simulate(uint32_t total, uint32_t step)
{
    if (total == 0)
        return;
    if (step == 0)
        step = total;
    const int32_t start = m_Clock ? m_Clock->m_Time : 0;
    uint32_t done = 0;
    // The product is formed in 64 bits, so it cannot wrap round and keep the loop running.
    for (uint32_t k = 1; uint64_t{k} * step < total; ++k)
    {
        if (m_Clock)
            m_Clock->m_Time = start + static_cast<int32_t>(k * step);
        UpdateParticles(step);
        Emit(step);
        done += step;
    }
    if (m_Clock)
        m_Clock->m_Time = start + static_cast<int32_t>(total);
    UpdateParticles(total - done);
    Emit(total - done);
}

// Drops the particles by count alone and leaves their slots to be overwritten. The pause state is
// untouched, so a held system stays held.
void CParticleSystem::Reset()
{
    if (m_Clock)
        m_Clock->m_Time = 0;
    m_Age = 0;
    m_BurstPending = true;
    m_LiveCount = 0;
}

// Returns the pause count after the call, or 0 without a clock.
uint32_t CParticleSystem::SetPaused(bool pause)
{
    if (!m_Clock)
        return 0;
    m_Clock->Pause(pause);
    return m_Clock->m_PauseCount;
}

bool CParticleSystem::IsPaused() const
{
    return m_Clock && m_Clock->m_PauseCount != 0;
}

bool CParticleSystem::SetTexture(const String<char, 88>& name)
{
    CTexture* texture = CTexture::Find(name);
    if (!texture)
        return false;
    m_Texture = texture;
    // Load passes the stored id itself, which then needs no copy. On failure above, neither
    // texture nor id changes.
    if (&name != &m_Settings.textureId)
        m_Settings.textureId = name;
    return true;
}

bool CParticleSystem::IsFinished() const
{
    if (Has(m_Settings, F::kBurst))
        return m_LiveCount == 0;
    if (Has(m_Settings, F::kEndless))
        return false;
    // A timed system is finished only once its time is over and its last particle has died.
    return static_cast<float>(m_Age) > m_Settings.systemLifeTime && m_LiveCount == 0;
}

lk::res::Result CParticleSystem::CollectDependencies(std::vector<String<char, 88>>& outIds, const String<char, 88>&)
{
    if (!m_Settings.textureId.IsEmpty())
        outIds.push_back(m_Settings.textureId);
    return lk::res::kOk;
}

void CParticleSystem::SetEmission(float perSecond)
{
    // Catches NaN as well; the particle limit stays as it is.
    if (!(perSecond > 0.0f))
    {
        m_Settings.emission = 0.0f;
        return;
    }
    if (m_CapacityFactor > 0.0f)
    {
        const auto wanted = Saturate<int32_t>(m_CapacityFactor * perSecond);
        // The limit only grows here: with a factor of 3, going from 20 to 40 per second raises it
        // from 60 to 120, and going back leaves it at 120.
        if (wanted > m_Settings.maxLiveParticles)
            m_Settings.maxLiveParticles = std::min(wanted, kMaxParticles);
    }
    m_Settings.emission = perSecond;
}

void CParticleSystem::SetMaxParticles(int32_t count)
{
    // The upper bound is applied in Emit.
    m_Settings.maxLiveParticles = std::max(count, 0);
}

void CParticleSystem::SetEmitterSize(float width, float height)
{
    m_Settings.emitterSize[0] = width;
    m_Settings.emitterSize[1] = height;
}

void CParticleSystem::SetEmitterAngle(float radians)
{
    m_Settings.emitterAngle = radians;
}

void CParticleSystem::SetDirection(float degrees)
{
    m_Settings.direction = degrees / 360.0f * kTurn;
}

void CParticleSystem::SetSpread(float degrees)
{
    m_Settings.spread = degrees / 360.0f * kTurn;
}

void CParticleSystem::SetSizes(const float sizes[5])
{
    // The fifth value is the base variation, which may be negative; the others may not.
    for (size_t i = 0; i < 4; ++i)
        m_Settings.size[i] = std::max(sizes[i], 0.0f);
    m_Settings.size[4] = sizes[4];
}

void CParticleSystem::SetColors(const lk::misc::Color& start, const lk::misc::Color& mid, const lk::misc::Color& end)
{
    m_Settings.startColor = start;
    m_Settings.midColor = mid;
    m_Settings.endColor = end;
}

void CParticleSystem::SetLifeTimeMin(float ms)
{
    m_Settings.lifeTimeMin = std::max(ms, 0.0f);
}

void CParticleSystem::SetLifeTimeMax(float ms)
{
    m_Settings.lifeTimeMax = std::max(ms, 0.0f);
}

void CParticleSystem::Render(CRenderer& renderer)
{
    const lk::misc::Color current = renderer.GetColor();
    if (!m_Texture || current.a == 0 || m_LiveCount == 0)
        return;
    CVertexBatcher& batcher = renderer.GetBatcher();
    if (!batcher.IsSceneOpen())
        return;
    renderer.PushBlendMode();
    // The mode must be set while ApplyTexture runs; the pop straight after gives the caller's mode
    // back.
    renderer.SetBlendMode(Has(m_Settings, F::kAdditive) ? BlendAdditive : BlendNormal);
    renderer.ApplyTexture(m_Texture->GetSurface());
    renderer.PopBlendMode();

    // Vertices go through the object's transform first and the view second.
    const lk::misc::Matrix3x3 m = renderer.GetTransform() * renderer.GetViewTransform();
    // Colour channels are wider than 8 bits, so values above 255 are cut to a factor of 1.
    const float factor[4] = {std::min<float>(current.r, 255) / 255.0f, std::min<float>(current.g, 255) / 255.0f,
                             std::min<float>(current.b, 255) / 255.0f, std::min<float>(current.a, 255) / 255.0f};
    const float textureW = static_cast<float>(m_Texture->GetWidth());
    const float textureH = static_cast<float>(m_Texture->GetHeight());
    const float w = textureW * m_ScaleX;
    const float h = textureH * m_ScaleY;
    float uv[4];
    // Fetched once for a still image; animated ones replace it for each particle according to its
    // age.
    m_Texture->GetFrameUVRect(0, uv);
    const bool animated = m_Texture->IsAnimated();

    lk::misc::anim::CParticlesWorkloadStat* stat = nullptr;
    if (lk::core::GetGameDescription()->GetDebug() >= 2)
        stat = lk::misc::anim::GetParticlesWorkloadStat();

    const bool clip = !renderer.m_NoClip && !renderer.GetStateStack().m_Clip.IsEmpty();
    constexpr uint32_t kCapacity = CRenderStateStack::kMaxClipVertices;
    constexpr auto kList = static_cast<uint32_t>(gpu::PrimitiveType::TriangleList);
    // Unclipped particles are written straight into the batcher's buffer, room for a run of them at a time; a
    // clipped one may turn into more triangles and is clipped in a buffer of its own.
    constexpr uint32_t kRun = 64;
    gpu::Vertex clipped[kCapacity];
    gpu::Vertex* room = nullptr;
    uint32_t roomLeft = 0;
    for (uint32_t i = 0; i < m_LiveCount; ++i)
    {
        const Particle& p = m_Particles[i];
        // Skipped before any room is taken, which is why a run can end partly unfilled.
        if (p.size < 0.1f)
            continue;
        if (stat)
        {
            stat->RecordFill(m_Settings.name, p.size * w * h * p.size, 1);
            stat->RecordSource(m_Settings.name, textureW * textureH, 1);
        }
        if (animated)
            m_Texture->GetFrameUVRect(m_Texture->GetFrameAtTime(p.age), uv);

        const float hw = p.size * w / 2.0f;
        const float hh = p.size * h / 2.0f;
        // The corners about the centre, turned by the particle's angle, then through the transform.
        float ux = 1.0f, uy = 0.0f, vx = 0.0f, vy = 1.0f;
        // Below about half a degree the quad stays upright, which saves the sine and cosine.
        if (std::fabs(p.angle) > 0.01f)
        {
            const float c = std::cos(p.angle);
            const float s = std::sin(p.angle);
            ux = c, uy = s, vx = -s, vy = c;
        }
        // Whole vertices are written: the batcher's room holds whatever was queued there before.
        auto place = [&](float cx, float cy, float u, float v, uint32_t argb) {
            const float px = p.x + cx * ux + cy * vx;
            const float py = p.y + cx * uy + cy * vy;
            return gpu::Vertex{
                px * m.m11 + py * m.m21 + m.m31, px * m.m12 + py * m.m22 + m.m32, 0.0f, 1.0f, argb, 0, u, v};
        };

        const uint32_t half = p.life >> 1u;
        const uint8_t* from = p.startColor;
        const uint8_t* to = p.midColor;
        float t = 0.0f;
        if (half == 0)
            t = 0.0f; // a life under 2 ms has no halves: it shows its start colour
        else if (p.age < half)
            t = static_cast<float>(p.age) / static_cast<float>(half);
        else
        {
            from = p.midColor;
            to = p.endColor;
            // With a life of 1000 and an age of 750 this is 0.5, midway from middle to end colour.
            // For odd lives it can pass 1: life 5 at age 5 gives 1.5, and ColorChannel then keeps
            // the result in range.
            t = static_cast<float>(p.age - half) / static_cast<float>(half);
        }
        uint32_t channel[4];
        for (size_t c = 0; c < 4; ++c)
        {
            const float value =
                (static_cast<float>(from[c]) + (static_cast<float>(to[c]) - static_cast<float>(from[c])) * t) *
                factor[c];
            channel[c] = ColorChannel(value);
        }
        const uint32_t argb = (channel[3] << 24) | (channel[0] << 16) | (channel[1] << 8) | channel[2];

        gpu::Vertex* v = clipped;
        if (!clip)
        {
            if (roomLeft == 0)
            {
                // Room for the particles still to come, at most a run; what is not filled is given back below.
                roomLeft = std::min(kRun, m_LiveCount - i);
                // Six vertices for each particle. Without room the drawing ends here, and runs
                // already filled stay queued.
                room = batcher.ReserveEngineVertices(kList, roomLeft * 6);
                if (!room)
                    return;
            }
            v = room;
            room += 6;
            --roomLeft;
        }
        // Two triangles, 0-1-2 and 2-1-5, sharing the diagonal; the list format needs its two
        // corners repeated.
        v[0] = place(-hw, -hh, uv[0], uv[1], argb);
        v[1] = place(hw, -hh, uv[2], uv[1], argb);
        v[2] = place(-hw, hh, uv[0], uv[3], argb);
        v[3] = v[2];
        v[4] = v[1];
        v[5] = place(hw, hh, uv[2], uv[3], argb);
        if (clip)
        {
            uint32_t count = 6;
            // Changes both the vertices and the count in place; a count of 0 means that nothing is
            // left to draw.
            renderer.GetStateStack().ClipVertices(v, count, kCapacity);
            if (count != 0)
                batcher.AddEngineVertices(kList, v, count);
        }
    }
    // Particles too small to show leave reserved room unfilled at the end of the last run.
    if (roomLeft != 0)
        batcher.GiveBackEngineVertices(roomLeft * 6);
}

} // namespace lk::graphics
