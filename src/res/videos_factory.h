#pragma once
// Factory of video assets.
#include "res/resource_factory.h"

namespace lk::res
{
class CVideosFactory : public CEmptyResourceFactory, public CFactorySingleton<CVideosFactory>
{
public:
    CVideosFactory() : CEmptyResourceFactory(std::vector<std::string>{"Video"}) {}
};
} // namespace lk::res
