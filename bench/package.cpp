// Packed packages: attaching (opening) a generated package of 5,000 assets, against mapping the same file and
// touching every byte of it, both per MB; then looking assets up by id in the loaded package (ns per lookup).
// Goals: attach within 2x of map-and-touch, lookup under 200 ns.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "res/lkg_builder.h"
#include "res/package.h"
#include "res/resource_factory.h"
#include "res/resource_manager.h"
#include "res/xml_asset_desc.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr uint32_t kAssets = 5000;
constexpr size_t kBlockBytes = 2048;

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty; an
// even count gives the upper of the two middle values, and 21 times give the one at index 10.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median keeps a slow first run on cold caches, or a run the system interrupts, from shifting
// the figure as a mean would.
template <class F> double TimeMs(F&& run, int repeats)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i)
    {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(times);
}

// Handed to Load as its callback: it releases the description, then moves the data on to the
// manager, whose result becomes its own.
lk::res::Result Dispose(lk::res::CXmlAssetDesc* desc, std::unique_ptr<lk::res::AssetData> data)
{
    lk::res::ReleaseAssetDesc(desc);
    return lk::res::CResourceManager::FreeAssetData(std::move(data), true);
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(3);
    lk::test::CLkgBuilder lkg("bench");
    std::vector<lk::test::CLkgBuilder::Entry> entries;
    const std::string block(kBlockBytes, 'x');
    for (uint32_t i = 0; i < kAssets; ++i)
    {
        // Ids run from asset_0 to asset_4999, the same form the lookups build below, so each id
        // drawn there was put in here.
        const std::string id = "asset_" + std::to_string(i);
        entries.push_back({lkg.AddDesc(id, "Thing", id + ".bin"), lkg.AddBlock(block), lk::test::CLkgBuilder::kNoFile});
    }
    lkg.AddTable("", entries);
    const std::vector<uint8_t> bytes = lkg.Build();
    const std::string path = (std::filesystem::temp_directory_path() / "lk_bench_package.pkg").string();
    // The stream is a temporary, closed at the end of this statement, so the whole file is written
    // before anything maps it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const double mb = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    const lk::fs::CPath file = lk::fs::CPath::FromNarrow(path);

    // Volatile, so that the compiler has to keep the summing loop, whose result nothing else uses.
    volatile uint64_t sink = 0;
    const double touchMs = TimeMs(
        [&] {
            lk::fs::FileData data;
            if (!lk::fs::GetFileManager()->MapFile(file, data))
                return;
            uint64_t sum = 0;
            // Whole 8-byte words only: a size of 20 would be read at 0 and 8, the last 4 bytes
            // left out.
            for (uint32_t at = 0; at + 8 <= data.size; at += 8)
            {
                uint64_t word;
                // Copying the word avoids alignment and aliasing trouble on the byte pointer.
                std::memcpy(&word, data.data + at, 8);
                sum += word;
            }
            sink = sink + sum;
            lk::fs::GetFileManager()->UnmapFile(data);
        },
        21);
    const double attachMs = TimeMs(
        [&] {
            // Made and dropped within each run, so the time covers letting the package go as well
            // as opening it.
            auto package = lk::res::CPackage::Create("en", file);
            if (package->Open(file) != lk::res::kOk)
                std::printf("open failed\n");
        },
        21);

    lk::res::CResourceManager::CreateInstance();
    // The type name matches the one given to AddDesc for each asset.
    lk::res::CEmptyResourceFactory factory(lk::String<char, 88>("Thing"));
    auto package = lk::res::CPackage::Create("en", file);
    if (package->Open(file) != lk::res::kOk || package->Load(Dispose, false) != lk::res::kOk)
    {
        std::printf("package did not load\n");
        return 1;
    }
    std::vector<lk::String<char, 88>> ids;
    // A fixed seed gives the same ids in the same order in each run; they are built before the
    // clock starts, so making strings is not timed.
    std::mt19937 random(7);
    for (int i = 0; i < 100000; ++i)
        ids.push_back(("asset_" + std::to_string(random() % kAssets)).c_str());
    std::unique_ptr<lk::res::AssetData> data;
    (void)package->GetAssetData(ids[0], data); // builds the index
    const auto start = Clock::now();
    size_t found = 0;
    for (const auto& id : ids)
        found += package->GetAssetData(id, data) == lk::res::kOk ? 1 : 0;
    // The mean over 100,000 lookups: 10 ms in all would be 100 ns each.
    const double lookupNs =
        std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(ids.size());

    std::printf("package of %u assets, %.1f MB\n", kAssets, mb);
    std::printf("map and touch every byte: %8.3f ms/MB\n", touchMs / mb);
    std::printf("attach (open, check, unmap): %8.3f ms/MB  (%.2fx of map and touch; goal <= 2x)\n", attachMs / mb,
                attachMs / touchMs);
    std::printf("lookup by id: %.1f ns (goal < 200 ns), %zu of %zu found\n", lookupNs, found, ids.size());
    package.reset();
    // The package is let go before the manager it was loaded under.
    lk::res::CResourceManager::DestroyInstance();
    std::filesystem::remove(path);
    // The goals are only printed: a missed one still returns 0, while a package that does not load
    // returns 1 above.
    return 0;
}
