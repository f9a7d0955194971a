/*
 * Holds friction and bounciness values for colliders and mirrors them onto one kit material. A
 * setter changes the field first and then the kit material if there is one, so values set before
 * it exists reach it when OnCreatedOrLoaded makes it. Materials made from code get an ID and
 * defaults from NewCleanMaterial, then their name and values, and OnCreatedOrLoaded last. When the
 * physics manager names this object as its default, UpdateDefaultIfNeeded also copies the values
 * onto the kit material shared by colliders without one.
 */
#include "Runtime/Physics3D/Materials/PhysicMaterial.h"

#include <string>

#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Script combine mode -> stored (the kit's order): scripts swap multiply and minimum.
const int kScriptToStoredCombine[4] = {0, 2, 1, 3};

Object* PhysicMaterialFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<PhysicMaterial>(label);
}

// A stored mode the kit knows; anything else (corrupt data) averages.
physx::PxCombineMode::Enum KitCombineMode(int stored)
{
    // The cast relies on the stored numbers being the kit's own enum values, so 3 passes through
    // while 4 or -1 averages.
    return stored >= 0 && stored <= 3 ? static_cast<physx::PxCombineMode::Enum>(stored) : physx::PxCombineMode::eAVERAGE;
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// A negative value is reported with the property's name and becomes 0.
float CheckedNonNegative(const PhysicMaterial& material, const char* property, float value)
{
    if (!(value < 0.0f))
        return value;
    ErrorStringWithContext(Format("Physics material %s cannot have %s = %f", material.GetName(), property, static_cast<double>(value)).c_str(),
                           material.GetInstanceID());
    return 0.0f;
}
}

int ScriptCombineModeToStored(int scriptMode)
{
    // Script mode 1 (multiply) is stored as 2 and script mode 2 (minimum) as 1; 0 and 3 keep their
    // numbers. The range test keeps the index inside the table.
    return scriptMode >= 0 && scriptMode <= 3 ? kScriptToStoredCombine[scriptMode] : 0;
}

// A stored value outside 0 to 3, which Transfer does not filter, reads back as 0, matching the
// average that KitCombineMode gives the kit for it.
int StoredCombineModeToScript(int storedMode)
{
    // The mapping is its own inverse.
    return ScriptCombineModeToStored(storedMode);
}

PhysicMaterial::PhysicMaterial(MemLabelIdentifier label)
    : NamedObject(label), m_FrictionCombine(0), m_BounceCombine(0), m_DynamicFriction(0.6f), m_StaticFriction(0.6f),
      m_Bounciness(0.0f), m_DynamicFriction2(0.0f), m_StaticFriction2(0.0f), m_Material(nullptr), m_Owner(0)
{
}

// The kit material is not released here but in MainThreadCleanup, which has to run before the
// object is destroyed.
PhysicMaterial::~PhysicMaterial() {}

// m_Material and m_Owner are runtime state and are not stored, so a loaded material starts without
// an owner.
template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction");
    transfer.Transfer(m_StaticFriction, "staticFriction");
    transfer.Transfer(m_Bounciness, "bounciness");
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)
INSTANTIATE_OBJECT_TRANSFER(PhysicMaterial)

void PhysicMaterial::Reset()
{
    NamedObject::Reset();
    // These repeat the constructor's defaults; a default changed in one place has to change in the
    // other.
    m_FrictionDirection2 = Vector3f::zero;
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0.0f;
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
}

void PhysicMaterial::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    physx::PxPhysics* sdk = GetPhysicsSDK();
    // This can run again on a live object, for example after new values were loaded; an existing
    // kit material is kept and only updated below.
    if (m_Material == nullptr && sdk != nullptr)
    {
        // Loaded bounciness has not been through SetBounciness, so it is clamped here and again in
        // ApplyToPxMaterial.
        m_Material = sdk->createMaterial(m_StaticFriction, m_DynamicFriction, Clamp01(m_Bounciness));
        if (m_Material == nullptr)
            ErrorStringWithContext("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.",
                                   GetInstanceID());
    }
    // Needed even for a kit material made just above, because createMaterial takes no combine
    // modes. If creation failed, this call does nothing.
    ApplyToPxMaterial(nullptr);
    UpdateDefaultIfNeeded();
}

