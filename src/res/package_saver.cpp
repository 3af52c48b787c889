/*
 * Turns an XML package and a list of profiles into one binary package. Save runs the stages in a
 * fixed order: the XML is read and its entries typed, each profile is initialised, sorted and
 * loaded in turn, profiles with matching tables are merged, and the result is laid out and
 * written. The stages share m_Descs and m_Files, which only grow by appending, so the indices kept
 * in tables and description records stay valid until Reset. Offsets are fixed while assets are
 * stored, before any byte is written, so the write order must follow the storing order.
 */
#include "res/package_saver.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/io/safe_file.h"
#include "core/misc/little_endian.h"
#include "core/misc/text.h"
#include "core/system/engine_constants.h"
#include "res/alphamask_builder.h"
#include "res/collection.h"
#include "res/package.h"
#include "res/resource_factory.h"
#include "res/resource_manager.h"
#include "res/xml_alphamasks.h"
#include "res/xml_package.h"

namespace lk::res
{
namespace
{
using Name = lk::String<char, 88>;

constexpr const char* kChannel = "CPackageSaver";
// A profile table opens with a 96-byte name slot, followed by one entry per asset. An entry is
// three 32-bit words: the description's offset and two file offsets. An alias is two name slots, 2
// * 96 = 192 bytes. WriteFile uses these sizes both to reserve space and to advance, so they must
// change together with the code that fills them.
constexpr uint32_t kTableHeadSize = 96;
constexpr uint32_t kEntrySize = 12;
constexpr uint32_t kAliasSize = 192;
const Name kAutoAlphamasksPrefix("__lk_auto_amf_");

uint64_t RoundUp4(uint64_t size)
{
    // Integer division drops the remainder: 5 becomes 8 / 4 * 4 = 8, 8 becomes 11 / 4 * 4 = 8, and
    // 0 stays 0.
    return (size + 3) / 4 * 4;
}

// Pictures whose masks the package gets: the kinds the graphics factory describes as images.
bool IsMaskedImage(const CXmlAssetDesc& desc)
{
    const Name& type = desc.GetType();
    return type.Equals(lk::core::kAssetTypeImage) || type.Equals(lk::core::kAssetTypeAtlas) ||
           type.Equals(lk::core::kAssetTypeAnimatedImage3);
}

void WriteName(uint8_t* at, const Name& name)
{
    name.UpdateHash();
    name.WriteTo(at);
}

// Logs the failure and its summary; returns the code.
Result Fail(Result code, const char* summary, const std::string& path)
{
    // The summary itself is the format string, so it needs exactly one %s, which the path fills.
    LK_LOG(kChannel, 3, summary, path.c_str());
    return code;
}
} // namespace

CPackageSaver::CPackageSaver() = default;

CPackageSaver::~CPackageSaver()
{
    Reset();
}

// The descriptions are raw pointers owned by m_Descs, so they are released by hand before the
// vector is cleared. m_OutputPath is left alone: Save calls Reset as its last step, and
// GetOutputPath must still answer afterwards.
void CPackageSaver::Reset()
{
    m_Xml.reset();
    for (DescRecord& record : m_Descs)
        ReleaseAssetDesc(record.desc);
    m_Descs.clear();
    m_Files.clear();
    m_Profiles.clear();
    m_Aliases.clear();
    m_DescAreaSize = 0;
    m_DataAreaSize = 0;
}

bool CPackageSaver::IsValidPackageName(const Name& name)
{
    if (name.IsEmpty() || name.Equals(Name(".")) || name.Equals(Name("..")))
        return false;
    // Works by allow-list, so a slash, a colon, a space or a byte outside ASCII fails the name.
    // "ui.v2-hd" passes, while "ui/hd" fails at the slash.
    for (size_t i = 0; i < name.Length(); ++i)
    {
        const char c = name.c_str()[i];
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || c == '.';
        if (!allowed)
            return false;
    }
    return true;
}

Result CPackageSaver::Save(const lk::fs::CPath& xmlPackagePath, const lk::fs::CPath& outputFolder,
                           const std::vector<Name>& profiles, bool wide32, bool keepProfileName)
{
    // Records left from an earlier call would shift the new offsets. The output path is cleared as
    // well, so it stays empty if this call fails.
    Reset();
    m_OutputPath = lk::fs::CPath();
    // At least one profile is required, because later steps read m_Profiles[0] without a check.
    if (profiles.empty())
        return kEmpty;
    m_Wide32 = wide32 ? 1 : 0;
    m_KeepProfileName = keepProfileName ? 1 : 0;
    m_XmlPath = xmlPackagePath.GetSlashed().empty() ? std::string() : lk::WideToUtf8(xmlPackagePath.GetSlashed());

    Result result = ReadXmlPackage(xmlPackagePath);
    for (size_t i = 0; result == kOk && i < profiles.size(); ++i)
    {
        result = ProcessProfile(profiles[i]);
        if (result != kOk)
            LK_LOG(kChannel, 3, "Can not process assets descs for package '%s'", m_XmlPath.c_str());
    }
    if (result == kOk)
    {
        MergeProfiles();
        const size_t count = m_Profiles[0].entries.size();
        // The header stores one asset count for all tables and WriteFile sizes each table by it,
        // so tables of 10 and 11 entries could not be laid out together.
        for (const ProfileRecord& record : m_Profiles)
        {
            if (record.entries.size() != count)
            {
                LK_LOG(kChannel, 3, "Assets count must be the same for all selected profiles");
                result = Fail(0x80000003, "Can not create binary data for package '%s'", m_XmlPath);
                break;
            }
        }
    }
    if (result == kOk)
    {
        const std::u16string file = lk::Utf8ToWide(m_Xml->m_Name.ToStdString()) + lk::core::kPackageExtension;
        const lk::fs::CPath path = lk::fs::CPath::Combine(outputFolder, file);
        result = WriteFile(path);
        if (result == kOk)
            m_OutputPath = path;
    }
    // Runs after failures too, which releases the descriptions stored before the failing step.
    Reset();
    return result;
}

Result CPackageSaver::ReadXmlPackage(const lk::fs::CPath& xmlPackagePath)
{
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    lk::fs::FileData text;
    // This exit comes before the shared one, so UnmapFile below is paired only with a successful
    // MapFile.
    if (!files->Exists(xmlPackagePath) || !files->MapFile(xmlPackagePath, text))
    {
        LK_LOG(kChannel, 3, "Can not open '%s'", m_XmlPath.c_str());
        return kFileNotFound;
    }
    Result result = kOk;
    if (!text.data)
    {
        LK_LOG(kChannel, 3, "Passed data is invalid");
        result = kNullArgument;
    }
    else
    {
        m_Xml = std::make_unique<CXmlPackage>(Name("package"), &text);
        if (m_Xml->m_Entries.empty())
        {
            LK_LOG(kChannel, 2, "Package is empty.");
            result = kEmpty;
        }
        else if (!IsValidPackageName(m_Xml->m_Name))
        {
            // The name becomes the output file's name: it must not lead out of the output folder.
            LK_LOG(kChannel, 3, "Package name '%s' is not a single file name", m_Xml->m_Name.c_str());
            result = kInvalidAsset;
        }
    }
    const CResourceManager* manager = CResourceManager::GetInstance();
    // The type and profile are looked up in the live collection and stored back on the entry,
    // because the later stages choose factories and create descriptions by that type.
    for (size_t i = 0; result == kOk && i < m_Xml->m_Entries.size(); ++i)
    {
        IAssetPackageEntry& entry = *m_Xml->m_Entries[i];
        const Name& id = *entry.GetId();
        const char* package = m_Xml->m_Name.c_str();
        Name type, profile;
        std::shared_ptr<CCollection> collection;
        if (entry.GetCollection()->IsEmpty())
            LK_LOG(kChannel, 3, "Collection field is empty for asset '%s' in package '%s'", id.c_str(), package);
        else if (!manager || !(collection = manager->FindCollection(*entry.GetCollection())))
            LK_LOG(kChannel, 3, "Can not get collection for asset '%s' in package '%s'", id.c_str(), package);
        else if (collection->GetAssetInfo(id, type, profile) != kOk)
            LK_LOG(kChannel, 3, "Can not get type for asset '%s' in package '%s'", id.c_str(), package);
        // The branches above only log. The failure is decided here, from a collection that was not
        // found or a type left empty, and the first such entry ends the loop.
        if (!collection || type.IsEmpty())
        {
            result = kInvalidAsset;
            break;
        }
        entry.SetType(&type);
        entry.SetProfile(&profile);
    }
    // Errors after the mapping set result instead of returning, so that this line is reached on
    // those paths as well.
    files->UnmapFile(text);
    if (result != kOk && result != kFileNotFound)
        LK_LOG(kChannel, 3, "Can not process xml for package '%s'", m_XmlPath.c_str());
    return result;
}

// Reorders the entries in place so that each one follows the entries of the package it depends on.
// The manager is used without a null check, so ProcessProfile must have initialised it first. The
// order left by one profile is the starting order for the next.
Result CPackageSaver::SortByDependencies()
{
    CResourceManager* manager = CResourceManager::GetInstance();
    std::vector<std::shared_ptr<IAssetPackageEntry>>& entries = m_Xml->m_Entries;
    std::map<Name, std::vector<Name>> index;
    for (const std::shared_ptr<IAssetPackageEntry>& entry : entries)
    {
        const Name& id = *entry->GetId();
        CResourceFactory* factory = manager->FindFactory(*entry->GetType());
        std::vector<Name> list;
        if (!factory || factory->CollectDependencies(list, id) != kOk)
        {
            LK_LOG("res", 3, "Can not get dependencies for '%s'", id.c_str());
            LK_LOG(kChannel, 3, "Can not index dependencies");
            LK_LOG(kChannel, 3, "Can not sort assets by dependencies.");
            return kFail;
        }
        // unique drops only adjacent duplicates, hence the sort before it.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        index[id] = std::move(list);
    }
    // Dependencies outside the package are loaded by whoever loads them; they do not order the package.
    auto inPackage = [&entries](const Name& id) {
        return std::any_of(entries.begin(), entries.end(), [&id](const auto& e) { return e->GetId()->Equals(id); });
    };
    // Must run while entries is still full, since inPackage searches it. An outside dependency
    // left in a list would never count as placed and would look like a cycle.
    for (auto& [id, list] : index)
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Name& d) { return !inPackage(d); }), list.end());

    std::vector<std::shared_ptr<IAssetPackageEntry>> work = std::move(entries);
    // A moved-from vector has no guaranteed content, so it is cleared before being refilled. From
    // here on it holds only what has been placed.
    entries.clear();
    auto placed = [&entries](const Name& id) {
        return std::any_of(entries.begin(), entries.end(), [&id](const auto& e) { return e->GetId()->Equals(id); });
    };
    // Each pass moves the entries whose dependencies are all placed, counting those placed earlier
    // in the same pass. If A needs B, B needs C and the order is A, B, C, the first pass places C,
    // the second B and the third A.
    while (!work.empty())
    {
        bool placedAny = false;
        for (auto it = work.begin(); it != work.end();)
        {
            const std::vector<Name>& deps = index[*(*it)->GetId()];
            // An empty list passes at once, so independent entries go in the first pass. An entry
            // that depends on itself never passes and ends up reported as a cycle.
            if (std::all_of(deps.begin(), deps.end(), placed))
            {
                entries.push_back(std::move(*it));
                it = work.erase(it);
                placedAny = true;
            }
            else
            {
                ++it;
            }
        }
        if (!placedAny)
        {
            // A cycle: keep every entry so that the package can be reset normally.
            entries.insert(entries.end(), std::make_move_iterator(work.begin()), std::make_move_iterator(work.end()));
            LK_LOG(kChannel, 3, "Can not sort assets by dependencies");
            LK_LOG(kChannel, 3, "Can not sort assets by dependencies.");
            return kFail;
        }
    }
    return kOk;
}

