// The pass lists' packed sort keys: on random queues with ties in every
// field, sorting by key gives exactly the order the comparators give; and
// when the forward loop's draw state counts as unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/RenderLoops/PassSortKeys.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"
#include "Runtime/SceneRendering/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Shaders/Glintor/Pass.h"

namespace pass_sort_keys_tests
{
// Few values per field, so every field ties often and decides often; the
// extremes of each type are among them.
struct Pools
{
    // The last two have the top bit set, so a signed comparison would wrongly put them before 0.
    std::vector<uint32_t> sortingKeys{0u, 1u, 0x80000000u, 0xFFFFFFFFu};
    std::vector<int16_t> queues{-3, 1000, 2000, 2450, 3000, SHRT_MAX};
    // 3 and 0x00020003 share their low 16 bits, as do 0xFFFE and 0x0001FFFE, so these pairs differ
    // in the high half alone.
    std::vector<uint32_t> lightmaps{0xFFFFFFFFu, 0x0000FFFFu, 0x0001FFFEu, 0x00020003u, 3u, 0xFFFEu};
    // INT_MAX minus INT_MIN does not fit an int, so an order taken from a plain subtraction would
    // go wrong on this pool.
    std::vector<int32_t> staticBatches{INT_MIN, -1, 0, 1, 7, INT_MAX};
    std::vector<int> shaders{-20, 0, 5, 100, INT_MAX};
    std::vector<int> materials{INT_MIN, -4, 0, 3, 1000000};
    std::vector<int16_t> materialIndices{-1, 0, 1, 2};
    // -0.0f and 0.0f have different bits but compare equal, so the key must treat them as a tie.
    // 1e-40f is subnormal, and the infinities bound the range. NaN must stay out: it would break
    // the strict weak ordering that std::sort requires of the comparator.
    std::vector<float> distances{-1e30f, -100.0f, -1.0f, -0.0f, 0.0f, 1e-40f, 1.5f, 1e30f, INFINITY, -INFINITY};
    std::vector<uint16_t> extras{0, 1, 65535};
};

template<class T>
T Pick(std::mt19937& random, const std::vector<T>& pool)
{
    // Both bounds of the distribution are inclusive, hence the minus one. The pool must not be
    // empty, or size() - 1 wraps to the largest size_t.
    return pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random)];
}

// Draws each listed field on its own from the small pools, so entries agree in some fields and
// differ in others. All randomness comes from the caller's generator, so a seed reproduces the
// queue; fields not set here keep their value-initialised state and tie throughout.
std::vector<RenderQueueEntry> RandomQueue(std::mt19937& random, size_t count)
{
    const Pools pools;
    std::vector<RenderQueueEntry> queue(count, RenderQueueEntry());
    for (RenderQueueEntry& entry : queue)
    {
        entry.sortingKey = Pick(random, pools.sortingKeys);
        entry.queue = Pick(random, pools.queues);
        entry.lightmapIndices = Pick(random, pools.lightmaps);
        entry.staticBatchIndex = Pick(random, pools.staticBatches);
        entry.shaderInstanceID = Pick(random, pools.shaders);
        entry.materialInstanceID = Pick(random, pools.materials);
        entry.materialIndex = Pick(random, pools.materialIndices);
        entry.sortDistance = Pick(random, pools.distances);
        entry.extraSortValue = Pick(random, pools.extras);
    }
    return queue;
}

// One to three passes per entry, as the loops make them: rising pass
// indices, the first-pass bit on the first, the several-passes bit on all
// of an entry that has two or more; light modes in the forward words.
template<class Entry>
std::vector<Entry> RandomPasses(std::mt19937& random, size_t entries, uint32_t firstBit, uint32_t multipleBit,
                                bool lightModes)
{
    std::vector<Entry> passes;
    for (size_t k = 0; k < entries; ++k)
    {
        const int count = std::uniform_int_distribution<int>(1, 3)(random);
        // An entry's first pass need not have index 0, so only the first-pass bit marks it. The
        // largest index is 2 + 100 + 100 = 202, which stays within the low 8 bits, below the light
        // mode.
        int pass = std::uniform_int_distribution<int>(0, 2)(random);
        for (int i = 0; i < count; ++i)
        {
            uint32_t key = static_cast<uint32_t>(pass);
            if (lightModes)
                key |= static_cast<uint32_t>(std::uniform_int_distribution<int>(0, 5)(random)) << 8;
            if (i == 0)
                key |= firstBit;
            if (count >= 2)
                key |= multipleBit;
            // The index points into a queue that must hold at least as many elements as the
            // entries argument.
            passes.push_back(Entry{static_cast<uint32_t>(k), key});
            // The step is at least 1, so no two passes of an entry share an index and no two
            // elements of the list are identical. std::sort is not stable, so identical elements
            // aside, the expected order has to come from the comparator alone.
            pass += std::uniform_int_distribution<int>(1, 100)(random);
        }
    }
    // Without the shuffle the list would arrive grouped by entry with passes rising, and a sort
    // that got those last ties wrong could still pass.
    std::shuffle(passes.begin(), passes.end(), random);
    return passes;
}

