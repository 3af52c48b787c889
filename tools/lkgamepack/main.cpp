// lkgamepack: puts files of a folder into one game pack, the way a game ships its packages ("game.pack" holding
// "packages/<name>.pkg"). The names are stored as given, relative to the folder, in lower case.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/io/safe_file.h"
#include "core/misc/text.h"
#include "res/game_pack_writer.h"

namespace
{
void PrintUsage(std::FILE* to)
{
    std::fputs("usage: lkgamepack <pack file> <folder> <file>...\n"
               "Writes the files, named relative to the folder (such as packages/main_package.pkg), into one\n"
               "game pack. The names are stored in lower case, as the game looks them up.\n",
               to);
}

// Replaces the contents of bytes. An empty file is a success with no bytes; false means that the
// file did not open or that reading broke off.
bool ReadWhole(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Lowers only the letters A to Z, so "Packages/Main.PKG" becomes "packages/main.pkg" and letters
// outside ASCII keep their case.
std::u16string PackName(const std::string& relative)
{
    std::u16string name = lk::Utf8ToWide(relative);
    for (char16_t& c : name)
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    return name;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        PrintUsage(stdout);
        return 0;
    }
    // At least one file must follow the pack and the folder. Wrong usage exits with 2, a failure
    // during the work with 1.
    if (argc < 4)
    {
        PrintUsage(stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    std::vector<lk::fs::GamePackFile> files;
    for (int i = 3; i < argc; ++i)
    {
        // Normalizing works on the text alone and moves each surplus ".." to the front:
        // "a/../../b" becomes "../b". That is why looking at the first component is enough below.
        const std::filesystem::path relative = std::filesystem::path(argv[i]).lexically_normal();
        // Only files inside the folder: the name becomes the file's place in the game.
        if (relative.is_absolute() || relative.empty() || *relative.begin() == "..")
        {
            std::fprintf(stderr, "lkgamepack: '%s' is not a path inside the folder\n", argv[i]);
            return 1;
        }
        lk::fs::GamePackFile file;
        // generic_string gives forward slashes on every platform. Only the stored name is lowered;
        // the file is read under the spelling given.
        file.name = PackName(relative.generic_string());
        if (!ReadWhole(folder / relative, file.bytes))
        {
            std::fprintf(stderr, "lkgamepack: cannot read '%s'\n", (folder / relative).string().c_str());
            return 1;
        }
        files.push_back(std::move(file));
    }
    // The pack is built completely in memory before the output is opened, so unreadable input or a
    // refused pack does not touch an existing file.
    std::vector<uint8_t> pack;
    std::string error;
    if (!lk::fs::WriteGamePack(std::move(files), pack, error))
    {
        std::fprintf(stderr, "lkgamepack: %s\n", error.c_str());
        return 1;
    }
    lk::misc::CSafeFileWriter out;
    // The steps must run in this order, and the first that fails stops the chain, so GetError is
    // asked right after it.
    if (!out.Open(argv[1]) || !out.Write(pack.data(), pack.size()) || !out.Commit())
    {
        std::fprintf(stderr, "lkgamepack: cannot write '%s': %s\n", argv[1], std::strerror(out.GetError()));
        return 1;
    }
    return 0;
}
