#pragma once
// Factory of clip animation blocks.
#include "res/resource_factory.h"

namespace lk::res
{
class CClipsFactory : public CEmptyResourceFactory, public CFactorySingleton<CClipsFactory>
{
public:
    CClipsFactory() : CEmptyResourceFactory(std::vector<std::string>{"Clip"}) {}
};
} // namespace lk::res
