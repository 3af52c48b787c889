// OpenGL 3.3 core backend of the graphics device.
//
// Vertices arrive in window pixels with Direct3D 9's pixel centres; the built-in vertex program maps them so
// that the same pixels light up, with row 0 at the top of the back buffer and at the first row of a render
// target's texture, the row uploads start with. Texture stage 0 is emulated by the built-in pixel program;
// custom programs are GLSL with the built-in inputs (see kVertexHeader) and sampler "sam0".
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/gpu/gl_functions.h"
#include "platform/gpu/overdraw.h"
#include "platform/sys/plat_log.h"
#include "platform/window/window.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace lk::plat::gpu
{
namespace
{
struct GLFormat
{
    GLint internalFormat;
    GLenum format;
    GLenum type;
    bool compressed;
};

GLFormat MapFormat(Format format)
{
    switch (format)
    {
    case Format::BGRA8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false};
    case Format::BGRA4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
    case Format::RGB565:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false};
    case Format::BGRA5551:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case Format::A8:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false};
    case Format::DXT1:
        return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
    case Format::DXT3:
        return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
    case Format::DXT5:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    }
    return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false};
}

GLenum MapBlend(uint32_t blend)
{
    static const GLenum factors[] = {GL_ZERO,
                                     GL_ZERO,
                                     GL_ONE,
                                     GL_SRC_COLOR,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA,
                                     GL_DST_COLOR,
                                     GL_ONE_MINUS_DST_COLOR};
    return blend < sizeof(factors) / sizeof(factors[0]) ? factors[blend] : GL_ONE;
}

// Every program shares these inputs: lk_Target is the target's width and height and the direction of y
// (-1 on the back buffer, whose rows run bottom-up in OpenGL, +1 on a render target).
const char* const kBuiltinVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTexCoord;
uniform vec3 lk_Target;
out vec4 vColor;
out vec2 tex;
void main()
{
    vec2 p = (aPosition.xy + 0.5) / lk_Target.xy * 2.0 - 1.0;
    gl_Position = vec4(p.x, p.y * lk_Target.z, 0.0, 1.0);
    vColor = aDiffuse;
    tex = aTexCoord;
}
)";

// Texture stage 0: (operation, first argument, second argument) for colour and for alpha, with Direct3D 9's
// numbers (operations 1 disable, 2 first, 3 second, 4 modulate; arguments 0 diffuse, 1 current, 2 texture).
const char* const kBuiltinPixelShader = R"(#version 330 core
in vec4 vColor;
in vec2 tex;
uniform sampler2D sam0;
uniform ivec3 lk_ColorOp;
uniform ivec3 lk_AlphaOp;
out vec4 fragColor;
vec4 Arg(int arg, vec4 t)
{
    return arg == 2 ? t : vColor;
}
vec4 Op(ivec3 op, vec4 t)
{
    if (op.x == 2)
        return Arg(op.y, t);
    if (op.x == 3)
        return Arg(op.z, t);
    if (op.x == 4)
        return Arg(op.y, t) * Arg(op.z, t);
    return vColor;
}
void main()
{
    vec4 t = texture(sam0, tex);
    fragColor = vec4(Op(lk_ColorOp, t).rgb, Op(lk_AlphaOp, t).a);
}
)";

struct Uniform
{
    GLint location = -1;
    GLenum type = 0;
    GLint size = 0;
};

struct Program
{
    GLuint id = 0;
    std::map<std::string, Uniform> uniforms;
    GLint target = -1;
    GLint colorOp = -1;
    GLint alphaOp = -1;
    // The constant generations of the two shaders last uploaded into this program.
    uint64_t vertexGeneration = 0;
    uint64_t pixelGeneration = 0;
    // The values of the built-in uniforms last set, so that a draw sets only what changed.
    float lastTarget[3] = {-1.0f, -1.0f, 0.0f};
    GLint lastColorOp[3] = {-1, -1, -1};
    GLint lastAlphaOp[3] = {-1, -1, -1};
};

using ConstantValues = std::map<std::string, std::vector<float>>;

// A clear or a draw, with all it depends on as it was when it was asked for: held back for the back buffer, kept
// for a render target's pass.
struct DeferredCommand
{
    bool clear = false;
    uint32_t colour = 0;
    GLuint vertexShader = 0;
    GLuint pixelShader = 0;
    std::shared_ptr<const ConstantValues> vertexValues;
    std::shared_ptr<const ConstantValues> pixelValues;
    GLint colorOp[3] = {};
    GLint alphaOp[3] = {};
    bool blend = false;
    GLenum factors[4] = {};
    GLuint textures[kStageCount] = {};
    GLint samplers[kStageCount][4] = {};
    GLenum mode = GL_TRIANGLES;
    size_t first = 0;
    GLsizei count = 0;
    // The pixel program is a default one (see IShader::SetOpaqueForOpaqueInputs).
    bool plainPixel = false;
    // Render-target passes only: what the sampled textures held.
    uint64_t versions[kStageCount] = {};
};

// A render target's draws from a clear on, with what they sampled, and what the target held after them.
struct TargetPass
{
    std::vector<DeferredCommand> commands;
    std::vector<Vertex> vertices;
    uint64_t result = 0;
    uint64_t shaderEpoch = 0;
};

bool SameValues(const std::shared_ptr<const ConstantValues>& a, const std::shared_ptr<const ConstantValues>& b)
{
    return a == b || (a && b && *a == *b);
}

// Whether two commands draw the same pixels from the same inputs (a's vertices at av, b's at bv).
bool SameCommand(const DeferredCommand& a, const Vertex* av, const DeferredCommand& b, const Vertex* bv)
{
    if (a.clear != b.clear)
        return false;
    if (a.clear)
        return a.colour == b.colour;
    return a.vertexShader == b.vertexShader && a.pixelShader == b.pixelShader &&
           SameValues(a.vertexValues, b.vertexValues) && SameValues(a.pixelValues, b.pixelValues) &&
           std::equal(a.colorOp, a.colorOp + 3, b.colorOp) && std::equal(a.alphaOp, a.alphaOp + 3, b.alphaOp) &&
           a.blend == b.blend && std::equal(a.factors, a.factors + 4, b.factors) &&
           std::equal(a.textures, a.textures + kStageCount, b.textures) &&
           std::equal(a.versions, a.versions + kStageCount, b.versions) &&
           std::memcmp(a.samplers, b.samplers, sizeof a.samplers) == 0 && a.mode == b.mode && a.count == b.count &&
           std::memcmp(av, bv, static_cast<size_t>(a.count) * sizeof(Vertex)) == 0;
}

class CGLShader;
class CGLTexture;

// Shared by the device and what it creates, so that an object outliving its device does not call into a
// destroyed context.
struct GLShared
{
    GLFunctions gl;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool alive = true;
    // Programs by their (vertex, pixel) shader objects.
    std::map<std::pair<GLuint, GLuint>, Program> programs;
    // The current render target (null: the back buffer), and whether the framebuffer binding must be made
    // again because the target went away.
    CGLTexture* renderTarget = nullptr;
    bool targetDirty = false;
    uint32_t liveRenderTargets = 0;
    // The program in use (0 when not known).
    GLuint currentProgram = 0;
    // What each texture stage samples; white where no texture is set.
    GLuint whiteTexture = 0;
    GLuint stageTextures[kStageCount] = {};
    // Back-buffer work held back while render targets are drawn (see CGLDevice::Defer), the textures it samples,
    // and how the device draws it.
    bool hasDeferred = false;
    std::set<GLuint> deferredTextures;
    std::function<void()> replayDeferred;
    // What each texture holds, as a number that changes with every upload or drawing into it (never reused, so a
    // texture made again under a freed name does not pass for the old one). Textures not listed hold version 0.
    uint64_t nextVersion = 0;
    std::unordered_map<GLuint, uint64_t> versions;
    // Changes when a shader goes: its name may come back for another program.
    uint64_t shaderEpoch = 0;
    // The render-target pass being compared with its last one (see CGLDevice::Clear): drawn for real before
    // anything it may depend on changes, and forgotten with its target.
    std::function<void()> settlePass;
    std::function<void(const CGLTexture*)> forgetPass;

    // Which texels of the uploaded textures are opaque, for the back buffer's overdraw removal; a texture drawn
    // into has none.
    std::unordered_map<GLuint, COpacityMap> opacity;

    void Touch(GLuint texture)
    {
        versions[texture] = ++nextVersion;
        opacity.erase(texture);
    }
    uint64_t VersionOf(GLuint texture) const
    {
        const auto it = versions.find(texture);
        return it == versions.end() ? 0 : it->second;
    }
    // Before a texture is written, deleted or read, or a shader deleted.
    void SettlePass()
    {
        if (settlePass)
            settlePass();
    }

    void FlushDeferred()
    {
        if (hasDeferred && replayDeferred)
            replayDeferred();
    }
    // Before the texture is drawn into, written or deleted.
    void FlushDeferredUsing(GLuint texture)
    {
        if (hasDeferred && deferredTextures.count(texture) != 0)
            FlushDeferred();
    }

