// The GI baker: a floor and a wall standing on it make one system whose
// files the runtime loads; light leaving the wall reaches the floor, more
// near the wall than far from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/GICommands.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GI/GIFileFixtures.h"
#include "Tests/GI/ScopedLightmapSettings.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/Baking/GIBake.h"

namespace gi_bake_tests
{
// A 4 x 4 floor at y 0 facing up and a 4 x 2 wall on its far edge (z 2)
// facing it.
std::vector<GIBakeSurface> FloorAndWall()
{
    GIBakeSurface floor;
    floor.name = "floor";
    floor.instanceHash = StringToHash128("f1");
    floor.vertices = {Vector3f(-2, 0, -2), Vector3f(-2, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 0, -2)};
    floor.indices = {0, 1, 2, 0, 2, 3};
    GIBakeSurface wall;
    wall.name = "wall";
    wall.instanceHash = StringToHash128("a1");
    wall.vertices = {Vector3f(-2, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 2, 2), Vector3f(-2, 2, 2)};
    wall.indices = {0, 2, 1, 0, 3, 2};
    return {floor, wall};
}

TEST(GIBake, SurfacesThatCannotBeBakedAreRefused)
{
    std::vector<GIBakeSurface> empty = FloorAndWall();
    empty[1].indices.clear();
    std::vector<GIBakeSurface> badIndex = FloorAndWall();
    badIndex[0].indices[4] = 9;
    std::vector<GIBakeSurface> huge = FloorAndWall();
    huge[0].vertices[2].x = 1000.0f;
    const struct
    {
        const std::vector<GIBakeSurface>* surfaces;
        float texel;
        const char* error;
    } cases[] = {{&empty, 1.0f, "wall: no triangles for GI"},
                 {&badIndex, 1.0f, "floor: a triangle names a vertex that does not exist"},
                 {&huge, 1.0f, "floor: too large for the GI texel size"},
                 {&empty, 0.0f, "the GI texel size must be positive"}};
    for (const auto& c : cases)
    {
        GIBakeResult result;
        std::string error;
        EXPECT_FALSE(BakeGISystem(*c.surfaces, c.texel, Hash128(), Hash128(), result, error));
        EXPECT_EQ(c.error, error);
    }
}

struct ClassesReady
{
    ClassesReady() { EnsureClassesAndMessagesReady(); }
};

// A level of surfaces baked into a fresh folder, one game object each as
// its renderer, and loaded by a runtime manager in synchronous mode with
// its albedo white.
struct BakedLevel : ClassesReady
{
    BakedLevel() : folder("gi_bake") {}
    ~BakedLevel()
    {
        if (runtime != nullptr)
            runtime->Reset();
        for (Orvix::GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
    }

    void Load(std::vector<GIBakeSurface> surfaces)
    {
        ASSERT_TRUE(folder.IsCurrent());
        ASSERT_NE(nullptr, settings.Get());
        for (GIBakeSurface& surface : surfaces)
        {
            objects.push_back(CreateGameObjectWithComponents(surface.name.c_str(), true, 0, "Transform", nullptr));
            surface.rendererInstanceID = objects.back()->GetInstanceID();
        }
        std::string error;
        ASSERT_TRUE(BakeGISystem(surfaces, 1.0f, guid, kitGuid, result, error)) << error;
        for (const GIBakeFile& file : result.files)
        {
            GIFileFixtures::Bytes bytes;
            bytes.data = file.bytes;
            GIFileFixtures::WriteGIFile(folder.root, file.guid, file.kind.c_str(), file.tagged, bytes);
        }
        ASSERT_EQ(1u, result.mapping.m_SystemAtlases.size());
        ASSERT_EQ(surfaces.size(), result.mapping.m_Renderers.size());
        settings.Get()->GetEnlightenSceneMapping() = result.mapping;
        settings.Get()->GetGISettings().m_TemporalCoherenceThreshold = 0.01f;

        runtime.reset(new EnlightenRuntimeManager());
        CapturedConsole console;
        runtime->OnSceneLoaded("Scenes/Level1");
        EXPECT_EQ("", console.Text());
        RadiosityData* data = runtime->GetDataStore().FindSystemData(guid);
        ASSERT_NE(nullptr, data);
        int width = 0, height = 0;
        ASSERT_TRUE(runtime->GetDataStore().GetAlbedoTextureSize(*data, width, height));
        uint8_t* albedo = static_cast<uint8_t*>(runtime->GetDataStore().GetAlbedoBuffer(*data));
        ASSERT_NE(nullptr, albedo);
        std::fill(albedo, albedo + width * height * 4, 255);
        runtime->SetSynchronousMode(true);
    }

    // Hands the white albedo to the kit system itself (with no device the
    // runtime's albedo pass draws nothing, so it sends none), after an
    // update has made the update manager of its thread count.
    void SendWhiteAlbedo()
    {
        runtime->Update();
        RadiosityData* data = runtime->GetDataStore().FindSystemData(guid);
        HLRTManager* manager = runtime->GetUpdateManager();
        ASSERT_NE(nullptr, data);
        ASSERT_NE(nullptr, manager);
        Enlighten::SystemAlbedoData albedo;
        albedo.albedo = runtime->GetDataStore().GetAlbedoBuffer(*data);
        albedo.emission = runtime->GetDataStore().GetEmissionBuffer(*data);
        EXPECT_TRUE(manager->GetWorker().Post(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(
            ToGeoGuid(kitGuid), &Enlighten::BaseSystem::SetAlbedoData, albedo)));
    }

    GIFileFixtures::ScopedGIFolder folder;
    ScopedLightmapSettings settings;
    std::vector<Orvix::GameObject*> objects;
    const Hash128 guid = StringToHash128("3f0a1122334455667788990011223344");
    const Hash128 kitGuid = StringToHash128("9900");
    GIBakeResult result;
    std::unique_ptr<EnlightenRuntimeManager> runtime;
};

// Bakes the surfaces (the first the floor, the second the wall) and lights
// the wall red: the red arriving at floor texels near the wall (z 1.5) and
// far from it (z -1.5), with black before and after checked.
void BakeAndLightTheWall(std::vector<GIBakeSurface> surfaces, float& nearRed, float& farRed)
{
    nearRed = farRed = -1.0f;
    BakedLevel level;
    ASSERT_NO_FATAL_FAILURE(level.Load(surfaces));
    EnlightenRuntimeManager& runtime = *level.runtime;
    const int atlasSize = level.result.mapping.m_SystemAtlases[0].atlasSize;
    const auto floorRed = [&](int column, int row) {
        const GISystemTextures* record = runtime.FindSystemTextures(level.guid);
        Texture2D* texture = record != nullptr ? ObjectCast<Texture2D>(Object::IDToPointer(record->textures[0])) : nullptr;
        if (texture == nullptr)
            return -1.0f;
        std::vector<ColorRGBA32> texels(static_cast<size_t>(atlasSize) * atlasSize);
        texture->GetPixels32(0, texels.data(), static_cast<int>(texels.size()));
        float rgb[3];
        Enlighten::DecodeRGBM(&texels[row * atlasSize + column].r, 5.0f, rgb);
        return rgb[0];
    };
    Orvix::GameObject* wall = level.objects[1];
    ASSERT_TRUE(runtime.SetEmissive(wall->GetInstanceID(), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)));
    runtime.Update();
    EXPECT_EQ(0.0f, floorRed(1, 3));
    ASSERT_TRUE(runtime.SetEmissive(wall->GetInstanceID(), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    runtime.Update();
    nearRed = floorRed(1, 3);
    farRed = floorRed(1, 0);
    ASSERT_TRUE(runtime.SetEmissive(wall->GetInstanceID(), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)));
    runtime.Update();
    EXPECT_NEAR(0.0f, floorRed(1, 3), 1.0f / 255.0f);
}

TEST(GIBake, ABakedWallLightsTheFloorNearItMost)
{
    const std::vector<GIBakeSurface> surfaces = FloorAndWall();
    GIBakeResult result;
    std::string error;
    ASSERT_TRUE(BakeGISystem(surfaces, 1.0f, Hash128(), Hash128(), result, error)) << error;
    EXPECT_EQ(8, result.mapping.m_SystemAtlases[0].atlasSize); // 4 floor and 4 wall columns
    // The wall's rectangle of the 8 x 4 system, and of the 8 x 8 atlas.
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.0f), result.mapping.m_Renderers[1].dynamicLightmapSTInSystem);
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.5f, 0.0f), GIBakeAtlasST(result, result.mapping.m_Renderers[1]));

    float nearRed = 0.0f, farRed = 0.0f;
    BakeAndLightTheWall(surfaces, nearRed, farRed);
    EXPECT_GT(farRed, 0.0f);
    EXPECT_GT(nearRed, 2.0f * farRed);
    EXPECT_LT(nearRed, 1.0f); // a part of the wall's 1.0
}

