// The settings tree built from XML (CSettings::LoadXmlBuffer) beside pugixml building its DOM from the same
// buffer, in one run: every XML file of the sample game folder, and a generated settings-like document of 30 MB.
// The two loads alternate run by run, so that a burst of load on a shared machine slows both alike; each keeps its
// best run. Only the load is timed: both trees are freed outside the timed part.
//
// Goal: the settings tree at least as fast as pugixml's DOM (ratio >= 1) on both sets.
#include "core/diag/log.h"
#include "core/settings/settings.h"

#include <malloc.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Groups of elements with several attributes, as the game's layouts, property files and string tables have them;
// most values are shared, some are new in every group, a few hold entities.
std::string MakeDocument(size_t targetBytes)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GUI version=\"3\">\n";
    int i = 0;
    while (xml.size() < targetBytes)
    {
        const std::string n = std::to_string(i++);
        xml += "  <named_object name=\"window_" + n + "\">\n";
        xml += "    <widget id=\"button_" + n + "\" type=\"button\" x=\"" + std::to_string(i % 640) +
               "\" y=\"240\" width=\"128\" height=\"48\" anchor=\"left|top\" image=\"ui_button_normal\" "
               "pressed=\"ui_button_pressed\"/>\n";
        xml += "    <label id=\"caption_" + n +
               "\" font=\"main_font\" color=\"#255 255 255 255\" text=\"Caption &amp; title\" align=\"center\"/>\n";
        xml += "    <string id=\"s" + n + "\" text=\"A line of text for string " + n + " with &lt;markup&gt;\"/>\n";
        xml += "    <sound file=\"sounds/click.ogg\" volume=\"" + std::to_string(i % 100) + "\" group=\"sound\"/>\n";
        xml += "  </named_object>\n";
    }
    xml += "</GUI>\n";
    return xml;
}

std::vector<std::string> ReadSampleFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> files;
    for (const auto& path : paths)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Only documents both readers take: the comparison is over the same bytes.
        lk::core::CSettings settings;
        pugi::xml_document doc;
        if (settings.LoadXmlBuffer(text.str().data(), text.str().size()) &&
            doc.load_buffer(text.str().data(), text.str().size()))
            files.push_back(text.str());
    }
    return files;
}

struct Timing
{
    double settings = 1e30;
    double pugi = 1e30;
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Loads every document of the set with each reader, in turns; false when a load fails.
bool Measure(const std::vector<std::string>& documents, int runs, Timing& timing)
{
    for (int r = 0; r < runs; ++r)
    {
        {
            std::vector<std::unique_ptr<lk::core::CSettings>> trees;
            trees.reserve(documents.size());
            for (size_t i = 0; i < documents.size(); ++i)
                trees.push_back(std::make_unique<lk::core::CSettings>());
            bool ok = true;
            const auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < documents.size(); ++i)
                ok = trees[i]->LoadXmlBuffer(documents[i].data(), documents[i].size()) && ok;
            timing.settings = std::min(timing.settings, Seconds(start));
            if (!ok)
                return false;
        }
        {
            std::vector<pugi::xml_document> docs(documents.size());
            bool ok = true;
            const auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < documents.size(); ++i)
                ok = docs[i].load_buffer(documents[i].data(), documents[i].size()) && ok;
            timing.pugi = std::min(timing.pugi, Seconds(start));
            if (!ok)
                return false;
        }
    }
    return true;
}

bool Report(const char* what, const std::vector<std::string>& documents, int runs)
{
    size_t bytes = 0;
    for (const std::string& d : documents)
        bytes += d.size();
    Timing timing;
    if (!Measure(documents, runs, timing))
    {
        std::fprintf(stderr, "settings_xml bench: a load failed (%s)\n", what);
        return false;
    }
    const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
    const double ratio = timing.pugi / timing.settings;
    std::printf("%s: %zu documents, %.2f MB\n", what, documents.size(), mb);
    std::printf("  CSettings::LoadXmlBuffer %8.1f MB/s (%.3f ms)\n", mb / timing.settings, timing.settings * 1e3);
    std::printf("  pugixml load_buffer      %8.1f MB/s (%.3f ms)\n", mb / timing.pugi, timing.pugi * 1e3);
    std::printf("  settings tree speed / pugixml DOM speed: %.2fx (goal >= 1x): %s\n", ratio,
                ratio >= 1.0 ? "met" : "MISSED");
    return true;
}

} // namespace

int main()
{
    // The trees free and take back megabytes on every run; the allocator keeps that memory (as a running game's
    // heap does), so that the figures measure building rather than the kernel handing out fresh pages.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    lk::diag::GetLog()->SetMinLevel(3);

    const std::vector<std::string> sample = ReadSampleFiles(std::filesystem::path(LK_SOURCE_DIR) / "data/sample");
    if (sample.empty())
    {
        std::fprintf(stderr, "settings_xml bench: no sample XML files\n");
        return 1;
    }
    bool ok = Report("the sample game's XML files", sample, 200);
    ok = Report("a generated settings document", {MakeDocument(30u << 20)}, 9) && ok;
    return ok ? 0 : 1;
}
