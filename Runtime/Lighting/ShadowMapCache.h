#pragma once
#include <utility>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"

class Light;
class Object;

// One light's shadow map as the first pass of a camera render left it.
struct CachedShadowMap
{
    Object* shadowMap;          // a temporary render texture; null when the light got none
    Matrix4x4f worldToShadow[4]; // one per cascade
    float splitDistances[5];
    float splitSpheres[16];     // four cascade spheres: centre and squared radius
    int cascadeCount;
    bool screenSpace;           // shadowMap is the collected screen-space texture
};

// The shadow setup values a cache entry copies along with the matrices.
struct ShadowCascadeValues
{
    float splitDistances[5] = {};
    float splitSpheres[16] = {};
    int cascadeCount = 1;
    bool screenSpace = false;
};

// The shadow maps of one camera render, by light: the passes of the render
// that need a light's map again take it from here instead of drawing it
// twice. Clear gives the maps back to the temporary pool and keeps the
// room the entries took, for the next render. A pointer from Find holds
// until the next Insert or Clear.
class ShadowMapCache
{
public:
    static ShadowMapCache* Create();
    // Null does nothing.
    static void Destroy(ShadowMapCache* cache);
    // Releases every map to the temporary pool and empties the cache.
    static void Clear(ShadowMapCache& cache);
    // The light's entry (key 0 for a null light); null when none.
    static CachedShadowMap* Find(ShadowMapCache& cache, const Light* light);
    // Keeps the first entry of a light: a second insert changes nothing.
    static void Insert(ShadowMapCache& cache, const ShadowCascadeValues& values, const Light* light, Object* shadowMap,
                       const Matrix4x4f matrices[4]);

    int GetCount() const { return static_cast<int>(m_Entries.size()); }

private:
    std::vector<std::pair<int, CachedShadowMap>> m_Entries; // by the light's instance ID, in order
};
