// libFuzzer target: an "Alphamasks" asset is checked when it is registered, so that pixel queries on any image it
// names never read outside it; the per-image cache files are checked before their runs are used.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/misc/little_endian.h"
#include "graphics/alphamasks_factory.h"
#include "quiet_fuzz_target.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static lk::res::CAlphamasksFactory* factory = [] {
        lk::res::CResourceManager::CreateInstance();
        return lk::res::CAlphamasksFactory::GetInstance();
    }();

    auto* desc = new lk::res::CCommonAssetDesc("Alphamasks", "fuzz", "");
    desc->SetFile0("_b_fuzz.xml");
    auto data = std::make_unique<lk::res::AssetData>();
    if (!lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(size)))
    {
        lk::res::ReleaseAssetDesc(desc);
        return 0;
    }
    if (size)
        std::memcpy(const_cast<uint8_t*>(data->files[0].data), bytes, size);
    data->count = 1;
    if (factory->OnNewResource(desc, std::move(data)) == lk::res::kOk)
    {
        // Every record's name, at its corners and beyond.
        const uint32_t count = lk::misc::GetU32(bytes + 4);
        for (uint32_t i = 0; i < count; ++i)
        {
            lk::String<char, 88> name;
            if (!name.ReadFrom(bytes + 8 + size_t{i} * 112, 96))
                lk::test::FuzzCheck(false);
            const int32_t width = lk::misc::GetU16(bytes + 8 + size_t{i} * 112 + 96);
            for (const int32_t x : {0, width - 1, width, -1})
                (void)factory->TestPixelByName(name, x, 1);
        }
        (void)factory->TestPixelByName("missing", 0, 0);
        (void)factory->ReleaseResource("fuzz");
    }
    lk::res::EncodedMask mask;
    const lk::String<char, 88> name(size > 8 ? "pic" : "");
    if (lk::res::ReadMaskCacheFile(bytes, size, name, mask))
        lk::test::FuzzCheck(mask.runs.size() * 2 == mask.info.size);
    return 0;
}
