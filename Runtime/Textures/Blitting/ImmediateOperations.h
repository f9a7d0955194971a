#pragma once
#include <cstdint>

class GfxDevice;
struct RenderSurfaceBase;
struct VertexInputBindings;

// Clears and unit quads between the render code and the device: clearing
// the current target inside the current viewport, the quads that clears and
// blits draw, and binding a set of surfaces with their pending actions.

// Clears the current target within the viewport: the device clear when the
// viewport covers the whole target (or the device clears every viewport),
// else the clearing quad, which ignores depth and stencil values.
void ClearWithViewport(uint32_t clearFlags, const float color[4], float depth, int stencil);
// Draws the clearing quad with the clear shader's pass for the flags (& 7);
// does nothing when that shader is missing or has other than 8 passes.
void ClearWithQuad(uint32_t clearFlags, const float color[4]);
// The projection of the unit quads: x and y 0..1 over the viewport, seen
// from z 0 towards -z with near -1 and far 100; the view is the identity.
void LoadUnitQuadProjection(GfxDevice& device);
// The unit quad (0..1 in x and y at z 0.1) with texture coordinates on all
// units running to (uExtent, vExtent); flip puts vExtent at the bottom.
void DrawBlitQuad(GfxDevice& device, const VertexInputBindings* bindings, bool flip, float uExtent, float vExtent);
// Binds the surfaces with their pending load and store actions, which apply
// to this call only: every surface used has them reset to 0.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors,
                                  RenderSurfaceBase* depth, int mipLevel, int face, uint32_t flags);