    // Work on a texture through unit 0, then give unit 0 back to what stage 0 samples.
    void BindForWork(GLuint id) const
    {
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, id);
    }
    void EndWork() const { gl.BindTexture(GL_TEXTURE_2D, stageTextures[0]); }

    bool MakeCurrent() const
    {
        if (!alive)
            return false;
        if (SDL_GL_GetCurrentContext() == context)
            return true;
        return SDL_GL_MakeCurrent(window, context) == 0;
    }

    void DropPrograms(GLuint shader)
    {
        for (auto it = programs.begin(); it != programs.end();)
        {
            if (it->first.first == shader || it->first.second == shader)
            {
                if (currentProgram == it->second.id)
                    currentProgram = 0;
                gl.DeleteProgram(it->second.id);
                it = programs.erase(it);
            }
            else
                ++it;
        }
    }
};

class CGLTexture : public ITexture
{
public:
    CGLTexture(std::shared_ptr<GLShared> shared, GLuint id, uint32_t width, uint32_t height, Format format, Pool pool)
        : ITexture(width, height, format, pool), m_Shared(std::move(shared)), m_Id(id)
    {
    }
    ~CGLTexture() override
    {
        if (m_Shared->forgetPass)
            m_Shared->forgetPass(this);
        m_Shared->FlushDeferredUsing(m_Id);
        m_Shared->versions.erase(m_Id);
        m_Shared->opacity.erase(m_Id);
        if (GetPool() == Pool::Default && m_Framebuffer)
            --m_Shared->liveRenderTargets;
        if (m_Shared->renderTarget == this)
        {
            m_Shared->renderTarget = nullptr;
            m_Shared->targetDirty = true;
        }
        if (m_Shared->MakeCurrent())
        {
            for (uint32_t stage = 0; stage < kStageCount; ++stage)
                if (m_Shared->stageTextures[stage] == m_Id)
                {
                    m_Shared->stageTextures[stage] = m_Shared->whiteTexture;
                    m_Shared->gl.ActiveTexture(GL_TEXTURE0 + stage);
                    m_Shared->gl.BindTexture(GL_TEXTURE_2D, m_Shared->whiteTexture);
                }
            m_Shared->gl.ActiveTexture(GL_TEXTURE0);
            if (m_Framebuffer)
                m_Shared->gl.DeleteFramebuffers(1, &m_Framebuffer);
            m_Shared->gl.DeleteTextures(1, &m_Id);
        }
    }
    std::shared_ptr<GLShared> m_Shared;
    GLuint m_Id = 0;
    GLuint m_Framebuffer = 0;
    // Left uninitialised for a discarding lock: its caller writes every byte.
    std::unique_ptr<uint8_t[]> m_Staging;
    bool m_Locked = false;
    bool m_LockReadOnly = false;
    // The last pass drawn into this render target from a clear on (see CGLDevice::Clear).
    std::unique_ptr<TargetPass> m_LastPass;
};

class CGLShader : public IShader
{
public:
    CGLShader(std::shared_ptr<GLShared> shared, ShaderKind kind, GLuint id)
        : IShader(kind), m_Shared(std::move(shared)), m_Id(id)
    {
    }
    ~CGLShader() override
    {
        m_Shared->SettlePass();
        ++m_Shared->shaderEpoch;
        m_Shared->FlushDeferred();
        if (m_Shared->MakeCurrent())
        {
            m_Shared->DropPrograms(m_Id);
            m_Shared->gl.DeleteShader(m_Id);
        }
    }
    bool HasConstant(const char* name) const override { return name && m_Table.count(name) != 0; }
    HResult SetFloats(const char* name, const float* values, uint32_t count) override
    {
        if (!HasConstant(name) || (!values && count))
            return kInvalidCall;
        m_Values[name] = std::vector<float>(values, values + count);
        ++m_Generation;
        return kOk;
    }
    // The values as they are now, shared by every held-back draw made before they change.
    std::shared_ptr<const std::map<std::string, std::vector<float>>> Snapshot()
    {
        if (!m_Snapshot || m_SnapshotGeneration != m_Generation)
        {
            m_Snapshot = std::make_shared<const std::map<std::string, std::vector<float>>>(m_Values);
            m_SnapshotGeneration = m_Generation;
        }
        return m_Snapshot;
    }
    HResult SetInts(const char* name, const int32_t* values, uint32_t count) override
    {
        std::vector<float> asFloats(count);
        for (uint32_t i = 0; i < count; ++i)
            asFloats[i] = static_cast<float>(values[i]);
        return SetFloats(name, asFloats.data(), count);
    }

    std::shared_ptr<GLShared> m_Shared;
    GLuint m_Id;
    std::set<std::string> m_Table;
    std::map<std::string, std::vector<float>> m_Values;
    uint64_t m_Generation = 1;
    std::shared_ptr<const std::map<std::string, std::vector<float>>> m_Snapshot;
    uint64_t m_SnapshotGeneration = 0;
};

class CGLQuery : public IQuery
{
public:
    explicit CGLQuery(std::shared_ptr<GLShared> shared) : m_Shared(std::move(shared)) {}
    ~CGLQuery() override
    {
        if (m_Sync && m_Shared->MakeCurrent())
            m_Shared->gl.DeleteSync(m_Sync);
    }
    HResult Issue() override
    {
        if (!m_Shared->MakeCurrent())
            return kDeviceLost;
        if (m_Sync)
            m_Shared->gl.DeleteSync(m_Sync);
        m_Sync = m_Shared->gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        return m_Sync ? kOk : kFail;
    }
    HResult GetData(bool flush) override
    {
        if (!m_Sync || !m_Shared->MakeCurrent())
            return kInvalidCall;
        const GLenum r = m_Shared->gl.ClientWaitSync(m_Sync, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
        if (r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED)
            return kOk;
        return r == GL_TIMEOUT_EXPIRED ? kFalse : kFail;
    }

private:
    std::shared_ptr<GLShared> m_Shared;
    GLsync m_Sync = nullptr;
};

struct StageState
{
    uint32_t colorOp = kTopModulate;
    uint32_t colorArg1 = kTaTexture;
    uint32_t colorArg2 = kTaCurrent;
    uint32_t alphaOp = kTopSelectArg1;
    uint32_t alphaArg1 = kTaTexture;
    uint32_t alphaArg2 = kTaCurrent;
};

class CGLDevice : public IDevice
{
public:
    explicit CGLDevice(CWindow& window) : m_Window(window), m_Shared(std::make_shared<GLShared>()) {}
    ~CGLDevice() override;
    HResult Init(const PresentParameters& parameters);

    const char* GetBackendName() const override { return "opengl"; }
    HResult GetDeviceCaps(Caps& caps) override;
    HResult Reset(const PresentParameters& parameters) override;
    HResult TestCooperativeLevel() override { return kOk; }
    void GetBackBufferSize(int32_t& width, int32_t& height) const override;
    HResult EnumDisplayModes(std::vector<DisplayMode>& modes) override;
    HResult CreateTexture(uint32_t width, uint32_t height, Format format, Pool pool,
                          std::unique_ptr<ITexture>& texture) override;
    HResult LockRect(ITexture& texture, LockedRect& locked, uint32_t flags) override;
    HResult UnlockRect(ITexture& texture) override;
    HResult WriteTexture(ITexture& texture, const uint8_t* pixels) override;
    HResult GetRenderTargetData(ITexture& target, std::vector<uint8_t>& pixels) override;
    HResult GetBackBufferData(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override;
    HResult SetRenderTarget(ITexture* target) override;
    ITexture* GetRenderTarget() const override;
    HResult Clear(uint32_t colour) override;
    HResult BeginScene() override;
    HResult EndScene() override;
    HResult Present() override;
    HResult CreateQuery(std::unique_ptr<IQuery>& query) override;
    void SetRenderState(RenderState state, uint32_t value) override;
    void SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    void SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) override;
    void SetTexture(uint32_t stage, ITexture* texture) override;
    void SetFVF(uint32_t) override {}
    HResult CreateShader(ShaderKind kind, const char* source, size_t length, std::unique_ptr<IShader>& shader,
                         std::string& errors) override;
    void SetVertexShader(IShader* shader) override { m_VertexShader = static_cast<CGLShader*>(shader); }
    void SetPixelShader(IShader* shader) override { m_PixelShader = static_cast<CGLShader*>(shader); }
    HResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override;

private:
    bool CheckError(const char* what);
    GLuint Compile(GLenum kind, const char* source, GLint length, std::string& errors);
    Program* GetProgram(GLuint vertexShader, GLuint pixelShader, std::string* errors);
    void ApplyTarget();
    void ApplyBlend();
    void UploadConstants(Program& program, CGLShader* shader, uint64_t& generation);
    void UploadValues(Program& program, const ConstantValues& values);
    // Clears and draws of the back buffer are held back until something needs them (the frame's end, a read-back,
    // a texture they sample about to change): the render targets drawn meanwhile then come first, and the software
    // rasteriser draws the back buffer in one pass instead of one between every two targets.
    void Defer(const DeferredCommand& command, const void* vertices, uint32_t count);
    void ReplayDeferred();
    // Leaves out of held-back work what its later opaque draws and clears hide.
    void RemoveHidden(std::vector<DeferredCommand>& commands, std::vector<Vertex>& vertices);
    // Draws commands [begin, end) of held-back work, what they hide of each other left out.
    void RunPart(const std::vector<DeferredCommand>& commands, const std::vector<Vertex>& vertices, size_t begin,
                 size_t end);
    // The back buffer into the copy of a frame's first commands, or the copy into the back buffer.
    bool CopyFrame(bool intoCopy);
    void ReleaseFrameCopy();
    bool GetLastFrameStatistics(FrameStatistics& statistics) const override
    {
        statistics = m_LastFrame;
        return true;
    }
    // Draws commands into a target (null: the back buffer), then puts the context back as the device's records
    // have it.
    void RunCommands(const std::vector<DeferredCommand>& commands, const Vertex* vertices, const CGLTexture* target);
    DeferredCommand DescribeDraw(GLenum mode, const GLint colorOp[3], const GLint alphaOp[3]) const;
    // A render target drawn from a clear on is drawn again each frame by effects whose content has not changed.
    // Such a pass is compared, draw for draw, with the target's last one and drawn only from the first difference
    // on: a pass that repeats the last one whole leaves the target as it is, so the software rasteriser gets no
    // pass over it at all. Kept passes hold the versions of what they sampled, so a changed picture counts.
    bool KeepInPass(const DeferredCommand& command, const Vertex* vertices);
    void CatchUp();
    void SettlePass();
    void EndPass();
    void ForgetPass(const CGLTexture* texture);
    HResult UploadTexture(CGLTexture& texture, const uint8_t* pixels);
    HResult ReadTexture(CGLTexture& texture, std::vector<uint8_t>& pixels);

