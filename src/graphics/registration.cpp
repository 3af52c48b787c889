/*
 * Creates the five asset factories and destroys them in exactly the reverse order. The graphics
 * factory is created first and destroyed last, so it is there for as long as the other four are.
 */
#include "graphics/registration.h"

#include "graphics/alphamasks_factory.h"
#include "graphics/fonts_factory.h"
#include "graphics/graphics_factory.h"
#include "graphics/shaders_factory.h"
#include "graphics/videos_factory.h"

namespace lk::graphics
{
void RegisterGraphics()
{
    lk::res::CGraphicsFactory::CreateInstance();
    lk::res::CAlphamasksFactory::CreateInstance();
    lk::res::CVideosFactory::CreateInstance();
    lk::res::CFontsFactory::CreateInstance();
    lk::res::CShadersFactory::CreateInstance();
}

void UnregisterGraphics()
{
    lk::res::CShadersFactory::DestroyInstance();
    lk::res::CFontsFactory::DestroyInstance();
    lk::res::CVideosFactory::DestroyInstance();
    lk::res::CAlphamasksFactory::DestroyInstance();
    lk::res::CGraphicsFactory::DestroyInstance();
}
} // namespace lk::graphics
