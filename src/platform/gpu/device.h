#pragma once
// The graphics device the engine draws through: a small interface shaped like the part of a Direct3D 9
// device the engine uses (result words, textures with lock and pitch, render targets, render, texture-stage
// and sampler states, client-memory drawing, shaders with named constants, queries, display modes), with an
// OpenGL 3.3 backend and an in-memory recording backend for tests.
#include <cstddef>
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
// Result words with the values Direct3D 9 gives them: negative is a failure.
using HResult = int32_t;
constexpr HResult ResultWord(uint32_t word)
{
    return static_cast<HResult>(word);
}
constexpr HResult kOk = 0;
constexpr HResult kFalse = 1; // a query that has not completed yet
constexpr HResult kFail = ResultWord(0x80004005u);
constexpr HResult kOutOfMemory = ResultWord(0x8007000Eu);
constexpr HResult kOutOfVideoMemory = ResultWord(0x8876017Cu);
constexpr HResult kDeviceLost = ResultWord(0x88760868u);
constexpr HResult kDeviceNotReset = ResultWord(0x88760869u);
constexpr HResult kNotAvailable = ResultWord(0x8876086Au);
constexpr HResult kInvalidCall = ResultWord(0x8876086Cu);
[[nodiscard]] constexpr bool Failed(HResult result)
{
    return result < 0;
}

// Pixel formats by the engine's texture format numbers. Multi-byte pixels are little-endian words with the
// channels named from the top bit down (BGRA8 is the word 0xAARRGGBB, i.e. bytes B, G, R, A).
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

bool IsKnownFormat(uint32_t code);
bool IsBlockCompressed(Format format);
// Bytes of one row of pixels (one row of 4 x 4 blocks for the compressed formats, at least one block wide),
// the number of such rows, and the bytes of the whole image.
uint32_t RowPitch(Format format, uint32_t width);
uint32_t RowCount(Format format, uint32_t height);
uint32_t ImageSize(Format format, uint32_t width, uint32_t height);

enum class Pool : uint8_t
{
    Managed, // kept by the device across resets; lockable
    Default, // render targets: lost on reset, read back through GetRenderTargetData
};

struct Caps
{
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
};

struct DisplayMode
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

struct PresentParameters
{
    // Windowed: 0 x 0, the back buffer follows the window's client area.
    int32_t width = 0;
    int32_t height = 0;
    bool fullscreen = false;
};

class ITexture
{
public:
    virtual ~ITexture() = default;
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    Format GetFormat() const { return m_Format; }
    Pool GetPool() const { return m_Pool; }

protected:
    ITexture(uint32_t width, uint32_t height, Format format, Pool pool)
        : m_Width(width), m_Height(height), m_Format(format), m_Pool(pool)
    {
    }

private:
    uint32_t m_Width;
    uint32_t m_Height;
    Format m_Format;
    Pool m_Pool;
};

// Lock flags.
constexpr uint32_t kLockReadOnly = 0x10;
constexpr uint32_t kLockNoSysLock = 0x800;
constexpr uint32_t kLockDiscard = 0x2000;

struct LockedRect
{
    uint8_t* bits = nullptr;
    uint32_t pitch = 0;
};

// The engine's one vertex format (code 0x1C4): a position in window pixels with the Direct3D 9 pixel-centre
// convention (pixel (0, 0) is centred on (0, 0)) and rhw 1, a diffuse and a specular 0xAARRGGBB colour and
// one pair of texture coordinates (v = 0 is the top row).
struct Vertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t diffuse = 0;
    uint32_t specular = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(Vertex) == 32);
constexpr uint32_t kEngineVertexFormat = 0x1C4;

enum class PrimitiveType : uint32_t
{
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Render states by their Direct3D 9 numbers, and the values the engine gives them.
enum class RenderState : uint32_t
{
    ZEnable = 7,
    ZWriteEnable = 14,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    SpecularEnable = 29,
    Clipping = 136,
    Lighting = 137,
    SeparateAlphaBlendEnable = 206,
    SrcBlendAlpha = 207,
    DestBlendAlpha = 208,
};
constexpr uint32_t kBlendZero = 1;
constexpr uint32_t kBlendOne = 2;
constexpr uint32_t kBlendSrcAlpha = 5;
constexpr uint32_t kBlendInvSrcAlpha = 6;
constexpr uint32_t kCullNone = 1;

enum class TextureStageState : uint32_t
{
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    TexCoordIndex = 11,
};
constexpr uint32_t kTopDisable = 1;
constexpr uint32_t kTopSelectArg1 = 2;
constexpr uint32_t kTopSelectArg2 = 3;
constexpr uint32_t kTopModulate = 4;
constexpr uint32_t kTaDiffuse = 0;
constexpr uint32_t kTaCurrent = 1;
constexpr uint32_t kTaTexture = 2;

enum class SamplerState : uint32_t
{
    AddressU = 1,
    AddressV = 2,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
};
constexpr uint32_t kAddressWrap = 1;
constexpr uint32_t kAddressClamp = 3;
constexpr uint32_t kFilterNone = 0;
constexpr uint32_t kFilterPoint = 1;
constexpr uint32_t kFilterLinear = 2;

constexpr uint32_t kStageCount = 8;

enum class ShaderKind : uint8_t
{
    Vertex,
    Pixel,
};

// A compiled vertex or pixel program with its table of named constants. Values set here are used by every
// later draw with the shader.
class IShader
{
public:
    virtual ~IShader() = default;
    ShaderKind GetKind() const { return m_Kind; }
    virtual bool HasConstant(const char* name) const = 0;
    // Floats for float, vector, array and matrix constants (as many as given); kInvalidCall for a name the
    // program does not have.
    virtual HResult SetFloats(const char* name, const float* values, uint32_t count) = 0;
    virtual HResult SetInts(const char* name, const int32_t* values, uint32_t count) = 0;
    // Set for a pixel program that writes stage 0's texel times the vertex colour, or the vertex colour alone (the
    // engine's default programs): where those are opaque, so is what it writes, and the device may leave out what
    // such a draw hides.
    void SetOpaqueForOpaqueInputs(bool value) { m_OpaqueForOpaqueInputs = value; }
    bool IsOpaqueForOpaqueInputs() const { return m_OpaqueForOpaqueInputs; }

protected:
    explicit IShader(ShaderKind kind) : m_Kind(kind) {}

private:
    ShaderKind m_Kind;
    bool m_OpaqueForOpaqueInputs = false;
};

// An event query: Issue marks the end of the commands so far; GetData answers kOk once they completed,
// kFalse before.
class IQuery
{
public:
    virtual ~IQuery() = default;
    virtual HResult Issue() = 0;
    virtual HResult GetData(bool flush) = 0;
};

// What a device drew of the back buffer in one frame: window pixels and triangles asked for, and drawn once what
// later opaque draws hide was left out and what the last frame drew alike was copied.
struct FrameStatistics
{
    double pixelsAsked = 0.0;
    double pixelsDrawn = 0.0;
    uint32_t trianglesAsked = 0;
    uint32_t trianglesDrawn = 0;
    uint32_t commandsDropped = 0;
    // Commands whose result was copied from the last frame, which began alike (their pixels drawn count the
    // copy's).
    uint32_t commandsCopied = 0;

