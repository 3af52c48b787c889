/*
 * Serves files, read-only mappings, folder listings and tree operations over POSIX calls. When an
 * existing name is not found as written, Resolve searches for it component by component with
 * letter case ignored; Open does this only after a miss. Open files and mappings are records from
 * two pools that live as long as the manager, so they must be closed and unmapped before it is
 * destroyed. MapFile hands out a view address in FileData, and UnmapFile finds the record again by
 * that address. The user's product folder stays empty until SetProductFolders has named a product.
 */
#include "core/fs/file_manager.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "platform/sys/sys_paths.h"

namespace lk::fs
{
namespace
{
constexpr const char* kChannel = "CFileManager";

std::atomic<CFileManager*> g_FileManager{nullptr};
std::mutex g_FileManagerCreation;
StaticElementContainer<FileDescription>* g_FilePool = nullptr;
StaticElementContainer<MemMappingDescription>* g_MappingPool = nullptr;
// Set by EnterExecutableFolder; once it is non-empty the switch is not tried again.
CPath g_RememberedFolder;
// Guards the view addresses of the mappings in use: a view is unmarked before it is unmapped, so that another
// thread that is given the same address by mmap never finds the old record.
std::mutex g_ViewLock;

// Only a to z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through untouched.
char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The system's wildcards: '*' any run, '?' one character, letter case ignored; "*.*" matches every name.
bool MatchMask(const char* mask, const char* name)
{
    // Matched literally, this mask would demand a dot and miss a name such as "readme".
    if (std::strcmp(mask, "*.*") == 0)
        return true;
    // Only the latest star has to be remembered: on a mismatch it takes one more character and
    // matching resumes behind it. With "*.dat" and "a.b.dat" the star first takes "a"; 'b' then
    // fails against 'd', so it grows to "a.b" and the rest matches.
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name)
    {
        if (*mask == '*')
        {
            starMask = ++mask;
            starName = name;
        }
        else if (*mask == '?' || (*mask && AsciiUpper(*mask) == AsciiUpper(*name)))
        {
            ++mask;
            ++name;
        }
        else if (starMask)
        {
            mask = starMask;
            name = ++starName;
        }
        else
        {
            return false;
        }
    }
    // Stars left at the end match an empty rest, so "ab*" accepts "ab"; any other remainder, as in
    // "ab?", refuses it.
    while (*mask == '*')
        ++mask;
    return *mask == 0;
}

// The order of the original file system: names compared as upper case, bytes breaking ties.
bool NameLess(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        // Compared as unsigned, so bytes above 127 sort after the ASCII ones.
        const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Reached only by names that differ at most in letter case: "A" comes before "a". Without this
    // step they would count as equal and their order would depend on the file system.
    return a < b;
}

bool IsHiddenName(const char* name)
{
    return name[0] == '.';
}

// "a/b" gives "a", "/a" gives "/", and a name without a slash gives an empty string, which
// ResolveForCreation takes as having no folder to look up.
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Callback of the nftw walk in RemoveTree. remove deletes both files and empty folders; a non-zero
// result ends the walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}
} // namespace

CFileManager::CFileManager()
{
    if (g_FilePool == nullptr)
        g_FilePool = new StaticElementContainer<FileDescription>(kFilePoolSize);
    if (g_MappingPool == nullptr)
        g_MappingPool = new StaticElementContainer<MemMappingDescription>(kMappingPoolSize);
}

CFileManager::~CFileManager()
{
    delete g_FilePool;
    // The constructor makes a pool only when its pointer is null, so the reset lets a later
    // manager get fresh pools.
    g_FilePool = nullptr;
    delete g_MappingPool;
    g_MappingPool = nullptr;
}

StaticElementContainer<FileDescription>* CFileManager::GetFilePool()
{
    return g_FilePool;
}

StaticElementContainer<MemMappingDescription>* CFileManager::GetMappingPool()
{
    return g_MappingPool;
}

