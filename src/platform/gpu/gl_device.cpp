// OpenGL 3.3 core backend of the graphics device.
#include <SDL2/SDL.h>

#include <cstddef>
#include <memory>

#include "platform/gpu/device.h"
#include "platform/gpu/gl_functions.h"
#include "platform/sys/plat_log.h"
#include "platform/window/window.h"

namespace lk::plat::gpu
{
namespace
{
struct GLFormat
{
    GLint internalFormat;
    GLenum format;
    GLenum type;
    bool alphaOnly;
};

bool MapFormat(Format format, GLFormat& out)
{
    switch (format)
    {
    case Format::BGRA8:
        out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false};
        return true;
    case Format::BGRA4:
        out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
        return true;
    case Format::RGB565:
        out = {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false};
        return true;
    case Format::BGRA5551:
        out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
        return true;
    case Format::A8:
        out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, true};
        return true;
    default:
        return false;
    }
}

const char* const kColourVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
uniform vec2 uTargetSize;
out vec4 vColor;
void main()
{
    // Window pixels with pixel centres on whole numbers; row 0 at the top.
    vec2 p = (aPosition.xy + 0.5) / uTargetSize;
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, aPosition.z, 1.0);
    vColor = aColour;
}
)";

const char* const kColourFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main()
{
    fragColor = vColor;
}
)";

// Shared by the device and its textures, so a texture that outlives its device does not call into a
// destroyed context.
struct GLShared
{
    GLFunctions gl;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool alive = true;

    bool MakeCurrent() const
    {
        if (SDL_GL_GetCurrentContext() == context)
            return true;
        return SDL_GL_MakeCurrent(window, context) == 0;
    }
};

class CGLTexture : public ITexture
{
public:
    CGLTexture(std::shared_ptr<GLShared> shared, GLuint id, uint32_t width, uint32_t height, Format format)
        : ITexture(width, height, format), m_Shared(std::move(shared)), m_Id(id)
    {
    }
    ~CGLTexture() override
    {
        if (m_Shared->alive && m_Shared->MakeCurrent())
            m_Shared->gl.DeleteTextures(1, &m_Id);
    }
    std::shared_ptr<GLShared> m_Shared;
    GLuint m_Id = 0;
    std::vector<uint8_t> m_Staging;
    bool m_Locked = false;
};

class CGLDevice : public IDevice
{
public:
    CGLDevice(CWindow& window) : m_Window(window), m_Shared(std::make_shared<GLShared>()) {}
    ~CGLDevice() override;
    bool Init(int32_t width, int32_t height, bool fullscreen);

