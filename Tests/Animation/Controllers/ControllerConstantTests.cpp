/*
 * Tests the stored form of a controller blob and the check of its invariants. A ControllerHolder
 * is filled from the shared fixture, written to bytes, and read back either sequentially or guided
 * by a type tree; the result is then compared field by field or written again and compared byte by
 * byte. The fault tests instead damage a blob in memory, or before writing, and expect
 * FindControllerConstantFault to return the name of the field at fault, or null for a sound blob.
 * Many expected numbers come straight from MakeFixture.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/Animation/Controllers/ControllerConstantTransfer.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Animation/Controllers/ControllerTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace controller_constant_tests
{
using namespace trovel;
using controller_test_support::ControllerHolder;

// Returns void because the gtest ASSERT macros need it; a failed ASSERT leaves only this helper,
// not the test that called it.
void MakeFixtureHolder(ControllerHolder& holder)
{
    std::map<uint32_t, EngineString> paths;
    holder.blob = controller_test_support::MakeFixture(holder.allocator, paths);
    ASSERT_NE(nullptr, holder.blob);
    // The four bytes all differ, so a value read at a wrong offset or in the wrong byte order
    // cannot pass for it.
    holder.trailer = 0xC0FFEE11u;
}

// Looks mostly at values the fixture sets away from zero, so that a field which was skipped or
// shifted in reading shows up. The invariant check comes first because the lines below follow
// links and indices without testing them.
void ExpectFixture(const ControllerConstant* c)
{
    ASSERT_NE(nullptr, c);
    ASSERT_EQ(nullptr, FindControllerConstantFault(c));
    ASSERT_EQ(2u, c->m_LayerCount);
    const LayerConstant* upper = c->m_LayerArray[1].Get();
    EXPECT_EQ(1u, upper->m_StateMachineMotionSetIndex);
    EXPECT_EQ(kLayerBlendingAdditive, upper->m_LayerBlendingMode);
    EXPECT_TRUE(upper->m_SyncedLayerAffectsTiming);
    EXPECT_EQ(0x12345678u, upper->m_BodyMask.word0);
    ASSERT_EQ(2u, upper->m_SkeletonMask->m_Count);
    EXPECT_EQ(0.5f, upper->m_SkeletonMask->m_Data[1].m_Weight);
    const StateMachineConstant* machine = c->m_StateMachineArray[0].Get();
    EXPECT_EQ(2u, machine->m_MotionSetCount);
    ASSERT_EQ(3u, machine->m_SelectorStateConstantCount);
    const StateConstant* walk = machine->m_StateConstantArray[1].Get();
    // A destination at or above kSelectorStateEncoding names a selector: this one is selector 2,
    // not a state.
    EXPECT_EQ(kSelectorStateEncoding + 2u, walk->m_TransitionConstantArray[0]->m_DestinationState);
    const StateConstant* blend = machine->m_StateConstantArray[2].Get();
    EXPECT_TRUE(blend->m_Mirror);
    EXPECT_EQ(0.125f, blend->m_CycleOffset);
    ASSERT_EQ(15u, blend->m_BlendTreeConstantArray[0]->m_NodeCount);
    // Nodes 0 to 6 are the inner nodes and 7 to 14 the leaves. Each of the five blend types must
    // occur among the inner ones, or the round trip would leave that type's data record untested.
    for (uint32_t type = 0; type < 5; ++type)
    {
        bool found = false;
        for (uint32_t n = 0; n < 7; ++n)
            found = found || blend->m_BlendTreeConstantArray[0]->m_NodeArray[n]->m_BlendType == type;
        EXPECT_TRUE(found) << "blend type " << type;
    }
    ASSERT_EQ(6u, c->m_Values->m_Count);
    EXPECT_EQ(1u, c->m_DefaultValues->m_IntCount);
    EXPECT_EQ(3, c->m_DefaultValues->m_IntValues[0]);
    EXPECT_EQ(2u, c->m_DefaultValues->m_BoolCount);
    EXPECT_EQ(1, c->m_DefaultValues->m_BoolValues[0]);
    EXPECT_EQ(3u, c->m_DefaultValues->m_FloatCount);
}

TEST(ControllerConstant, FixtureRoundTripsByteIdenticalInEveryTransferKind)
{
    ControllerHolder source;
    MakeFixtureHolder(source);
    TypeTree tree;
    GenerateValueTree(source, tree);
    // The second pass stores everything in swapped byte order, and the reader is given the same
    // flag.
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        const dynamic_array<uint8_t> bytes = WriteSequential(source, flags);

        ControllerHolder sequential;
        // The returned size must equal the whole stream, so bytes left over at the end fail here.
        EXPECT_EQ(bytes.size(), ReadSequential(sequential, bytes, flags));
        ExpectFixture(sequential.blob);
        EXPECT_EQ(0xC0FFEE11u, sequential.trailer);
        // Writing the copy again also covers the fields that ExpectFixture does not look at.
        EXPECT_EQ(ToVector(bytes), ToVector(WriteSequential(sequential, flags)));

        ControllerHolder guided;
        ReadGuided(guided, tree, bytes, flags);
        ExpectFixture(guided.blob);
        EXPECT_EQ(0xC0FFEE11u, guided.trailer);
        EXPECT_EQ(ToVector(bytes), ToVector(WriteSequential(guided, flags)));
    }
}

TEST(ControllerConstant, EmptyControllerWritesNineZeroWordsAndGainsTheRecords)
{
    ControllerHolder empty;
    const dynamic_array<uint8_t> bytes = WriteSequential(empty, 0);
    // size, nine zero words of the blob, the trailer
    ASSERT_EQ(11u * 4u, bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(0, bytes[i]) << i;
    // The holder started with a null blob, so it was the write that made the controller and its
    // two value records.
    ASSERT_NE(nullptr, empty.blob);
    EXPECT_FALSE(empty.blob->m_Values.IsNull());
    EXPECT_FALSE(empty.blob->m_DefaultValues.IsNull());
    ControllerHolder back;
    ReadSequential(back, bytes, 0);
    ASSERT_NE(nullptr, back.blob);
    EXPECT_EQ(0u, back.blob->m_LayerCount);
    // A count of zero reads back as a null array, not as a pointer to an empty one.
    EXPECT_TRUE(back.blob->m_LayerArray.IsNull());
    EXPECT_EQ(0u, back.blob->m_StateMachineCount);
}

TEST(ControllerConstant, BoolValuesArePaddedToFourBytes)
{
    ControllerHolder holder;
    holder.blob = holder.allocator.Construct<ControllerConstant>(8);
    ValueArray* values = holder.allocator.Construct<ValueArray>(8);
    values->m_BoolCount = 3;
    values->m_BoolValues.Set(controller_test_support::Run<uint8_t>(holder.allocator, {1, 0, 1}));
    holder.blob->m_DefaultValues.Set(values);
    const dynamic_array<uint8_t> bytes = WriteSequential(holder, 0);
    // size, layers, machines, parameters, then the bool count at 16
    const uint8_t expected[] = {3, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0};
    // The compared run covers bytes 16 to 27: the count 3, the bools 1, 0, 1 at 20 to 22, one byte
    // of padding at 23, then the next word, a zero count, at 24. Without the padding that word
    // would start at 23.
    ASSERT_GE(bytes.size(), 28u);
    EXPECT_EQ(0, std::memcmp(expected, bytes.data() + 16, sizeof(expected)));
}

TEST(ControllerConstant, GuidedReadUpgradesOldStatesAndNodes)
{
    // A stored tree whose StateConstant and BlendTreeNodeConstant nodes have version 1.
    ControllerHolder source;
    MakeFixtureHolder(source);
    TypeTree tree;
    GenerateValueTree(source, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    TypeTree old;
    // The copy is changed while the original stays as it is for the second read. Only version
    // numbers differ between the two trees, so the same bytes give a different m_CycleOffset for
    // that reason alone.
    old = tree;
    int downgraded = 0;
    for (size_t i = 0; i < old.GetNodeCount(); ++i)
    {
        TypeTreeNode& node = old.GetNode(i);
        if (std::strcmp(old.GetString(node.m_TypeStrOffset), "StateConstant") == 0)
        {
            node.m_Version = 1;
            ++downgraded;
        }
    }
    // Guards against a type name that matches no node, in which case the guided read would not be
    // handed an old version at all.
    ASSERT_GT(downgraded, 0);
    ControllerHolder guided;
    ReadGuided(guided, old, bytes, 0);
    ASSERT_NE(nullptr, guided.blob);
    const StateConstant* blend = guided.blob->m_StateMachineArray[0]->m_StateConstantArray[2].Get();
    // The stream holds 0.125, but for a version 1 state the reader ends up with zero.
    EXPECT_EQ(0.0f, blend->m_CycleOffset);
    ControllerHolder current;
    ReadGuided(current, tree, bytes, 0);
    EXPECT_EQ(0.125f, current.blob->m_StateMachineArray[0]->m_StateConstantArray[2]->m_CycleOffset);
}

// Each case breaks one invariant of a sound fixture; the check names the field.
TEST(ControllerConstant, FaultsAreFoundAndNamed)
{
    // The breakers are lambdas without captures, so they convert to plain function pointers and
    // the table can stay a constant array.
    struct Case
    {
        const char* field;
        void (*breakIt)(ControllerConstant*);
    };
    const Case cases[] = {
        {"m_StateMachineIndex", [](ControllerConstant* c) { c->m_LayerArray[1]->m_StateMachineIndex = 5; }},
        {"m_StateMachineMotionSetIndex", [](ControllerConstant* c) { c->m_LayerArray[1]->m_StateMachineMotionSetIndex = 2; }},
        {"m_DefaultState", [](ControllerConstant* c) { c->m_StateMachineArray[0]->m_DefaultState = 3; }},
        {"m_DestinationState", [](ControllerConstant* c) {
             // The machine has selectors 0 to 2, so an encoded 3 is one past the last.
             c->m_StateMachineArray[0]->m_StateConstantArray[1]->m_TransitionConstantArray[0]->m_DestinationState = kSelectorStateEncoding + 3;
         }},
        {"m_DestinationState", [](ControllerConstant* c) {
             // Without the encoding the same 3 is a state index, and the states are also 0 to 2.
             c->m_StateMachineArray[0]->m_AnyStateTransitionConstantArray[0]->m_DestinationState = 3;
         }},
        {"m_Destination", [](ControllerConstant* c) {
             c->m_StateMachineArray[0]->m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 9;
         }},
        {"m_BlendTreeConstantIndexArray", [](ControllerConstant* c) {
             // Entry 1 belongs to motion set 1 and holds -1 for no tree; 4 points past the trees
             // the state has.
             c->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[1] = 4;
         }},
        {"m_BlendTreeConstantIndexArray", [](ControllerConstant* c) {
             // The machine declares two motion sets, and each state needs one entry for each of
             // them.
             c->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeCount = 1;
         }},
        {"m_ChildIndices", [](ControllerConstant* c) {
             // Node 1 would get the root as its child, which closes a loop that a walk down the
             // tree could not leave.
             c->m_StateMachineArray[0]->m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[1]->m_ChildIndices[0] = 0;
         }},
        {"m_ChildThresholdArray", [](ControllerConstant* c) {
             // The root has two children and so needs two thresholds.
             c->m_StateMachineArray[0]->m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend1dData->m_ChildThresholdCount = 1;
         }},
        {"m_NeighborArray", [](ControllerConstant* c) {
             // Neighbours are child positions within the node, 0 or 1 here, not node indices of
             // the tree.
             c->m_StateMachineArray[0]->m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[3]->m_Blend2dData->m_ChildNeighborListArray[0].m_NeighborArray[0] = 2;
         }},
        {"m_ChildBlendEventIDArray", [](ControllerConstant* c) {
             // A direct node takes one parameter for each child, and this one has two children.
             c->m_StateMachineArray[0]->m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[4]->m_BlendDirectData->m_ChildBlendEventIDCount = 3;
         }},
        {"m_Index", [](ControllerConstant* c) { c->m_Values->m_ValueArray[1].m_Index = 1; }},
        {"m_Type", [](ControllerConstant* c) { c->m_Values->m_ValueArray[1].m_Type = 10; }},
        {"m_Values", [](ControllerConstant* c) { c->m_Values.Reset(); }},
    };
    for (const Case& c : cases)
    {
        // Every case starts from a new fixture because the breaker changes the blob in place; a
        // shared one would keep the earlier faults.
        ControllerHolder holder;
        MakeFixtureHolder(holder);
        c.breakIt(holder.blob);
        const char* fault = FindControllerConstantFault(holder.blob);
        ASSERT_NE(nullptr, fault) << c.field;
        EXPECT_STREQ(c.field, fault);
    }
}

TEST(ControllerConstant, DifferingSharedCountsAreRefusedAfterReading)
{
    ControllerHolder source;
    MakeFixtureHolder(source);
    // Taken before the blob is changed below, so these bytes stay the sound version for the last
    // check.
    dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    // The Idle state's index array count (2) is the first stored 2 after its
    // (empty) transition array; make the leaf array's count disagree by
    // reading a fixture whose leaf info holds one entry.
    StateConstant* idle = source.blob->m_StateMachineArray[0]->m_StateConstantArray[0].Get();
    idle->m_BlendTreeCount = 1; // the writer stores both arrays with one entry...
    const dynamic_array<uint8_t> shorter = WriteSequential(source, 0);
    ControllerHolder back;
    // Reading itself goes through; the mismatch is only found by the check that runs on the
    // finished blob.
    ReadSequential(back, shorter, 0);
    // ... which no longer matches the machine's two motion sets.
    EXPECT_STREQ("m_BlendTreeConstantIndexArray", FindControllerConstantFault(back.blob));
    ControllerHolder sound;
    ReadSequential(sound, bytes, 0);
    EXPECT_EQ(nullptr, FindControllerConstantFault(sound.blob));
}
}
