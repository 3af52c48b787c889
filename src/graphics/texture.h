#pragma once
// The texture handle fonts and text hold: the graphics factory's picture of an image asset, its surface and its
// image description.
#include <cstdint>

#include "core/misc/fixed_string.h"
#include "graphics/graphics_factory.h"

namespace lk::graphics
{
using CTexture = lk::res::CGraphicsFactory::Picture;

// The image asset's id; empty without a description.
inline lk::String<char, 88> GetTextureAssetId(const CTexture& texture)
{
    return texture.m_Desc ? texture.m_Desc->GetId() : lk::String<char, 88>();
}

// Pixel size of the whole texture, from the image description.
inline uint16_t GetTextureWidth(const CTexture& texture)
{
    return texture.m_Desc && texture.m_Desc->m_ImageSize.m_Width > 0
               ? static_cast<uint16_t>(texture.m_Desc->m_ImageSize.m_Width)
               : 0;
}

inline uint16_t GetTextureHeight(const CTexture& texture)
{
    return texture.m_Desc && texture.m_Desc->m_ImageSize.m_Height > 0
               ? static_cast<uint16_t>(texture.m_Desc->m_ImageSize.m_Height)
               : 0;
}
} // namespace lk::graphics
