// One frame of a headless battle in the embedded runtime: two AI factions of
// 30 units each on a 20 x 20 square board, the turn flow, moves and shots,
// and at the start of each unit's action the AI's destination planning; the
// median and worst frame are reported beside the mean. The peer is the same
// frame written in plain C++: the planning of one unit (tiles in reach, the
// step distance from each of them to each hostile, the attack tiles, else
// the path cost to each hostile) and the position step of all 60 units.
// The peer has no physics: its line of sight is free, where the game casts
// rays. Both plan the same number of attack tiles: checked before the runs.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"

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

// Frames and unit actions of the game's battle (an action begins with the
// AI's log line), so that the peer plans as often as the game does; and the
// median and worst frame of each side's last run.
long s_GameFrames = 0;
long s_GameActions = 0;
struct FrameFigures
{
    double median = 0, worst = 0;
};
FrameFigures s_GameFigures, s_PlainFigures;

int SilentConsole(LogType, const char*, va_list)
{
    return 0;
}

int CountingConsole(LogType, const char* format, va_list args)
{
    char line[256];
    vsnprintf(line, sizeof(line), format, args);
    if (strstr(line, "AI unit acts") != nullptr)
        ++s_GameActions;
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

std::vector<int> UnitTiles()
{
    MonoArray* array = reinterpret_cast<MonoArray*>(CallBoard("UnitTiles"));
    std::vector<int> result;
    if (array == nullptr)
        return result;
    const int* data = reinterpret_cast<const int*>(mono_array_addr_with_size(array, sizeof(int), 0));
    result.assign(data, data + mono_array_length(array));
    return result;
}

// --- The peer -------------------------------------------------------------------------

// Tile i = x * kSize + z; four neighbours, the board open everywhere.
struct PlainBoard
{
    std::vector<int> unitTile;        // per unit, side 0 first
    std::vector<char> occupied;       // per tile
    std::vector<float> x, z;          // unit positions
    std::vector<int> distance;        // search scratch
    std::deque<int> queue;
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

// Breadth first from `from` until `to` is reached (units do not block), or
// within `limit` over free tiles when `to` is -1 (then `reached` gets them).
int Search(PlainBoard& b, int from, int to, int limit, std::vector<int>* reached)
{
    std::fill(b.distance.begin(), b.distance.end(), -1);
    b.queue.clear();
    b.distance[from] = 0;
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

    std::vector<int> attack;
    for (size_t i = 0; i < reach.size(); ++i)
    {
        bool target = false;
        for (int h = side == 0 ? kUnitsPerSide : 0, end = h + kUnitsPerSide; h < end; ++h)
        {
            const int d = Search(b, reach[i], b.unitTile[h], 0, nullptr);
            target = target || (d >= 0 && d <= kAttackRange);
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

void LoadBoard(const std::vector<int>& tiles)
{
    PlainBoard& b = s_Board;
    b.unitTile = tiles;
    b.occupied.assign(kTiles, 0);
    b.distance.assign(kTiles, -1);
    b.x.clear();
    b.z.clear();
    for (int t : tiles)
    {
        b.occupied[t] = 1;
        b.x.push_back(static_cast<float>(t / kSize));
        b.z.push_back(static_cast<float>(t % kSize));
    }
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

// Median and worst of the frame times (seconds) of one run, in milliseconds.
void ReportFrames(benchmark::State& state, std::vector<double>& frames, FrameFigures& figures)
{
    if (frames.empty())
        return;
    std::sort(frames.begin(), frames.end());
    figures.median = frames[frames.size() / 2] * 1e3;
    figures.worst = frames.back() * 1e3;
    state.counters["median_ms"] = figures.median;
    state.counters["worst_ms"] = figures.worst;
    state.counters["frames"] = static_cast<double>(frames.size());
}

bool SetUpPlayer(std::string& app)
{
    if (!LaunchGameBenchPlayer(app))
        return false;
    // The first scene moves on to the title by itself: the battle is set up
    // on the scene that holds only a camera.
    CallBoard("LoadEmptyScene");
    PlayerRunFrameLoop(true, 2);
    return CallInt("Prepare") == kUnits;
}

// Both plan the same number of attack tiles for every unit of the opening board.
bool SamePlans()
{
    LoadBoard(UnitTiles());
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

static void BM_ManagedBattleFrame(benchmark::State& state)
{
    std::vector<double> frames;
    SetConsolePrintHook(&CountingConsole);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        PlayerRunFrameLoop(true, 1);
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    SetConsolePrintHook(&SilentConsole);
    s_GameFrames += static_cast<long>(frames.size());
    ReportFrames(state, frames, s_GameFigures);
}
BENCHMARK(BM_ManagedBattleFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// One unit plans every so many frames, as in the game's run before it.
static void BM_PlainBattleFrame(benchmark::State& state)
{
    const long framesPerAction = s_GameActions > 0 ? std::max(1L, s_GameFrames / s_GameActions) : 1;
    std::vector<double> frames;
    int u = 0, attack = 0;
    long frame = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        StepUnits(s_Board);
        if (frame++ % framesPerAction == 0)
        {
            benchmark::DoNotOptimize(PlainPlan(s_Board, u, &attack));
            u = (u + 1) % kUnits;
        }
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["frames_per_action"] = static_cast<double>(framesPerAction);
    ReportFrames(state, frames, s_PlainFigures);
}
BENCHMARK(BM_PlainBattleFrame)->Unit(benchmark::kMicrosecond);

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

static void BM_PlainPlanning(benchmark::State& state)
{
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
    EngineRuntimeStartup();
    if (getenv("ORVIX_BENCH_LOG") == nullptr)
        SetConsolePrintHook(&SilentConsole);
    std::string app;
    const bool ready = SetUpPlayer(app);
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
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    if (s_PlainFigures.median > 0 && s_PlainFigures.worst > 0)
    {
        reporter.PrintRow("battle frame median, game vs plain", s_GameFigures.median * 1e6, s_PlainFigures.median * 1e6, 0.0);
        reporter.PrintRow("battle frame worst, game vs plain", s_GameFigures.worst * 1e6, s_PlainFigures.worst * 1e6, 2.0);
    }
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(app, ignored);
    return 0;
}
