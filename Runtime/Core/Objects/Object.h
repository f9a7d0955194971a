#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/DereferenceMode.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// Transfer classes of the serialization layer; Object only names them.
class SequentialWriter;
class SequentialReader;
class PPtrRemapTransfer;
class TypeTreeGenerator;
class TypeTreeReader;

struct EventEntry;
struct LocalIdentifier;
class Object;

// Hide flag (bits 14-19 of an object's flags word): the object is not saved
// with its scene and survives scene teardown.
constexpr int kHideFlagDontSave = 4;

// The managed wrapper of an engine object (an object of the scripting runtime).
typedef struct _MonoObject* ScriptingObjectPtr;

// How CreateByClassID registers a new object in the instance-ID map.
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,           // registered under the object mutex
    kCreateObjectFromNonMainThread = 1, // with a given ID: the caller registers it later
    kCreateObjectDefaultNoLock = 2      // the caller already holds the object mutex
};

// What OnCreatedOrLoaded is told about how the object came to be. The values
// are bits, but the engine passes only the named values.
enum AwakeFromLoadMode : int
{
    kAwakeDefault = 0,                    // made by code: a new object, a manager created because none was stored
    kAwakeLoadedFromFile = 1 << 0,        // its data was read from a serialized file
    kAwakeLoadedOnLoadingThread = 1 << 1, // OnLoadedOnLoadingThread has already run for it
    kAwakeInstantiated = 1 << 2,          // a clone, or made with its parts from code (game objects, added components, bundles)
    kAwakeActivated = 1 << 3,             // its game object became active in the hierarchy
    // How the persistent manager hands over every object it read.
    kAwakeIntegratedFromFile = kAwakeLoadedFromFile | kAwakeLoadedOnLoadingThread
};

typedef Object* (*ObjectFactoryFunction)(MemLabelIdentifier label, ObjectCreationMode mode);
typedef void (*ClassCallbackFunction)();

// One registered class. Records live in an ordered map whose nodes never move,
// so base pointers stay valid for the life of the registry.
struct ClassRecord
{
    const ClassRecord* base;       // null for a root class or an unregistered base
    ObjectFactoryFunction factory; // null when the class cannot be instantiated
    int classID;
    const char* name;              // owned by the registry
    int size;                      // instance size as registered
    bool isAbstract;
    bool secondFlag;               // stored for the scripting bridge
};

// Base of every engine object.
//
// Flags word: bits 0-11 memory label, 12-13 unused, 14-19 hide flags,
// bit 20 persistent (the object belongs to a serialized file), bits 21-31 class ID.
//
// Objects are created by class ID (or by AssignNewInstanceID after
// construction) and die only through DeleteObject and the functions built on
// it, which raise the destroy event and remove the instance ID from the map
// before the memory is released.
class Object
{
public:
    explicit Object(MemLabelIdentifier label);
    virtual ~Object();

