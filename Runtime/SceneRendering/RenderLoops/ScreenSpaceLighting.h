#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"

class Object;
class RenderLoop;
struct ForwardFrameLights;

// The screen-space lighting paths. Light pre-pass: the opaque queue's
// normals and depth first, then every visible light into a light buffer,
// then the objects again reading it. Deferred shading: the objects' surface
// and ambient light into four targets, then every visible light added to
// the fourth, which becomes the frame.

// The stencil bit (0-3) of each light-excluded layer: a layer is excluded
// when a light with a non-zero culling mask leaves it out. Only the first
// four excluded layers, from bit 0 up, get a bit (3, 2, 1, 0); the rest get -1.
struct LayerStencilMap
{
    uint32_t excludedLayers = 0;
    int stencilBits[32];
    int count = 0;
};
uint32_t GetLightExcludedLayers();
void BuildLayerStencilMap(LayerStencilMap& map, uint32_t excludedLayers);
// The stencil bits of the layers a light's culling mask leaves out.
uint8_t GetLightStencilMask(uint32_t cullingMask, const LayerStencilMap& map);

// The stencil byte the base pass writes for an object: 128 always, 64 when
// it is neither lightmapped nor probe-lit, 32 beyond the shadow distance,
// and its layer's stencil bit. Bit 4 stays free for the lights.
uint8_t PrePassStencilByte(bool bakedLit, bool beyondShadowDistance, int layerStencilBit);

// The ambient the passes read: sky colour x intensity, in linear space when asked (alpha kept).
ColorRGBAf PrePassAmbient(const ColorRGBAf& skyColor, float intensity, bool linear);

// Sorting layer and order, queue, lightmaps, static batch (descending),
// material, then near to far and the custom value (descending).
bool PrePassQueueLess(const RenderQueueEntry& a, const RenderQueueEntry& b);

// The pre-pass order without its last tie-break (the custom value).
bool DeferredQueueLess(const RenderQueueEntry& a, const RenderQueueEntry& b);

struct LightPrePassOutput
{
    Object* depthTexture = nullptr;        // the scene depth of this frame
    Object* depthNormalsTexture = nullptr; // when the camera asks for one
    Object* lightBuffer = nullptr;         // real or the 16 x 16 stand-in; null without a lighting shader
    bool depthIsSeparate = false;
};

// Draws the opaque queue with the pre-pass and final passes into the
// camera's current target; entries without a pre-pass subshader are copied
// to outForwardQueue for the forward loop. Every texture it makes stays in
// the render loop's built-in target table.
void RenderLightPrePass(RenderLoop& loop, dynamic_array<RenderQueueEntry>& opaqueQueue,
                        dynamic_array<RenderQueueEntry>& outForwardQueue, const ForwardFrameLights& frame,
                        bool linearColorSpace, LightPrePassOutput& out);

// The deferred shading path with the graphics settings' deferred shader (at
// least 2 passes; without it the opaque objects are not drawn at all).
// `out.lightBuffer` is the fourth G-buffer target.
void RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderQueueEntry>& opaqueQueue,
                           dynamic_array<RenderQueueEntry>& outForwardQueue, const ForwardFrameLights& frame,
                           bool linearColorSpace, LightPrePassOutput& out);

// The objects the forward loop drew for a screen-space loop (those it handed
// back, then the transparent queue) join the depth-normals texture that loop
// combined, tested against the scene depth; then the camera's target is
// current again, the image filters' final target too after the transparent
// queue.
void RenderForwardObjectsIntoDepthNormals(RenderLoop& loop, const LightPrePassOutput& out,
                                          const dynamic_array<RenderQueueEntry>& objects,
                                          const ForwardFrameLights& frame, bool afterLeftovers);
