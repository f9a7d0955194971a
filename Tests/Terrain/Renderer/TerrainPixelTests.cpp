// Terrains drawn by the forward loop on the OpenGL ES device (Mesa,
// 128 x 128): the patches the quad tree chose reach the screen with the
// built-in splat shaders, lit by a white sun straight above.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Meshes/Billboards/BillboardAsset.h"
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"
#include "Runtime/Meshes/Billboards/BillboardRenderer.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/Shadows/Shadows.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindAsset.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindManager.h"
#include "Runtime/SceneRendering/Wind/WindZone.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TerrainTreeRenderer.h"
#include "Runtime/Terrain/TreeImposterRenderer.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace terrain_pixel_tests
{
const Quaternionf kLookDown(0.7071068f, 0.0f, 0.0f, 0.7071068f);

// The engine keeps one wind manager for the process; a wind entry whose
// trees went waits for the next wind step. A test of the wind starts from a
// new manager, as a started player does.
void StartFreshWindManager()
{
    DestroySpeedTreeWindManager();
    CreateSpeedTreeWindManager();
}

class TerrainPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadGameShaders({"Diffuse", "Terrain-Standard-AddPass", "Terrain-Standard-FirstPass",
                         "Terrain-Details-BillboardWaving", "Terrain-Details-Waving", "Terrain-Details-Vertexlit",
                         "Terrain-BillboardTree", "Billboard"});
        if (HasFatalFailure())
            return;
        StartTerrainModule(nullptr);
        StartBillboardBatchRefresh();
        StartFrameDump();
    }
    void TearDown() override
    {
        StopBillboardBatchRefresh();
        // The terrains go before the module and their data.
        for (Orvix::GameObject* go : m_Terrains)
            DestroyGameObjectHierarchy(*go);
        m_Terrains.clear();
        for (TerrainData* data : m_TreeData)
            data->GetTreeDatabase().DestroyRenderData();
        for (Orvix::GameObject* prefab : m_Prefabs)
        {
            prefab->SetPersistent(false);
            DestroyGameObjectHierarchy(*prefab);
        }
        CleanupTerrainModule(nullptr);
        GroundAndCubePixelTest::TearDown();
        DestroyBillboardBatchManager();
    }

    // A 33 x 33 terrain data of 32 x 32 m and the given height scale with
    // one splat layer in a flat colour; heights from a function of (x, y).
    template<class HeightOf>
    TerrainData* MakeData(float heightScale, ColorRGBA32 colour, HeightOf heightOf)
    {
        TerrainData* data = ObjectCast<TerrainData>(
            Object::CreateByClassID(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        KeepAsset(data->GetInstanceID());
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(33);
        map.SetSize(Vector3f(32, heightScale, 32));
        std::vector<float> heights(33 * 33);
        for (int i = 0; i < 33 * 33; ++i)
            heights[i] = heightOf(i % 33, i / 33);
        map.SetHeights(0, 0, 33, 33, heights.data(), false);
        Texture2D* texture = Texture2D::Create(4, 4, Orvix::kTexFormatRGBA32, false, false);
        KeepAsset(texture->GetInstanceID());
        std::vector<ColorRGBA32> pixels(16, colour);
        texture->SetPixels32(0, pixels.data(), 16);
        texture->ApplyFromScript(false, false);
        std::vector<SplatPrototype> layers(1);
        layers[0].texture = PPtr<Texture2D>(texture);
        data->GetSplatDatabase().SetAlphamapResolution(16);
        data->GetSplatDatabase().SetBaseMapResolution(16);
        data->GetSplatDatabase().SetSplatPrototypes(layers);
        return data;
    }

    Terrain& MakeTerrain(TerrainData* data, const Vector3f& position)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("Terrain", true, 0, "Transform", "Terrain", nullptr);
        m_Terrains.push_back(go);
        go->GetTransform().SetPosition(position);
        Terrain& terrain = *static_cast<Terrain*>(go->QueryComponentExactClassID(ClassID_Terrain));
        terrain.SetTerrainData(PPtr<TerrainData>(data));
        return terrain;
    }

    // The pixel of the ground point (x, y, z) for a camera straight above (cx, h, cz).
    static std::vector<int> Below(const FramePixels& frame, float h, float cx, float cz, float x, float y, float z)
    {
        const float pixelsPerUnit = (kSize / 2) / ((h - y) * std::tan(30.0f * 3.14159265f / 180.0f));
        return frame.RGBA(static_cast<int>(kSize / 2 + (x - cx) * pixelsPerUnit),
                          static_cast<int>(kSize / 2 - (z - cz) * pixelsPerUnit));
    }

    TerrainRenderer* RendererOf(Terrain& terrain)
    {
        TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
        return entry != nullptr ? entry->heightmap : nullptr;
    }

    // A 4 m box standing on its origin.
    Mesh* MakeBoxTreeMesh()
    {
        std::vector<Vector3f> p, n;
        std::vector<uint32_t> idx;
        const Vector3f axes[3] = {Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 2)};
        for (int a = 0; a < 3; ++a)
            for (int sign = -1; sign <= 1; sign += 2)
            {
                const Vector3f centre = axes[a] * static_cast<float>(sign);
                AddQuad(p, n, idx, centre + Vector3f(0, 2, 0), axes[(a + 1) % 3], axes[(a + 2) % 3], Normalize(centre));
            }
        Mesh* mesh = NewMesh(p, n, idx);
        mesh->RecalculateBounds();
        return mesh;
    }

    // Red grass billboards standing still over the middle 12 m of blue-grey
    // ground (cells 5-10 of 2 x 2 patches of 2 m cells), seen from the
    // south 45 degrees down.
    Terrain& MakeGrassTerrain()
    {
        TerrainData* data = MakeData(10.0f, ColorRGBA32(60, 60, 120, 255), [](int, int) { return 0.0f; });
        Texture2D* blade = Texture2D::Create(4, 4, Orvix::kTexFormatRGBA32, false, false);
        KeepAsset(blade->GetInstanceID());
        std::vector<ColorRGBA32> white(16, ColorRGBA32(255, 255, 255, 255));
        blade->SetPixels32(0, white.data(), 16);
        blade->ApplyFromScript(false, false);
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(blade);
        grass.renderMode = kDetailGrassBillboard;
        grass.healthyColor = grass.dryColor = ColorRGBAf(1, 0, 0, 1);
        grass.minWidth = grass.maxWidth = 1.0f;
        grass.minHeight = grass.maxHeight = 1.0f;
        DetailDatabase& details = data->GetDetailDatabase();
        details.m_WavingGrassAmount = 0.0f; // still grass: the pixels do not depend on time
        details.SetDetailResolution(16, 8);
        details.SetDetailPrototypes({grass});
        std::vector<int> counts(6 * 6, 8);
        details.SetLayers(5, 5, 6, 6, 0, counts.data());
        Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
        m_Camera = &MakeCamera(Vector3f(16, 20, -4), Quaternionf(0.3826834f, 0.0f, 0.0f, 0.9238795f));
        return terrain;
    }
    static bool IsGrassRed(const uint8_t* p) { return p[0] > 100 && p[1] < 40 && p[2] < 40; }

    // A tree prefab asset (never drawn itself): a 4 m box standing on its
    // pivot, in grey "Standard", planted at the normalised (x, z).
    // extraComponent: one more component on the prefab, or null; scale: the
    // tree's width and height scale.
    void PlantBoxTree(TerrainData* data, float x, float z, const char* extraComponent = nullptr, float scale = 1.0f)
    {
        Mesh* mesh = MakeBoxTreeMesh();
        Orvix::GameObject* prefab =
            CreateGameObjectWithComponents("Box tree", false, 0, "Transform", "MeshFilter", "MeshRenderer",
                                           extraComponent, nullptr);
        prefab->SetPersistent(true);
        m_Prefabs.push_back(prefab);
        static_cast<MeshFilter*>(prefab->QueryComponentExactClassID(ClassID_MeshFilter))->SetSharedMesh(PPtr<Mesh>(mesh));
        static_cast<MeshRenderer*>(prefab->QueryComponentExactClassID(ClassID_MeshRenderer))
            ->SetMaterial(MakeGreyMaterial(), 0);
        TreePrototype prototype;
        prototype.prefab = PPtr<GameObject>(prefab);
        CapturedConsole quiet; // "Standard" is no soft-occlusion tree shader: billboards would not light right
        data->GetTreeDatabase().SetTreePrototypes({prototype});
        TreeInstance tree;
        tree.position = Vector3f(x, 0, z);
        tree.widthScale = tree.heightScale = scale;
        ASSERT_TRUE(data->GetTreeDatabase().AddTree(tree));
        m_TreeData.push_back(data);
    }

    // A tree prefab asset drawn through its LOD group: level 0 a 4 m box in
    // grey, level 1 the same box in red, each on a child; planted at the
    // normalised (x, z). Level 0 shows while the group (4 m) fills half the
    // view's height, level 1 down to a tenth. windAsset (or null): named by
    // a Tree on each level; level 0's material asks for tree wind.
    // billboard (or null): a third level, drawn as that asset.
    void PlantLODTree(TerrainData* data, float x, float z, Object* windAsset = nullptr,
                      BillboardAsset* billboard = nullptr)
    {
        Mesh* mesh = MakeBoxTreeMesh();
        Orvix::Material* red = Orvix::Material::CreateFromShader(standardShader, 0);
        KeepAsset(red->GetInstanceID());
        red->SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(0.8f, 0.1f, 0.1f, 1.0f));
        const PPtr<Orvix::Material> materials[2] = {MakeGreyMaterial(), PPtr<Orvix::Material>(red->GetInstanceID())};
        if (windAsset != nullptr)
            static_cast<Orvix::Material*>(materials[0])->SetFloat(FastPropertyName::Intern("_WindQuality"), 3.0f);
        Orvix::GameObject* root = CreateGameObjectWithComponents("LOD tree", false, 0, "Transform", "LODGroup", nullptr);
        root->SetPersistent(true);
        std::vector<LOD> lods(2);
        for (int level = 0; level < 2; ++level)
        {
            Orvix::GameObject* child = CreateGameObjectWithComponents("level", false, 0, "Transform", "MeshFilter",
                                                                      "MeshRenderer", windAsset != nullptr ? "Tree" : nullptr,
                                                                      nullptr);
            if (windAsset != nullptr)
                static_cast<Tree*>(child->QueryComponentExactClassID(ClassID_Tree))->m_SpeedTreeWindAsset =
                    PPtr<Object>(windAsset->GetInstanceID());
            child->SetPersistent(true);
            child->GetTransform().SetParent(&root->GetTransform());
            static_cast<MeshFilter*>(child->QueryComponentExactClassID(ClassID_MeshFilter))->SetSharedMesh(PPtr<Mesh>(mesh));
            MeshRenderer* renderer = static_cast<MeshRenderer*>(child->QueryComponentExactClassID(ClassID_MeshRenderer));
            renderer->SetMaterial(materials[level], 0);
            lods[static_cast<size_t>(level)].screenRelativeHeight = level == 0 ? 0.5f : 0.1f;
            LODRenderer slot;
            slot.renderer = PPtr<Renderer>(renderer);
            lods[static_cast<size_t>(level)].renderers.push_back(slot);
        }
        if (billboard != nullptr)
        {
            Orvix::GameObject* child =
                CreateGameObjectWithComponents("billboard", false, 0, "Transform", "BillboardRenderer", nullptr);
            child->SetPersistent(true);
            child->GetTransform().SetParent(&root->GetTransform());
            BillboardRenderer* renderer =
                static_cast<BillboardRenderer*>(child->QueryComponentExactClassID(ClassID_BillboardRenderer));
            renderer->SetBillboard(PPtr<BillboardAsset>(billboard));
            LOD last;
            last.screenRelativeHeight = 0.02f;
            LODRenderer slot;
            slot.renderer = PPtr<Renderer>(renderer);
            last.renderers.push_back(slot);
            lods.push_back(last);
        }
        LODGroup* group = static_cast<LODGroup*>(root->QueryComponentExactClassID(ClassID_LODGroup));
        group->SetLODs(lods);
        group->SetLocalReferencePoint(Vector3f(0, 2, 0));
        group->SetSize(4.0f);
        m_Prefabs.push_back(root);
        TreePrototype prototype;
        prototype.prefab = PPtr<GameObject>(root);
        data->GetTreeDatabase().SetTreePrototypes({prototype});
        TreeInstance tree;
        tree.position = Vector3f(x, 0, z);
        ASSERT_TRUE(data->GetTreeDatabase().AddTree(tree));
        m_TreeData.push_back(data);
    }

    // A 4 x 4 m billboard of one magenta image drawn by the game's billboard shader.
    BillboardAsset* MakeMagentaBillboard()
    {
        Shader* shader = UseScriptMapper().LookupShaderByName("Nature/Billboard");
        EXPECT_NE(nullptr, shader);
        Texture2D* image = Texture2D::Create(1, 1, Orvix::kTexFormatRGBA32, false, false);
        KeepAsset(image->GetInstanceID());
        const ColorRGBA32 magenta(255, 0, 255, 255);
        image->SetPixels32(0, &magenta, 1);
        image->ApplyFromScript(false, false);
        Orvix::Material* material = Orvix::Material::CreateFromShader(shader != nullptr ? shader->GetInstanceID() : 0, 0);
        KeepAsset(material->GetInstanceID());
        material->SetTexture(FastPropertyName::Intern("_MainTex"), image);
        BillboardAsset* asset = static_cast<BillboardAsset*>(
            Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
        KeepAsset(asset->GetInstanceID());
        BillboardAssetData& d = asset->GetData();
        d.width = d.height = 4.0f;
        d.imageTexCoords = {Vector4f(0, 0, 1, 1)};
        d.rotated = {0};
        d.vertices = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        d.indices = {0, 1, 2, 2, 3, 0};
        asset->SetMaterial(PPtr<Orvix::Material>(material));
        return asset;
    }
    static bool IsMagenta(const std::vector<int>& p) { return p[0] > 120 && p[2] > 120 && p[1] < 60; }
    static bool IsGrey(const std::vector<int>& c) { return std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12; }
    // The mean column of a row's magenta pixels; -1 when it has none.
    static float MagentaColumn(const FramePixels& frame, int row, int x0 = 0, int x1 = kSize)
    {
        float sum = 0.0f;
        int count = 0;
        for (int x = x0; x < x1; ++x)
            if (IsMagenta(frame.RGBA(x, row)))
            {
                sum += static_cast<float>(x);
                ++count;
            }
        return count > 0 ? sum / static_cast<float>(count) : -1.0f;
    }
    // Tree-wind parameters whose wind leans a tree's top, 4 m up, by 3 m
    // and does not swing it, with phases advancing a second a second.
    static SpeedTreeWindAsset* MakeLeaningWind()
    {
        SpeedTreeWindAsset* asset = static_cast<SpeedTreeWindAsset*>(
            Object::CreateByClassID(ClassID_SpeedTreeWindAsset, 0, kMemBaseObject, kCreateObjectDefault));
        SParams& params = asset->m_Wind.m_Params.m_sParams;
        params.m_fGlobalHeight = 4.0f;
        params.m_fGlobalHeightExponent = 1.0f;
        for (int i = 0; i < 10; ++i)
        {
            params.m_afGlobalDistance[i] = 0.0f;
            params.m_afGlobalDirectionAdherence[i] = 3.0f;
            params.Oscillation[0][i] = 1.0f;
        }
        asset->SetParamsDirty();
        return asset;
    }
    // A zone blowing along world +X.
    static Orvix::GameObject* MakeWindAlongX()
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("wind", true, 0, "Transform", "WindZone", nullptr);
        go->GetTransform().SetRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
        static_cast<WindZone*>(go->QueryComponentExactClassID(ClassID_WindZone))->m_WindMain = 1.0f;
        return go;
    }

    // Flat green ground of 32 x 32 m at the origin under a sun straight above.
    Terrain& MakeFlatGreenTerrain(TerrainData*& data)
    {
        MakeWhiteSun(kLookDown);
        data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
        return MakeTerrain(data, Vector3f(0, 0, 0));
    }

    // A box tree of scale 4 at (16, 0, 16) on flat green ground under the
    // sun, with the billboard distance 50, its cross-fade 10 and the tree
    // distance 200.
    Terrain& MakeFarBoxTreeTerrain(TerrainData*& data)
    {
        MakeWhiteSun(kLookDown);
        data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
        Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
        PlantBoxTree(data, 0.5f, 0.5f, nullptr, 4.0f);
        m_Material = MakeGreyMaterial();
        terrain.m_TreeBillboardDistance = 50.0f;
        terrain.m_TreeCrossFadeLength = 10.0f;
        terrain.m_TreeDistance = 200.0f;
        return terrain;
    }

    // Flat green ground at the origin under a shadow-casting sun shining
    // along (1, -1, 0), with LOD levels at their own screen heights.
    Light& MakeFlatTerrainUnderAShadowingSun(ShadowQualityScope& quality, TerrainData*& data)
    {
        quality.Get()->SetLODBias(1.0f);
        Light& sun = MakeWhiteSun(AxisRotation(Vector3f(0.0f, 1.0f, 0.0f), 90.0f) *
                                  AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 45.0f));
        sun.SetShadows(1);
        data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
        MakeTerrain(data, Vector3f(0, 0, 0));
        return sun;
    }

    std::vector<Orvix::GameObject*> m_Terrains;
    std::vector<Orvix::GameObject*> m_Prefabs;
    std::vector<TerrainData*> m_TreeData;
};