// Sorts two copies of one random list, one with std::sort and the comparator, the other with
// SortPassEntries, and compares them position by position. Entry appears in no parameter, so
// callers must name it; Less is deduced. A failed ASSERT leaves only this function, so the caller
// still goes on to its next pass order.
template<class Entry, class Less>
void ExpectKeyOrderIsComparatorOrder(const PassOrder& order, Less less, uint32_t firstBit, uint32_t multipleBit,
                                     bool lightModes, const char* name)
{
    PassSortScratch scratch; // kept across the lists, as a loop keeps it
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        std::mt19937 random(seed);
        const size_t sizes[] = {1, 2, 3, 9, 40, 300, 1500};
        // Seeds walk through the seven sizes in turn: seed 1 gives 2 entries, seed 6 gives 1500
        // and seed 7 gives 1. The drop from 1500 to 1 also checks that leftovers in the shared
        // scratch do not disturb a smaller list.
        const size_t count = sizes[seed % (sizeof(sizes) / sizeof(sizes[0]))];
        const std::vector<RenderQueueEntry> queue = RandomQueue(random, count);
        std::vector<Entry> expected = RandomPasses<Entry>(random, count, firstBit, multipleBit, lightModes);
        std::vector<Entry> actual = expected;
        const RenderQueueEntry* entries = queue.data();
        std::sort(expected.begin(), expected.end(),
                  [&](const Entry& a, const Entry& b) { return less(entries, a, b); });
        // No pool has more than ten distinct values, so the ranks are expected to fit and a false
        // return is a failure here, not a fallback to the comparator.
        ASSERT_TRUE(SortPassEntries(entries, actual.data(), actual.size(), order, scratch)) << name << " seed " << seed;
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ(expected[i].queueIndex, actual[i].queueIndex) << name << " seed " << seed << " at " << i;
            // Passes of one entry share a queue index, so only the key shows that they too are in
            // the right order.
            ASSERT_EQ(expected[i].key, actual[i].key) << name << " seed " << seed << " at " << i;
        }
    }
}

TEST(PassSortKeys, SortingByKeyGivesTheComparatorsOrderOnRandomQueues)
{
    ExpectKeyOrderIsComparatorOrder<ForwardPassEntry>(kForwardOpaquePassOrder, ForwardOpaquePassLess,
                                                      kForwardPassFirst, kForwardPassMultiple, true, "forward opaque");
    ExpectKeyOrderIsComparatorOrder<ForwardPassEntry>(kForwardTransparentPassOrder, ForwardTransparentPassLess,
                                                      kForwardPassFirst, kForwardPassMultiple, true,
                                                      "forward transparent");
    // The vertex-lit keys carry no light mode, just the pass index and the two flag bits.
    ExpectKeyOrderIsComparatorOrder<VertexLitPassEntry>(kVertexLitOpaquePassOrder, VertexLitOpaquePassLess,
                                                        kVertexLitPassFirst, kVertexLitPassMultiple, false,
                                                        "vertex-lit opaque");
    ExpectKeyOrderIsComparatorOrder<VertexLitPassEntry>(kVertexLitTransparentPassOrder, VertexLitTransparentPassLess,
                                                        kVertexLitPassFirst, kVertexLitPassMultiple, false,
                                                        "vertex-lit transparent");
}

// The depth's integer rises with the float and is equal for equal floats.
TEST(PassSortKeys, OrderedFloatBitsFollowTheFloatsOrder)
{
    // The values ascend, so checking neighbours is enough: a strict rise at each step carries over
    // to pairs further apart. The two zeros are the one equal pair and take the EXPECT_EQ branch.
    const float values[] = {-INFINITY, -1e30f, -2.0f, -1e-40f, -0.0f, 0.0f, 1e-40f, 0.5f, 3.0f, 1e30f, INFINITY};
    for (size_t i = 0; i + 1 < sizeof(values) / sizeof(values[0]); ++i)
    {
        if (values[i] == values[i + 1])
            EXPECT_EQ(OrderedFloatBits(values[i]), OrderedFloatBits(values[i + 1])) << values[i];
        else
            EXPECT_LT(OrderedFloatBits(values[i]), OrderedFloatBits(values[i + 1])) << values[i];
    }
}

