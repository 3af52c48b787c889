// Throughput of the streaming XML reader against other readers of the same document: pugixml's DOM parse,
// RapidXML in situ and non-destructive, and expat's SAX parse.
//
// The DOM readers free and take back megabytes on every run; the allocator keeps that memory (as a running game's
// heap does), so that their figures measure parsing rather than the kernel handing out fresh pages.
//
// RapidXML needs a writable, zero-terminated buffer, and the engine's documents are neither (mapped files, pack
// entries): both RapidXML figures include copying the document into such a buffer.
#include "core/misc/xml_reader.h"

#include <expat.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The same counting for expat's events.
void XMLCALL OnExpatStart(void* user, const XML_Char*, const XML_Char** attributes)
{
    auto* counts = static_cast<Counts*>(user);
    ++counts->elements;
    for (const XML_Char** a = attributes; *a != nullptr; a += 2)
    {
        ++counts->attributes;
        counts->bytes += std::strlen(a[1]);
    }
}

void XMLCALL OnExpatText(void* user, const XML_Char*, int length)
{
    static_cast<Counts*>(user)->bytes += static_cast<size_t>(length);
}

// Walks a RapidXML tree so that the parse is not measured alone while the others also hand out every value.
template <int Flags> size_t CountRapidXml(const rapidxml::xml_node<>* node)
{
    size_t bytes = 0;
    for (const rapidxml::xml_attribute<>* a = node->first_attribute(); a != nullptr; a = a->next_attribute())
        bytes += a->value_size();
    for (const rapidxml::xml_node<>* child = node->first_node(); child != nullptr; child = child->next_sibling())
        bytes += child->type() == rapidxml::node_data ? child->value_size() : CountRapidXml<Flags>(child);
    return bytes;
}

template <int Flags> bool ParseRapidXml(const std::string& xml, std::unique_ptr<char[]>& buffer)
{
    std::memcpy(buffer.get(), xml.data(), xml.size());
    buffer[xml.size()] = 0;
    rapidxml::xml_document<> doc;
    try
    {
        doc.parse<Flags>(buffer.get());
    }
    catch (const rapidxml::parse_error&)
    {
        return false;
    }
    return CountRapidXml<Flags>(&doc) > 0;
}

struct Contender
{
    const char* name;
    std::function<void()> parse;
    double best = 1e30;
};

// The runs of the readers alternate, so that a burst of load on a shared machine slows all of them alike
// instead of one reader's whole series; each keeps its best run.
void RunInTurns(std::vector<Contender>& contenders, int runs)
{
    for (int r = 0; r < runs; ++r)
    {
        for (Contender& c : contenders)
        {
            const auto start = std::chrono::steady_clock::now();
            c.parse();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            c.best = std::min(c.best, took.count());
        }
    }
}

} // namespace

int main()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const std::string xml = MakeDocument(8u << 20);
    const double mb = static_cast<double>(xml.size()) / (1024.0 * 1024.0);
    const int runs = 15;

    bool ok = true;
    Counts counts;
    size_t pugiElements = 0;
    Counts expatCounts;
    std::unique_ptr<char[]> buffer(new char[xml.size() + 1]);
    std::vector<Contender> contenders;
    contenders.push_back({"lk::misc::ParseXml", [&] {
                              counts = Counts{};
                              ok = lk::misc::ParseXml(xml.data(), xml.size(), &counts, OnElement, OnAttribute, nullptr,
                                                      nullptr, OnText) &&
                                   ok;
                          }});
    contenders.push_back({"pugixml load_buffer", [&] {
                              pugi::xml_document doc;
                              const pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
                              ok = ok && result;
                              pugiElements = static_cast<size_t>(std::distance(doc.first_child().children().begin(),
                                                                               doc.first_child().children().end()));
                          }});
    contenders.push_back(
        {"RapidXML in situ + copy", [&] { ok = ParseRapidXml<rapidxml::parse_default>(xml, buffer) && ok; }});
    contenders.push_back({"RapidXML non-destr. + copy",
                          [&] { ok = ParseRapidXml<rapidxml::parse_non_destructive>(xml, buffer) && ok; }});
    contenders.push_back(
        {"expat SAX", [&] {
             expatCounts = Counts{};
             XML_Parser parser = XML_ParserCreate(nullptr);
             XML_SetUserData(parser, &expatCounts);
             XML_SetStartElementHandler(parser, OnExpatStart);
             XML_SetCharacterDataHandler(parser, OnExpatText);
             ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK && ok;
             XML_ParserFree(parser);
         }});
    RunInTurns(contenders, runs);

    if (!ok)
    {
        std::fprintf(stderr, "xml_reader bench: a parse failed\n");
        return 1;
    }
    std::printf("document: %.2f MB, %zu elements, %zu attributes (pugixml top-level children: %zu, expat elements: "
                "%zu)\n",
                mb, counts.elements, counts.attributes, pugiElements, expatCounts.elements);
    const double ours = contenders[0].best;
    std::printf("%-28s: %8.1f MB/s\n", contenders[0].name, mb / ours);
    double fastest = 1e30;
    for (size_t i = 1; i < contenders.size(); ++i)
    {
        const Contender& c = contenders[i];
        std::printf("%-28s: %8.1f MB/s   ParseXml is %5.2fx\n", c.name, mb / c.best, c.best / ours);
        fastest = std::min(fastest, c.best);
    }
    std::printf("%-28s: %8.2f\n", "ratio to the fastest other", fastest / ours);
    return 0;
}
