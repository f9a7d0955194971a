/*
 * Holds the project's 2D physics settings and copies gravity and the solver tuning into the live
 * Box2D world. Values arrive three ways: defaults from Reset, stored data through Transfer, or
 * single setters. The limits on tuning values are applied by CheckConsistency and again by the
 * setters, while OnCreatedOrLoaded pushes the loaded result out. ApplyGravity and
 * ApplySolverSettings are the two routes into the world; fields without such a push, such as the
 * iteration counts, have to be read from here by whoever uses them.
 */
#include "Runtime/Physics2D/Settings/Physics2DSettings.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <cmath>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Collision/LayerCollisionMatrix.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Physics2D/Materials/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// The floor is above zero, so no tuning value that has passed ClampTuning can be zero or negative.
const float kMinTuningValue = 0.0001f;
const float kMaxTuningValue = 1000000.0f;
const float kMaxPolygonSkin = 1.0f;
// Angular settings are stored in degrees and converted only when copied into the solver record.
const float kTuningDegreesToRadians = 0.0174533f;
// A matrix row has one bit per layer; all 32 bits set means the row's layer collides with every
// layer.
const uint32_t kAllLayers = 0xFFFFFFFFu;

Object* Physics2DSettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Physics2DSettings>(label);
}

// NaN becomes the floor; otherwise kept in [floor, upper].
float ClampTuning(float value, float upper)
{
    // NaN needs its own test because each comparison with it is false, so it would otherwise fall
    // through both checks and be returned. For example -5 gives 0.0001, and infinity gives the
    // upper limit.
    if (std::isnan(value) || value < kMinTuningValue)
        return kMinTuningValue;
    return value > upper ? upper : value;
}

bool IsPhysics2DLayer(int layer)
{
    // A layer that passes can be used both as a row index and as a shift count on a 32-bit row; a
    // shift by 32 or more would be undefined.
    return layer >= 0 && layer < kPhysics2DLayerCount;
}
}

// The zeros are placeholders below the limits the setters keep (1 for iterations, 0.0001 for
// tuning). Usable values come from Reset or from loaded data.
Physics2DSettings::Physics2DSettings(MemLabelIdentifier label)
    : GlobalGameManager(label), m_LayerCollisionMatrix(kMemPhysics2D), m_VelocityIterations(0), m_PositionIterations(0),
      m_VelocityThreshold(0.0f), m_MaxLinearCorrection(0.0f), m_MaxAngularCorrection(0.0f), m_MaxTranslationSpeed(0.0f),
      m_MaxRotationSpeed(0.0f), m_MinPenetrationForPenalty(0.0f), m_BaumgarteScale(0.0f), m_BaumgarteTimeOfImpactScale(0.0f),
      m_TimeToSleep(0.0f), m_LinearSleepTolerance(0.0f), m_AngularSleepTolerance(0.0f), m_RaycastsHitTriggers(false),
      m_RaycastsStartInColliders(false), m_ChangeStopsCallbacks(false)
{
}

Physics2DSettings::~Physics2DSettings() {}

// Writes the fields directly, with no clamping and no push to the world; CheckConsistency and
// OnCreatedOrLoaded do that work. The names identify the stored fields and the order fixes the
// layout, so changing either affects data that is already saved.
template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    // The three bools above can leave the stream off a word boundary, so it is realigned before
    // the matrix of 32-bit rows.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
}

IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)
INSTANTIATE_OBJECT_TRANSFER(Physics2DSettings)

void Physics2DSettings::Reset()
{
    GlobalGameManager::Reset();
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // The fields were assigned without their setters, so the solver record is refreshed here in
    // one go.
    ApplySolverSettings();
    // The loop below writes each row, so initialising them here would be wasted work.
    m_LayerCollisionMatrix.resize_uninitialized(kPhysics2DLayerCount);
    for (uint32_t& row : m_LayerCollisionMatrix)
        row = kAllLayers;
}

