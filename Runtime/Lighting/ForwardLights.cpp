/*
 * Sorts the lights that reach one object into a main light, pixel lights, vertex lights and
 * spherical harmonics, and appends the result to a byte array. ComputeForwardLightsForObject takes
 * the lights in list order, so the order decides who gets the limited pixel and vertex places.
 * What finds no place is folded into the harmonics by AddLightToSphericalHarmonics, except on
 * lightmapped objects, which drop it. Vertex-lit objects skip this sorting and just take the first
 * lights. Each block is a fixed header followed by the pixel and then the vertex light indices.
 */
#include "Runtime/Lighting/ForwardLights.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/BitField.h"

namespace
{
// The base pass takes at most four vertex lights; a vertex-lit pass at most
// eight fixed-function lights.
const int kMaxForwardVertexLights = 4;
const int kMaxVertexLitLights = 8;
// Render mode 1 always gets a pixel light; 2 never leads.
const int kRenderModeImportant = 1;
const int kRenderModeNotImportant = 2;
// Where a light sits at the centre of an object it has no direction: this one stands in.
const Vector3f kFallbackLightDirection(0.0f, 0.0f, 1.0f);

float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// The fade of entry i between its neighbours, or -1 when i has no two
// neighbours or they straddle an important light.
float FadeBetweenNeighbours(const ObjectLight* lights, int count, int i)
{
    if (i < 1 || i >= count - 1)
        return -1.0f;
    // The list must run from most to least important for the gap to be meaningful. For importances
    // 0.9, 0.5 and 0.4 the gap is 0.5, and if that is below kImportantLightBias the fade is 0.1 /
    // 0.501, about 0.2. The small addend keeps the division finite when the neighbours are equal.
    const float gap = lights[i - 1].importance - lights[i + 1].importance;
    if (!(gap < kImportantLightBias))
        return -1.0f;
    return Clamp01((lights[i].importance - lights[i + 1].importance) / (gap + 0.001f));
}

float LightAttenuationAt(const Light& light, float squaredDistance)
{
    const float range = light.GetRange();
    // The falloff is 1 at the light and 1/26 at its range; it does not reach zero there.
    return 1.0f / (1.0f + 25.0f * squaredDistance / (range * range));
}
}

void AddLightToSphericalHarmonics(const AABB& worldBounds, const ActiveLight& active, SphericalHarmonicsL2& sh,
                                  float weight)
{
    const Light& light = *active.light;
    ColorRGBAf color = light.GetFinalColor();
    Vector3f direction;
    if (active.type == kLightTypeDirectional)
    {
        const Transform* transform = light.GetTransformPtr();
        const Vector3f forward = transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))
                                                      : Vector3f(0.0f, 0.0f, 1.0f);
        // The harmonics take the direction towards the light, while a directional light shines
        // along its forward axis.
        direction = -forward;
    }
    else
    {
        const Vector3f v = light.GetWorldPosition() - worldBounds.GetCenter();
        const float length = Magnitude(v);
        direction = length > 1e-5f ? v / length : kFallbackLightDirection;
        const float extentSquared = SqrMagnitude(worldBounds.GetExtent());
        // The distance counts as at least the length of the bounds' extent, so a light near the
        // centre of a big object does not light all of it at full strength. With range 10,
        // distance 0 and squared extent 400, this gives 1/101.
        float attenuation = LightAttenuationAt(light, std::max(length * length, extentSquared));
        const float rangeSquared = light.GetRange() * light.GetRange();
        // An object larger than the light's range is lit only in part, so the light is weakened
        // further: in the same example by 100 / 400, to about 0.0025.
        if (extentSquared > rangeSquared)
            attenuation *= rangeSquared / extentSquared;
        color *= attenuation;
    }
    color *= weight;
    sh.AddDirectionalLight(direction, color);
}

