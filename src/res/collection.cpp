/*
 * Reads a folder's asset index and loads the assets in it through the file manager. LoadIndex
 * parses the list, drops ids that are not usable as file names, sorts the rest and reads each
 * asset's own XML for its type and profiles. The type and profile queries then search the sorted
 * entries, so they need LoadIndex first. LoadAsset also needs an index to be present, but finds
 * its files by name and does not look the id up in it.
 */
#include "res/collection.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/io/xml_strings.h"
#include "core/misc/text.h"
#include "res/resource_manager.h"

namespace lk::res
{
bool CXmlAssetCollectionEntry::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                           const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "id"))
        m_Id = AttributeToString(value);
    return true;
}

bool CXmlCollection::OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                    lk::String<char, 88>& handlerName)
{
    return AppendChildHandler<CXmlAssetCollectionEntry>(levels, depth, "res", m_Entries, handler, handlerName);
}

bool CXmlCollection::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                 const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "id"))
        m_Id = AttributeToString(value);
    return true;
}

// An asset without any profile counts as invalid even when its XML parses, because there would be
// no variant to choose.
Result CXmlAssetInfo::Load(const lk::fs::FileData* text)
{
    if (LoadXml(lk::String<char, 88>(), text) != kOk)
        return kInvalidAsset;
    return m_Profiles.empty() ? kInvalidAsset : kOk;
}

// One object handles both levels and tells them apart by its two flags. The root's tag becomes the
// type, whatever it is: a Clip element holding a profile with the id hd gives the type Clip and
// the profile hd.
bool CXmlAssetInfo::OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                   lk::String<char, 88>& handlerName)
{
    const lk::misc::XmlSpan name = ElementName(levels, depth);
    if (!m_InsideRoot)
    {
        m_Type = AttributeToString(name);
        m_InsideRoot = 1;
        handler = this;
        handlerName = m_Type;
    }
    else if (!m_InsideProfile && SpanEquals(name, "profile"))
    {
        m_InsideProfile = 1;
        handler = this;
        handlerName = "profile";
    }
    return true;
}

bool CXmlAssetInfo::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                const lk::misc::XmlSpan& value, bool)
{
    if (!SpanEquals(name, "id"))
        return true;
    // The same attribute name serves both levels: inside a profile it adds to the list, otherwise
    // it is the asset's own id. An empty profile id is skipped.
    if (m_InsideProfile)
    {
        if (value.length > 0)
            m_Profiles.push_back(AttributeToString(value));
    }
    else
    {
        m_Id = AttributeToString(value);
    }
    return true;
}

// The innermost open element ends first, so closing a profile leaves the root open for the next
// one.
bool CXmlAssetInfo::OnElementEnd()
{
    if (m_InsideProfile)
        m_InsideProfile = 0;
    else
        m_InsideRoot = 0;
    return true;
}

CCollection::CCollection(lk::fs::CPath folder) : m_Folder(std::move(folder)) {}

lk::String<char, 88> CCollection::GetId() const
{
    return m_Index ? m_Index->m_Id : lk::String<char, 88>();
}

// The check covers the name together with its extension, before it is joined to the folder. On
// false the path is left as it was.
bool CCollection::PathInFolder(const lk::String<char, 88>& name, const char16_t* extension, lk::fs::CPath& path) const
{
    const std::u16string wide = lk::Utf8ToWide(name.ToStdString()) + extension;
    if (!lk::fs::CheckSafeRelativeName(wide, "res"))
        return false;
    path = lk::fs::CPath::Combine(m_Folder, wide);
    return true;
}

// A result of kFail does not mean there is no index: entries that could be read stay usable. With
// no entries left the answer is kEmpty, even if some were dropped.
Result CCollection::LoadIndex(const lk::fs::FileData* text)
{
    if (!text || !text->data)
        return kNullArgument;
    m_Index = std::make_unique<CXmlCollection>();
    // A parse error keeps the entries read before it.
    (void)m_Index->LoadXml("collection", text);
    std::vector<std::unique_ptr<CXmlAssetCollectionEntry>>& entries = m_Index->m_Entries;
    Result result = kOk;
    // Ids become file names: one that would leave the folder is dropped from the index.
    const auto unsafe = std::remove_if(entries.begin(), entries.end(), [this](const auto& entry) {
        lk::fs::CPath unused;
        return !PathInFolder(entry->m_Id, u".xml", unused);
    });
    if (unsafe != entries.end())
    {
        entries.erase(unsafe, entries.end());
        result = kFail;
    }
    if (entries.empty())
        return kEmpty;
    // Stable, so that of two entries with one id the first listed is found.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a->m_Id.Compare(b->m_Id) < 0; });
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    for (const auto& entry : entries)
    {
        // The path can be built without a test, since ids that fail the check have been removed
        // above.
        lk::fs::CPath path;
        (void)PathInFolder(entry->m_Id, u".xml", path);
        lk::fs::FileData xml;
        if (!files->MapFile(path, xml))
        {
            LK_LOG("res", 2, "Can not index type for asset '%s'", entry->m_Id.c_str());
            // A file that cannot be mapped ends the indexing here, and the entries after it keep
            // no type or profiles. An XML that fails to load is only noted, and the loop goes on.
            return kFail;
        }
        CXmlAssetInfo info;
        const Result indexed = info.Load(&xml);
        // Unmapped before the result is looked at, so both outcomes release the file.
        files->UnmapFile(xml);
        if (indexed != kOk)
        {
            LK_LOG("res", 2, "Can not index type for asset '%s'", entry->m_Id.c_str());
            result = kFail;
        }
        // Copied even after a failed load, so GetAssetType may still know the type of an asset
        // that GetAssetInfo refuses.
        entry->m_Type = info.m_Type;
        entry->m_Profiles = std::move(info.m_Profiles);
    }
    return result;
}

