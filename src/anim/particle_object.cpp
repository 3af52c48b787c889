/*
 * Connects a clip object's keyed properties to a particle system that it owns. Position, rotation
 * and corners either go into the emitter or are kept for a matrix in Render, and m_FixedEmitter
 * decides which. The nominal sizes and emission taken in LoadSystem are the base for each later
 * scaling, so they have to be read before SetCorners writes scaled values into the same settings.
 * Changing either mode flag means sending the stored properties through their setters again, which
 * Reapply and the corner round trips do.
 */
#include "anim/particle_object.h"

#include <algorithm>
#include <cmath>

#include "anim/clip_geometry.h"
#include "core/misc/matrix3x3.h"
#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

namespace lk::misc::anim
{
namespace
{
// The asset's emitter size counts as at least this much in corner arithmetic.
constexpr float kLeastNominalSize = 50.0f;
// In milliseconds: a warm-up of 50 runs as steps of 20, 20 and 10.
constexpr uint32_t kWarmUpStep = 20;

// Each call makes a new timer. The system that receives it destroys it in the end, so one result
// must not be given to two systems.
lk::core::CTimer* RootTimer()
{
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    return time->CreateTimer(time->GetRoot());
}
} // namespace

CParticleObject::CParticleObject(const String<char, 88>& asset) : m_System(RootTimer())
{
    Reapply();
    m_System.SetClock(RootTimer());
    LoadSystem(asset);
}

// Reading the corners and setting them again keeps both scales but recomputes what SetCorners
// derives from them under the current mode flags.
void CParticleObject::Reapply()
{
    SetPosition(GetPosition());
    m_System.InvalidatePreviousPosition();
    SetRotation(GetRotation());
    FloatVector corners[4];
    GetCorners(corners);
    SetCorners(corners);
}

void CParticleObject::LoadSystem(const String<char, 88>& asset)
{
    m_System.Reset();
    if (!asset.IsEmpty())
        (void)m_System.Load(asset); // a missing asset is logged and the system keeps its settings
    m_System.Simulate(m_WarmUp, kWarmUpStep);
    // Taken straight after the load, while the settings still hold the asset's own values;
    // SetCorners later overwrites them with scaled ones.
    m_NominalEmission = m_System.GetSettings().emission;
    m_NominalWidth = m_System.GetSettings().emitterSize[0];
    m_NominalHeight = m_System.GetSettings().emitterSize[1];
}

lk::res::Result CParticleObject::CollectDependencies(std::vector<String<char, 88>>& outIds,
                                                     const String<char, 88>& name)
{
    const lk::graphics::ParticleSettings& settings = m_System.GetSettings();
    outIds.push_back(settings.name);
    if (!settings.textureId.IsEmpty())
        outIds.push_back(settings.textureId);
    return CClipObject::CollectDependencies(outIds, name);
}

void CParticleObject::SetPosition(const FloatVector& point)
{
    // Kept in both modes: without a fixed emitter the system is not told, and Render moves the
    // drawing to this point instead.
    m_Position = point;
    if (m_FixedEmitter)
        m_System.SetPosition(point.x, point.y);
}

float CParticleObject::NominalWidth() const
{
    return std::max(m_NominalWidth, kLeastNominalSize);
}

float CParticleObject::NominalHeight() const
{
    return std::max(m_NominalHeight, kLeastNominalSize);
}

void CParticleObject::SetCorners(const FloatVector corners[4])
{
    // With a nominal width of 100, a keyed rectangle 200 wide gives a scale of 2. A nominal width
    // of 10 counts as 50 here, so the same rectangle gives 4 and an emitter 40 wide. The floor
    // also keeps a point emitter of size 0 from dividing by zero.
    m_ScaleX = std::fabs(corners[2].x - corners[0].x) / NominalWidth();
    m_ScaleY = std::fabs(corners[2].y - corners[0].y) / NominalHeight();
    if (!m_ScaleWithCorners)
    {
        // The density stays the same on a larger emitter.
        m_System.SetEmission(m_NominalEmission * m_ScaleX * m_ScaleY);
        m_System.SetScale(1.0f, 1.0f);
        m_System.SetEmitterSize(m_ScaleX * m_NominalWidth, m_ScaleY * m_NominalHeight);
    }
    else if (m_FixedEmitter)
    {
        m_System.SetScale(m_ScaleX, m_ScaleY);
        m_System.SetEmitterSize(m_ScaleX * m_NominalWidth, m_ScaleY * m_NominalHeight);
    }
    else
    {
        // The whole system is scaled when drawn.
        m_System.SetEmission(m_NominalEmission);
        m_System.SetScale(1.0f, 1.0f);
        m_System.SetEmitterSize(m_NominalWidth, m_NominalHeight);
    }
}

void CParticleObject::GetCorners(FloatVector out[4]) const
{
    // Uses the same floored sizes as SetCorners, so that setting the result again gives back the
    // same scales.
    CenteredRect(m_ScaleX * NominalWidth(), m_ScaleY * NominalHeight(), out);
}

void CParticleObject::ResetCorners()
{
    m_ScaleX = 1.0f;
    m_ScaleY = 1.0f;
    FloatVector corners[4];
    GetCorners(corners);
    SetCorners(corners);
}

void CParticleObject::SetRotation(float angle)
{
    m_Rotation = angle;
    // Without a fixed emitter Render turns the whole system, so turning the emitter too would
    // apply the angle twice.
    m_System.SetExtraRotation(m_FixedEmitter ? angle : 0.0f);
}

void CParticleObject::SetAdditiveBlend(bool additive)
{
    int32_t& flags = m_System.GetSettings().flags;
    flags =
        additive ? (flags | lk::graphics::ParticleFlags::kAdditive) : (flags & ~lk::graphics::ParticleFlags::kAdditive);
}

bool CParticleObject::IsAdditiveBlend() const
{
    return (m_System.GetSettings().flags & lk::graphics::ParticleFlags::kAdditive) != 0;
}

void CParticleObject::SetFlags2(uint32_t flags)
{
    // Outside playback the bits do not act; the value is only stored and one pause is taken off
    // the system.
    if (GetPlayState() != kPlaying)
    {
        (void)m_System.SetPaused(false);
        m_Flags2 = flags;
        return;
    }
    // The bits are handled in this order, each seeing the pause state the former left. On a held
    // system, 5 releases it, warms it up, then resets and holds it again, while 2 or 4 alone
    // changes nothing.
    if ((flags & 1u) && m_System.IsPaused())
    {
        (void)m_System.SetPaused(false);
        m_System.Simulate(m_WarmUp, kWarmUpStep);
    }
    if (!m_System.IsPaused() && (flags & 2u))
    {
        m_System.Reset();
        m_System.Simulate(m_WarmUp, kWarmUpStep);
    }
    if (!m_System.IsPaused() && (flags & 4u))
    {
        m_System.Reset();
        (void)m_System.SetPaused(true);
    }
    m_Flags2 = flags;
}

void CParticleObject::RefreshAssets()
{
    const String<char, 88> texture = m_System.GetSettings().textureId;
    (void)m_System.SetTexture(texture); // a texture that cannot be had leaves the old one
}

void CParticleObject::Init(const ClipObjectRecord& record, LoadPathHelper* paths)
{
    LoadSystem(record.assetId);
    // A negative value has to become 0 before the cast, or -1 would ask for a warm-up of
    // 4294967295 ms.
    m_WarmUp = static_cast<uint32_t>(std::max(record.warmUp, 0));
    // Set before Reapply, because the position and rotation setters choose their target by it.
    m_FixedEmitter = record.fixedEmitter;
    Reapply();
    m_ScaleWithCorners = record.scaleWithCorners;
    FloatVector corners[4];
    GetCorners(corners);
    SetCorners(corners);
    CClipObject::Init(record, paths);
}

void CParticleObject::Play()
{
    if (GetPlayState() == kStopped)
    {
        m_System.Reset();
        const ClipKeyPoint* keys = GetKeys();
        // If some key carries bit 0, the system waits paused for SetFlags2 to release it; starting
        // it here would show particles before that key.
        const bool held = keys != nullptr &&
                          std::any_of(keys, keys + GetKeyCount(), [](const ClipKeyPoint& k) { return k.flags2 & 1; });
        if (held)
        {
            if (!m_System.IsPaused())
                (void)m_System.SetPaused(true);
        }
        else
        {
            // IsPaused holds for any pause count other than 0, so nested pauses are taken off
            // until none is left.
            while (m_System.IsPaused())
                (void)m_System.SetPaused(false);
            m_System.Simulate(m_WarmUp, kWarmUpStep);
        }
    }
    CClipObject::Play();
}

bool CParticleObject::Prefetch()
{
    if (lk::graphics::CTexture* texture = m_System.GetTexture())
        if (lk::graphics::CSurface* surface = texture->GetSurface())
            (void)surface->GetDeviceTexture();
    return true;
}

void CParticleObject::SetFixedEmitter(bool fixed)
{
    m_FixedEmitter = fixed;
    Reapply();
}

void CParticleObject::SetScaleWithCorners(bool scale)
{
    m_ScaleWithCorners = scale;
    FloatVector corners[4];
    GetCorners(corners);
    SetCorners(corners);
}

void CParticleObject::AssignSystem(const lk::graphics::CParticleSystem& system)
{
    // The assignment clones the source's clock, so the two systems keep separate timers.
    m_System = system;
    SetTime(GetObjectTime(), true, ClipTransform::Identity());
}

void CParticleObject::Render(lk::graphics::CRenderer& renderer)
{
    if (!IsVisible() || m_Color.a == 0)
        return;
    const bool tint = m_Color.r < 255 || m_Color.g < 255 || m_Color.b < 255 || m_Color.a < 255;
    if (tint)
    {
        renderer.PushColor();
        renderer.SetColor(Modulate(renderer.GetColor(), m_Color));
    }
    const float mirrorX = (m_Flags & 1u) ? -1.0f : 1.0f;
    const float mirrorY = (m_Flags & 2u) ? -1.0f : 1.0f;
    // Particles of a fixed emitter already have their final coordinates, so a matrix is needed
    // only to mirror them.
    const bool transform = !m_FixedEmitter || mirrorX < 0.0f || mirrorY < 0.0f;
    if (transform)
    {
        const lk::graphics::ParticleSettings& settings = m_System.GetSettings();
        // The leftmost matrix applies first: the emitter moves to the origin, so turning and
        // mirroring happen about it, and the last translation puts it at the object's position.
        // With emitter and object at x 100, mirroring takes a particle from 110 to 10, then -10,
        // then 90.
        Matrix3x3 m = Matrix3x3::MakeTranslation(-settings.position[0], -settings.position[1]);
        if (!m_FixedEmitter)
        {
            m = m * Matrix3x3::MakeRotation(m_Rotation);
            // Mirroring applies whether or not the corners scale the system.
            m = m_ScaleWithCorners ? m * Matrix3x3::MakeScale(mirrorX * m_ScaleX, mirrorY * m_ScaleY)
                                   : m * Matrix3x3::MakeScale(mirrorX, mirrorY);
        }
        else
            m = m * Matrix3x3::MakeScale(mirrorX, mirrorY);
        m = m * Matrix3x3::MakeTranslation(m_Position.x, m_Position.y);
        renderer.PushTransform();
        renderer.MultiplyTransform(m);
    }
    m_System.Render(renderer);
    if (transform)
        renderer.PopTransform();
    if (tint)
        renderer.PopColor();
}
} // namespace lk::misc::anim
