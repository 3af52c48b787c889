#pragma once
// The engine's texture: a device texture with an optional system-memory copy of its pixels, a reference
// count, a texture format number and a place in the least-recently-used list through which the graphics
// factory keeps video memory under its budget.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gpu/device.h"

namespace lk::res
{
class CImageAssetDesc;
}

namespace lk::graphics
{
class CSurface;

// Bits per pixel of a texture format number (0 for unknown numbers).
uint32_t BitsPerPixel(uint32_t format);

// What surfaces need of the graphics factory, which registers itself when it is created.
class ISurfaceFactory
{
public:
    virtual ~ISurfaceFactory() = default;
    // Rebuilds the surface's device texture (its pixels from the asset, the copy or the source file).
    virtual uint32_t RestoreSurface(CSurface& surface) = 0;
    // Gives the surface a kept pixel copy decoded again from its asset or source file, never read back from the
    // device; false when it has no such source.
    virtual bool KeepSourcePixels(CSurface& surface) = 0;
    // Video memory of device textures made and released; adding may evict other surfaces.
    virtual void AddVideoMemory(uint32_t bytes) = 0;
    virtual void SubVideoMemory(uint32_t bytes) = 0;
    // A surface whose reference count reached 0.
    virtual void QueueRelease(CSurface& surface) = 0;
    // The surface whose device texture this is, or null (the render log names textures by it).
    virtual CSurface* FindSurfaceByTexture(const lk::plat::gpu::ITexture* texture) = 0;
};

class CSurface
{
public:
    static constexpr uint8_t kFlagRenderTarget = 0x08;
    static constexpr uint8_t kFlagEvictionMark = 0x40;
    static constexpr uint8_t kFlagKeepPixels = 0x80;

    // Format 0 means 1; the eviction mark and the keep flag are not taken from flags.
    CSurface(uint16_t width, uint16_t height, uint8_t flags, uint32_t format);
    ~CSurface();
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // Null: without a factory, a surface restores itself from its pixel copy.
    static void SetFactory(ISurfaceFactory* factory);
    static ISurfaceFactory* GetFactory();

    void AddRef() { ++m_RefCount; }
    // At 0 the surface forgets its description and is queued in the factory's release list.
    void Release();

    void AllocPixels();
    // Keeps the copy while the surface is marked to keep its pixels.
    void FreePixels();
    // Keep true (with a format) marks the surface to keep its pixels and, when data is as large as the
    // surface's data, copies it; keep false clears the mark and the eviction mark.
    void SetKeepPixels(bool keep, const void* data = nullptr, size_t size = 0);
    // Hit tests read pixels on the machine's side: true when the surface keeps a copy or its factory could decode
    // one from the surface's source. The device texture is never read.
    [[nodiscard]] bool KeepSourcePixels();

    // The device texture, restored on demand (unless the surface is invalid), touched; may be null.
    lk::plat::gpu::ITexture* GetDeviceTexture();
    // 0, or 0x80000006 for a size beyond the device's limits (the surface is never loaded again).
    uint32_t CreateDeviceTexture();
    void ReleaseDeviceTexture();
    // Writes the pixel copy into the device texture.
    [[nodiscard]] bool Upload();
    // A video frame of 32-bit pixels, width x height of them.
    [[nodiscard]] bool UpdatePixels(const uint32_t* pixels);
    // Pixels in the layout of format: rows of pixels, or rows of 4 x 4 blocks for the compressed formats.
    // A source shorter than the surface's data is refused; without a device texture the pixels go into the
    // copy, and the result is true only when there is no device at all.
    [[nodiscard]] bool WritePixels(const void* pixels, uint32_t byteSize, uint16_t width, uint16_t height,
                                   uint32_t format);
    // Copies the device texture back into the pixel copy (force: even when the copy is kept).
    void ReadPixels(bool force);

    void Touch();
    void Unlink();
    static CSurface* GetNewest();
    static CSurface* GetOldest();
    CSurface* GetNewer() const { return m_Newer; }
    CSurface* GetOlder() const { return m_Older; }

    // Bytes of the surface's pixels in its format (whole 4 x 4 blocks for the compressed formats).
    uint32_t GetDataSize() const;
    uint16_t GetWidth() const { return m_Width; }
    uint16_t GetHeight() const { return m_Height; }
    uint16_t GetRefCount() const { return m_RefCount; }
    uint8_t GetFlags() const { return m_Flags; }
    void SetFlags(uint8_t flags) { m_Flags = flags; }
    uint32_t GetFormat() const { return m_Format; }
    uint32_t GetVideoMemorySize() const { return m_VideoMemorySize; }
    uint32_t GetLastUse() const { return m_LastUse; }
    bool IsInvalid() const { return m_Invalid; }
    // Changes whenever the device texture is made, let go of or written, and differs between surfaces: what was
    // computed from the pixels (a blur's first pass) is still right while it stays.
    uint32_t GetContentStamp() const { return m_ContentStamp; }
    bool IsRenderTargetReady() const { return m_RenderTargetReady; }
    bool HasDeviceTexture() const { return m_Texture != nullptr; }
    // The device texture as it is, without restoring or touching it.
    const lk::plat::gpu::ITexture* PeekDeviceTexture() const { return m_Texture.get(); }
    const uint8_t* GetPixels() const { return m_Pixels.get(); }
    uint8_t* GetPixels() { return m_Pixels.get(); }
    const std::u16string& GetSourcePath() const { return m_SourcePath; }
    void SetSourcePath(std::u16string path) { m_SourcePath = std::move(path); }
    const lk::res::CImageAssetDesc* GetImageDesc() const { return m_ImageDesc; }
    void SetImageDesc(const lk::res::CImageAssetDesc* desc) { m_ImageDesc = desc; }

private:
    bool IsLinked() const;
    void NewContent();

    std::unique_ptr<lk::plat::gpu::ITexture> m_Texture;
    std::unique_ptr<uint8_t[]> m_Pixels;
    uint16_t m_Width = 0;
    uint16_t m_Height = 0;
    uint16_t m_RefCount = 0;
    uint8_t m_Flags = 0;
    uint32_t m_Format = 1;
    uint32_t m_VideoMemorySize = 0;
    uint32_t m_LastUse = 0;
    uint32_t m_ContentStamp = 0;
    bool m_Busy = false;
    std::u16string m_SourcePath;
    bool m_Invalid = false;
    bool m_RenderTargetReady = false;
    const lk::res::CImageAssetDesc* m_ImageDesc = nullptr;
    CSurface* m_Newer = nullptr;
    CSurface* m_Older = nullptr;
};
} // namespace lk::graphics
