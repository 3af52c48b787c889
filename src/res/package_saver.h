#pragma once
// The package writer: an XML package and a list of resource profiles become one packed package file. Each
// profile's assets are loaded live from the collections, prepared by their factories and ordered after the assets
// they depend on; identical descriptions and files are stored once, profiles with identical tables become aliases,
// and a package with pictures and no alpha-mask asset of its own gets a generated one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/path.h"
#include "core/misc/fixed_string.h"
#include "core/misc/result_codes.h"
#include "res/asset_data.h"

namespace lk::misc
{
class CSafeFileWriter;
}

namespace lk::res
{
class CXmlAlphamasks;
class CXmlAssetDesc;
class CXmlPackage;

class CPackageSaver
{
public:
    CPackageSaver();
    ~CPackageSaver();
    CPackageSaver(const CPackageSaver&) = delete;
    CPackageSaver& operator=(const CPackageSaver&) = delete;

    // Writes "<output folder>/<package name>.pkg". The file appears whole or not at all: a failed write leaves
    // an older file of that name as it was. The resource manager stays initialised, live, for the last profile
    // processed.
    [[nodiscard]] Result Save(const lk::fs::CPath& xmlPackagePath, const lk::fs::CPath& outputFolder,
                              const std::vector<lk::String<char, 88>>& profiles, bool wide32, bool keepProfileName);
    void Reset();

    // The file the last successful Save wrote.
    const lk::fs::CPath& GetOutputPath() const { return m_OutputPath; }

    // A package name becomes a file name: one component of letters, digits, '_', '-' and '.', not "." or "..".
    static bool IsValidPackageName(const lk::String<char, 88>& name);

private:
    struct FileRecord
    {
        lk::String<char, 88> name;
        std::vector<uint8_t> bytes;
        uint32_t offset = 0;
    };
    struct DescRecord
    {
        CXmlAssetDesc* desc = nullptr;
        uint32_t offset = 0;
        // Indices into the file records; -1 when absent.
        int32_t files[2] = {-1, -1};
    };
    struct ProfileRecord
    {
        lk::String<char, 88> name;
        // Index of the description record of each table entry.
        std::vector<size_t> entries;
    };

    [[nodiscard]] Result ReadXmlPackage(const lk::fs::CPath& xmlPackagePath);
    [[nodiscard]] Result ProcessProfile(const lk::String<char, 88>& profile);
    [[nodiscard]] Result SortByDependencies();
    [[nodiscard]] Result AddGeneratedAlphamasks(const lk::String<char, 88>& profile, const CXmlAlphamasks& list,
                                                ProfileRecord& record);
    // Stores the description and its files (or finds them stored already); takes both over.
    size_t StoreDesc(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data);
    // The first stored file with the same bytes, or -1.
    int32_t FindFile(const lk::fs::FileData& file) const;
    void MergeProfiles();
    [[nodiscard]] Result WriteFile(const lk::fs::CPath& path);
    [[nodiscard]] Result WriteDescriptions(lk::misc::CSafeFileWriter& writer);

    std::unique_ptr<CXmlPackage> m_Xml;
    std::vector<FileRecord> m_Files;
    std::vector<DescRecord> m_Descs;
    std::vector<ProfileRecord> m_Profiles;
    std::vector<std::pair<lk::String<char, 88>, lk::String<char, 88>>> m_Aliases;
    uint64_t m_DescAreaSize = 0;
    uint64_t m_DataAreaSize = 0;
    uint8_t m_Wide32 = 0;
    uint8_t m_KeepProfileName = 0;
    std::string m_XmlPath;
    lk::fs::CPath m_OutputPath;
};
} // namespace lk::res
