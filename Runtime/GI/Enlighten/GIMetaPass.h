#pragma once

namespace Orvix
{
class Material;
}

// The pass a material's albedo and emission are rendered with: the last
// pass of its shader's active subshader whose light mode is Meta; -1 when
// there is none or no shader.
int FindMetaPass(const Orvix::Material& material);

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
