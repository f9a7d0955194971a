/*
 * Checks mesh colliders, from the stream that holds cooked bytes to raycasts against the finished
 * shapes. A fake renderer service replaces the real one: it hands out vertex and index views,
 * caches one cooked mesh per mesh and kind, and keeps the lists of colliders to tell when a mesh
 * goes. Plain game objects stand in for meshes and are known by instance ID, so a collider's mesh
 * reference leads back to the fake content. Tests change that content or the transform, then look
 * at whether the shape is shared, what was cooked and what a downward ray hits. Teardown has to
 * remove colliders before cooked meshes, and cooked meshes before the service and the world.
 */
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Physics3D/Meshes/MemoryStream.h"
#include "Runtime/Physics3D/Meshes/MeshCollider.h"
#include "Runtime/Physics3D/Queries/PhysicsQueries.h"
#include "Runtime/Scene/GameObject/ListenerList.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace mesh_collider_tests
{
using namespace PhysicsTest;

const float kInfinity = std::numeric_limits<float>::infinity();
// Topology numbers as the collision view passes them to the physics module.
const int kTopologyTriangles = 0;
const int kTopologyTriangleStrip = 1;
const int kTopologyLines = 3;

// A mesh as the renderer service would show it: one object standing for
// the mesh, its vertices, submeshes and first texture coordinates.
struct FakeMesh
{
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uv;
    std::vector<std::pair<int, std::vector<uint16_t>>> submeshes; // topology, indices
    bool readable = true;
    bool stale = false; // the shared cooked mesh shows data the mesh no longer has
    bool dropped = false; // the CPU data is gone after upload; the counts stay
    // Backing store for the submesh pointer handed out in a collision view. It is refilled at each
    // request, so an earlier view of the same mesh must not be used after a new one is asked for.
    std::vector<MeshCollisionSubmesh> views;
};

// The renderer service's mesh side: collision views of the fake meshes, and
// their shared cooked meshes, cooked once through the physics module as the
// mesh subsystem does.
class FakeMeshServices : public RendererServices
{
public:
    std::map<int, FakeMesh> meshes; // by the stand-in object's instance ID
    // Keyed by instance ID and convexity, so one mesh can have both a hull and a triangle mesh.
    // The map owns the handles until ReleaseAll.
    std::map<std::pair<int, bool>, void*> cooked;
    std::map<int, std::unique_ptr<ListenerList>> users; // by mesh
    // Counts cooking for the shared cache only; a collider that cooks its own mesh does not pass
    // through here, and the tests rely on that to tell the two apart.
    int cookRequests = 0;

    // Returns false for an object that stands for no mesh. The view points into the stored
    // FakeMesh without copying, so it holds only while that content is unchanged. A dropped mesh
    // gives null pointers beside its true counts, which is how a caller can tell lost data from an
    // empty mesh.
    bool GetMeshCollisionView(Object& mesh, MeshCollisionView& out) override
    {
        auto found = meshes.find(mesh.GetInstanceID());
        if (found == meshes.end())
            return false;
        FakeMesh& m = found->second;
        m.views.clear();
        for (const auto& submesh : m.submeshes)
            m.views.push_back(MeshCollisionSubmesh{submesh.first, m.dropped ? nullptr : submesh.second.data(),
                                                   static_cast<uint32_t>(submesh.second.size())});
        // Clears whatever the caller passed in, so fields not set below have their default values.
        out = MeshCollisionView();
        out.vertices = m.dropped ? nullptr : m.vertices.data();
        out.vertexCount = static_cast<uint32_t>(m.vertices.size());
        out.submeshes = m.views.data();
        out.submeshCount = static_cast<uint32_t>(m.views.size());
        out.uv0 = m.uv.empty() || m.dropped ? nullptr : m.uv.data();
        out.readable = m.readable;
        out.cookPerCollider = m.stale;
        return true;
    }

    void* GetSharedPhysicsMesh(Object& mesh, bool convex) override
    {
        // A reference into the map, so the assignment below fills the cache. If cooking fails the
        // slot stays null, and the next request tries again and is counted again.
        void*& slot = cooked[std::make_pair(mesh.GetInstanceID(), convex)];
        if (slot == nullptr)
        {
            ++cookRequests;
            slot = GetPhysicsModuleSlot().GetInstalled()->CreateMeshFromMesh(mesh, convex, Matrix4x4f(), 0);
        }
        return slot;
    }

    void AddMeshUser(Object& mesh, ListenerListNode& node) override
    {
        // The list is made when the first collider registers. Meshes without users have no entry,
        // and UserCount reports 0 for them.
        std::unique_ptr<ListenerList>& list = users[mesh.GetInstanceID()];
        if (list == nullptr)
            list.reset(new ListenerList(&mesh));
        list->AddNode(node);
    }

    size_t UserCount(const Object& mesh) const
    {
        auto found = users.find(mesh.GetInstanceID());
        return found != users.end() ? found->second->size() : 0;
    }

    // What the mesh tells its users as it goes.
    void DestroyMesh(const Object& mesh)
    {
        auto found = users.find(mesh.GetInstanceID());
        if (found == users.end())
            return;
        // Sent before the erase, since the list has to exist to reach its nodes.
        found->second->SendMessage(kOnDidModifyMeshDelete);
        users.erase(found);
    }

    void ReleaseAll()
    {
        users.clear();
        for (auto& entry : cooked)
        {
            // The handles are untyped, so the convex flag in the key decides which release call
            // fits.
            if (entry.first.second)
                GetPhysicsModuleSlot().GetInstalled()->ReleaseConvexMesh(entry.second);
            else
                GetPhysicsModuleSlot().GetInstalled()->ReleaseTriangleMesh(entry.second);
        }
        cooked.clear();
    }
};

// Quads of the floor y = 0 between x0 and x1, z 0 to 1, facing up, with the
// texture coordinates (x, z).
void AddFloorVertices(FakeMesh& mesh, float x0, float x1)
{
    // The order makes corners 0, 1, 2 face up: the edges (0, 0, 1) and (1, 0, 0) have a cross
    // product along +y. Corners 0 to 3 in this order also form a strip covering the whole quad.
    const Vector3f corners[4] = {Vector3f(x0, 0.0f, 0.0f), Vector3f(x0, 0.0f, 1.0f), Vector3f(x1, 0.0f, 0.0f), Vector3f(x1, 0.0f, 1.0f)};
    for (const Vector3f& c : corners)
    {
        mesh.vertices.push_back(c);
        mesh.uv.push_back(Vector2f(c.x, c.z));
    }
}

// Source triangles: 0 and 1 from a strip over x 0..1, 2 a triangle of no
// area (cooking drops it), 3 over x 2..3 from a triangle list.
FakeMesh MakeFloorMesh()
{
    // Triangles are numbered across submeshes: the four strip indices give 0 and 1, then the list
    // gives 2 (4, 4, 5) and 3 (4, 5, 6). Vertex 7 is in no triangle, so only the half of the
    // second quad where (x - 2) + z is below 1 is solid.
    FakeMesh mesh;
    AddFloorVertices(mesh, 0.0f, 1.0f);
    AddFloorVertices(mesh, 2.0f, 3.0f);
    mesh.submeshes.push_back({kTopologyTriangleStrip, {0, 1, 2, 3}});
    mesh.submeshes.push_back({kTopologyTriangles, {4, 4, 5, 4, 5, 6}});
    return mesh;
}

FakeMesh MakeCubeMesh(float half)
{
    FakeMesh mesh;
    // The three low bits of i pick the side on x, y and z: i = 5 is binary 101 and gives (half,
    // -half, half).
    for (int i = 0; i < 8; ++i)
        mesh.vertices.push_back(Vector3f(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half));
    // The hull is computed from the points; the triangles only make the mesh usable.
    mesh.submeshes.push_back({kTopologyTriangles, {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7}});
    return mesh;
}

class MeshColliderTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, and the fake service is in place before any test adds a collider
        // that would ask for a mesh.
        PhysicsFixture::SetUp();
        override.reset(new ScopedServiceOverride<RendererServices>(GetRendererServicesSlot(), meshes));
    }

    void TearDown() override
    {
        // Shapes first, then the meshes they use, then the world.
        SceneTest::DeleteMadeGameObjects(made);
        // The cooked meshes are released through the installed physics module, so this must
        // precede the base teardown.
        meshes.ReleaseAll();
        override.reset();
        PhysicsFixture::TearDown();
    }

    // A stand-in object for a mesh with the given content.
    Object* AddMesh(const FakeMesh& content)
    {
        GameObject* standIn = Make("MeshStandIn", Vector3f(0.0f, -1000.0f, 0.0f));
        meshes.meshes[standIn->GetInstanceID()] = content;
        return standIn;
    }

    MeshCollider* AddMeshCollider(GameObject& go, Object* mesh, bool convex = false)
    {
        MeshCollider* collider = Add<MeshCollider>(go, ClassID_MeshCollider);
        if (collider == nullptr)
            return nullptr;
        // Set before the mesh, so the first shape is already cooked as the wanted kind.
        collider->SetConvex(convex);
        PPtr<Mesh> reference;
        reference.SetInstanceID(mesh->GetInstanceID());
        collider->SetSharedMesh(reference);
        return collider;
    }

    // The ray starts at y = 5, so a floor at 0 is hit at distance 5 and one at 1 at distance 4.
    // The mask of -1 has every layer bit set.
    bool CastDown(float x, float z, RaycastHit& hit)
    {
        return manager->Raycast(Ray(Vector3f(x, 5.0f, z), Vector3f(0.0f, -1.0f, 0.0f)), kInfinity, hit, -1);
    }

    FakeMeshServices meshes;
    // The name is allowed because override is a keyword only after a member function's declarator.
    // Declared after meshes, it is destroyed before the service it refers to.
    std::unique_ptr<ScopedServiceOverride<RendererServices>> override;
};

