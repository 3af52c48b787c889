// Alpha masks: encoding a 1024 x 1024 picture (ms), and pixel queries on the bindumps of a loaded game (ns per
// query): 8 registered bindumps of 64 pictures each, 256 x 256 pictures of about 800 runs. A hit test asks
// the masks instead of keeping pixels; a frame (16 ms) must have room for thousands of them.
// Goal: a query under 5 microseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "graphics/alphamasks_factory.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"

namespace
{
using Clock = std::chrono::steady_clock;

// A ring: up to four runs per row, like a sprite with a hole in it.
std::vector<uint32_t> Rings(uint16_t size)
{
    std::vector<uint32_t> pixels(size_t{size} * size);
    const int outer = size * size / 4;
    const int inner = outer / 4;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            const int dx = int(x) - size / 2;
            const int dy = int(y) - size / 2;
            const int r = dx * dx + dy * dy;
            pixels[y * size + x] = r < outer && r >= inner ? 0xFF000000u : 0u;
        }
    return pixels;
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(4);
    lk::res::CResourceManager::CreateInstance();
    lk::res::CAlphamasksFactory* factory = lk::res::CAlphamasksFactory::GetInstance();

    const std::vector<uint32_t> big = Rings(1024);
    const auto start = Clock::now();
    lk::res::EncodedMask mask;
    for (int i = 0; i < 10; ++i)
        mask = lk::res::EncodeMask("big", {big.data(), 1024, 1024});
    const double encodeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 10;

    const std::vector<uint32_t> small = Rings(256);
    std::vector<std::string> names;
    for (int b = 0; b < 8; ++b)
    {
        std::vector<lk::res::EncodedMask> masks;
        for (int p = 0; p < 64; ++p)
        {
            names.push_back("picture_" + std::to_string(b) + "_" + std::to_string(p));
            masks.push_back(lk::res::EncodeMask(names.back().c_str(), {small.data(), 256, 256}));
        }
        const std::vector<uint8_t> bindump = lk::res::WriteAlphamasksBindump(std::move(masks));
        auto* desc = new lk::res::CCommonAssetDesc("Alphamasks", ("package_" + std::to_string(b)).c_str(), "");
        desc->SetFile0("_b_masks.xml");
        auto data = std::make_unique<lk::res::AssetData>();
        if (!lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(bindump.size())))
            return 1;
        std::memcpy(const_cast<uint8_t*>(data->files[0].data), bindump.data(), bindump.size());
        data->count = 1;
        if (factory->OnNewResource(desc, std::move(data)) != lk::res::kOk)
        {
            std::printf("bindump refused\n");
            return 1;
        }
    }
    std::mt19937 random(7);
    std::vector<std::pair<lk::String<char, 88>, std::pair<int, int>>> queries;
    for (int i = 0; i < 100000; ++i)
        queries.push_back({names[random() % names.size()].c_str(), {int(random() % 256), int(random() % 256)}});
    const auto queryStart = Clock::now();
    size_t opaque = 0;
    for (const auto& [name, point] : queries)
        opaque += factory->TestPixelByName(name, point.first, point.second) == 2;
    const double queryNs =
        std::chrono::duration<double, std::nano>(Clock::now() - queryStart).count() / double(queries.size());

    std::printf("encode 1024 x 1024: %.2f ms, %zu runs\n", encodeMs, mask.runs.size());
    std::printf("query among %zu pictures in 8 bindumps: %.1f ns (goal < 5000 ns), %zu opaque\n", names.size(), queryNs,
                opaque);
    lk::res::CAlphamasksFactory::DestroyInstance();
    lk::res::CResourceManager::DestroyInstance();
    return queryNs < 5000 ? 0 : 1;
}
