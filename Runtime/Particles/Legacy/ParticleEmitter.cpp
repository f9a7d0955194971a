/*
 * Runs the legacy emitters: decides how many particles each emits in a frame, keeps them in one
 * array per emitter, and passes that array on to the other particle components of the game object.
 * Active emitters sit in a global linked list that UpdateAllEmitters walks. For each,
 * UpdateEmitter emits, animates, collides and queues rendering, in that order. Derived classes
 * place new particles in InitNewParticles, using the Start helpers here for energy, position and
 * the remaining fields. The list is plain static state without locking, so its users must not run
 * concurrently.
 */
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kEmitterHideFlag = 2048;
const uint32_t kEmitterNotEditableFlag = 1;
const uint32_t kEmissionSeed = 5;

// Decides emission rates only; the derived emitters and the animator own separate sequences, so
// their draws do not disturb this one.
ParticleRandom s_EmissionRandom(kEmissionSeed);
ParticleEmitter* s_ListHead = nullptr;
ParticleEmitter* s_ListTail = nullptr;
// The emitter UpdateAllEmitters runs next; an emitter unlinked meanwhile
// (destroyed by a script) moves it on.
ParticleEmitter* s_NextToUpdate = nullptr;

float LegacyDegreesToRadians(float degrees) { return degrees / 360.0f * 2.0f * kPI; }
float LegacyRadiansToDegrees(float radians) { return radians * 0.5f / kPI * 360.0f; }

// Truncates toward zero; negative and NaN values give 0.
unsigned EmissionCount(float value) { return value > 0.0f ? static_cast<unsigned>(value) : 0u; }
}

uint8_t LegacyColorByte(float value)
{
    // NaN fails the comparison and gives 0. In between, the result is rounded: 0.5 gives 128.
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// A random point in an ellipsoid with the given half-axes. An even z with an even angle spreads
// directions evenly over the sphere, and the cube root spreads points evenly through the volume
// instead of crowding the centre. Three draws are used whatever the range.
Vector3f RandomBallVector(ParticleRandom& random, const Vector3f& extents, float minRange)
{
    const float ra = random.GetFloat();
    const float z = (1.0f - ra) - ra;
    const float rb = random.GetFloat();
    const float theta = (1.0f - rb) * 2.0f * kPI;
    const float rc = random.GetFloat();
    // The range limits the volume fraction, not the radius: 0.125 keeps points at or beyond half
    // the radius, because the cube root of 0.125 is 0.5.
    const float u = minRange < 0.0f ? rc : minRange * rc + (1.0f - rc);
    const float rho = std::pow(u, 1.0f / 3.0f);
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(s * std::cos(theta) * extents.x * rho, s * std::sin(theta) * extents.y * rho, z * extents.z * rho);
}

ParticleEmitter::ParticleEmitter(MemLabelIdentifier label)
    : Orvix::Component(label), m_Enabled(true), m_Emit(true), m_MinSize(0.1f), m_MaxSize(0.1f), m_MinEnergy(3.0f), m_MaxEnergy(3.0f),
      m_MinEmission(50.0f), m_MaxEmission(50.0f), m_WorldVelocity(Vector3f::zero), m_LocalVelocity(Vector3f::zero),
      m_RndVelocity(Vector3f::zero), m_EmitterVelocityScale(0.05f), m_TangentVelocity(Vector3f::zero), m_AngularVelocity(0.0f),
      m_RndAngularVelocity(0.0f), m_RndRotation(false), m_UseWorldSpace(true), m_OneShot(false), m_EmitterPosition(Vector3f::zero),
      m_PreviousEmitterPosition(Vector3f::zero), m_Particles(kMemParticles), m_EmissionRemainder(0.0f), m_FirstEmission(true),
      m_Linked(false), m_Previous(nullptr), m_Next(nullptr)
{
}

// Without this the live list and the update cursor would keep pointers to a destroyed emitter.
ParticleEmitter::~ParticleEmitter() { Unlink(); }

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    // The version lets the read below tell old data, whose velocity scale needs converting, from
    // current data.
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled", kEmitterNotEditableFlag);
    transfer.Transfer(m_Emit, "m_Emit", kEmitterHideFlag);
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize", kEmitterHideFlag);
    transfer.Transfer(m_MaxSize, "maxSize", kEmitterHideFlag);
    transfer.Transfer(m_MinEnergy, "minEnergy", kEmitterHideFlag);
    transfer.Transfer(m_MaxEnergy, "maxEnergy", kEmitterHideFlag);
    transfer.Transfer(m_MinEmission, "minEmission", kEmitterHideFlag);
    transfer.Transfer(m_MaxEmission, "maxEmission", kEmitterHideFlag);
    transfer.Transfer(m_WorldVelocity, "worldVelocity", kEmitterHideFlag);
    transfer.Transfer(m_LocalVelocity, "localVelocity", kEmitterHideFlag);
    transfer.Transfer(m_RndVelocity, "rndVelocity", kEmitterHideFlag);
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    // The first layout stored the share 40 times larger.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        m_EmitterVelocityScale /= 40.0f;
    transfer.Transfer(m_TangentVelocity, "tangentVelocity");
    transfer.Transfer(m_AngularVelocity, "angularVelocity", kEmitterHideFlag);
    transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity", kEmitterHideFlag);
    transfer.Transfer(m_RndRotation, "rndRotation", kEmitterHideFlag);
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)
INSTANTIATE_OBJECT_TRANSFER(ParticleEmitter)

