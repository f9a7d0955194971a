/*
 * Registers the three abstract manager classes and takes a manager out of the manager table at
 * cleanup. Each registration function first registers its parent if that has no record yet.
 */
#include "Runtime/Core/Managers/GameManager.h"

#include "Runtime/Core/Managers/ManagerContext.h"

void GameManager::MainThreadCleanup()
{
    for (int i = 0; i < kManagerCount; ++i)
    {
        // Comparing pointers leaves a slot alone once another manager has taken it, and the loop
        // runs on after a match to clear further entries.
        if (GetManagerPtrFromContext(i) == this)
            SetManagerInContext(i, nullptr);
    }
}

namespace
{
// The three manager bases are abstract: their factories make nothing.
Object* AbstractManagerFactory(MemLabelIdentifier, ObjectCreationMode)
{
    return nullptr;
}
}

void RegisterClass_GameManager()
{
    if (Object::GetClassRecord(ClassID_Object) == nullptr)
        RegisterClass_Object();
    Object::RegisterClass(ClassID_GameManager, ClassID_Object, "GameManager", sizeof(GameManager),
                          AbstractManagerFactory, true, false);
}

void RegisterClass_GlobalGameManager()
{
    if (Object::GetClassRecord(ClassID_GameManager) == nullptr)
        RegisterClass_GameManager();
    Object::RegisterClass(ClassID_GlobalGameManager, ClassID_GameManager, "GlobalGameManager", sizeof(GlobalGameManager),
                          AbstractManagerFactory, true, false);
}

void RegisterClass_LevelGameManager()
{
    // With nothing registered yet, this call reaches Object first, then GameManager, then
    // LevelGameManager.
    if (Object::GetClassRecord(ClassID_GameManager) == nullptr)
        RegisterClass_GameManager();
    Object::RegisterClass(ClassID_LevelGameManager, ClassID_GameManager, "LevelGameManager", sizeof(LevelGameManager),
                          AbstractManagerFactory, true, false);
}
