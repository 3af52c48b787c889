/*
 * Converts one language's string table to and from a flat bindump, and packs several bindumps into
 * one container. Going out, CStringsContainerHelper collects language file names and Build turns
 * each file into a table, then a bindump, then a range of the container that WriteContainer lays
 * out. Coming in, ReadStringsContainer checks the entry table and runs ParseStringTableBindump
 * over each non-empty range, so that users of the entries need not check them again. File records
 * are released by hand, so an exit path has to account for the ones it holds.
 */
#include "res/strings_container.h"

#include <cstring>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/io/xml_strings.h"
#include "core/misc/little_endian.h"
#include "core/misc/text.h"

namespace lk::res
{
using lk::misc::GetU32;
using lk::misc::PutU32;

namespace
{
bool RefuseBindump(const char* why)
{
    LK_LOG("res", 3, "Malformed strings bindump: %s.", why);
    return false;
}

bool RefuseContainer(const char* why)
{
    LK_LOG("res", 3, "Malformed strings container: %s.", why);
    return false;
}
} // namespace

lk::fs::FileData MakeStringTableBindump(const StringTable& table)
{
    // Each id adds a pair of 8 bytes: a block of 24 bytes with 3 ids gives 24 + 8 * 3 = 48. The
    // sum is compared with UINT32_MAX before it is narrowed.
    const size_t size = static_cast<size_t>(table.block.size) + 8 * table.index.size();
    lk::fs::FileData out;
    if (size > UINT32_MAX || !lk::fs::AllocateFileData(out, static_cast<uint32_t>(size), lk::fs::kFileDataHeapArray))
    {
        LK_LOG("res", 3, "No memory for a strings bindump of %zu bytes.", size);
        return lk::fs::FileData{};
    }
    auto* bytes = const_cast<uint8_t*>(out.data);
    if (table.block.size != 0)
        std::memcpy(bytes, table.block.data, table.block.size);
    uint8_t* pair = bytes + table.block.size;
    // The map runs in ascending signed order, so a negative id is written before 0.
    for (const auto& [id, offset] : table.index)
    {
        PutU32(pair, static_cast<uint32_t>(id));
        PutU32(pair + 4, static_cast<uint32_t>(offset));
        pair += 8;
    }
    return out;
}

bool ParseStringTableBindump(const lk::fs::FileData& record, StringTable& out)
{
    // Emptied before the checks, so that a refused record leaves no earlier table behind.
    out.Release();
    if (record.data == nullptr || record.size == 0)
    {
        LK_LOG("res", 2, "Strings container is empty.");
        out.block = record;
        return true;
    }
    // The texts are used in place as UTF-16: the block must start on a unit boundary.
    if (reinterpret_cast<uintptr_t>(record.data) % 2 != 0)
        return RefuseBindump("misaligned block");
    if (record.size < 4)
        return RefuseBindump("shorter than its size field");
    const uint32_t areaSize = GetU32(record.data);
    // Subtracting on the right avoids a 32-bit wrap: an area size of 0xFFFFFFFE plus 4 would come
    // out as 2 and pass.
    if (areaSize > record.size - 4)
        return RefuseBindump("text area beyond the block");
    // What follows the area must be whole pairs: a record of 32 bytes with an area of 12 leaves 32
    // - 4 - 12 = 16, two pairs.
    if (areaSize % 2 != 0 || (record.size - 4 - areaSize) % 8 != 0)
        return RefuseBindump("sizes are not whole units and pairs");
    const uint8_t* area = record.data + 4;
    // Every offset below lies before the last unit, so with a NUL there each text ends inside the area.
    if (areaSize != 0 && (area[areaSize - 2] != 0 || area[areaSize - 1] != 0))
        return RefuseBindump("unterminated text");
    // Offsets count 16-bit units, not bytes. An empty area has 0 units, so a single pair is then
    // enough to refuse the record.
    const uint32_t units = areaSize / 2;
    std::map<int32_t, int32_t> index;
    for (const uint8_t* pair = area + areaSize; pair < record.data + record.size; pair += 8)
    {
        const uint32_t offset = GetU32(pair + 4);
        if (offset >= units)
            return RefuseBindump("text offset outside the text area");
        // A repeated id keeps the offset of its last pair.
        index[static_cast<int32_t>(GetU32(pair))] = static_cast<int32_t>(offset);
    }
    out.block = record;
    out.index = std::move(index);
    return true;
}

bool ReadStringsContainer(const lk::fs::FileData& container, std::vector<StringsContainerEntry>& entries)
{
    entries.clear();
    if (container.data == nullptr || container.size < 4)
        return RefuseContainer("shorter than its count");
    // Held in 64 bits so that 104 * count cannot wrap. Two languages put the table end at 4 + 208
    // = 212.
    const uint64_t count = GetU32(container.data);
    const uint64_t tableEnd = 4 + kStringsContainerEntrySize * count;
    if (count == 0)
        return RefuseContainer("no language");
    if (tableEnd > container.size)
        return RefuseContainer("entry table beyond the container");
    // Sized only once the table is known to fit, so a wild count cannot ask for a huge allocation.
    // A failure halfway leaves the caller's vector empty, as only the local one is filled.
    std::vector<StringsContainerEntry> read(static_cast<size_t>(count));
    for (size_t i = 0; i < read.size(); ++i)
    {
        const uint8_t* at = container.data + 4 + kStringsContainerEntrySize * i;
        StringsContainerEntry& entry = read[i];
        if (!entry.language.ReadFrom(at, lk::String<char, 88>::kByteSize))
            return RefuseContainer("language name too long");
        // Names are compared through their hashes: take ours, not the stored one.
        entry.language.UpdateHash();
        entry.offset = GetU32(at + 96);
        entry.size = GetU32(at + 100);
        // An empty bindump may carry an offset inside the entry table, since nothing is read from
        // it.
        if (uint64_t{entry.offset} + entry.size > container.size || (entry.size != 0 && entry.offset < tableEnd))
            return RefuseContainer("bindump outside the container");
        StringTable check;
        // The bytes remain the container's, hence the view. The table serves only as a check and
        // is thrown away.
        const lk::fs::FileData view{container.data + entry.offset, entry.size, lk::fs::kFileDataPackView};
        if (entry.size != 0 && !ParseStringTableBindump(view, check))
            return RefuseContainer("bad bindump");
    }
    entries = std::move(read);
    return true;
}

bool CStringsContainerHelper::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                          const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "file"))
        AddFile(AttributeToString(value));
    return true;
}

