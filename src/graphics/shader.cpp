/*
 * Loads shader texts, compiles them for the current device and sets pixel-program constants.
 * LoadSources, LoadData and LoadFiles reduce their inputs to LoadShader, which compiles at once
 * or, without a device, keeps the texts. The program getters and constant setters compare the
 * remembered device with the current one and rebuild missing programs from those texts. One
 * listener, shared by all shaders, is told before a constant changes or a program is destroyed, so
 * any new path that does either must go through PrepareSet or DropPrograms.
 */
#include "graphics/shader.h"

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/system/engine_constants.h"
#include "graphics/d3d9_device.h"

namespace lk::graphics
{
namespace gpu = lk::plat::gpu;

namespace
{
// Not owned, and null when nobody listens. Shader destructors may call it too, so a listener must
// be unregistered before it goes away.
IShaderConstantListener* g_ConstantListener = nullptr;

// Turns a text that was not given into null, for which LoadShader puts in its default entry or
// profile. The pointer is valid only as long as the text lives unchanged.
const char* OrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}
} // namespace

const ShaderSource& GetEmptyShaderSource()
{
    return lk::core::kEmptyShaderSource;
}

CShader::CShader(const lk::String<char, 88>& name, bool reload) : m_Name(name), m_Reload(reload) {}

void CShader::SetConstantListener(IShaderConstantListener* listener)
{
    g_ConstantListener = listener;
}

IShaderConstantListener* CShader::GetConstantListener()
{
    return g_ConstantListener;
}

// Allows one load, or any number when m_Reload is set. The mark is made before the outcome is
// known, so a load that fails afterwards also uses up the single attempt.
bool CShader::MayLoad()
{
    if (m_Loaded && !m_Reload)
        return false;
    m_Loaded = true;
    return true;
}

bool CShader::LoadSources(const ShaderSource& source)
{
    if (!MayLoad())
        return false;
    if (source.vertexSource.empty() && source.fragmentSource.empty())
        return false;
    // Entries and versions are passed as terminated texts.
    const std::string vertexEntry(source.vertexEntry);
    const std::string vertexVersion(source.vertexVersion);
    const std::string fragmentEntry(source.fragmentEntry);
    const std::string fragmentVersion(source.fragmentVersion);
    // The sources travel with their lengths and need no terminator; an empty one becomes null,
    // meaning that part is not given.
    return LoadShader(source.vertexSource.empty() ? nullptr : source.vertexSource.data(), source.vertexSource.size(),
                      source.fragmentSource.empty() ? nullptr : source.fragmentSource.data(),
                      source.fragmentSource.size(), OrNull(vertexEntry), OrNull(vertexVersion), OrNull(fragmentEntry),
                      OrNull(fragmentVersion));
}

bool CShader::LoadData(const void* vertexData, size_t vertexSize, const void* fragmentData, size_t fragmentSize,
                       const std::string& vertexEntry, const std::string& vertexProfile,
                       const std::string& fragmentEntry, const std::string& fragmentProfile)
{
    if (!MayLoad())
        return false;
    // A part counts as given only with both a pointer and a size above zero; otherwise null and
    // length 0 are passed on.
    const char* vertex = vertexData && vertexSize ? static_cast<const char*>(vertexData) : nullptr;
    const char* fragment = fragmentData && fragmentSize ? static_cast<const char*>(fragmentData) : nullptr;
    if (!vertex && !fragment)
        return false;
    return LoadShader(vertex, vertex ? vertexSize : 0, fragment, fragment ? fragmentSize : 0, OrNull(vertexEntry),
                      OrNull(vertexProfile), OrNull(fragmentEntry), OrNull(fragmentProfile));
}

