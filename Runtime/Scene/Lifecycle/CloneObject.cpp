#include "Runtime/Scene/Lifecycle/CloneObject.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/SequentialWriter.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Core/Utilities/Environment/RuntimeScratch.h"

using Orvix::Component;
using Orvix::GameObject;

namespace
{
// Originals are written with the copy-through-memory bit, so classes leave
// out the component/game-object links and the hierarchy fields; the read
// into the fresh copy carries bit 28 as well.
const uint32_t kCloneWriteFlags = kPerformCopyThroughMemory;
const uint32_t kCloneReadFlags = kPerformCopyThroughMemory | 0x10000000u;
const size_t kInitialRemapCapacity = 64;

// The working storage of one clone or wake-up, kept between calls (emptied,
// not freed), so that a steady stream of clones allocates only the copies
// themselves. Script code runs inside a clone (a script's copy, Awake) and
// may clone again: each nesting level has a record of its own.
struct CloneScratch
{
    CloneScratch() : remap(kMemDynamicArray), cacheWriter(kMemSerialization), remapper(kCloneWriteFlags, true), queue(kMemDefault) {}

    TempRemapTable remap;                // InstantiateObject's list
    BlockMemoryCacheWriter cacheWriter;  // the originals' streamed state
    PPtrRemapTransfer remapper;          // balanced after each object: one 0 meta flag entry
    LoadedObjectQueue queue;             // the wake-up's buckets
    EngineString name;                   // the root copy's new name
};

// One record per nesting level; the records stay where they are as levels are added.
class CloneScratchLevels
{
public:
    CloneScratchLevels() : m_Levels(kMemDynamicArray), m_Depth(0) {}
    ~CloneScratchLevels() { Release(); }
    // The runtime's cleanup assigns an empty set: the records go.
    CloneScratchLevels& operator=(CloneScratchLevels&& other)
    {
        Release();
        m_Levels.swap(other.m_Levels);
        m_Depth = other.m_Depth;
        other.m_Depth = 0;
        return *this;
    }

    CloneScratch& Enter()
    {
        if (m_Depth == m_Levels.size())
            m_Levels.push_back(new CloneScratch());
        return *m_Levels[m_Depth++];
    }
    void Leave()
    {
        CloneScratch& scratch = *m_Levels[--m_Depth];
        scratch.remap.clear();
        scratch.queue.ClearForReuse();
        scratch.name.clear();
    }

private:
    void Release()
    {
        for (size_t i = 0; i < m_Levels.size(); ++i)
            delete m_Levels[i];
        m_Levels.clear_dealloc();
        m_Depth = 0;
    }

    dynamic_array<CloneScratch*> m_Levels;
    size_t m_Depth;
};

// The next level's record for the lifetime of the lease.
class CloneScratchLease
{
public:
    CloneScratchLease() : m_Scratch(RuntimeScratch<CloneScratchLevels>().Enter()) {}
    ~CloneScratchLease() { RuntimeScratch<CloneScratchLevels>().Leave(); }
    CloneScratch& Get() { return m_Scratch; }

private:
    CloneScratchLease(const CloneScratchLease&) = delete;
    CloneScratchLease& operator=(const CloneScratchLease&) = delete;
    CloneScratch& m_Scratch;
};

bool OriginalLess(const ClonePair& a, const ClonePair& b)
{
    return a.original < b.original;
}

// The copy of an original in the sorted list; 0 when it was not copied.
int32_t FindCopyID(const TempRemapTable& remap, int32_t originalID)
{
    const ClonePair key = {originalID, 0};
    const ClonePair* found = std::lower_bound(remap.begin(), remap.end(), key, OriginalLess);
    if (found != remap.end() && found->original == originalID)
        return found->copy;
    return 0;
}

// Redirects references to originals of the copied set to their copies.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& remap) : m_Remap(remap) {}

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t /*metaFlags*/) override
    {
        const int32_t copy = FindCopyID(m_Remap, instanceID);
        return copy != 0 ? copy : instanceID;
    }

private:
    const TempRemapTable& m_Remap;
};

void ReportCopyFailure(const Object& original)
{
    char message[512];
    snprintf(message, sizeof(message), "Could not create a copy of '%s' (%s): the object was not cloned.",
             original.GetName(), original.GetClassName());
    ErrorStringWithContext(message, original.GetInstanceID());
}

// A new registered object of the original's class; null when
// the class cannot make one. Script components take over the original's
// script before any data is read into them. The caller holds the registry lock.
Object* CloneSingleObjectRaw(Object& object)
{
    const int classID = object.GetClassID();
    Object* copy = Object::CreateByClassID(classID, 0, kMemCloneObjects, kCreateObjectDefaultNoLock);
    if (copy == nullptr)
        return nullptr;
    if (Object::IsDerivedFromClassID(classID, ClassID_MonoBehaviour))
    {
        Component* copyComponent = CastToComponent(copy);
        Component* originalComponent = CastToComponent(&object);
        if (copyComponent != nullptr && originalComponent != nullptr)
        {
            const int copyID = copy->GetInstanceID();
            GetScriptComponentBridge().CopyScriptFrom(*copyComponent, *originalComponent);
            // The script's own code may destroy the new component.
            if (Object::IDToPointer(copyID) != copy)
                return nullptr;
        }
    }
    return copy;
}

