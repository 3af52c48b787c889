#pragma once
// Collections: folders ("*.col") holding an index "collection.xml", one asset XML per asset (named after the
// asset id) and the data files the descriptions name. Indexing reads every asset XML once, so that the type
// and the profiles of any asset are known without reading its file again.
#include <memory>
#include <vector>

#include "core/fs/path.h"
#include "res/asset_data.h"
#include "res/xml_asset_desc.h"

namespace lk::res
{
// One "res" entry of the index; type and profiles come from indexing.
class CXmlAssetCollectionEntry : public CXmlSelfLoadedData
{
public:
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;

    lk::String<char, 88> m_Id;
    lk::String<char, 88> m_Type;
    std::vector<lk::String<char, 88>> m_Profiles;
};

// The parsed index: entries in file order while parsing, sorted by id after indexing.
class CXmlCollection : public CXmlSelfLoadedData
{
public:
    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override;
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;

    lk::String<char, 88> m_Id;
    std::vector<std::unique_ptr<CXmlAssetCollectionEntry>> m_Entries;
};

// Reads the type (the root's name) and the profiles of the variants from one asset XML.
class CXmlAssetInfo : public CXmlSelfLoadedData
{
public:
    // 0x80000004 when the parse fails or no variant names a profile.
    [[nodiscard]] Result Load(const lk::fs::FileData* text);

    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override;
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;
    bool OnElementEnd() override;

    lk::String<char, 88> m_Id;
    lk::String<char, 88> m_Type;
    std::vector<lk::String<char, 88>> m_Profiles;
    uint8_t m_InsideRoot = 0;
    uint8_t m_InsideProfile = 0;
};

class CCollection
{
public:
    explicit CCollection(lk::fs::CPath folder);

    // Indexes the collection from the text of its "collection.xml". 0x80000002 without text, 0x81000001 when
    // no asset is listed, 0x80000000 when an asset XML could not be read or indexed.
    [[nodiscard]] Result LoadIndex(const lk::fs::FileData* text);
    // The collection id; empty before indexing.
    lk::String<char, 88> GetId() const;
    const lk::fs::CPath& GetFolder() const { return m_Folder; }
    // 0x81000001 before indexing, 0x80000004 for an asset the index does not list.
    [[nodiscard]] Result GetAssetType(const lk::String<char, 88>& id, lk::String<char, 88>& type) const;
    // As GetAssetType, and the profile whose variant applies along the resource manager's profile chain;
    // 0x80000004 also for an asset whose XML could not be indexed (it has no variant to choose).
    [[nodiscard]] Result GetAssetInfo(const lk::String<char, 88>& id, lk::String<char, 88>& type,
                                      lk::String<char, 88>& profile) const;
    // Fills the description from the asset's XML unless it is complete already, then maps its files into a new
    // record. 0x81000001 before indexing, 0x80000003 when the XML or a file cannot be read.
    [[nodiscard]] Result LoadAsset(const lk::String<char, 88>& id, std::unique_ptr<AssetData>& data,
                                   CXmlAssetDesc* desc);

    // The profile of an entry's variants chosen along a profile chain (empty chain: the first variant).
    static lk::String<char, 88> ChooseProfile(const CXmlAssetCollectionEntry& entry,
                                              const std::vector<lk::String<char, 88>>& chain);

private:
    const CXmlAssetCollectionEntry* FindEntry(const lk::String<char, 88>& id) const;
    // The path of a name inside the folder; false (logged) for a name that would leave it.
    [[nodiscard]] bool PathInFolder(const lk::String<char, 88>& name, const char16_t* extension, lk::fs::CPath& path) const;

    lk::fs::CPath m_Folder;
    std::unique_ptr<CXmlCollection> m_Index;
};
} // namespace lk::res
