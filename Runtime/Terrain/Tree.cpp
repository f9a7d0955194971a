#include "Runtime/Terrain/Tree.h"

#include <cstring>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/SceneRendering/WindZone.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
Object* TreeFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Tree>(label);
}

void HandleWillRenderObject(Object* receiver, int, MessageData&)
{
    static_cast<Tree*>(receiver)->UpdateWind();
}
}

Tree::Tree(MemLabelIdentifier label) : Orvix::Component(label), m_LastWindTime(-1.0f)
{
    memset(m_WindState, 0, sizeof(m_WindState));
}

Tree::~Tree() {}

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.Transfer(m_SpeedTreeWindAsset, "m_SpeedTreeWindAsset");
}

IMPLEMENT_OBJECT_SERIALIZE(Tree)
INSTANTIATE_OBJECT_TRANSFER(Tree)

void Tree::UpdateWind()
{
    Orvix::GameObject* go = GetGameObjectPtr();
    Renderer* renderer = go != nullptr ? static_cast<Renderer*>(go->QueryComponentByType(ClassID_Renderer)) : nullptr;
    if (renderer == nullptr)
        return;
    Vector4f wind = ComputeTotalWindForce(renderer->GetWorldBounds());
    MaterialPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
    block.Clear();
    if (wind.x != 0.0f || wind.y != 0.0f || wind.z != 0.0f || wind.w != 0.0f)
    {
        const Vector3f local = go->GetTransform().InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
        wind = Vector4f(local.x, local.y, local.z, wind.w);
    }
    static const int windName = FastPropertyName::Intern("_Wind");
    const float values[4] = {wind.x, wind.y, wind.z, wind.w};
    block.AddVector(windName, values);
    block.ComputeHash();
}

void RegisterClass_Tree()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_Tree, ClassID_Component, "Tree", sizeof(Tree), &TreeFactory, false, true);
}

void InitializeClass_Tree()
{
    RegisterMessageHandler(ClassID_Tree, kOnWillRenderObject, &HandleWillRenderObject, 0);
}
