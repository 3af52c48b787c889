/*
 * Simulates a graphics device in memory, keeping pixels in vectors and appending a RecordedCall
 * for the calls that tests look at. Methods typically record first, then take a scripted failure,
 * then check arguments and state, so refused calls still appear in the log. Textures are handed
 * out as ITexture and cast back to CNullTexture, so the ones passed in must have been created by
 * this backend. Device and textures share one block of counters, which is how Reset learns that
 * render targets are still alive. The cooperative level changes only in TestCooperativeLevel and
 * Reset, and it gates BeginScene and Present.
 */
#include "platform/gpu/null_device.h"

#include <algorithm>
#include <cstring>

namespace lk::plat::gpu
{
struct NullDeviceShared
{
    uint32_t liveTextures = 0;
    uint32_t liveRenderTargets = 0;
    // Sum of the m_Pixels sizes of live textures in whatever pool; lock copies and the back buffer
    // are not counted.
    uint64_t videoMemory = 0;
    // Starts at 1 because GetTextureId returns 0 for no texture. Destroying a texture does not
    // give its id back.
    uint32_t nextId = 1;
};

namespace
{
class CNullTexture : public ITexture
{
public:
    CNullTexture(std::shared_ptr<NullDeviceShared> shared, uint32_t width, uint32_t height, Format format, Pool pool)
        : ITexture(width, height, format, pool), m_Shared(std::move(shared)),
          m_Pixels(ImageSize(format, width, height), 0), m_Id(m_Shared->nextId++)
    {
        ++m_Shared->liveTextures;
        if (pool == Pool::Default)
            ++m_Shared->liveRenderTargets;
        m_Shared->videoMemory += m_Pixels.size();
    }
    // Takes back exactly what the constructor added, which relies on m_Pixels keeping its size for
    // the texture's whole life.
    ~CNullTexture() override
    {
        --m_Shared->liveTextures;
        if (GetPool() == Pool::Default)
            --m_Shared->liveRenderTargets;
        m_Shared->videoMemory -= m_Pixels.size();
    }
    // Must stay declared before m_Id: members are initialised in declaration order, and the
    // initialiser of m_Id reads nextId through this pointer.
    std::shared_ptr<NullDeviceShared> m_Shared;
    std::vector<uint8_t> m_Pixels;
    // The rows as handed out by a lock, pitch bytes apart.
    std::vector<uint8_t> m_Locked;
    uint32_t m_LockedPitch = 0;
    uint32_t m_Id;
    bool m_IsLocked = false;
    bool m_LockReadOnly = false;
};

// Keeps a plain reference to the device, so the device must outlive any shader that still has
// constants set on it.
class CNullShader : public IShader
{
public:
    CNullShader(CNullDevice& device, ShaderKind kind, std::vector<std::string> names)
        : IShader(kind), m_Device(device), m_Names(std::move(names))
    {
    }
    bool HasConstant(const char* name) const override
    {
        return std::find(m_Names.begin(), m_Names.end(), name) != m_Names.end();
    }
    HResult SetFloats(const char* name, const float* values, uint32_t count) override
    {
        // Null values are accepted only with a count of 0, which records an empty list. A refused
        // call leaves no record.
        if (!HasConstant(name) || (!values && count))
            return kInvalidCall;
        m_Device.RecordConstant(name, std::vector<float>(values, values + count));
        return kOk;
    }
    HResult SetInts(const char* name, const int32_t* values, uint32_t count) override
    {
        if (!HasConstant(name) || (!values && count))
            return kInvalidCall;
        // The log stores constants as floats, so integers beyond 2^24 can be rounded: 16777217 is
        // recorded as 16777216.
        std::vector<float> asFloats;
        for (uint32_t i = 0; i < count; ++i)
            asFloats.push_back(static_cast<float>(values[i]));
        m_Device.RecordConstant(name, std::move(asFloats));
        return kOk;
    }

private:
    CNullDevice& m_Device;
    std::vector<std::string> m_Names;
};

class CNullQuery : public IQuery
{
public:
    HResult Issue() override { return kOk; }
    HResult GetData(bool) override { return kOk; }
};

// The names a GLSL source declares as uniforms: "uniform <type> <name>[...];".
std::vector<std::string> UniformNames(const std::string& source)
{
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = source.find("uniform ", at)) != std::string::npos)
    {
        // Skips the 8 characters of "uniform ". For "uniform vec4 tint[4];" the declaration is
        // then "vec4 tint[4]", the bracket cut leaves "vec4 tint", and the text after the last
        // space is "tint". The scan expects one name per declaration.
        at += 8;
        const size_t end = source.find(';', at);
        if (end == std::string::npos)
            break;
        std::string declaration = source.substr(at, end - at);
        const size_t bracket = declaration.find('[');
        if (bracket != std::string::npos)
            declaration.resize(bracket);
        // Trailing spaces must go before the search for the last space, or "vec4 tint [4]" would
        // yield an empty name.
        while (!declaration.empty() && declaration.back() == ' ')
            declaration.pop_back();
        const size_t space = declaration.rfind(' ');
        names.push_back(declaration.substr(space == std::string::npos ? 0 : space + 1));
        at = end;
    }
    return names;
}
} // namespace

