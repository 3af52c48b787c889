#pragma once
// One language's strings in memory, and the reader that builds them from a string-table XML document: every
// element with an "id" attribute and a text defines the string of that id.
#include <cstddef>
#include <cstdint>
#include <map>

#include "core/fs/file_data.h"

namespace lk::res
{
// The block is a string-table bindump's text part: a u32 byte size of the text area, then every text followed
// by one NUL unit, in ascending id order. The index gives each id's offset in units from the start of the text
// area. The table owns its block (released by kind; a view into a container releases nothing).
struct StringTable
{
    lk::fs::FileData block;
    std::map<int32_t, int32_t> index;

    StringTable() = default;
    StringTable(StringTable&& other) noexcept;
    StringTable& operator=(StringTable&& other) noexcept;
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;
    ~StringTable() { Release(); }

    // Releases the block and empties the index.
    void Release();
    // The NUL-terminated UTF-16 text of the id, or null. Valid until the table is released.
    const char16_t* FindText(int32_t id) const;
};

// Parses a string-table document of size bytes into out, with UTF-16 units or, with wide32, code points.
// False when the XML is malformed; out is then untouched, and also when the document defines no string.
[[nodiscard]] bool ParseStringTable(StringTable& out, const void* buffer, size_t size, bool wide32);
} // namespace lk::res