// Brings values that bypassed the setters back into the same ranges the setters enforce. It
// changes only the fields; the world sees them at the next apply call.
void Physics2DSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_VelocityIterations = m_VelocityIterations < 1 ? 1 : m_VelocityIterations;
    m_PositionIterations = m_PositionIterations < 1 ? 1 : m_PositionIterations;
    // Ten of the eleven tuning values share one upper limit. The polygon skin is left out because
    // its limit is 1, so a stored 5 becomes 1 there but stays 5 in this group. A new tuning field
    // has to be added here as well as to the setters.
    float* const tuning[] = {&m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection, &m_MaxTranslationSpeed,
                             &m_MaxRotationSpeed,  &m_BaumgarteScale,      &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,
                             &m_LinearSleepTolerance, &m_AngularSleepTolerance};
    for (float* value : tuning)
        *value = ClampTuning(*value, kMaxTuningValue);
    m_MinPenetrationForPenalty = ClampTuning(m_MinPenetrationForPenalty, kMaxPolygonSkin);
}

// Loading fills the fields behind the setters' backs, so both pushes are needed here for the world
// to match them.
void Physics2DSettings::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    GlobalGameManager::OnCreatedOrLoaded(mode);
    ApplyGravity();
    ApplySolverSettings();
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    m_Gravity = gravity;
    ApplyGravity();
}

// Nothing is pushed to the world: the manager's FixedUpdate reads both iteration counts before it
// steps, so a change takes effect at the next step.
void Physics2DSettings::SetVelocityIterations(int count)
{
    m_VelocityIterations = count < 1 ? 1 : count;
}

void Physics2DSettings::SetPositionIterations(int count)
{
    m_PositionIterations = count < 1 ? 1 : count;
}

// Generates one setter per tuning value. The value is clamped before the push, so the solver
// record never receives the raw argument; each call rewrites the whole record and revisits all
// fixtures and contacts.
#define ORVIX_PHYSICS2D_TUNING_SETTER(Name, field, upper) \
    void Physics2DSettings::Set##Name(float value)        \
    {                                                     \
        field = ClampTuning(value, upper);                \
        ApplySolverSettings();                            \
    }

ORVIX_PHYSICS2D_TUNING_SETTER(VelocityThreshold, m_VelocityThreshold, kMaxTuningValue)
ORVIX_PHYSICS2D_TUNING_SETTER(MaxLinearCorrection, m_MaxLinearCorrection, kMaxTuningValue)
ORVIX_PHYSICS2D_TUNING_SETTER(MaxAngularCorrection, m_MaxAngularCorrection, kMaxTuningValue)
ORVIX_PHYSICS2D_TUNING_SETTER(MaxTranslationSpeed, m_MaxTranslationSpeed, kMaxTuningValue)
ORVIX_PHYSICS2D_TUNING_SETTER(MaxRotationSpeed, m_MaxRotationSpeed, kMaxTuningValue)
ORVIX_PHYSICS2D_TUNING_SETTER(MinPenetrationForPenalty, m_MinPenetrationForPenalty, kMaxPolygonSkin)
ORVIX_PHYSICS2D_TUNING_SETTER(BaumgarteScale, m_BaumgarteScale, kMaxTuningValue)
ORVIX_PHYSICS2D_TUNING_SETTER(BaumgarteTOIScale, m_BaumgarteTimeOfImpactScale, kMaxTuningValue)
ORVIX_PHYSICS2D_TUNING_SETTER(TimeToSleep, m_TimeToSleep, kMaxTuningValue)
ORVIX_PHYSICS2D_TUNING_SETTER(LinearSleepTolerance, m_LinearSleepTolerance, kMaxTuningValue)
ORVIX_PHYSICS2D_TUNING_SETTER(AngularSleepTolerance, m_AngularSleepTolerance, kMaxTuningValue)
#undef ORVIX_PHYSICS2D_TUNING_SETTER

