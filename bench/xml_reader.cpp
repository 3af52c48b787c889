// Throughput of the streaming XML reader against other readers of the same document: pugixml's DOM parse,
// RapidXML in situ and non-destructive, and expat's SAX parse.
//
// RapidXML needs a writable, zero-terminated buffer, and the engine's documents are neither (mapped files, pack
// entries): both RapidXML figures include copying the document into such a buffer.
#include "core/misc/xml_reader.h"

#include <expat.h>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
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

void PrintRatio(const char* name, double ours, double theirs, double mb)
{
    std::printf("%-28s: %8.1f MB/s   ParseXml is %5.2fx\n", name, mb / theirs, theirs / ours);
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

    std::unique_ptr<char[]> buffer(new char[xml.size() + 1]);
    const double rapidInSitu =
        BestSeconds(runs, [&] { ok = ParseRapidXml<rapidxml::parse_default>(xml, buffer) && ok; });
    const double rapidNonDestructive =
        BestSeconds(runs, [&] { ok = ParseRapidXml<rapidxml::parse_non_destructive>(xml, buffer) && ok; });

    Counts expatCounts;
    const double expat = BestSeconds(runs, [&] {
        expatCounts = Counts{};
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &expatCounts);
        XML_SetStartElementHandler(parser, OnExpatStart);
        XML_SetCharacterDataHandler(parser, OnExpatText);
        ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK && ok;
        XML_ParserFree(parser);
    });

    if (!ok)
    {
        std::fprintf(stderr, "xml_reader bench: a parse failed\n");
        return 1;
    }
    std::printf("document: %.2f MB, %zu elements, %zu attributes (pugixml top-level children: %zu, expat elements: "
                "%zu)\n",
                mb, counts.elements, counts.attributes, pugiElements, expatCounts.elements);
    std::printf("%-28s: %8.1f MB/s\n", "lk::misc::ParseXml", mb / ours);
    PrintRatio("pugixml load_buffer", ours, pugi, mb);
    PrintRatio("RapidXML in situ + copy", ours, rapidInSitu, mb);
    PrintRatio("RapidXML non-destr. + copy", ours, rapidNonDestructive, mb);
    PrintRatio("expat SAX", ours, expat, mb);
    const double fastest = std::min({pugi, rapidInSitu, rapidNonDestructive, expat});
    std::printf("%-28s: %8.2f\n", "ratio to the fastest other", fastest / ours);
    return 0;
}
