// lkqedump: prints compiled level data, compiled from a level folder (its "level.xml" and scene files) or read from
// a bindump file, record by record; optionally writes the level data's bytes.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "level_printer.h"
#include "qe/level_compiler.h"
#include "qe/level_reader.h"

namespace
{
void PrintUsage(std::FILE* to)
{
    std::fputs("usage: lkqedump [--hex] [-o <file>] <level folder | bindump file>\n"
               "Prints the compiled level data of a level folder (compiled from its level.xml) or of a bindump.\n"
               "  --hex      also prints the level data's bytes\n"
               "  -o <file>  writes the level data's bytes to the file\n",
               to);
}

void PrintHex(const uint8_t* data, uint32_t size)
{
    for (uint32_t row = 0; row < size; row += 16)
    {
        std::printf("%08X ", row);
        for (uint32_t i = row; i < row + 16 && i < size; ++i)
            std::printf(" %02X", data[i]);
        std::printf("\n");
    }
}
} // namespace

int main(int argc, char** argv)
{
    bool hex = false;
    std::string output;
    std::string input;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--hex")
            hex = true;
        else if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "-h" || arg == "--help")
        {
            PrintUsage(stdout);
            return 0;
        }
        else if (input.empty() && !arg.empty() && arg[0] != '-')
            input = arg;
        else
        {
            PrintUsage(stderr);
            return 2;
        }
    }
    if (input.empty())
    {
        PrintUsage(stderr);
        return 2;
    }
    // Log lines (compile and validation failures) go to stderr through the tool's own messages.
    lk::diag::GetLog()->SetMinLevel(4);

    std::vector<uint8_t> bytes;
    std::error_code ec;
    if (std::filesystem::is_directory(input, ec))
    {
        qe::CLevelCompiler compiler;
        lk::fs::FileData data;
        if (compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(input), data) != 0)
        {
            std::fprintf(stderr, "lkqedump: %s\n", compiler.GetError().c_str());
            return 1;
        }
        bytes.assign(data.data, data.data + data.size);
        lk::fs::ReleaseFileData(&data);
    }
    else
    {
        std::ifstream file(input, std::ios::binary);
        if (!file)
        {
            std::fprintf(stderr, "lkqedump: '%s' cannot be read\n", input.c_str());
            return 1;
        }
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::string error;
    if (qe::ValidateLevelData(bytes.data(), bytes.size(), input.c_str(), &error) != 0)
    {
        std::fprintf(stderr, "lkqedump: %s\n", error.c_str());
        return 1;
    }
    const qe::CLevelView level(bytes.data());
    std::fputs(qe::tools::PrintLevelData(level).c_str(), stdout);
    if (hex)
        PrintHex(bytes.data(), level.GetDataSize());
    if (!output.empty())
    {
        std::ofstream file(output, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), level.GetDataSize());
        if (!file)
        {
            std::fprintf(stderr, "lkqedump: '%s' cannot be written\n", output.c_str());
            return 1;
        }
    }
    return 0;
}