Result CPackageSaver::ProcessProfile(const Name& profile)
{
    CResourceManager* manager = CResourceManager::GetInstance();
    CXmlAlphamasks masks;
    if (!manager || manager->InitForProfile(profile, true) != kOk)
    {
        LK_LOG(kChannel, 3, "Can not init resource system for profile '%s'.\n", profile.c_str());
        return kNotRegistered;
    }
    // Sorting is repeated for each profile because the factories are asked for dependencies after
    // InitForProfile, and the answers may differ between profiles.
    if (const Result sorted = SortByDependencies(); sorted != kOk)
        return sorted;

    // The record stays local until the end, so a failed profile does not enter m_Profiles.
    // Descriptions it has already stored remain in m_Descs until Reset.
    ProfileRecord record;
    record.name = profile;
    bool ownMasks = false;
    for (const std::shared_ptr<IAssetPackageEntry>& entry : m_Xml->m_Entries)
    {
        const Name& id = *entry->GetId();
        LK_LOG("res", 1, "ProcessDescs: asset '%s'", id.c_str());
        const std::shared_ptr<CCollection> collection = manager->FindCollection(*entry->GetCollection());
        if (!collection)
        {
            LK_LOG(kChannel, 3, "Can not get collection for asset '%s'", id.c_str());
            return kInvalidAsset;
        }
        if (entry->GetType()->Equals(lk::core::kAssetTypeAlphamasks))
            ownMasks = true;
        // The variant of this very profile, not of the profiles it falls back on.
        CXmlAssetDesc* desc = manager->CreateAssetDesc(id, *entry->GetType(), profile);
        // Until StoreDesc takes it over, the description is a raw pointer owned by this loop, so
        // each early return below has to release it.
        if (!desc)
        {
            LK_LOG(kChannel, 3, "Can not create desc for asset '%s'", id.c_str());
            return kInvalidAsset;
        }
        std::unique_ptr<AssetData> data;
        if (collection->LoadAsset(id, data, desc) != kOk || !data)
        {
            LK_LOG(kChannel, 3, "Can not load asset '%s'", id.c_str());
            ReleaseAssetDesc(desc);
            return kInvalidAsset;
        }
        // The description now names the package instead of its source collection. This has to
        // happen before StoreDesc, which compares and measures the description.
        desc->SetCollection(m_Xml->m_Name);
        if (manager->PrepareAssetForPackaging(desc, data.get(), m_Wide32) != kOk)
        {
            LK_LOG(kChannel, 3, "Can not prepare data for asset '%s'", id.c_str());
            ReleaseAssetDesc(desc);
            (void)CResourceManager::FreeAssetData(std::move(data), true);
            return kInvalidAsset;
        }
        // The id is noted before StoreDesc is called, because StoreDesc may release the
        // description as a duplicate.
        if (IsMaskedImage(*desc))
            masks.m_Names.push_back(desc->GetId());
        record.entries.push_back(StoreDesc(desc, std::move(data)));
    }
    // The list of pictures is complete only after the loop, so the generated asset becomes the
    // last entry of the table.
    if (!ownMasks && !masks.m_Names.empty())
    {
        if (const Result generated = AddGeneratedAlphamasks(profile, masks, record); generated != kOk)
            return generated;
    }
    m_Profiles.push_back(std::move(record));
    return kOk;
}

