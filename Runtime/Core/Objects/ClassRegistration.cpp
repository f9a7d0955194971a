#include "Runtime/Core/Objects/ClassRegistration.h"

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/StandInClasses.h"
#include "Runtime/Core/Startup/EngineService.h"

namespace
{
struct ClassCallbackOverride
{
    ClassCallbackFunction registerClass;
    ClassCallbackFunction initializeClass;
    ClassCallbackFunction postInitializeClass;
    ClassCallbackFunction cleanupClass;
    const char* owner;
};

// Zero-initialised static storage: valid before any static registrar runs.
ClassCallbackOverride s_Overrides[kClassIDCount];
}

void OverrideRegisterClassFunction(int classID, ClassCallbackFunction registerClass,
                                   ClassCallbackFunction initializeClass,
                                   ClassCallbackFunction postInitializeClass,
                                   ClassCallbackFunction cleanupClass)
{
    if (classID < 0 || classID >= kClassIDCount)
        return;
    // A null registration function clears the whole slot, class-level callbacks and owner
    // included, even if other callbacks were passed with it.
    if (registerClass == nullptr)
        s_Overrides[classID] = ClassCallbackOverride();
    else
        s_Overrides[classID] = ClassCallbackOverride{registerClass, initializeClass, postInitializeClass, cleanupClass,
                                                     GetInstallingEngineModule()};
}

void RemoveRegisterClassOverrides(const int* classIDs, size_t count)
{
    // The index is unsigned, so it counts from count down to 1 and subtracts inside the loop; a
    // count of 0 does nothing.
    for (size_t i = count; i > 0; --i)
        OverrideRegisterClassFunction(classIDs[i - 1], nullptr);
}

const char* GetRegisterClassOverrideOwner(int classID)
{
    if (classID < 0 || classID >= kClassIDCount || s_Overrides[classID].owner == nullptr)
        return "";
    return s_Overrides[classID].owner;
}

void RecordClassCallbacks(int classID)
{
    const bool overridden = classID >= 0 && classID < kClassIDCount && s_Overrides[classID].registerClass != nullptr;
    // Stands in for a missing override, so the three class-level callbacks are recorded as null.
    // It is a named local because the reference below may bind to it.
    const ClassCallbackOverride none = ClassCallbackOverride();
    const ClassCallbackOverride& o = overridden ? s_Overrides[classID] : none;
    Object::RegisterClassCallback(classID, GetRegisterClassFunction(classID), o.initializeClass,
                                  o.postInitializeClass, o.cleanupClass);
}

// One place lists the classes built so far. A subsystem that builds a class
// adds its registration function here, which retires that class's stand-in.
ClassCallbackFunction GetRegisterClassFunction(int classID)
{
    // Checked before the switch, so an override also wins over the classes listed there.
    if (classID >= 0 && classID < kClassIDCount && s_Overrides[classID].registerClass != nullptr)
        return s_Overrides[classID].registerClass;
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
    // Calls the function at once, without going through the recorded callbacks; an ID with no
    // function is ignored.
    ClassCallbackFunction registerClass = GetRegisterClassFunction(classID);
    if (registerClass != nullptr)
        registerClass();
}
