// Rays and height samples on a 513 x 513 terrain of rolling hills.
//
// Closest-hit rays through the 3D physics onto the terrain collider's height
// field, beside Bullet's btHeightfieldTerrainShape in a btCollisionWorld on the
// same 16-bit samples; before timing both sides must agree on which rays hit
// and where. Height samples through Heightmap::GetInterpolatedHeight beside a
// plain bilinear sampler over the same samples. Every run casts or samples the
// same 1,000 points. On a busy machine run it with --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true: the ratios use the best run.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Physics3D/HeightFields/TerrainCollider.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Terrain/TerrainData.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"

namespace
{
// main starts a player, fills an engine terrain from a formula, and has BulletTerrain copy its
// samples back out of that engine heightmap, so both sides hold the same 16-bit values. MakePoints
// then fills the shared ray and sample lists, SidesAgree compares the two sides over them, and
// only after that are the four benchmarks run. They all work through the file-level pointers and
// lists, so the order in main matters: the engine terrain comes before the Bullet copy, and both
// come before any cast.
enum { kPointCount = 1000, kResolution = 513 };
const float kRayLength = 2000.0f;
// With the position below, the terrain spans -500 to 500 in x and z and -50 to 150 in y. 513
// samples a side make 512 cells, each about 1.95 units wide.
const Vector3f kTerrainSize(1000.0f, 200.0f, 1000.0f);
const Vector3f kTerrainPosition(-500.0f, -50.0f, -500.0f);

struct CastRay
{
    Vector3f origin;
    Vector3f direction;
};

// A linear congruential generator with a fixed seed, so the sequence repeats from run to run. The
// unsigned state wraps around on overflow, which the recurrence relies on.
struct SceneRandom
{
    uint32_t state = 777u;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and
        // 1.0 is never returned.
        return float(state >> 8) / float(1u << 24);
    }
};

PhysicsManager* s_Manager = nullptr;
TerrainData* s_Data = nullptr;
std::vector<CastRay> s_Rays;
std::vector<Vector2f> s_Samples; // normalised (u, v)

bool StartPlayer(std::string& app)
{
    const bool launched = LaunchBenchPlayerWithEmptyScene(app);
    s_Manager = GetPhysicsManagerPtr();
    return launched && s_Manager != nullptr;
}

