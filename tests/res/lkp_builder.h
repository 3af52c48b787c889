#pragma once
// Writes game pack fixtures field by field from the format's layout: the 16-byte header, the table of 240-byte
// entries sorted by name (each name a UTF-16 String image with its hash), then the files' bytes. Fields can be
// bent afterwards through the offsets to make malformed packs.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "core/misc/little_endian.h"

namespace lk::test
{
class CLkpBuilder
{
public:
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kEntrySize = 240;

    // The name is stored as given: lower case with '/' is what the format expects.
    CLkpBuilder& Add(const std::u16string& name, const std::string& bytes)
    {
        m_Files.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
        return *this;
    }
    CLkpBuilder& Add(const std::u16string& name, const std::vector<uint8_t>& bytes)
    {
        m_Files.push_back({name, bytes});
        return *this;
    }

    std::vector<uint8_t> Build() const
    {
        std::vector<File> files = m_Files;
        // Unsigned 16-bit units, a name before every longer name that begins with it.
        std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.name < b.name; });
        std::vector<uint8_t> out(kHeaderSize + kEntrySize * files.size(), 0);
        lk::misc::PutU32(out.data(), 0x02504B4C);
        lk::misc::PutU32(out.data() + 4, static_cast<uint32_t>(files.size()));
        lk::misc::PutU32(out.data() + 12, 2);
        for (size_t i = 0; i < files.size(); ++i)
        {
            uint8_t* entry = out.data() + EntryAt(i);
            const lk::String<char16_t, 112> name(files[i].name);
            name.UpdateHash();
            name.WriteTo(entry);
            lk::misc::PutU32(entry + 232, static_cast<uint32_t>(files[i].bytes.size()));
            lk::misc::PutU32(entry + 236, static_cast<uint32_t>(out.size()));
            out.insert(out.end(), files[i].bytes.begin(), files[i].bytes.end());
        }
        lk::misc::PutU32(out.data() + 8, static_cast<uint32_t>(out.size()));
        return out;
    }

    static size_t EntryAt(size_t index) { return kHeaderSize + kEntrySize * index; }

private:
    struct File
    {
        std::u16string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<File> m_Files;
};
} // namespace lk::test
