/*
 * Creates the strings factory and then the files factory, and destroys them in reverse order.
 */
#include "res/registration.h"

#include "res/files_factory.h"
#include "res/strings_factory.h"

namespace lk::res
{
void RegisterResources()
{
    CStringsFactory::CreateInstance();
    CFilesFactory::CreateInstance();
}

void UnregisterResources()
{
    CFilesFactory::DestroyInstance();
    CStringsFactory::DestroyInstance();
}
} // namespace lk::res