// A shelf at height 1 over the floor's near part hides the wall's upper
// half from the floor under it.
TEST(GIBake, WhatBlocksTheWayBlocksTheLight)
{
    float openNear = 0.0f, openFar = 0.0f;
    BakeAndLightTheWall(FloorAndWall(), openNear, openFar);
    std::vector<GIBakeSurface> surfaces = FloorAndWall();
    GIBakeSurface shelf;
    shelf.name = "shelf";
    shelf.instanceHash = StringToHash128("5e1f");
    shelf.vertices = {Vector3f(-2, 1, 0.5f), Vector3f(-2, 1, 2), Vector3f(2, 1, 2), Vector3f(2, 1, 0.5f)};
    shelf.indices = {0, 1, 2, 0, 2, 3};
    surfaces.push_back(shelf);
    float shadedNear = 0.0f, shadedFar = 0.0f;
    BakeAndLightTheWall(surfaces, shadedNear, shadedFar);
    EXPECT_GT(shadedNear, 0.0f);
    EXPECT_LT(shadedNear, 0.8f * openNear);
}

// Two rooms: a wall across the middle of the floor (z 0). A lamp in the
// first room lights the floor points there by their Lambert share and
// leaves those of the second room without direct light; over the wall's
// top it reaches both. The kit casts the rays from the baked occluders.
TEST(GIBake, AWallBetweenRoomsShadesALampsDirectLight)
{
    std::vector<GIBakeSurface> surfaces = FloorAndWall();
    surfaces[1].name = "divider";
    surfaces[1].vertices = {Vector3f(-2, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(-2, 2, 0)};
    BakedLevel level;
    ASSERT_NO_FATAL_FAILURE(level.Load(surfaces));
    ASSERT_NO_FATAL_FAILURE(level.SendWhiteAlbedo());
    HLRTManager* manager = level.runtime->GetUpdateManager();
    ASSERT_NE(nullptr, manager);
    const Geo::GeoGuid kitSystem = ToGeoGuid(level.kitGuid);
    const auto inputLighting = [&](const Vector3f& at) {
        EXPECT_EQ(manager, level.runtime->GetUpdateManager());
        Enlighten::InputLightUpdate lamp;
        lamp.light = Geo::GeoGuid{5, 0};
        lamp.record.type = Enlighten::kInputLightTypePoint;
        lamp.record.position[0] = at.x;
        lamp.record.position[1] = at.y;
        lamp.record.position[2] = at.z;
        lamp.record.range = 20.0f;
        lamp.record.color[0] = lamp.record.color[1] = lamp.record.color[2] = 3.0f;
        EXPECT_TRUE(manager->GetWorker().Post(Enlighten::WorkerFunctionParameterCommand<Enlighten::InputLightUpdate>(
            &Enlighten::MultithreadCpuWorker::UpdateLight, lamp)));
        level.runtime->Update();
        void* copy = nullptr;
        EXPECT_TRUE(manager->GetWorker().Post(Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
            &Enlighten::MultithreadCpuWorker::CopyInputLighting, Enlighten::CopyInputLightingBufferInfo{kitSystem, &copy})));
        manager->FlushCommands();
        std::vector<float> lit;
        if (copy != nullptr)
        {
            const float* floats = static_cast<const float*>(copy);
            lit.assign(floats, floats + level.result.points.size() * 3);
            Geo::GeoAlignedFree(copy);
        }
        return lit;
    };
    // Floor texels (column, row) lie at x -1.5 + column, z -1.5 + row.
    const int width = level.result.systemWidth;
    const auto lambert = [&](int column, int row, const Vector3f& lamp) {
        const GIBakePoint& point = level.result.points[static_cast<size_t>(row) * width + column];
        EXPECT_TRUE(point.valid);
        return 3.0f * Dot(point.normal, Normalize(lamp - point.position));
    };
    const auto red = [&](const std::vector<float>& lit, int column, int row) {
        const size_t i = static_cast<size_t>(row) * width + column;
        return i * 3 < lit.size() ? lit[i * 3] : -1.0f;
    };

    const Vector3f low(0.0f, 1.0f, -1.0f); // in the first room, under the wall's top
    std::vector<float> lit = inputLighting(low);
    ASSERT_EQ(level.result.points.size() * 3, lit.size());
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_NEAR(lambert(column, 0, low), red(lit, column, 0), 1e-5f) << column;
        EXPECT_NEAR(lambert(column, 1, low), red(lit, column, 1), 1e-5f) << column;
        EXPECT_EQ(0.0f, red(lit, column, 2)) << column;
        EXPECT_EQ(0.0f, red(lit, column, 3)) << column;
    }
    const Vector3f high(0.0f, 6.0f, -0.5f); // high over the wall: the second room's points see it
    lit = inputLighting(high);
    EXPECT_NEAR(lambert(1, 2, high), red(lit, 1, 2), 1e-5f);
    EXPECT_GT(red(lit, 1, 2), 0.0f);
}

