// The mesh's collision cache: cooked physics meshes shared by its colliders,
// marked stale by geometry edits, released with the mesh, cooked ahead or
// taken from stored bytes at load.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"
#include "Tests/Meshes/Mesh/MeshObjectsFixture.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace mesh_collision_cache_tests
{
// A physics module that hands out numbered tokens for cooked meshes and
// counts what it cooked and released. Stored bytes are a cooked mesh when
// they start with "MESH".
class CountingPhysics : public IPhysics
{
public:
    // Stands in for a cooked mesh. The code under test sees only its address, while the tests cast
    // it back to learn how it was made.
    struct Token
    {
        bool convex;
        bool fromBytes;
        bool hadVertexData; // whether the mesh still held CPU vertices when cooked
    };
    // Owns each token handed out and not yet released. An empty list means everything cooked has
    // been given back.
    std::vector<Token*> live;
    // Counts only cooking from a mesh; tokens made from stored bytes are left out, so a test can
    // tell the two sources apart.
    int cooks = 0;
    int released = 0;
    bool releasedWrongKind = false;

    // Frees tokens that were still held when the test ended, such as those of meshes that outlive
    // the physics module.
    ~CountingPhysics() override
    {
        for (Token* token : live)
            delete token;
    }

    void* CreateMeshFromMesh(Object& object, bool convex, const Matrix4x4f&, int) override
    {
        ++cooks;
        const Mesh* mesh = ObjectCast<Mesh>(&object);
        // The vertex count alone is not enough: a mesh that has dropped its CPU data keeps its
        // counts, and only the data pointer shows that there was something to cook from.
        const bool hasData = mesh != nullptr && mesh->GetVertexCount() > 0 && mesh->GetVertexData().GetDataPtr() != nullptr;
        return Add(Token{convex, false, hasData});
    }
    void* CreateMeshFromCookedData(bool convex, const void* data, size_t size) override
    {
        // The size is tested first so that memcmp never reads beyond a blob shorter than four
        // bytes. Null is how stored bytes are refused.
        if (size < 4 || memcmp(data, "MESH", 4) != 0)
            return nullptr;
        return Add(Token{convex, true, false});
    }
    void ReleaseConvexMesh(void* mesh) override { Release(mesh, true); }
    void ReleaseTriangleMesh(void* mesh) override { Release(mesh, false); }

private:
    void* Add(const Token& token)
    {
        live.push_back(new Token(token));
        return live.back();
    }
    // Both release calls end here, each passing the kind it stands for, so a convex mesh handed to
    // the triangle call is noticed. The token is looked up by address, deleted and taken off the
    // live list; an address that is not on the list fails the test.
    void Release(void* mesh, bool convex)
    {
        ++released;
        Token* token = static_cast<Token*>(mesh);
        if (token->convex != convex)
            releasedWrongKind = true;
        for (size_t i = 0; i < live.size(); ++i)
        {
            if (live[i] == token)
            {
                delete token;
                live.erase(live.begin() + static_cast<long>(i));
                return;
            }
        }
        ADD_FAILURE() << "a cooked mesh released twice or never made";
    }
};

class MeshCollisionCacheTest : public MeshObjectsTest
{
protected:
    // A device, so that loading uploads and frees an unreadable mesh's data.
    void SetUp() override
    {
        MeshObjectsTest::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The base fixture is torn down while the device is still installed, and only then is the
        // global pointer cleared. It must not stay set, because the device is a member and dies
        // with the fixture.
        MeshObjectsTest::TearDown();
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice device;
    CountingPhysics physics;
    // Declared after the physics module it refers to. Members are destroyed in reverse order, so
    // the override goes first and the service slot does not outlast its target.
    ScopedServiceOverride<IPhysics> installed{GetPhysicsModuleSlot(), physics};

    // A quad: four positions, two triangles.
    Mesh& MakeQuad(const char* name)
    {
        Mesh& mesh = MakeMesh(name);
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
        EXPECT_TRUE(mesh.SetVertices(positions, 4));
        const uint32_t triangles[6] = {0, 2, 1, 1, 2, 3};
        EXPECT_TRUE(mesh.SetIndicesFromInts(0, triangles, 6, kMeshTopologyTriangles));
        return mesh;
    }

    // The mesh as stored, with the two baked collision arrays replaced by
    // `convex` and `triangles` (the writer always stores them empty: two
    // zero counts at the end).
    dynamic_array<uint8_t> StoredWithBakedBytes(Mesh& mesh, const std::vector<uint8_t>& convex, const std::vector<uint8_t>& triangles)
    {
        dynamic_array<uint8_t> bytes;
        EXPECT_TRUE(WriteObjectToVector(mesh, bytes, 0));
        EXPECT_GE(bytes.size(), 8u);
        for (size_t i = bytes.size() - 8; i < bytes.size(); ++i)
            EXPECT_EQ(0, bytes[i]) << "the writer stores no baked bytes";
        // Cuts off the two empty 32-bit counts so that filled arrays can take their place. This
        // works only while the collision arrays are the last thing a mesh stores, which the loop
        // above checks as far as it can by expecting zeros.
        bytes.resize_uninitialized(bytes.size() - 8);
        // The reader takes the convex array first and the triangle array second, so the order here
        // matters.
        for (const std::vector<uint8_t>* blob : {&convex, &triangles})
        {
            const uint32_t count = static_cast<uint32_t>(blob->size());
            // Writes the count with its low byte first: 7 becomes 7, 0, 0, 0.
            for (int b = 0; b < 4; ++b)
                bytes.push_back(static_cast<uint8_t>(count >> (8 * b)));
            for (uint8_t byte : *blob)
                bytes.push_back(byte);
            // Pads to a multiple of four from the start of the buffer. After an aligned start, a
            // count and 7 bytes make 11, so one zero follows; an empty array is its count alone
            // and needs none.
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
        }
        return bytes;
    }

    // Returns the flag that tells a collider to cook its own mesh instead of sharing the cached
    // one. The view starts zeroed, so a failed call reads as false besides failing the test.
    bool CookPerCollider(Mesh& mesh)
    {
        MeshCollisionView view = {};
        EXPECT_TRUE(GetRendererServices().GetMeshCollisionView(mesh, view));
        return view.cookPerCollider;
    }
};

TEST_F(MeshCollisionCacheTest, CollidersOfOneMeshShareOneCookedMeshOfEachKind)
{
    Mesh& mesh = MakeQuad("Shared");
    // The flag selects the kind: false is the triangle mesh, true the convex one. Each kind has
    // its own slot in the cache and is cooked on first request.
    void* first = GetRendererServices().GetSharedPhysicsMesh(mesh, false);
    void* second = GetRendererServices().GetSharedPhysicsMesh(mesh, false);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(1, physics.cooks);
    void* convex = GetRendererServices().GetSharedPhysicsMesh(mesh, true);
    EXPECT_NE(first, convex);
    EXPECT_TRUE(static_cast<CountingPhysics::Token*>(convex)->convex);
    // The mesh's own accessor and the renderer service reach the same cache, so this returns the
    // pointer from above, and the count below stays at 2.
    EXPECT_EQ(convex, mesh.GetCollisionConvexMesh());
    EXPECT_EQ(2, physics.cooks);
}

TEST_F(MeshCollisionCacheTest, GeometryEditsMarkACookedCacheStaleForGood)
{
    struct Case
    {
        const char* what;
        void (*edit)(Mesh&);
        bool stales;
    };
    // Positions, indices and clearing change the shape that was cooked; normals, texture
    // coordinates and bounds do not. The last three must leave the cache shared, or harmless edits
    // would make each collider pay for its own cooking.
    const Case cases[] = {
        {"positions", [](Mesh& m) { const Vector3f p[4] = {}; m.SetVertices(p, 4); }, true},
        {"indices", [](Mesh& m) { const uint32_t t[3] = {0, 1, 2}; m.SetIndicesFromInts(0, t, 3, kMeshTopologyTriangles); }, true},
        {"clear", [](Mesh& m) { m.Clear(true); }, true},
        {"normals", [](Mesh& m) { const Vector3f n[4] = {}; m.SetNormals(n, 4); }, false},
        {"texture coordinates", [](Mesh& m) { const Vector2f uv[4] = {}; m.SetUV(0, uv, 4); }, false},
        {"bounds", [](Mesh& m) { m.RecalculateBounds(); }, false},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = MakeQuad(c.what);
        // The cache must be filled before the edit, since an edit with nothing cooked leaves no
        // stale mark and the first three cases would fail.
        ASSERT_NE(nullptr, mesh.GetCollisionTriangleMesh());
        c.edit(mesh);
        EXPECT_EQ(c.stales, mesh.IsCollisionMeshStale()) << c.what;
        EXPECT_EQ(c.stales, CookPerCollider(mesh)) << c.what;
    }

    // Stale stays: the cache is not cooked again, and later reads keep the flag.
    Mesh& mesh = MakeQuad("Edited");
    void* cooked = mesh.GetCollisionTriangleMesh();
    const Vector3f raised[4] = {Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 1), Vector3f(1, 1, 1)};
    mesh.SetVertices(raised, 4);
    const int cooks = physics.cooks;
    // The old pointer is still handed out after the edit, though it no longer matches the
    // geometry. Callers have to look at the stale flag or cookPerCollider before they share it.
    EXPECT_EQ(cooked, mesh.GetCollisionTriangleMesh());
    EXPECT_EQ(cooks, physics.cooks);
    EXPECT_TRUE(CookPerCollider(mesh));
}

// Staleness means that something was cooked from older geometry. With nothing cooked yet, the
// first request simply cooks the edited positions, so the mesh can be changed freely up to that
// point.
TEST_F(MeshCollisionCacheTest, EditsBeforeAnyCookLeaveTheCacheUsable)
{
    Mesh& mesh = MakeQuad("Fresh");
    const Vector3f moved[4] = {Vector3f(0, 2, 0), Vector3f(1, 2, 0), Vector3f(0, 2, 1), Vector3f(1, 2, 1)};
    mesh.SetVertices(moved, 4);
    EXPECT_FALSE(mesh.IsCollisionMeshStale());
    EXPECT_FALSE(CookPerCollider(mesh));
}

TEST_F(MeshCollisionCacheTest, DestroyingTheMeshReleasesEachCookedMeshOnce)
{
    // Created directly instead of through MakeMesh, because this test destroys the mesh itself.
    Mesh* mesh = Mesh::Create();
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 1, 1)};
    mesh->SetVertices(positions, 4);
    const uint32_t triangles[3] = {0, 1, 2};
    mesh->SetIndicesFromInts(0, triangles, 3, kMeshTopologyTriangles);
    ASSERT_NE(nullptr, mesh->GetCollisionConvexMesh());
    ASSERT_NE(nullptr, mesh->GetCollisionTriangleMesh());
    DestroyObjectWithChecks(mesh);
    // One release for each kind. The flag and the empty list below add that each went through the
    // matching call and that none was left behind.
    EXPECT_EQ(2, physics.released);
    EXPECT_FALSE(physics.releasedWrongKind);
    EXPECT_TRUE(physics.live.empty());
}

