#include "Runtime/Scene/Lifecycle/GarbageCollectSharedAssets.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"

#include <set>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/InstanceIDToObjectMap.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Threads/HighResolutionClock.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/BatchDelete.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"

namespace
{

// The line the load-during-collection error is reported with.
const int kObjectsLoadedDuringCollectionLine = 259;

// Hide-flag bit of "never unload" (value 32) in the flags word.
const uint32_t kNeverUnloadFlagsBit = 1u << 19;
const uint32_t kPersistentFlagsBit = 1u << 20;

// Classes whose objects are marked but never scanned: they hold no
// references that keep other assets alive.
bool IsLeafClass(uint32_t classID)
{
    switch (classID)
    {
    case ClassID_Texture:
    case ClassID_Texture2D:
    case ClassID_Mesh:
    case ClassID_TagManager:
    case ClassID_RenderTexture:
    case ClassID_Cubemap:
    case ClassID_MonoScript:
    case ClassID_Texture3D:
    case ClassID_AssetBundle:
    case ClassID_ResourceManager:
    case ClassID_NetworkManager:
    case ClassID_PreloadData:
    case ClassID_WebCamTexture:
    case ClassID_SparseTexture:
        return true;
    default:
        return false;
    }
}

double MillisecondsBetween(uint64_t start, uint64_t end)
{
    return static_cast<double>(TicksToNanoseconds(end - start)) * 1e-6;
}

}


GenericSlowGarbageCollector::GenericSlowGarbageCollector()
    : m_Records(kMemGarbageCollector)
    , m_IndexMap(kMemGarbageCollector)
    , m_Roots(kMemGarbageCollector)
    , m_WorkStack(kMemGarbageCollector)
    , m_ManagedLiveness(false)
{
}

GenericSlowGarbageCollector::~GenericSlowGarbageCollector()
{
}

void GenericSlowGarbageCollector::Clear()
{
    m_Records.clear_dealloc();
    m_IndexMap.Clear();
    m_Roots.clear_dealloc();
    m_WorkStack.clear_dealloc();
    m_ManagedLiveness = false;
}

int GenericSlowGarbageCollector::CollectUnusedAssets(int flag)
{
    // The flag picks the allocator lock hooks around marking; this platform has none.
    (void)flag;
    Clear();

    const uint64_t start = GetHighResolutionTicks();
    FindLiveObjects();
    const size_t liveCount = Object::GetLoadedObjectCount();
    ChooseRoots();
    const uint64_t foundLive = GetHighResolutionTicks();

    CreateObjectMapping();
    const uint64_t mapped = GetHighResolutionTicks();

    MarkManagers();
    MarkObjects();
    if (Object::GetLoadedObjectCount() != liveCount)
    {
        ReportMessageAtLine(
            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.",
            kLogModeError, kObjectsLoadedDuringCollectionLine);
    }
    const uint64_t marked = GetHighResolutionTicks();

    const int unloaded = DeleteUnmarkedObjects();
    const uint64_t deleted = GetHighResolutionTicks();
    Clear();

    PrintConsoleLog("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", unloaded,
                    static_cast<int>(Object::GetLoadedObjectCount()));
    PrintConsoleLog("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                    MillisecondsBetween(start, deleted), MillisecondsBetween(start, foundLive),
                    MillisecondsBetween(foundLive, mapped), MillisecondsBetween(mapped, marked),
                    MillisecondsBetween(marked, deleted));
    return unloaded;
}

void GenericSlowGarbageCollector::FindLiveObjects()
{
    dynamic_array<Object*> objects(kMemGarbageCollector);
    Object::FindAllDerivedObjectPointers(ClassID_Object, &objects, false);
    m_Records.reserve(objects.size());
    for (Object* object : objects)
    {
        const uint32_t flags = object->GetFlagsWord();
        Record record;
        record.object = object;
        record.word = (static_cast<uint32_t>(object->GetClassID()) & kClassIDMask) |
                      ((flags & kPersistentFlagsBit) != 0 ? kPersistentBit : 0u) |
                      ((flags & kNeverUnloadFlagsBit) != 0 ? kNeverUnloadBit : 0u);
        m_Records.push_back(record);
    }
}