// Flat ground of one layer under a sun straight above: albedo x (sun 1 +
// ambient 0.2), the same everywhere on the terrain and nowhere beside it.
TEST_F(TerrainPixelTest, AFlatOneLayerTerrainShowsItsLitLayerColour)
{
    MakeWhiteSun(kLookDown);
    const ColorRGBA32 colour(160, 80, 40, 255);
    MakeTerrain(MakeData(10.0f, colour, [](int, int) { return 0.0f; }), Vector3f(0, 0, 0));
    m_Camera = &MakeCamera(Vector3f(16, 40, 16), kLookDown);
    const FramePixels frame = RenderFrame();

    const int expected[3] = {std::min(255, int(std::lround(colour.r * 1.2f))), int(std::lround(colour.g * 1.2f)),
                             int(std::lround(colour.b * 1.2f))};
    const float points[][2] = {{16, 16}, {2, 2}, {30, 3}, {3, 29}, {29, 29}};
    for (const auto& p : points)
    {
        const std::vector<int> pixel = Below(frame, 40, 16, 16, p[0], 0, p[1]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[c], pixel[c], 3) << "at " << p[0] << ", " << p[1] << " channel " << c;
    }
    // Beyond the terrain's edge the background stays.
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), Below(frame, 40, 16, 16, -4, 0, 16));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), Below(frame, 40, 16, 16, 16, 0, 36));
}

// Patches of a terrain without lightmaps are handed "none", not a bad index.
TEST_F(TerrainPixelTest, AnUnlightmappedTerrainDrawsWithoutLightmapMessages)
{
    MakeWhiteSun(kLookDown);
    MakeTerrain(MakeData(10.0f, ColorRGBA32(160, 80, 40, 255), [](int, int) { return 0.0f; }), Vector3f(0, 0, 0));
    m_Camera = &MakeCamera(Vector3f(16, 40, 16), kLookDown);
    CapturedConsole console;
    RenderFrame();
    EXPECT_FALSE(console.Contains("Lightmap index must be less than")) << console.Text();
}

// A hill rises towards the camera and its slopes turn from the sun: the
// top stays bright, the flanks darken, and it hides ground behind it.
TEST_F(TerrainPixelTest, AHillIsDrawnWithItsSlopesShaded)
{
    MakeWhiteSun(kLookDown);
    const ColorRGBA32 colour(200, 200, 200, 255);
    // A cone: 1 at the centre sample, 0 at 12 samples from it.
    TerrainData* data = MakeData(16.0f, colour, [](int x, int y) {
        const float d = std::sqrt(float((x - 16) * (x - 16) + (y - 16) * (y - 16)));
        return std::max(0.0f, 1.0f - d / 12.0f);
    });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    terrain.m_HeightmapPixelError = 1.0f;
    m_Camera = &MakeCamera(Vector3f(16, 40, 16), kLookDown);
    const FramePixels frame = RenderFrame();

    const std::vector<int> flat = Below(frame, 40, 16, 16, 2, 0, 2);
    const std::vector<int> slope = Below(frame, 40, 16, 16, 16 + 6, 8, 16);
    EXPECT_NEAR(240, flat[0], 3);
    // The cone's flank leans 16 m over 12 m: the sun meets it at cos = 0.6.
    EXPECT_NEAR(int(200 * (0.6f + 0.2f)), slope[0], 12);
    EXPECT_LT(slope[0], flat[0] - 40);
}

// Two terrains side by side: the right one steps up 5 m one sample past the
// seam. Once they are neighbours the left terrain's normals along the seam
// take the step into account and its last cells turn from the overhead sun;
// alone, its flat edge stays fully lit.
TEST_F(TerrainPixelTest, NormalsAlongASeamTakeTheNeighboursHeights)
{
    MakeWhiteSun(kLookDown);
    const ColorRGBA32 colour(200, 200, 200, 255);
    Terrain& left = MakeTerrain(MakeData(10.0f, colour, [](int, int) { return 0.0f; }), Vector3f(0, 0, 0));
    Terrain& right =
        MakeTerrain(MakeData(10.0f, colour, [](int x, int) { return x == 0 ? 0.0f : 0.5f; }), Vector3f(32, 0, 0));
    m_Camera = &MakeCamera(Vector3f(30, 20, 16), kLookDown);
    const FramePixels alone = RenderFrame();
    const std::vector<int> edgeAlone = Below(alone, 20, 30, 16, 31.8f, 0, 16);
    const std::vector<int> insideAlone = Below(alone, 20, 30, 16, 29.5f, 0, 16);
    EXPECT_NEAR(240, edgeAlone[0], 3) << "a lone terrain's edge is flat";

    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    const FramePixels joined = RenderFrame();
    const std::vector<int> edge = Below(joined, 20, 30, 16, 31.8f, 0, 16);
    const std::vector<int> inside = Below(joined, 20, 30, 16, 29.5f, 0, 16);
    EXPECT_LT(edge[0], edgeAlone[0] - 30) << "the seam's normals lean away from the step";
    EXPECT_NEAR(insideAlone[0], inside[0], 3) << "away from the seam nothing changed";
}

