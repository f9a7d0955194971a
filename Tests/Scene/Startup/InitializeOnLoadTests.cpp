/*
 * Checks that start-up methods listed in a RuntimeInitializeOnLoadManager run in the order given
 * by its execution list. The test fills a manager by hand, puts it in the process's manager table,
 * installs an invoker that logs method names, and compares the log after
 * RunAfterFirstLevelLoadedMethods. Table and invoker slot are shared by the process, so both are
 * put back at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace initialize_on_load_tests
{
namespace
{
// One class "Boot" whose static methods record their calls.
class RecordingInvoker : public IRuntimeInitializeMethodInvoker
{
public:
    ScriptingClassPtr FindClass(const char*, const char*, const char* className) override
    {
        // The handle 1 is a non-null token for "found". InvokeStaticMethod ignores its class
        // argument, so nothing here dereferences it.
        return std::string(className) == "Boot" ? reinterpret_cast<ScriptingClassPtr>(1) : nullptr;
    }
    bool InvokeStaticMethod(ScriptingClassPtr, const char* methodName) override
    {
        calls.push_back(methodName);
        return true;
    }
    std::vector<std::string> calls;
};

// Class index 0 points at the single "Boot" entry in m_ClassInfos, so the test must add that entry
// before the methods run.
void AddMethod(RuntimeInitializeOnLoadManager& m, const char* name)
{
    RuntimeInitializeClassMethodInfo method;
    method.m_ClassIndex = 0;
    method.m_MethodName = name;
    method.m_OrderNumber = 0;
    m.m_ClassMethodInfos.push_back(method);
}
}

TEST(PlayerInitializeOnLoad, TheStartUpMethodsRunInTheirOrder)
{
    EnsureClassesRegistered();
    RunAfterFirstLevelLoadedMethods(); // no manager yet: nothing to run, nothing breaks

    Object* object = Object::CreateByClassID(ClassID_RuntimeInitializeOnLoadManager, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, object);
    RuntimeInitializeOnLoadManager& manager = *static_cast<RuntimeInitializeOnLoadManager*>(object);
    manager.m_AssemblyNames.push_back(EngineString("Assembly-CSharp.dll"));
    manager.m_NamespaceNames.push_back(EngineString(""));
    RuntimeInitializeClassInfo info;
    info.m_AssemblyNameIndex = 0;
    info.m_NamespaceIndex = 0;
    info.m_ClassName = "Boot";
    info.m_IsOrvixClass = false;
    manager.m_ClassInfos.push_back(info);
    AddMethod(manager, "First");
    AddMethod(manager, "Second");
    // The entries 1, 0 reverse the order of adding: "Second" at index 1 runs before "First" at
    // index 0.
    manager.m_MethodExecutionOrders.push_back(1);
    manager.m_MethodExecutionOrders.push_back(0);

    GameManager* previous = GetManagerPtrFromContext(kRuntimeInitializeOnLoadManagerIndex);
    SetManagerInContext(kRuntimeInitializeOnLoadManagerIndex, &manager);
    RecordingInvoker invoker;
    GetRuntimeInitializeMethodInvokerSlot().Install(&invoker);

    RunAfterFirstLevelLoadedMethods();
    EXPECT_EQ((std::vector<std::string>{"Second", "First"}), invoker.calls);

    // The invoker is a local, so it leaves the slot before it dies. The table gets its previous
    // pointer back before the object is deleted, or it would keep a dangling one.
    UninstallService(GetRuntimeInitializeMethodInvokerSlot());
    SetManagerInContext(kRuntimeInitializeOnLoadManagerIndex, previous);
    DeleteObjectLocked(object);
}
} // namespace initialize_on_load_tests
