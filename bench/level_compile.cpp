// Level compile throughput: a generated level of 100 scenes of 100 objects each (areas with points and properties,
// images, clips, videos and groups) and 20 script blocks each (2,000 blocks of every kind, with command trees),
// compiled from its files into level data and into script data, beside the engine's XML reader parsing the same
// files, and the validation passes over the compiled data. One timed run each, after one run that warms the files.
//
// Goals: compiling takes at most twice the parse; validating is at least 20 times faster than compiling.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "core/misc/xml_reader.h"
#include "core/settings/settings.h"
#include "cpu_time.h"
#include "generated_level.h"
#include "qe/level_compiler.h"
#include "qe/level_reader.h"
#include "qe/script_reader.h"

namespace
{
using lk::bench::kObjects;
using lk::bench::kScenes;
using lk::bench::WriteLevel;

double Mbs(size_t bytes, double us)
{
    return us > 0 ? static_cast<double>(bytes) / us : 0.0;
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(3);
    std::string pattern = (std::filesystem::temp_directory_path() / "lk-bench-level-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const std::filesystem::path folder = pattern;
    size_t xmlBytes = 0;
    const std::vector<std::string> texts = WriteLevel(folder, xmlBytes);
    std::vector<std::u16string> paths;
    for (int s = 0; s < kScenes; ++s)
        paths.push_back(lk::fs::CPath::FromNarrow((folder / ("scene_" + std::to_string(s) + ".xml")).string()).m_Text);
    paths.push_back(lk::fs::CPath::FromNarrow((folder / "level.xml").string()).m_Text);

    // The reader alone over the documents in memory, and the reader building the settings trees from the files,
    // as the compiler reads them.
    auto parseOnly = [&] {
        bool ok = true;
        for (const std::string& text : texts)
            ok = lk::misc::ParseXml(text.data(), text.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) &&
                 ok;
        return ok;
    };
    auto loadTrees = [&] {
        bool ok = true;
        for (const std::u16string& path : paths)
        {
            lk::core::CSettings settings;
            ok = settings.LoadXml(path) && ok;
        }
        return ok;
    };
    qe::CLevelCompiler compiler;
    lk::fs::FileData data;
    auto compile = [&] {
        lk::fs::ReleaseFileData(&data);
        return compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder.string()), data) == 0;
    };

    lk::fs::FileData script;
    auto compileScript = [&] {
        lk::fs::ReleaseFileData(&script);
        return compiler.CompileScriptFolder(lk::fs::CPath::FromNarrow(folder.string()), script) == 0;
    };

    bool ok = parseOnly() && loadTrees() && compile() && compileScript();
    double t0 = lk::bench::ThreadCpuUs();
    ok = parseOnly() && ok;
    const double readerUs = lk::bench::ThreadCpuUs() - t0;
    t0 = lk::bench::ThreadCpuUs();
    ok = loadTrees() && ok;
    const double treesUs = lk::bench::ThreadCpuUs() - t0;
    t0 = lk::bench::ThreadCpuUs();
    ok = compile() && ok;
    const double compileUs = lk::bench::ThreadCpuUs() - t0;
    t0 = lk::bench::ThreadCpuUs();
    ok = qe::ValidateLevelData(data.data, data.size, "bench") == 0 && ok;
    const double validateUs = lk::bench::ThreadCpuUs() - t0;
    t0 = lk::bench::ThreadCpuUs();
    ok = compileScript() && ok;
    const double scriptUs = lk::bench::ThreadCpuUs() - t0;
    t0 = lk::bench::ThreadCpuUs();
    ok = qe::ValidateScriptData(script.data, script.size, "bench") == 0 && ok;
    const double scriptValidateUs = lk::bench::ThreadCpuUs() - t0;
    const uint32_t blocks = script.size > 4 ? qe::CScriptLevelView(script.data + 4).GetBlockCount() : 0;

    std::printf("level of %d scenes x %d objects: %zu bytes of XML in %zu files, %u bytes of level data\n", kScenes,
                kObjects, xmlBytes, texts.size(), data.size);
    std::printf("scripts: %u blocks in %u bytes of script data\n", blocks, script.size);
    std::printf("XML reader alone (documents in memory)     %9.0f us  %7.1f MB/s of XML\n", readerUs,
                Mbs(xmlBytes, readerUs));
    std::printf("XML reader into settings trees (the files)  %9.0f us  %7.1f MB/s of XML\n", treesUs,
                Mbs(xmlBytes, treesUs));
    std::printf("compile (files to level data)               %9.0f us  %7.1f MB/s of XML\n", compileUs,
                Mbs(xmlBytes, compileUs));
    std::printf("validation pass                             %9.0f us  %7.1f MB/s of level data\n", validateUs,
                Mbs(data.size, validateUs));
    std::printf("script compile (files to script data)       %9.0f us  %7.1f MB/s of XML\n", scriptUs,
                Mbs(xmlBytes, scriptUs));
    std::printf("script validation pass                      %9.0f us  %7.1f MB/s of script data\n", scriptValidateUs,
                Mbs(script.size, scriptValidateUs));
    const double parseRatio = compileUs / treesUs;
    const double validateRatio = compileUs / validateUs;
    std::printf("compile / parse into trees: %.2f (goal at most 2): %s\n", parseRatio, parseRatio <= 2.0 ? "met" : "missed");
    std::printf("compile / validation: %.0f (goal at least 20): %s\n", validateRatio,
                validateRatio >= 20.0 ? "met" : "missed");
    const double scriptParseRatio = scriptUs / treesUs;
    const double scriptValidateRatio = scriptUs / scriptValidateUs;
    std::printf("script compile / parse into trees: %.2f (goal at most 2): %s\n", scriptParseRatio,
                scriptParseRatio <= 2.0 ? "met" : "missed");
    std::printf("script compile / script validation: %.0f (goal at least 20): %s\n", scriptValidateRatio,
                scriptValidateRatio >= 20.0 ? "met" : "missed");
    std::printf("level and script compile together / parse into trees: %.2f\n", (compileUs + scriptUs) / treesUs);
    lk::fs::ReleaseFileData(&data);
    lk::fs::ReleaseFileData(&script);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
