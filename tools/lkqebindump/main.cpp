// lkqebindump: compiles every level of a game's levels folder (each "level.xml" below it with its scene files) and
// writes it beside them as the bindump "_b_level_<id>.xml" that a packed game loads instead of the XML.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/fs/file_manager.h"
#include "qe/level_description.h"

namespace
{
void PrintUsage(std::FILE* to)
{
    std::fputs("usage: lkqebindump <levels folder>\n"
               "Compiles every level.xml below the folder, which must be named \"levels\", and writes each level as\n"
               "the bindump _b_level_<id>.xml into it.\n",
               to);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-')
    {
        const bool help = argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help");
        PrintUsage(help ? stdout : stderr);
        return help ? 0 : 2;
    }
    std::error_code ec;
    const std::filesystem::path levels = std::filesystem::absolute(argv[1], ec).lexically_normal();
    // The bindumps are written where the game looks for them: "levels" of the working folder.
    const std::filesystem::path folder = levels.filename().empty() ? levels.parent_path() : levels;
    if (ec || !std::filesystem::is_directory(folder, ec) || folder.filename() != "levels")
    {
        std::fprintf(stderr, "lkqebindump: '%s' is no folder named \"levels\"\n", argv[1]);
        return 2;
    }
    lk::diag::GetLog()->SetMinLevel(2);
    if (!lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(folder.parent_path().string())))
    {
        std::fprintf(stderr, "lkqebindump: cannot enter '%s'\n", folder.parent_path().c_str());
        return 1;
    }
    const std::vector<lk::fs::FileEntry> files =
        lk::fs::GetFileAccess()->FindFiles(lk::fs::CPath(u"levels"), u"level.xml", true);
    if (files.empty())
    {
        std::fprintf(stderr, "lkqebindump: no level.xml below '%s'\n", folder.c_str());
        return 1;
    }
    int failures = 0;
    for (const lk::fs::FileEntry& entry : files)
    {
        qe::CLevelDescription description;
        if (!description.LoadFromPath(entry.path) || !description.SaveBindump())
        {
            std::fprintf(stderr, "lkqebindump: '%s' failed; the log '%s' says why\n", entry.path.GetNarrow().c_str(),
                         lk::diag::GetLog()->GetPath().c_str());
            ++failures;
            continue;
        }
        std::printf("levels/_b_%s.xml from %s\n", qe::MakeLevelAssetId(*description.GetLevelId()).c_str(),
                    entry.path.GetNarrow().c_str());
    }
    lk::diag::GetLog()->Flush();
    return failures == 0 ? 0 : 1;
}
