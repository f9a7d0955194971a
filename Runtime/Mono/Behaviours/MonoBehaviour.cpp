/*
 * Runs a managed script on behalf of a native engine object: it makes and binds the script's
 * instance, fills in its stored fields, and calls its methods as the engine starts, updates,
 * renders, sends messages and tears down. SetScript or a read settles which script is used;
 * CreateInstance then retains a MonoScriptCache, points m_Methods into that cache's method table
 * and binds the managed object. OnCreatedOrLoaded finishes what a read put off, AddToManager joins
 * the call lists the script has methods for, and RemoveFromManager leaves them again. A script can
 * destroy its own object during a call, so sequences of calls hold the instance in a local and
 * test IsStillBound between steps.
 */
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"

#include <cstdio>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Mono/Behaviours/CollisionArguments.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Serialization/ScriptSerialization.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"

using Orvix::GameObject;

namespace
{
// The start call runs in the first start-up, fixed-step or per-frame pass.
const int kDelayedStartCallMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
const float kDelayedStartCallDelay = -10.0f;
// OnCreatedOrLoaded's mode after the animation system wrote animated properties.
const int kAwakeAfterAnimatedProperties = 0x10;

// The GUI list knows its members only as untyped pointers. The cast holds because the constructor
// gives m_GUINode the behaviour itself together with kBehaviourGUIOps.
bool DoGUIOfBehaviour(void* object, int layoutMode, int skinMode)
{
    return static_cast<MonoBehaviour*>(object)->DoGUI(layoutMode, skinMode);
}

ObjectGUIState* ObjectGUIStateOfBehaviour(void* object)
{
    return &static_cast<MonoBehaviour*>(object)->GetObjectGUIState();
}

bool BehaviourUsesGUILayout(void* object)
{
    return static_cast<MonoBehaviour*>(object)->GetUseGUILayout();
}

const GUIReceiverOps kBehaviourGUIOps = {&DoGUIOfBehaviour, &ObjectGUIStateOfBehaviour, &BehaviourUsesGUILayout};

Object* MonoBehaviourFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<MonoBehaviour>(label);
}

// True while the managed object is still bound to its native object. Read
// from the managed side: a script that destroyed its own object may have
// taken the native object with it.
bool IsStillBound(ScriptingObjectPtr instance)
{
    return instance != nullptr && GetScriptingObjectCachedPtr(instance) != nullptr;
}

void HandleScriptMessage(Object* receiver, int messageID, MessageData& data)
{
    static_cast<MonoBehaviour*>(receiver)->HandleMessage(messageID, data);
}

bool CanHandleScriptMessage(Object* receiver, int messageID)
{
    return static_cast<MonoBehaviour*>(receiver)->CanHandleMessage(messageID);
}

// The method table holds the fixed methods first and then one slot per message, so message 3 sits
// at kMonoScriptMethodFixedCount + 3. A descriptor with a negative ID gives -1, which callers must
// test before indexing.
int MessageIndex(const MessageDescriptor& message)
{
    return message.messageID >= 0 ? kMonoScriptMethodFixedCount + message.messageID : -1;
}
}

// Scheduled by AddToManager for scripts with a start method, so that they start even when they
// have no update method to trigger it. If an update, GUI or render call came first, m_DidStart
// turns this into a no-op.
void MonoBehaviourDelayedStartCall(Object* object, void* /*userData*/)
{
    static_cast<MonoBehaviour*>(object)->CallStartMethods();
}

MonoBehaviour::MonoBehaviour(MemLabelIdentifier label)
    : Behaviour(label)
    , m_DidAwake(0)
    , m_DidStart(0)
    , m_ScriptCache(nullptr)
    , m_Methods(nullptr)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
    , m_GUINode(this, &kBehaviourGUIOps)
    , m_ObjectGUIState(nullptr)
    , m_AudioCustomFilter(nullptr)
    , m_RenderObjectNode(this)
    , m_UseGUILayout(1)
    , m_IsDestroying(0)
    , m_InstancePending(0)
    , m_PendingFields(label)
    , m_PendingFieldsStart(0)
    , m_PendingFieldsFlags(0)
{
    m_Coroutines.MakeSentinel();
}

// Calls no script method. MainThreadCleanup may already have done most of this, which is why the
// filter and the cache are dropped behind null checks; the GUI state is freed only here.
MonoBehaviour::~MonoBehaviour()
{
    LeaveCallLists();
    delete m_ObjectGUIState;
    DeleteAudioCustomFilter();
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
}

// Leaves the lists without calling into the script, unlike RemoveFromManager. Both
// MainThreadCleanup and the destructor come through here, so each step has to tolerate running a
// second time on nodes that are already out of their lists.
void MonoBehaviour::LeaveCallLists()
{
    DetachCoroutines();
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.Unlink();
}

void MonoBehaviour::MainThreadCleanup()
{
    NoteRendererNodeInputsChanged();
    LeaveCallLists();
    DeleteAudioCustomFilter();
    // Cleared before the cache is released: the pointer leads into the cache's own method array,
    // which may go away with the last reference.
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        // Nulled so that the destructor does not release the same reference twice.
        m_ScriptCache = nullptr;
    }
    Behaviour::MainThreadCleanup();
}

// Gaining or losing the instance changes what GetHandledMessageMask returns, as it is 0 without
// one, so the renderer nodes are told first.
void MonoBehaviour::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    NoteRendererNodeInputsChanged();
    Behaviour::SetCachedScriptingObject(wrapper);
}

