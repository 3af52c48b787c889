#pragma once
// Objects that fill themselves from XML: the streaming reader's element and attribute events are routed to a
// stack of handler objects, each element to the object that took it (or skipped with its subtree).
#include <cstdint>
#include <string_view>

#include "core/fs/file_data.h"
#include "core/misc/fixed_string.h"
#include "core/misc/result_codes.h"
#include "core/misc/xml_reader.h"

namespace lk::res
{
class CXmlSelfLoadedData;

// An object handling an element, and the element name its end is matched against.
struct XmlHandlerRecord
{
    CXmlSelfLoadedData* handler = nullptr;
    lk::String<char, 88> name;
};

class CXmlSelfLoadedData
{
public:
    CXmlSelfLoadedData() = default;
    virtual ~CXmlSelfLoadedData() = default;
    CXmlSelfLoadedData(const CXmlSelfLoadedData&) = default;
    CXmlSelfLoadedData& operator=(const CXmlSelfLoadedData&) = default;

    // A child of this object's element starts (its name is levels[depth]). Setting handler makes that object
    // the child's handler, its end matched against handlerName; leaving it null skips the child's subtree.
    // False from any handler operation stops the parse.
    virtual bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                lk::String<char, 88>& handlerName);
    // An attribute of the element this object handles; the spans are valid during the call only.
    virtual bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                             const lk::misc::XmlSpan& value, bool utf8);
    // The element this object handles ends.
    virtual bool OnElementEnd();
    // A child element handled by another object ended.
    virtual bool OnChildEnd(const XmlHandlerRecord& child);

    // Parses the text with this object as handler. With an empty root name the document's root element
    // arrives as a child of this object; otherwise the first element of that name, at any depth, is handled
    // by this object. 0 also when a handler stopped the parse; 0x80000006 for a missing or empty record and
    // for malformed text.
    [[nodiscard]] Result LoadXml(const lk::String<char, 88>& rootName, const lk::fs::FileData* text);
};

// Exact comparison of a reader span (an attribute or element name) with a text.
[[nodiscard]] inline bool SpanEquals(const lk::misc::XmlSpan& span, std::string_view text)
{
    return std::string_view(span.text, span.length) == text;
}

inline lk::misc::XmlSpan ElementName(const lk::misc::XmlLevel* levels, uint32_t depth)
{
    return {levels[depth].name, levels[depth].nameLength};
}

// For a child element named exactly childName: a new T, appended to list (of unique or shared pointers), becomes
// the child's handler under that name. Other children are left without handler.
template <class T, class List>
[[nodiscard]] bool AppendChildHandler(const lk::misc::XmlLevel* levels, uint32_t depth, std::string_view childName,
                                      List& list, CXmlSelfLoadedData*& handler, lk::String<char, 88>& handlerName)
{
    if (!SpanEquals(ElementName(levels, depth), childName))
        return true;
    T* child = new T();
    list.emplace_back(child);
    handler = child;
    handlerName.AssignCount(childName.data(), childName.size());
    return true;
}
} // namespace lk::res