CNullDevice::CNullDevice(int32_t width, int32_t height) : m_Shared(std::make_shared<NullDeviceShared>())
{
    m_Caps.maxTextureWidth = 8192;
    m_Caps.maxTextureHeight = 8192;
    m_DisplayModes = {{800, 600, 60}, {1024, 768, 60}, {1366, 768, 60}, {1920, 1080, 60}, {1920, 1080, 75}};
    // Negative sizes become 0, which gives an empty back buffer instead of a huge allocation once
    // cast to size_t.
    m_Width = std::max<int32_t>(width, 0);
    m_Height = std::max<int32_t>(height, 0);
    m_BackBuffer.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height), 0xFF000000u);
}

CNullDevice::~CNullDevice() = default;

// The reference points into m_Calls, so it is good only until the next Record or ClearCalls;
// callers fill in the extra fields at once.
RecordedCall& CNullDevice::Record(CallKind kind, uint32_t a, uint32_t b, uint32_t c)
{
    RecordedCall call;
    call.kind = kind;
    call.a = a;
    call.b = b;
    call.c = c;
    m_Calls.push_back(std::move(call));
    return m_Calls.back();
}

void CNullDevice::RecordConstant(const char* name, std::vector<float> values)
{
    RecordedCall& call = Record(CallKind::SetShaderConstant);
    call.text = name;
    call.values = std::move(values);
}

size_t CNullDevice::CountCalls(CallKind kind) const
{
    return static_cast<size_t>(
        std::count_if(m_Calls.begin(), m_Calls.end(), [kind](const RecordedCall& c) { return c.kind == kind; }));
}

uint32_t CNullDevice::GetTextureId(const ITexture* texture)
{
    return texture ? static_cast<const CNullTexture*>(texture)->m_Id : 0;
}

uint32_t CNullDevice::GetLiveTextureCount() const
{
    return m_Shared->liveTextures;
}

// A state that was not set since creation or the last successful Reset reads as 0, the same as one
// set to 0.
uint32_t CNullDevice::GetRenderState(RenderState state) const
{
    const auto it = m_RenderStates.find(state);
    return it == m_RenderStates.end() ? 0 : it->second;
}

// Results queue up behind earlier ones for the same kind, and only methods that call TakeFailure
// consume them.
void CNullDevice::FailNext(CallKind kind, HResult result, uint32_t times)
{
    for (uint32_t i = 0; i < times; ++i)
        m_Failures[kind].push_back(result);
}

void CNullDevice::SetShaderError(std::string marker, std::string errors)
{
    m_ShaderErrorMarker = std::move(marker);
    m_ShaderErrors = std::move(errors);
}

// Removes one entry per call. Callers test it with Failed, so a scripted success code is used up
// without stopping the call.
HResult CNullDevice::TakeFailure(CallKind kind)
{
    auto it = m_Failures.find(kind);
    if (it == m_Failures.end() || it->second.empty())
        return kOk;
    const HResult r = it->second.front();
    it->second.pop_front();
    return r;
}