// --- Names and queries -----------------------------------------------------------------

const char* MonoBehaviour::GetName() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* go = GetGameObjectPtr())
        go->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

ScriptingObjectPtr MonoBehaviour::GetInstance() const
{
    return GetCachedScriptingObject();
}

ScriptingClassPtr MonoBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

// Prefers the script asset's record of the name and falls back to the loaded class, which covers
// behaviours made straight from a class with no asset. With neither, the result is an empty
// string.
EngineString MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = m_Script.Dereference())
        return script->m_ClassName;
    if (ScriptingClassPtr klass = GetClass())
        return EngineString(ScriptingClassGetName(klass));
    return EngineString();
}

EngineString MonoBehaviour::GetScriptFullName() const
{
    if (MonoScript* script = m_Script.Dereference())
        return script->GetFullName();
    ScriptingClassPtr klass = GetClass();
    return klass != nullptr ? ScriptingClassGetFullName(klass) : EngineString();
}

// True for the stored asset form of a state machine behaviour that animators do not share. Such a
// template keeps its instance and fields, but the update, message, render image and life cycle
// paths test this and leave its script uncalled.
bool MonoBehaviour::IsInertStateMachineTemplate() const
{
    return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour && !m_ScriptCache->isSharedBetweenAnimators &&
           IsPersistent();
}

bool MonoBehaviour::IsScriptableObjectLike() const
{
    const int type = GetScriptType();
    if (type == kScriptTypeScriptableObject || type == kScriptTypeEditorScriptableObject)
        return true;
    // For a state machine behaviour this is the exact opposite of the inert test: shared ones, and
    // copies that are not persistent, are treated like script objects, which get their Awake
    // without needing an active game object.
    return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour &&
           (m_ScriptCache->isSharedBetweenAnimators || !IsPersistent());
}

// The index is not checked against the table size. The fixed method indices are used directly,
// while message indices must first be compared with the size of the cache's method array, as
// CanHandleMessage does. With no usable script m_Methods is null and the answer is false.
bool MonoBehaviour::HasMethod(int index) const
{
    return m_Methods != nullptr && m_Methods[index].method != nullptr;
}

bool MonoBehaviour::IsActiveInHierarchy() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

int MonoBehaviour::GetExecutionOrder() const
{
    MonoScript* script = m_Script.Dereference();
    return script != nullptr ? script->m_ExecutionOrder : 0;
}

// Folds the script's message methods into one bit mask. Related messages share a bit: a script
// with OnCollisionEnter and OnAnimatorIK gives 2 + 128 = 130, and adding OnCollisionExit leaves it
// at 130. Without an instance or a method table the mask is 0.
uint32_t MonoBehaviour::GetHandledMessageMask() const
{
    if (GetInstance() == nullptr || m_Methods == nullptr)
        return 0;
    // m_ScriptCache can be used unchecked here, since a non-null m_Methods points into it. An
    // index past the end of the table counts as not handled.
    auto handles = [this](const MessageDescriptor& message) {
        const int index = MessageIndex(message);
        return index >= 0 && static_cast<size_t>(index) < m_ScriptCache->methods.size() && HasMethod(index);
    };
    uint32_t mask = 0;
    if (handles(kOnCollisionStay))
        mask |= 1;
    if (handles(kOnCollisionEnter) || handles(kOnCollisionExit))
        mask |= 2;
    if (handles(kOnWillRenderObject))
        mask |= 16;
    if (handles(kOnAnimatorMove))
        mask |= 64;
    if (handles(kOnAnimatorIK))
        mask |= 128;
    if (handles(kOnCollisionEnter2D) || handles(kOnCollisionExit2D) || handles(kOnCollisionStay2D))
        mask |= 256;
    return mask;
}

// --- The script and its instance ------------------------------------------------------------

void MonoBehaviour::ReleaseInstance()
{
    NoteRendererNodeInputsChanged();
    if (GetCachedScriptingObject() != nullptr)
        SetCachedScriptingObject(nullptr);
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

// Does nothing when a cache is already held, so changing scripts requires ReleaseInstance first.
// Given a script asset, the cache comes from that asset and klass is not looked at; klass matters
// only without one. A cache that cannot be had leaves m_ScriptCache null.
void MonoBehaviour::AcquireScriptCache(ScriptingClassPtr klass, MonoScript* script)
{
    NoteRendererNodeInputsChanged();
    if (m_ScriptCache != nullptr)
        return;
    MonoScriptCache* cache = script != nullptr ? script->GetOrResolveScriptCache() : MonoScriptCache::Create(klass, this);
    if (cache == nullptr)
        return;
    // This reference is given back by ReleaseInstance, MainThreadCleanup or the destructor,
    // whichever comes first.
    cache->Retain();
    m_ScriptCache = cache;
}

// Replaces whatever instance and cache are held. A managed object handed in is only bound, its
// constructor being the caller's concern; otherwise a new one is allocated, bound and constructed.
// Every failure leaves the behaviour without an instance, which the calling methods take as
// nothing to run.
void MonoBehaviour::CreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script)
{
    // The script's methods decide which messages the behaviour takes.
    NoteRendererNodeInputsChanged();
    ReleaseInstance();
    AcquireScriptCache(klass, script);
    const int type = GetScriptType();
    // An unusable script type keeps its cache, so GetClass and GetScriptType can still describe
    // it, but m_Methods stays null and HasMethod therefore answers false for every index.
    if (!IsValidScriptType(type))
    {
        if (IsPlayModeActive())
        {
            const EngineString message = GetValidityMessage(type, GetScriptFullName().c_str());
            WarningStringWithContext(message.c_str(), GetInstanceID());
        }
        return;
    }
    m_Methods = m_ScriptCache->methods.data();
    if (instance != nullptr)
    {
        BindScriptingObject(instance, this);
        return;
    }
    ScriptingObjectPtr created = ScriptingObjectNew(m_ScriptCache->klass);
    if (created == nullptr)
    {
        if (IsPlayModeActive())
        {
            char message[512];
            snprintf(message, sizeof(message), "The script behaviour '%s' could not be instantiated!",
                     GetScriptFullName().c_str());
            WarningStringWithContext(message, GetInstanceID());
        }
        return;
    }
    // Bound before its constructor runs, so the constructor sees a live object.
    BindScriptingObject(created, this);
    ScriptingExceptionPtr exception = nullptr;
    RunDefaultConstructor(created, &exception);
    // A constructor that throws is logged and no more: the object stays bound and is used as the
    // instance.
    if (exception != nullptr)
        LogScriptingExceptionWithInstanceID(exception, GetInstanceIDFromScriptingObject(created));
}

