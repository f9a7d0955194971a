/*
 * Places new particles on or in an emitter shape and points their velocities along it. Start draws
 * a local position and direction for each particle according to the type, and ApplySample scales,
 * transforms and writes them. It adds to the stored position and keeps only the length of the
 * stored velocity, so the start values must be in the storage beforehand. Mesh shapes read tables
 * that AttachMesh or BuildMeshCache fills in advance. The samples come from one generator, so the
 * number and order of draws decide where later particles land.
 */
#include "Runtime/Particles/Modules/ShapeModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Geometry/TriStripper.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const float kShapeTwoPi = 6.2831855f;
const float kShapePi = 3.1415927f;

Vector3f ShapeNormalize3(const Vector3f& v)
{
    const float length = Magnitude(v);
    // Vectors too short to give a reliable direction become zero instead of being divided by a
    // tiny length.
    return length > 1e-5f ? v / length : Vector3f::zero;
}

void ShapeNormalize2(float& x, float& y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length > 1e-5f)
    {
        x /= length;
        y /= length;
    }
    else
        x = y = 0.0f;
}

// A unit direction spread evenly over the sphere (two draws).
Vector3f RandomUnitDirection(ParticleRandom& random)
{
    const float u1 = random.GetFloat();
    // Equal steps of height cut equal areas from a sphere, so an evenly drawn z spreads the
    // directions without crowding the poles. u1 = 0.25 gives z = 0.5.
    const float z = (1.0f - u1) - u1;
    const float phi = (1.0f - random.GetFloat()) * kShapeTwoPi;
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(s * std::cos(phi), s * std::sin(phi), z);
}

// A point of the unit disc for a scattered cone direction (two draws).
void RandomDiscPoint(ParticleRandom& random, float& qx, float& qy)
{
    const float phi = (1.0f - random.GetFloat()) * kShapeTwoPi;
    // The square root makes the points even by area: a draw of 0.75 gives rho = 0.5, and the disc
    // inside half the radius holds a quarter of the area.
    const float rho = std::sqrt(1.0f - random.GetFloat());
    qx = rho * std::cos(phi);
    qy = rho * std::sin(phi);
}

float ClampFloat(float v, float lo, float hi)
{
    if (!(v >= lo)) // NaN takes the lower bound
        return lo;
    return v > hi ? hi : v;
}

float ChannelByteToFloat(uint8_t v) { return static_cast<float>(v) / 255.0f; }