void PhysicMaterial::MainThreadCleanup()
{
    ReleasePxMaterial();
    NamedObject::MainThreadCleanup();
}

void PhysicMaterial::ReleasePxMaterial()
{
    if (m_Material != nullptr)
        m_Material->release();
    // Cleared so that a second call releases nothing, the setters skip the kit, and
    // OnCreatedOrLoaded sees that it has to make a new one.
    m_Material = nullptr;
}

void PhysicMaterial::ApplyToPxMaterial(physx::PxMaterial* target) const
{
    physx::PxMaterial* material = target != nullptr ? target : m_Material;
    if (material == nullptr)
        return;
    // The first friction pair is written, so a full update replaces whatever SetDynamicFriction2
    // or SetStaticFriction2 put on the kit material.
    material->setDynamicFriction(m_DynamicFriction);
    material->setStaticFriction(m_StaticFriction);
    material->setRestitution(Clamp01(m_Bounciness));
    material->setFrictionCombineMode(KitCombineMode(m_FrictionCombine));
    material->setRestitutionCombineMode(KitCombineMode(m_BounceCombine));
}

void PhysicMaterial::UpdateDefaultIfNeeded() const
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The test against 0 stops an object without an ID from matching a manager whose default
    // material is unset, since both IDs would be 0.
    if (manager != nullptr && manager->GetDefaultMaterialPPtr().GetInstanceID() == GetInstanceID() && GetInstanceID() != 0)
        CopyToDefaultMaterial();
}

void PhysicMaterial::CopyToDefaultMaterial() const
{
    // The default kit material is null until CreatePhysicsScene has made it; until then the copy
    // is skipped.
    if (physx::PxMaterial* material = GetDefaultPhysicsMaterial())
        ApplyToPxMaterial(material);
}

PhysicMaterial* PhysicMaterial::Create(const char* name)
{
    PhysicMaterial* material = NewCleanMaterial();
    if (material == nullptr)
        return nullptr;
    material->SetName(name);
    // Makes the kit material; before this call GetPxMaterial returns null.
    material->OnCreatedOrLoaded(kAwakeDefault);
    return material;
}

PhysicMaterial* PhysicMaterial::NewCleanMaterial()
{
    PhysicMaterial* material = NewObjectWithLabel<PhysicMaterial>(kMemBaseObject);
    // The ID has to exist before the object is used: error reports, the default-material test and
    // references all go by it.
    if (material == nullptr || Object::AssignNewInstanceID(material) == nullptr)
        return nullptr;
    // Reset also zeroes m_FrictionDirection2, which the constructor does not list.
    material->Reset();
    return material;
}

PhysicMaterial* PhysicMaterial::CreateInstance(PhysicMaterial* source, int ownerColliderInstanceID)
{
    // If collider 42 asks twice, the first call makes a copy owned by 42 and the second returns
    // that same copy. Collider 57 passing that copy gets a further copy of its own. Owner 0 means
    // no owner, so it never counts as a match.
    if (source != nullptr && source->m_Owner == ownerColliderInstanceID && ownerColliderInstanceID != 0)
        return source;
    PhysicMaterial* instance = NewCleanMaterial();
    if (instance == nullptr)
        return nullptr;
    if (source != nullptr)
    {
        instance->SetName((std::string(source->GetName()) + " (Instance)").c_str());
        instance->m_FrictionDirection2 = source->m_FrictionDirection2;
        // Stored modes are copied field to field. SetFrictionCombine expects script numbering and
        // would turn a stored 1 (minimum) into 2 (multiply).
        instance->m_FrictionCombine = source->m_FrictionCombine;
        instance->m_BounceCombine = source->m_BounceCombine;
        instance->m_DynamicFriction = source->m_DynamicFriction;
        instance->m_StaticFriction = source->m_StaticFriction;
        instance->m_Bounciness = source->m_Bounciness;
        instance->m_DynamicFriction2 = source->m_DynamicFriction2;
        instance->m_StaticFriction2 = source->m_StaticFriction2;
    }
    else
    {
        instance->SetName("Default (Instance)");
    }
    instance->m_Owner = ownerColliderInstanceID;
    // Comes after the values are in place, so the kit material is made from the copied values and
    // not from the defaults.
    instance->OnCreatedOrLoaded(kAwakeDefault);
    return instance;
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    // The corrected value goes to both the field and the kit: -0.5 is reported, then 0 is stored
    // and applied.
    m_DynamicFriction = CheckedNonNegative(*this, "dynamicFriction", value);
    if (m_Material != nullptr)
        m_Material->setDynamicFriction(m_DynamicFriction);
}