// Writing a bump into one corner rebuilds the vertices of the patches under
// it only, and the bump shows on the next frame.
TEST_F(TerrainPixelTest, ABumpRebuildsOnlyItsPatches)
{
    MakeWhiteSun(kLookDown);
    // Ripples of a few centimetres give every patch an error to split on.
    TerrainData* data = MakeData(10.0f, ColorRGBA32(200, 200, 200, 255),
                                 [](int x, int y) { return ((x * 7 + y * 13) % 5) * 0.001f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    terrain.m_HeightmapPixelError = 0.01f; // the four finest patches
    m_Camera = &MakeCamera(Vector3f(16, 40, 16), kLookDown);
    const FramePixels before = RenderFrame();
    TerrainRenderer* renderer = RendererOf(terrain);
    ASSERT_NE(nullptr, renderer);
    std::vector<const QuadTreeNode*> drawn;
    renderer->CollectDrawn(drawn);
    ASSERT_EQ(4u, drawn.size());
    EXPECT_EQ(4, renderer->GetVertexBuildCount());
    RenderFrame();
    EXPECT_EQ(4, renderer->GetVertexBuildCount()) << "an unchanged view builds nothing";

    // A 3 x 3 block of samples (x 4-6, y 4-6) lies inside patch (0, 0) only.
    const float bump[9] = {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f};
    ASSERT_TRUE(data->GetHeightmap().SetHeights(4, 4, 3, 3, bump, false));
    const FramePixels after = RenderFrame();
    EXPECT_EQ(5, renderer->GetVertexBuildCount());
    // The bump's sides lean from the sun where the flat ground did not.
    const std::vector<int> flank0 = Below(before, 40, 16, 16, 3.5f, 0, 5);
    const std::vector<int> flank1 = Below(after, 40, 16, 16, 3.5f, 0, 5);
    EXPECT_LT(flank1[0], flank0[0] - 10);
    EXPECT_EQ(Below(before, 40, 16, 16, 24, 0, 24), Below(after, 40, 16, 16, 24, 0, 24));
}

// Heights written with the level of detail delayed and drawn before the
// delay is applied: applying it hands the drawn patches their recomputed
// errors and bounds, so an unchanged view stops building.
TEST_F(TerrainPixelTest, ApplyingDelayedHeightsHandsTheRenderersTheRecomputedErrors)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(200, 200, 200, 255),
                                 [](int x, int y) { return ((x * 7 + y * 13) % 5) * 0.001f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    terrain.m_HeightmapPixelError = 0.01f;
    m_Camera = &MakeCamera(Vector3f(16, 40, 16), kLookDown);
    RenderFrame();
    TerrainRenderer* renderer = RendererOf(terrain);
    ASSERT_NE(nullptr, renderer);
    const float bump[9] = {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f};
    ASSERT_TRUE(data->GetHeightmap().SetHeights(4, 4, 3, 3, bump, true));
    RenderFrame();
    terrain.ApplyDelayedHeightmapModification();
    RenderFrame();
    const Heightmap& map = data->GetHeightmap();
    for (const QuadTreeNode& node : renderer->GetNodes())
    {
        EXPECT_EQ(map.GetPatchError(node.x, node.y, node.level), node.maxError) << node.x << ", " << node.y << ", " << node.level;
        EXPECT_EQ(map.GetPatchBounds(node.x, node.y, node.level).m_Extent, node.localBounds.m_Extent);
    }
    const int built = renderer->GetVertexBuildCount();
    RenderFrame();
    EXPECT_EQ(built, renderer->GetVertexBuildCount()) << "an unchanged view builds nothing";
}

// Setting the resolution a terrain already has flattens it: the drawn
// patches are built again although the layout stayed the same.
TEST_F(TerrainPixelTest, ResettingTheResolutionRebuildsTheDrawnPatches)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(200, 200, 200, 255),
                                 [](int x, int y) { return ((x * 7 + y * 13) % 5) * 0.001f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    terrain.m_HeightmapMaximumLOD = data->GetHeightmap().GetLevels(); // the root alone, before and after
    m_Camera = &MakeCamera(Vector3f(16, 40, 16), kLookDown);
    RenderFrame();
    TerrainRenderer* renderer = RendererOf(terrain);
    ASSERT_NE(nullptr, renderer);
    const int built = renderer->GetVertexBuildCount();
    ASSERT_GT(built, 0);
    data->GetHeightmap().SetResolution(data->GetHeightmap().GetWidth());
    RenderFrame();
    EXPECT_GT(renderer->GetVertexBuildCount(), built) << "the flattened ground is drawn";
}

// The detail renderers draw with the terrain's lightmaps as they change.
TEST_F(TerrainPixelTest, DetailRenderersFollowTheTerrainsLightmaps)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(200, 200, 200, 255), [](int, int) { return 0.0f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    m_Camera = &MakeCamera(Vector3f(16, 40, 16), kLookDown);
    RenderFrame();
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(entry != nullptr && entry->details != nullptr);
    terrain.SetLightmapIndex(2, 0);
    EXPECT_EQ(2, entry->details->GetLightmapIndex(0));
    terrain.SetLightmapScaleOffset(Vector4f(0.5f, 0.5f, 0.25f, 0), 0);
    EXPECT_EQ(terrain.GetLightmapScaleOffset(0), entry->details->GetLightmapScaleOffset(0));
    terrain.SetLightmapIndex(4, 1);
    EXPECT_EQ(4, entry->details->GetLightmapIndex(1));
    GetTerrainManager()->ClearLightmaps();
    EXPECT_EQ(0xFFFF, entry->details->GetLightmapIndex(0));
}

// Unloaded patch buffers are all built again at the next draw, and the
// picture does not change.
TEST_F(TerrainPixelTest, UnloadedPatchBuffersAreRebuiltWithTheSamePicture)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(200, 200, 200, 255),
                                 [](int x, int y) { return ((x * 7 + y * 13) % 5) * 0.01f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    terrain.m_HeightmapPixelError = 0.01f;
    m_Camera = &MakeCamera(Vector3f(16, 40, 16), kLookDown);
    const FramePixels before = RenderFrame();
    TerrainRenderer* renderer = RendererOf(terrain);
    ASSERT_NE(nullptr, renderer);
    const int built = renderer->GetVertexBuildCount();
    ASSERT_GT(built, 0);
    GetTerrainManager()->UnloadTerrainRendererBuffers();
    const FramePixels after = RenderFrame();
    EXPECT_EQ(renderer, RendererOf(terrain)) << "the renderers stay; only their buffers went";
    EXPECT_EQ(2 * built, renderer->GetVertexBuildCount());
    EXPECT_EQ(before.rgba, after.rgba);
}

// A box tree in the middle of green ground, 20 m ahead of a camera looking
// down at it: drawn while within the mesh distance, gone beyond it.
TEST_F(TerrainPixelTest, AMeshTreeIsDrawnWithinItsDistanceAndGoneBeyond)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    PlantBoxTree(data, 0.5f, 0.5f); // at (16, 0, 16)
    m_Material = MakeGreyMaterial();
    const Quaternionf down45(0.3826834f, 0.0f, 0.0f, 0.9238795f);
    m_Camera = &MakeCamera(Vector3f(16, 20, -4), down45);

    const FramePixels near = RenderFrame();
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
    ASSERT_EQ(std::vector<int>{0}, entry->trees->GetNearTrees());
    const std::vector<int> centre = near.RGBA(kSize / 2, kSize / 2);
    // The box's side facing the camera turns from the sun: ambient grey.
    EXPECT_LT(std::abs(centre[0] - centre[1]), 12) << "the grey box, not the green ground";
    EXPECT_LT(centre[1], 100);

    // The tree lies 20 m away horizontally: a tree distance of 19 ends before it.
    terrain.m_TreeBillboardDistance = 19.0f;
    terrain.m_TreeDistance = 19.0f;
    const FramePixels far = RenderFrame();
    EXPECT_TRUE(entry->trees->GetNearTrees().empty());
    EXPECT_TRUE(entry->trees->GetBillboardTrees().empty());
    const std::vector<int> ground = far.RGBA(kSize / 2, kSize / 2);
    EXPECT_GT(ground[1], ground[0] + 60) << "green ground where the tree stood";
}

// Three box trees within the mesh distance of a camera 6 m up looking
// along +Z: one 8 m ahead, one 8 m behind, one 14 m to the left. All three
// are near trees, and all three reach the camera's culling as the
// terrain's own list (not the camera's one-frame renderers), where the two
// out of view are culled: the frame draws the one ahead, at the cost of
// one draw more than without trees.
TEST_F(TerrainPixelTest, NearMeshTreesAreCulledAsTheTerrainsListAndOnlyThoseInViewAreDrawn)
{
    TerrainData* data = nullptr;
    Terrain& terrain = MakeFlatGreenTerrain(data);
    PlantBoxTree(data, 0.5f, 0.75f); // ahead, at (16, 0, 24)
    const Vector3f others[] = {Vector3f(0.5f, 0, 0.25f), Vector3f(1.6f / 32.0f, 0, 0.5f)}; // behind, left
    for (const Vector3f& position : others)
    {
        TreeInstance tree = data->GetTreeDatabase().m_TreeInstances[0];
        tree.position = position;
        ASSERT_TRUE(data->GetTreeDatabase().AddTree(tree));
    }
    m_Material = MakeGreyMaterial();
    m_Camera = &MakeCamera(Vector3f(16, 6, 16), Quaternionf(0, 0, 0, 1));

    // The device counts draws over frames.
    const auto drawCalls = [&](FramePixels& frame) {
        const int before = GetGfxDevice().GetFrameStats().GetDrawStats().calls;
        frame = RenderFrame();
        return GetGfxDevice().GetFrameStats().GetDrawStats().calls - before;
    };
    FramePixels frame;
    terrain.m_DrawTreesAndFoliage = false;
    const int bare = drawCalls(frame);
    terrain.m_DrawTreesAndFoliage = true;
    EXPECT_EQ(bare + 1, drawCalls(frame)) << "the tree ahead only";
    // 8 m ahead, the box's face 4 m below the eye is row 64 + 4 / (6 tan 30) x 64.
    const std::vector<int> box = frame.RGBA(kSize / 2, kSize / 2 + 40);
    EXPECT_TRUE(IsGrey(box)) << box[0] << " " << box[1] << " " << box[2];
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), entry->trees->GetNearTrees());

    // A mesh tree's renderer is known by its own property block.
    const auto treeOf = [&](SceneNodeClient* node) {
        const BaseRenderer* renderer = node != nullptr ? node->GetSceneRenderer() : nullptr;
        for (int i = 0; i < 3; ++i)
            if (renderer != nullptr && renderer->GetCustomProperties() == entry->trees->GetInstanceProperties(i))
                return i;
        return -1;
    };
    CameraSceneCullOutput* cull = CullCameraScene(*m_Camera, 0, nullptr);
    ASSERT_NE(nullptr, cull);
    const SceneRendererList& trees = cull->parameters.lists[4];
    ASSERT_EQ(3, trees.count);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, treeOf(trees.nodes[i].renderer)) << i;
    ASSERT_EQ(std::vector<int>{0}, std::vector<int>(cull->scene.visible[4].begin(), cull->scene.visible[4].end()));
    ASSERT_FALSE(cull->scene.nodes.empty());
    EXPECT_EQ(0, treeOf(cull->scene.nodes.back().renderer));
    // The camera's own list holds the terrain's patches, never its trees.
    if (const IntermediateRenderers* own = GetCameraIntermediateRenderers(*m_Camera))
    {
        for (int n = 0; n < own->GetCount(); ++n)
            EXPECT_EQ(-1, treeOf(own->GetSceneNodes()[n].renderer)) << n;
    }
    ReleaseCameraSceneCull(cull);
}

// A sun shining along (1, -1, 0) over a 4 m box tree at (16, 0, 16) and a
// grey ground just above the terrain, seen from 20 m straight above: the
// tree casts like a scene renderer, so the ground beside it on the far side
// from the sun is in its shadow and on the sun's side is lit; an LOD-group
// tree casts through the level the camera shows.
TEST_F(TerrainPixelTest, NearTreesCastShadowsOfTheLevelTheCameraShows)
{
    ShadowQualityScope quality;
    TerrainData* data = nullptr;
    MakeFlatTerrainUnderAShadowingSun(quality, data);
    m_Material = MakeGreyMaterial();
    MakeRenderer("ground", MakeGround(), Vector3f(16.0f, 0.05f, 16.0f));
    m_Camera = &MakeCamera(Vector3f(16, 20, 16), kLookDown);
    const int shadowed = static_cast<int>(std::lround(255.0f * 0.5f * 0.2f));
    const int lit = static_cast<int>(std::lround(255.0f * 0.5f * (0.70710678f + 0.2f)));

    PlantBoxTree(data, 0.5f, 0.5f);
    const FramePixels frame = RenderFrame();
    EXPECT_NEAR(shadowed, Below(frame, 20, 16, 16, 20, 0.05f, 16)[0], 3) << "behind the tree";
    EXPECT_NEAR(lit, Below(frame, 20, 16, 16, 12, 0.05f, 16)[0], 3) << "on the sun's side";

    // An LOD-group tree seen from 20 m shows level 1 (red), whose renderer
    // casts: levels are chosen from the terrain's LOD set for shadows too.
    PlantLODTree(data, 0.5f, 0.5f);
    const FramePixels levels = RenderFrame();
    const std::vector<int> top = Below(levels, 20, 16, 16, 16, 4, 16);
    EXPECT_GT(top[0], top[1] + 40) << "the red level 1 is what the camera sees";
    EXPECT_NEAR(shadowed, Below(levels, 20, 16, 16, 20, 0.05f, 16)[0], 3) << "behind the LOD tree";
    EXPECT_NEAR(lit, Below(levels, 20, 16, 16, 12, 0.05f, 16)[0], 3) << "on the sun's side of the LOD tree";
}

// The camera's cull starts the sun's caster jobs over the terrain's trees
// with the scene's renderers: its record holds the tree below the camera
// (named past the scene's nodes by its place in the cull's tree list) but
// not one 14 m along x beside the view, whose shadow falls further along x.
TEST_F(TerrainPixelTest, TheSunsCasterJobsTakeTheTreesTheShadowCanReachTheViewFrom)
{
    ShadowQualityScope quality;
    TerrainData* data = nullptr;
    const Light& sun = MakeFlatTerrainUnderAShadowingSun(quality, data);
    m_Camera = &MakeCamera(Vector3f(16, 20, 16), kLookDown);
    PlantBoxTree(data, 0.5f, 0.5f);   // at (16, 0, 16)
    PlantBoxTree(data, 0.95f, 0.5f);  // at (30.4, 0, 16)
    RenderFrame();

    CameraSceneCullOutput* cull = CullCameraScene(*m_Camera, kCullFlagNeedsLighting, nullptr);
    ASSERT_NE(nullptr, cull);
    const ShadowedLight* record = nullptr;
    for (const ActiveLight& active : cull->lights.lights)
        if (active.light == &sun)
            record = static_cast<const ShadowedLight*>(active.shadowedLight);
    ASSERT_NE(nullptr, record);
    const int trees = static_cast<int>(cull->terrain.nodes.size());
    ASSERT_LE(1, trees);
    EXPECT_EQ(static_cast<size_t>(record->sceneCount + trees), record->boxes.size());
    const int count = WaitForShadowCasters(*const_cast<ShadowedLight*>(record));
    std::vector<Vector3f> casting;
    for (int k = 0; k < count; ++k)
    {
        const int tree = record->casters[static_cast<size_t>(k)] - record->sceneCount;
        if (tree < 0)
            continue;
        ASSERT_LT(tree, trees);
        casting.push_back(cull->terrain.bounds[static_cast<size_t>(tree)].GetCenter());
    }
    ASSERT_EQ(1u, casting.size()) << "the tree below the camera only";
    EXPECT_NEAR(16.0f, casting[0].x, 0.5f);
    EXPECT_NEAR(16.0f, casting[0].z, 0.5f);
    ReleaseCameraSceneCull(cull);

    // Drawn from the record, the tree still shadows the terrain beside it.
    const int shadowed = static_cast<int>(std::lround(255.0f * 0.5f * 0.2f));
    m_Material = MakeGreyMaterial();
    MakeRenderer("ground", MakeGround(), Vector3f(16.0f, 0.05f, 16.0f));
    const FramePixels frame = RenderFrame();
    EXPECT_NEAR(shadowed, Below(frame, 20, 16, 16, 20, 0.05f, 16)[0], 3) << "behind the tree";
}

