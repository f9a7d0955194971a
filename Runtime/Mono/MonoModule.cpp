// The scripting bridge's registration (see Core/Startup/EngineModules.def).

#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourDispatch.h"
#include "Runtime/Mono/Behaviours/AnimationEventDispatch.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Mono/Embedding/ScriptingRuntimeMono.h"
#include "Runtime/Scene/Scripting/TextAsset.h"
#include "Runtime/Scene/Lifecycle/GarbageCollectSharedAssets.h"
#include "Runtime/Scene/Player/FramePhases.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

namespace
{
MonoBehaviour* AsScriptComponent(Object& object)
{
    return ObjectCast<MonoBehaviour>(object);
}

// --- What the engine asks of the bridge ------------------------------------------------
class MonoScriptingServices : public ScriptingServices
{
public:
    bool StartManagedRuntime(const char* managedFolder) override
    {
        std::vector<EngineString> paths;
        paths.push_back(EngineString(managedFolder != nullptr ? managedFolder : ""));
        return InitializeScriptingRuntime(paths, managedFolder);
    }

    uint32_t GCHandleNew(ScriptingObjectPtr wrapper) override
    {
        return IsScriptingRuntimeInitialized() ? ScriptingGCHandleNew(wrapper) : 0;
    }
    void GCHandleFree(uint32_t handle) override
    {
        if (IsScriptingRuntimeInitialized())
            ScriptingGCHandleFree(handle);
    }
    void SetScriptingObjectInstanceID(ScriptingObjectPtr wrapper, int instanceID) override
    {
        if (IsScriptingRuntimeInitialized())
            ::SetScriptingObjectInstanceID(wrapper, instanceID);
    }
    void SetScriptingObjectCachedPtr(ScriptingObjectPtr wrapper, Object* object) override
    {
        if (IsScriptingRuntimeInitialized())
            ::SetScriptingObjectCachedPtr(wrapper, object);
    }

    void InvokeOnRenderObjectCallbacks() override
    {
        if (IsScriptingRuntimeInitialized())
            MonoBehaviour::InvokeOnRenderObjectCallbacks();
    }

