#pragma once
// Factory of particle system settings.
#include "res/resource_factory.h"

namespace lk::res
{
class CParticlesFactory : public CEmptyResourceFactory, public CFactorySingleton<CParticlesFactory>
{
public:
    CParticlesFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"ParticlesSystem"}) {}
};
} // namespace lk::res