    CWindow& m_Window;
    std::shared_ptr<GLShared> m_Shared;
    Caps m_Caps;
    bool m_HasS3tc = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_InScene = false;
    GLuint m_VertexArray = 0;
    GLuint m_VertexBuffer = 0;
    GLuint m_BuiltinVertex = 0;
    GLuint m_BuiltinPixel = 0;
    GLuint m_Samplers[kStageCount] = {};
    StageState m_Stage0;
    CGLShader* m_VertexShader = nullptr;
    CGLShader* m_PixelShader = nullptr;
    // Direct3D 9's defaults.
    bool m_BlendEnabled = false;
    bool m_SeparateAlpha = false;
    uint32_t m_SrcBlend = kBlendOne;
    uint32_t m_DestBlend = kBlendZero;
    uint32_t m_SrcBlendAlpha = kBlendOne;
    uint32_t m_DestBlendAlpha = kBlendZero;
    // What the context has, so that a draw changes only what differs.
    bool m_BlendApplied = false;
    bool m_AppliedBlendEnabled = false;
    GLenum m_AppliedFactors[4] = {};
    // Each stage's sampler: wrap s, wrap t, minifying and magnifying filter.
    GLint m_SamplerValues[kStageCount][4] = {};
    std::vector<DeferredCommand> m_Deferred;
    std::vector<Vertex> m_DeferredVertices;
    FrameStatistics m_Frame;
    FrameStatistics m_LastFrame;
    // A frame that begins as the last one did (from its clear on, the same draws of the same pictures) takes
    // those draws' result from a copy of the back buffer made after them: a still page costs the rasteriser one
    // copy and what changed. The last frame's first back-buffer work as asked for, and how many of its commands
    // the copy holds.
    std::vector<DeferredCommand> m_LastCommands;
    std::vector<Vertex> m_LastVertices;
    uint64_t m_LastShaderEpoch = 0;
    size_t m_CopiedCommands = 0;
    GLuint m_CopyTexture = 0;
    GLuint m_CopyFramebuffer = 0;
    int32_t m_CopyWidth = 0;
    int32_t m_CopyHeight = 0;
    // Back-buffer work was drawn since the last present (later work of the frame does not start from its clear).
    bool m_DrawnThisFrame = false;
    // A copy failed (a back buffer this driver cannot copy): frames are drawn whole until the next reset.
    bool m_CopyFailed = false;
    // The pass open on the current render target since its clear; while matching, the number of commands and
    // vertices of its last pass repeated so far, none of them drawn yet.
    CGLTexture* m_Pass = nullptr;
    bool m_Matching = false;
    size_t m_Matched = 0;
    size_t m_MatchedVertices = 0;
    TargetPass m_Building;
};

CGLDevice::~CGLDevice()
{
    // What was held back is not drawn any more.
    m_Shared->replayDeferred = nullptr;
    m_Shared->settlePass = nullptr;
    m_Shared->forgetPass = nullptr;
    m_Shared->hasDeferred = false;
    m_Shared->deferredTextures.clear();
    if (!m_Shared->context)
        return;
    if (m_Shared->MakeCurrent())
    {
        GLFunctions& gl = m_Shared->gl;
        for (auto& [key, program] : m_Shared->programs)
            gl.DeleteProgram(program.id);
        m_Shared->programs.clear();
        if (m_BuiltinVertex)
            gl.DeleteShader(m_BuiltinVertex);
        if (m_BuiltinPixel)
            gl.DeleteShader(m_BuiltinPixel);
        if (m_Shared->whiteTexture)
            gl.DeleteTextures(1, &m_Shared->whiteTexture);
        ReleaseFrameCopy();
        if (m_Samplers[0])
            gl.DeleteSamplers(static_cast<GLsizei>(kStageCount), m_Samplers);
        if (m_VertexBuffer)
            gl.DeleteBuffers(1, &m_VertexBuffer);
        if (m_VertexArray)
            gl.DeleteVertexArrays(1, &m_VertexArray);
    }
    m_Shared->alive = false;
    SDL_GL_MakeCurrent(m_Window.GetSdlWindow(), nullptr);
    SDL_GL_DeleteContext(m_Shared->context);
}

bool CGLDevice::CheckError(const char* what)
{
    const GLenum error = m_Shared->gl.GetError();
    if (error == GL_NO_ERROR)
        return true;
    Log(3, "%s failed, OpenGL error 0x%x", what, error);
    return false;
}

GLuint CGLDevice::Compile(GLenum kind, const char* source, GLint length, std::string& errors)
{
    GLFunctions& gl = m_Shared->gl;
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, &length);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char log[2048] = {};
        gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        errors = log;
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

HResult CGLDevice::Init(const PresentParameters& parameters)
{
    m_Shared->window = m_Window.GetSdlWindow();
    m_Shared->context = SDL_GL_CreateContext(m_Shared->window);
    if (!m_Shared->context)
    {
        Log(3, "OpenGL 3.3 context creation failed: %s", SDL_GetError());
        return kNotAvailable;
    }
    if (!m_Shared->MakeCurrent())
    {
        Log(3, "OpenGL context activation failed: %s", SDL_GetError());
        return kNotAvailable;
    }
    GLFunctions& gl = m_Shared->gl;
    if (!gl.Load())
        return kNotAvailable;
    // Presentation does not wait for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    m_Caps.maxTextureWidth = static_cast<uint32_t>(maxSize);
    m_Caps.maxTextureHeight = static_cast<uint32_t>(maxSize);
    GLint extensions = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i)
    {
        const auto* name = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0)
            m_HasS3tc = true;
    }
    Log(1, "OpenGL device: %s, %s, max texture %d, S3TC %s", reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)),
        reinterpret_cast<const char*>(gl.GetString(GL_VERSION)), maxSize, m_HasS3tc ? "yes" : "no");

    std::string errors;
    m_BuiltinVertex = Compile(GL_VERTEX_SHADER, kBuiltinVertexShader, -1, errors);
    m_BuiltinPixel = Compile(GL_FRAGMENT_SHADER, kBuiltinPixelShader, -1, errors);
    if (!m_BuiltinVertex || !m_BuiltinPixel || !GetProgram(m_BuiltinVertex, m_BuiltinPixel, &errors))
    {
        Log(3, "built-in program failed: %s", errors.c_str());
        return kNotAvailable;
    }

    gl.GenVertexArrays(1, &m_VertexArray);
    gl.GenBuffers(1, &m_VertexBuffer);
    gl.BindVertexArray(m_VertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                           reinterpret_cast<const void*>(offsetof(Vertex, diffuse)));
    gl.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                           reinterpret_cast<const void*>(offsetof(Vertex, specular)));
    gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<const void*>(offsetof(Vertex, u)));
    for (GLuint i = 0; i < 4; ++i)
        gl.EnableVertexAttribArray(i);

    // A stage without a texture samples white, so modulating by it leaves the diffuse colour.
    const uint32_t white = 0xFFFFFFFFu;
    gl.GenTextures(1, &m_Shared->whiteTexture);
    gl.BindTexture(GL_TEXTURE_2D, m_Shared->whiteTexture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.GenSamplers(static_cast<GLsizei>(kStageCount), m_Samplers);
    for (uint32_t stage = 0; stage < kStageCount; ++stage)
    {
        gl.ActiveTexture(GL_TEXTURE0 + stage);
        gl.BindTexture(GL_TEXTURE_2D, m_Shared->whiteTexture);
        m_Shared->stageTextures[stage] = m_Shared->whiteTexture;
        gl.BindSampler(stage, m_Samplers[stage]);
        // Direct3D 9's sampler defaults: wrap, point.
        gl.SamplerParameteri(m_Samplers[stage], GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl.SamplerParameteri(m_Samplers[stage], GL_TEXTURE_WRAP_T, GL_REPEAT);
        gl.SamplerParameteri(m_Samplers[stage], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.SamplerParameteri(m_Samplers[stage], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_SamplerValues[stage][0] = GL_REPEAT;
        m_SamplerValues[stage][1] = GL_REPEAT;
        m_SamplerValues[stage][2] = GL_NEAREST;
        m_SamplerValues[stage][3] = GL_NEAREST;
    }
    m_Shared->replayDeferred = [this] { ReplayDeferred(); };
    m_Shared->settlePass = [this] { SettlePass(); };
    m_Shared->forgetPass = [this](const CGLTexture* texture) { ForgetPass(texture); };
    gl.ActiveTexture(GL_TEXTURE0);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_DITHER);
    gl.Disable(GL_BLEND);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!CheckError("OpenGL device set-up"))
        return kNotAvailable;
    return Reset(parameters);
}

HResult CGLDevice::GetDeviceCaps(Caps& caps)
{
    caps = m_Caps;
    return kOk;
}

HResult CGLDevice::Reset(const PresentParameters& parameters)
{
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    EndPass();
    m_Shared->FlushDeferred();
    // As on Direct3D 9, render targets must be released before a reset.
    if (m_Shared->liveRenderTargets != 0)
        return kInvalidCall;
    // The default framebuffer always has the window's drawable size.
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(m_Window.GetSdlWindow(), &w, &h);
    if (w <= 0 || h <= 0)
    {
        w = parameters.width;
        h = parameters.height;
    }
    m_Width = w;
    m_Height = h;
    ReleaseFrameCopy();
    m_CopyFailed = false;
    m_Shared->renderTarget = nullptr;
    ApplyTarget();
    return kOk;
}

void CGLDevice::GetBackBufferSize(int32_t& width, int32_t& height) const
{
    width = m_Width;
    height = m_Height;
}

HResult CGLDevice::EnumDisplayModes(std::vector<DisplayMode>& modes)
{
    modes.clear();
    for (const lk::plat::DisplayMode& mode : lk::plat::GetDisplayModes(0))
    {
        if (mode.bitsPerPixel == 32 || mode.bitsPerPixel == 24)
            modes.push_back({mode.width, mode.height, mode.refreshRate});
    }
    return kOk;
}

HResult CGLDevice::CreateTexture(uint32_t width, uint32_t height, Format format, Pool pool,
                                 std::unique_ptr<ITexture>& texture)
{
    texture.reset();
    if (width == 0 || height == 0 || width > m_Caps.maxTextureWidth || height > m_Caps.maxTextureHeight ||
        !IsKnownFormat(static_cast<uint32_t>(format)))
        return kInvalidCall;
    const GLFormat f = MapFormat(format);
    // Compressed and alpha-only formats cannot be drawn into.
    if (pool == Pool::Default && (f.compressed || format == Format::A8))
        return kInvalidCall;
    if (f.compressed && !m_HasS3tc)
    {
        LogOnce("gl.s3tc", 2, "the OpenGL driver has no S3TC compression: DXT textures are not available");
        return kNotAvailable;
    }
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    GLFunctions& gl = m_Shared->gl;
    gl.GetError();
    GLuint id = 0;
    gl.GenTextures(1, &id);
    m_Shared->BindForWork(id);
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    if (f.compressed)
    {
        const std::vector<uint8_t> zero(ImageSize(format, width, height), 0);
        gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(f.internalFormat), w, h, 0,
                                static_cast<GLsizei>(zero.size()), zero.data());
    }
    else
        gl.TexImage2D(GL_TEXTURE_2D, 0, f.internalFormat, w, h, 0, f.format, f.type, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (format == Format::A8)
    {
        // An alpha texture samples as black with the stored alpha.
        const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    m_Shared->EndWork();
    auto made = std::make_unique<CGLTexture>(m_Shared, id, width, height, format, pool);
    // A new version: the name may be a deleted texture's, which kept passes have sampled.
    m_Shared->Touch(id);
    const GLenum error = gl.GetError();
    if (error != GL_NO_ERROR)
        return error == GL_OUT_OF_MEMORY ? kOutOfVideoMemory : kInvalidCall;
    if (pool == Pool::Default)
    {
        gl.GenFramebuffers(1, &made->m_Framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, made->m_Framebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
        const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
        ApplyTarget();
        if (status != GL_FRAMEBUFFER_COMPLETE)
        {
            gl.DeleteFramebuffers(1, &made->m_Framebuffer);
            made->m_Framebuffer = 0;
            Log(2, "render target of format %u is not drawable here (0x%x)", static_cast<unsigned>(format), status);
            return kNotAvailable;
        }
        ++m_Shared->liveRenderTargets;
    }
    texture = std::move(made);
    return kOk;
}

HResult CGLDevice::UploadTexture(CGLTexture& texture, const uint8_t* pixels)
{
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    // What the open pass has not drawn yet may sample it.
    SettlePass();
    m_Shared->FlushDeferredUsing(texture.m_Id);
    m_Shared->Touch(texture.m_Id);
    GLFunctions& gl = m_Shared->gl;
    const GLFormat f = MapFormat(texture.GetFormat());
    gl.GetError();
    m_Shared->BindForWork(texture.m_Id);
    const auto w = static_cast<GLsizei>(texture.GetWidth());
    const auto h = static_cast<GLsizei>(texture.GetHeight());
    if (f.compressed)
        gl.CompressedTexImage2D(
            GL_TEXTURE_2D, 0, static_cast<GLenum>(f.internalFormat), w, h, 0,
            static_cast<GLsizei>(ImageSize(texture.GetFormat(), texture.GetWidth(), texture.GetHeight())), pixels);
    else
    {
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, f.format, f.type, pixels);
        m_Shared->opacity[texture.m_Id].Build(texture.GetFormat(), texture.GetWidth(), texture.GetHeight(), pixels);
    }
    m_Shared->EndWork();
    return CheckError("Update texture") ? kOk : kFail;
}

HResult CGLDevice::ReadTexture(CGLTexture& texture, std::vector<uint8_t>& pixels)
{
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    GLFunctions& gl = m_Shared->gl;
    const GLFormat f = MapFormat(texture.GetFormat());
    pixels.assign(ImageSize(texture.GetFormat(), texture.GetWidth(), texture.GetHeight()), 0);
    gl.GetError();
    m_Shared->BindForWork(texture.m_Id);
    if (f.compressed)
        gl.GetCompressedTexImage(GL_TEXTURE_2D, 0, pixels.data());
    else
        gl.GetTexImage(GL_TEXTURE_2D, 0, f.format, f.type, pixels.data());
    m_Shared->EndWork();
    return CheckError("Read texture") ? kOk : kFail;
}

HResult CGLDevice::LockRect(ITexture& texture, LockedRect& locked, uint32_t flags)
{
    auto& t = static_cast<CGLTexture&>(texture);
    if (t.m_Locked || t.GetPool() == Pool::Default)
        return kInvalidCall;
    const size_t size = ImageSize(t.GetFormat(), t.GetWidth(), t.GetHeight());
    if (flags & kLockDiscard)
    {
        t.m_Staging = std::make_unique_for_overwrite<uint8_t[]>(size);
    }
    else
    {
        std::vector<uint8_t> read;
        if (HResult r = ReadTexture(t, read); Failed(r))
            return r;
        t.m_Staging = std::make_unique_for_overwrite<uint8_t[]>(size);
        std::memcpy(t.m_Staging.get(), read.data(), std::min(size, read.size()));
    }
    t.m_Locked = true;
    t.m_LockReadOnly = (flags & kLockReadOnly) != 0;
    locked.bits = t.m_Staging.get();
    locked.pitch = RowPitch(t.GetFormat(), t.GetWidth());
    return kOk;
}

HResult CGLDevice::UnlockRect(ITexture& texture)
{
    auto& t = static_cast<CGLTexture&>(texture);
    if (!t.m_Locked)
        return kInvalidCall;
    t.m_Locked = false;
    HResult r = kOk;
    if (!t.m_LockReadOnly)
        r = UploadTexture(t, t.m_Staging.get());
    t.m_Staging.reset();
    return r;
}

HResult CGLDevice::WriteTexture(ITexture& texture, const uint8_t* pixels)
{
    auto& t = static_cast<CGLTexture&>(texture);
    if (t.m_Locked || t.GetPool() == Pool::Default)
        return kInvalidCall;
    // The rows are laid out as the upload reads them: no staging copy is needed.
    return UploadTexture(t, pixels);
}

HResult CGLDevice::GetRenderTargetData(ITexture& target, std::vector<uint8_t>& pixels)
{
    auto& t = static_cast<CGLTexture&>(target);
    if (t.GetPool() != Pool::Default || !t.m_Framebuffer)
        return kInvalidCall;
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    if (&t == m_Pass)
        SettlePass();
    GLFunctions& gl = m_Shared->gl;
    const GLFormat f = MapFormat(t.GetFormat());
    pixels.assign(ImageSize(t.GetFormat(), t.GetWidth(), t.GetHeight()), 0);
    gl.GetError();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, t.m_Framebuffer);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.ReadPixels(0, 0, static_cast<GLsizei>(t.GetWidth()), static_cast<GLsizei>(t.GetHeight()), f.format, f.type,
                  pixels.data());
    ApplyTarget();
    return CheckError("Read render target") ? kOk : kFail;
}

HResult CGLDevice::GetBackBufferData(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    m_Shared->FlushDeferred();
    GLFunctions& gl = m_Shared->gl;
    width = m_Width;
    height = m_Height;
    const size_t w = static_cast<size_t>(m_Width);
    std::vector<uint32_t> raw(w * static_cast<size_t>(m_Height));
    gl.GetError();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.ReadBuffer(GL_BACK);
    gl.ReadPixels(0, 0, m_Width, m_Height, GL_BGRA, GL_UNSIGNED_BYTE, raw.data());
    ApplyTarget();
    if (!CheckError("Read back buffer"))
        return kFail;
    // OpenGL's rows run bottom-up; the engine's run top-down. The back buffer has no alpha.
    pixels.resize(raw.size());
    for (int32_t y = 0; y < m_Height; ++y)
    {
        const uint32_t* src = raw.data() + static_cast<size_t>(m_Height - 1 - y) * w;
        uint32_t* dst = pixels.data() + static_cast<size_t>(y) * w;
        for (size_t x = 0; x < w; ++x)
            dst[x] = src[x] | 0xFF000000u;
    }
    return kOk;
}

ITexture* CGLDevice::GetRenderTarget() const
{
    return m_Shared->renderTarget;
}

void CGLDevice::ApplyTarget()
{
    GLFunctions& gl = m_Shared->gl;
    const CGLTexture* target = m_Shared->renderTarget;
    gl.BindFramebuffer(GL_FRAMEBUFFER, target ? target->m_Framebuffer : 0);
    const auto w = target ? static_cast<GLsizei>(target->GetWidth()) : m_Width;
    const auto h = target ? static_cast<GLsizei>(target->GetHeight()) : m_Height;
    gl.Viewport(0, 0, w, h);
    m_Shared->targetDirty = false;
}

HResult CGLDevice::SetRenderTarget(ITexture* target)
{
    auto* t = static_cast<CGLTexture*>(target);
    if (t && (t->GetPool() != Pool::Default || !t->m_Framebuffer))
        return kInvalidCall;
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    if (t != m_Shared->renderTarget)
        EndPass();
    // Drawing into a texture that held-back draws sample: they take what it holds now.
    if (t)
        m_Shared->FlushDeferredUsing(t->m_Id);
    m_Shared->renderTarget = t;
    ApplyTarget();
    return kOk;
}

HResult CGLDevice::Clear(uint32_t colour)
{
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    if (!m_Shared->renderTarget)
    {
        DeferredCommand command;
        command.clear = true;
        command.colour = colour;
        Defer(command, nullptr, 0);
        return kOk;
    }
    CGLTexture* target = m_Shared->renderTarget;
    DeferredCommand command;
    command.clear = true;
    command.colour = colour;
    if (m_Pass != target)
    {
        // A clear starts a pass, which may repeat the target's last one.
        EndPass();
        m_Pass = target;
        m_Building = TargetPass{};
        const TargetPass* last = target->m_LastPass.get();
        m_Matching = last && !last->commands.empty() && last->result == m_Shared->VersionOf(target->m_Id) &&
                     last->shaderEpoch == m_Shared->shaderEpoch;
        m_Matched = 0;
        m_MatchedVertices = 0;
    }
    if (KeepInPass(command, nullptr))
        return kOk;
    GLFunctions& gl = m_Shared->gl;
    if (m_Shared->targetDirty)
        ApplyTarget();
    auto channel = [colour](int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; };
    gl.ClearColor(channel(16), channel(8), channel(0), channel(24));
    gl.Clear(GL_COLOR_BUFFER_BIT);
    m_Shared->Touch(target->m_Id);
    return kOk;
}

HResult CGLDevice::BeginScene()
{
    if (m_InScene)
        return kInvalidCall;
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    m_InScene = true;
    return kOk;
}

HResult CGLDevice::EndScene()
{
    if (!m_InScene)
        return kInvalidCall;
    EndPass();
    m_Shared->FlushDeferred();
    m_InScene = false;
    return kOk;
}

HResult CGLDevice::Present()
{
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    EndPass();
    m_Shared->FlushDeferred();
    // Where the surface has no real swap (an off-screen pbuffer), nothing would ever hand the frame's
    // commands to the driver, and its command queue would grow by every frame.
    m_Shared->gl.Flush();
    SDL_GL_SwapWindow(m_Window.GetSdlWindow());
    m_LastFrame = m_Frame;
    m_Frame = FrameStatistics{};
    m_DrawnThisFrame = false;
    return kOk;
}

HResult CGLDevice::CreateQuery(std::unique_ptr<IQuery>& query)
{
    query = std::make_unique<CGLQuery>(m_Shared);
    return kOk;
}

void CGLDevice::SetRenderState(RenderState state, uint32_t value)
{
    switch (state)
    {
    case RenderState::AlphaBlendEnable:
        m_BlendEnabled = value != 0;
        break;
    case RenderState::SeparateAlphaBlendEnable:
        m_SeparateAlpha = value != 0;
        break;
    case RenderState::SrcBlend:
        m_SrcBlend = value;
        break;
    case RenderState::DestBlend:
        m_DestBlend = value;
        break;
    case RenderState::SrcBlendAlpha:
        m_SrcBlendAlpha = value;
        break;
    case RenderState::DestBlendAlpha:
        m_DestBlendAlpha = value;
        break;
    default:
        // No depth buffer, no lighting, no culling and no dithering here: nothing to change.
        break;
    }
}

void CGLDevice::ApplyBlend()
{
    GLFunctions& gl = m_Shared->gl;
    const GLenum factors[4] = {MapBlend(m_SrcBlend), MapBlend(m_DestBlend),
                               MapBlend(m_SeparateAlpha ? m_SrcBlendAlpha : m_SrcBlend),
                               MapBlend(m_SeparateAlpha ? m_DestBlendAlpha : m_DestBlend)};
    if (m_BlendApplied && m_AppliedBlendEnabled == m_BlendEnabled &&
        (!m_BlendEnabled || std::equal(factors, factors + 4, m_AppliedFactors)))
        return;
    m_BlendApplied = true;
    m_AppliedBlendEnabled = m_BlendEnabled;
    if (!m_BlendEnabled)
    {
        gl.Disable(GL_BLEND);
        return;
    }
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
    std::copy(factors, factors + 4, m_AppliedFactors);
}

void CGLDevice::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value)
{
    // Stages past 0 are read by custom programs only; their operations have no meaning there.
    if (stage != 0)
        return;
    switch (state)
    {
    case TextureStageState::ColorOp:
        m_Stage0.colorOp = value;
        break;
    case TextureStageState::ColorArg1:
        m_Stage0.colorArg1 = value;
        break;
    case TextureStageState::ColorArg2:
        m_Stage0.colorArg2 = value;
        break;
    case TextureStageState::AlphaOp:
        m_Stage0.alphaOp = value;
        break;
    case TextureStageState::AlphaArg1:
        m_Stage0.alphaArg1 = value;
        break;
    case TextureStageState::AlphaArg2:
        m_Stage0.alphaArg2 = value;
        break;
    case TextureStageState::TexCoordIndex:
        break;
    }
}