    void FireCameraCallback(int callback, Object& camera) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr || !IsScriptingRuntimeInitialized())
            return;
        const auto& common = manager->GetCommonClasses();
        const ScriptingMethod* method = callback == kScriptingCameraPreCull     ? &common.camera_FireOnPreCull
                                        : callback == kScriptingCameraPreRender ? &common.camera_FireOnPreRender
                                        : callback == kScriptingCameraPostRender ? &common.camera_FireOnPostRender
                                                                                  : nullptr;
        if (method == nullptr || method->method == nullptr)
            return;
        ScriptingInvocation invocation(*method);
        invocation.AddObject(ObjectToScriptingObject(&camera));
        invocation.Invoke();
    }
    void SendMouseEvents(int mouseUsed, int flag) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            return;
        const ScriptingMethod& method = manager->GetCommonClasses().sendMouseEvents_DoSendMouseEvents;
        if (method.method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        invocation.AddInt(mouseUsed);
        invocation.AddInt(flag);
        invocation.Invoke();
    }

    int GetScriptExecutionOrder(Object& scriptComponent) override
    {
        MonoBehaviour* behaviour = AsScriptComponent(scriptComponent);
        return behaviour != nullptr ? behaviour->GetExecutionOrder() : 0;
    }

    void PrepareLoadedScripts(Object* const* objects, size_t count) override
    {
        for (size_t i = 0; i < count; ++i)
            if (MonoBehaviour* behaviour = AsScriptComponent(*objects[i]))
                behaviour->MakePendingInstance();
        for (size_t i = 0; i < count; ++i)
            if (MonoBehaviour* behaviour = AsScriptComponent(*objects[i]))
                behaviour->ReadPendingFields();
    }

    void* GetCurrentDomain() override
    {
        return IsScriptingRuntimeInitialized() ? GetScriptingRootDomain() : nullptr;
    }
    void AttachLoadingThread(void* domain) override
    {
        if (domain != nullptr)
            m_LoadingThreadAttached = AttachScriptingThread(static_cast<ScriptingDomainPtr>(domain)) != nullptr;
    }
    void DetachLoadingThread() override
    {
        if (m_LoadingThreadAttached)
            DetachScriptingThread();
        m_LoadingThreadAttached = false;
    }

    bool BeginManagedLiveness(GenericSlowGarbageCollector& collector, size_t maxObjects) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        if (!IsScriptingRuntimeInitialized() || manager == nullptr || manager->GetCommonClasses().engineObject == nullptr)
            return false;
        m_Collector = &collector;
        m_Liveness = BeginScriptingLiveness(manager->GetCommonClasses().engineObject, maxObjects, &MarkFound, this);
        if (m_Liveness == nullptr)
            return false;
        ScriptingLivenessFromStatics(m_Liveness);
        return true;
    }
    void EndManagedLiveness() override
    {
        EndScriptingLiveness(m_Liveness);
        m_Liveness = nullptr;
        m_Collector = nullptr;
    }
    void MarkScriptComponent(GenericSlowGarbageCollector& collector, Object& scriptComponent) override
    {
        MonoBehaviour* behaviour = AsScriptComponent(scriptComponent);
        if (behaviour == nullptr)
            return;
        collector.MarkInstanceID(behaviour->GetScript().GetInstanceID());
        if (m_Liveness == nullptr)
            return;
        if (behaviour->GetInstance() != nullptr)
            ScriptingLivenessFromRoot(behaviour->GetInstance(), m_Liveness);
        // A running coroutine's locals keep what they hold alive too.
        behaviour->VisitCoroutineEnumerators(
            [](ScriptingObjectPtr enumerator, void* liveness) {
                ScriptingLivenessFromRoot(enumerator, static_cast<ScriptingLivenessState*>(liveness));
            },
            m_Liveness);
    }
    void CallShutdownCallbacks(Object& scriptObject) override
    {
        if (MonoBehaviour* behaviour = AsScriptComponent(scriptObject))
            behaviour->PrepareForUnload();
    }
    void CollectManagedGarbage() override
    {
        CollectManagedHeap();
    }

    void ShutdownManagedRuntime() override
    {
        ReleasePCMArrays();
        CleanupScriptingRuntime();
    }

    void InvokeOnAudioConfigurationChanged(bool deviceWasChanged) override
    {
        if (!IsScriptingRuntimeInitialized())
            return;
        ScriptingInvocation invocation("OrvixEngine.dll", "OrvixEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged");
        invocation.AddBoolean(deviceWasChanged);
        invocation.Invoke();
    }

    // The kit may read on its own threads: they attach for the call. Handlers
    // run one at a time, each length with an array of its own, so a request
    // longer than any before never writes past the array it is given.
    bool InvokeAudioClipPCMRead(Object& clip, float* data, size_t count) override
    {
        if (!IsScriptingRuntimeInitialized() || count == 0)
            return false;
        ScopedScriptingThreadAttach attach(GetScriptingRootDomain());
        if (!attach.IsAttached())
            return false;
        std::lock_guard<std::mutex> guard(m_PCMLock);
        ScriptingArrayPtr array = PCMArrayOfLength(count);
        ScriptingObjectPtr target = ::ObjectToScriptingObject(&clip);
        if (array == nullptr || target == nullptr)
            return false;
        ScriptingInvocation invocation("OrvixEngine.dll", "OrvixEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
        invocation.object = target;
        invocation.logContext = &clip;
        invocation.AddArray(array);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        if (exception != nullptr)
            return false;
        memcpy(data, GetScriptingArrayElementPtr(array, 0, sizeof(float)), count * sizeof(float));
        return true;
    }

    void InvokeAudioClipPCMSetPosition(Object& clip, int position) override
    {
        if (!IsScriptingRuntimeInitialized())
            return;
        ScopedScriptingThreadAttach attach(GetScriptingRootDomain());
        if (!attach.IsAttached())
            return;
        std::lock_guard<std::mutex> guard(m_PCMLock);
        ScriptingObjectPtr target = ::ObjectToScriptingObject(&clip);
        if (target == nullptr)
            return;
        ScriptingInvocation invocation("OrvixEngine.dll", "OrvixEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal");
        invocation.object = target;
        invocation.logContext = &clip;
        invocation.AddInt(position);
        invocation.Invoke();
    }

    // The reader keeps the script instance alive through a handle, so a
    // block mixed while its component is being destroyed still calls a live
    // managed object (whose engine members then raise, which is logged).
    struct AudioFilterReader
    {
        uint32_t instance; // GC handle of the script instance
        ScriptingMethod method;
    };

    void* CreateAudioFilterReader(Object& object) override
    {
        MonoBehaviour* behaviour = AsScriptComponent(object);
        if (behaviour == nullptr || !IsScriptingRuntimeInitialized())
            return nullptr;
        const MonoScriptCache* cache = behaviour->GetScriptCache();
        ScriptingObjectPtr instance = behaviour->GetInstance();
        if (cache == nullptr || instance == nullptr || cache->GetMethod(kAudioFilterRead).method == nullptr)
            return nullptr;
        return new AudioFilterReader{mono_gchandle_new(reinterpret_cast<MonoObject*>(instance), false), cache->GetMethod(kAudioFilterRead)};
    }

    bool InvokeAudioFilterRead(void* opaque, float* samples, size_t count, int channels) override
    {
        if (opaque == nullptr || count == 0 || !IsScriptingRuntimeInitialized())
            return false;
        const AudioFilterReader& reader = *static_cast<const AudioFilterReader*>(opaque);
        ScopedScriptingThreadAttach attach(GetScriptingRootDomain());
        if (!attach.IsAttached())
            return false;
        std::lock_guard<std::mutex> guard(m_PCMLock);
        ScriptingArrayPtr array = PCMArrayOfLength(count);
        ScriptingObjectPtr target = reinterpret_cast<ScriptingObjectPtr>(mono_gchandle_get_target(reader.instance));
        if (array == nullptr || target == nullptr)
            return false;
        float* elements = static_cast<float*>(GetScriptingArrayElementPtr(array, 0, sizeof(float)));
        memcpy(elements, samples, count * sizeof(float));
        ScriptingInvocation invocation(reader.method);
        invocation.object = target;
        invocation.logContext = nullptr; // the component may be going on the main thread
        invocation.AddArray(array);
        invocation.AddInt(channels);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        if (exception != nullptr)
            return false;
        memcpy(samples, elements, count * sizeof(float));
        return true;
    }

    FMOD::DSP* GetAudioFilterDSP(Object& object, bool create) override
    {
        MonoBehaviour* behaviour = AsScriptComponent(object);
        if (behaviour == nullptr)
            return nullptr;
        return create ? behaviour->GetAudioFilterDSP() : behaviour->GetExistingAudioFilterDSP();
    }

    void ReleaseAudioFilterReader(void* opaque) override
    {
        AudioFilterReader* reader = static_cast<AudioFilterReader*>(opaque);
        if (reader == nullptr)
            return;
        if (IsScriptingRuntimeInitialized())
            mono_gchandle_free(reader->instance);
        delete reader;
    }

    // One float[] per length, kept for the next request of that length, so
    // a request longer than any before never writes past its array. Lock held.
    ScriptingArrayPtr PCMArrayOfLength(size_t count)
    {
        uint32_t& handle = m_PCMArrays[count];
        if (handle == 0)
        {
            ScriptingArrayPtr made = ScriptingArrayNew(ScriptingClassFromName("mscorlib.dll", "System", "Single"), sizeof(float), count);
            if (made == nullptr)
                return nullptr;
            handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(made), false);
        }
        return reinterpret_cast<ScriptingArrayPtr>(mono_gchandle_get_target(handle));
    }

    void ReleasePCMArrays()
    {
        std::lock_guard<std::mutex> guard(m_PCMLock);
        for (const std::pair<const size_t, uint32_t>& entry : m_PCMArrays)
            mono_gchandle_free(entry.second);
        m_PCMArrays.clear();
    }

