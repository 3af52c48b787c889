#pragma once
// Writes game packs ("*.pack"), the archives CGamePack reads: the 16-byte header, the table of 240-byte entries
// sorted by name, then the files' bytes in table order.
#include <cstdint>
#include <string>
#include <vector>

namespace lk::fs
{
struct GamePackFile
{
    // As the pack stores it and finds it: lower case, '/' between folders.
    std::u16string name;
    std::vector<uint8_t> bytes;
};

// The whole pack of the files; false, with the reason in error, for a name the table cannot hold (empty, too
// long, upper case, a '\' or given twice) or files beyond the format's 4 GiB.
[[nodiscard]] bool WriteGamePack(std::vector<GamePackFile> files, std::vector<uint8_t>& out, std::string& error);

// The pack's bytes of the files in table order, without any check of their names or sizes (sizes and offsets
// are cut to 32 bits): what WriteGamePack writes once they passed, and what tests bend into faults.
std::vector<uint8_t> LayOutGamePack(std::vector<GamePackFile> files);
} // namespace lk::fs