// Every entry with its own lightmap, static batch, shader and material:
// the ranks need more than 64 bits, the list is left as it was for the
// comparator, and a later list that fits sorts again.
TEST(PassSortKeys, ListsWhoseRanksNeedMoreThan64BitsAreLeftToTheComparator)
{
    // Ranking 5000 distinct values takes 13 bits, as 4096 < 5000 <= 8192. Lightmap, static batch,
    // shader and material make 52 bits between them, and one more field as wide, such as the
    // distance or the queue index, brings the sum to 65.
    const size_t count = 5000;
    std::vector<RenderQueueEntry> queue(count, RenderQueueEntry());
    std::vector<ForwardPassEntry> passes;
    for (size_t k = 0; k < count; ++k)
    {
        RenderQueueEntry& entry = queue[k];
        const int i = static_cast<int>(k);
        entry.queue = 2000;
        entry.lightmapIndices = static_cast<uint32_t>(i);
        entry.staticBatchIndex = i;
        entry.shaderInstanceID = i;
        entry.materialInstanceID = i;
        // Distances fall from 5000 to 1 while the lightmaps rise, so an order that looked at
        // distance first would come out reversed in the last check.
        entry.sortDistance = static_cast<float>(count - k);
        // The passes start in reverse, 4999 down to 0, so an untouched list cannot be mistaken for
        // a sorted one.
        passes.push_back(ForwardPassEntry{static_cast<uint32_t>(count - 1 - k), kForwardPassFirst});
    }
    PassSortScratch scratch;
    std::vector<ForwardPassEntry> sorted = passes;
    EXPECT_FALSE(SortPassEntries(queue.data(), sorted.data(), sorted.size(), kForwardOpaquePassOrder, scratch));
    for (size_t i = 0; i < passes.size(); ++i)
        ASSERT_EQ(passes[i].queueIndex, sorted[i].queueIndex) << i;
    // With one shader and one material for all entries, those two fields no longer tell entries
    // apart and the ranks fit. The scratch is the one from the refused call, which must leave it
    // usable.
    for (RenderQueueEntry& entry : queue)
        entry.shaderInstanceID = entry.materialInstanceID = 1;
    ASSERT_TRUE(SortPassEntries(queue.data(), sorted.data(), sorted.size(), kForwardOpaquePassOrder, scratch));
    for (size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(i, sorted[i].queueIndex) << "lightmaps ascending";
}
}

