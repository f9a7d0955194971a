#pragma once
// Local avoidance by velocity sampling, on the ground plane (x and z): the
// desired velocity is turned into a planned one that keeps clear of moving
// discs, obstacle outlines and walls within a time horizon. One sampler is
// built on a job's stack per agent and allocates nothing.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

struct CrowdObstacle;

struct AvoidanceSamplingParams
{
    float desiredVelocityBias;
    float desiredVelocityWeight;
    float currentVelocityWeight;
    float impactTimeWeight;
    uint8_t sampleDivisions;
    uint8_t sampleRings;
    uint8_t sampleLevels;
};

class AvoidanceSampler
{
public:
    enum { kMaxItems = 104 };

    struct Circle
    {
        float px, pz;
        float vx, vz;
        float radius; // includes the agent's
        float weight;
    };
    struct Wall
    {
        float px, pz;
        float qx, qz;
        float weight;
        bool touch;
    };
    struct Rectangle
    {
        float px, pz;
        float qx, qz;
        float vx, vz;
        float cx, cz;
        float dx, dz;
        float halfLength;
        float radius; // includes the agent's
        float weight;
    };

    void Reset(const Vector3f& position, float radius, float height);
    void AddCircle(const Vector3f& position, float radius, float weight, const Vector3f& velocity);
    // Walls the agent stands behind are left out.
    void AddWallSegment(const Vector3f& p, const Vector3f& q);
    void AddCapsuleObstacle(const CrowdObstacle& obstacle);
    void AddBoxObstacle(const CrowdObstacle& obstacle);
    void Prepare(float desiredSpeed, float horizon, const AvoidanceSamplingParams& params);
    // Penalty of candidate velocity c for an agent at position with velocity, wanting desiredVelocity.
    float ScoreCandidate(const Vector3f& c, const Vector3f& position, const Vector3f& velocity,
                         const Vector3f& desiredVelocity) const;
    // Writes the planned velocity; returns the number of candidates scored.
    int SampleVelocity(const Vector3f& velocity, const Vector3f& desiredVelocity, float radius, float height,
                       float desiredSpeed, Vector3f& plannedVelocity, float horizon,
                       const AvoidanceSamplingParams& params);

    int CircleCount() const { return m_CircleCount; }
    int WallCount() const { return m_WallCount; }
    int RectangleCount() const { return m_RectangleCount; }
    const Circle& CircleAt(int i) const { return m_Circles[i]; }
    const Wall& WallAt(int i) const { return m_Walls[i]; }
    const Rectangle& RectangleAt(int i) const { return m_Rectangles[i]; }

private:
    void AddRectangle(float px, float pz, float qx, float qz, float radius, const Vector3f& velocity);

    Circle m_Circles[kMaxItems];
    Wall m_Walls[kMaxItems];
    Rectangle m_Rectangles[kMaxItems];
    AvoidanceSamplingParams m_Params;
    Vector3f m_Position;
    float m_Radius;
    float m_Height;
    float m_Horizon;
    float m_InvHorizon;
    float m_InvDesiredSpeed;
    int m_CircleCount;
    int m_WallCount;
    int m_RectangleCount;
};
