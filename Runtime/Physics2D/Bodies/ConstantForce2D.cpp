/*
 * Applies steady forces to a 2D rigid body once per fixed step. PhysicsUpdateBehaviour2D owns the
 * list node that AddToManager links into the fixed behaviour manager and RemoveFromManager takes
 * out again. On each FixedUpdate, ConstantForce2D finds the body on its own game object and adds
 * its world force, body-space force and torque. CheckConsistency replaces values that are not
 * finite with zero.
 */
#include "Runtime/Physics2D/Bodies/ConstantForce2D.h"

#include <cmath>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const int kPhysicsUpdateBehaviour2DOrder = -1;
// Pi / 180, for turning the torque's degrees into the radians that the body works in.
const float kConstantTorqueToRadians2D = 0.0174533f;

Object* ConstantForce2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ConstantForce2D>(label);
}

// One bad component clears both: (NaN, 5) gives (0, 0), not (0, 5), so no force is left pointing
// in a direction nobody set.
Vector2f FiniteForceOrZero2D(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) ? v : Vector2f(0.0f, 0.0f);
}
}

PhysicsUpdateBehaviour2D::PhysicsUpdateBehaviour2D(MemLabelIdentifier label) : Behaviour(label), m_FixedUpdateNode(this) {}

// The node is a member, so a list still linked to it would point into freed memory.
PhysicsUpdateBehaviour2D::~PhysicsUpdateBehaviour2D()
{
    m_FixedUpdateNode.Unlink();
}

void PhysicsUpdateBehaviour2D::AddToManager()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManagerPtr())
        manager->AddBehaviour(m_FixedUpdateNode, kPhysicsUpdateBehaviour2DOrder);
}

void PhysicsUpdateBehaviour2D::RemoveFromManager()
{
    // Removal needs only the node, so it does not ask for the manager as AddToManager does.
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

ConstantForce2D::ConstantForce2D(MemLabelIdentifier label)
    : PhysicsUpdateBehaviour2D(label), m_Force(0.0f, 0.0f), m_RelativeForce(0.0f, 0.0f), m_Torque(0.0f)
{
}

template<class TransferFunction>
void ConstantForce2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force", kMetaFlagVectorValue);
    transfer.Transfer(m_RelativeForce, "m_RelativeForce", kMetaFlagVectorValue);
    transfer.Transfer(m_Torque, "m_Torque");
}

IMPLEMENT_OBJECT_SERIALIZE(ConstantForce2D)
INSTANTIATE_OBJECT_TRANSFER(ConstantForce2D)

void ConstantForce2D::Reset()
{
    PhysicsUpdateBehaviour2D::Reset();
    m_Force = Vector2f(0.0f, 0.0f);
    m_RelativeForce = Vector2f(0.0f, 0.0f);
    m_Torque = 0.0f;
}

void ConstantForce2D::CheckConsistency()
{
    PhysicsUpdateBehaviour2D::CheckConsistency();
    m_Force = FiniteForceOrZero2D(m_Force);
    m_RelativeForce = FiniteForceOrZero2D(m_RelativeForce);
    if (!std::isfinite(m_Torque))
        m_Torque = 0.0f;
}

// The body is looked up on every step, so a Rigidbody2D added or removed later is noticed. Without
// one the step does nothing.
void ConstantForce2D::FixedUpdate()
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    Rigidbody2D* body = go != nullptr ? ObjectCast<Rigidbody2D>(go->QueryComponentExactClassID(ClassID_Rigidbody2D)) : nullptr;
    if (body == nullptr)
        return;
    body->AddForce(m_Force, kForceMode2DForce);
    body->AddRelativeForce(m_RelativeForce, kForceMode2DForce);
    // A torque of 90 is passed on as about 1.5708.
    body->AddTorque(m_Torque * kConstantTorqueToRadians2D, kForceMode2DForce);
}

void RegisterClass_PhysicsUpdateBehaviour2D()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_PhysicsUpdateBehaviour2D, ClassID_Behaviour, "PhysicsUpdateBehaviour2D", sizeof(PhysicsUpdateBehaviour2D),
                          nullptr, true, false);
}

void RegisterClass_ConstantForce2D()
{
    // The base class record has to exist before a class can name it as its parent.
    if (Object::GetClassRecord(ClassID_PhysicsUpdateBehaviour2D) == nullptr)
        RegisterClassByID(ClassID_PhysicsUpdateBehaviour2D);
    Object::RegisterClass(ClassID_ConstantForce2D, ClassID_PhysicsUpdateBehaviour2D, "ConstantForce2D", sizeof(ConstantForce2D),
                          &ConstantForce2DFactory, false, true);
}