bool MakeEngineTerrain()
{
    s_Data = ObjectCast<TerrainData>(Object::CreateByClassID(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    if (s_Data == nullptr)
        return false;
    Heightmap& map = s_Data->GetHeightmap();
    map.SetResolution(kResolution);
    map.SetSize(kTerrainSize);
    // The two waves add at most 0.3 and 0.1 around 0.5, so the values stay between 0.1 and 0.9 and
    // never reach the ends of the 0 to 1 range. The buffer holds one row of x values after
    // another.
    std::vector<float> heights(kResolution * kResolution);
    for (int y = 0; y < kResolution; ++y)
        for (int x = 0; x < kResolution; ++x)
            heights[y * kResolution + x] =
                0.5f + 0.3f * std::sin(x * 0.031f) * std::cos(y * 0.027f) + 0.1f * std::sin(x * 0.11f + y * 0.07f);
    map.SetHeights(0, 0, kResolution, kResolution, heights.data(), false);
    Orvix::GameObject* go = CreateGameObjectWithComponents("Terrain", true, 0, "Transform", "TerrainCollider", nullptr);
    if (go == nullptr)
        return false;
    go->GetTransform().SetPosition(kTerrainPosition);
    TerrainCollider* collider = static_cast<TerrainCollider*>(go->QueryComponentExactClassID(ClassID_TerrainCollider));
    if (collider == nullptr)
        return false;
    collider->SetTerrainData(PPtr<TerrainData>(s_Data));
    return true;
}

// Bullet's own height field over the same samples, placed where the engine's stands.
struct BulletTerrain
{
    // The shape keeps a pointer to this array instead of a copy. It is therefore declared before
    // the shape, so that it is destroyed later, and must not be resized once the shape exists.
    std::vector<short> samples;
    std::unique_ptr<btHeightfieldTerrainShape> shape;
    // The dispatcher takes the address of the configuration, and the world takes the addresses of
    // all three, so this declaration order is also the required construction order.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btCollisionObject object;

    // Members end in reverse order: the world must let go of the object first.
    ~BulletTerrain() { world.removeCollisionObject(&object); }

    explicit BulletTerrain(const Heightmap& map)
    {
        const int w = map.GetWidth(), h = map.GetHeight();
        // The copy below swaps the two axes. With 513 samples a side, Bullet's index 1 (x = 1, z =
        // 0) takes engine index 513, and Bullet's index 513 (x = 0, z = 1) takes engine index 1.
        samples.resize(static_cast<size_t>(w) * h);
        // Bullet rows run along its length axis (z); the engine's samples are x-major.
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x)
                samples[static_cast<size_t>(z) * w + x] = map.GetHeightsArray()[static_cast<size_t>(x) * h + z];
        // The limits start at the opposite ends of the short range, so the first sample replaces
        // both. Bullet needs the true limits because it centres the shape between them.
        short lo = 32767, hi = -32768;
        for (short s : samples)
        {
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
        // World height per sample step: a sample of 32766 gives exactly the map's y scale, and
        // 16383 gives half of it. The agreement check and the plain sampler use the same factor.
        const float heightScale = map.GetScale().y / 32766.0f;
        // The 1 selects y as the up axis, and PHY_SHORT tells Bullet to read shorts and multiply
        // them by heightScale.
        shape.reset(new btHeightfieldTerrainShape(w, h, samples.data(), heightScale, lo * heightScale, hi * heightScale,
                                                  1, PHY_SHORT, false));
        // Only x and z are scaled, from grid steps to world units. The y factor stays 1 because
        // heightScale already converts the samples, and a second factor would stretch the heights.
        shape->setLocalScaling(btVector3(map.GetScale().x, 1.0f, map.GetScale().z));
        object.setCollisionShape(shape.get());
        // The shape is centred on its bounds.
        const btVector3 centre(kTerrainPosition.x + kTerrainSize.x * 0.5f,
                               kTerrainPosition.y + (lo + hi) * 0.5f * heightScale,
                               kTerrainPosition.z + kTerrainSize.z * 0.5f);
        // The centre's y has to include the midpoint of the sample limits, or every Bullet hit
        // would be shifted vertically. With lo = 4000 and hi = 28000, the shape's origin stands
        // 16000 * heightScale above the terrain's base. The sum is computed as int, so two large
        // shorts cannot overflow it.
        object.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
        world.addCollisionObject(&object);
        world.updateAabbs();
    }

    // Bullet takes two end points and reports a fraction of the way between them. As the direction
    // has unit length, a fraction of 0.2 means 400 units, directly comparable with the engine's
    // distance. On a miss the fraction stays 1 and distance becomes the full 2000, so callers must
    // go by the return value.
    bool Cast(const CastRay& ray, float& distance) const
    {
        const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
        const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kRayLength;
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        world.rayTest(from, to, result);
        distance = result.m_closestHitFraction * kRayLength;
        return result.hasHit();
    }
};
// Points at a local of main and owns nothing. It must be set before SidesAgree or the Bullet
// benchmark runs.
BulletTerrain* s_Bullet = nullptr;

// Leaves distance untouched on a miss, unlike BulletTerrain::Cast, so callers initialise it.
bool EngineCast(const CastRay& ray, float& distance)
{
    RaycastHit hit;
    if (!s_Manager->Raycast(Ray(ray.origin, ray.direction), kRayLength, hit, -1))
        return false;
    distance = hit.distance;
    return true;
}

// Bilinear over the x-major 16-bit samples, as a plain loop would do it (the
// heightmap splits each cell into two triangles; the work per sample is alike).
float PlainBilinear(const std::vector<int16_t>& samples, int w, int h, float heightScale, float u, float v)
{
    // Expects u and v within 0 to 1, as there is no clamp at the lower end.
    const float fx = u * (w - 1), fy = v * (h - 1);
    // The cell index stops at w - 2 so that x0 + 1 stays inside the array. With w = 513, u = 1
    // gives fx = 512, x0 = 511 and tx = 1, which yields exactly the last sample.
    const int x0 = std::min(static_cast<int>(fx), w - 2), y0 = std::min(static_cast<int>(fy), h - 2);
    const float tx = fx - x0, ty = fy - y0;
    // Adding h to an index moves one sample along x and adding 1 moves one along y, so a and b
    // differ in x, while c and d are their neighbours in y.
    const float a = samples[x0 * h + y0], b = samples[(x0 + 1) * h + y0];
    const float c = samples[x0 * h + y0 + 1], d = samples[(x0 + 1) * h + y0 + 1];
    return ((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty) * heightScale;
}

void MakePoints()
{
    SceneRandom random;
    for (int i = 0; i < kPointCount; ++i)
    {
        // Targets keep 10 units away from the terrain's edges. A ray drifts at most 40 units
        // sideways on each axis over its 400-unit drop, so at the base, y = -50, it is at most 5
        // units past its target and still over the terrain.
        const Vector3f target(kTerrainPosition.x + 10 + random.Next() * (kTerrainSize.x - 20), 0.0f,
                              kTerrainPosition.z + 10 + random.Next() * (kTerrainSize.z - 20));
        const Vector3f origin(target.x - 40 + random.Next() * 80, 400.0f, target.z - 40 + random.Next() * 80);
        // The direction is normalised because both casts treat distances along it as world units.
        s_Rays.push_back({origin, Normalize(target - origin)});
        s_Samples.push_back(Vector2f(random.Next(), random.Next()));
    }
}

bool SidesAgree()
{
    int hits = 0;
    for (const CastRay& ray : s_Rays)
    {
        float a = 0.0f, b = 0.0f;
        const bool engineHit = EngineCast(ray, a);
        const bool bulletHit = s_Bullet->Cast(ray, b);
        // The two split each grid cell along different diagonals: a few centimetres apart on the slopes.
        if (engineHit != bulletHit || (engineHit && std::fabs(a - b) > 0.25f))
        {
            fprintf(stderr, "the sides disagree: engine %d %f, Bullet %d %f\n", engineHit, a, bulletHit, b);
            return false;
        }
        // A ray that misses on both sides passes the comparison above. The count exposes it, since
        // the final return demands a hit from every ray; otherwise cheap misses could be timed as
        // hits.
        hits += engineHit ? 1 : 0;
    }
    const Heightmap& map = s_Data->GetHeightmap();
    const std::vector<int16_t> samples(map.GetHeightsArray().begin(), map.GetHeightsArray().end());
    for (const Vector2f& p : s_Samples)
    {
        const float plain = PlainBilinear(samples, map.GetWidth(), map.GetHeight(), map.GetScale().y / 32766.0f, p.x, p.y);
        // The heightmap interpolates over the cell's two triangles, the peer bilinearly.
        if (std::fabs(plain - map.GetInterpolatedHeight(p.x, p.y)) > 0.5f)
        {
            fprintf(stderr, "the samplers disagree at (%f, %f)\n", p.x, p.y);
            return false;
        }
    }
    return hits == kPointCount;
}

void BM_EngineTerrainRays(benchmark::State& state)
{
    // One iteration casts the whole list of 1,000 rays, so a reported 250 microseconds means 250
    // nanoseconds per ray.
    for (auto _ : state)
        for (const CastRay& ray : s_Rays)
        {
            float distance = 0.0f;
            benchmark::DoNotOptimize(EngineCast(ray, distance));
        }
}

void BM_BulletTerrainRays(benchmark::State& state)
{
    for (auto _ : state)
        for (const CastRay& ray : s_Rays)
        {
            float distance = 0.0f;
            benchmark::DoNotOptimize(s_Bullet->Cast(ray, distance));
        }
}

void BM_EngineHeightSamples(benchmark::State& state)
{
    const Heightmap& map = s_Data->GetHeightmap();
    for (auto _ : state)
        for (const Vector2f& p : s_Samples)
            benchmark::DoNotOptimize(map.GetInterpolatedHeight(p.x, p.y));
}

void BM_PlainHeightSamples(benchmark::State& state)
{
    const Heightmap& map = s_Data->GetHeightmap();
    // The copy and the scale are prepared before the loop, so only the sampling itself is timed.
    const std::vector<int16_t> samples(map.GetHeightsArray().begin(), map.GetHeightsArray().end());
    const int w = map.GetWidth(), h = map.GetHeight();
    const float scale = map.GetScale().y / 32766.0f;
    for (auto _ : state)
        for (const Vector2f& p : s_Samples)
            benchmark::DoNotOptimize(PlainBilinear(samples, w, h, scale, p.x, p.y));
}
}

BENCHMARK(BM_EngineTerrainRays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletTerrainRays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineHeightSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainHeightSamples)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    BenchPlayerFolder app;
    if (!StartPlayer(app.path) || !MakeEngineTerrain())
    {
        fprintf(stderr, "the player could not be set up for the benchmark\n");
        return 1;
    }
    BulletTerrain bullet(s_Data->GetHeightmap());
    s_Bullet = &bullet;
    MakePoints();
    // A disagreement ends the program before any timing, so no ratio is printed for sides that do
    // different work.
    if (!SidesAgree())
        return 1;
    benchmark::Initialize(&argc, argv);
    // The pairs refer to benchmarks by name, so renaming a benchmark function means changing its
    // string here too.
    BenchRatioReporter reporter({{"BM_EngineTerrainRays", "BM_BulletTerrainRays", 1.2},
                                 {"BM_EngineHeightSamples", "BM_PlainHeightSamples", 1.2}});
    return RunPlayerBenchmarks(reporter);
}