Result CPackageSaver::AddGeneratedAlphamasks(const Name& profile, const CXmlAlphamasks& list, ProfileRecord& record)
{
    IAlphamaskBuilder* builder = GetAlphamaskBuilder();
    auto data = std::make_unique<AssetData>();
    if (!builder || builder->BuildInformationFile(list, *data) != kOk)
    {
        (void)CResourceManager::FreeAssetData(std::move(data), true);
        LK_LOG(kChannel, 3, "Can not create binary file for alphamasks.");
        LK_LOG(kChannel, 3, "Can not generate alphamasks");
        return kFail;
    }
    // For a package "ui" the id is "__lk_auto_amf_ui" and the file is "__lk_auto_amf_ui.xml": 14 +
    // 2 = 16 and 16 + 4 = 20 characters, the lengths checked below. A cut name comes out shorter,
    // and then no description is created.
    Name id(kAutoAlphamasksPrefix);
    id.Append(m_Xml->m_Name);
    Name file(id);
    file.Append(".xml");
    const Name bindump = MakeBindumpName(file);
    // The id and file name are made from the package name: a name too long for them would be cut.
    const bool fits = id.Length() == kAutoAlphamasksPrefix.Length() + m_Xml->m_Name.Length() &&
                      file.Length() == id.Length() + 4 && !bindump.IsEmpty();
    CXmlAssetDesc* desc =
        fits ? CResourceManager::GetInstance()->CreateAssetDesc(id, lk::core::kAssetTypeAlphamasks, Name()) : nullptr;
    if (!desc)
    {
        (void)CResourceManager::FreeAssetData(std::move(data), true);
        LK_LOG(kChannel, 3, "Can not create asset desc for alphamasks.");
        LK_LOG(kChannel, 3, "Can not generate alphamasks");
        return kFail;
    }
    desc->SetId(id);
    desc->SetCollection(m_Xml->m_Name);
    desc->SetFile0(bindump);
    desc->SetRequestedProfile(profile);
    record.entries.push_back(StoreDesc(desc, std::move(data)));
    return kOk;
}

