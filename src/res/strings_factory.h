#pragma once
// Localised strings by numeric id: "Strings" assets (one string table) and "Strings.2" assets (a container with
// one table per language, of which the current language's is used), an external source asked first, and the
// expansion of "$id" references inside texts.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_data.h"
#include "core/io/string_table.h"
#include "core/misc/fixed_string.h"
#include "res/resource_factory.h"
#include "res/strings_container.h"

namespace lk::res
{
// A source of strings asked before the factory's own tables (the game installs one).
class IExtStringsSource
{
public:
    virtual ~IExtStringsSource() = default;
    // The text of the id, or null when the source has none; valid while the source is installed.
    virtual const char16_t* GetString(int32_t id) = 0;
};

class CStringsFactory : public CResourceFactory, public CFactorySingleton<CStringsFactory>
{
public:
    // The language name that stands for the user's own language.
    static constexpr const char* kDefaultLanguage = "__default_lang";

    CStringsFactory();
    ~CStringsFactory() override;

    // Never null: id 0 is "$", then the external source, then the tables from the newest, else a not-found
    // text in one buffer that the next miss overwrites.
    const char16_t* GetString(int32_t id);
    // One of the factory's own tables holds the id.
    bool HasString(int32_t id) const;
    void SetExternalSource(std::shared_ptr<IExtStringsSource> source);

    // A '$' followed by digits becomes the string of that id; "$$" becomes one '$'; a '$' before anything else
    // stands for id 0, which is "$". Inserted texts are not scanned again.
    std::u16string ExpandStringReferences(const std::u16string& text);
    std::u16string ExpandStringReferencesAnsi(const std::string& text);
    std::u16string ExpandStringReferencesAnsi(const char* text);

    // Switches every container to the language (its first language when it has not this one); empty or
    // "__default_lang" is the user's language.
    [[nodiscard]] bool SetLanguage(const lk::String<char, 88>& language);
    const lk::String<char, 88>& GetLanguage() const { return m_Language; }
    // The named languages of all containers and "__default_lang", sorted, without repeats.
    std::list<lk::String<char, 88>> GetLanguages() const;

    // A nonzero value when the asset is loaded already, else the result of loading it through the resource
    // manager.
    [[nodiscard]] Result LoadStrings(const lk::String<char, 88>& id);

    // Adds a "Strings" asset's table from its file: a string-table bindump (kept as the table's block) or XML.
    // The record is taken over: kept, or released. 0x80000009 when the id is loaded, 0x80000006 for bad data.
    [[nodiscard]] Result LoadTableData(const lk::String<char, 88>& id, lk::fs::FileData& file, bool bindump);
    // Adds a "Strings.2" asset's container (taken over) and selects the current language's table.
    // 0x80000009 when the id is loaded, 0x80000004 for an empty container, 0x80000006 for a malformed one.
    [[nodiscard]] Result LoadContainerData(const lk::String<char, 88>& id, lk::fs::FileData& container);

    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                             const lk::String<char, 88>& name) override;
    [[nodiscard]] Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& id) override;
    // Always a "Strings.2" description: every strings asset of a collection is a container.
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    // Replaces a "Strings.2" asset's data by the container of its language files (code points instead of UTF-16
    // with the wide32 flag) and names it as a bindump of the current profile.
    [[nodiscard]] Result PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t wide32) override;
    Result ReleaseResource(const lk::String<char, 88>& id) override;
    void ReleaseAllResources() override;

private:
    struct LoadedTable
    {
        lk::String<char, 88> id;
        StringTable table;
    };

    [[nodiscard]] Result LoadTableAsset(CXmlAssetDesc* desc, std::unique_ptr<AssetData>& data);
    [[nodiscard]] Result LoadContainerAsset(CXmlAssetDesc* desc, std::unique_ptr<AssetData>& data);

    struct LoadedContainer
    {
        lk::fs::FileData block;
        // Read and checked when the container was loaded.
        std::vector<StringsContainerEntry> entries;
    };

    // The table of the current language in the container (a view into it): the first entry of that name, else
    // the first entry.
    StringTable SelectLanguage(const LoadedContainer& container) const;
    const LoadedTable* FindTable(const lk::String<char, 88>& id) const;

    // In load order.
    std::list<LoadedTable> m_Tables;
    std::map<lk::String<char, 88>, LoadedContainer> m_Containers;
    lk::String<char, 88> m_Language;
    bool m_Trace = false;
    std::shared_ptr<IExtStringsSource> m_ExtSource;
};
} // namespace lk::res
