// The class registry: class records by ID and by name, the derived-class bit
// table and the per-class start-up and shutdown callbacks.
//
// The registry is filled on the main thread before the engine starts and only
// read afterwards, so readers on other threads take no lock.

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"

namespace
{
struct CStringLess
{
    // Compares the characters, not the pointers, so a lookup finds a name through any buffer
    // holding the same text.
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

// The callbacks of one class, at the index equal to its class ID. Gaps between recorded IDs are
// all null and are skipped when callbacks run.
struct ClassCallbacks
{
    ClassCallbackFunction registerClass;
    ClassCallbackFunction unused; // always null
    ClassCallbackFunction initializeClass;
    ClassCallbackFunction postInitializeClass;
    ClassCallbackFunction cleanupClass;
};

// Map nodes come from the Permanent label and never move, so records (and the
// base pointers into them) stay valid.
typedef std::map<int, ClassRecord, std::less<int>, stl_allocator<std::pair<const int, ClassRecord>, kMemPermanent> > ClassMap;
// The keys point at the name copies owned by the class records, so those copies must live as long
// as lookups are made.
typedef std::map<const char*, int, CStringLess, stl_allocator<std::pair<const char* const, int>, kMemPermanent> > NameMap;
typedef std::vector<uint32_t, stl_allocator<uint32_t, kMemPermanent> > BitWords;
typedef std::vector<ClassCallbacks, stl_allocator<ClassCallbacks, kMemPermanent> > CallbackTable;

// The maps are filled as classes register; the two bit sets stay empty until InitializeAllClasses
// sizes and fills them.
struct ClassRegistry
{
    ClassMap classes;
    NameMap names;
    BitWords registered; // bit i: class ID i is registered (301 bits)
    BitWords derived;    // bit (B + 301 * D): class D is class B or derives from it
};

ClassRegistry* s_Registry = nullptr;
CallbackTable* s_Callbacks = nullptr; // allocated on first use, freed by the cleanup pass

template<class T>
T* NewPermanent()
{
    void* memory = MallocInternal(sizeof(T), 16, kMemPermanent, 0, "", __LINE__);
    return memory ? new (memory) T() : nullptr;
}

// Counterpart of NewPermanent: runs the destructor, then frees under the same label. Null is
// accepted, so cleanup works when nothing was allocated.
template<class T>
void DeletePermanent(T* p)
{
    if (p == nullptr)
        return;
    p->~T();
    FreeWithLabel(p, kMemPermanent);
}

ClassRegistry& GetRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = NewPermanent<ClassRegistry>();
    return *s_Registry;
}

CallbackTable& GetCallbackTable()
{
    if (s_Callbacks == nullptr)
        s_Callbacks = NewPermanent<CallbackTable>();
    return *s_Callbacks;
}

const size_t kDerivedBitCount = size_t(kClassIDCount) * kClassIDCount; // 90601
const size_t kDerivedWordCount = (kDerivedBitCount + 31) / 32;         // 2832

// Resizes a bit set keeping existing words; new words are zero and the bits
// beyond bitCount in the last word are cleared.
void ResizeBits(BitWords& words, size_t bitCount)
{
    // For 301 bits this gives 332 / 32 = 10 words. The last word then holds 301 & 31 = 13 bits,
    // and the mask 0x1FFF clears the rest.
    words.resize((bitCount + 31) / 32, 0u);
    size_t used = bitCount & 31;
    if (used != 0)
        words.back() &= (1u << used) - 1;
}

// The word must exist already, so ResizeBits has to run before this; unlike GetBit, there is no
// range check here.
inline void SetBit(BitWords& words, size_t bit, bool value)
{
    if (value)
        words[bit >> 5] |= 1u << (bit & 31);
    else
        words[bit >> 5] &= ~(1u << (bit & 31));
}

inline bool GetBit(const BitWords& words, size_t bit)
{
    // A bit past the end reads as false, which is the answer for every query made before the table
    // is sized.
    return (bit >> 5) < words.size() && ((words[bit >> 5] >> (bit & 31)) & 1u) != 0;
}

// Follows the base pointers up to the root. A class counts as derived from itself, because the
// record is compared before the first step up.
bool RecordDerivesFrom(const ClassRecord* record, const ClassRecord* base)
{
    for (const ClassRecord* r = record; r != nullptr; r = r->base)
    {
        if (r == base)
            return true;
    }
    return false;
}

// Selects one of the callback members, so a single loop serves every phase.
typedef ClassCallbackFunction ClassCallbacks::*CallbackSlot;

// Calls one kind of callback for every class in ascending ID order; the table
// is re-read after every call, since a callback may record further classes.
void RunClassCallbacks(CallbackSlot slot)
{
    // Indexing afresh each time matters because recording a class can resize the vector and move
    // its entries. A class recorded at a higher ID during the pass is still reached; one at a
    // lower ID is not.
    for (size_t i = 0; s_Callbacks != nullptr && i < s_Callbacks->size(); ++i)
    {
        ClassCallbackFunction callback = (*s_Callbacks)[i].*slot;
        if (callback != nullptr)
            callback();
    }
}
}