void GenericSlowGarbageCollector::ChooseRoots()
{
    enum Choice
    {
        kRemove,
        kRoot,
        kCandidate
    };
    for (size_t i = 0; i < m_Records.size();)
    {
        const Record& record = m_Records[i];
        const int classID = static_cast<int>(record.word & kClassIDMask);
        const bool neverUnload = (record.word & kNeverUnloadBit) != 0;
        Choice choice;
        if ((record.word & kPersistentBit) != 0)
            choice = classID == ClassID_AssetBundle ? kRemove : (neverUnload ? kRoot : kCandidate);
        else if (classID == ClassID_GameObject || classID == ClassID_Transform || classID == ClassID_AssetBundle)
            choice = kRemove; // the scene's hierarchy is reached through its components
        else if (classID == ClassID_MonoBehaviour)
        {
            const Orvix::Component* component = ObjectCast<Orvix::Component>(record.object);
            const bool attached = component != nullptr && component->GetGameObjectPtr() != nullptr;
            choice = attached || neverUnload ? kRoot : kCandidate;
        }
        else if (Object::IsDerivedFromClassID(classID, ClassID_Component))
            choice = kRoot;
        else
            choice = neverUnload ? kRoot : kCandidate;

        if (choice == kRemove)
        {
            // The last record takes this place and is examined next; records
            // already examined never move, so root indices stay valid.
            m_Records[i] = m_Records.back();
            m_Records.pop_back();
            continue;
        }
        if (choice == kRoot)
            MarkRecord(static_cast<uint32_t>(i), m_Roots);
        ++i;
    }
}

void GenericSlowGarbageCollector::CreateObjectMapping()
{
    // Room for twice the records, so building never rehashes.
    m_IndexMap.Clear();
    m_IndexMap.Reserve(m_Records.size() * 2);
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if ((m_Records[i].word & kMarkedBit) != 0)
            continue;
        const int32_t key = m_Records[i].object->GetInstanceID();
        // The instance-ID map's marker keys name no object.
        if (key == InstanceIDToObjectMap::kEmptyKey || key == InstanceIDToObjectMap::kDeletedKey)
            continue;
        m_IndexMap.Insert(key, static_cast<uint32_t>(i));
    }
}

const uint32_t* GenericSlowGarbageCollector::FindIndex(int32_t instanceID) const
{
    if (instanceID == 0)
        return nullptr;
    return m_IndexMap.Find(instanceID);
}

void GenericSlowGarbageCollector::MarkRecord(uint32_t index, dynamic_array<uint32_t>& list)
{
    Record& record = m_Records[index];
    record.word |= kMarkedBit;
    if (!IsLeafClass(record.word & kClassIDMask))
        list.push_back(index);
}

void GenericSlowGarbageCollector::Mark(int instanceID, dynamic_array<uint32_t>& list)
{
    const uint32_t* index = FindIndex(instanceID);
    if (index == nullptr || (m_Records[*index].word & kMarkedBit) != 0)
        return;
    MarkRecord(*index, list);
}

void GenericSlowGarbageCollector::MarkInstanceID(int instanceID) { Mark(instanceID, m_WorkStack); }
void GenericSlowGarbageCollector::MarkRoot(int instanceID) { Mark(instanceID, m_Roots); }

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, uint32_t /*metaFlags*/)
{
    MarkInstanceID(instanceID);
    return instanceID;
}

void GenericSlowGarbageCollector::MarkManagers()
{
    for (int index = 0; index < kManagerCount; ++index)
    {
        if (GameManager* manager = GetManagerFromContext(index))
            MarkRoot(manager->GetInstanceID());
    }
}

void GenericSlowGarbageCollector::MarkObjects()
{
    m_ManagedLiveness = GetScriptingServices().BeginManagedLiveness(*this, m_Records.size());
    while (!m_Roots.empty() || !m_WorkStack.empty())
    {
        if (!m_Roots.empty())
        {
            const uint32_t root = m_Roots.back();
            m_Roots.pop_back();
            ProcessObject(root);
        }
        while (!m_WorkStack.empty())
        {
            const uint32_t index = m_WorkStack.back();
            m_WorkStack.pop_back();
            ProcessObject(index);
        }
    }
    if (m_ManagedLiveness)
        GetScriptingServices().EndManagedLiveness();
    m_ManagedLiveness = false;
}

void GenericSlowGarbageCollector::MarkObject(Object* object)
{
    if (object != nullptr)
        MarkInstanceID(object->GetInstanceID());
}

void GenericSlowGarbageCollector::ProcessGeneric(Object& object)
{
    PPtrRemapTransfer transfer(kNoTransferInstructionFlags, false);
    transfer.SetGenerateIDFunctor(this);
    object.TransferRemapPPtrs(transfer);
}