ParticleRandom& ParticleEmitter::GetEmissionRandom() { return s_EmissionRandom; }

void ParticleEmitter::ResetEmissionRandom() { s_EmissionRandom.SetSeed(kEmissionSeed); }

void ParticleEmitter::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
        ResetEmitterPositions();
    // A one-shot emitter bursts only while its array is empty, so clearing it lets the burst
    // happen again.
    if (m_OneShot)
        m_Particles.clear();
    UpdateListMembership();
}

void ParticleEmitter::Deactivate(int operation)
{
    Orvix::Component::Deactivate(operation);
    // After reactivation the animator must not take an earlier emission as proof that this emitter
    // has finished.
    m_Info.hasEmitted = false;
    Unlink();
}

void ParticleEmitter::Link()
{
    if (m_Linked)
        return;
    m_Previous = s_ListTail;
    m_Next = nullptr;
    if (s_ListTail != nullptr)
        s_ListTail->m_Next = this;
    else
        s_ListHead = this;
    s_ListTail = this;
    m_Linked = true;
}

// Does nothing for an emitter that is not linked, so deactivation, cleanup and the destructor can
// each call it.
void ParticleEmitter::Unlink()
{
    if (!m_Linked)
        return;
    // Must happen while m_Next is still valid; otherwise the running update would step into an
    // emitter that has left the list.
    if (s_NextToUpdate == this)
        s_NextToUpdate = m_Next;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_ListHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    else
        s_ListTail = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

void ParticleEmitter::ClearLiveList()
{
    // Each Unlink moves the head on, which ends the loop.
    while (s_ListHead != nullptr)
        s_ListHead->Unlink();
}

void ParticleEmitter::UpdateListMembership()
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActiveInHierarchy();
    if (active)
        Link();
    else
        Unlink();
}

void ParticleEmitter::UpdateAllEmitters()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Near-zero steps, such as a paused game, skip emission and animation altogether.
    if (dt < 0.0001f)
        return;
    // An update may unlink emitters (scripts destroying them, this one or
    // the next): the cursor is taken first and moved on by Unlink.
    for (ParticleEmitter* e = s_ListHead; e != nullptr; e = s_NextToUpdate)
    {
        // The emitter is not read again after its update, because it may be gone by then. One
        // linked during the walk is still reached in this pass, unless the cursor has already run
        // out.
        s_NextToUpdate = e->m_Next;
        e->UpdateEmitter(dt);
    }
    s_NextToUpdate = nullptr;
}