void CGLDevice::SetSamplerState(uint32_t stage, SamplerState state, uint32_t value)
{
    if (stage >= kStageCount || !m_Shared->MakeCurrent())
        return;
    GLFunctions& gl = m_Shared->gl;
    const GLuint sampler = m_Samplers[stage];
    auto address = [](uint32_t v) -> GLint {
        if (v == kAddressClamp)
            return GL_CLAMP_TO_EDGE;
        return v == 2 ? GL_MIRRORED_REPEAT : GL_REPEAT;
    };
    auto filter = [](uint32_t v) -> GLint { return v == kFilterLinear ? GL_LINEAR : GL_NEAREST; };
    switch (state)
    {
    case SamplerState::AddressU:
        m_SamplerValues[stage][0] = address(value);
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(value));
        break;
    case SamplerState::AddressV:
        m_SamplerValues[stage][1] = address(value);
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(value));
        break;
    case SamplerState::MagFilter:
        m_SamplerValues[stage][3] = filter(value);
        gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter(value));
        break;
    case SamplerState::MinFilter:
        m_SamplerValues[stage][2] = filter(value);
        gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter(value));
        break;
    case SamplerState::MipFilter:
        // Textures have one level.
        break;
    }
}

void CGLDevice::SetTexture(uint32_t stage, ITexture* texture)
{
    if (stage >= kStageCount || !m_Shared->MakeCurrent())
        return;
    auto* t = static_cast<CGLTexture*>(texture);
    GLFunctions& gl = m_Shared->gl;
    m_Shared->stageTextures[stage] = t ? t->m_Id : m_Shared->whiteTexture;
    gl.ActiveTexture(GL_TEXTURE0 + stage);
    gl.BindTexture(GL_TEXTURE_2D, m_Shared->stageTextures[stage]);
    gl.ActiveTexture(GL_TEXTURE0);
}

