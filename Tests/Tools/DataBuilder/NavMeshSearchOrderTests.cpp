// The path search on two baked meshes (the navigation benchmark's pillar field
// and the navigation fixture level's walls with their off-mesh link) gives, for
// a table of start and end points, exactly the answers recorded from an earlier
// build: the corridor, the corners, every polygon in the order the search first
// reached it with its cost, total, position and parent, and the order in which
// the search expanded them. A faster search must be the same search.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Navigation/NavMesh/NavMeshQuery.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/Navigation/NavMeshBake.h"

namespace nav_mesh_search_order_tests
{
using namespace data_builder_test_support;

NavMeshBakeSource BoxSource(const char* name, const Vector3f& center, const Vector3f& size, int area)
{
    NavMeshBakeSource box;
    box.name = name;
    box.area = area;
    const Vector3f half = size * 0.5f;
    Vector3f corners[8];
    // Bits 0, 1 and 2 of i choose the side in x, y and z, the corner order handed to
    // AppendBoxTriangles. With a size of (3, 2, 3), corner 5 is the center plus (1.5, -1, 1.5).
    for (int i = 0; i < 8; ++i)
        corners[i] = center + Vector3f(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    AppendBoxTriangles(corners, box);
    return box;
}

// The benchmark's scene: an 80 x 80 floor on 10 m tiles with a 7 x 7 grid of
// 3 m pillars (their tops are islands of their own).
std::vector<NavMeshBakeSource> PillarField()
{
    NavMeshBakeSource floor;
    floor.name = "Floor";
    floor.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 80), Vector3f(80, 0, 80), Vector3f(80, 0, 0)};
    floor.indices = {0, 1, 2, 0, 2, 3};
    std::vector<NavMeshBakeSource> sources = {floor};
    for (int z = 0; z < 7; ++z)
        for (int x = 0; x < 7; ++x)
        {
            // Odd rows are shifted by 3 m, so the pillars do not line up from row to row. For x =
            // 2 and z = 1 the low corner is (29, 0, 17) and the pillar reaches to (32, 2, 20).
            const Vector3f lo(6.0f + x * 10.0f + (z % 2) * 3.0f, 0.0f, 7.0f + z * 10.0f);
            // BoxSource wants the center, so half the size is added to the low corner.
            sources.push_back(BoxSource("Pillar", lo + Vector3f(1.5f, 1.0f, 1.5f), Vector3f(3, 2, 3), 1));
        }
    return sources;
}

// The navigation fixture level (Tests/Navigation/Assets/Scenes/Walk.scene.json):
// its floor and two walls as box colliders, baked with its settings.
std::vector<NavMeshBakeSource> WalkLevel()
{
    // The floor box is 0.2 m thick and centred at -0.1, which puts its top at y = 0. The walls
    // cover x 0 to 18 and 22 to 40 and leave a 4 m gap between them.
    return {BoxSource("Floor", Vector3f(20, -0.1f, 20), Vector3f(40, 0.2f, 40), 0),
            BoxSource("Wall left", Vector3f(9, 1, 20), Vector3f(18, 2, 1), 1),
            BoxSource("Wall right", Vector3f(31, 1, 20), Vector3f(18, 2, 1), 1)};
}

// Used both as the area of the off-mesh link and as the index of its cost in the filter; the two
// must agree, or the costs in the table would have no effect on the link.
const int kLinkArea = 2;

