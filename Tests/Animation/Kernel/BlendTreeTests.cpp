/*
 * Builds small blend trees in memory, evaluates them and compares clip weights, leaf records and
 * the blended duration with hand-worked values. The fixture's builders create nodes, attach the
 * data that a blend type needs and gather the nodes into a tree whose children are named by
 * position in the node array, with the root at 0. Evaluate sizes the output by the tree's maximum
 * leaf count, runs the evaluation and gathers the records in use. Trees, inputs and outputs share
 * one allocator, so they stay valid for the length of a test.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Tests/Animation/AnimationTestSupport.h"

namespace blend_tree_tests
{
using namespace trovel;

const uint32_t kParamX = 501, kParamY = 502;

// Blend-tree blobs and parameters laid out in one chained allocator.
class BlendTreeTest : public ::testing::Test
{
protected:
    template<class T>
    T* Array(const std::vector<T>& values)
    {
        if (values.empty())
            return nullptr;
        // The items live in the blob, because the nodes keep pointers to them long after the
        // caller's temporary vector is gone.
        T* items = m_Blob.ConstructArray<T>(values.size(), 8);
        for (size_t i = 0; i < values.size(); ++i)
            items[i] = values[i];
        return items;
    }
    // clip is an ID that is reported in the output. It is not an index into the clip table, which
    // follows the order of the leaves.
    BlendTreeNodeConstant* Leaf(uint32_t clip, float duration = 1.0f, float cycleOffset = 0.0f, bool mirror = false)
    {
        BlendTreeNodeConstant* node = m_Blob.Construct<BlendTreeNodeConstant>();
        node->m_ClipID = clip;
        node->m_Duration = duration;
        node->m_CycleOffset = cycleOffset;
        node->m_Mirror = mirror;
        return node;
    }
    BlendTreeNodeConstant* Inner(uint32_t type, const std::vector<uint32_t>& children)
    {
        BlendTreeNodeConstant* node = m_Blob.Construct<BlendTreeNodeConstant>();
        node->m_BlendType = type;
        node->m_BlendEventID = kParamX;
        node->m_BlendEventYID = kParamY;
        // Inner nodes must carry the no-clip marker, since 0 is a valid clip ID. The blend data is
        // attached separately, by Thresholds, Positions or Direct.
        node->m_ClipID = kBlendTreeNoClip;
        node->m_ChildCount = uint32_t(children.size());
        node->m_ChildIndices.Set(Array(children));
        return node;
    }
    void Thresholds(BlendTreeNodeConstant* node, const std::vector<float>& thresholds)
    {
        Blend1dDataConstant* data = m_Blob.Construct<Blend1dDataConstant>();
        data->m_ChildThresholdCount = uint32_t(thresholds.size());
        data->m_ChildThresholdArray.Set(Array(thresholds));
        node->m_Blend1dData.Set(data);
    }
    void Positions(BlendTreeNodeConstant* node, const std::vector<float2>& positions)
    {
        Blend2dDataConstant* data = m_Blob.Construct<Blend2dDataConstant>();
        data->m_ChildPositionCount = uint32_t(positions.size());
        data->m_ChildPositionArray.Set(Array(positions));
        node->m_Blend2dData.Set(data);
    }
    // A direct node has one weight parameter per child, listed in child order, in place of the
    // shared X and Y parameters.
    void Direct(BlendTreeNodeConstant* node, const std::vector<uint32_t>& parameters, bool normalized)
    {
        BlendDirectDataConstant* data = m_Blob.Construct<BlendDirectDataConstant>();
        data->m_ChildBlendEventIDCount = uint32_t(parameters.size());
        data->m_ChildBlendEventIDArray.Set(Array(parameters));
        data->m_NormalizedBlendValues = normalized;
        node->m_BlendDirectData.Set(data);
    }
    BlendTreeConstant* Tree(const std::vector<BlendTreeNodeConstant*>& nodes)
    {
        BlendTreeConstant* tree = m_Blob.Construct<BlendTreeConstant>();
        tree->m_NodeCount = uint32_t(nodes.size());
        // The array holds pointers, so one node can appear in several trees, as the leaf count
        // test does with its leaves.
        OffsetPtr<BlendTreeNodeConstant>* array = m_Blob.ConstructArray<OffsetPtr<BlendTreeNodeConstant> >(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            array[i].Set(nodes[i]);
        tree->m_NodeArray.Set(array);
        return tree;
    }
    // Float parameters, by ID.
    BlendTreeInput* Input(const std::vector<std::pair<uint32_t, float> >& parameters)
    {
        ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, uint32_t(parameters.size()), m_Blob);
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            // m_ID is what a node's parameter is looked up by, and m_Index is the slot in
            // m_FloatValues holding its value. They have to be filled in the same order as the
            // values below.
            constant->m_ValueArray[i].m_ID = parameters[i].first;
            constant->m_ValueArray[i].m_Index = uint32_t(i);
        }
        ValueArray* values = CreateValueArray(constant, m_Blob);
        for (size_t i = 0; i < parameters.size(); ++i)
            values->m_FloatValues[i] = parameters[i].second;
        BlendTreeInput* input = CreateBlendTreeInput(m_Blob);
        input->m_Constant.Set(constant);
        input->m_Values.Set(values);
        return input;
    }
    const ClipMuscleConstant* ClipOfLength(float length)
    {
        ClipMuscleConstant* clip = CreateClipMuscleConstant(m_Blob);
        clip->m_StopTime = length;
        return clip;
    }
    // Evaluates and answers the records written. The clip table holds the
    // first `clipCount` of `clips` (all of them by default).
    std::vector<BlendTreeNodeOutput> Evaluate(const BlendTreeConstant* tree, const BlendTreeInput* input,
                                              const std::vector<const ClipMuscleConstant*>& clips = {},
                                              int clipCount = -1)
    {
        if (clipCount < 0)
            clipCount = int(clips.size());
        // The leaf count is an upper bound on the records written, so evaluation also exercises
        // GetBlendTreeMaxLeafCount: too low a count would leave records without a slot.
        const uint32_t capacity = GetBlendTreeMaxLeafCount(tree);
        // Kept in a member so that tests can read m_Duration after the call. Each call replaces
        // it, so read it before evaluating again.
        m_Output = CreateBlendTreeOutput(capacity, m_Blob);
        // 8 is above the node count of the largest tree evaluated here, a root with five leaves.
        BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(8, m_Blob);
        EvaluateBlendTree(tree, input, m_Output, workspace, clips.empty() ? nullptr : clips.data(), clipCount, 0);
        std::vector<BlendTreeNodeOutput> records;
        // Fresh records have ID 0, which is a valid clip, so this filter depends on the evaluation
        // marking unused slots with kBlendTreeNoClip.
        for (uint32_t r = 0; r < m_Output->m_MaxBlendedClip; ++r)
            if (m_Output->m_OutputBlendArray[r].m_ID != kBlendTreeNoClip)
                records.push_back(m_Output->m_OutputBlendArray[r]);
        return records;
    }
    // The weight each clip ID received (0 when absent).
    static std::vector<float> WeightsByClip(const std::vector<BlendTreeNodeOutput>& records, uint32_t clipCount)
    {
        std::vector<float> weights(clipCount, 0.0f);
        // Weights are summed, so a clip used by several leaves gets their total. Each ID indexes
        // the vector and must be below clipCount, which is why the test with IDs 7 and 9 reads its
        // records directly.
        for (const BlendTreeNodeOutput& r : records)
            weights[r.m_ID] += r.m_BlendValue;
        return weights;
    }
    static void ExpectWeights(const std::vector<float>& expected, const std::vector<float>& actual, const char* what)
    {
        // A failed ASSERT leaves this helper but not the calling test; it keeps the loop below
        // from reading past the shorter vector.
        ASSERT_EQ(expected.size(), actual.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " child " << i;
    }

    memory::ChainedAllocator m_Blob{4096};
    BlendTreeOutput* m_Output = nullptr;
};

TEST_F(BlendTreeTest, OneDimensionalHatWeights)
{
    BlendTreeNodeConstant* root = Inner(kBlendSimple1D, {1, 2, 3});
    Thresholds(root, {0.0f, 1.0f, 2.0f});
    const BlendTreeConstant* tree = Tree({root, Leaf(0), Leaf(1), Leaf(2)});
    // A child's weight falls linearly to 0 at its neighbours' thresholds. At 0.25, child 0 gets 1
    // - 0.25 = 0.75 and child 1 gets 0.25. Values beyond the first or last threshold give that end
    // child the full weight.
    const struct
    {
        float value;
        std::vector<float> weights;
    } cases[] = {{1.5f, {0, 0.5f, 0.5f}}, {5.0f, {0, 0, 1}}, {-1.0f, {1, 0, 0}}, {0.25f, {0.75f, 0.25f, 0}}, {1.0f, {0, 1, 0}}};
    for (const auto& c : cases)
        ExpectWeights(c.weights, WeightsByClip(Evaluate(tree, Input({{kParamX, c.value}})), 3), "1D");
}

TEST_F(BlendTreeTest, OneDimensionalEqualThresholdsGiveTheValueToOneChild)
{
    BlendTreeNodeConstant* root = Inner(kBlendSimple1D, {1, 2, 3});
    // The span between the two equal thresholds has zero width, so interpolating across it would
    // divide by zero. The later of the two children gets the full weight, and the sum stays 1.
    Thresholds(root, {0.0f, 1.0f, 1.0f});
    const BlendTreeConstant* tree = Tree({root, Leaf(0), Leaf(1), Leaf(2)});
    const std::vector<float> weights = WeightsByClip(Evaluate(tree, Input({{kParamX, 1.0f}})), 3);
    ExpectWeights({0, 0, 1}, weights, "equal thresholds");
}

TEST_F(BlendTreeTest, SimpleDirectionalWeights)
{
    const std::vector<float2> withCentre = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const std::vector<float2> withoutCentre = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // Without a centre child, the weight left over is spread evenly. At (0.25, 0) the child at (1,
    // 0) takes 0.25, and the remaining 0.75 gives 0.1875 to each of the four, so that child ends
    // at 0.4375.
    const float share = 0.75f / 4.0f;
    // Inside the triangle of the centre and two children, the input is written as a sum of their
    // positions. (0.5, 0.5) is half of each and leaves nothing for the centre. (2, 2) needs 2 of
    // each, a total of 4, and dividing by it brings both back to 0.5.
    const struct
    {
        const std::vector<float2>* positions;
        float x, y;
        std::vector<float> weights;
    } cases[] = {{&withCentre, 0.5f, 0.5f, {0, 0.5f, 0.5f, 0, 0}},
                 {&withCentre, 0.0f, 0.0f, {1, 0, 0, 0, 0}},
                 {&withCentre, 0.25f, 0.0f, {0.75f, 0.25f, 0, 0, 0}},
                 {&withCentre, 2.0f, 2.0f, {0, 0.5f, 0.5f, 0, 0}}, // beyond the children: scaled onto them
                 {&withoutCentre, 0.25f, 0.0f, {0.25f + share, share, share, share}},
                 {&withoutCentre, 0.0f, 0.0f, {0.25f, 0.25f, 0.25f, 0.25f}}};
    for (const auto& c : cases)
    {
        const uint32_t count = uint32_t(c.positions->size());
        std::vector<uint32_t> children;
        std::vector<BlendTreeNodeConstant*> nodes;
        // Node 0 is the root, so child i sits at i + 1 while its clip ID is i. The expected
        // weights are listed by clip ID.
        for (uint32_t i = 0; i < count; ++i)
            children.push_back(i + 1);
        BlendTreeNodeConstant* root = Inner(kBlendSimpleDirectional2D, children);
        Positions(root, *c.positions);
        nodes.push_back(root);
        for (uint32_t i = 0; i < count; ++i)
            nodes.push_back(Leaf(i));
        ExpectWeights(c.weights, WeightsByClip(Evaluate(Tree(nodes), Input({{kParamX, c.x}, {kParamY, c.y}})), count),
                      "simple directional");
    }
}

TEST_F(BlendTreeTest, TwoCentreChildrenGiveNoWeight)
{
    // With two children at the origin the centre is ambiguous, and the node gives no weight at
    // all, not even to the child at (1, 0).
    BlendTreeNodeConstant* root = Inner(kBlendSimpleDirectional2D, {1, 2, 3});
    Positions(root, {{0, 0}, {0, 0}, {1, 0}});
    const BlendTreeConstant* tree = Tree({root, Leaf(0), Leaf(1), Leaf(2)});
    EXPECT_TRUE(Evaluate(tree, Input({{kParamX, 0.5f}, {kParamY, 0.5f}})).empty());
    // With no weight to average over, the duration falls back to 1 instead of dividing by zero.
    EXPECT_EQ(1.0f, m_Output->m_Duration);
}

// Two children at (-1, 0) and (1, 0), each the other's neighbour, with the
// pair data a controller builder precomputes: pair vector pos(j) - pos(i),
// scaled by the inverse squared length for the cartesian form.
TEST_F(BlendTreeTest, FreeformCartesianInterpolatesBetweenNeighbours)
{
    BlendTreeNodeConstant* root = Inner(kBlendFreeformCartesian2D, {1, 2});
    Positions(root, {{-1, 0}, {1, 0}});
    Blend2dDataConstant* data = root->m_Blend2dData.Get();
    const std::vector<float2> pairs = {{0, 0}, {-2, 0}, {2, 0}, {0, 0}}; // pair (i, j) at j x 2 + i: pos(j) - pos(i)
    data->m_ChildMagnitudeCount = 2;
    data->m_ChildMagnitudeArray.Set(Array(std::vector<float>{1, 1}));
    data->m_ChildPairVectorCount = 4;
    data->m_ChildPairVectorArray.Set(Array(pairs));
    data->m_ChildPairAvgMagInvCount = 4;
    // The pair vectors have length 2, so the inverse squared length is 1 / 4 = 0.25. A child
    // paired with itself has length 0, and its entry is set to 0.
    data->m_ChildPairAvgMagInvArray.Set(Array(std::vector<float>{0, 0.25f, 0.25f, 0}));
    MotionNeighborList lists[2];
    lists[0].m_NeighborCount = 1;
    lists[0].m_NeighborArray.Set(Array(std::vector<uint32_t>{1}));
    lists[1].m_NeighborCount = 1;
    lists[1].m_NeighborArray.Set(Array(std::vector<uint32_t>{0}));
    // The lists are filled again element by element through Get and Set, so that each stored
    // pointer is set at its final address in the blob.
    MotionNeighborList* stored = m_Blob.ConstructArray<MotionNeighborList>(2);
    for (int i = 0; i < 2; ++i)
    {
        stored[i].m_NeighborCount = lists[i].m_NeighborCount;
        stored[i].m_NeighborArray.Set(lists[i].m_NeighborArray.Get());
    }
    data->m_ChildNeighborListCount = 2;
    data->m_ChildNeighborListArray.Set(stored);
    const BlendTreeConstant* tree = Tree({root, Leaf(0), Leaf(1)});
    // Each child's weight is 1 minus the input's projection on the pair vector. At x = 0.5, child
    // 0 gets 1 - 1.5 * 2 * 0.25 = 0.25, and child 1 gets 1 - (-0.5) * (-2) * 0.25 = 0.75. At x = 3
    // the same sum for child 0 is 1 - 2 = -1, which has to end as 0.
    const struct
    {
        float x;
        std::vector<float> weights;
    } cases[] = {{0.0f, {0.5f, 0.5f}}, {0.5f, {0.25f, 0.75f}}, {1.0f, {0, 1}}, {3.0f, {0, 1}}, {-1.0f, {1, 0}}};
    for (const auto& c : cases)
        ExpectWeights(c.weights, WeightsByClip(Evaluate(tree, Input({{kParamX, c.x}, {kParamY, 0.0f}})), 2), "cartesian");
}

// Children at (1, 0) and (0, 1), neighbours of each other; the pair data of
// the directional form: the signed angle from child i to child j, the
// magnitude difference, and the inverse average magnitude.
TEST_F(BlendTreeTest, FreeformDirectionalFollowsTheAngleBetweenNeighbours)
{
    const float quarter = 1.57079632679f;
    BlendTreeNodeConstant* root = Inner(kBlendFreeformDirectional2D, {1, 2});
    Positions(root, {{1, 0}, {0, 1}});
    Blend2dDataConstant* data = root->m_Blend2dData.Get();
    data->m_ChildMagnitudeCount = 2;
    data->m_ChildMagnitudeArray.Set(Array(std::vector<float>{1, 1}));
    data->m_ChildPairVectorCount = 4;
    // Same layout as the cartesian pairs, j x 2 + i: entry 1 turns from (0, 1) back to (1, 0) and
    // is negative, entry 2 is the opposite turn. The second component is 0 because both children
    // have magnitude 1.
    data->m_ChildPairVectorArray.Set(Array(std::vector<float2>{{0, 0}, {-quarter, 0}, {quarter, 0}, {0, 0}}));
    data->m_ChildPairAvgMagInvCount = 4;
    data->m_ChildPairAvgMagInvArray.Set(Array(std::vector<float>{1, 1, 1, 1}));
    MotionNeighborList* lists = m_Blob.ConstructArray<MotionNeighborList>(2);
    lists[0].m_NeighborCount = 1;
    lists[0].m_NeighborArray.Set(Array(std::vector<uint32_t>{1}));
    lists[1].m_NeighborCount = 1;
    lists[1].m_NeighborArray.Set(Array(std::vector<uint32_t>{0}));
    data->m_ChildNeighborListCount = 2;
    data->m_ChildNeighborListArray.Set(lists);
    const BlendTreeConstant* tree = Tree({root, Leaf(0), Leaf(1)});
    // At 45 degrees the input is half of the quarter turn away from either child, so both get 0.5.
    // The origin has no direction to compare, and the children share the weight equally there too.
    const struct
    {
        float x, y;
        std::vector<float> weights;
    } cases[] = {{1.0f, 0.0f, {1, 0}}, {0.70710678f, 0.70710678f, {0.5f, 0.5f}}, {0.0f, 1.0f, {0, 1}}, {0.0f, 0.0f, {0.5f, 0.5f}}};
    for (const auto& c : cases)
        ExpectWeights(c.weights, WeightsByClip(Evaluate(tree, Input({{kParamX, c.x}, {kParamY, c.y}})), 2), "directional");
}

TEST_F(BlendTreeTest, DirectWeightsAndTheirNormalisation)
{
    // A negative parameter counts as 0. Normalising divides by the total when it exceeds 1, as
    // with 0.7 + 0.6 = 1.3, but does not raise a smaller one: 0.8 stays 0.8 and is not stretched
    // to 1.
    const struct
    {
        float a, b;
        bool normalized;
        std::vector<float> weights;
    } cases[] = {{0.7f, 0.6f, true, {0.7f / 1.3f, 0.6f / 1.3f}},
                 {0.7f, 0.6f, false, {0.7f, 0.6f}},
                 {-0.5f, 0.8f, true, {0.0f, 0.8f}}};
    for (const auto& c : cases)
    {
        BlendTreeNodeConstant* root = Inner(kBlendDirect, {1, 2});
        Direct(root, {kParamX, kParamY}, c.normalized);
        const BlendTreeConstant* tree = Tree({root, Leaf(0), Leaf(1)});
        ExpectWeights(c.weights, WeightsByClip(Evaluate(tree, Input({{kParamX, c.a}, {kParamY, c.b}})), 2), "direct");
    }
}

TEST_F(BlendTreeTest, LeafRecordsAndBlendedDuration)
{
    BlendTreeNodeConstant* root = Inner(kBlendSimple1D, {1, 2});
    Thresholds(root, {0.0f, 1.0f});
    // Clip IDs 7 and 9 lie far outside the two-entry clip table, which shows that clip lengths are
    // matched by leaf order and not by ID.
    const BlendTreeConstant* tree = Tree({root, Leaf(7, 2.0f, 0.1f, true), Leaf(9, 0.0f)});
    const std::vector<BlendTreeNodeOutput> records =
        Evaluate(tree, Input({{kParamX, 0.25f}}), {ClipOfLength(3.0f), ClipOfLength(4.0f)});
    ASSERT_EQ(2u, records.size());
    EXPECT_FLOAT_EQ(0.75f, records[0].m_BlendValue);
    EXPECT_EQ(7u, records[0].m_ID);
    // The time scale is the inverse of the leaf's duration, 1 / 2 = 0.5. The second leaf has
    // duration 0, which cannot be inverted, and gets 1.
    EXPECT_FLOAT_EQ(0.5f, records[0].m_TimeScale);
    EXPECT_TRUE(records[0].m_Mirror);
    EXPECT_FLOAT_EQ(0.1f, records[0].m_CycleOffset);
    EXPECT_FLOAT_EQ(0.25f, records[1].m_BlendValue);
    EXPECT_EQ(9u, records[1].m_ID);
    EXPECT_FLOAT_EQ(1.0f, records[1].m_TimeScale);
    EXPECT_FALSE(records[1].m_Mirror);
    // Each clip length is multiplied by the leaf's duration and weight: 3 * 2 * 0.75 + 4 * 0 *
    // 0.25 = 4.5. The zero duration is used as it stands here, although that leaf's time scale
    // reads 1.
    EXPECT_FLOAT_EQ(4.5f, m_Output->m_Duration);
}

TEST_F(BlendTreeTest, UnweightedLeavesStillAdvanceTheClipTable)
{
    BlendTreeNodeConstant* root = Inner(kBlendDirect, {1, 2});
    Direct(root, {kParamX, kParamY}, false);
    const BlendTreeConstant* tree = Tree({root, Leaf(0), Leaf(1)});
    // Leaf 0 has weight 0 and writes no record, yet it must use up its place in the clip table.
    // Otherwise leaf 1 would be given the length 2 of the first clip.
    const std::vector<BlendTreeNodeOutput> records =
        Evaluate(tree, Input({{kParamX, 0.0f}, {kParamY, 0.8f}}), {ClipOfLength(2.0f), ClipOfLength(4.0f)});
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(1u, records[0].m_ID);
    EXPECT_FLOAT_EQ(4.0f, m_Output->m_Duration); // 3.2 over the total weight 0.8

    Evaluate(tree, Input({{kParamX, 0.0f}, {kParamY, 0.0f}}), {ClipOfLength(2.0f), ClipOfLength(4.0f)});
    EXPECT_EQ(1.0f, m_Output->m_Duration); // nothing weighted
}

// A controller whose clip list was stored shorter than its leaves reach:
// the leaves past the table have no clip, whatever lies beyond it.
TEST_F(BlendTreeTest, LeavesPastTheClipTableHaveNoLength)
{
    BlendTreeNodeConstant* root = Inner(kBlendDirect, {1, 2});
    Direct(root, {kParamX, kParamY}, false);
    const BlendTreeConstant* tree = Tree({root, Leaf(0), Leaf(1)});
    // The second clip is far longer on purpose. Should the table length be ignored, its 100 would
    // show in the duration at once.
    const std::vector<const ClipMuscleConstant*> clips = {ClipOfLength(2.0f), ClipOfLength(100.0f)};
    // Both leaves weigh 0.5, so two entries give 0.5 * 2 + 0.5 * 100 = 51, and one entry gives 1.
    // With none the result is 0 and not the fallback of 1, because the leaves still carry weight
    // and write their records.
    const struct
    {
        int tableLength;
        float duration;
    } cases[] = {{2, 1.0f + 50.0f}, {1, 1.0f}, {0, 0.0f}};
    for (const auto& c : cases)
    {
        const std::vector<BlendTreeNodeOutput> records =
            Evaluate(tree, Input({{kParamX, 0.5f}, {kParamY, 0.5f}}), clips, c.tableLength);
        EXPECT_EQ(2u, records.size()) << c.tableLength;
        EXPECT_FLOAT_EQ(c.duration, m_Output->m_Duration) << c.tableLength;
    }
}

TEST_F(BlendTreeTest, AMissingParameterGivesItsChildrenNoWeight)
{
    BlendTreeNodeConstant* root = Inner(kBlendDirect, {1, 2});
    Direct(root, {kParamX, kParamY}, false);
    // Its children are nodes 3 and 4, the leaves with clips 0 and 1, while node 2 is the direct
    // node's own leaf.
    BlendTreeNodeConstant* inner = Inner(kBlendSimple1D, {3, 4});
    inner->m_BlendEventID = 999; // no such parameter
    Thresholds(inner, {0.0f, 1.0f});
    const BlendTreeConstant* tree = Tree({root, inner, Leaf(2), Leaf(0), Leaf(1)});
    const std::vector<float> weights =
        WeightsByClip(Evaluate(tree, Input({{kParamX, 1.0f}, {kParamY, 0.5f}})), 3);
    // The direct node passes its full weight of 1 to the inner node, but none of it reaches a
    // leaf. Reading the missing parameter as 0 would instead give clip 0 the whole weight, as its
    // threshold is 0.
    ExpectWeights({0, 0, 0.5f}, weights, "missing parameter");
}

TEST_F(BlendTreeTest, MaximumLeafCount)
{
    std::vector<BlendTreeNodeConstant*> leaves = {Leaf(0), Leaf(1), Leaf(2), Leaf(3)};
    BlendTreeNodeConstant* oneD = Inner(kBlendSimple1D, {1, 2, 3, 4});
    BlendTreeNodeConstant* direct = Inner(kBlendDirect, {1, 2, 3, 4});
    // A 1D node weights at most two neighbouring children at once, so four leaves need two
    // records. A direct node can weight all of its children and needs four.
    EXPECT_EQ(2u, GetBlendTreeMaxLeafCount(Tree({oneD, leaves[0], leaves[1], leaves[2], leaves[3]})));
    EXPECT_EQ(4u, GetBlendTreeMaxLeafCount(Tree({direct, leaves[0], leaves[1], leaves[2], leaves[3]})));
    // A 1D node over a direct node of two leaves and one leaf: 2 + 1.
    BlendTreeNodeConstant* top = Inner(kBlendSimple1D, {1, 4});
    BlendTreeNodeConstant* pair = Inner(kBlendDirect, {2, 3});
    EXPECT_EQ(3u, GetBlendTreeMaxLeafCount(Tree({top, pair, leaves[0], leaves[1], leaves[2]})));
    EXPECT_EQ(0u, GetBlendTreeMaxLeafCount(Tree({})));
    // A child index pointing back up is not followed.
    BlendTreeNodeConstant* loop = Inner(kBlendDirect, {0, 1});
    EXPECT_EQ(1u, GetBlendTreeMaxLeafCount(Tree({loop, leaves[0]})));
}

TEST_F(BlendTreeTest, EmptyTreeLastsOneSecond)
{
    // With no nodes the output has no room for records, and evaluation still has to set a usable
    // duration.
    EXPECT_TRUE(Evaluate(Tree({}), Input({})).empty());
    EXPECT_EQ(1.0f, m_Output->m_Duration);
}

TEST_F(BlendTreeTest, FreshRecordsHoldTheirDefaults)
{
    BlendTreeOutput* output = CreateBlendTreeOutput(2, m_Blob);
    ASSERT_EQ(2u, output->m_MaxBlendedClip);
    // A new output starts with duration 0; the fallback of 1 is written by the evaluation, so the
    // two can be told apart.
    EXPECT_EQ(0.0f, output->m_Duration);
    EXPECT_EQ(0u, output->m_OutputBlendArray[1].m_ID);
    EXPECT_EQ(1.0f, output->m_OutputBlendArray[1].m_TimeScale);
    // A workspace for no children allocates no arrays, so its pointers must be tested before use.
    BlendTreeWorkspace* empty = CreateBlendTreeWorkspace(0, m_Blob);
    EXPECT_TRUE(empty->m_NodeWeights.IsNull());
    EXPECT_TRUE(empty->m_ChildInputVectors.IsNull());
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(3, m_Blob);
    // The last element is read to show that the whole array starts out as zero, not just its
    // beginning.
    EXPECT_EQ(0.0f, workspace->m_ChildInputVectors[2].y);
    BlendTreeInput* input = CreateBlendTreeInput(m_Blob);
    // The caller has to attach the parameter values, as Input does above.
    EXPECT_TRUE(input->m_Values.IsNull());
}
}
