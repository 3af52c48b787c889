#pragma once
// Factory of pictures: still and animated images and atlases.
#include <map>
#include <memory>

#include "graphics/texture.h"
#include "res/resource_factory.h"

namespace lk::res
{
class CGraphicsFactory : public CEmptyResourceFactory, public CFactorySingleton<CGraphicsFactory>
{
public:
    CGraphicsFactory()
        : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Image", "AnimatedImage", "AnimatedImage.2",
                                                                  "AnimatedImage.3", "Atlas"})
    {
    }

    // The handle of an image asset, or null. Image assets do not load yet: only handles added here are found.
    lk::graphics::CTexture* FindTexture(const lk::String<char, 88>& id) const
    {
        const auto it = m_Textures.find(id);
        return it != m_Textures.end() ? it->second.get() : nullptr;
    }
    // Keeps a handle made without an image asset behind it, under its asset id.
    void AddTexture(std::unique_ptr<lk::graphics::CTexture> texture)
    {
        const lk::String<char, 88> id = texture->GetAssetId();
        m_Textures[id] = std::move(texture);
    }

private:
    std::map<lk::String<char, 88>, std::unique_ptr<lk::graphics::CTexture>> m_Textures;
};
} // namespace lk::res
