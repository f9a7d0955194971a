#pragma once
// Class 195: hands its game object to the crowd. While placed it owns one
// crowd agent at its transform's foot point (the local point (0, -baseOffset, 0))
// and, after each crowd step, writes that agent's position and heading back.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

class Transform;
struct CrowdAgent;
struct CrowdAgentSettings;
struct NavMeshHit;
struct NavMeshPath;

// As scripts read it: 40 bytes, returned by value.
struct OffMeshLinkData
{
    int32_t valid;
    int32_t activated;
    int32_t instanceID;
    int32_t linkType;
    Vector3f start;
    Vector3f end;
};
static_assert(sizeof(OffMeshLinkData) == 40, "OffMeshLinkData crosses to scripts as 40 bytes");

class NavMeshAgent : public Behaviour
{
public:
    explicit NavMeshAgent(MemLabelIdentifier label);
    ~NavMeshAgent() override;

    ORVIX_DECLARE_CLASS_ID(NavMeshAgent)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Fits radius, height and base offset to the game object's Renderer.
    void ResetDefaults() override;

    // Settings; each setter runs the parameter update.
    float GetRadius() const { return m_Radius; }
    void SetRadius(float v);
    float GetHeight() const { return m_Height; }
    void SetHeight(float v);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float v);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float v);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float v);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float v);
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int v);
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int v);
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t v);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool v);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool v);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool v);
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float v);
    bool GetUpdatePosition() const { return (m_UpdateFlags & kUpdatePosition) != 0; }
    void SetUpdatePosition(bool v);
    bool GetUpdateRotation() const { return (m_UpdateFlags & kUpdateRotation) != 0; }
    void SetUpdateRotation(bool v);

    // Movement and read-outs; an unplaced agent logs the guard message where one is due.
    [[nodiscard]] bool SetDestination(const Vector3f& position);
    Vector3f GetDestination() const;
    [[nodiscard]] bool Warp(const Vector3f& position);
    void Move(const Vector3f& offset);
    Vector3f GetNextPosition() const;
    void SetNextPosition(const Vector3f& position);
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetDesiredVelocity() const;
    Vector3f GetSteeringTarget() const;
    Vector3f GetPathEndPosition() const;
    void Stop();
    void Resume();
    void ResetPath();
    bool IsOnNavMesh() const { return m_CrowdHandle != -1; }
    bool HasPath() const;
    bool PathPending() const;
    bool IsPathStale() const;
    int GetPathStatus() const;
    float GetRemainingDistance() const;

    // Paths, queries, area costs and off-mesh links.
    int CalculatePolygonPath(const Vector3f& target, NavMeshPath& path);
    [[nodiscard]] bool SetPath(const NavMeshPath& path);
    int CopyPathTo(NavMeshPath& path) const;
    [[nodiscard]] bool Raycast(const Vector3f& target, NavMeshHit& hit);
    [[nodiscard]] bool DistanceToEdge(NavMeshHit& hit);
    [[nodiscard]] bool SamplePathPosition(int areaMask, float maxDistance, NavMeshHit& hit);
    void SetAreaCost(int area, float cost);
    float GetAreaCost(int area) const;
    bool IsOnOffMeshLink() const;
    [[nodiscard]] bool GetCurrentOffMeshLinkData(OffMeshLinkData& data) const;
    [[nodiscard]] bool GetNextOffMeshLinkData(OffMeshLinkData& data) const;
    void ActivateCurrentOffMeshLink(bool activated);
    void CompleteOffMeshLink();

    // Called by the navigation manager.
    void AddToCrowd();
    void RemoveFromCrowd();
    // Job-safe: sets only this agent's Transform (silently) and heading; returns the change mask.
    int UpdateTransform(float dt, Transform*& changed);
    PolyRef GetCurrentLinkRef() const;
    void SetCurrentLinkRef(PolyRef ref);
    void OnTransformChanged(int mask);
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    int GetCrowdHandle() const { return m_CrowdHandle; }
    float GetCachedHeading() const { return m_Heading; }
    // The crowd parameters built from the settings and the world scale.
    void BuildCrowdSettings(CrowdAgentSettings& out) const;

    // While false (the manager's batch of its own moves), transform changes are not fed back.
    static void SetTransformMessagesEnabled(bool enabled);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    enum : uint8_t
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2
    };
    void UpdateParameters();
    bool RequirePlaced(const char* operation) const;
    // The crowd agent while placed, else null.
    const CrowdAgent* CrowdRecord() const;
    Vector3f FootPoint() const;
    // The Transform position that puts the foot point on p.
    Vector3f TransformPositionAt(const Vector3f& p) const;
    void PlaceTransformAtCrowdPosition();
    float UpdateHeading(float dt);

    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Heading; // radians about up; +infinity: read it from the Transform next time
    float m_Acceleration;
    float m_StoppingDistance;
    int m_CrowdHandle; // -1 while not placed
    int m_RememberedLinkInstanceID;
    PolyRef m_RememberedLinkRef;
    int m_ManagerHandle; // -1 while not registered
    int m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    uint8_t m_UpdateFlags; // not serialized
};

void RegisterClass_NavMeshAgent();
void InitializeClass_NavMeshAgent();