// Returns the path unchanged when it exists as written or when some component has no match, so
// that the caller's own system call reports the error. If only "data" is on disk, "Data/a.bin"
// becomes "data/a.bin".
std::string CFileManager::Resolve(const std::string& pathUtf8)
{
    struct stat st;
    // lstat looks at the name itself, so a link whose target is missing still counts as found.
    if (pathUtf8.empty() || lstat(pathUtf8.c_str(), &st) == 0)
        return pathUtf8;

    const bool absolute = pathUtf8[0] == '/';
    std::string resolved = absolute ? "/" : "";
    size_t pos = absolute ? 1 : 0;
    while (pos <= pathUtf8.size())
    {
        size_t end = pathUtf8.find('/', pos);
        if (end == std::string::npos)
            end = pathUtf8.size();
        const std::string part = pathUtf8.substr(pos, end - pos);
        // For the last part end equals the size, so pos becomes size + 1 and the loop stops.
        // Doubled and trailing slashes give empty parts, which are dropped from the result.
        pos = end + 1;
        if (part.empty())
            continue;
        std::string candidate = resolved.empty() || resolved.back() == '/' ? resolved + part : resolved + "/" + part;
        // A component that exists as written is preferred; the folder is searched only when it
        // does not. "." and ".." are taken over unchanged.
        if (part != "." && part != ".." && lstat(candidate.c_str(), &st) != 0)
        {
            // Nothing resolved yet means a relative path, whose first component is looked for in
            // the working folder.
            DIR* dir = opendir(resolved.empty() ? "." : resolved.c_str());
            if (dir == nullptr)
                return pathUtf8;
            // Several names may differ from the part only in letter case: the first in listing order wins, so
            // the answer does not depend on the order the file system happens to return its entries in.
            std::string match;
            while (dirent* entry = readdir(dir))
            {
                if (strcasecmp(entry->d_name, part.c_str()) == 0 && (match.empty() || NameLess(entry->d_name, match)))
                    match = entry->d_name;
            }
            closedir(dir);
            if (match.empty())
                return pathUtf8;
            candidate = resolved.empty() || resolved.back() == '/' ? resolved + match : resolved + "/" + match;
        }
        resolved = candidate;
    }

    // The lock covers only the set that limits the note to one per path. It is not recursive, so
    // Resolve must not be called while m_Lock is held.
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_CaseFallbacksLogged.insert(pathUtf8).second)
        LK_LOG(kChannel, 2, "'%s' found as '%s' (the letter case differs)", pathUtf8.c_str(), resolved.c_str());
    return resolved;
}

// Only the parent is looked up; the last component keeps the spelling it is to be created with.
// For "DATA/new.sav" and an existing "data", Resolve gives "data" and the substr adds "/new.sav".
std::string CFileManager::ResolveForCreation(const std::string& pathUtf8)
{
    const std::string parent = ParentOf(pathUtf8);
    return parent.empty() ? pathUtf8 : Resolve(parent) + pathUtf8.substr(parent.size());
}

FileDescription* CFileManager::Open(const CPath& path, uint32_t flags)
{
    std::string narrow = path.GetNarrow();
    // O_CLOEXEC keeps the descriptor from leaking into programs started by this process.
    int oflags = O_CLOEXEC | ((flags & kOpenReadWrite) ? O_RDWR : O_RDONLY);
    if (flags & kOpenCreate)
    {
        // A link planted at the name is not followed: its target would be truncated.
        oflags |= O_CREAT | O_TRUNC | O_NOFOLLOW;
        narrow = ResolveForCreation(narrow);
    }
    int fd = open(narrow.c_str(), oflags, 0644);
    // Opening first spares the lookup of an existing name; only a miss looks for another letter case.
    if (fd < 0 && !(flags & kOpenCreate) && (errno == ENOENT || errno == ENOTDIR))
    {
        // The calls inside Resolve overwrite errno, so the first error is kept for the log in case
        // no other spelling turns up.
        const int missed = errno;
        const std::string resolved = Resolve(narrow);
        if (resolved != narrow)
            fd = open(resolved.c_str(), oflags, 0644);
        else
            errno = missed;
    }
    if (fd < 0)
    {
        if (m_LogErrors)
            LK_LOG(kChannel, 3, "open \"%s\". GetLastError = %d", path.GetNarrow().c_str(), errno);
        return nullptr;
    }
    // The record is taken only after the open succeeded, so the failure path has nothing to give
    // back. The caller must pass it to Close.
    FileDescription* file = g_FilePool->Acquire();
    file->m_Fd = fd;
    return file;
}

// Accepts null, which ReleaseMapping relies on when MapFile could not open its file.
void CFileManager::Close(FileDescription* file)
{
    if (file == nullptr)
        return;
    if (file->m_Fd >= 0)
        close(file->m_Fd);
    // Cleared before the record goes back to the pool, so that it does not carry a descriptor
    // number the system may hand out again.
    file->m_Fd = -1;
    g_FilePool->Release(file);
}