HResult CNullDevice::GetDeviceCaps(Caps& caps)
{
    caps = m_Caps;
    return kOk;
}

// A refused reset returns before anything is changed, so size, back buffer, render states and
// level stay as they were.
HResult CNullDevice::Reset(const PresentParameters& parameters)
{
    Record(CallKind::Reset, static_cast<uint32_t>(parameters.width), static_cast<uint32_t>(parameters.height),
           parameters.fullscreen ? 1u : 0u);
    if (HResult r = TakeFailure(CallKind::Reset); Failed(r))
        return r;
    if (m_CooperativeLevel == kDeviceLost)
        return kDeviceLost;
    // As on Direct3D 9, render targets must be released before a reset.
    if (m_Shared->liveRenderTargets != 0)
        return kInvalidCall;
    // Unless both sizes are positive, the current size is kept and the back buffer is only
    // blanked.
    if (parameters.width > 0 && parameters.height > 0)
    {
        m_Width = parameters.width;
        m_Height = parameters.height;
    }
    m_BackBuffer.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height), 0xFF000000u);
    m_CooperativeLevel = kOk;
    // The pointer does not own its texture, and at this point no render target is alive, so
    // keeping it would leave it dangling.
    m_RenderTarget = nullptr;
    m_RenderStates.clear();
    return kOk;
}

HResult CNullDevice::TestCooperativeLevel()
{
    // Each call uses up one scripted level. Once the script is empty the last level stays in force
    // until a Reset succeeds.
    if (!m_CooperativeLevels.empty())
    {
        m_CooperativeLevel = m_CooperativeLevels.front();
        m_CooperativeLevels.pop_front();
    }
    Record(CallKind::TestCooperativeLevel, static_cast<uint32_t>(m_CooperativeLevel));
    return m_CooperativeLevel;
}

void CNullDevice::GetBackBufferSize(int32_t& width, int32_t& height) const
{
    width = m_Width;
    height = m_Height;
}

HResult CNullDevice::EnumDisplayModes(std::vector<DisplayMode>& modes)
{
    modes = m_DisplayModes;
    return kOk;
}

HResult CNullDevice::CreateTexture(uint32_t width, uint32_t height, Format format, Pool pool,
                                   std::unique_ptr<ITexture>& texture)
{
    // Cleared first, so the caller holds null after any failure. A texture passed in is destroyed
    // here and no longer counts towards the limit below.
    texture.reset();
    Record(CallKind::CreateTexture, width, height, static_cast<uint32_t>(format));
    if (HResult r = TakeFailure(CallKind::CreateTexture); Failed(r))
        return r;
    if (width == 0 || height == 0 || width > m_Caps.maxTextureWidth || height > m_Caps.maxTextureHeight ||
        !IsKnownFormat(static_cast<uint32_t>(format)))
        return kInvalidCall;
    // Compressed and alpha-only formats cannot be drawn into.
    if (pool == Pool::Default && (IsBlockCompressed(format) || format == Format::A8))
        return kInvalidCall;
    // Filling the limit exactly is allowed: with a limit of 1000 bytes and 900 in use, 100 more
    // fit and 101 do not.
    if (m_VideoMemoryLimit != 0 && m_Shared->videoMemory + ImageSize(format, width, height) > m_VideoMemoryLimit)
        return kOutOfVideoMemory;
    texture = std::make_unique<CNullTexture>(m_Shared, width, height, format, pool);
    return kOk;
}