// Compares sizes first and bytes only when the sizes agree. Names play no part, so differently
// named files with equal content match. The zero-size test keeps memcmp from being given a null
// pointer and makes an empty file match the first stored empty one.
int32_t CPackageSaver::FindFile(const lk::fs::FileData& file) const
{
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        const std::vector<uint8_t>& bytes = m_Files[i].bytes;
        if (bytes.size() == file.size && (file.size == 0 || std::memcmp(bytes.data(), file.data, file.size) == 0))
            return static_cast<int32_t>(i);
    }
    return -1;
}

size_t CPackageSaver::StoreDesc(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    // A description record has two file slots, so files past the second are not stored.
    const uint32_t count = std::min<uint32_t>(data->count, 2);
    const Name* names[2] = {&desc->GetFile0(), &desc->GetFile1()};
    int32_t found[2] = {-1, -1};
    // The lookups come before any storing, because their results decide both whether an old record
    // can be reused and which files must be copied.
    for (uint32_t i = 0; i < count; ++i)
        found[i] = FindFile(data->files[i]);
    auto logIdentical = [&](uint32_t i) {
        LK_LOG("res", 1, "Files '%s' and '%s' are identical", names[i]->c_str(),
               m_Files[static_cast<size_t>(found[i])].name.c_str());
    };

    // Reuse needs the same id, no difference between the descriptions and the same file indices.
    // Returning the old index is what lets MergeProfiles compare profiles by index alone.
    for (size_t e = 0; e < m_Descs.size(); ++e)
    {
        const DescRecord& stored = m_Descs[e];
        if (!stored.desc->GetId().Equals(desc->GetId()) || stored.desc->Differs(*desc))
            continue;
        bool same = true;
        // Slots past count compare as -1, so an asset with one file does not match a stored record
        // that has two.
        for (uint32_t i = 0; i < 2; ++i)
            same = same && (i < count ? found[i] : -1) == stored.files[i];
        if (!same)
            continue;
        for (uint32_t i = 0; i < count; ++i)
            logIdentical(i);
        // The stored twin is kept and the incoming pair is released, so a caller must not touch
        // desc after this method returns.
        ReleaseAssetDesc(desc);
        (void)CResourceManager::FreeAssetData(std::move(data), true);
        return e;
    }

    DescRecord record;
    record.desc = desc;
    // The offset is narrowed to 32 bits without a check here. WriteFile refuses a package whose
    // total size exceeds 32 bits, so a cut offset does not reach a file.
    record.offset = static_cast<uint32_t>(m_DescAreaSize);
    std::vector<uint8_t> image;
    // The image is built here only for its size, and WriteDescriptions builds it again for output.
    // Both must give the same size, or later descriptions would miss their recorded offsets. A
    // 10-byte image takes 12 bytes.
    m_DescAreaSize += RoundUp4(desc->GetBinaryImage(image));
    for (uint32_t i = 0; i < count; ++i)
    {
        if (found[i] >= 0)
        {
            logIdentical(i);
        }
        else
        {
            FileRecord file;
            file.name = *names[i];
            // The bytes are copied because the asset data is freed at the end of this method.
            file.bytes.assign(data->files[i].data, data->files[i].data + data->files[i].size);
            file.offset = static_cast<uint32_t>(m_DataAreaSize);
            // The extra 4 bytes are the length WriteFile puts before the content. A 5-byte file
            // takes RoundUp4(9) = 12 bytes: 4 of length, 5 of content and 3 of padding.
            m_DataAreaSize += RoundUp4(4 + uint64_t{data->files[i].size});
            found[i] = static_cast<int32_t>(m_Files.size());
            m_Files.push_back(std::move(file));
        }
        record.files[i] = found[i];
    }
    (void)CResourceManager::FreeAssetData(std::move(data), true);
    m_Descs.push_back(record);
    return m_Descs.size() - 1;
}