void MonoBehaviour::RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    // Has to come before CreateInstance. RemoveFromManager reads the old method table to know
    // which hooks to take down and which closing methods to call; AddToManager then joins the
    // lists that suit the new script.
    if (IsAddedToManager())
        RemoveFromManager();
    CreateInstance(klass, instance, m_Script.Dereference());
    if (IsAddedToManager())
        AddToManager();
}

void MonoBehaviour::ReportMissingScript()
{
    if (GetClass() != nullptr)
        return;
    if (IsPlayModeActive())
        WarningStringWithContext("The referenced script on this Behaviour is missing!", GetInstanceID());
}

// Setting the script the behaviour already has neither rebuilds the instance nor binds the one
// passed in; it only warns if the class is missing. A different script replaces the instance at
// once, even when it cannot be resolved, in which case the behaviour ends up with none.
void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance)
{
    if (script == m_Script)
    {
        ReportMissingScript();
        return;
    }
    m_Script = script;
    MonoScript* resolved = script.Dereference();
    MonoScriptCache* cache = resolved != nullptr ? resolved->GetOrResolveScriptCache() : nullptr;
    RebuildInstance(cache != nullptr ? cache->klass : nullptr, instance);
}

void MonoBehaviour::SetScriptFromRead(const PPtr<MonoScript>& script, bool canKeepFields)
{
    // A script asset that is not in memory cannot be loaded within this read
    // (a resource read on the main thread); like a read off the main thread,
    // the instance is then made once the object is integrated.
    const bool scriptLoaded = script.IsNull() || Object::IDToPointer(script.GetInstanceID()) != nullptr;
    // Three conditions allow the instance to be made now: the main thread, a script already in
    // memory, and no change of script while the fields can be kept. So a changed script with
    // canKeepFields set waits even on the main thread, whereas an unchanged one goes to SetScript,
    // which leaves the instance as it is.
    if (CurrentThreadIsMainThread() && scriptLoaded && !(canKeepFields && m_Script != script))
    {
        SetScript(script);
        return;
    }
    if (script == m_Script)
        return;
    // Only the reference is stored here. MakePendingInstance does the rest when OnCreatedOrLoaded
    // runs, and until then the behaviour still has its previous instance, if it had one.
    m_Script = script;
    m_InstancePending = 1;
}

// Copies the rest of the object's bytes, since the fields cannot be interpreted before the
// script's instance exists. ReadPendingFields later reads them from memory as if from the file.
void MonoBehaviour::KeepPendingFields(SequentialReader& reader)
{
    BlockReader& cache = reader.GetCache();
    const uint32_t size = GetRemainingRangeBytes(cache);
    // Alignment follows the position in the file: the kept bytes start at the
    // same offset modulo 4, behind zero padding.
    m_PendingFieldsStart = static_cast<uint8_t>(cache.GetAbsolutePosition() & 3u);
    m_PendingFields.resize_initialized(m_PendingFieldsStart + size, 0);
    ReadOrSkipBytes(cache, m_PendingFields.data() + m_PendingFieldsStart, size);
    // Read again on the main thread, where references need no thread-safe lookup.
    m_PendingFieldsFlags = reader.GetFlags() & ~static_cast<uint32_t>(kThreadedReferenceResolution);
    // References stored relative to the file being read can only be resolved in that file's
    // context, which is captured now because the fields are read later.
    m_PendingFieldsScope = reader.NeedsInstanceIDRemapping() ? GetPersistentManagerServices().CaptureStoredReferenceScope()
                                                             : StoredReferenceScope();
}

void MonoBehaviour::MakePendingInstance()
{
    if (!m_InstancePending)
        return;
    MonoScript* script = m_Script.Dereference();
    // A script object asset, or a behaviour of a prefab asset, can be
    // integrated before the part of a file that holds its script asset (a
    // controller's behaviours, or a prefab a level refers to, read with the
    // level that loads the scripts): it makes its instance when first used
    // (referenced from a script, or cloned).
    if (script == nullptr && !m_Script.IsNull() && IsPersistent())
        return;
    // Cleared before the attempt, which is made once. If the script does not resolve here the
    // behaviour is left without an instance, and ReadPendingFields, seeing nothing pending, then
    // discards the kept bytes.
    m_InstancePending = 0;
    MonoScriptCache* cache = script != nullptr ? script->GetOrResolveScriptCache() : nullptr;
    CreateInstance(cache != nullptr ? cache->klass : nullptr, nullptr, script);
}

