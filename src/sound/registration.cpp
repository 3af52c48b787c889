/*
 * Ties the lifetime of the sounds factory's instance to a register and unregister pair.
 */
#include "sound/registration.h"

#include "sound/sounds_factory.h"

namespace lk::sound
{
void RegisterSound()
{
    lk::res::CSoundsFactory::CreateInstance();
}

void UnregisterSound()
{
    lk::res::CSoundsFactory::DestroyInstance();
}
} // namespace lk::sound
