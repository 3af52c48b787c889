#pragma once
// A grow-only pool for many small blocks that live until the whole pool is emptied: chunks of a fixed size
// are taken from the C allocator and carved front to back; single blocks are never given back.
#include <cstddef>
#include <cstdint>

namespace lk::misc
{
// A chunk begins with this header: the next chunk and the free bytes at the chunk's end. On 64-bit the
// pointer makes it 16 bytes, so a chunk holds its size - 16 bytes of blocks.
struct ChunkPoolChunk
{
    ChunkPoolChunk* next;
    uint32_t freeBytes;
};

constexpr uint32_t kChunkPoolHeaderSize = (sizeof(ChunkPoolChunk) + 15) & ~uint32_t(15);

// The first chunk of a pool; null while empty.
using ChunkPool = ChunkPoolChunk*;

// A block of blockSize bytes from the first chunk with room, a new chunk appended when none has; null when
// the block is larger than an empty chunk holds or memory is out. Not locked: the caller serialises.
void* ChunkPoolAlloc(ChunkPool& pool, uint32_t chunkSize, uint32_t blockSize);
// Frees every chunk and empties the pool.
void ChunkPoolFree(ChunkPool& pool);
} // namespace lk::misc

namespace lk::core
{
// Memory for the life of the process from one pool of 65,536-byte chunks (thread-safe), aligned to
// alignment (at most 16). Null for requests larger than a chunk holds.
void* AllocatePermanent(size_t size, size_t alignment = 8);
} // namespace lk::core
