#pragma once
// Shared by the unused-asset suites: assets and components of any class ID
// that hold references, a script component, a recording set of collector
// services, and a fixture that removes whatever a test left alive.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Scene/Lifecycle/GarbageCollectSharedAssets.h"
#include "Runtime/Scene/GameObject/StandInComponents.h"
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"
#include "Tests/Scene/SceneTestSupport.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace UnusedAssetsTest
{
using Orvix::Component;
using Orvix::GameObject;

// The hide flag that keeps an object from ever being unloaded.
const int kHideFlagDontUnloadUnusedAsset = 32;

// Instance IDs an object refers to, visited by its reference transfer.
struct References
{
    std::vector<int32_t> ids;

    void Transfer(PPtrRemapTransfer& transfer)
    {
        for (int32_t& id : ids)
            transfer.TransferPPtr(id);
    }
    void Add(Object* object) { ids.push_back(object != nullptr ? object->GetInstanceID() : 0); }
};

// An asset that reports the class ID it is given.
class TestAsset : public NamedObject
{
public:
    explicit TestAsset(MemLabelIdentifier label) : NamedObject(label) {}
    int GetClassIDVirtual() const override { return classID; }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override { references.Transfer(transfer); }

    int classID = ClassID_TextAsset;
    References references;
};

// A component of any class ID: its game-object link and its references.
class TestComponent : public Component
{
public:
    explicit TestComponent(MemLabelIdentifier label) : Component(label) {}
    int GetClassIDVirtual() const override { return classID; }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override
    {
        Component::TransferRemapPPtrs(transfer);
        references.Transfer(transfer);
    }

    int classID = ClassID_OcclusionArea;
    References references;
};

// A script component (class 114) whose serialized fields are its references.
class TestScript : public StandInBehaviour
{
public:
    explicit TestScript(MemLabelIdentifier label) : StandInBehaviour(label, ClassID_MonoBehaviour) {}
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override
    {
        StandInBehaviour::TransferRemapPPtrs(transfer);
        references.Transfer(transfer);
    }

    References references;
};

// A global manager with references, placed in the manager table by the test.
class TestManager : public GlobalGameManager
{
public:
    explicit TestManager(MemLabelIdentifier label) : GlobalGameManager(label) {}
    int GetClassIDVirtual() const override { return ClassID_ScriptMapper; }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override { references.Transfer(transfer); }

    References references;
};

// What the collection asked of the scripting and renderer services, and the
// answers a test scripts.
class RecordingServices
{
public:
    bool BeginManagedLiveness(GenericSlowGarbageCollector& collector, size_t maxObjects)
    {
        ++beginCount;
        lastMaxObjects = maxObjects;
        if (!scriptingRunning)
            return false;
        for (int id : staticRoots)
            collector.MarkInstanceID(id);
        if (onBegin)
            onBegin();
        return true;
    }
    void EndManagedLiveness() { ++endCount; }
    void MarkScriptComponent(GenericSlowGarbageCollector& collector, Object& script)
    {
        scannedScripts.push_back(script.GetInstanceID());
        for (int id : managedHeld)
            collector.MarkInstanceID(id);
    }
    void CallShutdownCallbacks(Object& script)
    {
        // Alive and still registered while its callbacks run.
        shutdowns.push_back(script.GetInstanceID());
        shutdownWhileRegistered.push_back(Object::IDToPointer(script.GetInstanceID()) == &script);
    }
    bool MarkReferencedObjects(GenericSlowGarbageCollector& collector, Object& object)
    {
        if (object.GetClassID() != handledClassID)
            return false;
        handledObjects.push_back(object.GetInstanceID());
        for (int id : handMarked)
            collector.MarkInstanceID(id);
        return true;
    }

    bool scriptingRunning = false;
    std::vector<int> staticRoots;
    std::vector<int> managedHeld;
    void (*onBegin)() = nullptr;
    int handledClassID = -1;
    std::vector<int> handMarked;

    int beginCount = 0;
    int endCount = 0;
    size_t lastMaxObjects = 0;
    std::vector<int> scannedScripts;
    std::vector<int> shutdowns;
    std::vector<bool> shutdownWhileRegistered;
    std::vector<int> handledObjects;
};

// The two services the collection asks, both answering from one record.
class RecordingScripting : public ScriptingServices
{
public:
    explicit RecordingScripting(RecordingServices& record) : m_Record(record) {}
    bool BeginManagedLiveness(GenericSlowGarbageCollector& collector, size_t maxObjects) override
    {
        return m_Record.BeginManagedLiveness(collector, maxObjects);
    }
    void EndManagedLiveness() override { m_Record.EndManagedLiveness(); }
    void MarkScriptComponent(GenericSlowGarbageCollector& collector, Object& script) override
    {
        m_Record.MarkScriptComponent(collector, script);
    }
    void CallShutdownCallbacks(Object& script) override { m_Record.CallShutdownCallbacks(script); }

private:
    RecordingServices& m_Record;
};

class RecordingRenderers : public RendererServices
{
public:
    explicit RecordingRenderers(RecordingServices& record) : m_Record(record) {}
    bool MarkReferencedObjects(GenericSlowGarbageCollector& collector, Object& object) override
    {
        return m_Record.MarkReferencedObjects(collector, object);
    }

private:
    RecordingServices& m_Record;
};

inline bool IsAlive(int instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

// Creates the objects a test needs and, at the end, deletes every one of
// them that is still registered: hierarchies from their roots, then the rest.
class UnusedAssetsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SceneTest::EnsureSceneReady();
        // Leftovers of earlier tests are not this test's business.
        {
            CapturedConsole quiet;
            GenericSlowGarbageCollector().CollectUnusedAssets(1);
        }
        GetScriptingServicesSlot().Install(&scripting);
        GetRendererServicesSlot().Install(&renderers);
    }

    void TearDown() override
    {
        UninstallService(GetScriptingServicesSlot());
        UninstallService(GetRendererServicesSlot());
        DeleteCreated();
    }

    // Deletes what the test made and is still registered; the next case of a
    // table starts from nothing.
    void DeleteCreated()
    {
        for (int id : m_Created)
        {
            Object* object = Object::IDToPointer(id);
            if (object == nullptr || object->GetClassID() != ClassID_GameObject)
                continue;
            GameObject* go = static_cast<GameObject*>(object);
            Transform* transform = go->GetTransformComponent();
            if (transform == nullptr || transform->GetParent() == nullptr)
                SceneTest::DeleteHierarchyNow(go);
        }
        for (int id : m_Created)
        {
            if (Object* object = Object::IDToPointer(id))
                DeleteObject(object);
        }
        m_Created.clear();
    }

    template<class T>
    T* Track(T* object)
    {
        if (object == nullptr)
            abort();
        m_Created.push_back(object->GetInstanceID());
        return object;
    }

    template<class T>
    T* NewObject()
    {
        T* object = NewObjectWithLabel<T>(kMemBaseObject);
        if (object == nullptr)
            abort();
        return object;
    }

    TestAsset* MakeAsset(int classID = ClassID_TextAsset)
    {
        TestAsset* asset = NewObject<TestAsset>();
        asset->classID = classID;
        Object::AssignNewInstanceID(asset);
        return Track(asset);
    }

    // An object of the class made by its registered factory (a stand-in
    // for the classes not built yet).
    Object* MakeByClass(int classID)
    {
        return Track(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    GameObject* MakeGameObject(const char* name, Transform* parent = nullptr)
    {
        GameObject* go = Track(SceneTest::MakeGameObject(name, parent));
        Track(go->GetTransformComponent());
        return go;
    }

    TestComponent* AddComponent(GameObject& go, int classID = ClassID_OcclusionArea)
    {
        TestComponent* component = NewObject<TestComponent>();
        component->classID = classID;
        Object::AssignNewInstanceID(component);
        component->Reset();
        go.AddComponentInternal(component);
        return Track(component);
    }

    TestScript* AddScript(GameObject* go)
    {
        TestScript* script = NewObject<TestScript>();
        Object::AssignNewInstanceID(script);
        script->Reset();
        if (go != nullptr)
            go->AddComponentInternal(script);
        return Track(script);
    }

    // Marks the whole hierarchy of `go` as loaded from a file.
    static void MakePersistent(GameObject& go)
    {
        go.SetPersistent(true);
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
            go.GetComponentAtIndex(i).SetPersistent(true);
        Transform* transform = go.GetTransformComponent();
        for (size_t i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
            MakePersistent(*transform->GetChild(i).GetGameObjectPtr());
    }

    RecordingServices services;
    RecordingScripting scripting{services};
    RecordingRenderers renderers{services};
    std::vector<int> m_Created;
};
}