void CStringsContainerHelper::AddFile(const lk::String<char, 88>& fileName)
{
    // For 'ui#en.xml' the hash is at 2 and the next dot at 5, so 5 - 2 - 1 = 2 characters, 'en',
    // are taken. Dots before the '#' do not matter, a missing dot means up to the end of the name,
    // and a name without '#' keeps an empty language.
    Entry entry;
    entry.file = fileName;
    const int32_t hash = fileName.Find("#");
    if (hash >= 0)
    {
        int32_t dot = fileName.Find(".", static_cast<size_t>(hash));
        if (dot < 0)
            dot = static_cast<int32_t>(fileName.Length());
        entry.language.AssignSub(fileName.c_str(), static_cast<size_t>(hash) + 1,
                                 static_cast<size_t>(dot > hash ? dot - hash - 1 : 0));
    }
    m_Entries.push_back(entry);
}

bool CStringsContainerHelper::IsEqual(const CStringsContainerHelper& other) const
{
    // Order counts: the same files named in another order are not equal. Equal sizes also keep b
    // from running past its end.
    if (m_Entries.size() != other.m_Entries.size())
        return false;
    for (auto a = m_Entries.begin(), b = other.m_Entries.begin(); a != m_Entries.end(); ++a, ++b)
    {
        if (!a->language.Equals(b->language) || !a->file.Equals(b->file))
            return false;
    }
    return true;
}

void CStringsContainerHelper::Build(lk::fs::FileData& out, const lk::fs::CPath& folder, bool wide32) const
{
    out = lk::fs::FileData{};
    if (m_Entries.empty())
        return;
    // These records are held until the container is written; each return below this point must
    // call releaseAll first.
    std::list<std::pair<lk::String<char, 88>, lk::fs::FileData>> bindumps;
    const auto releaseAll = [&bindumps]() {
        for (auto& [language, bindump] : bindumps)
            lk::fs::ReleaseFileData(&bindump);
    };
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    uint64_t size = 4;
    for (const Entry& entry : m_Entries)
    {
        const std::u16string name = lk::AnsiToWide(entry.file.ToStdString());
        // One refused name gives up the whole container, not just its language.
        if (!lk::fs::CheckSafeRelativeName(name, "strings"))
        {
            releaseAll();
            return;
        }
        const lk::fs::CPath path = lk::fs::CPath::Combine(folder, name);
        lk::fs::FileData text;
        if (!files->MapFile(path, text))
        {
            LK_LOG("strings", 3, "Can not read language file '%s'.", path.GetNarrow().c_str());
            releaseAll();
            return;
        }
        StringTable table;
        const bool parsed = ParseStringTable(table, text.data, text.size, wide32);
        // Unmapped before the result is tested, so that success and failure both give the mapping
        // back.
        files->UnmapFile(text);
        if (!parsed)
        {
            LK_LOG("strings", 3, "Can not parse language file '%s'.", path.GetNarrow().c_str());
            releaseAll();
            return;
        }
        lk::fs::FileData bindump = MakeStringTableBindump(table);
        // An empty table may give a null record; with a non-empty block it means the allocation
        // failed.
        if (table.block.size != 0 && bindump.data == nullptr)
        {
            releaseAll();
            return;
        }
        size += kStringsContainerEntrySize + bindump.size;
        bindumps.emplace_back(entry.language, bindump);
    }
    if (size > UINT32_MAX || !lk::fs::AllocateFileData(out, static_cast<uint32_t>(size), lk::fs::kFileDataHeap))
    {
        LK_LOG("strings", 3, "No memory for a strings container of %llu bytes.", static_cast<unsigned long long>(size));
        out = lk::fs::FileData{};
    }
    else
    {
        WriteContainer(const_cast<uint8_t*>(out.data), bindumps);
    }
    // The container has its own copy of the bytes, so the bindumps go whether or not it was
    // allocated.
    releaseAll();
}

void CStringsContainerHelper::WriteContainer(
    uint8_t* buffer, const std::list<std::pair<lk::String<char, 88>, lk::fs::FileData>>& bindumps)
{
    const uint32_t count = static_cast<uint32_t>(bindumps.size());
    PutU32(buffer, count);
    // Bindumps start right after the entries: two of 40 and 60 bytes get the offsets 212 and 252,
    // and the container ends at 312, the size Build adds up.
    uint32_t offset = 4 + kStringsContainerEntrySize * count;
    uint8_t* entry = buffer + 4;
    for (const auto& [language, bindump] : bindumps)
    {
        lk::String<char, 88> name;
        name.AssignCount(language.c_str(), language.Length());
        name.UpdateHash();
        name.WriteTo(entry);
        PutU32(entry + 96, offset);
        PutU32(entry + 100, bindump.size);
        if (bindump.size != 0)
            std::memcpy(buffer + offset, bindump.data, bindump.size);
        offset += bindump.size;
        entry += kStringsContainerEntrySize;
    }
}
} // namespace lk::res
