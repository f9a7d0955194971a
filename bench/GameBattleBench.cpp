// One frame of a headless battle in the embedded runtime: two AI factions of
// 30 units each on a 20 x 20 square board, the turn flow, moves and shots,
// and at the start of each unit's action the AI's destination planning.
// Every run starts the battle anew and measures the same stretch of it after
// a warm-up; the median and worst frame (wall and main-thread CPU time), the
// managed bytes allocated per frame, the managed collections with their
// pauses and the heap allocations per frame by memory label are reported
// beside the mean. The peer is the same frame written in plain C++: the
// position step of all 60 units and, in the frames where the game's units
// began their actions, the same units' planning (tiles in reach, one step
// flood from each of them read for each hostile, as the game's step distance
// table does, the attack tiles, else the path cost to each hostile) and
// route, each on the board the game's unit planned on, recorded from one run
// of the stretch before the measured ones. The peer casts the rays the game
// casts, in a Bullet world holding the board's 400 tile boxes on the tile
// layer: a sight ray from each tile in reach to each hostile within attack
// range, and the three cover rays of each corner its route cuts. Both plan
// the same number of attack tiles: checked before the runs.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <mono/metadata/object.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "bench/AllocationReport.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"
#include "bench/CollectionReport.h"
#include "bench/ManagedAllocationTrace.h"

namespace
{
const char* const kScripts = "GameBattleBenchScripts";
const int kSize = 20;
const int kTiles = kSize * kSize;
const int kUnitsPerSide = 30;
const int kUnits = 2 * kUnitsPerSide;
const int kMoveTiles = 4;
const int kAttackRange = 3;
const int kMaxAttackMoveCost = 2;
// Frames played before the game's frames are measured, and frames measured.
// The sides first meet after about 4,600 frames: the warm-up goes past the
// first attacks, shots and counter-attacks, whose first run compiles their
// script methods.
const int kWarmUpFrames = 9000;
const int kMeasuredFrames = 15000;
// The game's layers: its tiles' colliders, and the cover its rays look for.
const int kTileLayerBit = 1 << 28;
const int kHalfCoverLayerBit = 1 << 27;
const int kFullCoverLayerBit = 1 << 26;
// The side rays of a cover test, as a share of the tile size.
const float kCoverRayOffset = 0.4f;

// The median and worst frame of each side's last run.
struct FrameFigures
{
    double median = 0, worst = 0;       // wall time
    double cpuMedian = 0, cpuWorst = 0; // the main thread's CPU time
    double cpuTail = 0;                 // its 99.9th percentile: apart from one-time hitches
};
FrameFigures s_GameFigures, s_PlainFigures;

int SilentConsole(LogType, const char*, va_list)
{
    return 0;
}

// The board as the game's searches see it: each unit's tile, and 1 for each
// tile they find taken.
struct BoardState
{
    std::vector<int> unitTiles;
    std::vector<char> occupied;
};

// A unit's action as the game's battle began it: the frame of the stretch,
// the unit, and (when recorded) the board it planned on.
struct BattleAction
{
    long frame;
    int unit;
    BoardState board;
};

// The stretch as the recording run played it, and its start.
std::vector<BattleAction> s_Stretch;
BoardState s_StretchStart;
// The actions of the run in progress; the board is recorded only while
// s_RecordBoards holds.
std::vector<BattleAction> s_Played;
long s_Frame = 0;
bool s_RecordBoards = false;

BoardState ReadBoard();

// An action begins with the AI's log line, before the unit plans: the
// board then is the one its plan reads.
int ActionConsole(LogType, const char* format, va_list args)
{
    char line[256];
    vsnprintf(line, sizeof(line), format, args);
    const char* acts = strstr(line, "AI unit acts: unit ");
    int unit = -1;
    if (acts == nullptr || sscanf(acts + strlen("AI unit acts: unit "), "%d", &unit) != 1)
        return 0;
    s_Played.push_back(BattleAction{s_Frame, unit, s_RecordBoards ? ReadBoard() : BoardState()});
    return 0;
}

ScriptingObjectPtr CallBoard(const char* method, int* argument = nullptr)
{
    ScriptingInvocation invocation(GetMonoManager().GetScriptingClass("BattleBoard", kScripts, "GamePathBenchScripts.dll"),
                                   method);
    if (argument != nullptr)
        invocation.AddInt(*argument);
    return invocation.Invoke();
}

int CallInt(const char* method, int argument)
{
    ScriptingObjectPtr boxed = CallBoard(method, &argument);
    return boxed == nullptr ? -1 : *static_cast<int*>(mono_object_unbox(reinterpret_cast<MonoObject*>(boxed)));
}

int CallInt(const char* method)
{
    ScriptingObjectPtr boxed = CallBoard(method);
    return boxed == nullptr ? -1 : *static_cast<int*>(mono_object_unbox(reinterpret_cast<MonoObject*>(boxed)));
}

std::vector<int> BoardInts(const char* method)
{
    MonoArray* array = reinterpret_cast<MonoArray*>(CallBoard(method));
    std::vector<int> result;
    if (array == nullptr)
        return result;
    const int* data = reinterpret_cast<const int*>(mono_array_addr_with_size(array, sizeof(int), 0));
    result.assign(data, data + mono_array_length(array));
    return result;
}

// --- The peer -------------------------------------------------------------------------

// The tiles as the game's generator makes them: a 1 x 0.1 x 1 box at each
// tile's centre, on the tile layer.
struct PlainPhysics
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btBoxShape tileShape{btVector3(0.5f, 0.05f, 0.5f)};
    std::unique_ptr<btCollisionObject[]> tiles{new btCollisionObject[kTiles]};
    long rays = 0;

