/*
 * Finds, reads and lists files through an ordered list of sources. Route first decides whether a
 * request belongs to one source; if not, the sources are asked in list order. A folder source
 * joins the name to its base folder and leaves the work to the file manager, and the all-users
 * source also checks owner and write permissions on the way. The default sources sit in one table
 * for the process, made at first use and shared with the access object until DestroyFileAccess
 * drops both.
 */
#include "core/fs/file_access.h"

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"

namespace lk::fs
{
namespace
{
std::mutex g_AccessCreation;
CFileAccess* g_FileAccess = nullptr;
std::mutex g_TableLock;
std::array<FileAccessProxyPtr, kSourceIdCount>* g_DefaultSources = nullptr;

std::array<FileAccessProxyPtr, kSourceIdCount>& DefaultSources()
{
    // Made once, in id order, at the first use; the data-folder sources look their folders up when first needed.
    std::lock_guard<std::mutex> guard(g_TableLock);
    if (g_DefaultSources == nullptr)
    {
        auto* table = new std::array<FileAccessProxyPtr, kSourceIdCount>();
        (*table)[kSourceUnspecified] = std::make_shared<CFapUnspecified>();
        (*table)[kSourceWorkingDir] = std::make_shared<CFapWorkingDir>();
        (*table)[kSourceAppDataDir] = std::make_shared<CFapAppDataDir>();
        (*table)[kSourceCommonAppDataDir] = std::make_shared<CFapCommonAppDataDir>();
        (*table)[kSourceCustomDir] = std::make_shared<CFapUnspecified>();
        g_DefaultSources = table;
    }
    return *g_DefaultSources;
}

bool IsTrustedEntry(const std::string& path, std::string& reason)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
    {
        reason = "can not be examined";
        return false;
    }
    // A link's own mode normally has all write bits set on Linux and would fail the test below.
    // For a link, stat therefore overwrites st, and owner and mode are those of the target.
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0)
    {
        reason = "is a broken link";
        return false;
    }
    if (st.st_uid != 0 && st.st_uid != geteuid())
    {
        reason = "belongs to another user";
        return false;
    }
    // Mode 0755 has neither bit and passes; 0775 has the group's write bit and is refused.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    {
        reason = "is writable by other users";
        return false;
    }
    return true;
}
} // namespace

bool IsAbsolutePath(const std::u16string& path)
{
    if (path.empty())
        return false;
    if (path[0] == u'/' || path[0] == u'\\')
        return true;
    // A drive letter: data written on the original system; served unchanged, so it is simply not found here.
    const char16_t c = path[0];
    // "C:" and "c:/x" count as absolute, a lone "C" or "1:" does not.
    return ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) && path.size() >= 2 && path[1] == u':';
}

CFapFileManager::CFapFileManager(int32_t sourceId, CPath baseFolder)
    : CFileAccessProxy(sourceId), m_BaseFolder(std::move(baseFolder))
{
}

bool CFapFileManager::Join(const CPath& path, CPath& joined)
{
    const CPath base = GetBaseFolder();
    // A data folder that is not known must fail here. With an empty base it would pass for a
    // source without a folder, whose names skip the check below.
    if (base.IsEmpty() && (m_SourceId == kSourceAppDataDir || m_SourceId == kSourceCommonAppDataDir))
        return false;
    // An empty name is the base folder itself (listings).
    if (!base.IsEmpty() && !path.m_Text.empty() && !CheckSafeRelativeName(path.m_Text, "CFileAccess"))
        return false;
    joined = CPath::Combine(base, path.m_Text);
    joined.m_Source = path.m_Source;
    return true;
}

bool CFapFileManager::Exists(const CPath& path)
{
    CPath joined;
    // The order matters: joined is filled only when Join succeeds, and a missing file stops before
    // IsServable, which for the all-users source would log an error about it.
    return Join(path, joined) && GetFileManager()->Exists(joined) && IsServable(joined);
}

bool CFapFileManager::ReadFile(const CPath& path, FileData& data)
{
    CPath joined;
    return Join(path, joined) && MayOpen(joined) && GetFileManager()->MapFile(joined, data);
}

std::vector<FileEntry> CFapFileManager::FindFiles(const CPath& path, const std::u16string& mask, bool recursive)
{
    CPath joined;
    if (!Join(path, joined))
        return {};
    std::vector<FileEntry> entries = GetFileManager()->FindFiles(joined, mask, recursive, true);
    // Listings drop what Exists would deny, so a caller is not offered a file that this source
    // then refuses.
    std::erase_if(entries, [this](const FileEntry& entry) { return !IsServable(entry.path); });
    return entries;
}