void MonoBehaviour::ReadPendingFields()
{
    // Kept until there is an instance to read them into.
    ScriptingObjectPtr instance = GetInstance();
    // An absent instance keeps the bytes only while one is still pending, so a later call can read
    // them.
    if (m_PendingFields.empty() || (instance == nullptr && m_InstancePending))
        return;
    dynamic_array<uint8_t> bytes(GetMemoryLabel());
    // Moving the bytes into a local empties the member first, so the fields are applied at most
    // once, and a nested call finds nothing to read.
    bytes.swap(m_PendingFields);
    if (instance == nullptr || bytes.size() <= m_PendingFieldsStart)
        return;
    MemoryCacheReader memory(bytes);
    const uint32_t size = static_cast<uint32_t>(bytes.size()) - m_PendingFieldsStart;
    SequentialReader reader(m_PendingFieldsFlags, GetMemoryLabel());
    reader.ResolveReferencesIn(&m_PendingFieldsScope);
    reader.BeginReading(memory, m_PendingFieldsStart, size);
    TransferScriptInstance(reader, instance, GetClass(), m_ScriptCache);
    // The end position includes the padding in front. With a start of 2 and 10 bytes of fields, an
    // end of 12 gives 10 and matches; an end of 10 gives 8 and is reported, while the fields read
    // so far stay in the instance.
    const uint32_t consumed = reader.End() - m_PendingFieldsStart;
    if (consumed != size)
    {
        const EngineString message = Format("A script behaviour has a different serialization layout when loading. (Read "
                                            "%u bytes but expected %u bytes)",
                                            consumed, size);
        ErrorStringWithContext(message.c_str(), GetInstanceID());
    }
}

// Sets the script by managed class. When the manager knows a usable script asset for it, the work
// goes to SetScript so that m_Script refers to the asset as well. A null class changes nothing and
// only warns if the current class is missing.
void MonoBehaviour::SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        ReportMissingScript();
        return;
    }
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
    if (script != nullptr)
    {
        const int type = script->GetScriptType();
        if (IsValidScriptType(type) && script->GetClass() != nullptr)
        {
            SetScript(PPtr<MonoScript>(script), instance);
            return;
        }
        char message[512];
        if (script->GetClass() == nullptr)
            snprintf(message, sizeof(message), "Instance of %s couldn't be created. All script needs to successfully compile first!",
                     ScriptingClassGetName(klass));
        else
            snprintf(message, sizeof(message),
                     "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                     ScriptingClassGetName(klass));
        ErrorStringWithContext(message, GetInstanceID());
    }
    RebuildInstance(klass, instance);
}

// Prefers the source's script asset, and uses its class only when that reference resolves to
// nothing. Only the script is taken over; field values are not copied here.
void MonoBehaviour::CopyScriptFrom(const MonoBehaviour& source)
{
    if (source.m_Script.Dereference() != nullptr)
        SetScript(source.m_Script);
    else
        SetScriptClass(source.GetClass());
}

// Asks a managed helper to collect the types from the class's attributes. Null means that the
// question could not be put, for lack of a manager, class or helper method.
ScriptingArrayPtr MonoBehaviour::GetRequiredComponentTypes() const
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = GetClass();
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    const ScriptingMethod& method = manager->GetCommonClasses().attributeHelperEngine_GetRequiredComponents;
    if (method.method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.AddObject(ScriptingClassToSystemType(klass));
    return reinterpret_cast<ScriptingArrayPtr>(invocation.Invoke());
}

// The script's own Reset is called only outside play mode, and after the native defaults are in
// place, so that it can override them.
void MonoBehaviour::ResetDefaults()
{
    Behaviour::ResetDefaults();
    if (GetInstance() != nullptr && !IsPlayModeActive())
        CallMethodByName("Reset");
}

void MonoBehaviour::ResetAndAwake()
{
    Reset();
    ResetDefaults();
    OnCreatedOrLoaded(kAwakeInstantiated);
}

// --- Calls ------------------------------------------------------------------------------------

bool MonoBehaviour::CallMethod(const ScriptingMethod& method)
{
    ScriptingObjectPtr instance = GetInstance();
    // Read before the call, because afterwards the script may have destroyed the object the log
    // entry should point to.
    const int context = GetInstanceIDFromScriptingObject(instance);
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception == nullptr)
        return true;
    LogScriptingExceptionWithInstanceID(exception, context);
    return false;
}

void MonoBehaviour::CallStartMethod(const ScriptingMethod& method)
{
    if (method.method != nullptr)
        CallMethodMaybeCoroutine(method, nullptr);
}

// Runs the two start methods once in the behaviour's life, kCoroutineMain before kCoroutineStart.
// Either may turn into a coroutine. Updates, GUI, rendering and the delayed call all come through
// here, so whichever is first does the work.
void MonoBehaviour::CallStartMethods()
{
    if (m_DidStart)
        return;
    // Set before anything is called: a start method that leads back here, for instance by
    // rendering a camera, must not start the script again. It also stays set when there is no
    // instance.
    m_DidStart = 1;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || m_Methods == nullptr)
        return;
    CallStartMethod(m_Methods[kCoroutineMain]);
    // The first method may have destroyed the behaviour, so m_Methods must not be read again
    // before this test.
    if (!IsStillBound(instance))
        return;
    CallStartMethod(m_Methods[kCoroutineStart]);
}

