#include "Tools/DataBuilder/Meshes/BuiltinMeshes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

namespace
{
const float kPi = 3.14159265358979f;
const int kRoundSegments = 24; // around the y axis of spheres, capsules and cylinders
const int kSphereBands = 16;   // pole to pole; even, so the equator is a ring

// Vertices and a triangle list under construction.
struct Geometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> indices;

    // `uDirection` is where u grows on the surface, `vDirection` where v grows;
    // the tangent is the first made orthogonal to the normal, its w the side
    // the second lies on.
    uint16_t Add(const Vector3f& position, const Vector3f& normal, float u, float v, const Vector3f& uDirection,
                 const Vector3f& vDirection)
    {
        const Vector3f n = Normalize(normal);
        const Vector3f t = Normalize(uDirection - n * Dot(n, uDirection));
        const float w = Dot(Cross(n, t), vDirection) >= 0.0f ? 1.0f : -1.0f;
        positions.push_back(position);
        normals.push_back(n);
        // Rounding at the poles and rims must not leave [0, 1].
        uvs.push_back(Vector2f(std::fmin(1.0f, std::fmax(0.0f, u)), std::fmin(1.0f, std::fmax(0.0f, v))));
        tangents.push_back(Vector4f(t, w));
        return static_cast<uint16_t>(positions.size() - 1);
    }

    // Wound so that (b - a) x (c - a) points along the vertices' normals;
    // a triangle without area (at a pole) is left out.
    void Triangle(uint16_t a, uint16_t b, uint16_t c)
    {
        const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        if (SqrMagnitude(face) < 1e-12f)
            return;
        const Vector3f along = normals[a] + normals[b] + normals[c];
        indices.push_back(a);
        indices.push_back(Dot(face, along) >= 0.0f ? b : c);
        indices.push_back(Dot(face, along) >= 0.0f ? c : b);
    }

    // A flat rectangle of segU x segV cells from `corner` along `uEdge` and `vEdge`.
    void Grid(const Vector3f& corner, const Vector3f& uEdge, const Vector3f& vEdge, const Vector3f& normal, int segU,
              int segV)
    {
        const uint16_t first = static_cast<uint16_t>(positions.size());
        for (int j = 0; j <= segV; ++j)
            for (int i = 0; i <= segU; ++i)
            {
                const float u = float(i) / float(segU);
                const float v = float(j) / float(segV);
                Add(corner + uEdge * u + vEdge * v, normal, u, v, uEdge, vEdge);
            }
        const int row = segU + 1;
        for (int j = 0; j < segV; ++j)
            for (int i = 0; i < segU; ++i)
            {
                const uint16_t a = static_cast<uint16_t>(first + j * row + i);
                Triangle(a, a + 1, a + row + 1);
                Triangle(a, a + row + 1, a + row);
            }
    }