bool CShader::LoadFiles(const std::u16string& vertexFile, const std::u16string& fragmentFile,
                        const std::string& vertexEntry, const std::string& vertexProfile,
                        const std::string& fragmentEntry, const std::string& fragmentProfile)
{
    // Tests the flag without setting it, because LoadData calls MayLoad itself and would refuse if
    // the mark were already made. A file that cannot be read therefore leaves the shader free to
    // be loaded later.
    if (m_Loaded && !m_Reload)
        return false;
    lk::fs::CFileAccess* files = lk::fs::GetFileAccess();
    if (!files || (vertexFile.empty() && fragmentFile.empty()))
        return false;
    lk::fs::FileData vertex;
    lk::fs::FileData fragment;
    const bool vertexRead = !vertexFile.empty() && files->ReadFile(lk::fs::CPath(vertexFile), vertex);
    const bool fragmentRead = !fragmentFile.empty() && files->ReadFile(lk::fs::CPath(fragmentFile), fragment);
    // Both buffers are released below whatever the result; that is possible because LoadShader
    // copies the texts it keeps.
    bool ok = false;
    // A named file that cannot be read fails the load.
    if ((vertexFile.empty() || vertexRead) && (fragmentFile.empty() || fragmentRead))
        ok = LoadData(vertex.data, vertex.size, fragment.data, fragment.size, vertexEntry, vertexProfile, fragmentEntry,
                      fragmentProfile);
    (void)lk::fs::ReleaseFileData(&vertex);
    (void)lk::fs::ReleaseFileData(&fragment);
    return ok;
}

// Done here because the base destructor can no longer reach this class's programs. The listener
// still receives a complete CD3D9Shader.
CD3D9Shader::~CD3D9Shader()
{
    CD3D9Shader::Unload();
}

void CD3D9Shader::SetDefaults(bool vertex)
{
    ClearConstantFlags();
    if (!CD3D9Device::Instance().Get())
        return;
    // Defaults are the values a program starts with: a fresh program from the kept code.
    if (vertex ? m_VertexShader : m_PixelShader)
    {
        // Drops only the requested program; CreateDeviceObjects then compiles only what is
        // missing, so the other one stays as it is.
        DropPrograms(vertex, !vertex);
        CreateDeviceObjects();
    }
}

// Unlike ReleaseDeviceObjects, this forgets the texts too, so nothing can be rebuilt until the
// next load. m_Loaded stays set, so a shader without m_Reload does not load again through
// LoadSources, LoadData or LoadFiles.
void CD3D9Shader::Unload()
{
    ReleaseDeviceObjects();
    m_VertexCode.clear();
    m_PixelCode.clear();
}

void CD3D9Shader::DropPrograms(bool vertex, bool pixel)
{
    // The listener hears of it once, even when both programs go, and not at all when there is
    // nothing to destroy. It must be called before the resets, while the programs still exist.
    if ((vertex && m_VertexShader) || (pixel && m_PixelShader))
    {
        if (IShaderConstantListener* listener = GetConstantListener())
            listener->OnShaderProgramsReleasing(*this);
    }
    if (vertex)
        m_VertexShader.reset();
    if (pixel)
        m_PixelShader.reset();
}

// Keeps the texts, entries and profiles, from which CreateDeviceObjects can make the programs
// again.
void CD3D9Shader::ReleaseDeviceObjects()
{
    CShader::ReleaseDeviceObjects();
    DropPrograms(true, true);
    m_ProgramDevice = nullptr;
}

// Compares identity only. After a release with no device present both sides are null, so true does
// not mean that a device exists.
bool CD3D9Shader::ProgramsBelongToDevice() const
{
    return m_ProgramDevice == CD3D9Device::Instance().Get();
}

// A part without kept text counts as complete. A shader with only a pixel program is thus not
// rebuilt on every call for want of a vertex program.
bool CD3D9Shader::HasDeviceObjects() const
{
    return ProgramsBelongToDevice() && (m_VertexCode.empty() || m_VertexShader) &&
           (m_PixelCode.empty() || m_PixelShader);
}

