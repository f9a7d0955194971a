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
#include <unistd.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtility.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Common/ServiceTestSupport.h"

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
    BehaviourListNode& GetUpdateNode() { return m_UpdateNode; }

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

// The process's application folder: made on first use, removed at exit.
inline std::string& MadeTestApplicationFolder()
{
    static std::string made;
    return made;
}

inline void RemoveTestApplicationFolder()
{
    std::string& made = MadeTestApplicationFolder();
    if (made.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
    made.clear();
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
        MadeTestApplicationFolder() = made;
        atexit(RemoveTestApplicationFolder);
    }
    return folder;
}

// Ends a test process whose engine is gone (or must not be torn down) without
// the teardowns and static destructors, but not without its application folder.
[[noreturn]] inline void ExitTestProcess(int code)
{
    fflush(stdout);
    RemoveTestApplicationFolder();
    _exit(code);
}

// The data builder program of this build (build/Tools), run as a separate
// process so that making the data leaves this process untouched.
inline bool BuildTestPlayerData(const EngineString& dataFolder)
{
    std::error_code error;
    if (!std::filesystem::exists(TestBuildFolder() / "Tools" / "orvix-databuilder", error))
        return false;
    return RunDataBuilder({dataFolder.c_str(), "--assets", ORVIX_TEST_ASSETS}, "/dev/null").exitCode == 0;
}

// The test's script messages are registered while the engine comes up,
// before the graphics step builds the message tables.
inline void RegisterTestScriptMessages()
{
    const MessageDescriptor* messages[] = {&kOnApplicationQuit, &kOnApplicationPause, &kOnApplicationFocus,
                                           &kOnLevelWasLoaded};
    for (const MessageDescriptor* m : messages)
        RegisterMessageHandler(ClassID_MonoBehaviour, *m, RecordScriptMessage, 0);
}

// Runs the player's start-up once per process on data the data builder
// wrote: engine start-up without and with graphics, then the first level.
inline void EnsureEngineStarted()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    const EngineString app = TestApplicationFolder();
    const EngineString data = JoinPath(app, "Data");
    if (!BuildTestPlayerData(data))
        abort();
    AddEngineEventCallback(kEngineEventInitializedNoGraphics, RegisterTestScriptMessages);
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
    ReplaceHook(GetTimeManagerClockHook(), &ReadClock);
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
