#pragma once

class Object;
class RenderTexture;
class Texture;
struct ImageFilterPass;
struct RenderSurfaceBase;

// Blits: a texture drawn over the whole target as the unit quad, through a
// material's passes (the copy material when none is given).

// Optionally makes the destination (null: the screen) current, gives the
// material the source as its main texture and draws the pass, or every
// pass for -1. A pass out of range is reported and nothing is drawn.
void BlitMaterialPass(Texture* source, RenderTexture* destination, Object& material, int pass, bool setTarget,
                      int face);
// Every pass with up to four taps: texture unit i samples the source moved
// by offset i (in the source's texels).
void BlitMultiTapMaterial(Texture* source, RenderTexture* destination, Object& material, int offsetCount,
                          const float* offsets, int face);
// Copies the source into the destination with the built-in copy material;
// without a source, copies the current target's pixels inside the current
// camera's pixel rectangle (else from the origin at the destination's size).
void BlitWithMaterial(Texture* source, RenderTexture* destination);

// The image-filter chain the blits serve; one for the process.
const ImageFilterPass& GetImageFilterPass();
void SetImageFilterPass(const ImageFilterPass& pass);
// The destination's colour and depth surfaces (the back buffer's for null),
// except that while a filter runs, a destination that is the chain's and as
// large as the chain's source draws with the source's depth, so a filter's
// geometry still meets the scene it filters.
void GetBlitSurfaces(RenderTexture* destination, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth);
