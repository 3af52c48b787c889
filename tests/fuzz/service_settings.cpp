// libFuzzer target: any bytes as the "game.xml" that the service registry reads. Nothing breaks, and whatever the
// file holds, every tool class is registered once, owned by the registry, and none of them is started.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/quiet_fuzz_target.h"
#include "services/service_registry.h"

namespace
{
// The registry reads a file by its path: one in memory, rewritten for each input.
int InputFile()
{
    static const int file = memfd_create("game.xml", 0);
    return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int file = InputFile();
    lk::test::FuzzCheck(file >= 0);
    lk::test::FuzzCheck(ftruncate(file, 0) == 0);
    for (size_t written = 0; written < size;)
    {
        const ssize_t step = pwrite(file, data + written, size - written, static_cast<off_t>(written));
        lk::test::FuzzCheck(step > 0);
        written += static_cast<size_t>(step);
    }
    services::CServiceRegistry registry("", "/proc/self/fd/" + std::to_string(file));
    lk::test::FuzzCheck(registry.GetToolCount() == 22);
    for (const auto& [key, tool] : registry.GetToolsByType())
        lk::test::FuzzCheck(tool && !tool->IsInitialized() && tool->GetOwner() == &registry);
    lk::test::FuzzCheck(!registry.GetCloudSaves().IsAvailable());
    return 0;
}
