/*
 * Checks packed packages, takes assets out of them or out of XML packages, and hands each to a
 * callback. Attach validates the data once through ReadLayout, and later reads rely on that check.
 * Load maps the file, fills one entry per asset and creates the resources; Release undoes this and
 * lets the file go through Unmap. In step-by-step mode both only set the state and position, and
 * Update then moves one asset per call. A non-null m_Header means that packed data is present, and
 * m_MappedPath tells a file-backed package from one in memory.
 */
#include "res/package.h"

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/misc/little_endian.h"
#include "core/system/engine_constants.h"
#include "res/collection.h"
#include "res/resource_factory.h"
#include "res/resource_manager.h"
#include "res/xml_asset_desc.h"

namespace lk::res
{
namespace
{
using lk::misc::GetU16;
using lk::misc::GetU32;

// The fixed offsets leave 96 bytes for a stored String: the package name runs from 12 to 108, and
// a record's id from 8 to 104.
constexpr size_t kStringSize = lk::String<char, 88>::kByteSize;
// Three u32 values: the description's offset in the description area, then the offsets of up to
// two files in the data area.
constexpr uint64_t kEntrySize = 12;
// The alias name, followed by the name of the table it stands for.
constexpr uint64_t kAliasSize = 2 * kStringSize;
constexpr size_t kTypeOffset = 104; // of the type String in a description record

bool ReadString(const lk::fs::FileData& data, uint64_t offset, lk::String<char, 88>& out)
{
    // The offset is 64 bits wide, so a sum of large 32-bit values from the file cannot wrap and
    // pass the check.
    if (offset + kStringSize > data.size)
        return false;
    return out.ReadFrom(data.data + offset, kStringSize);
}

// A data block: a u32 byte count and the bytes, inside the data.
bool IsBlockInside(const lk::fs::FileData& data, uint64_t start)
{
    // The count itself must lie inside before it is read. A block at 100 with a count of 16 then
    // needs at least 120 bytes of data.
    if (start + 4 > data.size)
        return false;
    return start + 4 + GetU32(data.data + start) <= data.size;
}

// Logs the reason and returns kBadData, so that a failed check is a single return. The name is
// still empty when the header itself fails.
Result Malformed(const lk::String<char, 88>& name, const char* what)
{
    LK_LOG("res", 3, "Package '%s' is malformed: %s", name.c_str(), what);
    return kBadData;
}
} // namespace

std::shared_ptr<CPackage> CPackage::Create(const lk::String<char, 88>& profile, const lk::fs::CPath& sourcePath)
{
    return std::make_shared<CPackage>(profile, sourcePath);
}

CPackage::CPackage(const lk::String<char, 88>& profile, lk::fs::CPath sourcePath)
    : m_Profile(profile), m_SourcePath(std::move(sourcePath))
{
}

// The assets go first, because Release needs the entries in m_Xml and the created assets may still
// point into the package data.
CPackage::~CPackage()
{
    (void)Release(true, false);
    m_Xml.reset();
    Unmap();
    // Unmap gives back file-backed data only. A package attached from memory still has its header
    // here, while one that was detached has none and leaves the data to the caller.
    if (m_Header)
        ReleaseData();
}

// Clearing m_Header marks the package as unmapped, which Map and Load test for.
void CPackage::ReleaseData()
{
    (void)lk::fs::ReleaseFileData(&m_Data);
    m_Header = nullptr;
}

// Each part is checked before the next one is located through it: header, profile tables, aliases,
// area order, then the entries. On failure the layout may be half filled, so callers use it only
// after kOk.
Result CPackage::ReadLayout(const lk::fs::FileData& data, Layout& layout)
{
    layout = Layout{};
    if (data.size < kHeaderSize)
        return Malformed(layout.name, "shorter than its header");
    if (GetU32(data.data) != kMagic)
    {
        LK_LOG("res", 3, "Package has wrong magic");
        return kBadData;
    }
    layout.descArea = GetU32(data.data + 4);
    layout.dataArea = GetU32(data.data + 8);
    if (!ReadString(data, 12, layout.name))
        return Malformed(layout.name, "bad package name");
    layout.assetCount = GetU16(data.data + 108);
    layout.tableCount = data.data[110];
    layout.flags = data.data[111];
    // An empty package gets its own result, before its tables are looked at.
    if (layout.assetCount == 0)
    {
        LK_LOG("res", 2, "Package '%s' is empty", layout.name.c_str());
        return kEmpty;
    }
    if (layout.tableCount == 0)
        return Malformed(layout.name, "no profile table");
    // A table is its profile name and one entry per asset. With 96-byte Strings, 10 assets and 2
    // tables, a table takes 96 + 120 = 216 bytes and the tables end at 112 + 432 = 544.
    const uint64_t tableSize = kStringSize + kEntrySize * layout.assetCount;
    const uint64_t tablesEnd = kHeaderSize + tableSize * layout.tableCount;
    if (tablesEnd > data.size)
        return Malformed(layout.name, "profile tables past the end");
    // Only a scratch value: reading each name once here lets TableName and SelectTable ignore the
    // result of ReadFrom later.
    lk::String<char, 88> name;
    for (uint32_t t = 0; t < layout.tableCount; ++t)
    {
        if (!ReadString(data, kHeaderSize + tableSize * t, name))
            return Malformed(layout.name, "bad profile name");
    }
    uint64_t headEnd = tablesEnd;
    // Flag value 1 means that a u32 count and the alias pairs follow directly after the tables.
    if (layout.flags == 1)
    {
        if (tablesEnd + 4 > data.size)
            return Malformed(layout.name, "alias table past the end");
        layout.aliasCount = GetU32(data.data + tablesEnd);
        // Worked out in 64 bits, so even the largest count cannot wrap. The check below also keeps
        // the loop within what the data can hold.
        headEnd = tablesEnd + 4 + kAliasSize * layout.aliasCount;
        if (headEnd > data.size)
            return Malformed(layout.name, "alias table past the end");
        for (uint32_t k = 0; k < layout.aliasCount; ++k)
        {
            const uint64_t alias = tablesEnd + 4 + kAliasSize * k;
            if (!ReadString(data, alias, name) || !ReadString(data, alias + kStringSize, name))
                return Malformed(layout.name, "bad alias name");
        }
    }
    // The order must be head, descriptions, data, end. Areas may touch, so an empty data area is
    // accepted.
    if (layout.descArea < headEnd || layout.dataArea < layout.descArea || layout.dataArea > data.size)
        return Malformed(layout.name, "areas out of order or past the end");
    // Every entry of every table is checked here, so that loading can read without further checks.
    for (uint32_t t = 0; t < layout.tableCount; ++t)
    {
        const uint64_t entries = kHeaderSize + tableSize * t + kStringSize;
        for (uint32_t i = 0; i < layout.assetCount; ++i)
        {
            const uint8_t* entry = data.data + entries + kEntrySize * i;
            const uint64_t record = uint64_t{layout.descArea} + GetU32(entry);
            // Only the part common to the descriptions is assured here; a longer record is checked
            // by ReadBinaryImage against the bytes left in the area.
            if (record + CXmlAssetDesc::kBaseImageSize > layout.dataArea)
                return Malformed(layout.name, "description record past its area");
            if (!ReadString(data, record + kTypeOffset, name) || !ReadString(data, record + 8, name))
                return Malformed(layout.name, "bad description record");
            const uint32_t file0 = GetU32(entry + 4);
            const uint32_t file1 = GetU32(entry + 8);
            // Without a first file the second offset is not looked at. MakeAssetData stops at the
            // same point, so the unchecked offset is never followed.
            if (file0 == kNoFile)
                continue;
            if (!IsBlockInside(data, uint64_t{layout.dataArea} + file0) ||
                (file1 != kNoFile && !IsBlockInside(data, uint64_t{layout.dataArea} + file1)))
                return Malformed(layout.name, "data block past the end");
        }
    }
    return kOk;
}

// The file is read only to check it and to learn its name, asset count and layout; Load reads it
// again through Map.
Result CPackage::Open(const lk::fs::CPath& path)
{
    m_State = State::NotOpened;
    lk::fs::FileData data;
    if (!lk::fs::GetFileAccess()->ReadFile(path, data))
    {
        LK_LOG("res", 3, "CPackage: can not map package: %s", path.GetNarrow().c_str());
        return kFileNotFound;
    }
    const Result result = Attach(data);
    // The path must be set before Unmap, since it makes the package file-backed and only then does
    // Unmap release the data. After a failure the path is empty and the data are released here
    // instead.
    if (result == kOk)
        m_MappedPath = path;
    Unmap();
    if (result != kOk)
        (void)lk::fs::ReleaseFileData(&data);
    return result;
}

// The new data are checked before the old data and entries are replaced. On failure the caller
// still owns the record it passed.
Result CPackage::Attach(const lk::fs::FileData& data)
{
    m_State = State::NotOpened;
    m_MappedPath = lk::fs::CPath();
    if (!data.data)
        return kNullArgument;
    Layout layout;
    const Result checked = ReadLayout(data, layout);
    if (checked != kOk)
        return checked;
    // Attaching the same block again must not release the bytes that are about to be used.
    if (m_Header && m_Data.data != data.data)
        ReleaseData();
    // For a packed package this object only carries the name and the entry list. The entries start
    // without id and type, which LoadAssetAt fills in.
    m_Xml = std::make_unique<CXmlPackage>(lk::String<char, 88>(), nullptr);
    m_EntryIndexValid = false;
    m_Layout = layout;
    m_Header = data.data;
    m_Data = data;
    // SelectTable reads through m_Header and m_Layout, so both must be set by now.
    m_Table = SelectTable(m_Profile);
    m_Xml->m_Name = layout.name;
    for (uint32_t i = 0; i < layout.assetCount; ++i)
        m_Xml->m_Entries.push_back(std::make_shared<CBinAssetPackageEntry>());
    m_State = State::Unloaded;
    return kOk;
}

void CPackage::Detach()
{
    // The data of a file-backed package came from the package's own read, so there is nothing to
    // give back to a caller.
    if (IsFileBacked())
        return;
    m_Header = nullptr;
    m_Data = lk::fs::FileData{};
    m_State = State::NotOpened;
}

// The state becomes Unloaded only once the list holds an entry; until then Load refuses the
// package.
Result CPackage::AttachXml(const lk::fs::FileData* text)
{
    m_State = State::NotOpened;
    if (!text || !text->data)
        return kNullArgument;
    m_Xml = std::make_unique<CXmlPackage>("package", text);
    m_EntryIndexValid = false;
    if (m_Xml->m_Entries.empty())
        return kEmpty;
    m_State = State::Unloaded;
    return kOk;
}

// Passing the table count gives the end of the last table, where the alias count lies. With
// 96-byte Strings and 10 assets, table 1 starts at 112 + 216 = 328.
size_t CPackage::TableOffset(uint32_t table) const
{
    return kHeaderSize + (kStringSize + kEntrySize * m_Layout.assetCount) * table;
}

lk::String<char, 88> CPackage::TableName(uint32_t table) const
{
    lk::String<char, 88> name;
    (void)name.ReadFrom(m_Header + TableOffset(table), kStringSize);
    return name;
}

lk::String<char, 88> CPackage::GetCurrentTableName() const
{
    return m_Header ? TableName(m_Table) : lk::String<char, 88>();
}

// Word 0 is the description offset, words 1 and 2 the file offsets. Needs mapped data and an index
// below the asset count, neither of which is checked here.
uint32_t CPackage::EntryWord(uint32_t index, uint32_t word) const
{
    return GetU32(m_Header + TableOffset(m_Table) + kStringSize + kEntrySize * index + 4 * word);
}

// A table with the exact name wins, then the target of an alias, then table 0. If "hd" has no
// table but is an alias of "high", the result is the table named "high".
uint32_t CPackage::SelectTable(const lk::String<char, 88>& profile) const
{
    for (uint32_t t = 0; t < m_Layout.tableCount; ++t)
    {
        if (TableName(t).Equals(profile))
            return t;
    }
    if (m_Layout.flags != 1)
        return 0;
    const size_t aliases = TableOffset(m_Layout.tableCount) + 4;
    lk::String<char, 88> alias, target;
    for (uint32_t k = 0; k < m_Layout.aliasCount; ++k)
    {
        (void)alias.ReadFrom(m_Header + aliases + kAliasSize * k, kStringSize);
        if (!alias.Equals(profile))
            continue;
        (void)target.ReadFrom(m_Header + aliases + kAliasSize * k + kStringSize, kStringSize);
        for (uint32_t t = 0; t < m_Layout.tableCount; ++t)
        {
            if (TableName(t).Equals(target))
                return t;
        }
        // Only the first alias with the name counts; when its target has no table, table 0 is
        // used.
        break;
    }
    return 0;
}

// Nothing is copied: the file records point into the package data and are valid only while these
// stay mapped.
std::unique_ptr<AssetData> CPackage::MakeAssetData(uint32_t index) const
{
    auto data = std::make_unique<AssetData>();
    for (uint32_t word = 1; word <= 2; ++word)
    {
        const uint32_t offset = EntryWord(index, word);
        if (offset == kNoFile)
            break;
        const uint8_t* block = m_Header + m_Layout.dataArea + offset;
        // The pointer skips the 4-byte count, which becomes the size.
        data->files[data->count] = {block + 4, GetU32(block), lk::fs::kFileDataPackView};
        ++data->count;
    }
    return data;
}

Result CPackage::GetAssetData(const lk::String<char, 88>& id, std::unique_ptr<AssetData>& data)
{
    if (m_State != State::Loaded)
        return kNotAvailable;
    const size_t index = FindEntry(id);
    if (index == m_Xml->m_Entries.size())
        return kInvalidAsset;
    // An XML package has entries but no packed data to point into.
    if (!m_Header)
        return kNullArgument;
    if (index >= m_Layout.assetCount)
        return kInvalidAsset;
    // The entry position serves as the table index, because Load and Update create asset i in
    // entry i.
    data = MakeAssetData(static_cast<uint32_t>(index));
    return kOk;
}

// The index is built on demand. Loading and releasing only mark it stale, so a run of id changes
// costs one rebuild at the next lookup.
size_t CPackage::FindEntry(const lk::String<char, 88>& id)
{
    const auto& entries = m_Xml->m_Entries;
    if (!m_EntryIndexValid)
    {
        m_EntryIndex.clear();
        m_EntryIndex.reserve(entries.size() * 2);
        // emplace keeps the existing element, so the first of several equal ids wins.
        for (size_t i = 0; i < entries.size(); ++i)
            m_EntryIndex.emplace(*entries[i]->GetId(), i);
        m_EntryIndexValid = true;
    }
    const auto it = m_EntryIndex.find(id);
    return it == m_EntryIndex.end() ? entries.size() : it->second;
}

Result CPackage::ChangeProfile(const lk::String<char, 88>& profile)
{
    if (m_State == State::NotOpened)
        return kNotAvailable;
    const lk::String<char, 88> wanted = profile.IsEmpty() ? lk::core::kDefaultProfileName : profile;
    if (IsXml())
    {
        m_PendingProfile = wanted;
        return kOk;
    }
    // Mapping here proves that the file can still be read before the profile is accepted. On
    // failure the old choice stays.
    if (m_State == State::Unloaded)
        Map();
    if (!m_Header)
        return kBadData;
    m_PendingProfile = wanted;
    // With nothing loaded, Unmap applies the profile at once. Otherwise it waits for the Unmap at
    // the end of the release.
    if (m_State == State::Unloaded)
        Unmap();
    return kOk;
}

// The index picks the entry in the current table, the position the list entry that takes the id
// and type. The offsets were checked by ReadLayout, so the String reads ignore their results.
Result CPackage::LoadAssetAt(CreateCallback callback, size_t position, uint32_t index)
{
    if (!m_Header || index >= m_Layout.assetCount || position >= m_Xml->m_Entries.size())
        return kInvalidAsset;
    const uint64_t recordOffset = uint64_t{m_Layout.descArea} + EntryWord(index, 0);
    const uint8_t* record = m_Header + recordOffset;
    lk::String<char, 88> id, type;
    (void)id.ReadFrom(record + 8, kStringSize);
    (void)type.ReadFrom(record + kTypeOffset, kStringSize);
    IAssetPackageEntry& entry = *m_Xml->m_Entries[position];
    entry.SetType(&type);
    entry.SetId(&id);
    // The entry has a new id, so positions found earlier by id may be wrong.
    m_EntryIndexValid = false;

    CResourceManager* manager = CResourceManager::GetInstance();
    CXmlAssetDesc* desc = manager ? manager->CreateAssetDesc(id, type, m_Profile) : nullptr;
    if (!desc)
    {
        LK_LOG("res", 3, "Can not create description for asset '%s' of type '%s'", id.c_str(), type.c_str());
        return kInvalidAsset;
    }
    // The record is read into an object of our own: nothing is used in place in the package data.
    const bool read = desc->ReadBinaryImage(record, m_Layout.dataArea - recordOffset);
    desc->EndImage();
    if (!read)
    {
        LK_LOG("res", 3, "Package '%s' holds a malformed description of asset '%s'", GetName().c_str(), id.c_str());
        // The description passes to the callback only at the end, so until then each failure has
        // to release it here.
        ReleaseAssetDesc(desc);
        return kBadData;
    }
    return callback(desc, MakeAssetData(index));
}

// Does nothing for XML packages, packages in memory and files already mapped. On failure m_Header
// stays null, which callers must test.
void CPackage::Map()
{
    if (!IsFileBacked() || m_Header)
        return;
    lk::fs::FileData data;
    if (!lk::fs::GetFileAccess()->ReadFile(m_MappedPath, data))
    {
        LK_LOG("res", 3, "CPackage: can not map package: %s", m_MappedPath.GetNarrow().c_str());
        return;
    }
    // The file may have changed since it was opened.
    Layout layout;
    // The entry list was sized at Attach, so a file with another asset count no longer fits it.
    // Members are changed only after this check.
    if (ReadLayout(data, layout) != kOk || layout.assetCount != m_Xml->m_Entries.size())
    {
        LK_LOG("res", 3, "Package file '%s' changed since it was opened", m_MappedPath.GetNarrow().c_str());
        (void)lk::fs::ReleaseFileData(&data);
        return;
    }
    m_Layout = layout;
    m_Data = data;
    m_Header = data.data;
    // The profile may have changed while the file was unmapped, so the table is chosen anew.
    m_Table = SelectTable(m_Profile);
}

// For XML packages and packages in memory this only applies the pending profile.
void CPackage::Unmap()
{
    if (!m_PendingProfile.IsEmpty())
    {
        m_Profile = m_PendingProfile;
        m_PendingProfile.Clear();
    }
    if (IsFileBacked() && m_Header)
        ReleaseData();
}

// The entry names a collection, which supplies the type, profile and file data for the id. A
// failure is logged and skips this asset only, so the rest of the load goes on.
void CPackage::CreateXmlAsset(size_t position, CreateCallback callback)
{
    IAssetPackageEntry& entry = *m_Xml->m_Entries[position];
    const lk::String<char, 88>& id = *entry.GetId();
    if (entry.GetCollection()->IsEmpty())
    {
        LK_LOG("res", 3, "Collection field for asset '%s' does not set", id.c_str());
        return;
    }
    CResourceManager* manager = CResourceManager::GetInstance();
    std::shared_ptr<CCollection> collection = manager ? manager->FindCollection(*entry.GetCollection()) : nullptr;
    if (!collection)
    {
        LK_LOG("res", 3, "Can not find collection for asset '%s'", id.c_str());
        return;
    }
    lk::String<char, 88> type, profile;
    if (collection->GetAssetInfo(id, type, profile) != kOk)
    {
        LK_LOG("res", 3, "Can not get type for asset '%s'", id.c_str());
        return;
    }
    // The manager cannot be null here, since the collection was found through it.
    CXmlAssetDesc* desc = manager->CreateAssetDesc(id, type, profile);
    if (!desc)
    {
        LK_LOG("res", 3, "Can not create description for asset '%s' of type '%s'", id.c_str(), type.c_str());
        return;
    }
    std::unique_ptr<AssetData> data;
    if (collection->LoadAsset(id, data, desc) != kOk)
    {
        LK_LOG("res", 3, "Can not get asset data for '%s'", id.c_str());
        ReleaseAssetDesc(desc);
        return;
    }
    // ReleaseEntry finds the factory by the entry's type, so a type missing from the XML is filled
    // in. It is copied before the callback takes the description over.
    if (entry.GetType()->IsEmpty())
        entry.SetType(&desc->GetType());
    (void)callback(desc, std::move(data));
}

// Brings the package from its present state to loaded, or starts a stepped load. Assets that fail
// to be created are skipped, and the result is still kOk.
Result CPackage::Load(CreateCallback callback, bool stepByStep)
{
    if (!callback)
        return kNotAvailable;
    // A further load normally only counts. The exception is an immediate load during a stepped
    // one: it creates the remaining assets now and adds its own reference, taking the count from 1
    // to 2.
    if (m_LoadCount != 0 && !(m_State == State::LoadingStepByStep && !stepByStep))
    {
        ++m_LoadCount;
        return kOk;
    }
    if (!m_Xml)
        return kEmpty;
    if (m_State == State::NotOpened)
        return kNotAvailable;
    const size_t end = m_Xml->m_Entries.size();
    if (!IsXml())
    {
        Map();
        // The file could not be read again: nothing can be created from it.
        if (!m_Header)
            return kBadData;
    }
    // The stepped release has not reached its first asset yet, so cancelling it is enough.
    if (m_State == State::ReleasingStepByStep && m_Position == end)
    {
        ++m_LoadCount;
        m_State = State::Loaded;
        return kOk;
    }
    size_t start = 0;
    if (m_State == State::LoadingStepByStep)
        start = IsXml() ? m_Position : m_NextIndex;
    else if (m_State == State::ReleasingStepByStep)
        start = m_Position;
    if (stepByStep && (m_State == State::Unloaded || m_State == State::ReleasingStepByStep))
    {
        // The reference counts from the request, not from the last created asset, so that Release
        // can stop a load halfway.
        ++m_LoadCount;
        m_NextIndex = static_cast<uint32_t>(start);
        m_Position = start;
        m_State = State::LoadingStepByStep;
        m_Callback = callback;
        return kOk;
    }
    for (size_t i = start; i < end; ++i)
    {
        if (IsXml())
            CreateXmlAsset(i, callback);
        else
            (void)LoadAssetAt(callback, i, static_cast<uint32_t>(i));
    }
    ++m_LoadCount;
    m_State = State::Loaded;
    return kOk;
}

// Without a manager or a factory for the type no resource is released, but a file-backed entry is
// still cleared.
void CPackage::ReleaseEntry(size_t position)
{
    IAssetPackageEntry& entry = *m_Xml->m_Entries[position];
    CResourceManager* manager = CResourceManager::GetInstance();
    if (CResourceFactory* factory = manager ? manager->FindFactory(*entry.GetType()) : nullptr)
        (void)CResourceManager::ReleaseResource(*entry.GetId(), factory);
    // These ids and types are read from the file again on the next load. XML entries must keep
    // theirs, as CreateXmlAsset has no other source for them.
    if (IsFileBacked())
    {
        entry.SetId(nullptr);
        entry.SetType(nullptr);
        m_EntryIndexValid = false;
    }
}

Result CPackage::Release(bool all, bool stepByStep)
{
    if (!m_Xml)
        return kEmpty;
    // Leaves one reference for the decrement below, so a count of 3 drops to 0 in one call. A
    // stepped release already has count 0 and gets 1 here, which lets this call complete it.
    if (all && (m_LoadCount != 0 || m_State == State::ReleasingStepByStep))
        m_LoadCount = 1;
    if (m_LoadCount == 0)
        return kNotAvailable;
    if (--m_LoadCount != 0)
        return kStillReferenced;
    if (stepByStep && (m_State == State::Loaded || m_State == State::LoadingStepByStep))
    {
        // A loaded package is released from its end. An interrupted load keeps m_Position, so only
        // the entries it has reached are released.
        if (m_State == State::Loaded)
            m_Position = m_Xml->m_Entries.size();
        m_State = State::ReleasingStepByStep;
        return kOk;
    }
    for (size_t i = 0; i < m_Xml->m_Entries.size(); ++i)
        ReleaseEntry(i);
    // Comes after the assets, whose file records may point into the mapped data.
    Unmap();
    m_State = State::Unloaded;
    return kOk;
}

void CPackage::Update()
{
    if (m_State == State::LoadingStepByStep)
    {
        if (IsXml())
            CreateXmlAsset(m_Position, m_Callback);
        else
            (void)LoadAssetAt(m_Callback, m_Position, m_NextIndex++);
        // The position is also the number of assets handled, so with 3 assets the third call ends
        // the load. Attaching refuses empty lists, so there is an entry to create on the first
        // call.
        if (++m_Position == m_Xml->m_Entries.size())
            m_State = State::Loaded;
    }
    else if (m_State == State::ReleasingStepByStep)
    {
        // The position is already 0 when the load was cancelled before its first step; the release
        // then ends without touching an entry.
        if (m_Position != 0)
            ReleaseEntry(--m_Position);
        if (m_Position == 0)
        {
            m_State = State::Unloaded;
            Unmap();
        }
    }
}

void CPackage::FinishPendingOperation()
{
    // This ends because each Update moves the position one step towards the end of the list or
    // towards 0.
    while (m_State == State::LoadingStepByStep || m_State == State::ReleasingStepByStep)
        Update();
}

Result CPackage::Reload(CreateCallback callback)
{
    const uint32_t count = m_LoadCount;
    (void)Release(true, false);
    const Result result = Load(callback, false);
    // Load counts from 0 again after the full release, so a count of 3 goes to 0, then 1, and is
    // put back to 3 for the existing holders.
    m_LoadCount = count;
    return result;
}

lk::String<char, 88> CPackage::GetName() const
{
    if (m_Header)
        return m_Layout.name;
    // Attach copied the name into the entry list object, so a file-backed package keeps its name
    // while unmapped.
    return m_Xml ? m_Xml->m_Name : lk::String<char, 88>();
}

void CPackage::GetProfiles(std::vector<lk::String<char, 88>>& out)
{
    out.clear();
    if (m_State == State::NotOpened || IsXml())
        return;
    // An unloaded file is mapped just for this call. The names are copied out before Unmap, and a
    // loaded package stays mapped.
    const bool unloaded = m_State == State::Unloaded;
    if (unloaded)
        Map();
    if (m_Header)
    {
        for (uint32_t t = 0; t < m_Layout.tableCount; ++t)
            out.push_back(TableName(t));
        if (m_Layout.flags == 1)
        {
            const size_t aliases = TableOffset(m_Layout.tableCount) + 4;
            for (uint32_t k = 0; k < m_Layout.aliasCount; ++k)
            {
                lk::String<char, 88> alias;
                (void)alias.ReadFrom(m_Header + aliases + kAliasSize * k, kStringSize);
                out.push_back(alias);
            }
        }
        for (lk::String<char, 88>& name : out)
        {
            if (name.IsEmpty())
                name = lk::core::kDefaultProfileName;
        }
    }
    if (unloaded)
        Unmap();
}
} // namespace lk::res