void PhysicMaterial::SetStaticFriction(float value)
{
    m_StaticFriction = CheckedNonNegative(*this, "staticFriction", value);
    if (m_Material != nullptr)
        m_Material->setStaticFriction(m_StaticFriction);
}

void PhysicMaterial::SetBounciness(float value)
{
    // The report shows the value as given, before clamping: 1.5 is reported as 1.5 and stored as
    // 1.
    if (value < 0.0f || value > 1.0f)
        ErrorStringWithContext(Format("Physics material %s cannot have bounciness = %f", GetName(), static_cast<double>(value)).c_str(),
                               GetInstanceID());
    m_Bounciness = Clamp01(value);
    if (m_Material != nullptr)
        m_Material->setRestitution(m_Bounciness);
    // Runs even without a kit material of its own, because the default kit material is a separate
    // object.
    UpdateDefaultIfNeeded();
}

// The second frictions reach the kit material as its friction, until the next full update.
void PhysicMaterial::SetDynamicFriction2(float value)
{
    m_DynamicFriction2 = CheckedNonNegative(*this, "dynamicFriction2", value);
    if (m_Material != nullptr)
        m_Material->setDynamicFriction(m_DynamicFriction2);
    UpdateDefaultIfNeeded();
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    m_StaticFriction2 = CheckedNonNegative(*this, "staticFriction2", value);
    if (m_Material != nullptr)
        m_Material->setStaticFriction(m_StaticFriction2);
    UpdateDefaultIfNeeded();
}

// The direction is only stored: ApplyToPxMaterial does not pass it to the kit.
void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    m_FrictionDirection2 = direction;
    UpdateDefaultIfNeeded();
}

// An unknown mode is stored as 0 (average) without a report, unlike the friction and bounciness
// setters.
void PhysicMaterial::SetFrictionCombine(int scriptMode)
{
    m_FrictionCombine = ScriptCombineModeToStored(scriptMode);
    if (m_Material != nullptr)
        m_Material->setFrictionCombineMode(KitCombineMode(m_FrictionCombine));
    UpdateDefaultIfNeeded();
}

int PhysicMaterial::GetFrictionCombine() const
{
    // Converting back lets a script read the number it set: 2 is stored as 1 and returned as 2,
    // while an unknown 9 comes back as 0.
    return StoredCombineModeToScript(m_FrictionCombine);
}

void PhysicMaterial::SetBounceCombine(int scriptMode)
{
    m_BounceCombine = ScriptCombineModeToStored(scriptMode);
    if (m_Material != nullptr)
        m_Material->setRestitutionCombineMode(KitCombineMode(m_BounceCombine));
    UpdateDefaultIfNeeded();
}

int PhysicMaterial::GetBounceCombine() const
{
    return StoredCombineModeToScript(m_BounceCombine);
}

void RegisterClass_PhysicMaterial()
{
    // The parent's record is made first if it is not there yet, so this works whichever class is
    // registered first.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_PhysicMaterial, ClassID_NamedObject, "PhysicMaterial", sizeof(PhysicMaterial),
                          &PhysicMaterialFactory, false, false);
}

void InitializeClass_PhysicMaterial()
{
    // The second name must stay the one Transfer uses for m_Bounciness, or data under the first
    // spelling would not reach the field.
    RegisterRenamedField("PhysicMaterial", "bouncyness", "bounciness");
}