void CPackageSaver::MergeProfiles()
{
    // The order of entries does not matter: {3, 5} and {5, 3} match.
    auto sameTables = [](const ProfileRecord& a, const ProfileRecord& b) {
        if (a.entries.size() != b.entries.size())
            return false;
        return std::all_of(b.entries.begin(), b.entries.end(), [&a](size_t d) {
            return std::find(a.entries.begin(), a.entries.end(), d) != a.entries.end();
        });
    };
    bool removed = true;
    // Erasing shifts the later positions, so the scan starts over after each removal. With tables
    // {0, 1}, {0, 2} and {1, 0}, the third profile becomes an alias of the first and two tables
    // remain. Earlier pairs are tested first, so an alias's target is not itself removed later and
    // aliases do not chain.
    while (removed)
    {
        removed = false;
        for (size_t a = 0; a < m_Profiles.size() && !removed; ++a)
        {
            for (size_t b = a + 1; b < m_Profiles.size(); ++b)
            {
                if (!sameTables(m_Profiles[a], m_Profiles[b]))
                    continue;
                LK_LOG(kChannel, 1, "Profiles '%s' and '%s' contains the same data, 2nd one will be excluded.",
                       m_Profiles[a].name.c_str(), m_Profiles[b].name.c_str());
                m_Aliases.emplace_back(m_Profiles[b].name, m_Profiles[a].name);
                m_Profiles.erase(m_Profiles.begin() + static_cast<std::ptrdiff_t>(b));
                removed = true;
                break;
            }
        }
    }
}

