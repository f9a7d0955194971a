/*
 * Checks where the shape module places new particles and which way it sends them. Systems are made
 * with a chosen shape, emit a burst, and have their positions, velocities and colours compared
 * with the region or formula of that shape, while a few tests use a bare module for defaults,
 * validation and bounds. Mesh shapes first turn triangles into area-weighted tables, either from
 * arrays given directly or through the renderer service. For the service route, ShapeMeshTest
 * replaces that service with a small fake that serves one quad and records who listens to it.
 */
#include <cmath>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Particles/ParticleTestSupport.h"

namespace shape_module_tests
{
using namespace ParticleTest;

// Supplies systems that emit from a given shape; the shape's other settings keep their defaults
// until a test changes them.
class ShapeModuleTest : public ParticleFixture
{
protected:
    ParticleSystem* MakeShaped(int type, const Vector3f& position = Vector3f::zero)
    {
        ParticleSystem* system = MakeSystem("Shaped", position);
        // Failure is passed on as null for the calling test to assert on.
        if (system == nullptr)
            return nullptr;
        system->GetShapeModule().SetEnabled(true);
        system->GetShapeModule().type = type;
        return system;
    }
};

// The defaults are read from a module that stands alone, with no system around it.
TEST_F(ShapeModuleTest, ANewSystemEmitsFromAConeWithItsDefaults)
{
    ShapeModule shape;
    EXPECT_TRUE(shape.GetEnabled());
    EXPECT_EQ(kShapeConeBase, shape.type);
    EXPECT_FLOAT_EQ(1.0f, shape.radius);
    EXPECT_FLOAT_EQ(25.0f, shape.angle);
    EXPECT_FALSE(shape.randomDirection);
}

// Each field gets a bad value of its own, and one call to Validate must repair them all. Too high
// a type falls back to the line and a negative placement mode to vertices, while the NaN length
// becomes zero. The radius has a minimum of 0.01, so zero is raised and not kept.
TEST_F(ShapeModuleTest, ValidationClampsEveryRange)
{
    ShapeModule shape;
    shape.type = 40;
    shape.placementMode = -2;
    shape.angle = 120.0f;
    shape.radius = 0.0f;
    shape.boxX = -1.0f;
    shape.length = std::nanf("");
    shape.arc = 400.0f;
    shape.Validate();
    EXPECT_EQ(kShapeLine, shape.type);
    EXPECT_EQ(kMeshPlacementVertex, shape.placementMode);
    EXPECT_FLOAT_EQ(90.0f, shape.angle);
    EXPECT_FLOAT_EQ(0.01f, shape.radius);
    EXPECT_FLOAT_EQ(0.0f, shape.boxX);
    EXPECT_FLOAT_EQ(0.0f, shape.length);
    EXPECT_FLOAT_EQ(360.0f, shape.arc);
}

// Recomputes one point by hand from the same seed. The number and order of the random draws are
// part of what is tested: a draw added, dropped or moved would change every later particle.
TEST_F(ShapeModuleTest, TheFirstSpherePointFollowsTheShapeGenerator)
{
    ParticleSystem* system = MakeShaped(kShapeSphere);
    ASSERT_NE(nullptr, system);
    system->GetShapeModule().radius = 2.0f;
    system->GetInitialModule().startSpeed.SetScalar(3.0f);
    system->Emit(1);
    ASSERT_EQ(1, system->GetParticleCount());
    // The shape module's own generator, seeded with the system's seed.
    ParticleRandom random(1234);
    // Each draw has its own statement, because the order must be height, angle, then distance from
    // the centre.
    const float u1 = random.GetFloat();
    // Maps a draw from 0 to 1 onto a height from 1 down to -1; 0.25 gives 0.5. Even heights spread
    // points evenly over a sphere's surface.
    const float z = (1.0f - u1) - u1;
    const float phi = (1.0f - random.GetFloat()) * 6.2831855f;
    // The cube root makes up for volume growing with the cube of the distance. Without it the
    // points would crowd the centre; a draw of 0.125 gives half the radius.
    const float k = std::pow(random.GetFloat(), 0.33333334f);
    // Radius of the unit sphere's circle at height z; for z = 0.5 it is about 0.866.
    const float s = std::sqrt(1.0f - z * z);
    const Vector3f expected(2.0f * k * s * std::cos(phi), 2.0f * k * s * std::sin(phi), 2.0f * k * z);
    const Vector3f p = system->GetParticles().position[0];
    EXPECT_NEAR(expected.x, p.x, 1e-5f);
    EXPECT_NEAR(expected.y, p.y, 1e-5f);
    EXPECT_NEAR(expected.z, p.z, 1e-5f);
    const Vector3f v = system->GetParticles().velocity[0];
    EXPECT_NEAR(3.0f, Magnitude(v), 1e-5f);
    // The cross product vanishes when velocity and position lie on one line through the centre.
    EXPECT_NEAR(0.0f, Magnitude(Cross(v, p)), 1e-4f) << "outwards through the position";
}

// All shapes get the same settings and each is checked only against those that concern it. The
// start speed is left at its default, so a velocity has length one and can be read directly as a
// direction.
TEST_F(ShapeModuleTest, EveryShapeKeepsItsOffsetsAndDirectionsInItsRegion)
{
    struct Case
    {
        int type;
        const char* name;
    } cases[] = {{kShapeHemisphere, "hemisphere"}, {kShapeHemisphereShell, "hemisphere shell"}, {kShapeBox, "flat box"},
                 {kShapeCircle, "quarter circle"}, {kShapeLine, "line"}, {kShapeConeBase, "cone"}, {kShapeSphereShell, "shell"}};
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeShaped(c.type);
        ASSERT_NE(nullptr, system);
        ShapeModule& shape = system->GetShapeModule();
        shape.radius = 2.0f;
        shape.boxX = 4.0f;
        shape.boxY = 2.0f;
        shape.boxZ = 0.0f;
        // Cuts the circle down to the quarter where x and y are both positive.
        shape.arc = 90.0f;
        system->Emit(200);
        ASSERT_EQ(200, system->GetParticleCount()) << c.name;
        for (int i = 0; i < 200; ++i)
        {
            const Vector3f p = system->GetParticles().position[i];
            const Vector3f v = system->GetParticles().velocity[i];
            EXPECT_NEAR(1.0f, Magnitude(v), 1e-5f) << c.name << " " << i;
            switch (c.type)
            {
                case kShapeHemisphere:
                case kShapeHemisphereShell:
                    EXPECT_GE(p.z, 0.0f) << c.name;
                    EXPECT_LE(Magnitude(p), 2.0f + 1e-5f) << c.name;
                    break;
                case kShapeBox:
                    EXPECT_FLOAT_EQ(0.0f, p.z) << c.name;
                    // The box size is the full width, so 4 reaches 2 to either side. The line
                    // further down reaches the same distance because it extends one radius each
                    // way.
                    EXPECT_LE(std::fabs(p.x), 2.0f) << c.name;
                    EXPECT_LE(std::fabs(p.y), 1.0f) << c.name;
                    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), v) << c.name;
                    break;
                case kShapeCircle:
                    // A small negative value is allowed, since the cosine of a right angle does
                    // not come out as exactly zero in floats.
                    EXPECT_GE(p.x, -1e-6f) << c.name;
                    EXPECT_GE(p.y, -1e-6f) << c.name;
                    EXPECT_LE(Magnitude(p), 2.0f + 1e-5f) << c.name;
                    break;
                case kShapeLine:
                    EXPECT_LE(std::fabs(p.x), 2.0f) << c.name;
                    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), v) << c.name;
                    break;
                case kShapeConeBase:
                    EXPECT_FLOAT_EQ(0.0f, p.z) << c.name;
                    // For a direction of length one, z is the cosine of its angle to the axis. It
                    // must be no smaller than the cosine of the default 25 degrees, about 0.906.
                    EXPECT_GE(v.z, std::cos(25.0f * 3.1415927f / 180.0f) - 1e-5f) << c.name << ": inside the cone's angle";
                    break;
                case kShapeSphereShell:
                    EXPECT_NEAR(2.0f, Magnitude(p), 1e-5f) << c.name;
                    break;
            }
        }
    }
}

