// Navigation on baked tiles beside Detour on the same Recast output: a
// corner-to-corner path on 8 x 8 tiles and one frame of 500 agents' crowd;
// and a tile carved by five obstacles beside Recast baking it again with them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Navigation/Carving/CarvedTile.h"
#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Tools/DataBuilder/Navigation/NavMeshBake.h"
#include "bench/BenchRatioReporter.h"
#include "bench/Detour/DetourPeer.h"
#include "bench/EngineSetup.h"

namespace
{
// Times path finding, crowd movement and obstacle carving in the engine's navigation, each beside
// a Detour or Recast counterpart on matching input. Setup bakes one scene and feeds every tile to
// both sides: the engine loads s_Data, and the AddDetourTile callback passes the same polygon
// meshes to the Detour peer. The benchmarks then share that state through s_Data and s_Manager, so
// Setup must succeed before any of them runs. The carving pair works on one tile only and leaves
// the loaded mesh as it was.
const float kTileSize = 10.0f;
const int kTiles = 8;
const int kAgents = 500;
const float kFrame = 0.05f;

NavMeshData* s_Data = nullptr;
NavMeshManager* s_Manager = nullptr;
const Vector3f kFrom(1.0f, 0.0f, 1.0f);
const Vector3f kTo(79.0f, 0.0f, 79.0f);

// An 80 x 80 floor with a grid of pillars: paths bend between them.
std::vector<NavMeshBakeSource> Scene()
{
    std::vector<NavMeshBakeSource> sources;
    NavMeshBakeSource floor;
    floor.name = "Floor";
    const float w = kTileSize * kTiles;
    floor.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, w), Vector3f(w, 0, w), Vector3f(w, 0, 0)};
    // This winding gives both triangles a normal along +y, which Recast needs to take the floor as
    // walkable.
    floor.indices = {0, 1, 2, 0, 2, 3};
    sources.push_back(floor);
    for (int z = 0; z < 7; ++z)
        for (int x = 0; x < 7; ++x)
        {
            NavMeshBakeSource box;
            box.name = "Pillar";
            box.area = 1;
            // Odd rows are shifted by 3, so that the gaps do not line up from row to row. Pillar x
            // = 0, z = 1 spans 9 to 12 in x and 17 to 20 in z, and so crosses the tile border at x
            // = 10.
            const Vector3f lo(6.0f + x * 10.0f + (z % 2) * 3.0f, 0.0f, 7.0f + z * 10.0f);
            const Vector3f hi = lo + Vector3f(3.0f, 2.0f, 3.0f);
            Vector3f corners[8];
            // Bit 0 of i picks x, bit 1 y and bit 2 z: corner 5 is (hi.x, lo.y, hi.z).
            // AppendBoxTriangles relies on this order.
            for (int i = 0; i < 8; ++i)
                corners[i] = Vector3f(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            AppendBoxTriangles(corners, box);
            sources.push_back(box);
        }
    return sources;
}

// Each baked tile's Recast output, handed to Detour's own builder as well.
void AddDetourTile(void*, int tileX, int tileY, const rcPolyMesh& mesh, const rcPolyMeshDetail& detail)
{
    // The callback returns nothing, so a refused tile is printed but does not by itself stop the
    // bake.
    if (!DetourPeerAddTile(tileX, tileY, mesh, detail, 2.0f, 0.5f, 0.4f))
        fprintf(stderr, "Detour refused tile (%d, %d)\n", tileX, tileY);
}

