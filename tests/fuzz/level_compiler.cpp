// libFuzzer target: the level compiler over a scene file of any content either refuses it or gives level data and
// script data that the readers' validation accepts; a level that compiles whole is played as the game plays it
// (level_play.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/fs/file_data.h"
#include "level_play.h"
#include "qe/level_compiler.h"
#include "qe/level_description.h"
#include "qe/level_reader.h"
#include "qe/script_reader.h"
#include "quiet_fuzz_target.h"

namespace
{
// The folder's path for the clean-up at exit, which runs after the static string below is gone.
char g_Folder[4096];

// A level folder of the run: "level.xml" names the one scene "s", whose file each input replaces.
const std::string& Folder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "lk-fuzz-level-XXXXXX").string();
        std::string made = mkdtemp(pattern.data()) ? pattern : std::string();
        if (std::FILE* f = std::fopen((made + "/level.xml").c_str(), "wb"))
        {
            std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<level id=\"l\" packages=\"p\"><scenes><scene id=\"s\"/></scenes></level>\n",
                       f);
            std::fclose(f);
        }
        if (!made.empty() && made.size() < sizeof(g_Folder))
        {
            std::memcpy(g_Folder, made.c_str(), made.size() + 1);
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(g_Folder, ec);
            });
        }
        return made;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = Folder();
    if (folder.empty())
        return 0;
    if (std::FILE* f = std::fopen((folder + "/s.xml").c_str(), "wb"))
    {
        if (size != 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    qe::CLevelCompiler compiler;
    lk::fs::FileData level;
    if (compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder), level) == 0)
    {
        lk::test::FuzzCheck(qe::ValidateLevelData(level.data, level.size, "compiled") == 0);
        lk::fs::ReleaseFileData(&level);
    }
    lk::fs::FileData script;
    if (compiler.CompileScriptFolder(lk::fs::CPath::FromNarrow(folder), script) == 0)
    {
        lk::test::FuzzCheck(qe::ValidateScriptData(script.data, script.size, "compiled") == 0);
        lk::fs::ReleaseFileData(&script);
    }
    qe::CLevelDescription description;
    if (description.LoadFromPath(lk::fs::CPath::FromNarrow(folder + "/level.xml")))
        lk::test::PlayLevel(description);
    return 0;
}
