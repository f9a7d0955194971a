#pragma once
// Shared by the lifecycle and RectTransform suites: engine start-up as far as
// the scene needs it, a probe component that records what happens to it, a
// capture of reported messages with their lines, and a small managed-runtime
// fake for the script paths.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtility.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace Lifecycle
{
using Orvix::Component;
using Orvix::GameObject;

// What the probes saw, in order: "<what>:<label>[:<value>]".
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// The class the probes report. It is a concrete component class with no
// component rules, and the handlers below are registered for it.
const int kProbeClassID = ClassID_OcclusionArea;

// A component made directly (not through its class's factory) that records
// its deactivations, destruction notices and messages, and runs a test's
// callback on each.
class ProbeComponent : public Component
{
public:
    explicit ProbeComponent(MemLabelIdentifier label) : Component(label) {}
    int GetClassIDVirtual() const override { return kProbeClassID; }
    void Deactivate(int operation) override
    {
        Record("deactivate", operation);
        // A copy: the callback may delete this component.
        std::function<void(ProbeComponent&)> callback = onDeactivate;
        if (callback)
            callback(*this);
    }
    void WillDestroyComponent() override
    {
        Record("willdestroy");
        std::function<void(ProbeComponent&)> callback = onWillDestroy;
        if (callback)
            callback(*this);
    }
    void Record(const char* what) { Events().push_back(std::string(what) + ":" + label); }
    void Record(const char* what, int value) { Events().push_back(std::string(what) + ":" + label + ":" + std::to_string(value)); }

    std::string label;
    std::function<void(ProbeComponent&)> onDeactivate;
    std::function<void(ProbeComponent&)> onWillDestroy;
    std::function<void(ProbeComponent&, int messageID)> onMessage;
};

inline void RecordProbeMessage(Object* receiver, int messageID, MessageData& data)
{
    ProbeComponent* probe = dynamic_cast<ProbeComponent*>(receiver);
    if (probe == nullptr)
        return;
    const char* name = GetMessageHandlerTable().GetMessageName(messageID);
    if (data.type == kMessageParameterBool)
        probe->Record(name, data.GetBool() ? 1 : 0);
    else if (data.type == kMessageParameterInt)
        probe->Record(name, data.GetInt());
    else
        probe->Record(name);
    std::function<void(ProbeComponent&, int)> callback = probe->onMessage;
    if (callback)
        callback(*probe, messageID);
}

// Engine start-up as far as the scene needs it, once per process.
inline void EnsureLifecycleReady()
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
    const MessageDescriptor* messages[] = {&kOnApplicationPause, &kOnDidRemoveComponent, &kOnTransformChildrenChanged,
                                           &kOnRectTransformDimensionsChange, &kOnRectTransformRemoved};
    for (const MessageDescriptor* m : messages)
        RegisterMessageHandler(kProbeClassID, *m, RecordProbeMessage, m->parameterType);
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}

template<class T>
T* NewProbe(GameObject& go, const char* label)
{
    T* probe = NewObjectWithLabel<T>(kMemBaseObject);
    if (probe == nullptr)
        abort();
    Object::AssignNewInstanceID(probe);
    probe->label = label;
    probe->Reset();
    go.AddComponentInternal(probe);
    return probe;
}

// An active game object with a Transform under an optional parent.
inline GameObject* MakeGameObject(const char* name, Transform* parent = nullptr)
{
    GameObject* go = CreateGameObject(name, "Transform", nullptr);
    if (go == nullptr)
        abort();
    if (parent != nullptr)
        go->GetTransform().SetParent(parent, kLocalPositionStays);
    return go;
}

inline bool Exists(int instanceID)
{
    return Object::IDToPointer(instanceID) != nullptr;
}

// The class names of a game object's components, in list order.
inline std::vector<std::string> ComponentNames(const GameObject& go)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
        names.push_back(go.GetComponentAtIndex(i).GetClassName());
    return names;
}

struct ReportedMessage
{
    std::string text;
    int line;
    int mode;
    int context;
};