void CreateClassRegistryContainers()
{
    GetRegistry();
}

void DestroyClassRegistryContainers()
{
    if (s_Registry != nullptr)
    {
        // The records hold plain pointers to their name copies, so the map would not free them.
        // The name map still points at this memory, but destroying a map compares no keys.
        for (ClassMap::iterator it = s_Registry->classes.begin(); it != s_Registry->classes.end(); ++it)
            FreeWithLabel(const_cast<char*>(it->second.name), kMemPermanent);
        DeletePermanent(s_Registry);
        s_Registry = nullptr;
    }
}

// The base has to be registered first: an unknown base ID leaves the base pointer null and makes
// the class a root. The name is copied, so the caller's string need not outlive the call.
void Object::RegisterClass(int classID, int baseClassID, const char* name, int size,
                           ObjectFactoryFunction factory, bool isAbstract, bool secondFlag)
{
    ClassRegistry& registry = GetRegistry();
    // The first registration of an ID stands. Returning here, before the name is copied, means a
    // repeated call allocates nothing.
    if (registry.classes.find(classID) != registry.classes.end())
        return;

    ClassRecord record;
    ClassMap::const_iterator base = registry.classes.find(baseClassID);
    record.base = base != registry.classes.end() ? &base->second : nullptr;
    record.factory = factory;
    record.classID = classID;
    size_t length = strlen(name);
    char* nameCopy = static_cast<char*>(MallocInternal(length + 1, 16, kMemPermanent, 0, "", __LINE__));
    memcpy(nameCopy, name, length + 1);
    record.name = nameCopy;
    record.size = size;
    record.isAbstract = isAbstract;
    record.secondFlag = secondFlag;

    // The reference is to the record inside the map, whose address stays fixed while later classes
    // point at it as their base.
    ClassRecord& stored = registry.classes.insert(std::make_pair(classID, record)).first->second;
    // If two class IDs share a name, insert keeps the first, so lookup by name finds the class
    // registered earlier.
    registry.names.insert(std::make_pair(stored.name, classID));
}

void Object::RegisterClassCallback(int classID, ClassCallbackFunction registerClass,
                                   ClassCallbackFunction initializeClass,
                                   ClassCallbackFunction postInitializeClass,
                                   ClassCallbackFunction cleanupClass)
{
    if (classID < 0)
        return;
    CallbackTable& table = GetCallbackTable();
    // The table grows only as far as the highest ID seen: recording ID 18 first creates entries 0
    // to 18, with all but the last left null.
    if (table.size() < size_t(classID) + 1)
        table.resize(size_t(classID) + 1, ClassCallbacks{nullptr, nullptr, nullptr, nullptr, nullptr});
    ClassCallbacks& entry = table[classID];
    // An entry whose recorded callbacks are all null counts as free. Otherwise the clash is
    // reported and the new callbacks still replace the old ones.
    if (entry.registerClass || entry.initializeClass || entry.postInitializeClass || entry.cleanupClass)
    {
        char message[128];
        snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        ErrorString(message);
    }
    entry.registerClass = registerClass;
    entry.initializeClass = initializeClass;
    entry.postInitializeClass = postInitializeClass;
    entry.cleanupClass = cleanupClass;
}

const ClassRecord* Object::GetClassRecord(int classID)
{
    if (s_Registry == nullptr)
        return nullptr;
    ClassMap::const_iterator it = s_Registry->classes.find(classID);
    return it != s_Registry->classes.end() ? &it->second : nullptr;
}

// Creates an object through its class's factory and gives it an ID. Instance ID 0 asks for a new
// one; any other value is used as given. Null is returned for an unknown or abstract class, a
// class without a factory, a factory that returns null, or when no new ID can be assigned.
Object* Object::CreateByClassID(int classID, int instanceID, MemLabelIdentifier label, ObjectCreationMode mode)
{
    const ClassRecord* record = GetClassRecord(classID);
    if (record == nullptr || record->factory == nullptr || record->isAbstract)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID == 0)
    {
        // Without a run-time ID left the object cannot be registered: it
        // never existed as far as anyone can tell.
        if (mode == kCreateObjectDefaultNoLock)
        {
            // This mode takes its ID from the NoLock allocator and sets and registers it here;
            // other modes leave all of that to AssignNewInstanceID.
            const int runtimeID = AllocateRuntimeInstanceIDNoLock();
            if (runtimeID == 0)
            {
                DeleteObjectWithoutCleanup(object);
                return nullptr;
            }
            object->SetInstanceID(runtimeID);
            SetClassIDAndRegister(object);
        }
        else if (AssignNewInstanceID(object) == nullptr)
        {
            DeleteObjectWithoutCleanup(object);
            return nullptr;
        }
        return object;
    }

    object->SetInstanceID(instanceID);
    object->SetClassIDFromVirtual();
    // In any other mode the object gets its ID and class ID but is not registered here, so that is
    // left to the caller.
    if (mode == kCreateObjectDefault)
        RegisterInstanceIDLocked(object);
    else if (mode == kCreateObjectDefaultNoLock)
        RegisterInstanceID(object);
    return object;
}

