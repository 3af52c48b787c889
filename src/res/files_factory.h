#pragma once
// Factory of plain file assets: the bytes of an asset's file served as they are, with the file's name.
#include <map>

#include "res/resource_factory.h"

namespace lk::res
{
// A file asset as handed out: the bytes stay the factory's until the asset is released.
struct FileAsset
{
    lk::fs::FileData data;
    lk::String<char, 88> fileName;
};

class CFilesFactory : public CResourceFactory, public CFactorySingleton<CFilesFactory>
{
public:
    // Created on first use.
    static CFilesFactory* GetInstance();

    CFilesFactory();
    ~CFilesFactory() override;

    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds, const lk::String<char, 88>& name) override;
    Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& name) override;
    // A "File" description; null for any other type.
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& name) override;
    void ReleaseAllResources() override;

    // The file of an asset, loaded on demand; 0x80000004 when no collection or package has it.
    [[nodiscard]] Result GetFile(const lk::String<char, 88>& name, FileAsset& out);

private:
    std::map<lk::String<char, 88>, FileAsset> m_Files;
};
} // namespace lk::res
