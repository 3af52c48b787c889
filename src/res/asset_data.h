#pragma once
// What loading an asset's files yields: up to two whole-file records, handed to the asset's factory.
#include <cstdint>

#include "core/fs/file_data.h"

namespace lk::res
{
struct AssetData
{
    // Records in use, 0 to 2.
    uint32_t count = 0;
    lk::fs::FileData files[2];
};
} // namespace lk::res
