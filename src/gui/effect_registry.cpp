#include "gui/effect_registry.h"

namespace lk::gui
{
EffectCreators& GetEffectCreators()
{
    static EffectCreators creators;
    return creators;
}

EffectPtr CreateEffect(const std::string& name)
{
    const EffectCreators& creators = GetEffectCreators();
    const auto found = creators.find(name);
    return found != creators.end() && found->second ? found->second() : nullptr;
}
} // namespace lk::gui
