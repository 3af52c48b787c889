#pragma once
// The recording device: textures and the back buffer live in memory, so writes read back; every call that
// changes what would be drawn is recorded for tests to assert on, and tests can script device loss, failing
// calls, reset refusals and running out of video memory. Drawing rasterises nothing except Clear.
#include <deque>
#include <map>
#include <vector>

#include "platform/gpu/device.h"

namespace lk::plat::gpu
{
enum class CallKind : uint8_t
{
    Reset,
    TestCooperativeLevel,
    Clear,
    BeginScene,
    EndScene,
    Present,
    CreateQuery,
    Draw,
    CreateTexture,
    LockRect,
    UnlockRect,
    GetRenderTargetData,
    SetRenderTarget,
    SetRenderState,
    SetTextureStageState,
    SetSamplerState,
    SetTexture,
    SetFVF,
    CreateShader,
    SetVertexShader,
    SetPixelShader,
    SetShaderConstant,
};

struct RecordedCall
{
    CallKind kind = CallKind::Clear;
    // Clear: colour. Draw: primitive type, primitive count, stride. CreateTexture: width, height, format.
    // Reset: width, height, fullscreen. SetRenderState: state, value. Stage and sampler states: stage, state,
    // value. SetTexture: stage, texture id (0 none). SetRenderTarget: texture id (0 back buffer).
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    // SetShaderConstant: the name; CreateShader: the source.
    std::string text;
    // Draw: the vertices; SetShaderConstant: the values.
    std::vector<Vertex> vertices;
    std::vector<float> values;
};

class CNullDevice : public IDevice
{
public:
    CNullDevice(int32_t width, int32_t height);
    ~CNullDevice() override;

    const char* GetBackendName() const override { return "null"; }
    HResult GetDeviceCaps(Caps& caps) override;
    HResult Reset(const PresentParameters& parameters) override;
    HResult TestCooperativeLevel() override;
    void GetBackBufferSize(int32_t& width, int32_t& height) const override;
    HResult EnumDisplayModes(std::vector<DisplayMode>& modes) override;
    HResult CreateTexture(uint32_t width, uint32_t height, Format format, Pool pool,
                          std::unique_ptr<ITexture>& texture) override;
    HResult LockRect(ITexture& texture, LockedRect& locked, uint32_t flags) override;
    HResult UnlockRect(ITexture& texture) override;
    HResult GetRenderTargetData(ITexture& target, std::vector<uint8_t>& pixels) override;
    HResult GetBackBufferData(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override;
    HResult SetRenderTarget(ITexture* target) override;
    ITexture* GetRenderTarget() const override { return m_RenderTarget; }
    HResult Clear(uint32_t colour) override;
    HResult BeginScene() override;
    HResult EndScene() override;
    HResult Present() override;
    HResult CreateQuery(std::unique_ptr<IQuery>& query) override;
    void SetRenderState(RenderState state, uint32_t value) override;
    void SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    void SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) override;
    void SetTexture(uint32_t stage, ITexture* texture) override;
    void SetFVF(uint32_t format) override;
    HResult CreateShader(ShaderKind kind, const char* source, size_t length, std::unique_ptr<IShader>& shader,
                         std::string& errors) override;
    void SetVertexShader(IShader* shader) override;
    void SetPixelShader(IShader* shader) override;
    HResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override;

    // What was asked.
    const std::vector<RecordedCall>& GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }
    size_t CountCalls(CallKind kind) const;
    // The id the calls record for a texture (1, 2, ... in creation order).
    static uint32_t GetTextureId(const ITexture* texture);
    uint32_t GetLiveTextureCount() const;
    bool IsInScene() const { return m_InScene; }
    uint32_t GetRenderState(RenderState state) const;

    // Shaders record the constants set on them through this.
    void RecordConstant(const char* name, std::vector<float> values);

    // Scripting.
    void SetCaps(const Caps& caps) { m_Caps = caps; }
    void SetDisplayModes(std::vector<DisplayMode> modes) { m_DisplayModes = std::move(modes); }
    // The next calls of this kind fail with the result (as many times as given).
    void FailNext(CallKind kind, HResult result, uint32_t times = 1);
    // TestCooperativeLevel answers these in turn, then kOk. While lost, Reset fails with kDeviceLost.
    void ScriptCooperativeLevel(std::deque<HResult> results) { m_CooperativeLevels = std::move(results); }
    // Textures beyond this many bytes of video memory fail with kOutOfVideoMemory (0: no limit).
    void SetVideoMemoryLimit(uint32_t bytes) { m_VideoMemoryLimit = bytes; }
    // Locked rows are this many bytes longer than the row data.
    void SetPitchPadding(uint32_t bytes) { m_PitchPadding = bytes; }
    // Shader sources containing this text fail to compile with the errors text.
    void SetShaderError(std::string marker, std::string errors);

private:
    RecordedCall& Record(CallKind kind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0);
    // The scripted failure for this call, or kOk.
    HResult TakeFailure(CallKind kind);

    Caps m_Caps;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    std::vector<uint32_t> m_BackBuffer;
    std::vector<RecordedCall> m_Calls;
    std::vector<DisplayMode> m_DisplayModes;
    std::map<CallKind, std::deque<HResult>> m_Failures;
    std::deque<HResult> m_CooperativeLevels;
    HResult m_CooperativeLevel = kOk;
    std::map<RenderState, uint32_t> m_RenderStates;
    ITexture* m_RenderTarget = nullptr;
    std::string m_ShaderErrorMarker;
    std::string m_ShaderErrors;
    uint32_t m_VideoMemoryLimit = 0;
    uint32_t m_PitchPadding = 0;
    bool m_InScene = false;
    // Counts shared with the textures, which may outlive the device.
    std::shared_ptr<struct NullDeviceShared> m_Shared;
};
} // namespace lk::plat::gpu