// Loops until count bytes are read or the file ends, so a result below count means the end was
// reached. An error gives 0 even when some bytes have already been put in the buffer; 0 alone does
// not tell an error from the end of the file.
uint32_t CFileManager::Read(FileDescription* file, void* buffer, uint32_t count)
{
    if (file == nullptr)
        return 0;
    uint32_t done = 0;
    while (done < count)
    {
        const ssize_t n = read(file->m_Fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0)
        {
            // A signal interrupted the call before any byte was transferred; the same request is
            // repeated.
            if (errno == EINTR)
                continue;
            if (m_LogErrors)
                LK_LOG(kChannel, 3, "read. GetLastError = %d", errno);
            return 0;
        }
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

// Returns either the full count or 0: short writes are continued, and a failure after some bytes
// still gives 0 although those bytes have been written.
uint32_t CFileManager::Write(FileDescription* file, const void* buffer, uint32_t count)
{
    if (file == nullptr || buffer == nullptr)
        return 0;
    uint32_t done = 0;
    while (done < count)
    {
        const ssize_t n = write(file->m_Fd, static_cast<const char*>(buffer) + done, count - done);
        // A result of 0 is treated as a failure too, since repeating it could loop forever.
        if (n <= 0)
        {
            if (n < 0 && errno == EINTR)
                continue;
            if (m_LogErrors)
                LK_LOG(kChannel, 3, "write. GetLastError = %d", errno);
            return 0;
        }
        done += static_cast<uint32_t>(n);
    }
    return done;
}

// Origin 0 counts from the start, 1 from the current position, any other value from the end. The
// distance is signed 32-bit, so a position beyond 0x7FFFFFFF can't be reached from the start in
// one call.
bool CFileManager::Seek(FileDescription* file, int32_t distance, int32_t origin)
{
    if (file == nullptr)
        return false;
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t position = lseek(file->m_Fd, distance, whence);
    // Positions are 32-bit: 0xFFFFFFFF and beyond count as failures.
    if (position < 0 || position >= static_cast<off_t>(0xFFFFFFFFu))
    {
        // A position that is merely too large sets no errno, so EOVERFLOW is logged in its place.
        if (m_LogErrors)
            LK_LOG(kChannel, 3, "seek. GetLastError = %d", position < 0 ? errno : EOVERFLOW);
        return false;
    }
    return true;
}

// Opens the file to ask, so the letter-case fallback of Open applies, and a file that can't be
// opened gives 0 just as an empty one does.
uint32_t CFileManager::GetFileSizeByPath(const CPath& path)
{
    FileDescription* file = Open(path, kOpenRead);
    if (file == nullptr)
        return 0;
    const uint32_t size = GetSize(file);
    Close(file);
    return size;
}

uint32_t CFileManager::GetSize(FileDescription* file)
{
    if (file == nullptr)
        return 0;
    struct stat st;
    if (fstat(file->m_Fd, &st) != 0)
    {
        if (m_LogErrors)
            LK_LOG(kChannel, 3, "getFileSize. GetLastError = %d", errno);
        return 0;
    }
    // Only the low 32 bits are kept: a size of 0x100000005 is reported as 5. MapFile therefore
    // checks the full st_size itself.
    return static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu);
}

bool CFileManager::Exists(const CPath& path)
{
    struct stat st;
    // stat follows links, so a link without a target, which Resolve accepts as a name, is reported
    // as missing here.
    return stat(Resolve(path.GetNarrow()).c_str(), &st) == 0;
}

bool CFileManager::IsDirectory(const CPath& path)
{
    struct stat st;
    return stat(Resolve(path.GetNarrow()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Maps the whole file read-only and leaves data untouched on failure. On success the pool record
// and its open file stay in use until UnmapFile.
bool CFileManager::MapFile(const CPath& path, FileData& data)
{
    // The record is acquired before anything can fail, so each early return below has to give it
    // back through ReleaseMapping.
    MemMappingDescription* mapping = g_MappingPool->Acquire();
    mapping->m_File = Open(path, kOpenRead);
    if (mapping->m_File == nullptr)
    {
        ReleaseMapping(mapping);
        return false;
    }
    struct stat st;
    const bool statOk = fstat(mapping->m_File->m_Fd, &st) == 0;
    // An empty file can't be mapped: it is refused for what it is, not as a failed mapping.
    if (statOk && st.st_size == 0)
    {
        if (m_LogErrors)
            LK_LOG(kChannel, 3, "empty file \"%s\"", path.GetNarrow().c_str());
        ReleaseMapping(mapping);
        return false;
    }
    // A file beyond 32-bit sizes can't be described by FileData.
    if (!statOk || static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFu)
    {
        if (m_LogErrors)
            LK_LOG(kChannel, 3, "mmap CreateFileMapping. GetLastError = %d", statOk ? EINVAL : errno);
        ReleaseMapping(mapping);
        return false;
    }
    const size_t length = static_cast<size_t>(st.st_size);
    void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, mapping->m_File->m_Fd, 0);
    if (view == MAP_FAILED)
    {
        if (m_LogErrors)
            LK_LOG(kChannel, 3, "mmap MapViewOfFile. GetLastError = %d", errno);
        ReleaseMapping(mapping);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_ViewLock);
        mapping->m_View = static_cast<const uint8_t*>(view);
        mapping->m_Length = length;
    }
    data.data = mapping->m_View;
    data.size = static_cast<uint32_t>(length);
    data.kind = kFileDataMapped;
    return true;
}

// Does nothing for other kinds or for a view that no mapping in use has. When two copies of a
// record are released at once, only the first finds the mapping, because its address is cleared
// under the lock.
void CFileManager::UnmapFile(FileData& data)
{
    if (data.kind != kFileDataMapped || data.data == nullptr)
        return;
    const uint8_t* view = data.data;
    MemMappingDescription* mapping = nullptr;
    size_t length = 0;
    {
        std::lock_guard<std::mutex> lock(g_ViewLock);
        mapping = g_MappingPool->FindUsed([view](const MemMappingDescription& m) { return m.m_View == view; });
        if (mapping == nullptr)
            return;
        length = mapping->m_Length;
        mapping->m_View = nullptr;
        mapping->m_Length = 0;
    }
    // The lock is no longer needed: with its address cleared the mapping can't be found by another
    // caller, and view and length are local copies.
    munmap(const_cast<uint8_t*>(view), length);
    ReleaseMapping(mapping);
    data = FileData{};
}

// Doesn't touch the view: UnmapFile has cleared and unmapped it by then, and the failure paths of
// MapFile never set one.
void CFileManager::ReleaseMapping(MemMappingDescription* mapping)
{
    Close(mapping->m_File);
    mapping->m_File = nullptr;
    g_MappingPool->Release(mapping);
}

std::vector<FileEntry> CFileManager::FindFiles(const CPath& folder, const std::u16string& mask, bool recursive,
                                               bool filesOnly)
{
    // Item names are appended directly to this text, so it must end in a separator: "maps" yields
    // "maps/a.bin", an empty folder "./a.bin". The entries keep the caller's spelling even when
    // Resolve finds the folder under another.
    std::u16string text = folder.m_Text;
    if (text.empty())
        text = u"./";
    else if (text.back() != u'/' && text.back() != u'\\')
        text += u'/';
    std::vector<FileEntry> entries;
    ListFolder(text, folder.m_Source, mask, recursive, filesOnly, entries);
    return entries;
}

// Appends the matches of this folder in name order, then those of its subfolders, so a folder is
// listed before what it contains. CopyFolder depends on that order.
void CFileManager::ListFolder(const std::u16string& folderText, int32_t source, const std::u16string& mask,
                              bool recursive, bool filesOnly, std::vector<FileEntry>& out)
{
    const std::string narrowFolder = CPath(folderText).GetNarrow();
    const std::string narrowMask = lk::WideToUtf8(mask);
    std::string printFolder = narrowFolder;
    // The trailing slash is dropped for the lookup and the messages, but a lone "/" must stay the
    // root.
    if (printFolder.size() > 1 && printFolder.back() == '/')
        printFolder.pop_back();

    std::string openPath = Resolve(printFolder);
    DIR* dir = opendir(openPath.c_str());
    if (dir == nullptr)
    {
        const int error = errno;
        if (m_LogErrors)
        {
            // A folder that is not there holds nothing to list: a note, not an error.
            const int level = error == ENOENT || error == ENOTDIR ? 1 : 3;
            LK_LOG(kChannel, level, "FindFirstFileW for path and mask \"%s/%s\". GetLastError = %d",
                   printFolder.c_str(), narrowMask.c_str(), error);
            if (recursive)
                LK_LOG(kChannel, level, "FindFirstFileW for path and mask \"%s/*\". GetLastError = %d",
                       printFolder.c_str(), error);
        }
        return;
    }
    struct Item
    {
        std::string name;
        bool folder;
        bool link;
    };
    // The entries are gathered and the folder closed before any recursion, so a deep tree doesn't
    // keep a folder open for each level.
    std::vector<Item> items;
    // As on the original system, "." and ".." and hidden entries count as matches that are then skipped: only a
    // mask that matches nothing at all is an error, so an empty folder listed with "*" is not.
    bool matched = false;
    while (dirent* entry = readdir(dir))
    {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || IsHiddenName(name))
        {
            matched = matched || MatchMask(narrowMask.c_str(), name);
            continue;
        }
        struct stat st;
        bool folderFlag = false;
        bool link = false;
        // The first look is at the entry itself, to tell links apart; the second follows a link,
        // so that a link to a folder is listed as a folder. A link without a target, or an entry
        // that can't be examined, is listed as a file.
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        {
            link = S_ISLNK(st.st_mode);
            folderFlag = S_ISDIR(st.st_mode);
            if (link && fstatat(dirfd(dir), name, &st, 0) == 0)
                folderFlag = S_ISDIR(st.st_mode);
        }
        items.push_back({name, folderFlag, link});
    }
    closedir(dir);
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return NameLess(a.name, b.name); });

    for (const Item& item : items)
    {
        if (!MatchMask(narrowMask.c_str(), item.name.c_str()))
            continue;
        // Set before the filesOnly test, so a mask that matches only folders isn't logged as
        // matching nothing.
        matched = true;
        if (filesOnly && item.folder)
            continue;
        out.push_back({CPath(folderText + lk::Utf8ToWide(item.name), source), item.folder ? 1u : 0u});
    }
    // Nothing matching is an answer, not a failure.
    if (!matched && m_LogErrors)
        LK_LOG(kChannel, 1, "FindFirstFileW for path and mask \"%s/%s\". GetLastError = %d", printFolder.c_str(),
               narrowMask.c_str(), ENOENT);
    if (!recursive)
        return;
    // Goes over all the gathered items, not just the matches: with "*.dat" a subfolder "maps" must
    // still be searched.
    for (const Item& item : items)
    {
        // A linked folder is listed but not entered: links may form cycles.
        if (item.folder && !item.link)
            ListFolder(folderText + lk::Utf8ToWide(item.name) + u"/", source, mask, recursive, filesOnly, out);
    }
}