// The samples of one probe of a baked probe set: (point, direction, weight).
struct ProbeSample
{
    uint32_t point;
    Vector3f direction;
    float weight;
};

std::vector<std::vector<ProbeSample> > ReadProbeTable(const std::vector<uint8_t>& file, Hash128& kitGuid,
                                                      Hash128& systemKitGuid)
{
    std::vector<std::vector<ProbeSample> > probes;
    size_t at = 0;
    const auto u32 = [&]() {
        uint32_t v = 0;
        if (at + 4 <= file.size())
            memcpy(&v, &file[at], 4);
        at += 4;
        return v;
    };
    const auto f32 = [&]() {
        const uint32_t bits = u32();
        float v;
        memcpy(&v, &bits, 4);
        return v;
    };
    EXPECT_EQ(0xAD105174u, u32());
    EXPECT_EQ(27u, u32());
    at += 8;
    EXPECT_EQ(8u, u32()); // environment resolution
    at += 4;
    if (file.size() < at + 16 + 96 + 8)
        return probes;
    memcpy(kitGuid.hashData.u8, &file[at], 16);
    at += 16 + 96 + 4; // the rest of the header, the block's two words
    const uint32_t length = u32();
    const size_t end = at + length;
    probes.resize(u32());
    for (std::vector<ProbeSample>& samples : probes)
    {
        samples.resize(u32());
        for (ProbeSample& sample : samples)
        {
            if (at + 16 <= file.size())
                memcpy(systemKitGuid.hashData.u8, &file[at], 16);
            at += 16;
            sample.point = u32();
            sample.direction.x = f32();
            sample.direction.y = f32();
            sample.direction.z = f32();
            sample.weight = f32();
        }
    }
    EXPECT_EQ(end, at);
    return probes;
}