TEST(MemoryStreamTest, ReadsGiveBackOnlyWhatWasWrittenAcrossGrowth)
{
    MemoryStream stream(nullptr, 0);
    std::vector<uint8_t> written(10000);
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<uint8_t>(i * 7);
    // Small writes grow by the fixed step, a large one by twice its size.
    ASSERT_EQ(100u, stream.write(written.data(), 100));
    EXPECT_GE(stream.GetCapacity(), 100u);
    ASSERT_EQ(9900u, stream.write(written.data() + 100, 9900));
    EXPECT_EQ(10000u, stream.GetWritePosition());
    EXPECT_GE(stream.GetCapacity(), 10000u);

    // Larger than the data and filled with 0xEE, so a read that ran past the 10000 written bytes
    // would show at index 10000.
    std::vector<uint8_t> read(12000, 0xEE);
    EXPECT_EQ(6000u, stream.read(read.data(), 6000));
    EXPECT_EQ(4000u, stream.read(read.data() + 6000, 6000)) << "a read stops at the bytes written, not the block's end";
    EXPECT_EQ(0u, stream.read(read.data() + 10000, 1));
    EXPECT_EQ(0, memcmp(written.data(), read.data(), written.size()));
    EXPECT_EQ(0xEE, read[10000]);
}

TEST(MemoryStreamTest, AStreamOverGivenBytesReadsThoseAndCopiesBeforeGrowing)
{
    const uint8_t given[5] = {1, 2, 3, 4, 5};
    MemoryStream stream(given, sizeof(given));
    EXPECT_FALSE(stream.OwnsData());
    uint8_t out[8] = {};
    EXPECT_EQ(3u, stream.read(out, 3));
    // Three of the five bytes are already taken, so a request for 8 gets the remaining 2.
    EXPECT_EQ(2u, stream.read(out + 3, 8));
    EXPECT_EQ(0, memcmp(given, out, 5));

    const uint8_t more = 6;
    // Writing starts behind the five given bytes and leaves the read position alone, so the next
    // read returns just this one byte.
    EXPECT_EQ(1u, stream.write(&more, 1));
    EXPECT_TRUE(stream.OwnsData());
    EXPECT_EQ(5, given[4]) << "the given bytes are never written";
    EXPECT_EQ(1u, stream.read(out, 8));
    EXPECT_EQ(6, out[0]);
}

