#pragma once
#include "Runtime/Core/Utilities/EngineString.h"

class Object;
class GameManager;
class LoadedObjectQueue;

// What the player's frame, start-up and shutdown ask of subsystems built
// after the scene layer. Each subsystem installs its implementation when it
// starts; until then the defaults answer for an engine without it: queries
// say "nothing there" and steps do nothing, so the player runs headless.
// Installed objects are not owned and must outlive their installation; null
// restores the default. Main thread only.

// The graphics device, as the frame uses it.
class PlayerGfxDeviceServices
{
public:
    virtual ~PlayerGfxDeviceServices() {}
    // False while the device is lost.
    virtual bool IsValidState() { return true; }
    // Tries to recover a lost device; true when it can draw again.
    virtual bool HandleInvalidState() { return true; }
    // Whether the device presents at the end of each frame.
    virtual bool IsPresentImmediate() { return true; }
    virtual bool IsInsideFrame() { return false; }
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    virtual void BeginFrameStats() {}
    virtual void EndFrameStats() {}
    virtual void FinishRendering() {}
    virtual void PresentFrame() {}
    virtual void SetStereoTarget(int /*eye*/) {}
};

// The screen manager and the display link.
class PlayerScreenServices
{
public:
    virtual ~PlayerScreenServices() {}
    virtual int GetWidth() { return 0; }
    virtual int GetHeight() { return 0; }
    // Refreshes per second; 0 or less counts as 60.
    virtual int GetRefreshRate() { return 60; }
    virtual void SetCursorInsideWindow(bool /*inside*/) {}
    virtual void SetCursorVisible(bool /*visible*/) {}
    virtual void SetCursorLockState(int /*state*/) {}
    // False also sets the lock state to none.
    virtual void SetAllowCursorLock(bool /*allow*/) {}
    // True when a pending resolution change was applied.
    virtual bool ApplyPendingResolution() { return false; }
    virtual bool IsStereoEnabled() { return false; }
    // The display link retimes itself for a new target frame rate.
    virtual void SetDisplayLinkFrameRate(int /*target*/) {}
};

// The per-frame steps of the other subsystems, in the order the frame runs them.
class PlayerFrameServices
{
public:
    virtual ~PlayerFrameServices() {}
    // Vertical-sync count of the current quality level; 0 without quality settings.
    virtual int GetVSyncCount() { return 0; }
    virtual void IntegrateProceduralTextures() {}
    // Web streams publish the levels they have written.
    virtual void UpdateWebStreams();
    // The preload manager integrates finished background loads within its time slice.
    virtual void UpdatePreloading();
    virtual void RendererSceneBeginFrameUpdate() {}
    // Releases temporary render textures unused for more than maxAge frames.
    virtual void CollectTemporaryRenderTextures(int /*maxAge*/) {}
    virtual void ProcessGUIInput() {}
    // The GUI's mouse-used flag after ProcessGUIInput.
    virtual bool GetGUIMouseUsed() { return false; }
    // Repaint event to the GUI (the caller clears the text-field-input flag first).
    virtual void RepaintGUI() {}
    // Platform events flagged since the last frame, to the scripts.
    virtual void DeliverPendingNotifications() {}
    // The scripts' mouse events (OnMouseDown...).
    virtual void SendMouseEvents(int /*mouseUsed*/, int /*flag*/) {}
    // Per-frame update of the network manager or the master-server interface.
    virtual void UpdateNetworkManager(GameManager& /*manager*/) {}
    virtual void RunPreRenderUpdates() {}
    virtual void PrepareSkinnedMeshesForRendering() {}
    // Queued send-message calls.
    virtual void DeliverSendMessageQueue() {}
    virtual void RenderOffscreenCameras() {}
    virtual void RenderCameras() {}
    virtual void RendererSceneEndFrame() {}
    virtual void InputEventQueueEndFrame() {}
    virtual void ProcessDeferredShaderChanges() {}
    // One queued platform message to the scripts.
    virtual void ProcessDeferredRequest() {}
};

