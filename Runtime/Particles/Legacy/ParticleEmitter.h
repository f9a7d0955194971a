#pragma once
#include <cstdint>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class ParticleAnimator;

// One particle of the legacy components: 48 bytes, rotation in radians.
struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "twelve 32-bit fields");

// The scripts' particle record: rotation in degrees, colour as floats.
struct ScriptParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBAf color;
};
static_assert(sizeof(ScriptParticle) == 60, "fifteen floats");

// What the emitter shares with its animator, collider and renderer each frame.
struct EmitterParticleInfo
{
    MinMaxAABB aabb;
    float maxEmitterParticleSize = 0.0f;
    float maxParticleSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = true;
    bool hasEmitted = false;
    bool isEmitting = false;
};

typedef dynamic_array<Particle> ParticleArray;

const int kMaxLegacyParticles = 16250;

// Class 88: the abstract base of the legacy emitters. Creates particles at a
// random rate each frame, then hands them to the animator and collider on its
// game object and queues the renderer. Main thread.
class ParticleEmitter : public Orvix::Component
{
public:
    explicit ParticleEmitter(MemLabelIdentifier label);
    ~ParticleEmitter() override;

    ORVIX_DECLARE_CLASS_ID(ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;

    // The per-frame entry: every live emitter with the frame's delta time.
    static void UpdateAllEmitters();
    // Empties the live list (module cleanup, tests).
    static void ClearLiveList();
    // Reseeds the emission generator (level loads).
    static void ResetEmissionRandom();
    static ParticleRandom& GetEmissionRandom();

    void UpdateEmitter(float dt);
    // Appends count particles now (nothing for count <= 0).
    void EmitParticles(int count, float inverseDt);
    // Appends one particle as given; rotation and spin in degrees.
    void EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy, ColorRGBA32 color,
                      float rotationDegrees, float angularVelocityDegrees);
    void ClearParticles();
    // False, with the error logged, when the range lies outside the particles.
    [[nodiscard]] bool CopyParticlesOut(ScriptParticle* target, int first, int count) const;
    void CopyParticlesIn(const ScriptParticle* source, int count);
    // Snaps the emitter positions to the transform (world space) or zero.
    void ResetEmitterPositions();

    void SetEmit(bool emit);
    bool IsEmitting() const { return m_Emit; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEnabled() const { return m_Enabled; }
    bool IsLinked() const { return m_Linked; }

    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    EmitterParticleInfo& GetInfo() { return m_Info; }
    const EmitterParticleInfo& GetInfo() const { return m_Info; }
    float GetEmissionRemainder() const { return m_EmissionRemainder; }

    bool m_Enabled;
    bool m_Emit;
    float m_MinSize, m_MaxSize;
    float m_MinEnergy, m_MaxEnergy;
    float m_MinEmission, m_MaxEmission;
    Vector3f m_WorldVelocity;
    Vector3f m_LocalVelocity;
    Vector3f m_RndVelocity;
    float m_EmitterVelocityScale;
    Vector3f m_TangentVelocity;
    float m_AngularVelocity;    // degrees per second
    float m_RndAngularVelocity; // degrees per second
    bool m_RndRotation;
    bool m_UseWorldSpace;
    bool m_OneShot;

protected:
    // Gives every particle from `first` to the end its start state.
    virtual void InitNewParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation, size_t first) = 0;
    // The energy draw of a new particle.
    void StartParticleEnergy(ParticleRandom& random, Particle& p, float dt) const;
    // Rotation, spin, colour and size: the common tail of every particle start.
    void StartParticleTail(ParticleRandom& random, Particle& p) const;
    // A random point along this frame's emitter path and velocity.
    void StartParticlePosition(ParticleRandom& random, Particle& p, const Vector3f& velocity, float dt) const;

    Vector3f m_EmitterPosition;
    Vector3f m_PreviousEmitterPosition;

private:
    void EmitForFrame(float dt);
    void UpdateListMembership();
    void Link();
    void Unlink();

    ParticleArray m_Particles;
    EmitterParticleInfo m_Info;
    float m_EmissionRemainder;
    bool m_FirstEmission;
    bool m_Linked;
    ParticleEmitter* m_Previous;
    ParticleEmitter* m_Next;
};

// A vector in the ball (or shell) of the given extents from three draws; u
// is the third draw's value as passed through `shell`: ρ = u^(1/3).
Vector3f RandomBallVector(ParticleRandom& random, const Vector3f& extents, float minRange);

// Float to byte as the legacy components convert colours.
uint8_t LegacyColorByte(float value);

void RegisterClass_ParticleEmitter();
