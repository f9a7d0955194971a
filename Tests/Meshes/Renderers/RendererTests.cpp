/*
 * Tests how mesh renderers, mesh filters and meshes hold state, pass it to one another and survive
 * serialization, and how animation curves reach material properties. Most tests run on a fixture
 * whose helpers create objects and remember them, so that teardown can destroy them; anything a
 * test creates directly, it must destroy itself or add to the asset list. A mesh flows from the
 * filter to the renderer on the same game object. An animated value flows from a curve name to a
 * packed attribute, is bound to an interned property, and lands in the renderer's property block,
 * from where emission may be passed on to realtime GI.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Renderers/RendererAnimationBinding.h"
#include "Runtime/Core/Managers/Interfaces/IEnlighten.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/GameObject/Primitives.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace renderer_tests
{
using Orvix::GameObject;
using Orvix::Material;

// Game objects and assets made by a test, destroyed with it.
class RendererTest : public ::testing::Test
{
protected:
    // Runs before each test body, because the helpers create objects by class ID and need the
    // classes registered first.
    void SetUp() override { EnsureClassesAndMessagesReady(); }
    void TearDown() override
    {
        // Game objects go first, together with their components, so renderers and filters are gone
        // before the meshes and materials they point to. A test must not destroy an object made by
        // MakeObject itself, since the raw pointer kept here would then dangle.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        // Assets are kept as instance IDs and looked up again only now, so no pointer is held
        // across the test.
        for (int id : m_Assets)
            DestroyObjectWithChecks(Object::IDToPointer(id));
    }

    // Every object gets a Transform and is remembered for teardown. The component names form a
    // list ended by a null, so leaving out the second name just ends the list one entry earlier.
    GameObject& MakeObject(const char* name, const char* first, const char* second = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, true, 0, "Transform", first, second, nullptr);
        m_Objects.push_back(go);
        return *go;
    }
    // The renderer belongs to its game object, which teardown destroys; it must not be added to
    // the assets as well.
    MeshRenderer& MakeRenderer(const char* name = "Renderer")
    {
        return *static_cast<MeshRenderer*>(MakeObject(name, "MeshRenderer").QueryComponentExactClassID(ClassID_MeshRenderer));
    }
    // A renderer made without a game object (for the transfer tests).
    MeshRenderer& MakeLooseRenderer()
    {
        // Created by class ID and attached to nothing, so no game object will destroy it. That is
        // why its ID goes into the asset list.
        Object* object = Object::CreateByClassID(ClassID_MeshRenderer, 0, kMemBaseObject, kCreateObjectDefault);
        m_Assets.push_back(object->GetInstanceID());
        return *static_cast<MeshRenderer*>(object);
    }
    Mesh& MakeMesh(const char* name)
    {
        Mesh* mesh = Mesh::Create();
        mesh->SetName(name);
        m_Assets.push_back(mesh->GetInstanceID());
        return *mesh;
    }
    Material& MakeMaterial(const char* name)
    {
        Material* material = Material::Create();
        material->SetName(name);
        m_Assets.push_back(material->GetInstanceID());
        return *material;
    }

    // Instance IDs of free-standing objects to destroy in teardown. It is open to the tests so
    // that they can hand over objects they did not get from a helper, such as an instantiated
    // mesh.
    std::vector<int> m_Assets;

private:
    // Filled only by MakeObject; destroying an entry takes its whole hierarchy and all its
    // components with it.
    std::vector<GameObject*> m_Objects;
};

TEST_F(RendererTest, ARendererMadeFromCodeHasOneEmptySlotAndNoSubsets)
{
    MeshRenderer& renderer = MakeRenderer();
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_TRUE(renderer.GetMaterial(0).IsNull());
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
    // With no subsets stored, asking for slot 0 still has to give a usable answer, which is 0.
    EXPECT_EQ(0, renderer.GetSubsetIndex(0));
    EXPECT_EQ(kRendererMesh, renderer.GetRendererType());
    EXPECT_TRUE(renderer.GetEnabled());
    EXPECT_TRUE(renderer.IsEnabledAndActive());
    // Turning off the renderer alone is enough to make the combined check false, although its game
    // object stays active.
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.GetEnabled());
    EXPECT_FALSE(renderer.IsEnabledAndActive());
}

TEST_F(RendererTest, SubsetIndicesFollowTheMaterialCountOnlyWhenInUse)
{
    MeshRenderer& renderer = MakeRenderer();
    renderer.SetMaterialCount(4);
    // An empty list means that subsets are not in use, and resizing the materials must not start
    // using them.
    EXPECT_TRUE(renderer.GetSubsetIndices().empty()) << "unused subsets stay empty";

    renderer.SetMaterialCount(2);
    // With two slots, index 5 is out of range. The call still switches the list on and fills it
    // with each slot's own number, giving {0, 1}, but the value 0 is dropped.
    renderer.SetSubsetIndex(5, 0);
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), renderer.GetSubsetIndices()) << "filled, nothing stored out of range";
    renderer.SetSubsetIndex(1, 7);
    // Growing from two slots to four keeps {0, 7} and gives each new slot its own number, so 2 and
    // 3 follow.
    renderer.SetMaterialCount(4);
    EXPECT_EQ((std::vector<uint32_t>{0, 7, 2, 3}), renderer.GetSubsetIndices());
    EXPECT_EQ(7, renderer.GetSubsetIndex(1));
}

TEST_F(RendererTest, SortingKeyPacksLayerValueAndOrder)
{
    MeshRenderer& renderer = MakeRenderer();
    // The sorting order sits in the low 16 bits with 32768 added: order 0 gives 0x8000, -32768
    // gives 0x0000 and 32767 gives 0xFFFF. The high half stays 0x8000 throughout, since only the
    // order changes here.
    EXPECT_EQ(0x80008000u, renderer.GetSortingKey());
    renderer.SetSortingOrder(-32768);
    EXPECT_EQ(0x80000000u, renderer.GetSortingKey());
    renderer.SetSortingOrder(32767);
    EXPECT_EQ(0x8000FFFFu, renderer.GetSortingKey());
    EXPECT_EQ(32767, renderer.GetSortingOrder());
}

TEST_F(RendererTest, ANegativeOrderSortsBeforeTheDefault)
{
    MeshRenderer& renderer = MakeRenderer();
    renderer.SetSortingOrder(-1);
    // -1 + 32768 = 32767 = 0x7FFF, one below the default's 0x8000. Without the offset, -1 would be
    // 0xFFFF in 16 bits and sort after every other order.
    EXPECT_EQ(0x80007FFFu, renderer.GetSortingKey());
    EXPECT_LT(renderer.GetSortingKey(), 0x80008000u);
}

// The core alone, as renderers made for one frame carry it.
class PlainBaseRenderer : public BaseRenderer
{
public:
    PlainBaseRenderer() : BaseRenderer(kRendererIntermediate) {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

TEST_F(RendererTest, OnlyComponentRenderersUseReflectionProbesAtFirst)
{
    PlainBaseRenderer plain;
    // The bare core starts with reflection probes off, while the component turns them on, whether
    // or not it sits on a game object.
    EXPECT_EQ(0, plain.GetReflectionProbeUsage());
    EXPECT_EQ(kRendererIntermediate, plain.GetRendererType());
    EXPECT_EQ(0x80008000u, plain.GetSortingKey());
    EXPECT_EQ(1, MakeRenderer().GetReflectionProbeUsage());
    EXPECT_EQ(1, MakeLooseRenderer().GetReflectionProbeUsage());
}

// One row of the index test: the value given to the setter, the value read back, and whether the
// console must show the range error.
struct LightmapIndexCase
{
    int given;
    int reads;
    bool reported;
};

TEST_F(RendererTest, LightmapIndicesKeepSixteenBitsAndRefuseLargerOnes)
{
    // In 16 bits, 65535 is the pattern that reads back as -1, so 65534 is the largest real index.
    // -1 is the accepted way to say "no lightmap" and reports nothing, while 65535 itself,
    // anything above it and anything below -1 are reported and read back as -1. Without the check,
    // 70000 would be cut to 4464 and pass for a real index.
    const LightmapIndexCase cases[] = {
        {-1, -1, false},   {0, 0, false},     {3, 3, false},        {65534, 65534, false},
        {65535, -1, true}, {65536, -1, true}, {70000, -1, true},    {-2, -1, true},
        {-100000, -1, true},
    };
    for (int which : {kLightmapStatic, kLightmapDynamic})
        for (const LightmapIndexCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "index " << c.given << ", lightmap " << which);
            // A new renderer for each row, so that a refused value can't be hidden by what an
            // earlier row left behind.
            PlainBaseRenderer renderer;
            // The two lightmaps are numbered 0 and 1, so 1 - which is the other one. It gets a
            // known 7 before the console is captured, to show later that setting one index leaves
            // its neighbour alone.
            renderer.SetLightmapIndex(7, 1 - which);
            CapturedConsole console;
            renderer.SetLightmapIndex(c.given, which);
            EXPECT_EQ(c.reads, renderer.GetLightmapIndex(which));
            EXPECT_EQ(7, renderer.GetLightmapIndex(1 - which)) << "the other lightmap is left alone";
            EXPECT_EQ(c.reported, console.Contains("Lightmap index must be less than 65535"));
        }
}

TEST_F(RendererTest, LightmapIndexAndScaleOffsetAreStoredWithTheRenderer)
{
    MeshRenderer& renderer = MakeLooseRenderer();
    EXPECT_EQ(-1, renderer.GetLightmapIndex(kLightmapStatic));
    // The index is set only on the static lightmap and the scale and offset only on the dynamic
    // one, so a copy that mixed up the two would show in the checks below.
    renderer.SetLightmapIndex(4, kLightmapStatic);
    // Four different powers of two: they are exact as floats, so the comparisons can be exact, and
    // a swapped component would be noticed.
    renderer.SetLightmapST(Vector4f(0.5f, 0.25f, 0.125f, 0.0625f), kLightmapDynamic);
    MeshRenderer& copy = MakeLooseRenderer();
    ASSERT_TRUE(CopySerialized(renderer, copy));
    EXPECT_EQ(4, copy.GetLightmapIndex(kLightmapStatic));
    EXPECT_EQ(-1, copy.GetLightmapIndex(kLightmapDynamic));
    const Vector4f st = copy.GetLightmapST(kLightmapDynamic);
    EXPECT_EQ(0.25f, st.y);
    EXPECT_EQ(0.0625f, st.w);
    // The static scale was never set, so the copy must show the default of 1.
    EXPECT_EQ(1.0f, copy.GetLightmapST(kLightmapStatic).x);
}

TEST_F(RendererTest, TheLightmapScaleOffsetNodesAreMarkedAsVectors)
{
    TypeTree tree;
    GenerateTypeTree(MakeLooseRenderer(), tree, 0);
    // 0xA00001 is 0x800001 with 0x200000 added, so that one bit separates the vector rows from the
    // index row. The row ending in ".w" checks that a component inside the vector carries the mark
    // as well as the vector itself.
    const SceneTransferTest::NodeFlagsCase cases[] = {
        {"m_LightmapTilingOffset", 0xA00001, 0},
        {"m_LightmapTilingOffsetDynamic.w", 0xA00001, 0},
        {"m_LightmapIndex", 0x800001, 0x200000},
    };
    SceneTransferTest::ExpectNodeFlags(tree, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(RendererTest, InstantiatingASlotBeyondTheCountGrowsTheSlots)
{
    MeshRenderer& renderer = MakeRenderer();
    Material& shared = MakeMaterial("Shared");
    renderer.SetMaterial(PPtr<Material>(&shared), 0);
    // The renderer starts with one slot, so asking for slot 2 must grow it to three before the new
    // material can be stored there.
    Material* own = renderer.GetAndInstantiateMaterial(2);
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(3, renderer.GetMaterialCount());
    EXPECT_EQ(own->GetInstanceID(), renderer.GetMaterial(2).GetInstanceID());
    EXPECT_EQ(shared.GetInstanceID(), renderer.GetMaterial(0).GetInstanceID()) << "slot 0 untouched";
    // Asking again must return the same material; otherwise each access would leave another
    // instance behind.
    EXPECT_EQ(own, renderer.GetAndInstantiateMaterial(2));
    // The renderer made this material, not MakeMaterial, so teardown does not know of it.
    DestroyObjectWithChecks(own);
}

// The stored layout: every field at its place, 140 bytes with two materials.
TEST_F(RendererTest, MeshRendererRoundTripsEveryField)
{
    Material& a = MakeMaterial("A");
    Material& b = MakeMaterial("B");
    Mesh& streams = MakeMesh("Streams");
    MeshRenderer& source = MakeLooseRenderer();
    source.Reset();
    source.SetEnabled(false);
    source.SetMaterialCount(2);
    source.SetMaterial(PPtr<Material>(&a), 0);
    source.SetMaterial(PPtr<Material>(&b), 1);
    source.SetSortingOrder(-7);
    // 2 is chosen because it does not survive storage; the check after the write shows what
    // becomes of it.
    source.SetLightProbeUsage(2);
    source.SetAdditionalVertexStreamsInstanceID(streams.GetInstanceID());

    dynamic_array<uint8_t> bytes;
    // Writing changes the source as well: its light probe usage drops from 2 to 0. The loop below
    // therefore copies from an object that already holds 0.
    ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));
    // The size depends on the two materials set above; another material count gives another size.
    EXPECT_EQ(140u, bytes.size());
    EXPECT_EQ(0, source.GetLightProbeUsage()) << "a usage other than 1 is stored as off and comes back as 0";

    size_t count = 0;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        MeshRenderer& copy = MakeLooseRenderer();
        SceneTransferTest::CopyThrough(source, copy, cases[i]);
        EXPECT_FALSE(copy.GetEnabled()) << cases[i].label;
        // Stops the test on a wrong count, because the next lines read slots 0 and 1.
        ASSERT_EQ(2, copy.GetMaterialCount()) << cases[i].label;
        EXPECT_EQ(a.GetInstanceID(), copy.GetMaterial(0).GetInstanceID()) << cases[i].label;
        EXPECT_EQ(b.GetInstanceID(), copy.GetMaterial(1).GetInstanceID()) << cases[i].label;
        EXPECT_EQ(-7, copy.GetSortingOrder()) << cases[i].label;
        EXPECT_EQ(streams.GetInstanceID(), copy.GetAdditionalVertexStreamsInstanceID()) << cases[i].label;
        EXPECT_EQ(0, copy.GetLightProbeUsage()) << cases[i].label;
        EXPECT_EQ(1, copy.GetCastShadows()) << cases[i].label;
    }
}

TEST_F(RendererTest, MeshFilterAndMeshRoundTrip)
{
    Mesh& mesh = MakeMesh("Board");
    // This filter and the copies below are not in the asset list, so the test destroys them
    // itself. The meshes come from MakeMesh and are left to teardown.
    Object* filterObject = Object::CreateByClassID(ClassID_MeshFilter, 0, kMemBaseObject, kCreateObjectDefault);
    MeshFilter& filter = *static_cast<MeshFilter*>(filterObject);
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));

    size_t count = 0;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        Object* copyObject = Object::CreateByClassID(ClassID_MeshFilter, 0, kMemBaseObject, kCreateObjectDefault);
        SceneTransferTest::CopyThrough(filter, *copyObject, cases[i]);
        EXPECT_EQ(mesh.GetInstanceID(), static_cast<MeshFilter*>(copyObject)->GetMeshPPtr().GetInstanceID()) << cases[i].label;
        DestroySingleObject(copyObject);

        // Starts with an empty name, so "Board" can only have come through the transfer.
        Mesh& meshCopy = MakeMesh("");
        SceneTransferTest::CopyThrough(mesh, meshCopy, cases[i]);
        EXPECT_STREQ("Board", meshCopy.GetName()) << cases[i].label;
        EXPECT_TRUE(meshCopy.GetIsReadable()) << cases[i].label;
        // No geometry was ever set, yet the mesh has one submesh, and the copy must have it too.
        EXPECT_EQ(1u, meshCopy.GetSubMeshCount()) << cases[i].label;
    }
    DestroySingleObject(filterObject);
}

// The filter hands its mesh to the renderer, also to one added later; the
// renderer forgets a deleted mesh.
TEST_F(RendererTest, TheRendererFollowsTheFiltersMesh)
{
    Mesh& first = MakeMesh("First");
    GameObject& go = MakeObject("Holder", "MeshFilter");
    MeshFilter& filter = *static_cast<MeshFilter*>(go.QueryComponentExactClassID(ClassID_MeshFilter));
    // The mesh is set while there is no renderer yet, so the renderer added below has to fetch it
    // from the filter when it joins.
    filter.SetSharedMesh(PPtr<Mesh>(&first));

    EngineString error;
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(go, ClassID_MeshRenderer, &error));
    ASSERT_NE(nullptr, renderer) << error.c_str();
    EXPECT_EQ(&first, renderer->GetCachedMesh()) << "a renderer added later gets the filter's mesh";
    // The mesh counts the renderer as a user. The count has to move along when the filter changes
    // its mesh, as the checks after the switch show: 1 to 0 on the first, 0 to 1 on the second.
    EXPECT_EQ(1u, first.GetObjectUserCount());

    Mesh& second = MakeMesh("Second");
    // Puts subsets in use, so that the empty list after the switch proves they were cleared and
    // not merely never set.
    renderer->SetSubsetIndex(0, 3);
    filter.SetSharedMesh(PPtr<Mesh>(&second));
    EXPECT_EQ(&second, renderer->GetCachedMesh());
    EXPECT_TRUE(renderer->GetSubsetIndices().empty()) << "subsets belong to the old mesh";
    EXPECT_EQ(0u, first.GetObjectUserCount());
    EXPECT_EQ(1u, second.GetObjectUserCount());

    // Made without MakeMesh because the test deletes it itself. After that the renderer must
    // answer null and not keep a pointer to freed memory.
    Mesh* gone = Mesh::Create();
    filter.SetSharedMesh(PPtr<Mesh>(gone));
    DestroyObjectWithChecks(gone);
    EXPECT_EQ(nullptr, renderer->GetCachedMesh());
}

TEST_F(RendererTest, InstantiatedMeshIsTheFiltersOwnOnce)
{
    GameObject& go = MakeObject("Crate", "MeshFilter", "MeshRenderer");
    MeshFilter& filter = *static_cast<MeshFilter*>(go.QueryComponentExactClassID(ClassID_MeshFilter));
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(go.QueryComponentExactClassID(ClassID_MeshRenderer));
    // The filter has no mesh here, so there is nothing to copy: it gets a new mesh named after the
    // game object and marked with the filter's instance ID as owner.
    Mesh* own = filter.GetInstantiatedMesh();
    ASSERT_NE(nullptr, own);
    EXPECT_STREQ("Crate", own->GetName());
    EXPECT_EQ(filter.GetInstanceID(), own->GetInstanceOwner());
    // The owner mark lets the second call see that the mesh is already the filter's own and return
    // it again.
    EXPECT_EQ(own, filter.GetInstantiatedMesh());
    EXPECT_EQ(own->GetInstanceID(), filter.GetMeshPPtr().GetInstanceID());
    // Nothing was set on the renderer; the filter passed its new mesh on by itself.
    EXPECT_EQ(own, renderer.GetCachedMesh());
    DestroyObjectWithChecks(own);
}

// The instance of a shared mesh with vertex data is a copy: the asset other
// filters draw stays as it was.
TEST_F(RendererTest, InstantiatingASharedMeshCopiesItAndLeavesTheAssetAlone)
{
    Mesh& shared = MakeMesh("Shared");
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(shared.SetVertices(positions, 3));
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(shared.SetIndicesFromInts(0, triangle, 3, kMeshTopologyTriangles));
    GameObject& go = MakeObject("Crate", "MeshFilter", "MeshRenderer");
    MeshFilter& filter = *static_cast<MeshFilter*>(go.QueryComponentExactClassID(ClassID_MeshFilter));
    filter.SetSharedMesh(PPtr<Mesh>(&shared));

    // The filter's mesh belongs to nobody, so the first call makes a copy, puts it in the filter
    // and names it after the source with " Instance" added.
    Mesh* own = filter.GetInstantiatedMesh();
    ASSERT_NE(nullptr, own);
    ASSERT_NE(&shared, own);
    // Registered as soon as it is known to be a separate mesh, so teardown destroys it even if a
    // later check ends the test early.
    m_Assets.push_back(own->GetInstanceID());
    EXPECT_STREQ("Shared Instance", own->GetName());
    EXPECT_EQ(filter.GetInstanceID(), own->GetInstanceOwner());
    EXPECT_EQ(3, own->GetVertexCount());
    std::vector<uint32_t> triangles;
    own->GetTriangles(triangles);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), triangles);
    EXPECT_EQ(own, filter.GetMeshPPtr().Dereference());
    EXPECT_EQ(own, filter.GetInstantiatedMesh()) << "made once";

    EXPECT_STREQ("Shared", shared.GetName()) << "the asset keeps its name";
    EXPECT_EQ(3, shared.GetVertexCount()) << "and its vertices";
    // An owner of 0 means no filter owns the mesh; instantiating marks the copy, not the source.
    EXPECT_EQ(0, shared.GetInstanceOwner());
}

// A primitive's renderer gets the default material; its filter the
// built-in mesh, which stays empty (with the error naming it) here, where no
// default resources file was built.
TEST_F(RendererTest, APrimitivesRendererHasTheDefaultMaterial)
{
    // Must be in place before the cube is made, because the error is logged during creation.
    CapturedConsole console;
    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    EXPECT_TRUE(console.Contains("The resource Cube.fbx could not be loaded from the resource file!"));
    ASSERT_NE(nullptr, cube);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(cube->QueryComponentExactClassID(ClassID_MeshRenderer));
    ASSERT_NE(nullptr, renderer);
    ASSERT_EQ(1, renderer->GetMaterialCount());
    Material* material = renderer->GetMaterial(0).Dereference();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(Orvix::GetDefaultMaterial(), material);
    EXPECT_STREQ("Standard", material->GetName());
    MeshFilter* filter = static_cast<MeshFilter*>(cube->QueryComponentExactClassID(ClassID_MeshFilter));
    ASSERT_NE(nullptr, filter);
    EXPECT_TRUE(filter->GetMeshPPtr().IsNull());
    // The cube did not come from MakeObject, so it has to be destroyed here.
    DestroyGameObjectHierarchy(*cube);
}

// One row of the name test. For names that must be refused, only the name and the false flag
// count, and the rest is filler.
struct MaterialAttributeCase
{
    const char* name;
    bool bound;
    int kind;
    int component;
    const char* property;
};

// A name is "material.", the property and, for colors and vectors, a dot with one letter. The
// letter decides both kind and component: r, g, b, a count 0 to 3 in a color, and x, y, z likewise
// count from 0 in a vector. So "_Color.a" gives color 3 and "_Offset.z" gives vector 2, while a
// name with no second dot is a float.
TEST(RendererMaterialAttributes, NamesGiveKindComponentAndNameHash)
{
    const MaterialAttributeCase cases[] = {
        {"material._Color.a", true, kMaterialPropertyColor, 3, "_Color"},
        {"material._Color.r", true, kMaterialPropertyColor, 0, "_Color"},
        {"material._Offset.z", true, kMaterialPropertyVector, 2, "_Offset"},
        {"material.x.y", true, kMaterialPropertyVector, 1, "x"},
        {"material._Shininess", true, kMaterialPropertyFloat, 0, "_Shininess"},
        {"material.x.yz", false, 0, 0, nullptr},
        {"material._Color.rg", false, 0, 0, nullptr},
        {"material._Color.q", false, 0, 0, nullptr},
        {"material._Color.", false, 0, 0, nullptr},
        {"materials._Color.r", false, 0, 0, nullptr},
    };
    for (const MaterialAttributeCase& c : cases)
    {
        uint32_t attribute = 0;
        // Also ends the test on a mismatch, since the attribute means nothing when the name was
        // refused.
        ASSERT_EQ(c.bound, GenerateMaterialPropertyAttribute(c.name, false, attribute)) << c.name;
        if (!c.bound)
            continue;
        EXPECT_EQ(c.kind, GetMaterialPropertyKind(attribute)) << c.name;
        EXPECT_EQ(c.component, GetMaterialPropertyComponent(attribute)) << c.name;
        // At this stage the attribute carries a hash of the property name; binding later replaces
        // it with the interned property.
        EXPECT_EQ(FastPropertyName::NameHash(c.property), GetMaterialPropertyIndex(attribute)) << c.name;
        // Material properties are plain float values, so the same name must be refused for a curve
        // that animates object references.
        EXPECT_FALSE(GenerateMaterialPropertyAttribute(c.name, true, attribute)) << "reference curve: " << c.name;
    }
}

// The attribute is simply the slot number, 2 for "data[2]". A float curve, a negative slot, a
// missing closing bracket and a different array name are each refused.
TEST(RendererMaterialAttributes, MaterialReferencesTakeTheIndexOnReferenceCurvesOnly)
{
    uint32_t attribute = 0;
    EXPECT_TRUE(GenerateMaterialReferenceAttribute("m_Materials.Array.data[2]", true, attribute));
    EXPECT_EQ(2u, attribute);
    EXPECT_FALSE(GenerateMaterialReferenceAttribute("m_Materials.Array.data[2]", false, attribute));
    EXPECT_FALSE(GenerateMaterialReferenceAttribute("m_Materials.Array.data[-1]", true, attribute));
    EXPECT_FALSE(GenerateMaterialReferenceAttribute("m_Materials.Array.data[2", true, attribute));
    EXPECT_FALSE(GenerateMaterialReferenceAttribute("m_Material.Array.data[2]", true, attribute));
}

// Records what the realtime GI module is told.
class EmissionRecorder : public IEnlighten
{
public:
    // Counts the calls and keeps the third color component, without passing anything on.
    void UpdateDynamicEmission(Object&, const float* color) override
    {
        ++calls;
        blue = color[2];
    }
    int calls = 0;
    float blue = 0.0f;
};

TEST_F(RendererTest, AnimatedPropertiesLiveInTheBlockAndEmissionBlueReachesGI)
{
    MeshRenderer& renderer = MakeRenderer();
    uint32_t attribute = 0;
    ASSERT_TRUE(GenerateMaterialPropertyAttribute("material._Offset.y", false, attribute));
    // The attribute holds only a hash, which cannot be turned back into a name, so the name is
    // interned before binding looks for it.
    FastPropertyName::Intern("_Offset");
    const uint32_t offset = BindMaterialPropertyValue(attribute);
    EXPECT_EQ(FastPropertyName::Intern("_Offset"), GetMaterialPropertyIndex(offset));
    // Reading before anything was written must give 0 and cope with the renderer having no
    // property block.
    EXPECT_EQ(0.0f, GetMaterialPropertyValue(renderer, offset)) << "no block yet";
    // The first write creates the block. Only y was named, so the stored vector holds 3.5 at index
    // 1 and zero at index 0.
    SetMaterialPropertyValue(renderer, offset, 3.5f);
    EXPECT_EQ(3.5f, GetMaterialPropertyValue(renderer, offset));
    const float* vector = renderer.GetCustomProperties()->GetVector(FastPropertyName::Intern("_Offset"));
    ASSERT_NE(nullptr, vector);
    EXPECT_EQ(0.0f, vector[0]) << "the other components start at zero";

    EmissionRecorder recorder;
    ASSERT_TRUE(GetEnlightenModuleSlot().Install(&recorder));
    // GI is told about emission only while the renderer has a realtime lightmap, so it needs a
    // valid dynamic index first.
    renderer.SetLightmapIndex(3, kLightmapDynamic);
    const char* channels[] = {"material._EmissionColor.r", "material._EmissionColor.g", "material._EmissionColor.b"};
    // Running totals after each channel: red and green only change the block, and writing blue
    // makes the single call.
    int expectedCalls[] = {0, 0, 1};
    for (int c = 0; c < 3; ++c)
    {
        ASSERT_TRUE(GenerateMaterialPropertyAttribute(channels[c], false, attribute));
        FastPropertyName::Intern("_EmissionColor");
        SetMaterialPropertyValue(renderer, BindMaterialPropertyValue(attribute), 0.25f);
        EXPECT_EQ(expectedCalls[c], recorder.calls) << channels[c];
    }
    renderer.SetLightmapIndex(-1, kLightmapDynamic);
    // The attribute still names the blue channel from the last pass of the loop, the one that does
    // trigger a call. The count staying at 1 is therefore due to the lightmap index of -1 alone.
    SetMaterialPropertyValue(renderer, BindMaterialPropertyValue(attribute), 0.5f);
    EXPECT_EQ(1, recorder.calls) << "no realtime lightmap: GI is not told";
    // The slot was given the address of a local object, so it has to be emptied before that object
    // goes out of scope.
    GetEnlightenModuleSlot().Uninstall(&recorder);
}
}
