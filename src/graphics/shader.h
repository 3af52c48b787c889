#pragma once
// Shaders: a named pair of programs (an optional vertex program and a pixel program) compiled at run time, the
// flags effects use to cache their constant uploads, and the constant setters. The device programs are made
// again after the device is released or replaced; the compiled sources are kept for that.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/misc/fixed_string.h"
#include "core/system/shader_source.h"
#include "graphics/vertex_batcher.h"

namespace lk::graphics
{
// The record of six empty texts every shader reports by default.
const ShaderSource& GetEmptyShaderSource();

class CRenderer;
class CShader;
class CSurface;

// A first pass that a shader's draws need: the texture a draw samples is filtered through it into a texture of
// the same size, which the draw samples instead (the first direction of a separable kernel).
class ISourcePass
{
public:
    virtual ~ISourcePass() = default;
    // The filtered texture, or the source itself when it cannot be made.
    virtual CSurface* FilterSource(CRenderer& renderer, CSurface* source) = 0;
};

// Told before a constant of a shader changes: geometry already queued with that shader must be drawn with the
// old values first. The renderer registers itself.
class IShaderConstantListener
{
public:
    virtual ~IShaderConstantListener() = default;
    virtual void OnShaderConstantChanging(CShader& shader) = 0;
    // The shader's device programs are about to be destroyed: nothing may still use them.
    virtual void OnShaderProgramsReleasing(CShader& shader) = 0;
};

class CShader : public IShaderPrograms
{
public:
    // reload: the sources may be loaded again after the first load.
    explicit CShader(const lk::String<char, 88>& name, bool reload = false);
    ~CShader() override = default;
    CShader(const CShader&) = delete;
    CShader& operator=(const CShader&) = delete;

    virtual void SetDefaults(bool vertex) = 0;
    virtual void Unload() = 0;
    virtual void CreateDeviceObjects() = 0;
    virtual void ReleaseDeviceObjects() { ClearConstantFlags(); }
    virtual const ShaderSource& GetVertexSourceRecord() const { return GetEmptyShaderSource(); }
    virtual const ShaderSource& GetFragmentSourceRecord() const { return GetEmptyShaderSource(); }
    [[nodiscard]] virtual bool SupportsDynamicLoops() const { return true; }
    // Texts with their lengths; a null text is a part not given.
    [[nodiscard]] virtual bool LoadShader(const char* vertexSource, size_t vertexLength, const char* fragmentSource,
                                          size_t fragmentLength, const char* vertexEntry, const char* vertexProfile,
                                          const char* fragmentEntry, const char* fragmentProfile) = 0;
    // Whether the device programs exist now.
    virtual bool HasDeviceObjects() const = 0;

    [[nodiscard]] bool LoadSources(const ShaderSource& source);
    // Raw, length-counted program texts of a shader asset; empty strings are parts not given.
    [[nodiscard]] bool LoadData(const void* vertexData, size_t vertexSize, const void* fragmentData,
                                size_t fragmentSize, const std::string& vertexEntry, const std::string& vertexProfile,
                                const std::string& fragmentEntry, const std::string& fragmentProfile);
    // Program texts read from files (UTF-16 paths; empty: not given).
    [[nodiscard]] bool LoadFiles(const std::u16string& vertexFile, const std::u16string& fragmentFile,
                                 const std::string& vertexEntry, const std::string& vertexProfile,
                                 const std::string& fragmentEntry, const std::string& fragmentProfile);

    // The device's copies of the constants are gone (or about to be): everything is set again.
    void ClearConstantFlags()
    {
        m_ConstantsSet = false;
        m_ConstantsValid = false;
        m_TexScale[0] = 0.0f;
        m_TexScale[1] = 0.0f;
    }

    static void SetConstantListener(IShaderConstantListener* listener);
    static IShaderConstantListener* GetConstantListener();

