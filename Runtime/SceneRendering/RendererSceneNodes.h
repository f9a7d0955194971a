#pragma once

// Keeps the component renderers that are enabled on active game objects in
// the renderer scene (installed at start-up through the renderers' hooks).
void InstallRendererSceneHooks();
// Before a camera culls: removals queued during callbacks take effect, and
// every component renderer's bounds and layer are read again.
void RefreshRendererSceneNodes();
// How many component renderers are in the scene.
int GetRendererSceneNodeCount();
