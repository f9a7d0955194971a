#pragma once
// A level's realtime GI: when the level's lightmap settings have realtime
// lightmaps on, the builder bakes one system over the level's mesh
// renderers and stores its files under "Lightmaps" of the data folder.
#include <string>
#include <vector>

#include "Tools/DataBuilder/Baking/GIBake.h"

class LightProbes;
class Object;

// The world-space surfaces of the enabled MeshRenderers among `objects`
// whose game object has a MeshFilter with a mesh, in `objects`' order.
std::vector<GIBakeSurface> CollectGISurfaces(const std::vector<Object*>& objects, const std::string& levelPath);

// Bakes the level's surfaces; the system's GUIDs come from `levelPath`, so
// levels sharing the folder do not collide. One texel per world unit,
// coarser when a surface would need more than kGIBakeMaxTexelsPerSide.
// With `probes` (the level's light probes), also one probe set over the
// system's points for all of them, named in the probes' sets.
// No surfaces: true with no files. False with the reason.
bool BakeLevelGI(const std::vector<Object*>& objects, const std::string& levelPath, LightProbes* probes,
                 GIBakeResult& out, std::string& problem);

// Where a baked file goes, below the data folder.
std::string GIBakeFilePath(const GIBakeFile& file);
