/*
 * Applies four stored vectors to the Rigidbody on the same game object once per fixed step.
 * AddToManager links m_FixedUpdateNode into the fixed behaviour list, the list drives FixedUpdate,
 * and RemoveFromManager or the destructor takes the node out again. The setters and the transfer
 * code just fill the fields that FixedUpdate reads.
 */
#include "Runtime/Physics3D/ConstantForce/ConstantForce.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
const int kConstantForceExecutionOrder = -1;

Object* ConstantForceFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<ConstantForce>(label); }
}

ConstantForce::ConstantForce(MemLabelIdentifier label)
    : Behaviour(label), m_Force(Vector3f::zero), m_RelativeForce(Vector3f::zero), m_Torque(Vector3f::zero),
      m_RelativeTorque(Vector3f::zero), m_FixedUpdateNode(this)
{
}

// The node is a member, so it must leave the list before its memory goes, even if
// RemoveFromManager did not run.
ConstantForce::~ConstantForce() { m_FixedUpdateNode.Unlink(); }

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force", kMetaFlagVectorValue);
    transfer.Transfer(m_RelativeForce, "m_RelativeForce", kMetaFlagVectorValue);
    transfer.Transfer(m_Torque, "m_Torque", kMetaFlagVectorValue);
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque", kMetaFlagVectorValue);
}

IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)
INSTANTIATE_OBJECT_TRANSFER(ConstantForce)

void ConstantForce::Reset()
{
    Behaviour::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f::zero;
}

void ConstantForce::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kConstantForceExecutionOrder); }

void ConstantForce::RemoveFromManager() { m_FixedUpdateNode.Unlink(); }

void ConstantForce::FixedUpdate()
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    // Looked up anew in each step, so a Rigidbody added or removed later is noticed and there is
    // no cached pointer to keep valid.
    Rigidbody* body = go != nullptr ? ObjectCast<Rigidbody>(go->QueryComponentExactClassID(ClassID_Rigidbody)) : nullptr;
    if (body == nullptr)
    {
        // Repeats in every fixed step for as long as the body is missing.
        ReportMessageAtLine("ConstantForce requires a Rigidbody component, but non is present.", kLogModeError, __LINE__,
                            GetInstanceID());
        return;
    }
    // The plain calls take world axes, the Relative ones the body's own axes; all four add up
    // within a step.
    body->AddForce(m_Force, kScriptForce);
    body->AddRelativeForce(m_RelativeForce, kScriptForce);
    body->AddTorque(m_Torque, kScriptForce);
    body->AddRelativeTorque(m_RelativeTorque, kScriptForce);
}

void RegisterClass_ConstantForce()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_ConstantForce, ClassID_Behaviour, "ConstantForce", sizeof(ConstantForce), &ConstantForceFactory,
                          false, true);
}
