#pragma once
// The binary forms of strings data. A string-table bindump is one language: the table block (u32 byte size T of
// the text area, the NUL-terminated texts) followed by (u32 id, u32 unit offset) pairs in ascending id order. A
// strings container is every language of one asset: u32 count L, L entries of 104 bytes (the language as a
// stored String<char,88>, u32 offset and u32 size of its bindump) and the bindumps back to back.
#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "core/io/string_table.h"
#include "core/misc/fixed_string.h"
#include "res/xml_self_loaded_data.h"

namespace lk::res
{
constexpr uint32_t kStringsContainerEntrySize = 104;

// The bindump of a table built from XML (kind 4, the caller releases it).
lk::fs::FileData MakeStringTableBindump(const StringTable& table);

// Makes out a table over the bindump, keeping the record as its block. An empty record gives an empty table
// (logged as a warning). A bindump whose sizes, offsets or terminators do not hold is logged and refused:
// false, out empty and the record left to the caller.
[[nodiscard]] bool ParseStringTableBindump(const lk::fs::FileData& record, StringTable& out);

// One language entry of a container; the bindump is the range (offset, size) of the container.
struct StringsContainerEntry
{
    lk::String<char, 88> language;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// Reads and checks the entry table of a container and every entry's bindump; false (logged) when anything lies
// outside the container or is malformed, or when there is no entry at all.
[[nodiscard]] bool ReadStringsContainer(const lk::fs::FileData& container, std::vector<StringsContainerEntry>& entries);

// The language files of a strings asset, in the order they were named; each file's language is taken from its
// name ('ui#en.xml' is 'en'). It handles the "string" children of the asset XML.
class CStringsContainerHelper : public CXmlSelfLoadedData
{
public:
    struct Entry
    {
        lk::String<char, 88> language;
        lk::String<char, 88> file;
    };

    // "file" adds a language file; other attributes are ignored.
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;
    void AddFile(const lk::String<char, 88>& fileName);
    const std::list<Entry>& GetEntries() const { return m_Entries; }
    bool IsEqual(const CStringsContainerHelper& other) const;
    bool operator==(const CStringsContainerHelper& other) const { return IsEqual(other); }

    // Parses every language file under folder and writes their container into out (kind 1). The empty record
    // when the list is empty or a file cannot be mapped or parsed.
    void Build(lk::fs::FileData& out, const lk::fs::CPath& folder, bool wide32) const;
    // Writes the container of the (language, bindump) pairs into buffer, which holds the container's size.
    static void WriteContainer(uint8_t* buffer,
                               const std::list<std::pair<lk::String<char, 88>, lk::fs::FileData>>& bindumps);

private:
    std::list<Entry> m_Entries;
};
} // namespace lk::res
