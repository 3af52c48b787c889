#pragma once
// The null device: textures and the back buffer live in memory, so writes read back; every call that changes
// what would be drawn is recorded for tests to assert on. Drawing itself rasterises nothing.
#include <vector>

#include "platform/gpu/device.h"

namespace lk::plat::gpu
{
enum class CallKind : uint8_t
{
    Reset,
    Clear,
    BeginScene,
    EndScene,
    Present,
    Draw,
    CreateTexture,
    UpdateTexture,
    UnlockTexture,
};

struct RecordedCall
{
    CallKind kind = CallKind::Clear;
    // Clear: colour; Draw: vertex count; CreateTexture: width, height and format; Reset: width, height.
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    // Draw: the vertices.
    std::vector<ColourVertex> vertices;
};

class CNullDevice : public IDevice
{
public:
    CNullDevice(int32_t width, int32_t height);

    const char* GetBackendName() const override { return "null"; }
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

    const std::vector<RecordedCall>& GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }
    size_t CountCalls(CallKind kind) const;
    // Tests make the device refuse to begin frames (a device that cannot draw now).
    void SetCanBeginScene(bool canBegin) { m_CanBegin = canBegin; }
    void SetCaps(const Caps& caps) { m_Caps = caps; }
    bool IsInScene() const { return m_InScene; }

private:
    void Record(CallKind kind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0);

    Caps m_Caps;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    std::vector<uint32_t> m_BackBuffer;
    std::vector<RecordedCall> m_Calls;
    bool m_InScene = false;
    bool m_CanBegin = true;
};
} // namespace lk::plat::gpu
