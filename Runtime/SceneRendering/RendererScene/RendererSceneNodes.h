#pragma once
#include <cstdint>

class RendererSceneServices;

// The renderer scene as the renderers' culling scene (RendererSceneServices,
// installed by the module): component renderers enter it through their
// pending scene updates and leave it when disabled, deactivated or destroyed.
RendererSceneServices& GetSceneRendererSceneServices();
// Before a camera culls: removals queued during callbacks take effect, and
// when anything they follow changed since (RendererNodeInputs.h) every
// renderer's layer and cull-callback wish are read again.
void RefreshRendererSceneNodes();
// The scene is going away: every renderer in it hears so (and asks for a
// place in the next scene), and the nodes and entries go.
void ReleaseRendererSceneNodes();
// How many renderers are in the scene.
int GetRendererSceneNodeCount();
// How many nodes the refreshes have read again so far.
uint64_t GetRendererSceneNodesRead();
