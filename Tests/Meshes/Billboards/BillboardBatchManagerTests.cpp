// Billboard assets and their batches: up to four assets and 32 images share
// one generated material; the batch material carries every asset's size and
// atlas rectangles; recorded instances expand into one vertex run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Billboards/BillboardAsset.h"
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace billboard_batch_manager_tests
{
// The fixture owns what the tests build: MakeMaterial and MakeAsset add each object to m_Made as
// soon as it exists, so a test that stops early at a failed ASSERT still has its objects destroyed
// in TearDown.
class BillboardBatchTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesRegistered(); }
    void TearDown() override
    {
        // The manager goes before the objects, so it is already gone when the assets and materials
        // it was given are destroyed.
        DestroyBillboardBatchManager();
        for (Object* o : m_Made)
            DestroySingleObject(o);
    }

    Orvix::Material* MakeMaterial()
    {
        Orvix::Material* m = Orvix::Material::Create();
        m_Made.push_back(m);
        return m;
    }
    // An asset of `images` images over a quad outline, drawn with the material.
    BillboardAsset* MakeAsset(int images, Orvix::Material* material, const char* name = "Pine")
    {
        BillboardAsset* asset = static_cast<BillboardAsset*>(
            Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(asset);
        asset->SetName(name);
        BillboardAssetData& d = asset->GetData();
        d.width = 4.0f;
        d.height = 8.0f;
        d.bottom = -0.5f;
        for (int i = 0; i < images; ++i)
        {
            // Image i takes an atlas rectangle starting at x = 0.1 i, 0.1 wide and 0.5 high, and
            // image 1 alone is marked as turned. An asset of two or more images therefore has both
            // kinds, and its second image is the one to look at for the turned case.
            d.imageTexCoords.push_back(Vector4f(i * 0.1f, 0.0f, 0.1f, 0.5f));
            d.rotated.push_back(i == 1 ? 1 : 0);
        }
        // Four outline points and two triangles: the tests below count on 4 vertices and 6 indices
        // for each billboard.
        d.vertices = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        d.indices = {0, 1, 2, 2, 3, 0};
        asset->SetMaterial(PPtr<Orvix::Material>(material));
        return asset;
    }

    std::vector<Object*> m_Made;
};

// Five assets of four images are only 20 images, well under 32, and they share one material, so it
// is the limit of four assets that starts the second batch.
TEST_F(BillboardBatchTest, FiveAssetsOfFourImagesMakeBatchesOfFourAndOne)
{
    BillboardBatchManager& manager = GetBillboardBatchManager();
    Orvix::Material* material = MakeMaterial();
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
    {
        ids.push_back(MakeAsset(4, material)->GetInstanceID());
        manager.AddBillboardAsset(ids.back());
    }
    EXPECT_EQ(2, manager.GetBatchCount());
    for (int i = 0; i < 4; ++i)
    {
        // The count is that of the whole batch, so each of the first four reports 4, while the
        // slot is the asset's own place, given out in the order of adding.
        EXPECT_EQ(4, manager.GetBatchAssetCount(ids[i])) << i;
        EXPECT_EQ(i, manager.GetSlot(ids[i]));
    }
    EXPECT_EQ(1, manager.GetBatchAssetCount(ids[4]));
    EXPECT_EQ(0, manager.GetSlot(ids[4]));
    // The first four share one material; the fifth has its own.
    Orvix::Material* shared = manager.GetRendererMaterial(ids[0]);
    ASSERT_NE(nullptr, shared);
    EXPECT_STREQ("BillboardBatchManager Material", shared->GetName());
    EXPECT_EQ(shared, manager.GetRendererMaterial(ids[3]));
    EXPECT_NE(shared, manager.GetRendererMaterial(ids[4]));
    EXPECT_NE(shared, manager.GetTreeMaterial(ids[0]));

    // The material carries each slot's size and every image in batch order,
    // a turned image with its size negated.
    const ColorRGBAf info2 = shared->GetColor(FastPropertyName::Intern("_TreeInfo2"));
    // Slot 2's entry holds its image count, that count divided by 2 pi, which is images per
    // radian, and the index of its first image: two slots of four images come before it, so 8.
    EXPECT_FLOAT_EQ(4.0f, info2.r);
    EXPECT_FLOAT_EQ(4.0f / 6.2831855f, info2.g);
    EXPECT_FLOAT_EQ(8.0f, info2.b) << "slot 2's images start at 8";
    // Width, height and bottom of slot 0, as MakeAsset sets them.
    const ColorRGBAf size = shared->GetColor(FastPropertyName::Intern("_TreeSize0"));
    EXPECT_EQ(ColorRGBAf(4.0f, 8.0f, -0.5f, 0.0f), size);
    // Image 9 is the second image of slot 2 (8 + 1), the one MakeAsset marks as turned. Its x
    // start stays 0.1 while the size (0.1, 0.5) becomes (-0.1, -0.5).
    const ColorRGBAf turned = shared->GetColor(FastPropertyName::Intern("_ImageTexCoords9"));
    EXPECT_FLOAT_EQ(0.1f, turned.r);
    EXPECT_FLOAT_EQ(-0.1f, turned.b);
    EXPECT_FLOAT_EQ(-0.5f, turned.a);

    // Each asset's render mesh carries its slot in the colours' alpha.
    Mesh* mesh = manager.GetRenderMesh(ids[2]);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(4, mesh->GetVertexCount());
    std::vector<ColorRGBA32> colours(4);
    mesh->ExtractColors32(colours.data());
    // The last component is the alpha, here 2 because ids[2] sits in slot 2.
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 2), colours[0]);

    // Dropping the last user of slot 1 frees the slot for the next asset.
    manager.RemoveBillboardAsset(ids[1]);
    EXPECT_EQ(-1, manager.GetSlot(ids[1]));
    EXPECT_EQ(nullptr, manager.GetRenderMesh(ids[1]));
    // Both batches have room now, three assets in the first and one in the second. The new asset
    // goes to the gap in the first, which brings that batch back to four.
    const int late = MakeAsset(4, material)->GetInstanceID();
    manager.AddBillboardAsset(late);
    EXPECT_EQ(1, manager.GetSlot(late));
    EXPECT_EQ(4, manager.GetBatchAssetCount(late));
}