// The working folder belongs to the whole process, so this changes what relative paths mean in
// other threads too.
bool CFileManager::SetWorkingFolder(const CPath& path)
{
    const std::string narrow = Resolve(path.GetNarrow());
    if (chdir(narrow.c_str()) != 0)
    {
        const int error = errno;
        if (m_LogErrors)
            lk::diag::GetLog()->PrintW(kChannel, 3, u"SetCurrentDirectoryW for path \"%ls\". GetLastError = %d",
                                       path.GetSlashed().c_str(), error);
        return false;
    }
    return true;
}

CPath CFileManager::GetWorkingFolder()
{
    return CPath::FromNarrow(lk::plat::GetCurrentFolder());
}

CPath CFileManager::GetAppDataFolder()
{
    return CPath::FromNarrow(lk::plat::GetUserDataHome());
}

// Takes the first system folder without checking that it exists, unlike GetCommonDataFolder, which
// goes through the list for an existing product folder.
CPath CFileManager::GetCommonAppDataFolder()
{
    const std::vector<std::string> dirs = lk::plat::GetSystemDataDirs();
    return dirs.empty() ? CPath() : CPath::FromNarrow(dirs.front());
}

CPath CFileManager::GetTempFolder()
{
    return CPath::FromNarrow(lk::plat::GetPrivateTempFolder());
}

