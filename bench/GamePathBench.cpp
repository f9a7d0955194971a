// The game's path searches in the embedded runtime (a route corner to corner
// and the tiles within 6 move points, on a 20 x 20 hex board with 50 blocked
// tiles), beside the same searches written in plain C++ over the same graph
// (the peer). Both give routes of the same length and the same tiles in range:
// checked before the runs.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"

namespace
{
const char* const kScripts = "GamePathBenchScripts";
const int kRange = 6;

// The board as the game's graph left it: open neighbours in the game's order.
struct Board
{
    std::vector<float> x, z;
    std::vector<char> walkable;
    std::vector<int> moveCost;
    std::vector<std::vector<int>> open;
    int start = 0, goal = 0, centre = 0;
};

// Search marks, reset by every search for the tiles it touched.
struct Mark
{
    int predecessor = -1;
    int state = 0; // 0 untouched, 1 open, 2 closed
    float g = 0, h = 0, f = 0;
};

Board s_Board;
std::vector<Mark> s_Marks;
std::vector<int> s_ReachedCost; // as the game's tiles keep it

int SilentConsole(LogType, const char*, va_list)
{
    return 0;
}

ScriptingClassPtr BoardClass()
{
    return GetMonoManager().GetScriptingClass("HexBoard", kScripts, "GamePathBenchScripts.dll");
}

ScriptingObjectPtr CallBoard(const char* method)
{
    ScriptingInvocation invocation(BoardClass(), method);
    return invocation.Invoke();
}

// The timed searches: the method is found once, outside the timed loop.
void RunManaged(benchmark::State& state, const char* method)
{
    ScriptingInvocation invocation(BoardClass(), method);
    for (auto _ : state)
        benchmark::DoNotOptimize(invocation.Invoke());
}

int CallInt(const char* method)
{
    ScriptingObjectPtr boxed = CallBoard(method);
    return boxed == nullptr ? -1 : *static_cast<int*>(mono_object_unbox(reinterpret_cast<MonoObject*>(boxed)));
}

template <typename T>
std::vector<T> CallArray(const char* method)
{
    MonoArray* array = reinterpret_cast<MonoArray*>(CallBoard(method));
    std::vector<T> result;
    if (array == nullptr)
        return result;
    const size_t count = mono_array_length(array);
    const T* data = reinterpret_cast<const T*>(mono_array_addr_with_size(array, sizeof(T), 0));
    result.assign(data, data + count);
    return result;
}

float Distance(const Board& b, int i, int j)
{
    const float dx = b.x[i] - b.x[j];
    const float dz = b.z[i] - b.z[j];
    return std::sqrt(dx * dx + dz * dz);
}

// Smallest f (or smallest g within limit); the first wins ties; -1 for none.
int CheapestOpen(const std::vector<int>& open, bool byG, float limit)
{
    int best = -1;
    float bestCost = 0;
    for (size_t k = 0; k < open.size(); ++k)
    {
        const Mark& m = s_Marks[open[k]];
        const float cost = byG ? m.g : m.f;
        if (cost > limit)
            continue;
        if (best < 0 || cost < bestCost)
        {
            best = static_cast<int>(k);
            bestCost = cost;
        }
    }
    return best;
}

void Reset(int tile, const std::vector<int>& a, const std::vector<int>& b, bool clearG)
{
    s_Marks[tile].state = 0;
    s_Marks[tile].predecessor = -1;
    for (const std::vector<int>* list : {&a, &b})
        for (int t : *list)
        {
            s_Marks[t].state = 0;
            s_Marks[t].predecessor = -1;
            if (clearG)
                s_Marks[t].g = 0;
        }
}

// A* over free walkable tiles, the goal always allowed; the route ends on the
// nearest closed tile when the goal cannot be reached.
std::vector<int> FindPath(const Board& b, int start, int goal)
{
    std::vector<int> open, closed, route;
    s_Marks[start].g = 0;
    int cur = start;
    while (true)
    {
        s_ReachedCost[cur] = static_cast<int>(s_Marks[cur].g);
        if (cur == goal)
            break;
        closed.push_back(cur);
        Mark& m = s_Marks[cur];
        m.state = 2;
        for (int t : b.open[cur])
        {
            Mark& n = s_Marks[t];
            const float g = m.g + static_cast<float>(b.moveCost[t]);
            if (!b.walkable[t] && t != goal)
                continue;
            if (n.state == 0)
            {
                n.g = g;
                n.h = Distance(b, t, goal);
                n.f = n.g + n.h;
                n.predecessor = cur;
                if (b.walkable[t])
                {
                    n.state = 1;
                    open.push_back(t);
                }
            }
            else if (n.state == 1 && g + n.h < n.f)
            {
                n.predecessor = cur;
                n.g = g;
                n.f = n.g + n.h;
            }
        }
        const int best = CheapestOpen(open, false, INFINITY);
        if (best < 0)
        {
            cur = -1;
            break;
        }
        cur = open[best];
        open.erase(open.begin() + best);
    }
    if (cur < 0)
    {
        float nearest = 0;
        for (int t : closed)
        {
            const float d = Distance(b, t, goal);
            if (cur < 0 || d < nearest)
            {
                cur = t;
                nearest = d;
            }
            if (nearest < 1.5f)
                break;
        }
    }
    for (int t = cur; t >= 0 && t != start; t = s_Marks[t].predecessor)
        route.push_back(t);
    std::vector<int> reversed(route.rbegin(), route.rend());
    Reset(goal, open, closed, true);
    return reversed;
}

// Dijkstra over free walkable tiles, bounded by range; the start first.
std::vector<int> TilesInRange(const Board& b, int start, int range)
{
    std::vector<int> result, open;
    s_Marks[start].g = 0;
    int cur = start;
    while (cur >= 0)
    {
        result.push_back(cur);
        Mark& m = s_Marks[cur];
        s_ReachedCost[cur] = static_cast<int>(m.g);
        m.state = 2;
        for (int t : b.open[cur])
        {
            if (!b.walkable[t])
                continue;
            Mark& n = s_Marks[t];
            const float c = m.g + static_cast<float>(b.moveCost[t]);
            if (n.state == 0)
            {
                n.g = c;
                n.predecessor = cur;
                n.state = 1;
                open.push_back(t);
            }
            else if (n.state == 1 && c < n.g)
            {
                n.predecessor = cur;
                n.g = c;
            }
        }
        const int best = CheapestOpen(open, true, static_cast<float>(range));
        if (best < 0)
            break;
        cur = open[best];
        open.erase(open.begin() + best);
    }
    Reset(start, result, open, false);
    return result;
}

bool LoadBoard()
{
    const std::vector<float> positions = CallArray<float>("Positions");
    const std::vector<int> graph = CallArray<int>("Graph");
    const std::vector<int> ends = CallArray<int>("Ends");
    if (ends.size() != 3)
        return false;
    const size_t count = positions.size() / 2;
    Board& b = s_Board;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i)
    {
        b.x.push_back(positions[2 * i]);
        b.z.push_back(positions[2 * i + 1]);
        if (at + 3 > graph.size())
            return false;
        b.walkable.push_back(static_cast<char>(graph[at]));
        b.moveCost.push_back(graph[at + 1]);
        const int neighbours = graph[at + 2];
        at += 3;
        if (neighbours < 0 || at + neighbours > graph.size())
            return false;
        b.open.emplace_back(graph.begin() + at, graph.begin() + at + neighbours);
        at += neighbours;
    }
    b.start = ends[0];
    b.goal = ends[1];
    b.centre = ends[2];
    s_Marks.assign(count, Mark());
    s_ReachedCost.assign(count, 0);
    return at == graph.size();
}