    lk::String<char, 88> m_Name;
    bool m_Reload = false;
    bool m_Loaded = false;
    bool m_WantsTexelScale = false;
    // Untextured drawing keeps this program while it is current instead of the simple one.
    bool m_ServesUntextured = false;
    bool m_ConstantsSet = false;
    // Set by effects after they uploaded their constants; cleared when the device forgets them.
    bool m_ConstantsValid = false;
    int32_t m_UploadCount = 0;
    // Its pixel program writes stage 0's texel times the vertex colour, or the vertex colour alone (the default
    // shaders): the device may leave out what its opaque draws hide.
    bool m_OpaqueForOpaqueInputs = false;
    // Made from given sources at run time rather than from an asset (the shaders factory's mark).
    bool m_Custom = false;
    // The texel scale last set through ApplyTexture, so that drawing the same texture again sets nothing.
    float m_TexScale[2] = {0.0f, 0.0f};
    // Set by the effect whose state binds the shader, while it is bound (shaders are shared by name).
    std::weak_ptr<ISourcePass> m_SourcePass;

private:
    [[nodiscard]] bool MayLoad();
};

class CD3D9Shader : public CShader
{
public:
    using CShader::CShader;
    ~CD3D9Shader() override;

    void SetDefaults(bool vertex) override;
    void Unload() override;
    void CreateDeviceObjects() override;
    void ReleaseDeviceObjects() override;
    [[nodiscard]] bool LoadShader(const char* vertexSource, size_t vertexLength, const char* fragmentSource,
                                  size_t fragmentLength, const char* vertexEntry, const char* vertexProfile,
                                  const char* fragmentEntry, const char* fragmentProfile) override;
    bool HasDeviceObjects() const override;

    lk::plat::gpu::IShader* GetVertexProgram() override;
    lk::plat::gpu::IShader* GetPixelProgram() override;

    // The pixel program's constant table exists (it was compiled).
    bool HasPixelConstants() const { return !m_PixelCode.empty(); }
    // Sets a pixel-program constant on the device program, made first when it is missing.
    lk::plat::gpu::HResult SetPixelFloats(const char* name, const float* values, uint32_t count);
    lk::plat::gpu::HResult SetPixelInts(const char* name, const int32_t* values, uint32_t count);

private:
    // The device that made the programs: a different (re-created) device needs them made again.
    [[nodiscard]] bool ProgramsBelongToDevice() const;
    [[nodiscard]] bool MakeProgram(lk::plat::gpu::ShaderKind kind, const std::string& code, const std::string& entry,
                                   const std::string& profile, std::unique_ptr<lk::plat::gpu::IShader>& program);

    std::unique_ptr<lk::plat::gpu::IShader> m_VertexShader;
    // The device's language compiles from text: the kept "byte code" is the source that compiled.
    std::string m_VertexCode;
    std::string m_VertexEntry;
    std::string m_VertexProfile;
    std::unique_ptr<lk::plat::gpu::IShader> m_PixelShader;
    std::string m_PixelCode;
    std::string m_PixelEntry;
    std::string m_PixelProfile;
    const lk::plat::gpu::IDevice* m_ProgramDevice = nullptr;

    // Destroys the programs (one or both) after the listener let go of them.
    void DropPrograms(bool vertex, bool pixel);
};

// Constant setters: false without effect for a null shader, one without a pixel constant table, or without a
// device; otherwise the upload counter grows and the result is the device's.
[[nodiscard]] bool SetShaderInt(CShader* shader, const char* name, int32_t value);
[[nodiscard]] bool SetShaderFloat(CShader* shader, const char* name, float value);
[[nodiscard]] bool SetShaderVector(CShader* shader, const char* name, const float values[4]);
// count groups of three floats.
[[nodiscard]] bool SetShaderFloatArray(CShader* shader, const char* name, const float* values, uint32_t count);
// count 3 x 3 matrices.
[[nodiscard]] bool SetShaderMatrixArray(CShader* shader, const char* name, const float* values, uint32_t count);
} // namespace lk::graphics