// Two LOD-group trees under a camera 20 m up looking down: the one below
// it shows its level 1 (red); the one 14 m aside is out of view and shows
// no level, its level renderers culled like any other entry, with the
// levels chosen from the terrain's own LOD set. Seen from between them,
// both show level 1.
// Trees drawn in a layer past 31 stay in it: their renderers and culling
// entries carry that layer, which no camera's mask holds, so culling shows
// none of them (they are not moved into layer 0).
TEST_F(TerrainPixelTest, TreesInALayerOf32OrMoreAreShownToNoCamera)
{
    TerrainData* data = nullptr;
    Terrain& terrain = MakeFlatGreenTerrain(data);
    // A mesh tree ahead, at (16, 0, 24), and an LOD-group tree beside it.
    PlantBoxTree(data, 0.5f, 0.75f);
    PlantLODTree(data, 0.25f, 0.75f);
    TreePrototype box, lod;
    box.prefab = PPtr<GameObject>(m_Prefabs[0]);
    lod.prefab = PPtr<GameObject>(m_Prefabs[1]);
    {
        CapturedConsole quiet; // the box prefab's "Standard" is no soft-occlusion tree shader
        data->GetTreeDatabase().SetTreePrototypes({box, lod});
    }
    data->GetTreeDatabase().m_TreeInstances[1].index = 1;
    m_Material = MakeGreyMaterial();
    m_Camera = &MakeCamera(Vector3f(16, 6, 16), Quaternionf(0, 0, 0, 1));
    RenderFrame();
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
    TerrainTreeRenderer& trees = *entry->trees;

    SceneCullingParameters parameters; // every layer, no planes, no LOD arrays
    struct Case
    {
        int layer;
        bool shown;
    } cases[] = {{3, true}, {31, true}, {32, false}, {40, false}};
    for (const Case& c : cases)
    {
        trees.Render(*m_Camera, {}, terrain.m_TreeDistance, terrain.m_TreeBillboardDistance, terrain.m_TreeCrossFadeLength,
                     c.layer);
        EXPECT_EQ(c.layer, trees.GetTreeLayer());
        ASSERT_EQ(std::vector<int>{0}, trees.GetNearTrees()) << c.layer;
        dynamic_array<SceneNode> nodes(kMemTempAlloc);
        dynamic_array<AABB> bounds(kMemTempAlloc);
        trees.AddCullingCandidates(nodes, bounds, 1);
        ASSERT_EQ(3u, nodes.size()) << "the mesh tree and the LOD-group tree's two levels";
        for (const SceneNode& node : nodes)
        {
            EXPECT_EQ(c.layer, node.layer) << c.layer;
            ASSERT_NE(nullptr, node.renderer);
            EXPECT_EQ(c.layer, node.renderer->GetSceneRenderer()->GetLayer()) << c.layer;
            SceneNode unlinked = node;
            unlinked.lodMask = 0; // the layer alone decides
            EXPECT_EQ(c.shown, IsNodeVisibleByLayerAndLOD(unlinked, parameters)) << c.layer;
        }
    }
}

TEST_F(TerrainPixelTest, AnLODGroupTreeOutOfViewShowsNoLevel)
{
    TerrainData* data = nullptr;
    Terrain& terrain = MakeFlatGreenTerrain(data);
    PlantLODTree(data, 0.5f, 0.5f); // at (16, 0, 16)
    TreeInstance aside = data->GetTreeDatabase().m_TreeInstances[0];
    aside.position.x = 30.0f / 32.0f;
    ASSERT_TRUE(data->GetTreeDatabase().AddTree(aside));
    m_Material = MakeGreyMaterial();
    struct Case
    {
        float x;
        uint32_t levels[2];
    } cases[] = {{16.0f, {2u, 0u}}, {23.0f, {2u, 2u}}};
    for (const Case& c : cases)
    {
        m_Camera = &MakeCamera(Vector3f(c.x, 20, 16), kLookDown);
        const FramePixels frame = RenderFrame();
        TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
        ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
        for (int tree = 0; tree < 2; ++tree)
            EXPECT_EQ(c.levels[tree], entry->trees->GetShownLODLevels(tree)) << "camera at " << c.x << ", tree " << tree;
        const std::vector<int> first = Below(frame, 20, c.x, 16, 16, 4, 16);
        EXPECT_GT(first[0], first[1] + 80) << "the red box below";

        CameraSceneCullOutput* cull = CullCameraScene(*m_Camera, 0, nullptr);
        ASSERT_NE(nullptr, cull);
        const SceneRendererList& trees = cull->parameters.lists[4];
        ASSERT_EQ(4, trees.count) << "two level renderers a tree";
        for (int i = 0; i < trees.count; ++i)
        {
            EXPECT_EQ(1, trees.nodes[i].lodArrayIndex) << "the terrain's set, after the scene's";
            EXPECT_EQ(i % 2 == 0 ? 1u : 2u, trees.nodes[i].lodMask) << i;
        }
        const int shown = (c.levels[0] != 0) + (c.levels[1] != 0);
        EXPECT_EQ(static_cast<size_t>(shown), cull->scene.visible[4].size()) << c.x;
        ReleaseCameraSceneCull(cull);
    }
}

// Two terrains side by side with an LOD-group tree each, seen from above
// the seam: each terrain's entries name its own LOD set, so the small tree
// shows level 1 and the one four times larger level 0, each from its own
// set's choice. A terrain whose layer the camera leaves out adds nothing.
TEST_F(TerrainPixelTest, EachTerrainsTreesChooseTheirLevelsFromTheirOwnLODSet)
{
    MakeWhiteSun(kLookDown);
    TerrainData* datas[2] = {};
    Terrain* terrains[2] = {};
    for (int t = 0; t < 2; ++t)
    {
        datas[t] = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
        terrains[t] = &MakeTerrain(datas[t], Vector3f(32.0f * t, 0, 0));
        PlantLODTree(datas[t], t == 0 ? 0.75f : 0.25f, 0.5f); // at (24, 0, 16) and (40, 0, 16)
    }
    TreeInstance larger = datas[1]->GetTreeDatabase().m_TreeInstances[0];
    larger.widthScale = larger.heightScale = 4.0f;
    datas[1]->GetTreeDatabase().SetTreeInstance(0, larger);
    terrains[1]->GetGameObjectPtr()->SetLayer(3);
    m_Material = MakeGreyMaterial();
    m_Camera = &MakeCamera(Vector3f(32, 20, 16), kLookDown);

    RenderFrame();
    for (int t = 0; t < 2; ++t)
    {
        TerrainCameraRenderers* entry = terrains[t]->FindRenderers(*m_Camera);
        ASSERT_TRUE(entry != nullptr && entry->trees != nullptr) << t;
        EXPECT_EQ(t == 0 ? 2u : 1u, entry->trees->GetShownLODLevels(0)) << "terrain " << t;
    }
    CameraSceneCullOutput* cull = CullCameraScene(*m_Camera, 0, nullptr);
    ASSERT_NE(nullptr, cull);
    const SceneRendererList& trees = cull->parameters.lists[4];
    ASSERT_EQ(4, trees.count);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(1 + i / 2, trees.nodes[i].lodArrayIndex) << i;
        EXPECT_EQ(i / 2 == 0 ? 0 : 3, trees.nodes[i].layer) << i;
    }
    EXPECT_EQ(3, cull->parameters.lodArrayCount) << "the scene's and the two terrains'";
    ReleaseCameraSceneCull(cull);

    m_Camera->SetCullingMask(~(1u << 3));
    cull = CullCameraScene(*m_Camera, 0, nullptr);
    ASSERT_NE(nullptr, cull);
    EXPECT_EQ(2, cull->parameters.lists[4].count) << "the first terrain's only";
    EXPECT_EQ(2, cull->parameters.lodArrayCount);
    ReleaseCameraSceneCull(cull);
}

// Scripts run inside a cull (OnWillRenderObject) and may make a terrain
// drop its renderers, or build new ones, before the trees culled visible
// are made ready: the terrain's entries of that cull are then left alone.
TEST_F(TerrainPixelTest, TreesCulledBeforeTheirRenderersWereRebuiltAreLeftAlone)
{
    TerrainData* data = nullptr;
    Terrain& terrain = MakeFlatGreenTerrain(data);
    PlantLODTree(data, 0.5f, 0.5f); // at (16, 0, 16)
    m_Camera = &MakeCamera(Vector3f(16, 20, 16), kLookDown);
    TerrainManager& manager = *GetTerrainManager();
    for (const bool rebuilt : {false, true})
    {
        manager.CullAllTerrains(*m_Camera);
        TerrainCullingInput input;
        manager.CollectTreeCullingInput(*m_Camera, input);
        ASSERT_EQ(2u, input.nodes.size()) << "the tree's two level renderers";
        SceneCullingResults results;
        for (int i = 0; i < 2; ++i)
        {
            results.visible[4].push_back(i);
            results.nodes.push_back(VisibleRenderNode{input.nodes[static_cast<size_t>(i)].renderer,
                                                      input.bounds[static_cast<size_t>(i)], 0, 0.0f});
        }
        terrain.FlushRenderers();
        if (rebuilt)
            manager.CullAllTerrains(*m_Camera);
        manager.AfterSceneCulling(*m_Camera, input, results);
        EXPECT_EQ(0, input.marks[0] + input.marks[1]) << (rebuilt ? "new renderers" : "no renderers");
    }
    // The terrain's own cull marks what it saw.
    manager.CullAllTerrains(*m_Camera);
    TerrainCullingInput input;
    manager.CollectTreeCullingInput(*m_Camera, input);
    SceneCullingResults results;
    results.visible[4].push_back(1);
    results.nodes.push_back(VisibleRenderNode{input.nodes[1].renderer, input.bounds[1], 0, 0.0f});
    manager.AfterSceneCulling(*m_Camera, input, results);
    EXPECT_EQ(0, input.marks[0]);
    EXPECT_EQ(1, input.marks[1]);
    EXPECT_EQ(2u, terrain.FindRenderers(*m_Camera)->trees->GetShownLODLevels(0));
}

// A box tree of scale 4 on green ground seen level from 8 m up: at 20 m a
// mesh (the 4 m box: "Standard" knows no tree scale), at 60 m (the end of
// the billboard distance 50 and its cross-fade 10) a billboard of its picture, 16 m
// tall and standing on the ground, at 100 m its leaf's quads in one draw;
// beyond the tree distance nothing. The picture is grey like the box.
TEST_F(TerrainPixelTest, AFarTreeIsDrawnAsABillboardOfItsPicture)
{
    TerrainData* data = nullptr;
    Terrain& terrain = MakeFarBoxTreeTerrain(data);
    struct Case
    {
        float distance;
        int row; // of the frame, where the tree shows
        bool mesh, oneByOne, batched;
    } cases[] = {{20.0f, kSize / 2 + 34, true, false, false},
                 {60.0f, kSize / 2 - 6, false, true, false},
                 {100.0f, kSize / 2 - 4, false, false, true}};
    int meshGrey = -1;
    for (const Case& c : cases)
    {
        m_Camera = &MakeCamera(Vector3f(16, 8, 16 - c.distance), Quaternionf(0, 0, 0, 1));
        const FramePixels frame = RenderFrame();
        TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
        ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
        EXPECT_EQ(c.mesh, entry->trees->GetNearTrees() == std::vector<int>{0}) << c.distance;
        EXPECT_EQ(c.oneByOne, entry->trees->GetBillboardTrees() == std::vector<int>{0}) << c.distance;
        EXPECT_EQ(c.batched ? 1 : 0, entry->trees->GetBatchedLeafCount()) << c.distance;
        const std::vector<int> tree = frame.RGBA(kSize / 2, c.row);
        EXPECT_TRUE(IsGrey(tree)) << c.distance << ": " << tree[0] << " " << tree[1] << " " << tree[2];
        // The picture shows the box as the mesh does: its side away from the sun.
        if (c.mesh)
            meshGrey = tree[0];
        else
            EXPECT_NEAR(meshGrey, tree[0], 8) << c.distance;
        // Above the tree's top: the sky.
        const float top = c.mesh ? 4.0f : 16.0f;
        const int skyRow = kSize / 2 - static_cast<int>((top - 8.0f) / (c.distance * std::tan(0.5236f)) * kSize / 2) - 3;
        const std::vector<int> sky = frame.RGBA(kSize / 2, skyRow);
        EXPECT_GT(sky[2], sky[0] + 100) << c.distance << " row " << skyRow;
        if (!c.mesh)
        {
            const TreeImposterRenderer* pictures = entry->trees->GetImposters();
            ASSERT_NE(nullptr, pictures);
            EXPECT_TRUE(pictures->IsSupported());
            EXPECT_GT(pictures->GetDrawCount(), 0);
            // Level view: no lean towards the picture from above, the squash factor's floor.
            const MaterialPropertyBlock& camera = entry->trees->GetBillboardProperties();
            const float* distances = camera.GetVector(FastPropertyName::Intern("_TreeBillboardDistances"));
            const float* position = camera.GetVector(FastPropertyName::Intern("_TreeBillboardCameraPos"));
            const float* up = camera.GetVector(FastPropertyName::Intern("_TreeBillboardCameraUp"));
            ASSERT_TRUE(distances != nullptr && position != nullptr && up != nullptr);
            EXPECT_FLOAT_EQ(200.0f * 200.0f, distances[0]);
            EXPECT_NEAR(16.0f - c.distance, position[2], 1e-4f);
            EXPECT_NEAR(0.0f, position[3], 1e-6f);
            EXPECT_NEAR(1.0f, up[1], 1e-5f);
            EXPECT_NEAR(0.1f, up[3], 1e-6f);
        }
    }

    // At 250 m, past the tree distance of 200, the tree is neither a mesh nor a billboard.
    Camera* far = m_Camera;
    m_Camera = &MakeCamera(Vector3f(16, 8, 16 - 250.0f), Quaternionf(0, 0, 0, 1));
    RenderFrame();
    TerrainCameraRenderers* farEntry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(farEntry != nullptr && farEntry->trees != nullptr);
    EXPECT_TRUE(farEntry->trees->GetNearTrees().empty());
    EXPECT_TRUE(farEntry->trees->GetBillboardTrees().empty());
    EXPECT_EQ(0, farEntry->trees->GetBatchedLeafCount());
    m_Camera = far;

    terrain.m_TreeDistance = 90.0f;
    const FramePixels beyond = RenderFrame();
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    EXPECT_EQ(0, entry->trees->GetBatchedLeafCount());
    const std::vector<int> gone = beyond.RGBA(kSize / 2, kSize / 2 - 4);
    EXPECT_GT(gone[2], gone[0] + 100) << "sky where the tree stood";
}