HResult CGLDevice::CreateShader(ShaderKind kind, const char* source, size_t length, std::unique_ptr<IShader>& shader,
                                std::string& errors)
{
    shader.reset();
    if (!source || length == 0)
    {
        errors = "empty source";
        return kFail;
    }
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    const GLuint id = Compile(kind == ShaderKind::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source,
                              static_cast<GLint>(length), errors);
    if (!id)
        return kFail;
    auto made = std::make_unique<CGLShader>(m_Shared, kind, id);
    // The constant table: what the program declares, found by linking it with the built-in other half.
    const Program* program =
        kind == ShaderKind::Vertex ? GetProgram(id, m_BuiltinPixel, &errors) : GetProgram(m_BuiltinVertex, id, &errors);
    if (!program)
        return kFail;
    for (const auto& [name, uniform] : program->uniforms)
        if (name.rfind("lk_", 0) != 0)
            made->m_Table.insert(name);
    shader = std::move(made);
    return kOk;
}

Program* CGLDevice::GetProgram(GLuint vertexShader, GLuint pixelShader, std::string* errors)
{
    const auto key = std::make_pair(vertexShader, pixelShader);
    auto it = m_Shared->programs.find(key);
    if (it != m_Shared->programs.end())
        return &it->second;
    GLFunctions& gl = m_Shared->gl;
    Program program;
    program.id = gl.CreateProgram();
    gl.AttachShader(program.id, vertexShader);
    gl.AttachShader(program.id, pixelShader);
    gl.LinkProgram(program.id);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char log[2048] = {};
        gl.GetProgramInfoLog(program.id, sizeof(log), nullptr, log);
        if (errors)
            *errors = log;
        gl.DeleteProgram(program.id);
        return nullptr;
    }
    gl.UseProgram(program.id);
    m_Shared->currentProgram = program.id;
    GLint count = 0;
    gl.GetProgramiv(program.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[256] = {};
        Uniform u;
        gl.GetActiveUniform(program.id, static_cast<GLuint>(i), sizeof(name), nullptr, &u.size, &u.type, name);
        std::string n = name;
        if (const size_t bracket = n.find('['); bracket != std::string::npos)
            n.resize(bracket);
        u.location = gl.GetUniformLocation(program.id, name);
        // Samplers "sam0" to "sam7" read texture stages 0 to 7.
        if (u.type == GL_SAMPLER_2D && n.size() == 4 && n.rfind("sam", 0) == 0 && n[3] >= '0' && n[3] <= '7')
            gl.Uniform1i(u.location, n[3] - '0');
        program.uniforms[n] = u;
    }
    program.target = gl.GetUniformLocation(program.id, "lk_Target");
    program.colorOp = gl.GetUniformLocation(program.id, "lk_ColorOp");
    program.alphaOp = gl.GetUniformLocation(program.id, "lk_AlphaOp");
    return &m_Shared->programs.emplace(key, std::move(program)).first->second;
}

