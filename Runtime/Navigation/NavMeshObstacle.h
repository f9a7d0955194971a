#pragma once
// Class 208: a box or upright capsule agents must not walk through. Each
// frame the manager asks whether it moved; at rest with carving on it is cut
// out of the mesh, otherwise the crowd avoids it.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

struct CarveShape;

class NavMeshObstacle : public Behaviour
{
public:
    explicit NavMeshObstacle(MemLabelIdentifier label);
    ~NavMeshObstacle() override;

    ORVIX_DECLARE_CLASS_ID(NavMeshObstacle)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetDefaults() override { FitExtents(); }
    uint32_t GetMessageBits() const override;

    int GetShape() const { return m_Shape; }
    void SetShape(int shape);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    Vector3f GetSize() const { return m_Extents * 2.0f; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetExtents() const { return m_Extents; }
    float GetRadius() const { return m_Extents.x; }
    void SetRadius(float radius);
    float GetHeight() const { return 2.0f * m_Extents.y; }
    void SetHeight(float height);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity) { m_Velocity = velocity; }
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve);
    bool GetCarveOnlyStationary() const { return m_CarveOnlyStationary; }
    void SetCarveOnlyStationary(bool value);
    float GetCarvingMoveThreshold() const { return m_MoveThreshold; }
    void SetCarvingMoveThreshold(float value) { m_MoveThreshold = value; }
    float GetCarvingTimeToStationary() const { return m_TimeToStationary; }
    void SetCarvingTimeToStationary(float value) { m_TimeToStationary = value; }
    // Fits the shape to the game object's Renderer.
    void FitExtents();

    // Called by the navigation manager and the carving.
    void UpdateState(float dt);
    bool IsMoving() const { return m_Moving != 0; }
    int GetChangeCounter() const { return m_ChangeCounter; }
    Vector3f GetScaledExtents() const;
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const;
    void GetCarveShape(CarveShape& shape) const;
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    void OnTransformChanged(int mask);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    enum : uint32_t
    {
        kChangedPosition = 1,
        kChangedRotation = 2,
        kChangedScale = 4,
        kChangedSettings = 8
    };
    void TakeSnapshot();
    bool HasMoved(float threshold) const;

    int m_ManagerHandle; // -1 while not registered
    int m_Shape;         // 0 capsule, 1 box
    Vector3f m_Center;
    Vector3f m_Extents; // capsule: x radius (z equals x), y half height
    bool m_Carve;
    bool m_CarveOnlyStationary;
    float m_MoveThreshold;
    float m_TimeToStationary;
    Vector3f m_Velocity;
    Vector3f m_SnapshotPosition;
    Quaternionf m_SnapshotRotation;
    Vector3f m_SnapshotScale;
    float m_SnapshotSize; // squared length of the scaled extents at the snapshot
    uint32_t m_ChangeFlags;
    int m_Moving;
    float m_StationaryTime;
    int m_ChangeCounter;
};

void RegisterClass_NavMeshObstacle();
void InitializeClass_NavMeshObstacle();
