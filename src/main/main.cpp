// Program entry: what must exist before the application object (crash handler, working folder, resource manager and
// strings factory with the game's strings, the platform's services), then the game's application for the life of
// the process.
#include <memory>

#include "core/fs/file_manager.h"
#include "core/system/crash_handler.h"
#include "core/system/game_description.h"
#include "game/app/game_application.h"
#include "game/base/strings_proxy.h"
#include "platform/sys/sys_paths.h"
#include "platform/sys/termination.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "services/registration.h"

int main()
{
    // Before anything else: a termination signal at any point of the start still ends the run in order.
    lk::plat::InstallTerminationHandlers();
    // The report folder is fixed when the handler is installed: the private temporary folder until the
    // description (read from the executable's folder) names the user data folder, where reports belong.
    // The handler logs what it could not set up; the game runs without crash reports then.
    static_cast<void>(lk::diag::InstallCrashHandler(lk::plat::GetPrivateTempFolder()));
    // Files are found relative to the executable's folder, wherever the program was started from.
    lk::fs::GetFileManager()->EnterExecutableFolder();
    lk::core::GetGameDescription();
    static_cast<void>(lk::diag::InstallCrashHandler());
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    // The game's own strings are asked before the packages' for the rest of the run; without them the factory
    // keeps its own tables.
    if (std::unique_ptr<game::CStringsProxy> proxy = game::CreateStringsProxy())
        lk::res::CStringsFactory::GetInstance()->SetExternalSource(std::move(proxy));
    // The service adapters sit above the game, which reaches them through the maker registered here.
    services::RegisterServices();
    int exitCode = 0;
    {
        game::CGameApplication app;
        if (app.Init())
            app.Run();
        app.Shutdown();
        // A refused second instance ends normally; a start that could not show anything does not.
        if (app.HasStartFailed())
            exitCode = 1;
    }
    services::UnregisterServices();
    return exitCode;
}