// FNV-1a over 32-bit words.
struct Digest
{
    // The recorded digests depend on this start value, the multiplier and the byte order below.
    // Changing one of them makes the recorded values useless.
    uint64_t value = 1469598103934665603ull;
    void Add(uint32_t word)
    {
        // Bytes go in from the lowest up, so 0x01020304 is added as 04, 03, 02, 01, whatever the
        // byte order of the machine.
        for (int i = 0; i < 4; ++i)
        {
            value ^= (word >> (i * 8)) & 0xFFu;
            value *= 1099511628211ull;
        }
    }
    // The bits of the float are hashed, with no tolerance: a difference in the last bit changes
    // the digest, and so does 0.0 against -0.0.
    void Add(float f)
    {
        uint32_t word;
        memcpy(&word, &f, sizeof(word));
        Add(word);
    }
    void Add(const Vector3f& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
};

// What one start and end give.
struct Answer
{
    // The tables fill these members by position, and Describe prints them in the same order, so
    // the three must be changed together.
    int corridor;       // polygons of the manager's path
    int corners;        // its corners
    int reached;        // nodes of the stepped search, in the order first reached
    int expanded;       // iterations of the stepped search
    uint64_t path;      // corridor references, path status and the corners
    uint64_t nodes;     // every node: reference, state and parent word, cost, total, position
    uint64_t expansion; // the expanded references in order
};

struct Case
{
    const char* label;
    Vector3f from;
    Vector3f to;
    Answer answer;
    // Last and with a default, so rows that do not care about the link's cost can leave it out.
    float linkCost = 1.0f; // the off-mesh link's area cost
};

bool SameAnswer(const Answer& a, const Answer& b)
{
    return a.corridor == b.corridor && a.corners == b.corners && a.reached == b.reached && a.expanded == b.expanded &&
           a.path == b.path && a.nodes == b.nodes && a.expansion == b.expansion;
}

// Writes a case with the given answer in the field order of the tables, so recorded and new values
// can be compared side by side. The text is cut at the size of the buffer.
std::string Describe(const Case& c, const Answer& a)
{
    char text[400];
    snprintf(text, sizeof(text),
             "{\"%s\", Vector3f(%gf, %gf, %gf), Vector3f(%gf, %gf, %gf), {%d, %d, %d, %d, 0x%016llxull, 0x%016llxull, "
             "0x%016llxull}, %gf},",
             c.label, c.from.x, c.from.y, c.from.z, c.to.x, c.to.y, c.to.z, a.corridor, a.corners, a.reached, a.expanded,
             static_cast<unsigned long long>(a.path), static_cast<unsigned long long>(a.nodes),
             static_cast<unsigned long long>(a.expansion), c.linkCost);
    return text;
}

class NavMeshSearchOrderTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureBuilderReady(); }
    void TearDown() override
    {
        // The manager lets go of the data before it is destroyed.
        manager.Cleanup();
        if (data != nullptr)
            DestroySingleObject(data);
    }

    // Fills the fixture's single data member, so it is meant to be called once per test. The data
    // stays loaded in the manager until TearDown.
    void Bake(const NavMeshBakeSettings& settings, const std::vector<NavMeshBakeSource>& sources)
    {
        data = ObjectCast<NavMeshData>(Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, data);
        std::string error;
        ASSERT_TRUE(BakeNavMesh(settings, sources, *data, error)) << error;
        ASSERT_NE(0, manager.LoadData(*data));
    }

    // The manager's path and corners, then the same search stepped one
    // expansion at a time: after each step exactly one node has newly closed.
    Answer Search(const Vector3f& from, const Vector3f& to)
    {
        Answer answer = {};
        Digest path, nodes, expansion;
        NavMeshPath found;
        answer.corridor = manager.CalculatePath(found, from, to, filter);
        path.Add(static_cast<uint32_t>(found.status));
        // References have 64 bits and the digest takes 32, so the low word goes in first and then
        // the high word.
        for (PolyRef ref : found.polygons)
        {
            path.Add(static_cast<uint32_t>(ref));
            path.Add(static_cast<uint32_t>(ref >> 32));
        }
        Vector3f corners[256];
        // Corners are asked for only when there is a path. Without one the count stays 0 and the
        // digest covers just the status and the polygon references.
        answer.corners = answer.corridor > 0 ? manager.CalculateCorners(corners, 256, found) : 0;
        for (int i = 0; i < answer.corners; ++i)
            path.Add(corners[i]);
        answer.path = path.value;

        // The stepped search runs on the manager's own query object, after the manager's path and
        // corners have been taken.
        dtNavMeshQuery* query = manager.GetNavMeshQuery();
        PolyRef startRef = 0, endRef = 0;
        Vector3f startPos, endPos;
        // Both ends are placed on the mesh with the manager's extents and the fixture's filter.
        EXPECT_FALSE(NavStatusFailed(query->findNearestPoly(from, manager.GetQueryExtents(), filter, &startRef, &startPos)));
        EXPECT_FALSE(NavStatusFailed(query->findNearestPoly(to, manager.GetQueryExtents(), filter, &endRef, &endPos)));
        NavStatus status = query->beginPathSearch(startRef, endRef, startPos, endPos, &filter);
        std::vector<bool> closed;
        while (NavStatusInProgress(status))
        {
            // A budget of one iteration, so that the nodes can be looked at between two
            // expansions.
            status = query->continuePathSearch(1, nullptr);
            const int count = query->SearchNodeCount();
            // The node count can grow in a step. Entries already there keep their state, and new
            // ones start as not closed.
            closed.resize(static_cast<size_t>(count), false);
            int newlyClosed = 0;
            for (int i = 0; i < count; ++i)
            {
                const bool now = (query->SearchNodeAt(i).flags & kSearchNodeClosed) != 0;
                // A node counts as expanded when it goes from not closed to closed. One that is
                // opened again loses its mark below and counts once more when it closes, so
                // expansions can outnumber nodes: the first pillar field case has 246 nodes and
                // 276 expansions.
                if (now && !closed[i])
                {
                    // Only the low 32 bits of the reference go into this digest; the node digest
                    // below takes both halves.
                    expansion.Add(static_cast<uint32_t>(query->SearchNodeAt(i).id));
                    ++newlyClosed;
                }
                closed[i] = now;
            }
            // If a step closed no node or more than one, the order within it could not be told
            // from outside, and the expansion digest would mean nothing.
            EXPECT_EQ(1, newlyClosed);
            ++answer.expanded;
        }
        answer.reached = query->SearchNodeCount();
        // Nodes are read only after the search has ended, in the order of their index, with their
        // final state, cost and parent.
        for (int i = 0; i < answer.reached; ++i)
        {
            const SearchNode& node = query->SearchNodeAt(i);
            nodes.Add(static_cast<uint32_t>(node.id));
            nodes.Add(static_cast<uint32_t>(node.id >> 32));
            nodes.Add(node.flags);
            nodes.Add(node.cost);
            nodes.Add(node.total);
            nodes.Add(node.pos);
        }
        answer.nodes = nodes.value;
        answer.expansion = expansion.value;
        int copied = 0;
        if (!NavStatusFailed(query->endPathSearch(copied)))
        {
            // At least one element, so that data() points at real storage even when nothing is to
            // be copied. The corridor is thrown away; the recorded one comes from the manager's
            // path.
            std::vector<PolyRef> corridor(static_cast<size_t>(copied > 0 ? copied : 1));
            static_cast<void>(query->copySearchPath(corridor.data(), copied, static_cast<int>(corridor.size())));
        }
        return answer;
    }

    void Check(const Case* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // Set for each case, because the filter is shared: a cost of 6 from one row would
            // otherwise still apply to the next.
            filter.areaCost[kLinkArea] = cases[i].linkCost;
            const Answer answer = Search(cases[i].from, cases[i].to);
            // A mismatch does not stop the loop, so one run shows all rows that differ, with the
            // recorded and the new values.
            EXPECT_TRUE(SameAnswer(cases[i].answer, answer))
                << cases[i].label << ": recorded " << Describe(cases[i], cases[i].answer) << "\n   now " << Describe(cases[i], answer);
        }
    }

    NavMeshManager manager;
    NavMeshData* data = nullptr;
    dtQueryFilter filter;
};

