// lkpack: packs a live game's XML packages into packed packages, the way a game ships. Runs the package writer
// over every "packages/*.xml" of the game folder with the engine's factories, as the game would load them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/registration.h"
#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/misc/text.h"
#include "core/settings/settings.h"
#include "core/system/engine_constants.h"
#include "graphics/registration.h"
#include "gui/registration.h"
#include "res/package_saver.h"
#include "res/project_profiles.h"
#include "res/registration.h"
#include "res/resource_manager.h"
#include "sound/registration.h"

namespace
{
using Name = lk::String<char, 88>;

void PrintUsage(std::FILE* to)
{
    std::fputs("usage: lkpack [--keep-profile-name] [--wide32] <game folder> <output folder> [profile...]\n"
               "Writes every XML package of the game folder (packages/*.xml) as <output folder>/<package>.pkg.\n"
               "Without profiles, the resource profiles of the game's game.xml are packed.\n"
               "  --keep-profile-name  a package of one profile keeps that profile's name\n"
               "  --wide32             string tables with 32-bit characters\n"
               "The engine's log goes to <output folder>/lkpack.lklog.\n",
               to);
}

// The ids of the game's resource profiles, in game.xml order.
std::vector<Name> ReadGameProfiles()
{
    std::vector<Name> profiles;
    lk::core::CSettings settings;
    // The name is relative, so the working folder must already be the game folder. If loading
    // fails the list stays empty, which main reports.
    if (!settings.LoadXml(std::string("game.xml")))
        return profiles;
    const lk::core::CSettingsGroup& group = settings.GetGroup(lk::core::SettingsName("resources_profiles"), true);
    for (const auto& child : group.GetChildren())
    {
        const std::string& id = child->GetValue(lk::core::SettingsName("id"));
        if (!id.empty())
            profiles.emplace_back(id);
    }
    return profiles;
}

// Must run before packages are saved, as the saver works with the registered factories.
// DestroyFactories undoes it in the opposite order, so a new module needs its line in both.
void CreateFactories()
{
    lk::res::RegisterResources();
    lk::graphics::RegisterGraphics();
    lk::sound::RegisterSound();
    lk::misc::anim::RegisterAnim();
    lk::gui::RegisterGui();
}

void DestroyFactories()
{
    lk::gui::UnregisterGui();
    lk::misc::anim::UnregisterAnim();
    lk::sound::UnregisterSound();
    lk::graphics::UnregisterGraphics();
    lk::res::UnregisterResources();
}

// Returns the exit code of the tool: 0 only if there was at least one package and each one was
// saved. profiles must not be empty, since its first entry is read unchecked, and the resource
// manager instance must exist.
int Pack(const std::filesystem::path& output, const std::vector<Name>& profiles, bool keepName, bool wide32)
{
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    // Only the first profile starts the manager, while each Save below gets the whole list. On
    // failure the function leaves before any factory is registered, so there is nothing to undo.
    if (manager->InitForProfile(profiles[0], true) != lk::res::kOk)
    {
        std::fprintf(stderr, "lkpack: the resource system does not start for profile '%s'\n", profiles[0].c_str());
        return 1;
    }
    CreateFactories();
    const std::vector<lk::fs::FileEntry> packages =
        lk::fs::GetFileManager()->FindFiles(lk::fs::CPath(lk::core::kPackagesFolder), u"*.xml", false, true);
    int failures = 0;
    // A folder without packages counts as a failure but does not return early: the loop then has
    // nothing to do and the factories are still unregistered.
    if (packages.empty())
    {
        std::fprintf(stderr, "lkpack: the game folder has no XML packages (packages/*.xml)\n");
        failures = 1;
    }
    const lk::fs::CPath outputFolder = lk::fs::CPath::FromNarrow(output.string());
    for (const lk::fs::FileEntry& entry : packages)
    {
        const std::string source = entry.path.GetNarrow();
        // A new saver for each package, so the output path printed below belongs to this one.
        lk::res::CPackageSaver saver;
        const lk::res::Result result = saver.Save(entry.path, outputFolder, profiles, wide32, keepName);
        if (result == lk::res::kOk)
        {
            std::printf("lkpack: %s -> %s\n", source.c_str(), saver.GetOutputPath().GetNarrow().c_str());
        }
        else
        {
            std::fprintf(stderr, "lkpack: packing '%s' failed (0x%08X); see %s\n", source.c_str(), result,
                         (output / "lkpack.lklog").c_str());
            // A failed package does not stop the others; it only turns the exit code to 1.
            ++failures;
        }
        // Standard output may be buffered when redirected; flushing after each package keeps its
        // lines in step with those on standard error.
        std::fflush(stdout);
    }
    DestroyFactories();
    return failures == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    bool keepName = false;
    bool wide32 = false;
    std::vector<std::string> positional;
    // Options may stand before, between or after the folders. A lone "-" is not longer than one
    // character and so counts as a positional argument.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--keep-profile-name")
            keepName = true;
        else if (arg == "--wide32")
            wide32 = true;
        else if (arg == "-h" || arg == "--help")
        {
            PrintUsage(stdout);
            return 0;
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            std::fprintf(stderr, "lkpack: unknown option '%s'\n", arg.c_str());
            PrintUsage(stderr);
            return 2;
        }
        else
            positional.push_back(arg);
    }
    if (positional.size() < 2)
    {
        PrintUsage(stderr);
        return 2;
    }
    std::error_code error;
    // Both paths are made absolute while the starting folder is still current. After the change to
    // the game folder a relative output path would point into the game.
    const std::filesystem::path game = std::filesystem::absolute(positional[0], error);
    const std::filesystem::path output = std::filesystem::absolute(positional[1], error);
    if (!std::filesystem::is_directory(game, error))
    {
        std::fprintf(stderr, "lkpack: '%s' is not a folder\n", positional[0].c_str());
        return 1;
    }
    // The error code is not looked at: a folder that already exists is fine, and the check that
    // follows also catches a plain file of that name.
    std::filesystem::create_directories(output, error);
    if (!std::filesystem::is_directory(output, error))
    {
        std::fprintf(stderr, "lkpack: can not create the output folder '%s'\n", positional[1].c_str());
        return 1;
    }
    // The log file is opened before the working folder changes: its path is the output folder's.
    if (!lk::diag::GetLog()->Open((output / "lkpack.lklog").string()))
        std::fprintf(stderr, "lkpack: the log stays in the start-up file\n");
    // From here on relative names such as game.xml and the packages folder are looked up in the
    // game.
    if (!lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(game.string())))
    {
        std::fprintf(stderr, "lkpack: can not enter the game folder '%s'\n", game.c_str());
        return 1;
    }

    // The first two positional arguments are the folders: "game out hd sd" gives the profiles hd
    // and sd.
    std::vector<Name> profiles;
    for (size_t i = 2; i < positional.size(); ++i)
        profiles.emplace_back(positional[i]);
    // Profiles on the command line replace those of game.xml, they are not added to them.
    if (profiles.empty())
        profiles = ReadGameProfiles();
    if (profiles.empty())
    {
        std::fprintf(stderr, "lkpack: no profile given and game.xml names none\n");
        return 1;
    }

    // The manager has to exist before Pack asks for it, and it goes only after Pack has
    // unregistered the factories.
    lk::res::CResourceManager::CreateInstance();
    const int code = Pack(output, profiles, keepName, wide32);
    lk::res::CResourceManager::DestroyInstance();
    lk::res::CProjectProfiles::DestroyInstance();
    return code;
}