// A probe over the floor next to the wall samples points of both, each in
// its own direction and by its solid angle; one under the floor sees
// nothing (the floor hides the wall's face from it). The probes' light
// reaching the runtime is shown on the GI fixture (Tests/Mono GIRoomTests).
TEST(GIBake, AProbeSetSamplesThePointsEachProbeSees)
{
    const std::vector<GIBakeSurface> surfaces = FloorAndWall();
    GIBakeResult system;
    std::string error;
    ASSERT_TRUE(BakeGISystem(surfaces, 1.0f, StringToHash128("5a"), StringToHash128("5b"), system, error)) << error;
    ASSERT_EQ(32u, system.points.size()); // the 8 x 4 system

    const std::vector<Vector3f> positions = {Vector3f(0.0f, 1.0f, 1.5f), Vector3f(0.0f, -1.0f, 0.0f)};
    GIBakeFile file;
    ASSERT_TRUE(BakeGIProbeSet(surfaces, system, positions, StringToHash128("5c"), StringToHash128("5d"), file, error))
        << error;
    EXPECT_EQ("rpc", file.kind);
    EXPECT_TRUE(file.tagged);
    EXPECT_EQ(StringToHash128("5c"), file.guid);
    Hash128 kitGuid, systemKitGuid;
    const std::vector<std::vector<ProbeSample> > probes = ReadProbeTable(file.bytes, kitGuid, systemKitGuid);
    ASSERT_EQ(2u, probes.size());
    EXPECT_EQ(StringToHash128("5d"), kitGuid);
    EXPECT_EQ(StringToHash128("5b"), systemKitGuid);
    EXPECT_TRUE(probes[1].empty());

    // 16 floor points and 8 wall points, all in front of the probe.
    ASSERT_EQ(24u, probes[0].size());
    float total = 0.0f;
    float nearest = 0.0f;
    float farthest = 1e9f;
    for (const ProbeSample& sample : probes[0])
    {
        ASSERT_LT(sample.point, system.points.size());
        const GIBakePoint& point = system.points[sample.point];
        ASSERT_TRUE(point.valid);
        const Vector3f towards = point.position - positions[0];
        EXPECT_NEAR(0.0f, Magnitude(Cross(towards, sample.direction)), 1e-4f) << sample.point;
        EXPECT_GT(Dot(towards, sample.direction), 0.0f);
        EXPECT_GT(sample.weight, 0.0f);
        total += sample.weight;
        if (SqrMagnitude(towards) < 1.0f)
            nearest = std::max(nearest, sample.weight);
        farthest = std::min(farthest, sample.weight);
    }
    // A part of the whole sphere (4 pi, over pi), nearer points weigh more.
    EXPECT_GT(total, 1.0f);
    EXPECT_LT(total, 4.0f);
    EXPECT_GT(nearest, 4.0f * farthest);

    const struct
    {
        std::vector<Vector3f> positions;
        const char* error;
    } refused[] = {{{}, "no light probes for GI"},
                   {{Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, std::nanf(""), 0.0f)},
                    "light probe 1 is not at a finite position"}};
    for (const auto& c : refused)
    {
        EXPECT_FALSE(BakeGIProbeSet(surfaces, system, c.positions, Hash128(), Hash128(), file, error));
        EXPECT_EQ(c.error, error);
    }
}

