/*
 * Checks the binding through which animation curves switch a MonoBehaviour on and off: when it is
 * registered, which curves it accepts and how a written float becomes the enabled flag. The
 * fixture empties the animation module slot, and a test that needs a module installs the
 * RecordingAnimation, which keeps each registration as text. The module has to be installed before
 * RegisterMonoBehaviourPropertyBinding is called, because with an empty slot that call creates no
 * binding.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Managers/Interfaces/IAnimation.h"
#include "Runtime/Core/Managers/Interfaces/IAnimationBinding.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace property_binding_tests
{
using namespace MonoTest;

// The animation module's registry as the bridge sees it.
class RecordingAnimation : public IAnimation
{
public:
    // Class 114 with type 24 and a binding appends "114:24:set;". A null binding appends "none"
    // and clears current, which is how a removal shows.
    void RegisterBinding(int classID, int customBindingType, IAnimationBinding* binding) override
    {
        registrations += std::to_string(classID) + ":" + std::to_string(customBindingType) +
                         (binding != nullptr ? ":set;" : ":none;");
        current = binding;
    }
    std::string registrations;
    IAnimationBinding* current = nullptr;
};

// The animation module, when linked, is set aside for each test with the
// binding the launch registered with it, and both are put back after.
class PropertyBindingTest : public PlayerScriptTest
{
protected:
    // The launch's binding is cleaned up while its module is still installed, and only then is the
    // slot emptied. m_Module stays null when no module was there, and TearDown then restores
    // nothing.
    void SetUp() override
    {
        PlayerScriptTest::SetUp();
        CleanupMonoBehaviourPropertyBinding();
        m_Module = GetAnimationModuleSlot().GetInstalled();
        GetAnimationModuleSlot().Uninstall(m_Module);
    }
    // Undoes the set-up in order: the test's binding goes first, then the recorder leaves the
    // slot, since it is a member that dies with the fixture. The binding is registered again only
    // once the real module is back.
    void TearDown() override
    {
        CleanupMonoBehaviourPropertyBinding();
        UninstallService(GetAnimationModuleSlot());
        if (m_Module != nullptr)
        {
            GetAnimationModuleSlot().Install(m_Module);
            RegisterMonoBehaviourPropertyBinding();
        }
        PlayerScriptTest::TearDown();
    }
    RecordingAnimation animation;

private:
    IAnimation* m_Module = nullptr;
};

TEST_F(PropertyBindingTest, NothingIsRegisteredWithoutTheAnimationModule)
{
    EXPECT_EQ(nullptr, GetMonoBehaviourPropertyBinding());
    RegisterMonoBehaviourPropertyBinding();
    EXPECT_EQ(nullptr, GetMonoBehaviourPropertyBinding());
}

TEST_F(PropertyBindingTest, OneBindingForClass114UnderType24UntilCleanup)
{
    GetAnimationModuleSlot().Install(&animation);
    RegisterMonoBehaviourPropertyBinding();
    // The repeat is deliberate: the text below still holds one entry, so a second call registers
    // nothing.
    RegisterMonoBehaviourPropertyBinding();
    EXPECT_EQ("114:24:set;", animation.registrations);
    EXPECT_EQ(GetMonoBehaviourPropertyBinding(), animation.current);
    CleanupMonoBehaviourPropertyBinding();
    EXPECT_EQ("114:24:set;114:24:none;", animation.registrations);
    EXPECT_EQ(nullptr, GetMonoBehaviourPropertyBinding());
}

TEST_F(PropertyBindingTest, OnlyTheEnabledFlagOfAFloatCurveBinds)
{
    GetAnimationModuleSlot().Install(&animation);
    RegisterMonoBehaviourPropertyBinding();
    const IAnimationBinding* binding = GetMonoBehaviourPropertyBinding();
    ASSERT_NE(nullptr, binding);
    BoundCurve bind;
    // The flag is false for a float curve. The same property is refused when it is true, and other
    // names are refused even for a float curve.
    EXPECT_TRUE(binding->GenerateBinding("m_Enabled", false, bind));
    EXPECT_FALSE(binding->GenerateBinding("m_Enabled", true, bind));
    EXPECT_FALSE(binding->GenerateBinding("m_Script", false, bind));
    EXPECT_FALSE(binding->GenerateBinding("speed", false, bind));
    EXPECT_EQ(100001, binding->GetValueType(bind));
    EXPECT_EQ(0, binding->GetObjectReferenceValue(bind));
}

TEST_F(PropertyBindingTest, CurveValuesBeyondAThousandthEnableAndTheMessagesFollow)
{
    GetAnimationModuleSlot().Install(&animation);
    RegisterMonoBehaviourPropertyBinding();
    const IAnimationBinding* binding = GetMonoBehaviourPropertyBinding();
    ASSERT_NE(nullptr, binding);
    Orvix::GameObject* go = NewGameObject("B");
    MonoBehaviour* behaviour = Add(*go, "LifeCycle");
    ASSERT_NE(nullptr, behaviour);
    // Filled in by hand rather than by GenerateBinding, with just the target and the custom type.
    BoundCurve bind;
    bind.targetObject = behaviour;
    bind.customType = kBindMonoBehaviourScriptProperty;
    EXPECT_EQ(1.0f, binding->GetFloatValue(bind));

    struct Case
    {
        float value;
        bool enabled;
    };
    // The size of the value counts, not its sign: 0.001 and -0.001 still disable, 0.0011 and
    // -0.0011 enable. The expected states alternate, so every row has to flip the script and a
    // write that did nothing would fail.
    const Case cases[] = {{0.001f, false}, {0.0011f, true}, {-0.001f, false}, {-0.0011f, true}, {0.0f, false}, {1.0f, true}};
    for (const Case& c : cases)
    {
        binding->SetFloatValue(bind, c.value);
        EXPECT_EQ(c.enabled, behaviour->GetEnabled()) << c.value;
        EXPECT_EQ(c.enabled ? 1.0f : 0.0f, binding->GetFloatValue(bind)) << c.value;
    }
    const std::string events = RecordedEvents();
    EXPECT_NE(std::string::npos, events.find("OnDisable:B")) << events;
    EXPECT_NE(std::string::npos, events.rfind("OnEnable:B")) << events;
}
}