bool CloneSingleObject(Object& object, TempRemapTable& remap)
{
    Object* copy = CloneSingleObjectRaw(object);
    if (copy == nullptr)
    {
        ReportCopyFailure(object);
        return false;
    }
    const ClonePair pair = {object.GetInstanceID(), copy->GetInstanceID()};
    remap.push_back(pair);
    return true;
}

// Copies the game object, its components and (through its Transform) every
// child hierarchy. outCopy gets the copied Transform, null for a game object
// without one. False when a copy could not be made: what was made so far is
// in `remap` for the caller to take back.
bool CloneGameObjectHierarchy(GameObject& go, Transform* transform, TempRemapTable& remap, Transform*& outCopy)
{
    outCopy = nullptr;
    Object* created = Object::CreateByClassID(ClassID_GameObject, 0, kMemCloneObjects, kCreateObjectDefaultNoLock);
    if (created == nullptr)
    {
        ReportCopyFailure(go);
        return false;
    }
    GameObject& copy = *static_cast<GameObject*>(created);
    const ClonePair goPair = {go.GetInstanceID(), copy.GetInstanceID()};
    remap.push_back(goPair);

    GameObject::CopyBasicState(go, copy);

    const GameObject::Container& components = go.GetComponentContainerInternal();
    copy.GetComponentContainerInternal().reserve(components.size());
    for (size_t i = 0; i < components.size(); ++i)
    {
        Component* component = components[i].component;
        if (component == nullptr)
            continue;
        Object* componentCopy = CloneSingleObjectRaw(*component);
        if (componentCopy == nullptr)
        {
            ReportCopyFailure(*component);
            return false;
        }
        copy.AddComponentNoNotify(static_cast<Component*>(componentCopy));
        const ClonePair pair = {component->GetInstanceID(), componentCopy->GetInstanceID()};
        remap.push_back(pair);
    }

    if (transform == nullptr)
        return true;
    Transform* transformCopy = copy.GetTransformComponent();
    if (transformCopy == nullptr)
        return true;
    transformCopy->CopyLocalTRS(*transform);

    const Transform::TransformList& children = transform->GetChildrenInternal();
    Transform::TransformList& childCopies = transformCopy->GetChildrenInternal();
    childCopies.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i)
    {
        Transform* child = children[i];
        GameObject* childGO = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childGO == nullptr)
            continue;
        Transform* childCopy = nullptr;
        if (!CloneGameObjectHierarchy(*childGO, child, remap, childCopy))
            return false;
        if (childCopy != nullptr)
        {
            childCopy->SetParentInternal(transformCopy);
            childCopies.push_back(childCopy);
        }
    }
    outCopy = transformCopy;
    return true;
}

// Takes back every copy of an abandoned clone: links among the copies are
// cut first so that no deletion walks into a copy already gone.
void DestroyPartialClones(TempRemapTable& remap)
{
    for (size_t i = 0; i < remap.size(); ++i)
    {
        Object* copy = Object::IDToPointer(remap[i].copy);
        if (copy == nullptr)
            continue;
        if (GameObject* go = ObjectCast<GameObject>(copy))
            go->GetComponentContainerInternal().clear();
        if (Transform* transform = ObjectCast<Transform>(copy))
        {
            transform->GetChildrenInternal().clear();
            transform->SetParentInternal(nullptr);
        }
        if (Component* component = ObjectCast<Component>(copy))
            component->SetGameObjectInternal(nullptr);
    }
    for (size_t i = 0; i < remap.size(); ++i)
    {
        Object* copy = Object::IDToPointer(remap[i].copy);
        if (copy != nullptr)
            DeleteObject(copy);
    }
    remap.clear();
}

// Produces every copy under the registry lock. False when a copy failed.
bool CollectAndProduceClones(Object& original, TempRemapTable& remap)
{
    remap.reserve(kInitialRemapCapacity);
    GameObject* root = ObjectCast<GameObject>(original);
    Component* component = root == nullptr ? CastToComponent(&original) : nullptr;
    if (component != nullptr)
        root = component->GetGameObjectPtr();

    LockObjectRegistry();
    bool produced;
    if (root != nullptr)
    {
        Transform* transformCopy = nullptr;
        produced = CloneGameObjectHierarchy(*root, root->GetTransformComponent(), remap, transformCopy);
    }
    else
        produced = CloneSingleObject(original, remap);
    UnlockObjectRegistry();

    if (!produced)
        return false;
    std::sort(remap.begin(), remap.end(), OriginalLess);
    return true;
}

