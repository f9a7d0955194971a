/*
 * Drives the engine's cloth component from mesh to simulated vertices and checks what comes back
 * at each stage. A test makes a cloth on a game object, builds it either from a hand-made grid
 * through CreateFromMesh or through a faked renderer service, then feeds skinned vertices, steps
 * the shared cloth scene and writes the result back. That order matters: the feed hands over the
 * buffer that the following write-back fills. Grids have seams on purpose, so tests go through
 * GetVertexRemap to get from a mesh vertex to its particle. Further tests cover the scene's
 * lifetime, fading, clamped settings, the random sequence and the repair of loaded values.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PxCloth.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Physics3D/Cloth/Cloth.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace cloth_tests
{
using namespace PhysicsTest;

// The largest finite float, which the tests expect as the maxDistance of a particle that nothing
// constrains. Compared with EXPECT_EQ, so it has to be this exact value.
const float kFree = 3.4028235e+38f;

// A mesh as the renderer's collision view shows it: an n x n grid in the
// x-z plane, each cell its own four vertices (so every inner vertex is a seam).
struct SeamedGrid
{
    // SeamedGrid(3) has 2 x 2 cells, so 16 vertices and 24 indices but just 9 distinct points. The
    // indices are 16 bits wide, which limits n to 129 (128 x 128 x 4 = 65536 vertices).
    explicit SeamedGrid(int n)
    {
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x)
            {
                const uint16_t base = uint16_t(vertices.size());
                vertices.push_back(Vector3f(float(x), 0.0f, float(z)));
                vertices.push_back(Vector3f(float(x + 1), 0.0f, float(z)));
                vertices.push_back(Vector3f(float(x), 0.0f, float(z + 1)));
                vertices.push_back(Vector3f(float(x + 1), 0.0f, float(z + 1)));
                // The cell's two triangles share the diagonal from base + 1 to base + 2. The first
                // cell gives 0, 2, 1 and 1, 2, 3; both wind the same way, so the normals of the
                // flat grid agree instead of cancelling out where particles are shared.
                const uint16_t tris[] = {base, uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)};
                indices.insert(indices.end(), tris, tris + 6);
            }
    }

    // The view borrows: its pointers lead into this grid's vectors and its submesh member. It is
    // good while the grid lives and its vectors do not grow, so a test that adds indices does so
    // before it calls View, which also refreshes the index count.
    MeshCollisionView View()
    {
        submesh.topology = 0;
        submesh.indices = indices.data();
        submesh.indexCount = uint32_t(indices.size());
        MeshCollisionView view = {};
        view.vertices = vertices.data();
        view.vertexCount = uint32_t(vertices.size());
        view.submeshes = &submesh;
        view.submeshCount = 1;
        view.readable = true;
        return view;
    }

    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    MeshCollisionSubmesh submesh;
};

class ClothTest : public PhysicsFixture
{
protected:
    // The cloth returned has no actor yet, since its game object carries no renderer to take a
    // mesh from. Tests build one by passing a grid to CreateFromMesh themselves.
    Cloth* MakeCloth(const char* name, const Vector3f& at)
    {
        GameObject* go = Make(name, at);
        CapturedConsole quiet; // no renderer here: the cloth says so and waits for a mesh
        return Add<Cloth>(*go, ClassID_Cloth);
    }
};

// Stands for the skinned mesh renderer the cloth finds on its game object.
class StandInRenderer : public Component
{
public:
    explicit StandInRenderer(MemLabelIdentifier label) : Component(label) {}
    int GetClassIDVirtual() const override { return ClassID_SkinnedMeshRenderer; }
};

// The renderer service as the cloth asks it: the stand-in renderer's mesh
// is one stand-in object whose content is `grid`, which a test may swap.
class FakeSkinnedMeshServices : public RendererServices
{
public:
    // Answers for the one renderer registered last. A cloth left from an earlier MakeRenderedCloth
    // call in the same test gets null here, so it can't pick up the newer grid.
    Object* GetSkinnedMeshRendererMesh(Object& renderer) override { return &renderer == this->renderer ? mesh : nullptr; }
    bool GetMeshCollisionView(Object& object, MeshCollisionView& out) override
    {
        // Fails both for a foreign object and while no grid is set, leaving `out` unwritten.
        if (&object != mesh || grid == nullptr)
            return false;
        out = grid->View();
        return true;
    }
    // Counts mesh vertices with seams, not merged particles: 16 for a grid of size 3. Reading the
    // grid on each call is what lets a swapped grid show up as a changed count.
    uint32_t GetMeshVertexCount(Object& object) override
    {
        return &object == mesh && grid != nullptr ? uint32_t(grid->vertices.size()) : 0;
    }

    Object* renderer = nullptr;
    Object* mesh = nullptr;
    std::unique_ptr<SeamedGrid> grid;
};

// A cloth on a game object with a (stand-in) skinned mesh renderer.
class RenderedClothTest : public ClothTest
{
protected:
    void SetUp() override
    {
        ClothTest::SetUp();
        // Installed after the base set-up and before a test makes its first cloth, since a cloth
        // asks this service for its mesh while it is being added.
        override.reset(new ScopedServiceOverride<RendererServices>(GetRendererServicesSlot(), services));
    }

    void TearDown() override
    {
        // The game objects go first, while the fake service is still installed, so a cloth being
        // destroyed never meets a service slot that has already been restored. The base fixture is
        // torn down last.
        SceneTest::DeleteMadeGameObjects(made);
        override.reset();
        ClothTest::TearDown();
    }

    // Builds the whole chain a cloth looks through: grid, mesh object, renderer, cloth. The cloth
    // comes last because adding it already builds the actor, and callers expect GetKitCloth to be
    // set on return. A second call replaces the grid and the registered renderer.
    Cloth* MakeRenderedCloth(int gridSize)
    {
        services.grid.reset(new SeamedGrid(gridSize));
        // A plain game object serves as the mesh, as the fake service compares its address and
        // nothing else. It is placed far below the cloth.
        services.mesh = Make("MeshStandIn", Vector3f(0.0f, -1000.0f, 0.0f));
        GameObject* go = Make("Cloth", Vector3f(0.0f, 5.0f, 0.0f));
        StandInRenderer* renderer = NewObjectWithLabel<StandInRenderer>(kMemBaseObject);
        // The renderer is created by hand rather than through Add, so it needs its instance ID
        // before it joins the game object.
        Object::AssignNewInstanceID(renderer);
        go->AddComponentInternal(renderer);
        services.renderer = renderer;
        return Add<Cloth>(*go, ClassID_Cloth);
    }

    FakeSkinnedMeshServices services;
    std::unique_ptr<ScopedServiceOverride<RendererServices>> override;
};

// The renderer sizes its buffers for the mesh's current vertices: once the
// same mesh holds another number of them, the cloth is built again from it
// and neither reads nor writes a vertex past the buffer.
TEST_F(RenderedClothTest, AMeshThatChangesItsVertexCountRebuildsTheClothBeforeItsBuffersAreUsed)
{
    // Values far outside the grid, whose coordinates run from 0 to 2, so a guard that is read as a
    // position or overwritten shows up.
    const Vector3f guard(123.0f, 456.0f, 789.0f);
    struct Case
    {
        const char* name;
        int before, after; // grid sizes: 4 vertices per cell
    } cases[] = {{"fewer vertices", 3, 2}, {"more vertices", 2, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cloth* cloth = MakeRenderedCloth(c.before);
        ASSERT_NE(nullptr, cloth);
        ASSERT_NE(nullptr, cloth->GetKitCloth());
        // Kept as a number because the grid it is read from is destroyed by the swap below: 16
        // vertices in the first case, 4 in the second.
        const size_t built = services.grid->vertices.size();
        ASSERT_EQ(built, cloth->GetVertexRemap().size());

        // Same mesh object, new content. The cloth isn't told; it has to notice the other count by
        // itself during the feed.
        services.grid.reset(new SeamedGrid(c.after));
        const std::vector<Vector3f>& vertices = services.grid->vertices;
        // The renderer's buffer, then guards standing for what lies past its end.
        std::vector<Vector3f> buffer(vertices);
        // Sized for the larger of the two counts plus 4, so a cloth that still used its old count
        // would hit guards rather than memory outside the vector. Both cases give 20 entries: with
        // fewer vertices, 4 are real and 16 are guards; with more, 16 are real and 4 are guards.
        buffer.resize(std::max(vertices.size(), built) + 4, guard);
        cloth->FeedSkinnedVertices(buffer.data(), nullptr, sizeof(Vector3f));
        EXPECT_EQ(vertices.size(), cloth->GetVertexRemap().size()) << "built again from the mesh's new vertices";
        ASSERT_NE(nullptr, cloth->GetKitCloth());
        // The rebuilt cloth teleports to the positions fed: none of them a guard.
        physx::PxClothParticleData* data = cloth->GetKitCloth()->lockParticleData();
        ASSERT_NE(nullptr, data);
        for (uint32_t p = 0; p < cloth->GetParticleCount(); ++p)
            EXPECT_NE(guard.x, data->particles[p].pos.x) << p;
        cloth->GetKitCloth()->unlockParticleData();

        GetClothScene()->simulate(1.0f / 60.0f);
        cloth->WriteBackVertices();
        // The guards must survive the write-back, and the loop after this one shows that the real
        // vertices did receive their particles' positions through the new remap.
        for (size_t i = vertices.size(); i < buffer.size(); ++i)
            EXPECT_EQ(guard, buffer[i]) << "vertex " << i << " past the buffer's end";
        for (size_t i = 0; i < vertices.size(); ++i)
            EXPECT_EQ(cloth->GetParticlePositions()[cloth->GetVertexRemap()[i]], buffer[i]) << i;
    }
}

// The buffers a feed hands over are the renderer's until it skins again:
// a write-back without a feed before it leaves them alone.
TEST_F(RenderedClothTest, AWriteBackWithoutAFeedBeforeItTouchesNoBuffer)
{
    Cloth* cloth = MakeRenderedCloth(3);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    std::vector<Vector3f> buffer(services.grid->vertices);
    // A complete round of feed, step and write-back comes first, so that the cloth has held this
    // buffer once. The second round leaves out the feed and must not fall back on the pointer from
    // the first.
    cloth->FeedSkinnedVertices(buffer.data(), nullptr, sizeof(Vector3f));
    GetClothScene()->simulate(1.0f / 60.0f);
    cloth->WriteBackVertices();
    // Not a place a particle of this grid can reach in two short steps, so a stray write can't
    // pass for the filled value.
    const Vector3f untouched(-7.0f, -7.0f, -7.0f);
    std::fill(buffer.begin(), buffer.end(), untouched);
    GetClothScene()->simulate(1.0f / 60.0f);
    cloth->WriteBackVertices();
    for (size_t i = 0; i < buffer.size(); ++i)
        EXPECT_EQ(untouched, buffer[i]) << i;
}

TEST_F(RenderedClothTest, TheClothSceneGoesWithItsLastClothAndComesBackWithTheNext)
{
    Cloth* cloth = MakeRenderedCloth(3);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    UpdateClothScene();
    EXPECT_TRUE(ClothSceneExists()) << "a scene holding a cloth stays";
    // Deactivating the game object drops the actor at once but leaves the scene standing empty.
    // The scene goes in UpdateClothScene, so switching a cloth off and on between two updates does
    // not rebuild it.
    cloth->GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(nullptr, cloth->GetKitCloth());
    EXPECT_TRUE(ClothSceneExists()) << "until the next update";
    UpdateClothScene();
    EXPECT_FALSE(ClothSceneExists()) << "an update finding no cloth releases it";
    cloth->GetGameObjectPtr()->SetActive(true);
    EXPECT_NE(nullptr, cloth->GetKitCloth());
    EXPECT_TRUE(ClothSceneExists()) << "the next cloth makes a new one";
    UpdateClothScene();
    EXPECT_TRUE(ClothSceneExists());
}

TEST_F(RenderedClothTest, ANewGravityReachesTheClothSceneAtOnce)
{
    // A cloth is made first because the scene exists on behalf of cloths; without one there would
    // be nothing to receive the gravity.
    ASSERT_NE(nullptr, MakeRenderedCloth(3)->GetKitCloth());
    const Vector3f sideways(2.0f, -3.0f, 0.0f);
    manager->SetGravity(sideways);
    const physx::PxVec3 gravity = GetClothScene()->getGravity();
    EXPECT_EQ(sideways, Vector3f(gravity.x, gravity.y, gravity.z));
    // Puts a downward gravity back so that the sideways one does not stay on the manager after
    // this test.
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
}

TEST_F(ClothTest, SeamsMergeIntoOneParticleAndDegenerateTrianglesGo)
{
    Cloth* cloth = MakeCloth("Cloth", Vector3f(0.0f, 5.0f, 0.0f));
    ASSERT_NE(nullptr, cloth);
    SeamedGrid grid(3);
    // One more triangle that folds onto an edge once its seam vertices merge.
    grid.indices.push_back(1);
    // Vertex 1 is the right corner of the first cell and vertex 4 the left corner of the second,
    // both at (1, 0, 0). After merging, the triangle 1, 4, 0 names one particle twice and has no
    // area, so 9 triangles go in and 8 come out.
    grid.indices.push_back(4);
    grid.indices.push_back(0);
    cloth->CreateFromMesh(1, grid.View());
    EXPECT_EQ(16u, cloth->GetVertexRemap().size());
    EXPECT_EQ(9u, cloth->GetParticleCount());
    for (size_t i = 0; i < grid.vertices.size(); ++i)
        EXPECT_EQ(grid.vertices[i], cloth->GetParticlePositions()[cloth->GetVertexRemap()[i]]) << i;
    // Vertices 1 and 4 are the same point: that triangle is degenerate.
    EXPECT_EQ(8u * 3u, cloth->GetTriangles().size());
    // Coefficients are held per particle, 9 here, not per mesh vertex, of which there are 16.
    // SetCoefficients expects the same count.
    EXPECT_EQ(9u, cloth->GetCoefficients().size());
    EXPECT_EQ(kFree, cloth->GetCoefficients()[0].maxDistance);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    // The flat grid's normals all point one way along y.
    for (const Vector3f& n : cloth->GetParticleNormals())
        EXPECT_NEAR(1.0f, std::fabs(n.y), 1e-5f);
}

// The per-particle records belong to the mesh's vertices: the same mesh with
// another vertex count starts from fresh ones, one with the same count keeps them.
TEST_F(ClothTest, CoefficientsStartAfreshWhenTheMeshChangesItsVertexCount)
{
    Cloth* cloth = MakeCloth("Cloth", Vector3f(0.0f, 5.0f, 0.0f));
    ASSERT_NE(nullptr, cloth);
    // The large grid has 16 vertices and 9 particles, the small one 4 of each. All three builds
    // below pass mesh ID 1, so the vertex count alone tells the cloth that its records no longer
    // fit.
    SeamedGrid large(3), small(2);
    cloth->CreateFromMesh(1, large.View());
    std::vector<ClothConstrainCoefficients> set(cloth->GetCoefficients().size(), ClothConstrainCoefficients{0.5f, 0.25f});
    ASSERT_TRUE(cloth->SetCoefficients(set.data(), set.size()));
    cloth->CreateFromMesh(1, large.View());
    ASSERT_FALSE(cloth->GetCoefficients().empty());
    EXPECT_EQ(0.5f, cloth->GetCoefficients()[0].maxDistance) << "the same vertices keep their records";
    cloth->CreateFromMesh(1, small.View());
    ASSERT_EQ(cloth->GetParticleCount(), cloth->GetCoefficients().size());
    for (const ClothConstrainCoefficients& c : cloth->GetCoefficients())
        EXPECT_EQ(kFree, c.maxDistance);
}

TEST_F(ClothTest, OnlyFixedParticlesMakeNoActorAndCoefficientCountsMustMatch)
{
    Cloth* cloth = MakeCloth("Cloth", Vector3f(0.0f, 5.0f, 0.0f));
    SeamedGrid grid(3);
    cloth->CreateFromMesh(1, grid.View());
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    {
        CapturedConsole console;
        // Four records against nine particles. The call is refused as a whole: it returns false,
        // logs the message and leaves the old records in place, where a partial copy would have
        // made the first one 0.
        std::vector<ClothConstrainCoefficients> tooFew(4, ClothConstrainCoefficients{0.0f, 0.0f});
        EXPECT_FALSE(cloth->SetCoefficients(tooFew.data(), tooFew.size()));
        EXPECT_TRUE(console.Contains("Number of coefficients must match number of vertices!"));
        EXPECT_EQ(kFree, cloth->GetCoefficients()[0].maxDistance);
    }
    // A maxDistance of 0 fixes a particle. With all nine fixed there is nothing left to simulate,
    // so the build that follows ends without an actor, while the records stay set.
    std::vector<ClothConstrainCoefficients> fixed(9, ClothConstrainCoefficients{0.0f, 0.0f});
    EXPECT_TRUE(cloth->SetCoefficients(fixed.data(), fixed.size()));
    cloth->CreateFromMesh(1, grid.View());
    EXPECT_EQ(nullptr, cloth->GetKitCloth());
    // Another mesh: the old records no longer fit and start again unconstrained.
    cloth->CreateFromMesh(2, grid.View());
    EXPECT_EQ(kFree, cloth->GetCoefficients()[0].maxDistance);
    EXPECT_NE(nullptr, cloth->GetKitCloth());
}

TEST_F(ClothTest, SettingsOutsideTheirRangesAreReportedAndClamped)
{
    Cloth* cloth = MakeCloth("Cloth", Vector3f(0.0f, 5.0f, 0.0f));
    SeamedGrid grid(3);
    cloth->CreateFromMesh(1, grid.View());
    struct Case
    {
        const char* name;
        void (*set)(Cloth&);
        float (*get)(const Cloth&);
        float expected;
        const char* message;
    };
    // Each case names a setter call, the value expected afterwards and the text expected in the
    // console. The lambdas capture nothing, which lets them convert to plain function pointers.
    // Two rows are easy to misread: a stretching stiffness of 0 is reported as too small and still
    // stored as 0, and a NaN friction is reported against the lower bound and becomes 0.
    const Case cases[] = {
        {"solver frequency 0", [](Cloth& c) { c.SetSolverFrequency(0); }, [](const Cloth& c) { return float(c.GetSolverFrequency()); }, 1.0f,
         "value must be greater than or equal to 1"},
        {"stretching 1.5", [](Cloth& c) { c.SetStretchingStiffness(1.5f); }, [](const Cloth& c) { return c.GetStretchingStiffness(); }, 1.0f,
         "value must be smaller than or equal to 1"},
        {"stretching 0", [](Cloth& c) { c.SetStretchingStiffness(0.0f); }, [](const Cloth& c) { return c.GetStretchingStiffness(); }, 0.0f,
         "value must be greater than 0"},
        {"bending -1", [](Cloth& c) { c.SetBendingStiffness(-1.0f); }, [](const Cloth& c) { return c.GetBendingStiffness(); }, 0.0f,
         "value must be greater than or equal to 0"},
        {"damping 2", [](Cloth& c) { c.SetDamping(2.0f); }, [](const Cloth& c) { return c.GetDamping(); }, 1.0f,
         "value must be smaller than or equal to 1"},
        {"friction NaN", [](Cloth& c) { c.SetFriction(std::nanf("")); }, [](const Cloth& c) { return c.GetFriction(); }, 0.0f,
         "value must be greater than or equal to 0"},
        {"collision mass -3", [](Cloth& c) { c.SetCollisionMassScale(-3.0f); }, [](const Cloth& c) { return c.GetCollisionMassScale(); }, 0.0f,
         "value must be greater than or equal to 0"},
        {"sleep -1", [](Cloth& c) { c.SetSleepThreshold(-1.0f); }, [](const Cloth& c) { return c.GetSleepThreshold(); }, 0.0f,
         "value must be greater than or equal to 0"},
    };
    // All cases run on the same cloth, so later rows act on what earlier ones left. Stretching
    // goes to 1 and then to 0, which is why the actor is expected to hold 0 after the loop.
    for (const Case& c : cases)
    {
        CapturedConsole console;
        c.set(*cloth);
        EXPECT_EQ(c.expected, c.get(*cloth)) << c.name;
        EXPECT_TRUE(console.Contains(c.message)) << c.name;
    }
    // The live cloth took the clamped values.
    EXPECT_EQ(1.0f, cloth->GetKitCloth()->getSolverFrequency());
    EXPECT_EQ(0.0f, cloth->GetKitCloth()->getStretchConfig(physx::PxClothFabricPhaseType::eVERTICAL).stiffness);
    EXPECT_EQ(1.0f, cloth->GetKitCloth()->getDampingCoefficient().x);
}

TEST_F(ClothTest, WithoutASkinnedMeshRendererTheClothSaysSoOnceAndMakesNothing)
{
    GameObject* go = Make("Bare", Vector3f(0.0f, 5.0f, 0.0f));
    // The capture starts before the cloth is added, because adding it is the first attempt to
    // build. MakeCloth isn't used here, as its own capture would swallow that message. The attempt
    // on adding and the two explicit calls must add up to one report.
    CapturedConsole console;
    Cloth* cloth = Add<Cloth>(*go, ClassID_Cloth);
    ASSERT_NE(nullptr, cloth);
    cloth->CreateCloth();
    cloth->CreateCloth();
    EXPECT_EQ(1, console.Count("Cloth needs a SkinnedMeshRenderer with a readable mesh on its game object."));
    EXPECT_EQ(nullptr, cloth->GetKitCloth());
    // Feeding and writing back without an actor touch nothing.
    std::vector<Vector3f> buffer(4, Vector3f(1.0f, 2.0f, 3.0f));
    cloth->FeedSkinnedVertices(buffer.data(), nullptr, sizeof(Vector3f));
    cloth->WriteBackVertices();
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), buffer[0]);
}

TEST_F(ClothTest, APinnedPatchFedByTheRendererHangsAroundASphereColliderAndIsWrittenBack)
{
    Cloth* cloth = MakeCloth("Cloth", Vector3f(0.0f, 10.0f, 0.0f));
    SeamedGrid grid(16);
    cloth->CreateFromMesh(1, grid.View());
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    // Pin the two corners of the z = 0 edge.
    std::vector<ClothConstrainCoefficients> coefficients(cloth->GetCoefficients());
    const uint16_t left = cloth->GetVertexRemap()[0];
    // Vertex 57: cell 14 of the first row starts at 56, and its second vertex lies at (15, 0, 0).
    // Going through the remap turns it into the particle index that the coefficients use.
    const uint16_t right = cloth->GetVertexRemap()[(15 - 1) * 4 + 1];
    coefficients[left].maxDistance = 0.0f;
    coefficients[right].maxDistance = 0.0f;
    ASSERT_TRUE(cloth->SetCoefficients(coefficients.data(), coefficients.size()));
    // Builds again with the pins in place, so that the fabric and its tethers take the fixed
    // particles into account. The same mesh ID and vertex count keep the coefficients just set.
    cloth->CreateFromMesh(1, grid.View());
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    EXPECT_EQ(1.0f, cloth->GetKitCloth()->getTetherStiffness()) << "tethers act once particles are fixed";

    GameObject* ball = Make("Ball", Vector3f(7.5f, 6.0f, 2.0f));
    SphereCollider* sphere = Add<SphereCollider>(*ball, ClassID_SphereCollider);
    sphere->SetRadius(1.5f);
    // One collider given for both ends of a pair must neither be counted twice nor form a capsule
    // with itself.
    cloth->SetSphereColliders({ClothSpherePair{PPtr<SphereCollider>(sphere), PPtr<SphereCollider>(sphere)}});
    EXPECT_EQ(1u, cloth->GetKitCloth()->getNbCollisionSpheres()) << "the same collider twice is one sphere";
    EXPECT_EQ(0u, cloth->GetKitCloth()->getNbCollisionCapsules());

    // Without friction the cloth slides off the ball; damping stops its swing.
    cloth->SetFriction(0.0f);
    cloth->SetDamping(0.05f);
    // A fade of no time: the written vertices are the simulated ones from the start.
    cloth->SetEnabledFading(true, 0.0f);
    cloth->LateUpdate();
    ASSERT_EQ(1.0f, cloth->GetFade());
    std::vector<Vector3f> skinned(grid.vertices);
    physx::PxClothScene* scene = GetClothScene();
    ASSERT_NE(nullptr, scene);
    for (int frame = 0; frame < 600; ++frame)
    {
        // The renderer hands over the rest pose every frame and takes the simulated one back.
        std::vector<Vector3f> buffer(grid.vertices);
        // Each frame passes a new buffer, whose address may differ from the last one, so the feed
        // has to come before the write-back every time. Unpinned particles keep their simulated
        // state although the buffer holds the rest pose again; otherwise the cloth could not come
        // down over the 600 frames, 10 simulated seconds.
        cloth->FeedSkinnedVertices(buffer.data(), nullptr, sizeof(Vector3f));
        scene->simulate(1.0f / 60.0f);
        cloth->WriteBackVertices();
        skinned = buffer;
    }
    // The pins stay; the free edge hangs below them, short of its length.
    EXPECT_EQ(grid.vertices[0], skinned[0]);
    // Vertex 842: row 14 starts at cell 210, and the third vertex of that cell lies at (0, 0, 15).
    // It hangs from the pin at the origin by an edge 15 long, so the limit of -16.5 allows a
    // stretch of a tenth.
    const Vector3f farCorner = cloth->GetParticlePositions()[cloth->GetVertexRemap()[(15 * 14) * 4 + 2]];
    EXPECT_LT(farCorner.y, -8.0f);
    EXPECT_GT(farCorner.y, -16.5f);
    // Particle positions are relative to the cloth's object, which sits at y = 10 without
    // rotation. The ball at (7.5, 6, 2) is therefore at y = 6 - 10 = -4 here.
    const Vector3f sphereInCloth(7.5f, -4.0f, 2.0f);
    for (const Vector3f& p : cloth->GetParticlePositions())
    {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_GE(Magnitude(p - sphereInCloth), 1.5f - 1e-3f);
    }
    // The written-back buffer is the particles', vertex by vertex.
    for (size_t i = 0; i < skinned.size(); ++i)
        EXPECT_EQ(cloth->GetParticlePositions()[cloth->GetVertexRemap()[i]], skinned[i]) << i;
    EXPECT_LT(cloth->GetBounds().GetMin().y, 5.0f);
}

TEST_F(ClothTest, TheRandomDrawsStayInTheUnitRangeAndRepeatAfterAReset)
{
    // Resets before the first run too, so the recorded draws start from the seed and not from
    // wherever earlier cloth work left the generator.
    ResetClothRandom();
    std::vector<float> first;
    for (int i = 0; i < 1000; ++i)
    {
        const float u = ClothRandomUnit();
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
        first.push_back(u);
    }
    ResetClothRandom();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(first[i], ClothRandomUnit()) << i;
}

// The draws are xorshift128 from the words 1, 1812433254, ... with the unit
// scale of the float of bits 0x34000001 (a hair above 2^-23).
TEST_F(ClothTest, TheRandomDrawsFollowTheXorshiftWithItsUnitScale)
{
    // Seeds as the generator does: each word is the previous one times 1812433253 plus 1, wrapping
    // at 32 bits. The first step gives 1812433254.
    uint32_t words[4] = {1u, 0u, 0u, 0u};
    for (int i = 1; i < 4; ++i)
        words[i] = words[i - 1] * 1812433253u + 1u;
    const uint32_t bits = 0x34000001u;
    float scale;
    // Copies the bits, since reading an integer through a float pointer would be undefined
    // behaviour.
    std::memcpy(&scale, &bits, sizeof(scale));
    ResetClothRandom();
    int differFromPowerOfTwo = 0;
    for (int i = 0; i < 200; ++i)
    {
        // One xorshift step. t must be taken from the oldest word before the words move down;
        // words[3] still holds its old value when it is mixed into the new one.
        const uint32_t t = words[0] ^ (words[0] << 11);
        words[0] = words[1];
        words[1] = words[2];
        words[2] = words[3];
        words[3] = words[3] ^ (words[3] >> 19) ^ t ^ (t >> 8);
        const float expected = float(words[3] & 0x7FFFFFu) * scale;
        ASSERT_EQ(expected, ClothRandomUnit()) << i;
        // Counts the draws where the two scales disagree. Masked bits of 4194304, for example,
        // give exactly 0.5 with 2^-23 but the next float above 0.5 with this scale. Without the
        // count, the test could not tell that the odd scale matters.
        differFromPowerOfTwo += expected != float(words[3] & 0x7FFFFFu) * (1.0f / 8388608.0f);
    }
    EXPECT_GT(differFromPowerOfTwo, 0) << "the scale is not 2^-23";
}

TEST_F(ClothTest, EnablingFadesInAndDisablingByFadeTurnsTheClothOff)
{
    Cloth* cloth = MakeCloth("Cloth", Vector3f(0.0f, 5.0f, 0.0f));
    SeamedGrid grid(3);
    cloth->CreateFromMesh(1, grid.View());
    // Disabling the component keeps the actor and puts it to sleep, unlike deactivating the game
    // object, which drops it. Enabling again wakes it with a fade of 0, so the simulated shape has
    // to fade in anew.
    cloth->SetEnabled(false);
    EXPECT_TRUE(cloth->GetKitCloth()->isSleeping()) << "disabling puts the actor to sleep";
    cloth->SetEnabled(true);
    EXPECT_FALSE(cloth->GetKitCloth()->isSleeping());
    EXPECT_EQ(0.0f, cloth->GetFade());
    // A fade-out of no time still needs LateUpdate to finish; after that the component itself
    // reads as disabled.
    cloth->SetEnabledFading(false, 0.0f);
    cloth->LateUpdate();
    EXPECT_EQ(0.0f, cloth->GetFade());
    EXPECT_FALSE(cloth->GetEnabled());
}

// A cloth's fields as a damaged file could hold them.
struct CorruptCloth
{
    float stretching = std::nanf("");
    float damping = std::numeric_limits<float>::infinity();
    Vector3f external = Vector3f(std::nanf(""), 0.0f, 0.0f);
    float worldAcceleration = std::nanf("");
    std::vector<ClothConstrainCoefficients> coefficients = {{std::nanf(""), std::nanf("")}};
    static const char* GetTypeString() { return "Cloth"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stretching, "m_StretchingStiffness");
        transfer.Transfer(damping, "m_Damping");
        transfer.Transfer(external, "m_ExternalAcceleration");
        transfer.Transfer(worldAcceleration, "m_WorldAccelerationScale");
        transfer.Transfer(coefficients, "m_Coefficients");
    }
};

TEST_F(ClothTest, NonFiniteStoredValuesAreRepairedOnLoad)
{
    Cloth* cloth = MakeCloth("Loaded", Vector3f(0.0f, 5.0f, 0.0f));
    CorruptCloth stored;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
    // The bytes go straight into the fields without passing through the range-checking setters, so
    // CheckConsistency is what has to repair them.
    SceneTransferTest::ReadObjectGuided(*cloth, tree, bytes, 0);
    cloth->CheckConsistency();
    EXPECT_EQ(1.0f, cloth->GetStretchingStiffness());
    // An infinite damping goes to 0 here, whereas SetDamping clamps a finite 2 to the upper bound
    // of 1.
    EXPECT_EQ(0.0f, cloth->GetDamping());
    EXPECT_EQ(Vector3f::zero, cloth->GetExternalAcceleration());
    EXPECT_EQ(1.0f, cloth->GetWorldAccelerationScale());
    ASSERT_EQ(1u, cloth->GetCoefficients().size());
    EXPECT_EQ(0.0f, cloth->GetCoefficients()[0].maxDistance) << "a NaN distance fixes the particle";
    // The two NaNs of one record are repaired in opposite directions: maxDistance becomes 0, while
    // this distance becomes the largest float.
    EXPECT_EQ(kFree, cloth->GetCoefficients()[0].collisionSphereDistance);
}
}