size_t ComputeForwardLightsForObject(dynamic_array<uint8_t>& blocks, const ObjectLight* lights, int count,
                                     const ActiveLights& activeLights, const ForwardLightsObject& object)
{
    const bool vertexLit = (object.flags & kForwardLightsVertexLit) != 0;
    const bool lightmapped = (object.flags & kForwardLightsLightmapped) != 0;
    const bool noPixelLights = (object.flags & kForwardLightsNoPixelLights) != 0;
    const ActiveLight* active = activeLights.lights.data();

    // Off-screen lights never light an object in the forward path.
    thread_local std::vector<ObjectLight> onScreen; // kept: this runs for every drawn object
    onScreen.clear();
    if (!vertexLit && object.hasLights)
    {
        for (int i = 0; i < count; ++i)
            if (!active[lights[i].lightIndex].isOffscreen)
                onScreen.push_back(lights[i]);
        // From here on indices such as fadeCandidate refer to the filtered list, so the fades
        // compare neighbours that are on screen.
        lights = onScreen.data();
        count = static_cast<int>(onScreen.size());
    }

    ForwardLightsBlock block;
    block.sh.SetZero();
    block.mainLight = -1;
    block.numPixelLights = 0;
    block.numVertexLights = 0;
    block.lastPixelLightFade = 1.0f;
    block.lastVertexLightFade = 1.0f;
    thread_local std::vector<int32_t> pixel, vertex; // kept, as above
    pixel.clear();
    vertex.clear();

    if (vertexLit)
    {
        // The smallest of the device limit, the constant and the list length wins. Such a block
        // keeps zero harmonics, no main light and fades of 1.
        const int n = std::min(std::min(object.deviceLightLimit, kMaxVertexLitLights), count);
        for (int i = 0; i < n; ++i)
            vertex.push_back(lights[i].lightIndex);
    }
    else
    {
        const uint32_t layerBit = LayerToMask(object.layer);
        const bool usesProbes = object.usesProbes;
        // Entry 0 of the active lights becomes the main light without being looked up in the
        // object's own list, so its culling mask has to be tested against the object's layer here.
        if (activeLights.hasMainLight && !activeLights.lights.empty() && (active[0].cullingMask & layerBit) != 0 &&
            !active[0].hasCookie && !(usesProbes && active[0].lightmapKind == 1))
            block.mainLight = 0;
        // An object lit by probes takes no ambient of its own: the probe carries it.
        if (object.ambient != nullptr && !usesProbes)
            block.sh = *object.ambient;

        int fadeCandidate = -1;
        for (int i = 0; i < count; ++i)
        {
            const ActiveLight& light = active[lights[i].lightIndex];
            const int mode = light.renderMode;
            const bool lightmappedRealtime = lightmapped && light.lightmapKind == 0;
            if (lights[i].lightIndex == 0 && block.mainLight != -1 && !lightmappedRealtime)
                continue;
            // When no main light is set yet, the first suitable directional light in the list
            // takes the role and uses up no pixel place.
            if (block.mainLight == -1 && light.type == kLightTypeDirectional && mode != kRenderModeNotImportant &&
                !light.hasCookie && !lightmappedRealtime)
            {
                block.mainLight = lights[i].lightIndex;
                continue;
            }
            // Important lights ignore the limit but still count towards it. With a limit of 2, one
            // important light followed by three of mode 0 leaves a pixel place for just one of the
            // three. kForwardLightsNoPixelLights overrides even important lights.
            const bool isPixel = !noPixelLights && (mode == kRenderModeImportant ||
                                                    (mode == 0 && static_cast<int>(pixel.size()) < object.pixelLightCount));
            if (isPixel)
            {
                pixel.push_back(lights[i].lightIndex);
                // Only a mode 0 light that takes the last place may fade. If an important light
                // fills it, the candidate stays -1 and FadeBetweenNeighbours answers -1.
                if (mode != kRenderModeImportant && static_cast<int>(pixel.size()) == object.pixelLightCount)
                    fadeCandidate = i;
                continue;
            }
            if (lightmapped)
                continue;
            // Vertex places go to the first four lights that are not directional; later ones and
            // directional lights are added to the harmonics at full weight.
            if (light.type == kLightTypeDirectional || static_cast<int>(vertex.size()) == kMaxForwardVertexLights)
                AddLightToSphericalHarmonics(object.worldBounds, light, block.sh, 1.0f);
            else
                vertex.push_back(lights[i].lightIndex);
        }

        // The last pixel light fades out as the next light comes close in importance.
        const int pixelCount = static_cast<int>(pixel.size());
        // Taken before the fading light is inserted, because the vertex fade below needs the
        // number of lights the loop itself placed.
        const int vertexCountBefore = static_cast<int>(vertex.size());
        bool insertionHitCap = false;
        const float pixelFade = FadeBetweenNeighbours(lights, count, fadeCandidate);
        if (pixelFade >= 0.0f)
        {
            // The pixel light keeps this share and the remainder, 1 - pixelFade, goes to the
            // harmonics or the vertex list. A lightmapped object gets the fade without the
            // remainder.
            block.lastPixelLightFade = pixelFade;
            if (!lightmapped)
            {
                const ActiveLight& light = active[lights[fadeCandidate].lightIndex];
                if (light.type == kLightTypeDirectional)
                    AddLightToSphericalHarmonics(object.worldBounds, light, block.sh, 1.0f - pixelFade);
                else
                {
                    // The rest of it is drawn as the first vertex light.
                    vertex.insert(vertex.begin(), lights[fadeCandidate].lightIndex);
                    // The insertion can make five entries; the last one leaves so that the list
                    // stays within the limit of four.
                    if (static_cast<int>(vertex.size()) > kMaxForwardVertexLights)
                    {
                        vertex.pop_back();
                        insertionHitCap = true;
                    }
                }
            }
        }
        if (!vertex.empty())
        {
            // When the pixel and vertex lights head the list, j is the entry of the last vertex
            // light. With two pixel and three vertex lights that is 4; with four vertex lights and
            // one pushed out by the insertion it is 2 + 4 - 1 - 1, also 4.
            const int j = pixelCount + vertexCountBefore - 1 - (insertionHitCap ? 1 : 0);
            const float vertexFade = FadeBetweenNeighbours(lights, count, j);
            if (vertexFade >= 0.0f)
                block.lastVertexLightFade = vertexFade;
        }
        // The probe is added to what the lights already contributed, so it must not replace
        // block.sh.
        if (usesProbes && object.probe != nullptr)
            block.sh.Add(*object.probe);
    }

    // The counts are filled in before GetSize is asked, as the room has to cover the header and
    // both index runs written below.
    block.numPixelLights = static_cast<int32_t>(pixel.size());
    block.numVertexLights = static_cast<int32_t>(vertex.size());
    // An offset is returned, not a pointer, because a later append may move the array's storage.
    const size_t offset = blocks.size();
    blocks.resize_uninitialized(offset + block.GetSize());
    uint8_t* out = blocks.data() + offset;
    memcpy(out, &block, sizeof(block));
    out += sizeof(block);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!pixel.empty())
        memcpy(out, pixel.data(), pixel.size() * sizeof(int32_t));
    out += pixel.size() * sizeof(int32_t);
    if (!vertex.empty())
        memcpy(out, vertex.data(), vertex.size() * sizeof(int32_t));
    return offset;
}
