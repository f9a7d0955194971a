/*
 * Advances the particles of one emitter by a time step, editing the emitter's array and info block
 * in place. Each particle is aged first and removed if spent; survivors are recoloured, pushed,
 * turned, moved and grown, and the bounds are rebuilt from them. The emitter calls UpdateParticles
 * after emitting, so new particles are aged in the frame that creates them. An empty array is the
 * moment when autodestruct may remove the game object, with a small state recording whether
 * particles have been seen.
 */
#include "Runtime/Particles/Legacy/ParticleAnimator.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kAnimatorSeed = 2;
const uint32_t kAnimatorHideFlag = 2048;
ParticleRandom s_AnimatorRandom(kAnimatorSeed);

Object* ParticleAnimatorFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ParticleAnimator>(label);
}

// The four bytes as one word, r in the low byte.
uint32_t PackColor(ColorRGBA32 c)
{
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.a) << 24;
}

ColorRGBA32 UnpackColor(uint32_t v)
{
    return ColorRGBA32(static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24));
}

float ClampDamping(float v)
{
    // The negated test also sends NaN to 0.
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// A colour key serialized as "ColorRGBA" version 2 with one packed member.
struct ColorKey
{
    // A reference, so a read through the temporary key lands directly in the animator's colour
    // array.
    ColorRGBA32& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = PackColor(color);
        transfer.Transfer(rgba, "rgba", 1);
        color = UnpackColor(rgba);
    }
};
}

// Blends two channels per multiplication: red and blue in one word, green and alpha in the other,
// with a spare byte above each. Negative differences wrap as unsigned values and the masks drop
// the spill. A channel going from 0 to 255 at weight 128 gives 32640 >> 8 = 127; at weight 255 it
// reaches 254, not 255.
ColorRGBA32 LerpColorRGBA32(ColorRGBA32 a, ColorRGBA32 b, uint32_t f)
{
    const uint32_t c0 = PackColor(a), c1 = PackColor(b);
    const uint32_t rb = c0 & 0x00FF00FFu;
    const uint32_t ag = c0 & 0xFF00FF00u;
    const uint32_t outRB = (rb + ((f * ((c1 & 0x00FF00FFu) - rb)) >> 8)) & 0x00FF00FFu;
    const uint32_t outAG = (f * (((c1 >> 8) & 0x00FF00FFu) - (ag >> 8)) + ag) & 0xFF00FF00u;
    return UnpackColor(outRB | outAG);
}

ParticleAnimator::ParticleAnimator(MemLabelIdentifier label)
    : Orvix::Component(label), m_DoesAnimateColor(true), m_WorldRotationAxis(Vector3f::zero), m_LocalRotationAxis(Vector3f::zero),
      m_SizeGrow(0.0f), m_RndForce(Vector3f::zero), m_Force(Vector3f::zero), m_Damping(1.0f), m_StopSimulation(false),
      m_Autodestruct(kAutodestructOff)
{
    const uint8_t alphas[kColorKeys] = {10, 180, 255, 180, 10};
    for (int i = 0; i < kColorKeys; ++i)
        m_ColorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kKeyNames[kColorKeys] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]", "colorAnimation[3]",
                                                      "colorAnimation[4]"};
    for (int i = 0; i < kColorKeys; ++i)
    {
        ColorKey key{m_ColorAnimation[i]};
        transfer.Transfer(key, kKeyNames[i], kAnimatorHideFlag);
    }
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow", kAnimatorHideFlag);
    transfer.Transfer(m_RndForce, "rndForce", kAnimatorHideFlag);
    transfer.Transfer(m_Force, "force", kAnimatorHideFlag);
    transfer.Transfer(m_Damping, "damping", kAnimatorHideFlag);
    // Clamped on each transfer, but code that sets the public field directly bypasses this.
    m_Damping = ClampDamping(m_Damping);
    transfer.Transfer(m_StopSimulation, "stopSimulation", 1);
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    // Only on or off is stored. Reading "on" keeps a state that is already on, so an animator that
    // has seen particles does not fall back to armed.
    if (transfer.IsReading())
    {
        if (!autodestruct)
            m_Autodestruct = kAutodestructOff;
        else if (m_Autodestruct == kAutodestructOff)
            m_Autodestruct = kAutodestructArmed;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)
INSTANTIATE_OBJECT_TRANSFER(ParticleAnimator)

void ParticleAnimator::ResetRandom() { s_AnimatorRandom.SetSeed(kAnimatorSeed); }