    PlainPhysics()
    {
        tileShape.setMargin(0.0f);
        for (int t = 0; t < kTiles; ++t)
        {
            tiles[t].setCollisionShape(&tileShape);
            tiles[t].setWorldTransform(btTransform(btQuaternion::getIdentity(), TilePosition(t)));
            world.addCollisionObject(&tiles[t], kTileLayerBit, -1);
        }
        world.updateAabbs();
        world.performDiscreteCollisionDetection();
    }

    // Members end in reverse order: the world must let go of the tiles first.
    ~PlainPhysics()
    {
        for (int t = 0; t < kTiles; ++t)
            world.removeCollisionObject(&tiles[t]);
    }

    static btVector3 TilePosition(int tile)
    {
        return btVector3(static_cast<float>(tile / kSize), 0.0f, static_cast<float>(tile % kSize));
    }

    // True when something on the mask's layers lies between the points.
    bool Blocked(const btVector3& from, const btVector3& to, int mask)
    {
        ++rays;
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        result.m_collisionFilterMask = mask;
        world.rayTest(from, to, result);
        return result.hasHit();
    }

    bool InSight(int a, int b) { return !Blocked(TilePosition(a), TilePosition(b), kFullCoverLayerBit); }

    // A centre ray and one to each side, all cast while none is blocked.
    bool CoverBetween(int a, int b)
    {
        const btVector3 pa = TilePosition(a), pb = TilePosition(b);
        const btVector3 dir = (pb - pa).normalized();
        const btVector3 side = btVector3(-dir.z(), 0.0f, dir.x()).normalized() * kCoverRayOffset;
        const int mask = kFullCoverLayerBit | kHalfCoverLayerBit;
        return Blocked(pa, pb, mask) || Blocked(pa + side, pb + side, mask) || Blocked(pa - side, pb - side, mask);
    }
};

// Tile i = x * kSize + z; four neighbours, the board open everywhere.
struct PlainBoard
{
    std::vector<int> unitTile;        // per unit, side 0 first
    std::vector<char> occupied;       // per tile
    std::vector<float> x, z;          // unit positions
    std::vector<int> distance;        // search scratch
    std::vector<int> previous;        // route scratch
    std::vector<int> route;
    std::deque<int> queue;
    PlainPhysics physics;
};