// Records every reported message with its line and keeps the console quiet.
class ReportCapture
{
public:
    ReportCapture()
    {
        Messages().clear();
        SetReportMessagePreHook(&PreHook);
        SetConsolePrintHook(&Quiet);
    }
    ~ReportCapture()
    {
        SetReportMessagePreHook(nullptr);
        SetConsolePrintHook(nullptr);
    }
    const std::vector<ReportedMessage>& All() const { return Messages(); }
    // The only message reported so far (fails the test when there is not exactly one).
    const ReportedMessage* Single() const { return Messages().size() == 1 ? &Messages()[0] : nullptr; }
    void Clear() { Messages().clear(); }

private:
    static std::vector<ReportedMessage>& Messages()
    {
        static std::vector<ReportedMessage> messages;
        return messages;
    }
    static void PreHook(const EngineString& message, EngineString&, EngineString&, int, EngineString&, int& line, int mode, int context)
    {
        Messages().push_back(ReportedMessage{message.c_str(), line, mode, context});
    }
    static int Quiet(LogType, const char*, va_list) { return 0; }
};

// --- A small managed runtime --------------------------------------------------------

struct FakeClass
{
    std::string namespaze;
    std::string name;
    FakeClass* parent;
};

struct FakeMethod
{
    std::string name;
    int parameterCount;
    bool isStatic;
};

struct FakeString
{
    std::u16string units;
};

struct FakeException
{
    std::string namespaze;
    std::string name;
    std::string message;
};

// Classes with names and parents, static methods that record their calls,
// ASCII strings and exceptions that are recorded when raised.
class LifecycleFakeRuntime : public NullScriptingRuntime
{
public:
    ~LifecycleFakeRuntime() override
    {
        for (FakeClass* c : classes)
            delete c;
        for (FakeMethod* m : methods)
            delete m;
        for (FakeString* s : strings)
            delete s;
        for (FakeException* e : exceptions)
            delete e;
    }

    static ScriptingClassPtr Handle(FakeClass* klass) { return reinterpret_cast<ScriptingClassPtr>(klass); }
    static FakeClass* Of(ScriptingClassPtr klass) { return reinterpret_cast<FakeClass*>(klass); }

    ScriptingClassPtr AddClass(const char* namespaze, const char* name, ScriptingClassPtr parent = nullptr)
    {
        classes.push_back(new FakeClass{namespaze, name, Of(parent)});
        return Handle(classes.back());
    }
    // A method of `owner` (one class per runtime may own methods).
    void AddStaticMethod(ScriptingClassPtr owner, const char* name, int parameterCount)
    {
        methodOwner = Of(owner);
        methods.push_back(new FakeMethod{name, parameterCount, true});
    }
    ScriptingStringPtr MakeString(const char* ascii)
    {
        FakeString* s = new FakeString;
        for (const char* p = ascii; *p; ++p)
            s->units.push_back(static_cast<char16_t>(*p));
        strings.push_back(s);
        return reinterpret_cast<ScriptingStringPtr>(s);
    }

    // Strings.
    size_t GetStringLength(ScriptingStringPtr string) override { return reinterpret_cast<FakeString*>(string)->units.size(); }
    const uint16_t* GetStringChars(ScriptingStringPtr string) override
    {
        return reinterpret_cast<const uint16_t*>(reinterpret_cast<FakeString*>(string)->units.data());
    }

    // Exceptions.
    ScriptingExceptionPtr CreateException(ScriptingImagePtr, const char* namespaze, const char* name, const char* message) override
    {
        exceptions.push_back(new FakeException{namespaze, name, message});
        return reinterpret_cast<ScriptingExceptionPtr>(exceptions.back());
    }
    void RaisePendingException(ScriptingExceptionPtr exception) override
    {
        raised.push_back(*reinterpret_cast<FakeException*>(exception));
    }