// An LOD-group tree seen from straight above its top (2 m over the group's
// centre): close, its level 0 (the grey box); farther, level 1 (red); past
// the last level's distance, the green ground.
TEST_F(TerrainPixelTest, AnLODGroupTreeShowsTheLevelItsDistanceChooses)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    PlantLODTree(data, 0.5f, 0.5f); // at (16, 0, 16)
    m_Material = MakeGreyMaterial();
    ASSERT_EQ(kTreePrototypeLODGroup, data->GetTreeDatabase().GetRenderData()[0].kind);
    // Level 0 up to 4 / 0.5 / (2 tan 30) = 6.9 m from the centre, level 1 up to 34.6 m.
    struct Case
    {
        float height;
        uint32_t levels;
        const char* what;
    } cases[] = {{6.0f, 1u, "grey"}, {20.0f, 2u, "red"}, {45.0f, 0u, "green"}};
    for (const Case& c : cases)
    {
        m_Camera = &MakeCamera(Vector3f(16, c.height, 16), kLookDown);
        const FramePixels frame = RenderFrame();
        TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
        ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
        EXPECT_EQ(c.levels, entry->trees->GetShownLODLevels(0)) << c.what;
        EXPECT_TRUE(entry->trees->GetNearTrees().empty()) << "LOD-group trees take no part in the bands";
        const std::vector<int> centre = frame.RGBA(kSize / 2, kSize / 2);
        if (c.levels == 1u)
            EXPECT_TRUE(std::abs(centre[0] - centre[1]) < 12 && centre[0] > 80) << c.what << " " << centre[0] << " " << centre[1];
        else if (c.levels == 2u)
            EXPECT_GT(centre[0], centre[1] + 80) << c.what;
        else
            EXPECT_GT(centre[1], centre[0] + 60) << c.what;
    }
}

