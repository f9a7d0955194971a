#pragma once
#include <cstdint>
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/IMGUI/GUIListNode.h"
#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class AudioCustomFilter;
class Camera;
namespace FMOD
{
class DSP;
}
class MonoScript;
class MonoScriptCache;
struct ImageFilter;
class SequentialReader;
struct MessageData;

// Class 114: the native object behind every script component and every
// scriptable object (the same class without a game object; the cache's
// script type says which). Holds the script asset, the managed instance of
// the script class (the object's managed wrapper), the class's shared method
// table, and the list nodes through which the behaviour managers reach it.
//
// After every call into the script the behaviour checks that its managed
// instance is still bound to it: a script that destroys its own object ends
// the sequence there.
class MonoBehaviour : public Behaviour
{
public:
    explicit MonoBehaviour(MemLabelIdentifier label);
    ~MonoBehaviour() override;

    ORVIX_DECLARE_CLASS_ID(MonoBehaviour)
    // Unlinks every list node and releases the cache.
    void MainThreadCleanup() override;
    // Whether the behaviour takes script messages follows its bound instance.
    void SetCachedScriptingObject(ScriptingObjectPtr wrapper) override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // Calls the script's "Reset" outside play mode; nothing in the player.
    void ResetDefaults() override;
    // The game object's name when attached, else m_Name.
    const char* GetName() const override;
    void SetName(const char* name) override;
    DECLARE_OBJECT_SERIALIZE()