    void Add(const FrameStatistics& other);
};

class IDevice
{
public:
    virtual ~IDevice() = default;

    virtual const char* GetBackendName() const = 0;
    virtual HResult GetDeviceCaps(Caps& caps) = 0;
    virtual HResult Reset(const PresentParameters& parameters) = 0;
    // kOk, kDeviceLost (nothing can be drawn) or kDeviceNotReset (Reset may now succeed).
    virtual HResult TestCooperativeLevel() = 0;
    virtual void GetBackBufferSize(int32_t& width, int32_t& height) const = 0;
    // The modes of the first display, 32-bit colour, refresh-rate variants included.
    virtual HResult EnumDisplayModes(std::vector<DisplayMode>& modes) = 0;

    virtual HResult CreateTexture(uint32_t width, uint32_t height, Format format, Pool pool,
                                  std::unique_ptr<ITexture>& texture) = 0;
    // Managed textures only. The locked rows are pitch bytes apart (pitch >= RowPitch); with kLockDiscard the
    // contents are undefined, else they are the texture's.
    virtual HResult LockRect(ITexture& texture, LockedRect& locked, uint32_t flags) = 0;
    virtual HResult UnlockRect(ITexture& texture) = 0;
    // Replaces a managed texture's contents with rows of RowPitch bytes. The default goes through a discarding
    // lock; a device that can upload straight from the rows spares the staging copy.
    virtual HResult WriteTexture(ITexture& texture, const uint8_t* pixels);
    // A render target's pixels in system memory: rows of RowPitch bytes, row 0 at the top.
    virtual HResult GetRenderTargetData(ITexture& target, std::vector<uint8_t>& pixels) = 0;
    // The back buffer as 0xAARRGGBB words (alpha 255), row 0 at the top.
    virtual HResult GetBackBufferData(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) = 0;

    // Null is the back buffer. The viewport becomes the whole target.
    virtual HResult SetRenderTarget(ITexture* target) = 0;
    virtual ITexture* GetRenderTarget() const = 0;
    virtual HResult Clear(uint32_t colour) = 0;
    virtual HResult BeginScene() = 0;
    virtual HResult EndScene() = 0;
    virtual HResult Present() = 0;
    virtual HResult CreateQuery(std::unique_ptr<IQuery>& query) = 0;

    virtual void SetRenderState(RenderState state, uint32_t value) = 0;
    virtual void SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
    virtual void SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) = 0;
    virtual void SetTexture(uint32_t stage, ITexture* texture) = 0;
    virtual void SetFVF(uint32_t format) = 0;

    // Compiles a program; errors receives the compiler's messages on failure.
    virtual HResult CreateShader(ShaderKind kind, const char* source, size_t length, std::unique_ptr<IShader>& shader,
                                 std::string& errors) = 0;
    // Null returns to the built-in program (stage 0 emulated: texture and diffuse colour by the stage's ops).
    virtual void SetVertexShader(IShader* shader) = 0;
    virtual void SetPixelShader(IShader* shader) = 0;

    // Point, line and triangle lists of the engine's vertex format.
    virtual HResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) = 0;
    // The last presented frame's figures; false where the device keeps none.
    virtual bool GetLastFrameStatistics(FrameStatistics& /*statistics*/) const { return false; }
};

// In-memory device of the given back-buffer size; records what is asked of it (see null_device.h).
std::unique_ptr<IDevice> CreateNullDevice(int32_t width, int32_t height);
// OpenGL 3.3 core device on the window (made with the OpenGL flag); null with the failure in result.
std::unique_ptr<IDevice> CreateGLDevice(CWindow& window, const PresentParameters& parameters, HResult* result);
} // namespace lk::plat::gpu