// Looks the method up on each call instead of using the table, for methods such as Reset that are
// called by name. Methods without parameters are searched for, static ones included; those are
// invoked with no object. A name that is not found is ignored.
void MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingClassPtr klass = GetClass();
    if (instance == nullptr || klass == nullptr || name == nullptr)
        return;
    ScriptingMethod method;
    if (!FindScriptingMethod(method, klass, name, 0, kScriptingMethodSearchAny))
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = method.isInstance ? instance : nullptr;
    invocation.logException = false;
    const int context = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
        LogScriptingExceptionWithInstanceID(exception, context);
}

void MonoBehaviour::CallAwake()
{
    // Set even when the script has no Awake, because RemoveFromManager and WillDestroyComponent
    // use it to decide whether the closing methods are due.
    m_DidAwake = 1;
    if (!HasMethod(kAwake))
        return;
    ScriptingObjectPtr instance = GetInstance();
    // A throwing Awake disables the behaviour, unless the script has already destroyed it.
    // AddToManager checks GetEnabled afterwards and stops there.
    if (!CallMethod(m_Methods[kAwake]) && IsStillBound(instance))
        SetEnabled(false);
}

// The common path of Update, FixedUpdate and LateUpdate. If a fixed step comes before the first
// frame, the start methods run in that step, just ahead of FixedUpdate, and not again in Update.
void MonoBehaviour::CallUpdateMethod(int methodIndex)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || IsInertStateMachineTemplate())
        return;
    if (!m_DidStart)
    {
        CallStartMethods();
        if (!IsStillBound(instance))
            return;
    }
    // Activity is tested after the start methods, since they may have deactivated the game object;
    // the update call is then dropped.
    if (HasMethod(methodIndex) && IsActiveInHierarchy())
        CallMethod(m_Methods[methodIndex]);
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(kUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(kFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(kLateUpdate);
}

namespace
{
// The behaviours whose script has OnRenderObject; they link and unlink themselves.
BehaviourListNode& RenderObjectBehaviours()
{
    static BehaviourListNode s_List;
    // The node's links are null until the first use, when it is made into an empty circular list
    // with itself as the head.
    if (s_List.next == nullptr)
        s_List.MakeEmptyList();
    return s_List;
}
}

void MonoBehaviour::InvokeOnRenderObjectCallbacks()
{
    BehaviourListNode& list = RenderObjectBehaviours();
    if (list.IsEmptyList())
        return;
    // The walk takes the members over into a list of its own and puts each
    // back before calling it, so a behaviour that leaves or joins during its
    // call changes nothing else of the walk.
    BehaviourListNode walking;
    walking.MakeEmptyList();
    walking.next = list.next;
    walking.previous = list.previous;
    walking.next->previous = &walking;
    walking.previous->next = &walking;
    list.MakeEmptyList();
    while (!walking.IsEmptyList())
    {
        BehaviourListNode& node = *walking.next;
        node.Unlink();
        // Inserting before the head appends, so the order is kept: A, B, C walked in turn are
        // again A, B, C in the shared list. A behaviour that joins during the walk goes to the
        // shared list and is first called in the next walk.
        node.InsertBefore(list);
        static_cast<MonoBehaviour*>(node.owner)->CallRenderObject();
    }
}

void MonoBehaviour::CallRenderObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    CallStartMethods();
    if (IsStillBound(instance) && HasMethod(kRenderObject) && IsActiveInHierarchy())
        CallMethod(m_Methods[kRenderObject]);
}

// --- Life cycle ---------------------------------------------------------------------------------

void MonoBehaviour::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    if (GameObject* go = GetGameObjectPtr())
        go->UpdateMessageBits();
    MakePendingInstance();
    ReadPendingFields();
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
    {
        Behaviour::OnCreatedOrLoaded(mode);
        return;
    }
    const bool inert = IsInertStateMachineTemplate();
    const bool active = IsActiveInHierarchy();
    if ((static_cast<int>(mode) & kAwakeAfterAnimatedProperties) != 0 && active && !inert &&
        HasMethod(kDidApplyAnimationProperties))
    {
        CallMethod(m_Methods[kDidApplyAnimationProperties]);
        if (!IsStillBound(instance))
            return;
    }
    // An enabled behaviour on an active object gets no Awake here; AddToManager calls it after
    // joining the lists.
    if (!inert && GetEnabled() && active)
    {
        Behaviour::OnCreatedOrLoaded(mode);
        return;
    }
    // What remains is disabled, inactive or without a game object. A disabled behaviour on an
    // active object gets Awake now but not kAddToManager; a script object gets both; a behaviour
    // on an inactive object gets neither, and m_DidAwake stays 0 for a later pass.
    const bool awakeDue = !m_DidAwake && !inert && (active || IsScriptableObjectLike());
    if (awakeDue)
    {
        CallAwake();
        if (!IsStillBound(instance))
            return;
        if (IsScriptableObjectLike() && HasMethod(kAddToManager))
        {
            CallMethod(m_Methods[kAddToManager]);
            if (!IsStillBound(instance))
                return;
        }
    }
    Behaviour::OnCreatedOrLoaded(mode);
}