bool CFileManager::CreateFolders(const CPath& path)
{
    return MakeFolders(path, 0755);
}

bool CFileManager::CreatePrivateFolders(const CPath& path)
{
    return MakeFolders(path, 0700);
}

// A relative path is first joined to the working folder. The mode is what separates the two public
// variants: 0755 lets other users read and enter, 0700 keeps them out.
bool CFileManager::MakeFolders(const CPath& path, uint32_t mode)
{
    CPath full = path;
    if (!full.m_Text.empty() && full.m_Text[0] != u'/' && full.m_Text[0] != u'\\')
        full = CPath::Combine(GetWorkingFolder(), path.m_Text);
    return lk::plat::MakeFolders(full.GetNarrow(), static_cast<mode_t>(mode));
}

void CFileManager::GrantFullAccess(const CPath& path, bool)
{
    // Opening a user's data to every other user is not done: the folders stay private.
    LK_LOG(kChannel, 1, "Access rights of '%s' are left unchanged", path.GetNarrow().c_str());
}

CPath CFileManager::GetExecutableFolder()
{
    const std::string folder = lk::plat::GetExecutableFolder();
    if (folder.empty())
        return GetWorkingFolder();
    return CPath::FromNarrow(folder);
}

std::vector<FileEntry> CFileManager::FindFilesInAppPackage(const CPath&, const std::u16string&, bool, int32_t)
{
    return {};
}

