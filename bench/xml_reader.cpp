// Throughput of the streaming XML reader against pugixml's DOM parse of the same document.
#include "core/misc/xml_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace
{

// A settings-like document: groups of elements with several attributes, some leaf texts, a few entities.
std::string MakeDocument(size_t targetBytes)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GUI version=\"3\">\n";
    int i = 0;
    while (xml.size() < targetBytes)
    {
        const std::string n = std::to_string(i++);
        xml += "  <named_object name=\"window_" + n + "\">\n";
        xml += "    <widget id=\"button_" + n + "\" type=\"button\" x=\"" + n +
               "\" y=\"240\" width=\"128\" "
               "height=\"48\" anchor=\"left|top\" image=\"ui_button_normal\" pressed=\"ui_button_pressed\"/>\n";
        xml += "    <label id=\"caption_" + n +
               "\" font=\"main_font\" color=\"#255 255 255 255\" text=\"Caption &amp; "
               "title " +
               n + "\" align=\"center\"/>\n";
        xml += "    <string id=\"" + n + "\">A line of text for string " + n + " with &lt;markup&gt;</string>\n";
        xml += "    <!-- a comment between the widgets -->\n";
        xml += "    <sound file=\"sounds/click_" + n + ".ogg\" volume=\"80\" group=\"sound\"/>\n";
        xml += "  </named_object>\n";
    }
    xml += "</GUI>\n";
    return xml;
}

struct Counts
{
    size_t elements = 0;
    size_t attributes = 0;
    size_t bytes = 0;
};

bool OnElement(void* user, lk::misc::XmlLevel*, uint32_t)
{
    ++static_cast<Counts*>(user)->elements;
    return true;
}

bool OnAttribute(void* user, lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan&, const lk::misc::XmlSpan& value,
                 bool)
{
    auto* counts = static_cast<Counts*>(user);
    ++counts->attributes;
    counts->bytes += value.length;
    return true;
}

bool OnText(void* user, lk::misc::XmlLevel* levels, uint32_t depth, bool)
{
    static_cast<Counts*>(user)->bytes += levels[depth].textLength;
    return true;
}

template <class F> double BestSeconds(int runs, F&& f)
{
    double best = 1e30;
    for (int r = 0; r < runs; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main()
{
    const std::string xml = MakeDocument(8u << 20);
    const double mb = static_cast<double>(xml.size()) / (1024.0 * 1024.0);
    const int runs = 15;

    Counts counts;
    bool ok = true;
    const double ours = BestSeconds(runs, [&] {
        counts = Counts{};
        ok =
            lk::misc::ParseXml(xml.data(), xml.size(), &counts, OnElement, OnAttribute, nullptr, nullptr, OnText) && ok;
    });

    size_t pugiElements = 0;
    const double pugi = BestSeconds(runs, [&] {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
        ok = ok && result;
        pugiElements = static_cast<size_t>(
            std::distance(doc.first_child().children().begin(), doc.first_child().children().end()));
    });

    if (!ok)
    {
        std::fprintf(stderr, "xml_reader bench: a parse failed\n");
        return 1;
    }
    std::printf("document: %.2f MB, %zu elements, %zu attributes (pugixml top-level children: %zu)\n", mb,
                counts.elements, counts.attributes, pugiElements);
    std::printf("lk::misc::ParseXml      : %8.1f MB/s\n", mb / ours);
    std::printf("pugixml load_buffer     : %8.1f MB/s\n", mb / pugi);
    std::printf("ratio ParseXml / pugixml: %8.2f\n", pugi / ours);
    return 0;
}