// Eleven LOD-group trees whose first level takes light probes: with the
// scene's probe set of the terrain for trees (10 probes from 10), tree 4
// takes probe 14, tree 10 is past the set and blends; the second level
// takes none. A terrain that does not bake probes for its trees, or has no
// set, blends.
TEST_F(TerrainPixelTest, LODGroupTreesTakeTheProbesTheSceneBakedForThem)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    PlantLODTree(data, 0.05f, 0.05f);
    for (int i = 1; i < 11; ++i)
    {
        TreeInstance tree;
        tree.position = Vector3f(0.05f + 0.08f * i, 0, 0.5f);
        ASSERT_TRUE(data->GetTreeDatabase().AddTree(tree));
    }
    LODGroup* group = static_cast<LODGroup*>(m_Prefabs.back()->QueryComponentExactClassID(ClassID_LODGroup));
    static_cast<Renderer*>(group->GetLOD(0).renderers[0].renderer)->SetLightProbeUsage(1);
    static_cast<Renderer*>(group->GetLOD(1).renderers[0].renderer)->SetLightProbeUsage(0);
    m_Material = MakeGreyMaterial();

    LightmapSettings* settings = static_cast<LightmapSettings*>(
        Object::CreateByClassID(ClassID_LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
    GameManager* previous = GetManagerPtrFromContext(kLightmapSettingsIndex);
    SetManagerInContext(kLightmapSettingsIndex, settings);
    LightProbes* probes =
        static_cast<LightProbes*>(Object::CreateByClassID(ClassID_LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    LightProbeData probeData;
    probeData.m_Positions.assign(24, Vector3f(0, 0, 0));
    ProbeSetIndex set;
    set.m_Hash.hashData.u64[0] = 77;
    set.m_Offset = 10;
    set.m_Size = 10;
    probeData.m_ProbeSets = {set};
    probeData.m_NonTetrahedralizedProbeSetIndexMap = {std::make_pair(set.m_Hash, 0)};
    SphericalHarmonicsL2 zero;
    zero.SetZero();
    ASSERT_TRUE(probes->SetData(probeData, std::vector<SphericalHarmonicsL2>(24, zero)));
    settings->SetLightProbes(probes);
    EnlightenRendererInformation record;
    record.renderer = PPtr<Object>(terrain.GetInstanceID());
    record.instanceHash = set.m_Hash;
    settings->GetEnlightenSceneMapping().m_Renderers = {record};
    settings->GetEnlightenSceneMapping().BuildRendererLookup();

    struct Probe
    {
        int instance, renderer, usage, index;
    };
    struct Case
    {
        const char* what;
        bool bake;
        Hash128 mapped;
        int base, limit;
        std::vector<Probe> expected;
    };
    Hash128 other;
    other.hashData.u64[0] = 78;
    const std::vector<Probe> blended = {{4, 0, 1, -1}, {10, 0, 1, -1}, {4, 1, 0, -1}};
    const Case cases[] = {
        {"the terrain's set", true, set.m_Hash, 10, 20, {{4, 0, 2, 14}, {0, 0, 2, 10}, {10, 0, 1, -1}, {4, 1, 0, -1}}},
        {"not baked for trees", false, set.m_Hash, -1, 0, blended},
        {"no set for the terrain", true, other, -1, 0, blended},
        {"the set again", true, set.m_Hash, 10, 20, {{9, 0, 2, 19}}},
    };
    m_Camera = &MakeCamera(Vector3f(16, 20, 16), kLookDown);
    for (const Case& c : cases)
    {
        terrain.m_BakeLightProbesForTrees = c.bake;
        settings->GetEnlightenSceneMapping().m_Renderers[0].instanceHash = c.mapped;
        RenderFrame();
        TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
        ASSERT_TRUE(entry != nullptr && entry->trees != nullptr) << c.what;
        EXPECT_EQ(c.base, entry->trees->GetLightProbeBase()) << c.what;
        EXPECT_EQ(c.limit, entry->trees->GetLightProbeLimit()) << c.what;
        for (const Probe& p : c.expected)
        {
            int usage = -5, index = -5;
            entry->trees->GetLODTreeLightProbe(p.instance, p.renderer, usage, index);
            EXPECT_EQ(p.usage, usage) << c.what << " tree " << p.instance << " renderer " << p.renderer;
            EXPECT_EQ(p.index, index) << c.what << " tree " << p.instance << " renderer " << p.renderer;
        }
    }
    SetManagerInContext(kLightmapSettingsIndex, previous);
    DestroySingleObject(settings);
    DestroySingleObject(probes);
}

// An LOD-group tree whose last level is a billboard asset, seen level from
// 6 m up: near, its red level 1; far, its billboard in the asset's image,
// standing on the ground where the tree does.
TEST_F(TerrainPixelTest, AnLODGroupTreesLastLevelIsDrawnAsItsBillboard)
{
    MakeWhiteSun(Quaternionf(0, 0, 0, 1));
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    data->GetHeightmap().SetSize(Vector3f(200, 10, 200));
    Terrain& terrain = MakeTerrain(data, Vector3f(-84, 0, -84));
    PlantLODTree(data, 0.5f, 0.5f, nullptr, MakeMagentaBillboard()); // at (16, 0, 16)
    ASSERT_EQ(kTreePrototypeLODGroup, data->GetTreeDatabase().GetRenderData()[0].kind);
    // Level 1 up to 34.6 m, the billboard up to 173 m.
    // 1 m is 64 / (distance tan 30) pixels: rows 2 to 6 m below the eye hold the tree.
    struct Case
    {
        float distance;
        uint32_t levels;
        bool magenta;
        int row;
    } cases[] = {{20.0f, 2u, false, kSize / 2 + 22}, {60.0f, 4u, true, kSize / 2 + 7}, {150.0f, 4u, true, kSize / 2 + 3}};
    for (const Case& c : cases)
    {
        m_Camera = &MakeCamera(Vector3f(16, 6, 16 - c.distance), Quaternionf(0, 0, 0, 1));
        const FramePixels frame = RenderFrame();
        TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
        ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
        EXPECT_EQ(c.levels, entry->trees->GetShownLODLevels(0)) << c.distance;
        const std::vector<int> tree = frame.RGBA(kSize / 2, c.row);
        EXPECT_EQ(c.magenta, IsMagenta(tree)) << c.distance << ": " << tree[0] << " " << tree[1] << " " << tree[2];
        if (!c.magenta)
        {
            EXPECT_GT(tree[0], tree[1] + 80) << "the red box";
        }
        // Above the eye and a tree's width aside: no billboard.
        EXPECT_FALSE(IsMagenta(frame.RGBA(kSize / 2, kSize / 2 - 7))) << c.distance;
        EXPECT_FALSE(IsMagenta(frame.RGBA(kSize / 2 + 12, c.row))) << c.distance;
    }
    // The tree scaled to nothing shows no level.
    TreeInstance tree = data->GetTreeDatabase().m_TreeInstances[0];
    tree.widthScale = tree.heightScale = 0.0f;
    data->GetTreeDatabase().SetTreeInstance(0, tree);
    const FramePixels gone = RenderFrame();
    EXPECT_EQ(0u, terrain.FindRenderers(*m_Camera)->trees->GetShownLODLevels(0));
    EXPECT_FALSE(IsMagenta(gone.RGBA(kSize / 2, kSize / 2 + 3)));
}

// Far LOD-group trees of one prototype draw their billboards as one batch,
// each billboard at its own tree.
TEST_F(TerrainPixelTest, FarLODGroupTreesDrawTheirBillboardsInOneBatch)
{
    MakeWhiteSun(Quaternionf(0, 0, 0, 1));
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    data->GetHeightmap().SetSize(Vector3f(200, 10, 200));
    MakeTerrain(data, Vector3f(-84, 0, -84));
    PlantLODTree(data, 0.5f, 0.5f, nullptr, MakeMagentaBillboard()); // at (16, 0, 16)
    const float xs[] = {-20.0f, -10.0f, 10.0f, 20.0f};
    for (float x : xs)
    {
        TreeInstance tree = data->GetTreeDatabase().m_TreeInstances[0];
        tree.position.x = 0.5f + x / 200.0f;
        ASSERT_TRUE(data->GetTreeDatabase().AddTree(tree));
    }
    // 60 m away 1 m is 1.85 pixels; the row 4 m below the eye holds the trees.
    m_Camera = &MakeCamera(Vector3f(16, 6, -44), Quaternionf(0, 0, 0, 1));
    RenderFrame();
    const GfxDeviceStats::DrawStats before = GetGfxDevice().GetFrameStats().GetDrawStats();
    const FramePixels frame = RenderFrame();
    const GfxDeviceStats::DrawStats after = GetGfxDevice().GetFrameStats().GetDrawStats();
    EXPECT_EQ(1, after.dynamicBatches - before.dynamicBatches);
    EXPECT_EQ(5, after.dynamicBatchedObjects - before.dynamicBatchedObjects);
    for (float x : {-20.0f, -10.0f, 0.0f, 10.0f, 20.0f})
    {
        const std::vector<int> p = frame.RGBA(kSize / 2 + static_cast<int>(x * 1.85f), kSize / 2 + 7);
        EXPECT_TRUE(IsMagenta(p)) << x << ": " << p[0] << " " << p[1] << " " << p[2];
    }
    EXPECT_FALSE(IsMagenta(frame.RGBA(kSize / 2 + static_cast<int>(5.0f * 1.85f), kSize / 2 + 7))) << "between them";
}

// The billboard of an LOD-group tree with tree-wind parameters leans with
// the wind: it carries the wind's billboard values, shared by the trees of
// that wind, and its own phase; without wind it stands upright.
TEST_F(TerrainPixelTest, AnLODGroupTreesBillboardLeansWithItsTreeWind)
{
    MakeWhiteSun(Quaternionf(0, 0, 0, 1));
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    data->GetHeightmap().SetSize(Vector3f(200, 10, 200));
    Terrain& terrain = MakeTerrain(data, Vector3f(-84, 0, -84));
    SpeedTreeWindAsset* asset = MakeLeaningWind();
    BillboardAsset* billboard = MakeMagentaBillboard();
    static_cast<Orvix::Material*>(billboard->GetMaterial())->SetFloat(FastPropertyName::Intern("_WindQuality"), 1.0f);
    PlantLODTree(data, 0.5f, 0.5f, asset, billboard); // at (16, 0, 16)
    TreeInstance second = data->GetTreeDatabase().m_TreeInstances[0];
    second.position.x = 0.55f; // 10 m to the right: the two billboards draw as one batch
    ASSERT_TRUE(data->GetTreeDatabase().AddTree(second));
    StartFreshWindManager();
    // 40 m away, 1 m is 2.77 pixels; the eye 6 m up: 0.5 m above the
    // ground is row 79, 3.5 m row 71. The first tree stands in the middle
    // of the frame, the second 28 pixels to its right: each is measured in
    // the 38 columns from 24 left of it.
    m_Camera = &MakeCamera(Vector3f(16, 6, -24), Quaternionf(0, 0, 0, 1));
    const int low = 79, high = 71;
    const FramePixels calm = RenderFrame();
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
    ASSERT_EQ(4u, entry->trees->GetShownLODLevels(0));
    const int windEnabled = FastPropertyName::Intern("_WindEnabled");
    const MaterialPropertyBlock* block = entry->trees->GetLODTreeProperties(0, 2);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0.0f, *block->GetFloat(windEnabled)) << "no zone, no wind";
    for (int x0 : {kSize / 2 - 24, kSize / 2 + 14})
    {
        ASSERT_GT(MagentaColumn(calm, low, x0, x0 + 38), 0.0f) << x0;
        EXPECT_NEAR(MagentaColumn(calm, low, x0, x0 + 38), MagentaColumn(calm, high, x0, x0 + 38), 1.0f) << x0 << ": upright";
    }

    // The manager sums the zones once per step of its time: the new zone
    // blows from the next step on.
    Orvix::GameObject* zone = MakeWindAlongX();
    GetSpeedTreeWindManager()->Update(GetSpeedTreeWindManager()->GetCurrentTime() + 1.0f);
    RenderFrame();
    GetSpeedTreeWindManager()->Update(GetSpeedTreeWindManager()->GetCurrentTime() + 10.0f);
    const GfxDeviceStats::DrawStats before = GetGfxDevice().GetFrameStats().GetDrawStats();
    const FramePixels windy = RenderFrame();
    const GfxDeviceStats::DrawStats after = GetGfxDevice().GetFrameStats().GetDrawStats();
    EXPECT_EQ(1, after.dynamicBatches - before.dynamicBatches) << "trees of one wind batch together";
    block = entry->trees->GetLODTreeProperties(0, 2);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(4, block->GetPropertyCount()) << "the billboard's share of the wind";
    EXPECT_EQ(1.0f, *block->GetFloat(windEnabled));
    const float* global = block->GetVector(FastPropertyName::Intern("_ST_WindGlobal"));
    ASSERT_NE(nullptr, global);
    EXPECT_EQ(0.0f, global[0]) << "the phase goes with the instance";
    EXPECT_FLOAT_EQ(0.25f, global[2]);
    EXPECT_FLOAT_EQ(3.0f, block->GetVector(FastPropertyName::Intern("_ST_WindBranchAdherences"))[0]);
    EXPECT_NEAR(1.0f, block->GetVector(FastPropertyName::Intern("_ST_WindVector"))[0], 1e-5f);
    EXPECT_GT(entry->trees->GetLODTreeBillboardWindValue(0), 0.0f) << "its phase has moved on";
    // 3.5 m up the tops lean 2.6 m, 7 pixels, along +X: to the right.
    for (int x0 : {kSize / 2 - 24, kSize / 2 + 14})
    {
        const float lean = MagentaColumn(windy, high, x0, x0 + 38) - MagentaColumn(windy, low, x0, x0 + 38);
        EXPECT_GT(lean, 4.5f) << x0;
        EXPECT_LT(lean, 10.0f) << x0;
    }

    DestroyGameObjectHierarchy(*zone);
    DestroySingleObject(asset);
}

// A billboard renderer whose Tree names tree-wind parameters takes the
// billboard's share of the wind into its own properties, and leans with
// the wind while its material asks for wind.
TEST_F(TerrainPixelTest, ABillboardRendererWithATreeLeansWithItsTreeWind)
{
    MakeWhiteSun(Quaternionf(0, 0, 0, 1));
    SpeedTreeWindAsset* asset = MakeLeaningWind();
    BillboardAsset* billboard = MakeMagentaBillboard();
    Orvix::Material& material = *static_cast<Orvix::Material*>(billboard->GetMaterial());
    const int windQuality = FastPropertyName::Intern("_WindQuality");
    material.SetFloat(windQuality, 0.0f);
    Orvix::GameObject* go = MakeObject("billboard tree", "BillboardRenderer", "Tree");
    go->GetTransform().SetPosition(Vector3f(0, -2, 12));
    BillboardRenderer& renderer = *static_cast<BillboardRenderer*>(go->QueryComponentExactClassID(ClassID_BillboardRenderer));
    renderer.SetBillboard(PPtr<BillboardAsset>(billboard));
    static_cast<Tree*>(go->QueryComponentExactClassID(ClassID_Tree))->m_SpeedTreeWindAsset =
        PPtr<Object>(asset->GetInstanceID());
    StartFreshWindManager();
    Orvix::GameObject* zone = MakeWindAlongX();
    GetSpeedTreeWindManager()->Update(GetSpeedTreeWindManager()->GetCurrentTime() + 1.0f);
    m_Camera = &MakeCamera(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    // 12 m away 1 m is 9.2 pixels: 0.5 m and 3.5 m above the base are rows 78 and 51.
    const int low = 78, high = 51;
    struct Step
    {
        float quality;
        float leanLow, leanHigh; // pixels
    } steps[] = {{0.0f, -1.0f, 1.0f}, {1.0f, 18.0f, 30.0f}, {0.0f, -1.0f, 1.0f}};
    const int windEnabled = FastPropertyName::Intern("_WindEnabled");
    for (const Step& step : steps)
    {
        material.SetFloat(windQuality, step.quality);
        // The batch material follows its asset's before the camera draws,
        // after the tree has read it while the camera culled.
        RenderFrame();
        const FramePixels frame = RenderFrame();
        ASSERT_GT(MagentaColumn(frame, low), 0.0f);
        // 3.5 m up the top leans 2.6 m, 24 pixels, to the right.
        const float lean = MagentaColumn(frame, high) - MagentaColumn(frame, low);
        EXPECT_GT(lean, step.leanLow) << step.quality;
        EXPECT_LT(lean, step.leanHigh) << step.quality;
        const MaterialPropertyBlock* block = renderer.GetCustomProperties();
        if (step.quality == 0.0f)
        {
            EXPECT_EQ(nullptr, block) << "no wind asked for, no wind properties";
            continue;
        }
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(4, block->GetPropertyCount()) << "the billboard's share of the wind";
        EXPECT_EQ(1.0f, *block->GetFloat(windEnabled));
        EXPECT_EQ(0.0f, block->GetVector(FastPropertyName::Intern("_ST_WindGlobal"))[0]) << "the phase is the instance's";
    }

    DestroyGameObjectHierarchy(*zone);
    DestroySingleObject(asset);
}

// In an LOD group whose mesh level and billboard level name one wind
// asset, the group's mesh renderer's tree computes the wind once; the
// billboard, asked first, takes the billboard's share of that result.
TEST_F(TerrainPixelTest, AGroupsBillboardCopiesTheWindItsMeshLevelsTreeComputed)
{
    SpeedTreeWindAsset* asset = MakeLeaningWind();
    Orvix::GameObject* root = MakeObject("group", "LODGroup");
    Orvix::GameObject* meshLevel = MakeObject("mesh level", "MeshFilter", "MeshRenderer");
    Orvix::GameObject* billboardLevel = MakeObject("billboard level", "BillboardRenderer");
    std::vector<LOD> lods(2);
    Renderer* renderers[2] = {};
    for (Orvix::GameObject* level : {meshLevel, billboardLevel})
    {
        AddComponentsByName(*level, "Tree", nullptr);
        static_cast<Tree*>(level->QueryComponentExactClassID(ClassID_Tree))->m_SpeedTreeWindAsset =
            PPtr<Object>(asset->GetInstanceID());
    }
    MeshRenderer& mesh = *static_cast<MeshRenderer*>(meshLevel->QueryComponentExactClassID(ClassID_MeshRenderer));
    const PPtr<Orvix::Material> grey = MakeGreyMaterial();
    static_cast<Orvix::Material*>(grey)->SetFloat(FastPropertyName::Intern("_WindQuality"), 3.0f);
    mesh.SetMaterial(grey, 0);
    BillboardRenderer& billboard =
        *static_cast<BillboardRenderer*>(billboardLevel->QueryComponentExactClassID(ClassID_BillboardRenderer));
    BillboardAsset* picture = MakeMagentaBillboard();
    static_cast<Orvix::Material*>(picture->GetMaterial())->SetFloat(FastPropertyName::Intern("_WindQuality"), 1.0f);
    billboard.SetBillboard(PPtr<BillboardAsset>(picture));
    renderers[0] = &mesh;
    renderers[1] = &billboard;
    for (int level = 0; level < 2; ++level)
    {
        lods[static_cast<size_t>(level)].screenRelativeHeight = level == 0 ? 0.5f : 0.1f;
        LODRenderer slot;
        slot.renderer = PPtr<Renderer>(renderers[level]);
        lods[static_cast<size_t>(level)].renderers.push_back(slot);
    }
    static_cast<LODGroup*>(root->QueryComponentExactClassID(ClassID_LODGroup))->SetLODs(lods);
    ASSERT_NE(nullptr, billboard.GetLODGroup());
    StartFreshWindManager();
    Orvix::GameObject* zone = MakeWindAlongX();
    GetSpeedTreeWindManager()->Update(GetSpeedTreeWindManager()->GetCurrentTime() + 1.0f);
    m_Camera = &MakeCamera(Vector3f(0, 0, -20), Quaternionf(0, 0, 0, 1));
    RenderFrame(); // the billboard takes its batch material

    const size_t sharedBefore = GetSpeedTreeWindManager()->GetSharedCount();
    billboardLevel->SendMessage(kOnWillRenderObject);
    const MaterialPropertyBlock* meshBlock = mesh.GetCustomProperties();
    const MaterialPropertyBlock* billboardBlock = billboard.GetCustomProperties();
    ASSERT_NE(nullptr, meshBlock);
    ASSERT_NE(nullptr, billboardBlock);
    EXPECT_EQ(16, meshBlock->GetPropertyCount()) << "the owner's full wind";
    EXPECT_EQ(4, billboardBlock->GetPropertyCount()) << "the billboard's share";
    const int windVector = FastPropertyName::Intern("_ST_WindVector");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(meshBlock->GetVector(windVector)[i], billboardBlock->GetVector(windVector)[i]) << i;
    EXPECT_EQ(0.0f, billboardBlock->GetVector(FastPropertyName::Intern("_ST_WindGlobal"))[0]);
    EXPECT_EQ(1.0f, *billboardBlock->GetFloat(FastPropertyName::Intern("_WindEnabled")));
    EXPECT_LE(GetSpeedTreeWindManager()->GetSharedCount(), sharedBefore + 1) << "one wind for the group";

    DestroyGameObjectHierarchy(*zone);
    DestroySingleObject(asset);
}

// In an LOD group whose two mesh levels name one wind asset, the first
// level's tree owns the wind: it computes it into its own renderer, and
// the second level's renderer is left alone until its tree copies it.
TEST_F(TerrainPixelTest, TheFirstMeshLevelsTreeOwnsItsGroupsWind)
{
    SpeedTreeWindAsset* asset = MakeLeaningWind();
    Orvix::GameObject* root = MakeObject("group", "LODGroup");
    const PPtr<Orvix::Material> grey = MakeGreyMaterial();
    static_cast<Orvix::Material*>(grey)->SetFloat(FastPropertyName::Intern("_WindQuality"), 3.0f);
    std::vector<LOD> lods(2);
    MeshRenderer* renderers[2] = {};
    Orvix::GameObject* levels[2] = {};
    for (int level = 0; level < 2; ++level)
    {
        levels[level] = MakeObject(level == 0 ? "near level" : "far level", "MeshFilter", "MeshRenderer");
        AddComponentsByName(*levels[level], "Tree", nullptr);
        static_cast<Tree*>(levels[level]->QueryComponentExactClassID(ClassID_Tree))->m_SpeedTreeWindAsset =
            PPtr<Object>(asset->GetInstanceID());
        renderers[level] = static_cast<MeshRenderer*>(levels[level]->QueryComponentExactClassID(ClassID_MeshRenderer));
        renderers[level]->SetMaterial(grey, 0);
        lods[static_cast<size_t>(level)].screenRelativeHeight = level == 0 ? 0.5f : 0.1f;
        LODRenderer slot;
        slot.renderer = PPtr<Renderer>(renderers[level]);
        lods[static_cast<size_t>(level)].renderers.push_back(slot);
    }
    static_cast<LODGroup*>(root->QueryComponentExactClassID(ClassID_LODGroup))->SetLODs(lods);
    ASSERT_NE(nullptr, renderers[0]->GetLODGroup());
    StartFreshWindManager();
    Orvix::GameObject* zone = MakeWindAlongX();
    GetSpeedTreeWindManager()->Update(GetSpeedTreeWindManager()->GetCurrentTime() + 1.0f);

    levels[0]->SendMessage(kOnWillRenderObject);
    ASSERT_NE(nullptr, renderers[0]->GetCustomProperties());
    EXPECT_EQ(16, renderers[0]->GetCustomProperties()->GetPropertyCount()) << "the owner's full wind";
    EXPECT_EQ(nullptr, renderers[1]->GetCustomProperties()) << "the far level's tree is no owner";
    levels[1]->SendMessage(kOnWillRenderObject);
    const MaterialPropertyBlock* owner = renderers[0]->GetCustomProperties();
    const MaterialPropertyBlock* copy = renderers[1]->GetCustomProperties();
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(owner->GetPropertyCount(), copy->GetPropertyCount()) << "the far level copies the owner's wind";
    const int windVector = FastPropertyName::Intern("_ST_WindVector");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(owner->GetVector(windVector)[i], copy->GetVector(windVector)[i]) << i;

    DestroyGameObjectHierarchy(*zone);
    DestroySingleObject(asset);
}

// A level fading out by cross-fade: inside its band both it and the next
// level show, with fades that add up to 1; before the band one level, no fade.
TEST_F(TerrainPixelTest, AnLODGroupTreeCrossFadesBetweenLevelsInTheBand)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    PlantLODTree(data, 0.5f, 0.5f); // at (16, 0, 16)
    LODGroup* group = static_cast<LODGroup*>(m_Prefabs.back()->QueryComponentExactClassID(ClassID_LODGroup));
    std::vector<LOD> lods;
    for (int i = 0; i < group->GetLODCount(); ++i)
        lods.push_back(group->GetLOD(i));
    lods[0].fadeMode = kLODFadeCrossFade;
    lods[0].fadeTransitionWidth = 0.5f;
    group->SetLODs(lods);
    data->GetTreeDatabase().RefreshPrototypeRenderData();
    // Level 0 ends at 4 / 0.5 = 8 (distance x 2 tan 30), its band starts at
    // 4 / (0.5 + 0.5 x 0.5) = 5.33: 6 m above the group's centre is 6.93,
    // fade (8 - 6.93) / 2.67 = 0.4.
    struct Case
    {
        float above;
        uint32_t levels;
        float fade0, fade1;
    } cases[] = {{4.0f, 1u, 0.0f, 0.0f}, {6.0f, 3u, 0.4f, 0.6f}};
    for (const Case& c : cases)
    {
        m_Camera = &MakeCamera(Vector3f(16, 2 + c.above, 16), kLookDown);
        RenderFrame();
        TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
        ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
        EXPECT_EQ(c.levels, entry->trees->GetShownLODLevels(0)) << c.above;
        EXPECT_NEAR(c.fade0, entry->trees->GetLODTreeFade(0, 0), 0.01f) << c.above;
        EXPECT_NEAR(c.fade1, entry->trees->GetLODTreeFade(0, 1), 0.01f) << c.above;
    }
}

// A tree added at runtime and a tree changed at runtime reach the drawn
// trees without building the renderers again.
TEST_F(TerrainPixelTest, TreesAddedAndChangedAtRuntimeUpdateTheRenderersInPlace)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    PlantLODTree(data, 0.5f, 0.5f); // at (16, 0, 16)
    m_Camera = &MakeCamera(Vector3f(16, 20, 16), kLookDown);
    const FramePixels first = RenderFrame();
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
    const int rebuilds = entry->trees->GetRebuildCount();
    EXPECT_EQ(2u, entry->trees->GetShownLODLevels(0)) << "red at 18 m from its centre";
    const std::vector<int> aside = Below(first, 20, 16, 16, 22, 0, 16);
    EXPECT_GT(aside[1], aside[0] + 60) << "green ground 6 m aside";

    // A second tree 6 m aside.
    TreeInstance added;
    added.position = Vector3f(22.0f / 32.0f, 0, 0.5f);
    terrain.AddTreeInstance(added);
    const FramePixels second = RenderFrame();
    EXPECT_EQ(rebuilds, entry->trees->GetRebuildCount());
    EXPECT_EQ(2u, entry->trees->GetShownLODLevels(1));
    const std::vector<int> tree = Below(second, 20, 16, 16, 22, 4, 16);
    EXPECT_GT(tree[0], tree[1] + 80) << "the new red box";

    // The first tree four times larger: its top 4 m under the camera and
    // its group 16 m large, so its level 0 (grey) shows.
    TreeInstance bigger = data->GetTreeDatabase().m_TreeInstances[0];
    bigger.widthScale = bigger.heightScale = 4.0f;
    data->GetTreeDatabase().SetTreeInstance(0, bigger);
    const FramePixels third = RenderFrame();
    EXPECT_EQ(rebuilds, entry->trees->GetRebuildCount());
    EXPECT_EQ(1u, entry->trees->GetShownLODLevels(0));
    const std::vector<int> top = Below(third, 20, 16, 16, 16 - 6, 16, 16);
    EXPECT_TRUE(std::abs(top[0] - top[1]) < 12 && top[0] > 80) << "grey top 6 m off its centre: " << top[0] << " " << top[1];
}

// Far mesh trees of scale 4 drawn as one leaf of billboards, 100 m away,
// seen level from 8 m up: a tree added at runtime joins the leaf, and a tree
// made smaller at runtime shrinks in it, without building the renderers again.
TEST_F(TerrainPixelTest, FarMeshTreesAddedAndChangedAtRuntimeRedrawTheirLeaf)
{
    TerrainData* data = nullptr;
    Terrain& terrain = MakeFarBoxTreeTerrain(data);
    m_Camera = &MakeCamera(Vector3f(16, 8, -84), Quaternionf(0, 0, 0, 1));
    // 1 m is 1.1 pixels: 4 rows up is 3.6 m above the eye, within a 16 m
    // tree; 4 rows down within an 8 m one. A box of scale s is 4 s m wide.
    const int row = kSize / 2 - 4, lowRow = kSize / 2 + 4;
    const FramePixels first = RenderFrame();
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
    ASSERT_EQ(1, entry->trees->GetBatchedLeafCount());
    const int rebuilds = entry->trees->GetRebuildCount();
    EXPECT_TRUE(IsGrey(first.RGBA(kSize / 2, row)));
    EXPECT_FALSE(IsGrey(first.RGBA(kSize / 2 + 16, lowRow))) << "nothing 14 m aside";

    TreeInstance added;
    added.position = Vector3f(30.0f / 32.0f, 0, 0.5f);
    added.widthScale = added.heightScale = 2.0f;
    terrain.AddTreeInstance(added);
    EXPECT_EQ(0, terrain.GetPendingChanges() & kTerrainTreeInstances) << "nothing left to reload";
    const FramePixels second = RenderFrame();
    EXPECT_EQ(rebuilds, entry->trees->GetRebuildCount());
    EXPECT_EQ(1, entry->trees->GetBatchedLeafCount());
    EXPECT_TRUE(IsGrey(second.RGBA(kSize / 2, row)));
    EXPECT_TRUE(IsGrey(second.RGBA(kSize / 2 + 16, lowRow))) << "the added tree 14 m aside";

    // Half as tall, the first tree's top is at the eye.
    TreeInstance smaller = data->GetTreeDatabase().m_TreeInstances[0];
    smaller.widthScale = smaller.heightScale = 2.0f;
    data->GetTreeDatabase().SetTreeInstance(0, smaller);
    const FramePixels third = RenderFrame();
    EXPECT_EQ(rebuilds, entry->trees->GetRebuildCount());
    EXPECT_FALSE(IsGrey(third.RGBA(kSize / 2, row))) << "sky over the smaller tree";
    EXPECT_TRUE(IsGrey(third.RGBA(kSize / 2, lowRow))) << "its lower half";
    EXPECT_TRUE(IsGrey(third.RGBA(kSize / 2 + 16, lowRow)));
}

// The pictures are drawn again only when the view turned 0.1 degree from
// the last drawing; after 16 still updates once more into the mip-mapped
// texture, which then stays in use.
TEST_F(TerrainPixelTest, ImpostersAreDrawnAgainOnlyWhenTheViewTurned)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    PlantBoxTree(data, 0.5f, 0.5f);
    m_Camera = &MakeCamera(Vector3f(0, 10, 0), Quaternionf(0, 0, 0, 1));
    TreeImposterRenderer pictures(data->GetTreeDatabase());
    ASSERT_TRUE(pictures.IsSupported());
    EXPECT_EQ(256, pictures.GetWidth()) << "one strip of 257 texels: the nearer power of two";
    const RenderTexture* mipmapped = pictures.GetTexture();
    Transform& view = m_Camera->GetGameObject().GetTransform();
    const auto turnTo = [&view](float pitchDegrees, float yawDegrees) {
        view.SetRotation(EulerToQuaternion(Vector3f(pitchDegrees, yawDegrees, 0.0f) * (3.1415927f / 180.0f)));
    };
    turnTo(30.0f, 0.0f);
    EXPECT_TRUE(pictures.UpdateImposters(*m_Camera, nullptr)) << "the first drawing goes to the plain texture";
    EXPECT_EQ(1, pictures.GetDrawCount());
    EXPECT_NE(mipmapped, pictures.GetTexture());
    float fade[2];
    pictures.GetBillboardFade(fade);
    EXPECT_NEAR(1.0f - std::cos(30.0f * 3.1415927f / 180.0f), fade[0], 1e-4f);
    EXPECT_NEAR(0.1f, fade[1], 1e-6f);

    // 0.06 degree per update: drawn on every second one, the texture kept.
    turnTo(30.0f, 0.06f);
    EXPECT_FALSE(pictures.UpdateImposters(*m_Camera, nullptr));
    EXPECT_EQ(1, pictures.GetDrawCount());
    turnTo(30.0f, 0.12f);
    EXPECT_FALSE(pictures.UpdateImposters(*m_Camera, nullptr));
    EXPECT_EQ(2, pictures.GetDrawCount());

    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(pictures.UpdateImposters(*m_Camera, nullptr)) << i;
    EXPECT_EQ(2, pictures.GetDrawCount());
    EXPECT_TRUE(pictures.UpdateImposters(*m_Camera, nullptr)) << "the still view's mip-mapped drawing";
    EXPECT_EQ(3, pictures.GetDrawCount());
    EXPECT_EQ(mipmapped, pictures.GetTexture());
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(pictures.UpdateImposters(*m_Camera, nullptr));
    EXPECT_EQ(3, pictures.GetDrawCount()) << "a still view costs no drawing";
}

