/*
 * Stores the friction and bounciness of a 2D surface and keeps both between 0 and a shared upper
 * bound. The setters and the consistency check use the same clamp, so values set in code and
 * values read from data end up in the same range.
 */
#include "Runtime/Physics2D/Materials/PhysicsMaterial2D.h"

#include <cmath>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* PhysicsMaterial2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<PhysicsMaterial2D>(label);
}

// Negative (and NaN) gives 0; otherwise at most the upper bound.
float ClampMaterial2DValue(float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    // Positive infinity passes the test above and is cut to the bound here.
    const float upper = static_cast<float>(kPhysicsMaterial2DMaxValue);
    return value > upper ? upper : value;
}
}

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelIdentifier label)
    : NamedObject(label), m_Friction(kDefaultFriction2D), m_Bounciness(kDefaultBounciness2D)
{
}

PhysicsMaterial2D::~PhysicsMaterial2D() {}

template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // These stored names lack the member prefix; changing them would cut the link to data already
    // saved.
    transfer.Transfer(m_Friction, "friction");
    transfer.Transfer(m_Bounciness, "bounciness");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)
INSTANTIATE_OBJECT_TRANSFER(PhysicsMaterial2D)

void PhysicsMaterial2D::Reset()
{
    NamedObject::Reset();
    m_Friction = kDefaultFriction2D;
    m_Bounciness = kDefaultBounciness2D;
}

void PhysicsMaterial2D::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_Friction = ClampMaterial2DValue(m_Friction);
    m_Bounciness = ClampMaterial2DValue(m_Bounciness);
}

// Takes effect on the stored value only; -0.5 is kept as 0.
void PhysicsMaterial2D::SetFriction(float value)
{
    m_Friction = ClampMaterial2DValue(value);
}

void PhysicsMaterial2D::SetBounciness(float value)
{
    m_Bounciness = ClampMaterial2DValue(value);
}

// Returns null when allocation or the instance ID fails, so callers must check. The ID comes
// before Reset and the awake call, and the name is set last so that neither of them can replace
// it.
PhysicsMaterial2D* PhysicsMaterial2D::Create(const char* name)
{
    PhysicsMaterial2D* material = NewObjectWithLabel<PhysicsMaterial2D>(kMemBaseObject);
    if (material == nullptr || Object::AssignNewInstanceID(material) == nullptr)
        return nullptr;
    material->Reset();
    material->OnCreatedOrLoaded(kAwakeDefault);
    material->SetName(name);
    return material;
}

void RegisterClass_PhysicsMaterial2D()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_PhysicsMaterial2D, ClassID_NamedObject, "PhysicsMaterial2D", sizeof(PhysicsMaterial2D),
                          &PhysicsMaterial2DFactory, false, false);
}