// Made on first use, so that behaviours without a GUI carry no state. The behaviour owns it until
// its destructor, and the reference must not outlive that.
ObjectGUIState& MonoBehaviour::GetObjectGUIState()
{
    if (m_ObjectGUIState == nullptr)
        m_ObjectGUIState = new ObjectGUIState();
    return *m_ObjectGUIState;
}

FMOD::DSP* MonoBehaviour::GetAudioFilterDSP()
{
    IAudio& audio = GetAudioModuleSlot().Get();
    // Looked up before anything is made, so that the comparison below can tell a new unit from one
    // that already had its bypass set.
    FMOD::DSP* existing = audio.GetCustomFilterDSP(m_AudioCustomFilter);
    if (m_AudioCustomFilter == nullptr && HasMethod(kAudioFilterRead))
        m_AudioCustomFilter = audio.CreateCustomFilter(*this);
    FMOD::DSP* unit = audio.GetOrCreateCustomFilterDSP(m_AudioCustomFilter);
    // A unit starts bypassed; one made (or made again after the sound kit
    // restarted) while the behaviour runs filters at once.
    if (unit != nullptr && unit != existing && GetEnabled() && IsAddedToManager())
        audio.SetDSPBypass(unit, false);
    return unit;
}

// Never creates a filter or a unit, so it suits callers that only adjust what is there, such as
// SetAudioFilterBypass.
FMOD::DSP* MonoBehaviour::GetExistingAudioFilterDSP() const
{
    return m_AudioCustomFilter != nullptr ? GetAudioModuleSlot().Get().GetCustomFilterDSP(m_AudioCustomFilter) : nullptr;
}

void MonoBehaviour::DeleteAudioCustomFilter()
{
    if (m_AudioCustomFilter == nullptr)
        return;
    GetAudioModuleSlot().Get().DeleteCustomFilter(m_AudioCustomFilter);
    m_AudioCustomFilter = nullptr;
}

// Only a unit that exists: a behaviour no source or listener chains needs none.
void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    if (FMOD::DSP* unit = GetExistingAudioFilterDSP())
        GetAudioModuleSlot().Get().SetDSPBypass(unit, bypass);
}

// Runs one GUI pass of the script for the current event and returns true when the event ended up
// used. The managed begin call, the script's GUI method and the managed end call form one bracket
// inside the native begin and end of the GUI state.
bool MonoBehaviour::DoGUI(int layoutType, int skinMode)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || !HasMethod(kGUI))
        return false;
    CallStartMethods();
    if (!IsStillBound(instance) || GetIMGUIStatePtr() == nullptr)
        return false;
    // Taken ahead of the GUI method, which may destroy the object before an exception is logged
    // against it.
    const int instanceID = GetInstanceIDFromScriptingObject(instance);
    GUIState& state = GetIMGUIState();
    state.m_ClipState.BeginOnGUI(state.GetEvent());
    state.BeginOnGUI(&GetObjectGUIState());
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    if (common.guiUtility_BeginGUI.method != nullptr)
    {
        ScriptingInvocation begin(common.guiUtility_BeginGUI);
        begin.AddInt(skinMode);
        begin.AddInt(instanceID);
        begin.AddInt(layoutType);
        begin.Invoke();
    }

    ScriptingInvocationNoArgs onGUI(m_Methods[kGUI]);
    onGUI.object = instance;
    onGUI.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    onGUI.Invoke(&exception);

    if (exception == nullptr)
    {
        if (common.guiUtility_EndGUI.method != nullptr)
        {
            ScriptingInvocation end(common.guiUtility_EndGUI);
            end.AddInt(layoutType);
            end.Invoke();
        }
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(state.GetEvent());
        return state.GetEvent().type == kGUIUsed;
    }

    // The GUI's own exit (GUIUtility.ExitGUI) ends the pass quietly; anything
    // else is logged. Either way the pass ends and the next object runs.
    bool exited = false;
    // The managed side tells the quiet exit apart from a real error. Where that helper is missing,
    // exited stays false and every exception is logged.
    if (common.guiUtility_EndGUIFromException.method != nullptr)
    {
        ScriptingInvocation fromException(common.guiUtility_EndGUIFromException);
        fromException.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
        exited = fromException.InvokeBoolean();
    }
    state.m_ClipState.ExitOnGUI(state.GetEvent());
    state.EndOnGUI();
    if (exited)
        return state.GetEvent().type == kGUIUsed;
    LogScriptingExceptionWithInstanceID(exception, instanceID);
    return false;
}

