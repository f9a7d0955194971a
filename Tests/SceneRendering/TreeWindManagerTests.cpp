// The tree wind manager: which running wind a tree gets under the scene's
// wind zones, when winds are dropped, and the wind shader properties.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindAsset.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindManager.h"
#include "Runtime/SceneRendering/Wind/WindZone.h"
#include "Tests/Camera/CameraTestSupport.h"

namespace tree_wind_manager_tests
{
// Holds the asset and the wind zones that each test drives a manager with. A test plays frames by
// calling Update with a rising time, then UpdateTreeWind for each tree that still wants wind; an
// entry nobody asked for between two updates is dropped by the second. The zones are never passed
// to the manager, which finds them in the scene, so every zone has to be gone before the next test
// starts.
class TreeWindManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CameraTest::EnsureClassesReady();
        m_Asset = static_cast<SpeedTreeWindAsset*>(
            Object::CreateByClassID(ClassID_SpeedTreeWindAsset, 0, kMemBaseObject, kCreateObjectDefault));
        // With each oscillation rate at 1, a tree's times advance by the seconds elapsed, which
        // lets the tests state them as plain numbers.
        for (int k = 0; k < 10; ++k)
            for (int i = 0; i < 10; ++i)
                m_Asset->m_Wind.m_Params.m_sParams.Oscillation[k][i] = 1.0f;
        m_Asset->SetParamsDirty();
        InitializeWindPropertyNames();
    }
    void TearDown() override
    {
        // Zones left alive would still blow in later tests, and the test without zones would then
        // get a wind.
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        DestroySingleObject(m_Asset);
    }
    // Adds a zone with a radius of 5 and no rotation, and records its object for TearDown. The
    // reference stays valid until then, so a test can change the zone between frames.
    WindZone& MakeZone(int mode, const Vector3f& position, float main)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("wind", true, 0, "Transform", "WindZone", nullptr);
        m_Objects.push_back(go);
        go->GetTransform().SetPosition(position);
        WindZone& zone = *static_cast<WindZone*>(go->QueryComponentExactClassID(ClassID_WindZone));
        zone.m_Mode = mode;
        zone.m_WindMain = main;
        zone.m_Radius = 5.0f;
        return zone;
    }
    SpeedTreeWindAsset* m_Asset = nullptr;
    std::vector<Orvix::GameObject*> m_Objects;
};

// Tree A stands at the origin, within the 5-unit reach of a spherical zone at z = -3, while tree B
// is 100 units away and out of it.
const AABB kTreeA(Vector3f(0, 0, 0), Vector3f(1, 2, 1));
const AABB kTreeB(Vector3f(100, 0, 0), Vector3f(1, 2, 1));

TEST_F(TreeWindManagerTest, NoZonesGiveNoWindAndAZeroedCache)
{
    SpeedTreeWindManager manager;
    // The cache starts with non-zero values so that clearing it can be seen.
    SpeedTreeWindCache cache = {3.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(nullptr, manager.UpdateTreeWind(cache, kTreeA, *m_Asset));
    EXPECT_EQ(0.0f, cache.lastTime);
    EXPECT_EQ(0.0f, cache.times[9]);
    EXPECT_EQ(0u, manager.GetSharedCount());

    MaterialPropertyBlock block;
    // A null entry still writes the full set of 16 properties, with the wind switched off and the
    // values zeroed, rather than leaving the block empty.
    FillWindProperties(block, false, false, nullptr, cache);
    EXPECT_EQ(16, block.GetPropertyCount());
    EXPECT_EQ(0.0f, *block.GetFloat(FastPropertyName::Intern("_WindEnabled")));
    EXPECT_EQ(0.0f, block.GetVector(FastPropertyName::Intern("_ST_WindGlobal"))[2]);
}

// Two trees far apart get the same entry because they use one asset and only a directional zone
// blows.
TEST_F(TreeWindManagerTest, TreesWithOneParameterSetShareOneWindThatIsDroppedWhenUnused)
{
    MakeZone(kWindZoneDirectional, Vector3f(0, 0, 0), 1.0f);
    SpeedTreeWindManager manager;
    SpeedTreeWindCache a = {}, b = {};
    SpeedTreeWindManager::WindData* first = manager.UpdateTreeWind(a, kTreeA, *m_Asset);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, manager.UpdateTreeWind(b, kTreeB, *m_Asset));
    EXPECT_EQ(1u, manager.GetSharedCount());
    EXPECT_EQ(0u, manager.GetInstanceCount());
    EXPECT_EQ(1.0f, first->simulation.m_TargetDirection[2]); // the zone blows along +Z

    // Both trees asked for the entry before this update, so it survives. Tree A's cache was last
    // filled at time 0, and its next request adds 0.5 * 1 = 0.5 to its times.
    manager.Update(0.5f);
    EXPECT_EQ(1u, manager.GetSharedCount());
    EXPECT_EQ(first, manager.UpdateTreeWind(a, kTreeA, *m_Asset));
    EXPECT_EQ(0.5f, a.lastTime);
    EXPECT_NEAR(0.5f, a.times[0], 1e-6f); // one step of half a second at rate 1
    // The cache's lastTime already equals the manager's time, so the step is zero however often a
    // tree asks within one frame.
    manager.UpdateTreeWind(a, kTreeA, *m_Asset);
    EXPECT_NEAR(0.5f, a.times[0], 1e-6f); // the same frame adds nothing

    manager.Update(1.0f); // used since the last update: stays
    manager.Update(1.5f); // not asked for: dropped
    EXPECT_EQ(0u, manager.GetSharedCount());
}