CFapDataFolder::CFapDataFolder(int32_t sourceId) : CFapFileManager(sourceId, CPath()) {}

CPath CFapDataFolder::GetBaseFolder()
{
    std::lock_guard<std::mutex> lock(m_BaseLock);
    // Looked up late and under the lock, since several threads may ask first. While both folders
    // are empty m_Known stays false and the next call asks again; a known user folder with an
    // empty common one settles the answer as empty.
    if (!m_Known)
    {
        CFileManager* files = GetFileManager();
        const CPath user = files->GetUserDataFolder();
        m_BaseFolder = m_SourceId == kSourceAppDataDir ? user : files->GetCommonDataFolder();
        // Once company and product are known the answer is final, also when the system has no all-users layer.
        m_Known = !user.IsEmpty() || !m_BaseFolder.IsEmpty();
    }
    return m_BaseFolder;
}

bool CFapCommonAppDataDir::MayOpen(const CPath& joined)
{
    // Checked before the file is opened: opening what another user planted (a pipe) could block. A missing file
    // is left to the mapping, which logs the failed open.
    return !GetFileManager()->Exists(joined) || IsServable(joined);
}

bool CFapCommonAppDataDir::IsServable(const CPath& joined)
{
    return IsTrustedSystemFile(joined, GetBaseFolder());
}

// Walks upwards by cutting the last path part. For root "/a/b" and file "/a/b/c/d" it checks
// "/a/b/c/d", "/a/b/c" and "/a/b", then stops. Only lengths are compared with the root, so the
// caller must pass a file that lies below it.
bool IsTrustedSystemFile(const CPath& file, const CPath& root)
{
    const std::string filePath = GetFileManager()->Resolve(file.GetNarrow());
    std::string rootPath = root.GetNarrow();
    // With a trailing slash left on, "/a/b/" would be longer than the folder "/a/b", and the walk
    // would end before checking the root itself.
    while (rootPath.size() > 1 && rootPath.back() == '/')
        rootPath.pop_back();
    // The file itself, then each folder up to and including the layer's root.
    std::string current = filePath;
    for (;;)
    {
        std::string reason;
        if (!IsTrustedEntry(current, reason))
        {
            LK_LOG("CFileAccess", 3, "Refused '%s' of the all-users data folder: '%s' %s", filePath.c_str(),
                   current.c_str(), reason.c_str());
            return false;
        }
        if (current.size() <= rootPath.size())
            return true;
        const size_t slash = current.rfind('/');
        if (slash == std::string::npos)
            return true;
        // The cut at a leading slash would leave an empty string, so the top folder is written out
        // as "/".
        current = slash == 0 ? "/" : current.substr(0, slash);
        if (current.size() < rootPath.size())
            return true;
    }
}

// The all-users layer gets position 0 and the working folder position 1. Searches go in this
// order, so a file in the first hides one of the same name in the second.
CFileAccess::CFileAccess()
{
    // The all-users layer is registered even where the system has none (it then has no files), so that the
    // working folder keeps its position for paths that name their source.
    AddDefaultSource(kSourceCommonAppDataDir);
    AddDefaultSource(kSourceWorkingDir);
}

// An absolute path beats the index, and a valid index beats the path's own source. That source is
// a position in the list, where 0 means none was named, so position 0 can be picked only by index.
// When routed is true and the result is null, as for source 5 in a list of two, the request fails
// instead of searching the other sources.
FileAccessProxyPtr CFileAccess::Route(const CPath& path, int32_t index, bool& routed) const
{
    routed = true;
    if (IsAbsolutePath(path.m_Text))
        return GetDefaultSource(kSourceUnspecified);
    if (index >= 0 && index < GetSourceCount())
        return m_Sources[static_cast<size_t>(index)];
    if (path.m_Source != 0)
        return GetSource(path.m_Source);
    routed = false;
    return nullptr;
}

bool CFileAccess::Exists(const CPath& path, int32_t index)
{
    bool routed = false;
    if (FileAccessProxyPtr source = Route(path, index, routed); routed)
        return source && source->Exists(path);
    for (const FileAccessProxyPtr& source : m_Sources)
    {
        if (source->Exists(path))
            return true;
    }
    return false;
}

bool CFileAccess::ReadFile(const CPath& path, FileData& data, int32_t index)
{
    bool routed = false;
    if (FileAccessProxyPtr source = Route(path, index, routed); routed)
        return source && source->ReadFile(path, data);
    // The first source that delivers wins; a source that refuses or fails to map the file just
    // passes the request on to the next.
    for (const FileAccessProxyPtr& source : m_Sources)
    {
        if (source->ReadFile(path, data))
            return true;
    }
    return false;
}

