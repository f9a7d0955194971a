#pragma once

namespace Orvix
{
class Material;
}

// The pass a material's albedo and emission are rendered with: the last
// pass of its shader's active subshader whose light mode is Meta; -1 when
// there is none or no shader.
int FindMetaPass(const Orvix::Material& material);

// Interns the meta pass's shader globals; at start-up, so that shaders
// loaded later bind them.
void InternGIMetaPassNames();

// Sets one of the device's built-in vectors by name (the lightmap
// scale-and-offsets); an unknown name does nothing.
void SetGIBuiltinVector(const char* name, const float value[4]);

// Render flags of the albedo and emission rendering.
enum
{
    kGIRenderAlbedo = 1,
    kGIRenderRealtimeEmission = 2,
    kGIRenderBakedEmission = 4,
    kGIRenderBakedUVs = 8
};

// Whether a material with these GI flags (m_LightmapFlags: 1 realtime
// emissive, 2 baked emissive, 4 emission is black) draws in the emission
// rendering with these render flags.
bool DrawsGIEmission(unsigned int materialGIFlags, unsigned int renderFlags);

// A renderer (a mesh renderer or a terrain) drawn into a system's albedo
// or emission image: its scale and offset in the system's atlas (scale x,
// scale y, offset x, offset y), and for a terrain the rectangle of its
// base map that the system's chunk covers.
struct GIMetaRenderer
{
    int rendererInstanceID = 0;
    float atlasST[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    float chunkST[4] = {1.0f, 1.0f, 0.0f, 0.0f};
};

// Draws the renderers' meta passes unwrapped into their lightmap UVs over a
// width x height image (a material without a Meta pass draws with the
// default material's) and writes it (RGBA8) to `dest`: through
// PostProcessGIImage with `postProcess`, else as read. Albedo needs a
// graphics device and reports its absence; both fail without a render
// texture. A terrain draws the terrain module's unit quad with its base-map
// material.
[[nodiscard]] bool RenderGIAlbedo(int width, int height, const GIMetaRenderer* records, int count, unsigned char* dest, int dilations,
                    int halvings, unsigned int renderFlags, bool postProcess, const unsigned int* texelIDs);
bool RenderGIEmission(int width, int height, const GIMetaRenderer* records, int count, unsigned char* dest,
                      int dilations, int halvings, unsigned int renderFlags, bool postProcess,
                      const unsigned int* texelIDs);