// Joins only the lists the script has a method for, so behaviours without an update method cost
// nothing per frame. The execution order applies to the three update lists; the render and GUI
// lists are joined without it.
void MonoBehaviour::AddToBehaviourLists()
{
    const int order = GetExecutionOrder();
    if (HasMethod(kUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (HasMethod(kFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (HasMethod(kLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (HasMethod(kRenderObject))
        m_RenderObjectNode.InsertBefore(RenderObjectBehaviours());
    if (HasMethod(kGUI))
    {
        if (GUIManager* gui = GetGUIManagerPtr())
            gui->AddGUIScript(m_GUINode);
    }
}

// Joins the call lists, then calls Awake if it has not run yet and kAddToManager on each enabling.
// After either call the behaviour may be gone or disabled, and then the remaining steps, image and
// audio hooks included, are left out.
void MonoBehaviour::AddToManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || IsInertStateMachineTemplate())
        return;
    if (HasMethod(kCoroutineStart) || HasMethod(kCoroutineMain))
    {
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->ScheduleDelayedCall(MonoBehaviourDelayedStartCall, this, kDelayedStartCallDelay, nullptr, 0.0f, nullptr,
                                       kDelayedStartCallMode);
    }
    AddToBehaviourLists();
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsStillBound(instance) || !GetEnabled())
            return;
    }
    if (HasMethod(kAddToManager) && IsActiveInHierarchy())
    {
        CallMethod(m_Methods[kAddToManager]);
        if (!IsStillBound(instance) || !GetEnabled())
            return;
    }
    EnableRenderAndAudioHooks();
}

// The camera of the behaviour's game object, when it has one.
Camera* MonoBehaviour::GetCameraOfGameObject() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? ObjectCast<Camera>(go->QueryComponentByType(ClassID_Camera)) : nullptr;
}

// Used both for adding and for removing the filter, so that the camera is given the same owner,
// callback and flags each time. The flags come from the script cache, so removal must happen
// before the cache is replaced.
ImageFilter MonoBehaviour::MakeImageFilter()
{
    ImageFilter filter;
    filter.owner = this;
    filter.callback = &MonoBehaviour::RenderImage;
    filter.transformsToLDR = m_ScriptCache != nullptr && m_ScriptCache->renderImageTransformsToLDR;
    filter.afterOpaque = m_ScriptCache != nullptr && m_ScriptCache->renderImageOpaque;
    return filter;
}

// The last step of AddToManager, reached only while the behaviour is still enabled.
// RemoveFromManager takes the filter off the camera and bypasses the audio unit again.
void MonoBehaviour::EnableRenderAndAudioHooks()
{
    if (HasMethod(kRenderImageFilter))
    {
        if (Camera* camera = GetCameraOfGameObject())
            camera->AddImageFilter(MakeImageFilter());
    }
    if (HasMethod(kAudioFilterRead))
        SetAudioFilterBypass(false);
}

// The camera's callback for a filter made by MakeImageFilter, whose owner is the behaviour itself;
// hence the cast. Start methods run first if rendering comes before any update, and may destroy
// the behaviour before the filter is invoked.
void MonoBehaviour::RenderImage(Component* owner, Object* source, Object* destination)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(owner);
    if (behaviour->IsInertStateMachineTemplate())
        return;
    ScriptingObjectPtr instance = behaviour->GetInstance();
    if (instance == nullptr)
        return;
    behaviour->CallStartMethods();
    if (!IsStillBound(instance) || !behaviour->HasMethod(kRenderImageFilter))
        return;
    ScriptingInvocation invocation(behaviour->m_Methods[kRenderImageFilter]);
    invocation.object = instance;
    invocation.logException = false;
    invocation.AddObject(ObjectToScriptingObject(source));
    invocation.AddObject(ObjectToScriptingObject(destination));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
        LogScriptingExceptionWithInstanceID(exception, behaviour->GetInstanceID());
}

// Lists and native hooks are left before any script method runs, so the script's closing methods
// find the behaviour already out of the lists.
void MonoBehaviour::RemoveFromManager()
{
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.Unlink();
    if (GetInstance() != nullptr && HasMethod(kRenderImageFilter))
    {
        if (Camera* camera = GetCameraOfGameObject())
            camera->RemoveImageFilter(MakeImageFilter());
    }
    if (HasMethod(kAudioFilterRead))
        SetAudioFilterBypass(true);
    if (IsInertStateMachineTemplate())
        return;
    ScriptingObjectPtr instance = GetInstance();
    if (!IsStillBound(instance))
        return;
    // A behaviour whose Awake never ran was never enabled from the script's point of view, so it
    // gets no closing call either.
    if (HasMethod(kRemoveFromManager) && m_DidAwake)
    {
        CallMethod(m_Methods[kRemoveFromManager]);
        if (!IsStillBound(instance))
            return;
    }
    if (HasMethod(kRemoveFromManagerInternal) && m_DidAwake)
    {
        CallMethod(m_Methods[kRemoveFromManagerInternal]);
        if (!IsStillBound(instance))
            return;
    }
    // Withdraws the start call scheduled by AddToManager, which might otherwise arrive after the
    // behaviour was disabled. m_DidStart is untouched, so a behaviour not yet started can still
    // start when it is added again.
    if (HasMethod(kCoroutineStart) || HasMethod(kCoroutineMain))
    {
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->CancelDelayedCall(this, MonoBehaviourDelayedStartCall, nullptr, nullptr);
    }
}

// Sends the script its last calls. Script objects are not run through the manager lists, so they
// get their kRemoveFromManager calls here, ahead of kOnDestroy. A script that never had Awake gets
// none of them.
void MonoBehaviour::WillDestroyComponent()
{
    // Catches a script that destroys the same object again from one of its closing methods;
    // without the flag those methods would be entered a second time.
    if (m_IsDestroying)
    {
        ErrorStringWithContext("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                               GetInstanceID());
        return;
    }
    m_IsDestroying = 1;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || !m_DidAwake)
        return;
    const int type = GetScriptType();
    if (type == kScriptTypeScriptableObject || type == kScriptTypeEditorScriptableObject)
    {
        if (HasMethod(kRemoveFromManager))
            CallMethod(m_Methods[kRemoveFromManager]);
        if (!IsStillBound(instance))
            return;
        if (HasMethod(kRemoveFromManagerInternal))
            CallMethod(m_Methods[kRemoveFromManagerInternal]);
    }
    if (IsStillBound(instance) && HasMethod(kOnDestroy))
        CallMethod(m_Methods[kOnDestroy]);
}

