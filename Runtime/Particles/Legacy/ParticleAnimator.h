#pragma once
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Class 12: ages, colours, pushes and moves the particles of the emitter on
// its game object, and may destroy the game object once they are gone.
class ParticleAnimator : public Orvix::Component
{
public:
    enum { kColorKeys = 5 };
    // The autodestruct states.
    enum { kAutodestructOff = 0, kAutodestructArmed = 1, kAutodestructParticlesSeen = 2 };

    explicit ParticleAnimator(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(ParticleAnimator)
    DECLARE_OBJECT_SERIALIZE()

    static void ResetRandom();

    void UpdateParticles(ParticleArray& particles, EmitterParticleInfo& info, float dt);
    bool ShouldDestroy(const EmitterParticleInfo& info) const;

    bool GetAutodestruct() const { return m_Autodestruct != kAutodestructOff; }
    void SetAutodestruct(bool on) { m_Autodestruct = on ? kAutodestructArmed : kAutodestructOff; }
    int GetAutodestructState() const { return m_Autodestruct; }

    bool m_DoesAnimateColor;
    ColorRGBA32 m_ColorAnimation[kColorKeys];
    Vector3f m_WorldRotationAxis;
    Vector3f m_LocalRotationAxis;
    float m_SizeGrow;
    Vector3f m_RndForce;
    Vector3f m_Force;
    float m_Damping;
    bool m_StopSimulation;

private:
    int m_Autodestruct;
};

// The packed blend of two RGBA32 colours with an 8-bit weight (0 gives a).
ColorRGBA32 LerpColorRGBA32(ColorRGBA32 a, ColorRGBA32 b, uint32_t weight);

void RegisterClass_ParticleAnimator();