// Two systems with the fixture's seed must agree on every position, and a third with another seed
// must differ in all twenty.
TEST_F(ShapeModuleTest, SameSeedSameShapesAndADifferentSeedDiffers)
{
    ParticleSystem* a = MakeShaped(kShapeSphere);
    ParticleSystem* b = MakeShaped(kShapeSphere);
    ParticleSystem* c = MakeShaped(kShapeSphere);
    ASSERT_TRUE(a && b && c);
    c->GetMainState().randomSeed = 99;
    // The shape module draws from a generator of its own, so the changed seed has to be passed on
    // to it before the first emission.
    c->GetShapeModule().SeedRandom(c->GetMainState());
    a->Emit(20);
    b->Emit(20);
    c->Emit(20);
    int differing = 0;
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(a->GetParticles().position[i], b->GetParticles().position[i]);
        differing += a->GetParticles().position[i] == c->GetParticles().position[i] ? 0 : 1;
    }
    EXPECT_EQ(20, differing);
}

// The same scaled and turned line is emitted in both simulation spaces. An offset of 0.5 is scaled
// to 1.5 in either; local space stores it as (1.5, 0, 0), and world space turns it and adds the
// emitter's position, giving (5, 0, -1.5).
TEST_F(ShapeModuleTest, WorldSpaceOffsetsAreScaledAndTurnedLocalOnesOnlyScaled)
{
    // Sine and cosine of 45 degrees, the half angle a quaternion needs for a quarter turn.
    const float h = std::sqrt(0.5f);
    for (bool world : {false, true})
    {
        ParticleSystem* system = MakeShaped(kShapeLine, Vector3f(5.0f, 0.0f, 0.0f));
        ASSERT_NE(nullptr, system);
        Transform& transform = system->GetGameObject().GetTransform();
        transform.SetRotation(Quaternionf(0.0f, h, 0.0f, h)); // x turns to -z
        transform.SetLocalScale(Vector3f(3.0f, 1.0f, 1.0f));
        system->GetMainState().moveWithTransform = !world;
        system->Emit(50);
        for (int i = 0; i < 50; ++i)
        {
            const Vector3f p = system->GetParticles().position[i];
            if (world)
            {
                EXPECT_NEAR(5.0f, p.x, 1e-4f);
                EXPECT_LE(std::fabs(p.z), 3.0f + 1e-4f);
            }
            else
            {
                // The stored position is relative to the emitter, so neither the rotation nor the
                // 5 units of x show up in it.
                EXPECT_NEAR(0.0f, p.z, 1e-5f);
                EXPECT_LE(std::fabs(p.x), 3.0f + 1e-5f);
            }
        }
    }
}

