/*
 * Builds a small terrain from solid-colour textures and checks that its base maps and detail atlas
 * come out the same whichever thread makes them. The fixture takes a reference by waking the
 * terrain directly, then writes the objects to a file and reads them back on a second thread,
 * where they stay queued until Integrate wakes them. Two tests follow that path, with the terrain
 * last or first in the file. Two others call the loading-thread step directly, to change or break
 * its sources.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/FileSystems/AsyncReadManager.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

// The base maps and the detail atlas a terrain builds while its file loads,
// against those the main thread builds.
namespace terrain_data_loading_tests
{
// What a terrain shows once awake: both base maps, the atlas and the
// prototypes' uvs into it.
struct Built
{
    std::vector<ColorRGBA32> basemap, specular, atlas;
    int atlasWidth = 0;
    std::vector<Vector2f> uvs;
};

std::vector<ColorRGBA32> PixelsOf(const Texture2D* t)
{
    // A null texture gives an empty vector, so a map that was not built compares unequal to one
    // that was.
    std::vector<ColorRGBA32> all(t != nullptr ? t->GetDataWidth() * t->GetDataHeight() : 0);
    if (t != nullptr)
        t->GetPixels32(0, all.data(), static_cast<int>(all.size()));
    return all;
}

void SetSolid(Texture2D& t, ColorRGBA32 colour)
{
    std::vector<ColorRGBA32> pixels(t.GetDataWidth() * t.GetDataHeight(), colour);
    t.SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
}

// Copies everything out, so the result does not depend on the terrain's textures afterwards. The
// uvs of all prototypes are joined in prototype order.
Built Read(TerrainData& data)
{
    Built b;
    b.basemap = PixelsOf(data.GetSplatDatabase().GetBasemap());
    b.specular = PixelsOf(data.GetSplatDatabase().GetSpecularMetallicBasemap());
    Texture2D* atlas = data.GetDetailDatabase().GetAtlas();
    b.atlas = PixelsOf(atlas);
    b.atlasWidth = atlas != nullptr ? atlas->GetDataWidth() : 0;
    for (const DetailPrototype& p : data.GetDetailDatabase().GetDetailPrototypes())
        b.uvs.insert(b.uvs.end(), p.uvs.begin(), p.uvs.end());
    return b;
}

void ExpectSame(const Built& expected, const Built& actual, const char* label)
{
    // Two empty vectors compare equal, so without this stop a terrain with no base map on either
    // side would pass.
    ASSERT_FALSE(expected.basemap.empty()) << label;
    EXPECT_TRUE(expected.basemap == actual.basemap) << label;
    EXPECT_TRUE(expected.specular == actual.specular) << label;
    EXPECT_EQ(expected.atlasWidth, actual.atlasWidth) << label;
    EXPECT_TRUE(expected.atlas == actual.atlas) << label;
    ASSERT_EQ(expected.uvs.size(), actual.uvs.size()) << label;
    for (size_t i = 0; i < expected.uvs.size(); ++i)
        EXPECT_TRUE(expected.uvs[i] == actual.uvs[i]) << label << " uv " << i;
}

class TerrainDataLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesRegistered();
        // TearDown leaves the read manager in place, so a repeated SetUp must not create a second
        // one.
        if (GetAsyncReadManager() == nullptr)
            CreateAsyncReadManager();
        m_Folder = MakeTestTempFolder("terrain-loading-");
        ASSERT_FALSE(m_Folder.empty());
    }
    void TearDown() override
    {
        // Objects go while the manager is still registered; it is then unregistered before it is
        // deleted, so the services are not left with a freed pointer. Clearing the list and the
        // pointer lets a test call TearDown itself before the framework does.
        for (Object* o : m_Made)
            DestroySingleObject(o);
        m_Made.clear();
        SetPersistentManagerServices(nullptr);
        delete m_Manager;
        m_Manager = nullptr;
        EXPECT_EQ("", RemoveTestFolder(m_Folder)) << m_Folder;
    }

    // Makes a square texture of one colour and lists it in m_Made, so callers need not destroy it.
    // With a single colour, a blended pixel does not depend on where the layer is sampled.
    Texture2D* Texture(int size, int format, ColorRGBA32 colour)
    {
        Texture2D* t = Texture2D::Create(size, size, format, false, false);
        SetSolid(*t, colour);
        m_Made.push_back(t);
        return t;
    }

    // Two splat layers half and half on one alphamap, one grass layer with
    // its texture in the preload list.
    void MakeSources()
    {
        m_Layers[0] = Texture(4, Orvix::kTexFormatRGBA32, ColorRGBA32(200, 40, 0, 255));
        m_Layers[1] = Texture(4, Orvix::kTexFormatRGBA32, ColorRGBA32(0, 100, 220, 255));
        // Red weighs the first layer and green the second: 128 + 127 = 255, the full weight. Only
        // the first layer has any red of its own, so the base map's red comes from it alone.
        m_Alphamap = Texture(16, Orvix::kTexFormatARGB32, ColorRGBA32(128, 127, 0, 0));
        m_Grass = Texture(8, Orvix::kTexFormatRGBA32, ColorRGBA32(30, 180, 40, 255));
        m_Data = ObjectCast<TerrainData>(
            Object::CreateByClassID(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, m_Data);
        m_Made.push_back(m_Data);
        Heightmap& map = m_Data->GetHeightmap();
        map.SetResolution(33);
        map.SetSize(Vector3f(64, 30, 64));
        SplatDatabase& splat = m_Data->GetSplatDatabase();
        splat.m_AlphamapResolution = 16;
        splat.m_BaseMapResolution = 32;
        splat.m_Splats.resize(2);
        for (int i = 0; i < 2; ++i)
        {
            splat.m_Splats[i].texture = PPtr<Texture2D>(m_Layers[i]);
            splat.m_Splats[i].tileSize = Vector2f(32, 16);
            splat.m_Splats[i].specularMetallic = Vector4f(0.2f * (i + 1), 0.1f, 0.0f, 0.5f);
        }
        splat.m_AlphaTextures = {PPtr<Texture2D>(m_Alphamap)};
        DetailDatabase& details = m_Data->GetDetailDatabase();
        details.m_DetailPrototypes.resize(1);
        details.m_DetailPrototypes[0].prototypeTexture = PPtr<Texture2D>(m_Grass);
        details.m_DetailPrototypes[0].renderMode = kDetailGrassBillboard;
        // The thread's atlas counts only while this list names the prototypes' own textures; one
        // case below breaks that match.
        details.m_PreloadTextureAtlasData = {PPtr<Texture2D>(m_Grass)};
    }

    // What the main thread alone builds from the sources.
    Built MainThreadReference()
    {
        // Read copies the pixels before the cleanup, so the reference does not depend on what
        // m_Data holds afterwards.
        m_Data->OnCreatedOrLoaded(kAwakeDefault);
        Built b = Read(*m_Data);
        m_Data->MainThreadCleanup();
        return b;
    }

    // Writes the sources in the given order, then reads the file on a thread
    // of its own, as the loading thread does; nothing is integrated yet.
    void WriteAndLoadOnAThread(const std::vector<Object*>& order)
    {
        m_Manager = new PathNamePersistentManager();
        SetPersistentManagerServices(m_Manager);
        const std::string path = m_Folder + "/terrain.assets";
        ASSERT_TRUE(m_Manager->WriteFile(path.c_str(), order.data(), order.size(), SerializedFileWriterOptions()));
        for (Object* o : order)
            m_Manager->DetachObject(o->GetInstanceID(), false);
        bool loaded = false;
        // The thread fills loaded and m_Loaded, so the join must come before either is read.
        std::thread loader([&] {
            m_Manager->Lock();
            loaded = m_Manager->LoadFileObjects(path.c_str(), nullptr, m_Loaded, -1, false, nullptr);
            m_Manager->Unlock();
        });
        loader.join();
        ASSERT_TRUE(loaded);
        // Queued relies on this: index n stands for the nth object of the order given.
        ASSERT_EQ(order.size(), m_Loaded.size());
    }

    template<class T>
    T* Queued(size_t index)
    {
        return ObjectCast<T>(m_Manager->FindReadyInQueue(m_Loaded[index]));
    }

    // Integrates what the thread read; the loaded objects go with the test.
    void Integrate()
    {
        m_Manager->IntegrateQueuedObjects();
        for (int id : m_Loaded)
            if (Object* o = Object::IDToPointer(id))
                m_Made.push_back(o);
    }

    Texture2D* m_Layers[2] = {};
    Texture2D* m_Alphamap = nullptr;
    Texture2D* m_Grass = nullptr;
    // Listed in m_Made like the textures above. After TearDown these pointers are stale until
    // MakeSources runs again.
    TerrainData* m_Data = nullptr;
    PathNamePersistentManager* m_Manager = nullptr;
    dynamic_array<int> m_Loaded;
    std::vector<Object*> m_Made;
    std::string m_Folder;
};

// The terrain is written last, so its textures have been read by the time the thread reaches it
// and it can blend and pack there.
TEST_F(TerrainDataLoadingTest, TheLoadingThreadBuildsWhatTheMainThreadWouldAndTheAwakeOnlyFinishesIt)
{
    MakeSources();
    const Built reference = MainThreadReference();
    WriteAndLoadOnAThread({m_Layers[0], m_Layers[1], m_Alphamap, m_Grass, m_Data});

    TerrainData* loaded = Queued<TerrainData>(4);
    ASSERT_NE(nullptr, loaded);
    // Blended and packed, but neither registered nor uploaded.
    EXPECT_FALSE(loaded->GetSplatDatabase().IsBasemapDirty());
    // Not dirty, yet null: the blend is done, but the base map is offered as a texture only after
    // the awake.
    EXPECT_EQ(nullptr, loaded->GetSplatDatabase().GetBasemap());
    Texture2D* atlas = loaded->GetDetailDatabase().GetAtlas();
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(0, atlas->GetInstanceID());
    EXPECT_FALSE(atlas->IsUploaded());

    // Sources changed after the thread's work show whether the awake blends
    // or packs again: it must not.
    SetSolid(*Queued<Texture2D>(0), ColorRGBA32(255, 255, 255, 255));
    // Entry 3 is the grass, the atlas's only source; entry 0 above is the base map's first layer.
    SetSolid(*Queued<Texture2D>(3), ColorRGBA32(255, 255, 255, 255));
    CapturedConsole console;
    Integrate();
    EXPECT_EQ("", console.Text());
    EXPECT_EQ(atlas, loaded->GetDetailDatabase().GetAtlas());
    EXPECT_NE(0, atlas->GetInstanceID());
    EXPECT_STREQ("Detail Texture Atlas", atlas->GetName());
    ASSERT_NE(nullptr, loaded->GetSplatDatabase().GetBasemap());
    EXPECT_NE(0, loaded->GetSplatDatabase().GetSpecularMetallicBasemap()->GetInstanceID());
    // The reference was taken with the old colours, so it matches only if the awake kept the
    // thread's pixels.
    ExpectSame(reference, Read(*loaded), "threaded");
}

// The same sources with the terrain first: its textures are not there when the thread reads it, so
// the base map stays dirty and the atlas null, and integration has to build both.
TEST_F(TerrainDataLoadingTest, TexturesReadAfterTheTerrainLeaveTheWorkToTheMainThread)
{
    MakeSources();
    const Built reference = MainThreadReference();
    WriteAndLoadOnAThread({m_Data, m_Layers[0], m_Layers[1], m_Alphamap, m_Grass});
    TerrainData* loaded = Queued<TerrainData>(0);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(loaded->GetSplatDatabase().IsBasemapDirty());
    EXPECT_EQ(nullptr, loaded->GetDetailDatabase().GetAtlas());
    Integrate();
    ExpectSame(reference, Read(*loaded), "main thread");
}

// On the main thread InitThreaded takes registered textures, so each way the
// awake may refuse the thread's work shows here.
TEST_F(TerrainDataLoadingTest, TheAwakeBuildsAgainWhenTheThreadsSourcesNoLongerHold)
{
    struct Case
    {
        const char* label;
        void (*change)(TerrainData&, Texture2D* other);
        // Which result the awake must rebuild. The two are judged apart: a change to the splat
        // data must leave the thread's atlas in use, and the other way round.
        bool basemapAgain, atlasAgain;
    };
    const Case cases[] = {
        {"nothing changed", [](TerrainData&, Texture2D*) {}, false, false},
        {"another layer texture",
         [](TerrainData& d, Texture2D* other) { d.GetSplatDatabase().m_Splats[1].texture = PPtr<Texture2D>(other); },
         true, false},
        {"another base map resolution", [](TerrainData& d, Texture2D*) { d.GetSplatDatabase().m_BaseMapResolution = 64; },
         true, false},
        {"a preload list that is not the prototypes' textures",
         [](TerrainData& d, Texture2D* other) {
             d.GetDetailDatabase().m_DetailPrototypes[0].prototypeTexture = PPtr<Texture2D>(other);
         },
         false, true},
        {"a prototype that fails",
         [](TerrainData& d, Texture2D*) { d.GetDetailDatabase().m_DetailPrototypes[0].prototypeTexture = PPtr<Texture2D>(); },
         false, true},
    };
    for (const Case& c : cases)
    {
        MakeSources();
        Texture2D* other = Texture(4, Orvix::kTexFormatRGBA32, ColorRGBA32(5, 6, 7, 255));
        m_Data->OnLoadedOnLoadingThread();
        Texture2D* atlas = m_Data->GetDetailDatabase().GetAtlas();
        ASSERT_NE(nullptr, atlas) << c.label;
        ASSERT_FALSE(m_Data->GetSplatDatabase().IsBasemapDirty()) << c.label;
        c.change(*m_Data, other);
        // The thread's maps hold the old sources; a change after it is seen
        // only when the awake blends or packs again.
        SetSolid(*m_Layers[0], ColorRGBA32(255, 255, 255, 255));
        SetSolid(*m_Grass, ColorRGBA32(255, 255, 255, 255));
        const std::vector<ColorRGBA32> threadedAtlas = PixelsOf(atlas);
        m_Data->OnCreatedOrLoaded(kAwakeDefault);
        Texture2D* basemap = m_Data->GetSplatDatabase().GetBasemap();
        ASSERT_NE(nullptr, basemap) << c.label;
        // The first layer's red at weight 128 of 255: (128 x 200) >> 8.
        EXPECT_EQ(c.basemapAgain, PixelsOf(basemap)[0].r != 100) << c.label;
        Texture2D* now = m_Data->GetDetailDatabase().GetAtlas();
        ASSERT_NE(nullptr, now) << c.label;
        EXPECT_NE(0, now->GetInstanceID()) << c.label;
        EXPECT_EQ(c.atlasAgain, threadedAtlas != PixelsOf(now)) << c.label;
        // Each case needs fresh sources, as the change and the whitening would spoil the next one.
        // The SetUp after it leaves a valid fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// An unresolved id or a missing alphamap must stop only the work that needs it. In the splat cases
// the base map stays dirty while the atlas is packed; the preload case (k = 2) is the reverse. The
// awake still has to yield both.
TEST_F(TerrainDataLoadingTest, AnUnresolvedSourceLeavesTheThreadIdle)
{
    const char* labels[] = {"layer texture", "alphamap", "preload entry", "short alphamap list"};
    for (int k = 0; k < 4; ++k)
    {
        MakeSources();
        SplatDatabase& splat = m_Data->GetSplatDatabase();
        DetailDatabase& details = m_Data->GetDetailDatabase();
        if (k == 0)
            splat.m_Splats[0].texture = PPtr<Texture2D>(123456789);
        else if (k == 1)
            splat.m_AlphaTextures[0] = PPtr<Texture2D>(123456789);
        else if (k == 2)
            details.m_PreloadTextureAtlasData.push_back(PPtr<Texture2D>(123456789));
        else
            splat.m_AlphaTextures.clear();
        m_Data->OnLoadedOnLoadingThread();
        EXPECT_EQ(k != 2, splat.IsBasemapDirty()) << labels[k];
        EXPECT_EQ(k == 2, details.GetAtlas() == nullptr) << labels[k];
        CapturedConsole console;
        m_Data->OnCreatedOrLoaded(kAwakeDefault);
        EXPECT_NE(nullptr, splat.GetBasemap()) << labels[k];
        EXPECT_NE(nullptr, details.GetAtlas()) << labels[k];
        EXPECT_NE(0, details.GetAtlas()->GetInstanceID()) << labels[k];
        TearDown();
        SetUp();
    }
}
}
