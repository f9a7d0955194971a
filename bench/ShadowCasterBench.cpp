// Shadow caster culling and key sort for a sun over 10,000 casters, four
// cascades: per cascade the engine builds the caster planes from the view
// (sides ignored, near only for the first, far only for the last), keeps the
// boxes inside them and sorts their 16-byte keys; the peer tests the same
// boxes against the same planes in a plain loop and std::sorts the same keys.
// Both sides must keep the same casters in the same order before timing.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/SceneRendering/Shadows/ShadowCasterCulling.h"
#include "bench/BenchRatioReporter.h"

namespace
{
// The two counts multiply to 40,000, the most casters the four cascades could keep together; main
// uses that product as a bound.
enum { kCasterCount = 10000, kCascadeCount = 4 };

// The four vectors run in parallel: entry i of each belongs to caster i, and that index is what
// the sort keys carry as the caster. Both paths read the same const scene, so a difference in
// their results comes from the culling or the sort.
struct CasterScene
{
    std::vector<AABB> boxes;
    std::vector<uint16_t> meshKeys;
    std::vector<uint32_t> states;
    std::vector<float> depths;
    CameraPlane frustum[kFrustumPlaneCount];
    Matrix4x4f clipToWorld;
    Vector3f sun;
    // Filled once in MakeScene, so the peer's timed loop only reads its planes, while the engine
    // path builds its own again for every cascade.
    CameraPlane peerPlanes[kCascadeCount][kMaxShadowCasterPlanes];
    int peerPlaneCounts[kCascadeCount];
};

// A linear congruential generator with a fixed seed, so every run draws the same sequence of
// numbers.
struct SceneRandom
{
    uint32_t state = 12345u;
    float Next() // [0, 1)
    {
        // The unsigned arithmetic wraps at 32 bits, which serves as the generator's modulus.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the largest result is
        // (2^24 - 1) / 2^24 and never rounds up to 1.
        return float(state >> 8) / float(1u << 24);
    }
};

uint32_t CascadeIgnoreMask(int cascade)
{
    // A set bit means the plane is ignored. Cascade 0 therefore keeps the near plane, cascade 3
    // keeps the far plane, and cascades 1 and 2 ignore the sides, near and far alike.
    uint32_t mask = 0xFu; // the four sides
    if (cascade != 0)
        mask |= 1u << kFrustumPlaneNear;
    if (cascade != kCascadeCount - 1)
        mask |= 1u << kFrustumPlaneFar;
    return mask;
}

CasterScene MakeScene()
{
    CasterScene scene;
    SceneRandom random;
    for (int i = 0; i < kCasterCount; ++i)
    {
        const Vector3f centre(random.Next() * 200.0f - 100.0f, random.Next() * 10.0f, random.Next() * 200.0f - 100.0f);
        scene.boxes.push_back(AABB(centre, Vector3f(0.5f, 1.0f, 0.5f)));
        // Mesh keys fall in 0 to 39 and states in 0 to 11, so many casters share a state and the
        // sort often has to go on to the depth and mesh word.
        scene.meshKeys.push_back(static_cast<uint16_t>(random.Next() * 40.0f));
        scene.states.push_back(static_cast<uint32_t>(random.Next() * 12.0f));
        scene.depths.push_back(random.Next());
    }
    Matrix4x4f projection, view, worldToClip;
    projection.SetPerspective(60.0f, 4.0f / 3.0f, 0.3f, 150.0f);
    view.SetIdentity();
    // Element 13 is the y translation: moving the world down by 8 puts the eye at height 8, within
    // the 0 to 10 range of the box centres.
    view[13] = -8.0f;
    worldToClip = projection * view;
    ComputeFrustumPlanes(worldToClip, scene.frustum);
    (void)Matrix4x4f::Invert(worldToClip, scene.clipToWorld); // a fixed perspective view, never singular
    scene.sun = Normalize(Vector3f(0.4f, -1.0f, 0.3f));
    // This needs the frustum, clipToWorld and sun set above, and makes the same call with the same
    // arguments as EngineCascades, so both paths cull against equal planes.
    for (int c = 0; c < kCascadeCount; ++c)
        scene.peerPlaneCounts[c] = CalculateShadowCasterCullingPlanes(scene.frustum, scene.clipToWorld, true, scene.sun,
                                                                      CascadeIgnoreMask(c), scene.peerPlanes[c]);
    return scene;
}

const CasterScene& Scene()
{
    // Built on the first call and reused afterwards. main makes that call before the benchmarks
    // run, so building the scene is not part of either timing.
    static const CasterScene scene = MakeScene();
    return scene;
}

// Both paths build their keys here, so they sort identical data. The index travels in the key
// because sorting loses the original position.
ShadowCasterSortKey KeyOf(const CasterScene& scene, int index)
{
    return ShadowCasterSortKey{ShadowCasterDepthWord(scene.depths[index], scene.meshKeys[index]), scene.states[index],
                               static_cast<uint32_t>(index), 0u};
}

// The engine path; returns the kept casters of every cascade in draw order.
void EngineCascades(const CasterScene& scene, std::vector<int>& indices, std::vector<ShadowCasterSortKey>& keys,
                    std::vector<uint32_t>* order)
{
    for (int c = 0; c < kCascadeCount; ++c)
    {
        CameraPlane planes[kMaxShadowCasterPlanes];
        const int planeCount =
            CalculateShadowCasterCullingPlanes(scene.frustum, scene.clipToWorld, true, scene.sun, CascadeIgnoreMask(c), planes);
        // The indices are written through a raw pointer, so the vector must already have room for
        // all kCasterCount entries, as both callers arrange.
        const int kept = CullShadowCasterBoxes(scene.boxes.data(), kCasterCount, planes, planeCount, indices.data());
        keys.resize(kept);
        for (int k = 0; k < kept; ++k)
            keys[k] = KeyOf(scene, indices[k]);
        SortShadowCasterKeys(keys.data(), kept);
        // The benchmarks pass null, which leaves the recording out of the timed work. main passes
        // a vector that collects the cascades one after another.
        if (order != nullptr)
            for (const ShadowCasterSortKey& key : keys)
                order->push_back(key.caster);
    }
}

// The peer: a plain box-plane loop and std::sort over the same keys.
void PeerCascades(const CasterScene& scene, std::vector<ShadowCasterSortKey>& keys, std::vector<uint32_t>* order)
{
    for (int c = 0; c < kCascadeCount; ++c)
    {
        keys.clear();
        const CameraPlane* planes = scene.peerPlanes[c];
        for (int i = 0; i < kCasterCount; ++i)
        {
            const Vector3f& m = scene.boxes[i].GetCenter();
            const Vector3f& e = scene.boxes[i].GetExtent();
            bool inside = true;
            // The loop stops at the first plane that rejects the box.
            for (int p = 0; p < scene.peerPlaneCounts[c] && inside; ++p)
            {
                const CameraPlane& q = planes[p];
                // The centre's plane value plus the box's reach along the normal gives the value
                // at the corner farthest inside, and the box stays if that is zero or more. For
                // the plane y >= 0 and a y extent of 1, a centre at -0.6 gives 0.4 and is kept,
                // while -1.2 gives -0.2 and is dropped.
                inside = q.a * m.x + q.b * m.y + q.c * m.z + q.d + std::fabs(q.a) * e.x + std::fabs(q.b) * e.y +
                             std::fabs(q.c) * e.z >= 0.0f;
            }
            if (inside)
                keys.push_back(KeyOf(scene, i));
        }
        // State decides first and the depth and mesh word only breaks ties, so any key with state
        // 3 comes before any with state 4.
        std::sort(keys.begin(), keys.end(), [](const ShadowCasterSortKey& a, const ShadowCasterSortKey& b) {
            return a.state != b.state ? a.state < b.state : a.depthAndMesh < b.depthAndMesh;
        });
        if (order != nullptr)
            for (const ShadowCasterSortKey& key : keys)
                order->push_back(key.caster);
    }
}

void BM_EngineShadowCasterCulling(benchmark::State& state)
{
    const CasterScene& scene = Scene();
    std::vector<int> indices(kCasterCount);
    std::vector<ShadowCasterSortKey> keys;
    // Room for every caster up front means that the resizing in each cascade does not allocate
    // inside the timed loop.
    keys.reserve(kCasterCount);
    for (auto _ : state)
    {
        EngineCascades(scene, indices, keys, nullptr);
        benchmark::DoNotOptimize(keys.data());
    }
}

void BM_PlainShadowCasterCulling(benchmark::State& state)
{
    const CasterScene& scene = Scene();
    std::vector<ShadowCasterSortKey> keys;
    keys.reserve(kCasterCount);
    for (auto _ : state)
    {
        PeerCascades(scene, keys, nullptr);
        benchmark::DoNotOptimize(keys.data());
    }
}

BENCHMARK(BM_EngineShadowCasterCulling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainShadowCasterCulling)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Both sides keep the same casters in the same order.
    const CasterScene& scene = Scene();
    std::vector<int> indices(kCasterCount);
    std::vector<ShadowCasterSortKey> keys;
    std::vector<uint32_t> engineOrder, peerOrder;
    EngineCascades(scene, indices, keys, &engineOrder);
    PeerCascades(scene, keys, &peerOrder);
    // Equal orders alone would prove little if nothing or everything were kept, so the total must
    // also lie between 1 and 39,999.
    if (engineOrder != peerOrder || engineOrder.empty() || engineOrder.size() >= size_t(kCasterCount) * kCascadeCount)
    {
        fprintf(stderr, "the engine and the plain loop disagree on the casters (%zu and %zu)\n", engineOrder.size(),
                peerOrder.size());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // These strings must match the names BENCHMARK derives from the function names, so renaming a
    // function means changing them too.
    BenchRatioReporter reporter({{"BM_EngineShadowCasterCulling", "BM_PlainShadowCasterCulling", 1.2}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
