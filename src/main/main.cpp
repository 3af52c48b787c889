// Program entry: what must exist before the application object (crash handler, working folder, resource
// manager and strings factory), then one application for the life of the process.
#include <climits>
#include <string>

#include <unistd.h>

#include "core/diag/crash_handler.h"
#include "main/sample_application.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"

namespace
{
// Files are found relative to the executable's folder, wherever the program was started from. A path that
// does not fit leaves the working folder as it is.
void EnterExecutableFolder()
{
    char path[2048] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(path) - 1)
        return;
    std::string folder(path, static_cast<size_t>(length));
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return;
    folder.resize(slash == 0 ? 1 : slash);
    if (chdir(folder.c_str()) != 0)
        return;
}
} // namespace

int main()
{
    lk::diag::InstallCrashHandler();
    EnterExecutableFolder();
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    // The game's own strings source joins here with the game.
    {
        CSampleApplication app;
        if (app.Init())
            app.Run();
        app.Shutdown();
    }
    return 0;
}
