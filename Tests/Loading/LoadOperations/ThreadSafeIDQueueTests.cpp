#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Loading/ThreadSafeIDQueue.h"

namespace thread_safeid_queue_tests
{
namespace
{
std::vector<int32_t> PopAll(ThreadSafeIDQueue& queue)
{
    std::vector<int32_t> out;
    int32_t id;
    while (queue.Pop(id))
        out.push_back(id);
    return out;
}

std::vector<int32_t> Range(int32_t first, int32_t count)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(first + i);
    return out;
}

void PushAll(ThreadSafeIDQueue& queue, const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
        ASSERT_TRUE(queue.Push(id)) << id;
}
}

TEST(ThreadSafeIDQueue, PopsInPushOrderAcrossBlocksAndAnswersFalseWhenEmpty)
{
    ThreadSafeIDQueue queue;
    int32_t id = 77;
    EXPECT_FALSE(queue.Pop(id));
    EXPECT_EQ(77, id);
    EXPECT_EQ(0u, queue.GetReadableBytes());

    // Enough for three blocks, with negative and zero IDs among them.
    const std::vector<int32_t> ids = Range(-500, 3000);
    PushAll(queue, ids);
    EXPECT_EQ(ids.size() * 4, queue.GetBytesInUse());
    EXPECT_EQ(ids, PopAll(queue));
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Pop(id));
}

TEST(ThreadSafeIDQueue, GrowsByAFirstSizedBlockThenByDoubling)
{
    ThreadSafeIDQueue queue;
    EXPECT_EQ(0u, queue.GetBlockCount()); // nothing until the first push

    PushAll(queue, Range(1, 1023));
    EXPECT_EQ(1u, queue.GetBlockCount());
    EXPECT_EQ(4096u, queue.GetTotalCapacity());

    // The 1024th ID fills the first block: the next block is added at once.
    PushAll(queue, Range(1024, 1));
    ASSERT_EQ(2u, queue.GetBlockCount());
    EXPECT_EQ(4096u, queue.GetBlockCapacity(0));
    EXPECT_EQ(4096u, queue.GetBlockCapacity(1));
    EXPECT_EQ(8192u, queue.GetTotalCapacity());

    PushAll(queue, Range(1025, 1024));
    ASSERT_EQ(3u, queue.GetBlockCount());
    EXPECT_EQ(8192u, queue.GetBlockCapacity(2));
    EXPECT_EQ(16384u, queue.GetTotalCapacity());

    PushAll(queue, Range(2049, 2048));
    ASSERT_EQ(4u, queue.GetBlockCount());
    EXPECT_EQ(16384u, queue.GetBlockCapacity(3));
    EXPECT_EQ(Range(1, 4096), PopAll(queue));
}

TEST(ThreadSafeIDQueue, DrainedBlocksAreFreedOnlyOnceASuccessorExists)
{
    ThreadSafeIDQueue queue;
    PushAll(queue, Range(1, 2048)); // blocks of 4096, 4096 and an empty 8192
    ASSERT_EQ(3u, queue.GetBlockCount());

    std::vector<int32_t> popped;
    int32_t id;
    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_TRUE(queue.Pop(id));
        popped.push_back(id);
    }
    EXPECT_EQ(2u, queue.GetBlockCount());
    EXPECT_EQ(12288u, queue.GetTotalCapacity());

    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_TRUE(queue.Pop(id));
        popped.push_back(id);
    }
    EXPECT_EQ(Range(1, 2048), popped);
    // The last block stays for the writer.
    EXPECT_EQ(1u, queue.GetBlockCount());
    EXPECT_EQ(8192u, queue.GetTotalCapacity());
    EXPECT_EQ(0u, queue.GetBytesInUse());

    PushAll(queue, Range(5000, 3));
    EXPECT_EQ(Range(5000, 3), PopAll(queue));
}

