/*
 * Answers questions about components, tagged game objects and object text by walking live
 * structures: the transform chain upward, the child tree downward, or the circular list of active
 * tagged game objects. No result is kept between calls, so a repeated query repeats its walk.
 * Script components share one class ID, so telling them apart goes through the script bridge,
 * which supplies the managed class to compare. Functions that fill an array append to it and leave
 * its earlier contents in place.
 */
#include "Runtime/Scene/GameObject/GameObjectLookup.h"

#include <cstdio>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtilityHelpers.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Transform/Transform.h"

using Orvix::Component;
using Orvix::GameObject;

Component* FindComponentInParents(GameObject& go, int classID)
{
    Transform* transform = go.GetTransformComponent();
    // Without a transform there is no parent chain to climb, so only the game object itself is
    // asked.
    if (transform == nullptr)
        return go.QueryComponentExactClassID(classID);
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
    {
        GameObject* owner = GameObjectOfTransform(*t);
        // A transform without a game object is passed over and the climb goes on to its parent.
        Component* found = owner != nullptr ? owner->QueryComponentExactClassID(classID) : nullptr;
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

namespace
{
// Sets both the activity filter and the class test of the walk below: kVisitAllExact compares
// class IDs for equality, the other two accept derived classes.
enum ChildrenVisit
{
    kVisitActiveOnly,
    kVisitAllDerived,
    kVisitAllExact
};

void CollectComponentsInChildren(GameObject& go, ChildrenVisit visit, int classID, dynamic_array<Component*>& out)
{
    // An inactive game object loses only its own components here; the recursion below still runs
    // for its children.
    if (visit != kVisitActiveOnly || go.IsActiveInHierarchy())
    {
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
        {
            const int componentClassID = go.GetComponentClassIDAtIndex(i);
            const bool matches = visit == kVisitAllExact ? componentClassID == classID
                                                         : Object::IsDerivedFromClassID(componentClassID, classID);
            if (matches)
                out.push_back(&go.GetComponentAtIndex(i));
        }
    }
    // A parent's matches come before its children's, and one branch is finished before the next:
    // for A with children B and C, where B has child D, out is filled in the order A, B, D, C.
    ForEachChildGameObject(go, [&](GameObject& child) { CollectComponentsInChildren(child, visit, classID, out); });
}
}

void GetComponentsInChildren(GameObject& go, bool includeInactive, int classID, dynamic_array<Component*>& out)
{
    CollectComponentsInChildren(go, includeInactive ? kVisitAllDerived : kVisitActiveOnly, classID, out);
}

void GetComponentsInChildrenDerived(GameObject& go, int classID, dynamic_array<Component*>& out)
{
    CollectComponentsInChildren(go, kVisitAllDerived, classID, out);
}

void GetComponentsInChildrenExactClass(GameObject& go, int classID, dynamic_array<Component*>& out)
{
    CollectComponentsInChildren(go, kVisitAllExact, classID, out);
}

Component* GetComponentWithScript(GameObject& go, int classID, Object* scriptRecord)
{
    // The script record matters only for ClassID_MonoBehaviour; for another class it is ignored,
    // null or not.
    if (classID != ClassID_MonoBehaviour)
        return go.QueryComponentByType(classID);
    if (scriptRecord == nullptr)
        return nullptr;
    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    ScriptingClassPtr klass = bridge.GetScriptRecordClass(scriptRecord);
    if (klass == nullptr)
        return nullptr;
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
            continue;
        Component& component = go.GetComponentAtIndex(i);
        // The record's class is passed as the base, so a component whose script derives from it
        // matches, while one whose script is a parent of it does not.
        if (ClassIsOrDerives(bridge.GetScriptClass(component), klass))
            return &component;
    }
    return nullptr;
}

bool IsComponentOfScriptClass(const Component& component, ScriptingClassPtr scriptClass)
{
    if (scriptClass == nullptr)
        return false;
    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    ScriptingClassPtr klass = component.GetClassID() == ClassID_MonoBehaviour ? bridge.GetScriptClass(component)
                                                                              : bridge.GetManagedClassForClassID(component.GetClassID());
    return ClassIsOrDerives(klass, scriptClass);
}

GameObject* FindGameObjectWithTag(int tag)
{
    const Orvix::ActiveGameObjectNode& sentinel = GameObject::GetActiveGameObjectList(Orvix::kActiveTaggedGameObjects);
    // The list is circular around a sentinel whose owner is never read: the walk starts after it
    // and ends on reaching it, so an empty list makes no pass.
    for (const Orvix::ActiveGameObjectNode* node = sentinel.next; node != &sentinel; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            return node->owner;
    }
    return nullptr;
}

void FindGameObjectsWithTag(int tag, dynamic_array<GameObject*>& out)
{
    const Orvix::ActiveGameObjectNode& sentinel = GameObject::GetActiveGameObjectList(Orvix::kActiveTaggedGameObjects);
    for (const Orvix::ActiveGameObjectNode* node = sentinel.next; node != &sentinel; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            out.push_back(node->owner);
    }
}

Component* FindMainCamera()
{
    const int kMainCameraTag = 5;
    const Orvix::ActiveGameObjectNode& sentinel = GameObject::GetActiveGameObjectList(Orvix::kActiveTaggedGameObjects);
    for (const Orvix::ActiveGameObjectNode* node = sentinel.next; node != &sentinel; node = node->next)
    {
        if (node->owner->GetTag() != kMainCameraTag)
            continue;
        Component* camera = node->owner->QueryComponentExactClassID(ClassID_Camera);
        Behaviour* behaviour = ObjectCast<Behaviour>(camera);
        // A tagged game object without a Camera, or with a disabled one, does not end the search;
        // the walk moves on to the next node.
        if (behaviour != nullptr && behaviour->GetEnabled())
            return camera;
    }
    return nullptr;
}

int TagFromName(ScriptingStringPtr name)
{
    if (name == nullptr)
    {
        RaiseNullException("Tag: tag name is null.");
        return -1;
    }
    const EngineString text = ScriptingStringToUtf8(name);
    const int tag = StringToTag(text.c_str());
    if (tag == -1)
    {
        RaiseOrvixException("Tag: %s is not defined.", text.c_str());
        return -1;
    }
    return tag;
}

int FormatObjectText(Object* object, char* buffer, size_t size)
{
    if (object == nullptr)
        return snprintf(buffer, size, "null");
    // Stays null for engine objects and for script components without a script class; both then
    // print the engine namespace and class name.
    ScriptingClassPtr script = nullptr;
    if (object->GetClassID() == ClassID_MonoBehaviour)
    {
        Component* component = ObjectCast<Component>(object);
        if (component != nullptr)
            script = GetScriptComponentBridge().GetScriptClass(*component);
    }
    const char* ns = "OrvixEngine";
    const char* typeName = object->GetClassName();
    if (script != nullptr)
    {
        ns = ScriptingClassGetNamespace(script);
        typeName = ScriptClassName(script);
    }
    // A script class outside any namespace is printed without the dot: Enemy on an object named
    // Orc gives "Orc (Enemy)", and in namespace Game it gives "Orc (Game.Enemy)".
    if (ns != nullptr && ns[0] != '\0')
        return snprintf(buffer, size, "%s (%s.%s)", object->GetName(), ns, typeName);
    return snprintf(buffer, size, "%s (%s)", object->GetName(), typeName);
}

EngineString ObjectToString(Object* object)
{
    char text[256];
    const int length = FormatObjectText(object, text, sizeof(text));
    if (length < 0)
        return EngineString();
    // The length excludes the terminator: 255 characters still fit in the 256 bytes, while 256 do
    // not and take the second pass below.
    if (static_cast<size_t>(length) < sizeof(text))
        return EngineString(text, static_cast<size_t>(length));
    EngineString longer(static_cast<size_t>(length), '\0');
    // The size passed must count the terminator, which lands just past the last character; with
    // size() alone the final character would be cut.
    FormatObjectText(object, &longer[0], longer.size() + 1);
    return longer;
}

void OpenConsoleFile()
{
    ReportErrorAtLine("Opening Console File is not supported on this platform.", 490, 0);
}
