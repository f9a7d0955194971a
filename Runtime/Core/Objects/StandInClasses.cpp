/*
 * Lets classes from ClassList.def exist as objects without C++ code of their own, by wrapping the
 * closest of four built bases and carrying the listed class ID. GetStandInRegisterFunction hands
 * out a callback per class; running it registers the base first, then the class with its size and
 * factory. The factory later allocates the wrapper that the same base-class walk selects. The
 * constant tables built from the list drive all of this.
 */
#include "Runtime/Core/Objects/StandInClasses.h"

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/NamedObject.h"

namespace
{
struct ClassInfo
{
    int classID;
    const char* name;
    int baseClassID;
    bool isAbstract;
    bool secondFlag;
};

// Sorted by class ID.
const ClassInfo kClassInfos[] = {
#define ORVIX_CLASS(id, name, base, isAbstract, secondFlag) {id, #name, base, isAbstract != 0, secondFlag != 0},
#include "Runtime/Core/Objects/ClassList.def"
#undef ORVIX_CLASS
};
const int kClassInfoCount = sizeof(kClassInfos) / sizeof(kClassInfos[0]);
// Checks the number of rows, not their order, which the binary search below depends on.
static_assert(sizeof(kClassInfos) / sizeof(kClassInfos[0]) == 173, "every engine class is listed");

const ClassInfo* FindClassInfo(int classID)
{
    // With 173 rows the first probe is (0 + 172) / 2 = 86; if that ID is too small, the next is
    // (87 + 172) / 2 = 129.
    int lo = 0, hi = kClassInfoCount - 1;
    while (lo <= hi)
    {
        int mid = (lo + hi) / 2;
        if (kClassInfos[mid].classID == classID)
            return &kClassInfos[mid];
        if (kClassInfos[mid].classID < classID)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

bool InfoDerivesFrom(int classID, int baseClassID)
{
    // The walk starts at the class itself, so a listed class derives from itself. It ends at the
    // first ID without a row, so an unlisted class derives from nothing.
    for (const ClassInfo* info = FindClassInfo(classID); info != nullptr; info = FindClassInfo(info->baseClassID))
    {
        if (info->classID == baseClassID)
            return true;
    }
    return false;
}

// Classes that answer true to GetClassQueryFlag: textures except procedural
// ones, and a few asset and manager classes.
bool ClassQueryFlagOf(int classID)
{
    if (InfoDerivesFrom(classID, ClassID_Texture))
        return classID != ClassID_ProceduralTexture;
    switch (classID)
    {
        case ClassID_Mesh:
        case ClassID_MonoScript:
        case ClassID_PreloadData:
        case ClassID_ResourceManager:
        case ClassID_TagManager:
        case ClassID_NetworkManager:
            return true;
        default:
            return false;
    }
}

// One stand-in type per built base; each reports the class ID it stands for.
template<class Base>
class StandIn : public Base
{
public:
    // Base is constructed before m_ClassID is set, and virtual calls made during that time don't
    // reach the overrides below. The carried ID can be read only once construction is complete.
    StandIn(MemLabelIdentifier label, int classID) : Base(label), m_ClassID(classID) {}
    int GetClassIDVirtual() const override { return m_ClassID; }
    // Object::IsObjectOfClass tests this ID, so a StandIn<NamedObject> casts to NamedObject but
    // not to the class whose ID it carries.
    int GetBuiltClassID() const override { return Base::kClassID; }
    bool GetClassQueryFlag() const override { return ClassQueryFlagOf(m_ClassID); }

private:
    int m_ClassID;
};

typedef StandIn<EditorExtension> StandInEditorExtension;
typedef StandIn<NamedObject> StandInNamedObject;
typedef StandIn<GlobalGameManager> StandInGlobalGameManager;
typedef StandIn<LevelGameManager> StandInLevelGameManager;

enum StandInKind
{
    kStandInEditorExtension,
    kStandInNamedObject,
    kStandInGlobalGameManager,
    kStandInLevelGameManager
};

StandInKind StandInKindOf(int classID)
{
    // The first match wins, and whatever fits none of the three tests, even an unlisted ID, falls
    // back to EditorExtension.
    if (InfoDerivesFrom(classID, ClassID_GlobalGameManager))
        return kStandInGlobalGameManager;
    if (InfoDerivesFrom(classID, ClassID_LevelGameManager))
        return kStandInLevelGameManager;
    if (InfoDerivesFrom(classID, ClassID_NamedObject))
        return kStandInNamedObject;
    return kStandInEditorExtension;
}

int StandInSize(int classID)
{
    // Must pair kinds with types exactly as CreateStandIn does, or the registered size would
    // differ from the memory allocated.
    switch (StandInKindOf(classID))
    {
        case kStandInGlobalGameManager: return sizeof(StandInGlobalGameManager);
        case kStandInLevelGameManager: return sizeof(StandInLevelGameManager);
        case kStandInNamedObject: return sizeof(StandInNamedObject);
        default: return sizeof(StandInEditorExtension);
    }
}

template<class T>
Object* NewStandIn(MemLabelIdentifier label, int classID)
{
    void* memory = AllocateObjectMemory(sizeof(T), label);
    return memory ? new (memory) T(label, classID) : nullptr;
}

Object* CreateStandIn(int classID, MemLabelIdentifier label)
{
    switch (StandInKindOf(classID))
    {
        case kStandInGlobalGameManager: return NewStandIn<StandInGlobalGameManager>(label, classID);
        case kStandInLevelGameManager: return NewStandIn<StandInLevelGameManager>(label, classID);
        case kStandInNamedObject: return NewStandIn<StandInNamedObject>(label, classID);
        default: return NewStandIn<StandInEditorExtension>(label, classID);
    }
}

Object* AbstractStandInFactory(MemLabelIdentifier, ObjectCreationMode)
{
    // An abstract class is registered with this function rather than a null pointer, so calling
    // its factory yields null.
    return nullptr;
}

// A factory takes no class ID, so each class gets its own instance.
template<int ClassID>
Object* StandInFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return CreateStandIn(ClassID, label);
}

void RegisterStandInClass(int classID, ObjectFactoryFunction factory)
{
    const ClassInfo* info = FindClassInfo(classID);
    if (info == nullptr)
        return;
    // RegisterClass leaves the base pointer null for an unregistered base, so the base goes first.
    // A negative base ID marks a root and skips this.
    if (info->baseClassID >= 0 && Object::GetClassRecord(info->baseClassID) == nullptr)
        RegisterClassByID(info->baseClassID);
    Object::RegisterClass(classID, info->baseClassID, info->name, StandInSize(classID),
                          info->isAbstract ? AbstractStandInFactory : factory, info->isAbstract, info->secondFlag);
}

template<int ClassID>
void RegisterStandIn()
{
    RegisterStandInClass(ClassID, &StandInFactory<ClassID>);
}

const ClassCallbackFunction kStandInRegisterFunctions[] = {
#define ORVIX_CLASS(id, name, base, isAbstract, secondFlag) &RegisterStandIn<id>,
#include "Runtime/Core/Objects/ClassList.def"
#undef ORVIX_CLASS
};
}

ClassCallbackFunction GetStandInRegisterFunction(int classID)
{
    const ClassInfo* info = FindClassInfo(classID);
    // Both tables expand the same list, so a row's position selects its callback: the third row
    // gives index 2 in each.
    return info ? kStandInRegisterFunctions[info - kClassInfos] : nullptr;
}

bool IsStandInClass(int classID)
{
    ClassCallbackFunction standIn = GetStandInRegisterFunction(classID);
    return standIn != nullptr && GetRegisterClassFunction(classID) == standIn;
}