private:
    // The walk reports managed engine objects; their native objects are marked.
    static void MarkFound(ScriptingObjectPtr* objects, int count, void* userData)
    {
        MonoScriptingServices* self = static_cast<MonoScriptingServices*>(userData);
        for (int i = 0; i < count; ++i)
        {
            const int instanceID = GetInstanceIDFromScriptingObject(objects[i]);
            if (instanceID != 0 && self->m_Collector != nullptr)
                self->m_Collector->MarkInstanceID(instanceID);
        }
    }

    GenericSlowGarbageCollector* m_Collector = nullptr;
    ScriptingLivenessState* m_Liveness = nullptr;
    bool m_LoadingThreadAttached = false;
    std::mutex m_PCMLock;
    std::map<size_t, uint32_t> m_PCMArrays; // float[] of each requested length, by GC handle
};

// --- What adding and describing components asks of script components -------------------
class MonoScriptComponentBridge : public IScriptComponentBridge
{
public:
    ScriptingClassPtr GetScriptClass(const Orvix::Component& component) override
    {
        const MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&component);
        return behaviour != nullptr ? behaviour->GetClass() : nullptr;
    }
    bool IsScriptComponentBeingDestroyed(const Orvix::Component& component) override
    {
        const MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&component);
        return behaviour != nullptr && behaviour->IsDestroying();
    }
    Object* FindScriptRecordForClass(ScriptingClassPtr klass) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
    }
    Object* FindScriptRecordByClassName(const char* name) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? manager->FindScriptByClassName(name) : nullptr;
    }
    Object* CreateScriptRecordForClass(ScriptingClassPtr klass) override { return CreateMonoScriptForClass(klass); }
    ScriptingClassPtr GetScriptRecordClass(Object* record) override
    {
        MonoScript* script = ObjectCast<MonoScript>(record);
        return script != nullptr ? script->GetClass() : nullptr;
    }
    // The script cache's validity codes; where both tables name a case the codes agree.
    int GetScriptCheckCode(Object* record) override
    {
        MonoScript* script = ObjectCast<MonoScript>(record);
        return script != nullptr ? script->GetScriptType() : -1;
    }
    bool IsEditorScript(Object* record) override
    {
        MonoScript* script = ObjectCast<MonoScript>(record);
        return script != nullptr && script->m_IsEditorScript;
    }
    void SetScript(Orvix::Component& component, Object* record, ScriptingClassPtr klass) override
    {
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&component);
        if (behaviour == nullptr)
            return;
        if (MonoScript* script = ObjectCast<MonoScript>(record))
            behaviour->SetScript(PPtr<MonoScript>(script));
        else
            behaviour->SetScriptClass(klass);
    }
    void CopyScriptFrom(Orvix::Component& copy, const Orvix::Component& original) override
    {
        MonoBehaviour* to = ObjectCast<MonoBehaviour>(&copy);
        const MonoBehaviour* from = ObjectCast<MonoBehaviour>(&original);
        if (to != nullptr && from != nullptr)
            to->CopyScriptFrom(*from);
    }
    ScriptingClassPtr GetSingleInstanceRestriction(ScriptingClassPtr klass) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr || klass == nullptr)
            return nullptr;
        ScriptingInvocation invocation(manager->GetCommonClasses().attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion);
        if (invocation.method.method == nullptr)
            return nullptr;
        invocation.AddObject(ScriptingClassToSystemType(klass));
        return ScriptingClassFromSystemType(invocation.Invoke());
    }
    void GetRequiredComponentTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& outTypes) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr || klass == nullptr)
            return;
        ScriptingInvocation invocation(manager->GetCommonClasses().attributeHelperEngine_GetRequiredComponents);
        if (invocation.method.method == nullptr)
            return;
        invocation.AddObject(ScriptingClassToSystemType(klass));
        ScriptingArrayPtr types = reinterpret_cast<ScriptingArrayPtr>(invocation.Invoke());
        for (size_t i = 0; i < GetScriptingArrayLength(types); ++i)
            outTypes.push_back(ScriptingClassFromSystemType(ScriptingArrayGetObject(types, i)));
    }
    ScriptingClassPtr GetManagedClassForClassID(int classID) override { return GetScriptingClassOfClassID(classID); }
    ScriptingClassPtr SystemTypeToClass(ScriptingObjectPtr systemType) override
    {
        return ScriptingClassFromSystemType(systemType);
    }
    ScriptingObjectPtr ObjectToScriptingObject(Object* object) override { return ::ObjectToScriptingObject(object); }
};