void MonoBehaviour::Deactivate(int operation)
{
    StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

// Returns whether the behaviour outlived its closing calls; false means that the script destroyed
// its own object meanwhile. Without an instance or a resolvable script there is nothing to call
// and the answer is true.
bool MonoBehaviour::PrepareForUnload()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || m_Script.Dereference() == nullptr)
        return true;
    if (IsScriptableObjectLike())
    {
        if (HasMethod(kRemoveFromManager))
            CallMethod(m_Methods[kRemoveFromManager]);
        if (IsStillBound(instance) && HasMethod(kRemoveFromManagerInternal))
            CallMethod(m_Methods[kRemoveFromManagerInternal]);
    }
    return IsStillBound(instance);
}

// --- Messages ------------------------------------------------------------------------------------

bool MonoBehaviour::CanHandleMessage(int messageID) const
{
    const int index = kMonoScriptMethodFixedCount + messageID;
    return GetInstance() != nullptr && m_ScriptCache != nullptr && messageID >= 0 &&
           static_cast<size_t>(index) < m_ScriptCache->methods.size() && HasMethod(index);
}

// Turns a native message into a managed call: finds the script's slot, converts the payload into
// an argument by its type, invokes, and starts a coroutine if the method returned an enumerator.
// Disabled behaviours still get messages, except those marked kMessageOnlyToEnabledScripts.
void MonoBehaviour::HandleMessage(int messageID, MessageData& data)
{
    if (IsInertStateMachineTemplate() || !CanHandleMessage(messageID))
        return;
    const MessageDescriptor message = GetMessageHandlerTable().GetDescriptor(messageID);
    if (!GetEnabled() && (message.options & kMessageOnlyToEnabledScripts) != 0)
        return;
    const ScriptingMethod& method = m_Methods[kMonoScriptMethodFixedCount + messageID];
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logException = false;
    switch (data.type)
    {
        case kMessageParameterNone:
            break;
        case kMessageParameterInt:
            invocation.AddInt(data.GetInt());
            break;
        case kMessageParameterBool:
            invocation.AddBoolean(data.GetBool());
            break;
        case kMessageParameterFloat:
            invocation.AddFloat(data.GetFloat());
            break;
        case kMessageParameterManagedObject:
        {
            ScriptingObjectPtr argument = data.scriptingObject;
            // Invoking with an object of an unrelated class must not happen, so the argument has
            // to be of the parameter's class or derived from it. A mismatch is reported and the
            // call dropped. A null argument and a method without parameters skip the test.
            if (argument != nullptr && ScriptingMethodGetParamCount(method.method) > 0)
            {
                ScriptingClassPtr expected = ScriptingTypeGetClass(ScriptingMethodGetParamType(method.method, 0));
                ScriptingClassPtr actual = ScriptingObjectGetClass(argument);
                if (expected != nullptr && actual != expected && !ScriptingClassIsSubclassOf(actual, expected))
                {
                    char text[512];
                    snprintf(text, sizeof(text), "%s couldn't be called because the expected parameter %s doesn't match %s.",
                             ScriptingMethodGetName(method.method), ScriptingClassGetName(expected),
                             ScriptingClassGetName(actual));
                    ErrorStringWithContext(text, GetInstanceID());
                    return;
                }
            }
            invocation.AddObject(argument);
            break;
        }
        case kMessageParameterCollision:
        {
            // The managed collision object is built by an installed hook, and only once a script
            // is known to take the message. With no hook the method is still called, with null.
            ManagedCollisionMaker maker = GetManagedCollisionMakerHook().Get();
            invocation.AddObject(maker != nullptr ? maker(data) : nullptr);
            break;
        }
        case kMessageParameterCollision2D:
        {
            ManagedCollisionMaker maker = GetManagedCollision2DMakerHook().Get();
            invocation.AddObject(maker != nullptr ? maker(data) : nullptr);
            break;
        }
        default:
            invocation.AddObject(ObjectToScriptingObject(data.GetObject()));
            break;
    }
    // A script may declare a handler without the message's parameter, so the arguments are fitted
    // to the method after the switch has added them.
    invocation.AdjustArgumentCountToMethod();
    const int context = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
        LogScriptingExceptionWithInstanceID(exception, context);
    else if (result != nullptr && GetInstance() != nullptr)
        StartCoroutineIfEnumerator(method, result);
}

// The two slots that HandleMessage reads its collision makers from. Both hold the same function
// type, so 3D and 2D makers differ only in the slot they are installed in.
ORVIX_DEFINE_HOOK_SLOT(ManagedCollisionMaker, ManagedCollisionMaker)
ORVIX_DEFINE_HOOK_SLOT(ManagedCollision2DMaker, ManagedCollisionMaker)

// --- Registration ---------------------------------------------------------------------------------

void RegisterClass_MonoBehaviour()
{
    // The base class record must exist before a class deriving from it is registered; the test
    // keeps it from being registered twice.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_MonoBehaviour, ClassID_Behaviour, "MonoBehaviour", sizeof(MonoBehaviour),
                          MonoBehaviourFactory, false, true);
}

void PostInitializeClass_MonoBehaviour()
{
    // Registered for the class as a whole: CanHandleScriptMessage tells whether a given script
    // takes a message, and HandleScriptMessage delivers it.
    RegisterGenericMessageHandler(ClassID_MonoBehaviour, HandleScriptMessage, CanHandleScriptMessage);
}