void ParticleEmitter::ResetEmitterPositions()
{
    const Transform* transform = GetTransformPtr();
    if (m_UseWorldSpace && transform != nullptr)
        m_EmitterPosition = transform->GetPosition();
    else
        m_EmitterPosition = Vector3f::zero;
    // Equal positions mean no travel, so the next particles are not smeared along a jump made
    // while the emitter was inactive.
    m_PreviousEmitterPosition = m_EmitterPosition;
}

void ParticleEmitter::UpdateEmitter(float dt)
{
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy() || !m_Enabled)
        return;
    m_Info.maxEmitterParticleSize = m_MaxSize;
    m_Info.maxParticleSize = m_MaxSize;
    // The same limits as StartParticleEnergy applies, so the animator's size bound uses an energy
    // that particles can have.
    m_Info.maxEnergy = m_MaxEnergy < 0.0f ? 0.0f : std::min(m_MaxEnergy, 1e20f);
    m_Info.useWorldSpace = m_UseWorldSpace;
    // Stays set after emission is switched off, until Deactivate clears it; the animator compares
    // the two flags to see that emission has ended.
    if (m_Emit)
        m_Info.hasEmitted = true;
    m_Info.isEmitting = m_Emit;

    // The components are looked up again after each step: a script may remove them.
    const int selfID = GetInstanceID();
    ParticleAnimator* animator = ObjectCast<ParticleAnimator>(go->QueryComponentByType(ClassID_ParticleAnimator));
    // A one-shot emitter whose particles have all died would burst again here. When autodestruct
    // is due, the burst is withheld so that the animator finds the array empty and destroys the
    // object.
    if (m_Emit && !(animator != nullptr && m_OneShot && m_Particles.empty() && animator->ShouldDestroy(m_Info)))
        EmitForFrame(dt);
    if (animator != nullptr)
        animator->UpdateParticles(m_Particles, m_Info, dt);
    if (WorldParticleCollider* collider = ObjectCast<WorldParticleCollider>(go->QueryComponentByType(ClassID_WorldParticleCollider)))
        collider->CollideParticles(*this, dt);
    // A collision handler may have destroyed this emitter or its game object.
    if (ObjectCast<ParticleEmitter>(Object::IDToPointer(selfID)) != this || GetGameObjectPtr() == nullptr)
        return;
    if (ParticleRenderer* renderer = ObjectCast<ParticleRenderer>(GetGameObjectPtr()->QueryComponentByType(ClassID_ParticleRenderer)))
        renderer->QueueForUpdate();
}

// The array's capacity is the particle budget: it is grown to the number expected to be alive at
// once, and a frame emits no more than fits in it.
void ParticleEmitter::EmitForFrame(float dt)
{
    unsigned capacity;
    if (m_OneShot)
        capacity = m_MaxEmission > static_cast<float>(kMaxLegacyParticles) ? kMaxLegacyParticles : EmissionCount(m_MaxEmission + 0.5f);
    else
    {
        // Rate times lifetime is the steady population, with a fraction rounded up: 2.5 gives room
        // for 3.
        const float expected = m_MaxEmission * m_MaxEnergy;
        capacity = expected > static_cast<float>(kMaxLegacyParticles) ? kMaxLegacyParticles + 1 : EmissionCount(expected + 0.99999994f);
    }
    if (m_Particles.capacity() < capacity)
        m_Particles.reserve(capacity);

    const float r = s_EmissionRandom.GetFloat();
    float rate = m_MinEmission * r + m_MaxEmission * (1.0f - r);
    // The rate per second is held to the capacity too, which matters for lifetimes under a second.
    if (rate > static_cast<float>(capacity))
        rate = static_cast<float>(capacity);

    unsigned count;
    if (m_OneShot)
        count = m_Particles.empty() ? EmissionCount(rate + 0.5f) : 0u;
    else
    {
        // The fraction is carried over so that slow rates still emit: 50 per second at a step of
        // 0.05 gives 2.5, so 2 particles now, and 3 in the next such frame.
        const float amount = rate * dt + m_EmissionRemainder;
        count = EmissionCount(amount);
        m_EmissionRemainder = amount - static_cast<float>(count);
    }
    // Particles that do not fit are dropped, not carried over, because the remainder was computed
    // before this limit.
    const size_t free = m_Particles.capacity() > m_Particles.size() ? m_Particles.capacity() - m_Particles.size() : 0;
    count = static_cast<unsigned>(std::min<size_t>(count, free));

    const Transform* transform = GetTransformPtr();
    if (m_UseWorldSpace && transform != nullptr)
    {
        // Updated even when nothing is emitted, so the next travel covers one frame and not all
        // the frames since the last particle.
        m_PreviousEmitterPosition = m_EmitterPosition;
        m_EmitterPosition = transform->GetPosition();
    }
    else
    {
        m_PreviousEmitterPosition = Vector3f::zero;
        m_EmitterPosition = Vector3f::zero;
    }
    if (count >= 1)
        EmitParticles(static_cast<int>(count), dt > 0.00001f ? 1.0f / dt : 1.0f);
}