    const char* GetBackendName() const override { return "opengl"; }
    const Caps& GetCaps() const override { return m_Caps; }
    bool Reset(int32_t width, int32_t height, bool fullscreen) override;
    void GetBackBufferSize(int32_t& width, int32_t& height) const override;
    void Clear(uint32_t colour) override;
    bool BeginScene() override;
    void EndScene() override;
    bool Present() override;
    void DrawTriangles(const ColourVertex* vertices, uint32_t vertexCount) override;
    std::unique_ptr<ITexture> CreateTexture(uint32_t width, uint32_t height, Format format,
                                            Result* result = nullptr) override;
    Result LockTexture(ITexture& texture, LockedRect& locked, bool discard) override;
    Result UnlockTexture(ITexture& texture) override;
    Result UpdateTexture(ITexture& texture, const void* pixels, uint32_t pitch) override;
    Result ReadTexture(ITexture& texture, std::vector<uint8_t>& pixels) override;
    Result ReadRenderTarget(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override;

private:
    bool MakeCurrent();
    bool BuildColourProgram();
    GLuint CompileShader(GLenum kind, const char* source);
    Result Upload(CGLTexture& texture, const uint8_t* pixels, uint32_t pitch);
    bool CheckError(const char* what);

    CWindow& m_Window;
    std::shared_ptr<GLShared> m_Shared;
    Caps m_Caps;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_InScene = false;
    GLuint m_ColourProgram = 0;
    GLint m_TargetSizeLocation = -1;
    GLuint m_VertexArray = 0;
    GLuint m_VertexBuffer = 0;
};

CGLDevice::~CGLDevice()
{
    if (m_Shared->context)
    {
        MakeCurrent();
        GLFunctions& gl = m_Shared->gl;
        if (gl.DeleteProgram && m_ColourProgram)
            gl.DeleteProgram(m_ColourProgram);
        if (gl.DeleteBuffers && m_VertexBuffer)
            gl.DeleteBuffers(1, &m_VertexBuffer);
        if (gl.DeleteVertexArrays && m_VertexArray)
            gl.DeleteVertexArrays(1, &m_VertexArray);
        m_Shared->alive = false;
        SDL_GL_MakeCurrent(m_Window.GetSdlWindow(), nullptr);
        SDL_GL_DeleteContext(m_Shared->context);
    }
}

bool CGLDevice::MakeCurrent()
{
    return m_Shared->MakeCurrent();
}

bool CGLDevice::CheckError(const char* what)
{
    const GLenum error = m_Shared->gl.GetError();
    if (error == GL_NO_ERROR)
        return true;
    Log(3, "%s failed, OpenGL error 0x%x", what, error);
    return false;
}

bool CGLDevice::Init(int32_t width, int32_t height, bool fullscreen)
{
    m_Shared->window = m_Window.GetSdlWindow();
    m_Shared->context = SDL_GL_CreateContext(m_Shared->window);
    if (!m_Shared->context)
    {
        Log(3, "OpenGL 3.3 context creation failed: %s", SDL_GetError());
        return false;
    }
    if (!MakeCurrent())
    {
        Log(3, "OpenGL context activation failed: %s", SDL_GetError());
        return false;
    }
    GLFunctions& gl = m_Shared->gl;
    if (!gl.Load())
        return false;
    // Presentation does not wait for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    m_Caps.maxTextureWidth = static_cast<uint32_t>(maxSize);
    m_Caps.maxTextureHeight = static_cast<uint32_t>(maxSize);
    Log(1, "OpenGL device: %s, %s, max texture %d", reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)),
        reinterpret_cast<const char*>(gl.GetString(GL_VERSION)), maxSize);
    if (!BuildColourProgram())
        return false;
    gl.GenVertexArrays(1, &m_VertexArray);
    gl.GenBuffers(1, &m_VertexBuffer);
    // The context draws with nothing but this program and vertex array, so they stay bound.
    gl.UseProgram(m_ColourProgram);
    gl.BindVertexArray(m_VertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ColourVertex), nullptr);
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ColourVertex),
                           reinterpret_cast<const void*>(offsetof(ColourVertex, colour)));
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!CheckError("OpenGL device set-up"))
        return false;
    return Reset(width, height, fullscreen);
}

