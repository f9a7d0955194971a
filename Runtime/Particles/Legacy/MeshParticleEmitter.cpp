/*
 * Starts particles on a mesh, either at its vertices or at random points of its triangles, and
 * pushes them along the normals there. InitNewParticles copies the mesh data into a Source for one
 * emission, picks the point for each new particle by one of three methods, and hands it to
 * StartAt, which scales, rotates and fills in the particle. Random draws come from one sequence
 * shared by all emitters of this class. The systematic walk instead keeps its place in the
 * emitter, so it continues from one emission to the next.
 */
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kMeshEmitterSeed = 4;
ParticleRandom s_MeshEmitterRandom(kMeshEmitterSeed);

Object* MeshParticleEmitterFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<MeshParticleEmitter>(label);
}
}

// The emitting mesh's data for one emission, in the emitter's frame.
struct MeshParticleEmitter::Source
{
    // Positions and normals are copies in the mesh's own space; scale and rotation are applied
    // later, one particle at a time, in StartAt.
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals; // empty when the mesh has none
    // Points at index data obtained from the mesh and is not freed here, so a Source must not
    // outlive the emission it was built for.
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    int topology = kMeshTopologyTriangles;
    Matrix3x3f scale;
    // Takes a mesh normal through scale and rotation in one step, so its result must not be
    // rotated again.
    Matrix3x3f normalMatrix;
};

MeshParticleEmitter::MeshParticleEmitter(MemLabelIdentifier label)
    : ParticleEmitter(label), m_InterpolateTriangles(false), m_Systematic(false), m_MinNormalVelocity(0.0f), m_MaxNormalVelocity(0.0f),
      m_VertexCounter(0), m_DegenerateReported(false)
{
}

void MeshParticleEmitter::Reset()
{
    ParticleEmitter::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    // The vertex counter and the warning flag are run-time state and are not serialized.
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)
INSTANTIATE_OBJECT_TRANSFER(MeshParticleEmitter)

void MeshParticleEmitter::ResetRandom() { s_MeshEmitterRandom.SetSeed(kMeshEmitterSeed); }

void MeshParticleEmitter::InitNewParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation, size_t first)
{
    ParticleRandom& random = s_MeshEmitterRandom;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;

    Source source;
    if (const Transform* transform = GetTransformPtr())
        transform->GetWorldScale(source.scale);
    // Normals need the inverse transpose of rotation times scale to stay at right angles to a
    // stretched surface. With scale (2, 1, 1) and no rotation, the normal (1, 1, 0) becomes (0.5,
    // 1, 0) before StartAt normalises it.
    source.normalMatrix = rotation;
    source.normalMatrix.Multiply(source.scale);
    // A zero scale on an axis has no inverse. The zero matrix then turns every normal into zero,
    // and particles start without normal speed.
    if (!source.normalMatrix.Invert())
        source.normalMatrix.SetZero();
    source.normalMatrix.Transpose();

    const Mesh* mesh = m_Mesh;
    // Only the first submesh is examined. The vertex count must be above zero because the random
    // path below takes a remainder by it.
    const bool usable = mesh != nullptr && mesh->GetSubMeshCount() > 0 && mesh->GetSubMesh(0).indexCount != 0 && mesh->GetVertexCount() > 0;
    if (!usable)
    {
        // No mesh: every particle starts at the emitter, without normal speed.
        for (size_t i = first; i < particles.size(); ++i)
            StartAt(particles[i], source, Vector3f::zero, Vector3f::zero, velocity, rotation, dt, true);
        return;
    }
    const int vertexCount = mesh->GetVertexCount();
    source.positions.resize(static_cast<size_t>(vertexCount));
    mesh->ExtractVertices(source.positions.data());
    if ((mesh->GetChannelMask() & (1u << kShaderChannelNormal)) != 0)
    {
        source.normals.resize(static_cast<size_t>(vertexCount));
        mesh->ExtractNormals(source.normals.data());
    }
    source.indices = mesh->GetSubMeshIndexPointer(0);
    source.indexCount = mesh->GetSubMesh(0).indexCount;
    source.topology = mesh->GetSubMesh(0).topology;

    if (m_Systematic)
    {
        // The counter survives between emissions, so it may lie beyond the end if the mesh now has
        // fewer vertices.
        if (m_VertexCounter >= vertexCount || m_VertexCounter < 0)
            m_VertexCounter = 0;
        for (size_t i = first; i < particles.size(); ++i)
        {
            // The walk covers the vertices of the whole mesh, not just those the first submesh
            // uses. With 4 vertices and the counter at 3, two particles start at vertices 3 and 0,
            // and the counter ends at 1.
            const size_t k = static_cast<size_t>(m_VertexCounter);
            StartAt(particles[i], source, source.positions[k], source.normals.empty() ? Vector3f::zero : source.normals[k], velocity,
                    rotation, dt, true);
            if (++m_VertexCounter >= vertexCount)
                m_VertexCounter = 0;
        }
    }
    else if (m_InterpolateTriangles)
        InitOnTriangles(particles, source, velocity, rotation, first, dt);
    else
    {
        for (size_t i = first; i < particles.size(); ++i)
        {
            const size_t k = random.Get() % static_cast<uint32_t>(vertexCount);
            StartAt(particles[i], source, source.positions[k], source.normals.empty() ? Vector3f::zero : source.normals[k], velocity,
                    rotation, dt, true);
        }
    }
}

