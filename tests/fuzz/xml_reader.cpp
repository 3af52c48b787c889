// libFuzzer target: the reader must never read outside the document or its level table, whatever the input.
#include "core/misc/xml_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

bool OnElement(void*, lk::misc::XmlLevel* levels, uint32_t depth)
{
    // Touch every open ancestor, as callers do.
    volatile uint32_t sum = 0;
    for (uint32_t i = 0; i <= depth; ++i)
        sum = sum + levels[i].nameLength + (levels[i].nameLength ? static_cast<uint8_t>(levels[i].name[0]) : 0);
    return true;
}

bool OnAttribute(void*, lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name, const lk::misc::XmlSpan& value,
                 bool)
{
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < name.length; ++i)
        sum = sum + static_cast<uint8_t>(name.text[i]);
    for (uint32_t i = 0; i < value.length; ++i)
        sum = sum + static_cast<uint8_t>(value.text[i]);
    return true;
}

bool OnText(void*, lk::misc::XmlLevel* levels, uint32_t depth, bool)
{
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < levels[depth].textLength; ++i)
        sum = sum + static_cast<uint8_t>(levels[depth].text[i]);
    return true;
}

bool OnEnd(void*, lk::misc::XmlLevel*, uint32_t depth)
{
    return depth < 1000;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the end is caught.
    std::vector<char> copy(data, data + size);
    // Refusing a document is a fine outcome here; only memory errors and crashes are findings.
    static_cast<void>(
        lk::misc::ParseXml(copy.data(), copy.size(), nullptr, OnElement, OnAttribute, OnEnd, OnEnd, OnText));
    return 0;
}