PlainBoard s_Board;

int Neighbours(int tile, int out[4])
{
    const int x = tile / kSize, z = tile % kSize;
    int count = 0;
    if (z + 1 < kSize)
        out[count++] = tile + 1;
    if (x + 1 < kSize)
        out[count++] = tile + kSize;
    if (z > 0)
        out[count++] = tile - 1;
    if (x > 0)
        out[count++] = tile - kSize;
    return count;
}

// Breadth first from `from` until `to` is reached (units do not block; a
// `to` of kTiles floods the whole board), or within `limit` over free tiles
// when `to` is -1 (then `reached` gets them).
int Search(PlainBoard& b, int from, int to, int limit, std::vector<int>* reached)
{
    std::fill(b.distance.begin(), b.distance.end(), -1);
    b.queue.clear();
    b.distance[from] = 0;
    b.previous[from] = -1;
    b.queue.push_back(from);
    while (!b.queue.empty())
    {
        const int t = b.queue.front();
        b.queue.pop_front();
        if (t == to)
            return b.distance[t];
        if (reached != nullptr)
            reached->push_back(t);
        if (to < 0 && b.distance[t] >= limit)
            continue;
        int next[4];
        const int count = Neighbours(t, next);
        for (int k = 0; k < count; ++k)
        {
            const int n = next[k];
            if (b.distance[n] >= 0 || (to < 0 && b.occupied[n]))
                continue;
            b.distance[n] = b.distance[t] + 1;
            b.previous[n] = t;
            b.queue.push_back(n);
        }
    }
    return -1;
}

// What the AI plans for unit u: the attack tiles within the move cost limit
// (their count goes to attackTiles), else the nearest hostile's tile.
int PlainPlan(PlainBoard& b, int u, int* attackTiles)
{
    const int side = u < kUnitsPerSide ? 0 : 1;
    const int own = b.unitTile[u];
    std::vector<int> reach;
    Search(b, own, -1, kMoveTiles, &reach);
    std::vector<int> cost(reach.size());
    for (size_t i = 0; i < reach.size(); ++i)
        cost[i] = b.distance[reach[i]];

    // As the game's step distance table does: one flood from each tile in
    // reach, read for every hostile.
    std::vector<int> attack;
    for (size_t i = 0; i < reach.size(); ++i)
    {
        Search(b, reach[i], kTiles, 0, nullptr);
        bool target = false;
        for (int h = side == 0 ? kUnitsPerSide : 0, end = h + kUnitsPerSide; h < end; ++h)
        {
            const int d = b.distance[b.unitTile[h]];
            if (d >= 0 && d <= kAttackRange && b.physics.InSight(reach[i], b.unitTile[h]))
                target = true;
        }
        if (target && cost[i] <= kMaxAttackMoveCost)
            attack.push_back(reach[i]);
    }
    *attackTiles = static_cast<int>(attack.size());
    if (!attack.empty())
        return attack.front();

    int best = -1, bestCost = 0;
    for (int h = side == 0 ? kUnitsPerSide : 0, end = h + kUnitsPerSide; h < end; ++h)
    {
        const int c = Search(b, b.unitTile[h], own, 0, nullptr);
        if (best < 0 || c < bestCost)
        {
            best = b.unitTile[h];
            bestCost = c;
        }
    }
    return best;
}

