#pragma once
// One-pass XML reader: reports elements, attributes and leaf texts to callbacks, builds no tree and copies
// nothing of the document. Accepts the engine's XML subset (see xml_reader.cpp).
#include <cstddef>
#include <cstdint>

namespace lk::misc
{

// A piece of text; not zero-terminated unless documented otherwise.
struct XmlSpan
{
    const char* text;
    uint32_t length;
};

// One record per open element depth.
struct XmlLevel
{
    const char* name;
    uint32_t nameLength;
    // Free for the callbacks (per-depth state such as the object built for the element); the reader never
    // writes them. Pointer-sized so that callers can keep pointers here.
    uintptr_t user[3];
    // Start of the element's text, null when its text is not reported (it had a child or a comment).
    const char* text;
    uint32_t textLength;
};

constexpr uint32_t kXmlLevelCount = 64;

using XmlElementCallback = bool (*)(void* user, XmlLevel* levels, uint32_t depth);
using XmlAttributeCallback = bool (*)(void* user, XmlLevel* levels, uint32_t depth, const XmlSpan& name,
                                      const XmlSpan& value, bool utf8);
using XmlTextCallback = bool (*)(void* user, XmlLevel* levels, uint32_t depth, bool utf8);

// Parses a document held in memory. Every callback may be null; a callback returning false stops the parse
// (the result is then true). Returns false on malformed input, after which no callback is made.
// Value spans and decoded texts are valid only during the callback.
[[nodiscard]] bool ParseXml(const char* data, size_t size, void* user, XmlElementCallback onElement, XmlAttributeCallback onAttribute,
              XmlElementCallback onHeadEnd, XmlElementCallback onElementEnd, XmlTextCallback onText);

} // namespace lk::misc
