#pragma once
// A level's occlusion data: its occlusion areas are the cells, each
// occlusion portal joins the two cells its box overlaps, and its mesh
// renderers are the static objects, in the occlusion kit's stored form for
// the level's scene settings.
#include <cstdint>
#include <string>
#include <vector>

class Object;

struct OcclusionBakeResult
{
    std::vector<uint8_t> block;         // empty: the level has no occlusion areas
    std::vector<int> rendererInstanceIDs; // by static object user index
    std::vector<int> portalInstanceIDs;   // by portal user index less the renderer count
};

// False with the reason (naming the portal) when a portal does not join two areas.
bool BakeLevelOcclusion(const std::vector<Object*>& objects, OcclusionBakeResult& out, std::string& problem);