// Particles must have been seen by an update, or the emitter must have emitted and then been
// switched off; otherwise an emitter that has not started yet would be destroyed for being empty.
bool ParticleAnimator::ShouldDestroy(const EmitterParticleInfo& info) const
{
    return m_Autodestruct != kAutodestructOff && IsPlayModeActive() &&
           (m_Autodestruct == kAutodestructParticlesSeen || (info.hasEmitted && !info.isEmitting));
}

void ParticleAnimator::UpdateParticles(ParticleArray& particles, EmitterParticleInfo& info, float dt)
{
    if (particles.empty())
    {
        if (ShouldDestroy(info) && GetGameObjectPtr() != nullptr)
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructParticlesSeen;
    // Stopping also stops ageing, so particles stay until the flag is cleared. The autodestruct
    // state has already advanced above.
    if (m_StopSimulation)
        return;
    info.aabb.Init();

    const Vector3f force = m_Force * dt;
    const Vector3f rndForce = m_RndForce * dt;
    Vector3f axis;
    const Transform* transform = GetTransformPtr();
    // The axis must be in the space the particles are simulated in, so one of the two parts is
    // converted before they are added.
    if (info.useWorldSpace)
        axis = m_WorldRotationAxis + (transform != nullptr ? transform->TransformDirection(m_LocalRotationAxis) : m_LocalRotationAxis);
    else
        axis = (transform != nullptr ? transform->InverseTransformDirection(m_WorldRotationAxis) : m_WorldRotationAxis) + m_LocalRotationAxis;
    axis = axis * dt;
    // Powers of dt make the result independent of the frame rate: a growth of 1 doubles the size
    // each second, and a damping of 0.5 halves the speed each second.
    const float growth = std::pow(1.0f + m_SizeGrow, dt);
    const float keep = std::pow(m_Damping, dt);
    ColorRGBA32 ramp[kColorKeys];
    // Reversed because the lookup below goes by remaining energy, which falls from full to zero as
    // the particle passes from the first key to the last.
    for (int i = 0; i < kColorKeys; ++i)
        ramp[i] = m_ColorAnimation[kColorKeys - 1 - i];

    ParticleRandom& random = s_AnimatorRandom;
    size_t i = 0;
    while (i < particles.size())
    {
        Particle& p = particles[i];
        p.energy -= dt;
        // Written so that a NaN energy also removes the particle.
        if (!(p.energy > 0.0f))
        {
            // The last particle takes the slot and is aged in this same pass.
            p = particles.back();
            particles.resize_uninitialized(particles.size() - 1);
            continue;
        }
        if (m_DoesAnimateColor)
        {
            float t = p.energy * 4.0f / p.startEnergy;
            if (!(t >= 0.0f))
                t = 0.0f; // a negative start energy must not index before the ramp
            else if (t > 4.0f - 0.00001f)
                t = 4.0f - 0.00001f;
            // With start energy 2 and 1.25 left, t is 2.5: j is 2 and f is 128, about halfway
            // between colour keys 2 and 1. The cap just below 4 keeps j + 1 within the ramp.
            const unsigned j = static_cast<unsigned>(t);
            const unsigned f = static_cast<unsigned>((t - static_cast<float>(j)) * 255.0f + 0.5f);
            p.color = LerpColorRGBA32(ramp[j], ramp[j + 1], f);
        }
        const float rx = random.GetFloat();
        const float ry = random.GetFloat();
        const float rz = random.GetFloat();
        // Each factor runs from 1 down to -1 as its draw goes from 0 to 1, so the random force
        // pushes both ways along each axis.
        const Vector3f v = p.velocity * keep + force +
                           Vector3f(rndForce.x * ((1.0f - rx) - rx), rndForce.y * ((1.0f - ry) - ry), rndForce.z * ((1.0f - rz) - rz));
        // Adding the cross product turns the velocity by a small angle about the axis, an
        // approximation that holds for short steps.
        p.velocity = v + Cross(axis, v);
        p.position += p.velocity * dt;
        p.size *= growth;
        info.aabb.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    // An upper bound for a particle that grows through its whole life: size 0.1 with growth 1 and
    // energy 3 gives 0.8. Shrinking particles are largest at birth.
    info.maxParticleSize = m_SizeGrow >= 0.0f ? info.maxEmitterParticleSize * std::pow(1.0f + m_SizeGrow, info.maxEnergy)
                                              : info.maxEmitterParticleSize;
}

void RegisterClass_ParticleAnimator()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_ParticleAnimator, ClassID_Component, "ParticleAnimator", sizeof(ParticleAnimator),
                          &ParticleAnimatorFactory, false, false);
}
