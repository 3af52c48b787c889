#pragma once
// The bytes of a whole file handed out as one block, with the way they must be released.
#include <cstdint>

#include "core/fs/path.h"

namespace lk::fs
{
// Who owns FileData bytes.
enum : int32_t
{
    kFileDataNone = 0,      // empty record
    kFileDataHeap = 1,      // heap block owned by the record (malloc)
    kFileDataMapped = 2,    // read-only mapping made by CFileManager::MapFile
    kFileDataPackView = 3,  // view into a mapped game pack, owned by the pack
    kFileDataHeapArray = 4, // heap block owned by the record (made by AllocateFileData, like kind 1)
    kFileDataAppPackage = 5 // file of a mobile application package (none on this platform)
};

struct FileData
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    int32_t kind = kFileDataNone;
};

// One element of a folder listing; bit 0 of flags marks a folder.
struct FileEntry
{
    CPath path;
    uint32_t flags = 0;

    bool IsFolder() const { return (flags & 1u) != 0; }
};

// A heap block of kind 1 or 4 that ReleaseFileData can free; false (record left empty) when out of memory.
[[nodiscard]] bool AllocateFileData(FileData& data, uint32_t size, int32_t kind = kFileDataHeap);

// Releases the bytes by kind and empties the record. 0x80000002 for a null record; 0x80000006 (record left
// unchanged) for kind 0 with a data pointer; otherwise 0.
uint32_t ReleaseFileData(FileData* data);
} // namespace lk::fs
