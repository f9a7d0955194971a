#pragma once
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

namespace Orvix { class Material; }

// The matrices a projector gives its shader, computed once per draw.
struct ProjectorData
{
    Matrix4x4f projectorMatrix;  // "_Projector": texture space in [0, 1] across the frustum
    Matrix4x4f distanceMatrix;   // "_ProjectorDistance": x = distance along the axis / far
    Matrix4x4f clipMatrix;       // "_ProjectorClip": x = 0 at the near plane, 1 at the far
    Matrix4x4f worldToClip;      // for the frustum planes
};

// Class 119: casts its material onto the visible renderers inside its
// frustum. While active and enabled it is a renderable of the render
// manager at its material's queue (2000 becomes 2501, so it draws after
// the opaque receivers), and each call redraws every receiver it touches.
class Projector : public Behaviour, public Renderable
{
public:
    explicit Projector(MemLabelIdentifier label);
    ~Projector() override;

    ORVIX_DECLARE_CLASS_ID(Projector)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;

    void RenderRenderable(CameraCullingResults& cullResults, Glintor::PropertySheet* passContext) override;

    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    int GetIgnoreLayers() const { return static_cast<int>(m_IgnoreLayers.m_Bits); }
    void SetIgnoreLayers(int value) { m_IgnoreLayers.m_Bits = static_cast<uint32_t>(value); }
    int GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
    void SetMaterial(int materialInstanceID) { m_Material.SetInstanceID(materialInstanceID); }
    Orvix::Material* GetMaterial() const;

    // The render queue the projector registers at.
    int GetRenderQueue() const;
    void CalculateProjectorData(ProjectorData& out) const;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;      // degrees
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize; // half the height
    BitField m_IgnoreLayers;  // receivers on these layers are skipped
    PPtr<Object> m_Material;  // "PPtr<Material>"
};

void RegisterClass_Projector();