void CGLDevice::UploadConstants(Program& program, CGLShader* shader, uint64_t& generation)
{
    if (!shader || generation == shader->m_Generation)
        return;
    generation = shader->m_Generation;
    UploadValues(program, shader->m_Values);
}

void CGLDevice::UploadValues(Program& program, const ConstantValues& constants)
{
    GLFunctions& gl = m_Shared->gl;
    for (const auto& entry : constants)
    {
        const std::vector<float>& values = entry.second;
        const auto it = program.uniforms.find(entry.first);
        if (it == program.uniforms.end())
            continue;
        const Uniform& u = it->second;
        const float* v = values.data();
        const auto n = static_cast<GLsizei>(values.size());
        auto ints = [&values]() {
            std::vector<GLint> out(values.size());
            for (size_t i = 0; i < values.size(); ++i)
                out[i] = static_cast<GLint>(values[i]);
            return out;
        };
        auto elements = [&](GLsizei per) { return std::min<GLsizei>(n / per, u.size); };
        switch (u.type)
        {
        case GL_FLOAT:
            gl.Uniform1fv(u.location, elements(1), v);
            break;
        case GL_FLOAT_VEC2:
            gl.Uniform2fv(u.location, elements(2), v);
            break;
        case GL_FLOAT_VEC3:
            gl.Uniform3fv(u.location, elements(3), v);
            break;
        case GL_FLOAT_VEC4:
            gl.Uniform4fv(u.location, elements(4), v);
            break;
        case GL_FLOAT_MAT3:
            gl.UniformMatrix3fv(u.location, elements(9), GL_FALSE, v);
            break;
        case GL_FLOAT_MAT4:
            gl.UniformMatrix4fv(u.location, elements(16), GL_FALSE, v);
            break;
        case GL_INT:
        case GL_BOOL:
            gl.Uniform1iv(u.location, elements(1), ints().data());
            break;
        case GL_INT_VEC2:
            gl.Uniform2iv(u.location, elements(2), ints().data());
            break;
        case GL_INT_VEC3:
            gl.Uniform3iv(u.location, elements(3), ints().data());
            break;
        case GL_INT_VEC4:
            gl.Uniform4iv(u.location, elements(4), ints().data());
            break;
        default:
            break;
        }
    }
}

void CGLDevice::Defer(const DeferredCommand& command, const void* vertices, uint32_t count)
{
    m_Deferred.push_back(command);
    DeferredCommand& added = m_Deferred.back();
    added.first = m_DeferredVertices.size();
    added.count = static_cast<GLsizei>(count);
    if (count != 0)
    {
        const auto* v = static_cast<const Vertex*>(vertices);
        m_DeferredVertices.insert(m_DeferredVertices.end(), v, v + count);
    }
    if (!command.clear)
        for (GLuint texture : command.textures)
            if (texture != m_Shared->whiteTexture)
                m_Shared->deferredTextures.insert(texture);
    m_Shared->hasDeferred = true;
}

void CGLDevice::ReplayDeferred()
{
    // Taken out first: nothing done while replaying replays again.
    std::vector<DeferredCommand> commands;
    commands.swap(m_Deferred);
    std::vector<Vertex> vertices;
    vertices.swap(m_DeferredVertices);
    m_Shared->hasDeferred = false;
    m_Shared->deferredTextures.clear();
    if (commands.empty() || !m_Shared->MakeCurrent())
        return;
    const bool fromClear = !m_DrawnThisFrame && commands.front().clear && !m_CopyFailed;
    m_DrawnThisFrame = true;
    if (!fromClear)
    {
        RunPart(commands, vertices, 0, commands.size());
        return;
    }
    // How far this frame begins as the last one did.
    size_t same = 0;
    if (m_LastShaderEpoch == m_Shared->shaderEpoch)
        while (same < commands.size() && same < m_LastCommands.size() &&
               SameCommand(commands[same], vertices.data() + commands[same].first, m_LastCommands[same],
                           m_LastVertices.data() + m_LastCommands[same].first))
            ++same;
    // Window pixels of the triangles of commands [begin, end).
    auto pixels = [&commands, &vertices](size_t begin, size_t end) {
        double area = 0.0;
        for (size_t i = begin; i < end; ++i)
            for (GLsizei k = 0; k + 3 <= commands[i].count; k += 3)
            {
                const Vertex* t = vertices.data() + commands[i].first + k;
                area += std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) / 2.0;
            }
        return area;
    };
    size_t from = 0;
    if (m_CopiedCommands != 0 && same >= m_CopiedCommands && CopyFrame(false))
    {
        from = m_CopiedCommands;
        FrameStatistics copied;
        copied.pixelsAsked = pixels(0, from);
        copied.pixelsDrawn = static_cast<double>(m_Width) * m_Height;
        copied.commandsCopied = static_cast<uint32_t>(from);
        for (size_t i = 0; i < from; ++i)
            copied.trianglesAsked +=
                static_cast<uint32_t>(commands[i].mode == GL_TRIANGLES ? commands[i].count / 3 : 0);
        m_Frame.Add(copied);
    }
    // Two frames in a row began alike: what they share is drawn and kept for the next, where it costs more than
    // the copy would (about a window's worth of pixels).
    if (same > from + 1 && pixels(0, same) >= 0.75 * m_Width * m_Height)
    {
        RunPart(commands, vertices, from, same);
        m_CopiedCommands = CopyFrame(true) ? same : 0;
        from = same;
    }
    else if (from == 0)
        m_CopiedCommands = 0;
    RunPart(commands, vertices, from, commands.size());
    m_LastCommands.swap(commands);
    m_LastVertices.swap(vertices);
    m_LastShaderEpoch = m_Shared->shaderEpoch;
}