HResult CNullDevice::LockRect(ITexture& texture, LockedRect& locked, uint32_t flags)
{
    auto& t = static_cast<CNullTexture&>(texture);
    Record(CallKind::LockRect, t.m_Id, flags);
    if (HResult r = TakeFailure(CallKind::LockRect); Failed(r))
        return r;
    if (t.m_IsLocked || t.GetPool() == Pool::Default)
        return kInvalidCall;
    const uint32_t row = RowPitch(t.GetFormat(), t.GetWidth());
    const uint32_t rows = RowCount(t.GetFormat(), t.GetHeight());
    // With 16-byte rows and a padding of 4 the pitch is 20, so row 2 starts at byte 40 of the lock
    // copy but at byte 32 of m_Pixels.
    t.m_LockedPitch = row + m_PitchPadding;
    // Padding bytes are filled so that a copy which ignores the pitch shows up in the pixels.
    t.m_Locked.assign(static_cast<size_t>(t.m_LockedPitch) * rows, 0xCD);
    // A discarding lock skips the copy, so the caller sees filler bytes, and those it does not
    // overwrite are stored as pixels on unlock.
    if ((flags & kLockDiscard) == 0)
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(t.m_Locked.data() + static_cast<size_t>(y) * t.m_LockedPitch,
                        t.m_Pixels.data() + static_cast<size_t>(y) * row, row);
    t.m_IsLocked = true;
    t.m_LockReadOnly = (flags & kLockReadOnly) != 0;
    // Points into m_Locked, which UnlockRect clears, so the caller must not use it after
    // unlocking.
    locked.bits = t.m_Locked.data();
    locked.pitch = t.m_LockedPitch;
    return kOk;
}

HResult CNullDevice::UnlockRect(ITexture& texture)
{
    auto& t = static_cast<CNullTexture&>(texture);
    Record(CallKind::UnlockRect, t.m_Id);
    if (!t.m_IsLocked)
        return kInvalidCall;
    t.m_IsLocked = false;
    // A read-only lock drops its copy, so anything written through it is lost.
    if (!t.m_LockReadOnly)
    {
        const uint32_t row = RowPitch(t.GetFormat(), t.GetWidth());
        const uint32_t rows = RowCount(t.GetFormat(), t.GetHeight());
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(t.m_Pixels.data() + static_cast<size_t>(y) * row,
                        t.m_Locked.data() + static_cast<size_t>(y) * t.m_LockedPitch, row);
    }
    t.m_Locked.clear();
    // Taken last, so on a scripted failure the lock is already released and the pixels are already
    // written back.
    if (HResult r = TakeFailure(CallKind::UnlockRect); Failed(r))
        return r;
    return kOk;
}

HResult CNullDevice::GetRenderTargetData(ITexture& target, std::vector<uint8_t>& pixels)
{
    auto& t = static_cast<CNullTexture&>(target);
    Record(CallKind::GetRenderTargetData, t.m_Id);
    if (HResult r = TakeFailure(CallKind::GetRenderTargetData); Failed(r))
        return r;
    if (t.GetPool() != Pool::Default)
        return kInvalidCall;
    // Rows come out tightly packed; the pitch padding applies only to locks.
    pixels = t.m_Pixels;
    return kOk;
}

HResult CNullDevice::GetBackBufferData(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    pixels = m_BackBuffer;
    width = m_Width;
    height = m_Height;
    return kOk;
}

HResult CNullDevice::SetRenderTarget(ITexture* target)
{
    Record(CallKind::SetRenderTarget, GetTextureId(target));
    if (target && target->GetPool() != Pool::Default)
        return kInvalidCall;
    // Null selects the back buffer. The device does not own the target, and a refused one leaves
    // the previous target bound.
    m_RenderTarget = target;
    return kOk;
}

HResult CNullDevice::Clear(uint32_t colour)
{
    Record(CallKind::Clear, colour);
    if (m_RenderTarget)
    {
        // Clearing a target is the one thing the recording device draws, so targets read back.
        auto& t = static_cast<CNullTexture&>(*m_RenderTarget);
        // Copies the colour in host byte order, so on a little-endian machine 0x80FF0000 is stored
        // as 00 00 FF 80. Targets of other formats keep their pixels, yet the call still succeeds.
        if (t.GetFormat() == Format::BGRA8)
            for (size_t i = 0; i + 4 <= t.m_Pixels.size(); i += 4)
                std::memcpy(t.m_Pixels.data() + i, &colour, 4);
        return kOk;
    }
    // The back buffer has no alpha channel.
    std::fill(m_BackBuffer.begin(), m_BackBuffer.end(), colour | 0xFF000000u);
    return kOk;
}