// Each point's sky by environment face: an open floor point takes most of
// it from +Y and none from below; under a shelf less comes from +Y; a wall
// point (facing -z) takes most from -Z, and the floor hides -Y from it.
TEST(GIBake, EachPointsSkyIsSharedByTheFacesItSees)
{
    std::vector<GIBakeSurface> surfaces = FloorAndWall();
    GIBakeSurface shelf;
    shelf.name = "shelf";
    shelf.instanceHash = StringToHash128("5e1f");
    shelf.vertices = {Vector3f(-2, 1, -2), Vector3f(-2, 1, -1), Vector3f(2, 1, -1), Vector3f(2, 1, -2)};
    shelf.indices = {0, 1, 2, 0, 2, 3};
    surfaces.push_back(shelf);
    GIBakeResult result;
    std::string error;
    ASSERT_TRUE(BakeGISystem(surfaces, 1.0f, Hash128(), Hash128(), result, error)) << error;
    ASSERT_EQ(result.points.size() * 6, result.environmentShares.size());
    const int width = result.systemWidth;
    const auto shares = [&](int column, int row) {
        const size_t i = static_cast<size_t>(row) * width + column;
        EXPECT_TRUE(result.points[i].valid) << column << "," << row;
        return std::vector<float>(result.environmentShares.begin() + i * 6, result.environmentShares.begin() + i * 6 + 6);
    };
    const auto total = [](const std::vector<float>& s) { return s[0] + s[1] + s[2] + s[3] + s[4] + s[5]; };
    const std::vector<float> open = shares(1, 2);   // floor at z 0.5
    const std::vector<float> shaded = shares(1, 0); // floor at z -1.5, under the shelf
    const std::vector<float> wall = shares(5, 1);   // wall at y 1.5
    EXPECT_GT(open[2], 0.4f);
    EXPECT_EQ(0.0f, open[3]);
    EXPECT_LE(total(open), 1.0f + 1e-5f);
    EXPECT_LT(total(open), 1.0f); // the wall takes some of it
    EXPECT_LT(shaded[2], 0.5f * open[2]);
    EXPECT_GT(wall[5], 0.4f);
    EXPECT_EQ(0.0f, wall[4]);
    EXPECT_LT(wall[3], wall[2]);
    for (float share : result.environmentShares)
    {
        EXPECT_GE(share, 0.0f);
        EXPECT_LE(share, 1.0f);
    }
}

