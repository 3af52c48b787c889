/*
 * Maps the whole file, runs the checksum over the view and unmaps it before returning; a failed
 * mapping skips both later steps.
 */
#include "core/io/file_crc.h"

#include "core/fs/file_manager.h"
#include "core/misc/crc32.h"

namespace lk::misc
{

uint32_t GetFileCrc32(const std::u16string& path)
{
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    lk::fs::FileData data;
    if (!files->MapFile(lk::fs::CPath(path), data))
        return 0xFFFFFFFF;
    const uint32_t crc = Crc32(data.data, data.size);
    files->UnmapFile(data);
    return crc;
}

} // namespace lk::misc
