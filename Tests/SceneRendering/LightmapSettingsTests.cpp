// The lightmap settings manager's lightmap list and the light probe groups' list.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Player/EngineInitialization.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/SceneRendering/Probes/LightProbeGroup.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/SceneRenderingServices.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace lightmap_settings_tests
{
// Each test gets its own LightmapSettings, made by class ID in SetUp and destroyed in TearDown, so
// a list or mode set in one test does not reach the next. The object is not the context's manager;
// a test that needs it there installs it and puts the previous one back.
class LightmapSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        m_Settings = static_cast<LightmapSettings*>(
            Object::CreateByClassID(ClassID_LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use
        // m_Settings without a null check.
        ASSERT_NE(nullptr, m_Settings);
    }
    void TearDown() override { DestroySingleObject(m_Settings); }
    LightmapSettings* m_Settings = nullptr;
};

TEST_F(LightmapSettingsTest, AppendingPastTheLimitKeeps254AndSaysHowMany)
{
    struct Case
    {
        // Lightmaps in the list beforehand, lightmaps asked for, and the count expected
        // afterwards. For 250 + 10 only 254 - 250 = 4 fit, which is the second number in the
        // message; a full list of 254 takes 0 and still reports it.
        int current, appended, kept;
        const char* error; // "" none
    } const cases[] = {
        {250, 10, 254,
         "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 lightmaps."},
        {254, 1, 254, "Can't append 1 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 lightmaps."},
        {3, 2, 5, ""},
        {0, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        // Replaces the whole list, so the cases do not add up: the third starts from 3 although
        // the second left 254.
        m_Settings->SetLightmaps(std::vector<std::pair<int, int> >(c.current, std::make_pair(0, 0)));
        // A new capture for each case, opened after SetLightmaps, so the text checked below comes
        // from the append alone.
        CapturedConsole console;
        m_Settings->AppendLightmaps(std::vector<LightmapData>(c.appended));
        EXPECT_EQ(c.kept, m_Settings->GetLightmapCount()) << c.current << " + " << c.appended;
        if (c.error[0] != 0)
            EXPECT_TRUE(console.Contains(c.error)) << console.Text();
        else
            EXPECT_EQ("", console.Text());
    }
}

TEST_F(LightmapSettingsTest, ResetKeepsTheLightmapsAndRestoresModeAndGISettings)
{
    m_Settings->SetLightmaps({{0, 0}, {0, 0}});
    // Mode 2 and scale 3 both differ from the values Reset gives back (1 and 1), so a Reset that
    // skipped either would show.
    m_Settings->SetLightmapsMode(2);
    m_Settings->GetGISettings().m_IndirectOutputScale = 3.0f;
    m_Settings->Reset();
    EXPECT_EQ(1, m_Settings->GetLightmapsMode());
    EXPECT_EQ(1.0f, m_Settings->GetGISettings().m_IndirectOutputScale);
    EXPECT_EQ(2, m_Settings->GetLightmapCount());
}

// Missing textures bind black; an index past the table takes the fallback pair.
TEST_F(LightmapSettingsTest, MissingTexturesGiveBlackAndIndicesPastTheTableTheFallback)
{
    m_Settings->SetLightmaps({{0, 0}});
    TextureID lightmap, indirect;
    m_Settings->GetLightmapTextureIDs(0, lightmap, indirect);
    EXPECT_EQ(BuiltinTextures::GetBlackTextureID().m_ID, lightmap.m_ID);
    EXPECT_EQ(BuiltinTextures::GetBlackTextureID().m_ID, indirect.m_ID);
    // The table has one entry, so 7 lies outside it. Only the lightmap half of the fallback pair
    // is checked.
    m_Settings->GetLightmapTextureIDs(7, lightmap, indirect);
    EXPECT_EQ(0u, lightmap.m_ID);
}

TEST(EnlightenSceneMappingLookup, TwoEntriesForOneRendererFindTheFirst)
{
    // Instance IDs 40, 20, 40: out of order and with a duplicate, whose two entries are told apart
    // by systemId 1 and 2.
    EnlightenSceneMapping mapping;
    mapping.m_Renderers.resize(3);
    mapping.m_Renderers[0].renderer.SetInstanceID(40);
    mapping.m_Renderers[0].systemId = 1;
    mapping.m_Renderers[1].renderer.SetInstanceID(20);
    mapping.m_Renderers[2].renderer.SetInstanceID(40);
    mapping.m_Renderers[2].systemId = 2;
    // Comes after the last change to m_Renderers, since the lookup is built from the entries
    // present at this point.
    mapping.BuildRendererLookup();
    ASSERT_NE(nullptr, mapping.FindRendererInformation(40));
    EXPECT_EQ(1, mapping.FindRendererInformation(40)->systemId);
    EXPECT_NE(nullptr, mapping.FindRendererInformation(20));
    // 30 lies between the two IDs present, so a search that stops at the nearest neighbour must
    // still report null.
    EXPECT_EQ(nullptr, mapping.FindRendererInformation(30));
}

TEST(LightProbeGroupList, AnEnabledGroupIsListedOnceAtTheEnd)
{
    EnsureClassesAndMessagesReady();
    Orvix::GameObject* a = CreateGameObjectWithComponents("a", true, 0, "Transform", "LightProbeGroup", nullptr);
    Orvix::GameObject* b = CreateGameObjectWithComponents("b", true, 0, "Transform", "LightProbeGroup", nullptr);
    LightProbeGroup& first = *static_cast<LightProbeGroup*>(a->QueryComponentExactClassID(ClassID_LightProbeGroup));
    LightProbeGroup& second = *static_cast<LightProbeGroup*>(b->QueryComponentExactClassID(ClassID_LightProbeGroup));
    // Walks the list anew at each call and returns the groups in list order.
    auto order = [] {
        std::vector<LightProbeGroup*> listed;
        GetLightProbeGroupList().ForEach([&](LightProbeGroup& g) { listed.push_back(&g); });
        return listed;
    };
    EXPECT_EQ((std::vector<LightProbeGroup*>{&first, &second}), order());
    // Disabling takes the group out and enabling appends it: {first, second} becomes {second},
    // then {second, first}.
    first.SetEnabled(false);
    first.SetEnabled(true);
    EXPECT_EQ((std::vector<LightProbeGroup*>{&second, &first}), order());
    // The component itself stays enabled here; an inactive game object is enough to take its group
    // off the list.
    a->SetActive(false);
    EXPECT_FALSE(first.IsInActiveList());
    DestroyGameObjectHierarchy(*a);
    DestroyGameObjectHierarchy(*b);
    // One group had already left the list when its object was destroyed and the other was still in
    // it. Both ways must end with an empty list.
    EXPECT_TRUE(GetLightProbeGroupList().Empty());
}

// An additively loaded level's renderers move past the lightmaps already
// there; "none" and the special indices stay.
TEST_F(LightmapSettingsTest, AnAdditiveLoadMovesTheLoadedRenderersLightmapIndices)
{
    ScopedServiceOverride<RenderSettingsServices> services(GetRenderSettingsServicesSlot(), GetSceneRenderingServices());
    m_Settings->SetLightmaps(std::vector<std::pair<int, int> >(3, std::make_pair(0, 0)));
    // Kept so that it can be put back at the end. The checks in between are non-fatal, so a failed
    // one does not skip the restore.
    GameManager* previous = GetManagerPtrFromContext(kLightmapSettingsIndex);
    SetManagerInContext(kLightmapSettingsIndex, m_Settings);
    struct Case
    {
        int index, dynamicIndex;
        // The shift is the 3 lightmaps already in the manager: 0 becomes 3 and 2 becomes 5. The
        // static and dynamic index are judged separately, so in the last row -1 stays while 1
        // becomes 4.
        int movedIndex, movedDynamicIndex;
    } const cases[] = {{0, 2, 3, 5}, {0xFFFE, -1, 0xFFFE, -1}, {-1, 1, -1, 4}};
    std::vector<Orvix::GameObject*> objects;
    LoadedObjectQueue queue;
    for (const Case& c : cases)
    {
        objects.push_back(CreateGameObjectWithComponents("lit", true, 0, "Transform", "MeshRenderer", nullptr, nullptr));
        Renderer* renderer = static_cast<Renderer*>(objects.back()->QueryComponentByType(ClassID_Renderer));
        renderer->SetLightmapIndex(c.index, kLightmapStatic);
        renderer->SetLightmapIndex(c.dynamicIndex, kLightmapDynamic);
        queue.Add(*renderer);
    }
    // Runs once both indices of each renderer are set and the manager with its 3 lightmaps is in
    // the context.
    OffsetLoadedLightmapIndices(queue);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const Renderer* renderer = static_cast<Renderer*>(objects[i]->QueryComponentByType(ClassID_Renderer));
        EXPECT_EQ(cases[i].movedIndex, renderer->GetLightmapIndex(kLightmapStatic)) << i;
        EXPECT_EQ(cases[i].movedDynamicIndex, renderer->GetLightmapIndex(kLightmapDynamic)) << i;
        DestroyGameObjectHierarchy(*objects[i]);
    }
    // Must happen before TearDown destroys m_Settings, or the context would be left pointing at a
    // destroyed manager.
    SetManagerInContext(kLightmapSettingsIndex, previous);
}
} // namespace lightmap_settings_tests
