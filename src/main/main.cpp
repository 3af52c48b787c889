// Program entry: what must exist before the application object (crash handler, working folder, resource
// manager and strings factory), then one application for the life of the process.
#include <string>

#include <unistd.h>

#include "core/app/game_description.h"
#include "core/diag/crash_handler.h"
#include "core/diag/log.h"
#include "main/sample_application.h"
#include "platform/sys/sys_paths.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"

namespace
{
// Files are found relative to the executable's folder, wherever the program was started from. When that folder
// is unknown the working folder stays as it is.
void EnterExecutableFolder()
{
    const std::string folder = lk::plat::GetExecutableFolder();
    if (folder.empty() || chdir(folder.c_str()) != 0)
        LK_LOG("core", 2, "The working folder stays '%s': the program's folder can not be entered",
               lk::plat::GetCurrentFolder().c_str());
}
} // namespace

int main()
{
    // The report folder is fixed when the handler is installed: the private temporary folder until the
    // description (read from the executable's folder) names the user data folder, where reports belong.
    lk::diag::InstallCrashHandler(lk::plat::GetPrivateTempFolder());
    EnterExecutableFolder();
    lk::core::GetGameDescription();
    lk::diag::InstallCrashHandler();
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
