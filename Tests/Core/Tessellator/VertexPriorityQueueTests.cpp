/*
 * Checks the tessellator's vertex queue, which has two parts: keys inserted before Init get
 * negative handles and are sorted by it, keys inserted afterwards get positive handles and go to a
 * heap. Extraction and Minimum must merge both parts into one rising order, whatever was deleted
 * by handle in between. The random test compares the queue with a plain list of the vertices still
 * alive. Queues allocate through the fixture's counting allocator, so Destroy has to run before
 * TearDown counts what is left.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <random>
#include "Runtime/Core/Tessellator/VertexPriorityQueue.h"
#include "Runtime/Core/Tessellator/TessMesh.h"
#include "Runtime/Core/Tessellator/TessGeometry.h"
#include "Tests/Core/Tessellator/TessTestSupport.h"

namespace vertex_priority_queue_tests
{
namespace
{
struct QueueFixture : ::testing::Test
{
    // Declared before settings, whose initializer calls it.
    CountingAllocator alloc;
    TessellatorSettings settings = alloc.Settings();
    // Growing a deque at its end leaves existing elements in place; a vector would move them and
    // break the pointers the queue and the tests hold.
    std::deque<TessVertex> storage; // stable addresses

    TessVertex* Vertex(float s, float t)
    {
        storage.emplace_back();
        TessVertex* v = &storage.back();
        std::memset(v, 0, sizeof(*v));
        v->s = s;
        v->t = t;
        return v;
    }
    // A failed ASSERT leaves the test body before Destroy, so it can show up here as a second
    // failure.
    void TearDown() override { EXPECT_EQ(alloc.Live(), 0); }
};

bool Leq(const TessVertex* a, const TessVertex* b) { return VertexLeq(a, b); }
}

TEST_F(QueueFixture, ExtractsInVertexOrderAcrossSortedPartHeapAndDeletions)
{
    const int sizes[] = {1, 2, 11, 12, 13, 40, 500};
    std::mt19937 rng(1234);
    for (int n : sizes)
    {
        VertexPriorityQueue* pq = VertexPriorityQueue::Create(&settings, n + 8);
        ASSERT_NE(pq, nullptr);
        std::vector<TessVertex*> live;
        std::vector<std::pair<TessVertex*, int>> handles;
        std::uniform_int_distribution<int> coord(0, 6); // many ties
        for (int i = 0; i < n; ++i)
        {
            TessVertex* v = Vertex(float(coord(rng)), float(coord(rng)));
            const int h = pq->Insert(v);
            ASSERT_LT(h, 0) << "keys before initialization get negative handles";
            handles.push_back({v, h});
            live.push_back(v);
        }
        ASSERT_TRUE(pq->Init());

        // Delete a third of the sorted keys by handle.
        for (size_t i = 0; i < handles.size(); i += 3)
        {
            // Starts at index 0, so with n = 1 the single key goes, the walk below is skipped and
            // the checks for an empty queue run at once.
            pq->Delete(handles[i].second);
            live.erase(std::find(live.begin(), live.end(), handles[i].first));
        }

        TessVertex* last = nullptr;
        std::vector<TessVertex*> heapHandlesToDelete;
        while (!live.empty())
        {
            // min_element needs a strict order, and Leq is also true for equal vertices; "not b <=
            // a" turns it into a < b.
            TessVertex* min = *std::min_element(live.begin(), live.end(), [](TessVertex* a, TessVertex* b) { return !Leq(b, a); });
            TessVertex* got = pq->Minimum();
            ASSERT_NE(got, nullptr);
            // Compares positions, not pointers: 500 vertices share 49 grid points, and which of
            // several equal ones comes first is left open.
            ASSERT_TRUE(VertexEq(got, min));
            ASSERT_EQ(pq->ExtractMin(), got);
            if (last)
            {
                ASSERT_TRUE(Leq(last, got));
            }
            last = got;
            live.erase(std::find(live.begin(), live.end(), got));

            // New vertices to the right of the sweep go into the heap; delete some again.
            if (rng() % 2)
            {
                TessVertex* v = Vertex(got->s + float(rng() % 3), float(coord(rng)));
                // A step of 0 in s with a random t can still sort before got and would break the
                // rising order checked above. Such a vertex is dropped; one equal to got is kept.
                if (!Leq(v, got) || VertexEq(v, got))
                {
                    const int h = pq->Insert(v);
                    ASSERT_GT(h, 0);
                    ASSERT_NE(h, int(kTessInvalidHandle));
                    // A round adds a key to live with a chance of at most 1/2 x 2/3 = 1/3 and
                    // removes one, so the loop drains.
                    if (rng() % 3 == 0)
                        pq->Delete(h);
                    else
                        live.push_back(v);
                }
            }
        }
        EXPECT_EQ(pq->ExtractMin(), nullptr);
        EXPECT_EQ(pq->Minimum(), nullptr);
        EXPECT_TRUE(pq->IsEmpty());
        pq->Destroy();
    }
}

TEST_F(QueueFixture, TiesBetweenHeapAndSortedPartGoToTheHeap)
{
    VertexPriorityQueue* pq = VertexPriorityQueue::Create(&settings, 8);
    ASSERT_NE(pq, nullptr);
    TessVertex* sorted = Vertex(1, 1);
    pq->Insert(sorted);
    pq->Insert(Vertex(2, 0));
    ASSERT_TRUE(pq->Init());
    TessVertex* heap = Vertex(1, 1);
    pq->Insert(heap);
    // Both vertices sit at (1, 1), so the pointer tells which part the key came from.
    EXPECT_EQ(pq->Minimum(), heap);
    EXPECT_EQ(pq->ExtractMin(), heap);
    EXPECT_EQ(pq->ExtractMin(), sorted);
    pq->Destroy();
}

TEST_F(QueueFixture, DeletingAllSortedKeysLeavesHeapMinimumOrNull)
{
    VertexPriorityQueue* pq = VertexPriorityQueue::Create(&settings, 8);
    ASSERT_NE(pq, nullptr);
    int h[3];
    for (int i = 0; i < 3; ++i)
        h[i] = pq->Insert(Vertex(float(i), 0));
    ASSERT_TRUE(pq->Init());
    TessVertex* later = Vertex(5, 5);
    const int hl = pq->Insert(later);
    // Removes the middle key first: once key 0 is gone too, the sorted minimum must move past the
    // deleted 1 to 2.
    pq->Delete(h[1]);
    pq->Delete(h[0]);
    pq->Delete(h[2]);
    EXPECT_EQ(pq->Minimum(), later);
    pq->Delete(hl);
    EXPECT_EQ(pq->Minimum(), nullptr);
    EXPECT_EQ(pq->ExtractMin(), nullptr);
    pq->Destroy();
}

TEST_F(QueueFixture, GrowsByDoublingAndFailsCleanlyWithoutReallocation)
{
    VertexPriorityQueue* pq = VertexPriorityQueue::Create(&settings, 4);
    ASSERT_NE(pq, nullptr);
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(pq->Insert(Vertex(float(9 - i), 0)), int(kTessInvalidHandle));
    // Nine keys take the capacity from 4 to 8 and then to 16; Init then trims it to the nine in
    // use.
    EXPECT_EQ(pq->GetSortedCapacity(), 16);
    ASSERT_TRUE(pq->Init());
    EXPECT_EQ(pq->GetSortedCapacity(), 9);

    // Heap: grows once 2 x size exceeds its capacity of 4.
    EXPECT_EQ(pq->GetHeapCapacity(), 4);
    pq->Insert(Vertex(20, 0));
    pq->Insert(Vertex(21, 0));
    EXPECT_EQ(pq->GetHeapCapacity(), 4);
    // The third heap key makes 2 x 3 = 6 > 4, hence 8. Its 0.5 lies below the sorted keys 1 to 9,
    // so the drain below starts in the heap.
    pq->Insert(Vertex(0.5f, 0));
    EXPECT_EQ(pq->GetHeapCapacity(), 8);

    // With reallocation failing the insert is refused and the queue keeps working.
    alloc.failReallocate = true;
    // The fourth key still fits, as 2 x 4 does not exceed 8; the fifth needs 10 and so a
    // reallocation.
    pq->Insert(Vertex(22, 0));
    EXPECT_EQ(pq->Insert(Vertex(23, 0)), int(kTessInvalidHandle));
    float previous = -1.0f;
    int count = 0;
    while (TessVertex* v = pq->ExtractMin())
    {
        EXPECT_GE(v->s, previous);
        previous = v->s;
        ++count;
    }
    // Nine sorted keys plus 20, 21, 0.5 and 22; the refused 23 must not appear.
    EXPECT_EQ(count, 9 + 4);
    pq->Destroy();

    // No reallocation function at all: the sorted part cannot grow past its capacity.
    TessellatorSettings noRealloc = settings;
    noRealloc.reallocate = nullptr;
    pq = VertexPriorityQueue::Create(&noRealloc, 2);
    ASSERT_NE(pq, nullptr);
    EXPECT_NE(pq->Insert(Vertex(0, 0)), int(kTessInvalidHandle));
    EXPECT_NE(pq->Insert(Vertex(1, 0)), int(kTessInvalidHandle));
    EXPECT_EQ(pq->Insert(Vertex(2, 0)), int(kTessInvalidHandle));
    pq->Destroy();
}

TEST_F(QueueFixture, CreateAndInitFailuresReturnNullOrZeroWithoutLeaks)
{
    // Create makes four allocations, numbered 0 to 3. Whichever fails, those made before it must
    // be given back.
    for (long failAt = 0; failAt < 4; ++failAt)
    {
        alloc.attempts = 0;
        alloc.failAt = failAt;
        EXPECT_EQ(VertexPriorityQueue::Create(&settings, 8), nullptr) << failAt;
        EXPECT_EQ(alloc.Live(), 0);
    }
    alloc.attempts = 0;
    alloc.failAt = 4; // the order array of Init
    VertexPriorityQueue* pq = VertexPriorityQueue::Create(&settings, 8);
    ASSERT_NE(pq, nullptr);
    pq->Insert(Vertex(0, 0));
    // A failed Init still leaves a queue that has to be destroyed.
    EXPECT_EQ(pq->Init(), 0);
    pq->Destroy();
}
} // namespace vertex_priority_queue_tests
