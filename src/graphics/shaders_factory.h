#pragma once
// Factory of shader programs.
#include "res/resource_factory.h"

namespace lk::res
{
class CShadersFactory : public CEmptyResourceFactory, public CFactorySingleton<CShadersFactory>
{
public:
    CShadersFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Shader"}) {}
};
} // namespace lk::res
