// libFuzzer target: the strings bindump and container readers refuse what they cannot use and never read
// outside the data, and every text they hand out ends inside it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "res/strings_container.h"

namespace
{
// Walks every text of the table up to its terminator.
void TouchTexts(const lk::res::StringTable& table)
{
    volatile uint32_t sum = 0;
    for (const auto& [id, offset] : table.index)
    {
        for (const char16_t* text = table.FindText(id); *text != 0; ++text)
            sum = sum + *text;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        lk::diag::GetLog()->SetMinLevel(4);
        return true;
    }();
    (void)quiet;
    if (size > UINT32_MAX)
        return 0;
    // A heap copy of the exact size, so that reading past the end is caught.
    lk::fs::FileData record;
    if (!lk::fs::AllocateFileData(record, static_cast<uint32_t>(size), lk::fs::kFileDataHeap))
        return 0;
    if (size != 0)
        std::memcpy(const_cast<uint8_t*>(record.data), data, size);

    {
        lk::res::StringTable table;
        const lk::fs::FileData view{record.data, record.size, lk::fs::kFileDataPackView};
        if (lk::res::ParseStringTableBindump(view, table))
            TouchTexts(table);
    }
    std::vector<lk::res::StringsContainerEntry> entries;
    if (lk::res::ReadStringsContainer(record, entries))
    {
        for (const lk::res::StringsContainerEntry& entry : entries)
        {
            lk::res::StringTable table;
            const lk::fs::FileData view{record.data + entry.offset, entry.size, lk::fs::kFileDataPackView};
            if (lk::res::ParseStringTableBindump(view, table))
                TouchTexts(table);
        }
    }
    lk::fs::ReleaseFileData(&record);
    return 0;
}
