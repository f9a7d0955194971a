#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Animation/Animator/AnimatorTestSupport.h"
#include "Tests/Animation/Clips/ClipTestSupport.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace animation_script_tests
{
using namespace MonoTest;

// The legacy Animation component and its states as scripts see them
// (Tests/Mono/Scripts/AnimationChecks.cs), run in the player.
class AnimationScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(AnimationScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("AnimationChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

INSTANTIATE_TEST_SUITE_P(Groups, AnimationScriptTest,
                         ::testing::Values("States", "Playback", "NonLegacyCurve", "CurveTypeFaults", "NullArguments", "ScriptCurves",
                                           "AnimatorUpdateModeView"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(AnimationScriptMessages, MisuseIsReported)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    ScriptingInvocation invocation;
    ASSERT_NE(nullptr, CallProbe("AnimationChecks", "NonLegacyCurve", invocation)) << console.Text();
    EXPECT_EQ(1, console.Count("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"));
    ScriptingInvocation playback;
    ASSERT_NE(nullptr, CallProbe("AnimationChecks", "Playback", playback)) << console.Text();
    EXPECT_EQ(1, console.Count("The animation state jump could not be played because it couldn't be found!"));
    ScriptingInvocation faults;
    ASSERT_NE(nullptr, CallProbe("AnimationChecks", "CurveTypeFaults", faults)) << console.Text();
    EXPECT_EQ(1, console.Count("The script class couldn't be found")) << console.Text();
    ScriptingInvocation nulls;
    ASSERT_NE(nullptr, CallProbe("AnimationChecks", "NullArguments", nulls)) << console.Text();
    EXPECT_EQ(0, console.Count("RemoveMixingTransform")) << "a raise, not a message";
}

// Three calls while warnings are on (the one-argument look-at through the full
// form), none after logWarnings is turned off.
TEST(AnimationScriptMessages, AnimatorIKOutsideThePassWarnsOncePerCall)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
    EXPECT_EQ("", CallStringProbe("AnimationChecks", "IKOutsideThePass")) << console.Text();
    EXPECT_EQ(3, console.Count("Animator IK goals, hints and look-at are only read and written during the IK pass"))
        << console.Text();
}

// An Animator's clip drives the float field and the enabled flag of the
// script its bindings name, not of the script ahead of it on the object.
using AnimatorScriptFieldTest = PlayerScriptTest;

TEST_F(AnimatorScriptFieldTest, ClipBindingsReachTheScriptTheyName)
{
    Orvix::GameObject* go = NewGameObject("Driven");
    MonoBehaviour* other = Add(*go, "CurveDrivenOther");
    MonoBehaviour* driven = Add(*go, "CurveDriven");
    ASSERT_NE(nullptr, other);
    ASSERT_NE(nullptr, driven);

    // Two constant curves: speed 5, m_Enabled 0.
    AnimationClip* clip = clip_test_support::MakeClip("Drive");
    trovel::ClipMuscleConstant* blob = clip_test_support::MakeBlob(*clip, {}, 0);
    const float values[2] = {5.0f, 0.0f};
    float* data = static_cast<float*>(clip->GetBlobAllocator().Allocate(sizeof(values), 4));
    std::memcpy(data, values, sizeof(values));
    blob->m_Clip->m_ConstantClip.data.Set(data);
    blob->m_Clip->m_ConstantClip.dataSize = 2;
    clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    GenericBinding speed;
    speed.attribute = ComputeCRC32("speed", 5);
    speed.classID = ClassID_MonoBehaviour;
    speed.script = PPtr<Object>(driven->GetScript().GetInstanceID());
    GenericBinding enabled = speed;
    enabled.attribute = ComputeCRC32("m_Enabled", 9);
    enabled.customType = kBindMonoBehaviourScriptProperty;
    clip->GetBindingConstant().genericBindings.push_back(speed);
    clip->GetBindingConstant().genericBindings.push_back(enabled);

    AnimatorController* controller = AnimatorTest::NewSingleClipController(clip);
    ASSERT_NE(nullptr, controller);
    Animator* animator = AnimatorTest::AddAnimatorPlaying(*go, controller);
    ASSERT_NE(nullptr, animator);
    animator->Update(0.1f);

    EXPECT_EQ("5", CallStringProbe("AnimationChecks", "SpeedOf", driven->GetInstance()));
    EXPECT_EQ("0", CallStringProbe("AnimationChecks", "SpeedOf", other->GetInstance()));
    EXPECT_FALSE(driven->GetEnabled());
    EXPECT_TRUE(other->GetEnabled());

    DestroyGameObjectHierarchy(*go);
    AnimatorTest::ReleaseController(controller);
    DeleteObject(clip);
}
}
