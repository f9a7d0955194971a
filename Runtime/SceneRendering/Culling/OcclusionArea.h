#pragma once
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Class 192: a box of the scene where cameras may stand, read when the
// occlusion data is baked; at run time it is only kept.
class OcclusionArea : public Orvix::Component
{
public:
    explicit OcclusionArea(MemLabelIdentifier label);
    ~OcclusionArea() override;

    ORVIX_DECLARE_CLASS_ID(OcclusionArea)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    bool IsViewVolume() const { return m_IsViewVolume; }

private:
    Vector3f m_Size;
    Vector3f m_Center; // local space
    bool m_IsViewVolume;
};

// Class 41: a passage, such as a door, that the occlusion culling treats as
// a wall while it is closed. Once the occlusion data gave it a gate index,
// every change of its state reaches that gate at once.
class OcclusionPortal : public Orvix::Component
{
public:
    explicit OcclusionPortal(MemLabelIdentifier label);
    ~OcclusionPortal() override;

    ORVIX_DECLARE_CLASS_ID(OcclusionPortal)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;

    // An inactive portal never blocks visibility.
    bool IsEffectivelyOpen() const;
    bool GetOpen() const { return m_Open; }
    void SetOpen(bool open);
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }
    int GetPortalIndex() const { return m_PortalIndex; }
    // The occlusion data assigns the gate; -1 while it has not.
    void SetPortalIndex(int index) { m_PortalIndex = index; }

private:
    bool m_Open;
    Vector3f m_Center;
    Vector3f m_Size;
    int m_PortalIndex;
};

void RegisterClass_OcclusionArea();
void RegisterClass_OcclusionPortal();