// Makes only the programs that have text but no object, so repeated calls are cheap. A failed
// compile leaves the program null, and the next getter or setter tries again.
void CD3D9Shader::CreateDeviceObjects()
{
    CD3D9Device& device = CD3D9Device::Instance();
    if (!device.Get())
        return;
    if (!ProgramsBelongToDevice())
    {
        // Programs of a device that is gone cannot be used on the new one.
        DropPrograms(true, true);
        // New programs have none of the constants uploaded earlier, so effects must set them
        // again.
        ClearConstantFlags();
        m_ProgramDevice = device.Get();
    }
    std::string errors;
    if (!m_VertexCode.empty() && !m_VertexShader &&
        !device.CompileShader(gpu::ShaderKind::Vertex, m_VertexCode.data(), m_VertexCode.size(), m_VertexEntry.c_str(),
                              m_VertexProfile.c_str(), m_VertexShader, errors))
        LK_LOG("graphics", 3, "CreateVertexShader failed");
    if (!m_PixelCode.empty() && !m_PixelShader &&
        !device.CompileShader(gpu::ShaderKind::Pixel, m_PixelCode.data(), m_PixelCode.size(), m_PixelEntry.c_str(),
                              m_PixelProfile.c_str(), m_PixelShader, errors))
        LK_LOG("graphics", 3, "CreatePixelShader failed");
}

// An empty error text means the compiler had nothing to report, and the log then speaks of
// creation rather than loading. The caller stores the code only on success.
bool CD3D9Shader::MakeProgram(gpu::ShaderKind kind, const std::string& code, const std::string& entry,
                              const std::string& profile, std::unique_ptr<gpu::IShader>& program)
{
    std::string errors;
    if (CD3D9Device::Instance().CompileShader(kind, code.data(), code.size(), entry.c_str(), profile.c_str(), program,
                                              errors))
        return true;
    const bool vertex = kind == gpu::ShaderKind::Vertex;
    if (errors.empty())
        LK_LOG("graphics", 3, "%s", vertex ? "CreateVertexShader failed" : "CreatePixelShader failed");
    else if (vertex)
        LK_LOG("graphics", 3, "(vertex) LoadShader failed: %s", errors.c_str());
    else
        LK_LOG("graphics", 3, "(fragment) LoadShader failed: %s", errors.c_str());
    return false;
}

bool CD3D9Shader::LoadShader(const char* vertexSource, size_t vertexLength, const char* fragmentSource,
                             size_t fragmentLength, const char* vertexEntry, const char* vertexProfile,
                             const char* fragmentEntry, const char* fragmentProfile)
{
    // The old programs and texts go first, so a failed load does not bring the previous shader
    // back.
    Unload();
    if (!vertexSource && !fragmentSource)
        return false;
    const gpu::IDevice* device = CD3D9Device::Instance().Get();
    if (!device)
    {
        // Loaded before the device exists (a package read at start-up): the texts are kept and compiled when
        // the programs are first needed.
        if (vertexSource)
        {
            m_VertexEntry = vertexEntry ? vertexEntry : "main";
            m_VertexProfile = vertexProfile ? vertexProfile : "vs_3_0";
            m_VertexCode.assign(vertexSource, vertexLength);
        }
        if (fragmentSource)
        {
            m_PixelEntry = fragmentEntry ? fragmentEntry : "main";
            m_PixelProfile = fragmentProfile ? fragmentProfile : "ps_3_0";
            m_PixelCode.assign(fragmentSource, fragmentLength);
        }
        return true;
    }
    // Recorded before compiling, so that the programs made below count as belonging to this
    // device.
    m_ProgramDevice = device;
    if (vertexSource)
    {
        m_VertexEntry = vertexEntry ? vertexEntry : "main";
        m_VertexProfile = vertexProfile ? vertexProfile : "vs_3_0";
        const std::string code(vertexSource, vertexLength);
        if (!MakeProgram(gpu::ShaderKind::Vertex, code, m_VertexEntry, m_VertexProfile, m_VertexShader))
            return false;
        // Kept only once it has compiled. Storing a broken text would make HasDeviceObjects false
        // and have it compiled again at each use.
        m_VertexCode = code;
    }
    if (fragmentSource)
    {
        m_PixelEntry = fragmentEntry ? fragmentEntry : "main";
        m_PixelProfile = fragmentProfile ? fragmentProfile : "ps_3_0";
        const std::string code(fragmentSource, fragmentLength);
        // On failure a vertex program made above stays in place although the result is false.
        if (!MakeProgram(gpu::ShaderKind::Pixel, code, m_PixelEntry, m_PixelProfile, m_PixelShader))
            return false;
        m_PixelCode = code;
    }
    return true;
}