// Needs a loaded index, which the callers test, and the order made by LoadIndex. The search yields
// the first entry not less than the id, which may be a different one, hence the comparison
// afterwards.
const CXmlAssetCollectionEntry* CCollection::FindEntry(const lk::String<char, 88>& id) const
{
    const auto& entries = m_Index->m_Entries;
    const auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                     [](const auto& entry, const auto& key) { return entry->m_Id.Compare(key) < 0; });
    if (it == entries.end() || !(*it)->m_Id.Equals(id))
        return nullptr;
    return it->get();
}

Result CCollection::GetAssetType(const lk::String<char, 88>& id, lk::String<char, 88>& type) const
{
    if (!m_Index)
        return kEmpty;
    const CXmlAssetCollectionEntry* entry = FindEntry(id);
    if (!entry)
        return kInvalidAsset;
    type = entry->m_Type;
    return kOk;
}

// The chain's order outranks the asset's own: with a chain of hd, sd and an asset offering sd, ld,
// hd, the choice is hd. Without a chain, or without a match, the asset's first profile is taken.
lk::String<char, 88> CCollection::ChooseProfile(const CXmlAssetCollectionEntry& entry,
                                                const std::vector<lk::String<char, 88>>& chain)
{
    if (entry.m_Profiles.empty())
        return {};
    if (chain.empty())
        return entry.m_Profiles.front();
    for (const lk::String<char, 88>& profile : chain)
    {
        for (const lk::String<char, 88>& own : entry.m_Profiles)
        {
            if (own.Equals(profile))
                return own;
        }
    }
    LK_LOG("res", 3, "Can not find suitable profile for asset '%s'", entry.m_Id.c_str());
    return entry.m_Profiles.front();
}

Result CCollection::GetAssetInfo(const lk::String<char, 88>& id, lk::String<char, 88>& type,
                                 lk::String<char, 88>& profile) const
{
    if (!m_Index)
        return kEmpty;
    const CXmlAssetCollectionEntry* entry = FindEntry(id);
    // An asset whose XML failed to index has no variant to offer.
    if (!entry || entry->m_Profiles.empty())
        return kInvalidAsset;
    type = entry->m_Type;
    const CResourceManager* manager = CResourceManager::GetInstance();
    // Without a resource manager the chain is empty and the asset's first profile is used.
    profile = ChooseProfile(*entry, manager ? manager->GetProfileChain() : std::vector<lk::String<char, 88>>());
    return kOk;
}

// A complete description is used as it is; otherwise it is first filled from the asset's XML. The
// data argument is set only on success, but the description may already be filled when a data file
// then fails.
Result CCollection::LoadAsset(const lk::String<char, 88>& id, std::unique_ptr<AssetData>& data, CXmlAssetDesc* desc)
{
    if (!m_Index)
        return kEmpty;
    if (!desc)
        return kNullArgument;
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    if (!desc->IsComplete())
    {
        lk::fs::CPath path;
        lk::fs::FileData xml;
        if (!PathInFolder(id, u".xml", path) || !files->MapFile(path, xml))
        {
            LK_LOG("res", 3, "Can not load asset desc '%s'", id.c_str());
            return kNoSource;
        }
        CXmlAssetLoader loader;
        const Result loaded = loader.Load(&xml, desc);
        files->UnmapFile(xml);
        if (loaded != kOk)
        {
            LK_LOG("res", 3, "Can not load asset desc '%s'", id.c_str());
            return loaded;
        }
    }
    auto record = std::make_unique<AssetData>();
    // The first empty name ends the list, so a second file counts only after a first one. With
    // both names empty the load succeeds with a count of 0.
    const lk::String<char, 88>* names[2] = {&desc->GetFile0(), &desc->GetFile1()};
    for (const lk::String<char, 88>* name : names)
    {
        if (name->IsEmpty())
            break;
        lk::fs::CPath path;
        if (!PathInFolder(*name, u"", path) || !files->MapFile(path, record->files[record->count]))
        {
            // Releases the files mapped so far. The failed one is not among them, because the
            // count grows only after a file has been mapped.
            for (uint32_t i = 0; i < record->count; ++i)
                files->UnmapFile(record->files[i]);
            LK_LOG("res", 3, "Can not load asset data '%s'", id.c_str());
            return kNoSource;
        }
        ++record->count;
    }
    // The files stay mapped and pass to the caller inside the record.
    data = std::move(record);
    desc->SetCollection(GetId());
    return kOk;
}
} // namespace lk::res
