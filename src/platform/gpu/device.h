#pragma once
// The graphics device the renderer draws through: a small interface shaped like the part of a Direct3D 9
// device the engine uses, with an OpenGL 3.3 backend and an in-memory null backend for tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lk::plat
{
class CWindow;
}

namespace lk::plat::gpu
{
// Pixel formats by the engine's format codes. Multi-byte pixels are little-endian words with the channels
// named from the top bit down (BGRA8 is the word 0xAARRGGBB, i.e. bytes B, G, R, A).
enum class Format : uint16_t
{
    BGRA8 = 1,
    BGRA4 = 3,
    RGB565 = 5,
    BGRA5551 = 6,
    DXT1 = 11,
    DXT3 = 13,
    DXT5 = 15,
    A8 = 16,
};

bool IsKnownFormat(uint16_t code);
bool IsBlockCompressed(Format format);
// Bits per pixel (4 for DXT1, 8 for DXT3/DXT5).
uint32_t BitsPerPixel(Format format);
// Bytes of one row of pixels (one row of 4x4 blocks for the compressed formats), the number of such rows,
// and the bytes of the whole image.
uint32_t RowPitch(Format format, uint32_t width);
uint32_t RowCount(Format format, uint32_t height);
uint32_t ImageSize(Format format, uint32_t width, uint32_t height);

enum class Result : uint8_t
{
    Ok,
    Unsupported,
    InvalidArgument,
    Failed,
};
const char* ResultName(Result result);

struct Caps
{
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
};

class ITexture
{
public:
    virtual ~ITexture() = default;
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    Format GetFormat() const { return m_Format; }

protected:
    ITexture(uint32_t width, uint32_t height, Format format) : m_Width(width), m_Height(height), m_Format(format) {}

private:
    uint32_t m_Width;
    uint32_t m_Height;
    Format m_Format;
};

struct LockedRect
{
    uint8_t* bits = nullptr;
    uint32_t pitch = 0;
};

// A vertex in window pixels with the Direct3D 9 pixel-centre convention (pixel (0, 0) is centred on
// (0, 0)) and a 0xAARRGGBB colour.
struct ColourVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t colour = 0;
};

class IDevice
{
public:
    virtual ~IDevice() = default;

    virtual const char* GetBackendName() const = 0;
    virtual const Caps& GetCaps() const = 0;

    // Re-fits the back buffer to a new size (0 x 0 takes the window's client size).
    virtual bool Reset(int32_t width, int32_t height, bool fullscreen) = 0;
    virtual void GetBackBufferSize(int32_t& width, int32_t& height) const = 0;

    virtual void Clear(uint32_t colour) = 0;
    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual bool Present() = 0;

    // Triangle list, vertex colours blended over the target by their alpha.
    virtual void DrawTriangles(const ColourVertex* vertices, uint32_t vertexCount) = 0;

    virtual std::unique_ptr<ITexture> CreateTexture(uint32_t width, uint32_t height, Format format,
                                                    Result* result = nullptr) = 0;
    // Maps the texture for writing. Without discard the current pixels are there to be changed.
    virtual Result LockTexture(ITexture& texture, LockedRect& locked, bool discard) = 0;
    virtual Result UnlockTexture(ITexture& texture) = 0;
    // Writes the whole texture from memory; pitch is the source's row length in bytes.
    virtual Result UpdateTexture(ITexture& texture, const void* pixels, uint32_t pitch) = 0;
    // The texture's pixels, rows packed (RowPitch), row 0 at the top.
    virtual Result ReadTexture(ITexture& texture, std::vector<uint8_t>& pixels) = 0;
    // The current render target (the back buffer) as 0xAARRGGBB words, row 0 at the top.
    virtual Result ReadRenderTarget(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) = 0;
};

// In-memory device of the given back-buffer size; records what is asked of it (see null_device.h).
std::unique_ptr<IDevice> CreateNullDevice(int32_t width, int32_t height);
// OpenGL 3.3 core device on the window (made with the OpenGL flag); null with a logged reason on failure.
std::unique_ptr<IDevice> CreateGLDevice(CWindow& window, int32_t width, int32_t height, bool fullscreen);
} // namespace lk::plat::gpu