// One image over the limit is enough: 33 against 32.
TEST_F(BillboardBatchTest, TooManyImagesAreRefusedAndNoBatchIsMade)
{
    BillboardBatchManager& manager = GetBillboardBatchManager();
    BillboardAsset* crowded = MakeAsset(33, MakeMaterial(), "Oak");
    CapturedConsole console;
    manager.AddBillboardAsset(crowded->GetInstanceID());
    EXPECT_EQ(1, console.Count("Tree 'Oak' have too many billboard images (max 32)."));
    EXPECT_EQ(0, manager.GetBatchCount());
    EXPECT_EQ(nullptr, manager.GetRendererMaterial(crowded->GetInstanceID()));
    EXPECT_EQ(nullptr, manager.GetRenderMesh(crowded->GetInstanceID()));
    // Nothing to draw with: no batch takes a draw.
    VertexInputBindings bindings;
    // The asset's own material is known, but no batch was made for it, so BeginBatch answers false
    // and there is no draw to end.
    EXPECT_FALSE(manager.BeginBatch(crowded->GetMaterial(), bindings));

    // Assets without material or images wait silently.
    BillboardAsset* bare = MakeAsset(0, MakeMaterial());
    BillboardAsset* unpainted = MakeAsset(2, nullptr);
    manager.AddBillboardAsset(bare->GetInstanceID());
    manager.AddBillboardAsset(unpainted->GetInstanceID());
    EXPECT_EQ(0, manager.GetBatchCount());
    // Still one message: adding the other two neither reports them nor names the crowded asset
    // again.
    EXPECT_EQ(1, console.Count("Tree 'Oak' have too many billboard images (max 32)."));
    // Given a material later, the waiting asset joins a batch on the next refresh.
    unpainted->SetMaterial(PPtr<Orvix::Material>(MakeMaterial()));
    // Only the asset that was given a material joins. The bare one still has no images and the
    // crowded one still has 33, so the count is 1 and the newcomer takes slot 0.
    manager.RefreshBatches(false);
    EXPECT_EQ(1, manager.GetBatchCount());
    EXPECT_EQ(0, manager.GetSlot(unpainted->GetInstanceID()));
}

// Here the images set the limit: three assets of ten leave a slot free but room for only two more
// images.
TEST_F(BillboardBatchTest, ABatchHoldsAtMostThirtyTwoImages)
{
    BillboardBatchManager& manager = GetBillboardBatchManager();
    Orvix::Material* material = MakeMaterial();
    const int tens[3] = {MakeAsset(10, material)->GetInstanceID(), MakeAsset(10, material)->GetInstanceID(),
                         MakeAsset(10, material)->GetInstanceID()};
    for (int id : tens)
        manager.AddBillboardAsset(id);
    EXPECT_EQ(1, manager.GetBatchCount());
    const int two = MakeAsset(2, material)->GetInstanceID();
    manager.AddBillboardAsset(two);
    // The sum may reach 32 exactly, and this asset also takes the last of the four slots.
    EXPECT_EQ(4, manager.GetBatchAssetCount(two)) << "30 + 2 images fit";
    // Removing it brings the batch back to three assets and 30 images. Without this step the next
    // asset would be turned away for want of a slot, and the image limit would go untested.
    manager.RemoveBillboardAsset(two);
    const int three = MakeAsset(3, material)->GetInstanceID();
    manager.AddBillboardAsset(three);
    EXPECT_EQ(1, manager.GetBatchAssetCount(three)) << "30 + 3 images would pass 32";
    EXPECT_EQ(2, manager.GetBatchCount());
}

