#pragma once
// Factory of clip animation blocks.
#include "res/resource_factory.h"

namespace lk::res
{
class CClipsFactory : public CEmptyResourceFactory, public CFactorySingleton<CClipsFactory>
{
public:
    CClipsFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Clip"}) {}
};
} // namespace lk::res
