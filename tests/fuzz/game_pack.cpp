// libFuzzer target: a game pack is checked when it is opened, so that lookups, listings and reads of an
// accepted pack stay inside the file whatever its table says. Each input is written to a file of a private
// folder and opened from there, as packs are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/misc/little_endian.h"
#include "fuzz/quiet_fuzz_target.h"
#include "res/game_pack_manager.h"

namespace
{
using lk::test::FuzzCheck;

std::string PackPath()
{
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "lk-fuzz-pack-XXXXXX").string();
        FuzzCheck(mkdtemp(folder.data()) != nullptr);
        static const std::string remove = folder;
        std::atexit([] { std::filesystem::remove_all(remove); });
        return folder + "/fuzz.pack";
    }();
    return path;
}

// Lookups lower the capitals of the key, and listings show '\\' as '/': such names are never found as listed.
bool IsFoundAsListed(const std::u16string& stored)
{
    for (const char16_t c : stored)
    {
        if ((c >= u'A' && c <= u'Z') || c == u'\\')
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string path = PackPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    lk::fs::CGamePack pack;
    if (!pack.Open(lk::fs::CPath::FromNarrow(path), true))
        return 0;
    // Every entry matches "*", listed in table order: entry i is the i-th record of the table.
    const std::vector<lk::fs::FileEntry> entries = pack.FindFiles(u"*");
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const uint8_t* record = bytes + lk::fs::CGamePack::kHeaderSize + lk::fs::CGamePack::kEntrySize * i;
        const uint64_t dataSize = lk::misc::GetU32(record + 232);
        const uint64_t offset = lk::misc::GetU32(record + 236);
        FuzzCheck(offset + dataSize <= size);
        std::u16string stored(lk::misc::GetU16(record), u'\0');
        for (size_t k = 0; k < stored.size(); ++k)
            stored[k] = static_cast<char16_t>(lk::misc::GetU16(record + 8 + 2 * k));
        if (!IsFoundAsListed(stored))
            continue;
        // A name stored in lower case is found, and its view holds exactly the bytes its record names.
        lk::fs::FileData data;
        FuzzCheck(pack.ReadFile(lk::fs::PackEntryName(stored), data));
        FuzzCheck(data.size == dataSize && std::memcmp(data.data, bytes + offset, data.size) == 0);
    }
    (void)pack.Contains(u"packages/main_package.pkg");
    (void)pack.FindFiles(u"*.pkg");
    pack.Prefetch();
    return 0;
}