TEST_F(MeshCollisionCacheTest, StoredCookedBytesBecomeTheCacheAndAreNotCookedAgain)
{
    Mesh& source = MakeQuad("Baked");
    const std::vector<uint8_t> good = {'M', 'E', 'S', 'H', 1, 2, 3};
    const dynamic_array<uint8_t> bytes = StoredWithBakedBytes(source, good, good);
    Mesh& target = MakeMesh("Target");
    CapturedMessages messages;
    ASSERT_TRUE(ReadObjectFromVector(target, bytes, 0));
    // Loading takes two steps: the read hands the stored bytes to physics, and this call finishes
    // the load. Neither may cook here, as both slots are already filled.
    target.OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_EQ(0u, messages.Count());
    ASSERT_NE(nullptr, target.GetCollisionConvexMesh());
    ASSERT_NE(nullptr, target.GetCollisionTriangleMesh());
    EXPECT_TRUE(static_cast<CountingPhysics::Token*>(target.GetCollisionConvexMesh())->fromBytes);
    EXPECT_FALSE(static_cast<CountingPhysics::Token*>(target.GetCollisionTriangleMesh())->convex);
    EXPECT_EQ(0, physics.cooks);
    EXPECT_FALSE(target.IsCollisionMeshStale());
}

TEST_F(MeshCollisionCacheTest, DamagedStoredBytesAreRefusedAndTheMeshIsCookedAfreshAtLoad)
{
    Mesh& source = MakeQuad("Damaged");
    source.SetIsReadable(false); // its CPU data goes at load, so a later cook could not read it
    // Only the fourth byte differs from the accepted mark, which is enough for
    // CreateMeshFromCookedData to return null. The triangle array is empty, which counts as not
    // stored rather than as damaged.
    const std::vector<uint8_t> damaged = {'M', 'E', 'S', 'X', 9};
    const dynamic_array<uint8_t> bytes = StoredWithBakedBytes(source, damaged, {});
    Mesh& target = MakeMesh("Target");
    CapturedMessages messages;
    ASSERT_TRUE(ReadObjectFromVector(target, bytes, 0));
    // The refusal is reported during the read, before the load is finished. The message says
    // 'Damaged' and not 'Target' because the name is read from the stored data too.
    EXPECT_TRUE(messages.Contains("The baked convex collision mesh of mesh 'Damaged' is damaged"));
    target.OnCreatedOrLoaded(kAwakeLoadedFromFile);
    // The replacement is cooked inside the call above. Waiting for the first request would be too
    // late, as the vertices are gone by then.
    EXPECT_EQ(1, physics.cooks);
    CountingPhysics::Token* convex = static_cast<CountingPhysics::Token*>(target.GetCollisionConvexMesh());
    ASSERT_NE(nullptr, convex);
    EXPECT_FALSE(convex->fromBytes);
    EXPECT_TRUE(convex->hadVertexData) << "cooked before the upload freed the vertices";
    EXPECT_EQ(nullptr, target.GetVertexData().GetDataPtr()) << "the unreadable mesh's vertices went after";
    EXPECT_EQ(1, physics.cooks) << "the triangle mesh was neither stored nor asked for";
}

