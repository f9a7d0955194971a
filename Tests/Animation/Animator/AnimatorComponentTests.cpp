/*
 * Tests an Animator with no avatar or controller, along with the rule that decides if the frame
 * passes run. The fixture makes one Animator for each test and destroys it afterwards, while tests
 * that read stored data create a second Animator and destroy it themselves. Stored data takes one
 * of two paths: the Animator is written and read directly, or it goes through small wrappers that
 * share its type string, so that an older layout can be fed to the current Transfer.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace animator_component_tests
{
struct AnimatorFixture : ::testing::Test
{
    Animator* animator = nullptr;
    void SetUp() override
    {
        // The classes have to be ready before the first Animator is created, so this stays ahead
        // of the allocation.
        AnimationTest::EnsureAnimationClassesReady();
        animator = NewObjectWithLabel<Animator>(kMemBaseObject);
        Object::AssignNewInstanceID(animator);
    }
    void TearDown() override { DestroySingleObject(animator); }
};

TEST_F(AnimatorFixture, NewAnimatorHoldsItsDefaults)
{
    EXPECT_EQ(Animator::kCullAlwaysAnimate, animator->GetCullingMode());
    EXPECT_EQ(Animator::kUpdateNormal, animator->GetUpdateMode());
    EXPECT_FALSE(animator->GetApplyRootMotion());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    EXPECT_TRUE(animator->GetLogWarnings());
    EXPECT_TRUE(animator->GetFireEvents());
    EXPECT_EQ(1.0f, animator->GetSpeed());
    EXPECT_FALSE(animator->IsMatchingTarget());
    EXPECT_EQ(Quaternionf::identity(), animator->GetDeltaRotation());
    // Three settings leave their defaults first; otherwise the checks after Reset would pass even
    // if it did nothing.
    animator->SetCullingMode(Animator::kCullCompletely);
    animator->SetApplyRootMotion(true);
    animator->SetUpdateMode(Animator::kUpdateAnimatePhysics);
    animator->Reset();
    EXPECT_EQ(Animator::kCullAlwaysAnimate, animator->GetCullingMode());
    EXPECT_FALSE(animator->GetApplyRootMotion());
    EXPECT_EQ(Animator::kUpdateNormal, animator->GetUpdateMode());
}

TEST_F(AnimatorFixture, WithoutControllerLayersAnswerQuietly)
{
    // Capturing starts before the first query, so the empty text checked below covers each call in
    // between.
    CapturedConsole console;
    EXPECT_FALSE(animator->IsBound());
    EXPECT_EQ(0, animator->GetLayerCount());
    // Layer 0 reads as weight 1 even with a layer count of 0, and writing 0.5 to it changes
    // nothing. Layer 1 reads 0.
    EXPECT_EQ(1.0f, animator->GetLayerWeight(0));
    EXPECT_EQ(0.0f, animator->GetLayerWeight(1));
    animator->SetLayerWeight(0, 0.5f);
    EXPECT_EQ(1.0f, animator->GetLayerWeight(0));
    animator->GotoState(-1, 12345, 0.0f, 0.0f);
    AnimatorStateInfoRecord info;
    // Starts at 7 so that the 0 read afterwards shows the failed query clears the record instead
    // of leaving it alone.
    info.m_NameID = 7;
    EXPECT_FALSE(animator->GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    EXPECT_EQ(0, info.m_NameID);
    EXPECT_EQ(-1, animator->GetLayerIndex("Base Layer"));
    EXPECT_EQ("Not initialized", animator->GetStats());
    EXPECT_EQ("", console.Text());

    // Nonzero for the same reason: a failed read must still write 0 to the output.
    float value = 3.0f;
    EXPECT_EQ(kParameterNotBound, SetParameterFloat(animator->GetParameterView(), StringToHash("Speed"), 1.0f));
    EXPECT_EQ(kParameterNotBound, GetParameterFloat(animator->GetParameterView(), StringToHash("Speed"), value));
    EXPECT_EQ(0.0f, value);
}

TEST_F(AnimatorFixture, GoalIndexOutsideTheFourGoalsIsReported)
{
    CapturedConsole console;
    EXPECT_TRUE(animator->CheckGoalIndex(3));
    EXPECT_FALSE(animator->CheckGoalIndex(4));
    EXPECT_EQ(1, console.Count("Invalid Goal Index"));
    // Below 0 would reach outside the goals just the same.
    EXPECT_FALSE(animator->CheckGoalIndex(-1));
    animator->SetIKPosition(4, Vector3f(1.0f, 2.0f, 3.0f));
    // The count adds up over the test: one for index 4, one for -1 and one for the setter, which
    // reports a bad index with the same message.
    EXPECT_EQ(3, console.Count("Invalid Goal Index"));
}

TEST_F(AnimatorFixture, StoredFormRoundTrips)
{
    // Culling mode, update mode and root motion all differ from a new Animator's defaults, so a
    // value lost on the way would show in the copy.
    animator->SetCullingMode(Animator::kCullUpdateTransforms);
    animator->SetUpdateMode(Animator::kUpdateUnscaledTime);
    animator->SetApplyRootMotion(true);
    animator->SetLinearVelocityBlending(true);
    animator->SetAllowConstantClipSamplingOptimization(false);
    const dynamic_array<uint8_t> bytes = WriteSequential(*animator, 0);

    Animator* read = NewObjectWithLabel<Animator>(kMemBaseObject);
    Object::AssignNewInstanceID(read);
    // The reader must use up exactly the bytes written; a field or padding present on one side
    // only would break this.
    EXPECT_EQ(bytes.size(), ReadSequential(*read, bytes, 0));
    EXPECT_EQ(Animator::kCullUpdateTransforms, read->GetCullingMode());
    EXPECT_EQ(Animator::kUpdateUnscaledTime, read->GetUpdateMode());
    EXPECT_TRUE(read->GetApplyRootMotion());
    EXPECT_TRUE(read->GetLinearVelocityBlending());
    EXPECT_FALSE(read->GetAllowConstantClipSamplingOptimization());
    DestroySingleObject(read);
}
}

namespace animator_manager_tests
{
TEST(AnimatorManagerPasses, FramePassesRunWhileTimeOrPausedRealTimeMoves)
{
    // A zero dt still runs the passes if the scale is zero, or as near to it as 1e-7, and unscaled
    // time moves. With scale 0.5 the same zero dt does not run them, and neither does a negative
    // dt, although unscaled time is 0.02.
    const struct
    {
        float dt, scale, unscaled;
        bool runs;
    } cases[] = {{0.02f, 1.0f, 0.02f, true}, {0.0f, 0.0f, 0.02f, true}, {0.0f, 1e-7f, 0.02f, true},
                 {0.0f, 0.5f, 0.02f, false}, {0.0f, 0.0f, 0.0f, false}, {-0.1f, 1.0f, 0.02f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.runs, AnimatorManager::ShouldUpdateNormal(c.dt, c.scale, c.unscaled)) << c.dt << " " << c.scale;
}
}

namespace animator_component_tests
{
// Lends an existing Animator to the transfer helpers by forwarding to its own Transfer. It does
// not own the pointer, so the test still destroys the Animator.
struct AnimatorField
{
    Animator* animator;
    static const char* GetTypeString() { return "Animator"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { animator->Transfer(transfer); }
};

// An Animator as version 2 stored it, with the physics flag after the blending flag.
struct StoredVersion2Animator
{
    Animator* animator;
    bool animatePhysics;

    static const char* GetTypeString() { return "Animator"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The qualified call writes just the Behaviour part; the Animator's own Transfer would add
        // the current layout. The fields after it come from the locals below, not from this
        // Animator.
        animator->Behaviour::Transfer(transfer);
        PPtr<Avatar> avatar;
        PPtr<RuntimeAnimatorController> controller;
        // The stored update mode is neither of the two results the test expects, so a reader that
        // trusted it over the flag would fail.
        int32_t cullingMode = Animator::kCullUpdateTransforms, updateMode = Animator::kUpdateUnscaledTime;
        bool applyRootMotion = true, linearVelocityBlending = false, hasHierarchy = true, allowConstant = true;
        transfer.Transfer(avatar, "m_Avatar");
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(cullingMode, "m_CullingMode");
        transfer.Transfer(updateMode, "m_UpdateMode");
        transfer.Transfer(applyRootMotion, "m_ApplyRootMotion");
        transfer.Transfer(linearVelocityBlending, "m_LinearVelocityBlending");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        // The flag belongs to the run of bools before this alignment; moving it past here would
        // change the stored layout.
        transfer.Align();
        transfer.Transfer(hasHierarchy, "m_HasTransformHierarchy");
        transfer.Transfer(allowConstant, "m_AllowConstantClipSamplingOptimization");
        transfer.Align();
    }
};

TEST_F(AnimatorFixture, OldFilesTakeTheUpdateModeFromThePhysicsFlag)
{
    for (bool animatePhysics : {true, false})
    {
        StoredVersion2Animator old = {animator, animatePhysics};
        // A new target for each flag value keeps the first pass's mode from reaching the second.
        Animator* read = NewObjectWithLabel<Animator>(kMemBaseObject);
        Object::AssignNewInstanceID(read);
        AnimatorField field = {read};
        ReadStoredForm(old, field);
        EXPECT_EQ(animatePhysics ? Animator::kUpdateAnimatePhysics : Animator::kUpdateNormal, read->GetUpdateMode())
            << animatePhysics;
        // These values can only come from the stored locals: the fixture's Animator still has its
        // defaults, which differ.
        EXPECT_EQ(Animator::kCullUpdateTransforms, read->GetCullingMode());
        EXPECT_TRUE(read->GetApplyRootMotion());
        DestroySingleObject(read);
    }

    // Version 2 without the flag: normal, whatever m_UpdateMode held.
    animator->SetUpdateMode(Animator::kUpdateUnscaledTime);
    AnimatorField source = {animator};
    Animator* read = NewObjectWithLabel<Animator>(kMemBaseObject);
    Object::AssignNewInstanceID(read);
    AnimatorField field = {read};
    ReadStoredForm(source, field, 2);
    EXPECT_EQ(Animator::kUpdateNormal, read->GetUpdateMode());
    // Same source and same target, with only the version changed. The target holds the normal mode
    // from the read before, so unscaled time here must come from the stored m_UpdateMode.
    ReadStoredForm(source, field, 3);
    EXPECT_EQ(Animator::kUpdateUnscaledTime, read->GetUpdateMode()) << "a current file keeps its mode";
    DestroySingleObject(read);
}
}