uint8_t ChannelFloatToByte(float v)
{
    // The negated comparison sends NaN to 0 as well, so the cast below sees only values from 0 to
    // 1. Adding 0.5 rounds to nearest: 0.5 becomes 128.
    if (!(v >= 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
}

// Without a mesh the tables start empty and m_HasMesh is false, which StartMesh and GetBounds both
// check. Angle and arc are in degrees.
ShapeModule::ShapeModule(Object* owner)
    : ParticleSystemModule(true), type(kShapeConeBase), radius(1.0f), angle(25.0f), length(5.0f), boxX(1.0f), boxY(1.0f), boxZ(1.0f),
      arc(360.0f), placementMode(kMeshPlacementVertex), randomDirection(false), m_MeshUser(owner), m_HasMesh(false), m_Vertices(kMemParticles),
      m_Triangles(kMemParticles), m_TotalArea(0.0f)
{
}

// The order and names of these calls form the serialized layout. Only the mesh reference is
// stored; the tables made from it have to be built after loading. The version check stands last
// because it needs the type already read and must override the randomDirection just read.
template<class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferBase(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(radius, "radius");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    transfer.Transfer(arc, "arc");
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(randomDirection, "randomDirection");
    transfer.Align();
    // Version 1 cones always scattered their directions.
    if (transfer.IsOldVersion(1) && type == kShapeConeBase)
        randomDirection = true;
}

INSTANTIATE_OBJECT_TRANSFER(ShapeModule)

void ShapeModule::Validate()
{
    // The clamp relies on kShapeLine being the highest shape value, so a shape added after it
    // needs this bound moved. The mesh placement bound below works the same way.
    type = std::min(std::max(type, 0), static_cast<int>(kShapeLine));
    placementMode = std::min(std::max(placementMode, 0), static_cast<int>(kMeshPlacementTriangle));
    angle = ClampFloat(angle, 0.0f, 90.0f);
    // Spheres and circles reuse the position as the direction. A radius of 0 would make that
    // direction zero, and with it the particle's velocity. The negated tests here and below also
    // replace NaN.
    if (!(radius > 0.01f))
        radius = 0.01f;
    if (!(length > 0.0f))
        length = 0.0f;
    if (!(boxX > 0.0f))
        boxX = 0.0f;
    if (!(boxY > 0.0f))
        boxY = 0.0f;
    if (!(boxZ > 0.0f))
        boxZ = 0.0f;
    arc = ClampFloat(arc, 0.0f, 360.0f);
}

void ShapeModule::SeedRandom(const ParticleSystemMainState& mainState)
{
    // A non-zero system seed makes the shape repeat the same sequence each time it is seeded; 0
    // takes the next counter value instead.
    generator.SetSeed(mainState.randomSeed != 0 ? mainState.randomSeed : NextSeedCounter());
}

void ShapeModule::ApplySample(const ParticleSystemRuntimeState& state, ParticleStorage& storage, const Matrix4x4f& emissionMatrix,
                              size_t i, Vector3f p, Vector3f d, bool randomize)
{
    // Drawn after the shape's own draws, so switching randomization on consumes two more values
    // per particle and shifts the samples of all that follow.
    if (randomize)
        d = RandomUnitDirection(generator);
    d = ShapeNormalize3(d);
    p = Scale(p, state.emitterScale);
    p = emissionMatrix.MultiplyVector3(p);
    storage.position[i] = storage.position[i] + p;
    // Only the speed is taken from the old velocity; its direction is replaced. The emitter scale
    // stretches the position above but not the direction.
    storage.velocity[i] = emissionMatrix.MultiplyVector3(d * Magnitude(storage.velocity[i]));
    if (storage.usesAxisOfRotation)
    {
        const Vector3f zAxis(0.0f, 0.0f, 1.0f);
        Vector3f a = Cross(zAxis, d);
        // The axis is perpendicular to z and the direction: a direction of +x gives the axis +y.
        // Within about 6 degrees of z the cross product is too short to trust (squared length 0.01
        // or less), so the position is tried, then a fixed y axis. A box without randomization
        // always needs this, as its direction is z itself.
        if (SqrMagnitude(a) <= 0.01f)
            a = Cross(zAxis, p);
        if (SqrMagnitude(a) <= 0.01f)
            a = Vector3f(0.0f, 1.0f, 0.0f);
        storage.axisOfRotation[i] = a / Magnitude(a);
    }
}

void ShapeModule::Start(const ParticleSystemRuntimeState& state, ParticleStorage& storage, const Matrix4x4f& emissionMatrix,
                        size_t first)
{
    const size_t count = storage.array_size();
    // Degrees to radians: an angle of 90 gives (0.25 + 0.25) * pi = pi / 2.
    const float angleRad = (angle / 360.0f + angle / 360.0f) * kShapePi;
    const float arcRad = (arc / 360.0f + arc / 360.0f) * kShapePi;
    const float sa = std::sin(angleRad);
    const float ca = std::cos(angleRad);
    ParticleRandom& g = generator;
    switch (type)
    {
        case kShapeSphere:
        case kShapeHemisphere:
            for (size_t i = first; i < count; ++i)
            {
                const float u1 = g.GetFloat();
                const float z = (1.0f - u1) - u1;
                const float phi = (1.0f - g.GetFloat()) * kShapeTwoPi;
                // The cube root fills the ball evenly by volume. A draw of 0.125 gives k = 0.5,
                // matching the eighth of the volume that lies within half the radius.
                const float k = std::pow(g.GetFloat(), 0.33333334f);
                const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
                Vector3f p = Vector3f(k * s * std::cos(phi), k * s * std::sin(phi), k * z) * radius;
                // Folding the lower half upwards, rather than drawing again, keeps the number of
                // draws per particle constant.
                if (type == kShapeHemisphere)
                    p.z = std::fabs(p.z);
                ApplySample(state, storage, emissionMatrix, i, p, p, randomDirection);
            }
            break;
        case kShapeSphereShell:
        case kShapeHemisphereShell:
            for (size_t i = first; i < count; ++i)
            {
                Vector3f p = RandomUnitDirection(g) * radius;
                if (type == kShapeHemisphereShell)
                    p.z = std::fabs(p.z);
                ApplySample(state, storage, emissionMatrix, i, p, p, randomDirection);
            }
            break;
        case kShapeConeBase:
            for (size_t i = first; i < count; ++i)
            {
                const float phi = (1.0f - g.GetFloat()) * kShapeTwoPi;
                const float rho = std::sqrt(1.0f - g.GetFloat());
                const Vector3f p(radius * rho * std::cos(phi), radius * rho * std::sin(phi), 0.0f);
                // The direction leans with the distance from the axis. At an angle of 30 degrees a
                // particle at the centre goes straight along z, one at the rim leans the full 30,
                // and one halfway out about 16.
                float qx = rho * std::cos(phi);
                float qy = rho * std::sin(phi);
                // For this shape randomDirection means a second, independent disc point, so
                // directions stay inside the cone. That is why ApplySample gets false; passing the
                // flag on would scatter them over the whole sphere.
                if (randomDirection)
                    RandomDiscPoint(g, qx, qy);
                ApplySample(state, storage, emissionMatrix, i, p, Vector3f(sa * qx, sa * qy, ca), false);
            }
            break;
        case kShapeBox:
        {
            const Vector3f h = Vector3f(boxX, boxY, boxZ) * 0.5f;
            for (size_t i = first; i < count; ++i)
            {
                // Each draw has its own statement because C++ leaves the evaluation order of
                // function arguments open, and the sequence must be the same everywhere. With h.x
                // = 2, u1 = 0.25 gives x = 1.5 - 0.5 = 1.
                const float u1 = g.GetFloat();
                const float u2 = g.GetFloat();
                const float u3 = g.GetFloat();
                const Vector3f p((1.0f - u1) * h.x - u1 * h.x, (1.0f - u2) * h.y - u2 * h.y, (1.0f - u3) * h.z - u3 * h.z);
                ApplySample(state, storage, emissionMatrix, i, p, Vector3f(0.0f, 0.0f, 1.0f), randomDirection);
            }
            break;
        }
        case kShapeMesh:
            StartMesh(state, storage, emissionMatrix, first);
            break;
        case kShapeConeBaseRim:
            for (size_t i = first; i < count; ++i)
            {
                const float phi = (1.0f - g.GetFloat()) * kShapeTwoPi;
                float ex = std::cos(phi);
                float ey = std::sin(phi);
                ShapeNormalize2(ex, ey);
                const Vector3f p(radius * ex, radius * ey, 0.0f);
                float qx = ex;
                float qy = ey;
                if (randomDirection)
                    RandomDiscPoint(g, qx, qy);
                ApplySample(state, storage, emissionMatrix, i, p, Vector3f(sa * qx, sa * qy, ca), false);
            }
            break;
        case kShapeConeVolume:
            for (size_t i = first; i < count; ++i)
            {
                const float phi = (1.0f - g.GetFloat()) * kShapeTwoPi;
                const float rho = std::sqrt(1.0f - g.GetFloat());
                // n has unit length, so t is a distance along the particle's own slanted line and
                // not a height. The point starts on the base disc and moves out along the
                // direction it will fly in.
                const float t = length * g.GetFloat();
                const Vector3f dir(sa * rho * std::cos(phi), sa * rho * std::sin(phi), ca);
                const Vector3f n = ShapeNormalize3(dir);
                const Vector3f p(radius * rho * std::cos(phi) + t * n.x, radius * rho * std::sin(phi) + t * n.y, t * n.z);
                ApplySample(state, storage, emissionMatrix, i, p, dir, randomDirection);
            }
            break;
        case kShapeConeSurface:
            for (size_t i = first; i < count; ++i)
            {
                const float phi = (1.0f - g.GetFloat()) * kShapeTwoPi;
                float ex = std::cos(phi);
                float ey = std::sin(phi);
                ShapeNormalize2(ex, ey);
                const Vector3f dir(sa * ex, sa * ey, ca);
                const Vector3f n = ShapeNormalize3(dir);
                const float t = length * g.GetFloat();
                const Vector3f p(radius * ex + t * n.x, radius * ey + t * n.y, t * n.z);
                ApplySample(state, storage, emissionMatrix, i, p, dir, randomDirection);
            }
            break;
        case kShapeCircle:
            for (size_t i = first; i < count; ++i)
            {
                const float theta = arcRad * (1.0f - g.GetFloat());
                // The radius is drawn evenly, without the square root of the cone base, so
                // particles are denser near the centre: half of them lie within half the radius.
                // theta runs from the x axis up to the arc.
                const float r = radius * (1.0f - g.GetFloat());
                const Vector3f p(r * std::cos(theta), r * std::sin(theta), 0.0f);
                ApplySample(state, storage, emissionMatrix, i, p, p, randomDirection);
            }
            break;
        case kShapeCircleEdge:
            for (size_t i = first; i < count; ++i)
            {
                const float theta = arcRad * (1.0f - g.GetFloat());
                const Vector3f p(radius * std::cos(theta), radius * std::sin(theta), 0.0f);
                ApplySample(state, storage, emissionMatrix, i, p, p, randomDirection);
            }
            break;
        case kShapeLine:
            for (size_t i = first; i < count; ++i)
            {
                const float u1 = g.GetFloat();
                const Vector3f p((1.0f - u1) * radius - u1 * radius, 0.0f, 0.0f);
                ApplySample(state, storage, emissionMatrix, i, p, Vector3f(0.0f, 1.0f, 0.0f), randomDirection);
            }
            break;
        default:
            break;
    }
}

void ShapeModule::StartMesh(const ParticleSystemRuntimeState& state, ParticleStorage& storage, const Matrix4x4f& emissionMatrix,
                            size_t first)
{
    // Without tables the particles keep the position and velocity they already have. The check
    // also keeps the modulo below from dividing by zero. Vertex placement needs at least one
    // usable triangle too, though it never reads it.
    if (!m_HasMesh || m_Vertices.empty() || m_Triangles.empty())
        return;
    const size_t count = storage.array_size();
    const uint32_t vertexCount = static_cast<uint32_t>(m_Vertices.size());
    for (size_t i = first; i < count; ++i)
    {
        Vector3f p, d;
        float m[4];
        if (placementMode == kMeshPlacementVertex)
        {
            const ShapeVertex& v = m_Vertices[generator.Get() % vertexCount];
            p = v.position;
            d = v.normal;
            for (int c = 0; c < 4; ++c)
                m[c] = ChannelByteToFloat(v.color[c]);
        }
        else
        {
            // Triangles are chosen in proportion to their area by walking a running sum. With
            // areas 6, 3, 1 and a target of 7, the sum passes 6 and stops at 9, the second
            // triangle. The table is sorted largest first, so the walk usually ends early.
            const float target = (1.0f - generator.GetFloat()) * m_TotalArea;
            size_t chosen = 0;
            float sum = 0.0f;
            bool reached = false;
            for (size_t t = 0; t < m_Triangles.size(); ++t)
            {
                sum += m_Triangles[t].area;
                if (sum >= target)
                {
                    chosen = t;
                    reached = true;
                    break;
                }
            }
            // The total was summed in mesh order and the walk adds in sorted order, so rounding
            // can leave the sum just short of the target. The largest triangle is used then.
            if (!reached)
                chosen = 0;
            const ShapeTriangle& tri = m_Triangles[chosen];
            float beta = generator.GetFloat();
            float gamma = generator.GetFloat();
            // Two free draws cover a parallelogram; pairs beyond the diagonal are mirrored back
            // into the triangle. 0.8 and 0.6 become 0.2 and 0.4, leaving 0.4 for the third weight.
            if (beta + gamma > 1.0f)
            {
                beta = 1.0f - beta;
                gamma = 1.0f - gamma;
            }
            float w0 = beta, w1 = gamma, w2 = 1.0f - beta - gamma;
            if (placementMode == kMeshPlacementEdge)
            {
                // Edges are equally likely whatever their length. The weight of the corner
                // opposite the edge is split between the other two, so the sum stays 1: (0.2, 0.4,
                // 0.4) on edge 0 becomes (0.4, 0, 0.6).
                const uint32_t edge = generator.Get() % 3u;
                if (edge == 0) // index0-index2
                {
                    w0 = beta + gamma / 2.0f;
                    w1 = 0.0f;
                    w2 = 1.0f - beta - gamma + gamma / 2.0f;
                }
                else if (edge == 1) // index1-index2
                {
                    w0 = 0.0f;
                    w1 = gamma + beta / 2.0f;
                    w2 = 1.0f - beta - gamma + beta / 2.0f;
                }
                else // index0-index1
                {
                    const float rest = 1.0f - beta - gamma;
                    w0 = beta + rest / 2.0f;
                    w1 = gamma + rest / 2.0f;
                    w2 = 0.0f;
                }
            }
            const ShapeVertex& a = m_Vertices[tri.index0];
            const ShapeVertex& b = m_Vertices[tri.index1];
            const ShapeVertex& c = m_Vertices[tri.index2];
            p = a.position * w0 + b.position * w1 + c.position * w2;
            d = a.normal * w0 + b.normal * w1 + c.normal * w2;
            for (int ch = 0; ch < 4; ++ch)
                m[ch] = ChannelByteToFloat(a.color[ch]) * w0 + ChannelByteToFloat(b.color[ch]) * w1 + ChannelByteToFloat(c.color[ch]) * w2;
        }
        ApplySample(state, storage, emissionMatrix, i, p, d, randomDirection);
        // Tints the start colour already in the storage. Adding 1 before the shift makes 255 an
        // exact identity (255 * 256 >> 8 = 255), while a mesh channel of 0 still gives 0.
        ColorRGBA32& color = storage.color[i];
        for (int ch = 0; ch < 4; ++ch)
            color[ch] = static_cast<uint8_t>((color[ch] * (ChannelFloatToByte(m[ch]) + 1u)) >> 8);
    }
}

void ShapeModule::BuildMeshTables(const ShapeVertex* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                                  const AABB& meshBounds)
{
    // The old tables go first, so the arguments must not point into them, and an empty vertex list
    // leaves the module without a mesh.
    ClearMesh();
    if (vertexCount <= 0)
        return;
    m_Vertices.assign(vertices, vertices + vertexCount);
    // One or two indices left at the end are ignored: 7 indices give 2 triangles.
    for (int t = 0; t + 2 < indexCount; t += 3)
    {
        ShapeTriangle tri;
        tri.index0 = indices[t];
        tri.index1 = indices[t + 1];
        tri.index2 = indices[t + 2];
        // StartMesh looks vertices up without a range check, so a triangle with an index outside
        // the table must not get in.
        if (tri.index0 >= vertexCount || tri.index1 >= vertexCount || tri.index2 >= vertexCount)
            continue;
        const Vector3f& A = vertices[tri.index0].position;
        const Vector3f& B = vertices[tri.index1].position;
        const Vector3f& C = vertices[tri.index2].position;
        tri.area = 0.5f * Magnitude(Cross(B - A, C - A));
        m_TotalArea += tri.area;
        m_Triangles.push_back(tri);
    }
    // The stable sort keeps triangles of equal area in mesh order, so one seed picks the same
    // triangles on each build.
    std::stable_sort(m_Triangles.begin(), m_Triangles.end(), [](const ShapeTriangle& x, const ShapeTriangle& y) { return x.area > y.area; });
    m_MeshBounds = meshBounds;
    m_HasMesh = true;
}

void ShapeModule::AttachMesh()
{
    // The link to the previous mesh is dropped before a new one is made. A module without an owner
    // is not registered with the mesh but still gets its tables.
    m_MeshUser.Clear();
    Object* mesh = m_Mesh.instanceID != 0 ? DereferenceInstanceID(m_Mesh.instanceID, kDereferenceMainThread) : nullptr;
    if (mesh != nullptr && m_MeshUser.GetOwner() != nullptr)
        GetRendererServices().AddMeshUser(*mesh, m_MeshUser);
    BuildMeshCache();
}

void ShapeModule::BuildMeshCache()
{
    // Clearing first means that each early return below leaves no mesh rather than stale tables.
    // Only the first submesh is used. The lookup asks for main-thread access.
    ClearMesh();
    Object* mesh = m_Mesh.instanceID != 0 ? DereferenceInstanceID(m_Mesh.instanceID, kDereferenceMainThread) : nullptr;
    MeshCollisionView view = {};
    if (mesh == nullptr || !GetRendererServices().GetMeshCollisionView(*mesh, view) || view.vertices == nullptr || view.vertexCount == 0 ||
        view.submeshCount == 0 || view.submeshes == nullptr || view.submeshes[0].indices == nullptr)
        return;
    const MeshCollisionSubmesh& submesh = view.submeshes[0];
    dynamic_array<uint16_t> triangles(kMemParticles);
    if (submesh.topology == 0)
        triangles.assign(submesh.indices, submesh.indices + submesh.indexCount);
    else if (submesh.topology == 1)
        StripToTriangles16(submesh.indices, static_cast<int>(submesh.indexCount), triangles);
    else
        return; // other primitives: the mesh is forgotten
    // Indices are 16-bit: vertices past them can never be chosen by a triangle.
    const int vertexCount = static_cast<int>(view.vertexCount < 65536u ? view.vertexCount : 65536u);
    dynamic_array<ShapeVertex> vertices(kMemParticles);
    vertices.resize_uninitialized(static_cast<size_t>(vertexCount));
    // The view check above guarantees at least one vertex to start the box from. The box spans all
    // copied vertices, even those outside the triangles, because vertex placement can pick them.
    MinMaxAABB box(view.vertices[0], view.vertices[0]);
    for (int i = 0; i < vertexCount; ++i)
    {
        vertices[i].position = view.vertices[i];
        // A mesh without normals gives a zero direction unless randomDirection replaces it.
        // Missing colours count as white, which leaves the start colour unchanged.
        vertices[i].normal = view.normals != nullptr ? view.normals[i] : Vector3f::zero;
        vertices[i].color = view.colors != nullptr ? view.colors[i] : ColorRGBA32(255, 255, 255, 255);
        box.m_Min = Min(box.m_Min, view.vertices[i]);
        box.m_Max = Max(box.m_Max, view.vertices[i]);
    }
    BuildMeshTables(vertices.data(), vertexCount, triangles.data(), static_cast<int>(triangles.size()),
                    AABB(box.GetCenter(), (box.m_Max - box.m_Min) * 0.5f));
}

void ShapeModule::ClearMesh()
{
    // Frees the memory as well as the contents. m_MeshBounds keeps its old value, which GetBounds
    // ignores while m_HasMesh is false.
    m_Vertices.clear_dealloc();
    m_Triangles.clear_dealloc();
    m_TotalArea = 0.0f;
    m_HasMesh = false;
}

// Builds a box of start positions and a box of directions for the shape, then combines them axis
// by axis. The emission matrix is not applied, so the result is in the emitter's own axes. The arc
// is not considered: a partial circle gets the box of the full one.
void ShapeModule::GetBounds(MinMaxAABB& box, const Vector3f& emitterScale, float A, float B) const
{
    const float angleRad = (angle / 360.0f + angle / 360.0f) * kShapePi;
    const float sa = std::sin(angleRad);
    const float ca = std::cos(angleRad);
    Vector3f lo, hi;
    switch (type)
    {
        case kShapeHemisphere:
        case kShapeHemisphereShell:
            lo = Vector3f(-radius, -radius, 0.0f);
            hi = Vector3f(radius, radius, radius);
            break;
        case kShapeConeBase:
        case kShapeConeBaseRim:
            lo = Vector3f(-radius, -radius, 0.0f);
            hi = Vector3f(radius, radius, 0.0f);
            break;
        case kShapeBox:
            hi = Vector3f(boxX, boxY, boxZ) * 0.5f;
            lo = -hi;
            break;
        case kShapeMesh:
            lo = m_HasMesh ? m_MeshBounds.GetMin() : Vector3f::zero;
            hi = m_HasMesh ? m_MeshBounds.GetMax() : Vector3f::zero;
            break;
        case kShapeConeVolume:
        case kShapeConeSurface:
        {
            // The radius at the far end of the cone's side: radius 1, length 5 and angle 25 give 1
            // + 5 * 0.423 = 3.11.
            const float R = radius + length * sa;
            lo = Vector3f(-R, -R, 0.0f);
            hi = Vector3f(R, R, length * ca);
            break;
        }
        case kShapeCircle:
        case kShapeCircleEdge:
            lo = Vector3f(-radius, -radius, -0.1f);
            hi = Vector3f(radius, radius, 0.1f);
            break;
        case kShapeLine:
            lo = Vector3f(-radius, -0.1f, -0.1f);
            hi = Vector3f(radius, 0.1f, 0.1f);
            break;
        default: // spheres
            lo = Vector3f(-radius, -radius, -radius);
            hi = Vector3f(radius, radius, radius);
            break;
    }
    lo = Scale(lo, emitterScale);
    hi = Scale(hi, emitterScale);

    Vector3f dmin, dmax;
    const bool cone = type == kShapeConeBase || type == kShapeConeBaseRim || type == kShapeConeVolume || type == kShapeConeSurface;
    // The two base cones are left out because their random directions stay inside the cone, as
    // Start draws them. For the others the direction box is symmetric, so the sign of the two
    // factors does not matter and their absolute values are used.
    if (randomDirection && type != kShapeConeBase && type != kShapeConeBaseRim)
    {
        dmin = Vector3f(-1.0f, -1.0f, -1.0f);
        dmax = Vector3f(1.0f, 1.0f, 1.0f);
        A = std::fabs(A);
        B = std::fabs(B);
    }
    else if (cone)
    {
        dmin = Vector3f(-sa, -sa, 0.0f);
        dmax = Vector3f(sa, sa, 1.0f);
    }
    else if (type == kShapeHemisphere || type == kShapeHemisphereShell)
    {
        dmin = Vector3f(-1.0f, -1.0f, 0.0f);
        dmax = Vector3f(1.0f, 1.0f, 1.0f);
    }
    else if (type == kShapeBox)
    {
        dmin = Vector3f::zero;
        dmax = Vector3f(0.0f, 0.0f, 1.0f);
    }
    else if (type == kShapeLine)
    {
        dmin = Vector3f::zero;
        dmax = Vector3f(0.0f, 1.0f, 0.0f);
    }
    else
    {
        // Spheres, circles and meshes may send particles any way, so the full direction box is
        // taken. For circles it is wider than needed, as their directions have no z part.
        dmin = Vector3f(-1.0f, -1.0f, -1.0f);
        dmax = Vector3f(1.0f, 1.0f, 1.0f);
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        // Indexing from x relies on x, y and z lying next to each other in the vector as three
        // floats.
        const float mn = (&lo.x)[axis], mx = (&hi.x)[axis];
        const float dn = (&dmin.x)[axis], dx = (&dmax.x)[axis];
        (&box.m_Min.x)[axis] = std::min(std::min(mn, mn + B * dn), std::min(A * dn, A * dx));
        (&box.m_Max.x)[axis] = std::max(std::max(mx, mx + B * dx), std::max(A * dn, A * dx));
    }
}
