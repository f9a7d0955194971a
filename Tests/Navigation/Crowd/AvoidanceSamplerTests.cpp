#include <gtest/gtest.h>
#include <cmath>

#include "Runtime/Navigation/Crowd/AvoidanceSampler.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Tests/Common/HeapAllocationChecks.h"

namespace avoidance_sampler_tests
{
AvoidanceSamplingParams Params(uint8_t divisions = 7, uint8_t rings = 3, uint8_t levels = 3)
{
    AvoidanceSamplingParams p = {0.7f, 0.2f, 0.1f, 2.0f, divisions, rings, levels};
    return p;
}

// The time-penalty part of a score when the candidate equals the current and desired velocity.
float ImpactPenalty(float tmin, float horizon)
{
    return 2.0f / (tmin / horizon + 0.1f);
}

TEST(AvoidanceSampler, NothingAroundKeepsTheDesiredVelocityExactly)
{
    AvoidanceSampler s;
    s.Reset(Vector3f(1, 0, 1), 0.5f, 2.0f);
    Vector3f planned(9, 9, 9);
    const Vector3f desired(0.3f, 0.1f, -0.8f);
    EXPECT_EQ(0, s.SampleVelocity(Vector3f(), desired, 0.5f, 2.0f, 1.0f, planned, 2.0f, Params()));
    EXPECT_EQ(desired.x, planned.x);
    EXPECT_EQ(desired.y, planned.y);
    EXPECT_EQ(desired.z, planned.z);

    // Without a horizon the neighbours are not looked at either.
    s.AddCircle(Vector3f(2, 0, 1), 0.5f, 0.5f, Vector3f());
    EXPECT_EQ(0, s.SampleVelocity(Vector3f(), desired, 0.5f, 2.0f, 1.0f, planned, 0.0f, Params()));
    EXPECT_EQ(desired.z, planned.z);
    // A standing agent plans to stand.
    EXPECT_EQ(0, s.SampleVelocity(Vector3f(), Vector3f(), 0.5f, 2.0f, 0.0f, planned, 2.0f, Params()));
    EXPECT_EQ(0.0f, SqrMagnitude(planned));
}

TEST(AvoidanceSampler, EachQualityScoresItsCandidates)
{
    struct Case
    {
        uint8_t divisions, rings, levels;
        int candidates;
    };
    const Case cases[] = {{5, 2, 1, 11}, {5, 2, 2, 22}, {7, 2, 3, 45}, {7, 3, 3, 66}};
    for (const Case& c : cases)
    {
        AvoidanceSampler s;
        s.Reset(Vector3f(), 0.5f, 2.0f);
        s.AddCircle(Vector3f(50, 0, 50), 0.5f, 0.5f, Vector3f()); // far away: only makes the sampler work
        Vector3f planned;
        // A standing agent that weighs its current velocity heavily refines around slow candidates,
        // so every finer ring stays within the speed limit.
        AvoidanceSamplingParams p = Params(c.divisions, c.rings, c.levels);
        p.currentVelocityWeight = 5.0f;
        EXPECT_EQ(c.candidates, s.SampleVelocity(Vector3f(), Vector3f(1, 0, 0), 0.5f, 2.0f, 1.0f, planned, 2.0f, p))
            << int(c.divisions) << "/" << int(c.rings) << "/" << int(c.levels);
        // Moving at full speed already, the desired velocity wins (it is scored first) and finer
        // candidates beyond the speed limit are skipped.
        const int scored =
            s.SampleVelocity(Vector3f(1, 0, 0), Vector3f(1, 0, 0), 0.5f, 2.0f, 1.0f, planned, 2.0f, Params(c.divisions, c.rings, c.levels));
        EXPECT_LE(scored, c.candidates);
        EXPECT_NEAR(1.0f, planned.x, 1e-6f);
        EXPECT_NEAR(0.0f, planned.z, 1e-6f);
    }
    // Levels 0: the biased centre, turned a little clockwise.
    AvoidanceSampler s;
    s.Reset(Vector3f(), 0.5f, 2.0f);
    s.AddCircle(Vector3f(50, 0, 50), 0.5f, 0.5f, Vector3f());
    Vector3f planned;
    EXPECT_EQ(0, s.SampleVelocity(Vector3f(), Vector3f(1, 0, 0), 0.5f, 2.0f, 1.0f, planned, 2.0f, Params(7, 3, 0)));
    EXPECT_FLOAT_EQ(0.7f, planned.x);
    EXPECT_FLOAT_EQ(-0.04f, planned.z);
}

TEST(AvoidanceSampler, NeighbourAheadIsPassedToTheSide)
{
    AvoidanceSampler s;
    s.Reset(Vector3f(), 0.5f, 2.0f);
    s.AddCircle(Vector3f(2, 0, 0.5f), 0.5f, 1.0f, Vector3f()); // standing a little to the left of the way
    Vector3f planned;
    EXPECT_GT(s.SampleVelocity(Vector3f(1, 0, 0), Vector3f(1, 0, 0), 0.5f, 2.0f, 1.0f, planned, 2.0f, Params()), 0);
    EXPECT_LT(planned.z, -0.1f);
    EXPECT_GT(planned.x, 0.5f);
    EXPECT_LE(SqrMagnitude(planned), 1.001f * 1.001f);
}

TEST(AvoidanceSampler, OverlapTimeGrowsWithDepthAndMovingAwayIsFree)
{
    AvoidanceSampler s;
    s.Reset(Vector3f(), 0.5f, 2.0f);
    s.AddCircle(Vector3f(0.5f, 0, 0), 0.5f, 1.0f, Vector3f()); // overlapping by half the combined radius
    s.Prepare(1.0f, 2.0f, Params());
    const Vector3f into(1, 0, 0), away(-1, 0, 0);
    // Into it: t0 = -0.5, t1 = 1.5, counted as 2 * 0.5 / 1.5.
    EXPECT_NEAR(ImpactPenalty(2.0f / 3.0f, 2.0f), s.ScoreCandidate(into, Vector3f(), into, into), 1e-5f);
    // Away: t0 = -1.5, t1 = 0.5 gives 6, beyond the horizon.
    EXPECT_NEAR(ImpactPenalty(2.0f, 2.0f), s.ScoreCandidate(away, Vector3f(), away, away), 1e-5f);

    // A deeper overlap counts as later, not as an immediate hit.
    AvoidanceSampler deep;
    deep.Reset(Vector3f(), 0.5f, 2.0f);
    deep.AddCircle(Vector3f(0.1f, 0, 0), 0.5f, 1.0f, Vector3f());
    deep.Prepare(1.0f, 2.0f, Params());
    EXPECT_LT(deep.ScoreCandidate(into, Vector3f(), into, into), s.ScoreCandidate(into, Vector3f(), into, into));
}

TEST(AvoidanceSampler, WallsTouchedOrAheadAndWallsBehind)
{
    // A wall along x at z = 1, the agent on its open side.
    AvoidanceSampler s;
    s.Reset(Vector3f(), 0.5f, 2.0f);
    s.AddWallSegment(Vector3f(-5, 0, 1), Vector3f(5, 0, 1));
    s.AddWallSegment(Vector3f(-5, 0, -1), Vector3f(5, 0, -1)); // the agent is on its back side
    ASSERT_EQ(1, s.WallCount());
    EXPECT_FALSE(s.WallAt(0).touch);
    EXPECT_FLOAT_EQ(0.5f, s.WallAt(0).weight);
    s.Prepare(1.0f, 4.0f, Params());
    const Vector3f up(0, 0, 1), along(1, 0, 0);
    // Hit after 1 s, counted twice as late.
    EXPECT_NEAR(ImpactPenalty(2.0f, 4.0f), s.ScoreCandidate(up, Vector3f(), up, up), 1e-5f);
    EXPECT_NEAR(ImpactPenalty(4.0f, 4.0f), s.ScoreCandidate(along, Vector3f(), along, along), 1e-5f);

    // Closer than 0.05: turning into it is the worst, turning away ignores it.
    AvoidanceSampler t;
    t.Reset(Vector3f(0, 0, 0.98f), 0.5f, 2.0f);
    t.AddWallSegment(Vector3f(-5, 0, 1), Vector3f(5, 0, 1));
    ASSERT_EQ(1, t.WallCount());
    EXPECT_TRUE(t.WallAt(0).touch);
    t.Prepare(1.0f, 2.0f, Params());
    const Vector3f a(0, 0, 0.98f);
    EXPECT_NEAR(ImpactPenalty(0.0f, 2.0f), t.ScoreCandidate(up, a, up, up), 1e-5f);
    const Vector3f down(0, 0, -1);
    EXPECT_NEAR(ImpactPenalty(2.0f, 2.0f), t.ScoreCandidate(down, a, down, down), 1e-5f);
    // Even from behind, a touching wall is kept.
    AvoidanceSampler behind;
    behind.Reset(Vector3f(0, 0, 1.02f), 0.5f, 2.0f);
    behind.AddWallSegment(Vector3f(-5, 0, 1), Vector3f(5, 0, 1));
    EXPECT_EQ(1, behind.WallCount());
}

TEST(AvoidanceSampler, LyingCapsuleGivesTwoDiscsAndARectangle)
{
    CrowdObstacle capsule = {};
    capsule.shape = kCrowdObstacleCapsule;
    capsule.position = Vector3f(0, 0.5f, 3);
    capsule.halfExtents = Vector3f(0.25f, 1.0f, 0.25f); // radius 0.25, straight segment 1.5 long
    capsule.yAxis = Vector3f(1, 0, 0);
    AvoidanceSampler s;
    s.Reset(Vector3f(), 0.5f, 2.0f);
    s.AddCapsuleObstacle(capsule);
    ASSERT_EQ(2, s.CircleCount());
    ASSERT_EQ(1, s.RectangleCount());
    EXPECT_FLOAT_EQ(0.75f, s.RectangleAt(0).radius);
    EXPECT_FLOAT_EQ(0.75f, s.CircleAt(0).radius);
    EXPECT_FLOAT_EQ(1.5f, std::fabs(s.RectangleAt(0).qx - s.RectangleAt(0).px));
    s.Prepare(1.0f, 4.0f, Params());
    EXPECT_FLOAT_EQ(0.75f, s.RectangleAt(0).halfLength);

    // Straight at the middle: the side is reached at t = 3 - 0.75, which counts half.
    const Vector3f up(0, 0, 1);
    EXPECT_NEAR(ImpactPenalty(0.5f * 2.25f, 4.0f), s.ScoreCandidate(up, Vector3f(), up, up), 1e-4f);
    // Moving beside the capsule's line, well beyond its ends, never reaches it.
    const Vector3f aside(5, 0, 0);
    EXPECT_NEAR(ImpactPenalty(4.0f, 4.0f), s.ScoreCandidate(up, aside, up, up), 1e-5f);
}

// Agents outline the boxes near them every frame: once a thread has done
// it, doing it again allocates nothing on the heap.
TEST(AvoidanceSampler, AWarmBoxOutlineAllocatesNothing)
{
    CrowdObstacle box = {};
    box.shape = kCrowdObstacleBox;
    box.position = Vector3f(0, 1, 3);
    box.halfExtents = Vector3f(1, 1, 1);
    box.xAxis = Vector3f(0.8f, 0, 0.6f);
    box.yAxis = Vector3f(0, 1, 0);
    box.zAxis = Vector3f(-0.6f, 0, 0.8f);
    AvoidanceSampler warm;
    warm.Reset(Vector3f(3, 0.5f, 0), 0.5f, 1.0f);
    warm.AddBoxObstacle(box);

    AvoidanceSampler s;
    SetAllocationCounting(true);
    s.Reset(Vector3f(3, 0.5f, 0), 0.5f, 1.0f);
    s.AddBoxObstacle(box);
    SetAllocationCounting(false);

    EXPECT_EQ(warm.RectangleCount(), s.RectangleCount());
    EXPECT_GT(s.RectangleCount(), 0);
    ExpectNoHeapAllocationsCounted();
}

TEST(AvoidanceSampler, BoxShowsOnlyTheEdgesFacingTheAgent)
{
    CrowdObstacle box = {};
    box.shape = kCrowdObstacleBox;
    box.position = Vector3f(0, 1, 3);
    box.halfExtents = Vector3f(1, 1, 1);
    box.xAxis = Vector3f(1, 0, 0);
    box.yAxis = Vector3f(0, 1, 0);
    box.zAxis = Vector3f(0, 0, 1);
    AvoidanceSampler s;
    s.Reset(Vector3f(0, 0.5f, 0), 0.5f, 1.0f);
    s.AddBoxObstacle(box);
    ASSERT_EQ(1, s.RectangleCount());
    EXPECT_FLOAT_EQ(2.0f, s.RectangleAt(0).pz);
    EXPECT_FLOAT_EQ(2.0f, s.RectangleAt(0).qz);
    EXPECT_FLOAT_EQ(0.5f, s.RectangleAt(0).radius);
    ASSERT_EQ(2, s.CircleCount());
    EXPECT_FLOAT_EQ(2.0f, std::fabs(s.CircleAt(0).px - s.CircleAt(1).px));
    EXPECT_FLOAT_EQ(0.5f, s.CircleAt(0).radius);

    // Standing at a corner's diagonal sees two edges and their three corners.
    AvoidanceSampler corner;
    corner.Reset(Vector3f(3, 0.5f, 0), 0.5f, 1.0f);
    corner.AddBoxObstacle(box);
    EXPECT_EQ(2, corner.RectangleCount());
    EXPECT_EQ(3, corner.CircleCount());

    // A box entirely above the agent is not there.
    AvoidanceSampler low;
    low.Reset(Vector3f(0, -5, 0), 0.5f, 1.0f);
    low.AddBoxObstacle(box);
    EXPECT_EQ(0, low.RectangleCount() + low.CircleCount());
}

TEST(AvoidanceSampler, ItemsBeyondTheArraysAreDropped)
{
    AvoidanceSampler s;
    s.Reset(Vector3f(), 0.5f, 2.0f);
    for (int i = 0; i < AvoidanceSampler::kMaxItems + 5; ++i)
    {
        s.AddCircle(Vector3f(10.0f + i, 0, 0), 0.5f, 0.5f, Vector3f());
        s.AddWallSegment(Vector3f(-5, 0, 1.0f + i), Vector3f(5, 0, 1.0f + i));
    }
    EXPECT_EQ(AvoidanceSampler::kMaxItems, s.CircleCount());
    EXPECT_EQ(AvoidanceSampler::kMaxItems, s.WallCount());
}
}
