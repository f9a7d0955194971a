/*
 * Links a group into one shared list in AddToManager and takes it out in RemoveFromManager, using
 * the node embedded in the group itself, so the list neither allocates nor owns anything.
 */
#include "Runtime/SceneRendering/Probes/LightProbeGroup.h"

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"

namespace
{
Object* LightProbeGroupFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<LightProbeGroup>(label);
}
}

IntrusiveList<LightProbeGroup>& GetLightProbeGroupList()
{
    // Built on the first call, so it exists whichever code asks for it first.
    static IntrusiveList<LightProbeGroup> s_Groups;
    return s_Groups;
}

LightProbeGroup::LightProbeGroup(MemLabelIdentifier label) : Behaviour(label), m_Node(this) {}

LightProbeGroup::~LightProbeGroup() {}

template<class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)
INSTANTIATE_OBJECT_TRANSFER(LightProbeGroup)

void LightProbeGroup::AddToManager()
{
    GetLightProbeGroupList().PushBack(m_Node);
}

void LightProbeGroup::RemoveFromManager()
{
    m_Node.Unlink();
}

void RegisterClass_LightProbeGroup()
{
    // The parent's record has to exist before a class that names it as its base is registered.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_LightProbeGroup, ClassID_Behaviour, "LightProbeGroup", sizeof(LightProbeGroup),
                          &LightProbeGroupFactory, false, true);
}
