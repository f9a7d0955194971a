#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace animator_override_script_tests
{
using namespace MonoTest;

template<class T>
T* NewNamed(const char* name)
{
    T* object = NewObjectWithLabel<T>(kMemAnimation);
    Object::AssignNewInstanceID(object);
    object->SetName(name);
    return object;
}

// In the player: clips A to D, a controller whose states SA, SB and SC play
// A, B and C, and a game object with an Animator. The managed checks are in
// Tests/Mono/Scripts/AnimatorOverrideChecks.cs.
class AnimatorOverrideScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text();
        ControllerDescription description;
        ControllerDescription::Layer layer;
        layer.name = "Base Layer";
        const char* const states[] = {"SA", "SB", "SC"};
        for (int i = 0; i < 3; ++i)
        {
            ControllerDescription::State state;
            state.name = states[i];
            state.motion = i;
            layer.states.push_back(state);
        }
        description.layers.push_back(layer);
        m_Controller = NewNamed<AnimatorController>("Source");
        std::map<uint32_t, EngineString> paths;
        std::string error;
        trovel::ControllerConstant* blob =
            BuildControllerConstant(description, m_Controller->GetBlobAllocator(), paths, error);
        ASSERT_NE(nullptr, blob) << error;
        ASSERT_TRUE(m_Controller->SetControllerConstant(blob, 0));
        m_Controller->SetTOS(paths);
        AnimationClipVector clips(kMemAnimation);
        for (const char* name : {"A", "B", "C", "D"})
        {
            m_Clips.push_back(NewNamed<AnimationClip>(name));
            if (clips.size() < 3)
                clips.push_back(PPtr<AnimationClip>(m_Clips.back()));
        }
        m_Controller->SetAnimationClips(clips);
        m_Controller->OnCreatedOrLoaded(kAwakeDefault);
        m_Unit = NewGameObject("unit");
        AddComponentsByName(*m_Unit, "Animator", nullptr);
        m_Animator = static_cast<Animator*>(m_Unit->QueryComponentExactClassID(ClassID_Animator));
        ASSERT_NE(nullptr, m_Animator);
    }
    void TearDown() override
    {
        if (m_Unit != nullptr)
            DestroyGameObjectHierarchy(*m_Unit);
        if (m_Controller != nullptr)
            DestroyObjectWithChecks(m_Controller);
        for (AnimationClip* clip : m_Clips)
            DestroyObjectWithChecks(clip);
    }
    std::string Check(const char* method, ScriptingObjectPtr first, ScriptingObjectPtr second,
                      ScriptingObjectPtr third = nullptr)
    {
        ScriptingInvocation invocation;
        invocation.AddObject(first);
        invocation.AddObject(second);
        if (third != nullptr)
            invocation.AddObject(third);
        ScriptingObjectPtr report = CallProbe("AnimatorOverrideChecks", method, invocation);
        return report != nullptr ? ToText(report) : std::string("<no answer>");
    }

    CapturedConsole console;
    AnimatorController* m_Controller = nullptr;
    std::vector<AnimationClip*> m_Clips;
    Orvix::GameObject* m_Unit = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(AnimatorOverrideScriptTest, WithoutSourceNothingResolves)
{
    EXPECT_EQ("", Check("WithoutSource", ObjectToScriptingObject(m_Controller), ObjectToScriptingObject(m_Clips[3])))
        << console.Text();
}

TEST_F(AnimatorOverrideScriptTest, ASourceLeadingBackIsRefused)
{
    EXPECT_EQ("", Check("Cycles", ObjectToScriptingObject(m_Controller), ObjectToScriptingObject(m_Clips[3])))
        << console.Text();
    const std::string text = console.Text();
    const std::string message = "An override controller cannot override itself, directly or through its source";
    const size_t first = text.find(message);
    ASSERT_NE(std::string::npos, first) << text;
    EXPECT_NE(std::string::npos, text.find(message, first + 1)) << "both refusals are logged";
}

TEST_F(AnimatorOverrideScriptTest, TheAnimatorPlaysTheReplacementsAndTheOriginalAfterANullOverride)
{
    EXPECT_EQ("", Check("PlaysOverrides", ObjectToScriptingObject(m_Animator), ObjectToScriptingObject(m_Controller),
                        ObjectToScriptingObject(m_Clips[3])))
        << console.Text();
}

TEST_F(AnimatorOverrideScriptTest, ControllerSetFromAScriptBindsTheAnimator)
{
    ASSERT_FALSE(m_Animator->IsBound());
    EXPECT_EQ("", Check("SetController", ObjectToScriptingObject(m_Animator), ObjectToScriptingObject(m_Controller)))
        << console.Text();
    EXPECT_EQ(m_Controller, m_Animator->GetRuntimeAnimatorController());
    EXPECT_TRUE(m_Animator->IsBound());
}

TEST_F(AnimatorOverrideScriptTest, TheRecorderFromAScript)
{
    EXPECT_EQ("", Check("Recorder", ObjectToScriptingObject(m_Animator), ObjectToScriptingObject(m_Controller)))
        << console.Text();
    EXPECT_TRUE(console.Contains("Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated."))
        << console.Text();
}

TEST_F(AnimatorOverrideScriptTest, AvatarSetFromAScript)
{
    Avatar* avatar = NewNamed<Avatar>("Rig");
    EXPECT_EQ("", Check("AvatarProperty", ObjectToScriptingObject(m_Animator), ObjectToScriptingObject(avatar)))
        << console.Text();
    EXPECT_EQ(nullptr, m_Animator->GetAvatar());
    DestroyObjectWithChecks(avatar);
}
}
