#pragma once

class GameManager;
class LoadedObjectQueue;
class Object;

// The engine side of bringing the player's data up and taking it down:
// start-up without and with the graphics device, the three hand-overs of a
// loaded level (main data, single level, additive level), the destruction of
// the current scene and the final shutdown. Main thread only.

// The engine version line's "<version> (<revision>)".
const char* GetEngineVersionWithRevision();

// Services that need no graphics device: main thread, batch deletion,
// classes, file reads, messages, manager classes, module start hooks, the
// level hand-overs of the loader. Always true.
[[nodiscard]] bool InitializeEngine();
// Once: the version line, the job workers, class graphics callbacks, message
// handlers, the built-in resources, the graphics-initialised hooks. Always true.
[[nodiscard]] bool InitializeEngineGraphics();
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