TEST_F(ShapeModuleTest, MeshTrianglesAreChosenByAreaAndTintTheColour)
{
    ParticleSystem* system = MakeShaped(kShapeMesh);
    ASSERT_NE(nullptr, system);
    ShapeModule& shape = system->GetShapeModule();
    // Without a mesh the particles stay at the emitter with their direction.
    system->Emit(3);
    EXPECT_EQ(Vector3f::zero, system->GetParticles().position[0]);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), system->GetParticles().velocity[0]);

    // One big triangle in z = 0 and ten tiny ones at z = 5; red vertices.
    std::vector<ShapeVertex> vertices;
    std::vector<uint16_t> indices;
    // Half of 10 by 10 gives this triangle an area of 50. Each tiny one has 0.00005, so choosing
    // by area should almost never land on them.
    const ShapeVertex big[3] = {{Vector3f(0, 0, 0), Vector3f(0, 0, 1), ColorRGBA32(255, 0, 0, 255)},
                                {Vector3f(10, 0, 0), Vector3f(0, 0, 1), ColorRGBA32(255, 0, 0, 255)},
                                {Vector3f(0, 10, 0), Vector3f(0, 0, 1), ColorRGBA32(255, 0, 0, 255)}};
    for (const ShapeVertex& v : big)
        vertices.push_back(v);
    indices.insert(indices.end(), {0, 1, 2});
    // The tiny triangles lie at another height, so a particle's z alone tells which kind it came
    // from.
    for (int t = 0; t < 10; ++t)
    {
        // Taken before the three vertices are added, so it is the index of the first of them.
        const uint16_t base = static_cast<uint16_t>(vertices.size());
        vertices.push_back({Vector3f(0, 0, 5), Vector3f(0, 0, 1), ColorRGBA32(255, 0, 0, 255)});
        vertices.push_back({Vector3f(0.01f, 0, 5), Vector3f(0, 0, 1), ColorRGBA32(255, 0, 0, 255)});
        vertices.push_back({Vector3f(0, 0.01f, 5), Vector3f(0, 0, 1), ColorRGBA32(255, 0, 0, 255)});
        indices.insert(indices.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
    }
    indices.insert(indices.end(), {0, 1, 999}); // names a missing vertex: dropped
    // The box is given as centre and half size: 0 to 10 in x and y and 0 to 5 in z, which encloses
    // all the vertices.
    shape.BuildMeshTables(vertices.data(), static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size()),
                          AABB(Vector3f(5, 5, 2.5f), Vector3f(5, 5, 2.5f)));
    ASSERT_EQ(11u, shape.GetTriangles().size());
    EXPECT_FLOAT_EQ(50.0f, shape.GetTriangles()[0].area) << "largest first";
    shape.placementMode = kMeshPlacementTriangle;
    // Removes the particles emitted earlier, so the counts below cover this placement mode only.
    system->Clear(true);
    system->Emit(200);
    int onBig = 0;
    for (int i = 0; i < system->GetParticleCount(); ++i)
    {
        onBig += system->GetParticles().position[i].z == 0.0f ? 1 : 0;
        const ColorRGBA32 c = system->GetParticles().color[i];
        EXPECT_EQ(255, c.r);
        EXPECT_EQ(0, c.g);
        EXPECT_EQ(0, c.b);
    }
    EXPECT_GT(onBig, 190);

    shape.placementMode = kMeshPlacementVertex;
    system->Clear(true);
    system->Emit(300);
    int atTinyVertices = 0;
    for (int i = 0; i < system->GetParticleCount(); ++i)
        atTinyVertices += system->GetParticles().position[i].z == 5.0f ? 1 : 0;
    // About 273 of the 300 are expected at the tiny vertices, so the threshold of 200 leaves ample
    // room for chance.
    EXPECT_GT(atTinyVertices, 200) << "vertex placement ignores areas: 30 of 33 vertices are tiny ones";
}

