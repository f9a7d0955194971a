/*
 * Checks how engine objects look to scripts: destroyed objects, typed component look-ups, names,
 * hide flags, searches by type, and behaviours disabled by a destroy. Most tests build objects
 * natively, pass their managed wrappers to a probe method, and compare the returned text or
 * unboxed value with a literal. The player must be launched first, since the probes are managed
 * code. The destroy tests also read events recorded by scripts, and run a frame to let a
 * destruction finish.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace object_semantics_tests
{
using namespace MonoTest;

class ObjectSemanticsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()); }
    static ScriptingObjectPtr Managed(Object* object) { return ObjectToScriptingObject(object); }
    static ScriptingObjectPtr ProbeWithObject(const char* method, ScriptingObjectPtr object)
    {
        ScriptingInvocation invocation;
        invocation.AddObject(object);
        return CallProbe("ObjectSemantics", method, invocation);
    }
    // Built with the fixture, so it exists before SetUp launches the player.
    CapturedConsole console;
};

TEST_F(ObjectSemanticsTest, ADestroyedObjectCountsAsNullEverywhere)
{
    Orvix::GameObject* go = NewGameObject("Doomed");
    // One entry for each way of looking at the object. Comparisons and conversions answer as for
    // null, while reading the name raises. An exception is written as its type with the message in
    // parentheses.
    EXPECT_EQ("null=True;notnull=False;bool=false;id=0;hash=0;text=null;name=NullReferenceException();equalsString=True",
              CallStringProbe("ObjectSemantics", "AfterDestroyImmediate", Managed(go)));
}

TEST_F(ObjectSemanticsTest, TwoDifferentDestroyedObjectsAreEqual)
{
    ScriptingInvocation invocation;
    // Two separate objects, so their equality cannot come from comparing a wrapper with itself.
    invocation.AddObject(Managed(NewGameObject("One")));
    invocation.AddObject(Managed(NewGameObject("Two")));
    ScriptingObjectPtr result = CallProbe("ObjectSemantics", "DestroyedObjectsAreEqual", invocation);
    ASSERT_NE(nullptr, result);
    // A managed bool comes back boxed and unboxing gives a pointer to it, so the result has to be
    // checked for null first.
    EXPECT_TRUE(*static_cast<bool*>(ScriptingValueUnbox(result)));
}

TEST_F(ObjectSemanticsTest, PerFrameCallsOnADestroyedObjectRaiseAtTheCall)
{
    std::string expected = "NullReferenceException()";
    // The string starts with one entry and the loop adds nine, which makes ten calls that must
    // raise. A call that returned quietly would change its own entry.
    for (int i = 1; i < 10; ++i)
        expected += ";NullReferenceException()";
    EXPECT_EQ(expected, CallStringProbe("ObjectSemantics", "PerFrameCallsAfterDestroy"));
}

TEST_F(ObjectSemanticsTest, TypedComponentLookupsAnswerTheirOwnType)
{
    // Twice over: the second round reads each type from the look-ups' caches.
    const std::string round = "True;True;True;True;True;True";
    // Two rounds of six answers joined by a semicolon. The position of a False in the twelve tells
    // which look-up failed and whether it was in the first or the second round.
    EXPECT_EQ(round + ";" + round, CallStringProbe("ObjectSemantics", "TypedComponentLookups"));
}

TEST_F(ObjectSemanticsTest, TypedComponentLookupsFollowAddedAndDestroyedComponents)
{
    const std::string round = "True;True;True;True;True;True";
    EXPECT_EQ(round + ";" + round, CallStringProbe("ObjectSemantics", "TypedLookupsFollowTheObject"));
}

TEST_F(ObjectSemanticsTest, InstantiateChecksItsArgument)
{
    // A null argument and a destroyed one fail differently: null gives an ArgumentException with a
    // message, a destroyed object a NullReferenceException.
    EXPECT_EQ("ArgumentException(The Object you want to instantiate is null.)",
              CallStringProbe("ObjectSemantics", "InstantiateNull"));
    EXPECT_EQ("NullReferenceException()",
              CallStringProbe("ObjectSemantics", "InstantiateDestroyed", Managed(NewGameObject("Gone"))));
    Orvix::GameObject* enemy = NewGameObject("Enemy");
    // The clone takes the source's name with "(Clone)" added and no space between.
    EXPECT_EQ("Enemy(Clone)", CallStringProbe("ObjectSemantics", "CloneName", Managed(enemy)));
}

TEST_F(ObjectSemanticsTest, NamesReadTheirCurrentText)
{
    EXPECT_EQ("True;Named;Renamed;Renamed;Again;True;True;True;True;0", CallStringProbe("ObjectSemantics", "NameReads"));
}

TEST_F(ObjectSemanticsTest, OnlyTheLowSixHideFlagBitsAreKept)
{
    Orvix::GameObject* go = NewGameObject("Flags");
    // 5 and 63 fit in six bits and come back whole, 64 comes back as 0 and 65 as 1. The object is
    // shared by all the rounds, so the 0 after 64 also shows that the bits set by 63 were replaced
    // and not merged.
    for (int value : {0, 5, 63, 64, 65})
    {
        // Arguments add up in an invocation, so each value needs a new one.
        ScriptingInvocation invocation;
        invocation.AddObject(Managed(go));
        invocation.AddInt(value);
        ScriptingObjectPtr result = CallProbe("ObjectSemantics", "HideFlagsRoundTrip", invocation);
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(value & 63, *static_cast<int*>(ScriptingValueUnbox(result))) << value;
    }
}

TEST_F(ObjectSemanticsTest, NamesAndTextForms)
{
    Orvix::GameObject* cube = NewGameObject("Cube");
    EXPECT_EQ("Cube", CallStringProbe("ObjectSemantics", "NameOf", Managed(cube)));
    // A component's text is the name of its object followed by its full type name in parentheses.
    // An engine type and a script type differ only in the namespace shown.
    EXPECT_EQ("Cube (OrvixEngine.Transform)", CallStringProbe("ObjectSemantics", "TextOf", Managed(cube->GetTransformComponent())));
    Orvix::Component* script = AddScript(*cube, "LifeCycle");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("Cube (TestScripts.LifeCycle)", CallStringProbe("ObjectSemantics", "TextOf", Managed(script)));
    EXPECT_EQ("same:OrvixEngine.Transform", CallStringProbe("ObjectSemantics", "SameWrapperTwice", Managed(script)));
    EXPECT_EQ("ok", CallStringProbe("ObjectSemantics", "Destroyers")) << "Destroy(null) and DontDestroyOnLoad(null) raise nothing";
}

TEST_F(ObjectSemanticsTest, FindingObjectsOfATypeByMode)
{
    Orvix::GameObject* active = NewGameObject("Active");
    Orvix::GameObject* inactive = NewGameObject("Inactive", false);
    Orvix::GameObject* hidden = NewGameObject("Hidden");
    ASSERT_NE(nullptr, AddScript(*active, "LifeCycle"));
    ASSERT_NE(nullptr, AddScript(*inactive, "LifeCycle"));
    Orvix::Component* hiddenScript = AddScript(*hidden, "LifeCycle");
    ASSERT_NE(nullptr, hiddenScript);
    // The flag is set on the component and not on its game object, so the search has to look at
    // the flags of the component it would return.
    hiddenScript->SetHideFlags(kHideFlagDontSave);

    for (bool includingAssets : {false, true})
    {
        ScriptingInvocation invocation;
        invocation.AddBoolean(includingAssets);
        ScriptingObjectPtr count = CallProbe("ObjectSemantics", "CountLifeCycles", invocation);
        ASSERT_NE(nullptr, count);
        // Scene objects: active only; with assets: inactive ones too; hidden never.
        EXPECT_EQ(includingAssets ? 2 : 1, *static_cast<int*>(ScriptingValueUnbox(count))) << includingAssets;
    }
    ScriptingArrayPtr everything = FindAllObjectsOfType(ScriptingClassToSystemType(TestClass("LifeCycle")), kFindAnything);
    // Active, inactive and hidden together make 3. The two searches above leave out the hidden one
    // and reach 2 at most.
    EXPECT_EQ(3u, GetScriptingArrayLength(everything)) << "mode 2 keeps hidden objects";
    // The array has to be typed as LifeCycle[] and not as an array of the base type, or a script
    // could not cast it to the type it asked for.
    EXPECT_EQ(TestClass("LifeCycle"), ScriptingClassGetElementType(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(everything))));
    // The parts are the count, the name found and the array's type. Only the active object is
    // found here, as in the search without assets.
    EXPECT_EQ("1:Active:LifeCycle[]", CallStringProbe("ObjectSemantics", "TypedFind"));

    ScriptingInvocation findNull;
    ScriptingObjectPtr nullResult = CallProbe("ObjectSemantics", "FindObjectsOfTypeNull", findNull);
    ASSERT_NE(nullptr, nullResult);
    EXPECT_TRUE(*static_cast<bool*>(ScriptingValueUnbox(nullResult)));
    // An exact count, so logging the message twice fails as well as not logging it.
    EXPECT_EQ(1, console.Count("FindAllObjectsOfType: Invalid Type"));
    // PlainClass is a valid class but no engine object, so the answer is a null array, not an
    // empty one, and the message names the class.
    EXPECT_EQ(nullptr, FindAllObjectsOfType(ScriptingClassToSystemType(TestClass("PlainClass")), kFindAssets));
    EXPECT_EQ(1, console.Count("FindAllObjectsOfType: The type has to be derived from OrvixEngine.Object. Type is PlainClass."));
}
} // namespace object_semantics_tests

namespace object_semantics_tests
{
// Destroys through a managed call, so the path under test is the one a script takes.
class DestroyFromScriptTest : public PlayerScriptTest
{
protected:
    static void DestroyFromScript(Orvix::GameObject& go)
    {
        ScriptingInvocation invocation;
        invocation.AddObject(ObjectToScriptingObject(&go));
        CallProbe("DisableDestroyerProbes", "Destroy", invocation);
    }
    static Orvix::GameObject* WithScripts(const char* name, std::initializer_list<const char*> scripts)
    {
        Orvix::GameObject* go = NewGameObject(name);
        // Scripts are attached in list order. A case that puts the destroyer first expects its
        // event before that of the recording script.
        for (const char* script : scripts)
            Add(*go, script);
        return go;
    }
};

// Destroy with no delay disables the behaviours of the object and of its
// children at once; an OnDisable that destroys something at once changes
// none of that.
TEST_F(DestroyFromScriptTest, BehavioursAreDisabledAtOnceWhateverTheirOnDisableDestroys)
{
    // A row picks the destroying script, where it sits, and the events expected in order. An event
    // is written as what happened, a colon and the object's name, so "self:First,disabled:Second"
    // means that the script on First destroyed itself and Second was still disabled.
    struct Case
    {
        const char* destroyer;
        bool onChild; // the destroyer sits on the first of two children
        const char* expected;
    };
    const Case cases[] = {
        {"DestroysItselfOnDisable", false, "self:Root,disabled:Root"},
        {"DestroysItsObjectOnDisable", false, "object:Root,disabled:Root"}, // its destruction disables the other
        {"DestroysItselfOnDisable", true, "self:First,disabled:Second"},
        {"DestroysItsObjectOnDisable", true, "object:First,disabled:Second"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.destroyer) + (c.onChild ? " on a child" : ""));
        // Recorded events outlive a case, so they are cleared or the next comparison would include
        // them.
        ClearRecordedEvents();
        Orvix::GameObject* root = c.onChild ? NewGameObject("Root") : WithScripts("Root", {c.destroyer, "RecordsOnDisable"});
        // Taken while the root is alive. After the destruction the pointer may not be used, so the
        // object is looked up by this ID.
        const int rootID = root->GetInstanceID();
        if (c.onChild)
        {
            // First is parented before Second, so the destroyer's OnDisable comes before the
            // recorder's and has a chance to disturb the walk over the children.
            for (Orvix::GameObject* child : {WithScripts("First", {c.destroyer}), WithScripts("Second", {"RecordsOnDisable"})})
                child->GetTransformComponent()->SetParent(root->GetTransformComponent());
        }
        DestroyFromScript(*root);
        // Compared before a frame runs, which shows that the behaviours were disabled inside the
        // Destroy call.
        EXPECT_EQ(c.expected, RecordedEvents());
        // The delayed part of the destruction needs a frame, after which the root's ID must no
        // longer lead to an object.
        Frames(1);
        EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
    }
}
}