GLuint CGLDevice::CompileShader(GLenum kind, const char* source)
{
    GLFunctions& gl = m_Shared->gl;
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char log[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log(3, "built-in shader compilation failed: %s", log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

bool CGLDevice::BuildColourProgram()
{
    GLFunctions& gl = m_Shared->gl;
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, kColourVertexShader);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kColourFragmentShader);
    if (!vs || !fs)
        return false;
    m_ColourProgram = gl.CreateProgram();
    gl.AttachShader(m_ColourProgram, vs);
    gl.AttachShader(m_ColourProgram, fs);
    gl.LinkProgram(m_ColourProgram);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(m_ColourProgram, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char log[1024] = {};
        gl.GetProgramInfoLog(m_ColourProgram, sizeof(log), nullptr, log);
        Log(3, "built-in program link failed: %s", log);
        return false;
    }
    m_TargetSizeLocation = gl.GetUniformLocation(m_ColourProgram, "uTargetSize");
    return true;
}

bool CGLDevice::Reset(int32_t width, int32_t height, bool)
{
    if (!MakeCurrent())
        return false;
    // The default framebuffer always has the window's drawable size.
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(m_Window.GetSdlWindow(), &w, &h);
    if (w <= 0 || h <= 0)
    {
        w = width;
        h = height;
    }
    m_Width = w;
    m_Height = h;
    GLFunctions& gl = m_Shared->gl;
    gl.Viewport(0, 0, w, h);
    gl.Uniform2f(m_TargetSizeLocation, static_cast<float>(w), static_cast<float>(h));
    return true;
}

void CGLDevice::GetBackBufferSize(int32_t& width, int32_t& height) const
{
    width = m_Width;
    height = m_Height;
}

void CGLDevice::Clear(uint32_t colour)
{
    if (!MakeCurrent())
        return;
    GLFunctions& gl = m_Shared->gl;
    gl.ClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(colour & 0xFF) / 255.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

bool CGLDevice::BeginScene()
{
    if (m_InScene || !MakeCurrent())
        return false;
    m_InScene = true;
    return true;
}

void CGLDevice::EndScene()
{
    m_InScene = false;
}

bool CGLDevice::Present()
{
    if (!MakeCurrent())
        return false;
    // Where the surface has no real swap (an off-screen pbuffer), nothing would ever hand the frame's
    // commands to the driver, and its command queue would grow by every frame.
    m_Shared->gl.Flush();
    SDL_GL_SwapWindow(m_Window.GetSdlWindow());
    return true;
}

void CGLDevice::DrawTriangles(const ColourVertex* vertices, uint32_t vertexCount)
{
    if (!vertices || vertexCount < 3 || !MakeCurrent())
        return;
    GLFunctions& gl = m_Shared->gl;
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(ColourVertex)), vertices,
                  GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertexCount - vertexCount % 3));
}

std::unique_ptr<ITexture> CGLDevice::CreateTexture(uint32_t width, uint32_t height, Format format, Result* result)
{
    auto fail = [result](Result r) -> std::unique_ptr<ITexture> {
        if (result)
            *result = r;
        return nullptr;
    };
    if (width == 0 || height == 0 || width > m_Caps.maxTextureWidth || height > m_Caps.maxTextureHeight)
        return fail(Result::InvalidArgument);
    GLFormat f{};
    if (!MapFormat(format, f))
    {
        LogOnce("gl.format", 2, "texture format %u is not supported by the OpenGL device yet",
                static_cast<unsigned>(format));
        return fail(Result::Unsupported);
    }
    if (!MakeCurrent())
        return fail(Result::Failed);
    GLFunctions& gl = m_Shared->gl;
    gl.GetError();
    GLuint id = 0;
    gl.GenTextures(1, &id);
    gl.BindTexture(GL_TEXTURE_2D, id);
    gl.TexImage2D(GL_TEXTURE_2D, 0, f.internalFormat, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                  f.format, f.type, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (f.alphaOnly)
    {
        // An alpha texture samples as black with the stored alpha.
        const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    if (!CheckError("Create texture"))
    {
        gl.DeleteTextures(1, &id);
        return fail(Result::Failed);
    }
    if (result)
        *result = Result::Ok;
    return std::make_unique<CGLTexture>(m_Shared, id, width, height, format);
}

Result CGLDevice::Upload(CGLTexture& texture, const uint8_t* pixels, uint32_t pitch)
{
    GLFormat f{};
    if (!MapFormat(texture.GetFormat(), f) || !MakeCurrent())
        return Result::Failed;
    GLFunctions& gl = m_Shared->gl;
    const uint32_t bytesPerPixel = BitsPerPixel(texture.GetFormat()) / 8;
    gl.GetError();
    gl.BindTexture(GL_TEXTURE_2D, texture.m_Id);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / bytesPerPixel));
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(texture.GetWidth()),
                     static_cast<GLsizei>(texture.GetHeight()), f.format, f.type, pixels);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return CheckError("Update texture") ? Result::Ok : Result::Failed;
}