// --- The start-up methods after the first level ------------------------------------------
class MonoRuntimeInitializeInvoker : public IRuntimeInitializeMethodInvoker
{
public:
    ScriptingClassPtr FindClass(const char* assemblyName, const char* namespaceName, const char* className) override
    {
        return IsScriptingRuntimeInitialized() ? ScriptingClassFromName(assemblyName, namespaceName, className) : nullptr;
    }
    bool InvokeStaticMethod(ScriptingClassPtr klass, const char* methodName) override
    {
        ScriptingInvocation invocation(klass, methodName);
        if (invocation.method.method == nullptr)
            return false;
        // Checked first: a recorded method that is not a parameterless
        // static one is refused instead of called with arguments it lacks.
        invocation.CheckAndInvoke();
        return true;
    }
};

MonoScriptingServices s_MonoScriptingServices;
MonoScriptComponentBridge s_MonoScriptComponentBridge;
MonoRuntimeInitializeInvoker s_MonoRuntimeInitializeInvoker;

void DrainScriptReleases()
{
    DrainMainThreadReleases();
}

// The authorization prompt's script, as the GUI's one receiver while a request is open.
GUIListNode* GUIReceiverOfComponent(Orvix::Component* component)
{
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(component);
    return behaviour != nullptr ? &behaviour->GetGUINode() : nullptr;
}