// Also on a mirrored copy, whose cooked triangles turn their winding: the
// hit names the source triangle and its corners in the source order.
TEST_F(MeshColliderTest, HitsNameTheSourceTriangleAndItsTextureCoordinate)
{
    Object* mesh = AddMesh(MakeFloorMesh());
    MeshCollider* collider = AddMeshCollider(*Make("Floor"), mesh);
    ASSERT_NE(nullptr, collider);
    ASSERT_NE(nullptr, collider->GetShape());
    EXPECT_TRUE(collider->UsesSharedMesh());
    GameObject* mirror = Make("Mirrored", Vector3f(0.0f, 0.0f, 10.0f));
    mirror->GetTransform().SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    MeshCollider* mirrored = AddMeshCollider(*mirror, mesh);
    ASSERT_NE(nullptr, mirrored->GetShape());
    EXPECT_FALSE(mirrored->UsesSharedMesh());
    EXPECT_TRUE(mirrored->HasFlippedTriangles());

    // The first quad is split along x + z = 1: (0.2, 0.3) sums to 0.5 and lies in triangle 0,
    // (0.8, 0.7) sums to 1.5 and lies in 1. Triangle 3 tests the mapping back to the source: with
    // triangle 2 dropped, three remain, and no cooked index can be 3.
    struct Case
    {
        float x, z;
        uint32_t triangle;
    } cases[] = {{0.2f, 0.3f, 0}, {0.8f, 0.7f, 1}, {2.2f, 0.3f, 3}};
    for (const MeshCollider* target : {collider, mirrored})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << target->GetName() << " triangle " << c.triangle);
            const bool mirroredCase = target == mirrored;
            RaycastHit hit;
            // The mirror sits at z = 10 with x reversed, so the mesh point (0.2, 0.3) is found at
            // (-0.2, 10.3) in the world.
            ASSERT_TRUE(CastDown(mirroredCase ? -c.x : c.x, mirroredCase ? c.z + 10.0f : c.z, hit));
            EXPECT_EQ(target, hit.collider);
            EXPECT_EQ(c.triangle, hit.faceID);
            EXPECT_NEAR(5.0f, hit.distance, 1e-5f);
            EXPECT_NEAR(1.0f, hit.normal.y, 1e-5f);
            // Texture coordinates equal the mesh's x and z, so the expected value is the case's
            // own point. On the mirrored copy it comes out right only if the corners are in source
            // order again.
            const Vector2f uv = CalculateRaycastTexCoord(hit.collider, hit.uv, hit.point, static_cast<int>(hit.faceID), 0);
            EXPECT_NEAR(c.x, uv.x, 1e-4f);
            EXPECT_NEAR(c.z, uv.y, 1e-4f);
        }
    RaycastHit hit;
    // At x = 2.8, z = 0.8 the sum (x - 2) + z is 1.6, in the open half of the second quad; x = 1.5
    // below is in the gap between the quads.
    EXPECT_FALSE(CastDown(2.8f, 0.8f, hit)) << "outside every triangle";
    EXPECT_FALSE(CastDown(1.5f, 0.5f, hit));
}

