/*
 * Runs a render effect around a piece of drawing, from Begin to End. In on-start mode the state is
 * applied at Begin and reverted at End. The capturing modes redirect the drawing into a target
 * texture and draw that back at End: on-stop captures anew each time, snapshot keeps the raw
 * capture and applies the state at each draw, and once bakes the state into a second texture and
 * keeps that. While a kept result exists, the batcher's scene is closed between Begin and End so
 * that the content is skipped. Configuration setters do nothing while the effect is active,
 * because End must undo exactly what Begin did.
 */
#include "graphics/render_pipeline_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "core/diag/log.h"
#include "core/settings/settings.h"
#include "graphics/effect_support.h"
#include "graphics/graphics_factory.h"
#include "graphics/renderer.h"
#include "graphics/shader.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

namespace lk::graphics
{
using lk::core::SettingsName;
using lk::misc::Matrix3x3;

namespace
{
// Exactly "true" is true; any other present text is false.
void ReadBool(const lk::core::CSettingsGroup& group, const char* name, bool& out)
{
    // An absent value leaves out as it was, so the member's default or earlier setting stays.
    if (const lk::core::CSettingsGroup::Value* value = group.FindValue(SettingsName(name)))
        out = value->text.str() == "true";
}

// "offset", "scale" and "rotate" children applied in order, each on the right; missing or empty numbers are 0.
bool ReadTransformations(const lk::core::CSettingsGroup& element, Matrix3x3& out)
{
    // Starts from identity and appends on the right, so the first child acts first: an offset with
    // dx 10 followed by a scale with kx 2 takes x = 5 to (5 + 10) * 2 = 30.
    out = Matrix3x3{};
    bool any = false;
    for (const lk::core::SettingsGroupPtr& child : element.GetChildren())
    {
        const std::string kind = child->GetName().c_str();
        auto number = [&](const char* name) {
            int32_t v = 0;
            const std::string& text = child->GetValue(SettingsName(name));
            // Numbers are read as int32_t, and one that cannot be read counts as 0. A scale
            // element therefore needs both kx and ky, or one axis collapses.
            if (!text.empty() && !child->GetValueAs(SettingsName(name), v))
                v = 0;
            return static_cast<float>(v);
        };
        Matrix3x3 m;
        if (kind == "offset")
            m = TranslationMatrix(number("dx"), number("dy"));
        else if (kind == "scale")
        {
            m.m11 = number("kx");
            m.m22 = number("ky");
        }
        else if (kind == "rotate")
        {
            const float a = number("angle") * 3.14159265358979f / 180.0f;
            m.Set(std::cos(a), std::sin(a), 0.0f, -std::sin(a), std::cos(a), 0.0f, 0.0f, 0.0f, 1.0f);
        }
        else
            continue;
        // Children of other kinds are skipped before this point, so an element holding only those
        // returns false and the caller keeps its present transformations.
        any = true;
        out = out * m;
    }
    return any;
}
} // namespace

// The index in the table is the Mode value, so the names must stay in the order of that enum. On
// false, mode is left untouched.
bool ParseEffectMode(const std::string& text, int32_t& mode)
{
    static const char* const names[] = {"none", "on-start", "on-stop", "once", "snapshot"};
    for (int32_t i = 0; i < 5; ++i)
        if (text == names[i])
        {
            mode = i;
            return true;
        }
    return false;
}

// Names must match exactly, including case. Several may share a number: DEFAULT and DEFAULT8 give
// 1 like BGRA8, and DEFAULT4 gives 3 like BGRA4.
int32_t ParseTextureFormatName(const std::string& text)
{
    static const struct
    {
        const char* name;
        int32_t format;
    } formats[] = {{"BGRA8", 1},    {"RGBA8", 2},    {"BGRA4", 3},    {"RGBA4", 4},   {"RGB565", 5},
                   {"BGRA5551", 6}, {"RGBA5551", 7}, {"PVRTC4", 8},   {"PVRTC2", 9},  {"ETC1", 10},
                   {"DXT1", 11},    {"DXT2", 12},    {"DXT3", 13},    {"DXT4", 14},   {"DXT5", 15},
                   {"A8", 16},      {"DEFAULT", 1},  {"DEFAULT8", 1}, {"DEFAULT4", 3}};
    for (const auto& f : formats)
        if (text == f.name)
            return f.format;
    return 1;
}

CRenderPipelineControl::CRenderPipelineControl() = default;

CRenderPipelineControl::CRenderPipelineControl(int32_t mode) : m_Mode(mode) {}

// The list is written out by hand, so a new configuration member must be added here or clones lose
// it. Active, capture and target members are left to their defaults on purpose: the copy must not
// share a target with the original. The shader is shared.
CRenderPipelineControl::CRenderPipelineControl(const CRenderPipelineControl& other)
    : m_ClearTarget(other.m_ClearTarget), m_SaveState(other.m_SaveState),
      m_HasTransformations(other.m_HasTransformations), m_HasColor(other.m_HasColor),
      m_HasBlendMode(other.m_HasBlendMode), m_HasAlphaBlendMode(other.m_HasAlphaBlendMode), m_HasClip(other.m_HasClip),
      m_HasTargetSize(other.m_HasTargetSize), m_AdjustTargetSize(other.m_AdjustTargetSize),
      m_Relative(other.m_Relative), m_Transformations(other.m_Transformations), m_Color(other.m_Color),
      m_BlendMode(other.m_BlendMode), m_AlphaBlendMode(other.m_AlphaBlendMode), m_ClearColor(other.m_ClearColor),
      m_SecondPassClearColor(other.m_SecondPassClearColor), m_TargetWidth(other.m_TargetWidth),
      m_TargetHeight(other.m_TargetHeight), m_TargetFormat(other.m_TargetFormat), m_Mode(other.m_Mode),
      m_Shader(other.m_Shader)
{
    for (int i = 0; i < 4; ++i)
        m_ClipQuad[i] = other.m_ClipQuad[i];
}

CRenderPipelineControl::~CRenderPipelineControl() = default;

void CRenderPipelineControl::SetMode(int32_t mode)
{
    // A mode changed between Begin and End would send OnEnd down another branch, leaving the
    // render target unrestored or the scene closed.
    if (m_Active)
        return;
    m_Mode = mode;
    // Whether a target is needed depends on the mode, so the next Begin releases the old one and
    // decides again.
    m_TargetDirty = true;
}

void CRenderPipelineControl::SetShaderByName(const std::string& name)
{
    if (m_Active)
        return;
    lk::res::CShadersFactory* shaders = lk::res::CShadersFactory::GetInstance();
    // A missing factory or an overlong name clears the current shader; it does not keep the
    // previous one.
    if (!shaders || name.size() > lk::String<char, 88>::kMaxLength)
    {
        LK_LOG("graphics", 2, "render effect: no shader '%s'", name.c_str());
        SetShader({});
        return;
    }
    SetShader(shaders->FindShader(lk::String<char, 88>(name)));
}

void CRenderPipelineControl::SetShader(const std::weak_ptr<CShader>& shader)
{
    if (m_Active)
        return;
    // The effect holds a strong reference from here on. An expired pointer locks to null, which
    // means no shader.
    m_Shader = shader.lock();
}

// Derived effects override this to copy their own type; the base version would slice them.
std::unique_ptr<CRenderPipelineControl> CRenderPipelineControl::Clone() const
{
    return std::make_unique<CRenderPipelineControl>(*this);
}

void CRenderPipelineControl::ResetCapture()
{
    // OnEnd reads m_Captured to choose between reopening the scene and restoring the target, so it
    // must not change in between. The target itself is kept and drawn into again.
    if (!m_Active)
        m_Captured = false;
}

void CRenderPipelineControl::SetTransformations(const Matrix3x3& m)
{
    if (m_Active)
        return;
    m_Transformations = m;
    m_HasTransformations = true;
}

// Values that are absent leave their members alone, so loading twice merges the second element
// over the first.
void CRenderPipelineControl::LoadFromXml(const lk::core::CSettingsGroup& group)
{
    if (m_Active)
        return;
    int32_t mode = m_Mode;
    if (ParseEffectMode(group.GetValue(SettingsName("mode")), mode))
        SetMode(mode);
    if (group.HasValue(SettingsName("shader")))
        SetShaderByName(group.GetValue(SettingsName("shader")));
    if (ReadEffectColor(group, "color", m_Color))
        m_HasColor = true;
    if (group.HasValue(SettingsName("clipping")))
    {
        float v[8];
        // Eight numbers make four x, y corners, in the order of the text.
        ScanNumbers(group.GetValue(SettingsName("clipping")), v);
        for (int i = 0; i < 4; ++i)
            m_ClipQuad[i] = {v[2 * i], v[2 * i + 1]};
        m_HasClip = true;
    }
    if (group.HasValue(SettingsName("blendmode")))
    {
        const std::string& text = group.GetValue(SettingsName("blendmode"));
        // 0 stands for an unknown text, which leaves the earlier blend mode and its flag as they
        // were.
        const int32_t blend = text == "none" ? 1 : text == "normal" ? 2 : text == "additive" ? 3 : 0;
        if (blend)
        {
            m_BlendMode = blend;
            m_HasBlendMode = true;
        }
    }
    if (group.HasValue(SettingsName("blendmode_alpha")))
    {
        const std::string& text = group.GetValue(SettingsName("blendmode_alpha"));
        // The numbering differs from the one above: "none" is 1 for the colour blend but 2 here,
        // since "follow-rgb" takes 1.
        const int32_t alpha = text == "follow-rgb" ? 1
                              : text == "none"     ? 2
                              : text == "normal"   ? 3
                              : text == "additive" ? 4
                                                   : 0;
        if (alpha)
        {
            m_AlphaBlendMode = alpha;
            m_HasAlphaBlendMode = true;
        }
    }
    ReadBool(group, "rtclear", m_ClearTarget);
    ReadEffectColor(group, "rtclear_color", m_ClearColor);
    ReadEffectColor(group, "rtclear_color_2nd_pass", m_SecondPassClearColor);
    ReadBool(group, "savestate", m_SaveState);
    if (const lk::core::CSettingsGroup* t = group.FindGroup(SettingsName("transformations")))
    {
        Matrix3x3 m;
        if (ReadTransformations(*t, m))
            SetTransformations(m);
    }
    ReadBool(group, "relative", m_Relative);
    if (group.HasValue(SettingsName("rtsize")))
    {
        int32_t size[2];
        ScanNumbers(group.GetValue(SettingsName("rtsize")), size);
        m_TargetWidth = size[0];
        m_TargetHeight = size[1];
        m_HasTargetSize = true;
        m_TargetDirty = true;
    }
    if (group.HasValue(SettingsName("adjust_rtsize")))
    {
        ReadBool(group, "adjust_rtsize", m_AdjustTargetSize);
        m_TargetDirty = true;
    }
    if (group.HasValue(SettingsName("rtformat")))
    {
        m_TargetFormat = ParseTextureFormatName(group.GetValue(SettingsName("rtformat")));
        m_TargetDirty = true;
    }
    // Runs after the base values are read, so a derived effect can rely on them or override them.
    LoadParams(group);
    // Any load drops a kept capture at the next Begin. In once mode the old colour, blend and
    // shader are baked into the texture, so it would otherwise go on showing them.
    m_TargetDirty = true;
}

void CRenderPipelineControl::Begin(CRenderer& renderer)
{
    // The scene is closed while an enclosing effect replays its kept result. This effect then
    // stays inactive, and its End returns at once.
    if (!renderer.GetBatcher().IsSceneOpen())
        return;
    // Draws queued before the effect must go out under the old target and state.
    renderer.Flush();
    PrepareTarget(renderer);
    m_Active = true;
    OnBegin(renderer);
}

void CRenderPipelineControl::End(CRenderer& renderer)
{
    if (!m_Active)
        return;
    OnEnd(renderer);
    // Cleared only after OnEnd, so the setters stay locked while the result is drawn.
    m_Active = false;
    renderer.Flush();
}

void CRenderPipelineControl::ReleaseTarget()
{
    // The surface pointer is taken from the texture, so both are dropped together, and the capture
    // goes with them.
    m_TargetSurface = nullptr;
    m_TargetTexture.reset();
    m_Captured = false;
}

std::shared_ptr<CTexture> CRenderPipelineControl::CreateTargetTexture(CRenderer& renderer)
{
    int64_t width = m_TargetWidth;
    int64_t height = m_TargetHeight;
    // Only a configured size is scaled by the view; a size taken from the renderer is used
    // unchanged. An rtsize of 100 x 50 under a view scale of 2 gives 200 x 100.
    if (m_HasTargetSize && m_AdjustTargetSize)
    {
        const Matrix3x3& v = renderer.GetViewTransform();
        const double w = m_TargetWidth;
        const double h = m_TargetHeight;
        // In float, as the view scale is kept: 101 at 1.25 is 126.25 and takes 127 pixels.
        width = static_cast<int64_t>(std::ceil(static_cast<float>(v.m11 * w + v.m21 * h)));
        height = static_cast<int64_t>(std::ceil(static_cast<float>(v.m12 * w + v.m22 * h)));
    }
    // The size is cast to uint16_t below, where 65536 would wrap to 0.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
    {
        if (!m_TargetFailed)
            LK_LOG("graphics", 2,
                   "render effect: no render target of %lld x %lld pixels; the content is drawn directly",
                   static_cast<long long>(width), static_cast<long long>(height));
        m_TargetFailed = true;
        return nullptr;
    }
    std::shared_ptr<CTexture> target = MakeEvictableTarget(static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                                           static_cast<uint32_t>(m_TargetFormat));
    if (!target)
    {
        // Logged once until a target can be made again: the effect tries at every Begin.
        if (!m_TargetFailed)
            LK_LOG("graphics", 2,
                   "render effect: the render target of %lld x %lld pixels cannot be created; the content is drawn "
                   "directly",
                   static_cast<long long>(width), static_cast<long long>(height));
        m_TargetFailed = true;
        return nullptr;
    }
    m_TargetFailed = false;
    return target;
}

void CRenderPipelineControl::PrepareTarget(CRenderer& renderer)
{
    m_Direct = false;
    // When the device texture is gone, so is the captured picture. Rebuilding the target also
    // clears m_Captured, so the content is drawn into it again.
    const bool lost = m_TargetSurface && !m_TargetSurface->HasDeviceTexture();
    if (m_TargetDirty || lost)
    {
        // Cleared before the work so that a mode without a target does not come back here at each
        // Begin; a failed creation sets it again.
        m_TargetDirty = false;
        ReleaseTarget();
        if (!CapturesContent())
            return;
        if (!m_HasTargetSize)
        {
            m_TargetWidth = renderer.m_Width;
            m_TargetHeight = renderer.m_Height;
        }
        m_TargetTexture = CreateTargetTexture(renderer);
        m_TargetSurface = m_TargetTexture ? m_TargetTexture->GetSurface() : nullptr;
        // Tried again next frame.
        if (!m_TargetSurface)
            m_TargetDirty = true;
    }
    // OnBegin and OnEnd both test m_Direct and return early, so neither the redirection nor the
    // effect's state is applied in this pass.
    if (CapturesContent() && !m_TargetSurface)
        m_Direct = true;
}

void CRenderPipelineControl::OnBegin(CRenderer& renderer)
{
    if (m_Mode == ModeOnStart)
    {
        ApplyState(renderer);
        return;
    }
    if (!CapturesContent() || m_Direct)
        return;
    if (m_Captured)
    {
        // Effects nested in the content find the scene closed in Begin and do nothing. OnEnd opens
        // it again before drawing the kept texture.
        renderer.GetBatcher().SetSceneOpen(false);
        return;
    }
    m_SavedTarget = renderer.GetRenderTarget();
    renderer.SetRenderTarget(m_TargetSurface);
    if (m_ClearTarget)
        renderer.Clear(m_ClearColor);
    if (m_Relative)
    {
        renderer.PushTransform();
        const Matrix3x3 inverseView = InverseAffine(renderer.GetViewTransform());
        // Cancels the view's translation so that the object's origin lands on the target's origin,
        // keeping the view's scale. With scale 2 and offset 30 the inverse offset is -15, and
        // local x = 10 lands on (10 - 15) * 2 + 30 = 20.
        renderer.SetTransform(TranslationMatrix(inverseView.m31, inverseView.m32));
        m_SavedNoClip = renderer.m_NoClip;
        renderer.m_NoClip = true;
    }
}

void CRenderPipelineControl::RestoreTarget(CRenderer& renderer)
{
    // Queued draws still belong to the effect's target, so they must go out before the target is
    // switched back.
    renderer.Flush();
    renderer.SetRenderTarget(m_SavedTarget);
    m_SavedTarget = nullptr;
    if (m_Relative)
    {
        renderer.PopTransform();
        renderer.m_NoClip = m_SavedNoClip;
    }
}

void CRenderPipelineControl::OnEnd(CRenderer& renderer)
{
    if (m_Mode == ModeOnStart)
    {
        RevertState(renderer);
        return;
    }
    if (!CapturesContent() || m_Direct)
        return;
    if (m_Mode == ModeOnce)
    {
        if (m_Captured)
            renderer.GetBatcher().SetSceneOpen(true);
        else
        {
            // The first capture is read as a texture while the processed picture is written, which
            // takes two separate targets.
            std::shared_ptr<CTexture> second = CreateTargetTexture(renderer);
            if (second)
            {
                renderer.Flush();
                renderer.SetRenderTarget(second->GetSurface());
                renderer.Clear(m_SecondPassClearColor);
                ApplyState(renderer);
                renderer.DrawImageAt(m_TargetTexture.get(), 0.0f, 0.0f, -1, lk::misc::Color(255, 255, 255, 255));
                RevertState(renderer);
                // RevertState has flushed, so no queued draw still needs the first texture when it
                // is replaced. From now on the kept texture holds the processed picture.
                m_TargetTexture = std::move(second);
                m_TargetSurface = m_TargetTexture->GetSurface();
                m_Captured = true;
            }
            // Without a second target the first pass is shown unprocessed and the next frame tries again.
            RestoreTarget(renderer);
        }
        // The transformations went into the second pass already; passing true would apply them
        // twice.
        DrawResult(renderer, false);
        return;
    }
    if (m_Captured)
        renderer.GetBatcher().SetSceneOpen(true);
    else
        RestoreTarget(renderer);
    // The state is applied at each draw of the texture, also for a kept snapshot, so only the raw
    // content is frozen.
    ApplyState(renderer);
    DrawResult(renderer, true);
    RevertState(renderer);
    // On-stop ends with false and captures again at the next Begin; snapshot keeps its picture
    // until a reset, a rebuild or a lost texture.
    m_Captured = m_Mode == ModeSnapshot;
}

void CRenderPipelineControl::ApplyState(CRenderer& renderer)
{
    // Without m_SaveState nothing is pushed here or popped in RevertState, so the changes last
    // beyond End unless OnRevert undoes them.
    if (m_SaveState)
        renderer.PushState();
    // In once mode the inverse view cancels the view the renderer adds, so first-pass pixels map
    // one to one onto the second target: at scale 2, pixel 40 becomes 20 and then 40 again. In
    // on-stop and snapshot modes DrawResult sets its own transform later, so the product made here
    // serves the steps in between, such as OnApply.
    if (m_Mode == ModeOnce)
        renderer.SetTransform((m_HasTransformations ? m_Transformations : Matrix3x3{}) *
                              InverseAffine(renderer.GetViewTransform()));
    else if (m_Mode != ModeOnStart && m_HasTransformations)
        renderer.MultiplyTransform(m_Transformations);
    if (m_HasColor)
        renderer.SetColor(m_Color);
    if (m_HasBlendMode)
        renderer.SetBlendMode(m_BlendMode);
    if (m_HasAlphaBlendMode)
        renderer.SetAlphaBlendMode(m_AlphaBlendMode);
    if (m_HasClip)
        renderer.ClipToQuad(m_ClipQuad);
    if (m_Shader)
        renderer.SetShaderRef(m_Shader);
    // Comes last so that a derived effect sees the final transform and can put its own shader in
    // place of m_Shader, as the mask effect does.
    OnApply(renderer);
    if (m_Shader)
        m_Shader->m_ConstantsValid = true;
}

void CRenderPipelineControl::RevertState(CRenderer& renderer)
{
    // Runs before PopState, while the effect's state is still in force.
    OnRevert(renderer);
    if (m_SaveState)
        renderer.PopState();
    renderer.Flush();
}

Matrix3x3 CRenderPipelineControl::ResultTransform(const CRenderer& renderer, bool useTransformations,
                                                  const Matrix3x3& inner) const
{
    const Matrix3x3 x = useTransformations && m_HasTransformations ? m_Transformations : Matrix3x3{};
    const Matrix3x3& view = renderer.GetViewTransform();
    const Matrix3x3 inverseView = InverseAffine(view);
    // A relative target lacks the view's translation, so it is added before the inverse view and
    // the object's transform then places the result. With scale 2 and offset 30, target x = 20
    // becomes 50, then (50 - 30) / 2 = 10, the local x it was drawn from.
    if (m_Relative)
        return TranslationMatrix(view.m31, view.m32) * x * inverseView * inner * renderer.GetTransform();
    // The renderer adds the view afterwards, so with an identity inner the transformations act in
    // target pixels.
    return x * inverseView * inner;
}

void CRenderPipelineControl::DrawResult(CRenderer& renderer, bool useTransformations)
{
    renderer.PushTransform();
    // ResultTransform reads the current transform in relative mode, so it must be worked out
    // before SetTransform replaces that; the push and pop give it back to the caller.
    renderer.SetTransform(ResultTransform(renderer, useTransformations));
    renderer.DrawImageAt(m_TargetTexture.get(), 0.0f, 0.0f, -1, lk::misc::Color(255, 255, 255, 255));
    renderer.PopTransform();
}
} // namespace lk::graphics
