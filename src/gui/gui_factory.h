#pragma once
// Factory of GUI templates.
#include "res/resource_factory.h"

namespace lk::res
{
class CGuiFactory : public CEmptyResourceFactory, public CFactorySingleton<CGuiFactory>
{
public:
    CGuiFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Gui"}) {}
};
} // namespace lk::res