const char* Object::GetClassNameByID(int classID)
{
    const ClassRecord* record = GetClassRecord(classID);
    return record ? record->name : "";
}

int Object::GetClassIDByName(const char* name)
{
    if (s_Registry == nullptr || name == nullptr)
        return -1;
    // The match is exact and case-sensitive, as the map orders names with strcmp.
    NameMap::const_iterator it = s_Registry->names.find(name);
    return it != s_Registry->names.end() ? it->second : -1;
}

int Object::GetSuperClassID(int classID)
{
    const ClassRecord* record = GetClassRecord(classID);
    // Returns 0 both for a root class and for an unregistered ID, so the result alone does not
    // tell them apart.
    return record && record->base ? record->base->classID : 0;
}

bool Object::GetClassSecondFlag(int classID)
{
    const ClassRecord* record = GetClassRecord(classID);
    return record ? record->secondFlag : false;
}

bool Object::IsDerivedFromClassID(int derived, int base)
{
    // As unsigned, a negative ID becomes a huge number, so one comparison rejects both ends of the
    // range.
    if (s_Registry == nullptr || unsigned(derived) >= unsigned(kClassIDCount) || unsigned(base) >= unsigned(kClassIDCount))
        return false;
    // For derived class 18 and base 0 the bit is 0 + 301 * 18 = 5418, which is bit 10 of word 169.
    return GetBit(s_Registry->derived, size_t(base) + size_t(kClassIDCount) * size_t(derived));
}

// Appends to the output without clearing it, in ascending ID order and with the base itself
// included unless it is filtered out as abstract. It walks the records instead of the bit table,
// so it also works before that table is filled.
void Object::ListDerivedClassIDs(int baseClassID, dynamic_array<int>& outClassIDs, bool onlyNonAbstract)
{
    const ClassRecord* base = GetClassRecord(baseClassID);
    if (base == nullptr)
        return;
    for (ClassMap::const_iterator it = s_Registry->classes.begin(); it != s_Registry->classes.end(); ++it)
    {
        if (onlyNonAbstract && it->second.isAbstract)
            continue;
        if (RecordDerivesFrom(&it->second, base))
            outClassIDs.push_back(it->first);
    }
}

bool Object::IsObjectOfClass(const Object& object, int classID)
{
    return IsDerivedFromClassID(object.GetBuiltClassID(), classID);
}

void Object::InitializeAllClasses()
{
    // Every class must have its record before the bits are computed, since the loops below see
    // only registered classes.
    RunClassCallbacks(&ClassCallbacks::registerClass);

    ClassRegistry& registry = GetRegistry();
    ResizeBits(registry.derived, kDerivedBitCount);
    ResizeBits(registry.registered, kClassIDCount);
    static_assert(kDerivedWordCount == 2832, "301 x 301 bits");

    // Each registered class i gets a row of 301 bits, one for each possible base j. Classes
    // registered after this pass have no bits, and IsDerivedFromClassID answers false for them.
    for (int i = 0; i < kClassIDCount; ++i)
    {
        const ClassRecord* derived = GetClassRecord(i);
        SetBit(registry.registered, size_t(i), derived != nullptr);
        if (derived == nullptr)
            continue;
        for (int j = 0; j < kClassIDCount; ++j)
        {
            const ClassRecord* base = GetClassRecord(j);
            if (base != nullptr)
                SetBit(registry.derived, size_t(j) + size_t(kClassIDCount) * size_t(i), RecordDerivesFrom(derived, base));
        }
    }
}

void Object::CallInitializeClassCallbacks()
{
    RunClassCallbacks(&ClassCallbacks::initializeClass);
}

void Object::CallPostInitializeClassCallbacks()
{
    RunClassCallbacks(&ClassCallbacks::postInitializeClass);
}

void Object::CallCleanupClassCallbacks()
{
    // The callbacks run before the table is freed, as the loop reads it. With the pointer null, a
    // later RegisterClassCallback starts a new table.
    RunClassCallbacks(&ClassCallbacks::cleanupClass);
    DeletePermanent(s_Callbacks);
    s_Callbacks = nullptr;
}