gpu::IShader* CD3D9Shader::GetVertexProgram()
{
    // Programs released with the device are made again when the batcher binds the shader.
    if (!HasDeviceObjects())
        CreateDeviceObjects();
    // When the device is gone or was replaced without a rebuild, the old program is withheld
    // instead of being bound to the wrong device.
    return ProgramsBelongToDevice() ? m_VertexShader.get() : nullptr;
}

gpu::IShader* CD3D9Shader::GetPixelProgram()
{
    if (!HasDeviceObjects())
        CreateDeviceObjects();
    if (!ProgramsBelongToDevice())
        return nullptr;
    // Applied at each fetch, so both a changed flag and a freshly rebuilt program get the current
    // value.
    if (m_PixelShader)
        m_PixelShader->SetOpaqueForOpaqueInputs(m_OpaqueForOpaqueInputs);
    return m_PixelShader.get();
}

// count is the number of single floats, not of vectors. The setters below come through PrepareSet,
// which has already checked that a device exists, so programs of an earlier device are replaced
// here before use.
gpu::HResult CD3D9Shader::SetPixelFloats(const char* name, const float* values, uint32_t count)
{
    if (!HasDeviceObjects())
        CreateDeviceObjects();
    if (!m_PixelShader)
        return gpu::kInvalidCall;
    return m_PixelShader->SetFloats(name, values, count);
}

gpu::HResult CD3D9Shader::SetPixelInts(const char* name, const int32_t* values, uint32_t count)
{
    if (!HasDeviceObjects())
        CreateDeviceObjects();
    // Reached when the pixel program has no text or did not compile again.
    if (!m_PixelShader)
        return gpu::kInvalidCall;
    return m_PixelShader->SetInts(name, values, count);
}

namespace
{
// The common part of every setter: the checks, the counter and the listener; null when nothing may be set.
CD3D9Shader* PrepareSet(CShader* shader)
{
    // The cast also turns a null shader into null, so one test covers both cases.
    auto* d3d = dynamic_cast<CD3D9Shader*>(shader);
    if (!d3d || !d3d->HasPixelConstants() || !CD3D9Device::Instance().Get())
        return nullptr;
    // Counter and listener come before the device call, so they also take effect when the device
    // then rejects the value.
    ++shader->m_UploadCount;
    if (IShaderConstantListener* listener = CShader::GetConstantListener())
        listener->OnShaderConstantChanging(*shader);
    return d3d;
}

bool SetFloats(CShader* shader, const char* name, const float* values, uint32_t count)
{
    CD3D9Shader* d3d = PrepareSet(shader);
    return d3d && !gpu::Failed(d3d->SetPixelFloats(name, values, count));
}
} // namespace

bool SetShaderInt(CShader* shader, const char* name, int32_t value)
{
    CD3D9Shader* d3d = PrepareSet(shader);
    return d3d && !gpu::Failed(d3d->SetPixelInts(name, &value, 1));
}

bool SetShaderFloat(CShader* shader, const char* name, float value)
{
    return SetFloats(shader, name, &value, 1);
}

// The array size in the signature is not enforced; the caller must supply four readable floats.
bool SetShaderVector(CShader* shader, const char* name, const float values[4])
{
    return SetFloats(shader, name, values, 4);
}

bool SetShaderFloatArray(CShader* shader, const char* name, const float* values, uint32_t count)
{
    // Groups are packed without padding: a count of 2 reads 6 floats.
    return SetFloats(shader, name, values, 3 * count);
}

bool SetShaderMatrixArray(CShader* shader, const char* name, const float* values, uint32_t count)
{
    // Nine floats per matrix, packed: a count of 2 reads 18 floats.
    return SetFloats(shader, name, values, 9 * count);
}
} // namespace lk::graphics
