#pragma once
// Factory of plain file assets.
#include "res/resource_factory.h"

namespace lk::res
{
class CFilesFactory : public CEmptyResourceFactory, public CFactorySingleton<CFilesFactory>
{
public:
    CFilesFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"File"}) {}
};
} // namespace lk::res
