#include "Runtime/Scene/GameObject/StandInComponents.h"

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/StandInClasses.h"

namespace
{
struct ClassEntry
{
    int classID;
    const char* name;
    int baseClassID;
    bool isAbstract;
    bool secondFlag;
};

// The class list in class-ID order, as the core's stand-ins see it. Read
// from a static initialiser: a constant table needs no dynamic initialisation.
const ClassEntry kClassEntries[] = {
#define ORVIX_CLASS(id, name, base, isAbstract, secondFlag) {id, #name, base, isAbstract != 0, secondFlag != 0},
#include "Runtime/Core/Objects/ClassList.def"
#undef ORVIX_CLASS
};
const int kClassEntryCount = sizeof(kClassEntries) / sizeof(kClassEntries[0]);

const ClassEntry* FindEntry(int classID)
{
    for (int i = 0; i < kClassEntryCount; ++i)
    {
        if (kClassEntries[i].classID == classID)
            return &kClassEntries[i];
    }
    return nullptr;
}

// A class counts as derived from itself. The walk follows the base IDs and ends at the first one
// that has no entry in the list.
bool EntryDerivesFrom(int classID, int baseClassID)
{
    for (const ClassEntry* e = FindEntry(classID); e != nullptr; e = FindEntry(e->baseClassID))
    {
        if (e->classID == baseClassID)
            return true;
    }
    return false;
}

// The memory comes from the object allocator, so the object is built in place; null when the
// allocation fails.
template<class T>
Object* NewStandIn(MemLabelIdentifier label, int classID)
{
    void* memory = AllocateObjectMemory(sizeof(T), label);
    return memory != nullptr ? new (memory) T(label, classID) : nullptr;
}

// A factory takes no class ID, so each class gets its own instance.
template<int ClassID>
Object* StandInComponentFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    if (EntryDerivesFrom(ClassID, ClassID_Behaviour))
        return NewStandIn<StandInBehaviour>(label, ClassID);
    return NewStandIn<StandInComponent>(label, ClassID);
}

template<int ClassID>
void RegisterStandInComponent()
{
    const ClassEntry* e = FindEntry(ClassID);
    if (e == nullptr)
        return;
    // The base class is registered first, so that its record is there when this class is
    // registered against it.
    if (Object::GetClassRecord(e->baseClassID) == nullptr)
        RegisterClassByID(e->baseClassID);
    const int size = EntryDerivesFrom(ClassID, ClassID_Behaviour) ? sizeof(StandInBehaviour) : sizeof(StandInComponent);
    Object::RegisterClass(ClassID, e->baseClassID, e->name, size, &StandInComponentFactory<ClassID>, false, e->secondFlag);
}

// Built from the same list as kClassEntries, so index i means the same class in both arrays.
const ClassCallbackFunction kRegisterFunctions[] = {
#define ORVIX_CLASS(id, name, base, isAbstract, secondFlag) &RegisterStandInComponent<id>,
#include "Runtime/Core/Objects/ClassList.def"
#undef ORVIX_CLASS
};
static_assert(sizeof(kRegisterFunctions) / sizeof(kRegisterFunctions[0]) == sizeof(kClassEntries) / sizeof(kClassEntries[0]),
              "one registration per class");

bool s_IsStandInComponent[kClassIDCount];
}

void RegisterStandInComponentClasses()
{
    for (int i = 0; i < kClassEntryCount; ++i)
    {
        const ClassEntry& e = kClassEntries[i];
        if (e.isAbstract || e.classID == ClassID_Component || !EntryDerivesFrom(e.classID, ClassID_Component))
            continue;
        // A class already built keeps its registration.
        if (!IsStandInClass(e.classID))
            continue;
        OverrideRegisterClassFunction(e.classID, kRegisterFunctions[i]);
        s_IsStandInComponent[e.classID] = true;
    }
}

void RemoveStandInComponentClasses()
{
    for (int i = kClassEntryCount - 1; i >= 0; --i)
    {
        const int classID = kClassEntries[i].classID;
        if (classID < 0 || classID >= kClassIDCount || !s_IsStandInComponent[classID])
            continue;
        s_IsStandInComponent[classID] = false;
        if (GetRegisterClassFunction(classID) == kRegisterFunctions[i])
            OverrideRegisterClassFunction(classID, nullptr);
    }
}

bool IsStandInComponentClass(int classID)
{
    if (classID < 0 || classID >= kClassIDCount || !s_IsStandInComponent[classID])
        return false;
    // The flag alone does not decide: it stays set when a subsystem replaces the function later,
    // so the current function is compared too.
    const ClassEntry* e = FindEntry(classID);
    return e != nullptr && GetRegisterClassFunction(classID) == kRegisterFunctions[e - kClassEntries];
}