TEST_F(MeshColliderTest, CollidersOfOneMeshShareItsCookedMeshUnlessTheScaleMirrors)
{
    Object* mesh = AddMesh(MakeFloorMesh());
    MeshCollider* first = AddMeshCollider(*Make("First"), mesh);
    GameObject* scaled = Make("Scaled", Vector3f(0.0f, 0.0f, 10.0f));
    scaled->GetTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 2.0f));
    MeshCollider* second = AddMeshCollider(*scaled, mesh);
    ASSERT_TRUE(first->UsesSharedMesh());
    ASSERT_TRUE(second->UsesSharedMesh());
    EXPECT_EQ(1, meshes.cookRequests);
    RaycastHit hit;
    // Undoing the offset and the scale of 2 gives the mesh point (0.8, 0.9), which is in triangle
    // 1. Unscaled, x = 1.6 would fall in the gap between the quads.
    ASSERT_TRUE(CastDown(1.6f, 11.8f, hit)) << "the scale reaches the shared mesh";
    EXPECT_EQ(second, hit.collider);
    EXPECT_EQ(1u, hit.faceID);

    // A mirrored collider bakes its own mesh with the triangles turned back to face up.
    GameObject* mirrored = Make("Mirrored", Vector3f(0.0f, 0.0f, 20.0f));
    mirrored->GetTransform().SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    MeshCollider* third = AddMeshCollider(*mirrored, mesh);
    EXPECT_FALSE(third->UsesSharedMesh());
    // Still 1, because the mirrored collider's own cooking does not go through the shared cache.
    EXPECT_EQ(1, meshes.cookRequests);
    ASSERT_TRUE(CastDown(-0.2f, 20.3f, hit));
    EXPECT_EQ(third, hit.collider);
    EXPECT_NEAR(1.0f, hit.normal.y, 1e-5f);
    EXPECT_EQ(0u, hit.faceID);
    ASSERT_TRUE(CastDown(-2.2f, 20.3f, hit));
    EXPECT_EQ(3u, hit.faceID);

    // Scaling back to positive returns to the shared mesh.
    mirrored->GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(third->UsesSharedMesh());
    // This point was empty while the collider was mirrored to negative x, so the hit shows that
    // the shape was replaced and not just the flag.
    ASSERT_TRUE(CastDown(0.2f, 20.3f, hit));
    EXPECT_EQ(third, hit.collider);
}

