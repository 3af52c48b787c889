#include "graphics/mask_image_source.h"

#include "graphics/graphics_factory.h"
#include "graphics/texture.h"
#include "res/resource_manager.h"

namespace lk::res
{
namespace
{
// Fills the surface's pixel copy, as a hit test would: a surface without a device texture is restored first (on a
// machine without a device its pixels then land in the copy), and the copy is read back from the device texture.
bool FillPixelCopy(CGraphicsFactory& factory, lk::graphics::CSurface& surface)
{
    if (!surface.HasDeviceTexture() && factory.RestoreSurface(surface) != kOk)
        return false;
    if (surface.HasDeviceTexture())
    {
        surface.AllocPixels();
        surface.ReadPixels(false);
    }
    return surface.GetPixels() != nullptr;
}
} // namespace

Result CTextureImageSource::ReadImagePixels(const lk::String<char, 88>& name, MaskImage& image, bool& loadedHere)
{
    loadedHere = false;
    CGraphicsFactory* factory = CGraphicsFactory::GetInstance();
    if (!factory || name.IsEmpty())
        return kInvalidAsset;
    const bool wasLoaded = factory->IsLoaded(name);
    lk::graphics::CTexture* texture = factory->GetTexture(name);
    loadedHere = texture && !wasLoaded;
    lk::graphics::CSurface* surface = texture ? texture->GetSurface() : nullptr;
    if (!surface)
        return kInvalidAsset;
    const bool hadCopy = surface->GetPixels() != nullptr;
    const uint32_t width = texture->GetWidth();
    const uint32_t height = texture->GetHeight();
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF ||
        (!hadCopy && !FillPixelCopy(*factory, *surface)))
        return kBadData;
    image.name = name;
    image.width = static_cast<uint16_t>(width);
    image.height = static_cast<uint16_t>(height);
    image.pixels.assign(size_t{width} * height, 0);
    // Frame 0; a pixel the texture cannot give counts as transparent.
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            uint32_t argb = 0;
            if (texture->GetPixelColor(x, y, -1, argb))
                image.pixels[size_t{y} * width + x] = argb;
        }
    }
    if (!hadCopy)
        texture->FreePixels();
    return kOk;
}

void CTextureImageSource::ReleaseImage(const lk::String<char, 88>& name)
{
    (void)CResourceManager::ReleaseResource(name, CGraphicsFactory::GetInstance());
}
} // namespace lk::res