    // A ring of points of a sphere of `radius` at polar angle `theta` (0 at
    // the top), raised by `lift`, with the seam vertex doubled. v follows y
    // over [-halfHeight, halfHeight].
    void Ring(float theta, float lift, float radius, float halfHeight)
    {
        for (int k = 0; k <= kRoundSegments; ++k)
        {
            const float phi = 2.0f * kPi * float(k) / float(kRoundSegments);
            const Vector3f normal(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            const Vector3f position = normal * radius + Vector3f(0.0f, lift, 0.0f);
            const Vector3f around(-std::sin(phi), 0.0f, std::cos(phi));
            const Vector3f up(-std::cos(theta) * std::cos(phi), std::sin(theta), -std::cos(theta) * std::sin(phi));
            Add(position, normal, float(k) / float(kRoundSegments), (position.y + halfHeight) / (2.0f * halfHeight),
                around, up);
        }
    }

    // Quads between each ring and the next, for rings added in a row from `firstRing`.
    void JoinRings(uint16_t firstRing, int ringCount)
    {
        const int row = kRoundSegments + 1;
        for (int r = 0; r + 1 < ringCount; ++r)
            for (int k = 0; k < kRoundSegments; ++k)
            {
                const uint16_t a = static_cast<uint16_t>(firstRing + r * row + k);
                Triangle(a, a + 1, a + row + 1);
                Triangle(a, a + row + 1, a + row);
            }
    }

    // A flat disc at height y facing `up` (+1 or -1), mapped over its square.
    void Disc(float y, float radius, float up)
    {
        const Vector3f normal(0.0f, up, 0.0f);
        const uint16_t centre = Add(Vector3f(0.0f, y, 0.0f), normal, 0.5f, 0.5f, Vector3f(1, 0, 0), Vector3f(0, 0, 1));
        for (int k = 0; k < kRoundSegments; ++k)
        {
            const float phi = 2.0f * kPi * float(k) / float(kRoundSegments);
            const float c = std::cos(phi), s = std::sin(phi);
            Add(Vector3f(radius * c, y, radius * s), normal, 0.5f + 0.5f * c, 0.5f + 0.5f * s, Vector3f(1, 0, 0),
                Vector3f(0, 0, 1));
        }
        for (int k = 0; k < kRoundSegments; ++k)
            Triangle(centre, static_cast<uint16_t>(centre + 1 + k),
                     static_cast<uint16_t>(centre + 1 + (k + 1) % kRoundSegments));
    }

    // A vertex on the sphere of `radius` about the origin, in the direction
    // of `direction`, mapped by longitude and latitude.
    uint16_t SpherePoint(const Vector3f& direction, float radius)
    {
        const Vector3f n = Normalize(direction);
        const float u = 0.5f + std::atan2(n.z, n.x) / (2.0f * kPi);
        const float v = 0.5f + std::asin(std::fmax(-1.0f, std::fmin(1.0f, n.y))) / kPi;
        // Around the y axis, except at a pole, where that has no direction.
        const bool pole = n.x * n.x + n.z * n.z < 1e-8f;
        return Add(n * radius, n, u, v, pole ? Vector3f(1, 0, 0) : Vector3f(-n.z, 0.0f, n.x), Vector3f(0, 1, 0));
    }
};

void MakeCube(Geometry& g)
{
    struct Face
    {
        Vector3f normal, u, v;
    };
    const Face faces[] = {
        {Vector3f(0, 0, 1), Vector3f(-1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, -1), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
        {Vector3f(-1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)},
    };
    for (const Face& face : faces)
        g.Grid((face.normal - face.u - face.v) * 0.5f, face.u, face.v, face.normal, 1, 1);
}

void MakeQuad(Geometry& g)
{
    g.Grid(Vector3f(-0.5f, -0.5f, 0.0f), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), 1, 1);
}

void MakePlane(Geometry& g)
{
    g.Grid(Vector3f(-5.0f, 0.0f, -5.0f), Vector3f(10, 0, 0), Vector3f(0, 0, 10), Vector3f(0, 1, 0), 10, 10);
}

void MakeSphere(Geometry& g)
{
    for (int band = 0; band <= kSphereBands; ++band)
        g.Ring(kPi * float(band) / float(kSphereBands), 0.0f, 0.5f, 0.5f);
    g.JoinRings(0, kSphereBands + 1);
}

// Two hemispheres 1 apart: the equator ring appears once for each, and the
// quads between the two copies are the straight side.
void MakeCapsule(Geometry& g)
{
    const int half = kSphereBands / 2;
    for (int band = 0; band <= half; ++band)
        g.Ring(kPi * float(band) / float(kSphereBands), 0.5f, 0.5f, 1.0f);
    for (int band = half; band <= kSphereBands; ++band)
        g.Ring(kPi * float(band) / float(kSphereBands), -0.5f, 0.5f, 1.0f);
    g.JoinRings(0, kSphereBands + 2);
}

void MakeCylinder(Geometry& g)
{
    g.Ring(0.5f * kPi, 1.0f, 0.5f, 1.0f);
    g.Ring(0.5f * kPi, -1.0f, 0.5f, 1.0f);
    g.JoinRings(0, 2);
    g.Disc(1.0f, 0.5f, 1.0f);
    g.Disc(-1.0f, 0.5f, -1.0f);
}

const float kGolden = 1.61803398875f;
const Vector3f kIcosahedronCorners[12] = {
    Vector3f(-1, kGolden, 0), Vector3f(1, kGolden, 0), Vector3f(-1, -kGolden, 0), Vector3f(1, -kGolden, 0),
    Vector3f(0, -1, kGolden), Vector3f(0, 1, kGolden), Vector3f(0, -1, -kGolden), Vector3f(0, 1, -kGolden),
    Vector3f(kGolden, 0, -1), Vector3f(kGolden, 0, 1), Vector3f(-kGolden, 0, -1), Vector3f(-kGolden, 0, 1)};
const uint16_t kIcosahedronFaces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                           {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                           {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                           {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};

// The icosahedron of diameter 1, each face cut into four `subdivisions`
// times with the new corners pushed onto the sphere; corners are shared.
void MakeIcosphere(Geometry& g, int subdivisions)
{
    for (const Vector3f& corner : kIcosahedronCorners)
        g.SpherePoint(corner, 0.5f);
    std::vector<uint16_t> faces(&kIcosahedronFaces[0][0], &kIcosahedronFaces[0][0] + 60);
    for (int level = 0; level < subdivisions; ++level)
    {
        std::map<std::pair<uint16_t, uint16_t>, uint16_t> middles;
        auto middle = [&g, &middles](uint16_t a, uint16_t b) {
            const std::pair<uint16_t, uint16_t> key(std::min(a, b), std::max(a, b));
            std::map<std::pair<uint16_t, uint16_t>, uint16_t>::iterator found = middles.find(key);
            if (found != middles.end())
                return found->second;
            const uint16_t made = g.SpherePoint(g.positions[a] + g.positions[b], 0.5f);
            middles[key] = made;
            return made;
        };
        std::vector<uint16_t> finer;
        for (size_t f = 0; f < faces.size(); f += 3)
        {
            const uint16_t a = faces[f], b = faces[f + 1], c = faces[f + 2];
            const uint16_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            const uint16_t cut[] = {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca};
            finer.insert(finer.end(), cut, cut + 12);
        }
        faces.swap(finer);
    }
    for (size_t f = 0; f < faces.size(); f += 3)
        g.Triangle(faces[f], faces[f + 1], faces[f + 2]);
}

void MakeIcosahedron(Geometry& g)
{
    MakeIcosphere(g, 0);
}

void MakeIcosphereOnce(Geometry& g)
{
    MakeIcosphere(g, 1);
}

// A square base of 1 at y = -0.5 and the apex at y = 0.5, corners shared:
// each normal points from the centre of the bounds through its vertex.
void MakePyramid(Geometry& g)
{
    const Vector3f corners[] = {Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, -0.5f, -0.5f),
                                Vector3f(0.5f, -0.5f, 0.5f), Vector3f(-0.5f, -0.5f, 0.5f),
                                Vector3f(0.0f, 0.5f, 0.0f)};
    for (const Vector3f& corner : corners)
        g.Add(corner, corner, corner.x + 0.5f, corner.z + 0.5f, Vector3f(1, 0, 0), Vector3f(0, 0, 1));
    g.Triangle(0, 1, 2);
    g.Triangle(0, 2, 3);
    for (uint16_t k = 0; k < 4; ++k)
        g.Triangle(k, static_cast<uint16_t>((k + 1) % 4), 4);
}

struct Shape
{
    const char* tableName;
    const char* meshName;
    void (*make)(Geometry&);
};

const Shape kShapes[] = {
    {"Cube.fbx", "Cube", MakeCube},
    {"Quad.fbx", "Quad", MakeQuad},
    {"New-Plane.fbx", "Plane", MakePlane},
    {"Plane.fbx", "Plane", MakePlane},
    {"New-Sphere.fbx", "Sphere", MakeSphere},
    {"Sphere.fbx", "Sphere", MakeSphere},
    {"New-Capsule.fbx", "Capsule", MakeCapsule},
    {"Capsule.fbx", "Capsule", MakeCapsule},
    {"New-Cylinder.fbx", "Cylinder", MakeCylinder},
    {"Cylinder.fbx", "Cylinder", MakeCylinder},
    {"icosahedron.fbx", "icosahedron", MakeIcosahedron},
    {"icosphere.fbx", "icosphere", MakeIcosphereOnce},
    {"pyramid.fbx", "pyramid", MakePyramid},
};

const Shape* FindShape(const char* name)
{
    for (const Shape& shape : kShapes)
        if (name != nullptr && strcmp(shape.tableName, name) == 0)
            return &shape;
    return nullptr;
}
}

bool IsGeneratedBuiltinMesh(const char* name)
{
    return FindShape(name) != nullptr;
}

bool MakeBuiltinMesh(const char* name, Mesh& mesh)
{
    const Shape* shape = FindShape(name);
    if (shape == nullptr)
    {
        ErrorString(Format("There is no built-in mesh \"%s\"", name != nullptr ? name : "").c_str());
        return false;
    }
    Geometry g;
    shape->make(g);
    const uint32_t count = static_cast<uint32_t>(g.positions.size());
    mesh.SetName(shape->meshName);
    if (!mesh.SetVertices(g.positions.data(), count))
        return false;
    mesh.SetNormals(g.normals.data(), count);
    mesh.SetUV(0, g.uvs.data(), count);
    mesh.SetTangents(g.tangents.data(), count);
    if (!mesh.SetIndicesFromShorts(0, g.indices.data(), static_cast<uint32_t>(g.indices.size()),
                                   kMeshTopologyTriangles))
        return false;
    mesh.RecalculateBounds();
    return true;
}
