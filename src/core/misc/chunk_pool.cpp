/*
 * Carves small blocks out of malloc'd chunks kept in a singly linked list, and releases them only
 * a whole list at a time. The permanent allocator guards one process-wide list with a mutex and
 * never empties it.
 */
#include "core/misc/chunk_pool.h"

#include <cstdlib>
#include <mutex>

namespace lk::misc
{
void* ChunkPoolAlloc(ChunkPool& pool, uint32_t chunkSize, uint32_t blockSize)
{
    if (chunkSize <= kChunkPoolHeaderSize || blockSize > chunkSize - kChunkPoolHeaderSize)
        return nullptr;
    // Holding the address of the link lets a new chunk be hung on an empty pool or after the last
    // chunk alike.
    ChunkPoolChunk** link = &pool;
    while (*link != nullptr && (*link)->freeBytes < blockSize)
        link = &(*link)->next;
    if (*link == nullptr)
    {
        auto* chunk = static_cast<ChunkPoolChunk*>(std::malloc(chunkSize));
        if (chunk == nullptr)
            return nullptr;
        chunk->next = nullptr;
        chunk->freeBytes = chunkSize - kChunkPoolHeaderSize;
        *link = chunk;
    }
    ChunkPoolChunk* chunk = *link;
    // The offset is derived from chunkSize, so a pool needs the same chunkSize on every call.
    char* block = reinterpret_cast<char*>(chunk) + chunkSize - chunk->freeBytes;
    chunk->freeBytes -= blockSize;
    return block;
}

void ChunkPoolFree(ChunkPool& pool)
{
    while (pool != nullptr)
    {
        ChunkPoolChunk* next = pool->next;
        std::free(pool);
        pool = next;
    }
}
} // namespace lk::misc

namespace lk::core
{
void* AllocatePermanent(size_t size, size_t alignment)
{
    // Sizes 65,521 to 65,536 pass here but round up to 65,536, which ChunkPoolAlloc refuses.
    if (alignment == 0 || alignment > 16 || (alignment & (alignment - 1)) != 0 || size > 65536)
        return nullptr;
    static std::mutex lock;
    static misc::ChunkPool pool = nullptr;
    // Every block a multiple of 16 bytes after a 16-byte header keeps every block 16-aligned.
    const auto rounded = static_cast<uint32_t>((size + 15) & ~size_t(15));
    std::lock_guard<std::mutex> guard(lock);
    return misc::ChunkPoolAlloc(pool, 65536, rounded);
}
} // namespace lk::core
