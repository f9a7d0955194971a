#include <gtest/gtest.h>

#include <map>

#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Scene/ScriptingHelpers/FakeScriptingRuntime.h"

namespace native_lookup_tests
{
using namespace MonoTest;

// Managed wrappers are fake records whose native object the test chooses, so
// a wrapper can name an object of the wrong class (which the managed side
// never hands over on purpose) and raised exceptions are recorded.
class WrapperRuntime : public FakeScriptingRuntime
{
public:
    ScriptingObjectPtr Wrap(Object* native)
    {
        objects.push_back(FakeObject());
        ScriptingObjectPtr wrapper = reinterpret_cast<ScriptingObjectPtr>(&objects.back());
        natives[wrapper] = native;
        return wrapper;
    }
    void* GetObjectCachedPtr(ScriptingObjectPtr object) override
    {
        std::map<ScriptingObjectPtr, Object*>::const_iterator it = natives.find(object);
        return it != natives.end() ? it->second : nullptr;
    }

private:
    std::map<ScriptingObjectPtr, Object*> natives;
};

class NativeLookupTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()); }
};

TEST_F(NativeLookupTest, NativeOrRaiseAnswersOnlyObjectsOfTheClass)
{
    Orvix::GameObject* go = NewGameObject("Looked up");
    ASSERT_NE(nullptr, go);
    Transform* transform = go->GetTransformComponent();
    ASSERT_NE(nullptr, transform);

    IScriptingRuntime* engineRuntime = IsScriptingRuntimeInstalled() ? &GetScriptingRuntime() : nullptr;
    WrapperRuntime runtime;
    SetScriptingRuntime(&runtime);
    struct Case
    {
        const char* what;
        ScriptingObjectPtr self;
        bool asTransform; // answered as a Transform
        bool asComponent; // answered as a Component
    };
    const Case cases[] = {
        {"a transform", runtime.Wrap(transform), true, true},
        {"a game object", runtime.Wrap(go), false, false},
        {"a destroyed object", runtime.Wrap(nullptr), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        runtime.raised.clear();
        EXPECT_EQ(c.asTransform ? transform : nullptr, NativeOrRaise<Transform>(c.self));
        EXPECT_EQ(c.asComponent ? static_cast<Orvix::Component*>(transform) : nullptr, NativeOrRaise<Orvix::Component>(c.self));
        // Each refused lookup raises the managed NullReferenceException once.
        const size_t refusals = (c.asTransform ? 0 : 1) + (c.asComponent ? 0 : 1);
        ASSERT_EQ(refusals, runtime.raised.size());
        for (const FakeException* raised : runtime.raised)
        {
            EXPECT_EQ("System", raised->namespaze);
            EXPECT_EQ("NullReferenceException", raised->name);
        }
    }
    SetScriptingRuntime(engineRuntime);
    DestroyObjectWithChecks(go);
}
}