Result CGLDevice::LockTexture(ITexture& texture, LockedRect& locked, bool discard)
{
    auto& t = static_cast<CGLTexture&>(texture);
    if (t.m_Locked)
        return Result::InvalidArgument;
    if (discard)
        t.m_Staging.assign(ImageSize(t.GetFormat(), t.GetWidth(), t.GetHeight()), 0);
    else if (ReadTexture(t, t.m_Staging) != Result::Ok)
        return Result::Failed;
    t.m_Locked = true;
    locked.bits = t.m_Staging.data();
    locked.pitch = RowPitch(t.GetFormat(), t.GetWidth());
    return Result::Ok;
}

Result CGLDevice::UnlockTexture(ITexture& texture)
{
    auto& t = static_cast<CGLTexture&>(texture);
    if (!t.m_Locked)
        return Result::InvalidArgument;
    t.m_Locked = false;
    const Result r = Upload(t, t.m_Staging.data(), RowPitch(t.GetFormat(), t.GetWidth()));
    t.m_Staging.clear();
    t.m_Staging.shrink_to_fit();
    return r;
}

Result CGLDevice::UpdateTexture(ITexture& texture, const void* pixels, uint32_t pitch)
{
    auto& t = static_cast<CGLTexture&>(texture);
    const uint32_t bytesPerPixel = BitsPerPixel(t.GetFormat()) / 8;
    if (!pixels || t.m_Locked || pitch < RowPitch(t.GetFormat(), t.GetWidth()) || pitch % bytesPerPixel != 0)
        return Result::InvalidArgument;
    return Upload(t, static_cast<const uint8_t*>(pixels), pitch);
}

Result CGLDevice::ReadTexture(ITexture& texture, std::vector<uint8_t>& pixels)
{
    auto& t = static_cast<CGLTexture&>(texture);
    GLFormat f{};
    if (!MapFormat(t.GetFormat(), f) || !MakeCurrent())
        return Result::Failed;
    GLFunctions& gl = m_Shared->gl;
    pixels.assign(ImageSize(t.GetFormat(), t.GetWidth(), t.GetHeight()), 0);
    gl.GetError();
    gl.BindTexture(GL_TEXTURE_2D, t.m_Id);
    gl.GetTexImage(GL_TEXTURE_2D, 0, f.format, f.type, pixels.data());
    return CheckError("Read texture") ? Result::Ok : Result::Failed;
}

Result CGLDevice::ReadRenderTarget(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    if (!MakeCurrent())
        return Result::Failed;
    GLFunctions& gl = m_Shared->gl;
    width = m_Width;
    height = m_Height;
    std::vector<uint32_t> raw(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height));
    gl.GetError();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.ReadBuffer(GL_BACK);
    gl.ReadPixels(0, 0, m_Width, m_Height, GL_BGRA, GL_UNSIGNED_BYTE, raw.data());
    if (!CheckError("Read render target"))
        return Result::Failed;
    // OpenGL's rows run bottom-up; the engine's run top-down. The back buffer has no alpha.
    pixels.resize(raw.size());
    const size_t w = static_cast<size_t>(m_Width);
    for (int32_t y = 0; y < m_Height; ++y)
    {
        const uint32_t* src = raw.data() + static_cast<size_t>(m_Height - 1 - y) * w;
        uint32_t* dst = pixels.data() + static_cast<size_t>(y) * w;
        for (size_t x = 0; x < w; ++x)
            dst[x] = src[x] | 0xFF000000u;
    }
    return Result::Ok;
}
} // namespace

std::unique_ptr<IDevice> CreateGLDevice(CWindow& window, int32_t width, int32_t height, bool fullscreen)
{
    auto device = std::make_unique<CGLDevice>(window);
    if (!device->Init(width, height, fullscreen))
        return nullptr;
    return device;
}
} // namespace lk::plat::gpu
