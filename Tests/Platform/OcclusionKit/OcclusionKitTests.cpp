/*
 * Checks a visibility system that works on rooms joined by doors, using one small layout of three
 * cells, one portal and four objects. The layout is written to a byte block and loaded back. A
 * camera matrix with its frustum planes then goes into a query that fills a Visibility, and the
 * object, box and shadow caster checks read that answer. Gate states and camera changes count only
 * from the next query, so tests that open or close the door query again. The last test feeds
 * altered blocks to the loader and expects each to be refused.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Platform/OcclusionKit/OcclusionKit.h"

namespace occlusion_kit_tests
{
using namespace OcclusionKit;

// Takes a centre and half extents, so a half extent of 0.5 gives a box one unit wide.
Box MakeBox(float cx, float cy, float cz, float ex, float ey, float ez)
{
    return Box{{cx - ex, cy - ey, cz - ez}, {cx + ex, cy + ey, cz + ez}};
}

// Room A (z 0-10) opens through a door at z = 10 into room B (z 10-20);
// room C beside A (x 5-15) has no door. Objects: 0 in B straight behind
// the door, 1 in B off to the side behind the wall, 2 in C, 3 in A.
Description Rooms()
{
    // The push order fixes the indices: the portal names its cells by position in this list, and
    // the tests address cells and objects the same way.
    Description d;
    d.cells.push_back(Box{{-5, 0, 0}, {5, 4, 10}});
    d.cells.push_back(Box{{-5, 0, 10}, {5, 4, 20}});
    d.cells.push_back(Box{{5, 0, 0}, {15, 4, 10}});
    // The door is a thin slab from z 9.9 to 10.1, so it reaches into both rooms it joins. The last
    // value, 7, is the user ID, kept apart from the portal's index 0.
    d.portals.push_back(PortalDesc{Box{{-1, 0, 9.9f}, {1, 3, 10.1f}}, 0, 1, 7});
    d.objects.push_back(ObjectDesc{MakeBox(0, 1, 15, 0.5f, 0.5f, 0.5f), 0});
    d.objects.push_back(ObjectDesc{MakeBox(4, 1, 15, 0.5f, 0.5f, 0.5f), 1});
    d.objects.push_back(ObjectDesc{MakeBox(8, 1, 8, 0.5f, 0.5f, 0.5f), 2});
    d.objects.push_back(ObjectDesc{MakeBox(0, 1, 5, 0.5f, 0.5f, 0.5f), 3});
    return d;
}

// A 90-degree camera at `eye` looking along +z (optionally turned towards
// +x by `yaw` radians): its world-to-clip matrix and frustum planes.
struct TestView
{
    float planes[6][4];
    View view;
};

TestView LookAlongZ(float ex, float ey, float ez, float yaw = 0.0f)
{
    TestView t;
    // View: x right, y up, looking down -z (forward is (sin yaw, 0, cos yaw)).
    const float c = std::cos(yaw), s = std::sin(yaw);
    // With y up and the view along +z, right is -x in a right-handed frame, so world +x lands on
    // the left of the image. Back is the negated forward, because view space looks down -z.
    const float right[3] = {-c, 0, s}, up[3] = {0, 1, 0}, back[3] = {-s, 0, -c};
    float v[16] = {};
    const float* axes[3] = {right, up, back};
    for (int r = 0; r < 3; ++r)
    {
        for (int k = 0; k < 3; ++k)
            v[k * 4 + r] = axes[r][k];
        // The translation is the eye projected on each axis and negated. For an eye at z = 2 and
        // no yaw, a point at z = 15 gets view z -15 + 2 = -13, that is 13 units ahead.
        v[12 + r] = -(axes[r][0] * ex + axes[r][1] * ey + axes[r][2] * ez);
    }
    v[15] = 1;
    const float n = 0.3f, f = 100.0f;
    float p[16] = {};
    // A scale of 1 on both axes is the cotangent of 45 degrees, half the 90-degree view. A point
    // is inside sideways when its x offset is no larger than its distance.
    p[0] = 1.0f;
    p[5] = 1.0f;
    p[10] = -(f + n) / (f - n);
    p[11] = -1.0f;
    p[14] = -2.0f * f * n / (f - n);
    float* m = t.view.worldToClip;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
        {
            // Matrices are stored column by column, so this is projection times view: the view
            // transform applies first.
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += p[k * 4 + row] * v[col * 4 + k];
            m[col * 4 + row] = sum;
        }
    // Each pair of planes is the clip w row plus and minus the x, y or z row. A point is inside
    // when all six give zero or more, which is -w <= x, y, z <= w. The planes are not normalised,
    // so their values are not distances.
    for (int i = 0; i < 6; ++i)
    {
        const int axis = i / 2;
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        for (int col = 0; col < 4; ++col)
            t.planes[i][col] = m[col * 4 + 3] + sign * m[col * 4 + axis];
    }
    t.view.planes = t.planes;
    t.view.planeCount = 6;
    t.view.position[0] = ex;
    t.view.position[1] = ey;
    t.view.position[2] = ez;
    return t;
}

std::unique_ptr<Data> LoadRooms()
{
    const std::vector<uint8_t> bytes = Write(Rooms());
    // Starts as a failure, so a load that forgot to set the status would show up.
    LoadStatus status = kDamaged;
    std::string error;
    std::unique_ptr<Data> data(Data::Load(bytes.data(), bytes.size(), status, error));
    EXPECT_EQ(kLoaded, status) << error;
    return data;
}

std::vector<bool> VisibleObjects(const Data& data, const Visibility& v)
{
    std::vector<bool> out;
    for (int i = 0; i < data.GetObjectCount(); ++i)
        out.push_back(IsObjectVisible(data, v, i));
    return out;
}

TEST(OcclusionKit, WrittenDataLoadsWithItsCountsIDsAndAdjacency)
{
    std::unique_ptr<Data> data = LoadRooms();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(3, data->GetCellCount());
    EXPECT_EQ(1, data->GetPortalCount());
    EXPECT_EQ(4, data->GetObjectCount());
    EXPECT_EQ(7, data->GetPortalUserID(0));
    EXPECT_EQ(2, data->GetObjectUserID(2));
    // Index 4 is one past the last object and yields -1.
    EXPECT_EQ(-1, data->GetObjectUserID(4));
    EXPECT_EQ(std::vector<int>{0}, data->GetCellPortals(1));
    EXPECT_TRUE(data->GetCellPortals(2).empty());
    // Writing the same description again must give the very bytes the loaded data holds.
    EXPECT_EQ(Write(Rooms()), data->GetBytes());
}

// The rooms loaded, and one query's answer.
class OcclusionKitQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = LoadRooms();
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // data freely.
        ASSERT_NE(nullptr, data);
    }
    // Leaves its answer in v, replacing the previous one. Without gates the door counts as open.
    int Query(float ex, float ey, float ez, float yaw = 0.0f, const GateStates* gates = nullptr)
    {
        const TestView t = LookAlongZ(ex, ey, ez, yaw);
        return QueryVisibility(*data, gates, t.view, v);
    }
    std::unique_ptr<Data> data;
    Visibility v;
};

TEST_F(OcclusionKitQuery, ThroughAnOpenDoorOnlyWhatShowsThroughItIsVisible)
{
    // The door's half width of 1 at distance 8 widens to about 1.6 at z = 15. Object 0 reaches x =
    // 0.5 and shows, while object 1 starts at 3.5 and is cut off although it lies inside the
    // frustum.
    ASSERT_EQ(kQueryDone, Query(0, 1.5f, 2));
    EXPECT_TRUE(v.IsCellVisible(0));
    EXPECT_TRUE(v.IsCellVisible(1));
    EXPECT_FALSE(v.IsCellVisible(2)) << "no door into the side room";
    EXPECT_EQ((std::vector<bool>{true, false, false, true}), VisibleObjects(*data, v))
        << "behind the door, beside it behind the wall, in the side room, in the camera's room";
}

TEST_F(OcclusionKitQuery, AClosedDoorHidesTheRoomBehindIt)
{
    GateStates gates(data->GetPortalCount());
    EXPECT_TRUE(gates.IsOpen(0)) << "gates start open";
    gates.SetOpen(0, false);
    ASSERT_EQ(kQueryDone, Query(0, 1.5f, 2, 0.0f, &gates));
    EXPECT_FALSE(v.IsCellVisible(1));
    EXPECT_EQ((std::vector<bool>{false, false, false, true}), VisibleObjects(*data, v));
    // Boxes that are no baked object are judged alike; one in no cell only by the frustum.
    EXPECT_FALSE(IsBoxVisible(*data, v, MakeBox(0, 1, 15, 0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(IsBoxVisible(*data, v, MakeBox(0, 1, 6, 0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(IsBoxVisible(*data, v, MakeBox(0, 10, 30, 0.5f, 0.5f, 0.5f)));
    gates.SetOpen(0, true);
    ASSERT_EQ(kQueryDone, Query(0, 1.5f, 2, 0.0f, &gates));
    EXPECT_TRUE(IsObjectVisible(*data, v, 0)) << "open again";
}

TEST_F(OcclusionKitQuery, ADoorOutsideTheViewLeadsNowhere)
{
    // Facing back towards z = 0: the door is behind the camera.
    ASSERT_EQ(kQueryDone, Query(0, 1.5f, 3, 3.14159265f));
    EXPECT_FALSE(v.IsCellVisible(1));
    // Object 3 stands in the camera's own cell, so a visible cell alone is not enough: the box
    // must pass the frustum too.
    EXPECT_FALSE(IsObjectVisible(*data, v, 3)) << "the object in front of the camera is now behind it";
}

TEST_F(OcclusionKitQuery, ACameraInNoCellGetsNoAnswer)
{
    // The camera is at y = 10, above the rooms' ceiling at 4.
    EXPECT_EQ(kQueryOutsideCells, Query(0, 10, 2));
    EXPECT_FALSE(v.IsValid());
    EXPECT_TRUE(IsObjectVisible(*data, v, 2)) << "without an answer nothing is hidden";
}

// With the door closed the camera in room A sees A alone: a caster counts
// when its box swept along the light's travel meets a visible cell or a
// receiver, whichever room it stands in.
TEST_F(OcclusionKitQuery, CastersStayOnlyWhenTheirShadowCanReachWhatIsSeen)
{
    GateStates gates(data->GetPortalCount());
    gates.SetOpen(0, false);
    ASSERT_EQ(kQueryDone, Query(0, 1.5f, 2, 0.0f, &gates));
    const Box inB = MakeBox(0, 1, 15, 0.5f, 0.5f, 0.5f), inC = MakeBox(8, 1, 8, 0.5f, 0.5f, 0.5f),
              inA = MakeBox(0, 1, 5, 0.5f, 0.5f, 0.5f);
    const struct
    {
        const char* what;
        Box caster;
        // Points to the light, so shadows travel the opposite way: {0, 0, 1} sweeps a caster
        // towards -z. In the slanting case the centre (8, 1, 8) moves 3 units along -x, falls 0.3
        // and reaches A's edge at (5, 0.7, 7.4).
        float towardsLight[3];
        bool kept;
    } cases[] = {
        {"in B, the light travelling into A", inB, {0, 0, 1}, true},
        {"in B, the light travelling away from A", inB, {0, 0, -1}, false},
        {"in B, the light travelling straight down", inB, {0, 1, 0}, false},
        {"in C, the light travelling into A", inC, {1, 0, 0}, true},
        {"in C, the light travelling away from A", inC, {-1, 0, 0}, false},
        {"in C, the light slanting down into A", inC, {1, 0.1f, 0.2f}, true},
        {"in A, whatever the light", inA, {0, 0, -1}, true},
    };
    ShadowBuffer buffer;
    for (const auto& c : cases)
    {
        ASSERT_EQ(kQueryDone, QueryShadowCasters(*data, v, c.towardsLight, nullptr, 0, buffer)) << c.what;
        EXPECT_EQ(c.kept, IsCasterVisible(buffer, c.caster)) << c.what;
    }
    // A receiver past room B (in no cell) takes the shadow of B's caster.
    const Box receiver = MakeBox(0, 1, 30, 2, 2, 2);
    const float away[3] = {0, 0, -1};
    // The same direction dropped this caster above. Now the sweep along +z from z = 15 meets the
    // receiver, which starts at z = 28.
    ASSERT_EQ(kQueryDone, QueryShadowCasters(*data, v, away, &receiver, 1, buffer));
    EXPECT_EQ(2, buffer.GetTargetCount()) << "room A and the receiver";
    EXPECT_TRUE(IsCasterVisible(buffer, inB));
    // The door open: room B shows, so its casters stay.
    gates.SetOpen(0, true);
    ASSERT_EQ(kQueryDone, Query(0, 1.5f, 2, 0.0f, &gates));
    ASSERT_EQ(kQueryDone, QueryShadowCasters(*data, v, away, nullptr, 0, buffer));
    EXPECT_TRUE(IsCasterVisible(buffer, inB));
}

TEST_F(OcclusionKitQuery, WithoutAnAnswerOrADirectionEveryCasterStays)
{
    const Box inB = MakeBox(0, 1, 15, 0.5f, 0.5f, 0.5f);
    ShadowBuffer buffer;
    const float down[3] = {0, 1, 0}, none[3] = {0, 0, 0};
    ASSERT_EQ(kQueryOutsideCells, Query(0, 10, 2));
    EXPECT_EQ(kQueryOutsideCells, QueryShadowCasters(*data, v, down, nullptr, 0, buffer)) << "camera in no cell";
    EXPECT_FALSE(buffer.IsValid());
    EXPECT_TRUE(IsCasterVisible(buffer, inB));
    ASSERT_EQ(kQueryDone, Query(0, 1.5f, 2));
    // The view is valid here, yet a zero direction has no sweep and returns the same code as a
    // camera in no cell.
    EXPECT_EQ(kQueryOutsideCells, QueryShadowCasters(*data, v, none, nullptr, 0, buffer)) << "no direction";
    EXPECT_TRUE(IsCasterVisible(buffer, MakeBox(8, 1, 8, 0.5f, 0.5f, 0.5f)));
}

// Damaged or foreign blocks are refused with what is wrong, never read past.
TEST(OcclusionKit, DamagedAndForeignBlocksAreRefused)
{
    const std::vector<uint8_t> good = Write(Rooms());
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        LoadStatus status;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3), kDamaged, "need"});
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    cases.push_back({"another magic", magic, kOtherFormat, "version"});
    std::vector<uint8_t> version = good;
    version[4] = 9;
    cases.push_back({"another version", version, kOtherFormat, "version"});
    std::vector<uint8_t> counts = good;
    // Only the lowest and highest bytes of the count change, turning 3 into 0x7F0000FF, which is
    // huge but still positive as a signed int.
    counts[8] = 0xFF;
    counts[11] = 0x7F;
    cases.push_back({"a cell count past the block", counts, kDamaged, "need"});
    // Ten bytes hold the magic and the version but end in the middle of the cell count.
    std::vector<uint8_t> header(good.begin(), good.begin() + 10);
    cases.push_back({"a header cut short", header, kDamaged, "header"});
    Description badPortal = Rooms();
    // Valid cells are 0 to 2, so 3 is the first index out of range. The writer accepts it, which
    // leaves the refusal to the loader.
    badPortal.portals[0].cellB = 3;
    cases.push_back({"a portal into no cell", Write(badPortal), kDamaged, "past the 3 cells"});
    Description badBox = Rooms();
    // Comparisons with NaN are false, so a plain test for min above max would let this box
    // through.
    badBox.cells[1].min[0] = NAN;
    cases.push_back({"a cell that is no box", Write(badBox), kDamaged, "cell 1"});
    for (const Case& c : cases)
    {
        // Starts as success, so a refusal has to overwrite it.
        LoadStatus status = kLoaded;
        std::string error;
        std::unique_ptr<Data> data(Data::Load(c.bytes.data(), c.bytes.size(), status, error));
        EXPECT_EQ(nullptr, data) << c.what;
        EXPECT_EQ(c.status, status) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
} // namespace occlusion_kit_tests
