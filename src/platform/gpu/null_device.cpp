#include "platform/gpu/null_device.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/plat_log.h"

namespace lk::plat::gpu
{
namespace
{
class CNullTexture : public ITexture
{
public:
    CNullTexture(uint32_t width, uint32_t height, Format format)
        : ITexture(width, height, format), m_Pixels(ImageSize(format, width, height), 0)
    {
    }
    std::vector<uint8_t> m_Pixels;
    bool m_Locked = false;
};
} // namespace

CNullDevice::CNullDevice(int32_t width, int32_t height)
{
    m_Caps.maxTextureWidth = 8192;
    m_Caps.maxTextureHeight = 8192;
    CNullDevice::Reset(width, height, false);
    m_Calls.clear();
}

void CNullDevice::Record(CallKind kind, uint32_t a, uint32_t b, uint32_t c)
{
    RecordedCall call;
    call.kind = kind;
    call.a = a;
    call.b = b;
    call.c = c;
    m_Calls.push_back(std::move(call));
}

size_t CNullDevice::CountCalls(CallKind kind) const
{
    return static_cast<size_t>(
        std::count_if(m_Calls.begin(), m_Calls.end(), [kind](const RecordedCall& c) { return c.kind == kind; }));
}

bool CNullDevice::Reset(int32_t width, int32_t height, bool)
{
    m_Width = std::max<int32_t>(width, 0);
    m_Height = std::max<int32_t>(height, 0);
    m_BackBuffer.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height), 0xFF000000u);
    Record(CallKind::Reset, static_cast<uint32_t>(m_Width), static_cast<uint32_t>(m_Height));
    return true;
}

void CNullDevice::GetBackBufferSize(int32_t& width, int32_t& height) const
{
    width = m_Width;
    height = m_Height;
}

void CNullDevice::Clear(uint32_t colour)
{
    // The back buffer has no alpha channel.
    std::fill(m_BackBuffer.begin(), m_BackBuffer.end(), colour | 0xFF000000u);
    Record(CallKind::Clear, colour);
}

bool CNullDevice::BeginScene()
{
    if (!m_CanBegin || m_InScene)
        return false;
    m_InScene = true;
    Record(CallKind::BeginScene);
    return true;
}

void CNullDevice::EndScene()
{
    m_InScene = false;
    Record(CallKind::EndScene);
}

bool CNullDevice::Present()
{
    Record(CallKind::Present);
    return true;
}

void CNullDevice::DrawTriangles(const ColourVertex* vertices, uint32_t vertexCount)
{
    Record(CallKind::Draw, vertexCount);
    if (vertices && vertexCount)
        m_Calls.back().vertices.assign(vertices, vertices + vertexCount);
}

std::unique_ptr<ITexture> CNullDevice::CreateTexture(uint32_t width, uint32_t height, Format format, Result* result)
{
    Result r = Result::Ok;
    if (width == 0 || height == 0 || width > m_Caps.maxTextureWidth || height > m_Caps.maxTextureHeight ||
        !IsKnownFormat(static_cast<uint16_t>(format)))
        r = Result::InvalidArgument;
    if (result)
        *result = r;
    if (r != Result::Ok)
        return nullptr;
    Record(CallKind::CreateTexture, width, height, static_cast<uint32_t>(format));
    return std::make_unique<CNullTexture>(width, height, format);
}

Result CNullDevice::LockTexture(ITexture& texture, LockedRect& locked, bool)
{
    auto& t = static_cast<CNullTexture&>(texture);
    if (t.m_Locked)
        return Result::InvalidArgument;
    t.m_Locked = true;
    locked.bits = t.m_Pixels.data();
    locked.pitch = RowPitch(t.GetFormat(), t.GetWidth());
    return Result::Ok;
}

Result CNullDevice::UnlockTexture(ITexture& texture)
{
    auto& t = static_cast<CNullTexture&>(texture);
    if (!t.m_Locked)
        return Result::InvalidArgument;
    t.m_Locked = false;
    Record(CallKind::UnlockTexture);
    return Result::Ok;
}

Result CNullDevice::UpdateTexture(ITexture& texture, const void* pixels, uint32_t pitch)
{
    auto& t = static_cast<CNullTexture&>(texture);
    const uint32_t rowBytes = RowPitch(t.GetFormat(), t.GetWidth());
    if (!pixels || pitch < rowBytes || t.m_Locked)
        return Result::InvalidArgument;
    const uint32_t rows = RowCount(t.GetFormat(), t.GetHeight());
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(t.m_Pixels.data() + static_cast<size_t>(y) * rowBytes, src + static_cast<size_t>(y) * pitch,
                    rowBytes);
    Record(CallKind::UpdateTexture);
    return Result::Ok;
}

Result CNullDevice::ReadTexture(ITexture& texture, std::vector<uint8_t>& pixels)
{
    pixels = static_cast<CNullTexture&>(texture).m_Pixels;
    return Result::Ok;
}

Result CNullDevice::ReadRenderTarget(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    pixels = m_BackBuffer;
    width = m_Width;
    height = m_Height;
    return Result::Ok;
}

std::unique_ptr<IDevice> CreateNullDevice(int32_t width, int32_t height)
{
    return std::make_unique<CNullDevice>(width, height);
}
} // namespace lk::plat::gpu