// After an edit of its geometry the mesh's shared cooked mesh shows the old
// data: a collider built then cooks its own from the new data, and those
// built before keep theirs.
TEST_F(MeshColliderTest, AColliderBuiltAfterAGeometryEditCooksItsOwnFromTheNewData)
{
    Object* mesh = AddMesh(MakeFloorMesh());
    MeshCollider* before = AddMeshCollider(*Make("Before"), mesh);
    ASSERT_TRUE(before->UsesSharedMesh());
    ASSERT_EQ(1, meshes.cookRequests);

    // References to map elements stay valid when others are inserted, so this one can be held
    // while more meshes are added.
    FakeMesh& content = meshes.meshes[mesh->GetInstanceID()];
    for (Vector3f& v : content.vertices)
        v.y = 1.0f;
    // Makes the service ask for cooking per collider; the cached mesh itself is left alone, and
    // the earlier collider goes on using it.
    content.stale = true;
    MeshCollider* after = AddMeshCollider(*Make("After", Vector3f(0.0f, 0.0f, 10.0f)), mesh);
    ASSERT_NE(nullptr, after->GetShape());
    EXPECT_FALSE(after->UsesSharedMesh());
    EXPECT_EQ(1, meshes.cookRequests) << "the shared mesh is not cooked again";

    RaycastHit hit;
    ASSERT_TRUE(CastDown(0.2f, 10.3f, hit));
    EXPECT_EQ(after, hit.collider);
    EXPECT_NEAR(4.0f, hit.distance, 1e-5f) << "the edited floor at y = 1";
    ASSERT_TRUE(CastDown(0.2f, 0.3f, hit));
    EXPECT_EQ(before, hit.collider);
    EXPECT_NEAR(5.0f, hit.distance, 1e-5f) << "the shape built before keeps the old floor";

    // Setting the mesh again rebuilds the earlier collider from the new data too.
    before->SetSharedMesh(PPtr<Mesh>());
    PPtr<Mesh> reference;
    reference.SetInstanceID(mesh->GetInstanceID());
    before->SetSharedMesh(reference);
    EXPECT_FALSE(before->UsesSharedMesh());
    ASSERT_TRUE(CastDown(0.2f, 0.3f, hit));
    EXPECT_NEAR(4.0f, hit.distance, 1e-5f);
}

// An unreadable mesh that dropped its data after upload keeps its cooked
// mesh: colliders share it, but a mirrored one cannot cook its own.
TEST_F(MeshColliderTest, AMeshWithoutItsDataStillGivesItsCookedMesh)
{
    Object* mesh = AddMesh(MakeFloorMesh());
    // Fills the cache while the vertices are still there. Once the data is dropped, the collider
    // below can only be served from it.
    ASSERT_NE(nullptr, meshes.GetSharedPhysicsMesh(*mesh, false)) << "cooked at load, before the data went";
    FakeMesh& content = meshes.meshes[mesh->GetInstanceID()];
    content.dropped = true;
    content.readable = false;
    MeshCollider* shared = AddMeshCollider(*Make("Shared"), mesh);
    ASSERT_NE(nullptr, shared->GetShape());
    EXPECT_TRUE(shared->UsesSharedMesh());
    RaycastHit hit;
    ASSERT_TRUE(CastDown(0.2f, 0.3f, hit));
    EXPECT_EQ(shared, hit.collider);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), CalculateRaycastTexCoord(hit.collider, hit.uv, hit.point, static_cast<int>(hit.faceID), 0))
        << "no coordinates without the data";

    CapturedConsole console;
    GameObject* mirror = Make("Mirrored", Vector3f(0.0f, 0.0f, 10.0f));
    mirror->GetTransform().SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    MeshCollider* mirrored = AddMeshCollider(*mirror, mesh);
    // A mirrored scale needs its own cooking, which needs the vertices; no shape results, and the
    // reason is reported once.
    EXPECT_EQ(nullptr, mirrored->GetShape());
    EXPECT_EQ(1, console.Count("marked as non-accessible"));
}

