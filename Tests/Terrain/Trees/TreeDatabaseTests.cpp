/*
 * Checks how a terrain's tree database turns prefabs into render data and how it keeps, adds and
 * removes tree instances. The fixture builds a flat terrain before a test, and its helpers put
 * together prefabs that go through SetTreePrototypes, whose outcome is read back from the render
 * data and the console messages. The instance tests instead write prototypes and trees straight
 * into the database's lists and run its operations on them. Objects made on the way are recorded
 * in two lists, and cleanup releases the render data before it destroys them.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Terrain/TerrainDataFixture.h"

namespace tree_database_tests
{
// Game objects go into `objects`, meshes and materials into the base's `made`, since the two are
// destroyed in different ways. The helpers record what they create, so a test that stops at a
// failed assertion still gets cleaned up.
class TreeDatabaseTest : public TerrainDataFixture
{
protected:
    void SetUp() override
    {
        // Flat at a quarter of the full height, so the ground is 0.25 wherever a tree is put.
        MakeData(Vector3f(100, 50, 100), [](int, int) { return 0.25f; });
    }
    // The order matters. The render data is built from the prefabs and goes first, then the game
    // objects, whose components refer to the meshes and materials in `made`. The base destroys
    // those and finally the terrain data, through which Trees() reaches the database.
    void TearDown() override
    {
        Trees().DestroyRenderData();
        for (GameObject* go : objects)
        {
            // The helpers mark prefabs as persistent so that they count as assets; the mark comes
            // off before destruction.
            go->SetPersistent(false);
            DestroyObjectWithChecks(go);
        }
        TerrainDataFixture::TearDown();
    }

    TreeDatabase& Trees() { return data->GetTreeDatabase(); }

    // A prefab asset with a mesh whose bounds are given and materials (null: missing).
    GameObject* MeshTree(const AABB& bounds, std::vector<Orvix::Material*> materials)
    {
        GameObject* go = CreateGameObjectWithComponents("Pine", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        objects.push_back(go);
        go->SetPersistent(true);
        Mesh* mesh = Mesh::Create();
        made.push_back(mesh);
        const Vector3f lo = bounds.m_Center - bounds.m_Extent, hi = bounds.m_Center + bounds.m_Extent;
        // Three corners are enough, because lo and hi already hold the extremes: centre (0, 1, 0)
        // with extent (1, 1, 2) gives lo (-1, 0, -2) and hi (1, 2, 2). RecalculateBounds works
        // from these vertices, so it has to come after them.
        const Vector3f corners[3] = {lo, Vector3f(hi.x, lo.y, lo.z), hi};
        mesh->SetVertices(corners, 3);
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetIndicesFromShorts(0, triangle, 3, kMeshTopologyTriangles);
        mesh->RecalculateBounds();
        static_cast<MeshFilter*>(go->QueryComponentExactClassID(ClassID_MeshFilter))->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(go->QueryComponentExactClassID(ClassID_MeshRenderer));
        // The count follows the list: an empty list leaves the renderer without materials, and a
        // null entry still takes a slot, which is how a missing material is made.
        renderer->SetMaterialCount(static_cast<int>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(PPtr<Orvix::Material>(materials[i]), static_cast<int>(i));
        return go;
    }

    // A prefab asset whose LOD group lists, level by level, its slots: 'm' a
    // mesh renderer (bounds centre (0, 1, 0), extent 1) on a child standing
    // at (0, 1, 0), 'b' a billboard renderer, '-' an empty slot.
    GameObject* LODTree(const std::vector<std::string>& levels)
    {
        GameObject* root = CreateGameObjectWithComponents("Oak", false, 0, "Transform", "LODGroup", nullptr);
        root->SetPersistent(true);
        std::vector<LOD> lods(levels.size());
        for (size_t level = 0; level < levels.size(); ++level)
        {
            // Falls with the level, 0.5 then 0.25, so that later levels belong to smaller sizes on
            // screen.
            lods[level].screenRelativeHeight = 0.5f / static_cast<float>(level + 1);
            for (char c : levels[level])
            {
                // For '-' the slot stays without a renderer but is still added to the level.
                LODRenderer slot;
                if (c != '-')
                {
                    GameObject* child = c == 'm' ? MeshTree(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)), {MakeMaterial()})
                                                 : CreateGameObjectWithComponents("Card", false, 0, "Transform",
                                                                                  "BillboardRenderer", nullptr);
                    // MeshTree has already recorded its own object; recording it again would
                    // destroy it twice.
                    if (c != 'm')
                        objects.push_back(child);
                    child->GetTransform().SetParent(&root->GetTransform());
                    // Set after the parent because it is relative to it: a mesh from y 0 to 2 then
                    // spans 1 to 3 in the group's space.
                    child->GetTransform().SetLocalPosition(Vector3f(0, 1, 0));
                    // Asking for the base class finds the mesh renderer and the billboard renderer
                    // alike.
                    slot.renderer = PPtr<Renderer>(static_cast<Renderer*>(child->QueryComponentByType(ClassID_Renderer)));
                }
                lods[level].renderers.push_back(slot);
            }
        }
        static_cast<LODGroup*>(root->QueryComponentExactClassID(ClassID_LODGroup))->SetLODs(lods);
        // Recorded after its children, so TearDown destroys them first; the other way round, their
        // pointers could already be dead when reached.
        objects.push_back(root);
        return root;
    }

    // The base's TearDown destroys the material through `made`, so a test must not destroy it as
    // well.
    Orvix::Material* MakeMaterial()
    {
        Orvix::Material* m = Orvix::Material::Create();
        made.push_back(m);
        return m;
    }

    TreePrototype Prototype(GameObject* prefab, float bend = 0.0f)
    {
        TreePrototype p;
        p.prefab = PPtr<GameObject>(prefab);
        p.bendFactor = bend;
        return p;
    }

    // The height 0.9 differs from the ground's 0.25, so a tree that was set on the ground can be
    // told from one left as given.
    static TreeInstance Tree(float x, float z, int index)
    {
        TreeInstance t;
        t.position = Vector3f(x, 0.9f, z);
        t.index = index;
        return t;
    }

    std::vector<GameObject*> objects;
};

TEST_F(TreeDatabaseTest, AMeshPrefabGivesMeshRenderDataSizedFromItsBounds)
{
    GameObject* prefab = MeshTree(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 2)), {MakeMaterial()});
    // Has to exist before the prototypes are set, as the messages are logged during that call.
    CapturedConsole console;
    Trees().SetTreePrototypes({Prototype(prefab, 0.3f)});
    // A plain material has no billboard shader: drawn anyway, with a warning.
    EXPECT_EQ(1, console.Count("The tree Pine must use the Nature/Soft Occlusion shader."));
    ASSERT_EQ(1u, Trees().GetRenderData().size());
    const TreePrototypeRenderData& r = Trees().GetRenderData()[0];
    EXPECT_EQ(kTreePrototypeMesh, r.kind);
    EXPECT_FLOAT_EQ(2.0f, r.treeHeight);
    EXPECT_FLOAT_EQ(2.0f, r.treeTop);
    // 0.95 of the 4 units spanned along z, the wider horizontal side. The aspect ratio is this
    // width over the height, 3.8 / 2 = 1.9.
    EXPECT_FLOAT_EQ(3.8f, r.treeWidth);
    EXPECT_FLOAT_EQ(1.9f, r.treeAspectRatio);
    EXPECT_FLOAT_EQ(0.3f, r.bendFactor);
    ASSERT_EQ(1u, r.meshMaterials.size());
    ASSERT_NE(nullptr, r.meshMaterials[0]);
    EXPECT_EQ(kTerrainGeneratedHideFlags, r.meshMaterials[0]->GetHideFlags());
    EXPECT_FLOAT_EQ(1.0f, r.halfOverCutoffs[0]);
}

TEST_F(TreeDatabaseTest, CutoffAndColourComeFromEachMaterial)
{
    const int cutoff = FastPropertyName::Intern("_Cutoff");
    Orvix::Material* quarter = MakeMaterial();
    quarter->SetFloat(cutoff, 0.25f);
    Orvix::Material* half = MakeMaterial();
    half->SetFloat(cutoff, 0.5f);
    GameObject* prefab = MeshTree(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)), {quarter, half});
    CapturedConsole console;
    Trees().SetTreePrototypes({Prototype(prefab)});
    const TreePrototypeRenderData& r = Trees().GetRenderData()[0];
    ASSERT_EQ(2u, r.halfOverCutoffs.size());
    ASSERT_TRUE(quarter->HasProperty(cutoff));
    // 0.5 divided by the cutoff, in the order of the renderer's materials: 0.5 / 0.25 = 2 and 0.5
    // / 0.5 = 1.
    EXPECT_FLOAT_EQ(2.0f, r.halfOverCutoffs[0]);
    EXPECT_FLOAT_EQ(1.0f, r.halfOverCutoffs[1]);
}

// A refused prefab keeps its entry in the render data, marked invalid and with height 1, so entry
// i still belongs to prototype i.
TEST_F(TreeDatabaseTest, PrefabsThatCannotBeTreesStayInvalidWithTheirReason)
{
    struct Case
    {
        const char* message;
        int materials; // -1: a missing material
        bool asset;
    } cases[] = {
        {"The tree Pine couldn't be instanced because it has no material.", 0, true},
        {"The tree Pine couldn't be instanced because one of the materials is missing.", -1, true},
        {"Tree 'Pine' couldn't be selected because it is not an asset.", 1, false},
    };
    for (const Case& c : cases)
    {
        std::vector<Orvix::Material*> materials;
        // A good material comes first, so the missing one has to be found beyond slot 0.
        if (c.materials == -1)
            materials = {MakeMaterial(), nullptr};
        else if (c.materials == 1)
            materials = {MakeMaterial()};
        GameObject* prefab = MeshTree(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)), materials);
        // Takes the mark set by MeshTree back off in the case that must not count as an asset.
        prefab->SetPersistent(c.asset);
        // A new capture per case keeps an earlier case's message from satisfying this one.
        CapturedConsole console;
        Trees().SetTreePrototypes({Prototype(prefab)});
        EXPECT_TRUE(console.Contains(c.message)) << c.message << "\n" << console.Text();
        EXPECT_EQ(kTreePrototypeInvalid, Trees().GetRenderData()[0].kind) << c.message;
        EXPECT_FLOAT_EQ(1.0f, Trees().GetRenderData()[0].treeHeight) << c.message;
    }
    CapturedConsole console;
    Trees().SetTreePrototypes({TreePrototype()});
    EXPECT_TRUE(console.Contains("A tree couldn't be loaded because the prefab is missing."));

    GameObject* bare = CreateGameObjectWithComponents("Bush", true, 0, "Transform", nullptr);
    objects.push_back(bare);
    bare->SetPersistent(true);
    Trees().SetTreePrototypes({Prototype(bare)});
    EXPECT_TRUE(console.Contains("The tree Bush couldn't be instanced because the prefab contains no valid mesh renderer."));
}

// A prefab without a mesh of its own is a tree through its LOD group: mesh
// renderers in any level, a billboard only in the last; its bounds are the
// levels' renderers in the group's space.
TEST_F(TreeDatabaseTest, LODGroupPrefabsAreTreesWhenTheirLevelsHoldMeshesAndALastBillboard)
{
    struct Case
    {
        std::vector<std::string> levels;
        const char* message; // null: accepted
        bool billboard;
    } cases[] = {
        {{"m", "m"}, nullptr, false},
        {{"m", "b"}, nullptr, true},
        {{"b", "m"}, "The tree Oak couldn't be instanced because billboard can only appear as the last LOD.", false},
        {{"m-"}, "The tree Oak couldn't be instanced because one of its LODs contains renderer of type other than "
                 "MeshRenderer and BillboardRenderer.",
         false},
    };
    for (const Case& c : cases)
    {
        GameObject* prefab = LODTree(c.levels);
        CapturedConsole console;
        Trees().SetTreePrototypes({Prototype(prefab)});
        // Hides the fixture's `data` inside the loop; Trees() still goes through the member.
        const TreePrototypeRenderData& data = Trees().GetRenderData()[0];
        if (c.message != nullptr)
        {
            EXPECT_TRUE(console.Contains(c.message)) << c.message << "\n" << console.Text();
            EXPECT_EQ(kTreePrototypeInvalid, data.kind) << c.message;
            continue;
        }
        ASSERT_EQ(kTreePrototypeLODGroup, data.kind) << console.Text();
        // The group and the billboard are kept as instance IDs, with 0 for no billboard.
        EXPECT_EQ(prefab->QueryComponentExactClassID(ClassID_LODGroup)->GetInstanceID(), data.lodGroup);
        EXPECT_EQ(c.billboard, data.billboardRenderer != 0);
        // The mesh spans y 1 to 3 in the group's space: height 3 - 1 = 2, top 3. The width is 0.95
        // × 2.
        EXPECT_FLOAT_EQ(2.0f, data.treeHeight);
        EXPECT_FLOAT_EQ(3.0f, data.treeTop) << "the child stands 1 m up";
        EXPECT_FLOAT_EQ(1.9f, data.treeWidth);
    }
}

TEST_F(TreeDatabaseTest, InvalidTreesAreClampedOrRemovedWithOneReportPerIndex)
{
    // Default prototypes will do, since the number of them decides which indices are valid, here 0
    // and 1. The trees are written directly because AddTree would refuse index 5.
    Trees().m_TreePrototypes.resize(2);
    Trees().m_TreeInstances = {Tree(0.5f, 0.5f, 0), Tree(0.1f, 0.1f, 5), Tree(0.2f, 0.2f, 5), Tree(-0.5f, 0.5f, 1)};
    Trees().m_TreeInstances[3].position.y = 2.0f;
    CapturedConsole console;
    Trees().UpdateTreeInstances();
    EXPECT_EQ(1, console.Count("Tree removed: invalid prototype 5"));
    ASSERT_EQ(2u, Trees().m_TreeInstances.size());
    EXPECT_FLOAT_EQ(0.5f, Trees().m_TreeInstances[0].position.x);
    // Clamped to 0 to 1 per axis: x -0.5 becomes 0, y 2 becomes 1 and z stays. Survivors keep
    // their order.
    EXPECT_EQ(Vector3f(0, 1, 0.5f), Trees().m_TreeInstances[1].position);
}

TEST_F(TreeDatabaseTest, AddedTreesStandOnTheGroundAndBadPrototypesAreRefused)
{
    Trees().m_TreePrototypes.resize(1);
    CapturedConsole console;
    // With one prototype the highest valid index is 0, so 1 is the first one refused.
    EXPECT_FALSE(Trees().AddTree(Tree(0.5f, 0.5f, 1)));
    EXPECT_TRUE(console.Contains("Cannot add tree instance: invalid prototype index 1"));
    EXPECT_TRUE(Trees().AddTree(Tree(0.5f, 0.5f, 0)));
    ASSERT_EQ(1u, Trees().m_TreeInstances.size());
    // Heights of 0.25 under a height scale of 50.
    EXPECT_NEAR(0.25f, Trees().m_TreeInstances[0].position.y, 1e-3f);

    // Puts the tree off the ground, so the recalculation has something to correct.
    Trees().m_TreeInstances[0].position.y = 0.0f;
    Trees().RecalculateTreePositions();
    EXPECT_NEAR(0.25f, Trees().m_TreeInstances[0].position.y, 1e-3f);
}

TEST_F(TreeDatabaseTest, RemovingTreesTakesThoseWithinTheRadiusOfTheChosenPrototype)
{
    Trees().m_TreePrototypes.resize(2);
    Trees().m_TreeInstances = {Tree(0.5f, 0.5f, 0), Tree(0.5f, 0.5f, 1), Tree(0.6f, 0.5f, 0), Tree(0.9f, 0.9f, 0)};
    // The radius of 1 reaches all four trees, but none has prototype 7, so the count returned is
    // 0.
    EXPECT_EQ(0, Trees().RemoveTrees(Vector2f(0.5f, 0.5f), 1.0f, 7));
    EXPECT_EQ(4u, Trees().m_TreeInstances.size());
    // Radius 0 takes only trees exactly on the point.
    EXPECT_EQ(2, Trees().RemoveTrees(Vector2f(0.5f, 0.5f), 0.0f, -1));
    ASSERT_EQ(2u, Trees().m_TreeInstances.size());
    EXPECT_FLOAT_EQ(0.6f, Trees().m_TreeInstances[0].position.x);
    // The tree at x 0.6 is 0.1 away and goes; the one at (0.9, 0.9) is about 0.57 away and stays.
    EXPECT_EQ(1, Trees().RemoveTrees(Vector2f(0.5f, 0.5f), 0.2f, 0));
    EXPECT_FLOAT_EQ(0.9f, Trees().m_TreeInstances[0].position.x);
}

TEST_F(TreeDatabaseTest, InstanceMatrixScalesWidthAndHeight)
{
    TreePrototypeRenderData mesh;
    mesh.kind = kTreePrototypeMesh;
    TreeInstance t = Tree(0, 0, 0);
    t.widthScale = 2.0f;
    t.heightScale = 3.0f;
    t.rotation = 1.0f; // ignored by mesh trees
    // The position passed in is the translation, and width scales both x and z: (10 + 2, 20 + 3,
    // 30 + 2). A rotation of 1 would mix x and z and miss these values.
    const Matrix4x4f m = mesh.GetInstanceMatrix(Vector3f(10, 20, 30), t);
    const Vector3f p = m.MultiplyPoint3(Vector3f(1, 1, 1));
    EXPECT_NEAR(12.0f, p.x, 1e-5f);
    EXPECT_NEAR(23.0f, p.y, 1e-5f);
    EXPECT_NEAR(32.0f, p.z, 1e-5f);
}
}