void Physics2DSettings::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (!IsPhysics2DLayer(layer1) || !IsPhysics2DLayer(layer2))
    {
        ErrorString(Format("Failed IgnoreLayerCollision : layer numbers must be between 0 and %d", kPhysics2DLayerCount - 1).c_str());
        return;
    }
    // A matrix with fewer rows than layers is extended before the write, since either layer may
    // index past its end. Added rows collide with everything, which is also how
    // GetIgnoreLayerCollision treats a missing row.
    if (m_LayerCollisionMatrix.size() < static_cast<size_t>(kPhysics2DLayerCount))
        m_LayerCollisionMatrix.resize_initialized(kPhysics2DLayerCount, kAllLayers);
    // The matrix stores which layers collide, not which are ignored, hence the negation.
    SetLayerPairCollides(m_LayerCollisionMatrix.data(), layer1, layer2, !ignore);
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (!IsPhysics2DLayer(layer1) || !IsPhysics2DLayer(layer2))
    {
        ErrorString(Format("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kPhysics2DLayerCount - 1).c_str());
        return false;
    }
    // A row a file did not store collides with everything.
    if (static_cast<size_t>(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // Only the row of layer1 is read. For layers 3 and 5 this tests bit 0x20 of row 3; a clear bit
    // means the pair is ignored.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

void Physics2DSettings::ApplyGravity() const
{
    b2World* world = GetPhysics2DWorld();
    // With no world the value simply stays in m_Gravity until a later apply call.
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // Box2D does not integrate gravity for a sleeping body, so one at rest would ignore the
        // new direction until something else woke it. Static and kinematic bodies, and those with
        // a gravity scale of zero, are unaffected by gravity and are left alone.
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f && !body->IsAwake())
            body->SetAwake(true);
    }
}

// Fills the solver record first and needs no world for that, so the tuning is in place even when
// the world is null. The fixture and contact updates further down do need one.
void Physics2DSettings::ApplySolverSettings() const
{
    Physics2DSolverTuning& tuning = GetPhysics2DWorldRecord().tuning;
    tuning.polygonRadius = m_MinPenetrationForPenalty;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kTuningDegreesToRadians;
    tuning.maxTranslation = m_MaxTranslationSpeed;
    // Squares are stored beside the plain limits and must change with them: 100 gives 10000. At
    // the upper limit of 1000000 the square is 1e12, well within float range.
    tuning.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    // Converted before squaring, so both rotation limits are in radians: 360 degrees gives about
    // 6.283, and its square about 39.48.
    tuning.maxRotation = m_MaxRotationSpeed * kTuningDegreesToRadians;
    tuning.maxRotationSquared = tuning.maxRotation * tuning.maxRotation;
    tuning.baumgarte = m_BaumgarteScale;
    tuning.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kTuningDegreesToRadians;

    // Box2D keeps the restitution threshold per fixture and per contact, so a change has to reach
    // the ones that already exist; the contact solver reads the contact's copy every step.
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            fixture->SetRestitutionThreshold(m_VelocityThreshold);
    }
    // Must follow the fixture loop, because a contact's reset mixes the thresholds of its two
    // fixtures and would pick up the old values otherwise.
    for (b2Contact* contact = world->GetContactList(); contact != nullptr; contact = contact->GetNext())
        contact->ResetRestitutionThreshold();
}

Physics2DSettings* GetPhysics2DSettings()
{
    return ObjectCast<Physics2DSettings>(GetManagerFromContext(kPhysics2DSettingsIndex));
}

void RegisterClass_Physics2DSettings()
{
    // The base class is registered first because the registration below names it as the parent.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_Physics2DSettings, ClassID_GlobalGameManager, "Physics2DSettings", sizeof(Physics2DSettings),
                          &Physics2DSettingsFactory, false, false);
}

void InitializeClass_Physics2DSettings()
{
    // Transfer knows only m_ChangeStopsCallbacks, so data stored under the other name needs this
    // mapping to reach the field.
    RegisterRenamedField("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
}