// Tree B is out of the spherical zone's reach and takes the shared wind, while tree A gets an
// instance of its own with both zones added up, hence the greater target strength.
TEST_F(TreeWindManagerTest, ASphericalZoneGivesTheTreeItReachesItsOwnWind)
{
    MakeZone(kWindZoneDirectional, Vector3f(0, 0, 0), 1.0f);
    MakeZone(kWindZoneSpherical, Vector3f(0, 0, -3), 2.0f);
    SpeedTreeWindManager manager;
    SpeedTreeWindCache a = {}, b = {};
    SpeedTreeWindManager::WindData* far = manager.UpdateTreeWind(b, kTreeB, *m_Asset);
    SpeedTreeWindManager::WindData* near = manager.UpdateTreeWind(a, kTreeA, *m_Asset);
    ASSERT_NE(nullptr, near);
    ASSERT_NE(nullptr, far);
    EXPECT_NE(near, far);
    EXPECT_EQ(1u, manager.GetInstanceCount());
    EXPECT_GT(near->simulation.m_TargetStrength, far->simulation.m_TargetStrength);
    // An instance records the bounds of the tree it serves; a shared entry keeps default bounds,
    // which is how the next test tells the two apart.
    EXPECT_EQ(kTreeA, near->bounds);
}

TEST_F(TreeWindManagerTest, ASettledInstanceOnTheGlobalWindAloneGivesWayToTheSharedOne)
{
    // The global wind is 3 long: the settled instance's unit target must be
    // compared with its direction for the instance to be given up.
    MakeZone(kWindZoneDirectional, Vector3f(0, 0, 0), 3.0f);
    WindZone& local = MakeZone(kWindZoneSpherical, Vector3f(0, 0, -3), 2.0f);
    // The responses are set before the first request, and the asset is marked dirty because its
    // hash is cached. The instance has to settle within the four one-second frames below.
    m_Asset->m_Wind.m_Params.m_sParams.m_fStrengthResponse = 0.1f;
    m_Asset->m_Wind.m_Params.m_sParams.m_fDirectionResponse = 0.1f;
    m_Asset->SetParamsDirty();
    SpeedTreeWindManager manager;
    SpeedTreeWindCache a = {};
    SpeedTreeWindManager::WindData* shared = nullptr;
    ASSERT_NE(nullptr, manager.UpdateTreeWind(a, kTreeA, *m_Asset));
    ASSERT_EQ(1u, manager.GetInstanceCount());
    // The zone stays in the scene and within reach, so what the manager has to notice is that it
    // adds nothing, not that it is gone.
    local.m_WindMain = 0.0f; // the spherical zone stops reaching the tree with wind
    for (int frame = 1; frame < 5; ++frame)
    {
        manager.Update(static_cast<float>(frame));
        shared = manager.UpdateTreeWind(a, kTreeA, *m_Asset);
    }
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(AABB(), shared->bounds); // the shared entry, not the instance
    // The last request was answered with the shared entry, so nothing has asked for the instance
    // since the previous update and this one drops it.
    manager.Update(6.0f);
    EXPECT_EQ(0u, manager.GetInstanceCount());
}

TEST_F(TreeWindManagerTest, PropertiesCarryTheSimulationAndTheTreesOwnTimes)
{
    MakeZone(kWindZoneDirectional, Vector3f(0, 0, 0), 1.0f);
    SpeedTreeWindManager manager;
    SpeedTreeWindCache cache = {};
    manager.UpdateTreeWind(cache, kTreeA, *m_Asset);
    manager.Update(2.0f);
    SpeedTreeWindManager::WindData* entry = manager.UpdateTreeWind(cache, kTreeA, *m_Asset);
    ASSERT_NE(nullptr, entry);
    // Set after the last request, which would otherwise advance it. The value exists only in this
    // tree's cache, so finding it in the block shows that the times come from there and not from
    // the shared simulation.
    cache.times[9] = 42.0f;

    MaterialPropertyBlock full;
    FillWindProperties(full, false, false, entry, cache);
    EXPECT_EQ(1.0f, *full.GetFloat(FastPropertyName::Intern("_WindEnabled")));
    EXPECT_EQ(entry->simulation.GetShaderConstants()[2], full.GetVector(FastPropertyName::Intern("_ST_WindVector"))[2]);
    EXPECT_EQ(42.0f, full.GetVector(FastPropertyName::Intern("_ST_WindFrondRipple"))[0]);
    EXPECT_EQ(cache.times[0], full.GetVector(FastPropertyName::Intern("_ST_WindGlobal"))[0]);
    // The hash the block holds after filling must match one computed afresh from its contents.
    const uint32_t hash = full.GetHash();
    EXPECT_EQ(hash, full.ComputeHash());

    MaterialPropertyBlock billboard;
    // The billboard form carries just 4 properties and leaves the tree's time in _ST_WindGlobal at
    // zero.
    FillWindProperties(billboard, false, true, entry, cache);
    EXPECT_EQ(4, billboard.GetPropertyCount());
    EXPECT_EQ(0.0f, billboard.GetVector(FastPropertyName::Intern("_ST_WindGlobal"))[0]);

    MaterialPropertyBlock copied;
    // Copying from the full block must give the same bytes and hash as filling a billboard block
    // directly, so the copy also has to clear the time that the full block carries. The sizes are
    // asserted first because the comparison reads that many 4-byte values from both.
    CopyBillboardWindProperties(copied, full);
    ASSERT_EQ(billboard.GetValues().size(), copied.GetValues().size());
    EXPECT_EQ(0, std::memcmp(billboard.GetValues().data(), copied.GetValues().data(), copied.GetValues().size() * 4));
    EXPECT_EQ(billboard.GetHash(), copied.GetHash());
}
} // namespace tree_wind_manager_tests