TEST(ThreadSafeIDQueue, ABlockIsReusedAsARingBeforeTheQueueGrows)
{
    ThreadSafeIDQueue queue(kMemSerialization, 16); // four IDs per block
    PushAll(queue, Range(1, 3));
    int32_t id;
    ASSERT_TRUE(queue.Pop(id));
    ASSERT_TRUE(queue.Pop(id));
    EXPECT_EQ(2, id);

    // Writes wrap to the start of the block: three IDs fit without a new block.
    PushAll(queue, Range(4, 2));
    EXPECT_EQ(1u, queue.GetBlockCount());
    EXPECT_EQ(8u, queue.GetReadableBytes()); // up to the end of the block: IDs 3 and 4
    PushAll(queue, Range(6, 1));             // fills it: a second block follows
    EXPECT_EQ(2u, queue.GetBlockCount());
    PushAll(queue, Range(7, 2));
    EXPECT_EQ(Range(3, 6), PopAll(queue));
}

TEST(ThreadSafeIDQueue, AMaximumSizeRefusesWhatDoesNotFit)
{
    ThreadSafeIDQueue queue(kMemSerialization, 8, 16); // two IDs per block, four in all
    PushAll(queue, Range(1, 4));
    EXPECT_FALSE(queue.Push(5));
    EXPECT_EQ(16u, queue.GetBytesInUse());

    int32_t id;
    ASSERT_TRUE(queue.Pop(id));
    EXPECT_EQ(1, id);
    // Room again: the full tail gets a successor for the next ID.
    EXPECT_TRUE(queue.Push(6));
    EXPECT_FALSE(queue.Push(7));
    EXPECT_EQ((std::vector<int32_t>{2, 3, 4, 6}), PopAll(queue));
}

TEST(ThreadSafeIDQueue, FreeAllBlocksDropsEverythingAndTheQueueStaysUsable)
{
    ThreadSafeIDQueue queue;
    PushAll(queue, Range(1, 1500));
    queue.FreeAllBlocks();
    EXPECT_EQ(0u, queue.GetBlockCount());
    EXPECT_EQ(0u, queue.GetTotalCapacity());
    EXPECT_EQ(0u, queue.GetBytesInUse());
    int32_t id;
    EXPECT_FALSE(queue.Pop(id));

    PushAll(queue, Range(10, 2));
    EXPECT_EQ(4096u, queue.GetTotalCapacity());
    EXPECT_EQ(Range(10, 2), PopAll(queue));
}

// One loading thread pushes while the main thread pops: every ID arrives
// once, in order, whatever the interleaving of block growth and release.
TEST(ThreadSafeIDQueue, OneProducerAndOneConsumerOnTwoThreads)
{
    // Small blocks make growth and release frequent.
    for (int firstBlock : {8, 4096})
    {
        ThreadSafeIDQueue queue(kMemSerialization, firstBlock);
        const int32_t count = 300000;
        std::atomic<bool> failed{false};
        std::thread producer([&] {
            for (int32_t i = 1; i <= count; ++i)
                if (!queue.Push(i))
                    failed = true;
        });

        int32_t expected = 1;
        bool inOrder = true;
        while (expected <= count && !failed.load())
        {
            int32_t id;
            if (!queue.Pop(id))
            {
                std::this_thread::yield();
                continue;
            }
            inOrder = inOrder && id == expected;
            ++expected;
        }
        producer.join();
        EXPECT_FALSE(failed.load()) << "first block " << firstBlock;
        EXPECT_TRUE(inOrder) << "first block " << firstBlock;
        EXPECT_EQ(count + 1, expected);
        EXPECT_TRUE(queue.IsEmpty());
        // The reader may have drained the last full block before the writer
        // linked its successor; the queue must not stall on it.
        ASSERT_TRUE(queue.Push(-1));
        int32_t last = 0;
        EXPECT_TRUE(queue.Pop(last));
        EXPECT_EQ(-1, last);
        EXPECT_EQ(1u, queue.GetBlockCount());
    }
}
} // namespace thread_safeid_queue_tests
