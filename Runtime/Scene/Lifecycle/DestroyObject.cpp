#include "Runtime/Scene/Lifecycle/DestroyObject.h"

#include <cstddef>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtilityHelpers.h"
#include "Runtime/Scene/Lifecycle/BatchDelete.h"
#include "Runtime/Scene/Lifecycle/ComponentRules.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Scene/Transform/Transform.h"

using Orvix::Component;
using Orvix::GameObject;

namespace
{
const char kDestroyMultipleTimes[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kDestroyWhileActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";


void DestroyComponentWithChecks(Component& component, bool skipDependencyCheck)
{
    const int instanceID = component.GetInstanceID();
    if (component.GetClassID() == ClassID_MonoBehaviour && GetScriptComponentBridge().IsScriptComponentBeingDestroyed(component))
    {
        ReportErrorAtLine(kDestroyMultipleTimes, 1354, instanceID);
        return;
    }
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr)
    {
        component.WillDestroyComponent();
        if (StillExists(instanceID, &component))
            DestroySingleObject(&component);
        return;
    }
    if (GetDestroyImmediateDisallowed())
    {
        ReportErrorAtLine("Destroying components immediately is not permitted during physics trigger/contact, animation event "
                          "callbacks or OnValidate. You must use Destroy instead.",
                          1364, instanceID);
        return;
    }
    if (go->IsDestroying())
    {
        ReportErrorAtLine(kDestroyMultipleTimes, 1370, instanceID);
        return;
    }
    if (go->IsActivating())
    {
        ReportErrorAtLine("Cannot destroy Component while GameObject is being activated or deactivated.", 1377, go->GetInstanceID());
        return;
    }
    // The Transform holds the hierarchy's links both ways: it goes only with
    // its game object, so its refusal stands even when dependents are not asked.
    if (!skipDependencyCheck || component.GetClassID() == ClassID_Transform)
    {
        EngineString text;
        if (!CanRemoveComponent(component, -1, &text))
        {
            ReportErrorAtLine(text.c_str(), 1384, instanceID);
            return;
        }
    }
    if (component.GetClassID() == ClassID_RectTransform)
    {
        EngineString text = FormatText("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please "
                                       "call 'Destroy' on the game object instead. Destroying the RectTransform component is not "
                                       "allowed.",
                                       go->GetName());
        ReportErrorAtLine(text.c_str(), 1398, instanceID);
        return;
    }

    if (go->IsActiveInHierarchy())
    {
        component.Deactivate(1);
        if (!StillExists(instanceID, &component))
            return;
    }
    component.WillDestroyComponent();
    if (!StillExists(instanceID, &component))
        return;
    // The callbacks may have moved it; look for it on the game object it has now.
    GameObject* owner = component.GetGameObjectPtr();
    const int index = owner != nullptr ? owner->GetComponentIndex(&component) : -1;
    if (index < 0)
        ReportErrorAtLine("Component Removing internal failure", 1424, instanceID);
    else
        owner->RemoveComponentAtIndex(static_cast<size_t>(index));
    // Out of every list now: deleting it leaves nothing dangling.
    DestroySingleObject(&component);
}

GameObject* ParentGameObject(const GameObject& go)
{
    Transform* transform = go.GetTransformComponent();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? GameObjectOfTransform(*parent) : nullptr;
}

void DestroyGameObjectWithChecks(GameObject& go)
{
    const int instanceID = go.GetInstanceID();
    if (GetDestroyImmediateDisallowed())
    {
        ReportErrorAtLine("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                          "callbacks or OnValidate. You must use Destroy instead.",
                          1442, instanceID);
        return;
    }
    if (go.IsDestroying())
    {
        ReportErrorAtLine(kDestroyMultipleTimes, 1449, instanceID);
        return;
    }
    if (go.IsActivating())
    {
        ReportErrorAtLine(kDestroyWhileActivating, 1455, instanceID);
        return;
    }
    GameObject* parent = ParentGameObject(go);
    if (parent != nullptr && parent->IsActivating())
    {
        ReportErrorAtLine(kDestroyWhileActivating, 1465, instanceID);
        return;
    }
    DestroyGameObjectHierarchy(go);
}

// Parent before children: announces the destruction and counts the objects.
// A game object in the middle of its activation is left out with its subtree.
void CountHierarchyForDestruction(GameObject& go, size_t& count)
{
    if (go.IsActivating())
    {
        ReportErrorAtLine(kDestroyWhileActivating, 1240, go.GetInstanceID());
        return;
    }
    go.WillDestroyGameObject();
    count += go.GetComponentCount() + 1;
    ForEachChildGameObject(go, [&count](GameObject& child) { CountHierarchyForDestruction(child, count); });
}

// Children first, then the components, then the game object itself. A game
// object being activated survives as a root with its whole subtree: deleting
// its children would leave it pointing at freed transforms.
void CollectHierarchyForDestruction(GameObject& go, DeleteBatch& batch)
{
    Transform* transform = go.GetTransformComponent();
    if (go.IsActivating())
    {
        if (transform != nullptr && transform->GetParent() != nullptr)
        {
            transform->RemoveFromParent(false);
            transform->SetParentInternal(nullptr);
            transform->InvalidateCachedSubtree();
        }
        ReportErrorAtLine(kDestroyWhileActivating, 1223, go.GetInstanceID());
        return;
    }
    if (transform != nullptr)
    {
        for (size_t i = 0; i < transform->GetChildrenCount();)
        {
            const size_t before = transform->GetChildrenCount();
            GameObject* child = GameObjectOfTransform(transform->GetChild(i));
            if (child != nullptr)
                CollectHierarchyForDestruction(*child, batch);
            if (transform->GetChildrenCount() == before)
                ++i;
        }
    }
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* component = &go.GetComponentAtIndex(i);
        if (component != nullptr)
            AddToDeleteBatch(component, batch);
    }
    // A script may have re-activated it while it was being announced; its
    // destructor may run on the batch-delete thread and must not touch the lists.
    go.UnlinkFromActiveListForDestruction();
    AddToDeleteBatch(&go, batch);
}
}

void DestroyObjectWithChecks(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(ClassID_Component))
    {
        Component* component = ObjectCast<Component>(object);
        if (component != nullptr)
            DestroyComponentWithChecks(*component, skipDependencyCheck);
        else
            DestroySingleObject(object);
        return;
    }
    if (object->GetClassID() == ClassID_GameObject)
    {
        GameObject* go = ObjectCast<GameObject>(object);
        if (go != nullptr)
            DestroyGameObjectWithChecks(*go);
        else
            DestroySingleObject(object);
        return;
    }
    if (object->GetClassID() == ClassID_AssetBundle)
    {
        ReportErrorAtLine("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.",
                          1477, object->GetInstanceID());
        return;
    }
    DestroySingleObject(object);
}

void DestroyGameObjectHierarchy(GameObject& go)
{
    go.Deactivate(2);

    size_t count = 0;
    CountHierarchyForDestruction(go, count);
    // A destroy callback may have activated it again: its components must be
    // out of every update list before they are deleted (nothing when inactive).
    go.Deactivate(2);

    Transform* transform = go.GetTransformComponent();
    if (transform != nullptr && transform->GetParent() != nullptr)
    {
        transform->RemoveFromParent(true);
        transform->SetParentInternal(nullptr);
    }

    if (count == 0)
        return;
    DeleteBatch batch;
    BeginDeleteBatch(batch, count);
    CollectHierarchyForDestruction(go, batch);
    EndDeleteBatch(batch);
}