void CGLDevice::RunPart(const std::vector<DeferredCommand>& commands, const std::vector<Vertex>& vertices, size_t begin,
                        size_t end)
{
    if (begin >= end)
        return;
    std::vector<DeferredCommand> part(commands.begin() + static_cast<std::ptrdiff_t>(begin),
                                      commands.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<Vertex> partVertices = vertices;
    RemoveHidden(part, partVertices);
    RunCommands(part, partVertices.data(), nullptr);
}

bool CGLDevice::CopyFrame(bool intoCopy)
{
    if (m_CopyFailed)
        return false;
    GLFunctions& gl = m_Shared->gl;
    if (intoCopy && (m_CopyWidth != m_Width || m_CopyHeight != m_Height || !m_CopyFramebuffer))
    {
        ReleaseFrameCopy();
        gl.GenTextures(1, &m_CopyTexture);
        m_Shared->BindForWork(m_CopyTexture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_Width, m_Height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        m_Shared->EndWork();
        gl.GenFramebuffers(1, &m_CopyFramebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_CopyFramebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_CopyTexture, 0);
        const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        ApplyTarget();
        if (!complete)
        {
            m_CopyFailed = true;
            ReleaseFrameCopy();
            return false;
        }
        m_CopyWidth = m_Width;
        m_CopyHeight = m_Height;
    }
    if (!m_CopyFramebuffer || m_CopyWidth != m_Width || m_CopyHeight != m_Height)
        return false;
    gl.GetError();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, intoCopy ? 0 : m_CopyFramebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, intoCopy ? m_CopyFramebuffer : 0);
    gl.BlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, m_Width, m_Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ApplyTarget();
    if (CheckError("Copy the frame"))
        return true;
    m_CopyFailed = true;
    ReleaseFrameCopy();
    return false;
}

void CGLDevice::ReleaseFrameCopy()
{
    GLFunctions& gl = m_Shared->gl;
    if (m_CopyFramebuffer)
        gl.DeleteFramebuffers(1, &m_CopyFramebuffer);
    if (m_CopyTexture)
        gl.DeleteTextures(1, &m_CopyTexture);
    m_CopyFramebuffer = 0;
    m_CopyTexture = 0;
    m_CopyWidth = 0;
    m_CopyHeight = 0;
    m_CopiedCommands = 0;
    m_LastCommands.clear();
    m_LastVertices.clear();
}

void CGLDevice::RemoveHidden(std::vector<DeferredCommand>& commands, std::vector<Vertex>& vertices)
{
    const auto white = m_Shared->opacity.find(m_Shared->whiteTexture);
    if (white == m_Shared->opacity.end())
        m_Shared->opacity[m_Shared->whiteTexture].BuildOpaque(1, 1);
    std::vector<OverdrawItem> items(commands.size());
    for (size_t i = 0; i < commands.size(); ++i)
    {
        const DeferredCommand& c = commands[i];
        OverdrawItem& item = items[i];
        item.clear = c.clear;
        item.first = c.first;
        item.count = static_cast<uint32_t>(c.count);
        if (c.clear)
            continue;
        item.triangles = c.mode == GL_TRIANGLES;
        // Source over (or a plain copy) with the built-in program: opaque vertex colours over opaque texels give an
        // opaque result whatever lay under it.
        const bool over =
            !c.blend || ((c.factors[0] == GL_SRC_ALPHA || c.factors[0] == GL_ONE) &&
                         (c.factors[1] == GL_ONE_MINUS_SRC_ALPHA || c.factors[1] == GL_ZERO) &&
                         (c.factors[2] == GL_SRC_ALPHA || c.factors[2] == GL_ONE) &&
                         (c.factors[3] == GL_ONE_MINUS_SRC_ALPHA || c.factors[3] == GL_ZERO || c.factors[3] == GL_ONE));
        item.canCover = over && c.vertexShader == m_BuiltinVertex && (c.pixelShader == m_BuiltinPixel || c.plainPixel);
        const auto map = m_Shared->opacity.find(c.textures[0]);
        item.texture = map == m_Shared->opacity.end() ? nullptr : &map->second;
        item.wrapU = c.samplers[0][0] != GL_CLAMP_TO_EDGE;
        item.wrapV = c.samplers[0][1] != GL_CLAMP_TO_EDGE;
    }
    FrameStatistics statistics;
    RemoveOverdraw(items, vertices, m_Width, m_Height, statistics);
    m_Frame.Add(statistics);
    size_t kept = 0;
    for (size_t i = 0; i < commands.size(); ++i)
    {
        if (!items[i].clear && items[i].count == 0)
            continue;
        commands[kept] = commands[i];
        commands[kept].first = items[i].first;
        commands[kept].count = static_cast<GLsizei>(items[i].count);
        ++kept;
    }
    commands.resize(kept);
}

void CGLDevice::RunCommands(const std::vector<DeferredCommand>& commands, const Vertex* vertices,
                            const CGLTexture* target)
{
    GLFunctions& gl = m_Shared->gl;
    const float t[3] = {target ? static_cast<float>(target->GetWidth()) : static_cast<float>(m_Width),
                        target ? static_cast<float>(target->GetHeight()) : static_cast<float>(m_Height),
                        target ? 1.0f : -1.0f};
    gl.BindFramebuffer(GL_FRAMEBUFFER, target ? target->m_Framebuffer : 0);
    gl.Viewport(0, 0, static_cast<GLsizei>(t[0]), static_cast<GLsizei>(t[1]));
    constexpr GLenum kSamplerNames[4] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MIN_FILTER,
                                         GL_TEXTURE_MAG_FILTER};
    GLuint bound[kStageCount];
    std::copy(m_Shared->stageTextures, m_Shared->stageTextures + kStageCount, bound);
    GLint samplers[kStageCount][4];
    std::memcpy(samplers, m_SamplerValues, sizeof samplers);
    bool blendKnown = false;
    bool blendOn = false;
    GLenum factors[4] = {};
    // The constants each program got last here, by the snapshot they came from.
    std::map<const Program*, std::pair<const ConstantValues*, const ConstantValues*>> uploaded;
    for (const DeferredCommand& c : commands)
    {
        if (c.clear)
        {
            auto channel = [&c](int shift) { return static_cast<float>((c.colour >> shift) & 0xFF) / 255.0f; };
            gl.ClearColor(channel(16), channel(8), channel(0), channel(24));
            gl.Clear(GL_COLOR_BUFFER_BIT);
            continue;
        }
        Program* program = GetProgram(c.vertexShader, c.pixelShader, nullptr);
        if (!program)
            continue;
        if (m_Shared->currentProgram != program->id)
        {
            gl.UseProgram(program->id);
            m_Shared->currentProgram = program->id;
        }
        if (!std::equal(t, t + 3, program->lastTarget))
        {
            gl.Uniform3f(program->target, t[0], t[1], t[2]);
            std::copy(t, t + 3, program->lastTarget);
        }
        if (!std::equal(c.colorOp, c.colorOp + 3, program->lastColorOp))
        {
            gl.Uniform3i(program->colorOp, c.colorOp[0], c.colorOp[1], c.colorOp[2]);
            std::copy(c.colorOp, c.colorOp + 3, program->lastColorOp);
        }
        if (!std::equal(c.alphaOp, c.alphaOp + 3, program->lastAlphaOp))
        {
            gl.Uniform3i(program->alphaOp, c.alphaOp[0], c.alphaOp[1], c.alphaOp[2]);
            std::copy(c.alphaOp, c.alphaOp + 3, program->lastAlphaOp);
        }
        auto& seen = uploaded[program];
        if (c.vertexValues && seen.first != c.vertexValues.get())
        {
            UploadValues(*program, *c.vertexValues);
            seen.first = c.vertexValues.get();
        }
        if (c.pixelValues && seen.second != c.pixelValues.get())
        {
            UploadValues(*program, *c.pixelValues);
            seen.second = c.pixelValues.get();
        }
        if (!blendKnown || blendOn != c.blend || (c.blend && !std::equal(factors, factors + 4, c.factors)))
        {
            if (c.blend)
            {
                gl.Enable(GL_BLEND);
                gl.BlendFuncSeparate(c.factors[0], c.factors[1], c.factors[2], c.factors[3]);
            }
            else
                gl.Disable(GL_BLEND);
            blendKnown = true;
            blendOn = c.blend;
            std::copy(c.factors, c.factors + 4, factors);
        }
        for (uint32_t stage = 0; stage < kStageCount; ++stage)
        {
            if (bound[stage] != c.textures[stage])
            {
                gl.ActiveTexture(GL_TEXTURE0 + stage);
                gl.BindTexture(GL_TEXTURE_2D, c.textures[stage]);
                bound[stage] = c.textures[stage];
            }
            for (int k = 0; k < 4; ++k)
                if (samplers[stage][k] != c.samplers[stage][k])
                {
                    gl.SamplerParameteri(m_Samplers[stage], kSamplerNames[k], c.samplers[stage][k]);
                    samplers[stage][k] = c.samplers[stage][k];
                }
        }
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<size_t>(c.count) * sizeof(Vertex)),
                      vertices + c.first, GL_STREAM_DRAW);
        gl.DrawArrays(c.mode, 0, c.count);
    }
    // The state of what comes next, as the device's own records have it.
    for (uint32_t stage = 0; stage < kStageCount; ++stage)
    {
        if (bound[stage] != m_Shared->stageTextures[stage])
        {
            gl.ActiveTexture(GL_TEXTURE0 + stage);
            gl.BindTexture(GL_TEXTURE_2D, m_Shared->stageTextures[stage]);
        }
        for (int k = 0; k < 4; ++k)
            if (samplers[stage][k] != m_SamplerValues[stage][k])
                gl.SamplerParameteri(m_Samplers[stage], kSamplerNames[k], m_SamplerValues[stage][k]);
    }
    gl.ActiveTexture(GL_TEXTURE0);
    m_BlendApplied = false;
    // The programs' constants may now be a snapshot's: the next draw with each sets its shaders' values again.
    for (const auto& [program, values] : uploaded)
    {
        auto* p = const_cast<Program*>(program);
        p->vertexGeneration = 0;
        p->pixelGeneration = 0;
    }
    ApplyTarget();
}

