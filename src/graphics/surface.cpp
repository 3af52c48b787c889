/*
 * Creates, fills, reads back and releases the device texture behind a surface. GetDeviceTexture is
 * the usual way in: if the texture is gone, it has the factory restore it or, without a factory,
 * rebuilds it from the pixel copy, then Touch marks the surface as just used. WritePixels carries
 * every write, into the texture or, where there is none, into the copy. ReleaseDeviceTexture
 * undoes creation: the memory count, the list place and, unless it is kept, the copy. The factory
 * pointer, the list ends and the stamp counter are shared by all surfaces without a lock.
 */
#include "graphics/surface.h"

#include <cstring>

#include "core/diag/log.h"
#include "core/misc/result_codes.h"
#include "core/misc/text.h"
#include "core/time/time_system.h"
#include "graphics/d3d9_device.h"

namespace lk::graphics
{
namespace gpu = lk::plat::gpu;

namespace
{
ISurfaceFactory* g_Factory = nullptr;
// Ends of the doubly linked use list threaded through m_Newer and m_Older. Both are null when the
// list is empty, and both name the same surface when it holds one.
CSurface* g_Newest = nullptr;
CSurface* g_Oldest = nullptr;

// The device format of a texture format number; false for numbers the device has no format for.
bool MapFormat(uint32_t format, gpu::Format& out)
{
    if (!gpu::IsKnownFormat(format))
        return false;
    out = static_cast<gpu::Format>(format);
    return true;
}

// Copies rows between two layouts: whole when both pitches are the row, else row by row.
void CopyRows(uint8_t* dst, uint32_t dstPitch, const uint8_t* src, uint32_t srcPitch, uint32_t rowBytes, uint32_t rows)
{
    // The whole block can be copied at once only when neither side has padding after its rows;
    // otherwise one side's padding would land in the other's pixels.
    if (dstPitch == rowBytes && srcPitch == rowBytes)
    {
        std::memcpy(dst, src, static_cast<size_t>(rowBytes) * rows);
        return;
    }
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * dstPitch, src + static_cast<size_t>(y) * srcPitch, rowBytes);
}
} // namespace

uint32_t BitsPerPixel(uint32_t format)
{
    static const uint8_t bits[] = {0, 32, 32, 16, 16, 16, 16, 16, 4, 2, 4, 4, 8, 8, 8, 8, 8};
    // The entries are single bytes, so sizeof is also their count and a format number past the end
    // gives 0 instead of reading beyond the table.
    return format < sizeof(bits) ? bits[format] : 0;
}

CSurface::CSurface(uint16_t width, uint16_t height, uint8_t flags, uint32_t format)
    : m_Width(width), m_Height(height), m_Flags(static_cast<uint8_t>(flags & ~(kFlagEvictionMark | kFlagKeepPixels))),
      m_Format(format ? format : 1)
{
}

CSurface::~CSurface()
{
    // This must come first: it takes the surface out of the use list and gives its video memory
    // back to the count, so no list neighbour keeps a pointer to a destroyed surface.
    ReleaseDeviceTexture();
    m_Flags = static_cast<uint8_t>(m_Flags & ~(kFlagEvictionMark | kFlagKeepPixels));
    m_Pixels.reset();
}

void CSurface::SetFactory(ISurfaceFactory* factory)
{
    g_Factory = factory;
}

ISurfaceFactory* CSurface::GetFactory()
{
    return g_Factory;
}

void CSurface::Release()
{
    // A surplus release stops here; decrementing 0 would wrap the 16-bit count to 65535 and the
    // surface would never be queued.
    if (m_RefCount == 0)
        return;
    if (--m_RefCount == 0)
    {
        m_ImageDesc = nullptr;
        if (g_Factory)
            g_Factory->QueueRelease(*this);
    }
}

uint32_t CSurface::GetDataSize() const
{
    gpu::Format f{};
    if (MapFormat(m_Format, f))
        return gpu::ImageSize(f, m_Width, m_Height);
    // Rounds the bits up to whole bytes: 3 x 3 pixels at 4 bits are 36 bits, and (36 + 7) / 8
    // gives 5 bytes.
    return (BitsPerPixel(m_Format) * m_Width * m_Height + 7) / 8;
}

void CSurface::AllocPixels()
{
    if (!m_Pixels)
        m_Pixels = std::make_unique<uint8_t[]>(GetDataSize());
}

void CSurface::FreePixels()
{
    if ((m_Flags & kFlagKeepPixels) == 0)
        m_Pixels.reset();
}