// The unit's route to its destination, each corner it could cut tested
// for cover as the game smooths its routes; the unit then stands on the
// route's last free tile within its reach. The route's length.
int PlainRoute(PlainBoard& b, int u, int dest)
{
    const int own = b.unitTile[u];
    if (dest < 0 || dest == own || Search(b, own, dest, 0, nullptr) < 0)
        return 0;
    b.route.clear();
    for (int t = dest; t >= 0; t = b.previous[t])
        b.route.push_back(t);
    std::reverse(b.route.begin(), b.route.end());
    for (size_t i = 0; i + 2 < b.route.size(); ++i)
    {
        const int from = b.route[i], to = b.route[i + 2];
        if (from / kSize != to / kSize && from % kSize != to % kSize && !b.physics.CoverBetween(from, to))
            benchmark::DoNotOptimize(b.occupied[b.route[i + 1]]);
    }
    int stand = own;
    for (size_t i = 1; i < b.route.size() && static_cast<int>(i) <= kMoveTiles; ++i)
        if (!b.occupied[b.route[i]])
            stand = b.route[i];
    b.occupied[own] = 0;
    b.occupied[stand] = 1;
    b.unitTile[u] = stand;
    return static_cast<int>(b.route.size());
}

BoardState ReadBoard()
{
    BoardState board;
    board.unitTiles = BoardInts("UnitTiles");
    for (int taken : BoardInts("OccupiedTiles"))
        board.occupied.push_back(static_cast<char>(taken != 0));
    return board;
}

// False for a board of another shape than the battle's.
bool WellFormed(const BoardState& board)
{
    if (board.unitTiles.size() != static_cast<size_t>(kUnits) || board.occupied.size() != static_cast<size_t>(kTiles))
        return false;
    return std::all_of(board.unitTiles.begin(), board.unitTiles.end(), [](int t) { return t >= 0 && t < kTiles; });
}

// The peer's board becomes `board`; the unit positions too when asked.
void SetBoard(PlainBoard& b, const BoardState& board, bool positions)
{
    b.unitTile = board.unitTiles;
    b.occupied = board.occupied;
    b.distance.resize(kTiles, -1);
    b.previous.resize(kTiles, -1);
    if (!positions)
        return;
    b.x.clear();
    b.z.clear();
    for (int t : b.unitTile)
    {
        b.x.push_back(static_cast<float>(t / kSize));
        b.z.push_back(static_cast<float>(t % kSize));
    }
}

// The board as the game's battle stands; false when it has another shape.
bool LoadBoard()
{
    const BoardState board = ReadBoard();
    if (!WellFormed(board))
        return false;
    SetBoard(s_Board, board, true);
    return true;
}

// Every unit steps toward the board's centre at move speed 10 over 1/30 s.
void StepUnits(PlainBoard& b)
{
    const float step = 10.0f / 30.0f;
    for (size_t i = 0; i < b.x.size(); ++i)
    {
        const float dx = kSize / 2.0f - b.x[i], dz = kSize / 2.0f - b.z[i];
        const float dist = std::sqrt(dx * dx + dz * dz);
        if (dist < 0.05f)
            continue;
        const float move = std::min(step, dist);
        b.x[i] += dx / dist * move;
        b.z[i] += dz / dist * move;
    }
}

// The main thread's CPU time: on a loaded machine a frame's wall time also
// holds the time other processes took the core.
double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Each frame's wall and main-thread CPU time (seconds).
struct FrameTimes
{
    std::vector<double> wall, cpu;
    std::chrono::steady_clock::time_point start;
    double cpuStart = 0;

