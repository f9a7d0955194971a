/*
 * Drives ParticleSystemRenderer through live systems built by the particle fixture. Most tests
 * make a system, fetch its renderer with RendererOf, write settings straight into public fields,
 * then step frames or call the renderer's hooks and read back what changed on either side. The
 * link runs both ways: the system hands its renderer bounds and particles to draw, while the
 * renderer's mode and visibility decide whether the system may be predicted and culled. Scene
 * registration is queued, so tests that depend on it flush the queue first. Expected counts and
 * positions rest on a frame of a fiftieth of a second.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Tests/Particles/ParticleTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace particle_system_renderer_tests
{
using namespace ParticleTest;

// Adds meshes to the particle fixture. They are remembered by instance ID and not by pointer,
// because a test may destroy one itself, and a stored pointer would then dangle until teardown.
class ParticleSystemRendererTest : public ParticleFixture
{
protected:
    void TearDown() override
    {
        // The base teardown runs before the meshes go, and each mesh is then looked up again from
        // its ID.
        ParticleFixture::TearDown();
        for (int id : meshes)
            DestroyObjectWithChecks(Object::IDToPointer(id));
    }

    // Passes a null system through as a null renderer, so a test can nest MakeSystem inside the
    // call and catch either failure with one assertion.
    static ParticleSystemRenderer* RendererOf(ParticleSystem* system)
    {
        return system != nullptr ? system->GetRenderer() : nullptr;
    }

    // A mesh with `submeshes` submeshes (a new mesh has one).
    Mesh* MakeMesh(int submeshes)
    {
        // Every mesh is recorded before the early return below, so teardown covers the plain and
        // the edited ones alike.
        Mesh* mesh = Mesh::Create();
        meshes.push_back(mesh->GetInstanceID());
        if (submeshes == 1)
            return mesh;
        // The stored form with the one submesh repeated.
        dynamic_array<uint8_t> bytes;
        // The submesh count is changed by editing the serialized bytes and loading them back into
        // the same object, which keeps the instance ID already recorded.
        EXPECT_TRUE(WriteObjectToVector(*mesh, bytes, 0));
        // The name (a length, then its bytes aligned to 4), then the submeshes.
        const int32_t nameLength = SceneTransferTest::IntAt(bytes, 0);
        // Offset of the submesh count: four bytes of name length, then the name rounded up to a
        // multiple of four. A name of 5 bytes takes 8, which puts the count at 12; an empty name
        // puts it at 4.
        const int32_t at = 4 + ((nameLength + 3) & ~3);
        // Confirms the offset before anything is edited: a new mesh must show a count of one here,
        // otherwise the splice below would cut into some other field.
        EXPECT_EQ(1, SceneTransferTest::IntAt(bytes, at));
        const size_t kSubMeshBytes = 44;
        std::vector<uint8_t> edited(bytes.begin(), bytes.end());
        // The element is copied out first, since inserting a vector's own range into itself is not
        // allowed and the erase below removes the original.
        const std::vector<uint8_t> element(edited.begin() + at + 4, edited.begin() + at + 4 + kSubMeshBytes);
        int32_t count = submeshes;
        std::memcpy(edited.data() + at, &count, 4);
        edited.erase(edited.begin() + at + 4, edited.begin() + at + 4 + kSubMeshBytes);
        // The original element is gone by now, so the loop inserts exactly as many copies as the
        // count just written. For two submeshes the data ends up 44 bytes longer than it was. The
        // copies are identical, so inserting at the front does not matter.
        for (int i = 0; i < submeshes; ++i)
            edited.insert(edited.begin() + at + 4, element.begin(), element.end());
        dynamic_array<uint8_t> changed;
        changed.assign(edited.data(), edited.data() + edited.size());
        EXPECT_TRUE(ReadObjectFromVector(*mesh, changed, 0));
        EXPECT_EQ(static_cast<size_t>(submeshes), mesh->GetSubMeshCount());
        return mesh;
    }

    std::vector<int> meshes;
};

// The renderer comes with the system, with no separate call to add one. Registration is requested
// directly here, so the test does not depend on when the queue is flushed.
TEST_F(ParticleSystemRendererTest, ASystemMadeFromCodeGetsARendererInTheScene)
{
    ParticleSystem* system = MakeSystem("WithRenderer");
    ParticleSystemRenderer* renderer = RendererOf(system);
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(kRendererParticleSystem, renderer->GetRendererType());
    ASSERT_EQ(1, renderer->GetMaterialCount()) << "the added renderer has one slot";
    EXPECT_EQ(0, renderer->GetMaterial(0).GetInstanceID()) << "holding no material";
    renderer->UpdateSceneRegistration();
    EXPECT_TRUE(renderer->IsInScene());
    EXPECT_STREQ("ParticleSystemRenderer", Object::GetClassNameByID(ClassID_ParticleSystemRenderer));
}

// A renderer made before its system waits hidden; its queued scene update
// finds the system and brings it into the scene.
TEST_F(ParticleSystemRendererTest, ARendererAddedBeforeItsSystemJoinsTheSceneOnceTheSystemIsThere)
{
    GameObject* go = SceneTest::MakePlacedGameObject(made, "RendererFirst", Vector3f::zero, nullptr);
    ParticleSystemRenderer* renderer =
        ObjectCast<ParticleSystemRenderer>(AddComponent(*go, ClassID_ParticleSystemRenderer, nullptr, nullptr));
    ASSERT_NE(nullptr, renderer);
    // Checked before the system component exists, so the two checks at the end prove a change of
    // state and not a renderer that was visible all along.
    EXPECT_FALSE(renderer->IsEnabledAndActive()) << "hidden without a system";
    ASSERT_NE(nullptr, AddComponent(*go, ClassID_ParticleSystem, nullptr, nullptr));
    // Adding the system only queues the work; this flush is what lets the waiting renderer find
    // it.
    Renderer::ProcessPendingSceneUpdates();
    EXPECT_TRUE(renderer->IsInScene());
    EXPECT_TRUE(renderer->IsEnabledAndActive());
}

// Two separate repairs: Reset puts back the defaults whatever was set before, while
// CheckConsistency keeps valid values and pulls only the bad ones into range.
TEST_F(ParticleSystemRendererTest, ResetGivesTheDefaultsAndConsistencyClampsTheSettings)
{
    ParticleSystemRenderer* renderer = RendererOf(MakeSystem("Defaults"));
    ASSERT_NE(nullptr, renderer);
    renderer->m_RenderMode = 3;
    // Length scale, mesh reference and bounds are moved away from the values expected below, so
    // the checks cannot pass unless Reset really writes them.
    renderer->m_LengthScale = 9.0f;
    renderer->m_Mesh[2].SetInstanceID(1234);
    renderer->SetLocalBounds(AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f::one));
    renderer->Reset();
    EXPECT_EQ(kParticleRenderBillboard, renderer->m_RenderMode);
    EXPECT_EQ(kParticleSortNone, renderer->m_SortMode);
    EXPECT_FLOAT_EQ(0.5f, renderer->m_MaxParticleSize);
    EXPECT_FLOAT_EQ(2.0f, renderer->m_LengthScale);
    EXPECT_FLOAT_EQ(1.0f, renderer->m_NormalDirection);
    EXPECT_EQ(0, renderer->m_Mesh[2].GetInstanceID());
    EXPECT_EQ(Vector3f::zero, renderer->GetLocalBounds().GetCenter());

    // NaN compares false with everything, so a clamp made of plain comparisons can let it through.
    // Both settings must turn it into zero.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float size, normal, expectedSize, expectedNormal;
    } cases[] = {{-1.0f, 1.5f, 0.0f, 1.0f}, {nan, -0.2f, 0.0f, 0.0f}, {0.25f, 0.5f, 0.25f, 0.5f}, {0.0f, nan, 0.0f, 0.0f}};
    // The normal direction is held to 0 through 1, so 1.5 becomes 1 and -0.2 becomes 0. The
    // particle size is tested against its lower end only: -1 becomes 0. The pair 0.25 and 0.5 is
    // in range and must come out untouched.
    for (const Case& c : cases)
    {
        renderer->m_MaxParticleSize = c.size;
        renderer->m_NormalDirection = c.normal;
        renderer->CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedSize, renderer->m_MaxParticleSize) << c.size;
        EXPECT_FLOAT_EQ(c.expectedNormal, renderer->m_NormalDirection) << c.normal;
    }
}

// Checks the settings twice over: by copying them through each transfer form, then by reading the
// raw bytes, which pins the field order that a symmetric read and write would not reveal if it
// changed.
TEST_F(ParticleSystemRendererTest, SettingsRoundTripInEveryFormInTheirFieldOrder)
{
    ParticleSystemRenderer* source = RendererOf(MakeSystem("Source"));
    ASSERT_NE(nullptr, source);
    Mesh* mesh = MakeMesh(1);
    source->m_RenderMode = kParticleRenderStretched;
    source->m_SortMode = kParticleSortOldestFirst;
    source->m_MaxParticleSize = 0.75f;
    source->m_CameraVelocityScale = 0.25f;
    source->m_VelocityScale = 1.5f;
    source->m_LengthScale = 3.0f;
    source->m_SortingFudge = -2.0f;
    source->m_NormalDirection = 0.5f;
    // The last of the four slots is used, so a transfer that stops short of the full array is
    // noticed.
    source->m_Mesh[3] = PPtr<Mesh>(mesh);
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A new target for each form, so that a value left by the previous form cannot hide one
        // that the current form fails to carry.
        ParticleSystemRenderer* copy = RendererOf(MakeSystem("Copy"));
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*source, *copy, cases[i]);
        const char* label = cases[i].label;
        EXPECT_EQ(kParticleRenderStretched, copy->m_RenderMode) << label;
        EXPECT_EQ(kParticleSortOldestFirst, copy->m_SortMode) << label;
        EXPECT_FLOAT_EQ(0.75f, copy->m_MaxParticleSize) << label;
        EXPECT_FLOAT_EQ(0.25f, copy->m_CameraVelocityScale) << label;
        EXPECT_FLOAT_EQ(1.5f, copy->m_VelocityScale) << label;
        EXPECT_FLOAT_EQ(3.0f, copy->m_LengthScale) << label;
        EXPECT_FLOAT_EQ(-2.0f, copy->m_SortingFudge) << label;
        EXPECT_FLOAT_EQ(0.5f, copy->m_NormalDirection) << label;
        EXPECT_EQ(mesh->GetInstanceID(), copy->m_Mesh[3].GetInstanceID()) << label;
    }
    // The stored form ends with the eight scalars, packed, then the four
    // mesh references (file ID and path ID each).
    source->m_Mesh[3] = PPtr<Mesh>();
    // The last mesh reference has just been emptied, so all four should be stored as zeros and can
    // be checked without knowing any file or path ID.
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    // Four references of 12 bytes and eight scalars of 4 make 80. The size is unsigned, so this
    // check also keeps the subtraction below from wrapping round.
    ASSERT_GE(bytes.size(), 80u);
    // Counted back from the end, so the base renderer's fields in front may have any length. With
    // 200 bytes in all, the scalars start at 120 and the references at 152.
    const size_t scalars = bytes.size() - 4 * 12 - 8 * 4;
    EXPECT_EQ(kParticleRenderStretched, SceneTransferTest::IntAt(bytes, scalars));
    // In stored order: maximum size, camera velocity scale, velocity scale, length scale, sorting
    // fudge, normal direction. They sit between the render mode at offset 0 and the sort mode at
    // offset 28.
    const float expected[] = {0.75f, 0.25f, 1.5f, 3.0f, -2.0f, 0.5f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(expected[i], SceneTransferTest::FloatAt(bytes, scalars + 4 + 4 * i)) << i;
    EXPECT_EQ(kParticleSortOldestFirst, SceneTransferTest::IntAt(bytes, scalars + 28));
    // Walks the remaining 48 bytes as twelve integers, from just past the sort mode to the very
    // end.
    for (size_t at = scalars + 32; at < bytes.size(); at += 4)
        EXPECT_EQ(0, SceneTransferTest::IntAt(bytes, at)) << "empty mesh references";
}

// Stored values out of range come in as the consistency check leaves them,
// whichever form they are read from.
TEST_F(ParticleSystemRendererTest, StoredSettingsOutOfRangeAreClampedAsRead)
{
    ParticleSystemRenderer* source = RendererOf(MakeSystem("Stored"));
    ASSERT_NE(nullptr, source);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float size, normal, expectedSize, expectedNormal;
    } values[] = {{-1.0f, 1.5f, 0.0f, 1.0f}, {nan, -0.2f, 0.0f, 0.0f}, {0.25f, 0.5f, 0.25f, 0.5f}};
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (const Case& v : values)
        for (size_t i = 0; i < count; ++i)
        {
            // The fields are written directly and the test never calls CheckConsistency, so the
            // clamped values seen in the copy have to come from the transfer itself.
            source->m_MaxParticleSize = v.size;
            source->m_NormalDirection = v.normal;
            ParticleSystemRenderer* copy = RendererOf(MakeSystem("Loaded"));
            ASSERT_NE(nullptr, copy);
            SceneTransferTest::CopyThrough(*source, *copy, cases[i]);
            EXPECT_FLOAT_EQ(v.expectedSize, copy->m_MaxParticleSize) << cases[i].label << " " << v.size;
            EXPECT_FLOAT_EQ(v.expectedNormal, copy->m_NormalDirection) << cases[i].label << " " << v.normal;
        }
}

// The cache is packed: empty slots and meshes with more than one submesh are skipped, and the rest
// move up in slot order. Here slot 0 is empty and slot 2 holds two submeshes, so slots 1 and 3
// become entries 0 and 1.
TEST_F(ParticleSystemRendererTest, TheMeshCacheKeepsOneSubmeshMeshesInReferenceOrder)
{
    ParticleSystemRenderer* renderer = RendererOf(MakeSystem("Meshes"));
    ASSERT_NE(nullptr, renderer);
    Mesh* a = MakeMesh(1);
    Mesh* b = MakeMesh(2);
    Mesh* c = MakeMesh(1);
    renderer->m_Mesh[1] = PPtr<Mesh>(a);
    renderer->m_Mesh[2] = PPtr<Mesh>(b);
    renderer->m_Mesh[3] = PPtr<Mesh>(c);
    renderer->RefreshMeshCache();
    renderer->RefreshMeshCache(); // a second refresh adds no second user link
    EXPECT_EQ(a, renderer->GetCachedMesh(0));
    EXPECT_EQ(c, renderer->GetCachedMesh(1));
    EXPECT_EQ(nullptr, renderer->GetCachedMesh(2));
    EXPECT_EQ(nullptr, renderer->GetCachedMesh(3));
    // The link that tells the renderer of a mesh's deletion is made just once for an accepted mesh
    // and not at all for a rejected one.
    EXPECT_EQ(1u, a->GetObjectUserCount());
    EXPECT_EQ(0u, b->GetObjectUserCount());

    // The ID is read while the mesh still exists; the pointer must not be used after the next
    // line.
    const int aID = a->GetInstanceID();
    DestroyObjectWithChecks(a);
    // Deletion blanks the entry in place. The later mesh keeps index 1 and does not move up,
    // because nothing has refreshed the cache since.
    EXPECT_EQ(nullptr, renderer->GetCachedMesh(0));
    EXPECT_EQ(c, renderer->GetCachedMesh(1));
    EXPECT_EQ(aID, renderer->m_Mesh[1].GetInstanceID()) << "the reference stays";
}

// Mesh particles take triangle lists as they are and strips unrolled; any
// other primitive gives them nothing to draw, without a message.
TEST_F(ParticleSystemRendererTest, TheMeshCacheTakesTrianglesFromListsAndStripsOnly)
{
    ParticleSystemRenderer* renderer = RendererOf(MakeSystem("Primitives"));
    ASSERT_NE(nullptr, renderer);
    const Vector3f vertices[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    struct Case
    {
        // A strip shares edges between neighbours, so 0, 1, 2, 3 unrolls to the triangles 0, 1, 2
        // and 2, 1, 3. Every second triangle has its first two indices swapped, which keeps all of
        // them facing the same way.
        int topology;
        std::vector<uint16_t> indices, expected;
    } cases[] = {
        {kMeshTopologyTriangles, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 2, 1, 3}},
        {kMeshTopologyTriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {kMeshTopologyQuads, {0, 1, 3, 2}, {}},
        {kMeshTopologyLines, {0, 1, 2, 3}, {}},
        {kMeshTopologyPoints, {0, 1, 2, 3}, {}},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = MakeMesh(1);
        ASSERT_TRUE(mesh->SetVertices(vertices, 4));
        ASSERT_TRUE(mesh->SetIndicesFromShorts(0, c.indices.data(), static_cast<uint32_t>(c.indices.size()), c.topology));
        renderer->m_Mesh[0] = PPtr<Mesh>(mesh);
        // Made anew for each mesh and before the refresh, so it captures just the messages of this
        // one case.
        CapturedConsole console;
        renderer->RefreshMeshCache();
        // The mesh is cached whatever its primitive; for quads, lines and points it is the index
        // list that stays empty.
        ASSERT_EQ(mesh, renderer->GetCachedMesh(0)) << c.topology;
        const dynamic_array<uint16_t>& cached = renderer->GetCachedMeshIndices(0);
        EXPECT_EQ(c.expected, std::vector<uint16_t>(cached.begin(), cached.end())) << c.topology;
        EXPECT_EQ("", console.Text()) << c.topology;
    }
}

// Both answers follow the render mode as it stands at the call: the field is changed and the
// question asked again with no frame in between.
TEST_F(ParticleSystemRendererTest, MeshParticlesAreNeverBatchedAndStretchedOnesNeverPredicted)
{
    ParticleSystem* system = MakeSystem("Modes");
    ParticleSystemRenderer* renderer = RendererOf(system);
    ASSERT_NE(nullptr, renderer);
    for (int mode = 0; mode <= 4; ++mode)
    {
        renderer->m_RenderMode = mode;
        EXPECT_EQ(mode != kParticleRenderMesh, renderer->CanBatch()) << mode;
    }
    // The state flags are set by hand to values that allow prediction, which leaves the render
    // mode as the one thing that differs between the two checks.
    system->GetRuntimeState().predictableSettings = true;
    system->GetRuntimeState().predictionInvalid = false;
    renderer->m_RenderMode = kParticleRenderBillboard;
    EXPECT_TRUE(system->IsPredictable());
    renderer->m_RenderMode = kParticleRenderStretched;
    EXPECT_FALSE(system->IsPredictable());
}

// Takes one particle count per renderer, with -1 for a renderer that has no system, and returns
// the exclusive end index of each batch. A batch starts where the previous one ended, so ends of 2
// and 3 mean renderers 0 and 1 together, then renderer 2 alone.
TEST_F(ParticleSystemRendererTest, RunsSplitIntoBatchesBelowTheParticleLimit)
{
    struct Case
    {
        const char* label;
        std::vector<int> counts;
        std::vector<int> ends;
    };
    // 3000 and 2000 add up to 5000 and share a batch, while another 1000 would make 6000 and is
    // split off. At the edge, 1 and 5333 are split because their sum is 5334. A single renderer
    // above the limit is not divided but gets a batch to itself, and counts that are all zero
    // produce no batch.
    const Case cases[] = {
        {"3000, 2000 together; 1000 starts anew", {3000, 2000, 1000}, {2, 3}},
        {"6000 alone; 10 starts anew", {6000, 10}, {1, 2}},
        {"renderers without a system are passed over", {-1, 100, -1}, {3}},
        {"empty renderers draw nothing", {0, 0}, {}},
        {"5333 fits", {5333}, {1}},
        {"5334 alone", {5334}, {1}},
        {"1 then 5333", {1, 5333}, {1, 2}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> ends;
        ParticleSystemRenderer::SplitIntoBatches(c.counts.data(), static_cast<int>(c.counts.size()), ends);
        EXPECT_EQ(c.ends, ends) << c.label;
    }
}

// A renderer gathers particles down the transform hierarchy and stops at any child that has a
// renderer of its own, leaving that whole branch to it.
TEST_F(ParticleSystemRendererTest, ARendererDrawsItsChildSystemsThatHaveNoRendererOfTheirOwn)
{
    ParticleSystem* parent = MakeSystem("Parent");
    ParticleSystem* child = MakeSystem("Child");
    ParticleSystem* owned = MakeSystem("Owned");
    ParticleSystem* grandchild = MakeSystem("Grandchild");
    ASSERT_TRUE(parent && child && owned && grandchild);
    // The child draws through the parent; `owned` keeps its renderer, and its
    // own child is left to it.
    child->GetTransformPtr()->SetParent(parent->GetTransformPtr(), kWorldPositionStays);
    owned->GetTransformPtr()->SetParent(parent->GetTransformPtr(), kWorldPositionStays);
    grandchild->GetTransformPtr()->SetParent(owned->GetTransformPtr(), kWorldPositionStays);
    Orvix::GameObject* childGo = child->GetGameObjectPtr();
    // Only the renderer component is destroyed; the child system stays alive and goes on emitting.
    DestroyObjectWithChecks(child->GetRenderer());
    ASSERT_EQ(nullptr, RendererOf(child));
    DestroyObjectWithChecks(RendererOf(grandchild));
    ASSERT_NE(nullptr, childGo);
    parent->Emit(3);
    child->Emit(4);
    owned->Emit(5);
    grandchild->Emit(6);
    // The parent draws its own 3 and the child's 4. The 5 and 6 further down belong to the
    // renderer on the middle system, so no particle is counted twice.
    EXPECT_EQ(7, RendererOf(parent)->CountParticlesToDraw());
    EXPECT_EQ(11, RendererOf(owned)->CountParticlesToDraw());
    // Both fit one batch.
    const int counts[] = {RendererOf(parent)->CountParticlesToDraw(), RendererOf(owned)->CountParticlesToDraw()};
    std::vector<int> ends;
    ParticleSystemRenderer::SplitIntoBatches(counts, 2, ends);
    // The braces make a vector with the single element 2, one batch ending after both renderers,
    // and not a vector of two zeros.
    EXPECT_EQ(std::vector<int>{2}, ends);
}

// World-space particles of a parent and a child are placed at known points and must appear in the
// parent renderer's local bounds. That frame has the parent's position as its origin but leaves
// out its scale of 2.
TEST_F(ParticleSystemRendererTest, BoundsCoverTheSystemAndItsChildrenInTheRendererFrame)
{
    ParticleSystem* parent = MakeSystem("Parent", Vector3f(10.0f, 0.0f, 0.0f));
    ParticleSystem* child = MakeSystem("Child", Vector3f(10.0f, 5.0f, 0.0f));
    ASSERT_TRUE(parent && child);
    parent->GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    // The child keeps its world position when it is attached, although the parent has already been
    // scaled.
    child->GetTransformPtr()->SetParent(parent->GetTransformPtr(), kWorldPositionStays);
    DestroyObjectWithChecks(child->GetRenderer());
    // World-space particles at fixed points (set after Play, which would
    // otherwise count the systems as predictable again).
    parent->GetMainState().moveWithTransform = false;
    child->GetMainState().moveWithTransform = false;
    parent->Play();
    child->Play();
    ParticleSystemParticle p = {};
    // A long life keeps the particle from expiring during the frame, and the zeroed velocity keeps
    // it where it is put.
    p.startLifetime = p.lifetime = 100.0f;
    p.position = Vector3f(11.0f, 0.0f, 0.0f);
    parent->SetParticles(&p, 1);
    p.position = Vector3f(10.0f, 3.0f, -2.0f);
    child->SetParticles(&p, 1);
    Frame();
    ASSERT_EQ(1, parent->GetParticleCount());
    ASSERT_EQ(1, child->GetParticleCount());
    EXPECT_NEAR(11.0f, parent->GetRuntimeState().bounds.m_Max.x, 1.0f);
    // Relative to the parent at x = 10, its particle lies at (1, 0, 0) and the child's at (0, 3,
    // -2). The box therefore runs from 0 to 1 in x, up to 3 in y and down to -2 in z, before the
    // margin is added.
    const AABB& bounds = RendererOf(parent)->GetLocalBounds();
    const Vector3f lo = bounds.GetMin(), hi = bounds.GetMax();
    // The reach expected around each particle's position, taken from the upper end of the start
    // size range.
    const float margin = 0.71f * parent->GetInitialModule().startSize.FindRange().y;
    EXPECT_NEAR(0.0f - margin, lo.x, 1e-3f);
    EXPECT_NEAR(1.0f + margin, hi.x, 1e-3f);
    EXPECT_NEAR(3.0f + margin, hi.y, 1e-3f);
    EXPECT_NEAR(-2.0f - margin, lo.z, 1e-3f);
    // What the render scene culls with and sorts by.
    BaseRenderer& seen = *RendererOf(parent);
    // Moving the local box back by the parent's position gives 11 for the far x edge. Had the
    // scale been applied as well, it would be 12.
    const AABB world = seen.GetWorldBounds();
    EXPECT_NEAR(10.0f - margin, world.GetMin().x, 1e-3f);
    EXPECT_NEAR(11.0f + margin, world.GetMax().x, 1e-3f) << "placed without the transform's scale";
    EXPECT_NEAR(3.0f + margin, world.GetMax().y, 1e-3f);
    RendererOf(parent)->m_SortingFudge = 3.0f;
    EXPECT_FLOAT_EQ(3.0f, seen.GetSortingFudge());
}

// A steady system hands its renderer the same bounds every frame, which
// then leave the scene's entry alone; bounds that change, and a reset, must
// still reach what the scene culls with.
TEST_F(ParticleSystemRendererTest, SteadyBoundsLeaveTheSceneEntryAloneAndChangedOrResetOnesReachIt)
{
    ParticleSystem* system = MakeSystem("Steady", Vector3f(4.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, system);
    ParticleSystemRenderer* renderer = RendererOf(system);
    ASSERT_NE(nullptr, renderer);
    system->Play();
    system->Emit(3);
    Frame();
    const float before = renderer->GetWorldBounds().GetMax().x; // read by the scene: no longer dirty
    ASSERT_FALSE(renderer->AreBoundsDirty());
    // Nothing reads the world bounds during these frames, so a flag set by any one of them would
    // still be up at the check.
    Frames(3);
    EXPECT_FALSE(renderer->AreBoundsDirty()) << "the same bounds again";
    EXPECT_EQ(before, renderer->GetWorldBounds().GetMax().x);

    // Growing the particles to size 4 moves the edge out by 0.71 times the added size of 3, which
    // is 2.13.
    system->GetInitialModule().startSize.SetScalar(4.0f);
    Frame();
    // The flag has to be checked before the world bounds are read, since that read clears it.
    EXPECT_TRUE(renderer->AreBoundsDirty()) << "larger particles grow the bounds";
    const float grown = renderer->GetWorldBounds().GetMax().x;
    EXPECT_NEAR(before + 0.71f * 3.0f, grown, 1e-3f);

    renderer->Reset();
    EXPECT_TRUE(renderer->AreBoundsDirty());
    EXPECT_EQ(4.0f, renderer->GetWorldBounds().GetMax().x) << "reset bounds are empty at the transform";
    // The system's own bounds are the same as before the reset. Skipping the hand-over on that
    // ground alone would leave the renderer with its empty box.
    Frame();
    EXPECT_EQ(grown, renderer->GetWorldBounds().GetMax().x) << "the system's bounds again after the reset";
}

// The system keeps the renderer it found from frame to frame: one taken off
// and another added must be the one the next frame reads and bounds, and a
// setting changed between frames is read again.
TEST_F(ParticleSystemRendererTest, TheFrameFollowsARendererRemovedAndAnotherAddedAndItsSettings)
{
    ParticleSystem* system = MakeSystem("Swapped");
    ASSERT_NE(nullptr, system);
    Orvix::GameObject& go = system->GetGameObject();
    // World space, so the position and velocity given below are not affected by the transform.
    system->GetMainState().moveWithTransform = false;
    system->Play();
    ParticleSystemParticle p = {};
    p.startLifetime = p.lifetime = 100.0f;
    p.position = Vector3f(4.0f, 0.0f, 0.0f);
    // At a fiftieth of a second per frame the particle moves one unit along z each frame, so its z
    // simply counts the frames run.
    p.velocity = Vector3f(0.0f, 0.0f, 50.0f);
    system->SetParticles(&p, 1);
    Frame();
    ParticleSystemRenderer* first = RendererOf(system);
    ASSERT_NE(nullptr, first);
    EXPECT_NEAR(4.0f, first->GetLocalBounds().GetCenter().x, 1e-3f);

    DestroyObjectWithChecks(first);
    EXPECT_EQ(nullptr, system->GetRenderer());
    // A frame with no renderer at all must still run and move the particle, here to z = 2.
    Frame();
    ASSERT_EQ(1, system->GetParticleCount());

    ParticleSystemRenderer* second = ObjectCast<ParticleSystemRenderer>(AddComponent(go, ClassID_ParticleSystemRenderer, nullptr, nullptr));
    ASSERT_NE(nullptr, second);
    second->m_RenderMode = kParticleRenderStretched;
    second->m_VelocityScale = 0.1f;
    // With the length scale at zero the stretch comes from the velocity alone, which keeps the
    // expected tail easy to work out.
    second->m_LengthScale = 0.0f;
    // The new renderer is found at once, and its stretched mode already rules out prediction
    // before any frame has run.
    EXPECT_EQ(second, system->GetRenderer());
    EXPECT_FALSE(system->IsPredictable());
    Frame();
    // Three frames at 50 units a second: z = 3; the tail reaches 50 x 0.1 back.
    const float margin = 0.71f * system->GetInitialModule().startSize.FindRange().y;
    EXPECT_NEAR(-2.0f - margin, system->GetRuntimeState().bounds.m_Min.z, 1e-3f);
    EXPECT_NEAR(-2.0f - margin, second->GetLocalBounds().GetMin().z, 1e-3f);
    EXPECT_NEAR(3.0f + margin, second->GetLocalBounds().GetMax().z, 1e-3f);

    second->m_RenderMode = kParticleRenderBillboard;
    // The fourth frame brings the particle to z = 4. Drawn as a billboard it has no tail, so the
    // near edge lies just one margin in front of it.
    Frame();
    EXPECT_NEAR(4.0f - margin, second->GetLocalBounds().GetMin().z, 1e-3f);
}

// Culling drops the particles and takes the system off the update list; being seen again simulates
// the missed time. The system has to be predictable for this, which is asserted first.
TEST_F(ParticleSystemRendererTest, AnUnseenPredictableSystemIsCulledAndMakesUpTheTimeWhenSeenAgain)
{
    ParticleSystem* system = MakeSystem("Culled");
    ParticleSystemRenderer* renderer = RendererOf(system);
    ASSERT_NE(nullptr, renderer);
    Renderer::ProcessPendingSceneUpdates(); // the renderer takes its place in the scene
    system->GetEmissionModule().rate.SetScalar(50.0f);
    // With one second of life at 50 per second the system levels off at about 50 particles, so the
    // count after the catch-up does not depend on how long it ran beyond that second.
    system->GetInitialModule().startLifetime.SetScalar(1.0f);
    system->GetInitialModule().startSpeed.SetScalar(1.0f);
    system->GetMainState().lengthInSec = 2.0f;
    system->Play();
    Frames(10);
    ASSERT_TRUE(system->IsPredictable());
    ASSERT_GT(system->GetParticleCount(), 0);

    renderer->RendererBecameInvisible();
    EXPECT_TRUE(system->GetRuntimeState().culled);
    EXPECT_EQ(0, system->GetParticleCount());
    EXPECT_FALSE(system->IsListed());
    // One second passes unseen. The count must stay at zero, as the work is put off until the
    // renderer is visible.
    Frames(50);
    EXPECT_EQ(0, system->GetParticleCount());

    renderer->RendererBecameVisible();
    EXPECT_FALSE(system->GetRuntimeState().culled);
    EXPECT_TRUE(system->IsListed());
    EXPECT_TRUE(system->IsPlaying());
    // A second's worth of particles at 50 per second.
    EXPECT_NEAR(50, system->GetParticleCount(), 2);
}

// A renderer that leaves the scene says it is no longer seen, but that is
// no camera's verdict: its system is not culled.
TEST_F(ParticleSystemRendererTest, ARendererLeavingTheSceneDoesNotCullItsSystem)
{
    // Covers both ways out of the scene, disabling the renderer and destroying it.
    for (bool destroy : {false, true})
    {
        ParticleSystem* system = MakeSystem(destroy ? "RendererDestroyed" : "RendererDisabled");
        ParticleSystemRenderer* renderer = RendererOf(system);
        ASSERT_NE(nullptr, renderer);
        system->GetEmissionModule().rate.SetScalar(50.0f);
        system->Play();
        Frames(10);
        Renderer::ProcessPendingSceneUpdates();
        // Makes sure the renderer really holds a place in the scene; without one there would be
        // nothing for it to leave.
        ASSERT_NE(-1, renderer->GetSceneHandle());
        renderer->RendererBecameVisible();
        ASSERT_TRUE(system->IsPredictable());
        // No frame runs between this and the final check, so the count must match exactly.
        const int count = system->GetParticleCount();
        ASSERT_GT(count, 0);
        if (destroy)
            DestroyObjectWithChecks(renderer);
        else
            renderer->SetEnabled(false);
        EXPECT_FALSE(system->GetRuntimeState().culled) << destroy;
        EXPECT_EQ(count, system->GetParticleCount()) << destroy;
        EXPECT_TRUE(system->IsListed()) << destroy;
    }
}

// Restarted while unseen, the system counts the time it makes up from the restart.
TEST_F(ParticleSystemRendererTest, PlayWhileCulledTakesAFreshCullTime)
{
    ParticleSystem* system = MakeSystem("CulledReplay");
    ParticleSystemRenderer* renderer = RendererOf(system);
    ASSERT_NE(nullptr, renderer);
    Renderer::ProcessPendingSceneUpdates();
    system->GetEmissionModule().rate.SetScalar(50.0f);
    // Particles live longer than the whole test, so none die and the final count measures the time
    // made up.
    system->GetInitialModule().startLifetime.SetScalar(3.0f);
    system->GetInitialModule().startSpeed.SetScalar(1.0f);
    system->GetMainState().lengthInSec = 10.0f;
    system->Play();
    Frames(10);
    ASSERT_TRUE(system->IsPredictable());
    renderer->RendererBecameInvisible();
    ASSERT_TRUE(system->GetRuntimeState().culled);
    const double firstCull = system->GetRuntimeState().cullTime;
    Frames(50);
    system->Stop();
    system->Play();
    // Stop and Play do not lift the culling, since the renderer is still out of sight; only the
    // starting point of the missed time moves.
    EXPECT_TRUE(system->GetRuntimeState().culled);
    EXPECT_GT(system->GetRuntimeState().cullTime, firstCull);
    // 25 frames are half a second, or 25 particles at 50 per second. Counting from the first cull
    // would add the 50 earlier frames and give at least 75.
    Frames(25);
    renderer->RendererBecameVisible();
    EXPECT_NEAR(25, system->GetParticleCount(), 2) << "half a second since the restart";
}

// Two outcomes of going unseen. A stretched system is not predictable and keeps its particles,
// while a system that plays once is culled and must be found finished when it is seen again.
TEST_F(ParticleSystemRendererTest, SystemsThatCannotBeCulledStayAndFinishedOnesStop)
{
    ParticleSystem* stretched = MakeSystem("Stretched");
    ParticleSystem* finished = MakeSystem("Finished");
    ASSERT_TRUE(stretched && finished);
    for (ParticleSystem* system : {stretched, finished})
    {
        Renderer::ProcessPendingSceneUpdates();
        system->GetEmissionModule().rate.SetScalar(50.0f);
        system->GetInitialModule().startLifetime.SetScalar(0.5f);
        system->Play();
    }
    RendererOf(stretched)->m_RenderMode = kParticleRenderStretched;
    // One second of emission and half a second of life mean that nothing can be left after a
    // second and a half.
    finished->GetMainState().looping = false;
    finished->GetMainState().lengthInSec = 1.0f;
    Frames(5);
    RendererOf(stretched)->RendererBecameInvisible();
    EXPECT_FALSE(stretched->GetRuntimeState().culled);
    EXPECT_GT(stretched->GetParticleCount(), 0);

    RendererOf(finished)->RendererBecameInvisible();
    ASSERT_TRUE(finished->GetRuntimeState().culled);
    Frames(100); // two seconds: past the duration and the longest life
    RendererOf(finished)->RendererBecameVisible();
    EXPECT_EQ(0, finished->GetParticleCount());
    EXPECT_TRUE(finished->GetRuntimeState().emissionStopped);
    EXPECT_TRUE(finished->IsStopped());
}
}
