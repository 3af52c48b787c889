// Level compile throughput: a generated level of 100 scenes of 100 objects each (areas with points and properties,
// images, clips, videos and groups), compiled from its files, beside the engine's XML reader parsing the same
// files, and the validation pass over the compiled data. One timed run each, after one run that warms the files.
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
#include "qe/level_compiler.h"
#include "qe/level_reader.h"

namespace
{
constexpr int kScenes = 100;
constexpr int kObjects = 100;

std::string SceneText(int s)
{
    const std::string id = "scene_" + std::to_string(s);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene id=\"" + id + "\" guid=\"s" +
                      std::to_string(s) + "\" flags=\"" + (s == 0 ? "1" : "0") +
                      "\" size=\"1366 768\" work_area=\"0 0 1366 768\" packages=\"main_package scene_package\">\n"
                      "  <objects>\n";
    for (int o = 0; o < kObjects; ++o)
    {
        const std::string n = std::to_string(o);
        const std::string common = " id=\"object_" + n + "\" guid=\"o" + n + "\"";
        switch (o % 5)
        {
        case 0:
            xml += "    <area" + common + " label=\"cursor_right\" object_flags=\"2\">\n"
                   "      <properties><property key=\"kind\" value=\"door\"/><property key=\"target\" value=\"scene_" +
                   n + "\"/></properties>\n"
                       "      <point offset=\"100 100\"/><point offset=\"200 100\"/><point offset=\"200 300\"/>"
                       "<point offset=\"100 300\"/>\n    </area>\n";
            break;
        case 1:
            xml += "    <image" + common + " image_id=\"gem_red\" offset=\"" + n +
                   " 400\" size=\"64 64\" color=\"-1\" angle=\"0.25\" flip_h=\"true\"/>\n";
            break;
        case 2:
            xml += "    <clip" + common + " clip_id=\"sample_clip\" offset=\"900 " + n +
                   "\" size=\"128 128\" color=\"#200 255 255 255\" use_alpha=\"true\"/>\n";
            break;
        case 3:
            xml += "    <video" + common + " video_id=\"sample_video\" offset=\"683 250\" size=\"480 272\" "
                                           "color=\"-1\" animation_flags=\"3\"/>\n";
            break;
        default:
            xml += "    <group" + common + " ctype=\"gem_row\">\n"
                   "      <image id=\"a\" image_id=\"gem_red\" offset=\"1 2\" size=\"64 64\" color=\"-1\"/>\n"
                   "      <image id=\"b\" image_id=\"gem_blue\" offset=\"3 4\" size=\"64 64\" color=\"-1\"/>\n"
                   "    </group>\n";
            break;
        }
    }
    return xml + "  </objects>\n</scene>\n";
}

// The files of the level, and their bytes.
std::vector<std::string> WriteLevel(const std::filesystem::path& folder, size_t& bytes)
{
    std::vector<std::string> texts;
    std::string level = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<level id=\"bench\" packages=\"main_package\">"
                        "<scenes>\n";
    for (int s = 0; s < kScenes; ++s)
    {
        level += "  <scene id=\"scene_" + std::to_string(s) + "\"/>\n";
        texts.push_back(SceneText(s));
        std::ofstream(folder / ("scene_" + std::to_string(s) + ".xml"), std::ios::binary) << texts.back();
    }
    level += "</scenes></level>\n";
    std::ofstream(folder / "level.xml", std::ios::binary) << level;
    texts.push_back(level);
    bytes = 0;
    for (const std::string& text : texts)
        bytes += text.size();
    return texts;
}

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

    bool ok = parseOnly() && loadTrees() && compile();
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

    std::printf("level of %d scenes x %d objects: %zu bytes of XML in %zu files, %u bytes of level data\n", kScenes,
                kObjects, xmlBytes, texts.size(), data.size);
    std::printf("XML reader alone (documents in memory)     %9.0f us  %7.1f MB/s of XML\n", readerUs,
                Mbs(xmlBytes, readerUs));
    std::printf("XML reader into settings trees (the files)  %9.0f us  %7.1f MB/s of XML\n", treesUs,
                Mbs(xmlBytes, treesUs));
    std::printf("compile (files to level data)               %9.0f us  %7.1f MB/s of XML\n", compileUs,
                Mbs(xmlBytes, compileUs));
    std::printf("validation pass                             %9.0f us  %7.1f MB/s of level data\n", validateUs,
                Mbs(data.size, validateUs));
    const double parseRatio = compileUs / treesUs;
    const double validateRatio = compileUs / validateUs;
    std::printf("compile / parse into trees: %.2f (goal at most 2): %s\n", parseRatio, parseRatio <= 2.0 ? "met" : "missed");
    std::printf("compile / validation: %.0f (goal at least 20): %s\n", validateRatio,
                validateRatio >= 20.0 ? "met" : "missed");
    lk::fs::ReleaseFileData(&data);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