TEST_F(NavMeshSearchOrderTest, PillarFieldSearchesAsRecorded)
{
    NavMeshBakeSettings settings;
    // With 10 m tiles the 80 m floor has eight tiles along each side, so long paths cross many
    // tile borders.
    settings.tileSize = 10.0f;
    Bake(settings, PillarField());
    // The four numbers are polygons in the path, corners, nodes reached and expansions; the
    // digests are path, nodes and expansion. The first two rows swap start and end yet differ in
    // their counts, so a direction cannot stand in for its reverse.
    const Case cases[] = {
        {"corner to corner", Vector3f(1, 0, 1), Vector3f(79, 0, 79),
         {32, 10, 246, 276, 0x918994d2016a827dull, 0x90701cb206a32f97ull, 0x6965a5b87e45afa7ull}},
        {"back again", Vector3f(79, 0, 79), Vector3f(1, 0, 1),
         {34, 7, 245, 237, 0x4b37fe573263e195ull, 0x55522e41f1b2d871ull, 0x5846bab8f2e990a9ull}},
        {"across the rows", Vector3f(1, 0, 79), Vector3f(79, 0, 1),
         {38, 9, 200, 183, 0x4f619ea4f48dc8beull, 0xf8d64aebd14c9b3eull, 0xa0010f621909f147ull}},
        {"along a row", Vector3f(2, 0, 15), Vector3f(78, 0, 15.5f),
         {23, 2, 79, 73, 0x00c803abbcaae522ull, 0xdc5ffb2929681232ull, 0x2df8648f6a22be2bull}},
        {"between two pillars", Vector3f(12, 0, 12), Vector3f(33, 0, 58),
         {14, 7, 77, 57, 0xc10b0d991dbe099aull, 0xe2f05be1bf4f5deeull, 0xdd9395c1b08996e7ull}},
        {"inside one tile", Vector3f(31, 0, 31), Vector3f(38, 0, 38.5f),
         {2, 2, 14, 8, 0x4db28dccce9b706cull, 0x5a0372e17da77ebeull, 0x8c50f3095b2be752ull}},
        {"to a pillar's side", Vector3f(1, 0, 1), Vector3f(48.2f, 0, 38.5f),
         {20, 5, 87, 108, 0x7435e7ac321c8c62ull, 0xb76dc6bbaa97c554ull, 0x569b40cd02247764ull}},
        {"from beside a pillar", Vector3f(15.4f, 0, 48.5f), Vector3f(70, 0, 5),
         {29, 7, 142, 115, 0x5beb4170b9cf9ab8ull, 0x4832ddb9c7447988ull, 0x1b6d5795178d7ab3ull}},
        {"from the middle", Vector3f(40, 0, 40), Vector3f(5, 0, 72),
         {18, 6, 79, 63, 0x355e6cb3413777c3ull, 0xd30c8a848542bf25ull, 0x8a1995e352c1faeaull}},
        {"short hop", Vector3f(10, 0, 5), Vector3f(10, 0, 11),
         {2, 2, 8, 5, 0x6be6e38de2cd9c80ull, 0xded7740b5ed45ea1ull, 0xd206f4044680cde3ull}},
    };
    Check(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(NavMeshSearchOrderTest, WalkLevelWithItsLinkSearchesAsRecorded)
{
    Bake(NavMeshBakeSettings(), WalkLevel());
    // The link joins z 18.5 and z 21.5 at x = 34, straight across the right wall, which fills z
    // 19.5 to 20.5. It has to be added after the bake has loaded the mesh and before the searches.
    ASSERT_NE(0u, manager.AddOffMeshConnection(Vector3f(34, 0, 18.5f), Vector3f(34, 0, 21.5f), 0, 1, kLinkArea));
    // The rows with a link cost repeat earlier routes. At cost 6 the path over the link is the
    // same, but the search reaches 6 nodes instead of 4 and expands 4 instead of 3. At cost 0 the
    // agent's walk keeps its path and expansion order, and only the node digest changes.
    const Case cases[] = {
        {"the agent's walk", Vector3f(2, 0, 2), Vector3f(38, 0, 38),
         {7, 3, 17, 15, 0xa2038b0e54d334c1ull, 0xd82ad5f94a6119ffull, 0xc16276accc414faaull}},
        {"back again", Vector3f(38, 0, 38), Vector3f(2, 0, 2),
         {7, 3, 17, 16, 0x0e2a508a934431f1ull, 0xcac14df623f0a083ull, 0x0790db7304694229ull}},
        {"over the link", Vector3f(34, 0, 17), Vector3f(34, 0, 23),
         {3, 4, 4, 3, 0x40023a62fc72bd33ull, 0x326200951e1b1cfaull, 0x7ff7ad11317b8f6aull}},
        {"through the gap", Vector3f(20, 0, 10), Vector3f(20, 0, 30),
         {2, 2, 13, 7, 0x29ca62ca3c2ab8f3ull, 0x7853ce801f651f0full, 0xe3fb514bd78a5940ull}},
        {"along the wall", Vector3f(2, 0, 18), Vector3f(38, 0, 18),
         {6, 2, 10, 6, 0x311795090f29be01ull, 0x26804bc4ea04297dull, 0x4f9617b54d06a9b3ull}},
        {"corner to corner across", Vector3f(1, 0, 39), Vector3f(39, 0, 1),
         {7, 2, 17, 15, 0x56d6566ca82d9162ull, 0x00dbe85188ae5b42ull, 0x9c86e845bbf878eaull}},
        {"same side", Vector3f(5, 0, 5), Vector3f(15, 0, 12),
         {2, 2, 2, 2, 0x8d9952204c171882ull, 0x9779ebc24407e7abull, 0xaa032b74efe57a32ull}},
        {"over the link at a cost", Vector3f(34, 0, 17), Vector3f(34, 0, 23),
         {3, 4, 6, 4, 0x40023a62fc72bd33ull, 0xbdcdfc2ae939c2baull, 0xceae191c510ca3a9ull}, 6.0f},
        {"the walk with a free link", Vector3f(2, 0, 2), Vector3f(38, 0, 38),
         {7, 3, 17, 15, 0xa2038b0e54d334c1ull, 0xa7f725c23c1f0ec5ull, 0xc16276accc414faaull}, 0.0f},
    };
    Check(cases, sizeof(cases) / sizeof(cases[0]));
}
}