// Before each GUI event: the scripts' master event becomes current, so
// Event.current and the GUI state share one record.
void MakeMasterEventCurrent()
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    const ScriptingMethod& method = manager->GetCommonClasses().event_Internal_MakeMasterEventCurrent;
    if (method.method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

// A window's function through GUI.CallWindowDelegate; an exception that is
// not the GUI's own exit is logged.
void CallGUIWindowFunction(GUIWindow& window)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (common.gui_CallWindowDelegate.method == nullptr)
        return;
    ScriptingInvocation invocation(common.gui_CallWindowDelegate);
    invocation.AddObject(ScriptingGCHandleGetTarget(window.m_Handles.function));
    invocation.AddInt(window.m_ID);
    invocation.AddObject(window.m_Handles.skin != 0 ? ScriptingGCHandleGetTarget(window.m_Handles.skin) : nullptr);
    invocation.AddInt(window.m_ForceRect ? 1 : 0);
    invocation.AddFloat(window.m_Position.width);
    invocation.AddFloat(window.m_Position.height);
    invocation.AddObject(window.m_Handles.style != 0 ? ScriptingGCHandleGetTarget(window.m_Handles.style) : nullptr);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception == nullptr)
        return;
    bool exited = false;
    if (common.guiUtility_EndGUIFromException.method != nullptr)
    {
        ScriptingInvocation fromException(common.guiUtility_EndGUIFromException);
        fromException.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
        exited = fromException.InvokeBoolean();
    }
    if (!exited)
        LogScriptingExceptionWithInstanceID(exception, 0);
}

void StartMono()
{
    OverrideRegisterClassFunction(ClassID_TextAsset, &RegisterClass_TextAsset);
    OverrideRegisterClassFunction(ClassID_MonoBehaviour, &RegisterClass_MonoBehaviour, nullptr,
                                  &PostInitializeClass_MonoBehaviour);
    OverrideRegisterClassFunction(ClassID_MonoScript, &RegisterClass_MonoScript);
    OverrideRegisterClassFunction(ClassID_MonoManager, &RegisterClass_MonoManager);

    GetScriptingServicesSlot().Install(&s_MonoScriptingServices);
    GetScriptComponentBridgeSlot().Install(&s_MonoScriptComponentBridge);
    GetRuntimeInitializeMethodInvokerSlot().Install(&s_MonoRuntimeInitializeInvoker);
    AddFramePhaseCallback(kFramePhaseScriptReleases, &DrainScriptReleases);
    GetAnimationEventDispatchHook().Install(&FireAnimatorAnimationEvent);
    GetBehaviourMethodCallHook().Install(&CallStateMachineBehaviourMethod);
    GetBehaviourSharedQueryHook().Install(&IsSharedStateMachineBehaviour);
    GetGUIComponentReceiverHook().Install(&GUIReceiverOfComponent);
    GetGUIMakeMasterEventCurrentHook().Install(&MakeMasterEventCurrent);
    GetGUIWindowFunctionCallerHook().Install(&CallGUIWindowFunction);
    // The animation module starts before this one.
    RegisterMonoBehaviourPropertyBinding();
    GetScriptBindingHook().Install(&GetMonoScriptBindingHooks());
}

void StopMono()
{
    GetScriptBindingHook().Uninstall(&GetMonoScriptBindingHooks());
    CleanupMonoBehaviourPropertyBinding();
    GetGUIWindowFunctionCallerHook().Uninstall(&CallGUIWindowFunction);
    GetGUIMakeMasterEventCurrentHook().Uninstall(&MakeMasterEventCurrent);
    GetGUIComponentReceiverHook().Uninstall(&GUIReceiverOfComponent);
    GetBehaviourSharedQueryHook().Uninstall(&IsSharedStateMachineBehaviour);
    GetBehaviourMethodCallHook().Uninstall(&CallStateMachineBehaviourMethod);
    GetAnimationEventDispatchHook().Uninstall(&FireAnimatorAnimationEvent);
    RemoveFramePhaseCallback(kFramePhaseScriptReleases, &DrainScriptReleases);
    GetRuntimeInitializeMethodInvokerSlot().Uninstall(&s_MonoRuntimeInitializeInvoker);
    GetScriptComponentBridgeSlot().Uninstall(&s_MonoScriptComponentBridge);
    GetScriptingServicesSlot().Uninstall(&s_MonoScriptingServices);
    static const int kMonoClasses[] = {ClassID_TextAsset, ClassID_MonoBehaviour, ClassID_MonoScript, ClassID_MonoManager};
    RemoveRegisterClassOverrides(kMonoClasses, sizeof(kMonoClasses) / sizeof(kMonoClasses[0]));
}
}

void RegisterEngineModule_Mono()
{
    DeclareEngineModule({"Mono", &StartMono, &StopMono});
}