    FrameTimes()
    {
        wall.reserve(1 << 16);
        cpu.reserve(1 << 16);
    }
    void Begin()
    {
        start = std::chrono::steady_clock::now();
        cpuStart = ThreadSeconds();
    }
    void End()
    {
        cpu.push_back(ThreadSeconds() - cpuStart);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
};

// Median and worst of one run's frames, in milliseconds.
void ReportFrames(benchmark::State& state, FrameTimes& frames, FrameFigures& figures)
{
    if (frames.wall.empty())
        return;
    std::sort(frames.wall.begin(), frames.wall.end());
    std::sort(frames.cpu.begin(), frames.cpu.end());
    figures.median = frames.wall[frames.wall.size() / 2] * 1e3;
    figures.worst = frames.wall.back() * 1e3;
    figures.cpuMedian = frames.cpu[frames.cpu.size() / 2] * 1e3;
    figures.cpuWorst = frames.cpu.back() * 1e3;
    figures.cpuTail = frames.cpu[frames.cpu.size() * 999 / 1000] * 1e3;
    state.counters["median_ms"] = figures.median;
    state.counters["worst_ms"] = figures.worst;
    state.counters["cpu_worst_ms"] = figures.cpuWorst;
    state.counters["frames"] = static_cast<double>(frames.wall.size());
}

// The battle from its start up to the measured stretch. The player's first
// scene moves on to the title by itself: the battle is set up on the scene
// that holds only a camera.
bool StartBattle()
{
    CallBoard("LoadEmptyScene");
    PlayerRunFrameLoop(true, 2);
    if (CallInt("Prepare") != kUnits)
        return false;
    PlayerRunFrameLoop(true, kWarmUpFrames);
    return true;
}

// The measured stretch's frames one by one, its actions going to s_Played.
void PlayStretchFrame()
{
    PlayerRunFrameLoop(true, 1);
    ++s_Frame;
}

// One unmeasured run of the stretch, keeping each action's board.
bool RecordStretch()
{
    if (!StartBattle())
        return false;
    s_StretchStart = ReadBoard();
    s_Played.clear();
    s_Frame = 0;
    s_RecordBoards = true;
    SetConsolePrintHook(&ActionConsole);
    while (s_Frame < kMeasuredFrames)
        PlayStretchFrame();
    SetConsolePrintHook(&SilentConsole);
    s_RecordBoards = false;
    s_Stretch.swap(s_Played);
    return WellFormed(s_StretchStart) && !s_Stretch.empty() &&
           std::all_of(s_Stretch.begin(), s_Stretch.end(), [](const BattleAction& action) {
               return action.unit >= 0 && action.unit < kUnits && WellFormed(action.board);
           });
}

// The run just measured began the recorded actions, unit for unit and frame
// for frame.
bool PlayedTheRecordedStretch()
{
    return std::equal(s_Played.begin(), s_Played.end(), s_Stretch.begin(), s_Stretch.end(),
                      [](const BattleAction& a, const BattleAction& b) { return a.frame == b.frame && a.unit == b.unit; });
}

bool SetUpPlayer(std::string& app)
{
    return LaunchGameBenchPlayer(app) && RecordStretch();
}

// Both plan the same number of attack tiles for every unit of the board as
// the game's battle stands.
bool SamePlans()
{
    if (!LoadBoard())
        return false;
    for (int u = 0; u < kUnits; ++u)
    {
        CallInt("PlanFor", u);
        int plain = 0;
        PlainPlan(s_Board, u, &plain);
        if (plain != CallInt("AttackTileCount", u))
            return false;
    }
    return true;
}
}

static FrameAllocationReport s_GameAllocations("the game's battle frame");
static CollectionReport s_GameCollections;
static ManagedAllocationTrace s_GameTrace;

static void BM_ManagedBattleFrame(benchmark::State& state)
{
    if (!StartBattle())
    {
        state.SkipWithError("The battle could not be started again");
        return;
    }
    FrameTimes frames;
    s_Played.clear();
    s_Frame = 0;
    SetConsolePrintHook(&ActionConsole);
    const unsigned long long managedBefore = GetManagedBytesAllocated();
    s_GameAllocations.Begin();
    s_GameCollections.Begin();
    s_GameTrace.Begin();
    for (auto _ : state)
    {
        frames.Begin();
        PlayStretchFrame();
        frames.End();
    }
    s_GameTrace.End(static_cast<long>(frames.wall.size()));
    s_GameCollections.End(state);
    s_GameAllocations.End(state, static_cast<long>(frames.wall.size()));
    const unsigned long long managed = GetManagedBytesAllocated() - managedBefore;
    SetConsolePrintHook(&SilentConsole);
    if (!PlayedTheRecordedStretch())
    {
        state.SkipWithError("The measured stretch of the battle differs from the recorded one");
        return;
    }
    if (!frames.wall.empty())
        state.counters["managed_B_per_frame"] = static_cast<double>(managed) / static_cast<double>(frames.wall.size());
    ReportFrames(state, frames, s_GameFigures);
}
BENCHMARK(BM_ManagedBattleFrame)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames);

