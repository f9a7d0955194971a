#pragma once
// Class 191: keeps one off-mesh link of the navigation mesh between the world
// positions of two Transforms, with the component's area, cost, direction and
// activation, and rebuilds it when asked or, optionally, when an end moves.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Transform;

class OffMeshLink : public Behaviour
{
public:
    explicit OffMeshLink(MemLabelIdentifier label);
    ~OffMeshLink() override;

    ORVIX_DECLARE_CLASS_ID(OffMeshLink)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetDefaults() override {}
    // A disabled component can hold a link too: it goes with the component.
    void MainThreadCleanup() override;

    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool activated);
    bool GetOccupied() const;
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost);
    bool GetBiDirectional() const { return m_BiDirectional; }
    // Takes effect at the next rebuild.
    void SetBiDirectional(bool bidirectional) { m_BiDirectional = bidirectional; }
    uint32_t GetArea() const { return m_AreaIndex; }
    void SetArea(uint32_t area);
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool value) { m_AutoUpdatePositions = value; }
    Transform* GetStartTransform() const;
    void SetStartTransform(Transform* transform);
    Transform* GetEndTransform() const;
    void SetEndTransform(Transform* transform);
    void UpdatePositions() { Rebuild(); }

    // Called by the navigation manager.
    void UpdateLink(bool playing);
    void RemoveLink();
    PolyRef GetLinkRef() const { return m_LinkRef; }
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    bool NeedsRebuild() const { return m_NeedsRebuild; }
    float GetLinkRadius() const { return m_LinkRadius; }
    const Vector3f& GetLastStartPosition() const { return m_LastStart; }
    const Vector3f& GetLastEndPosition() const { return m_LastEnd; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void Rebuild();
    bool EndHasMoved() const;
    bool OwnsLinkRef() const;
    bool HoldsLink();

    PolyRef m_LinkRef; // 0 while no link was made
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    Vector3f m_LastEnd;   // as the mesh stored it; +infinity before the first rebuild
    Vector3f m_LastStart;
    float m_LinkRadius;
    float m_CostOverride; // negative: the area's cost
    uint32_t m_AreaIndex;
    int m_ManagerHandle; // -1 while not registered
    bool m_AutoUpdatePositions;
    bool m_NeedsRebuild;
    bool m_BiDirectional;
    bool m_Activated;
};

void RegisterClass_OffMeshLink();
