#pragma once
#include "Tests/Common/CapturedConsole.h"
// Shared by the scene suites: class and message start-up, recording
// components, console capture and a synchronous hierarchy delete.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtility.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace SceneTest
{
using Orvix::Component;
using Orvix::GameObject;

// Everything the recording components saw, in order.
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

inline std::vector<std::string> EventsStartingWith(const char* prefix)
{
    std::vector<std::string> out;
    for (const std::string& e : Events())
    {
        if (e.compare(0, strlen(prefix), prefix) == 0)
            out.push_back(e);
    }
    return out;
}

// A component that records its wake-ups, deactivations and the messages it
// receives as "<what>:<label>[:<value>]". Its class ID decides which
// messages reach it (handlers are registered per class ID below) and its
// bucket in the awake queue.
class RecordingComponent : public Component
{
public:
    explicit RecordingComponent(MemLabelIdentifier label) : Component(label) { m_Label[0] = 0; }
    void SetLabel(const char* label) { snprintf(m_Label, sizeof(m_Label), "%s", label); }
    const char* GetLabel() const { return m_Label; }

    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override { Record("awake", mode); }
    void Deactivate(int operation) override
    {
        Record("deactivate", operation);
        if (onDeactivate)
            onDeactivate(*this);
    }
    void WillDestroyComponent() override { Record("willdestroy"); }

    void Record(const char* what) { Events().push_back(std::string(what) + ":" + m_Label); }
    void Record(const char* what, int value) { Events().push_back(std::string(what) + ":" + m_Label + ":" + std::to_string(value)); }

    void (*onDeactivate)(RecordingComponent&) = nullptr;
    void (*onMessage)(RecordingComponent&, int messageID) = nullptr;

private:
    char m_Label[32];
};

template<int ClassID>
class TestComponent : public RecordingComponent
{
public:
    explicit TestComponent(MemLabelIdentifier label) : RecordingComponent(label) {}
    int GetClassIDVirtual() const override { return ClassID; }
};

// Listening classes (every scene message handled): Rigidbody and MonoBehaviour.
typedef TestComponent<ClassID_Rigidbody> BodyComponent;
typedef TestComponent<ClassID_MonoBehaviour> ScriptComponent;
// Hears the parent-change messages only.
typedef TestComponent<ClassID_Animator> AnimatorComponent;
// Classes without handlers.
typedef TestComponent<ClassID_MeshFilter> MeshComponent;
typedef TestComponent<ClassID_CircleCollider2D> Collider2DComponent;
typedef TestComponent<ClassID_Canvas> CanvasComponent;

// A Transform-derived stand-in for the UI's rectangle transform.
class RectLikeTransform : public Transform
{
public:
    explicit RectLikeTransform(MemLabelIdentifier label) : Transform(label) {}
    int GetClassIDVirtual() const override { return ClassID_RectTransform; }
    int GetBuiltClassID() const override { return ClassID_Transform; }
};

// An asset (no game object) that records the messages it receives; it hears
// OnLayersChanged through the class ID of runtime controllers.
class RecordingAsset : public NamedObject
{
public:
    explicit RecordingAsset(MemLabelIdentifier label) : NamedObject(label) {}
    int GetClassIDVirtual() const override { return ClassID_RuntimeAnimatorController; }
    void SetLabel(const char* label) { SetName(label); }
    const char* GetLabel() const { return GetName(); }
};

// Handlers are registered per class ID, so the engine's own components of
// those classes (script stand-ins, loaded bodies) hear the messages too:
// only recorders record.
inline void RecordMessage(Object* receiver, int messageID, MessageData& data)
{
    const char* name = GetMessageHandlerTable().GetMessageName(messageID);
    if (RecordingAsset* asset = dynamic_cast<RecordingAsset*>(receiver))
    {
        Events().push_back(std::string(name) + ":" + asset->GetLabel());
        return;
    }
    RecordingComponent* c = dynamic_cast<RecordingComponent*>(receiver);
    if (c == nullptr)
        return;
    if (data.type == kMessageParameterInt)
        c->Record(name, data.GetInt());
    else if (data.type == ClassID_Component && data.GetObject() != nullptr)
        Events().push_back(std::string(name) + ":" + c->GetLabel() + ":" + data.GetObject()->GetClassName());
    else
        c->Record(name);
    if (c->onMessage)
        c->onMessage(*c, messageID);
}

// Engine start-up as far as the scene needs it, once per process.
inline void EnsureSceneReady()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    RegisterAllClasses();
    Object::InitializeAllClasses();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    Object::CallInitializeClassCallbacks();
    const MessageDescriptor* messages[] = {&kOnTransformChanged, &kOnBeforeTransformParentChanged, &kOnTransformParentChanged,
                                           &kOnTransformChildrenChanged, &kOnDidAddComponent, &kOnDidRemoveComponent,
                                           &kOnLayersChanged};
    const int listeners[] = {ClassID_Rigidbody, ClassID_MonoBehaviour};
    for (int classID : listeners)
    {
        for (const MessageDescriptor* m : messages)
            RegisterMessageHandler(classID, *m, RecordMessage, 0);
    }
    RegisterMessageHandler(ClassID_RuntimeAnimatorController, kOnLayersChanged, RecordMessage, 0);
    // Animators hear hierarchy changes but not OnTransformChanged.
    RegisterMessageHandler(ClassID_Animator, kOnBeforeTransformParentChanged, RecordMessage, 0);
    RegisterMessageHandler(ClassID_Animator, kOnTransformParentChanged, RecordMessage, 0);
    RegisterMessageHandler(ClassID_Animator, kOnTransformChildrenChanged, RecordMessage, 0);
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}