bool MeshParticleEmitter::DrawStripTriangle(const Source& source, uint32_t corners[3])
{
    const uint16_t* idx = source.indices;
    const uint32_t n = source.indexCount;
    // The search below only ends when the strip holds a triangle with three
    // different corners: find out first, so a degenerate strip cannot hang it.
    bool any = false;
    // Any hit also proves that the strip has at least 3 indices, so the remainder by n - 2 below
    // cannot divide by zero.
    for (uint32_t i = 2; i < n && !any; ++i)
        any = idx[i - 2] != idx[i - 1] && idx[i - 1] != idx[i] && idx[i - 2] != idx[i];
    if (!any)
        return false;
    ParticleRandom& random = s_MeshEmitterRandom;
    auto degenerate = [idx](uint32_t k) { return idx[k - 2] == idx[k - 1] || idx[k - 1] == idx[k] || idx[k - 2] == idx[k]; };
    // Here i is the last corner of the triangle: a strip of 5 indices holds 3 triangles, ending at
    // 2, 3 and 4.
    uint32_t i = 2 + random.Get() % (n - 2);
    // A degenerate draw walks forward from a fresh draw; running off the end draws again.
    if (degenerate(i))
    {
        do
        {
            i = 2 + random.Get() % (n - 2);
            // Because the walk stops at the first usable triangle, one that follows a degenerate
            // run is chosen more often than others.
            while (i < n && degenerate(i))
                ++i;
        } while (i >= n);
    }
    corners[0] = idx[i - 2];
    corners[1] = idx[i - 1];
    corners[2] = idx[i];
    return true;
}

