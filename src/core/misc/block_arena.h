#pragma once
// Memory that is never given back piece by piece: a chain of fixed-size blocks handed out consecutively.
#include <cstddef>
#include <cstdint>

namespace lk::misc
{

struct BlockArenaBlock
{
    BlockArenaBlock* next;
    uint32_t freeBytes;
    uint32_t blockSize;
};

// Takes size bytes aligned to alignment (a power of two, at most 16) from the first block of the chain with
// room, appending a new block of blockSize bytes (allocated with malloc) when none has. Null when the request
// cannot fit in an empty block or the alignment is not supported. Not locked: the caller serialises.
void* BlockArenaAllocate(BlockArenaBlock** head, uint32_t blockSize, size_t size, size_t alignment = 8);

// Frees every block of a chain (tests and tools only; the engine's permanent arena lives for the process).
void BlockArenaFree(BlockArenaBlock** head);

} // namespace lk::misc

namespace lk::core
{

// Memory for the life of the process from 65,536-byte blocks (thread-safe). Null for requests larger than a
// block can hold.
void* AllocatePermanent(size_t size, size_t alignment = 8);

} // namespace lk::core