void CSurface::SetKeepPixels(bool keep, const void* data, size_t size)
{
    if (!keep)
    {
        // Only the marks go. The copy itself stays until the next FreePixels, which no longer
        // spares it.
        m_Flags = static_cast<uint8_t>(m_Flags & ~(kFlagEvictionMark | kFlagKeepPixels));
        return;
    }
    if (m_Format == 0)
        return;
    m_Flags |= kFlagKeepPixels;
    // Data of another size is ignored without an error, but the keep mark set above stays.
    if (data && size == GetDataSize())
    {
        AllocPixels();
        std::memcpy(m_Pixels.get(), data, size);
    }
}

bool CSurface::KeepSourcePixels()
{
    if (m_Pixels && (m_Flags & kFlagKeepPixels) != 0)
        return true;
    // A true answer from the factory counts only if a copy really exists afterwards.
    return g_Factory && g_Factory->KeepSourcePixels(*this) && m_Pixels;
}

gpu::ITexture* CSurface::GetDeviceTexture()
{
    if (!m_Texture && !m_Busy && !m_Invalid)
    {
        // Restoring calls back into this method, for example through Upload; the flag makes the
        // inner call return what is there instead of starting another restore.
        m_Busy = true;
        if (g_Factory)
            g_Factory->RestoreSurface(*this);
        else if (CreateDeviceTexture() == lk::res::kOk && m_Pixels)
            static_cast<void>(Upload()); // the pixel copy stays for the next restore
        m_Busy = false;
    }
    Touch();
    return m_Texture.get();
}

void CSurface::NewContent()
{
    static uint32_t s_Stamps = 0;
    // One counter serves all surfaces, so two of them do not share a stamp, and a surface that
    // replaces another is not mistaken for it.
    m_ContentStamp = ++s_Stamps;
}

uint32_t CSurface::CreateDeviceTexture()
{
    NewContent();
    CD3D9Device& device = CD3D9Device::Instance();
    if (device.Get() && (m_Width > device.GetMaxTextureWidth() || m_Height > device.GetMaxTextureHeight()))
    {
        LK_LOG("CSurface", 3, "Invalid surface '%s' parameters: width = %d, height = %d, format = %d, flags = %d",
               lk::WideToUtf8(m_SourcePath).c_str(), m_Width, m_Height, static_cast<int>(m_Format), m_Flags);
        m_Invalid = true;
        return lk::res::kBadData;
    }
    // The old texture goes before the new one is counted. If there was one, the pixel copy goes
    // with it unless it is marked as kept; a surface without a texture keeps its copy for the
    // upload that follows.
    ReleaseDeviceTexture();
    gpu::Format format{};
    if (!MapFormat(m_Format, format))
    {
        LK_LOG("graphics", 3, "unknown format for windows texture: %d, using ARGB8 by default",
               static_cast<int>(m_Format));
        m_Format = 1;
        format = gpu::Format::BGRA8;
        // A copy laid out for the old format no longer matches the surface.
        if ((m_Flags & kFlagKeepPixels) == 0)
            m_Pixels.reset();
    }
    gpu::IDevice* d = device.Get();
    // Having no device, like a failed creation below, still returns kOk: callers must look at the
    // texture, not at the result.
    if (!d)
        return lk::res::kOk;
    // Direct3D 9 allows render targets only in the default pool; other textures go into the
    // managed pool, which the runtime backs with system memory.
    const bool renderTarget = (m_Flags & kFlagRenderTarget) != 0;
    std::unique_ptr<gpu::ITexture> texture;
    if (CD3D9Device::CheckResult(d->CreateTexture(m_Width, m_Height, format,
                                                  renderTarget ? gpu::Pool::Default : gpu::Pool::Managed, texture),
                                 "Create texture", 3))
        return lk::res::kOk;
    m_Texture = std::move(texture);
    // The size is stored so that the release subtracts exactly what was added here. The surface is
    // not in the use list yet, so an eviction that walks the list while this is counted cannot
    // pick it.
    m_VideoMemorySize = GetDataSize();
    if (g_Factory)
        g_Factory->AddVideoMemory(m_VideoMemorySize);
    Touch();
    m_RenderTargetReady = renderTarget;
    return lk::res::kOk;
}

void CSurface::ReleaseDeviceTexture()
{
    NewContent();
    if (!m_Texture)
        return;
    m_Texture.reset();
    if (g_Factory)
        g_Factory->SubVideoMemory(m_VideoMemorySize);
    m_VideoMemorySize = 0;
    Unlink();
    FreePixels();
    m_RenderTargetReady = false;
}

bool CSurface::Upload()
{
    GetDeviceTexture();
    if (!m_Texture || !m_Pixels)
        return false;
    return WritePixels(m_Pixels.get(), GetDataSize(), m_Width, m_Height, m_Format);
}

bool CSurface::UpdatePixels(const uint32_t* pixels)
{
    GetDeviceTexture();
    // The format is fixed at 1 with 4 bytes per pixel, so WritePixels refuses the frame for a
    // surface of another format.
    return WritePixels(pixels, static_cast<uint32_t>(m_Width) * m_Height * 4, m_Width, m_Height, 1);
}