bool CFileManager::ExistsInAppPackage(const CPath&, int32_t)
{
    return false;
}

bool CFileManager::ReadFileFromAppPackage(const CPath&, FileData&, int32_t)
{
    return false;
}

// Packages hold no files on this platform, so there is nothing to release; ReleaseFileData ignores
// the result and empties the record itself.
bool CFileManager::ReleaseAppPackageFile(FileData&)
{
    return false;
}

// The destination comes first. Its folders are made when needed, but an existing file is not
// replaced: O_EXCL makes the copy fail instead.
bool CFileManager::CopyFile(const CPath& destination, const CPath& source)
{
    const std::u16string dest = destination.GetSlashed();
    const size_t slash = dest.rfind(u'/');
    const CPath folder = slash == std::u16string::npos ? GetWorkingFolder() : CPath(dest.substr(0, slash + 1));
    if (!CreateFolders(folder))
        return false;

    const std::string from = Resolve(source.GetNarrow());
    const std::string to = lk::WideToUtf8(dest);
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    // The copy gets the permission bits of the source, which the process's umask may still reduce.
    const mode_t mode = fstat(in, &st) == 0 ? (st.st_mode & 0777) : 0644;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (out < 0)
    {
        close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = n == 0;
            break;
        }
        // write may take fewer bytes than offered, so the rest of the block is offered again until
        // it is all out.
        ssize_t done = 0;
        while (ok && done < n)
        {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                ok = false;
            else
                done += w;
        }
        if (!ok)
            break;
    }
    close(in);
    // Some file systems report a failed write only on close, so its result decides too.
    if (close(out) != 0)
        ok = false;
    // A partial copy must not pass for the file.
    if (!ok)
        unlink(to.c_str());
    return ok;
}

// Stops at the first failure and leaves what was copied so far. Hidden entries are left out, and a
// linked folder becomes an empty one, because FindFiles lists it without entering it. A file
// already present at the destination counts as a failure, as CopyFile doesn't overwrite.
bool CFileManager::CopyFolder(const CPath& destination, const CPath& source)
{
    if (!CreateFolders(destination))
        return false;
    CPath dest = destination;
    CPath src = source;
    if (!dest.m_Text.empty() && (dest.m_Text.back() == u'/' || dest.m_Text.back() == u'\\'))
        dest.m_Text.pop_back();
    if (!src.m_Text.empty() && (src.m_Text.back() == u'/' || src.m_Text.back() == u'\\'))
        src.m_Text.pop_back();
    const std::u16string srcText = src.GetSlashed() + u"/";
    for (const FileEntry& entry : FindFiles(src, u"*", true, false))
    {
        const std::u16string entryText = entry.path.GetSlashed();
        // Cuts the source prefix off: for source "data" the entry "data/maps/a.bin" gives
        // "maps/a.bin", which is then placed under the destination.
        const std::u16string relative =
            entryText.compare(0, srcText.size(), srcText) == 0 ? entryText.substr(srcText.size()) : entryText;
        const CPath target = CPath::Combine(dest, relative);
        if (entry.IsFolder())
        {
            if (!CreateFolders(target))
            {
                LK_LOG(kChannel, 3, "Can not create dir '%s'.", target.GetNarrow().c_str());
                return false;
            }
        }
        else if (!CopyFile(target, CPath(entryText)))
        {
            LK_LOG(kChannel, 3, "Can not copy file '%s' to '%s'.", entry.path.GetNarrow().c_str(),
                   target.GetNarrow().c_str());
            return false;
        }
    }
    return true;
}