// The asset is edited in place through GetData, with no call to tell the manager. The hashes show
// which edits count for the material and which for the mesh, and RefreshBatches then has to pick
// up a changed outline.
TEST_F(BillboardBatchTest, EditedAssetsAreFollowedByTheirHashes)
{
    BillboardAsset* asset = MakeAsset(2, MakeMaterial());
    const uint32_t material = asset->ComputeMaterialHash(), mesh = asset->ComputeMeshHash();
    // The bottom goes into the batch material beside width and height, not into the render mesh,
    // so only the material hash may move.
    asset->GetData().bottom = 1.0f;
    EXPECT_NE(material, asset->ComputeMaterialHash());
    EXPECT_EQ(mesh, asset->ComputeMeshHash());
    asset->GetData().indices.push_back(0);
    EXPECT_NE(mesh, asset->ComputeMeshHash());

    BillboardBatchManager& manager = GetBillboardBatchManager();
    manager.AddBillboardAsset(asset->GetInstanceID());
    ASSERT_NE(nullptr, manager.GetRenderMesh(asset->GetInstanceID()));
    asset->GetData().vertices.push_back(Vector2f(0.5f, 1.5f));
    manager.RefreshBatches(false);
    // The mesh is asked for again after the refresh, because the pointer from before belongs to
    // the old outline of four points.
    Mesh* after = manager.GetRenderMesh(asset->GetInstanceID());
    ASSERT_NE(nullptr, after);
    EXPECT_EQ(5, after->GetVertexCount()) << "a new outline gives a new render mesh";
}

// The expected angle is that of the forward axis in the x-z plane, measured from x towards z and
// brought into [0, 2 pi): forward (0, 0, -1) lies at -pi/2 and so gives 1.5 pi. In the three level
// cases the tangent is the camera's right axis negated.
TEST_F(BillboardBatchTest, TheCameraVectorsTurnAboutTheVerticalAxis)
{
    BillboardBatchManager& manager = GetBillboardBatchManager();
    const float pi = 3.14159265f;
    struct Case
    {
        Vector3f forward, right, tangent;
        float angle;
    } cases[] = {
        {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f * pi},
        {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1), 0.0f},
        {Vector3f(0, 0, -1), Vector3f(-1, 0, 0), Vector3f(1, 0, 0), 1.5f * pi},
        // Straight down: the camera's own right axis, as it is.
        {Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0), 1.5f * pi},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f cameraToWorld;
        cameraToWorld.SetIdentity();
        // Forward cross right gives up in this arrangement: (0, 0, 1) x (1, 0, 0) = (0, 1, 0). The
        // axes become the matrix's columns, with forward in the third as it is, not negated.
        const Vector3f up = Cross(c.forward, c.right);
        const Vector3f columns[3] = {c.right, up, c.forward};
        for (int col = 0; col < 3; ++col)
        {
            cameraToWorld.Get(0, col) = columns[col].x;
            cameraToWorld.Get(1, col) = columns[col].y;
            cameraToWorld.Get(2, col) = columns[col].z;
        }
        // A new block for each case, so a property the manager failed to set is found missing
        // rather than left over from the case before.
        MaterialPropertyBlock block;
        manager.SetCameraProperties(block, cameraToWorld);
        const float* angle = block.GetFloat(FastPropertyName::Intern("_CameraXZAngle"));
        const float* tangent = block.GetVector(FastPropertyName::Intern("_BillboardTangent"));
        const float* normal = block.GetVector(FastPropertyName::Intern("_BillboardNormal"));
        ASSERT_TRUE(angle != nullptr && tangent != nullptr && normal != nullptr);
        EXPECT_NEAR(c.angle, *angle, 1e-5f) << c.forward.x << " " << c.forward.y << " " << c.forward.z;
        EXPECT_NEAR(c.tangent.x, tangent[0], 1e-6f);
        EXPECT_NEAR(c.tangent.z, tangent[2], 1e-6f);
        // The normal lies level, across the tangent.
        EXPECT_NEAR(0.0f, normal[1], 1e-6f);
        // Only the right angle is checked, not which of the two level directions the normal takes.
        EXPECT_NEAR(0.0f, normal[0] * tangent[0] + normal[2] * tangent[2], 1e-6f);
    }
}