// At 90 degrees particles may leave sideways or straight ahead. The radius of 1 is scaled to 2 and
// the reach of 10 is added as it stands, which gives 12 to the sides and 10 forward.
TEST_F(ShapeModuleTest, BoundsOfAConeReachAlongItsSurface)
{
    ShapeModule shape;
    shape.type = kShapeConeBase;
    shape.radius = 1.0f;
    shape.angle = 90.0f;
    MinMaxAABB box;
    shape.GetBounds(box, Vector3f(2.0f, 2.0f, 2.0f), 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(-12.0f, box.m_Min.x);
    EXPECT_FLOAT_EQ(12.0f, box.m_Max.y);
    EXPECT_FLOAT_EQ(0.0f, box.m_Min.z);
    EXPECT_NEAR(10.0f, box.m_Max.z, 1e-5f);
}

// A mesh service that knows one object as a mesh: a quad as a strip.
class QuadMeshServices : public RendererServices
{
public:
    bool GetMeshCollisionView(Object& mesh, MeshCollisionView& out) override
    {
        // Objects are told apart by instance ID alone, so any object can play the mesh.
        if (mesh.GetInstanceID() != meshID)
            return false;
        out = MeshCollisionView();
        // The view points into this service's own arrays and copies nothing, so a test can edit
        // the vertices and have the next rebuild read the new ones.
        out.vertices = vertices;
        out.vertexCount = 4;
        out.submeshes = &submesh;
        out.submeshCount = 1;
        out.normals = normals;
        out.colors = colors;
        return true;
    }
    void AddMeshUser(Object& mesh, ListenerListNode& node) override
    {
        if (mesh.GetInstanceID() == meshID)
            users.AddNode(node);
    }
    ListenerList users{nullptr};
    int meshID = 0;
    // Null means that the mesh has no normals; the colours below work the same way. A test sets
    // them before the mesh is read.
    const Vector3f* normals = nullptr;
    const ColorRGBA32* colors = nullptr;
    Vector3f vertices[4] = {Vector3f(0, 0, 2), Vector3f(4, 0, 2), Vector3f(0, 4, 2), Vector3f(4, 4, 2)};
    uint16_t strip[4] = {0, 1, 2, 3};
    // A strip of four indices, which covers the 4 by 4 quad with two triangles.
    MeshCollisionSubmesh submesh = {1, strip, 4};
};

// The quad's mesh service stands in for the meshes for a whole test.
class ShapeMeshTest : public ShapeModuleTest
{
protected:
    // A system emitting from the quad's triangles.
    ParticleSystem* MakeOnQuad();

    // Declared before the override, which refers to it: members are destroyed in reverse order, so
    // the service outlives its use in the slot.
    QuadMeshServices services;
    ScopedServiceOverride<RendererServices> scoped{GetRendererServicesSlot(), services};
};

ParticleSystem* ShapeMeshTest::MakeOnQuad()
{
    // A plain game object lends its instance ID to the quad; the service never looks at anything
    // else about it.
    GameObject* meshStandIn = SceneTest::MakePlacedGameObject(made, "Mesh", Vector3f::zero, nullptr);
    services.meshID = meshStandIn->GetInstanceID();
    ParticleSystem* system = MakeShaped(kShapeMesh);
    if (system == nullptr)
        return nullptr;
    ShapeModule& shape = system->GetShapeModule();
    shape.m_Mesh.instanceID = services.meshID;
    shape.placementMode = kMeshPlacementTriangle;
    // The mesh reference was written straight into the field, so the tables have to be built
    // explicitly.
    shape.BuildMeshCache();
    return system;
}

TEST_F(ShapeMeshTest, AMeshFromTheMeshServiceGivesItsTriangles)
{
    ParticleSystem* system = MakeOnQuad();
    ASSERT_NE(nullptr, system);
    ShapeModule& shape = system->GetShapeModule();
    ASSERT_TRUE(shape.HasMesh());
    ASSERT_EQ(2u, shape.GetTriangles().size()) << "the strip became two triangles";
    // The whole 4 by 4 quad, from two triangles of area 8 each.
    EXPECT_FLOAT_EQ(16.0f, shape.GetTotalArea());
    system->Emit(50);
    for (int i = 0; i < 50; ++i)
    {
        const Vector3f p = system->GetParticles().position[i];
        EXPECT_FLOAT_EQ(2.0f, p.z);
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 4.0f && p.y >= 0.0f && p.y <= 4.0f) << i;
        EXPECT_EQ(Vector3f::zero, system->GetParticles().velocity[i]) << "no normals: no direction";
    }
    MinMaxAABB box;
    shape.GetBounds(box, Vector3f::one, 0.0f, 0.0f);
    // The quad itself lies at z = 2, but the box starts at z = 0 because it also takes in the
    // emitter's origin.
    EXPECT_EQ(Vector3f(0, 0, 0), box.m_Min) << "the emitter itself is always inside";
    EXPECT_EQ(Vector3f(4, 4, 2), box.m_Max);

    services.submesh.topology = 3; // lines: not usable
    // Nothing watches the submesh field, so the changed primitive takes effect only with this
    // rebuild.
    shape.BuildMeshCache();
    EXPECT_FALSE(shape.HasMesh());
    shape.m_Mesh.instanceID = 0;
    shape.BuildMeshCache();
    EXPECT_FALSE(shape.HasMesh());
}