bool CGLDevice::KeepInPass(const DeferredCommand& command, const Vertex* vertices)
{
    if (!m_Pass || m_Pass != m_Shared->renderTarget)
        return false;
    if (m_Matching)
    {
        const TargetPass& last = *m_Pass->m_LastPass;
        if (m_Matched < last.commands.size() && SameCommand(command, vertices, last.commands[m_Matched],
                                                            last.vertices.data() + last.commands[m_Matched].first))
        {
            ++m_Matched;
            m_MatchedVertices += static_cast<size_t>(command.count);
            return true;
        }
        CatchUp();
    }
    m_Building.commands.push_back(command);
    m_Building.commands.back().first = m_Building.vertices.size();
    if (command.count != 0)
        m_Building.vertices.insert(m_Building.vertices.end(), vertices, vertices + command.count);
    return false;
}

void CGLDevice::CatchUp()
{
    if (!m_Matching)
        return;
    m_Matching = false;
    const TargetPass& last = *m_Pass->m_LastPass;
    m_Building = TargetPass{};
    m_Building.commands.assign(last.commands.begin(), last.commands.begin() + static_cast<std::ptrdiff_t>(m_Matched));
    m_Building.vertices.assign(last.vertices.begin(),
                               last.vertices.begin() + static_cast<std::ptrdiff_t>(m_MatchedVertices));
    // All of the last pass repeated: the target holds what it drew. Nothing repeated: nothing to draw.
    if (m_Matched == last.commands.size() || m_Matched == 0)
        return;
    RunCommands(m_Building.commands, m_Building.vertices.data(), m_Pass);
    m_Shared->Touch(m_Pass->m_Id);
}

void CGLDevice::SettlePass()
{
    if (m_Pass && m_Matching)
        CatchUp();
}

void CGLDevice::EndPass()
{
    if (!m_Pass)
        return;
    CGLTexture* target = m_Pass;
    if (m_Matching && m_Matched == target->m_LastPass->commands.size())
    {
        // The same pass again: the target keeps its pixels and its last pass.
        m_Pass = nullptr;
        m_Matching = false;
        return;
    }
    CatchUp();
    m_Building.result = m_Shared->VersionOf(target->m_Id);
    m_Building.shaderEpoch = m_Shared->shaderEpoch;
    target->m_LastPass = std::make_unique<TargetPass>(std::move(m_Building));
    m_Building = TargetPass{};
    m_Pass = nullptr;
}

void CGLDevice::ForgetPass(const CGLTexture* texture)
{
    if (texture != m_Pass)
    {
        SettlePass();
        return;
    }
    m_Pass = nullptr;
    m_Matching = false;
    m_Building = TargetPass{};
}

DeferredCommand CGLDevice::DescribeDraw(GLenum mode, const GLint colorOp[3], const GLint alphaOp[3]) const
{
    DeferredCommand command;
    command.vertexShader = m_VertexShader ? m_VertexShader->m_Id : m_BuiltinVertex;
    command.pixelShader = m_PixelShader ? m_PixelShader->m_Id : m_BuiltinPixel;
    if (m_VertexShader)
        command.vertexValues = m_VertexShader->Snapshot();
    if (m_PixelShader)
        command.pixelValues = m_PixelShader->Snapshot();
    command.plainPixel = m_PixelShader && m_PixelShader->IsOpaqueForOpaqueInputs();
    std::copy(colorOp, colorOp + 3, command.colorOp);
    std::copy(alphaOp, alphaOp + 3, command.alphaOp);
    command.blend = m_BlendEnabled;
    const GLenum factors[4] = {MapBlend(m_SrcBlend), MapBlend(m_DestBlend),
                               MapBlend(m_SeparateAlpha ? m_SrcBlendAlpha : m_SrcBlend),
                               MapBlend(m_SeparateAlpha ? m_DestBlendAlpha : m_DestBlend)};
    std::copy(factors, factors + 4, command.factors);
    std::copy(m_Shared->stageTextures, m_Shared->stageTextures + kStageCount, command.textures);
    std::memcpy(command.samplers, m_SamplerValues, sizeof m_SamplerValues);
    command.mode = mode;
    return command;
}

HResult CGLDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    GLenum mode = GL_TRIANGLES;
    uint32_t count = primitiveCount * 3;
    if (type == PrimitiveType::LineList)
    {
        mode = GL_LINES;
        count = primitiveCount * 2;
    }
    else if (type == PrimitiveType::PointList)
    {
        mode = GL_POINTS;
        count = primitiveCount;
    }
    else if (type != PrimitiveType::TriangleList)
        return kInvalidCall;
    if (!vertices || stride != sizeof(Vertex) || count == 0 || !m_InScene)
        return kInvalidCall;
    if (!m_Shared->MakeCurrent())
        return kDeviceLost;
    GLFunctions& gl = m_Shared->gl;
    Program* program = GetProgram(m_VertexShader ? m_VertexShader->m_Id : m_BuiltinVertex,
                                  m_PixelShader ? m_PixelShader->m_Id : m_BuiltinPixel, nullptr);
    if (!program)
        return kInvalidCall;
    auto arg = [](uint32_t a) { return static_cast<GLint>(a & 0x0F); };
    const GLint colorOp[3] = {static_cast<GLint>(m_Stage0.colorOp), arg(m_Stage0.colorArg1), arg(m_Stage0.colorArg2)};
    const GLint alphaOp[3] = {static_cast<GLint>(m_Stage0.alphaOp), arg(m_Stage0.alphaArg1), arg(m_Stage0.alphaArg2)};
    CGLTexture* drawn = m_Shared->renderTarget;
    if (!drawn)
    {
        DeferredCommand command = DescribeDraw(mode, colorOp, alphaOp);
        // What the pictures held, so that a later frame can tell the same draw.
        for (uint32_t stage = 0; stage < kStageCount; ++stage)
            command.versions[stage] = m_Shared->VersionOf(command.textures[stage]);
        Defer(command, vertices, count);
        return kOk;
    }
    if (m_Pass == drawn)
    {
        DeferredCommand command = DescribeDraw(mode, colorOp, alphaOp);
        for (uint32_t stage = 0; stage < kStageCount; ++stage)
            command.versions[stage] = m_Shared->VersionOf(command.textures[stage]);
        command.count = static_cast<GLsizei>(count);
        if (KeepInPass(command, static_cast<const Vertex*>(vertices)))
            return kOk;
    }
    else
        drawn->m_LastPass.reset(); // drawn into without a clear first: what it holds is no pass's alone
    if (m_Shared->currentProgram != program->id)
    {
        gl.UseProgram(program->id);
        m_Shared->currentProgram = program->id;
    }
    if (m_Shared->targetDirty)
        ApplyTarget();
    const CGLTexture* target = m_Shared->renderTarget;
    const float t[3] = {target ? static_cast<float>(target->GetWidth()) : static_cast<float>(m_Width),
                        target ? static_cast<float>(target->GetHeight()) : static_cast<float>(m_Height),
                        target ? 1.0f : -1.0f};
    if (!std::equal(t, t + 3, program->lastTarget))
    {
        gl.Uniform3f(program->target, t[0], t[1], t[2]);
        std::copy(t, t + 3, program->lastTarget);
    }
    if (!std::equal(colorOp, colorOp + 3, program->lastColorOp))
    {
        gl.Uniform3i(program->colorOp, colorOp[0], colorOp[1], colorOp[2]);
        std::copy(colorOp, colorOp + 3, program->lastColorOp);
    }
    if (!std::equal(alphaOp, alphaOp + 3, program->lastAlphaOp))
    {
        gl.Uniform3i(program->alphaOp, alphaOp[0], alphaOp[1], alphaOp[2]);
        std::copy(alphaOp, alphaOp + 3, program->lastAlphaOp);
    }
    UploadConstants(*program, m_VertexShader, program->vertexGeneration);
    UploadConstants(*program, m_PixelShader, program->pixelGeneration);
    ApplyBlend();
    // Orphaning the buffer each draw lets the driver keep drawing from the last one.
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(Vertex)), vertices, GL_STREAM_DRAW);
    gl.DrawArrays(mode, 0, static_cast<GLsizei>(count));
    m_Shared->Touch(drawn->m_Id);
    return kOk;
}
} // namespace

std::unique_ptr<IDevice> CreateGLDevice(CWindow& window, const PresentParameters& parameters, HResult* result)
{
    auto device = std::make_unique<CGLDevice>(window);
    const HResult r = device->Init(parameters);
    if (result)
        *result = r;
    if (Failed(r))
        return nullptr;
    return device;
}
} // namespace lk::plat::gpu
