#pragma once
#include <string>
#include "Tools/DataBuilder/Sources/SourceValue.h"

class AssetsFolder;
class TerrainData;

// A TerrainData of an asset file gives its heights with "terrain":
// "resolution", "size", "thickness" and the heights, as a list ("heights")
// or a 16-bit grey PNG below Assets/ ("heightmap"). The level-of-detail
// tables are computed by the runtime's own heightmap. Splat layers with their
// alphamaps, detail layers and trees come with it; their references to
// textures and prefabs are left in `references`, fields of the TerrainData
// resolved with the others. False with the reason for a source that does not
// describe a terrain.
bool ReadTerrainSource(AssetsFolder& assets, const SourceValue& source, TerrainData& data, SourceValue& references,
                       std::string& problem);