// Each usage flag asks for one kind of mesh to be cooked while loading, and both may be set. The
// flags are stored with the mesh, so setting them on the source is enough for the target to follow
// them.
TEST_F(MeshCollisionCacheTest, UsageFlagsCookAheadOfUseWhileTheDataIsThere)
{
    struct Case
    {
        int flags;
        bool convex;
        bool triangles;
    };
    const Case cases[] = {{0, false, false}, {kMeshUsageConvexCollision, true, false}, {kMeshUsageTriangleCollision, false, true},
                          {kMeshUsageConvexCollision | kMeshUsageTriangleCollision, true, true}};
    for (const Case& c : cases)
    {
        Mesh& source = MakeQuad("Ahead");
        source.SetMeshUsageFlags(c.flags);
        source.SetIsReadable(false);
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));
        Mesh& target = MakeMesh("Target");
        ASSERT_TRUE(ReadObjectFromVector(target, bytes, 0));
        // The counter runs on through all the cases, so each one compares against its value just
        // before the load.
        const int before = physics.cooks;
        target.OnCreatedOrLoaded(kAwakeLoadedFromFile);
        EXPECT_EQ((c.convex ? 1 : 0) + (c.triangles ? 1 : 0), physics.cooks - before) << c.flags;
        for (CountingPhysics::Token* token : physics.live)
            EXPECT_TRUE(token->hadVertexData) << c.flags;
        // The vertices have been freed by now, so the tokens checked above can have seen them only
        // if cooking came before the upload.
        EXPECT_EQ(nullptr, target.GetVertexData().GetDataPtr()) << c.flags;
    }
}

