/*
 * Streams a file through zlib in blocks of kStep bytes, so memory use does not grow with the
 * file's size. Both directions write through a CSafeFileWriter, whose temporary takes the target's
 * name only in Commit. On every earlier exit the writer's destructor removes the temporary.
 */
#include "core/io/gzip.h"

#include "core/diag/log.h"
#include "core/io/safe_file.h"
#include "core/misc/text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <zlib.h>

namespace lk::misc
{
namespace
{

constexpr unsigned kStep = 32768;

} // namespace

bool GzipFile(const std::u16string& source, const std::u16string& destination)
{
    const std::string from = lk::WideToUtf8(source);
    const std::string to = lk::WideToUtf8(destination);
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr)
    {
        LK_LOG("core", 3, "GzipFile: cannot open %s: %s", from.c_str(), std::strerror(errno));
        return false;
    }
    CSafeFileWriter out;
    gzFile gz = nullptr;
    if (out.Open(to))
    {
        // zlib closes the descriptor it is given; the writer keeps its own to flush and rename.
        const int fd = ::dup(out.GetFd());
        gz = fd >= 0 ? gzdopen(fd, "wb6 ") : nullptr;
        // A failed gzdopen has not taken over the duplicate, so it is closed here; the writer
        // closes its own descriptor.
        if (gz == nullptr && fd >= 0)
            ::close(fd);
    }
    if (gz == nullptr)
    {
        LK_LOG("core", 3, "GzipFile: cannot create %s: %s", to.c_str(), std::strerror(out.GetError()));
        std::fclose(in);
        return false;
    }
    bool ok = true;
    char buffer[kStep];
    for (;;)
    {
        const size_t n = std::fread(buffer, 1, sizeof(buffer), in);
        if (n > 0 && gzwrite(gz, buffer, static_cast<unsigned>(n)) != static_cast<int>(n))
        {
            ok = false;
            break;
        }
        // A short read means the end or an error, and ferror tells which. A source of 65536 bytes
        // gives two full blocks, then n = 0, which writes nothing and ends the loop.
        if (n < sizeof(buffer))
        {
            ok = std::ferror(in) == 0;
            break;
        }
    }
    // gzclose writes out what zlib still buffers and the gzip trailer, so it must come before
    // Commit. It stands left of && so that it runs, and frees gz, even after a failed write.
    ok = gzclose(gz) == Z_OK && ok;
    std::fclose(in);
    ok = ok && out.Commit();
    if (!ok)
        LK_LOG("core", 3, "GzipFile: compressing %s into %s failed", from.c_str(), to.c_str());
    return ok;
}

bool GunzipFile(const std::u16string& source, const std::u16string& destination)
{
    const std::string from = lk::WideToUtf8(source);
    const std::string to = lk::WideToUtf8(destination);
    gzFile gz = gzopen(from.c_str(), "rb");
    if (gz == nullptr)
    {
        LK_LOG("core", 3, "GunzipFile: cannot open %s", from.c_str());
        return false;
    }
    CSafeFileWriter out;
    if (!out.Open(to))
    {
        LK_LOG("core", 3, "GunzipFile: cannot create %s: %s", to.c_str(), std::strerror(out.GetError()));
        gzclose(gz);
        return false;
    }
    bool ok = true;
    char buffer[kStep];
    for (;;)
    {
        // gzread hands over data without a gzip header unchanged, so a plain source is copied as
        // it is.
        const int n = gzread(gz, buffer, sizeof(buffer));
        if (n < 0)
        {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!out.Write(buffer, static_cast<size_t>(n)))
        {
            ok = false;
            break;
        }
    }
    // A stream cut short shows up here at the latest.
    ok = gzclose(gz) == Z_OK && ok;
    ok = ok && out.Commit();
    if (!ok)
        LK_LOG("core", 3, "GunzipFile: decompressing %s into %s failed", from.c_str(), to.c_str());
    return ok;
}

} // namespace lk::misc