template<class T>
T* NewRegistered(const char* label)
{
    T* object = NewObjectWithLabel<T>(kMemBaseObject);
    if (object == nullptr)
        abort();
    Object::AssignNewInstanceID(object);
    object->SetLabel(label);
    return object;
}

template<class T>
T* AddRecorder(GameObject& go, const char* label)
{
    T* component = NewRegistered<T>(label);
    component->Reset();
    go.AddComponentInternal(component);
    return component;
}

// An active (or inactive) game object with a Transform, under an optional parent.
inline GameObject* MakeGameObject(const char* name, Transform* parent = nullptr, bool active = true)
{
    GameObject* go = CreateGameObjectWithComponents(name, active, 0, "Transform", nullptr);
    if (parent != nullptr)
        go->GetTransform().SetParent(parent, kLocalPositionStays);
    return go;
}

// Synchronous stand-in for the batched destroy path: deactivate, announce,
// unlink, then delete children first.
inline void DeleteHierarchyNow(GameObject* go)
{
    Transform* t = go->GetTransformComponent();
    if (t != nullptr)
    {
        while (t->GetChildrenCount() != 0)
        {
            GameObject* child = t->GetChild(t->GetChildrenCount() - 1).GetGameObjectPtr();
            if (child != nullptr)
            {
                DeleteHierarchyNow(child);
            }
            else
            {
                t->GetChild(t->GetChildrenCount() - 1).SetParentInternal(nullptr);
                t->GetChildrenInternal().pop_back();
            }
        }
        t->RemoveFromParent(false);
        t->SetParentInternal(nullptr);
    }
    go->Deactivate(2);
    go->WillDestroyGameObject();
    while (go->GetComponentCount() != 0)
    {
        Component* c = &go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->GetComponentContainerInternal().pop_back();
        c->SetGameObjectInternal(nullptr);
        DeleteObject(c);
    }
    DeleteObject(go);
}

// A game object at a world position; a root is remembered in `made`.
inline GameObject* MakePlacedGameObject(std::vector<GameObject*>& made, const char* name, const Vector3f& position,
                                        Transform* parent)
{
    GameObject* go = MakeGameObject(name, parent);
    go->GetTransform().SetPosition(position);
    if (parent == nullptr)
        made.push_back(go);
    return go;
}

// Deletes the remembered roots, the last made first, and forgets them.
inline void DeleteMadeGameObjects(std::vector<GameObject*>& made)
{
    for (size_t i = made.size(); i-- > 0;)
        DeleteHierarchyNow(made[i]);
    made.clear();
}


// The owners of an active list, in order.
inline std::vector<GameObject*> ActiveList(int list)
{
    std::vector<GameObject*> out;
    const Orvix::ActiveGameObjectNode& sentinel = GameObject::GetActiveGameObjectList(list);
    for (const Orvix::ActiveGameObjectNode* n = sentinel.next; n != &sentinel; n = n->next)
        out.push_back(n->owner);
    return out;
}
}
