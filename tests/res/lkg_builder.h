#pragma once
// Writes packed package fixtures field by field from the format's layout: header, profile tables, alias table,
// description records (base record only) and data blocks. Offsets can be bent afterwards to make malformed
// packages.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "core/misc/little_endian.h"

namespace lk::test
{
class CLkgBuilder
{
public:
    static constexpr uint32_t kNoFile = 0xFFFFFFFF;
    // Words of one table entry: description offset, file 0 block offset, file 1 block offset.
    using Entry = std::array<uint32_t, 3>;

    explicit CLkgBuilder(std::string name) : m_Name(std::move(name)) {}

    // A base description record; returns its offset in the description area.
    uint32_t AddDesc(const std::string& id, const std::string& type, const std::string& file0 = "",
                     const std::string& file1 = "")
    {
        std::vector<uint8_t> record(504, 0);
        const std::string strings[] = {id, type, file0, file1, m_Name};
        for (size_t i = 0; i < 5; ++i)
            PutString(record.data() + 8 + 96 * i, strings[i]);
        return AddRecord(record);
    }

    // A description record as a description writes it (any kind); returns its offset in the description area.
    uint32_t AddRecord(const std::vector<uint8_t>& record)
    {
        const uint32_t offset = static_cast<uint32_t>(m_Descs.size());
        m_Descs.insert(m_Descs.end(), record.begin(), record.end());
        m_Descs.resize((m_Descs.size() + 3) / 4 * 4, 0);
        return offset;
    }

    // A data block; returns its offset in the data area.
    uint32_t AddBlock(const std::string& bytes)
    {
        const uint32_t offset = static_cast<uint32_t>(m_Blocks.size());
        m_Blocks.resize(m_Blocks.size() + 4);
        lk::misc::PutU32(m_Blocks.data() + offset, static_cast<uint32_t>(bytes.size()));
        m_Blocks.insert(m_Blocks.end(), bytes.begin(), bytes.end());
        m_Blocks.resize((m_Blocks.size() + 3) / 4 * 4, 0);
        return offset;
    }

    void AddTable(const std::string& profile, const std::vector<Entry>& entries)
    {
        m_Tables.push_back({profile, entries});
    }
    void AddAlias(const std::string& alias, const std::string& target) { m_Aliases.push_back({alias, target}); }
    // The flags byte; by default 1 when there are aliases.
    void SetFlags(uint8_t flags) { m_Flags = flags; }

    std::vector<uint8_t> Build() const
    {
        const uint16_t count = m_Tables.empty() ? 0 : static_cast<uint16_t>(m_Tables[0].entries.size());
        const uint8_t flags = m_Flags >= 0 ? static_cast<uint8_t>(m_Flags) : (m_Aliases.empty() ? 0 : 1);
        std::vector<uint8_t> out(112, 0);
        lk::misc::PutU32(out.data(), 0x03474B4C);
        PutString(out.data() + 12, m_Name);
        lk::misc::PutU16(out.data() + 108, count);
        out[110] = static_cast<uint8_t>(m_Tables.size());
        out[111] = flags;
        for (const Table& table : m_Tables)
        {
            const size_t at = out.size();
            out.resize(at + 96 + 12 * table.entries.size());
            PutString(out.data() + at, table.profile);
            for (size_t i = 0; i < table.entries.size(); ++i)
            {
                for (size_t w = 0; w < 3; ++w)
                    lk::misc::PutU32(out.data() + at + 96 + 12 * i + 4 * w, table.entries[i][w]);
            }
        }
        if (!m_Aliases.empty())
        {
            size_t at = out.size();
            out.resize(at + 4 + 192 * m_Aliases.size());
            lk::misc::PutU32(out.data() + at, static_cast<uint32_t>(m_Aliases.size()));
            at += 4;
            for (const auto& [alias, target] : m_Aliases)
            {
                PutString(out.data() + at, alias);
                PutString(out.data() + at + 96, target);
                at += 192;
            }
        }
        lk::misc::PutU32(out.data() + 4, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), m_Descs.begin(), m_Descs.end());
        lk::misc::PutU32(out.data() + 8, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), m_Blocks.begin(), m_Blocks.end());
        return out;
    }

    static void PutString(uint8_t* at, const std::string& text)
    {
        const lk::String<char, 88> s(text.c_str());
        s.UpdateHash();
        s.WriteTo(at);
    }

private:
    struct Table
    {
        std::string profile;
        std::vector<Entry> entries;
    };

    std::string m_Name;
    std::vector<uint8_t> m_Descs;
    std::vector<uint8_t> m_Blocks;
    std::vector<Table> m_Tables;
    std::vector<std::pair<std::string, std::string>> m_Aliases;
    int m_Flags = -1;
};
} // namespace lk::test