bool CSurface::WritePixels(const void* pixels, uint32_t byteSize, uint16_t width, uint16_t height, uint32_t format)
{
    // Taken before the checks, so a refused write changes the stamp as well; that costs a
    // recomputation but never leaves a stale result in use.
    NewContent();
    if (width != m_Width || height != m_Height)
        return false;
    // The rows are laid out by the given format; one that is not the surface's would be read with the wrong
    // geometry.
    if (format != m_Format || !pixels)
    {
        LK_LOG("CSurface", 3, "pixels of format %d cannot be written into a surface of format %d",
               static_cast<int>(format), static_cast<int>(m_Format));
        return false;
    }
    const uint32_t needed = GetDataSize();
    if (byteSize < needed)
    {
        LK_LOG("CSurface", 3, "%u bytes of pixels are too few for a %dx%d surface of format %d (%u needed)", byteSize,
               m_Width, m_Height, static_cast<int>(m_Format), needed);
        return false;
    }
    if (!m_Texture)
        GetDeviceTexture();
    gpu::IDevice* d = CD3D9Device::Instance().Get();
    if (!m_Texture)
    {
        AllocPixels();
        // Upload passes the copy itself, and memcpy must not be given overlapping ranges.
        if (pixels != m_Pixels.get())
            std::memcpy(m_Pixels.get(), pixels, needed);
        // Without any device (the package tools) the copy is where the pixels live.
        return d == nullptr;
    }
    if (!d)
        return false;
    return !CD3D9Device::CheckResult(d->WriteTexture(*m_Texture, static_cast<const uint8_t*>(pixels)), "WriteTexture",
                                     3);
}

void CSurface::ReadPixels(bool force)
{
    GetDeviceTexture();
    gpu::IDevice* d = CD3D9Device::Instance().Get();
    // Nothing is allocated here: without an existing copy there is nowhere to read to. A kept copy
    // is overwritten only when forced.
    if (!m_Texture || !m_Pixels || !d || ((m_Flags & kFlagKeepPixels) != 0 && !force))
        return;
    const gpu::Format f = m_Texture->GetFormat();
    const uint32_t rowBytes = gpu::RowPitch(f, m_Width);
    const uint32_t rows = gpu::RowCount(f, m_Height);
    // Managed textures can be locked and read directly, while a default-pool render target has to
    // be fetched through GetRenderTargetData.
    if (m_Texture->GetPool() != gpu::Pool::Default)
    {
        gpu::LockedRect locked;
        if (gpu::Failed(d->LockRect(*m_Texture, locked, gpu::kLockReadOnly)))
            return;
        if (locked.pitch >= rowBytes)
            CopyRows(m_Pixels.get(), rowBytes, locked.bits, locked.pitch, rowBytes, rows);
        d->UnlockRect(*m_Texture);
        return;
    }
    std::vector<uint8_t> data;
    if (gpu::Failed(d->GetRenderTargetData(*m_Texture, data)) || data.size() < static_cast<size_t>(rowBytes) * rows)
        return;
    CopyRows(m_Pixels.get(), rowBytes, data.data(), rowBytes, rowBytes, rows);
}

bool CSurface::IsLinked() const
{
    // A surface alone in the list has no neighbours, so only g_Newest tells it from an unlinked
    // one.
    return m_Newer || m_Older || g_Newest == this;
}

void CSurface::Touch()
{
    if (!m_Texture)
        return;
    const uint32_t now = lk::core::g_FrameTimeStamp;
    // One move per frame is enough. A stamp of 0 does not count as already used, since m_LastUse
    // starts at 0 and the first touch would otherwise be skipped.
    if (m_LastUse == now && now != 0)
        return;
    m_LastUse = now;
    if (g_Newest == this)
        return;
    if (IsLinked())
        Unlink();
    m_Older = g_Newest;
    m_Newer = nullptr;
    if (g_Newest)
        g_Newest->m_Newer = this;
    g_Newest = this;
    if (!g_Oldest)
        g_Oldest = this;
}

void CSurface::Unlink()
{
    if (!IsLinked())
        return;
    // A missing neighbour means the surface is at that end of the list, so the end pointer moves
    // instead of a neighbour's link.
    if (m_Newer)
        m_Newer->m_Older = m_Older;
    else
        g_Newest = m_Older;
    if (m_Older)
        m_Older->m_Newer = m_Newer;
    else
        g_Oldest = m_Newer;
    m_Newer = nullptr;
    m_Older = nullptr;
}

CSurface* CSurface::GetNewest()
{
    return g_Newest;
}

CSurface* CSurface::GetOldest()
{
    return g_Oldest;
}
} // namespace lk::graphics
