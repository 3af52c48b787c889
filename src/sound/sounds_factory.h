#pragma once
// Factory of sound assets (the sound types the audio manager plays).
#include "res/resource_factory.h"

namespace lk::res
{
class CSoundsFactory : public CEmptyResourceFactory, public CFactorySingleton<CSoundsFactory>
{
public:
    CSoundsFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Sound"}) {}
};
} // namespace lk::res
