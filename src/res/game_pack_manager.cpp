/*
 * Serves files out of packs mapped into memory, as one source of the engine's file access. A
 * CGamePack maps and validates one pack, finds entries by binary search in the mapped table and
 * returns views into the mapping. The manager keeps packs by id: ScanPacks checks them but leaves
 * them unmapped, and AddPackagesFromPack maps one and registers its packages. Lookups see mapped
 * packs only. Registered packages read the mapping in place, so they are unregistered before a
 * pack is removed or replaced. CFapGamePackManager forwards file access calls to the single
 * manager.
 */
#include "res/game_pack_manager.h"

#include <sys/mman.h>
#include <unistd.h>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/misc/ascii.h"
#include "core/misc/little_endian.h"
#include "core/misc/text.h"
#include "res/resource_manager.h"

namespace lk::fs
{
namespace
{
using lk::misc::GetU16;
using lk::misc::GetU32;

CGamePackManager* g_GamePackManager = nullptr;

// Fields of a table entry, read from the mapping in place: nothing is ever written into it.
constexpr size_t kNameLength = 0;
constexpr size_t kNameHash = 4;
constexpr size_t kNameUnits = 8;
constexpr size_t kDataSize = 232;
constexpr size_t kDataOffset = 236;

uint16_t NameLength(const uint8_t* entry)
{
    return GetU16(entry + kNameLength);
}

uint16_t NameUnit(const uint8_t* entry, size_t index)
{
    return GetU16(entry + kNameUnits + 2 * index);
}

// Unsigned code units; a name sorts before every longer name that begins with it.
template <class UnitA, class UnitB> int CompareUnits(size_t lengthA, UnitA unitA, size_t lengthB, UnitB unitB)
{
    // The shared length is compared unit by unit, then the lengths decide: "ab" against "abc" is
    // equal over 2 units, and 2 < 3 gives -1. Validate and FindEntry must use the same order, or
    // the binary search would miss entries.
    const size_t common = std::min(lengthA, lengthB);
    for (size_t i = 0; i < common; ++i)
    {
        const uint16_t a = unitA(i);
        const uint16_t b = unitB(i);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

int CompareEntryWithName(const uint8_t* entry, const PackEntryName& name)
{
    return CompareUnits(
        NameLength(entry), [entry](size_t i) { return NameUnit(entry, i); }, name.Length(),
        [&name](size_t i) { return static_cast<uint16_t>(name[i]); });
}

bool EntryEquals(const uint8_t* entry, const PackEntryName& name)
{
    // Length and hash reject a mismatch cheaply; the units are still compared, because different
    // names can share a 16-bit hash.
    return NameLength(entry) == name.Length() && GetU16(entry + kNameHash) == name.GetHash() &&
           CompareEntryWithName(entry, name) == 0;
}

std::u16string EntryText(const uint8_t* entry)
{
    std::u16string text(NameLength(entry), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(NameUnit(entry, i));
    return text;
}

std::u16string Slashed(std::u16string text)
{
    for (char16_t& c : text)
    {
        if (c == u'\\')
            c = u'/';
    }
    return text;
}

// '?' one unit, '*' any run of units (none, and '/' too); every other unit itself, case counting.
bool MatchPattern(const std::u16string& mask, const std::u16string& name)
{
    // Only the latest star is remembered: on a mismatch the mask returns to just after it and the
    // star takes in one more unit. With "*.pkg" and "a.b.pkg" the star grows over "a", "a." and
    // "a.b" until ".pkg" fits at unit 3.
    size_t m = 0, n = 0;
    size_t starMask = std::u16string::npos, starName = 0;
    while (n < name.size())
    {
        if (m < mask.size() && mask[m] == u'*')
        {
            starMask = ++m;
            starName = n;
        }
        else if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n]))
        {
            ++m;
            ++n;
        }
        else if (starMask != std::u16string::npos)
        {
            m = starMask;
            n = ++starName;
        }
        else
        {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

// The part of a path after its last separator, as the pack's id; false when it does not fit an id.
bool PackIdOf(const CPath& path, lk::String<char, 88>& id)
{
    // The extension stays part of the id: "data/main.pack" gives "main.pack". Packs of the same
    // file name in different folders therefore share an id.
    const std::string narrow = path.GetNarrow();
    const size_t slash = narrow.rfind('/');
    const std::string name = slash == std::string::npos ? narrow : narrow.substr(slash + 1);
    if (name.size() > lk::String<char, 88>::kMaxLength)
        return false;
    id = lk::String<char, 88>(name);
    return true;
}

bool Refuse(const std::string& where, const std::string& why)
{
    LK_LOG("gamepack", 3, "%s is invalid", where.c_str());
    LK_LOG("gamepack", 3, "%s", why.c_str());
    return false;
}

std::string EntryFault(uint32_t index, const char* what)
{
    return "entry " + std::to_string(index) + ": " + what;
}
} // namespace

CGamePack::~CGamePack()
{
    Unmap();
}

// Later reads through the table do no bounds checks of their own, so name lengths, data ranges and
// order are proved here before the pointers are set. The steps build on each other: the header
// must fit before its fields are read, and the table before an entry is.
bool CGamePack::Validate(const FileData& file, const std::string& where)
{
    const uint64_t size = file.size;
    if (size < kHeaderSize)
        return Refuse(where, "the file has " + std::to_string(size) + " bytes, fewer than its header");
    const uint32_t magic = GetU32(file.data);
    const uint32_t count = GetU32(file.data + 4);
    const uint32_t packSize = GetU32(file.data + 8);
    const uint32_t charSize = GetU32(file.data + 12);
    if (magic != kMagic || packSize != size || charSize != kCharSize)
    {
        LK_LOG("gamepack", 3, "%s is invalid", where.c_str());
        LK_LOG("gamepack", 3, "magic: 0x%08X, expect: 0x%08X", magic, kMagic);
        LK_LOG("gamepack", 3, "pack_size: 0x%08X, expect: 0x%08X", packSize, file.size);
        LK_LOG("gamepack", 3, "char_size: 0x%08X, expect: 0x%08X", charSize, kCharSize);
        return false;
    }
    if (kHeaderSize + uint64_t{count} * kEntrySize > size)
        return Refuse(where, "its table of " + std::to_string(count) + " entries reaches beyond the pack");
    const uint8_t* previous = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = file.data + kHeaderSize + uint64_t{i} * kEntrySize;
        const uint16_t length = NameLength(entry);
        if (length > PackEntryName::kMaxLength)
            return Refuse(where, EntryFault(i, "its name is longer than 111 units"));
        const uint16_t hash = GetU16(entry + kNameHash);
        // The length test has to come first, since the hash runs over length * 2 bytes.
        if (hash == 0 || hash != lk::CalcStringHash(entry + kNameUnits, size_t{length} * 2))
            return Refuse(where, EntryFault(i, "its name hash is wrong"));
        // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32
        // bits and pass as inside the pack.
        if (uint64_t{GetU32(entry + kDataOffset)} + GetU32(entry + kDataSize) > size)
            return Refuse(where, EntryFault(i, "its data reaches beyond the pack"));
        if (previous)
        {
            const int order = CompareUnits(
                NameLength(previous), [previous](size_t k) { return NameUnit(previous, k); }, length,
                [entry](size_t k) { return NameUnit(entry, k); });
            // Lookups search by halves: the names must ascend strictly.
            if (order >= 0)
                return Refuse(where, EntryFault(i, "the table is not sorted by name"));
        }
        previous = entry;
    }
    return true;
}

bool CGamePack::Open(const CPath& path, bool keepMapped)
{
    // A pack already open is closed first, so a failure below leaves this object closed instead of
    // still serving the old file.
    Close();
    FileData file;
    if (!GetFileManager()->MapFile(path, file))
        return false;
    const std::string where = path.GetNarrow();
    lk::String<char, 88> id;
    bool valid = Validate(file, where);
    if (valid && !PackIdOf(path, id))
        valid = Refuse(where, "its file name is longer than an id can be");
    if (!valid)
    {
        (void)ReleaseFileData(&file);
        return false;
    }
    m_Path = path;
    m_Id = id;
    m_File = file;
    SetPointers();
    if (!keepMapped)
        Unmap();
    return true;
}

void CGamePack::SetPointers()
{
    m_Header = m_File.data;
    m_FirstEntry = m_Header + kHeaderSize;
    m_EndOfEntries = m_FirstEntry + uint64_t{GetU32(m_Header + 4)} * kEntrySize;
}

void CGamePack::Close()
{
    // An empty m_Path means closed, and Map refuses such a pack.
    if (m_Path.IsEmpty())
        return;
    Unmap();
    m_Path = CPath();
}

bool CGamePack::Map()
{
    if (IsMapped())
        return true;
    if (m_Path.IsEmpty())
        return false;
    FileData file;
    if (!GetFileManager()->MapFile(m_Path, file))
        return false;
    // The file is mapped afresh and may have changed since Open, so the checks run again. On
    // failure the path is kept and a later call can retry.
    if (!Validate(file, m_Path.GetNarrow()))
    {
        (void)ReleaseFileData(&file);
        return false;
    }
    m_File = file;
    SetPointers();
    return true;
}

// Views handed out by ReadFile point into this mapping and dangle once it is released, so their
// users must be done by then. The path stays, which lets Map bring the pack back.
void CGamePack::Unmap()
{
    if (m_File.data)
        (void)ReleaseFileData(&m_File);
    m_Header = m_FirstEntry = m_EndOfEntries = nullptr;
}

const uint8_t* CGamePack::FindEntry(const PackEntryName& name) const
{
    if (!IsMapped() || m_FirstEntry == m_EndOfEntries)
        return nullptr;
    // The key is built on the stack: a lookup allocates nothing.
    char16_t lower[PackEntryName::kCapacity];
    // Only A to Z are folded, so "Data/A.XML" looks for "data/a.xml". Entries are compared as
    // stored: a name has to be in lower case in the pack to be found.
    for (size_t i = 0; i < name.Length(); ++i)
    {
        const char16_t c = name[i];
        lower[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    PackEntryName key;
    key.AssignCount(lower, name.Length());
    // The first entry not before the key.
    size_t lo = 0;
    // With entries a, c, e and key c: lo 0, hi 3, and mid 1 is not before the key, so hi becomes
    // 1; mid 0 is before it, so lo becomes 1, the entry wanted. A key after the last entry ends
    // with lo at the count.
    size_t hi = static_cast<size_t>(m_EndOfEntries - m_FirstEntry) / kEntrySize;
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if (CompareEntryWithName(m_FirstEntry + mid * kEntrySize, key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    const uint8_t* entry = m_FirstEntry + lo * kEntrySize;
    // lo is only where the key would stand, which may be the end of the table or another name. The
    // end test comes first, or EntryEquals would read beyond the table.
    return entry < m_EndOfEntries && EntryEquals(entry, key) ? entry : nullptr;
}

bool CGamePack::ReadFile(const PackEntryName& name, FileData& data) const
{
    const uint8_t* entry = FindEntry(name);
    if (!entry)
        return false;
    // Offset and size were checked against the pack when it was mapped. Nothing is copied, so the
    // view holds only until Unmap.
    data.data = m_Header + GetU32(entry + kDataOffset);
    data.size = GetU32(entry + kDataSize);
    data.kind = kFileDataPackView;
    return true;
}

std::vector<FileEntry> CGamePack::FindFiles(const std::u16string& mask) const
{
    std::vector<FileEntry> found;
    if (!IsMapped())
        return found;
    const std::u16string pattern = Slashed(mask);
    for (const uint8_t* entry = m_FirstEntry; entry < m_EndOfEntries; entry += kEntrySize)
    {
        std::u16string name = Slashed(EntryText(entry));
        if (MatchPattern(pattern, name))
            found.push_back(FileEntry{CPath(std::move(name)), 0});
    }
    return found;
}

void CGamePack::Prefetch() const
{
    if (!IsMapped())
        return;
    // The kernel reads the pages in the background; nothing of ours touches a mapping that may go away.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // posix_madvise wants a page-aligned start, so the address is rounded down: with 4096-byte
    // pages 0x12345 becomes 0x12000. The end uses the header's pack size, which Validate compared
    // with the file size.
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Header) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Header) + GetU32(m_Header + 8);
    (void)posix_madvise(reinterpret_cast<void*>(start), end - start, POSIX_MADV_WILLNEED);
}

bool CGamePack::PopPackageName(lk::String<char, 88>& name)
{
    if (m_PackageNames.empty())
        return false;
    name = m_PackageNames.front();
    m_PackageNames.pop_front();
    return true;
}

CGamePackManager& CGamePackManager::GetInstance()
{
    if (!g_GamePackManager)
        g_GamePackManager = new CGamePackManager();
    return *g_GamePackManager;
}

void CGamePackManager::DestroyInstance()
{
    delete g_GamePackManager;
    g_GamePackManager = nullptr;
}

CGamePackManager::~CGamePackManager() = default;

void CGamePackManager::ScanPacks()
{
    CFileAccess* access = GetFileAccess();
    // The manager's own source is left out, so packs are not looked for inside other packs.
    std::vector<int32_t> positions;
    for (int32_t i = 0; i < access->GetSourceCount(); ++i)
    {
        if (access->GetSource(i)->GetSourceId() != kSourceGamePacks)
            positions.push_back(i);
    }
    // Packs sit at the top of a data folder. Listing everything there and picking the packs keeps a folder
    // without one from being an error, and the working folder's subfolders (saves, logs, whatever lies beside
    // the game) are not walked.
    for (const FileEntry& file : access->FindFilesIn(CPath(), u"*", false, positions))
    {
        const std::u16string& path = file.path.m_Text;
        if (path.size() <= 5 || !lk::misc::EqualsNoCase(lk::WideToUtf8(path.substr(path.size() - 5)), ".pack"))
            continue;
        auto pack = std::make_unique<CGamePack>();
        if (!pack->Open(file.path, false))
        {
            LK_LOG("GamePackManager", 3, "can't init gamepack %s", file.path.GetNarrow().c_str());
            continue;
        }
        const lk::String<char, 88> id = pack->GetId();
        // The first pack found under an id wins; unlike AddPack, a scan never replaces one.
        if (m_Packs.count(id) != 0)
        {
            LK_LOG("res", 3, "Gamepack '%s' has non unique id", id.c_str());
            continue;
        }
        m_Packs.emplace(id, std::move(pack));
    }
}

bool CGamePackManager::HasPack(const lk::String<char, 88>& id) const
{
    return m_Packs.count(id) != 0;
}

CGamePack* CGamePackManager::GetPack(const lk::String<char, 88>& id) const
{
    const auto it = m_Packs.find(id);
    return it == m_Packs.end() ? nullptr : it->second.get();
}

bool CGamePackManager::AddPackagesFromPack(const lk::String<char, 88>& id)
{
    CGamePack* pack = GetPack(id);
    // The pack is left mapped, because its packages are registered on views into it. The result
    // tells only whether mapping worked: a package that fails to register does not change it.
    if (!pack || !pack->Map())
        return false;
    lk::res::CResourceManager* resources = lk::res::CResourceManager::GetInstance();
    for (const FileEntry& entry : pack->FindFiles(u"*.pkg"))
    {
        FileData data;
        if (!resources || !pack->ReadFile(PackEntryName(entry.path.m_Text), data))
            continue;
        lk::String<char, 88> name;
        // A package that does not register is logged by the manager; its (empty) name is harmless to drop later.
        (void)resources->RegisterPackage(data, name, false, nullptr);
        pack->PushPackageName(name);
    }
    return true;
}

void CGamePackManager::RemovePackagesOfPack(const lk::String<char, 88>& id)
{
    if (CGamePack* pack = GetPack(id))
        (void)DropPackagesOf(*pack);
}

bool CGamePackManager::DropPackagesOf(CGamePack& pack)
{
    const lk::String<char, 88>& id = pack.GetId();
    lk::res::CResourceManager* resources = lk::res::CResourceManager::GetInstance();
    // Names still in use are gathered aside and put back after the loop; pushing them back at once
    // would keep the queue from ever emptying.
    std::vector<lk::String<char, 88>> inUse;
    lk::String<char, 88> name;
    while (pack.PopPackageName(name))
    {
        // Names it does not know are reported there.
        const lk::res::Result result = resources ? resources->UnregisterPackage(name, false) : lk::res::kOk;
        // A package the resource manager does not know counts as gone. Without a resource manager
        // the names are simply dropped.
        if (result != lk::res::kOk && result != lk::res::kNotRegistered)
            inUse.push_back(name);
    }
    if (!inUse.empty())
    {
        // Those packages read the mapping in place: it stays until they are gone.
        LK_LOG("GamePackManager", 3, "gamepack %s stays mapped: package '%s' is still in use", id.c_str(),
               inUse.front().c_str());
        for (const lk::String<char, 88>& kept : inUse)
            pack.PushPackageName(kept);
        // Nothing is rolled back: packages already unregistered stay gone, and only those in use
        // are left for the next attempt.
        return false;
    }
    pack.Unmap();
    return true;
}

CGamePack* CGamePackManager::FindMappedPackFor(const CPath& path, PackEntryName& name) const
{
    if (path.m_Text.size() > PackEntryName::kMaxLength)
        return nullptr;
    name = PackEntryName(path.GetSlashed());
    // The first mapped pack that holds the name wins; unmapped ones are passed over, not mapped on
    // demand.
    for (const auto& [id, pack] : m_Packs)
    {
        if (pack->IsMapped() && pack->Contains(name))
            return pack.get();
    }
    return nullptr;
}

bool CGamePackManager::Exists(const CPath& path)
{
    PackEntryName name;
    return FindMappedPackFor(path, name) != nullptr;
}

bool CGamePackManager::ReadFile(const CPath& path, FileData& data)
{
    PackEntryName name;
    const CGamePack* pack = FindMappedPackFor(path, name);
    return pack && pack->ReadFile(name, data);
}

std::vector<FileEntry> CGamePackManager::ListPack(const CGamePack& pack, const CPath& folder,
                                                  const std::u16string& mask, bool recursive)
{
    std::u16string prefix = folder.GetSlashed();
    if (!prefix.empty() && prefix.back() == u'/')
        prefix.pop_back();
    if (prefix == u".")
        prefix.clear();
    std::vector<FileEntry> found = pack.FindFiles(prefix.empty() ? mask : prefix + u'/' + mask);
    if (!recursive)
    {
        std::erase_if(found, [&prefix](const FileEntry& entry) {
            const size_t slash = entry.path.m_Text.rfind(u'/');
            return entry.path.m_Text.substr(0, slash == std::u16string::npos ? 0 : slash) != prefix;
        });
    }
    return found;
}

std::vector<FileEntry> CGamePackManager::FindFiles(const CPath& folder, const std::u16string& mask, bool recursive)
{
    std::vector<FileEntry> all;
    if (folder.m_Text.size() > PackEntryName::kMaxLength)
        return all;
    for (const auto& [id, pack] : m_Packs)
    {
        if (!pack->IsMapped())
            continue;
        std::vector<FileEntry> found = ListPack(*pack, folder, mask, recursive);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

std::vector<FileEntry> CGamePackManager::FindFilesInPack(const lk::String<char, 88>& id, const CPath& folder,
                                                         const std::u16string& mask, bool recursive)
{
    const CGamePack* pack = GetPack(id);
    if (!pack || !pack->IsMapped() || folder.m_Text.size() > PackEntryName::kMaxLength)
        return {};
    return ListPack(*pack, folder, mask, recursive);
}

bool CGamePackManager::AddPack(const CPath& path, bool keepMapped, lk::String<char, 88>& id)
{
    // A path can be added only once, compared as exact text. The same id under another path is a
    // replacement, handled below.
    for (const auto& [key, pack] : m_Packs)
    {
        if (pack->GetPath().m_Text == path.m_Text)
            return false;
    }
    auto pack = std::make_unique<CGamePack>();
    // Opened before the old pack is touched, so a file that fails its checks leaves the present
    // pack serving.
    if (!pack->Open(path, keepMapped))
    {
        LK_LOG("GamePackManager", 3, "can't init gamepack by filename");
        return false;
    }
    // A pack replaced under its id takes its registered packages with it first; one still in use stays.
    if (CGamePack* old = GetPack(pack->GetId()); old && !DropPackagesOf(*old))
        return false;
    id = pack->GetId();
    m_Packs[id] = std::move(pack);
    return true;
}

void CGamePackManager::RemovePack(const CPath& path)
{
    for (auto it = m_Packs.begin(); it != m_Packs.end(); ++it)
    {
        if (it->second->GetPath().m_Text == path.m_Text)
        {
            // A pack whose packages are in use stays listed and mapped. The return after the erase
            // matters, as the loop would otherwise advance an invalid iterator.
            if (DropPackagesOf(*it->second))
                m_Packs.erase(it);
            return;
        }
    }
}

void CGamePackManager::UnmapAll()
{
    // Packages are not unregistered and their names stay queued, so nothing may still be reading
    // the mappings when this runs.
    for (const auto& [id, pack] : m_Packs)
        pack->Unmap();
}

void CGamePackManager::PrefetchAll()
{
    for (const auto& [id, pack] : m_Packs)
        pack->Prefetch();
}

bool CFapGamePackManager::Exists(const CPath& path)
{
    // The manager is looked up on each call and no pointer is kept, so this source still works
    // after DestroyInstance, then with a new, empty manager.
    return CGamePackManager::GetInstance().Exists(path);
}

bool CFapGamePackManager::ReadFile(const CPath& path, FileData& data)
{
    return CGamePackManager::GetInstance().ReadFile(path, data);
}

std::vector<FileEntry> CFapGamePackManager::FindFiles(const CPath& path, const std::u16string& mask, bool recursive)
{
    return CGamePackManager::GetInstance().FindFiles(path, mask, recursive);
}

void InstallGamePackSource()
{
    SetDefaultSource(kSourceGamePacks, std::make_shared<CFapGamePackManager>());
}
} // namespace lk::fs
