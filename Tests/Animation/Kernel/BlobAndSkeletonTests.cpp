/*
 * Builds skeletons and poses of a few nodes, runs the animation kernel's operations on them and
 * compares the results with values worked out by hand. The blob tests lay records out in a plain
 * buffer or an allocator's memory, then look at where the pieces land and whether a moved copy
 * still finds them. The skeleton tests write local transforms into a pose, convert or copy it and
 * read the other pose. Heap objects are freed by hand at the end of a test, through the same
 * HeapAllocator() that made them, so an ASSERT that stops a test early skips that step.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Kernel/Human/BoneAxesSetup.h"
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace blob_and_skeleton_tests
{
using namespace trovel;
using AnimationTest::HeapAllocator;
using AnimationTest::MakeSkeleton;

struct TestBlobRecord
{
    uint32_t m_Count;
    OffsetPtr<float> m_Values;
    OffsetPtr<TestBlobRecord> m_Self;
};

TEST(AnimationBlob, NullOffsetAndEmptyArrayResolveToNothing)
{
    OffsetPtr<float> p;
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(nullptr, p.Get());
    float value = 1.0f;
    p.Set(&value);
    EXPECT_EQ(&value, p.Get());
    // Clearing must bring the stored offset back to 0, the value that stands for null, and not
    // just make Get return null.
    p.Set(nullptr);
    EXPECT_EQ(nullptr, p.Get());
    EXPECT_EQ(0, p.GetOffset());
}

TEST(AnimationBlob, CopiedBlobResolvesToItsOwnSubRecords)
{
    // Both buffers are aligned to 16 so that records placed at an aligned position in the first
    // are just as aligned at the same position in the copy.
    alignas(16) uint8_t original[512] = {};
    memory::InPlaceAllocator place(original, sizeof(original));
    Skeleton* skeleton = SkeletonCreate(3, 2, place);
    ASSERT_NE(nullptr, skeleton);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The nodes become {-1, 0}, {0, 1} and {1, -1} as parent and joint frame, with IDs 1, 8
        // and 15. The values differ from the defaults where they are checked below, so a copy that
        // lost them would show.
        skeleton->m_Node[i] = Node{int32_t(i) - 1, i < 2 ? int32_t(i) : -1};
        skeleton->m_ID[i] = 7 * i + 1;
    }
    skeleton->m_AxesArray[1].m_Length = 2.5f;

    alignas(16) uint8_t copy[512];
    std::memcpy(copy, original, sizeof(original));
    // Overwriting the source makes a pointer that still leads back to it read 0xCD bytes instead
    // of values that happen to be right.
    std::memset(original, 0xCD, sizeof(original)); // the source is gone
    // The skeleton need not start at the buffer's first byte, so its distance from the start of
    // the original is carried over to the copy.
    const Skeleton* moved = reinterpret_cast<const Skeleton*>(copy + (reinterpret_cast<uint8_t*>(skeleton) - original));

    // The address itself is checked too: the node array has to lie inside the copy, which holds
    // only if the pointer is resolved from where it now stands.
    const uint8_t* nodes = reinterpret_cast<const uint8_t*>(moved->m_Node.Get());
    EXPECT_GE(nodes, copy);
    EXPECT_LT(nodes, copy + sizeof(copy));
    EXPECT_EQ(3u, moved->m_Count);
    EXPECT_EQ(1, moved->m_Node[2].m_ParentId);
    EXPECT_EQ(15u, moved->m_ID[2]);
    EXPECT_EQ(2.5f, moved->m_AxesArray[1].m_Length);
    EXPECT_EQ(1, moved->m_Node[1].m_AxesId);
}

TEST(AnimationBlob, InPlaceAllocatorAlignsAndRefusesOverflow)
{
    // The pieces in order: 3 bytes at 0, then 16 bytes moved up from 3 to the next multiple of 16,
    // ending at 32. A request for 64 fails and must take nothing, because the following 32 bytes
    // need exactly the rest, 32 to 64. After that not even one byte fits.
    alignas(16) uint8_t buffer[64];
    memory::InPlaceAllocator place(buffer, sizeof(buffer));
    void* a = place.Allocate(3, 1);
    void* b = place.Allocate(16, 16);
    EXPECT_EQ(buffer, a);
    EXPECT_EQ(buffer + 16, b);
    EXPECT_EQ(nullptr, place.Allocate(64, 4)); // does not fit what is left
    EXPECT_NE(nullptr, place.Allocate(32, 4));
    EXPECT_EQ(nullptr, place.Allocate(1, 1));
    place.Deallocate(nullptr);
}

// A record asked for with less alignment than its type needs still gets its
// type's: a pose holds an 8-byte offset, and a chain position left at 4 by an
// odd-sized piece before it would place it misaligned.
TEST(AnimationBlob, ConstructNeverAlignsBelowTheRecordsType)
{
    memory::ChainedAllocator chain(256);
    ASSERT_NE(nullptr, chain.Allocate(4, 4));
    const SkeletonPose* pose = chain.Construct<SkeletonPose>(4);
    ASSERT_NE(nullptr, pose);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pose) % alignof(SkeletonPose));
    // A record's size is a multiple of its alignment, so after the first pose the chain is aligned
    // again. Another 4 bytes push it off, and SkeletonPoseCreate has to do its own aligning.
    ASSERT_NE(nullptr, chain.Allocate(4, 4));
    const SkeletonPose* created = SkeletonPoseCreate(2u, chain);
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(created) % alignof(SkeletonPose));
}

TEST(AnimationBlob, ChainedAllocatorOpensBlocksAndResets)
{
    // 64 is the smallest block the chain opens, and it opens none before the first request. The
    // second 40 bytes would start at 48 and end at 88, past 64, so they open block two; the 1000
    // bytes open a third of their own.
    memory::ChainedAllocator chain(64);
    EXPECT_EQ(0u, chain.GetBlockCount());
    uint8_t* first = static_cast<uint8_t*>(chain.Allocate(40, 16));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 16);
    uint8_t* second = static_cast<uint8_t*>(chain.Allocate(40, 16)); // does not fit the first block
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2u, chain.GetBlockCount());
    uint8_t* big = static_cast<uint8_t*>(chain.Allocate(1000, 8)); // larger than the minimum block
    ASSERT_NE(nullptr, big);
    // Writing the whole piece shows that all 1000 bytes are really there, not just a pointer to a
    // block of minimum size.
    std::memset(big, 1, 1000);
    EXPECT_EQ(3u, chain.GetBlockCount());
    chain.Deallocate(first); // frees nothing
    // No block remains after this, so first, second and big must not be touched any more.
    chain.Reset();
    EXPECT_EQ(0u, chain.GetBlockCount());
}

TEST(AnimationBlob, HeapAllocatorAcceptsNullAndAlignment)
{
    memory::TrovelAllocator alloc(kMemAnimation);
    alloc.Deallocate(nullptr);
    void* p = alloc.Allocate(100, 64);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 64);
    alloc.Deallocate(p);
}

TEST(AnimationSkeleton, CreateWritesDefaults)
{
    Skeleton* skeleton = SkeletonCreate(2, 1, HeapAllocator());
    ASSERT_NE(nullptr, skeleton);
    // -1 means no parent and no joint frame, so a node nobody has filled in counts as a root and
    // never names entry 0 by accident.
    EXPECT_EQ(-1, skeleton->m_Node[1].m_ParentId);
    EXPECT_EQ(-1, skeleton->m_Node[1].m_AxesId);
    const Axes& axes = skeleton->m_AxesArray[0];
    EXPECT_EQ(3u, axes.m_Type);
    // The default limit is inverted, with its minimum of 1 above its maximum of -1.
    EXPECT_EQ(1.0f, axes.m_Limit.m_Min.x);
    EXPECT_EQ(-1.0f, axes.m_Limit.m_Max.z);
    EXPECT_EQ(1.0f, axes.m_PostQ.w);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&axes) % 16);
    SkeletonDestroy(skeleton, HeapAllocator());

    // With zero counts the skeleton itself still exists, but its array pointers are null instead
    // of pointing at empty storage. SkeletonDestroy has to accept such a skeleton.
    Skeleton* bare = SkeletonCreate(0, 0, HeapAllocator());
    EXPECT_TRUE(bare->m_Node.IsNull());
    EXPECT_TRUE(bare->m_ID.IsNull());
    EXPECT_TRUE(bare->m_AxesArray.IsNull());
    EXPECT_EQ(0u, bare->m_AxesCount);
    SkeletonDestroy(bare, HeapAllocator());
}

TEST(AnimationSkeleton, LocalToGlobalComposesScaleRotationTranslation)
{
    // The list gives the parent of node 0, 1, 2 and so on, with -1 for a root: here a chain of
    // three.
    Skeleton* skeleton = MakeSkeleton({-1, 0, 1});
    SkeletonPose* local = SkeletonPoseCreate(skeleton, HeapAllocator());
    SkeletonPose* global = SkeletonPoseCreate(skeleton, HeapAllocator());
    // Two of the three nodes turn by this quarter turn, so the last node ends up at a half turn,
    // while the root's scale of 2 runs down the whole chain.
    const float4 quarterZ = AnimationTest::AxisAngle(0, 0, 1, M_PI / 2);
    local->m_X[0] = xform(float4(1, 0, 0, 0), quarterZ, float4(2, 2, 2, 1));
    local->m_X[1] = xform(float4(1, 0, 0, 0), QuatIdentity(), float4(1, 1, 1, 1));
    local->m_X[2] = xform(float4(0, 1, 0, 0), quarterZ, float4(1, 1, 1, 1));
    SkeletonPoseLocalToGlobal(skeleton, local, global);

    // Node 1: (1,0,0) + rotZ90(2 * (1,0,0)) = (1,2,0).
    AnimationTest::ExpectNear3(float4(1, 2, 0, 0), global->m_X[1].t, 1e-5f);
    // Node 2: (1,2,0) + rotZ90(2 * (0,1,0)) = (-1,2,0), turned a half turn about Z, scale 2.
    AnimationTest::ExpectNear3(float4(-1, 2, 0, 0), global->m_X[2].t, 1e-5f);
    AnimationTest::ExpectSameRotation(AnimationTest::AxisAngle(0, 0, 1, M_PI), global->m_X[2].q, 1e-5f);
    AnimationTest::ExpectNear3(float4(2, 2, 2, 0), global->m_X[2].s, 0.0f);

    SkeletonPoseDestroy(local, HeapAllocator());
    SkeletonPoseDestroy(global, HeapAllocator());
    SkeletonDestroy(skeleton, HeapAllocator());
}

TEST(AnimationSkeleton, NegativeParentScaleCarriesIntoChild)
{
    Skeleton* skeleton = MakeSkeleton({-1, 0});
    SkeletonPose* local = SkeletonPoseCreate(skeleton, HeapAllocator());
    SkeletonPose* global = SkeletonPoseCreate(skeleton, HeapAllocator());
    // Scales multiply component by component and keep their sign. The child's offset (1,1,0)
    // becomes (-1,2,0) and its scale (3,-1,1) becomes (-3,-2,1). The root's translation and
    // rotation are left as created, so these sums also rely on a new pose starting at zero
    // translation and identity rotation.
    local->m_X[0].s = float4(-1, 2, 1, 1);
    local->m_X[1].t = float4(1, 1, 0, 0);
    local->m_X[1].s = float4(3, -1, 1, 1);
    SkeletonPoseLocalToGlobal(skeleton, local, global);
    AnimationTest::ExpectNear3(float4(-1, 2, 0, 0), global->m_X[1].t, 0.0f);
    AnimationTest::ExpectNear3(float4(-3, -2, 1, 0), global->m_X[1].s, 0.0f);
    SkeletonPoseDestroy(local, HeapAllocator());
    SkeletonPoseDestroy(global, HeapAllocator());
    SkeletonDestroy(skeleton, HeapAllocator());
}

// A second root (a node without a parent, as an avatar built from a
// transform set with two tops has) keeps its local xform, and its child
// composes on it; the inverse pass gives the local pose back.
TEST(AnimationSkeleton, ASecondRootIsItsOwnGlobalBothWays)
{
    Skeleton* skeleton = MakeSkeleton({-1, 0, -1, 2});
    SkeletonPose* local = SkeletonPoseCreate(skeleton, HeapAllocator());
    SkeletonPose* global = SkeletonPoseCreate(skeleton, HeapAllocator());
    SkeletonPose* back = SkeletonPoseCreate(skeleton, HeapAllocator());
    // The first root stands far away so that a mistake shows: were node 2 hung under it, its x
    // would read 100 and not 0. Node 3 gets (0,5,0) + 2 * (0,1,0) = (0,7,0).
    local->m_X[0].t = float4(100, 0, 0, 0);
    local->m_X[1].t = float4(1, 0, 0, 0);
    local->m_X[2].t = float4(0, 5, 0, 0);
    local->m_X[2].s = float4(2, 2, 2, 1);
    local->m_X[3].t = float4(0, 1, 0, 0);
    SkeletonPoseLocalToGlobal(skeleton, local, global);
    AnimationTest::ExpectNear3(float4(101, 0, 0, 0), global->m_X[1].t, 0.0f);
    AnimationTest::ExpectNear3(float4(0, 5, 0, 0), global->m_X[2].t, 0.0f);
    AnimationTest::ExpectNear3(float4(0, 7, 0, 0), global->m_X[3].t, 0.0f);
    // For node 3 the way back is ((0,7,0) - (0,5,0)) / 2 = (0,1,0). The root at node 2 must come
    // back unchanged, without a parent to divide out.
    GlobalToLocalPose(skeleton, global, back);
    for (int i = 0; i < 4; ++i)
        AnimationTest::ExpectNear3(local->m_X[i].t, back->m_X[i].t, 1e-5f);
    SkeletonPoseDestroy(local, HeapAllocator());
    SkeletonPoseDestroy(global, HeapAllocator());
    SkeletonPoseDestroy(back, HeapAllocator());
    SkeletonDestroy(skeleton, HeapAllocator());
}

TEST(AnimationSkeleton, OneNodeSkeletonCopiesTheRoot)
{
    // With no children there is nothing to compose, yet the root still has to reach the global
    // pose.
    Skeleton* skeleton = MakeSkeleton({-1});
    SkeletonPose* local = SkeletonPoseCreate(skeleton, HeapAllocator());
    SkeletonPose* global = SkeletonPoseCreate(skeleton, HeapAllocator());
    local->m_X[0].t = float4(4, 5, 6, 0);
    SkeletonPoseLocalToGlobal(skeleton, local, global);
    AnimationTest::ExpectNear3(float4(4, 5, 6, 0), global->m_X[0].t, 0.0f);
    SkeletonPoseDestroy(local, HeapAllocator());
    SkeletonPoseDestroy(global, HeapAllocator());
    SkeletonDestroy(skeleton, HeapAllocator());
}

TEST(AnimationSkeleton, PoseCopyTakesTheSmallerCount)
{
    SkeletonPose* five = SkeletonPoseCreate(5, HeapAllocator());
    SkeletonPose* three = SkeletonPoseCreate(3, HeapAllocator());
    for (uint32_t i = 0; i < 5; ++i)
        five->m_X[i].t = float4(float(i + 1), 0, 0, 0);
    // The source comes first. Five nodes into three copies nodes 0 to 2 and must not write past
    // the smaller pose.
    SkeletonPoseCopy(five, three);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(float(i + 1), three->m_X[i].t.x);
    for (uint32_t i = 0; i < 3; ++i)
        three->m_X[i].t.x = 10.0f;
    // The other way round, nodes 0 to 2 become 10, while node 3 has no source and keeps its 4.
    SkeletonPoseCopy(three, five);
    EXPECT_EQ(10.0f, five->m_X[2].t.x);
    EXPECT_EQ(4.0f, five->m_X[3].t.x);

    // An entry names the target node for the source node at the same place: node 0 of three goes
    // to node 4 of five, turning its 5 into 10, and node 1 goes to node 0.
    const int32_t index[2] = {4, 0};
    SkeletonPoseScatter(three, five, 2, index);
    EXPECT_EQ(10.0f, five->m_X[4].t.x);
    SkeletonPoseDestroy(five, HeapAllocator());
    SkeletonPoseDestroy(three, HeapAllocator());
}

TEST(AnimationSkeleton, MatchAndInvertIndexMaps)
{
    Skeleton* a = MakeSkeleton({-1, 0, 1});
    Skeleton* b = MakeSkeleton({-1, 0, 0, 0});
    // The expected matches rest on MakeSkeleton giving a the IDs 100, 101 and 102. So 100 is found
    // at b's node 1, 101 nowhere (-1) and 102 at node 0.
    b->m_ID[0] = 102;
    b->m_ID[1] = 100;
    b->m_ID[2] = 100; // duplicate: the lower index wins
    b->m_ID[3] = 999;
    int32_t match[3];
    SkeletonMatchNodes(match, a, b);
    EXPECT_EQ(1, match[0]);
    EXPECT_EQ(-1, match[1]);
    EXPECT_EQ(0, match[2]);

    const int32_t map[3] = {2, -1, 0};
    // The inverse has one entry per node of b, not of a. The map sends 0 to 2 and 2 to 0, so
    // entries 2 and 0 are filled and the two nodes nobody maps to get -1.
    int32_t inverse[4];
    SkeletonInvertIndexMap(inverse, map, a, b);
    EXPECT_EQ(2, inverse[0]);
    EXPECT_EQ(-1, inverse[1]);
    EXPECT_EQ(0, inverse[2]);
    EXPECT_EQ(-1, inverse[3]);

    SkeletonPose* poseA = SkeletonPoseCreate(a, HeapAllocator());
    SkeletonPose* poseB = SkeletonPoseCreate(b, HeapAllocator());
    poseA->m_X[0].t.x = 1;
    poseA->m_X[1].t.x = 2;
    poseA->m_X[2].t.x = 3;
    poseB->m_X[3].t.x = 9;
    // Node 0 of b (ID 102) takes 3 from a's node 2, and node 1 (ID 100) takes 1 from a's node 0.
    // The duplicate at node 2 gets nothing and stays at its default 0, and the unmatched node 3
    // keeps its 9.
    SkeletonPoseCopyByID(a, poseA, b, poseB);
    EXPECT_EQ(3.0f, poseB->m_X[0].t.x);
    EXPECT_EQ(1.0f, poseB->m_X[1].t.x);
    EXPECT_EQ(0.0f, poseB->m_X[2].t.x);
    EXPECT_EQ(9.0f, poseB->m_X[3].t.x);

    // The copy's target is created beforehand with room for the three nodes.
    Skeleton* copy = SkeletonCreate(3, 0, HeapAllocator());
    SkeletonCopy(a, copy);
    EXPECT_EQ(1, copy->m_Node[2].m_ParentId);
    EXPECT_EQ(102u, copy->m_ID[2]);
    EXPECT_EQ(2, SkeletonFindNode(copy, 102));
    EXPECT_EQ(-1, SkeletonFindNode(copy, 5));

    SkeletonPoseDestroy(poseA, HeapAllocator());
    SkeletonPoseDestroy(poseB, HeapAllocator());
    SkeletonDestroy(copy, HeapAllocator());
    SkeletonDestroy(a, HeapAllocator());
    SkeletonDestroy(b, HeapAllocator());
}

TEST(AnimationSkeleton, ValidityCheckReportsBrokenOrder)
{
    struct Case
    {
        std::vector<int> parents;
        int axesOfLast;
        bool valid;
        const char* message;
    };
    // A parent has to come before its child, and node 0 has to be a root: node 1 under node 2
    // breaks the first rule, node 0 under itself both. The last case is ordered well but names
    // joint frame 3 where the skeleton has just one.
    const Case cases[] = {
        {{-1, 0, 1}, -1, true, ""},
        {{-1, 2, 0}, -1, false, "node 1 has parent 2"},
        {{0, 0}, -1, false, "node 0 has parent 0"},
        {{-1, 0}, 3, false, "names joint frame 3 of 1"},
    };
    for (const Case& c : cases)
    {
        Skeleton* skeleton = MakeSkeleton(c.parents, 1);
        skeleton->m_Node[c.parents.size() - 1].m_AxesId = c.axesOfLast;
        // The capture has to exist before the check runs, and a new one per case keeps an earlier
        // case's message from satisfying a later one.
        CapturedConsole console;
        EXPECT_EQ(c.valid, SkeletonIsValid(skeleton));
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        SkeletonDestroy(skeleton, HeapAllocator());
    }
    CapturedConsole console;
    EXPECT_FALSE(SkeletonIsValid(nullptr));
    EXPECT_TRUE(console.Contains("Skeleton is missing"));
}
}
