#pragma once
// Replacing a file without ever leaving it half written: the bytes go to a new temporary file of a unique name
// ("<path>.XXXXXX.tmp") in the same folder, which is flushed to disk and then renamed over the target. A failed
// write leaves the old file as it was. Temporaries of the same target that an interrupted write left behind
// are removed when the file is written next. The replacement is a new file: it gets the mode new files get in its
// folder (0600 in a private one, under the umask), never that of what stood at the name.
#include <cstddef>
#include <string>

namespace lk::misc
{

class CSafeFileWriter
{
public:
    CSafeFileWriter() = default;
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // Creates the temporary file; false (with errno set) when it can't be created.
    [[nodiscard]] bool Open(const std::string& pathUtf8);
    // Writes all bytes; false on any error, after which Commit fails too.
    [[nodiscard]] bool Write(const void* data, size_t size);
    // How much of a commit is on the disk when it returns. kFull: the data and the folder's new entry. kFileOnly:
    // the data; the caller syncs the folder once after several commits there (SyncFolderOf). kNone: neither, for
    // a copy whose loss costs nothing, such as a backup written right after its synced original.
    enum class Sync
    {
        kFull,
        kFileOnly,
        kNone,
    };
    // Flushes, closes and renames over the target; on any failure removes the temporary file.
    [[nodiscard]] bool Commit(Sync sync = Sync::kFull);
    // Syncs the entry list of the folder that holds the path.
    static void SyncFolderOf(const std::string& path);
    // Drops the temporary file.
    void Abort();

    // The open descriptor of the temporary file (-1 when none), for writers that need one.
    int GetFd() const { return m_Fd; }
    // errno of the first failure, 0 when none.
    int GetError() const { return m_Error; }

private:
    void Fail();

    std::string m_Target;
    std::string m_Temp;
    int m_Fd = -1;
    int m_Error = 0;
};

} // namespace lk::misc
