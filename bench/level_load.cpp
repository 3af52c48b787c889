// Level loading as the registry does it: the sample's level and a generated one of 100 scenes, each loaded from its
// level folder (the XML compiled into level and script data) and from the bindump written from that data (read and
// validated). Building the live level from the data is the same for both and is timed on its own.
//
// Goal: a bindump loads at least 20 times faster than its XML. The bindump's time is mostly the file layer's read
// (open, map, unmap) and validation, both printed; on a level as small as the sample's the read is most of it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/fs/file_manager.h"
#include "cpu_time.h"
#include "generated_level.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/level_reader.h"
#include "qe/script_reader.h"

namespace
{
// The average CPU time of one call over the runs, after one call that warms the files.
template <class F> double TimeUs(int runs, bool& ok, F call)
{
    ok = call() && ok;
    const double t0 = lk::bench::ThreadCpuUs();
    for (int i = 0; i < runs; ++i)
        ok = call() && ok;
    return (lk::bench::ThreadCpuUs() - t0) / runs;
}

bool Measure(const char* name, const std::string& id, int runs)
{
    bool ok = true;
    const lk::fs::CPath xml = lk::fs::CPath::FromNarrow("levels/" + id + "/level.xml");
    const lk::fs::CPath bindump = lk::fs::CPath::FromNarrow("levels/_b_level_" + id + ".xml");
    qe::CLevelDescription compiled;
    ok = compiled.LoadFromPath(xml) && compiled.SaveBindump();
    const double xmlUs = TimeUs(runs, ok, [&] {
        qe::CLevelDescription description;
        return description.LoadFromPath(xml);
    });
    const double bindumpUs = TimeUs(runs, ok, [&] {
        qe::CLevelDescription description;
        return description.LoadFromPath(bindump);
    });
    // What the bindump's load spends in validation, on the bytes in memory.
    lk::fs::FileData bytes;
    ok = lk::fs::GetFileAccess()->ReadFile(bindump, bytes) && ok;
    const uint32_t offset = compiled.GetLevelData().size;
    const double validateUs = TimeUs(runs, ok, [&] {
        return qe::ValidateLevelData(bytes.data, bytes.size, "bench") == 0 &&
               qe::ValidateScriptData(bytes.data + offset, bytes.size - offset, "bench") == 0;
    });
    lk::fs::ReleaseFileData(&bytes);
    const double readUs = TimeUs(runs, ok, [&] {
        lk::fs::FileData read;
        const bool done = lk::fs::GetFileAccess()->ReadFile(bindump, read);
        lk::fs::ReleaseFileData(&read);
        return done;
    });
    const double buildUs = TimeUs(runs, ok, [&] { return compiled.CreateLevel(nullptr, nullptr) != nullptr; });
    const double ratio = bindumpUs > 0 ? xmlUs / bindumpUs : 0.0;
    std::printf("%s: %u bytes of level data, %u bytes of script data\n", name, compiled.GetLevelData().size,
                compiled.GetScriptData().size);
    std::printf("  from XML (compile included)  %10.1f us\n", xmlUs);
    std::printf("  from the bindump             %10.1f us\n", bindumpUs);
    std::printf("    of which the file read       %10.1f us\n", readUs);
    std::printf("    of which validation          %10.1f us\n", validateUs);
    std::printf("  XML / bindump: %.0f (goal at least 20): %s\n", ratio, ratio >= 20.0 ? "met" : "missed");
    std::printf("  building the level from either %8.1f us\n", buildUs);
    return ok;
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(4);
    std::string pattern = (std::filesystem::temp_directory_path() / "lk-bench-level-load-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "levels/bench");
    std::filesystem::copy(std::string(LK_SOURCE_DIR) + "/data/sample/levels/demo", root / "levels/demo");
    size_t bytes = 0;
    static_cast<void>(lk::bench::WriteLevel(root / "levels/bench", bytes));
    // Levels and their bindumps are found in "levels" of the working folder, as the game finds them.
    bool ok = lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(root.string()));
    ok = Measure("sample level \"demo\"", "demo", 200) && ok;
    ok = Measure("generated level of 100 scenes", "bench", 5) && ok;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (!ok)
        std::printf("a load failed: see the log\n");
    return ok ? 0 : 1;
}
