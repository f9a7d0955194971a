/*
 * Constructs, serializes and registers the component that holds a camera's own sky material.
 */
#include "Runtime/SceneRendering/Sky/Skybox.h"

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"

namespace
{
// The material reference carries this node flag.
const uint32_t kSkyboxMaterialMetaFlag = 0x800;

Object* SkyboxFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<Skybox>(label); }
}

Skybox::Skybox(MemLabelIdentifier label) : Behaviour(label) {}

Skybox::~Skybox() {}

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    // Behaviour's fields go first, so the material reference follows them in the transferred data.
    Behaviour::Transfer(transfer);
    transfer.TransferWithTypeString(m_CustomSkybox, "m_CustomSkybox", "PPtr<Material>", kSkyboxMaterialMetaFlag);
}

IMPLEMENT_OBJECT_SERIALIZE(Skybox)
INSTANTIATE_OBJECT_TRANSFER(Skybox)

void RegisterClass_Skybox()
{
    // Makes sure the parent class has its record before Skybox is registered beneath it, without
    // registering Behaviour again when it is already there.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Skybox, ClassID_Behaviour, "Skybox", sizeof(Skybox), &SkyboxFactory, false, true);
}
