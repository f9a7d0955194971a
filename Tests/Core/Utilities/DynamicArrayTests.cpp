/*
 * Checks how dynamic_array grows, owns its storage and orders its elements. The
 * DynamicArrayStorage tests run under a custom label served by a recording allocator, so they can
 * assert exact byte sizes and frees; the DynamicArray tests look at contents, capacity and
 * ownership through the public interface. Two rules recur: push_back doubles a full array while
 * reserve, resize and assign grow to exactly the size asked, and borrowed storage may be written
 * in place but is not resized or freed. Arrays in fixture tests must be gone before TearDown,
 * which treats any live block as a leak.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

namespace dynamic_array_tests
{
namespace
{
// Serves a custom label and records every request, so a test sees exactly
// what an array allocates, resizes and frees under its label.
class RecordingAllocator : public BaseAllocator
{
public:
    RecordingAllocator() : BaseAllocator("TEST_RECORDING") {}

    void* Allocate(size_t size, size_t alignment) override
    {
        // aligned_alloc expects a size that is a multiple of the alignment, so 44 bytes at
        // alignment 16 become 48. The records below keep the requested 44, which is what the tests
        // compare.
        void* p = aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        blocks[p] = size;
        allocations.push_back(size);
        return p;
    }
    void* Reallocate(void* p, size_t size, size_t alignment) override
    {
        // A resize here always moves to a new block, so a pointer kept across growth never stays
        // valid by luck.
        void* q = Allocate(size, alignment);
        // Allocate has just logged this block as a new allocation; the entry is taken back so that
        // a resize shows up in reallocations alone.
        allocations.pop_back();
        size_t old = blocks[p];
        // Copies the smaller of the two sizes: growing must not read past the old block, and
        // shrinking must not write past the new one.
        memcpy(q, p, old < size ? old : size);
        blocks.erase(p);
        // Released directly and not through Deallocate, so that frees lists only the blocks the
        // array itself gave back.
        free(p);
        reallocations.push_back(size);
        return q;
    }
    void Deallocate(void* p) override
    {
        frees.push_back(p);
        blocks.erase(p);
        free(p);
    }
    // Matches the start of a live block only; a pointer into the middle of one is not found.
    bool Contains(const void* p) override { return blocks.count(p) != 0; }
    // The count comes first because operator[] would insert an entry for an unknown pointer, and
    // the leak check would then report it.
    size_t GetPtrSize(const void* p) override { return blocks.count(p) ? blocks[p] : 0; }

    std::map<const void*, size_t> blocks; // live
    std::vector<size_t> allocations;      // sizes of new blocks
    std::vector<size_t> reallocations;    // sizes of resized blocks
    std::vector<const void*> frees;
};

class DynamicArrayStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int id = GetHeapManager().RegisterCustomAllocator(&recorder);
        // A usable custom id starts at kMemLabelCount, past the built-in labels; anything lower
        // stops the set-up before an array uses it.
        ASSERT_GE(id, static_cast<int>(kMemLabelCount));
        label = static_cast<MemLabelIdentifier>(id);
    }
    void TearDown() override
    {
        // Runs after the test body has returned, when its local arrays have already been
        // destroyed.
        EXPECT_TRUE(recorder.blocks.empty()) << "storage leaked";
        // The manager was given the address of the recorder, so the label is withdrawn before the
        // fixture destroys that member.
        GetHeapManager().UnregisterCustomAllocator(label);
    }

    RecordingAllocator recorder;
    MemLabelIdentifier label = kMemDefault;
};

TEST_F(DynamicArrayStorage, GrowthAllocatesOnceThenResizesUnderTheLabel)
{
    {
        dynamic_array<int> a(label);
        for (int i = 0; i < 5; ++i)
            a.push_back(i);
        // Capacity goes 1, 2, 4, 8 ints. The first push allocates 4 bytes, and the second, third
        // and fifth resize to 8, 16 and 32.
        EXPECT_EQ((std::vector<size_t>{4}), recorder.allocations);
        EXPECT_EQ((std::vector<size_t>{8, 16, 32}), recorder.reallocations);
        EXPECT_TRUE(recorder.Contains(a.data()));

        // Eleven ints exceed the capacity of 8. Doubling would give 16 ints or 64 bytes, but a
        // resize asks for 11 * 4 = 44.
        a.resize_uninitialized(11);
        EXPECT_EQ(44u, recorder.reallocations.back()) << "exactly the new size";
    }
    // The closing scope destroyed the array, which makes the one free; the smaller blocks were
    // consumed by the resizes.
    EXPECT_EQ(1u, recorder.frees.size());
}

TEST_F(DynamicArrayStorage, BorrowedStorageIsNeverFreed)
{
    int borrowed[3] = {1, 2, 3};
    const void* owned;
    {
        dynamic_array<int> a(label);
        a.assign_external(borrowed, borrowed + 3);
        // The three borrowed slots are full, and the block did not come from the label's
        // allocator. Growth therefore has to allocate and copy instead of resizing.
        a.push_back(4);
        owned = a.data();
        // New storage for twice the capacity, nothing resized or freed.
        EXPECT_EQ((std::vector<size_t>{6 * sizeof(int)}), recorder.allocations);
        EXPECT_TRUE(recorder.reallocations.empty());
        EXPECT_TRUE(recorder.frees.empty());
    }
    EXPECT_EQ((std::vector<const void*>{owned}), recorder.frees);

    {
        dynamic_array<int> b(label);
        b.assign_external(borrowed, borrowed + 3);
        // Neither this release nor the new borrowing after it may reach the allocator, so the
        // totals below still count only the block from the first scope.
        b.clear_dealloc();
        b.assign_external(borrowed, borrowed + 2);
    }
    EXPECT_EQ(1u, recorder.frees.size()) << "a borrowed array frees nothing";
    EXPECT_EQ(1u, recorder.allocations.size());
}

TEST_F(DynamicArrayStorage, CopyReservesTheSourceSize)
{
    dynamic_array<int> a(label);
    a.resize_initialized(3, 5);
    // This resizes the block to 40 bytes and is logged as a reallocation. The two entries of 12
    // below are the first three ints and the copy, which ignores the spare capacity.
    a.reserve(10);
    dynamic_array<int> copy(a);
    EXPECT_EQ(3u, copy.capacity());
    EXPECT_EQ((std::vector<size_t>{12, 12}), recorder.allocations);
}

std::vector<int> Contents(const dynamic_array<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

TEST(DynamicArray, NewArrayIsEmptyUnderItsLabel)
{
    dynamic_array<int> a(kMemGeometry);
    EXPECT_EQ(nullptr, a.data());
    EXPECT_EQ(0u, a.size());
    EXPECT_EQ(0u, a.capacity());
    EXPECT_TRUE(a.empty());
    // An array without storage counts as owning, so whatever it allocates later will be freed.
    EXPECT_TRUE(a.owns_data());
    EXPECT_EQ(kMemGeometry, a.label());
    EXPECT_EQ(kMemDynamicArray, dynamic_array<int>().label());
}

TEST(DynamicArray, PushBackDoublesCapacity)
{
    dynamic_array<int> a;
    std::vector<size_t> capacities;
    for (int i = 0; i < 5; ++i)
    {
        a.push_back(i * 10);
        capacities.push_back(a.capacity());
    }
    EXPECT_EQ((std::vector<size_t>{1, 2, 4, 4, 8}), capacities);
    EXPECT_EQ((std::vector<int>{0, 10, 20, 30, 40}), Contents(a));
    EXPECT_EQ(40, a.back());

    // The slot form grows the same way.
    dynamic_array<int> b;
    // The form without an argument appends an element and returns it for writing.
    for (int i = 0; i < 3; ++i)
        b.push_back() = i;
    EXPECT_EQ(4u, b.capacity());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Contents(b));
}

TEST(DynamicArray, PushBackOfOwnElementSurvivesGrowth)
{
    dynamic_array<int> a;
    a.push_back(7);
    // The argument refers into the array's own storage. At sizes 1, 2 and 4 the push has to grow,
    // so the value must be read before the old block is given up.
    for (int i = 0; i < 6; ++i)
        a.push_back(a[0]); // capacity 1 -> 2 -> 4 -> 8 moves the storage
    EXPECT_EQ(std::vector<int>(7, 7), Contents(a));
}

TEST(DynamicArray, ResizeAndAssignReserveExactly)
{
    dynamic_array<int> a;
    a.resize_uninitialized(5);
    EXPECT_EQ(5u, a.size());
    EXPECT_EQ(5u, a.capacity());

    for (int i = 0; i < 5; ++i)
        a[i] = i;
    // Only the two added slots receive 9; the five existing elements keep their values.
    a.resize_initialized(7, 9);
    EXPECT_EQ(7u, a.capacity()) << "no doubling";
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 9, 9}), Contents(a));

    a.resize_uninitialized(3);
    EXPECT_EQ(3u, a.size());
    EXPECT_EQ(7u, a.capacity()) << "shrinking keeps the storage";

    const int source[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    a.assign(source, source + 10);
    // Ten is the exact count assigned; doubling from 7 would have shown 14.
    EXPECT_EQ(10u, a.capacity());
    EXPECT_EQ(std::vector<int>(source, source + 10), Contents(a));

    a.reserve(4);
    EXPECT_EQ(10u, a.capacity()) << "reserve never shrinks";
    a.reserve(12);
    EXPECT_EQ(12u, a.capacity());

    // Assigning a part of itself.
    a.assign(a.begin() + 2, a.begin() + 5);
    // The source range overlaps the destination, and elements at index 2 to 4 slide down to the
    // front of the same block.
    EXPECT_EQ((std::vector<int>{3, 4, 5}), Contents(a));
}

TEST(DynamicArray, ClearKeepsStorageClearDeallocReleasesIt)
{
    dynamic_array<int> a;
    a.resize_initialized(4, 1);
    a.clear();
    EXPECT_EQ(0u, a.size());
    EXPECT_EQ(4u, a.capacity());
    EXPECT_NE(nullptr, a.data());
    a.clear_dealloc();
    EXPECT_EQ(0u, a.capacity());
    EXPECT_EQ(nullptr, a.data());
    a.pop_back(); // harmless on an empty array
    EXPECT_EQ(0u, a.size());
}

// ---------------------------------------------------------------------------
// Borrowed storage. The buffers live on the stack: freeing them through the
// memory manager would abort the process.

TEST(DynamicArray, BorrowedStorageIsCopiedOnGrowthAndLeftUntouched)
{
    int borrowed[3] = {1, 2, 3};
    {
        dynamic_array<int> a;
        a.assign_external(borrowed, borrowed + 3);
        EXPECT_FALSE(a.owns_data());
        EXPECT_EQ(3u, a.capacity());
        EXPECT_EQ(borrowed, a.data());

        a.push_back(4);
        EXPECT_NE(borrowed, a.data());
        EXPECT_TRUE(a.owns_data());
        // Growth by push_back doubles the borrowed capacity as well, from 3 to 6.
        EXPECT_EQ(6u, a.capacity());
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Contents(a));

        a[0] = 100;
        EXPECT_EQ(1, borrowed[0]);
    } // frees only its own storage
    EXPECT_EQ(1, borrowed[0]);
    EXPECT_EQ(2, borrowed[1]);
    EXPECT_EQ(3, borrowed[2]);
}

TEST(DynamicArray, BorrowedStorageWithRoomIsWrittenInPlace)
{
    int borrowed[4] = {5, 0, 0, 0};
    dynamic_array<int> a;
    // The two numbers are size and capacity: one element is in use and there is room for four.
    a.assign_external(borrowed, 1, 4);
    a.push_back(6);
    a.reserve(4);
    // Fills slots 2 and 3 in the caller's buffer. Four elements just fit, so no new storage is
    // needed.
    a.resize_initialized(4, 7);
    EXPECT_EQ(borrowed, a.data());
    EXPECT_FALSE(a.owns_data());
    EXPECT_EQ(6, borrowed[1]);
    EXPECT_EQ(7, borrowed[3]);

    // An explicit reserve beyond the room moves to owned storage of exactly that size.
    a.reserve(5);
    EXPECT_TRUE(a.owns_data());
    EXPECT_EQ(5u, a.capacity());
    EXPECT_EQ((std::vector<int>{5, 6, 7, 7}), Contents(a));
}

TEST(DynamicArray, DestroyingOrClearingBorrowedArrayFreesNothing)
{
    int borrowed[2] = {8, 9};
    {
        dynamic_array<int> a;
        a.assign_external(borrowed, borrowed + 2);
    }
    dynamic_array<int> b;
    b.assign_external(borrowed, borrowed + 2);
    b.clear_dealloc();
    EXPECT_EQ(nullptr, b.data());
    EXPECT_EQ(0u, b.capacity());
    // Releasing resets the ownership flag too. Left false, it would make a block allocated later
    // leak.
    EXPECT_TRUE(b.owns_data());
    // Borrowing again drops (does not free) the previous borrowed storage.
    b.assign_external(borrowed, borrowed + 1);
    b.assign_external(borrowed + 1, borrowed + 2);
    EXPECT_EQ(9, b[0]);
    EXPECT_EQ(8, borrowed[0]);
}

TEST(DynamicArray, OwnershipCanBeHandedOver)
{
    // The label is the one a default-constructed array uses, so the array can free this block as
    // its own.
    int* storage = static_cast<int*>(MallocInternal(4 * sizeof(int), 16, kMemDynamicArray, 0, "", __LINE__));
    ASSERT_NE(nullptr, storage);
    {
        dynamic_array<int> a;
        a.assign_external(storage, 0, 4);
        // Has to follow assign_external, which marks the storage as borrowed.
        a.set_owns_data(true); // the array frees it now
        a.push_back(1);
        EXPECT_EQ(storage, a.data());
    }

    int* kept;
    {
        dynamic_array<int> a;
        a.push_back(3);
        kept = a.data();
        // Clearing the flag keeps the destructor from freeing the block, so the element can still
        // be read below. The caller must then free it under the array's label.
        a.set_owns_data(false); // the caller takes the storage
    }
    EXPECT_EQ(3, kept[0]);
    FreeWithLabel(kept, kMemDynamicArray);
}

// ---------------------------------------------------------------------------
// Copies, moves, insertion and erasure

TEST(DynamicArray, CopyOwnsItsElementsUnderTheSourceLabel)
{
    int borrowed[3] = {1, 2, 3};
    dynamic_array<int> source(kMemGeometry);
    source.assign_external(borrowed, borrowed + 3);

    dynamic_array<int> copy(source);
    EXPECT_EQ(kMemGeometry, copy.label());
    // The source only borrows, yet the copy gets storage of its own; sharing the pointer would tie
    // it to the life of the stack buffer.
    EXPECT_TRUE(copy.owns_data());
    EXPECT_NE(borrowed, copy.data());
    EXPECT_EQ(3u, copy.capacity());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Contents(copy));

    dynamic_array<int> assigned(kMemTexture);
    assigned = source;
    EXPECT_EQ(kMemTexture, assigned.label()) << "assignment copies elements, not the label";
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Contents(assigned));

    dynamic_array<int> empty;
    dynamic_array<int> emptyCopy(empty);
    // Copying an empty array allocates nothing, so the pointer stays null.
    EXPECT_EQ(nullptr, emptyCopy.data());
}

TEST(DynamicArray, MoveAndSwapCarryStorageAndLabel)
{
    dynamic_array<int> a(kMemGeometry);
    a.push_back(1);
    a.push_back(2);
    const int* storage = a.data();

    dynamic_array<int> moved(std::move(a));
    EXPECT_EQ(storage, moved.data());
    EXPECT_EQ(kMemGeometry, moved.label());
    // The moved-from array is read on purpose: it must be empty with no pointer, or both arrays
    // would free the same block.
    EXPECT_EQ(nullptr, a.data());
    EXPECT_EQ(0u, a.size());

    dynamic_array<int> other(kMemTexture);
    other.push_back(9);
    // The label travels with the block, because a block has to be freed under the label it was
    // allocated from.
    other.swap(moved);
    EXPECT_EQ(storage, other.data());
    EXPECT_EQ(kMemGeometry, other.label());
    EXPECT_EQ(kMemTexture, moved.label());
    EXPECT_EQ((std::vector<int>{9}), Contents(moved));

    moved = std::move(other);
    EXPECT_EQ(storage, moved.data());
    // Move assignment takes over the label along with the storage, unlike the copy assignment,
    // which keeps the target's own.
    EXPECT_EQ(kMemGeometry, moved.label());
}

TEST(DynamicArray, InsertAndErase)
{
    dynamic_array<int> a;
    const int values[] = {1, 2, 3, 4, 5};
    a.assign(values, values + 5);

    // erase returns the position that now holds the following element, here the 3 that moved into
    // index 1.
    EXPECT_EQ(a.begin() + 1, a.erase(a.begin() + 1));
    EXPECT_EQ((std::vector<int>{1, 3, 4, 5}), Contents(a));
    // The end is exclusive: from {1, 3, 4, 5} this removes indices 1 and 2.
    a.erase(a.begin() + 1, a.begin() + 3);
    EXPECT_EQ((std::vector<int>{1, 5}), Contents(a));
    a.erase(a.end() - 1);
    EXPECT_EQ((std::vector<int>{1}), Contents(a));

    a.insert(a.begin(), 0);
    a.insert(a.end(), 2);
    a.insert(a.begin() + 1, values + 2, values + 5);
    EXPECT_EQ((std::vector<int>{0, 3, 4, 5, 1, 2}), Contents(a));

    // A range of the array itself, inserted while the storage must grow.
    a.clear_dealloc();
    // After clear_dealloc the assign reserves exactly three slots, so the insertion below is
    // certain to need new storage.
    a.assign(values, values + 3);
    EXPECT_EQ(3u, a.capacity());
    // The source is {1, 2, 3} from the array itself, placed after its first element. It must be
    // read as it was before the tail is shifted or the block replaced.
    a.insert(a.begin() + 1, a.begin(), a.end());
    EXPECT_EQ((std::vector<int>{1, 1, 2, 3, 2, 3}), Contents(a));
    // Inserting an element of the array itself.
    a.insert(a.begin(), a.back());
    // back() is a reference into the array, and opening the gap shifts the slot it refers to; the
    // inserted value must still be the old last element, 3.
    EXPECT_EQ(3, a[0]);

    // Inserting into borrowed storage that is full copies it first.
    int borrowed[2] = {7, 8};
    dynamic_array<int> b;
    b.assign_external(borrowed, borrowed + 2);
    b.insert(b.begin(), 6);
    EXPECT_TRUE(b.owns_data());
    EXPECT_EQ((std::vector<int>{6, 7, 8}), Contents(b));
    EXPECT_EQ(7, borrowed[0]);
}

struct Vertex
{
    float position[3];
    unsigned char color[4];
};

TEST(DynamicArray, HoldsPlainRecordsAtTheirAlignment)
{
    // The second template argument is the alignment in bytes. Vertex needs only that of a float,
    // so a 64-byte boundary can come only from this argument.
    dynamic_array<Vertex, 64> vertices;
    Vertex v = {{1.0f, 2.0f, 3.0f}, {4, 5, 6, 7}};
    for (int i = 0; i < 9; ++i)
        vertices.push_back(v);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(vertices.data()) % 64);
    // Nine pushes pass through capacities 1, 2, 4, 8 and 16, so the alignment is checked on a
    // block reached by growth.
    EXPECT_EQ(16u, vertices.capacity());
    EXPECT_EQ(3.0f, vertices[8].position[2]);
    EXPECT_EQ(7, vertices[8].color[3]);
}
}
} // namespace dynamic_array_tests
