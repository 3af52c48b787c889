/*
 * Makes heap blocks for whole files and releases file bytes according to the kind in their record,
 * going through the file manager for mappings.
 */
#include "core/fs/file_data.h"

#include <cstdlib>

#include "core/fs/file_manager.h"
#include "core/misc/result_codes.h"

namespace lk::fs
{
bool AllocateFileData(FileData& data, uint32_t size, int32_t kind)
{
    data = FileData{};
    // Kinds 1 and 4 are both released with free, so both are made with malloc.
    if (kind != kFileDataHeap && kind != kFileDataHeapArray)
        return false;
    // malloc(0) may return null, which would look like a lack of memory, so an empty block still
    // takes one byte.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        return false;
    data.data = static_cast<const uint8_t*>(block);
    data.size = size;
    data.kind = kind;
    return true;
}

uint32_t ReleaseFileData(FileData* data)
{
    if (data == nullptr)
        return lk::res::kNullArgument;
    if (data->data != nullptr)
    {
        switch (data->kind)
        {
        case kFileDataNone:
            return lk::res::kBadData;
        case kFileDataHeap:
        case kFileDataHeapArray:
            std::free(const_cast<uint8_t*>(data->data));
            break;
        case kFileDataMapped:
            GetFileManager()->UnmapFile(*data);
            break;
        case kFileDataAppPackage:
            static_cast<void>(GetFileManager()->ReleaseAppPackageFile(*data)); // nothing to undo on failure
            break;
        // Views into a pack (kind 3) end up here: the pack owns the bytes, so only the record is
        // emptied.
        default:
            break;
        }
    }
    *data = FileData{};
    return 0;
}
} // namespace lk::fs
