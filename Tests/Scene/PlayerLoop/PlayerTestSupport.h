#pragma once
#include "Tests/Common/CapturedConsole.h"
// Shared by the behaviour, player-loop and start-up suites: the engine
// started through the player's own start-up (with managers made from code
// instead of read from files), recording behaviours, a settable clock and
// console capture.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/GameObjectUtility.h"
#include "Runtime/Scene/InputManager.h"
#include "Runtime/Scene/Player/PlayerServices.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Scene/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Tests/Common/TestTempFolder.h"

namespace PlayerTest
{
using Orvix::GameObject;

// Everything the recording behaviours and fakes saw, in order.
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

inline void Record(const std::string& e)
{
    Events().push_back(e);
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

// A script-like behaviour (class 114) that joins all three update lists
// with its execution order and records each call as "<Phase>:<label>".
class TestBehaviour : public Behaviour
{
public:
    explicit TestBehaviour(MemLabelIdentifier label)
        : Behaviour(label), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this) {}
    ~TestBehaviour() override
    {
        m_UpdateNode.Unlink();
        m_FixedNode.Unlink();
        m_LateNode.Unlink();
    }
    int GetClassIDVirtual() const override { return ClassID_MonoBehaviour; }

    void Update() override { Call("Update", onUpdate); }
    void FixedUpdate() override { Call("FixedUpdate", onFixedUpdate); }
    void LateUpdate() override { Call("LateUpdate", onLateUpdate); }

    std::string label;
    int executionOrder = 0;
    bool joinsFixed = true;
    bool joinsLate = true;
    int addCount = 0;
    int removeCount = 0;
    std::function<void(TestBehaviour&)> onUpdate;
    std::function<void(TestBehaviour&)> onFixedUpdate;
    std::function<void(TestBehaviour&)> onLateUpdate;
    std::function<void(TestBehaviour&, int messageID, MessageData&)> onMessage;

protected:
    void AddToManager() override
    {
        ++addCount;
        GetBehaviourManager().AddBehaviour(m_UpdateNode, executionOrder);
        if (joinsFixed)
            GetFixedBehaviourManager().AddBehaviour(m_FixedNode, executionOrder);
        if (joinsLate)
            GetLateBehaviourManager().AddBehaviour(m_LateNode, executionOrder);
    }
    void RemoveFromManager() override
    {
        ++removeCount;
        BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
        BaseBehaviourManager::RemoveBehaviour(m_FixedNode);
        BaseBehaviourManager::RemoveBehaviour(m_LateNode);
    }

private:
    void Call(const char* phase, const std::function<void(TestBehaviour&)>& hook)
    {
        Record(std::string(phase) + ":" + label);
        if (hook)
            hook(*this);
    }

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};

// Messages to script components: "<Message>:<label>[:<value>]".
inline void RecordScriptMessage(Object* receiver, int messageID, MessageData& data)
{
    TestBehaviour* b = static_cast<TestBehaviour*>(receiver);
    std::string e = std::string(GetMessageHandlerTable().GetMessageName(messageID)) + ":" + b->label;
    if (data.type == kMessageParameterInt)
        e += ":" + std::to_string(data.GetInt());
    else if (data.type == kMessageParameterBool)
        e += data.GetBool() ? ":true" : ":false";
    Record(e);
    if (b->onMessage)
        b->onMessage(*b, messageID, data);
}

// Every global manager from code: what "mainData" would hold.
inline dynamic_array<Object*> MakeGlobalManagersFromCode(const int* indices, int count)
{
    dynamic_array<Object*> managers(kMemManager);
    for (int i = 0; i < count; ++i)
    {
        const int classID = GetManagerContext().m_ManagerClassIDs[indices[i]];
        GameManager* existing = GetManagerFromContext(indices[i]);
        if (existing != nullptr)
            managers.push_back(existing);
        else if (GameManager* made = CreateManagerFromCode(classID))
            managers.push_back(made);
    }
    return managers;
}

// The engine as the player starts it; files are replaced by managers made
// from code, and shutdown steps are recorded instead of tearing the process down.
class TestEngineServices : public PlayerEngineServices
{
public:
    bool InitializeEngine() override
    {
        Record("engine:InitializeEngine");
        if (!PlayerEngineServices::InitializeEngine())
            return false;
        const MessageDescriptor* messages[] = {&kOnApplicationQuit, &kOnApplicationPause, &kOnApplicationFocus,
                                               &kOnLevelWasLoaded};
        for (const MessageDescriptor* m : messages)
            RegisterMessageHandler(ClassID_MonoBehaviour, *m, RecordScriptMessage, 0);
        return true;
    }
    void CreatePersistentManager() override { Record("engine:CreatePersistentManager"); }
    void SetDataFolder(const char* path) override
    {
        Record(std::string("engine:SetDataFolder:") + path);
        PlayerEngineServices::SetDataFolder(path);
    }
    void SetPathRemap(const char* path, const char* realPath) override
    {
        Record(std::string("engine:SetPathRemap:") + path + "=" + realPath);
    }
    EngineString PreloadGlobalManagers(const char* fileName) override
    {
        Record(std::string("engine:PreloadGlobalManagers:") + fileName);
        const int preload[] = {kPlayerSettingsIndex, kInputManagerIndex, kBuildSettingsIndex, kGraphicsSettingsIndex,
                               kQualitySettingsIndex, kRuntimeInitializeOnLoadManagerIndex};
        dynamic_array<Object*> managers = MakeGlobalManagersFromCode(preload, 6);
        return PreloadGlobalManagersFromObjects(managers.data(), managers.size());
    }
    EngineString PlayerLoadGlobalManagers(const char* fileName) override
    {
        Record(std::string("engine:PlayerLoadGlobalManagers:") + fileName);
        int all[kGlobalManagerCount];
        for (int i = 0; i < kGlobalManagerCount; ++i)
            all[i] = i;
        dynamic_array<Object*> managers = MakeGlobalManagersFromCode(all, kGlobalManagerCount);
        return PlayerLoadGlobalManagersFromObjects(managers.data(), managers.size());
    }
    void LoadLevelAndWait(const char* levelPath, const char* sharedAssetsPath, int levelIndex, int mode,
                          bool firstLevel) override
    {
        Record(std::string("engine:LoadLevelAndWait:") + levelPath + ":" + sharedAssetsPath + ":" +
               std::to_string(levelIndex) + ":" + std::to_string(mode) + ":" + (firstLevel ? "first" : "later"));
    }
    void RunAfterFirstLevelLoadedMethods() override { Record("engine:RunAfterFirstLevelLoadedMethods"); }
    void SendHardwareStatsReport(const char* endpoint) override
    {
        Record(std::string("engine:SendHardwareStatsReport:") + endpoint);
    }
    void HideOnScreenKeyboard() override { Record("engine:HideOnScreenKeyboard"); }
    void DestroyCurrentScene() override
    {
        Record("engine:DestroyCurrentScene");
        if (onDestroyCurrentScene)
            onDestroyCurrentScene();
    }
    void IntegrateLoadedLevel(const char* levelName, LoadedObjectQueue*) override
    {
        Record(std::string("engine:IntegrateLoadedLevel:") + levelName);
    }
    bool IsStreamLoaded(const char* path) override { return streamedPath == path; }
    void ShutdownNetworkManager(GameManager& manager) override
    {
        Record(std::string("engine:ShutdownNetworkManager:") + manager.GetClassName());
    }
    void StopPreloadManagerThread() override { Record("engine:StopPreloadManagerThread"); }
    void DestroyPreloadManager() override { Record("engine:DestroyPreloadManager"); }
    void FlushPlayerPrefs() override { Record("engine:FlushPlayerPrefs"); }
    void CleanupEngine() override { Record("engine:CleanupEngine"); }
    void ShutdownManagedRuntime() override { Record("engine:ShutdownManagedRuntime"); }
    void PlatformCleanup() override { Record("engine:PlatformCleanup"); }
    void DeletePersistentManager() override { Record("engine:DeletePersistentManager"); }
    void DeletePendingWebRequest() override { Record("engine:DeletePendingWebRequest"); }

