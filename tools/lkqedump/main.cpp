// lkqedump: prints compiled level and script data, compiled from a level folder (its "level.xml" and scene files)
// or read from a bindump file (the script data follows the level data), record by record; optionally writes the
// bytes of either.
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
#include "qe/script_reader.h"
#include "script_printer.h"

namespace
{
void PrintUsage(std::FILE* to)
{
    std::fputs("usage: lkqedump [--hex] [-o <file>] [-s <file>] <level folder | bindump file>\n"
               "Prints the compiled level and script data of a level folder (compiled from its level.xml and scene\n"
               "files) or of a bindump.\n"
               "  --hex      also prints the bytes\n"
               "  -o <file>  writes the level data's bytes to the file\n"
               "  -s <file>  writes the script data's bytes to the file\n",
               to);
}

// Offsets count from data, not from the start of a file. 20 bytes give a row 00000000 with 16
// bytes and a row 00000010 with 4; size 0 prints nothing.
void PrintHex(const uint8_t* data, size_t size)
{
    for (size_t row = 0; row < size; row += 16)
    {
        std::printf("%08zX ", row);
        for (size_t i = row; i < row + 16 && i < size; ++i)
            std::printf(" %02X", data[i]);
        std::printf("\n");
    }
}
// Nothing to do for an empty name.
bool WriteBytes(const std::string& name, const uint8_t* data, size_t size)
{
    if (name.empty())
        return true;
    std::ofstream file(name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // One check covers both steps: if the file did not open, the stream is already in a failed
    // state and the write does nothing.
    if (file)
        return true;
    std::fprintf(stderr, "lkqedump: '%s' cannot be written\n", name.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    bool hex = false;
    std::string output;
    std::string scriptOutput;
    std::string input;
    // An -o or -s as the last argument has no value to take, matches no branch and ends in the
    // usage text, as does a second input.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--hex")
            hex = true;
        else if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "-s" && i + 1 < argc)
            scriptOutput = argv[++i];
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

    // Both ways of input fill this the same way, the level data first and the script data right
    // behind it, so the code after them need not know the source.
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
        // The compiled bytes are copied out before the release, which frees data for the script
        // compilation that follows.
        bytes.assign(data.data, data.data + data.size);
        lk::fs::ReleaseFileData(&data);
        if (compiler.CompileScriptFolder(lk::fs::CPath::FromNarrow(input), data) != 0)
        {
            std::fprintf(stderr, "lkqedump: %s\n", compiler.GetError().c_str());
            return 1;
        }
        // Appending without padding matters: the script data is later found by the size of the
        // level data alone.
        bytes.insert(bytes.end(), data.data, data.data + data.size);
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
    // Has to succeed before a view is made, because the view takes sizes and offsets from the
    // bytes themselves.
    if (qe::ValidateLevelData(bytes.data(), bytes.size(), input.c_str(), &error) != 0)
    {
        std::fprintf(stderr, "lkqedump: %s\n", error.c_str());
        return 1;
    }
    const qe::CLevelView level(bytes.data());
    // Whatever follows the level data is taken as script data: 1000 bytes with 600 of level data
    // leave 400.
    const uint8_t* script = bytes.data() + level.GetDataSize();
    const size_t scriptSize = bytes.size() - level.GetDataSize();
    // Input that ends with the level data is accepted; the script check is then skipped and the
    // dump says that there is none.
    if (scriptSize != 0 && qe::ValidateScriptData(script, scriptSize, input.c_str(), &error) != 0)
    {
        std::fprintf(stderr, "lkqedump: %s\n", error.c_str());
        return 1;
    }
    // Printing starts only after both parts are checked, so a bad script leaves no half dump on
    // standard output.
    std::fputs(qe::tools::PrintLevelData(level).c_str(), stdout);
    if (scriptSize != 0)
        std::fputs(qe::tools::PrintScriptData(qe::CScriptDataView(script, scriptSize), scriptSize).c_str(), stdout);
    else
        std::fputs("no script data\n", stdout);
    // Two separate dumps, each counting from zero, so that their offsets agree with the "@"
    // offsets of the matching text.
    if (hex)
    {
        PrintHex(bytes.data(), level.GetDataSize());
        if (scriptSize != 0)
            PrintHex(script, scriptSize);
    }
    // If the level data cannot be written, the script file is not tried. With -s and no script
    // data the result is an empty file.
    if (!WriteBytes(output, bytes.data(), level.GetDataSize()) || !WriteBytes(scriptOutput, script, scriptSize))
        return 1;
    return 0;
}