// The centre pixel of the first prototype's strip in the pictures' texture in use.
std::vector<int> ImposterCentre(const TreeImposterRenderer& pictures)
{
    RenderTexture* previous = RenderTexture::GetActive();
    RenderTexture::SetActive(pictures.GetTexture(), 0, -1, 0);
    const Rectf& area = pictures.GetAreas()[0];
    const int x = static_cast<int>((area.x + area.width * 0.5f) * static_cast<float>(pictures.GetWidth()));
    uint8_t pixel[4] = {};
    ImageView image(1, 1, 4, Orvix::kTexFormatRGBA32, pixel);
    EXPECT_TRUE(GetGfxDevice().ReadPixelsToImage(image, x, kTreeImposterHeight / 2, 1, 1, 0, 0));
    RenderTexture::SetActive(previous, 0, -1, 0);
    return std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]};
}

// A picture is lit by the sun it is given, whatever light an earlier draw
// left on the device: grey under a white sun facing the side it shows,
// the same after a red or a blue light, and darker without a sun.
TEST_F(TerrainPixelTest, ImposterPicturesAreLitByTheirSunNotByTheLightLeftOnTheDevice)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    PlantBoxTree(data, 0.5f, 0.5f);
    m_Camera = &MakeCamera(Vector3f(0, 10, 0), Quaternionf(0, 0, 0, 1));
    // Shines along the view (+z): straight onto the box's side the picture shows.
    Light& facing = MakeWhiteSun(Quaternionf(0, 0, 0, 1));
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const auto pictureAfter = [&](const Vector4f& leftColour, const Light* sun) {
        values.SetVector(kShaderVecWorldSpaceLightPos0, Vector4f(0, 0, -1, 0));
        values.SetVector(kShaderVecLightColor0Main, leftColour);
        TreeImposterRenderer pictures(data->GetTreeDatabase());
        EXPECT_TRUE(pictures.IsSupported());
        pictures.UpdateImposters(*m_Camera, sun);
        EXPECT_EQ(1, pictures.GetDrawCount());
        return ImposterCentre(pictures);
    };
    const std::vector<int> afterRed = pictureAfter(Vector4f(4, 0, 0, 1), &facing);
    const std::vector<int> afterBlue = pictureAfter(Vector4f(0, 0, 4, 1), &facing);
    EXPECT_TRUE(IsGrey(afterRed)) << afterRed[0] << " " << afterRed[1] << " " << afterRed[2];
    EXPECT_GT(afterRed[0], 60) << "lit by the white sun";
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(afterRed[c], afterBlue[c]) << c;
    const std::vector<int> unlit = pictureAfter(Vector4f(4, 4, 4, 1), nullptr);
    EXPECT_TRUE(IsGrey(unlit)) << unlit[0] << " " << unlit[1] << " " << unlit[2];
    EXPECT_LT(unlit[0] + 30, afterRed[0]) << "without a sun only the ambient light";
}

