#pragma once
// Factory of particle system settings.
#include "res/resource_factory.h"

namespace lk::res
{
class CParticlesFactory : public CEmptyResourceFactory, public CFactorySingleton<CParticlesFactory>
{
public:
    CParticlesFactory() : CEmptyResourceFactory(std::vector<std::string>{"ParticlesSystem"}) {}
};
} // namespace lk::res
