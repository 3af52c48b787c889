#pragma once
// Factory of the opacity masks used for hit tests on images.
#include "res/resource_factory.h"

namespace lk::res
{
class CAlphamasksFactory : public CEmptyResourceFactory, public CFactorySingleton<CAlphamasksFactory>
{
public:
    CAlphamasksFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Alphamasks"}) {}
};
} // namespace lk::res
