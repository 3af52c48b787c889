/*
 * Turns a string-table XML document into one contiguous block of texts plus a map from id to
 * offset. The XML reader drives two callbacks that share one StringTableParse: the attribute
 * callback remembers an id, and the text callback stores the converted text under it. Once the
 * whole document has parsed, the collected texts are measured, laid out and handed to the caller's
 * table, which until then keeps its old content.
 */
#include "core/io/string_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "core/diag/log.h"
#include "core/io/xml_strings.h"
#include "core/misc/fixed_string.h"
#include "core/misc/little_endian.h"
#include "core/misc/text.h"
#include "core/misc/utf8.h"
#include "core/misc/xml_reader.h"

namespace lk::res
{
StringTable::StringTable(StringTable&& other) noexcept
    : block(std::exchange(other.block, lk::fs::FileData{})), index(std::move(other.index))
{
    // A moved-from map is valid but may still hold entries; left there, they would be offsets into
    // a block this table no longer has.
    other.index.clear();
}

StringTable& StringTable::operator=(StringTable&& other) noexcept
{
    if (this != &other)
    {
        // The old block has to go first, since the next line overwrites the handle to it.
        Release();
        block = std::exchange(other.block, lk::fs::FileData{});
        index = std::move(other.index);
        other.index.clear();
    }
    return *this;
}

void StringTable::Release()
{
    lk::fs::ReleaseFileData(&block);
    index.clear();
}

const char16_t* StringTable::FindText(int32_t id) const
{
    const auto it = index.find(id);
    if (it == index.end())
        return nullptr;
    // Skips the u32 size, then counts in two-byte units: offset 3 is byte 4 + 6 = 10. This holds
    // only for tables built with UTF-16 units, as wide32 offsets count four-byte units.
    return reinterpret_cast<const char16_t*>(block.data + 4 + 2 * static_cast<size_t>(it->second));
}

namespace
{
struct StringTableParse
{
    // The id waiting for its text, with -1 for none, so a text under the id -1 is dropped. An id
    // stays pending until a text uses it or a later id replaces it.
    int32_t pendingId = -1;
    bool wide32 = false;
    std::map<int32_t, std::u16string> wide;
    std::map<int32_t, std::u32string> codePoints;
};

bool OnStringTableAttribute(void* user, lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                            const lk::misc::XmlSpan& value, bool)
{
    if (name.length == 2 && name.text[0] == 'i' && name.text[1] == 'd')
    {
        // Ids are short decimal numbers; the fixed string gives the C conversion its terminator.
        const lk::String<char, 88> text = AttributeToString(value);
        // A value without digits gives 0, and one out of range is clamped rather than wrapped:
        // "3000000000" becomes 2147483647.
        long id = std::strtol(text.c_str(), nullptr, 10);
        id = std::clamp<long>(id, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        static_cast<StringTableParse*>(user)->pendingId = static_cast<int32_t>(id);
    }
    return true;
}

bool OnStringTableText(void* user, lk::misc::XmlLevel* levels, uint32_t depth, bool)
{
    auto* parse = static_cast<StringTableParse*>(user);
    if (parse->pendingId == -1)
        return true;
    const lk::misc::XmlLevel& level = levels[depth];
    if (parse->wide32)
    {
        // Decoded within the text's span: the reader's texts are not terminated.
        std::u32string text(static_cast<size_t>(level.textLength) + 1, U'\0');
        // The buffer has a slot for each input byte plus one, which is enough because UTF-8 spends
        // at least one byte on a code point.
        const size_t count = Utf8ToCodePoints(reinterpret_cast<uint32_t*>(text.data()), level.text, level.textLength);
        text.resize(count);
        parse->codePoints[parse->pendingId] = std::move(text);
    }
    else
    {
        // Assigning through the map means that the last text wins when an id occurs twice.
        parse->wide[parse->pendingId] = Utf8ToWide(std::string(level.text, level.textLength));
    }
    // The id is used up, so further text is ignored until another id arrives.
    parse->pendingId = -1;
    return true;
}

// Lays the texts out back to back in ascending id order, each with one NUL unit.
template <class Text> bool BuildStringTableBlock(StringTable& out, const std::map<int32_t, Text>& texts)
{
    using Unit = typename Text::value_type;
    size_t units = 0;
    for (const auto& [id, text] : texts)
        units += text.size() + 1;
    // Keeps 4 + areaSize within 32 bits. As a unit has at least two bytes, it also keeps each
    // offset within the index's int32_t.
    if (units > (std::numeric_limits<uint32_t>::max() - 4) / sizeof(Unit))
    {
        LK_LOG("res", 3, "String table too large: %zu units.", units);
        return false;
    }
    const uint32_t areaSize = static_cast<uint32_t>(units * sizeof(Unit));
    lk::fs::FileData block;
    if (!lk::fs::AllocateFileData(block, 4 + areaSize, lk::fs::kFileDataHeapArray))
    {
        LK_LOG("res", 3, "No memory for a string table of %u bytes.", 4 + areaSize);
        return false;
    }
    auto* bytes = const_cast<uint8_t*>(block.data);
    lk::misc::PutU32(bytes, areaSize);
    std::map<int32_t, int32_t> index;
    size_t offset = 0;
    for (const auto& [id, text] : texts)
    {
        uint8_t* at = bytes + 4 + offset * sizeof(Unit);
        std::memcpy(at, text.data(), text.size() * sizeof(Unit));
        std::memset(at + text.size() * sizeof(Unit), 0, sizeof(Unit));
        // With "ab" under id 1 and "c" under id 2, the offsets are 0 and 3, and the area holds 5
        // units.
        index[id] = static_cast<int32_t>(offset);
        offset += text.size() + 1;
    }
    // Nothing can be refused from here on, so a failed build leaves the previous strings in place.
    out.Release();
    out.block = block;
    out.index = std::move(index);
    return true;
}
} // namespace

bool ParseStringTable(StringTable& out, const void* buffer, size_t size, bool wide32)
{
    StringTableParse parse;
    parse.wide32 = wide32;
    if (!lk::misc::ParseXml(static_cast<const char*>(buffer), size, &parse, nullptr, OnStringTableAttribute, nullptr,
                            nullptr, OnStringTableText))
        return false;
    if (wide32)
        return parse.codePoints.empty() || BuildStringTableBlock(out, parse.codePoints);
    return parse.wide.empty() || BuildStringTableBlock(out, parse.wide);
}
} // namespace lk::res