bool CFileManager::RemoveTree(const CPath& path)
{
    const std::string narrow = Resolve(path.GetNarrow());
    struct stat st;
    // lstat makes a link given as the path count as a link: it is unlinked and its target stays. A
    // missing path gives false.
    if (lstat(narrow.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return unlink(narrow.c_str()) == 0;
    // Depth first and physical: a link inside the tree is removed, what it points to is left alone.
    nftw(narrow.c_str(), &RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
    // The result of the walk is not used; what counts is whether the top folder is gone.
    return lstat(narrow.c_str(), &st) != 0;
}

// Never replaces an existing destination. The source is looked up with letter case ignored, the
// destination is used as written.
bool CFileManager::Rename(const CPath& destination, const CPath& source)
{
    const std::string from = Resolve(source.GetNarrow());
    const std::string to = destination.GetNarrow();
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors mean the flag is not supported; others, such as an existing
    // destination, are the real answer.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace flag: a hard link fails on an existing name just the same.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    // Between the two calls the file has both names; if the unlink fails, both remain and false is
    // returned. Folders can't be hard-linked, so they are not renamed on this path.
    return unlink(from.c_str()) == 0;
}

void CFileManager::EnterExecutableFolder()
{
    if (!g_RememberedFolder.IsEmpty())
        return;
    // Stored before the switch is tried, so a failed attempt isn't repeated either.
    g_RememberedFolder = GetWorkingFolder();
    if (!SetWorkingFolder(GetExecutableFolder()))
        LK_LOG(kChannel, 3, "cannot enter the executable's folder \"%s\"", GetExecutableFolder().GetNarrow().c_str());
}

void CFileManager::SetProductFolders(const std::u16string& company, const std::u16string& product)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Company = company;
    m_Product = product;
}

// Puts company and then product below the base. An empty product or base gives an empty path, so
// that a bare base folder is never taken for the product's own.
CPath CFileManager::ProductFolderUnder(const CPath& base)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Product.empty() || base.IsEmpty())
        return {};
    return CPath::Combine(CPath::Combine(base, m_Company), m_Product);
}

bool CFileManager::HasProduct()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return !m_Product.empty();
}

// HasProduct and ProductFolderUnder take m_Lock one after the other; holding it here around both
// would deadlock.
CPath CFileManager::GetUserDataFolder()
{
    // Until the product is known there is no folder, and the file sources ask on every read: the base folders
    // are not looked up for nothing.
    return HasProduct() ? ProductFolderUnder(GetAppDataFolder()) : CPath();
}

CPath CFileManager::GetCommonDataFolder()
{
    // An absolute path in this variable replaces the search, even before a product is known. If it
    // isn't a folder the answer is empty, with no fallback to the system folders; a relative value
    // is ignored.
    if (const char* forced = std::getenv("LK_COMMON_DATA_DIR"); forced && forced[0] == '/')
    {
        struct stat st;
        return stat(forced, &st) == 0 && S_ISDIR(st.st_mode) ? CPath::FromNarrow(forced) : CPath();
    }
    if (!HasProduct())
        return {};
    // The first system folder that really contains the product's folder wins.
    for (const std::string& dir : lk::plat::GetSystemDataDirs())
    {
        const CPath candidate = ProductFolderUnder(CPath::FromNarrow(dir));
        if (candidate.IsEmpty())
            return {};
        struct stat st;
        if (stat(candidate.GetNarrow().c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return candidate;
    }
    return {};
}

CFileManager* GetFileManager()
{
    // The acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished manager, without taking the mutex.
    CFileManager* manager = g_FileManager.load(std::memory_order_acquire);
    if (manager)
        return manager;
    std::lock_guard<std::mutex> guard(g_FileManagerCreation);
    // Looked at again under the mutex, because another thread may have made the manager while this
    // one waited.
    manager = g_FileManager.load();
    if (manager == nullptr)
    {
        manager = new CFileManager();
        g_FileManager.store(manager, std::memory_order_release);
    }
    return manager;
}

void DestroyFileManager()
{
    // Held until the destructor is done, so a new manager can't be constructed while the old pools
    // are still set. Pointers obtained from GetFileManager earlier are invalid afterwards.
    std::lock_guard<std::mutex> guard(g_FileManagerCreation);
    delete g_FileManager.exchange(nullptr);
}
} // namespace lk::fs