namespace forward_draw_state_tests
{
// A block of one main light and two pixel lights, then one vertex light.
struct Block
{
    // The states under test hold a pointer to the block alone, yet a change in the lights array
    // must be noticed. The comparison therefore reads the indices straight after the block, and
    // these two members must stay adjacent and in this order.
    ForwardLightsBlock block;
    int32_t lights[3];
};

Block MakeBlock()
{
    Block b;
    // Clears the ambient and any padding as well, so two blocks made here start out alike in every
    // byte.
    memset(&b, 0, sizeof(b));
    b.block.mainLight = 0;
    b.block.numPixelLights = 2;
    b.block.numVertexLights = 1;
    b.block.lastPixelLightFade = 0.5f;
    b.block.lastVertexLightFade = 1.0f;
    // The two pixel lights come first and the vertex light last, matching the counts above.
    b.lights[0] = 1;
    b.lights[1] = 2;
    b.lights[2] = 3;
    return b;
}

TEST(ForwardDrawStateTest, EqualWhenKeyLightsModePassAndShadowsAgree)
{
    // These ints only lend their addresses as distinct material pointers; nothing may read a
    // material through them.
    int material = 0, otherMaterial = 0;
    RenderQueueEntry entry = RenderQueueEntry();
    entry.material = reinterpret_cast<Orvix::Material*>(&material);
    entry.subshaderIndex = 1;
    entry.lightmapIndices = 0xFFFFFFFFu;
    // In the vertex fade case the floats really differ, since steps just below 1 are about
    // 0.00000006, so the comparison has to allow a small gap. A gap of 0.00001 in the pixel fade
    // must already count as a change.
    struct Case
    {
        const char* what;
        std::function<void(ForwardDrawState&, Block&)> change;
        bool same;
    } const cases[] = {
        {"nothing changed", [](ForwardDrawState&, Block&) {}, true},
        {"another material", [&](ForwardDrawState& s, Block&) { s.key.material = &otherMaterial; }, false},
        {"a LOD fade in the same sixteenth", [](ForwardDrawState& s, Block&) { s.key.lodFade = 0.26f; }, true},
        {"a LOD fade in the next sixteenth", [](ForwardDrawState& s, Block&) { s.key.lodFade = 0.32f; }, false},
        {"another lightmap", [](ForwardDrawState& s, Block&) { s.key.lightmapWord = 2; }, false},
        {"mirrored", [](ForwardDrawState& s, Block&) { s.key.mirrored = 1; }, false},
        {"another light mode", [](ForwardDrawState& s, Block&) { s.lightMode = 0; }, false},
        {"another pass", [](ForwardDrawState& s, Block&) { s.pass = 1; }, false},
        {"receives shadows", [](ForwardDrawState& s, Block&) { s.receivesShadows = true; }, false},
        {"no block", [](ForwardDrawState& s, Block&) { s.lights = nullptr; }, false},
        {"another main light", [](ForwardDrawState&, Block& b) { b.block.mainLight = -1; }, false},
        {"fewer vertex lights", [](ForwardDrawState&, Block& b) { b.block.numVertexLights = 0; }, false},
        {"another vertex light", [](ForwardDrawState&, Block& b) { b.lights[2] = 4; }, false},
        {"a pixel fade 0.00001 apart", [](ForwardDrawState&, Block& b) { b.block.lastPixelLightFade += 0.00001f; }, false},
        {"a vertex fade 0.0000001 apart", [](ForwardDrawState&, Block& b) { b.block.lastVertexLightFade -= 0.0000001f; }, true},
        // The ambient is the object state's to write, not the lights'.
        {"another ambient", [](ForwardDrawState&, Block& b) { b.block.sh.sh[0] = 1.0f; }, true},
    };
    for (const Case& c : cases)
    {
        // Two blocks with equal contents at different addresses: the unchanged case passes only if
        // the contents are compared, not the pointers.
        Block blockA = MakeBlock(), blockB = MakeBlock();
        ForwardDrawState a;
        // The fade 0.25 is 4/16. 0.26 * 16 = 4.16 falls in the same sixteenth and 0.32 * 16 = 5.12
        // in the next. The cases write the fade straight into the key, so the coarse step is taken
        // when comparing, not when filling.
        a.key = FillDrawStateKey(entry, 0.25f, 7);
        a.lightMode = Glintor::kLightModeForwardBase;
        a.pass = 0;
        a.lights = &blockA.block;
        a.receivesShadows = false;
        ForwardDrawState b = a;
        // Without its own block, b would still point at blockA and changes made to blockB would go
        // unseen.
        b.lights = &blockB.block;
        // Runs after the pointer is set, so that the case without a block can clear it.
        c.change(b, blockB);
        EXPECT_EQ(c.same, SameForwardDrawState(a, b)) << c.what;
        // The answer must not depend on which state was drawn first.
        EXPECT_EQ(c.same, SameForwardDrawState(b, a)) << c.what;
    }
    // Nothing remembered equals no state, itself included.
    Block block = MakeBlock();
    ForwardDrawState drawn = ForwardDrawState::Nothing();
    EXPECT_FALSE(SameForwardDrawState(drawn, drawn));
    drawn.lights = &block.block;
    ForwardDrawState nothing = ForwardDrawState::Nothing();
    EXPECT_FALSE(SameForwardDrawState(nothing, drawn));
}

TEST(ForwardDrawStateTest, TheKeyTakesTheEntrysDrawFields)
{
    int material = 0;
    RenderQueueEntry entry = RenderQueueEntry();
    entry.material = reinterpret_cast<Orvix::Material*>(&material);
    // The mirrored flag shares a 16-bit word with the subshader index; the key must split them,
    // giving index 3 without the flag and mirrored 1.
    entry.subshaderIndex = static_cast<uint16_t>(kSubshaderMirroredBit | 3);
    entry.lightmapIndices = 0x00020001u;
    const DrawStateKey key = FillDrawStateKey(entry, -0.5f, 99);
    EXPECT_EQ(&material, key.material);
    EXPECT_EQ(3, key.subshaderIndex);
    EXPECT_EQ(1, key.mirrored);
    EXPECT_EQ(99u, key.propertyBlockHash);
    EXPECT_EQ(-0.5f, key.lodFade);
    EXPECT_EQ(0x00020001u, key.lightmapWord);
}
}
