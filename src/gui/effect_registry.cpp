#include "gui/effect_registry.h"

#include <set>

#include "core/diag/log.h"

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
    if (found != creators.end() && found->second)
        return found->second();
    // Windows look their names up at every show and hide: one line per name is enough.
    static std::set<std::string> reported;
    if (reported.insert(name).second)
        LK_LOG("gui", 2, "no effect is registered as '%s': widgets naming it show without an effect", name.c_str());
    return nullptr;
}
} // namespace lk::gui