// The mesh's normals give the particles their direction and its colours tint them.
TEST_F(ShapeMeshTest, AMeshsNormalsAndColoursReachItsParticles)
{
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    const ColorRGBA32 red[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255),
                                ColorRGBA32(255, 0, 0, 255)};
    // Both arrays must be in place before MakeOnQuad, which reads the mesh while it builds the
    // tables.
    services.normals = normals;
    services.colors = red;
    ParticleSystem* system = MakeOnQuad();
    ASSERT_NE(nullptr, system);
    ShapeModule& shape = system->GetShapeModule();
    ASSERT_TRUE(shape.HasMesh());
    system->Emit(20);
    for (int i = 0; i < 20; ++i)
    {
        const Vector3f v = system->GetParticles().velocity[i];
        EXPECT_FLOAT_EQ(0.0f, v.x) << i;
        EXPECT_FLOAT_EQ(0.0f, v.y) << i;
        EXPECT_GT(v.z, 0.0f) << "along the normal";
        const ColorRGBA32 c = system->GetParticles().color[i];
        EXPECT_EQ(0, c.g) << "green lost to the red vertices";
        EXPECT_EQ(0, c.b) << i;
    }
}

// The load hook puts the system on its mesh's user list: an edited mesh is
// read again, a deleted one is forgotten, and cleanup leaves the list.
TEST_F(ShapeMeshTest, TheShapesMeshTellsTheSystemOfItsChangesAndDeletion)
{
    ParticleSystem* system = MakeOnQuad();
    ASSERT_NE(nullptr, system);
    ShapeModule& shape = system->GetShapeModule();
    // The hook is called by hand here to register the system as a listener on the quad.
    system->OnCreatedOrLoaded(kAwakeDefault);
    ASSERT_EQ(1u, services.users.size());
    EXPECT_EQ(system, services.users.GetTargetOwner(0));

    // Doubling the coordinates makes the quad 8 by 8, hence the area of 64 below. The test makes
    // no rebuild call itself; the message alone must cause it.
    for (Vector3f& v : services.vertices)
        v = v * 2.0f;
    services.users.SendMessage(kOnDidModifyMesh);
    ASSERT_TRUE(shape.HasMesh());
    EXPECT_FLOAT_EQ(64.0f, shape.GetTotalArea()) << "the edited mesh is read again";

    // Handling the deletion also takes the system off the list that is sending the message.
    services.users.SendMessage(kOnDidModifyMeshDelete);
    EXPECT_FALSE(shape.HasMesh()) << "a deleted mesh is forgotten";
    EXPECT_TRUE(services.users.empty());
    system->Emit(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f::zero, system->GetParticles().position[i]) << "no mesh: at the emitter";

    // Registers a second time, as the deletion emptied the list, so that cleanup has a link to
    // remove.
    system->OnCreatedOrLoaded(kAwakeDefault);
    ASSERT_EQ(1u, services.users.size());
    system->MainThreadCleanup();
    EXPECT_TRUE(services.users.empty());
}
}
