#pragma once
// Handle of one image. Until images load it carries what fonts and text need of it: the image asset's id, the
// texture's pixel size and the device texture behind it (none yet).
#include <cstdint>

#include "core/misc/fixed_string.h"

namespace lk::graphics
{
class CSurface;

class CTexture
{
public:
    CTexture(const lk::String<char, 88>& assetId, uint16_t width, uint16_t height)
        : m_AssetId(assetId), m_Width(width), m_Height(height)
    {
    }

    const lk::String<char, 88>& GetAssetId() const { return m_AssetId; }
    uint16_t GetWidth() const { return m_Width; }
    uint16_t GetHeight() const { return m_Height; }
    CSurface* GetSurface() const { return m_Surface; }
    void SetSurface(CSurface* surface) { m_Surface = surface; }

private:
    lk::String<char, 88> m_AssetId;
    uint16_t m_Width;
    uint16_t m_Height;
    CSurface* m_Surface = nullptr;
};
} // namespace lk::graphics
