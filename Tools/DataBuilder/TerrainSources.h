#pragma once
#include <string>
#include "Tools/DataBuilder/SourceValue.h"

class AssetsFolder;
class TerrainData;

// A TerrainData of an asset file gives its heights with "terrain":
// "resolution", "size", "thickness" and the heights, as a list ("heights")
// or a 16-bit grey PNG below Assets/ ("heightmap"). The level-of-detail
// tables are computed by the runtime's own heightmap. False with the reason
// for a source that does not describe a terrain.
bool ReadTerrainSource(AssetsFolder& assets, const SourceValue& source, TerrainData& data, std::string& problem);