// Streams one original into its copy through the shared block writer, then
// redirects the copy's references.
void CopySerializedState(Object& original, Object& copy, BlockMemoryCacheWriter& cacheWriter, PPtrRemapTransfer& remapper)
{
    SequentialWriter writer(kCloneWriteFlags);
    writer.BeginWriting(cacheWriter);
    original.TransferStreamWrite(writer);
    const uint32_t length = writer.GetPosition();
    // Into memory: finishing only fixes the length and cannot fail.
    (void)writer.FinishWriting();

    MemoryCacherReadBlocks blocks(cacheWriter.GetCacheBlocks(), length, BlockMemoryCacheWriter::kBlockSize);
    SequentialReader reader(kCloneReadFlags, copy.GetMemoryLabel());
    reader.BeginReading(blocks, 0, length);
    copy.TransferStreamRead(reader);
    const bool ranOut = reader.GetCache().IsOutOfBounds();
    const uint32_t end = reader.End();
    if (ranOut || end != length)
        ErrorStringWithContext("Error while reading serialized data.", copy.GetInstanceID());

    copy.TransferRemapPPtrs(remapper);
}

void AppendCloneSuffix(Object& copy, EngineString& name)
{
    name.assign(copy.GetName());
    name += "(Clone)";
    copy.SetName(name.c_str());
}

Object* CloneObjectWith(Object* original, TempRemapTable& remap, CloneScratch& scratch)
{
    remap.clear();
    if (original == nullptr)
        return nullptr;
    if (!CollectAndProduceClones(*original, remap))
    {
        DestroyPartialClones(remap);
        return nullptr;
    }

    RemapFunctorTempRemapTable functor(remap);
    PPtrRemapTransfer& remapper = scratch.remapper;
    remapper.SetGenerateIDFunctor(&functor);
    for (size_t i = 0; i < remap.size(); ++i)
    {
        Object* source = PPtrDereferenceObject(remap[i].original);
        if (source == nullptr)
            continue;
        // Game objects and plain Transforms were copied directly.
        const int classID = source->GetClassID();
        if (classID == ClassID_GameObject || classID == ClassID_Transform)
            continue;
        Object* copy = PPtrDereferenceObject(remap[i].copy);
        if (copy == nullptr)
            continue;
        // A prefab's script behaviour may still wait for its script asset;
        // its fields are only there to copy once it has its instance.
        if (classID == ClassID_MonoBehaviour)
            GetScriptingServices().PrepareLoadedScripts(&source, 1);
        CopySerializedState(*source, *copy, scratch.cacheWriter, remapper);
    }
    remapper.SetGenerateIDFunctor(nullptr);

    return PPtrDereferenceObject(FindCopyID(remap, original->GetInstanceID()));
}

void AwakeClonedObjectsWith(TempRemapTable& remap, LoadedObjectQueue& queue)
{
    // The activation's queue wakes by the same class buckets as loading;
    // within a bucket it keeps the order of the remap list.
    for (size_t i = 0; i < remap.size(); ++i)
    {
        Object* copy = PPtrDereferenceObject(remap[i].copy);
        if (copy == nullptr)
            continue;
        copy->SetHideFlags(0);
        queue.Add(*copy);
    }
    queue.AwakeAll(kAwakeInstantiated, false);
}

// The copy, unless waking the copies destroyed it.
Object* SurvivingCopy(int copyID)
{
    return copyID != 0 ? Object::IDToPointer(copyID) : nullptr;
}
}

Object* PPtrDereferenceObject(int instanceID)
{
    return DereferenceInstanceID(instanceID, kDereferenceMainThread);
}

Component* CastToComponent(Object* object)
{
    return ObjectCast<Component>(object);
}

Object* CloneObjectImpl(Object* original, TempRemapTable& remap)
{
    CloneScratchLease scratch;
    return CloneObjectWith(original, remap, scratch.Get());
}

void AwakeClonedObjects(TempRemapTable& remap)
{
    CloneScratchLease scratch;
    AwakeClonedObjectsWith(remap, scratch.Get().queue);
}

// The copy placed at `position` and `rotation` when given (both or neither).
static Object* InstantiateObjectPlaced(Object* original, const Vector3f* position, const Quaternionf* rotation)
{
    CloneScratchLease lease;
    CloneScratch& scratch = lease.Get();
    Object* copy = CloneObjectWith(original, scratch.remap, scratch);
    if (copy == nullptr)
        return nullptr;
    const int copyID = copy->GetInstanceID();

    Transform* transform = nullptr;
    if (position != nullptr)
    {
        if (GameObject* go = ObjectCast<GameObject>(copy))
            transform = go->GetTransformComponent();
        else if (Component* component = CastToComponent(copy))
            transform = component->GetTransformPtr();
    }

    AppendCloneSuffix(*copy, scratch.name);
    if (transform != nullptr)
    {
        // A rectangle transform derives its pose from its layout: set it up first.
        if (transform->IsDerivedFrom(ClassID_RectTransform))
            transform->OnCreatedOrLoaded(kAwakeDefault);
        transform->SetPosition(*position);
        transform->SetRotationSafe(*rotation);
    }
    AwakeClonedObjectsWith(scratch.remap, scratch.queue);
    return SurvivingCopy(copyID);
}

Object* InstantiateObject(Object* original)
{
    return InstantiateObjectPlaced(original, nullptr, nullptr);
}

Object* InstantiateObjectAt(Object* original, const Vector3f& position, const Quaternionf& rotation)
{
    return InstantiateObjectPlaced(original, &position, &rotation);
}
