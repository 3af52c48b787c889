#pragma once
// A developer's record of one frame: texture and blend changes and every draw with its vertices, counters per
// texture, and at the frame's end a "render_snapshot_at_..." text file beside the log file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/device.h"

namespace lk::graphics
{
class CSurface;

class CRenderLog
{
public:
    CRenderLog() = default;

    void OnTextureChange(const CSurface* surface);
    void OnBlendModeChange(int32_t mode);
    void OnAlphaBlendModeChange(int32_t mode);
    void OnDraw(uint32_t primitiveType, const lk::plat::gpu::Vertex* vertices, uint32_t count);
    // Writes the snapshot into the folder given (the log file's folder when empty); false when the file
    // cannot be made. Returns the path written in path.
    [[nodiscard]] bool WriteSnapshot(const std::string& folder = std::string(), std::string* path = nullptr);

    const std::vector<std::string>& GetLines() const { return m_Lines; }
    int32_t GetTextureChangeCount() const { return m_TextureChangeCount; }
    int32_t GetBlendChangeCount() const { return m_BlendChangeCount; }
    uint32_t GetSubOptimalChanges() const { return m_SubOptimalChanges; }
    uint32_t GetTriangles() const { return m_Triangles; }
    float GetPixels() const { return m_Pixels; }
    float GetTexels() const { return m_Texels; }
    size_t GetTextureCount() const { return m_Textures.size(); }
    uint32_t GetTextureChanges(size_t index) const { return m_TextureChanges[index]; }

private:
    std::vector<const CSurface*> m_Textures;
    std::vector<uint32_t> m_TextureSizes;
    std::vector<uint32_t> m_TextureChanges;
    std::vector<float> m_TexturePixels;
    std::vector<float> m_TextureTexels;
    std::vector<uint32_t> m_TextureVertices;
    std::vector<std::string> m_Lines;
    int32_t m_TextureChangeCount = 0;
    int32_t m_BlendChangeCount = 0;
    uint32_t m_VideoMemory = 0;
    uint32_t m_Triangles = 0;
    uint32_t m_SubOptimalChanges = 0;
    float m_Pixels = 0.0f;
    float m_Texels = 0.0f;
    const CSurface* m_CurrentTexture = nullptr;
    int32_t m_CurrentIndex = -1;
};

} // namespace lk::graphics
