// libFuzzer target: attaching a packed package checks every table, alias, offset and size, so that choosing
// profiles, loading step by step, reading asset data and releasing never read outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/diag/log.h"
#include "res/package.h"
#include "res/resource_factory.h"
#include "res/resource_manager.h"
#include "res/xml_asset_desc.h"

namespace
{
lk::res::Result Dispose(lk::res::CXmlAssetDesc* desc, std::unique_ptr<lk::res::AssetData> data)
{
    // Touch what the package handed out.
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < data->count; ++i)
    {
        for (uint32_t j = 0; j < data->files[i].size; ++j)
            sum = static_cast<uint8_t>(sum + data->files[i].data[j]);
    }
    lk::res::ReleaseAssetDesc(desc);
    return lk::res::CResourceManager::FreeAssetData(std::move(data), true);
}

void Setup()
{
    lk::diag::GetLog()->SetMinLevel(4);
    lk::res::CResourceManager::CreateInstance();
    // Makes a description for the seeds' type, so that their records are read.
    static lk::res::CEmptyResourceFactory factory(lk::String<char, 88>("Thing"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool ready = (Setup(), true);
    (void)ready;
    lk::fs::FileData data;
    if (!lk::fs::AllocateFileData(data, static_cast<uint32_t>(size)))
        return 0;
    if (size)
        std::memcpy(const_cast<uint8_t*>(data.data), bytes, size);
    const lk::String<char, 88> profile(size > 0 && (bytes[0] & 1) ? "P" : "M");
    auto package = lk::res::CPackage::Create(profile, lk::fs::CPath());
    if (package->Attach(data) != lk::res::kOk)
    {
        (void)lk::fs::ReleaseFileData(&data);
        return 0;
    }
    std::vector<lk::String<char, 88>> profiles;
    package->GetProfiles(profiles);
    (void)package->ChangeProfile("Q");
    if (package->Load(Dispose, true) == lk::res::kOk)
    {
        package->Update();
        package->FinishPendingOperation();
        std::unique_ptr<lk::res::AssetData> asset;
        if (const lk::res::CXmlPackage* xml = package->GetXmlPackage())
        {
            for (const auto& entry : xml->m_Entries)
            {
                if (package->GetAssetData(*entry->GetId(), asset) == lk::res::kOk)
                    (void)lk::res::CResourceManager::FreeAssetData(std::move(asset), true);
            }
        }
        (void)package->Release(false, true);
        package->FinishPendingOperation();
    }
    return 0;
}