// A level's lightmap settings as the player reads them from "mainData".
LightmapSettings* ReadLightmapSettings(data_builder_test_support::DataView& view)
{
    for (const std::pair<int64_t, int>& entry : view.List("mainData"))
        if (entry.second == ClassID_LightmapSettings)
            return ObjectCast<LightmapSettings>(view.Read("mainData", entry.first));
    return nullptr;
}

// The GI fixture (a floor, a wall, realtime lightmaps on): the level carries
// one system whose files lie under "Lightmaps" where the player looks, and
// each renderer draws its rectangle of realtime lightmap 0.
TEST(GIBake, ALevelWithRealtimeLightmapsCarriesItsGIData)
{
    data_builder_test_support::SourceProject project;
    DataBuilderOptions options;
    options.assetsFolder = ORVIX_GI_ASSETS;
    data_builder_test_support::EnsureBuilderReady();
    EngineString error;
    ASSERT_TRUE(BuildPlayerData(project.Data().c_str(), options, nullptr, error)) << error.c_str();

    data_builder_test_support::DataView view(project.Data());
    LightmapSettings* settings = ReadLightmapSettings(view);
    ASSERT_NE(nullptr, settings);
    EXPECT_TRUE(settings->GetGISettings().m_EnableRealtimeLightmaps);
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    ASSERT_EQ(1u, mapping.m_Systems.size());
    ASSERT_EQ(1u, mapping.m_SystemAtlases.size());
    ASSERT_EQ(2u, mapping.m_Renderers.size());
    const Hash128 guid = mapping.m_Systems[0].radiositySystemHash;
    EXPECT_NE(Hash128(), guid);
    EXPECT_EQ(8, mapping.m_SystemAtlases[0].atlasSize); // 4 floor and 4 wall columns of 1 unit
    const char* const names[] = {"Floor", "Wall"};
    // The 4 x 4 floor and the 4 x 2 wall side by side in the 8 x 4 system,
    // at the bottom of the 8 x 8 atlas.
    const Vector4f inSystem[] = {Vector4f(0.5f, 1.0f, 0.0f, 0.0f), Vector4f(0.5f, 0.5f, 0.5f, 0.0f)};
    const Vector4f inAtlas[] = {Vector4f(0.5f, 0.5f, 0.0f, 0.0f), Vector4f(0.5f, 0.25f, 0.5f, 0.0f)};
    for (size_t i = 0; i < 2; ++i)
    {
        const EnlightenRendererInformation& info = mapping.m_Renderers[i];
        MeshRenderer* renderer = ObjectCast<MeshRenderer>(static_cast<Object*>(info.renderer));
        ASSERT_NE(nullptr, renderer) << i;
        EXPECT_STREQ(names[i], renderer->GetGameObject().GetName());
        EXPECT_EQ(0, renderer->GetLightmapIndex(kLightmapDynamic));
        EXPECT_EQ(inSystem[i], info.dynamicLightmapSTInSystem) << i;
        EXPECT_EQ(inAtlas[i], renderer->GetLightmapST(kLightmapDynamic)) << i;
    }
    const struct
    {
        const char* kind;
        bool tagged;
    } files[] = {{"iws", true}, {"vis", false}, {"rsc", true}, {"rnt", false}, {"ecm", false}, {"taw", false}};
    for (const auto& file : files)
    {
        const std::string path = project.Data() + "/Lightmaps/" + GetGIFileName(guid, file.kind, file.tagged).c_str();
        EXPECT_FALSE(data_builder_test_support::ReadFileBytes(path).empty()) << path;
    }
}

