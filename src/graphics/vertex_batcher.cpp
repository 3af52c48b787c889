/*
 * Queues vertices in one CPU buffer so that runs with the same state share a draw call. Setters
 * only store requested states and mark them dirty. When vertices are next queued, a real
 * difference in state, primitive type, format or stride first draws the queue under the old
 * states, then sends what changed to the device and records it as applied. Vertices are accepted
 * only between BeginScene and EndSceneAndPresent, which draws the rest and presents. While a
 * capture runs, draws and state changes also go to a render log.
 */
#include "graphics/vertex_batcher.h"

#include <cstring>
#include <thread>

#include "core/diag/log.h"
#include "graphics/d3d9_device.h"
#include "graphics/render_log.h"
#include "graphics/surface.h"

namespace lk::graphics
{
namespace gpu = lk::plat::gpu;

namespace
{
// Stage record indices sent as texture-stage states (same numbers) and as sampler states (index − 12).
constexpr uint32_t kSentStageStates[] = {1, 2, 3, 4, 5, 6, 11};
constexpr uint32_t kSentSamplerStates[] = {13, 14, 16, 17, 18};

// Asked for at each use and may be null, so each caller checks it before touching the device.
gpu::IDevice* Device()
{
    return CD3D9Device::Instance().Get();
}

// The factors of an alpha-blend mode: destination, then source.
bool AlphaFactors(int32_t mode, uint32_t& dest, uint32_t& src)
{
    switch (mode)
    {
    case AlphaBlendNone:
        dest = gpu::kBlendZero, src = gpu::kBlendOne;
        return true;
    case AlphaBlendNormal:
        dest = gpu::kBlendInvSrcAlpha, src = gpu::kBlendSrcAlpha;
        return true;
    case AlphaBlendAdditive:
        dest = gpu::kBlendOne, src = gpu::kBlendSrcAlpha;
        return true;
    // AlphaBlendFollowRGB lands here too, like any unlisted value: the outputs stay untouched and
    // the callers send no factors.
    default:
        return false;
    }
}

// Also guards the per-primitive tables: the type is used as an index into them only after passing
// this check.
bool IsListType(uint32_t type)
{
    return type == static_cast<uint32_t>(gpu::PrimitiveType::PointList) ||
           type == static_cast<uint32_t>(gpu::PrimitiveType::LineList) ||
           type == static_cast<uint32_t>(gpu::PrimitiveType::TriangleList);
}
} // namespace

CVertexBatcher::CVertexBatcher() : m_Buffer(std::make_unique<uint8_t[]>(kBufferBytes)) {}

CVertexBatcher::~CVertexBatcher() = default;

bool CVertexBatcher::InitDeviceStates()
{
    gpu::IDevice* d = Device();
    if (!d)
        return false;
    m_Dirty = false;
    m_RequestedBlend = BlendNormal;
    m_AppliedBlend = 0;
    m_RequestedAlphaBlend = AlphaBlendAdditive;
    m_AppliedAlphaBlend = 0;
    m_RequestedShader = m_AppliedShader = nullptr;
    m_RequestedTarget = m_AppliedTarget = nullptr;

    using RS = gpu::RenderState;
    d->SetRenderState(RS::AlphaBlendEnable, 1);
    d->SetRenderState(RS::SrcBlend, gpu::kBlendSrcAlpha);
    d->SetRenderState(RS::DestBlend, gpu::kBlendInvSrcAlpha);
    // Without separate alpha blending the device would ignore the two alpha factors below and
    // blend alpha with the colour factors.
    d->SetRenderState(RS::SeparateAlphaBlendEnable, 1);
    d->SetRenderState(RS::SrcBlendAlpha, gpu::kBlendSrcAlpha);
    d->SetRenderState(RS::DestBlendAlpha, gpu::kBlendOne);
    d->SetRenderState(RS::Lighting, 0);
    d->SetRenderState(RS::SpecularEnable, 0);
    d->SetRenderState(RS::ZWriteEnable, 0);
    // With depth test and depth writes off, submission order alone decides what covers what, so
    // queued vertices must be drawn in the order they came.
    d->SetRenderState(RS::ZEnable, 0);
    d->SetRenderState(RS::CullMode, gpu::kCullNone);
    d->SetRenderState(RS::Clipping, 0);
    d->SetRenderState(RS::DitherEnable, 0);
    d->SetFVF(gpu::kEngineVertexFormat);

    for (uint32_t stage = 0; stage < gpu::kStageCount; ++stage)
    {
        StageRecord& r = m_RequestedStages[stage];
        r = StageRecord{};
        // Only stage 0 is active: it multiplies the texture with the current colour, which at the
        // first stage is the vertex's diffuse colour. Disabling stage 1 ends the chain there.
        const uint32_t op = stage == 0 ? gpu::kTopModulate : gpu::kTopDisable;
        r.states[1] = op;
        r.states[2] = gpu::kTaTexture;
        r.states[3] = gpu::kTaCurrent;
        r.states[4] = op;
        r.states[5] = gpu::kTaTexture;
        r.states[6] = gpu::kTaCurrent;
        r.states[11] = 0;
        r.states[13] = gpu::kAddressClamp;
        r.states[14] = gpu::kAddressClamp;
        r.states[16] = gpu::kFilterLinear;
        r.states[17] = gpu::kFilterLinear;
        r.states[18] = gpu::kFilterNone;
    }
    // Forced because m_AppliedStages is not reset here and need not describe this device; a
    // comparison could skip states the device lacks.
    ApplyStates(true);
    return true;
}

bool CVertexBatcher::BeginScene()
{
    gpu::IDevice* d = Device();
    if (!d)
        return false;
    // Made before the clear and the state calls below, so that the first changes of the scene are
    // logged too.
    if (m_Capture)
        m_RenderLog = std::make_unique<CRenderLog>();
    // CheckResult returns true for a failure.
    if (CD3D9Device::CheckResult(d->BeginScene(), "Begin scene", 0))
    {
        m_RenderLog.reset();
        return false;
    }
    // Opaque black. Clear also sends pending states first, so it already hits the requested render
    // target.
    Clear(0xFF000000u);
    m_SceneOpen = true;
    // Written straight into the requests without marking them dirty, because the forced
    // ApplyStates that follows sends everything anyway.
    for (uint32_t stage = 0; stage < gpu::kStageCount; ++stage)
        m_RequestedStages[stage].texture = nullptr;
    ApplyStates(true);
    m_QueuedCount = 0;
    // With no current primitive type, the first vertices of the scene take the change branch of
    // PrepareToQueue, which sets type, format and stride.
    m_PrimitiveType = kNoPrimitive;
    return true;
}

bool CVertexBatcher::EndSceneAndPresent()
{
    gpu::IDevice* d = Device();
    if (!d)
        return false;
    // Must come before the textures are dropped and the scene ends: the queued vertices still need
    // both.
    Flush();
    // These are requests only; the device lets go of the textures at the next ApplyStates.
    for (uint32_t stage = 0; stage < gpu::kStageCount; ++stage)
        SetStageTexture(stage, nullptr);
    d->EndScene();
    std::unique_ptr<gpu::IQuery> query;
    // The query is issued after the scene's last command, so its completion means the whole frame
    // was processed. If it cannot be created, the flag goes off and later frames do not try again.
    if (m_UseEventQuery)
    {
        if (CD3D9Device::CheckResult(d->CreateQuery(query), "Create query", 2) || !query)
            m_UseEventQuery = false;
        else
            query->Issue();
    }
    const bool presentFailed = CD3D9Device::CheckResult(d->Present(), "Present", 0);
    // Only a failed present waits for the frame's commands; a successful one does not.
    if (query && presentFailed)
        while (query->GetData(true) == gpu::kFalse)
            std::this_thread::yield();
    query.reset();
    // A capture covers one scene. It has to be requested before BeginScene, which makes the log;
    // without a log nothing is kept and the request is still cleared below.
    if (m_Capture && m_RenderLog)
    {
        if (!m_RenderLog->WriteSnapshot())
            LK_LOG("renderer", 2, "the render snapshot could not be written");
        // Kept even when the snapshot could not be written, so the last capture stays readable in
        // memory.
        m_LastCapture = std::move(m_RenderLog);
    }
    m_RenderLog.reset();
    m_Capture = false;
    m_SceneOpen = false;
    // True says only that there was a device; a failed present or snapshot does not change it.
    return true;
}

void CVertexBatcher::AddEngineVertices(uint32_t primitiveType, const gpu::Vertex* vertices, uint32_t count)
{
    AddVertices(primitiveType, vertices, count, gpu::kEngineVertexFormat, sizeof(gpu::Vertex));
}

// Does no bounds check: the caller makes sure the vertices fit and that m_Stride is already
// theirs. With 6 vertices queued and a stride of 24, the copy starts at byte 144.
void CVertexBatcher::CopyIn(const uint8_t* vertices, uint32_t count)
{
    std::memcpy(m_Buffer.get() + static_cast<size_t>(m_QueuedCount) * m_Stride, vertices,
                static_cast<size_t>(count) * m_Stride);
    m_QueuedCount += count;
}

void CVertexBatcher::PrepareToQueue(uint32_t primitiveType, uint32_t vertexFormat, uint32_t stride)
{
    // The dirty flag spares the full comparison when no setter changed anything. A state changed
    // and then changed back leaves the flag set, but StatesDiffer finds no difference and the
    // batch goes on.
    if ((m_Dirty && StatesDiffer()) || primitiveType != m_PrimitiveType || vertexFormat != m_VertexFormat ||
        stride != m_Stride)
    {
        // The order matters: the queue is drawn with the old type, stride and device states, and
        // only then are the new ones applied and recorded.
        Flush();
        ApplyStates(false);
        m_PrimitiveType = primitiveType;
        m_PrimitiveIndex = primitiveType;
        m_VertexFormat = vertexFormat;
        m_Stride = stride;
    }
}

// Hands out room inside the buffer instead of copying. The vertices count as queued at once, so
// the caller must fill all of them before anything else can flush. Null means the request was
// refused, for instance 7 vertices for a triangle list.
gpu::Vertex* CVertexBatcher::ReserveEngineVertices(uint32_t primitiveType, uint32_t count)
{
    constexpr uint32_t kStride = sizeof(gpu::Vertex);
    if (!m_SceneOpen || count == 0 || !IsListType(primitiveType) || count > kBufferBytes / kStride ||
        count % m_VerticesPerPrimitive[primitiveType] != 0)
        return nullptr;
    PrepareToQueue(primitiveType, gpu::kEngineVertexFormat, kStride);
    // With room for 1000 vertices and 990 queued, a request for 12 exceeds the 10 left and the
    // queue is drawn first. The request then fits, because the check above limits it to a whole
    // buffer.
    if (count > kBufferBytes / kStride - m_QueuedCount)
        Flush();
    auto* room = reinterpret_cast<gpu::Vertex*>(m_Buffer.get() + static_cast<size_t>(m_QueuedCount) * kStride);
    m_QueuedCount += count;
    m_Dirty = false;
    return room;
}

void CVertexBatcher::AddVertices(uint32_t primitiveType, const void* vertices, uint32_t count, uint32_t vertexFormat,
                                 uint32_t stride)
{
    // Strips and fans would lose their continuity across a split; the engine submits lists only.
    if (!m_SceneOpen || !vertices || count == 0 || !IsListType(primitiveType) || stride == 0 || stride > kBufferBytes)
        return;
    PrepareToQueue(primitiveType, vertexFormat, stride);
    const auto* source = static_cast<const uint8_t*>(vertices);
    const uint32_t per = m_VerticesPerPrimitive[primitiveType];
    const uint32_t minimum = m_MinimumVertices[primitiveType];
    uint32_t left = count;
    // Splits a run that exceeds the free room at a primitive boundary. With room for 1000
    // vertices, 995 queued and 12 triangle vertices to add, 5 places are free, so 3 go in, the
    // buffer is drawn and the other 9 start the next batch.
    while (left > kBufferBytes / m_Stride - m_QueuedCount)
    {
        const uint32_t room = kBufferBytes / m_Stride - m_QueuedCount;
        const uint32_t fits = room / per * per;
        // When not even one primitive fits, nothing is copied and the flush alone makes room.
        if (fits >= minimum)
        {
            CopyIn(source, fits);
            source += static_cast<size_t>(fits) * m_Stride;
            left -= fits;
        }
        Flush();
    }
    CopyIn(source, left);
    m_Dirty = false;
}

void CVertexBatcher::Flush()
{
    gpu::IDevice* d = Device();
    if (!d)
        m_QueuedCount = 0; // nothing can draw them, and a full buffer must still make room
    if (m_QueuedCount == 0)
        return;
    // A point list has one vertex per primitive. Twelve queued vertices make 12 points, 6 lines or
    // 4 triangles.
    uint32_t primitives = m_QueuedCount;
    if (m_PrimitiveType == static_cast<uint32_t>(gpu::PrimitiveType::TriangleList))
        primitives = m_QueuedCount / 3;
    else if (m_PrimitiveType == static_cast<uint32_t>(gpu::PrimitiveType::LineList))
        primitives = m_QueuedCount / 2;
    // The device is done reading this memory when the call returns, so the buffer can be refilled
    // right away.
    d->DrawPrimitiveUP(static_cast<gpu::PrimitiveType>(m_PrimitiveType), primitives, m_Buffer.get(), m_Stride);
    // The log takes engine vertices, so batches with another stride are drawn but not logged.
    if (m_Capture && m_RenderLog && m_Stride == sizeof(gpu::Vertex))
        m_RenderLog->OnDraw(m_PrimitiveIndex, reinterpret_cast<const gpu::Vertex*>(m_Buffer.get()), m_QueuedCount);
    m_QueuedCount = 0;
}

void CVertexBatcher::Clear(uint32_t argb)
{
    gpu::IDevice* d = Device();
    if (!d)
        return;
    // Vertices queued before the clear must be drawn before it, or they would appear on top of it.
    // The states follow so that the clear reaches the requested target.
    Flush();
    ApplyStates(false);
    d->Clear(argb);
}

void CVertexBatcher::ForgetShader(IShaderPrograms* shader)
{
    if (!shader || shader != m_AppliedShader)
        return;
    // The queued vertices were meant for this shader, so they are drawn while it is still set.
    Flush();
    if (gpu::IDevice* d = Device())
    {
        d->SetVertexShader(nullptr);
        d->SetPixelShader(nullptr);
    }
    m_AppliedShader = nullptr;
    // The applied side changed here, not the request; without the flag PrepareToQueue would skip
    // the comparison and miss it.
    m_Dirty = true;
}

// Like the other setters, touches neither the queue nor the device: vertices already queued are
// still drawn with the old state, because the new one is sent only after a flush.
void CVertexBatcher::SetRequestedShader(IShaderPrograms* shader)
{
    if (shader != m_RequestedShader)
        m_Dirty = true;
    m_RequestedShader = shader;
}

void CVertexBatcher::SetRequestedRenderTarget(gpu::ITexture* target)
{
    if (target != m_RequestedTarget)
        m_Dirty = true;
    m_RequestedTarget = target;
}

void CVertexBatcher::SetRequestedBlendMode(int32_t mode)
{
    if (mode != m_RequestedBlend)
        m_Dirty = true;
    m_RequestedBlend = mode;
}

// AlphaBlendFollowRGB ties the alpha factors to the colour mode; ApplyBlendModes works them out
// when it sends them.
void CVertexBatcher::SetRequestedAlphaBlendMode(int32_t mode)
{
    if (mode != m_RequestedAlphaBlend)
        m_Dirty = true;
    m_RequestedAlphaBlend = mode;
}

void CVertexBatcher::SetStageTexture(uint32_t stage, gpu::ITexture* texture)
{
    if (stage >= m_StageCount)
        return;
    if (texture != m_RequestedStages[stage].texture)
        m_Dirty = true;
    m_RequestedStages[stage].texture = texture;
}

// Gives the requested texture, which the device may not have yet; null also for a stage out of
// range.
gpu::ITexture* CVertexBatcher::GetStageTexture(uint32_t stage) const
{
    return stage < m_StageCount ? m_RequestedStages[stage].texture : nullptr;
}

// States outside the two sent lists are stored and mark the record dirty as well, but no device
// call follows from them.
void CVertexBatcher::SetStageState(uint32_t stage, uint32_t state, uint32_t value)
{
    if (stage >= m_StageCount || state >= kStageStateCount)
        return;
    if (value != m_RequestedStages[stage].states[state])
        m_Dirty = true;
    m_RequestedStages[stage].states[state] = value;
}

// Does not flush by itself. Vertices still queued would be drawn with the new states, so
// PrepareToQueue and Clear flush first. Force sends everything, whatever the applied records say.
void CVertexBatcher::ApplyStates(bool force)
{
    gpu::IDevice* d = Device();
    if (!d)
        return;
    for (uint32_t stage = 0; stage < m_StageCount; ++stage)
    {
        const StageRecord& want = m_RequestedStages[stage];
        StageRecord& have = m_AppliedStages[stage];
        for (uint32_t index : kSentStageStates)
            if (force || want.states[index] != have.states[index])
            {
                d->SetTextureStageState(stage, static_cast<gpu::TextureStageState>(index), want.states[index]);
                have.states[index] = want.states[index];
            }
        for (uint32_t index : kSentSamplerStates)
            if (force || want.states[index] != have.states[index])
            {
                d->SetSamplerState(stage, static_cast<gpu::SamplerState>(index - 12), want.states[index]);
                have.states[index] = want.states[index];
            }
        // Values that are never sent still count as applied, so the records compare equal.
        std::memcpy(have.states, want.states, sizeof(want.states));
        if (force || want.texture != have.texture)
        {
            d->SetTexture(stage, want.texture);
            have.texture = want.texture;
            if (m_Capture && m_RenderLog)
            {
                ISurfaceFactory* factory = CSurface::GetFactory();
                m_RenderLog->OnTextureChange(factory && want.texture ? factory->FindSurfaceByTexture(want.texture)
                                                                     : nullptr);
            }
        }
    }
    if (force || m_RequestedTarget != m_AppliedTarget)
    {
        d->SetRenderTarget(m_RequestedTarget);
        m_AppliedTarget = m_RequestedTarget;
    }
    if (force || m_RequestedShader != m_AppliedShader)
    {
        m_AppliedShader = m_RequestedShader;
        // Null programs select the fixed-function pipeline, where the texture-stage operations
        // sent above take effect.
        d->SetVertexShader(m_AppliedShader ? m_AppliedShader->GetVertexProgram() : nullptr);
        d->SetPixelShader(m_AppliedShader ? m_AppliedShader->GetPixelProgram() : nullptr);
    }
    ApplyBlendModes(force);
}

void CVertexBatcher::ApplyBlendModes(bool force)
{
    gpu::IDevice* d = Device();
    if (!d)
        return;
    const int32_t r = m_RequestedBlend;
    const int32_t ra = m_RequestedAlphaBlend;
    const int32_t a = m_AppliedAlphaBlend;
    uint32_t dest = 0;
    uint32_t src = 0;
    bool haveFactors = false;
    // Alpha is handled before colour because this test needs the old m_AppliedBlend, which the end
    // of the function overwrites. If alpha already follows and the colour goes from mode 2 to mode
    // 3, alpha mode 4 supplies the factors.
    if ((a == AlphaBlendFollowRGB && (r != m_AppliedBlend || force)) || (a != ra && ra == AlphaBlendFollowRGB))
    {
        // The alpha follows the colour: blend modes 1, 2, 3 bring alpha modes 2, 3, 4.
        haveFactors = r >= BlendNone && r <= BlendAdditive && AlphaFactors(r + 1, dest, src);
        if (m_Capture && m_RenderLog)
            m_RenderLog->OnAlphaBlendModeChange(ra);
        m_AppliedAlphaBlend = ra;
    }
    else if (a != ra || force)
    {
        haveFactors = AlphaFactors(ra, dest, src);
        if (m_Capture && m_RenderLog)
            m_RenderLog->OnAlphaBlendModeChange(ra);
        m_AppliedAlphaBlend = ra;
    }
    if (haveFactors)
    {
        d->SetRenderState(gpu::RenderState::DestBlendAlpha, dest);
        d->SetRenderState(gpu::RenderState::SrcBlendAlpha, src);
    }
    if (r == m_AppliedBlend && !force)
        return;
    // Colour modes share the alpha table, shifted by one: BlendNormal, 2, reads the factors of
    // AlphaBlendNormal, 3.
    if (AlphaFactors(r + 1, dest, src))
    {
        d->SetRenderState(gpu::RenderState::DestBlend, dest);
        d->SetRenderState(gpu::RenderState::SrcBlend, src);
    }
    if (m_Capture && m_RenderLog)
        m_RenderLog->OnBlendModeChange(r);
    // Recorded even when the mode has no factors; the device then keeps its previous ones and the
    // mode is not tried again on each call.
    m_AppliedBlend = r;
}

bool CVertexBatcher::StatesDiffer() const
{
    if (m_RequestedTarget != m_AppliedTarget || m_RequestedShader != m_AppliedShader ||
        m_RequestedBlend != m_AppliedBlend || m_RequestedAlphaBlend != m_AppliedAlphaBlend)
        return true;
    for (uint32_t stage = 0; stage < m_StageCount; ++stage)
        if (!(m_RequestedStages[stage] == m_AppliedStages[stage]))
            return true;
    return false;
}

void CVertexBatcher::EnumDisplayModes(std::vector<ScreenMode>& modes)
{
    // Emptied first, so without a device or after a failed query the caller gets an empty list
    // instead of its old entries.
    modes.clear();
    gpu::IDevice* d = Device();
    std::vector<gpu::DisplayMode> found;
    if (!d || gpu::Failed(d->EnumDisplayModes(found)))
        return;
    for (const gpu::DisplayMode& mode : found)
        modes.push_back({mode.width, mode.height, true});
}
} // namespace lk::graphics