Result CPackageSaver::WriteFile(const lk::fs::CPath& path)
{
    // Must come before the sizes are computed, because dropping the aliases also drops their block
    // from the layout.
    if (m_Profiles.size() == 1 && !m_KeepProfileName)
    {
        // One unnamed table serves every profile.
        m_Aliases.clear();
        m_Profiles[0].name = Name();
    }
    // The order is header, tables, alias block, descriptions, file data. Two profiles of 10 assets
    // take 2 * (96 + 12 * 10) = 432 bytes of tables, and one alias adds 4 + 192 = 196. Without
    // aliases even their count is left out, and the header flag says so.
    const uint64_t assetCount = m_Profiles[0].entries.size();
    const uint64_t tablesEnd = CPackage::kHeaderSize + m_Profiles.size() * (kTableHeadSize + kEntrySize * assetCount);
    const uint64_t descArea = tablesEnd + (m_Aliases.empty() ? 0 : 4 + kAliasSize * m_Aliases.size());
    const uint64_t dataArea = descArea + m_DescAreaSize;
    // The limits follow the field widths: 16 bits for the asset count, 8 for the table count and
    // 32 for offsets. The check runs before the output is opened.
    if (assetCount > 0xFFFF || m_Profiles.size() > 0xFF || dataArea + m_DataAreaSize > 0xFFFFFFFFull)
    {
        LK_LOG(kChannel, 3, "Package '%s' does not fit the packed format", m_Xml->m_Name.c_str());
        return Fail(kFail, "Can write binary data for package '%s'", m_XmlPath);
    }

    // Exactly descArea bytes long, so the first description lands right behind it. Bytes that no
    // field covers go out as zeros.
    std::vector<uint8_t> head(descArea, 0);
    lk::misc::PutU32(head.data(), CPackage::kMagic);
    lk::misc::PutU32(head.data() + 4, static_cast<uint32_t>(descArea));
    lk::misc::PutU32(head.data() + 8, static_cast<uint32_t>(dataArea));
    WriteName(head.data() + 12, m_Xml->m_Name);
    lk::misc::PutU16(head.data() + 108, static_cast<uint16_t>(assetCount));
    head[110] = static_cast<uint8_t>(m_Profiles.size());
    head[111] = m_Aliases.empty() ? 0 : 1;
    size_t at = CPackage::kHeaderSize;
    for (const ProfileRecord& profile : m_Profiles)
    {
        WriteName(head.data() + at, profile.name);
        at += kTableHeadSize;
        for (size_t index : profile.entries)
        {
            const DescRecord& desc = m_Descs[index];
            // Offsets count from the start of the description and data areas, not of the file. The
            // header holds both starting points.
            uint32_t words[3] = {desc.offset, CPackage::kNoFile, CPackage::kNoFile};
            const Name* names[2] = {&desc.desc->GetFile0(), &desc.desc->GetFile1()};
            // The reader stops at the first missing file.
            for (size_t i = 0; i < 2 && !names[i]->IsEmpty() && desc.files[i] >= 0; ++i)
                words[i + 1] = m_Files[static_cast<size_t>(desc.files[i])].offset;
            for (size_t w = 0; w < 3; ++w)
                lk::misc::PutU32(head.data() + at + 4 * w, words[w]);
            at += kEntrySize;
        }
    }
    if (!m_Aliases.empty())
    {
        lk::misc::PutU32(head.data() + at, static_cast<uint32_t>(m_Aliases.size()));
        at += 4;
        for (const auto& [alias, target] : m_Aliases)
        {
            WriteName(head.data() + at, alias);
            WriteName(head.data() + at + 96, target);
            at += kAliasSize;
        }
    }

    lk::misc::CSafeFileWriter writer;
    // The chain stops at the first failure. Head, descriptions and files must go out in this
    // sequence, since the area starts in the header assume it.
    bool written =
        writer.Open(path.GetNarrow()) && writer.Write(head.data(), head.size()) && WriteDescriptions(writer) == kOk;
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    // Files go out in the order StoreDesc appended them, with the length and padding its offsets
    // already counted. Padding is at most 3 bytes, so kZeros is long enough.
    for (size_t i = 0; written && i < m_Files.size(); ++i)
    {
        uint8_t size[4];
        const std::vector<uint8_t>& bytes = m_Files[i].bytes;
        lk::misc::PutU32(size, static_cast<uint32_t>(bytes.size()));
        written = writer.Write(size, 4) && writer.Write(bytes.data(), bytes.size()) &&
                  writer.Write(kZeros, RoundUp4(bytes.size()) - bytes.size());
    }
    // Commit renames the finished file into place; on any failure the partial file is removed.
    if (!written || !writer.Commit())
    {
        writer.Abort();
        LK_LOG(kChannel, 3, "Can not write '%s': %s", path.GetNarrow().c_str(), std::strerror(writer.GetError()));
        return Fail(kFail, "Can write binary data for package '%s'", m_XmlPath);
    }
    return kOk;
}

Result CPackageSaver::WriteDescriptions(lk::misc::CSafeFileWriter& writer)
{
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    std::vector<uint8_t> image;
    // Follows the storing order, which is what makes each description land at its recorded offset.
    for (const DescRecord& record : m_Descs)
    {
        CXmlAssetDesc& desc = *record.desc;
        desc.BeginImage();
        // Names may have changed since the description was created, as the collection did in
        // ProcessProfile, so the hashes are refreshed before the image is taken.
        for (const Name* name :
             {&desc.GetId(), &desc.GetType(), &desc.GetCollection(), &desc.GetFile0(), &desc.GetFile1()})
            name->UpdateHash();
        const uint32_t size = desc.GetBinaryImage(image);
        desc.EndImage();
        // The first eight bytes go out as zeros whatever the image held there, and a shorter image
        // is cleared whole. The size does not change, so the offsets still hold.
        std::fill_n(image.begin(), std::min<size_t>(8, image.size()), uint8_t{0});
        if (!writer.Write(image.data(), size) || !writer.Write(kZeros, RoundUp4(size) - size))
            return kFail;
    }
    return kOk;
}
} // namespace lk::res