// A collider listens to the mesh it was built from, and only to that one:
// when that mesh goes, its shape goes with it.
TEST_F(MeshColliderTest, DestroyingTheMeshDropsTheShapeOfTheCollidersBuiltFromIt)
{
    Object* mesh = AddMesh(MakeFloorMesh());
    Object* other = AddMesh(MakeFloorMesh());
    MeshCollider* stays = AddMeshCollider(*Make("Stays"), mesh);
    MeshCollider* moves = AddMeshCollider(*Make("Moves", Vector3f(0.0f, 0.0f, 10.0f)), mesh);
    ASSERT_NE(nullptr, stays->GetShape());
    EXPECT_EQ(2u, meshes.UserCount(*mesh));
    // Moving to the other mesh has to take the collider off the first mesh's list, or the message
    // sent below would drop its new shape too.
    PPtr<Mesh> reference;
    reference.SetInstanceID(other->GetInstanceID());
    moves->SetSharedMesh(reference);
    ASSERT_NE(nullptr, moves->GetShape());
    EXPECT_EQ(1u, meshes.UserCount(*mesh)) << "a collider built again leaves its old mesh's users";
    EXPECT_EQ(1u, meshes.UserCount(*other));

    meshes.DestroyMesh(*mesh);
    EXPECT_EQ(nullptr, stays->GetShape());
    RaycastHit hit;
    EXPECT_FALSE(CastDown(0.2f, 0.3f, hit)) << "nothing left where the destroyed mesh was";
    ASSERT_NE(nullptr, moves->GetShape());
    ASSERT_TRUE(CastDown(0.2f, 10.3f, hit));
    EXPECT_EQ(moves, hit.collider);

    // A disabled collider has no shape and no longer listens.
    moves->SetEnabled(false);
    EXPECT_EQ(0u, meshes.UserCount(*other));
}

TEST_F(MeshColliderTest, AConvexMeshOnABodyFallsAndRestsOnTheGround)
{
    AddBox(*Make("Ground", Vector3f(0.0f, -0.5f, 0.0f)), Vector3f(20.0f, 1.0f, 20.0f));
    Object* mesh = AddMesh(MakeCubeMesh(0.5f));
    GameObject* crate = Make("Crate", Vector3f(0.0f, 3.0f, 0.0f));
    AddBody(*crate);
    MeshCollider* collider = AddMeshCollider(*crate, mesh, true);
    ASSERT_NE(nullptr, collider->GetShape());
    EXPECT_EQ(physx::PxGeometryType::eCONVEXMESH, collider->GetShape()->getGeometryType());
    Step(150);
    // The ground's top is at 0 and the cube reaches 0.5 below its centre, so it rests at y = 0.5.
    EXPECT_NEAR(0.5f, crate->GetTransform().GetPosition().y, 0.05f);

    RaycastHit hit;
    ASSERT_TRUE(CastDown(0.1f, 0.1f, hit));
    EXPECT_EQ(collider, hit.collider);
    EXPECT_EQ(0xFFFFFFFFu, hit.faceID) << "a convex hull has no source triangles";
}

TEST_F(MeshColliderTest, ConcaveMeshesRefuseToBeTriggersAndWarnOnSimulatedBodies)
{
    Object* mesh = AddMesh(MakeFloorMesh());
    GameObject* go = Make("Body");
    Rigidbody* body = AddBody(*go);
    // Captured before the collider is added, so a report made while its shape is built would be
    // counted too.
    CapturedConsole console;
    MeshCollider* collider = AddMeshCollider(*go, mesh);
    collider->SetIsTrigger(true);
    EXPECT_TRUE(console.Contains("Triggers on concave MeshColliders are not supported"));
    EXPECT_FALSE(collider->GetIsTrigger());
    EXPECT_EQ(0, console.Count("Non-convex MeshColliders with non-kinematic Rigidbodies")) << "reported at the next step";
    // Two steps but a single report: the warning does not repeat with each step.
    Step(2);
    EXPECT_EQ(1, console.Count("Non-convex MeshColliders with non-kinematic Rigidbodies"));

    body->SetIsKinematic(true);
    // Convex must be set before the trigger flag, which a concave collider refuses.
    collider->SetConvex(true);
    collider->SetIsTrigger(true);
    EXPECT_TRUE(collider->GetIsTrigger());
    collider->SetConvex(false);
    EXPECT_TRUE(collider->GetConvex()) << "a trigger stays convex";
    // The second report comes from the refused switch back to concave; making the convex collider
    // a trigger added none.
    EXPECT_EQ(2, console.Count("Triggers on concave MeshColliders are not supported"));
    Step(1);
    // The count stays at 1, since the body is now kinematic and the collider convex.
    EXPECT_EQ(1, console.Count("Non-convex MeshColliders with non-kinematic Rigidbodies"));
}