// Realtime lightmaps off, or a level without lightmap settings, bakes
// nothing; a source cannot give the mapping the builder bakes.
TEST(GIBake, OnlyRealtimeLightmapsAskForABake)
{
    const std::string gltf = data_builder_test_support::GIRoomMeshText();
    ASSERT_FALSE(gltf.empty());
    const std::string floor = data_builder_test_support::GIFloorObjectSource();
    const struct
    {
        const char* settings; // the scene's "lightmapSettings", or none
        bool builds;
        size_t systems;
    } cases[] = {
        {nullptr, true, 0},
        {R"({"m_GISettings": {"m_EnableRealtimeLightmaps": false}})", true, 0},
        {R"({"m_GISettings": {"m_EnableRealtimeLightmaps": true}})", true, 1},
        {R"({"m_EnlightenSceneMapping": {}})", false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings != nullptr ? c.settings : "none");
        data_builder_test_support::SourceProject project;
        project.Write("ProjectSettings.json", data_builder_test_support::MinimalProjectSettings());
        project.Write("Meshes/Room.gltf", gltf);
        std::string scene = std::string(R"({"gameObjects": [)") + floor + "]";
        if (c.settings != nullptr)
            scene += std::string(R"(, "lightmapSettings": )") + c.settings;
        project.Write("Scenes/Main.scene.json", scene + "}");
        EngineString error;
        ASSERT_EQ(c.builds, project.Build(error)) << error.c_str();
        if (!c.builds)
        {
            EXPECT_NE(std::string::npos, std::string(error.c_str()).find("m_EnlightenSceneMapping")) << error.c_str();
            continue;
        }
        EXPECT_EQ(c.systems != 0, std::filesystem::exists(project.Data() + "/Lightmaps"));
        data_builder_test_support::DataView view(project.Data());
        LightmapSettings* settings = ReadLightmapSettings(view);
        EXPECT_EQ(c.settings != nullptr, settings != nullptr);
        if (settings != nullptr)
        {
            EXPECT_EQ(c.systems, settings->GetEnlightenSceneMapping().m_Systems.size());
        }
    }
}
}
