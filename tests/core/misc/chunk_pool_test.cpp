#include "core/misc/chunk_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace
{

using lk::misc::ChunkPool;
using lk::misc::ChunkPoolAlloc;

TEST(ChunkPool, HeaderAndCapacityOfAChunk)
{
    // 64-bit: the next-chunk pointer and the 32-bit free count take 16 bytes, not the original 8.
    EXPECT_EQ(lk::misc::kChunkPoolHeaderSize, 16u);
    ChunkPool pool = nullptr;
    EXPECT_EQ(ChunkPoolAlloc(pool, 65536, 65521), nullptr);
    EXPECT_EQ(pool, nullptr);
    char* whole = static_cast<char*>(ChunkPoolAlloc(pool, 65536, 65520));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole, reinterpret_cast<char*>(pool) + 16);
    whole[65519] = 1; // the last byte is the chunk's: ASan would catch an overrun
    EXPECT_EQ(pool->freeBytes, 0u);
    lk::misc::ChunkPoolFree(pool);
    EXPECT_EQ(pool, nullptr);
}

TEST(ChunkPool, FirstChunkWithRoomServes)
{
    ChunkPool pool = nullptr;
    char* a = static_cast<char*>(ChunkPoolAlloc(pool, 65536, 40000));
    char* b = static_cast<char*>(ChunkPoolAlloc(pool, 65536, 40000));
    char* c = static_cast<char*>(ChunkPoolAlloc(pool, 65536, 20000));
    ASSERT_TRUE(a && b && c);
    ASSERT_NE(pool->next, nullptr);
    EXPECT_EQ(b, reinterpret_cast<char*>(pool->next) + 16); // the second block needs a second chunk
    EXPECT_EQ(c, a + 40000);                                // the third fits into the first chunk again
    EXPECT_EQ(pool->next->next, nullptr);
    lk::misc::ChunkPoolFree(pool);
}

TEST(ChunkPool, PermanentAllocationsFromManyThreadsDoNotOverlap)
{
    EXPECT_EQ(lk::core::AllocatePermanent(65536), nullptr);
    std::vector<std::vector<uintptr_t>> results(4);
    std::vector<std::thread> threads;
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
            EXPECT_EQ(p % 16, 0u);
            all.insert(p);
        }
    EXPECT_EQ(all.size(), 8000u);
}

} // namespace