TEST_F(MeshColliderTest, UnusableMeshesMakeNoShapeAndSayWhy)
{
    FakeMesh hidden = MakeFloorMesh();
    hidden.readable = false;
    FakeMesh lines = MakeFloorMesh();
    // Only the second submesh changes; one submesh that is not made of triangles is enough to
    // refuse the whole mesh.
    lines.submeshes[1].first = kTopologyLines;
    FakeMesh empty;
    struct Case
    {
        const char* label;
        const FakeMesh* mesh;
        const char* message; // null: nothing to say
    } cases[] = {
        {"not readable", &hidden, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"},
        {"lines", &lines, "Failed to extract collision data: non-triangle mesh."},
        {"no vertices", &empty, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new capture for each case, so a message from an earlier case cannot satisfy a later
        // one.
        CapturedConsole console;
        MeshCollider* collider = AddMeshCollider(*Make(c.label), AddMesh(*c.mesh));
        ASSERT_NE(nullptr, collider);
        EXPECT_EQ(nullptr, collider->GetShape());
        if (c.message != nullptr)
        {
            EXPECT_TRUE(console.Contains(c.message));
        }
    }
    // The unreadable and line meshes hold a floor under this point, so a miss shows that not even
    // part of it became a shape.
    RaycastHit hit;
    EXPECT_FALSE(CastDown(0.2f, 0.3f, hit));
}

TEST_F(MeshColliderTest, StoredCookedBytesLoadBackAndDamagedOnesAreRefused)
{
    Object* mesh = AddMesh(MakeFloorMesh());
    IPhysics* physics = GetPhysicsModuleSlot().GetInstalled();
    ASSERT_NE(nullptr, physics);
    for (bool convex : {false, true})
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        Object* source = convex ? AddMesh(MakeCubeMesh(1.0f)) : mesh;
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(physics->CookMeshForPlatform(*source, convex, 3, bytes));
        void* loaded = physics->CreateMeshFromCookedData(convex, bytes.data(), bytes.size());
        ASSERT_NE(nullptr, loaded);
        // The handle is untyped, so it has to go to the release call of the kind it was created
        // as.
        convex ? physics->ReleaseConvexMesh(loaded) : physics->ReleaseTriangleMesh(loaded);
        EXPECT_EQ(nullptr, physics->CreateMeshFromCookedData(!convex, bytes.data(), bytes.size())) << "the other kind";

        CapturedConsole console;
        // Tries every cut from one byte to one short of the full size, so a length check missing
        // at any point in the format would show. The assert stops at the first length that is
        // accepted.
        for (size_t length = 1; length < bytes.size(); ++length)
        {
            ASSERT_EQ(nullptr, physics->CreateMeshFromCookedData(convex, bytes.data(), length)) << length << " bytes";
        }
        EXPECT_TRUE(console.Contains(convex ? "not a complete cooked convex mesh" : "not a complete cooked triangle mesh"));
    }

    // A triangle whose corner lies beyond the vertices.
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(physics->CookMeshForPlatform(*mesh, false, 0, bytes));
    // The count of vertices is read from byte 8. The vertices start at byte 16 with 12 bytes each
    // and the indices follow, so with 8 vertices the first index would be at 16 + 96 = 112.
    uint32_t vertexCount;
    memcpy(&vertexCount, bytes.data() + 8, 4);
    const size_t firstIndex = 16 + vertexCount * 12;
    // Valid indices end at vertexCount - 1, so the count itself is the smallest one out of range.
    // The length of the data stays right, and only a check of the index values can refuse it.
    const uint32_t beyond = vertexCount;
    memcpy(bytes.data() + firstIndex, &beyond, 4);
    EXPECT_EQ(nullptr, physics->CreateMeshFromCookedData(false, bytes.data(), bytes.size()));
    // A null pointer is refused even when the length claims 16 bytes.
    EXPECT_EQ(nullptr, physics->CreateMeshFromCookedData(false, nullptr, 16));
}
}
