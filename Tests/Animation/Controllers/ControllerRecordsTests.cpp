/*
 * Tests the runtime records that are created from a controller or an avatar: memory, workspace,
 * input and output. Each test builds the constants, creates the records from them on the shared
 * heap allocator, checks starting values and sizes, and destroys what it made. The cases run from
 * a full fixture, through an empty controller, to avatars whose human skeleton has no nodes or
 * one.
 */
#include <gtest/gtest.h>
#include <map>
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Controller/ControllerRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Controllers/ControllerTestSupport.h"

namespace controller_records_tests
{
using namespace trovel;

TEST(ControllerRecords, MemoryStartsFromTheControllersDefaults)
{
    memory::ChainedAllocator blob(4096);
    std::map<uint32_t, EngineString> paths;
    ControllerConstant* c = controller_test_support::MakeFixture(blob, paths);
    ASSERT_NE(nullptr, c);
    memory::TrovelAllocator& heap = AnimationTest::HeapAllocator();
    // An avatar without skeleton or human has no root motion of its own; the second argument of
    // HasRootMotion turns it on regardless.
    AvatarConstant* avatar = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), heap);
    ASSERT_NE(nullptr, avatar);
    EXPECT_FALSE(HasRootMotion(avatar, false));
    EXPECT_TRUE(HasRootMotion(avatar, true));

    ControllerMemory* memory = CreateControllerMemory(c, avatar, nullptr, false, heap);
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(2u, memory->m_LayerCount);
    EXPECT_EQ(1.0f, memory->m_LayerWeights[0]);
    // The weight the fixture gives to the layer Upper, while 3 and 0.5 below are the defaults of
    // the parameters count and speed.
    EXPECT_EQ(0.5f, memory->m_LayerWeights[1]);
    EXPECT_EQ(3, memory->m_Values->m_IntValues[0]);
    EXPECT_EQ(0.5f, memory->m_Values->m_FloatValues[0]);
    EXPECT_TRUE(memory->m_BlendingStateArray[1].m_MotionBlending.IsNull());
    EXPECT_EQ(0u, memory->m_StateMachineMemory[0]->m_CurrentStateIndex);
    EXPECT_EQ(0, memory->m_EvaluationStage);

    const uint32_t capacity = GetControllerLeafCapacity(c);
    const BlendTreeConstant* tree = c->m_StateMachineArray[0]->m_StateConstantArray[2]->m_BlendTreeConstantArray[0].Get();
    // The Blend state has the largest tree of the fixture, so its leaf count sets the capacity for
    // the whole controller.
    EXPECT_EQ(2 * GetBlendTreeMaxLeafCount(tree), capacity) << "a transition plays two states";
    EXPECT_GT(capacity, 2u);
    ControllerWorkspace* workspace = CreateControllerWorkspace(c, avatar, capacity, nullptr, false, heap);
    ASSERT_NE(nullptr, workspace);
    EXPECT_EQ(2u, workspace->m_TriggerCount) << "one bool and one trigger";
    EXPECT_EQ(workspace->m_TriggerFlags, workspace->m_StateMachineWorkspace[0]->m_TriggerResetMask);
    EXPECT_EQ(capacity * 2, workspace->m_LeafRecordCount);
    // Index 5 exists: the capacity is twice a whole number and above 2, so at least 4, which gives
    // 8 records or more.
    EXPECT_EQ(-1, workspace->m_LeafRecords[5].m_ClipIndex);
    EXPECT_EQ(1.0f, workspace->m_LeafRecords[5].m_Weight);
    EXPECT_EQ(nullptr, workspace->m_BlendMotion);

    // Records go before the avatar they were created from. The controller has no destroy call, as
    // it lives in the chained allocator.
    DestroyControllerWorkspace(workspace, heap);
    DestroyControllerMemory(memory, heap);
    DestroyAvatarConstant(avatar, heap);
}

TEST(ControllerRecords, EmptyControllerAndFreshAvatarRecords)
{
    ControllerConstant empty;
    // With no trees at all, room for one leaf in each of two states remains, so the capacity does
    // not fall to zero.
    EXPECT_EQ(2u, GetControllerLeafCapacity(&empty));
    memory::TrovelAllocator& heap = AnimationTest::HeapAllocator();
    ControllerMemory* memory = CreateControllerMemory(&empty, nullptr, nullptr, false, heap);
    ASSERT_NE(nullptr, memory);
    // No layers means null arrays, so code that uses them has to go by the layer count.
    EXPECT_TRUE(memory->m_LayerWeights.IsNull());
    EXPECT_TRUE(memory->m_BlendingStateArray.IsNull());
    DestroyControllerMemory(memory, heap);

    AvatarMemory* avatarMemory = CreateAvatarMemory(nullptr, heap);
    EXPECT_EQ(0.5f, avatarMemory->m_PivotWeight);
    EXPECT_TRUE(avatarMemory->m_FirstEval);
    DestroyAvatarMemory(avatarMemory, heap);
    AvatarInput* input = CreateAvatarInput(heap);
    EXPECT_EQ(-1, input->m_TargetIndex);
    EXPECT_EQ(1.0f, input->m_TargetTime);
    DestroyAvatarInput(input, heap);
}

// A stored generic avatar carries a default human without skeleton nodes:
// it is no human, has no root motion of its own and gets no human records.
TEST(ControllerRecords, OnlyAHumanWithSkeletonNodesIsHuman)
{
    memory::TrovelAllocator& heap = AnimationTest::HeapAllocator();
    // The two passes differ only in the node count, which shows that the presence of a Human
    // record does not decide the matter.
    for (uint32_t nodes : {0u, 1u})
    {
        Skeleton* skeleton = SkeletonCreate(nodes, 0, heap);
        SkeletonPose* pose = SkeletonPoseCreate(skeleton, heap);
        Human* human = CreateHuman(skeleton, pose, 0, 0, heap);
        AvatarConstant* avatar = CreateAvatarConstant(skeleton, pose, pose, human, nullptr, -1, xform(), heap);
        const bool isHuman = nodes != 0;
        EXPECT_EQ(isHuman, AvatarIsHuman(avatar)) << nodes;
        EXPECT_EQ(isHuman, HasRootMotion(avatar, false)) << nodes;
        AvatarOutput* output = CreateAvatarOutput(avatar, true, heap);
        EXPECT_EQ(isHuman, output->m_HumanPoseOutput != nullptr) << nodes;
        AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, heap);
        EXPECT_EQ(isHuman, workspace->m_BodySkeletonPoseWs != nullptr) << nodes;
        DestroyAvatarWorkspace(workspace, heap);
        DestroyAvatarOutput(output, heap);
        DestroyAvatarConstant(avatar, heap);
        // Human, pose and skeleton are destroyed here one by one, after the avatar and the records
        // built on them.
        DestroyHuman(human, heap);
        SkeletonPoseDestroy(pose, heap);
        SkeletonDestroy(skeleton, heap);
    }
}
}