bool Setup()
{
    StartEngineForScenes();
    CreateNavMeshManager();
    s_Manager = GetNavMeshManager();
    s_Data = ObjectCast<NavMeshData>(Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
    // The peer must be ready, with room for all 64 tiles, before the bake starts, because the
    // bake's callback adds tiles to it.
    if (s_Data == nullptr || !DetourPeerInit(kTileSize, kTiles * kTiles))
        return false;
    NavMeshBakeSettings settings;
    settings.tileSize = kTileSize;
    std::string error;
    if (!BakeNavMesh(settings, Scene(), *s_Data, error, &AddDetourTile, nullptr))
    {
        fprintf(stderr, "bake failed: %s\n", error.c_str());
        return false;
    }
    // One trial path on the Detour side shows that its tiles are in place and joined before
    // anything is timed.
    return s_Manager->LoadData(*s_Data) != 0 && DetourPeerFindPath(&kFrom.x, &kTo.x) > 0;
}

void BM_EngineCornerToCornerPath(benchmark::State& state)
{
    dtQueryFilter filter;
    NavMeshPath path;
    for (auto _ : state)
    {
        const int count = s_Manager->CalculatePath(path, kFrom, kTo, filter);
        // A partial path also has a count, so the status is checked too; otherwise a shorter
        // search could pass for the full one.
        if (count == 0 || path.status != kPathComplete)
            state.SkipWithError("no complete path");
        benchmark::DoNotOptimize(count);
    }
}

void BM_DetourCornerToCornerPath(benchmark::State& state)
{
    for (auto _ : state)
    {
        const int count = DetourPeerFindPath(&kFrom.x, &kTo.x);
        if (count == 0)
            state.SkipWithError("no path");
        benchmark::DoNotOptimize(count);
    }
}

// Places 25 agents to a row, 3.1 apart, in 20 rows; rows 10 and up move 50 further along z, making
// two groups. Agent 499 is column 24, row 19, and starts at (75.4, 0, 70).
Vector3f AgentStart(int i)
{
    return Vector3f(1.0f + (i % 25) * 3.1f, 0.0f, 1.0f + (i / 25) * 1.0f + (i / 25 >= 10 ? 50.0f : 0.0f));
}

// Mirrors the start through the middle of the floor, so each coordinate is 80 minus its start:
// agent 499 goes to (4.6, 0, 10). The two groups therefore have to cross.
Vector3f AgentGoal(int i)
{
    return Vector3f(79.0f - (i % 25) * 3.1f, 0.0f, 79.0f - (i / 25) * 1.0f - (i / 25 >= 10 ? 50.0f : 0.0f));
}

void BM_EngineCrowdFrame500(benchmark::State& state)
{
    CrowdManager* crowd = s_Manager->GetCrowdManager();
    std::vector<int> handles;
    CrowdAgentSettings s = {};
    s.radius = 0.4f;
    s.height = 2.0f;
    s.speed = 3.5f;
    s.acceleration = 8.0f;
    s.walkableMask = ~0u;
    s.behaviourFlags = 0x0F;
    s.obstacleAvoidanceType = 3;
    for (int i = 0; i < kAgents; ++i)
    {
        int handle = -1;
        if (crowd->AddAgent(handle, AgentStart(i), s))
        {
            static_cast<void>(crowd->SetDestination(handle, AgentGoal(i)));
            handles.push_back(handle);
        }
    }
    // Agents are not put back between iterations, so each update carries on from the last one and
    // the figure averages over the walk.
    for (auto _ : state)
        crowd->Update(kFrame);
    // Counts the agents that were accepted, so that the rows can be compared: some starts, such as
    // agent 177 at (7.2, 0, 8), fall within a pillar's footprint.
    state.counters["agents"] = static_cast<double>(handles.size());
    for (int& handle : handles)
        crowd->RemoveAgent(handle);
}

void BM_DetourCrowdFrame500(benchmark::State& state)
{
    std::vector<Vector3f> starts, goals;
    for (int i = 0; i < kAgents; ++i)
    {
        starts.push_back(AgentStart(i));
        goals.push_back(AgentGoal(i));
    }
    // The peer reads the vectors as packed x, y, z floats. Radius and speed repeat those of the
    // engine's agents and must change with them.
    const int added = DetourPeerCreateCrowd(kAgents, &starts[0].x, &goals[0].x, 0.4f, 3.5f);
    for (auto _ : state)
        DetourPeerUpdateCrowd(kFrame);
    state.counters["agents"] = static_cast<double>(added);
    DetourPeerDestroyCrowd();
}

// Tile (3, 3), from x and z 30 to 40, and five box obstacles standing on it.
const int kCarveTile = 3;
const float kCarveBoxes[5][2] = {{32.0f, 32.0f}, {35.0f, 33.5f}, {31.5f, 35.5f}, {34.5f, 36.5f}, {38.0f, 34.0f}};

void BM_EngineCarveTile5(benchmark::State& state)
{
    const dynamic_array<uint8_t>* baked = nullptr;
    for (const NavMeshTileData& tile : s_Data->GetNavMeshTiles())
    {
        // The tile's bytes begin with its header, which gives its grid position. The pointer kept
        // here refers to bytes owned by s_Data.
        const TileHeader* h = reinterpret_cast<const TileHeader*>(tile.m_MeshData.data());
        if (h->x == kCarveTile && h->y == kCarveTile)
            baked = &tile.m_MeshData;
    }
    if (baked == nullptr)
    {
        state.SkipWithError("no baked tile");
        return;
    }
    CarveShape shapes[5];
    for (int i = 0; i < 5; ++i)
    {
        CarveShape& s = shapes[i];
        s = CarveShape();
        s.kind = kObstacleShapeBox;
        s.position = Vector3f(kCarveBoxes[i][0], 0.5f, kCarveBoxes[i][1]);
        s.extents = Vector3f(0.5f, 0.5f, 0.5f);
        s.xAxis = Vector3f(1, 0, 0);
        s.yAxis = Vector3f(0, 1, 0);
        s.zAxis = Vector3f(0, 0, 1);
        // Position plus and minus extents is exact only because the axes are unrotated: the first
        // box spans 31.5 to 32.5 in x and z, and 0 to 1 in y.
        s.boundsMin = s.position - s.extents;
        s.boundsMax = s.position + s.extents;
    }
    for (auto _ : state)
    {
        uint8_t* data = nullptr;
        int size = 0;
        if (BuildCarvedTile(data, size, baked->data(), static_cast<int>(baked->size()), 5, shapes, 2.0f, 0.5f, kTileSize) !=
            kCarvedTileRebuilt)
            state.SkipWithError("the tile was not carved");
        // Each build hands over a new buffer, which the caller must free.
        NavFree(data);
    }
}

// Recast bakes the same tile again with the obstacles as solid boxes.
void BM_RecastRebuildTile5(benchmark::State& state)
{
    // The tile's floor and the pillars on it: every source widens the bake to the tiles it spans.
    const float lo = kCarveTile * kTileSize, hi = lo + kTileSize - 0.001f;
    std::vector<NavMeshBakeSource> sources;
    for (const NavMeshBakeSource& source : Scene())
    {
        if (source.name != "Floor")
        {
            bool inside = true;
            for (const Vector3f& v : source.vertices)
                inside = inside && v.x >= lo && v.x <= hi && v.z >= lo && v.z <= hi;
            if (inside)
                sources.push_back(source);
            continue;
        }
        NavMeshBakeSource floor = source;
        // The floor is cut to 30 to 39.999, just short of the next tile's border at 40, so that
        // the bake yields the single tile checked for in the loop.
        floor.vertices = {Vector3f(lo, 0, lo), Vector3f(lo, 0, hi), Vector3f(hi, 0, hi), Vector3f(hi, 0, lo)};
        sources.push_back(floor);
    }
    for (const float* at : kCarveBoxes)
    {
        NavMeshBakeSource box;
        box.name = "Obstacle";
        box.area = 1;
        Vector3f corners[8];
        // Gives the same volume as the carve shapes: half a unit either side in x and z, and 0 to
        // 1 in y.
        for (int i = 0; i < 8; ++i)
            corners[i] = Vector3f(at[0] + (i & 1 ? 0.5f : -0.5f), i & 2 ? 1.0f : 0.0f, at[1] + (i & 4 ? 0.5f : -0.5f));
        AppendBoxTriangles(corners, box);
        sources.push_back(box);
    }
    NavMeshBakeSettings settings;
    settings.tileSize = kTileSize;
    NavMeshData* out = ObjectCast<NavMeshData>(Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
    std::string error;
    for (auto _ : state)
        if (!BakeNavMesh(settings, sources, *out, error) || out->GetNavMeshTiles().size() != 1)
            state.SkipWithError("the tile was not rebuilt");
    DestroySingleObject(out);
}

BENCHMARK(BM_EngineCornerToCornerPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetourCornerToCornerPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineCrowdFrame500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetourCrowdFrame500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineCarveTile5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecastRebuildTile5)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    if (!Setup())
    {
        fprintf(stderr, "the navigation scene could not be set up\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // The third value is the goal ratio. At 0.25, a carve has to finish within 100 microseconds if
    // Recast takes 400.
    BenchRatioReporter reporter({{"BM_EngineCornerToCornerPath", "BM_DetourCornerToCornerPath", 1.3},
                                 {"BM_EngineCrowdFrame500", "BM_DetourCrowdFrame500", 1.5},
                                 {"BM_EngineCarveTile5", "BM_RecastRebuildTile5", 0.25}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    // The manager lets go of the loaded data before the object that holds it is destroyed.
    s_Manager->Cleanup();
    DestroySingleObject(s_Data);
    DetourPeerShutdown();
    DestroyNavMeshManager();
    return 0;
}
