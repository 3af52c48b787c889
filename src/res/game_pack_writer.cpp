/*
 * Turns a set of named byte blocks into one pack held in memory. WriteGamePack sorts the files,
 * refuses names and totals the format cannot hold, and passes the list to LayOutGamePack, which
 * builds the bytes. The layout sorts again, because it can also be called directly and the
 * reader's search depends on the order.
 */
#include "res/game_pack_writer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/misc/fixed_string.h"
#include "core/misc/little_endian.h"
#include "core/misc/text.h"
#include "res/game_pack_manager.h"

namespace lk::fs
{
namespace
{
constexpr size_t kSizeField = CGamePack::kEntrySize - 8;
constexpr size_t kOffsetField = CGamePack::kEntrySize - 4;
constexpr uint32_t kVersion = 2;

// Unsigned 16-bit units, as the reader's binary search compares them: a name before every longer one it begins.
void SortByName(std::vector<GamePackFile>& files)
{
    std::sort(files.begin(), files.end(), [](const GamePackFile& a, const GamePackFile& b) { return a.name < b.name; });
}

// Only ASCII capitals are refused: the reader lowers just those in a looked-up name, so a stored
// one could not be found.
bool CheckName(const std::u16string& name, std::string& error)
{
    const bool fits = !name.empty() && name.size() <= PackEntryName::kMaxLength;
    const bool lower = std::none_of(name.begin(), name.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
    if (fits && lower && name.find(u'\\') == std::u16string::npos)
        return true;
    error = "the name '" + lk::WideToUtf8(name) +
            "' cannot be stored: a pack names its files in lower case with '/', " + "1 to " +
            std::to_string(PackEntryName::kMaxLength) + " characters";
    return false;
}
} // namespace

bool WriteGamePack(std::vector<GamePackFile> files, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    SortByName(files);
    // Summed in 64 bits, so the limit below sees the true size and not one cut to 32 bits.
    uint64_t total = CGamePack::kHeaderSize + uint64_t{CGamePack::kEntrySize} * files.size();
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (!CheckName(files[i].name, error))
            return false;
        // After the sort equal names are neighbours, so a look at the previous one is enough.
        if (i > 0 && files[i].name == files[i - 1].name)
        {
            error = "the name '" + lk::WideToUtf8(files[i].name) + "' is given twice";
            return false;
        }
        total += files[i].bytes.size();
    }
    if (total > std::numeric_limits<uint32_t>::max())
    {
        error = "the files do not fit the 4 GiB of a pack";
        return false;
    }
    out = LayOutGamePack(std::move(files));
    return true;
}

std::vector<uint8_t> LayOutGamePack(std::vector<GamePackFile> files)
{
    SortByName(files);
    const std::vector<GamePackFile>& sortedFiles = files;
    size_t total = CGamePack::kHeaderSize + size_t{CGamePack::kEntrySize} * sortedFiles.size();
    for (const GamePackFile& file : sortedFiles)
        total += file.bytes.size();
    std::vector<uint8_t> out(CGamePack::kHeaderSize + size_t{CGamePack::kEntrySize} * sortedFiles.size(), 0);
    out.reserve(total);
    lk::misc::PutU32(out.data(), CGamePack::kMagic);
    lk::misc::PutU32(out.data() + 4, static_cast<uint32_t>(sortedFiles.size()));
    lk::misc::PutU32(out.data() + 8, static_cast<uint32_t>(total));
    lk::misc::PutU32(out.data() + 12, kVersion);
    for (size_t i = 0; i < sortedFiles.size(); ++i)
    {
        uint8_t* entry = out.data() + CGamePack::kHeaderSize + CGamePack::kEntrySize * i;
        const PackEntryName name(sortedFiles[i].name);
        // The hash is stored with the name, and CGamePack::Open checks it.
        name.UpdateHash();
        name.WriteTo(entry);
        lk::misc::PutU32(entry + kSizeField, static_cast<uint32_t>(sortedFiles[i].bytes.size()));
        // The file starts where the output ends now, so this must come before the insert. Files of
        // 10 and 5 bytes have a table ending at 16 + 2 * 240 = 496, hence offsets 496 and 506 and
        // a total of 511.
        lk::misc::PutU32(entry + kOffsetField, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), sortedFiles[i].bytes.begin(), sortedFiles[i].bytes.end());
    }
    return out;
}
} // namespace lk::fs
