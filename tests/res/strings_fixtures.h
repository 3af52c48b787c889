#pragma once
// Strings data made by the tests: string-table documents, their bindumps and containers of several languages.
#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/file_data.h"
#include "core/io/string_table.h"
#include "core/misc/little_endian.h"
#include "res/strings_container.h"

namespace lk::test
{
inline std::string StringsDoc(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>" + body + "</strings>";
}

// The bindump of a document's strings (kind 4, released by the caller).
inline lk::fs::FileData MakeBindump(const std::string& body)
{
    lk::res::StringTable table;
    const std::string doc = StringsDoc(body);
    EXPECT_TRUE(lk::res::ParseStringTable(table, doc.data(), doc.size(), false));
    return lk::res::MakeStringTableBindump(table);
}

// A container of (language, document body) pairs, in that order (kind 1, released by the caller).
inline lk::fs::FileData MakeContainer(const std::vector<std::pair<std::string, std::string>>& languages)
{
    std::list<std::pair<lk::String<char, 88>, lk::fs::FileData>> bindumps;
    uint32_t size = 4;
    for (const auto& [language, body] : languages)
    {
        bindumps.emplace_back(language.c_str(), MakeBindump(body));
        size += lk::res::kStringsContainerEntrySize + bindumps.back().second.size;
    }
    lk::fs::FileData container;
    EXPECT_TRUE(lk::fs::AllocateFileData(container, size, lk::fs::kFileDataHeap));
    lk::res::CStringsContainerHelper::WriteContainer(const_cast<uint8_t*>(container.data), bindumps);
    for (auto& [language, bindump] : bindumps)
        lk::fs::ReleaseFileData(&bindump);
    return container;
}

// A heap copy of bytes as a kind 1 record.
inline lk::fs::FileData CopyRecord(const std::vector<uint8_t>& bytes)
{
    lk::fs::FileData record;
    EXPECT_TRUE(lk::fs::AllocateFileData(record, static_cast<uint32_t>(bytes.size()), lk::fs::kFileDataHeap));
    if (!bytes.empty())
        std::copy(bytes.begin(), bytes.end(), const_cast<uint8_t*>(record.data));
    return record;
}

inline std::vector<uint8_t> Bytes(const lk::fs::FileData& record)
{
    return std::vector<uint8_t>(record.data, record.data + record.size);
}

// The bytes of a record, which is released.
inline std::vector<uint8_t> TakeBytes(lk::fs::FileData record)
{
    std::vector<uint8_t> bytes = Bytes(record);
    lk::fs::ReleaseFileData(&record);
    return bytes;
}

// One way to spoil good data, named for the failure message.
struct Spoil
{
    const char* what;
    void (*apply)(std::vector<uint8_t>&);
};

// Calls check (record, what) with a heap copy of good spoilt by each case in turn.
template <class Check>
void ForEachSpoilt(const std::vector<uint8_t>& good, std::initializer_list<Spoil> cases, Check check)
{
    for (const Spoil& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        c.apply(bytes);
        lk::fs::FileData record = CopyRecord(bytes);
        check(record, c.what);
        lk::fs::ReleaseFileData(&record);
    }
}

inline uint32_t GetU32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return lk::misc::GetU32(bytes.data() + at);
}

inline void PutU32At(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    lk::misc::PutU32(bytes.data() + at, value);
}
} // namespace lk::test