    // Classes.
    ScriptingClassPtr FindAssemblyClass(const char* assemblyFile, const char* namespaze, const char* name) override
    {
        for (FakeClass* c : classes)
        {
            if (c->namespaze == namespaze && c->name == name)
            {
                lookedUpAssemblies.push_back(assemblyFile);
                return Handle(c);
            }
        }
        return nullptr;
    }
    ScriptingClassPtr GetEngineClass(const char* namespaze, const char* name) override
    {
        for (FakeClass* c : classes)
        {
            if (c->namespaze == namespaze && c->name == name)
                return Handle(c);
        }
        return nullptr;
    }
    const char* ClassGetName(ScriptingClassPtr klass) override { return klass ? Of(klass)->name.c_str() : ""; }
    const char* ClassGetNamespace(ScriptingClassPtr klass) override { return klass ? Of(klass)->namespaze.c_str() : ""; }
    ScriptingClassPtr ClassGetParent(ScriptingClassPtr klass) override { return klass ? Handle(Of(klass)->parent) : nullptr; }
    bool ClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other) override
    {
        for (FakeClass* c = Of(klass); c != nullptr; c = c->parent)
        {
            if (c == Of(other))
                return true;
        }
        return false;
    }

    // Methods.
    ScriptingMethodPtr ClassGetMethods(ScriptingClassPtr klass, void** iterator) override
    {
        if (Of(klass) != methodOwner)
            return nullptr;
        size_t index = reinterpret_cast<size_t>(*iterator);
        if (index >= methods.size())
            return nullptr;
        *iterator = reinterpret_cast<void*>(index + 1);
        return reinterpret_cast<ScriptingMethodPtr>(methods[index]);
    }
    const char* MethodGetName(ScriptingMethodPtr method) override { return reinterpret_cast<FakeMethod*>(method)->name.c_str(); }
    uint32_t MethodGetFlags(ScriptingMethodPtr method) override
    {
        return reinterpret_cast<FakeMethod*>(method)->isStatic ? kScriptingMethodAttributeStatic : 0;
    }
    bool MethodGetSignature(ScriptingMethodPtr method, int& outParameterCount, bool& outIsInstance) override
    {
        outParameterCount = reinterpret_cast<FakeMethod*>(method)->parameterCount;
        outIsInstance = !reinterpret_cast<FakeMethod*>(method)->isStatic;
        return true;
    }
    ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr, void** arguments,
                                    ScriptingExceptionPtr* exception) override
    {
        invoked.push_back(reinterpret_cast<FakeMethod*>(method)->name);
        invokedArgument.push_back(arguments != nullptr ? arguments[0] : nullptr);
        if (exception != nullptr)
            *exception = nullptr;
        return nullptr;
    }

    std::vector<FakeClass*> classes;
    std::vector<FakeMethod*> methods;
    FakeClass* methodOwner = nullptr;
    std::vector<FakeString*> strings;
    std::vector<FakeException*> exceptions;
    std::vector<FakeException> raised;
    std::vector<std::string> lookedUpAssemblies;
    std::vector<std::string> invoked;
    std::vector<void*> invokedArgument;
};

// Installs a runtime for one scope.
class ScopedRuntime
{
public:
    explicit ScopedRuntime(IScriptingRuntime& runtime) { SetScriptingRuntime(&runtime); }
    ~ScopedRuntime() { SetScriptingRuntime(nullptr); }
};

// Game objects made by a test are destroyed afterwards through the checked
// destroy (those the test destroyed itself are gone already).
class LifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLifecycleReady();
        Events().clear();
    }
    void TearDown() override
    {
        for (int id : m_Roots)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectWithChecks(object);
        }
    }
    GameObject* Root(const char* name)
    {
        GameObject* go = MakeGameObject(name);
        m_Roots.push_back(go->GetInstanceID());
        return go;
    }
    // Adds by class name and fails the test when the add fails.
    Component* Add(GameObject& go, const char* className)
    {
        EngineString error;
        Component* component = AddComponentByName(go, className, &error);
        EXPECT_NE(component, nullptr) << className << ": " << error.c_str();
        return component;
    }
    std::vector<int> m_Roots;
};
}