void ParticleEmitter::EmitParticles(int count, float inverseDt)
{
    // A negative count (a script's Emit(-1)) emits nothing rather than wrapping.
    if (count <= 0)
        return;
    // Before the first emission the stored positions may not reflect the transform, which would
    // give a false travel and velocity.
    if (m_FirstEmission)
    {
        ResetEmitterPositions();
        m_FirstEmission = false;
    }
    const size_t oldCount = m_Particles.size();
    const size_t newCount = std::min<size_t>(oldCount + static_cast<size_t>(count), kMaxLegacyParticles);
    if (newCount <= oldCount)
        return;
    // Only the tail from oldCount on is new. It starts as default particles, so any that
    // InitNewParticles leaves alone have defined contents.
    m_Particles.resize_initialized(newCount, Particle());

    const Transform* transform = GetTransformPtr();
    Vector3f velocity;
    Matrix3x3f rotation;
    if (m_UseWorldSpace)
    {
        if (transform != nullptr)
        {
            m_EmitterPosition = transform->GetPosition();
            QuaternionToMatrix3x3(transform->GetRotation(), rotation);
        }
        // The last term passes on a share of the emitter's own speed: a move of 0.1 in 0.02
        // seconds is 5 units per second, and a scale of 0.05 adds 0.25.
        velocity = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                   (m_EmitterPosition - m_PreviousEmitterPosition) * inverseDt * m_EmitterVelocityScale;
    }
    else
        velocity = m_LocalVelocity + (transform != nullptr ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity);
    InitNewParticles(m_Particles, velocity, rotation, oldCount);
}

void ParticleEmitter::StartParticleEnergy(ParticleRandom& random, Particle& p, float dt) const
{
    const float r = random.GetFloat();
    float e = m_MinEnergy * r + m_MaxEnergy * (1.0f - r);
    if (e < 0.0f)
        e = 0.0f;
    else if (e > 1e20f)
        e = 1e20f;
    // The animator subtracts dt in this same frame, so the added dt gives the particle its full
    // life. The extra 0.001 lets even one with zero energy survive that first pass.
    p.energy = e + dt + 0.001f;
    p.startEnergy = e;
}

void ParticleEmitter::StartParticlePosition(ParticleRandom& random, Particle& p, const Vector3f& velocity, float dt) const
{
    // Assigns the position, so callers add their own offset afterwards. Two separate draws then
    // spread the particles over the frame's motion and along the emitter's travel; without them
    // each frame's particles would start in one clump.
    p.position = m_PreviousEmitterPosition;
    const float time = random.GetFloat();
    p.position += velocity * ((1.0f - time) * dt);
    const float along = random.GetFloat();
    p.position += (m_EmitterPosition - m_PreviousEmitterPosition) * along;
}

void ParticleEmitter::StartParticleTail(ParticleRandom& random, Particle& p) const
{
    // The draw is made only when random rotation is on, so this setting shifts all later draws
    // from the sequence.
    if (m_RndRotation)
        p.rotation = (1.0f - random.GetFloat()) * 2.0f * kPI;
    else
        p.rotation = 0.0f;
    const float r = random.GetFloat();
    // The random part works both ways: 90 with a random 30 gives 60 to 120 degrees per second,
    // stored as radians.
    p.angularVelocity = LegacyDegreesToRadians(m_AngularVelocity + m_RndAngularVelocity * ((1.0f - r) - r));
    p.color = ColorRGBA32(255, 255, 255, 255);
    const float s = random.GetFloat();
    p.size = m_MinSize * s + m_MaxSize * (1.0f - s);
}

