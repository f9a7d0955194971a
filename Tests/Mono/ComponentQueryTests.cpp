#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Interop/ComponentQueries.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace component_query_tests
{
using namespace MonoTest;

class ComponentQueryTest : public PlayerScriptTest
{
protected:
    void SetUp() override
    {
        PlayerScriptTest::SetUp();
        root = NewGameObject("Root");
        child = NewGameObject("Child");
        grandchild = NewGameObject("Grandchild");
        sleeper = NewGameObject("Sleeper");
        ASSERT_TRUE(child->GetTransform().SetParent(&root->GetTransform()));
        ASSERT_TRUE(grandchild->GetTransform().SetParent(&sleeper->GetTransform()));
        ASSERT_TRUE(sleeper->GetTransform().SetParent(&root->GetTransform()));
        ASSERT_NE(nullptr, Add(*root, "QueryBase"));
        ASSERT_NE(nullptr, Add(*child, "QueryDerived"));
        ASSERT_NE(nullptr, Add(*grandchild, "QueryDerived"));
        ASSERT_NE(nullptr, Add(*sleeper, "QueryBase"));
        sleeper->SetActive(false);
    }
    static ScriptingObjectPtr TypeOf(ScriptingClassPtr klass) { return ScriptingClassToSystemType(klass); }
    static std::string Probe(const char* method, ScriptingObjectPtr list)
    {
        ScriptingInvocation invocation;
        invocation.AddObject(list);
        return ToText(CallProbe("QueryProbes", method, invocation));
    }
    static int ListInt(const char* method, ScriptingObjectPtr list)
    {
        ScriptingInvocation invocation;
        invocation.AddObject(list);
        ScriptingObjectPtr boxed = CallProbe("QueryProbes", method, invocation);
        return boxed != nullptr ? *static_cast<int*>(ScriptingValueUnbox(boxed)) : -1;
    }
    // A recursive request from the root into `list`.
    ComponentQueryRequest IntoList(ScriptingClassPtr klass, ScriptingObjectPtr list, bool includeInactive)
    {
        ComponentQueryRequest request;
        request.gameObject = root;
        request.type = TypeOf(klass);
        request.recursive = true;
        request.includeInactive = includeInactive;
        request.resultList = list;
        return request;
    }
    static ScriptingObjectPtr NewList(int capacity)
    {
        ScriptingInvocation invocation;
        invocation.AddInt(capacity);
        return CallProbe("QueryProbes", "NewComponentList", invocation);
    }

    Orvix::GameObject* root = nullptr;
    Orvix::GameObject* child = nullptr;
    Orvix::GameObject* grandchild = nullptr;
    Orvix::GameObject* sleeper = nullptr;
};

TEST_F(ComponentQueryTest, ANullTypeRaisesAnArgumentException)
{
    EXPECT_EQ("Type cannot be null.", Probe("NullType", ObjectToScriptingObject(root)));
}

TEST_F(ComponentQueryTest, RecursiveSearchesVisitInOrderAndSkipInactiveObjects)
{
    ScriptingObjectPtr list = NewList(8);
    ComponentQueryRequest request = IntoList(TestClass("QueryBase"), list, false);
    EXPECT_EQ(nullptr, GetComponents(request));
    EXPECT_EQ("QueryBase:Root,QueryDerived:Child", Probe("ListNames", list));

    request.includeInactive = true;
    GetComponents(request);
    EXPECT_EQ("QueryBase:Root,QueryDerived:Child,QueryBase:Sleeper,QueryDerived:Grandchild", Probe("ListNames", list));
    EXPECT_EQ(8, ListInt("ListCapacity", list)) << "the list keeps its longer array";

    ComponentQueryRequest upwards;
    upwards.gameObject = child;
    upwards.type = TypeOf(EngineClass("Transform"));
    upwards.recursive = true;
    upwards.direction = 1;
    ScriptingArrayPtr transforms = reinterpret_cast<ScriptingArrayPtr>(GetComponents(upwards));
    ASSERT_EQ(2u, GetScriptingArrayLength(transforms));
    EXPECT_EQ(ObjectToScriptingObject(&root->GetTransform()), ScriptingArrayGetObject(transforms, 1));
}

TEST_F(ComponentQueryTest, AShortListGetsAnArrayOfExactlyTheMatches)
{
    ScriptingObjectPtr list = NewList(1);
    EXPECT_EQ(nullptr, GetComponents(IntoList(EngineClass("Component"), list, true)));
    EXPECT_EQ(8, ListInt("ListCount", list));
    EXPECT_EQ(8, ListInt("ListCapacity", list));
}

TEST_F(ComponentQueryTest, SingleAndByNameQueriesFindSubclassesOfScriptClasses)
{
    EXPECT_EQ(static_cast<MonoBehaviour&>(child->GetComponentAtIndex(1)).GetInstance(),
              GetComponentFastPath(*child, TypeOf(TestClass("QueryBase"))));
    EXPECT_EQ(ObjectToScriptingObject(&child->GetTransform()), GetComponentFastPath(*child, TypeOf(EngineClass("Component"))));
    EXPECT_EQ(static_cast<MonoBehaviour&>(child->GetComponentAtIndex(1)).GetInstance(), GetComponentByName(*child, "QueryBase"));
    EXPECT_EQ(ObjectToScriptingObject(&child->GetTransform()), GetComponentByName(*child, "Transform"));
    EXPECT_EQ(nullptr, GetComponentByName(*child, ""));
    EXPECT_EQ(nullptr, GetComponentByName(*root, "QueryDerived"));
}
TEST_F(ComponentQueryTest, ScriptListsKeepTheirArrayAndLoseEverythingPastTheMatches)
{
    // Root holds its transform and QueryBase: two matches into a list of
    // capacity 8 whose array still holds five entries.
    ScriptingInvocation invocation;
    invocation.AddObject(ObjectToScriptingObject(root));
    EXPECT_EQ("True,2,0;True,2,0", ToText(CallProbe("QueryProbes", "RefillStaleList", invocation)));
}
}