// A player on the game's data with the benchmark's board script.
bool SetUpPlayer(std::string& app)
{
    return LaunchGameBenchPlayer(app) && CallInt("Prepare") > 0 && LoadBoard();
}

// The peer finds a route of the game's length to the goal, through open
// neighbours, and the game's tiles within range. Where two routes cost the
// same, the two may take different ones: the managed runtime keeps float sums
// at double precision until they are stored, which moves near ties.
bool SameResults()
{
    const std::vector<int> path = FindPath(s_Board, s_Board.start, s_Board.goal);
    const std::vector<int> gamePath = CallArray<int>("PathIndices");
    int from = s_Board.start;
    for (int t : path)
    {
        const std::vector<int>& open = s_Board.open[from];
        if (!s_Board.walkable[t] || std::find(open.begin(), open.end(), t) == open.end())
            return false;
        from = t;
    }
    std::vector<int> range = TilesInRange(s_Board, s_Board.centre, kRange);
    std::vector<int> gameRange = CallArray<int>("RangeIndices");
    std::sort(range.begin(), range.end());
    std::sort(gameRange.begin(), gameRange.end());
    return !path.empty() && path.back() == s_Board.goal && path.size() == gamePath.size() &&
           !gamePath.empty() && gamePath.back() == s_Board.goal && range == gameRange;
}
}

static void BM_ManagedFindPath(benchmark::State& state)
{
    RunManaged(state, "FindPathCornerToCorner");
}
BENCHMARK(BM_ManagedFindPath)->Unit(benchmark::kMicrosecond);

static void BM_PlainFindPath(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FindPath(s_Board, s_Board.start, s_Board.goal).size());
}
BENCHMARK(BM_PlainFindPath)->Unit(benchmark::kMicrosecond);

static void BM_ManagedTilesInRange(benchmark::State& state)
{
    RunManaged(state, "TilesInRange");
}
BENCHMARK(BM_ManagedTilesInRange)->Unit(benchmark::kMicrosecond);

static void BM_PlainTilesInRange(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TilesInRange(s_Board, s_Board.centre, kRange).size());
}
BENCHMARK(BM_PlainTilesInRange)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    if (getenv("ORVIX_BENCH_LOG") == nullptr)
        SetConsolePrintHook(&SilentConsole);
    BenchPlayerFolder app;
    const bool ready = SetUpPlayer(app.path);
    const bool same = ready && SameResults();
    SetConsolePrintHook(nullptr);
    if (!ready || !same)
    {
        fprintf(stderr, ready ? "The plain searches differ from the game's\n" : "The board could not be set up\n");
        return 1;
    }
    printf("board: %zu tiles, route of %zu steps, %zu tiles within %d\n", s_Board.x.size(),
           FindPath(s_Board, s_Board.start, s_Board.goal).size(), TilesInRange(s_Board, s_Board.centre, kRange).size(),
           kRange);
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_ManagedFindPath", "BM_PlainFindPath", 3.0},
                                 {"BM_ManagedTilesInRange", "BM_PlainTilesInRange", 3.0}});
    return RunPlayerBenchmarks(reporter);
}