void ParticleEmitter::EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy, ColorRGBA32 color,
                                   float rotationDegrees, float angularVelocityDegrees)
{
    if (m_Particles.size() >= static_cast<size_t>(kMaxLegacyParticles))
        return;
    Particle p;
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    p.rotation = LegacyDegreesToRadians(rotationDegrees);
    p.angularVelocity = LegacyDegreesToRadians(angularVelocityDegrees);
    // Unlike emitted particles, this one gets no extra dt, so the next animator step takes its
    // share from the given energy.
    p.energy = energy;
    p.startEnergy = energy;
    p.color = color;
    m_Particles.push_back(p);
    m_Info.aabb.Encapsulate(position);
    UpdateListMembership();
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.resize_uninitialized(0);
    UpdateListMembership();
}

bool ParticleEmitter::CopyParticlesOut(ScriptParticle* target, int first, int count) const
{
    // The sum is formed in size_t, where two large ints cannot overflow and slip past the check.
    // The target must have room for count entries.
    if (first < 0 || count < 0 || static_cast<size_t>(first) + static_cast<size_t>(count) > m_Particles.size())
    {
        ErrorStringWithContext("Reading out of bounds particles", GetInstanceID());
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        const Particle& p = m_Particles[static_cast<size_t>(first + i)];
        ScriptParticle& out = target[i];
        out.position = p.position;
        out.velocity = p.velocity;
        out.size = p.size;
        out.rotation = LegacyRadiansToDegrees(p.rotation);
        out.angularVelocity = LegacyRadiansToDegrees(p.angularVelocity);
        out.energy = p.energy;
        out.startEnergy = p.startEnergy;
        out.color = p.color.ToColor();
    }
    return true;
}

void ParticleEmitter::CopyParticlesIn(const ScriptParticle* source, int count)
{
    if (count < 0 || source == nullptr)
        count = 0;
    if (count > kMaxLegacyParticles)
    {
        char message[80];
        std::snprintf(message, sizeof(message), "You are assigning more than %d particles", kMaxLegacyParticles);
        ErrorStringWithContext(message, GetInstanceID());
        count = kMaxLegacyParticles;
    }
    m_Info.aabb.Init();
    m_Particles.resize_uninitialized(static_cast<size_t>(count));
    size_t kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const ScriptParticle& in = source[i];
        // Kept particles are packed to the front: energies 1, 0 and 2 end in slots 0 and 1, the
        // spent one being overwritten. Since kept is at most i, the slot is within the resized
        // array.
        Particle& p = m_Particles[kept];
        p.position = in.position;
        m_Info.aabb.Encapsulate(in.position);
        p.velocity = in.velocity;
        p.size = in.size;
        p.rotation = LegacyDegreesToRadians(in.rotation);
        p.angularVelocity = LegacyDegreesToRadians(in.angularVelocity);
        p.energy = in.energy;
        // A start energy below the current one would put the particle beyond the start of the
        // animator's colour ramp.
        p.startEnergy = std::max(in.energy, in.startEnergy);
        p.color = ColorRGBA32(LegacyColorByte(in.color.r), LegacyColorByte(in.color.g), LegacyColorByte(in.color.b),
                              LegacyColorByte(in.color.a));
        if (in.energy > 0.0f)
            ++kept;
    }
    m_Particles.resize_uninitialized(kept);
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (m_Emit == emit)
        return;
    m_Emit = emit;
    UpdateListMembership();
    // Movement while emission was off must not count as travel for the first new particles.
    if (emit)
        ResetEmitterPositions();
}

void RegisterClass_ParticleEmitter()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    // Registered without a factory, unlike the two derived emitters, which supply their own.
    Object::RegisterClass(ClassID_ParticleEmitter, ClassID_Component, "ParticleEmitter", sizeof(ParticleEmitter), nullptr, true, false);
}
