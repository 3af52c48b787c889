#pragma once
// Game packs ("*.pack"): read-only archives of game files with a sorted table of 240-byte entries (UTF-16
// names) at their start. The manager finds them in the data folders, serves single files out of the mapped
// ones to the file sources, and registers the packed packages stored in "game.pack" with the resource manager.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_access.h"
#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "core/misc/fixed_string.h"

namespace lk::fs
{
using PackEntryName = lk::String<char16_t, 112>;

class CGamePack
{
public:
    static constexpr uint32_t kMagic = 0x02504B4C;
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kEntrySize = 240;
    static constexpr uint32_t kCharSize = 2;

    CGamePack() = default;
    ~CGamePack();
    CGamePack(const CGamePack&) = delete;
    CGamePack& operator=(const CGamePack&) = delete;

    // Maps the file and checks header and table (every name, hash, order and file range inside the pack); a
    // pack that fails is logged on "gamepack" and left closed.
    [[nodiscard]] bool Open(const CPath& path, bool keepMapped);
    void Close();
    // Maps the file again; it is checked anew, since it may have changed while it was unmapped.
    [[nodiscard]] bool Map();
    void Unmap();
    bool IsMapped() const { return m_Header != nullptr; }

    const lk::String<char, 88>& GetId() const { return m_Id; }
    const CPath& GetPath() const { return m_Path; }

    // The entry's record inside the mapping, or null. ASCII capitals of the name are looked up in lower case.
    const uint8_t* FindEntry(const PackEntryName& name) const;
    bool Contains(const PackEntryName& name) const { return FindEntry(name) != nullptr; }
    // A view into the mapping (kind 3), valid while the pack stays mapped; the record is untouched on failure.
    [[nodiscard]] bool ReadFile(const PackEntryName& name, FileData& data) const;
    // Entries, in table order, whose names match the mask: '?' one character, '*' any run including '/'.
    std::vector<FileEntry> FindFiles(const std::u16string& mask) const;
    // Asks the system to read the mapped pack in ahead of use.
    void Prefetch() const;

    void PushPackageName(const lk::String<char, 88>& name) { m_PackageNames.push_back(name); }
    [[nodiscard]] bool PopPackageName(lk::String<char, 88>& name);

private:
    // Header and table checks of a mapping; false after the refusal was logged.
    [[nodiscard]] static bool Validate(const FileData& file, const std::string& where);
    void SetPointers();

    lk::String<char, 88> m_Id;
    CPath m_Path;
    FileData m_File;
    std::deque<lk::String<char, 88>> m_PackageNames;
    const uint8_t* m_Header = nullptr;
    const uint8_t* m_FirstEntry = nullptr;
    const uint8_t* m_EndOfEntries = nullptr;
};

class CGamePackManager
{
public:
    // Created on first use; lives until the process ends (DestroyInstance is for tests).
    static CGamePackManager& GetInstance();
    static void DestroyInstance();

    CGamePackManager() = default;
    ~CGamePackManager();
    CGamePackManager(const CGamePackManager&) = delete;
    CGamePackManager& operator=(const CGamePackManager&) = delete;

    // Finds every "*.pack" at the top of each file source (all but the packs' own), in registry order; the
    // first pack of a file name wins. Subfolders are not searched, and a source without packs is no error.
    void ScanPacks();
    bool HasPack(const lk::String<char, 88>& id) const;
    // Maps the pack and registers each "*.pkg" entry with the resource manager, straight from the mapping.
    [[nodiscard]] bool AddPackagesFromPack(const lk::String<char, 88>& id);
    // Unregisters those packages in registration order, then unmaps the pack; a pack whose package is still
    // in use stays mapped.
    void RemovePackagesOfPack(const lk::String<char, 88>& id);

    // Single files out of the mapped packs, in id order. Paths of 112 characters or more are never found.
    bool Exists(const CPath& path);
    [[nodiscard]] bool ReadFile(const CPath& path, FileData& data);
    std::vector<FileEntry> FindFiles(const CPath& folder, const std::u16string& mask, bool recursive);

    // A pack of the same id is replaced, unless one of its packages is still in use.
    [[nodiscard]] bool AddPack(const CPath& path, bool keepMapped, lk::String<char, 88>& id);
    // Drops the pack opened from exactly this path, unless one of its packages is still in use.
    void RemovePack(const CPath& path);
    std::vector<FileEntry> FindFilesInPack(const lk::String<char, 88>& id, const CPath& folder,
                                           const std::u16string& mask, bool recursive);
    void UnmapAll();
    void PrefetchAll();

    // The pack of an id, or null.
    CGamePack* GetPack(const lk::String<char, 88>& id) const;

private:
    static std::vector<FileEntry> ListPack(const CGamePack& pack, const CPath& folder, const std::u16string& mask,
                                           bool recursive);
    // Unregisters the packages of a pack and unmaps it; false (logged, left mapped) while one is still in use.
    [[nodiscard]] bool DropPackagesOf(CGamePack& pack);
    // The first mapped pack that holds the path, or null.
    CGamePack* FindMappedPackFor(const CPath& path, PackEntryName& name) const;

    std::map<lk::String<char, 88>, std::unique_ptr<CGamePack>> m_Packs;
};

// The file source of the mapped game packs (source id 2).
class CFapGamePackManager : public CFileAccessProxy
{
public:
    CFapGamePackManager() : CFileAccessProxy(kSourceGamePacks) {}

    bool Exists(const CPath& path) override;
    [[nodiscard]] bool ReadFile(const CPath& path, FileData& data) override;
    std::vector<FileEntry> FindFiles(const CPath& path, const std::u16string& mask, bool recursive) override;
};

// Fills the default source slot of the game packs with their source (core cannot make it itself).
void InstallGamePackSource();
} // namespace lk::fs
