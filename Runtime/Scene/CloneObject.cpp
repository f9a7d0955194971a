#include "Runtime/Scene/CloneObject.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"
#include "Runtime/Scene/Component.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/ScriptComponentBridge.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/MemoryCacheWriter.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SequentialReader.h"
#include "Runtime/Serialization/SequentialWriter.h"
#include "Runtime/Serialization/TransferFlags.h"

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
    remap.clear_dealloc();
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
    writer.FinishWriting();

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

void AppendCloneSuffix(Object& copy)
{
    EngineString name(copy.GetName());
    name += "(Clone)";
    copy.SetName(name.c_str());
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
    remap.clear();
    if (original == nullptr)
        return nullptr;
    if (!CollectAndProduceClones(*original, remap))
    {
        DestroyPartialClones(remap);
        return nullptr;
    }

    BlockMemoryCacheWriter cacheWriter(kMemSerialization);
    RemapFunctorTempRemapTable functor(remap);
    PPtrRemapTransfer remapper(kCloneWriteFlags, true);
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
        CopySerializedState(*source, *copy, cacheWriter, remapper);
    }

    return PPtrDereferenceObject(FindCopyID(remap, original->GetInstanceID()));
}

void AwakeClonedObjects(TempRemapTable& remap)
{
    // The activation's queue wakes by the same class buckets as loading;
    // within a bucket it keeps the order of the remap list.
    LoadedObjectQueue queue(kMemDefault);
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

Object* InstantiateObject(Object* original)
{
    TempRemapTable remap(kMemDynamicArray);
    Object* copy = CloneObjectImpl(original, remap);
    if (copy == nullptr)
        return nullptr;
    const int copyID = copy->GetInstanceID();
    AppendCloneSuffix(*copy);
    AwakeClonedObjects(remap);
    return SurvivingCopy(copyID);
}

Object* InstantiateObjectAt(Object* original, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable remap(kMemDynamicArray);
    Object* copy = CloneObjectImpl(original, remap);
    if (copy == nullptr)
        return nullptr;
    const int copyID = copy->GetInstanceID();

    Transform* transform = nullptr;
    if (GameObject* go = ObjectCast<GameObject>(copy))
        transform = go->GetTransformComponent();
    else if (Component* component = CastToComponent(copy))
        transform = component->GetTransformPtr();

    AppendCloneSuffix(*copy);
    if (transform != nullptr)
    {
        // A rectangle transform derives its pose from its layout: set it up first.
        if (transform->IsDerivedFrom(ClassID_RectTransform))
            transform->OnCreatedOrLoaded(kAwakeDefault);
        transform->SetPosition(position);
        transform->SetRotationSafe(rotation);
    }
    AwakeClonedObjects(remap);
    return SurvivingCopy(copyID);
}
