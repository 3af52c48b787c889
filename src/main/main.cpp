// Program entry: what must exist before the application object (crash handler, working folder, resource
// manager and strings factory with the game's strings), then one application for the life of the process.
#include "core/fs/file_manager.h"
#include "core/system/crash_handler.h"
#include "core/system/game_description.h"
#include "platform/sys/sys_paths.h"
#include "platform/sys/termination.h"
#include "sample/sample_application.h"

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
    PrepareResources();
    int exitCode = 0;
    {
        CSampleApplication app;
        if (app.Init())
            app.Run();
        app.Shutdown();
        // A refused second instance ends normally; a start that could not show anything does not.
        if (app.HasStartFailed())
            exitCode = 1;
    }
    return exitCode;
}