// Game objects, components and transforms link each other with plain
// pointers, so a kept one must keep its whole hierarchy: a game object marks
// its components and a component its game object whether or not they came
// from a file. (Leaving a file's game object unscanned, or a file's component
// without its game object, would delete the other half of a kept prefab and
// leave the survivor pointing at freed memory.)
void GenericSlowGarbageCollector::ProcessObject(uint32_t index)
{
    Object& object = *m_Records[index].object;
    switch (m_Records[index].word & kClassIDMask)
    {
    case ClassID_GameObject:
    {
        const Orvix::GameObject::Container& components =
            static_cast<Orvix::GameObject&>(object).GetComponentContainerInternal();
        for (size_t i = 0; i < components.size(); ++i)
            MarkObject(components[i].component);
        break;
    }
    case ClassID_Transform:
    {
        Transform& transform = static_cast<Transform&>(object);
        MarkObject(transform.GetGameObjectPtr());
        const Transform::TransformList& children = transform.GetChildrenInternal();
        for (size_t i = 0; i < children.size(); ++i)
            MarkObject(children[i]);
        MarkObject(transform.GetParent());
        break;
    }
    case ClassID_Material:
        if (!GetRendererServices().MarkReferencedObjects(*this, object))
            ProcessGeneric(object);
        break;
    case ClassID_MeshRenderer:
    case ClassID_MeshFilter:
        MarkObject(static_cast<Orvix::Component&>(object).GetGameObjectPtr());
        if (!GetRendererServices().MarkReferencedObjects(*this, object))
            ProcessGeneric(object);
        break;
    case ClassID_MeshCollider:
    case ClassID_BoxCollider:
        // Their reference transfer names their mesh and material.
        MarkObject(static_cast<Orvix::Component&>(object).GetGameObjectPtr());
        ProcessGeneric(object);
        break;
    case ClassID_MonoBehaviour:
        MarkObject(static_cast<Orvix::Component&>(object).GetGameObjectPtr());
        // The managed side knows what a running script holds; its serialized
        // fields are not walked then.
        if (m_ManagedLiveness)
            GetScriptingServices().MarkScriptComponent(*this, object);
        else
            ProcessGeneric(object);
        break;
    default:
        ProcessGeneric(object);
        break;
    }
}

int GenericSlowGarbageCollector::DeleteUnmarkedObjects()
{
    dynamic_array<int> unused(kMemGarbageCollector);
    dynamic_array<int> scripts(kMemGarbageCollector);
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        const Record& record = m_Records[i];
        if ((record.word & kMarkedBit) != 0)
            continue;
        const int instanceID = record.object->GetInstanceID();
        unused.push_back(instanceID);
        if ((record.word & kClassIDMask) == ClassID_MonoBehaviour)
            scripts.push_back(instanceID);
    }
    const size_t countBefore = Object::GetLoadedObjectCount();

    // Script code may destroy objects, so everything is looked up again by ID.
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        if (Object* script = Object::IDToPointer(scripts[i]))
            GetScriptingServices().CallShutdownCallbacks(*script);
    }

    // The batch would record a file's object as destroyed in its file (as a
    // destroy must): the file would stay pinned and the asset could never be
    // read again. An unloaded asset keeps its file association instead, and
    // leaves as a plain object.
    for (size_t i = 0; i < unused.size(); ++i)
    {
        Object* object = Object::IDToPointer(unused[i]);
        if (object != nullptr && object->IsPersistent())
            object->SetPersistent(false);
    }
    DeleteObjectsByInstanceID(unused.data(), unused.size());

    const size_t countAfter = Object::GetLoadedObjectCount();
    return countBefore > countAfter ? static_cast<int>(countBefore - countAfter) : 0;
}

int CollectUnusedAssets(int flag)
{
    GenericSlowGarbageCollector collector;
    return collector.CollectUnusedAssets(flag);
}

// --- Everything an object references --------------------------------------------------

namespace
{
class AllReferencesCollector : public GenerateIDFunctor
{
public:
    explicit AllReferencesCollector(dynamic_array<int>& out) : m_Out(out), m_Pending(kMemTempAlloc) {}

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t /*metaFlags*/) override
    {
        Add(instanceID);
        return instanceID;
    }

    void Add(int instanceID)
    {
        if (instanceID == 0 || m_Visited.count(instanceID) != 0)
            return;
        // An object that is not loaded cannot be destroyed with the scene.
        if (Object::IDToPointer(instanceID) == nullptr)
            return;
        m_Visited.insert(instanceID);
        m_Out.push_back(instanceID);
        m_Pending.push_back(instanceID);
    }

    // Visits pending objects from an explicit stack: long chains stay off the call stack.
    void VisitPending()
    {
        while (!m_Pending.empty())
        {
            const int instanceID = m_Pending.back();
            m_Pending.pop_back();
            Object* object = Object::IDToPointer(instanceID);
            if (object == nullptr)
                continue;
            PPtrRemapTransfer transfer(kNoTransferInstructionFlags, false);
            transfer.SetGenerateIDFunctor(this);
            object->TransferRemapPPtrs(transfer);
        }
    }

private:
    dynamic_array<int>& m_Out;
    dynamic_array<int> m_Pending;
    std::set<int> m_Visited;
};
}

void CollectObjectAndAllReferences(Object& object, dynamic_array<int>& outInstanceIDs)
{
    AllReferencesCollector collector(outInstanceIDs);
    collector.Add(object.GetInstanceID());
    collector.VisitPending();
}
