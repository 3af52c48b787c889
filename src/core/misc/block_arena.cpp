/*
 * Hands out memory from a chain of malloc'ed blocks, each starting with its own header and filled
 * from front to back. A request goes to the first block with room, so small ones can still fill
 * the ends of earlier blocks. The permanent allocator wraps this in a process-wide chain behind a
 * mutex.
 */
#include "core/misc/block_arena.h"

#include <cstdlib>
#include <mutex>

namespace lk::misc
{
namespace
{

constexpr size_t kHeaderSize = (sizeof(BlockArenaBlock) + 15) & ~size_t(15);

// Bytes of padding needed before the next free byte of a block to reach the alignment.
size_t Padding(const BlockArenaBlock* block, size_t alignment)
{
    // The free bytes lie at the block's end. If the next address is 3 past a multiple of 8, the
    // padding for 8 is 5; the outer mask turns a full 8 into 0.
    const uintptr_t next = reinterpret_cast<uintptr_t>(block) + block->blockSize - block->freeBytes;
    return (alignment - (next & (alignment - 1))) & (alignment - 1);
}

} // namespace

void* BlockArenaAllocate(BlockArenaBlock** head, uint32_t blockSize, size_t size, size_t alignment)
{
    // The block size is tested before the subtraction, which would otherwise wrap around.
    if (head == nullptr || alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > 16 ||
        blockSize <= kHeaderSize || size > blockSize - kHeaderSize)
        return nullptr;
    // Tracks the pointer that a new block will be hung on: the head or the last block's next.
    BlockArenaBlock** link = head;
    for (BlockArenaBlock* block = *head; block != nullptr; block = block->next)
    {
        const size_t padding = Padding(block, alignment);
        if (block->freeBytes >= padding + size)
        {
            char* out = reinterpret_cast<char*>(block) + block->blockSize - block->freeBytes + padding;
            block->freeBytes -= static_cast<uint32_t>(padding + size);
            return out;
        }
        link = &block->next;
    }
    // malloc's alignment (16) and the rounded header keep the first byte of a new block 16-aligned.
    void* memory = std::malloc(blockSize);
    if (memory == nullptr)
        return nullptr;
    auto* block = static_cast<BlockArenaBlock*>(memory);
    block->next = nullptr;
    block->blockSize = blockSize;
    block->freeBytes = static_cast<uint32_t>(blockSize - kHeaderSize - size);
    *link = block;
    return static_cast<char*>(memory) + kHeaderSize;
}

void BlockArenaFree(BlockArenaBlock** head)
{
    BlockArenaBlock* block = *head;
    while (block != nullptr)
    {
        // Read before the free, as the header goes with the block.
        BlockArenaBlock* next = block->next;
        std::free(block);
        block = next;
    }
    *head = nullptr;
}

} // namespace lk::misc

namespace lk::core
{

void* AllocatePermanent(size_t size, size_t alignment)
{
    // The lock covers both the search and the appending of a block, since the chain itself has no
    // locking.
    static std::mutex lock;
    static misc::BlockArenaBlock* head = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    return misc::BlockArenaAllocate(&head, 65536, size, alignment);
}

} // namespace lk::core