// Engine initialisation, level hand-over and shutdown. The defaults are the
// engine's own (persistent and preload managers, level loads, scene
// teardown, shutdown); the rest (managed runtime, network, prefs, GI) is
// empty until those subsystems exist.
class PlayerEngineServices
{
public:
    virtual ~PlayerEngineServices() {}

    // --- Start-up --------------------------------------------------------------
    // The persistent manager and the preload manager.
    virtual void CreatePersistentManager();
    virtual void SetDataFolder(const char* path);
    // Later loads of `path` read `realPath`.
    virtual void SetPathRemap(const char* path, const char* realPath);
    // Job scheduler, classes, message IDs, manager class IDs, module start
    // list, class initialise callbacks. False ends start-up.
    virtual bool InitializeEngine();
    // Once: class post-initialise callbacks, the message handler table and
    // the graphics-initialised event list.
    virtual bool InitializeEngineGraphics();
    // Empty text: supported.
    virtual EngineString CheckGPUSupport() { return EngineString(); }
    // Error text, empty on success.
    virtual EngineString PreloadGlobalManagers(const char* fileName);
    virtual EngineString PlayerLoadGlobalManagers(const char* fileName);
    // Negative time: the time since level load.
    virtual void SetShaderTimeValues(double /*time*/) {}
    // Null: the built-in "Arial.ttf".
    virtual void SetDefaultGUIFont() {}
    // Sends the one-time hardware statistics report to the endpoint.
    virtual void SendHardwareStatsReport(const char* /*endpoint*/) {}

    // --- Level loading -------------------------------------------------------------
    // Queues the level load (mode: LoadLevelOperation::Mode), waits until the
    // preload manager is idle and releases the operation.
    virtual void LoadLevelAndWait(const char* levelPath, const char* sharedAssetsPath, int levelIndex, int mode,
                                  bool firstLevel);
    // The methods marked to run after the first level loaded.
    virtual void RunAfterFirstLevelLoadedMethods();
    virtual void HideOnScreenKeyboard() {}
    // Adds the instance IDs of the object and of everything it references.
    virtual void CollectReferencedObjects(Object& object, void (*add)(int instanceID, void* context), void* context);
    // Destroys the previous level's objects that lack the do-not-save flag.
    virtual void DestroyCurrentScene();
    // Wakes the newly loaded objects and sets up the managers.
    virtual void IntegrateLoadedLevel(const char* levelName, LoadedObjectQueue* loadedObjects);
    virtual bool IsGISystemActive() { return false; }
    virtual void NotifyGILevelLoaded(const char* /*levelName*/) {}
    // Whether the persistent manager knows a stream of that path.
    virtual bool IsStreamLoaded(const char* path);

    // --- Quit and shutdown ----------------------------------------------------------
    virtual void ShutdownNetworkManager(GameManager& /*manager*/) {}
    virtual void StopPreloadManagerThread();
    virtual void DestroyPreloadManager();
    virtual void FlushPlayerPrefs() {}
    // Class cleanup callbacks, the module cleanup list, the job scheduler.
    virtual void CleanupEngine();
    virtual void ShutdownManagedRuntime() {}
    virtual void PlatformCleanup() {}
    virtual void DeletePersistentManager();
    virtual void DeletePendingWebRequest() {}
};

void SetPlayerGfxDeviceServices(PlayerGfxDeviceServices* services);
PlayerGfxDeviceServices& GetPlayerGfxDeviceServices();
void SetPlayerScreenServices(PlayerScreenServices* services);
PlayerScreenServices& GetPlayerScreenServices();
void SetPlayerFrameServices(PlayerFrameServices* services);
PlayerFrameServices& GetPlayerFrameServices();
void SetPlayerEngineServices(PlayerEngineServices* services);
PlayerEngineServices& GetPlayerEngineServices();
