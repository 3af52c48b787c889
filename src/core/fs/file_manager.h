#pragma once
// The engine's single door to the file system: pooled file handles, read-only mappings of whole files,
// listings by wildcard mask (sorted by name), the shell folders, folder chains, copying and removing.
// Lookups that miss fall back to a case-insensitive match, because game data made for a case-insensitive
// file system names files in any letter case.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/fs/element_pool.h"
#include "core/fs/file_data.h"
#include "core/fs/path.h"

namespace lk::fs
{
// One open file; the descriptor is -1 while the record is not in use.
struct FileDescription
{
    int m_Fd = -1;
};

// One mapping: the view (null while not in use), its length and the file it maps.
struct MemMappingDescription
{
    const uint8_t* m_View = nullptr;
    size_t m_Length = 0;
    FileDescription* m_File = nullptr;
};

// Open flags.
enum : uint32_t
{
    kOpenRead = 1,
    kOpenReadWrite = 2, // clear: read access only
    kOpenCreate = 4,    // create, replacing an existing file; clear: open an existing file
    kOpenWriteNew = kOpenReadWrite | kOpenCreate,
};

class CFileManager
{
public:
    static constexpr size_t kFilePoolSize = 1024;
    static constexpr size_t kMappingPoolSize = 256;

    CFileManager();
    virtual ~CFileManager();
    CFileManager(const CFileManager&) = delete;
    CFileManager& operator=(const CFileManager&) = delete;

    virtual FileDescription* Open(const CPath& path, uint32_t flags);
    virtual void Close(FileDescription* file);
    virtual uint32_t Read(FileDescription* file, void* buffer, uint32_t count);
    virtual uint32_t Write(FileDescription* file, const void* buffer, uint32_t count);
    // origin: 0 the start, 1 the current position, 2 the end.
    [[nodiscard]] virtual bool Seek(FileDescription* file, int32_t distance, int32_t origin);
    virtual uint32_t GetFileSizeByPath(const CPath& path);
    virtual uint32_t GetSize(FileDescription* file);
    virtual bool Exists(const CPath& path);
    virtual bool IsDirectory(const CPath& path);
    // A read-only view of the whole file (kind 2); an empty file can't be mapped.
    [[nodiscard]] virtual bool MapFile(const CPath& path, FileData& data);
    virtual void UnmapFile(FileData& data);
    virtual std::vector<FileEntry> FindFiles(const CPath& folder, const std::u16string& mask, bool recursive,
                                             bool filesOnly);
    [[nodiscard]] virtual bool SetWorkingFolder(const CPath& path);
    virtual CPath GetWorkingFolder();
    // The per-user data base ($XDG_DATA_HOME or ~/.local/share).
    virtual CPath GetAppDataFolder();
    // The first system data base ($XDG_DATA_DIRS); read only, see GetCommonDataFolder.
    virtual CPath GetCommonAppDataFolder();
    // The private temporary folder, ending with '/'.
    virtual CPath GetTempFolder();
    [[nodiscard]] virtual bool CreateFolders(const CPath& path);
    // Access rights are never widened on this platform: logged and left alone.
    virtual void GrantFullAccess(const CPath& path, bool inherit);
    // The program's folder, ending with '/'.
    virtual CPath GetExecutableFolder();

    // Mobile application packages do not exist here: empty answers.
    virtual std::vector<FileEntry> FindFilesInAppPackage(const CPath& path, const std::u16string& mask, bool recursive,
                                                         int32_t package);
    virtual bool ExistsInAppPackage(const CPath& path, int32_t package);
    [[nodiscard]] virtual bool ReadFileFromAppPackage(const CPath& path, FileData& data, int32_t package);
    [[nodiscard]] virtual bool ReleaseAppPackageFile(FileData& data);

    // Fails when the destination exists.
    [[nodiscard]] bool CopyFile(const CPath& destination, const CPath& source);
    [[nodiscard]] bool CopyFolder(const CPath& destination, const CPath& source);
    // Removes a file, or a folder with everything below it; links are removed, never followed.
    [[nodiscard]] bool RemoveTree(const CPath& path);
    // Fails when the destination exists.
    [[nodiscard]] bool Rename(const CPath& destination, const CPath& source);
    void EnterExecutableFolder();

    // Like CreateFolders, but missing folders are made private to the user (0700): the user data folders.
    [[nodiscard]] bool CreatePrivateFolders(const CPath& path);

    // The company and product that name the game's data folders (from the application description).
    void SetProductFolders(const std::u16string& company, const std::u16string& product);
    // $XDG_DATA_HOME/<company>/<product>; empty until the product is known. Not created here.
    CPath GetUserDataFolder();
    // The read-only all-users layer: LK_COMMON_DATA_DIR, or the first existing <dir>/<company>/<product> over
    // $XDG_DATA_DIRS. Empty when there is none; never created.
    CPath GetCommonDataFolder();

    // The existing path, or the path whose components match it but for letter case (logged once); the path
    // unchanged when neither exists.
    std::string Resolve(const std::string& pathUtf8);
    // The path of a file about to be created: its folder found as Resolve finds it, the name kept as given.
    std::string ResolveForCreation(const std::string& pathUtf8);

    // The pools (for diagnostics and tests).
    static StaticElementContainer<FileDescription>* GetFilePool();
    static StaticElementContainer<MemMappingDescription>* GetMappingPool();

private:
    void ListFolder(const std::u16string& folderText, int32_t source, const std::u16string& mask, bool recursive,
                    bool filesOnly, std::vector<FileEntry>& out);
    bool HasProduct();
    CPath ProductFolderUnder(const CPath& base);
    // Closes the mapping's file (when it has one) and gives the record back to its pool.
    void ReleaseMapping(MemMappingDescription* mapping);
    [[nodiscard]] bool MakeFolders(const CPath& path, uint32_t mode);

    int32_t m_LogErrors = 1;
    std::mutex m_Lock;
    std::u16string m_Company;
    std::u16string m_Product;
    std::set<std::string> m_CaseFallbacksLogged;
};

CFileManager* GetFileManager();
// Deletes the singleton; the next GetFileManager makes a new one (tests).
void DestroyFileManager();
} // namespace lk::fs
