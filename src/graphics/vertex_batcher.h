#pragma once
// The only code that sends geometry and state to the device during a frame: one client-memory buffer of
// pre-transformed vertices, a requested and an applied copy of every piece of state the engine varies, and a
// flush whenever something the queued vertices depend on is about to change.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/device.h"

namespace lk::graphics
{
class CRenderLog;

// The device programs of a shader (the shaders create them on demand).
class IShaderPrograms
{
public:
    virtual ~IShaderPrograms() = default;
    virtual lk::plat::gpu::IShader* GetVertexProgram() = 0;
    virtual lk::plat::gpu::IShader* GetPixelProgram() = 0;
};

// Blend modes and alpha-blend modes.
constexpr int32_t BlendNone = 1;
constexpr int32_t BlendNormal = 2;
constexpr int32_t BlendAdditive = 3;
constexpr int32_t AlphaBlendFollowRGB = 1;
constexpr int32_t AlphaBlendNone = 2;
constexpr int32_t AlphaBlendNormal = 3;
constexpr int32_t AlphaBlendAdditive = 4;

// Stage record indices that reach the device: texture-stage states 1 to 6 and 11 under their own numbers,
// and the sampler states at 13 (ADDRESSU), 14 (ADDRESSV), 16 (MAGFILTER), 17 (MINFILTER), 18 (MIPFILTER).
constexpr uint32_t kStageStateCount = 25;

struct StageRecord
{
    lk::plat::gpu::ITexture* texture = nullptr;
    uint32_t states[kStageStateCount] = {};

    bool operator==(const StageRecord&) const = default;
};

// A display mode as the renderer lists them.
struct ScreenMode
{
    int32_t width = 0;
    int32_t height = 0;
    bool trueColor = true;
};

class CVertexBatcher
{
public:
    static constexpr uint32_t kBufferBytes = 192000;
    static constexpr uint32_t kNoPrimitive = 0x7FFFFFFF;

    CVertexBatcher();
    ~CVertexBatcher();
    CVertexBatcher(const CVertexBatcher&) = delete;
    CVertexBatcher& operator=(const CVertexBatcher&) = delete;

    // After every device creation or reset: every state is set and sent again. False without a device.
    [[nodiscard]] bool InitDeviceStates();
    void OnDeviceChanging() {}

    [[nodiscard]] bool BeginScene();
    [[nodiscard]] bool EndSceneAndPresent();
    bool IsSceneOpen() const { return m_SceneOpen; }
    // Render effects with a kept capture close the scene while the content they replace is drawn, so that
    // it is dropped; they open it again afterwards.
    void SetSceneOpen(bool open) { m_SceneOpen = open; }

    void AddVertices(uint32_t primitiveType, const void* vertices, uint32_t count, uint32_t vertexFormat,
                     uint32_t stride);
    void AddEngineVertices(uint32_t primitiveType, const lk::plat::gpu::Vertex* vertices, uint32_t count);
    // Queues count engine vertices of a list type and gives their room in the buffer, which the caller fills
    // completely before its next call on the batcher (no copy for callers that make many vertices). Null with
    // the scene closed, a count of broken primitives or more than the buffer holds.
    [[nodiscard]] lk::plat::gpu::Vertex* ReserveEngineVertices(uint32_t primitiveType, uint32_t count);
    // Takes back the last count reserved vertices, left unfilled; only right after the reservation was filled.
    void GiveBackEngineVertices(uint32_t count) { m_QueuedCount -= std::min(count, m_QueuedCount); }
    void Flush();
    void Clear(uint32_t argb);

    // Requests; each marks the batcher dirty when it changes the request.
    void SetRequestedShader(IShaderPrograms* shader);
    IShaderPrograms* GetRequestedShader() const { return m_RequestedShader; }
    // The shader the queued vertices will be drawn with.
    IShaderPrograms* GetAppliedShader() const { return m_AppliedShader; }
    // The shader's device programs are about to go: what is queued with it is drawn, the device lets go of its
    // programs, and the next draw with the shader binds them again.
    void ForgetShader(IShaderPrograms* shader);
    void SetRequestedRenderTarget(lk::plat::gpu::ITexture* target);
    lk::plat::gpu::ITexture* GetRequestedRenderTarget() const { return m_RequestedTarget; }
    void SetRequestedBlendMode(int32_t mode);
    void SetRequestedAlphaBlendMode(int32_t mode);
    int32_t GetRequestedBlendMode() const { return m_RequestedBlend; }
    int32_t GetRequestedAlphaBlendMode() const { return m_RequestedAlphaBlend; }
    void SetStageTexture(uint32_t stage, lk::plat::gpu::ITexture* texture);
    lk::plat::gpu::ITexture* GetStageTexture(uint32_t stage) const;
    void SetStageState(uint32_t stage, uint32_t state, uint32_t value);

    void ApplyStates(bool force);
    void ApplyBlendModes(bool force);
    [[nodiscard]] bool StatesDiffer() const;

    void EnumDisplayModes(std::vector<ScreenMode>& modes);

    // The next frame is recorded by the render log and written as a snapshot at its end.
    void RequestCapture() { m_Capture = true; }
    bool IsCapturing() const { return m_Capture; }
    // The record of the last captured frame (its statistics: triangles, pixels rasterised), until the next
    // capture; null before the first.
    const CRenderLog* GetLastCapture() const { return m_LastCapture.get(); }
    uint32_t GetQueuedCount() const { return m_QueuedCount; }

private:
    // Draws what is queued when the states, the primitive type or the vertex layout change.
    void PrepareToQueue(uint32_t primitiveType, uint32_t vertexFormat, uint32_t stride);
    void CopyIn(const uint8_t* vertices, uint32_t count);

    bool m_UseEventQuery = true;
    uint32_t m_VerticesPerPrimitive[7] = {0, 1, 2, 1, 3, 1, 1};
    uint32_t m_MinimumVertices[7] = {0, 1, 2, 2, 3, 3, 3};
    bool m_Dirty = false;
    bool m_Capture = false;
    bool m_SceneOpen = false;
    uint32_t m_StageCount = lk::plat::gpu::kStageCount;
    StageRecord m_RequestedStages[lk::plat::gpu::kStageCount];
    StageRecord m_AppliedStages[lk::plat::gpu::kStageCount];
    int32_t m_RequestedBlend = BlendNormal;
    int32_t m_AppliedBlend = 0;
    int32_t m_RequestedAlphaBlend = AlphaBlendAdditive;
    int32_t m_AppliedAlphaBlend = 0;
    IShaderPrograms* m_RequestedShader = nullptr;
    IShaderPrograms* m_AppliedShader = nullptr;
    lk::plat::gpu::ITexture* m_RequestedTarget = nullptr;
    lk::plat::gpu::ITexture* m_AppliedTarget = nullptr;
    uint32_t m_PrimitiveType = kNoPrimitive;
    uint32_t m_PrimitiveIndex = 0;
    uint32_t m_VertexFormat = 0;
    uint32_t m_Stride = 0;
    uint32_t m_QueuedCount = 0;
    std::unique_ptr<uint8_t[]> m_Buffer;
    std::unique_ptr<CRenderLog> m_RenderLog;
    std::unique_ptr<CRenderLog> m_LastCapture;
};
} // namespace lk::graphics