    // Called on the main thread just before the object leaves the map.
    virtual void MainThreadCleanup() {}
    // After creation, loading, cloning and activation (AwakeFromLoadMode says which).
    virtual void OnCreatedOrLoaded(AwakeFromLoadMode /*mode*/) {}
    // Right after the object's data was read on the loading thread.
    virtual void OnLoadedOnLoadingThread() {}
    virtual void CheckConsistency() {}
    // Restore defaults on a newly created object: Reset, then ResetDefaults.
    virtual void Reset() {}
    virtual void ResetDefaults() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* /*name*/) {}
    virtual bool GetClassQueryFlag() const { return false; }
    virtual void SetHideFlags(int flags);
    // Bytes held outside the record (pixel data, vertex data).
    virtual size_t GetExtraMemorySize() const { return 0; }
    static constexpr int kClassID = ClassID_Object;
    typedef Object ClassIDOwner;
    virtual int GetClassIDVirtual() const { return kClassID; }
    // The built class this is a C++ object of: its own class, except for a
    // stand-in (StandInClasses.h), which only carries the ID of a class that
    // is not built and is an object of the built class it is made of.
    virtual int GetBuiltClassID() const { return GetClassIDVirtual(); }
    // Binds (wrapper) or releases (null) the managed wrapper.
    virtual void SetCachedScriptingObject(ScriptingObjectPtr wrapper);
    virtual bool GetScriptQueryFlag() const { return false; }

    // The six transfer entry points; the Object level transfers nothing.
    virtual void TransferStreamWrite(SequentialWriter& /*writer*/) {}
    virtual void TransferStreamRead(SequentialReader& /*reader*/) {}
    virtual void TransferRemapPPtrs(PPtrRemapTransfer& /*remapper*/) {}
    virtual void TransferTypeTree(TypeTreeGenerator& /*generator*/) {}
    virtual void TransferStreamReadSwapped(SequentialReader& /*reader*/) {}
    virtual void TransferTypeTreeRead(TypeTreeReader& /*reader*/) {}
    // The field transfer every class's Transfer calls first through its base:
    // the Object level has no fields. Defined here so that core needs nothing
    // of the serialization library.
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}

    virtual void OnUnusedHook() {}

    int GetInstanceID() const { return m_InstanceID; }
    // Creation paths only (CreateByClassID, the persistent manager).
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    int GetClassID() const { return static_cast<int>(m_Flags >> 21); }
    MemLabelIdentifier GetMemoryLabel() const { return static_cast<MemLabelIdentifier>(m_Flags & 0xFFF); }
    int GetHideFlags() const { return static_cast<int>((m_Flags >> 14) & 0x3F); }
    bool IsPersistent() const { return (m_Flags & (1u << 20)) != 0; }
    void SetPersistent(bool persistent);
    uint32_t GetFlagsWord() const { return m_Flags; }
    // Stores the class ID reported by GetClassIDVirtual in bits 21-31.
    void SetClassIDFromVirtual();
    bool IsDerivedFrom(int baseClassID) const;
    // Name of the class ID stored in the flags word.
    const char* GetClassName() const;

    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uint32_t GetGCHandle() const { return m_GCHandle; }

    // Calls every event callback of this object with the kind, newest first.
    void InvokeEvent(int eventKind);
    bool HasEvents() const { return m_EventList != nullptr; }

    // --- Instance IDs ---------------------------------------------------------
    // Gives the object the next run-time ID (-12, -14, ...), stores its class
    // ID and registers it, under the object mutex. Once the IDs are used up
    // (the last is INT_MIN) the error is reported, the object keeps ID 0 and
    // stays unregistered, and the answer is null.
    static Object* AssignNewInstanceID(Object* object);
    // Registers under the object's ID; the caller holds the object mutex.
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDLocked(Object* object);
    // Stores the class ID and registers; the caller holds the object mutex.
    static void SetClassIDAndRegister(Object* object);
    // Room in the instance-ID map for `count` more objects, so that a batch
    // registered one by one does not rebuild the map on the way.
    static void ReserveInstanceIDMap(size_t count);
    // Moves the run-time counter to -10000 when it is above.
    static void ReserveRuntimeInstanceIDs();
    // Takes the next run-time ID without locking (kCreateObjectDefaultNoLock);
    // 0, with the error reported, once the IDs are used up.
    static int AllocateRuntimeInstanceIDNoLock();
    // The last run-time ID handed out (the counter starts at -10). Setting it
    // takes only even values of -10 or less; tests use it to reach the end of
    // the range.
    static int GetRuntimeInstanceIDCounter();
    static void SetRuntimeInstanceIDCounter(int counter);

    // The registered object, or null; never loads. Safe from any thread.
    static Object* IDToPointer(int instanceID);
    // Moves whenever an ID leaves the map. Holders of ID and pointer pairs
    // that saw the same count at their last check need not look them up again.
    static uint64_t GetInstanceIDEraseCount();
    // offMainThread false: map lookup, then load on demand. True: map lookup
    // under the object mutex, then an object the loading thread has read but
    // not yet integrated; never loads.
    static Object* IDToPointerThreadSafe(int instanceID, bool offMainThread);
    // Replaces by 0 every ID whose object is registered.
    static void FilterLoadedInstanceIDs(int* instanceIDs, size_t count);
    // Collects the registered objects whose class derives from classID
    // (0: every object); sorted by ascending instance ID on request. A null
    // output only counts. Returns the count.
    static int FindAllDerivedObjects(int classID, dynamic_array<int>* outInstanceIDs, bool sorted);
    static int FindAllDerivedObjectPointers(int classID, dynamic_array<Object*>* outObjects, bool sorted);
    // Number of registered objects.
    static size_t GetLoadedObjectCount();

    // First step of every deletion: destroy event, removal from the map,
    // MainThreadCleanup, instance ID 0, release of the managed wrapper.
    static void PreDeleteCleanup(Object* object);

    // --- Class registry -------------------------------------------------------
    static void RegisterClass(int classID, int baseClassID, const char* name, int size,
                              ObjectFactoryFunction factory, bool isAbstract, bool secondFlag);
    static void RegisterClassCallback(int classID, ClassCallbackFunction registerClass,
                                      ClassCallbackFunction initializeClass,
                                      ClassCallbackFunction postInitializeClass,
                                      ClassCallbackFunction cleanupClass);
    static const ClassRecord* GetClassRecord(int classID);
    // Null for an unknown class, an abstract one, or a failed allocation.
    static Object* CreateByClassID(int classID, int instanceID, MemLabelIdentifier label, ObjectCreationMode mode);
    static const char* GetClassNameByID(int classID);
    // Exact and case-sensitive; -1 when unknown.
    static int GetClassIDByName(const char* name);
    static int GetSuperClassID(int classID);
    static bool GetClassSecondFlag(int classID);
    // True when class `derived` is class `base` or derives from it. Both IDs
    // must lie in 0-300; anything else answers false.
    static bool IsDerivedFromClassID(int derived, int base);
    static void ListDerivedClassIDs(int baseClassID, dynamic_array<int>& outClassIDs, bool onlyNonAbstract);
    // True when the object really is a C++ object of class `classID`: its
    // built class (GetBuiltClassID) is that class or derives from it, so a
    // stand-in that only carries the ID is refused. The ObjectCast test: one
    // virtual call and a lookup in the derived-class table, no strings.
    static bool IsObjectOfClass(const Object& object, int classID);

    // Calls every recorded RegisterClass callback in class-ID order and builds
    // the registered-class set and the derived-class table. May run again
    // after more classes were recorded.
    static void InitializeAllClasses();
    static void CallInitializeClassCallbacks();
    static void CallPostInitializeClassCallbacks();
    // Runs every cleanup callback, then forgets all recorded callbacks.
    static void CallCleanupClassCallbacks();

private:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    friend class EventManager;

    int32_t m_InstanceID;                       // 0 while unregistered
    uint32_t m_Flags;                           // see the class comment
    EventEntry* m_EventList;                    // newest first; null when empty
    uint32_t m_GCHandle;                        // strong handle of the wrapper, 0 when none
    ScriptingObjectPtr m_CachedScriptingObject; // null when none
};

// Declares a built class's ID in a public section: the static kClassID that
// ObjectCast tests, and the GetClassIDVirtual override that answers it.
#define ORVIX_DECLARE_CLASS_ID(Name)                 \
    static constexpr int kClassID = ClassID_##Name; \
    typedef Name ClassIDOwner;                       \
    int GetClassIDVirtual() const override { return kClassID; }

// The one checked downcast of an engine object: the object as a T when it
// really is one (Object::IsObjectOfClass with T::kClassID), else null. Null
// in, null out. The derived-class table answers, not RTTI, and a stand-in
// that only carries T's class ID is refused. T must declare its own kClassID
// (ORVIX_DECLARE_CLASS_ID): one inherited from its base would let objects of
// the base pass as T, so that does not compile.
template<class T>
inline T* ObjectCast(Object* object)
{
    static_assert(std::is_same<typename T::ClassIDOwner, T>::value, "ObjectCast<T>: T lacks ORVIX_DECLARE_CLASS_ID");
    return object != nullptr && Object::IsObjectOfClass(*object, T::kClassID) ? static_cast<T*>(object) : nullptr;
}

template<class T>
inline const T* ObjectCast(const Object* object)
{
    static_assert(std::is_same<typename T::ClassIDOwner, T>::value, "ObjectCast<T>: T lacks ORVIX_DECLARE_CLASS_ID");
    return object != nullptr && Object::IsObjectOfClass(*object, T::kClassID) ? static_cast<const T*>(object) : nullptr;
}

template<class T>
inline T* ObjectCast(Object& object)
{
    return ObjectCast<T>(&object);
}

template<class T>
inline const T* ObjectCast(const Object& object)
{
    return ObjectCast<T>(&object);
}

// Registers Object (class 0): the root, abstract, without factory.
void RegisterClass_Object();

// --- Deletion -----------------------------------------------------------------
// Makes the ID unpersistent (not recorded as destroyed), then deletes its
// object when one is registered.
void DestroyObjectByInstanceID(int instanceID);
// A persistent object is first detached from its file and recorded as
// destroyed there; then deleted under the object mutex. Null is ignored.
void DestroySingleObject(Object* object);
void DeleteObjectLocked(Object* object);
// PreDeleteCleanup, destructor, release under the label of the flags word.
void DeleteObject(Object* object);
// Destructor and release only, for objects that never entered the map or
// already went through PreDeleteCleanup.
void DeleteObjectWithoutCleanup(Object* object);

// The global object mutex (recursive): guards object creation and deletion
// and the run-time ID counter.
void LockObjectRegistry();
void UnlockObjectRegistry();

// Set while user callbacks run inside physics or animation dispatch; the
// destroy path refuses immediate destruction meanwhile. Main thread only.
void SetDestroyImmediateDisallowed(bool disallowed);
bool GetDestroyImmediateDisallowed();

// --- Lookups through the persistent manager -------------------------------------
// The object of the ID, resolved as the mode says (DereferenceMode.h); null for 0.
Object* DereferenceInstanceID(int instanceID, DereferenceMode mode);
// Null for IDs of 0 or less; else loads through the persistent manager.
Object* LoadObjectByInstanceID(int instanceID);
void InstanceIDToSerializedIdentifier(int instanceID, LocalIdentifier& out);
void SerializedIdentifierToInstanceID(const LocalIdentifier& identifier, int& outInstanceID);
// A registered non-null object, or an object the persistent manager can load.
bool DoesObjectWithInstanceIDExist(int instanceID);

// Memory for one object under `label`, aligned to `alignment` (16 unless a
// class asks for a cache line); null when the memory manager has none.
// Released by DeleteObject under the same label.
void* AllocateObjectMemory(size_t size, MemLabelIdentifier label, size_t alignment = 16);

// Allocates and constructs an object of T (whose constructor takes the label).
template<class T>
inline T* NewObjectWithLabel(MemLabelIdentifier label, size_t alignment = 16)
{
    void* memory = AllocateObjectMemory(sizeof(T), label, alignment);
    return memory ? new (memory) T(label) : nullptr;
}

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void InitializeObjectModule();
void CleanupObjectModule();
