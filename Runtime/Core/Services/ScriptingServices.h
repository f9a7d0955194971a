#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

class GenericSlowGarbageCollector;
class Object;
namespace FMOD
{
class DSP;
}
typedef struct _MonoObject* ScriptingObjectPtr;

// What the engine asks of the scripting bridge (the embedded managed
// runtime). The bridge installs its implementation when the runtime starts;
// until then there are no scripts: no managed wrappers, no handles, no managed
// roots, nothing to deliver.
enum ScriptingCameraCallback
{
    kScriptingCameraPreCull = 0,
    kScriptingCameraPreRender,
    kScriptingCameraPostRender
};

class ScriptingServices
{
public:
    virtual ~ScriptingServices() {}

    // --- Start ------------------------------------------------------------------------
    // Starts the managed runtime on the data's assembly folder, before the
    // engine's start-up; false ends the player ("mono intialization failed").
    // Without a bridge there is nothing to start.
    [[nodiscard]] virtual bool StartManagedRuntime(const char* /*managedFolder*/) { return true; }

    // --- Managed wrappers of engine objects -----------------------------------
    // A strong garbage-collector handle of the pinned kind; 0 when none.
    virtual uint32_t GCHandleNew(ScriptingObjectPtr /*wrapper*/) { return 0; }
    virtual void GCHandleFree(uint32_t /*handle*/) {}
    // The wrapper's first field: the native object's instance ID.
    virtual void SetScriptingObjectInstanceID(ScriptingObjectPtr /*wrapper*/, int /*instanceID*/) {}
    // The wrapper's second field: the cached native pointer.
    virtual void SetScriptingObjectCachedPtr(ScriptingObjectPtr /*wrapper*/, Object* /*object*/) {}

    // --- Scripts in the frame -----------------------------------------------------
    // The scripts' mouse events (OnMouseDown...).
    virtual void SendMouseEvents(int /*mouseUsed*/, int /*flag*/) {}
    // The scripts' static camera hooks (kScriptingCameraPreCull...) with the camera.
    virtual void FireCameraCallback(int /*callback*/, Object& /*camera*/) {}
    // After a camera rendered: OnRenderObject of every script that has it.
    virtual void InvokeOnRenderObjectCallbacks() {}
    // The execution order of a script component's script; 0 for none.
    virtual int GetScriptExecutionOrder(Object& /*scriptComponent*/) { return 0; }
    // Main thread, before the loaded objects of one integration are woken:
    // every script component read on the loading thread gets its instance,
    // then every one its stored fields, so references between them (and
    // lookups in Awake) find objects stored later in the file.
    virtual void PrepareLoadedScripts(Object* const* /*objects*/, size_t /*count*/) {}

    // --- Loading thread -------------------------------------------------------------
    // Main thread, just before the loading thread starts: the managed domain
    // that thread attaches to (null when there is none).
    virtual void* GetCurrentDomain() { return nullptr; }
    // Loading thread, first thing after it started / last thing before it ends.
    virtual void AttachLoadingThread(void* /*domain*/) {}
    virtual void DetachLoadingThread() {}

    // --- Unused-asset collection --------------------------------------------------
    // Managed roots. When the managed runtime runs: begin a liveness pass
    // (objects of the engine's base class, at most maxObjects) whose callback
    // marks each engine object found through the collector, run it from the
    // statics, and answer true. False without a runtime: no managed roots,
    // and script components are scanned like any other object.
    [[nodiscard]] virtual bool BeginManagedLiveness(GenericSlowGarbageCollector& /*collector*/, size_t /*maxObjects*/)
    {
        return false;
    }
    // Ends the pass begun above (called only after it answered true).
    virtual void EndManagedLiveness() {}
    // While the pass runs: marks the script component's script and what its
    // managed object and its script entries reach.
    virtual void MarkScriptComponent(GenericSlowGarbageCollector& /*collector*/, Object& /*scriptComponent*/) {}
    // Runs the script object's disable and destroy methods before it is unloaded.
    virtual void CallShutdownCallbacks(Object& /*scriptObject*/) {}
    // A full collection of the managed heap (after a level load).
    virtual void CollectManagedGarbage() {}

    // --- Audio ----------------------------------------------------------------------
    // The scripts' audio-configuration notification (the static
    // InvokeOnAudioConfigurationChanged of OrvixEngine.AudioSettings), with
    // whether the output device changed. Without scripts nobody listens.
    virtual void InvokeOnAudioConfigurationChanged(bool /*deviceWasChanged*/) {}
    // The sample handlers of a clip a script made, on whichever thread the
    // sound kit reads: fills `count` floats; false (nothing copied) when the
    // handler raised or there are no scripts.
    [[nodiscard]] virtual bool InvokeAudioClipPCMRead(Object& /*clip*/, float* /*data*/, size_t /*count*/) { return false; }
    virtual void InvokeAudioClipPCMSetPosition(Object& /*clip*/, int /*position*/) {}
    // Script filters: a reader for a script component whose script has
    // OnAudioFilterRead (main thread; null for any other). The kit's mixer
    // thread hands it each block of interleaved samples to change in place;
    // false (the block as it was) when the method raised or there are no
    // scripts. Released on the main thread once the kit no longer calls it.
    virtual void* CreateAudioFilterReader(Object& /*behaviour*/) { return nullptr; }
    [[nodiscard]] virtual bool InvokeAudioFilterRead(void* /*reader*/, float* /*samples*/, size_t /*count*/, int /*channels*/) { return false; }
    virtual void ReleaseAudioFilterReader(void* /*reader*/) {}
    // The unit through which a script component's OnAudioFilterRead filters,
    // for the sources and listeners that chain it: made on request when
    // `create`, else only one that exists. Null for any other component.
    virtual FMOD::DSP* GetAudioFilterDSP(Object& /*behaviour*/, bool /*create*/) { return nullptr; }

    // --- Shutdown -------------------------------------------------------------------
    virtual void ShutdownManagedRuntime() {}
};

EngineServiceSlot<ScriptingServices>& GetScriptingServicesSlot();
inline ScriptingServices& GetScriptingServices()
{
    return GetScriptingServicesSlot().Get();
}