std::vector<FileEntry> CFileAccess::FindFiles(const CPath& path, const std::u16string& mask, bool recursive,
                                              int32_t index)
{
    bool routed = false;
    if (FileAccessProxyPtr source = Route(path, index, routed); routed)
        return source ? source->FindFiles(path, mask, recursive) : std::vector<FileEntry>();
    std::vector<FileEntry> all;
    for (const FileAccessProxyPtr& source : m_Sources)
    {
        std::vector<FileEntry> entries = source->FindFiles(path, mask, recursive);
        // Nothing is merged: a name present in two sources is listed twice, in source order.
        all.insert(all.end(), entries.begin(), entries.end());
    }
    return all;
}

std::vector<FileEntry> CFileAccess::FindFilesIn(const CPath& path, const std::u16string& mask, bool recursive,
                                                const std::vector<int32_t>& indices)
{
    std::vector<FileEntry> all;
    for (const int32_t index : indices)
    {
        // An index outside the list is not skipped. For a relative path without a source, -1
        // searches every source, so its entries can come in addition to those of the other
        // indices.
        std::vector<FileEntry> entries = FindFiles(path, mask, recursive, index);
        all.insert(all.end(), entries.begin(), entries.end());
    }
    return all;
}

bool CFileAccess::ExistsIn(const CPath& path, const std::vector<int32_t>& indices)
{
    for (const int32_t index : indices)
    {
        if (Exists(path, index))
            return true;
    }
    return false;
}

bool CFileAccess::ReadFileIn(const CPath& path, FileData& data, const std::vector<int32_t>& indices)
{
    for (const int32_t index : indices)
    {
        if (ReadFile(path, data, index))
            return true;
    }
    return false;
}

FileAccessProxyPtr CFileAccess::GetSource(int32_t position) const
{
    if (position < 0 || position >= GetSourceCount())
        return nullptr;
    return m_Sources[static_cast<size_t>(position)];
}

void CFileAccess::AddDefaultSource(int32_t id)
{
    // The list holds the same object as the table. A later SetDefaultSource changes the table
    // only, not lists already built, and adding an id twice makes it be asked twice.
    if (FileAccessProxyPtr source = GetDefaultSource(id))
        m_Sources.push_back(source);
}

void CFileAccess::AddCustomFolder(const CPath& folder)
{
    m_Sources.push_back(std::make_shared<CFapCustomDir>(folder));
}

void CFileAccess::AddSource(const FileAccessProxyPtr& source)
{
    if (source)
        m_Sources.push_back(source);
}

// Unlike Exists, this ignores a source named in the path and asks all in order.
FileAccessProxyPtr CFileAccess::FindSourceFor(const CPath& path)
{
    if (!IsAbsolutePath(path.m_Text))
    {
        for (const FileAccessProxyPtr& source : m_Sources)
        {
            if (source->Exists(path))
                return source;
        }
    }
    // Reached by absolute paths and by relative names that no listed source has; null means not
    // found here either.
    FileAccessProxyPtr unspecified = GetDefaultSource(kSourceUnspecified);
    return unspecified->Exists(path) ? unspecified : nullptr;
}

CFileAccess* GetFileAccess()
{
    // The constructor takes g_TableLock while this lock is held. Code that needs both must take
    // them in this order, as DestroyFileAccess does, or two threads could deadlock.
    std::lock_guard<std::mutex> guard(g_AccessCreation);
    if (g_FileAccess == nullptr)
        g_FileAccess = new CFileAccess();
    return g_FileAccess;
}

void DestroyFileAccess()
{
    std::lock_guard<std::mutex> guard(g_AccessCreation);
    // Pointers from GetFileAccess dangle after this, while sources still held through a shared
    // pointer live on. The next use builds both objects anew.
    delete g_FileAccess;
    g_FileAccess = nullptr;
    std::lock_guard<std::mutex> table(g_TableLock);
    delete g_DefaultSources;
    g_DefaultSources = nullptr;
}

FileAccessProxyPtr GetDefaultSource(int32_t id)
{
    if (id < 0 || id >= kSourceIdCount)
        return nullptr;
    return DefaultSources()[static_cast<size_t>(id)];
}

void SetDefaultSource(int32_t id, const FileAccessProxyPtr& source)
{
    // An id out of range is ignored. A null source empties the slot, and AddDefaultSource then
    // adds nothing for that id.
    if (id >= 0 && id < kSourceIdCount)
        DefaultSources()[static_cast<size_t>(id)] = source;
}
} // namespace lk::fs