    std::string streamedPath;
    std::function<void()> onDestroyCurrentScene;
};

inline TestEngineServices& GetTestEngineServices()
{
    static TestEngineServices services;
    return services;
}

inline EngineString TestApplicationFolder()
{
    static EngineString folder;
    if (folder.empty())
    {
        const std::string made = MakeTestTempFolder("orvix_player_test");
        if (made.empty())
            abort();
        folder = made.c_str();
        static std::string removeAtExit;
        removeAtExit = made;
        atexit([]() {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
    }
    return folder;
}

// Runs the player's start-up once per process: a "Data" folder with a
// "mainData" file, engine start-up without and with graphics, the first level.
inline void EnsureEngineStarted()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    SetPlayerEngineServices(&GetTestEngineServices());
    const EngineString app = TestApplicationFolder();
    const EngineString data = JoinPath(app, "Data");
    CreateDirectory(data.c_str());
    FILE* f = fopen(JoinPath(data, "mainData").c_str(), "wb");
    if (f == nullptr)
        abort();
    fclose(f);
    if (!PlayerInitEngineNoGraphics(data, app) || !PlayerInitEngineGraphics())
        abort();
    LoadFirstLevel();
    Events().clear();
}

// --- Objects ------------------------------------------------------------------------
inline GameObject* MakeGameObject(const char* name, bool active = true)
{
    return CreateGameObjectWithComponents(name, active, 0, "Transform", nullptr);
}

inline TestBehaviour* AddBehaviour(GameObject& go, const char* label, int executionOrder = 0)
{
    TestBehaviour* b = NewObjectWithLabel<TestBehaviour>(kMemBaseObject);
    if (b == nullptr)
        abort();
    Object::AssignNewInstanceID(b);
    b->label = label;
    b->executionOrder = executionOrder;
    b->Reset();
    go.AddComponentInternal(b);
    return b;
}

// Deactivates, announces and deletes a game object without children, now.
inline void DeleteGameObjectNow(GameObject* go)
{
    Transform* t = go->GetTransformComponent();
    if (t != nullptr)
        t->RemoveFromParent(false);
    go->Deactivate(2);
    go->WillDestroyGameObject();
    while (go->GetComponentCount() != 0)
    {
        Orvix::Component* c = &go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->GetComponentContainerInternal().pop_back();
        c->SetGameObjectInternal(nullptr);
        DeleteObject(c);
    }
    DeleteObject(go);
}

// --- Time ------------------------------------------------------------------------------
inline double& ClockNow()
{
    static double now = 1000.0;
    return now;
}
inline double ReadClock()
{
    return ClockNow();
}
// Drives the time manager from ClockNow and restarts its clocks.
inline void ResetClock()
{
    ClockNow() = 1000.0;
    SetTimeManagerClock(&ReadClock);
    GetTimeManager().ResetTime(true);
}


// Fixture base: the engine started, no game objects of earlier tests left,
// events cleared.
class PlayerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineStarted();
        Events().clear();
    }
    void TearDown() override
    {
        for (size_t i = created.size(); i-- > 0;)
        {
            if (Object::IDToPointer(createdIDs[i]) != nullptr)
                DeleteGameObjectNow(created[i]);
        }
        created.clear();
        createdIDs.clear();
        Events().clear();
    }
    GameObject* NewGameObject(const char* name, bool active = true)
    {
        GameObject* go = MakeGameObject(name, active);
        created.push_back(go);
        createdIDs.push_back(go->GetInstanceID());
        return go;
    }
    // A behaviour on a game object of its own.
    TestBehaviour* NewBehaviour(const char* label, int executionOrder = 0)
    {
        return AddBehaviour(*NewGameObject(label), label, executionOrder);
    }

    std::vector<GameObject*> created;
    std::vector<int> createdIDs;
};
}