// The unit steps of every frame and, in the frames where the game's units
// began their actions, the same units' plans and routes on the boards they
// planned on.
static void BM_PlainBattleFrame(benchmark::State& state)
{
    SetBoard(s_Board, s_StretchStart, true);
    const long raysBefore = s_Board.physics.rays;
    FrameTimes frames;
    int attack = 0;
    long frame = 0;
    size_t next = 0;
    for (auto _ : state)
    {
        frames.Begin();
        StepUnits(s_Board);
        for (; next < s_Stretch.size() && s_Stretch[next].frame == frame; ++next)
        {
            const BattleAction& action = s_Stretch[next];
            SetBoard(s_Board, action.board, false);
            benchmark::DoNotOptimize(PlainRoute(s_Board, action.unit, PlainPlan(s_Board, action.unit, &attack)));
        }
        ++frame;
        frames.End();
    }
    state.counters["actions"] = static_cast<double>(s_Stretch.size());
    state.counters["rays"] = static_cast<double>(s_Board.physics.rays - raysBefore);
    ReportFrames(state, frames, s_PlainFigures);
}
BENCHMARK(BM_PlainBattleFrame)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames);

static void BM_ManagedPlanning(benchmark::State& state)
{
    int u = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CallInt("PlanFor", u));
        u = (u + 1) % kUnits;
    }
}
BENCHMARK(BM_ManagedPlanning)->Unit(benchmark::kMicrosecond);

// On the board the game's planning sees, not the one the plain frame's moves left.
static void BM_PlainPlanning(benchmark::State& state)
{
    if (!LoadBoard())
    {
        state.SkipWithError("The battle's board could not be read");
        return;
    }
    int u = 0, attack = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(PlainPlan(s_Board, u, &attack));
        u = (u + 1) % kUnits;
    }
}
BENCHMARK(BM_PlainPlanning)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    s_GameTrace.Enable();
    EngineRuntimeStartup();
    if (getenv("ORVIX_BENCH_LOG") == nullptr)
        SetConsolePrintHook(&SilentConsole);
    BenchPlayerFolder app;
    const bool ready = SetUpPlayer(app.path);
    if (ready)
        s_GameCollections.Install();
    const bool same = ready && SamePlans();
    SetConsolePrintHook(nullptr);
    if (!ready || !same)
    {
        fprintf(stderr, ready ? "The plain planning differs from the game's\n" : "The battle could not be set up\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter(
        {{"BM_ManagedBattleFrame", "BM_PlainBattleFrame", 1.5}, {"BM_ManagedPlanning", "BM_PlainPlanning"}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    if (s_PlainFigures.median > 0 && s_PlainFigures.worst > 0)
    {
        reporter.PrintRow("battle frame median, game vs plain", s_GameFigures.median * 1e6, s_PlainFigures.median * 1e6, 0.0);
        reporter.PrintRow("battle frame worst, game vs plain", s_GameFigures.worst * 1e6, s_PlainFigures.worst * 1e6, 2.0);
        reporter.PrintRow("battle frame worst main-thread CPU, game vs plain", s_GameFigures.cpuWorst * 1e6,
                          s_PlainFigures.cpuWorst * 1e6, 2.0);
        reporter.PrintRow("battle frame 99.9% main-thread CPU, game vs plain", s_GameFigures.cpuTail * 1e6,
                          s_PlainFigures.cpuTail * 1e6, 0.0);
    }
    s_GameAllocations.Print();
    s_GameCollections.Print();
    s_GameTrace.Print();
    benchmark::Shutdown();
    return 0;
}