void MeshParticleEmitter::InitOnTriangles(ParticleArray& particles, const Source& source, const Vector3f& velocity,
                                          const Matrix3x3f& rotation, size_t first, float dt)
{
    const bool strip = source.topology == kMeshTopologyTriangleStrip;
    // Other topologies have no triangles to draw from; returning here leaves the new particles
    // zero-filled.
    if (source.topology != kMeshTopologyTriangles && !strip)
        return;
    if (strip && source.indexCount < 3)
        return;
    ParticleRandom& random = s_MeshEmitterRandom;
    for (size_t i = first; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        // Energy is drawn before the triangle, which fixes the order of the draws; StartAt is then
        // told not to draw it a second time.
        StartParticleEnergy(random, p, dt);
        uint32_t corners[3] = {0, 0, 0};
        if (strip)
        {
            if (!DrawStripTriangle(source, corners))
            {
                if (!m_DegenerateReported)
                {
                    m_DegenerateReported = true;
                    WarningStringWithContext("The emitter mesh's triangle strip has no triangle with three different corners: no "
                                             "particles are emitted from it.",
                                             GetInstanceID());
                }
                // Unstarted particles stay zero-filled and die at the next update.
                p = Particle();
                return;
            }
        }
        else
        {
            const uint32_t triangles = source.indexCount / 3;
            const uint32_t t = triangles != 0 ? random.Get() % triangles : 0;
            // Triangle t owns three consecutive indices: t = 2 reads 6, 7 and 8.
            for (int c = 0; c < 3; ++c)
                corners[c] = source.indices[t * 3 + c];
        }
        const float d1 = random.GetFloat();
        float a = random.GetFloat();
        float b = d1;
        // Two free weights cover a parallelogram; folding the far half back keeps the point inside
        // the triangle. Draws of a = 0.75 and b = 0.5 become 0.25 and 0.5, leaving c = 0.25, where
        // the unfolded pair would give -0.25.
        if (a + b > 1.0f)
        {
            a = 1.0f - a;
            b = 1.0f - b;
        }
        const float c = (1.0f - b) - a;
        const size_t vertexCount = source.positions.size();
        if (corners[0] >= vertexCount || corners[1] >= vertexCount || corners[2] >= vertexCount)
            continue; // an index beyond the vertices leaves the particle zero-filled
        const Vector3f point = source.positions[corners[0]] * b + source.positions[corners[1]] * a + source.positions[corners[2]] * c;
        Vector3f normal = Vector3f::zero;
        // The blend of unit normals is usually shorter than 1; StartAt restores its length.
        if (!source.normals.empty())
            normal = source.normals[corners[0]] * b + source.normals[corners[1]] * a + source.normals[corners[2]] * c;
        StartAt(p, source, point, normal, velocity, rotation, dt, false);
    }
}

void MeshParticleEmitter::StartAt(Particle& p, const Source& source, const Vector3f& point, const Vector3f& normal,
                                  const Vector3f& velocity, const Matrix3x3f& rotation, float dt, bool drawEnergy)
{
    ParticleRandom& random = s_MeshEmitterRandom;
    if (drawEnergy)
        StartParticleEnergy(random, p, dt);
    const Vector3f local = source.scale.MultiplyVector3(point);
    Vector3f n = source.normals.empty() ? Vector3f::zero : source.normalMatrix.MultiplyVector3(normal);
    // A zero normal, from a mesh without normals or a scale that cannot be inverted, stays zero
    // instead of being divided by its length.
    const float lengthSq = SqrMagnitude(n);
    if (lengthSq != 0.0f)
        n = n / std::sqrt(lengthSq);
    // This assigns the position from the emitter's path, so the mesh point must be added after it.
    StartParticlePosition(random, p, velocity, dt);
    p.position += rotation.MultiplyVector3(local);
    const float r = random.GetFloat();
    // A draw of 0 gives the maximum and 1 the minimum; a negative result pushes the particle
    // against the normal. The draw is made even for a zero normal, so such meshes use the same
    // number of draws here.
    const float speed = m_MinNormalVelocity * r + m_MaxNormalVelocity * (1.0f - r);
    p.velocity = velocity + n * speed;
    p.velocity += rotation.MultiplyVector3(RandomBallVector(random, m_RndVelocity, -1.0f));
    StartParticleTail(random, p);
    GetInfo().aabb.Encapsulate(p.position);
}

void RegisterClass_MeshParticleEmitter()
{
    // The parent class needs its record before this class can be registered under it.
    if (Object::GetClassRecord(ClassID_ParticleEmitter) == nullptr)
        RegisterClassByID(ClassID_ParticleEmitter);
    Object::RegisterClass(ClassID_MeshParticleEmitter, ClassID_ParticleEmitter, "MeshParticleEmitter", sizeof(MeshParticleEmitter),
                          &MeshParticleEmitterFactory, false, false);
}
