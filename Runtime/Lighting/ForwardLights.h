#pragma once
#include <cstdint>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

struct ActiveLight;
struct ActiveLights;

// One light of an object's list: the active light and how much it matters
// to the object, most important first.
struct ObjectLight
{
    int32_t lightIndex; // into ActiveLights::lights
    float importance;
};

// What one object is lit with in the forward loop. Blocks are appended one
// after another into one byte array per camera, each followed by its
// numPixelLights + numVertexLights light references (pixel lights first).
// References are 32-bit indices into the camera's active lights: the record
// packs them at 4-byte offsets, where 64-bit pointers would not be aligned.
struct ForwardLightsBlock
{
    SphericalHarmonicsL2 sh;   // ambient and spherical-harmonics lights, 108 bytes
    int32_t mainLight;         // main directional light of the base pass, -1 none
    int32_t numPixelLights;
    int32_t numVertexLights;   // at most 4 (8 fixed-function lights for vertex-lit objects)
    float lastPixelLightFade;  // 1: no fade
    float lastVertexLightFade; // 1: no fade

    const int32_t* GetLights() const { return reinterpret_cast<const int32_t*>(this + 1); }
    size_t GetSize() const { return sizeof(ForwardLightsBlock) + sizeof(int32_t) * (numPixelLights + numVertexLights); }
};
static_assert(sizeof(ForwardLightsBlock) == 128, "a 108-byte probe and five 4-byte fields");

enum ForwardLightsFlags
{
    kForwardLightsLightmapped = 1 << 0, // the object's lightmap index is below 0xFFFE
    kForwardLightsVertexLit = 1 << 2,   // drawn by a vertex-lit pass: every light is fixed-function
    kForwardLightsNoPixelLights = 1 << 3
};

// What the forward loop knows about the object and the frame.
struct ForwardLightsObject
{
    int layer;
    bool hasLights;         // the per-object light culling gave it at least one light
    AABB worldBounds;
    int flags;              // ForwardLightsFlags
    int pixelLightCount;    // of the current quality level
    int deviceLightLimit;   // fixed-function lights of the device
    const SphericalHarmonicsL2* ambient; // the render settings' ambient probe; null: none
    // The renderer uses light probes: no ambient of its own, no baked main light.
    bool usesProbes = false;
    // Its interpolated probe when one was found; null otherwise.
    const SphericalHarmonicsL2* probe = nullptr;
};

// Appends the object's block at the end of `blocks`; returns its offset.
size_t ComputeForwardLightsForObject(dynamic_array<uint8_t>& blocks, const ObjectLight* lights, int count,
                                     const ActiveLights& activeLights, const ForwardLightsObject& object);

// Adds the light to the probe as seen from the centre of the bounds, scaled by weight.
void AddLightToSphericalHarmonics(const AABB& worldBounds, const ActiveLight& light, SphericalHarmonicsL2& sh,
                                  float weight);
