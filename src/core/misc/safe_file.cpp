/*
 * Replaces a file so that readers see either the old content or the whole new one. Open starts a
 * temporary beside the target, Write fills it, and Commit flushes it and renames it over the
 * target; Abort, which Open and the destructor also run, drops what was not committed. The first
 * error sticks and makes later writes and the commit fail.
 */
#include "core/misc/safe_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lk::misc
{

CSafeFileWriter::~CSafeFileWriter()
{
    Abort();
}

bool CSafeFileWriter::Open(const std::string& pathUtf8)
{
    Abort();
    m_Error = 0;
    m_Target = pathUtf8;
    m_Temp = pathUtf8 + ".tmp";
    // A stale temporary of an interrupted save is replaced; a link planted there is not followed.
    m_Fd = ::open(m_Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_Fd < 0)
    {
        m_Error = errno;
        m_Temp.clear();
        return false;
    }
    // The replacement keeps the permissions of the file it replaces (a private file stays private).
    struct stat target;
    if (::stat(m_Target.c_str(), &target) == 0 && S_ISREG(target.st_mode))
        ::fchmod(m_Fd, target.st_mode & 07777);
    return true;
}

bool CSafeFileWriter::Write(const void* data, size_t size)
{
    if (m_Fd < 0 || m_Error != 0)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(m_Fd, p, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            Fail();
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CSafeFileWriter::Commit()
{
    if (m_Fd < 0 || m_Error != 0)
    {
        Abort();
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    if (::fsync(m_Fd) != 0)
    {
        Fail();
        Abort();
        return false;
    }
    const int fd = m_Fd;
    // Cleared before close, so that Abort after a failed close does not close the same number
    // again.
    m_Fd = -1;
    if (::close(fd) != 0)
    {
        Fail();
        Abort();
        return false;
    }
    if (::rename(m_Temp.c_str(), m_Target.c_str()) != 0)
    {
        Fail();
        Abort();
        return false;
    }
    m_Temp.clear();
    return true;
}

void CSafeFileWriter::Abort()
{
    if (m_Fd >= 0)
    {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (!m_Temp.empty())
    {
        ::unlink(m_Temp.c_str());
        m_Temp.clear();
    }
}

// Called before Abort, whose own system calls may overwrite errno.
void CSafeFileWriter::Fail()
{
    if (m_Error == 0)
        m_Error = errno != 0 ? errno : EIO;
}

} // namespace lk::misc
