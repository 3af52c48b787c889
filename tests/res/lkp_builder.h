#pragma once
// Game pack fixtures in the format's layout (the engine's pack writer, without its name checks). Fields can be
// bent afterwards through the offsets to make malformed packs.
#include <cstdint>
#include <string>
#include <vector>

#include "res/game_pack_writer.h"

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

    // Names kept as given, so that a fixture can hold what the writer refuses.
    std::vector<uint8_t> Build() const { return lk::fs::LayOutGamePack(m_Files); }

    static size_t EntryAt(size_t index) { return kHeaderSize + kEntrySize * index; }

private:
    std::vector<lk::fs::GamePackFile> m_Files;
};
} // namespace lk::test
