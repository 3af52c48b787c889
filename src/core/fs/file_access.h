#pragma once
// File sources: whole files are read by relative path from a list of sources asked in turn (the all-users game
// data folder first, then the working folder); the first that has the file serves it. Absolute paths bypass
// the list.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/fs/file_data.h"
#include "core/fs/path.h"

namespace lk::fs
{
// Source ids.
enum : int32_t
{
    kSourceUnspecified = 0,
    kSourceWorkingDir = 1,
    kSourceGamePacks = 2,
    kSourceAppDataDir = 3,
    kSourceCommonAppDataDir = 4,
    kSourceCustomDir = 5,
    kSourceIdCount = 9, // ids 6 to 8 name mobile application packages, which have no source here
};

class CFileAccessProxy
{
public:
    explicit CFileAccessProxy(int32_t sourceId) : m_SourceId(sourceId) {}
    virtual ~CFileAccessProxy() = default;
    CFileAccessProxy(const CFileAccessProxy&) = delete;
    CFileAccessProxy& operator=(const CFileAccessProxy&) = delete;

    virtual bool Exists(const CPath& path) = 0;
    [[nodiscard]] virtual bool ReadFile(const CPath& path, FileData& data) = 0;
    // Files only.
    virtual std::vector<FileEntry> FindFiles(const CPath& path, const std::u16string& mask, bool recursive) = 0;

    int32_t GetSourceId() const { return m_SourceId; }

protected:
    int32_t m_SourceId;
};

// A folder source: paths are joined to the base folder and served by the file manager (mappings, kind 2).
class CFapFileManager : public CFileAccessProxy
{
public:
    CFapFileManager(int32_t sourceId, CPath baseFolder);

    bool Exists(const CPath& path) override;
    [[nodiscard]] bool ReadFile(const CPath& path, FileData& data) override;
    std::vector<FileEntry> FindFiles(const CPath& path, const std::u16string& mask, bool recursive) override;

    virtual CPath GetBaseFolder() { return m_BaseFolder; }

protected:
    // The joined path; false for a data-folder source whose folder is not known, and (logged) for a relative
    // name that would leave a non-empty base folder.
    [[nodiscard]] bool Join(const CPath& path, CPath& joined);
    // Whether a file found below the base may be served (all of them, except for the all-users layer).
    virtual bool IsServable(const CPath&) { return true; }
    // Whether a read may open the joined path. Only a source that refuses files looks before it opens: for the
    // others the look could never refuse and would cost a lookup on every read.
    virtual bool MayOpen(const CPath&) { return true; }

    CPath m_BaseFolder;
};

// A source on one of the game's data folders. The folder is known only once the application description has
// named company and product: it is asked of the file manager when first needed and then kept. Until it is
// known the source has no files, rather than serving the working folder under an empty base.
class CFapDataFolder : public CFapFileManager
{
public:
    explicit CFapDataFolder(int32_t sourceId);
    CPath GetBaseFolder() override;

private:
    std::mutex m_BaseLock;
    bool m_Known = false;
};

class CFapUnspecified : public CFapFileManager
{
public:
    CFapUnspecified() : CFapFileManager(kSourceUnspecified, CPath()) {}
};

class CFapWorkingDir : public CFapFileManager
{
public:
    CFapWorkingDir() : CFapFileManager(kSourceWorkingDir, CPath(u"./")) {}
};

// The user's data folder of the game.
class CFapAppDataDir : public CFapDataFolder
{
public:
    CFapAppDataDir() : CFapDataFolder(kSourceAppDataDir) {}
};

// The all-users game data folder: a read-only system layer. A file is served only when neither it nor a folder
// between it and the layer's root can be changed by other users (owned by root or the current user, not
// writable by group or others): otherwise any local user could replace the game's data for everyone.
class CFapCommonAppDataDir : public CFapDataFolder
{
public:
    CFapCommonAppDataDir() : CFapDataFolder(kSourceCommonAppDataDir) {}

protected:
    bool IsServable(const CPath& joined) override;
    bool MayOpen(const CPath& joined) override;
};

class CFapCustomDir : public CFapFileManager
{
public:
    explicit CFapCustomDir(CPath folder) : CFapFileManager(kSourceCustomDir, std::move(folder)) {}
};

// True when the file and every folder from root down to it are owned by root or the current user and not
// writable by group or others; otherwise logs on channel "CFileAccess" and returns false.
bool IsTrustedSystemFile(const CPath& file, const CPath& root);

using FileAccessProxyPtr = std::shared_ptr<CFileAccessProxy>;

class CFileAccess
{
public:
    // Registers the all-users data-folder source (position 0; it has no files while that folder is unknown or
    // absent) and the working-folder source (position 1).
    CFileAccess();

    // index: a registry position that alone serves the request, or -1 for none.
    bool Exists(const CPath& path, int32_t index = -1);
    [[nodiscard]] bool ReadFile(const CPath& path, FileData& data, int32_t index = -1);
    std::vector<FileEntry> FindFiles(const CPath& path, const std::u16string& mask, bool recursive, int32_t index = -1);
    std::vector<FileEntry> FindFilesIn(const CPath& path, const std::u16string& mask, bool recursive,
                                       const std::vector<int32_t>& indices);
    bool ExistsIn(const CPath& path, const std::vector<int32_t>& indices);
    [[nodiscard]] bool ReadFileIn(const CPath& path, FileData& data, const std::vector<int32_t>& indices);

    int32_t GetSourceCount() const { return static_cast<int32_t>(m_Sources.size()); }
    FileAccessProxyPtr GetSource(int32_t position) const;
    // Appends the default source of that id, when there is one.
    void AddDefaultSource(int32_t id);
    void AddCustomFolder(const CPath& folder);
    // Appends a source made elsewhere (the game packs register theirs this way).
    void AddSource(const FileAccessProxyPtr& source);
    // For a relative path the first registered source that has it; else the unspecified source when it has it.
    FileAccessProxyPtr FindSourceFor(const CPath& path);

private:
    // The one source that serves the path alone: set when routed (absolute path, index or path source), null
    // with routed false when every registered source is to be asked.
    FileAccessProxyPtr Route(const CPath& path, int32_t index, bool& routed) const;

    std::vector<FileAccessProxyPtr> m_Sources;
};

CFileAccess* GetFileAccess();
// Deletes the registry and the default sources; the next use makes them again with the folders of then (tests).
void DestroyFileAccess();
// The shared default source of an id; empty for ids without one (game packs until they register theirs).
FileAccessProxyPtr GetDefaultSource(int32_t id);
// Fills the default slot of an id (the game packs' source).
void SetDefaultSource(int32_t id, const FileAccessProxyPtr& source);

// An absolute path ('/' or '\' first, or a drive letter and colon) is served as it is, never through the sources.
bool IsAbsolutePath(const std::u16string& path);
} // namespace lk::fs
