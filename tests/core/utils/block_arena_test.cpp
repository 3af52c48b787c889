/*
 * Checks that arena allocations are packed, aligned and refused as expected, and that permanent
 * ones stay distinct across threads. The arena tests pass a null list head that the allocator
 * fills with chained blocks, and end by freeing the chain. Permanent allocations have no head and
 * are not freed here.
 */
#include "core/misc/block_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace
{

using lk::misc::BlockArenaAllocate;
using lk::misc::BlockArenaBlock;

TEST(BlockArena, FirstBlockWithRoomServes)
{
    BlockArenaBlock* head = nullptr;
    char* a = static_cast<char*>(BlockArenaAllocate(&head, 256, 100, 1));
    char* b = static_cast<char*>(BlockArenaAllocate(&head, 256, 100, 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, a + 100); // consecutive in one block
    // Two requests have used 200 of 256 bytes, so another 100 cannot fit and needs a new block.
    char* c = static_cast<char*>(BlockArenaAllocate(&head, 256, 100, 1));
    ASSERT_NE(head->next, nullptr); // a second block was appended
    // A small request still fits the first block's tail.
    char* d = static_cast<char*>(BlockArenaAllocate(&head, 256, 8, 1));
    EXPECT_EQ(d, b + 100);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(head->next->next, nullptr);
    lk::misc::BlockArenaFree(&head);
    EXPECT_EQ(head, nullptr);
}

TEST(BlockArena, AlignmentAndLimits)
{
    BlockArenaBlock* head = nullptr;
    // Three bytes leave the fill point misaligned, so the next request needs padding.
    BlockArenaAllocate(&head, 4096, 3, 1);
    void* aligned = BlockArenaAllocate(&head, 4096, 16, 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 16, 0u);
    // The block size includes its header, so a request for all 4096 bytes is refused.
    EXPECT_EQ(BlockArenaAllocate(&head, 4096, 4096, 8), nullptr);
    EXPECT_EQ(BlockArenaAllocate(&head, 4096, 8, 3), nullptr);
    EXPECT_EQ(BlockArenaAllocate(&head, 4096, 8, 64), nullptr);
    EXPECT_NE(BlockArenaAllocate(&head, 4096, 4096 - 16, 8), nullptr); // a whole empty block's room
    lk::misc::BlockArenaFree(&head);
}

TEST(BlockArena, PermanentAllocationsFromManyThreadsDoNotOverlap)
{
    EXPECT_EQ(lk::core::AllocatePermanent(65536), nullptr);
    std::vector<std::vector<uintptr_t>> results(4);
    std::vector<std::thread> threads;
    // Each thread appends only to its own vector, so the results need no lock.
    for (size_t t = 0; t < results.size(); ++t)
    {
        threads.emplace_back([&results, t] {
            for (int i = 0; i < 2000; ++i)
            {
                auto* p = static_cast<uint64_t*>(lk::core::AllocatePermanent(24));
                p[0] = p[1] = p[2] = t; // written whole: ASan catches a block overrun
                results[t].push_back(reinterpret_cast<uintptr_t>(p));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<uintptr_t> all;
    for (const auto& r : results)
        for (uintptr_t p : r)
        {
            EXPECT_EQ(p % 8, 0u);
            all.insert(p);
        }
    // 4 threads times 2000 allocations; an address handed out twice would collapse in the set and
    // lower the count.
    EXPECT_EQ(all.size(), 8000u);
}

} // namespace
