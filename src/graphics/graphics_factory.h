#pragma once
// Factory of pictures: still and animated images and atlases.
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
};
} // namespace lk::res
