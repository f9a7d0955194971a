#pragma once
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

// Class 45: a camera's own sky material. While enabled it replaces the
// render settings' sky for the camera on its game object, even when it has
// no material (then that camera draws no sky).
class Skybox : public Behaviour
{
public:
    explicit Skybox(MemLabelIdentifier label);
    ~Skybox() override;

    ORVIX_DECLARE_CLASS_ID(Skybox)
    DECLARE_OBJECT_SERIALIZE()

    // 0 for none.
    void SetMaterial(int materialInstanceID) { m_CustomSkybox.SetInstanceID(materialInstanceID); }
    int GetMaterialInstanceID() const { return m_CustomSkybox.GetInstanceID(); }
    // Loaded when it is not in memory; null for none.
    Object* GetMaterial() const { return m_CustomSkybox.Dereference(); }

protected:
    // It acts only when a camera asks for its material.
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    PPtr<Object> m_CustomSkybox; // "PPtr<Material>"
};

void RegisterClass_Skybox();
