/*
 * Exercises the tlsf heap through its public calls and compares the results with sizes and
 * addresses worked out in the tests. The fixture puts a 1 MiB heap into a member buffer and notes
 * the size of its one free block; most of its tests end by asking that this single block is back.
 * Walk turns the heap into a list, tlsf_check supplies the allocator's own verdict, and Fill with
 * Holds shows whether payload bytes survived. The last test uses all of these on a long random
 * sequence, checked against a list of expected blocks.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Platform/TLSF/tlsf.h"

namespace tlsf_tests
{
namespace
{
struct WalkedBlock
{
    void* ptr;
    size_t size;
    bool used;
};

// Callback for tlsf_walk_heap. user has to be the address of a vector of WalkedBlock, because the
// cast is unchecked.
void CollectBlock(void* ptr, size_t size, int used, void* user)
{
    static_cast<std::vector<WalkedBlock>*>(user)->push_back({ptr, size, used != 0});
}

// Takes a snapshot that later heap calls do not update, so tests walk again after a free. Entries
// are expected in address order, lowest block first; index checks such as blocks[0] rely on that.
std::vector<WalkedBlock> Walk(tlsf_t heap)
{
    std::vector<WalkedBlock> blocks;
    tlsf_walk_heap(heap, CollectBlock, &blocks);
    return blocks;
}

// Counts the halvings that leave x above zero: 1000 gives 9, 1024 gives 10. Zero gives 0, the same
// as 1.
size_t FloorLog2(size_t x)
{
    size_t r = 0;
    while (x >>= 1)
        ++r;
    return r;
}

// The size a request should occupy: 8-byte multiple of at least 24 bytes, and
// from 256 bytes on a whole step of its class, 2^(floor(log2) - 5).
size_t ExpectedBlockSize(size_t request)
{
    // Example: 513 becomes 520 here, its class starts at 512, the step is 2^(9 - 5) = 16 and the
    // result 528. At 256 the step is 8, the same as this first rounding, so smaller sizes need no
    // second one.
    size_t s = std::max<size_t>((request + 7) & ~size_t(7), 24);
    if (s >= 256)
    {
        size_t step = size_t(1) << (FloorLog2(s) - 5);
        s = (s + step - 1) & ~(step - 1);
    }
    return s;
}

// Byte i becomes seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17. As 7 is odd, the pattern
// repeats only after 256 bytes, and two different seeds differ at each position. Holds can thus
// notice shifted data as well as another block's data.
void Fill(void* p, size_t n, uint8_t seed)
{
    uint8_t* b = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
}

bool Holds(const void* p, size_t n, uint8_t seed)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != uint8_t(seed + i * 7))
            return false;
    return true;
}

// A 1 MiB heap over a 16-byte aligned buffer.
class TLSFPool : public ::testing::Test
{
protected:
    static const size_t kPoolBytes = 1 << 20;

    void SetUp() override
    {
        heap = Create(kPoolBytes);
        std::vector<WalkedBlock> blocks = Walk(heap);
        ASSERT_EQ(blocks.size(), 1u);
        // Later checks use this measured size and not a constant, because the control area and the
        // headers take their share of the 1 MiB.
        initialFreeSize = blocks[0].size;
    }

    // Rebuilds the backing buffer and starts a new heap in it. An earlier heap of this fixture
    // lived in the same vector, so its handle and blocks are invalid afterwards. The extra Chunk
    // rounds up: 20 bytes need two 16-byte chunks, and 20 / 16 + 1 is 2.
    tlsf_t Create(size_t bytes)
    {
        memory.assign(bytes / sizeof(Chunk) + 1, Chunk());
        tlsf_t h = tlsf_create(memory.data(), bytes);
        EXPECT_NE(h, nullptr);
        return h;
    }

    // The whole pool is one free block again, and the heap is sound.
    void ExpectSingleFreeBlock()
    {
        std::vector<WalkedBlock> blocks = Walk(heap);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_FALSE(blocks[0].used);
        EXPECT_EQ(blocks[0].size, initialFreeSize);
        EXPECT_EQ(tlsf_check(heap), 0);
    }

    struct alignas(16) Chunk { char bytes[16]; };
    std::vector<Chunk> memory;
    tlsf_t heap = nullptr;
    size_t initialFreeSize = 0;
};

// Returns what tlsf_create printed, stdout followed by stderr, so callers need not know which
// stream carries a message. The heap itself goes out through result.
std::string CaptureCreate(void* mem, size_t bytes, tlsf_t* result)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    *result = tlsf_create(mem, bytes);
    std::string out = ::testing::internal::GetCapturedStdout();
    return out + ::testing::internal::GetCapturedStderr();
}
} // namespace

// ---- pool size limits -------------------------------------------------------

TEST(TLSFCreate, RejectsPoolSizesOutsideTheLimitsWithTheMessage)
{
    const size_t minSize = tlsf_pool_size_min();
    const size_t maxSize = tlsf_pool_size_max();
    ASSERT_LT(minSize, maxSize);
    char expected[128];
    snprintf(expected, sizeof(expected), "tlsf_create: Pool size must be between %zu and %zu bytes.", minSize, maxSize);

    // The size is checked before the memory is touched, so a small buffer serves all.
    alignas(16) static char buffer[64];
    const size_t rejected[] = {0, 1, minSize - 1, maxSize + 1, ~size_t(0)};
    for (size_t bytes : rejected)
    {
        // Starts as a non-null value, so the null seen below can only come from tlsf_create.
        tlsf_t heap = reinterpret_cast<tlsf_t>(1);
        std::string out = CaptureCreate(buffer, bytes, &heap);
        EXPECT_EQ(heap, nullptr) << bytes;
        EXPECT_NE(out.find(expected), std::string::npos) << "bytes " << bytes << ", printed: " << out;
    }
}

TEST(TLSFCreate, SmallestPoolHoldsOneMinimumBlock)
{
    std::vector<uint64_t> memory(tlsf_pool_size_min() / 8 + 1);
    tlsf_t heap = nullptr;
    std::string out = CaptureCreate(memory.data(), tlsf_pool_size_min(), &heap);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(out, "");
    EXPECT_EQ(tlsf_check(heap), 0);

    void* p = tlsf_malloc(heap, 24);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tlsf_block_size(p), 24u);
    EXPECT_EQ(tlsf_malloc(heap, 1), nullptr);
    tlsf_free(heap, p);
    EXPECT_EQ(tlsf_check(heap), 0);
    tlsf_destroy(heap);
}

// Only the control area, the first header and the end marker are written, so a
// reserved but untouched mapping holds a pool of the largest size.
TEST(TLSFCreate, LargestPoolIsAcceptedAndServesItsLargestBlock)
{
    const size_t bytes = tlsf_pool_size_max();
    // Pages of this mapping get memory only when they are first touched. The test therefore does
    // not fill the blocks it receives, which would commit gigabytes.
    void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mem == MAP_FAILED)
        GTEST_SKIP() << "cannot reserve " << bytes << " bytes of address space";
    tlsf_t heap = tlsf_create(mem, bytes);
    ASSERT_NE(heap, nullptr);
    std::vector<WalkedBlock> blocks = Walk(heap);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_GT(blocks[0].size, size_t(1) << 31);

    // Requests are served from blocks of at least their rounded size: the largest
    // one is the last class boundary inside the block.
    const size_t step = size_t(1) << (FloorLog2(blocks[0].size) - 5);
    const size_t largest = blocks[0].size & ~(step - 1);
    EXPECT_EQ(tlsf_malloc(heap, largest + 1), nullptr);
    void* big = tlsf_malloc(heap, largest);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(tlsf_block_size(big), largest);
    void* small = tlsf_malloc(heap, 1000); // from the rest behind it
    ASSERT_NE(small, nullptr);
    EXPECT_GT(small, big);
    EXPECT_EQ(tlsf_check(heap), 0);
    tlsf_free(heap, big);
    tlsf_free(heap, small);
    EXPECT_EQ(Walk(heap).size(), 1u);
    EXPECT_EQ(tlsf_check(heap), 0);
    munmap(mem, bytes);
}

TEST(TLSFCreate, RejectsMisalignedOrNullMemory)
{
    // Both calls pass a valid size, so the address alone decides. The vector starts on an 8-byte
    // boundary, 4 bytes further on does not, and the second spare element leaves room for that
    // shift.
    std::vector<uint64_t> memory(tlsf_pool_size_min() / 8 + 2);
    tlsf_t heap = nullptr;
    CaptureCreate(reinterpret_cast<char*>(memory.data()) + 4, tlsf_pool_size_min(), &heap);
    EXPECT_EQ(heap, nullptr);
    CaptureCreate(nullptr, tlsf_pool_size_min(), &heap);
    EXPECT_EQ(heap, nullptr);
}

// ---- allocation, free and coalescing ----------------------------------------

TEST_F(TLSFPool, FreeingEverythingInAnyOrderLeavesOneFreeBlock)
{
    enum Order { kForward, kBackward, kEvenThenOdd, kShuffled };
    for (Order order : {kForward, kBackward, kEvenThenOdd, kShuffled})
    {
        std::vector<void*> blocks;
        for (size_t i = 0; i < 200; ++i)
        {
            void* p = tlsf_malloc(heap, 16 + (i * 37) % 3000);
            ASSERT_NE(p, nullptr);
            blocks.push_back(p);
        }
        EXPECT_EQ(Walk(heap).size(), 201u); // the blocks and the free rest
        // A copy, because the even/odd predicate looks positions up in blocks while freeOrder is
        // being rearranged. Freeing the even positions first leaves isolated holes, and the odd
        // blocks then join the holes around them. The shuffle uses a fixed seed, so a failure can
        // be repeated.
        std::vector<void*> freeOrder = blocks;
        if (order == kBackward)
            std::reverse(freeOrder.begin(), freeOrder.end());
        else if (order == kEvenThenOdd)
            std::stable_partition(freeOrder.begin(), freeOrder.end(),
                                  [&](void* p) { return (std::find(blocks.begin(), blocks.end(), p) - blocks.begin()) % 2 == 0; });
        else if (order == kShuffled)
            std::shuffle(freeOrder.begin(), freeOrder.end(), std::mt19937(7));
        for (size_t i = 0; i < freeOrder.size(); ++i)
        {
            tlsf_free(heap, freeOrder[i]);
            if (i % 25 == 0)
            {
                ASSERT_EQ(tlsf_check(heap), 0) << "order " << order << " after " << i;
            }
        }
        ExpectSingleFreeBlock();
    }
}

TEST_F(TLSFPool, FreeMergesWithBothNeighbours)
{
    void* a = tlsf_malloc(heap, 100);
    void* b = tlsf_malloc(heap, 200);
    void* c = tlsf_malloc(heap, 300);
    // Keeps c away from the free rest of the pool. Without it, freeing c would merge into the rest
    // and the block counts below would differ.
    void* guard = tlsf_malloc(heap, 50);
    ASSERT_TRUE(a && b && c && guard);
    const size_t sa = tlsf_block_size(a), sb = tlsf_block_size(b), sc = tlsf_block_size(c);

    tlsf_free(heap, a);
    tlsf_free(heap, c);
    std::vector<WalkedBlock> blocks = Walk(heap);
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_TRUE(blocks[1].used);
    EXPECT_FALSE(blocks[2].used);

    // b sits between two free blocks: all three become one, headers included.
    tlsf_free(heap, b);
    blocks = Walk(heap);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].ptr, a);
    EXPECT_FALSE(blocks[0].used);
    // With blocks of 104, 200 and 304 bytes this is 608 + 2 * 8 = 624, since the headers of b and
    // c turn into payload.
    EXPECT_EQ(blocks[0].size, sa + sb + sc + 2 * sizeof(size_t));
    EXPECT_EQ(blocks[1].ptr, guard);
    EXPECT_EQ(tlsf_check(heap), 0);

    // The merged block serves a request as large as itself, at the same place.
    void* whole = tlsf_malloc(heap, blocks[0].size);
    // 624 is a whole number of 16-byte steps, so the request is not rounded past the block it is
    // meant for. If the sizes of a, b or c change, their merged size has to stay on such a step.
    EXPECT_EQ(whole, a);
    tlsf_free(heap, whole);
    tlsf_free(heap, guard);
    ExpectSingleFreeBlock();
}

TEST_F(TLSFPool, SizeZeroGivesADistinctMinimumBlock)
{
    void* a = tlsf_malloc(heap, 0);
    void* b = tlsf_malloc(heap, 0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(tlsf_block_size(a), 24u);
    EXPECT_EQ(tlsf_block_size(nullptr), 0u);
    tlsf_free(heap, nullptr);
    tlsf_free(heap, a);
    tlsf_free(heap, b);
    ExpectSingleFreeBlock();
}

TEST_F(TLSFPool, DoubleFreeIsRefusedAndLeavesTheHeapSound)
{
    void* a = tlsf_malloc(heap, 64);
    void* b = tlsf_malloc(heap, 64);
    ASSERT_TRUE(a && b);
    tlsf_free(heap, a);
    ::testing::internal::CaptureStdout();
    tlsf_free(heap, a);
    EXPECT_EQ(tlsf_realloc(heap, a, 500), nullptr);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(tlsf_check(heap), 0);
    tlsf_free(heap, b);
    ExpectSingleFreeBlock();
}

TEST_F(TLSFPool, ExhaustionReturnsNullAndRecovers)
{
    std::vector<void*> blocks;
    for (void* p; (p = tlsf_malloc(heap, 1000)) != nullptr;)
    {
        blocks.push_back(p);
        ASSERT_LT(blocks.size(), kPoolBytes / 1000 + 1);
    }
    // 1,000 bytes live in 1,008-byte blocks plus an 8-byte header each.
    EXPECT_EQ(blocks.size(), initialFreeSize / 1016);
    EXPECT_EQ(tlsf_malloc(heap, 1000), nullptr);
    EXPECT_EQ(tlsf_memalign(heap, 64, 1000), nullptr);
    EXPECT_EQ(tlsf_check(heap), 0);

    // Too large for any pool, including sizes that would overflow when rounded.
    EXPECT_EQ(tlsf_malloc(heap, kPoolBytes), nullptr);
    // Adding 7 to ~0 wraps to 6, so rounding ahead of a range check would turn the largest request
    // into a tiny one. ~0 - 64 survives that addition but wraps in the class rounding, where the
    // step is 2^58.
    EXPECT_EQ(tlsf_malloc(heap, ~size_t(0)), nullptr);
    EXPECT_EQ(tlsf_malloc(heap, ~size_t(0) - 64), nullptr);
    EXPECT_EQ(tlsf_memalign(heap, 4096, ~size_t(0) - 8192), nullptr);

    tlsf_free(heap, blocks[blocks.size() / 2]);
    // The hole has used blocks on both sides and is the only free block large enough, so its
    // address is certain. The vector then again lists each live pointer once for the loop below.
    void* again = tlsf_malloc(heap, 1000);
    EXPECT_EQ(again, blocks[blocks.size() / 2]);
    for (void* p : blocks)
        tlsf_free(heap, p);
    ExpectSingleFreeBlock();
}

// ---- sizes -------------------------------------------------------------------

TEST_F(TLSFPool, BlockSizeIsTheRequestRoundedToItsClassStep)
{
    struct Case { size_t request, blockSize; };
    // Worked case: 4097 becomes 4104, the step from 4096 on is 128, and 33 * 128 = 4224.
    const Case cases[] = {
        {1, 24}, {24, 24}, {25, 32}, {33, 40}, {200, 200}, {255, 256}, {256, 256}, {257, 264},
        {511, 512}, {513, 528}, {1000, 1008}, {1008, 1008}, {1009, 1024}, {4097, 4224},
        {100000, 100352}, {262145, 270336},
    };
    for (const Case& c : cases)
    {
        void* p = tlsf_malloc(heap, c.request);
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(tlsf_block_size(p), c.blockSize) << c.request;
        tlsf_free(heap, p);
    }
    // Every size up to a few pages agrees with the class rule.
    for (size_t request = 1; request <= 20000; request += 13)
    {
        void* p = tlsf_malloc(heap, request);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(tlsf_block_size(p), ExpectedBlockSize(request)) << request;
        tlsf_free(heap, p);
    }
    ExpectSingleFreeBlock();
}

TEST_F(TLSFPool, WholeBlockIsUsableWithoutDisturbingNeighbours)
{
    std::vector<void*> blocks;
    for (size_t i = 0; i < 40; ++i)
    {
        void* p = tlsf_malloc(heap, 1 + i * 29);
        ASSERT_NE(p, nullptr);
        // Fills the block's full size and not just the request, so the rounding slack is written
        // too. If the reported size were too large, the fill would run into the next header.
        Fill(p, tlsf_block_size(p), uint8_t(i));
        blocks.push_back(p);
    }
    for (size_t i = 0; i < blocks.size(); i += 2)
        tlsf_free(heap, blocks[i]);
    EXPECT_EQ(tlsf_check(heap), 0);
    for (size_t i = 1; i < blocks.size(); i += 2)
        EXPECT_TRUE(Holds(blocks[i], tlsf_block_size(blocks[i]), uint8_t(i))) << i;
}

// ---- alignment ----------------------------------------------------------------

TEST_F(TLSFPool, MemalignHonoursEveryPowerOfTwo)
{
    const size_t aligns[] = {1, 8, 16, 64, 256, 4096, 65536};
    const size_t sizes[] = {1, 24, 100, 1000, 5000};
    std::vector<void*> live;
    uint8_t seed = 0;
    for (size_t align : aligns)
        for (size_t size : sizes)
        {
            // An odd-sized block in between moves the next free payload off any alignment.
            void* filler = tlsf_malloc(heap, 8 + seed % 5 * 8);
            void* p = tlsf_memalign(heap, align, size);
            ASSERT_NE(p, nullptr) << align << " " << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % std::max<size_t>(align, 8), 0u) << align << " " << size;
            // The block must not keep the gap skipped in front of the aligned address, nor the
            // surplus behind it.
            EXPECT_EQ(tlsf_block_size(p), ExpectedBlockSize(size)) << align << " " << size;
            Fill(p, tlsf_block_size(p), ++seed);
            live.push_back(filler);
            live.push_back(p);
            ASSERT_EQ(tlsf_check(heap), 0) << align << " " << size;
        }
    // Repeats the seeds of the first loop, 1 to 35. live alternates filler and aligned block,
    // hence the odd indices.
    seed = 0;
    for (size_t i = 1; i < live.size(); i += 2)
        EXPECT_TRUE(Holds(live[i], tlsf_block_size(live[i]), ++seed)) << i;
    for (void* p : live)
        tlsf_free(heap, p);
    ExpectSingleFreeBlock();
}

TEST_F(TLSFPool, NonPowerOfTwoAlignmentIsRefused)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(tlsf_memalign(heap, 0, 100), nullptr);
    EXPECT_EQ(tlsf_memalign(heap, 24, 100), nullptr);
    EXPECT_EQ(tlsf_realloc_aligned(heap, nullptr, 48, 100), nullptr);
    ::testing::internal::GetCapturedStdout();
    ExpectSingleFreeBlock();
}

// ---- reallocation ----------------------------------------------------------------

TEST_F(TLSFPool, ReallocGrowsInPlaceIntoAFreeNeighbour)
{
    void* a = tlsf_malloc(heap, 100);
    ASSERT_NE(a, nullptr);
    Fill(a, 100, 3);
    // The free rest lies directly behind a, so 3000, rounded to 3008, fits without a copy. Only
    // the 100 bytes written before have to survive.
    void* grown = tlsf_realloc(heap, a, 3000);
    EXPECT_EQ(grown, a);
    EXPECT_EQ(tlsf_block_size(grown), ExpectedBlockSize(3000));
    EXPECT_TRUE(Holds(grown, 100, 3));
    EXPECT_EQ(tlsf_check(heap), 0);

    // Shrinking stays in place and gives the tail back, merged with the free rest.
    void* shrunk = tlsf_realloc(heap, grown, 40);
    EXPECT_EQ(shrunk, a);
    EXPECT_EQ(tlsf_block_size(shrunk), 40u);
    EXPECT_TRUE(Holds(shrunk, 40, 3));
    std::vector<WalkedBlock> blocks = Walk(heap);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_FALSE(blocks[1].used);
    tlsf_free(heap, shrunk);
    ExpectSingleFreeBlock();
}

TEST_F(TLSFPool, ReallocMovesWhenTheNeighbourIsUsedAndKeepsContents)
{
    void* a = tlsf_malloc(heap, 500);
    void* b = tlsf_malloc(heap, 64);
    ASSERT_TRUE(a && b);
    Fill(a, 500, 11);
    Fill(b, 64, 12);

    // b blocks growth behind a. The in-place call has to fail with the block untouched, while
    // plain realloc meets the same request by moving the contents to a new 2016-byte block.
    EXPECT_EQ(tlsf_realloc_in_place(heap, a, 2000), nullptr);
    EXPECT_EQ(tlsf_block_size(a), ExpectedBlockSize(500));
    EXPECT_TRUE(Holds(a, 500, 11));

    void* moved = tlsf_realloc(heap, a, 2000);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    EXPECT_TRUE(Holds(moved, 500, 11));
    EXPECT_TRUE(Holds(b, 64, 12));
    std::vector<WalkedBlock> blocks = Walk(heap);
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].ptr, a);
    EXPECT_FALSE(blocks[0].used); // the old place was freed
    EXPECT_EQ(tlsf_check(heap), 0);

    tlsf_free(heap, moved);
    tlsf_free(heap, b);
    ExpectSingleFreeBlock();
}

TEST_F(TLSFPool, ReallocInPlaceGrowsExactlyIntoAFreedNeighbour)
{
    void* a = tlsf_malloc(heap, 1000);
    void* b = tlsf_malloc(heap, 1000);
    // Stops the freed b from merging with the rest of the pool, which would make room for 2048 as
    // well.
    void* guard = tlsf_malloc(heap, 8);
    ASSERT_TRUE(a && b && guard);
    Fill(a, 1000, 5);
    tlsf_free(heap, b);
    // a and the freed b plus its header make 2,024 bytes: 2,048 does not fit.
    EXPECT_EQ(tlsf_realloc_in_place(heap, a, 2048), nullptr);
    EXPECT_EQ(tlsf_realloc_in_place(heap, a, 2016), a);
    EXPECT_EQ(tlsf_block_size(a), 2024u); // an 8-byte rest cannot be a block of its own
    EXPECT_TRUE(Holds(a, 1000, 5));
    EXPECT_EQ(tlsf_check(heap), 0);
    tlsf_free(heap, a);
    tlsf_free(heap, guard);
    ExpectSingleFreeBlock();
}

TEST_F(TLSFPool, ReallocEdgeCases)
{
    void* p = tlsf_realloc(heap, nullptr, 300);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tlsf_block_size(p), ExpectedBlockSize(300));
    Fill(p, 300, 9);
    // No room anywhere: null, and the old block is left as it was.
    EXPECT_EQ(tlsf_realloc(heap, p, kPoolBytes), nullptr);
    EXPECT_TRUE(Holds(p, 300, 9));
    EXPECT_EQ(tlsf_realloc(heap, p, ~size_t(0)), nullptr);
    EXPECT_EQ(tlsf_check(heap), 0);
    // Size 0 frees.
    EXPECT_EQ(tlsf_realloc(heap, p, 0), nullptr);
    ExpectSingleFreeBlock();
}

TEST_F(TLSFPool, ReallocAlignedMovesToMeetANewAlignment)
{
    void* filler = tlsf_malloc(heap, 8);
    void* p = tlsf_malloc(heap, 200);
    ASSERT_TRUE(filler && p);
    // Precondition for the move: with p on a 256-byte boundary already, the call could grow it in
    // place and the copy would go untested. filler is there to shift it.
    ASSERT_NE(reinterpret_cast<uintptr_t>(p) % 256, 0u);
    Fill(p, 200, 21);
    void* q = tlsf_realloc_aligned(heap, p, 256, 400);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 256, 0u);
    EXPECT_TRUE(Holds(q, 200, 21));
    // Already aligned: grows where it is.
    void* r = tlsf_realloc_aligned(heap, q, 256, 800);
    EXPECT_EQ(r, q);
    EXPECT_TRUE(Holds(r, 200, 21));
    EXPECT_EQ(tlsf_check(heap), 0);
    tlsf_free(heap, r);
    tlsf_free(heap, filler);
    ExpectSingleFreeBlock();
}

// ---- consistency check ------------------------------------------------------------

TEST_F(TLSFPool, CheckFindsDamagedHeaders)
{
    enum Damage { kUsedSizeWord, kFreeListLink, kFreeFlagCleared };
    for (Damage damage : {kUsedSizeWord, kFreeListLink, kFreeFlagCleared})
    {
        // A fresh heap for each round, since the damage is not repaired. The blocks are not freed
        // for the same reason.
        heap = Create(kPoolBytes);
        void* a = tlsf_malloc(heap, 100);
        void* b = tlsf_malloc(heap, 100);
        void* c = tlsf_malloc(heap, 100);
        ASSERT_TRUE(a && b && c);
        tlsf_free(heap, a);
        ASSERT_EQ(tlsf_check(heap), 0);
        // The size word sits directly before the payload, with the free flag in its bit 0.
        size_t* sizeWordOfB = reinterpret_cast<size_t*>(b) - 1;
        size_t* sizeWordOfA = reinterpret_cast<size_t*>(a) - 1;
        // With the larger size, the step from b to the next block lands inside c. With the changed
        // link, the free list leads to c, which is in use. With the flag cleared, a is still in a
        // free list but marked as used.
        switch (damage)
        {
        case kUsedSizeWord: *sizeWordOfB += 64; break;       // an overrun from a's neighbour
        case kFreeListLink: *reinterpret_cast<void**>(a) = c; break; // use after free
        case kFreeFlagCleared: *sizeWordOfA &= ~size_t(1); break;
        }
        EXPECT_GT(tlsf_check(heap), 0) << "damage " << damage;
    }
}

// ---- random sequence against a shadow model -----------------------------------------

TEST_F(TLSFPool, RandomOperationsKeepTheHeapSoundAndContentsIntact)
{
    // The model's view of one allocation. size is the request, so the real block may be larger,
    // and align is the alignment last asked for.
    struct Live
    {
        void* ptr;
        size_t size;
        size_t align;
        uint8_t seed;
    };
    std::vector<Live> live;
    std::mt19937 rng(20240601);
    auto below = [&](size_t n) { return size_t(rng() % n); };
    auto randomSize = [&]() {
        switch (below(4))
        {
        case 0: return below(64);
        case 1: return below(1024) + 1;
        case 2: return below(8192) + 1;
        default: return below(65536) + 1;
        }
    };
    const size_t aligns[] = {8, 16, 64, 256, 4096};
    uint8_t nextSeed = 1;
    size_t failures = 0, inPlace = 0, moves = 0;

    // An ASSERT in here leaves only the lambda, so the main loop looks at HasFatalFailure to stop
    // the test.
    auto verifyAll = [&](int step) {
        ASSERT_EQ(tlsf_check(heap), 0) << "step " << step;
        std::vector<Live> sorted = live;
        std::sort(sorted.begin(), sorted.end(), [](const Live& x, const Live& y) { return x.ptr < y.ptr; });
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            const Live& l = sorted[i];
            ASSERT_GE(tlsf_block_size(l.ptr), l.size) << "step " << step;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(l.ptr) % l.align, 0u) << "step " << step;
            ASSERT_TRUE(Holds(l.ptr, l.size, l.seed)) << "step " << step;
            if (i + 1 < sorted.size())
            {
                // Comparing neighbours in address order covers all pairs: a block that ends before
                // the next one starts also ends before those further on.
                ASSERT_LE(static_cast<char*>(l.ptr) + tlsf_block_size(l.ptr), sorted[i + 1].ptr) << "step " << step;
            }
        }
        // The walk sees exactly the live blocks as used.
        std::vector<void*> used;
        for (const WalkedBlock& w : Walk(heap))
            if (w.used)
                used.push_back(w.ptr);
        ASSERT_EQ(used.size(), sorted.size()) << "step " << step;
        for (size_t i = 0; i < used.size(); ++i)
            ASSERT_EQ(used[i], sorted[i].ptr) << "step " << step;
    };

    for (int step = 0; step < 20000; ++step)
    {
        size_t op = below(10);
        // Of ten draws four allocate, three free and three reallocate, the value 9 with a random
        // alignment. Allocations outnumber frees, so the pool fills up and requests start to fail.
        if (op < 4 || live.empty())
        {
            size_t align = below(3) == 0 ? aligns[below(5)] : 8;
            size_t size = randomSize();
            void* p = align == 8 ? tlsf_malloc(heap, size) : tlsf_memalign(heap, align, size);
            if (!p)
            {
                ++failures;
                continue;
            }
            Live l = {p, size, align, nextSeed++};
            Fill(p, size, l.seed);
            live.push_back(l);
        }
        else if (op < 7)
        {
            size_t i = below(live.size());
            tlsf_free(heap, live[i].ptr);
            live[i] = live.back();
            live.pop_back();
        }
        else
        {
            Live& l = live[below(live.size())];
            // The + 1 keeps 0 out: a realloc to 0 frees and returns null, which the branch below
            // would take for a failure with the old block intact.
            size_t size = randomSize() + 1;
            size_t align = op == 9 ? aligns[below(5)] : 8;
            void* p = align == 8 ? tlsf_realloc(heap, l.ptr, size) : tlsf_realloc_aligned(heap, l.ptr, align, size);
            if (!p)
            {
                ++failures;
                ASSERT_TRUE(Holds(l.ptr, l.size, l.seed)) << "step " << step;
                continue;
            }
            (p == l.ptr ? inPlace : moves) += 1;
            // Compared before the record changes, up to the smaller of the old and new size. The
            // record then takes the alignment just asked for, so after a plain realloc a formerly
            // 4096-aligned block is held only to 8.
            ASSERT_TRUE(Holds(p, std::min(size, l.size), l.seed)) << "step " << step;
            l = {p, size, align, nextSeed++};
            Fill(p, size, l.seed);
        }
        // A full check visits all live blocks, so it runs on at most 207 of the 20,000 steps.
        if (step % 97 == 0)
            verifyAll(step);
        if (HasFatalFailure())
            return;
    }
    verifyAll(-1);
    // The sequence exercised every path: full heap, in-place and moving reallocation.
    EXPECT_GT(failures, 0u);
    EXPECT_GT(inPlace, 0u);
    EXPECT_GT(moves, 0u);
    for (const Live& l : live)
        tlsf_free(heap, l.ptr);
    ExpectSingleFreeBlock();
}
} // namespace tlsf_tests
