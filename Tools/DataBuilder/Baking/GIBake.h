#pragma once
// Bakes the realtime GI data of a level: one system over the level's static
// surfaces, with an input point per lightmap texel, form factors between
// the points that see each other (ray cast against every surface), each
// point's share of the sky by environment face (what the surfaces leave
// open of its hemisphere), the surfaces' triangles as the occluders the kit
// shades the lights with, and an output texel per point. Writes the kit's
// files as the runtime reads them and the scene mapping that ties the
// renderers to the system.
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"

// One static renderer's world-space triangles.
struct GIBakeSurface
{
    std::string name;         // for error messages
    int rendererInstanceID = 0;
    Hash128 instanceHash;     // names the renderer's texels in the material data
    std::vector<Vector3f> vertices;
    std::vector<int> indices; // three per triangle
};

struct GIBakeFile
{
    Hash128 guid;
    std::string kind; // "iws", "vis", "rsc", "rnt", "ecm", "taw"
    bool tagged = false;
    std::vector<uint8_t> bytes;
};

// An input point of the system: the centre of a texel that lies on a surface.
struct GIBakePoint
{
    Vector3f position;
    Vector3f normal;
    bool valid = false;
};

struct GIBakeResult
{
    std::vector<GIBakeFile> files;
    // One a texel of the system, row by row; `texelArea` is each one's area.
    std::vector<GIBakePoint> points;
    // Six a point: the share of its irradiance each environment face (+X,
    // -X, +Y, -Y, +Z, -Z) gives it where no surface is in the way.
    std::vector<float> environmentShares;
    float texelArea = 0.0f;
    Hash128 kitGuid;
    EnlightenSceneMapping mapping;
    // The system's size in texels; it sits at the corner of its square atlas.
    int systemWidth = 0;
    int systemHeight = 0;
};

// A renderer's realtime lightmap scale-offset: its rectangle of the system
// taken into the system's atlas.
Vector4f GIBakeAtlasST(const GIBakeResult& result, const EnlightenRendererInformation& renderer);

enum { kGIBakeMaxTexelsPerSide = 64 };

// `systemGuid` names the data, `kitGuid` the system in the kit; texelSize
// is the side of a texel in world units. False with the reason for a
// surface that is empty, has an index out of range, or needs more than
// kGIBakeMaxTexelsPerSide texels a side.
bool BakeGISystem(const std::vector<GIBakeSurface>& surfaces, float texelSize, const Hash128& systemGuid,
                  const Hash128& kitGuid, GIBakeResult& out, std::string& error);

// A probe set over the baked system's points ("rpc" of `setGuid`, the kit
// knowing it as `kitGuid`): each probe samples the points that face it with
// no surface between, weighted by the solid angle of their texel over pi
// (the light leaving a point is its radiosity over pi). A probe that sees
// no point samples nothing. False with the reason for no probes or a
// position that is not finite.
bool BakeGIProbeSet(const std::vector<GIBakeSurface>& surfaces, const GIBakeResult& system,
                    const std::vector<Vector3f>& probes, const Hash128& setGuid, const Hash128& kitGuid,
                    GIBakeFile& out, std::string& error);
