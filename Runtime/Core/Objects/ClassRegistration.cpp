#include "Runtime/Core/Objects/ClassRegistration.h"

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/StandInClasses.h"

namespace
{
// Zero-initialised static storage: valid before any static registrar runs.
ClassCallbackFunction s_RegisterOverrides[kClassIDCount];
}

void OverrideRegisterClassFunction(int classID, ClassCallbackFunction registerClass)
{
    if (classID < 0 || classID >= kClassIDCount)
        return;
    s_RegisterOverrides[classID] = registerClass;
}

// One place lists the classes built so far. A subsystem that builds a class
// adds its registration function here, which retires that class's stand-in.
ClassCallbackFunction GetRegisterClassFunction(int classID)
{
    if (classID >= 0 && classID < kClassIDCount && s_RegisterOverrides[classID] != nullptr)
        return s_RegisterOverrides[classID];
    switch (classID)
    {
        case ClassID_Object: return &RegisterClass_Object;
        case ClassID_EditorExtension: return &RegisterClass_EditorExtension;
        case ClassID_NamedObject: return &RegisterClass_NamedObject;
        case ClassID_GameManager: return &RegisterClass_GameManager;
        case ClassID_GlobalGameManager: return &RegisterClass_GlobalGameManager;
        case ClassID_LevelGameManager: return &RegisterClass_LevelGameManager;
        default: return GetStandInRegisterFunction(classID);
    }
}

void RegisterClassByID(int classID)
{
    ClassCallbackFunction registerClass = GetRegisterClassFunction(classID);
    if (registerClass != nullptr)
        registerClass();
}