// A threaded device reads an entry's data copy when it replays the draw: the
// draw is fenced, and what frees or replaces the copy waits for the fence.
TEST_F(BillboardBatchTest, ChangesToACopyADrawReadsWaitForTheDrawsFence)
{
    FencingGfxDevice device;
    // The device is set before the manager is first asked for here, so the draws and the waits
    // reach the device that records them.
    SetGfxDevice(&device);
    BillboardBatchManager& manager = GetBillboardBatchManager();
    BillboardAsset* drawn = MakeAsset(2, MakeMaterial());
    const int id = drawn->GetInstanceID();
    manager.AddBillboardAsset(id);
    Orvix::Material* material = manager.GetRendererMaterial(id);
    ASSERT_NE(nullptr, material);
    // BeginBatch must succeed before an instance is added, and EndBatch closes the draw. An ASSERT
    // in here leaves only the lambda, not the test.
    auto draw = [&] {
        ASSERT_TRUE(manager.BeginBatch(material, VertexInputBindings()));
        manager.AddInstance(id, Vector3f(1, 2, 3), 1.0f, 1.0f, 0.0f, 0.0f);
        manager.EndBatch();
    };
    draw();
    EXPECT_EQ(1u, device.placed);
    manager.RefreshBatches(false);
    EXPECT_TRUE(device.waits.empty()) << "nothing changed";
    drawn->GetData().vertices.push_back(Vector2f(0.5f, 1.5f));
    manager.RefreshBatches(false);
    // The wait is for fence 1, placed by the first draw, whose data the refresh is about to
    // replace.
    EXPECT_EQ(std::vector<uint32_t>{1u}, device.waits) << "a new outline replaces the copy";
    draw();
    manager.RemoveBillboardAsset(id);
    // The list grows over the test: the second draw placed fence 2, and the removal waits for that
    // one.
    EXPECT_EQ((std::vector<uint32_t>{1u, 2u}), device.waits) << "the last user frees the copy";
    // The device is a local, so the manager is destroyed while it is still set, and the device is
    // unset before it goes out of scope.
    DestroyBillboardBatchManager();
    SetGfxDevice(nullptr);
}

// The expansion is a static function over plain arrays, so it runs here without a manager, a batch
// or a device.
TEST_F(BillboardBatchTest, RecordedInstancesExpandIntoRebasedVerticesAndIndices)
{
    BillboardAsset* asset = MakeAsset(1, MakeMaterial());
    // Slot 1 alone has data, so both instances must find their outline through the slot stored in
    // their words.
    BillboardAssetData* slots[BillboardBatchManager::kMaxSlots] = {nullptr, &asset->GetData(), nullptr, nullptr};
    // An instance is eight words: position in the first three, the slot in the fourth, and a last
    // word that is handed on to the vertices. The fourth is left at 0 here and filled in below.
    const float a[8] = {1, 2, 3, 0, 2, 3, 0.5f, 0};
    const float b[8] = {4, 5, 6, 0, 1, 1, 0.0f, 7};
    uint32_t words[16];
    memcpy(words, a, sizeof(a));
    memcpy(words + 8, b, sizeof(b));
    // The slot sits in the top byte as an integer, so it is written after the floats have been
    // copied in bit for bit.
    words[3] = words[11] = 1u << 24; // slot 1
    std::vector<uint8_t> vertices(8 * BillboardBatchManager::kBatchVertexStride);
    std::vector<uint16_t> indices(12);
    uint32_t outVertices = 0, outIndices = 0;
    // The first vertex is numbered 10, so the first instance's indices start at 10 and the
    // second's at 10 + 4 = 14. The 16 is the length in words, two instances of eight.
    EXPECT_EQ(2, BillboardBatchManager::ExpandBillboardInstances(vertices.data(), indices.data(), 10, slots, 4, words,
                                                                 16, outVertices, outIndices));
    EXPECT_EQ(8u, outVertices);
    EXPECT_EQ(12u, outIndices);
    EXPECT_EQ(10, indices[0]);
    EXPECT_EQ(14, indices[6]) << "the second instance's indices follow its own vertices";
    // Vertex 6 is the second instance's third (4 + 2), which stands on outline point 2.
    float vertex[10];
    memcpy(vertex, vertices.data() + 6 * BillboardBatchManager::kBatchVertexStride, sizeof(vertex));
    EXPECT_EQ(4.0f, vertex[0]);
    EXPECT_EQ(6.0f, vertex[2]);
    EXPECT_EQ(1.0f, vertex[4]) << "the outline vertex (1, 1)";
    EXPECT_EQ(1.0f, vertex[5]);
    EXPECT_EQ(7.0f, vertex[9]) << "the instance's extra word";
}
}
