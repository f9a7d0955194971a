#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Core/Startup/EngineRuntime.h"

namespace headless_boot_tests
{
namespace
{
int g_Failures = 0;

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        fprintf(stderr, "boot check failed: %s\n", what);
        ++g_Failures;
    }
}

void ScriptHandler(Object*, int, MessageData&) {}

// The engine's start-up without graphics and the graphics step's class and
// message passes, with every manager made from code, then the shutdown
// passes, ending with the runtime shutdown. Exits 0 when all went well.
void BootAndShutDownHeadless()
{
    // Start-up (the runtime start-up already ran in main).
    RegisterAllClasses();
    Object::InitializeAllClasses();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    RegisterModulesOnce();
    RunModuleCallbacks(kModuleStartList, nullptr);
    Object::CallInitializeClassCallbacks();
    RegisterGenericMessageHandler(ClassID_MonoBehaviour, ScriptHandler, nullptr);

    EngineString error;
    Check(PlayerLoadGlobalManagers("mainData", error), "global managers load");
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
    RebuildManagerTable();

    for (int i = 0; i < kManagerCount; ++i)
        Check(GetManagerFromContext(i) != nullptr, "every manager-table entry is set");
    Check(GetMessageHandlerTable().GetClassCount() == 301, "message tables cover every class");
    Check(GetMessageHandlerTable().IsSupported(ClassID_MonoBehaviour, kOnApplicationQuit.messageID), "scripts take OnApplicationQuit");
    Object* runtimeObject = Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    Check(runtimeObject != nullptr && runtimeObject->GetInstanceID() <= -10002, "run-time IDs above the reserved range");

    // Shutdown: manager entries from 22 down to 1, then every object left.
    for (int i = kManagerCount - 1; i >= 1; --i)
    {
        GameManager* manager = GetManagerFromContext(i);
        if (manager == nullptr)
            continue;
        GetPersistentManagerServices().DetachObject(manager->GetInstanceID(), false);
        DeleteObjectLocked(manager);
        Check(GetManagerFromContext(i) == nullptr, "a deleted manager leaves its entry");
    }
    dynamic_array<Object*> remaining;
    Object::FindAllDerivedObjectPointers(ClassID_Object, &remaining, false);
    Check(remaining.size() == 2, "player settings and the game object remain");
    for (size_t i = 0; i < remaining.size(); ++i)
        DeleteObjectLocked(remaining[i]);
    Object::CallCleanupClassCallbacks();
    RunModuleCallbacks(kModuleCleanupList, nullptr);
    CleanupMessageHandlerTable();
    Check(Object::GetLoadedObjectCount() == 0, "no object is left");

    EngineRuntimeShutdown();
    exit(g_Failures == 0 ? 0 : 1);
}
}

TEST(HeadlessBoot, StartsUpAndShutsDownCleanly)
{
    EXPECT_EXIT(BootAndShutDownHeadless(), ::testing::ExitedWithCode(0), "");
}
} // namespace headless_boot_tests
