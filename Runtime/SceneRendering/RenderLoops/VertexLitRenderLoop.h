#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/SceneRendering/RenderLoops/PassSortKeys.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"

class RenderLoop;
struct ForwardFrameLights;

// The loop of rendering path 0: every object drawn with its shader's
// vertex-lit passes only, lit per vertex by up to eight fixed-function
// lights; no shadows, no spherical harmonics, no additive light passes.

// One pass of one queue entry.
struct VertexLitPassEntry
{
    uint32_t queueIndex;
    uint32_t key; // bits 0-7 pass; bit 16 the object's first drawn pass; bit 17 two or more drawn passes
};

// Sorting moves only these two words.
static_assert(sizeof(VertexLitPassEntry) == 8, "a pass entry is two 32-bit words");

enum
{
    kVertexLitPassFirst = 1u << 16,
    kVertexLitPassMultiple = 1u << 17
};

struct VertexLitPassList
{
    dynamic_array<int> lightOffsets; // per queue entry into `lights`; -1 for an entry that is not drawn
    dynamic_array<uint8_t> lights;   // ForwardLightsBlock records, vertex lights only
    dynamic_array<VertexLitPassEntry> passes;
    PassSortScratch sort;
};

// Whether a pass of that light mode draws in the vertex-lit loop: "Always";
// "Vertex" for objects without a lightmap; "VertexLM" for lightmapped ones;
// never when it requires an option (PassOption bits) outside `optionMask`.
bool IsVertexLitPassEnabled(unsigned optionMask, int requiredOptions, int lightMode, bool lightmapped);
bool VertexLitOpaquePassLess(const RenderQueueEntry* queue, const VertexLitPassEntry& a, const VertexLitPassEntry& b);
bool VertexLitTransparentPassLess(const RenderQueueEntry* queue, const VertexLitPassEntry& a,
                                  const VertexLitPassEntry& b);

// Chooses each entry's vertex-lit subshader (entries without one are left
// out), its lights and passes, and sorts the passes. An entry is
// lightmapped when its static lightmap index names one of the first
// `lightmapCount` lightmaps.
void BuildVertexLitPasses(dynamic_array<RenderQueueEntry>& queue, bool opaque, const ForwardFrameLights& frame,
                          int lightmapCount, VertexLitPassList& out);

// Draws the queue with the vertex-lit passes; clears the camera's target first when asked.
void RenderVertexLit(RenderLoop& loop, dynamic_array<RenderQueueEntry>& queue, bool opaque,
                     const ForwardFrameLights& frame, bool clear);
