/*
 * Gives the legacy suites a common start: known random sequences, component builders, a
 * predictable floor to collide with and ready-made particles. The fixture reseeds the generators
 * before each test and cleans up after it, while FloorRaycast stands in for the physics service
 * through a slot override made by the test itself.
 */
#pragma once
// Shared by the legacy particle suites: emitters, animators and colliders on
// game objects made for a test, with the module's generators reseeded.
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Tests/Particles/ParticleTestSupport.h"

namespace LegacyParticleTest
{
using namespace ParticleTest;

class LegacyFixture : public ParticleFixture
{
protected:
    void SetUp() override
    {
        // The generators are shared by all emitters and animators, so without a reset a test's
        // results would depend on which tests ran before it.
        ParticleFixture::SetUp();
        ParticleEmitter::ResetEmissionRandom();
        EllipsoidParticleEmitter::ResetRandom();
        MeshParticleEmitter::ResetRandom();
        ParticleAnimator::ResetRandom();
    }

    void TearDown() override
    {
        // Cleared while the emitters still exist, before the base class tears down.
        ParticleEmitter::ClearLiveList();
        ParticleFixture::TearDown();
        for (int id : objects)
            DestroyObjectWithChecks(Object::IDToPointer(id));
    }

    template<class T>
    T* Add(GameObject& go)
    {
        // Gives null when no component was added or when it has another type, so callers must
        // check the result.
        return dynamic_cast<T*>(AddComponent(go, T::kClassID, nullptr, nullptr));
    }

    // An ellipsoid emitter that emits nothing by itself, at `position`.
    EllipsoidParticleEmitter* MakeEmitter(const char* name, const Vector3f& position = Vector3f::zero)
    {
        GameObject* go = SceneTest::MakePlacedGameObject(made, name, position, nullptr);
        EllipsoidParticleEmitter* emitter = Add<EllipsoidParticleEmitter>(*go);
        EXPECT_NE(nullptr, emitter);
        // The EXPECT above records a failure but does not stop, so a null emitter still gets this
        // far.
        if (emitter != nullptr)
            emitter->SetEmit(false);
        return emitter;
    }

    std::vector<int> objects; // destroyed after the game objects
};

// A raycast service with one hit plane y = planeY facing up.
class FloorRaycast : public IRaycast
{
public:
    explicit FloorRaycast(float y) : planeY(y) {}
    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) override
    {
        // Counted before any test of the ray, so a refused cast counts too.
        ++casts;
        // Only a ray going down can meet the floor. This also keeps the division below away from
        // zero.
        if (layerMask == 0 || ray.m_Direction.y >= 0.0f)
            return false;
        // From y = 0.1 straight down to a floor at 0: (0 - 0.1) / -1 = 0.1. An origin already
        // below the floor gives a negative value and no hit.
        const float distance = (planeY - ray.m_Origin.y) / ray.m_Direction.y;
        if (distance < 0.0f || distance > maxDistance)
            return false;
        hit.point = ray.m_Origin + ray.m_Direction * distance;
        hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
        hit.distance = distance;
        hit.collider = nullptr;
        return true;
    }
    Orvix::GameObject* GetHitGameObject(const RaycastHit&) override { return hitObject; }
    float planeY;
    int casts = 0;
    Orvix::GameObject* hitObject = nullptr;
};

inline Particle MakeParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy)
{
    Particle p = Particle();
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    p.energy = energy;
    // Starts the particle at full life; a test that wants an older one lowers only the energy
    // afterwards.
    p.startEnergy = energy;
    p.color = ColorRGBA32(255, 255, 255, 255);
    return p;
}
}