// An unreadable mesh drops its CPU data after upload; its view keeps the
// counts (so colliders still take its cooked meshes) but gives no data.
TEST_F(MeshCollisionCacheTest, AMeshThatDroppedItsDataStillShowsItsCounts)
{
    Mesh& source = MakeQuad("Dropped");
    source.SetMeshUsageFlags(kMeshUsageTriangleCollision);
    source.SetIsReadable(false);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));
    Mesh& target = MakeMesh("Target");
    ASSERT_TRUE(ReadObjectFromVector(target, bytes, 0));
    target.OnCreatedOrLoaded(kAwakeLoadedFromFile);
    ASSERT_EQ(nullptr, target.GetVertexData().GetDataPtr());
    MeshCollisionView view = {};
    ASSERT_TRUE(GetRendererServices().GetMeshCollisionView(target, view));
    // Counts and pointers have to be read separately: four vertices and six indices are reported
    // here while the vertex, UV and index pointers are all null. Code that walks the data must
    // test the pointer, not the count.
    EXPECT_EQ(4u, view.vertexCount);
    EXPECT_EQ(nullptr, view.vertices);
    EXPECT_EQ(nullptr, view.uv0);
    ASSERT_EQ(1u, view.submeshCount);
    EXPECT_EQ(6u, view.submeshes[0].indexCount);
    EXPECT_EQ(nullptr, view.submeshes[0].indices);
    EXPECT_FALSE(view.readable);
    // Works without vertex data because the triangle flag had this mesh cooked during the load.
    EXPECT_NE(nullptr, GetRendererServices().GetSharedPhysicsMesh(target, false));
}

// Reading replaces the geometry, so whatever was cooked from the old one is released and the stale
// mark is cleared with it. An edit is different: it keeps the cooked mesh and marks it.
TEST_F(MeshCollisionCacheTest, ReadingNewDataReleasesTheMeshesCookedFromTheOld)
{
    Mesh& source = MakeQuad("Source");
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));
    Mesh& target = MakeQuad("Target");
    ASSERT_NE(nullptr, target.GetCollisionTriangleMesh());
    const Vector3f moved[4] = {};
    target.SetVertices(moved, 4);
    ASSERT_TRUE(target.IsCollisionMeshStale());
    ASSERT_TRUE(ReadObjectFromVector(target, bytes, 0));
    // Only the triangle mesh had been requested, so there is one release and not two.
    EXPECT_EQ(1, physics.released);
    EXPECT_FALSE(target.IsCollisionMeshStale()) << "the cache starts over with the read data";
    const int cooks = physics.cooks;
    EXPECT_NE(nullptr, target.GetCollisionTriangleMesh());
    // The bytes carried no baked meshes, so the emptied slot is filled by cooking once more, this
    // time from the geometry just read.
    EXPECT_EQ(cooks + 1, physics.cooks);
}
}
