#pragma once
// Factory of video assets.
#include "res/resource_factory.h"

namespace lk::res
{
class CVideosFactory : public CEmptyResourceFactory, public CFactorySingleton<CVideosFactory>
{
public:
    CVideosFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Video"}) {}
};
} // namespace lk::res