HResult CNullDevice::BeginScene()
{
    Record(CallKind::BeginScene);
    if (HResult r = TakeFailure(CallKind::BeginScene); Failed(r))
        return r;
    // Scenes do not nest, and any level other than kOk refuses a new one. EndScene does not look
    // at the level, so a scene opened before a loss can still be closed.
    if (m_InScene || m_CooperativeLevel != kOk)
        return kInvalidCall;
    m_InScene = true;
    return kOk;
}

HResult CNullDevice::EndScene()
{
    Record(CallKind::EndScene);
    if (!m_InScene)
        return kInvalidCall;
    m_InScene = false;
    return kOk;
}

HResult CNullDevice::Present()
{
    Record(CallKind::Present);
    if (HResult r = TakeFailure(CallKind::Present); Failed(r))
        return r;
    // Any level other than kOk is reported as kDeviceLost, whatever its own code is.
    return m_CooperativeLevel == kOk ? kOk : kDeviceLost;
}

HResult CNullDevice::CreateQuery(std::unique_ptr<IQuery>& query)
{
    Record(CallKind::CreateQuery);
    query.reset();
    if (HResult r = TakeFailure(CallKind::CreateQuery); Failed(r))
        return r;
    query = std::make_unique<CNullQuery>();
    return kOk;
}

void CNullDevice::SetRenderState(RenderState state, uint32_t value)
{
    Record(CallKind::SetRenderState, static_cast<uint32_t>(state), value);
    // Kept apart from the log, so ClearCalls does not affect what GetRenderState returns.
    m_RenderStates[state] = value;
}

void CNullDevice::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value)
{
    Record(CallKind::SetTextureStageState, stage, static_cast<uint32_t>(state), value);
}

void CNullDevice::SetSamplerState(uint32_t stage, SamplerState state, uint32_t value)
{
    Record(CallKind::SetSamplerState, stage, static_cast<uint32_t>(state), value);
}

void CNullDevice::SetTexture(uint32_t stage, ITexture* texture)
{
    Record(CallKind::SetTexture, stage, GetTextureId(texture));
}

void CNullDevice::SetFVF(uint32_t format)
{
    Record(CallKind::SetFVF, format);
}

HResult CNullDevice::CreateShader(ShaderKind kind, const char* source, size_t length, std::unique_ptr<IShader>& shader,
                                  std::string& errors)
{
    shader.reset();
    const std::string text = source ? std::string(source, length) : std::string();
    Record(CallKind::CreateShader, static_cast<uint32_t>(kind)).text = text;
    // An unset marker has to be ruled out first, because searching for an empty string matches
    // every source.
    if (text.empty() || (!m_ShaderErrorMarker.empty() && text.find(m_ShaderErrorMarker) != std::string::npos))
    {
        errors = text.empty() ? "empty source" : m_ShaderErrors;
        return kFail;
    }
    shader = std::make_unique<CNullShader>(*this, kind, UniformNames(text));
    return kOk;
}

void CNullDevice::SetVertexShader(IShader* shader)
{
    Record(CallKind::SetVertexShader, shader ? 1u : 0u);
}

void CNullDevice::SetPixelShader(IShader* shader)
{
    Record(CallKind::SetPixelShader, shader ? 1u : 0u);
}

HResult CNullDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    // Recorded before the checks, so a refused draw shows up without vertices. The reference stays
    // good because nothing else is recorded before it is filled.
    RecordedCall& call = Record(CallKind::Draw, static_cast<uint32_t>(type), primitiveCount, stride);
    uint32_t count = primitiveCount;
    // Converts primitives to vertices: 4 lines read 8 vertices and 4 listed triangles read 12, so
    // the caller's array must hold at least that many.
    if (type == PrimitiveType::LineList)
        count = primitiveCount * 2;
    else if (type == PrimitiveType::TriangleList)
        count = primitiveCount * 3;
    if (!vertices || stride != sizeof(Vertex) || !m_InScene)
        return kInvalidCall;
    const auto* v = static_cast<const Vertex*>(vertices);
    call.vertices.assign(v, v + count);
    return kOk;
}

std::unique_ptr<IDevice> CreateNullDevice(int32_t width, int32_t height)
{
    return std::make_unique<CNullDevice>(width, height);
}
} // namespace lk::plat::gpu
