#pragma once
// GPU drivers keep allocations until the process ends and are unloaded when the last GL window goes; the
// leak checker then cannot name them and their suppressions do not match. Pinning every loaded module keeps
// them loaded, so the suppressions apply.
#include <dlfcn.h>
#include <link.h>

namespace lk::test
{
inline void PinLoadedModules()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            if (info->dlpi_name && info->dlpi_name[0])
            {
                if (void* handle = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
                    dlclose(handle);
            }
            return 0;
        },
        nullptr);
}
} // namespace lk::test
