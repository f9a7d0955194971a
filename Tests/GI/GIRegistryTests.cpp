/*
 * Checks how the GI registry drives its clients, and the hashes by which it notices changes to
 * lights, environment and materials. A test adds a RecordingClient to a registry, changes the
 * scene through the light manager or a component, and calls UpdateGIManagers; the client notes
 * what reached it and passes it on to its base class, which holds the current state. Most tests
 * use the fixture's own registry, but the last one goes through the global registry behind the
 * module's services. Lights live in a light manager that outlasts the fixture, so they have to be
 * destroyed after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Services/GIServices.h"
#include "Runtime/GI/GIHash.h"
#include "Runtime/GI/GIManagerRegistry.h"
#include "Runtime/GI/GISceneManagerClient.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/HeapAllocationChecks.h"

namespace gi_registry_tests
{
// One list for all recording clients, so that it shows the order of calls across them. It outlives
// a test, which is why SetUp empties it.
std::vector<std::string> s_Calls;

// Records what the registry asks of it.
class RecordingClient : public GISceneManagerClient
{
public:
    // The default mask matches the default lightmapping of NewLight, so a test names a mode only
    // where it wants the two to differ.
    RecordingClient(const char* name, int order, int flags, int mask = kGILightRealtime)
        : m_Name(name), m_Order(order), m_Flags(flags), m_Mask(mask)
    {
    }
    int GetOrder() const override { return m_Order; }
    int GetUpdateFlags() const override { return m_Flags; }
    int GetLightMask() const override { return m_Mask; }
    bool IsActive() override { return active; }
    void PerFrameHook() override { s_Calls.push_back(m_Name + ":hook"); }
    void Update() override { s_Calls.push_back(m_Name + ":update"); }
    void OnSceneLoaded(const char* scene) override { s_Calls.push_back(m_Name + ":loaded:" + scene); }
    // Keeps copies for the test to read after the update. assign reuses the room a vector already
    // has, which the allocation test relies on: push-backs into fresh vectors would count as heap
    // use there. The base call must stay, because GetLightSet reads the set the base class keeps.
    void UpdateLights(const GILightDiff& diff, int count) override
    {
        lastAdded.assign(diff.added.begin(), diff.added.end());
        lastRemoved.assign(diff.removed.begin(), diff.removed.end());
        ++lightUpdates;
        lastCount = count;
        GISceneManagerClient::UpdateLights(diff, count);
    }
    // Counts calls from the registry and from the test alike. The base class stores the hash that
    // GetCurrentEnvironmentHash returns, so without the base call the client would never hold what
    // it was given.
    void SetEnvironment(const Hash128& hash) override
    {
        ++environmentUpdates;
        GISceneManagerClient::SetEnvironment(hash);
    }

    bool active = true;
    int lightUpdates = 0;
    int environmentUpdates = 0;
    int lastCount = 0;
    // These hold the latest report only, and keep it when an update brings no change. Compare
    // lightUpdates to tell a new report from an old one.
    std::vector<GILightRecord> lastAdded;
    std::vector<GILightRecord> lastRemoved;

private:
    std::string m_Name;
    int m_Order;
    int m_Flags;
    int m_Mask;
};

// The registry refers to clients by address, and the clients are locals of the test bodies. They
// are gone by the time TearDown runs, so nothing there may update or notify this registry.
class GIRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // The light manager is global and may exist already from an earlier test, so it is made
        // only when missing and is not destroyed in TearDown.
        if (GetLightManagerPtr() == nullptr)
            CreateLightManager();
        s_Calls.clear();
    }
    void TearDown() override
    {
        // A light left behind would still be in the light manager and would be reported to the
        // clients of later tests.
        for (Orvix::GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
    }
    // Makes an active object with a light on it and records the object for TearDown, so callers
    // never destroy it themselves. The reference stays valid until then.
    Light& NewLight(int type, int lightmapping = kGILightRealtime)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("light", true, 0, "Transform", "Light", nullptr);
        objects.push_back(go);
        Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        light.SetType(type);
        light.SetLightmapping(lightmapping);
        return light;
    }
    static Transform& TransformOf(Light& light) { return *light.GetGameObjectPtr()->GetTransformComponent(); }

    GIManagerRegistry registry;
    std::vector<Orvix::GameObject*> objects;
};

TEST_F(GIRegistryTest, ClientsRunInOrderAndOnlyWhenAnyIsActive)
{
    RecordingClient late("late", 5, kGIUpdateHook | kGIUpdateFrame);
    RecordingClient early("early", 1, kGIUpdateHook);
    RecordingClient middle("middle", 3, kGIUpdateFrame);
    // Added out of order on purpose: the registry has to sort by GetOrder (1, 3, 5), not by the
    // order of the Add calls.
    registry.Add(late);
    registry.Add(early);
    registry.Add(middle);
    UpdateGIManagers(registry);
    // Hooks run for all clients before the first frame update, so late:hook comes ahead of
    // middle:update although middle has the lower order. A client is called only for the phases in
    // its flags: early has no update and middle no hook.
    EXPECT_EQ((std::vector<std::string>{"early:hook", "late:hook", "middle:update", "late:update"}), s_Calls);

    s_Calls.clear();
    // Scene loads go to the clients in order whatever their update flags are.
    NotifyGISceneLoaded(registry, "Scenes/Level1");
    EXPECT_EQ((std::vector<std::string>{"early:loaded:Scenes/Level1", "middle:loaded:Scenes/Level1",
                                        "late:loaded:Scenes/Level1"}),
              s_Calls);

    s_Calls.clear();
    // With no active client the whole update is skipped, even though a new light has appeared.
    late.active = early.active = middle.active = false;
    NewLight(kLightTypePoint);
    UpdateGIManagers(registry);
    EXPECT_TRUE(s_Calls.empty());

    // Removing the middle client closes the gap and keeps the others in order.
    registry.Remove(middle);
    ASSERT_EQ(2u, registry.GetCount());
    EXPECT_EQ(&early, &registry.GetClient(0));
    EXPECT_EQ(&late, &registry.GetClient(1));
}

TEST_F(GIRegistryTest, ADisabledLightIsRemovedAndComesBackWithTheSameHash)
{
    RecordingClient client("c", 0, kGIUpdateLights);
    registry.Add(client);
    Light& light = NewLight(kLightTypePoint);
    NewLight(kLightTypePoint, kGILightBaked); // outside the mask: never reported
    UpdateGIManagers(registry);
    ASSERT_EQ(1u, client.lastAdded.size());
    EXPECT_EQ(light.GetInstanceID(), client.lastAdded[0].instanceID);
    EXPECT_EQ(1, client.lastCount);
    // Kept to show that the hash depends on the light's state alone: switching it off and on again
    // must give the same value.
    const Hash128 hash = client.lastAdded[0].guid;

    UpdateGIManagers(registry);
    EXPECT_EQ(1, client.lightUpdates); // nothing changed

    // A disabled light leaves the set through the removed list. The added list is empty because
    // the new report replaced the old one.
    light.SetEnabled(false);
    UpdateGIManagers(registry);
    ASSERT_EQ(1u, client.lastRemoved.size());
    EXPECT_TRUE(client.lastAdded.empty());
    EXPECT_EQ(hash, client.lastRemoved[0].guid);
    EXPECT_EQ(0u, client.GetLightSet().size());

    light.SetEnabled(true);
    UpdateGIManagers(registry);
    ASSERT_EQ(1u, client.lastAdded.size());
    EXPECT_EQ(hash, client.lastAdded[0].guid);

    // Deactivating the object counts as removal just like disabling the component. The reports so
    // far are add, remove, add, remove, which makes 4; the unchanged update added none.
    light.GetGameObjectPtr()->SetActive(false);
    UpdateGIManagers(registry);
    EXPECT_EQ(1u, client.lastRemoved.size());
    EXPECT_EQ(4, client.lightUpdates);
}

// A light that moves every frame is reported every frame, and once the
// lists have their room a frame of that allocates nothing on the heap.
TEST_F(GIRegistryTest, AWarmFrameWithALightMovingEveryFrameAllocatesNothing)
{
    RecordingClient client("c", 0, kGIUpdateLights | kGIUpdateEnvironment);
    registry.Add(client);
    Light& moving = NewLight(kLightTypePoint);
    NewLight(kLightTypeSpot);
    const Vector3f places[] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.0f, 0.0f)};
    // Warm-up: the lists grow to their working size here. It ends on frame 3 at places[1], and the
    // counted loop starts at places[0], so the light really moves in every counted frame too.
    for (int frame = 0; frame < 4; ++frame)
    {
        TransformOf(moving).SetLocalPosition(places[frame % 2]);
        UpdateGIManagers(registry);
    }
    const int updatesBefore = client.lightUpdates;

    SetAllocationCounting(true);
    for (int frame = 0; frame < 6; ++frame)
    {
        TransformOf(moving).SetLocalPosition(places[frame % 2]);
        UpdateGIManagers(registry);
    }
    // Counting stops before the expectations, whose own allocations must not be taken for the
    // registry's.
    SetAllocationCounting(false);

    EXPECT_EQ(updatesBefore + 6, client.lightUpdates);
    // Only the moving light is in the last report; the spot light has not changed and is not sent
    // again, though both remain in the client's set of 2.
    ASSERT_EQ(1u, client.lastAdded.size());
    EXPECT_EQ(moving.GetInstanceID(), client.lastAdded[0].instanceID);
    EXPECT_EQ(2u, client.GetLightSet().size());
    ExpectNoHeapAllocationsCounted(true);
}

TEST_F(GIRegistryTest, ADirectionalLightsHashIgnoresPositionButNotRotation)
{
    Light& sun = NewLight(kLightTypeDirectional);
    const Hash128 before = ComputeLightHash(sun);
    TransformOf(sun).SetLocalPosition(Vector3f(10.0f, -3.0f, 2.0f));
    EXPECT_EQ(before, ComputeLightHash(sun));
    TransformOf(sun).SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f));
    EXPECT_NE(before, ComputeLightHash(sun));

    Light& point = NewLight(kLightTypePoint);
    const Hash128 pointBefore = ComputeLightHash(point);
    // The hash works on rounded positions, so a shift of 0.0001 from the origin leaves it alone
    // while a shift of 1 changes it. This keeps tiny jitter from being reported as a change.
    TransformOf(point).SetLocalPosition(Vector3f(0.0001f, 0.0f, 0.0f)); // below a thousandth
    EXPECT_EQ(pointBefore, ComputeLightHash(point));
    TransformOf(point).SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_NE(pointBefore, ComputeLightHash(point));
    point.SetRange(3.0f);
    // A fresh baseline taken after the range change, so that the next comparison sees the bounce
    // intensity alone.
    const Hash128 ranged = ComputeLightHash(point);
    point.SetBounceIntensity(2.0f);
    EXPECT_NE(ranged, ComputeLightHash(point));
}

TEST_F(GIRegistryTest, TheSameLightsInAnotherOrderAreNoChange)
{
    RecordingClient client("c", 0, kGIUpdateLights);
    registry.Add(client);
    Light& a = NewLight(kLightTypePoint);
    Light& b = NewLight(kLightTypeSpot);
    UpdateGIManagers(registry);
    EXPECT_EQ(1, client.lightUpdates);
    // Taking the light out and putting it back between two updates turns the manager's list from
    // a, b into b, a. The lights are compared as a set, so no report follows and the count stays
    // 1.
    GetLightManager().RemoveLight(a);
    GetLightManager().AddLight(a); // now after b
    UpdateGIManagers(registry);
    EXPECT_EQ(1, client.lightUpdates);
    (void)b;
}

TEST_F(GIRegistryTest, AnAreaLightCountsAsBaked)
{
    RecordingClient client("c", 0, kGIUpdateLights, kGILightBaked);
    registry.Add(client);
    // The light is set to realtime and the client's mask asks for baked lights only, so it can
    // arrive only because its area type overrides the setting.
    NewLight(kLightTypeArea, kGILightRealtime);
    UpdateGIManagers(registry);
    EXPECT_EQ(1u, client.lastAdded.size());
}

TEST_F(GIRegistryTest, EnvironmentHashes)
{
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, settings);
    settings->m_AmbientMode = 3; // flat
    settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f);
    // Zero intensity makes the ambient light black, and black has the invalid, all-zero hash. A
    // black colour at full intensity gives the same further down.
    settings->m_AmbientIntensity = 0.0f;
    EXPECT_FALSE(ComputeEnvironmentHash(*settings).IsValid());
    settings->m_AmbientIntensity = 2.0f;
    const Hash128 flat = ComputeEnvironmentHash(*settings);
    EXPECT_TRUE(flat.IsValid());
    // Only the product of colour and intensity counts.
    settings->m_AmbientSkyColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 2.0f);
    // Before, 0.5 x 2 and 0.25 x 2 gave 1.0 and 0.5; now the colour holds 1.0 and 0.5 at intensity
    // 1. Alpha matches as well, with 1 x 2 against 2 x 1.
    settings->m_AmbientIntensity = 1.0f;
    EXPECT_EQ(flat, ComputeEnvironmentHash(*settings));
    settings->m_AmbientSkyColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(ComputeEnvironmentHash(*settings).IsValid());
    DestroySingleObject(settings);
}

TEST_F(GIRegistryTest, AMaterialHashSeesScaleAndOffsetButNotTheTexture)
{
    Orvix::Material* material = static_cast<Orvix::Material*>(
        Object::CreateByClassID(ClassID_Material, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, material);
    OrvixPropertySheet& saved = material->GetWritableSavedProperties();
    const int mainTex = FastPropertyName::Intern("_MainTex");
    saved.m_TexEnvs[mainTex] = OrvixTexEnv();
    saved.m_Floats[FastPropertyName::Intern("_Glossiness")] = 0.5f;
    const Hash128 first = ComputeMaterialHash(material);
    EXPECT_TRUE(first.IsValid());
    // Only the texture reference changes here, so an equal hash shows that the reference is left
    // out while the offset below is counted.
    saved.m_TexEnvs[mainTex].m_Texture.SetInstanceID(1234);
    EXPECT_EQ(first, ComputeMaterialHash(material));
    saved.m_TexEnvs[mainTex].m_Offset = Vector2f(0.5f, 0.0f);
    EXPECT_NE(first, ComputeMaterialHash(material));
    EXPECT_FALSE(ComputeMaterialHash(nullptr).IsValid());
    DestroySingleObject(material);
}

TEST_F(GIRegistryTest, TheClientKeepsTheEnvironmentItWasGiven)
{
    RecordingClient client("c", 0, kGIUpdateEnvironment);
    registry.Add(client);
    UpdateGIManagers(registry);
    EXPECT_EQ(0, client.environmentUpdates); // no render settings: zero, as held
    Hash128 hash;
    // One word other than zero is enough to make the held hash differ from the environment's zero
    // hash, so the next update has to set it back.
    hash.hashData.u32[2] = 7;
    client.SetEnvironment(hash);
    UpdateGIManagers(registry);
    // One call is the test's own and the other is the registry's, which returned the client to the
    // zero hash.
    EXPECT_EQ(2, client.environmentUpdates);
    EXPECT_FALSE(client.GetCurrentEnvironmentHash().IsValid());
    client.Reset();
    EXPECT_EQ(0u, client.GetLightSet().size());
}

// The module's services answer for the registry the runtime start-up made.
TEST_F(GIRegistryTest, TheModuleReportsScenesToTheRegistry)
{
    ASSERT_TRUE(HasGIManagerRegistry());
    EXPECT_TRUE(GetGIServices().IsSystemActive());
    // No update flags are needed to hear about scene loads.
    RecordingClient client("c", 0, 0);
    GetGIManagerRegistry()->Add(client);
    GetGIServices().NotifyLevelLoaded("mainData");
    EXPECT_EQ((std::vector<std::string>{"c:loaded:mainData"}), s_Calls);
    // This registry outlives the test, so the local client has to be taken out before it goes out
    // of scope. The check above is an EXPECT, which lets this line run even when it fails.
    GetGIManagerRegistry()->Remove(client);
}
}
