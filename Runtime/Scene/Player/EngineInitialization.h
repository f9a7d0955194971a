#pragma once

class GameManager;
class LoadedObjectQueue;
class Object;

// The engine side of bringing the player's data up and taking it down:
// start-up without and with the graphics device, the three hand-overs of a
// loaded level (main data, single level, additive level), the destruction of
// the current scene and the final shutdown. Main thread only.

// What start-up, level integration and shutdown ask of subsystems that are
// not part of this engine yet (render textures, shaders, the screen and GUI
// managers, quality levels, lightmaps, the managed heap). Each subsystem
// installs its own when it exists; the defaults stand for its absence: steps
// do nothing and lightmap queries answer "no lightmaps".
class EngineModuleServices
{
public:
    virtual ~EngineModuleServices() {}

    // --- Start-up ----------------------------------------------------------------
    virtual void CreateTempRenderTextureManager() {}
    virtual void CreateScreenManager() {}
    virtual void CreateIMGUIManagers() {}
    virtual void SetupShaderDefaultRenderStates() {}
    // Loads "Internal-ErrorShader.shader" and keeps it as the error shader.
    virtual void LoadErrorShader() {}
    virtual void WarmupAlwaysIncludedShaders(GameManager& /*graphicsSettings*/) {}

    // --- Level integration ---------------------------------------------------------
    virtual void ApplyCurrentQualityLevel() {}
    // The graphics device forgets its cached render state.
    virtual void InvalidateDeviceState() {}
    virtual void CollectManagedGarbage() {}

    // --- Lightmaps of loaded levels --------------------------------------------------
    virtual int GetLightmapCount(Object& /*lightmapSettings*/) { return 0; }
    virtual int GetLightmapsMode(Object& /*lightmapSettings*/) { return 0; }
    // The current settings append the loaded settings' lightmaps (it reports
    // on its own when they do not all fit).
    virtual void AppendLightmaps(Object& /*current*/, Object& /*loaded*/) {}
    // False when the object holds no lightmap indices.
    virtual bool GetLightmapIndices(Object& /*renderer*/, int& /*index0*/, int& /*index1*/) { return false; }
    virtual void SetLightmapIndex(Object& /*renderer*/, int /*which*/, int /*value*/) {}

    // --- Shutdown -----------------------------------------------------------------------
    virtual void StopGIRuntimeManagers() {}
    virtual void ReleaseTextRenderingData() {}
    virtual void ReleaseAllTempRenderTextures() {}
    virtual void ForgetShaderTempTextures() {}
    virtual void ReleaseMaterialPropertyData(Object& /*material*/) {}
    virtual void StopScreenshotThread() {}
    virtual void ReleaseCullingDeviceObjects() {}
    virtual void TeardownShaderState() {}
    virtual void DestroyTempRenderTextureManager() {}
    virtual void DestroyIMGUIManagers() {}
    virtual void DestroyScreenManager() {}
};

// Not owned; null restores the defaults.
void SetEngineModuleServices(EngineModuleServices* services);
EngineModuleServices& GetEngineModuleServices();

// The engine version line's "<version> (<revision>)".
const char* GetEngineVersionWithRevision();

// Services that need no graphics device: main thread, batch deletion,
// classes, file reads, messages, manager classes, module start hooks, the
// level hand-overs of the loader. Always true.
bool InitializeEngine();
// Once: the version line, the job workers, class graphics callbacks, message
// handlers, the built-in resources, the graphics-initialised hooks. Always true.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();

// The three hand-overs of a level load's objects, one per load mode
// (LoadLevelOperation::Mode: main data, additive, single level); `mode` is
// that load mode, handed on to the awake hooks.
void IntegrateMainData(LoadedObjectQueue& queue);
void IntegrateAdditiveLevel(const char* levelPath, LoadedObjectQueue& queue, int mode);
void IntegrateLoadedLevel(const char* levelPath, LoadedObjectQueue& queue);
void AwakeLoadedObjectsWithHooks(const char* levelPath, LoadedObjectQueue& queue, int mode);
void FinishLevelLoad();

// The first LightmapSettings among the queue's managers, or null.
Object* FindLoadedLightmapSettings(LoadedObjectQueue& queue);
void MergeLoadedLightmaps(LoadedObjectQueue& queue);
void OffsetLoadedLightmapIndices(LoadedObjectQueue& queue);

// Destroys the scene's game objects (roots first) and the level managers,
// and prints how long it took.
void DestroyCurrentScene();
// Deletes every object: game objects, other objects, managers last.
void DestroyAllObjects();
// The engine part of the player's cleanup; nothing of the object model is
// usable afterwards.
void ShutdownEngine();