// A picture is drawn with every pass of its material's shader that the
// quality level allows: a pass that requires soft vegetation only at a
// level that has it.
TEST_F(TerrainPixelTest, ImposterPicturesDrawThePassesTheQualityLevelAllows)
{
    const char* const program =
        "Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\n"
        "uniform highp mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n\" } }";
    Shader* shader = ShaderFromText(std::string("Shader \"Test/TwoPassTree\" { SubShader { Pass { ") + program +
                                    " } Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } " + program +
                                    " } } Fallback Off }");
    ASSERT_NE(nullptr, shader);
    KeepAsset(shader->GetInstanceID());
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
    KeepAsset(material->GetInstanceID());

    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    PlantBoxTree(data, 0.5f, 0.5f);
    static_cast<MeshRenderer*>(m_Prefabs.back()->QueryComponentExactClassID(ClassID_MeshRenderer))
        ->SetMaterial(PPtr<Orvix::Material>(material->GetInstanceID()), 0);
    TreePrototype prototype;
    prototype.prefab = PPtr<GameObject>(m_Prefabs.back());
    {
        CapturedConsole quiet; // no soft-occlusion tree shader
        data->GetTreeDatabase().SetTreePrototypes({prototype});
    }
    m_Camera = &MakeCamera(Vector3f(0, 10, 0), Quaternionf(0, 0, 0, 1));
    ShadowQualityScope quality;
    for (bool soft : {false, true})
    {
        quality.Get()->SetSoftVegetation(soft);
        TreeImposterRenderer pictures(data->GetTreeDatabase());
        ASSERT_TRUE(pictures.IsSupported());
        const int before = GetGfxDevice().GetFrameStats().GetDrawStats().calls;
        pictures.UpdateImposters(*m_Camera, nullptr);
        EXPECT_EQ(soft ? 2 : 1, GetGfxDevice().GetFrameStats().GetDrawStats().calls - before) << "soft vegetation " << soft;
    }
}

// An LOD-group tree whose levels' Tree names tree-wind parameters: the
// shown level whose material asks for wind carries the wind properties.
TEST_F(TerrainPixelTest, AnLODGroupTreeLevelAskingForWindCarriesTheWindProperties)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    SpeedTreeWindAsset* asset = static_cast<SpeedTreeWindAsset*>(
        Object::CreateByClassID(ClassID_SpeedTreeWindAsset, 0, kMemBaseObject, kCreateObjectDefault));
    PlantLODTree(data, 0.5f, 0.5f, asset);
    Orvix::GameObject* zoneObject = CreateGameObjectWithComponents("wind", true, 0, "Transform", "WindZone", nullptr);
    static_cast<WindZone*>(zoneObject->QueryComponentExactClassID(ClassID_WindZone))->m_WindMain = 1.0f;
    StartFreshWindManager();
    m_Material = MakeGreyMaterial();
    const int windEnabled = FastPropertyName::Intern("_WindEnabled");

    m_Camera = &MakeCamera(Vector3f(16, 6, 16), kLookDown);
    RenderFrame();
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
    ASSERT_EQ(1u, entry->trees->GetShownLODLevels(0));
    const MaterialPropertyBlock* block = entry->trees->GetLODTreeProperties(0, 0);
    ASSERT_NE(nullptr, block);
    ASSERT_NE(nullptr, block->GetFloat(windEnabled));
    EXPECT_EQ(1.0f, *block->GetFloat(windEnabled));
    EXPECT_NE(nullptr, block->GetVector(FastPropertyName::Intern("_ST_WindVector")));

    // Level 1's material does not ask for wind: drawn without it.
    m_Camera = &MakeCamera(Vector3f(16, 20, 16), kLookDown);
    RenderFrame();
    entry = terrain.FindRenderers(*m_Camera);
    ASSERT_EQ(2u, entry->trees->GetShownLODLevels(0));
    EXPECT_EQ(nullptr, entry->trees->GetLODTreeProperties(0, 1));

    DestroyGameObjectHierarchy(*zoneObject);
    DestroySingleObject(asset);
}

// A mesh tree whose prefab carries tree-wind parameters sways with the
// running wind the manager keeps for them: its properties hold the wind.
TEST_F(TerrainPixelTest, AMeshTreeWithTreeWindParametersCarriesTheWindProperties)
{
    MakeWhiteSun(kLookDown);
    TerrainData* data = MakeData(10.0f, ColorRGBA32(40, 160, 40, 255), [](int, int) { return 0.0f; });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0));
    SpeedTreeWindAsset* asset = static_cast<SpeedTreeWindAsset*>(
        Object::CreateByClassID(ClassID_SpeedTreeWindAsset, 0, kMemBaseObject, kCreateObjectDefault));
    PlantBoxTree(data, 0.5f, 0.5f, "Tree");
    Tree* treeComponent = static_cast<Tree*>(m_Prefabs.back()->QueryComponentExactClassID(ClassID_Tree));
    ASSERT_NE(nullptr, treeComponent);
    treeComponent->m_SpeedTreeWindAsset = PPtr<Object>(asset->GetInstanceID());
    data->GetTreeDatabase().RefreshPrototypeRenderData();
    Orvix::GameObject* zoneObject = CreateGameObjectWithComponents("wind", true, 0, "Transform", "WindZone", nullptr);
    static_cast<WindZone*>(zoneObject->QueryComponentExactClassID(ClassID_WindZone))->m_WindMain = 1.0f;
    StartFreshWindManager();
    m_Material = MakeGreyMaterial();
    m_Camera = &MakeCamera(Vector3f(16, 20, -4), Quaternionf(0.3826834f, 0.0f, 0.0f, 0.9238795f));

    RenderFrame();
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(entry != nullptr && entry->trees != nullptr);
    ASSERT_EQ(std::vector<int>{0}, entry->trees->GetNearTrees());
    const MaterialPropertyBlock* block = entry->trees->GetInstanceProperties(0);
    ASSERT_NE(nullptr, block);
    ASSERT_NE(nullptr, block->GetFloat(FastPropertyName::Intern("_WindEnabled")));
    EXPECT_EQ(1.0f, *block->GetFloat(FastPropertyName::Intern("_WindEnabled")));
    EXPECT_NE(nullptr, block->GetVector(FastPropertyName::Intern("_Wind"))) << "the legacy wind stays";
    const float* windVector = block->GetVector(FastPropertyName::Intern("_ST_WindVector"));
    ASSERT_NE(nullptr, windVector);
    EXPECT_EQ(1u, GetSpeedTreeWindManager()->GetSharedCount());

    // Once the wind has stepped past its turn it blows along the zone's +Z.
    GetSpeedTreeWindManager()->Update(GetSpeedTreeWindManager()->GetCurrentTime() + 10.0f);
    RenderFrame();
    block = entry->trees->GetInstanceProperties(0);
    windVector = block->GetVector(FastPropertyName::Intern("_ST_WindVector"));
    ASSERT_NE(nullptr, windVector);
    EXPECT_NEAR(1.0f, windVector[2], 1e-5f);
    EXPECT_NEAR(1.0f, windVector[3], 1e-5f);

    DestroyGameObjectHierarchy(*zoneObject);
    DestroySingleObject(asset);
}

TEST(TerrainTreeBands, DistancesFadeAndSquashTreesTowardsTheBillboards)
{
    const TreeDrawBands bands = ComputeTreeDrawBands(200.0f, 50.0f, 10.0f, true);
    EXPECT_FLOAT_EQ(60.0f, bands.nearLimit);
    EXPECT_FLOAT_EQ(1.0f, ComputeTreeFade(45.0f, bands));
    EXPECT_FLOAT_EQ(0.5f, ComputeTreeFade(55.0f, bands));
    EXPECT_FLOAT_EQ(0.52f, ComputeTreeSquashAmount(ComputeTreeFade(55.0f, bands)));
    EXPECT_FLOAT_EQ(0.0f, ComputeTreeFade(60.0f, bands));
    struct Case
    {
        float tree, billboard, crossFade;
        bool usable;
        float expectTree, expectBillboard, expectCrossFade;
    } cases[] = {
        {200, 50, -1, true, 200, 50, 0},   // a negative length: no cross-fade
        {100, 150, 10, true, 100, 100, 0}, // billboards beyond the trees are cut back
        {200, 50, 10, false, 50, 50, 0},   // no billboards: the meshes end at the billboard distance
        {200, 195, 10, true, 200, 195, 5}, // the fade never reaches past the trees
    };
    for (const Case& c : cases)
    {
        const TreeDrawBands b = ComputeTreeDrawBands(c.tree, c.billboard, c.crossFade, c.usable);
        EXPECT_FLOAT_EQ(c.expectTree, b.treeDistance) << c.tree << " " << c.billboard;
        EXPECT_FLOAT_EQ(c.expectBillboard, b.billboardDistance) << c.tree << " " << c.billboard;
        EXPECT_FLOAT_EQ(c.expectCrossFade, b.crossFade) << c.tree << " " << c.billboard;
        EXPECT_FLOAT_EQ(1.0f, ComputeTreeFade(b.billboardDistance - 1.0f, b));
    }
}

// The tree shaders read up to four directional lights from globals: with
// two lights the last two colours are black and their directions keep what
// an earlier frame wrote.
TEST_F(TerrainPixelTest, TreeLightsFillTheGlobalsOfTheLightsGivenAndBlackenTheRest)
{
    Glintor::PropertySheet& globals = Glintor::GetGlobalShaderState().m_Sheet;
    int directions[4], colours[4];
    for (int i = 0; i < 4; ++i)
    {
        directions[i] = FastPropertyName::Intern(("_TerrainTreeLightDirections" + std::to_string(i)).c_str());
        colours[i] = FastPropertyName::Intern(("_TerrainTreeLightColors" + std::to_string(i)).c_str());
        globals.SetVector(directions[i], Vector4f(7, 8, 9, 1));
        globals.SetVector(colours[i], Vector4f(1, 1, 1, 1));
    }
    Light& above = MakeWhiteSun(kLookDown);
    Light& ahead = MakeWhiteSun(Quaternionf(0, 0, 0, 1));
    ahead.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    ahead.SetIntensity(2.0f);
    SetTerrainTreeLights({&above, &ahead});

    const struct
    {
        int index;
        Vector4f direction;
        const Light* light;
    } lit[] = {{0, Vector4f(0, 1, 0, 0), &above}, {1, Vector4f(0, 0, -1, 0), &ahead}};
    for (const auto& c : lit)
    {
        const Vector4f& d = globals.m_Vectors[directions[c.index]];
        EXPECT_NEAR(c.direction.x, d.x, 1e-5f) << c.index;
        EXPECT_NEAR(c.direction.y, d.y, 1e-5f) << c.index;
        EXPECT_NEAR(c.direction.z, d.z, 1e-5f) << c.index;
        EXPECT_EQ(0.0f, d.w) << c.index;
        const ColorRGBAf& f = c.light->GetFinalColor();
        EXPECT_EQ(Vector4f(f.r, f.g, f.b, f.a), globals.m_Vectors[colours[c.index]]) << c.index;
    }
    EXPECT_NE(globals.m_Vectors[colours[0]], globals.m_Vectors[colours[1]]);
    for (int i = 2; i < 4; ++i)
    {
        EXPECT_EQ(Vector4f(0, 0, 0, 0), globals.m_Vectors[colours[i]]) << i;
        EXPECT_EQ(Vector4f(7, 8, 9, 1), globals.m_Vectors[directions[i]]) << i;
    }
}

// Red grass billboards over the middle of blue-grey ground: drawn within
// the detail distance, each drawn patch built once, and none beyond it.
TEST_F(TerrainPixelTest, GrassBillboardsStandWithinTheDetailDistance)
{
    MakeWhiteSun(kLookDown);
    Terrain& terrain = MakeGrassTerrain();

    auto redPixels = [](const FramePixels& frame) {
        int red = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                red += IsGrassRed(frame.At(x, y)) ? 1 : 0;
        return red;
    };
    const FramePixels near = RenderFrame();
    TerrainCameraRenderers* entry = terrain.FindRenderers(*m_Camera);
    ASSERT_TRUE(entry != nullptr && entry->details != nullptr);
    EXPECT_EQ(4, entry->details->GetVisiblePatchCount(kDetailGrassBillboard)) << "the cells reach all four patches";
    EXPECT_GT(redPixels(near), 400) << "the grass covers much of the middle";
    const std::vector<int> corner = near.RGBA(4, 4);
    EXPECT_LT(corner[0], 100) << "no grass at the far corner";

    terrain.m_DetailObjectDistance = 0.0005f; // at most 0.001: no details at all
    const FramePixels none = RenderFrame();
    EXPECT_EQ(0, redPixels(none));
}

// Grass drawn, then the detail resolution changes to more patches and one
// new patch is painted whose index an old patch had: the grass stands where
// it was painted, not where the old patch's mesh was.
TEST_F(TerrainPixelTest, AChangedDetailResolutionDropsTheCachedPatches)
{
    MakeWhiteSun(kLookDown);
    DetailDatabase& details = MakeGrassTerrain().GetTerrainData()->GetDetailDatabase();
    RenderFrame();

    // 4 x 4 patches of 1 m cells; patch (2, 0) has the index old patch (0, 1) had.
    details.SetDetailResolution(32, 8);
    std::vector<int> patch(8 * 8, 8);
    details.SetLayers(16, 0, 8, 8, 0, patch.data());
    const FramePixels frame = RenderFrame();
    auto redAround = [&](const Vector3f& point) {
        const Vector3f screen = m_Camera->WorldToScreenPoint(point);
        const int cx = static_cast<int>(screen.x), cy = frame.height - 1 - static_cast<int>(screen.y);
        int red = 0;
        for (int y = cy - 4; y <= cy + 4; ++y)
            for (int x = cx - 4; x <= cx + 4; ++x)
                red += frame.Contains(x, y) && IsGrassRed(frame.At(x, y)) ? 1 : 0;
        return red;
    };
    EXPECT_GT(redAround(Vector3f(20, 0.5f, 5)), 20) << "the painted patch";
    EXPECT_EQ(0, redAround(Vector3f(13, 0.5f, 19))) << "where the old patch's grass stood";
}
}
