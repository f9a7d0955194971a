/*
 * Gives the fixed and the spring joint their stored fields, their defaults and their kit joints on
 * top of the shared Joint base. Create asks the base for a kit joint of the right kind, the spring
 * joint then writes its own values into it, and FinalizeCreate ends the work. The spring joint's
 * setters keep the value in the field and pass it on when a distance joint exists, so a value set
 * earlier reaches the kit once Create runs. The register functions at the end enter both classes
 * below Joint.
 */
#include "Runtime/Physics3D/Joints/SimpleJoints.h"

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics3D/Joints/JointTransfer.h"

namespace
{
Object* FixedJointFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<FixedJoint>(label); }
Object* SpringJointFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<SpringJoint>(label); }

// Checks the concrete type before the downcast: a null joint or one of another kind gives null,
// and the setters then leave the kit alone.
physx::PxDistanceJoint* AsDistance(physx::PxJoint* joint)
{
    return joint != nullptr && joint->getConcreteType() == physx::PxJointConcreteType::eDISTANCE
               ? static_cast<physx::PxDistanceJoint*>(joint)
               : nullptr;
}

// Makes sure Joint has a class record before a class is entered beneath it, so the two register
// functions can run in either order.
void RegisterDerivedJoint(int classID, const char* name, int size, ObjectFactoryFunction factory)
{
    if (Object::GetClassRecord(ClassID_Joint) == nullptr)
        RegisterClassByID(ClassID_Joint);
    Object::RegisterClass(classID, ClassID_Joint, name, size, factory, false, true);
}
}

// --- Fixed ------------------------------------------------------------------------------------------------

FixedJoint::FixedJoint(MemLabelIdentifier label) : Joint(label) {}

FixedJoint::~FixedJoint() {}

// Only the connected body of block A is stored: a loaded fixed joint keeps
// its anchor at the body's origin.
template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Joint::Transfer(transfer);
    TransferBlockA(transfer, false, false);
    TransferBlockB(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)
INSTANTIATE_OBJECT_TRANSFER(FixedJoint)

void FixedJoint::Reset()
{
    Joint::Reset();
    // Replaces whatever anchor the base reset left, since this class does not store one.
    m_Anchor = Vector3f::zero;
}

void FixedJoint::Create()
{
    if (!EnsureKitJoint(kJointKitFixed))
        return;
    FinalizeCreate(0);
}

// --- Spring -----------------------------------------------------------------------------------------------

SpringJoint::SpringJoint(MemLabelIdentifier label)
    : Joint(label), m_MinDistance(0.0f), m_MaxDistance(0.0f), m_Spring(10.0f), m_Damper(0.2f)
{
}

SpringJoint::~SpringJoint() {}

// The axis is not stored; the four values are stored in another order than declared.
template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    // The call order is the stored layout, with the four spring values between the two shared
    // blocks. Moving a line changes how data already stored is laid out.
    Joint::Transfer(transfer);
    TransferBlockA(transfer, true, false);
    transfer.Transfer(m_Spring, "m_Spring", kJointFieldMetaFlag);
    transfer.Transfer(m_Damper, "m_Damper", kJointFieldMetaFlag);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kJointFieldMetaFlag);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kJointFieldMetaFlag);
    TransferBlockB(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)
INSTANTIATE_OBJECT_TRANSFER(SpringJoint)

void SpringJoint::Reset()
{
    Joint::Reset();
    // The same four numbers as in the constructor; change them in both places.
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.0f;
    m_Spring = 10.0f;
    m_Damper = 0.2f;
}

void SpringJoint::Create()
{
    if (!EnsureKitJoint(kJointKitDistance))
        return;
    // Used without a null check: this relies on EnsureKitJoint having put a distance joint into
    // m_Joint.
    physx::PxDistanceJoint* distance = AsDistance(m_Joint);
    distance->setStiffness(m_Spring);
    distance->setDamping(m_Damper);
    ApplyDistances();
    // Adds three flags to those already set. Without them the kit ignores the limits and the
    // spring: with a minimum of 1 and a maximum of 3 the anchors move freely between those
    // distances, and the spring acts only outside them.
    distance->setDistanceJointFlags(static_cast<physx::PxDistanceJointFlags>(
        distance->getDistanceJointFlags() | physx::PxDistanceJointFlag::eMAX_DISTANCE_ENABLED |
        physx::PxDistanceJointFlag::eMIN_DISTANCE_ENABLED | physx::PxDistanceJointFlag::eSPRING_ENABLED));
    FinalizeCreate(0);
}

void SpringJoint::ApplyDistances()
{
    // Sends both limits even when one has changed. Before Create there is no distance joint, and
    // the fields simply wait.
    if (physx::PxDistanceJoint* distance = AsDistance(m_Joint))
    {
        distance->setMinDistance(m_MinDistance);
        distance->setMaxDistance(m_MaxDistance);
    }
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    if (physx::PxDistanceJoint* distance = AsDistance(m_Joint))
        distance->setStiffness(spring);
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    if (physx::PxDistanceJoint* distance = AsDistance(m_Joint))
        distance->setDamping(damper);
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    ApplyDistances();
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    ApplyDistances();
}

void RegisterClass_FixedJoint()
{
    RegisterDerivedJoint(ClassID_FixedJoint, "FixedJoint", sizeof(FixedJoint), &FixedJointFactory);
}

void RegisterClass_SpringJoint()
{
    RegisterDerivedJoint(ClassID_SpringJoint, "SpringJoint", sizeof(SpringJoint), &SpringJointFactory);
}