    uint32_t GetMessageBits() const override { return GetHandledMessageMask(); }
    // The layout depends on the script: a copy compares both sides' fields.
    bool GetScriptQueryFlag() const override { return true; }
    void WillDestroyComponent() override;
    void Deactivate(int operation) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // --- The script ------------------------------------------------------------------
    // The same script again only reports a missing class; another rebuilds
    // the instance (with `instance` when given, else a new one).
    void SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance = nullptr);
    // Through the class's registered script asset when there is a usable one.
    void SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr instance = nullptr);
    void CopyScriptFrom(const MonoBehaviour& source);
    const PPtr<MonoScript>& GetScript() const { return m_Script; }
    ScriptingClassPtr GetClass() const;
    // The cache's validity code; -1 without a cache.
    int GetScriptType() const;
    EngineString GetScriptClassName() const;
    EngineString GetScriptFullName() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // The managed instance, when it is still bound to this behaviour.
    ScriptingObjectPtr GetInstance() const;
    bool IsInstanceBound() const { return GetInstance() != nullptr; }
    // Calls AttributeHelperEngine.GetRequiredComponents for the script class.
    ScriptingArrayPtr GetRequiredComponentTypes() const;
    // Stores the script reference only: for writers of data (the data
    // builder runs no managed code).
    void SetScriptReference(const PPtr<MonoScript>& script) { m_Script = script; }
    // The two reset steps, then OnCreatedOrLoaded as created at run time.
    void ResetAndAwake();
    // Before the assemblies are reloaded: the instance and the cache go.
    void ReleaseScriptForReload() { ReleaseInstance(); }

    // --- Calls into the script ------------------------------------------------------------
    // A parameterless method on the instance, the behaviour as log context;
    // false when it threw.
    bool CallMethod(const ScriptingMethod& method);
    // The start call, when it has not been made yet.
    void CallStartMethods();
    // The method of that name without parameters, when the script has one
    // (Reset); nothing otherwise.
    void CallMethodByName(const char* name);

    // --- Calls by name (SendMessage, StartCoroutine by name, Invoke) ----------------------
    // The first instance method of that exact name, any parameter count, in
    // the script class and its bases; null without an instance.
    ScriptingMethod FindMessageMethod(const char* name) const;
    // Calls with at most one argument adapted to the method's parameter;
    // exceptions are handed back, not logged.
    ScriptingObjectPtr CallMethodWithArgument(const ScriptingMethod& method, ScriptingObjectPtr argument,
                                              ScriptingExceptionPtr* exception);
    // The call above; a result of a method declared to return IEnumerator
    // becomes a coroutine (its record, or null).
    Coroutine* CallMethodMaybeCoroutine(const ScriptingMethod& method, ScriptingObjectPtr argument);
    // Invoke's call: the parameterless method (instance or static) of that
    // name; false when there is none.
    bool InvokeMethodByName(const char* name);
    // Invoke and InvokeRepeating; false (nothing scheduled) for a rate that
    // is neither 0 nor above 0.00001.
    [[nodiscard]] bool ScheduleInvoke(const char* name, float delay, float repeatRate);
    void CancelInvoke(const char* name);
    void CancelAllInvokes();
    bool IsInvoking(const char* name) const;
    bool IsInvokingAny() const;

    // --- Coroutines ------------------------------------------------------------------------
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    ScriptingObjectPtr StartCoroutineByName(const char* methodName, ScriptingObjectPtr argument);
    void StopCoroutineByName(const char* methodName);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineByHandle(Coroutine* coroutine);
    void StopAllCoroutines();
    // A coroutine for a method's result when the method is declared to
    // return exactly IEnumerator; null otherwise.
    Coroutine* StartCoroutineIfEnumerator(const ScriptingMethod& method, ScriptingObjectPtr result);
    // Null when the enumerator cannot be stepped or ended in its first step.
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, const ScriptingMethod& creatingMethod);
    static ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine);
    size_t GetCoroutineCount() const;
    // Calls `visit` with the enumerator of each running coroutine: its
    // fields are the coroutine's locals, which hold objects too.
    void VisitCoroutineEnumerators(void (*visit)(ScriptingObjectPtr enumerator, void* userData), void* userData) const;
    void CallUpdateMethod(int methodIndex);
    void CallRenderObject();
    // An image filter's callback: OnRenderImage(source, destination) of the owner.
    static void RenderImage(Component* owner, Object* source, Object* destination);
    // OnRenderObject of every script behaviour that has it, in the order they joined.
    static void InvokeOnRenderObjectCallbacks();
    // The message handler of class 114 and its can-handle test.
    void HandleMessage(int messageID, MessageData& data);
    bool CanHandleMessage(int messageID) const;
    // Before an unused scriptable object is unloaded: its disable calls.
    // Answers whether the instance is still bound.
    bool PrepareForUnload();
    // Handled-message mask: 1 OnCollisionStay, 2 OnCollisionEnter/Exit, 16
    // OnWillRenderObject, 64 OnAnimatorMove, 128 OnAnimatorIK, 256 any 2D collision.
    uint32_t GetHandledMessageMask() const;

    // The script asset's execution order; 0 without one.
    int GetExecutionOrder() const;
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    // OnGUI in the GUI state's current event (layoutType 1: automatic
    // layout); true when the event was used.
    bool DoGUI(int layoutType, int skinMode);
    ObjectGUIState& GetObjectGUIState();
    // The unit through which OnAudioFilterRead filters, made on first request
    // (through the audio module); null without the method, on an inactive game
    // object or without audio.
    FMOD::DSP* GetAudioFilterDSP();
    // Only a unit made before; null otherwise.
    FMOD::DSP* GetExistingAudioFilterDSP() const;
    GUIListNode& GetGUINode() { return m_GUINode; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }
    // A persistent state-machine template: it receives no script calls at all.
    bool IsInertStateMachineTemplate() const;
    // Script types 1 and 2, and state-machine behaviours that are shared or not persistent.
    bool IsScriptableObjectLike() const;

    // Integration of a loaded batch (LoadedObjectQueue): every script read
    // on the loading thread first gets its instance, then every one reads
    // its kept fields, before any wakes. Each step does nothing when there
    // is nothing pending.
    void MakePendingInstance();
    void ReadPendingFields();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void CreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script);
    void ReleaseInstance();
    void AcquireScriptCache(ScriptingClassPtr klass, MonoScript* script);
    void RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void ReportMissingScript();
    void CallAwake();
    bool HasMethod(int index) const;
    // OnRenderImage joins the game object's camera as an image filter; the
    // audio filter stops being bypassed.
    void EnableRenderAndAudioHooks();
    // The module owns the filter's kind; deleting goes back through it.
    void DeleteAudioCustomFilter();
    void SetAudioFilterBypass(bool bypass);
    Camera* GetCameraOfGameObject() const;
    ImageFilter MakeImageFilter();
    bool IsActiveInHierarchy() const;
    void AddToBehaviourLists();
    void CallStartMethod(const ScriptingMethod& method);
    // The owner is going away: every record leaves the list and forgets it;
    // the waits still holding records release them later.
    void DetachCoroutines();
    // Its coroutines detached and out of every per-frame call list.
    void LeaveCallLists();

    // A read on the loading thread only stores m_Script: the instance is made
    // on the main thread, in OnCreatedOrLoaded. So does a read from a file on
    // the main thread that can keep the fields (`canKeepFields`): its
    // references may name objects of the same load not read yet.
    void SetScriptFromRead(const PPtr<MonoScript>& script, bool canKeepFields);
    // While the instance is pending, the stored script fields that follow
    // the behaviour's part are kept as they are, with the scope of the read
    // for their references, and read into the instance once it is made.
    void KeepPendingFields(SequentialReader& reader);

    // What every update pass reads comes first, beside the base fields it
    // reads too (the managed instance, the game object): the pass stays in
    // the behaviour's first 104 bytes, two or three cache lines as the
    // 16-byte placement falls, where m_DidStart behind the other members
    // made it three or four. The
    // two flags fill the tail padding of Behaviour.
    uint8_t m_DidAwake;
    uint8_t m_DidStart;
    PPtr<MonoScript> m_Script;      // serialized
    MonoScriptCache* m_ScriptCache; // one reference, or null
    const ScriptingMethod* m_Methods; // the cache's table while the instance is valid; else null
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    EngineString m_Name;            // serialized; the name while detached
    GUIListNode m_GUINode;                // in the GUI list while enabled with an OnGUI
    ObjectGUIState* m_ObjectGUIState;     // owned; its control IDs, made by the first OnGUI
    AudioCustomFilter* m_AudioCustomFilter; // owned through the audio module; null until asked for
    BehaviourListNode m_RenderObjectNode; // in the OnRenderObject list while the script has the method
    uint8_t m_UseGUILayout; // 1 at construction
    uint8_t m_IsDestroying;
    uint8_t m_InstancePending; // m_Script was read on the loading thread; no instance made yet
    dynamic_array<uint8_t> m_PendingFields; // the kept script fields (see KeepPendingFields)
    uint8_t m_PendingFieldsStart;              // their first byte's offset in m_PendingFields
    uint32_t m_PendingFieldsFlags;             // the transfer flags they were stored with
    StoredReferenceScope m_PendingFieldsScope; // where their references resolve
    CoroutineListNode m_Coroutines; // sentinel of the running coroutines, oldest first
};

// Invoke's delayed call (tests compare entries against it).
void MonoBehaviourInvokeCallback(Object* object, void* userData);

// The scripts' start call as a delayed call (tests compare entries against it).
void MonoBehaviourDelayedStartCall(Object* object, void* userData);

void RegisterClass_MonoBehaviour();
void PostInitializeClass_MonoBehaviour();
