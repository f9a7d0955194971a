#pragma once
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Mesh;

// Class 87: starts particles on the vertices or triangles of a mesh and
// pushes them along its normals.
class MeshParticleEmitter : public ParticleEmitter
{
public:
    explicit MeshParticleEmitter(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(MeshParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;

    static void ResetRandom();
    int GetVertexCounter() const { return m_VertexCounter; }

    bool m_InterpolateTriangles;
    bool m_Systematic;
    float m_MinNormalVelocity;
    float m_MaxNormalVelocity;
    PPtr<Mesh> m_Mesh;

protected:
    void InitNewParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation, size_t first) override;

private:
    struct Source;
    // The start of one particle at a source point; the triangle path has drawn its energy already.
    void StartAt(Particle& p, const Source& source, const Vector3f& point, const Vector3f& normal, const Vector3f& velocity,
                 const Matrix3x3f& rotation, float dt, bool drawEnergy);
    void InitOnTriangles(ParticleArray& particles, const Source& source, const Vector3f& velocity, const Matrix3x3f& rotation,
                         size_t first, float dt);
    // A strip triangle with three different corners, from a bounded search; false when the strip has none.
    bool DrawStripTriangle(const Source& source, uint32_t corners[3]);

    int m_VertexCounter;         // next vertex of the systematic walk
    bool m_DegenerateReported;   // an unusable strip is reported once
};

void RegisterClass_MeshParticleEmitter();
