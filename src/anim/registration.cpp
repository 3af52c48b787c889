/*
 * Creates the particles factory and then the clips factory, and destroys them in the opposite
 * order.
 */
#include "anim/registration.h"

#include "anim/clips_factory.h"
#include "anim/particles_factory.h"

namespace lk::misc::anim
{
void RegisterAnim()
{
    lk::res::CParticlesFactory::CreateInstance();
    lk::res::CClipsFactory::CreateInstance();
}

void UnregisterAnim()
{
    lk::res::CClipsFactory::DestroyInstance();
    lk::res::CParticlesFactory::DestroyInstance();
}
} // namespace lk::misc::anim
