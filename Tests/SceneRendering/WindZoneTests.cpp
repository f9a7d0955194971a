// Wind zones: the list of enabled zones, the direction and strength they
// give a box, and the pulsing force trees and grass read.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Services/WindZoneServices.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Wind/WindZone.h"
#include "Tests/Camera/CameraTestSupport.h"

namespace wind_zone_tests
{
// Turns local +Z (the zone's forward) onto world +X.
const Quaternionf kFacingPlusX(0.0f, 0.7071068f, 0.0f, 0.7071068f);

// Fixture that owns the game objects behind the zones. The list of enabled zones outlives a single
// test, so each object made here is destroyed in TearDown; a zone left behind would upset the
// tests that start by expecting an empty list.
class WindZoneTest : public ::testing::Test
{
protected:
    void SetUp() override { CameraTest::EnsureClassesReady(); }
    void TearDown() override
    {
        for (Orvix::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
    }
    // Builds an object holding a Transform and a WindZone, and returns the zone by reference. The
    // zone is already enabled and listed when its mode is written, and the reference stays good
    // until TearDown because m_Objects keeps the object.
    WindZone& MakeZone(int mode, const Vector3f& position, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        // The component names end with nullptr, which closes the argument list.
        Orvix::GameObject* go = CreateGameObjectWithComponents("wind", true, 0, "Transform", "WindZone", nullptr);
        m_Objects.push_back(go);
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetRotation(rotation);
        WindZone& zone = *static_cast<WindZone*>(go->QueryComponentExactClassID(ClassID_WindZone));
        zone.m_Mode = mode;
        return zone;
    }
    std::vector<Orvix::GameObject*> m_Objects;
};

TEST_F(WindZoneTest, ANewZoneHasTheDefaultsAndJoinsTheListWhileEnabled)
{
    EXPECT_TRUE(GetWindZones().empty());
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), ComputeTotalWindForce(box, 3.0f)) << "no zones, no wind";
    WindZone& first = MakeZone(kWindZoneDirectional, Vector3f(0, 0, 0));
    WindZone& second = MakeZone(kWindZoneSpherical, Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(20.0f, first.m_Radius);
    EXPECT_FLOAT_EQ(1.0f, first.m_WindMain);
    EXPECT_FLOAT_EQ(1.0f, first.m_WindTurbulence);
    EXPECT_FLOAT_EQ(0.5f, first.m_WindPulseMagnitude);
    EXPECT_FLOAT_EQ(0.01f, first.m_WindPulseFrequency);
    // An ASSERT, since the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(2u, GetWindZones().size());
    EXPECT_EQ(&first, GetWindZones()[0]);
    first.SetEnabled(false);
    ASSERT_EQ(1u, GetWindZones().size());
    EXPECT_EQ(&second, GetWindZones()[0]);
    first.SetEnabled(true);
    ASSERT_EQ(2u, GetWindZones().size());
    EXPECT_EQ(&first, GetWindZones()[1]) << "re-enabled zones go last";
}

TEST_F(WindZoneTest, ADirectionalZonePulsesAlongItsForwardAxis)
{
    WindZone& zone = MakeZone(kWindZoneDirectional, Vector3f(5, 5, 5), kFacingPlusX);
    zone.m_WindMain = 2.0f;
    const AABB origin(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The sum is the main wind of 2 along +X with no pulse in it, and the zone standing at (5, 5,
    // 5) changes nothing: a directional zone takes its direction from its rotation alone.
    const Vector3f sum = SumWindZones(origin, kWindZoneDirectional);
    EXPECT_NEAR(2.0f, sum.x, 1e-5f);
    EXPECT_NEAR(0.0f, sum.y, 1e-5f);
    EXPECT_NEAR(0.0f, sum.z, 1e-5f);
    EXPECT_EQ(Vector3f(0, 0, 0), SumWindZones(origin, kWindZoneSpherical));
    // Phase 0: pulse 1 + 0.5 x 0.333 x 3.
    const Vector4f force = zone.ComputeWindForce(origin, 0.0f);
    // Main wind 2 x pulse 1.4995 = 2.999, all of it on x.
    EXPECT_NEAR(2.999f, force.x, 1e-4f);
    EXPECT_NEAR(0.0f, force.y, 1e-5f);
    EXPECT_NEAR(0.0f, force.z, 1e-5f);
    // The w component is the turbulence (1 by default) times the same pulse, so the main wind of 2
    // does not show in it.
    EXPECT_NEAR(1.4995f, force.w, 1e-5f);
    // The box's place and the time move the phase.
    const AABB elsewhere(Vector3f(10, 0, 0), Vector3f(1, 1, 1));
    // A box moved 10 along x gives a phase of 1 at time 0.
    const float phase = 1.0f;
    const float pulse = 1.0f + 0.5f * 0.333f * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase));
    EXPECT_NEAR(1.0f * pulse, zone.ComputeWindForce(elsewhere, 0.0f).w, 1e-5f);
    // Pulse frequency 0.01 x time 100 x pi gives a phase of pi. The cosines are then about -1,
    // 0.383 and 0.988, so the pulse falls to about 1.062.
    const float later = 0.01f * 100.0f * 3.1415927f;
    const float pulseLater =
        1.0f + 0.5f * 0.333f * (std::cos(later) + std::cos(0.375f * later) + std::cos(0.05f * later));
    EXPECT_NEAR(pulseLater, ComputeTotalWindForce(origin, 100.0f).w, 1e-5f);
}

TEST_F(WindZoneTest, ASphericalZoneFadesWithDistanceAndPointsAtTheRaisedCentre)
{
    WindZone& zone = MakeZone(kWindZoneSpherical, Vector3f(-10, 0, 0));
    // The second vector is the half size: the box spans x from 0 to 2, which puts its near face at
    // x = 0.
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 1)); // its near face is 10 from the zone
    Vector3f direction;
    float strength = 0.0f;
    ASSERT_TRUE(zone.GetWindDirectionAndStrength(box, direction, strength));
    EXPECT_FLOAT_EQ(1.0f, strength) << "the falloff decides only whether the zone counts";
    // The target is the box's centre raised by 1, half its vertical half size of 2. From the zone
    // at (-10, 0, 0) to (1, 1, 0) is (11, 1, 0).
    const Vector3f towards = Normalize(Vector3f(11, 1, 0));
    EXPECT_NEAR(towards.x, direction.x, 1e-5f);
    EXPECT_NEAR(towards.y, direction.y, 1e-5f);
    zone.m_WindPulseMagnitude = 0.0f; // no pulse: the force is the falloff alone
    const Vector4f force = zone.ComputeWindForce(box, 0.0f);
    // At distance 10 with the default radius of 20 the falloff is 0.75, which agrees with 1 - (10
    // / 20)². Here it scales the force, although the strength above stayed at 1.
    EXPECT_NEAR(0.75f * towards.x, force.x, 1e-5f);
    EXPECT_NEAR(0.75f, force.w, 1e-5f);

    struct Case
    {
        float x;
        // Distances run to the near face at x = 0, so -20 lies exactly on the radius and already
        // counts as out of reach, while -19.9 is just inside.
        bool reaches;
    } cases[] = {{-30.0f, false}, {-20.0f, false}, {-19.9f, true}, {-5.0f, true}};
    for (const Case& c : cases)
    {
        zone.GetGameObject().GetTransform().SetPosition(Vector3f(c.x, 0, 0));
        EXPECT_EQ(c.reaches, zone.GetWindDirectionAndStrength(box, direction, strength)) << c.x;
        // The pulse magnitude is still 0, so w is turbulence times falloff and is above zero
        // exactly when the zone reaches the box.
        EXPECT_EQ(c.reaches, zone.ComputeWindForce(box, 0.0f).w > 0.0f) << c.x;
    }
}

// A zone exactly on the point it blows at has no outward direction: its
// wind is zero, never NaN.
TEST_F(WindZoneTest, AZoneOnItsTargetGivesNoDirectionRatherThanNaN)
{
    const AABB box(Vector3f(3, 0, 3), Vector3f(1, 2, 1));
    WindZone& zone = MakeZone(kWindZoneSpherical, Vector3f(3, 1, 3)); // the raised centre
    // Starting from (9, 9, 9) shows that the call really writes a zero direction and does not
    // merely leave its output alone.
    Vector3f direction(9, 9, 9);
    float strength = 0.0f;
    ASSERT_TRUE(zone.GetWindDirectionAndStrength(box, direction, strength));
    EXPECT_EQ(Vector3f(0, 0, 0), direction);
    const Vector4f force = ComputeTotalWindForce(box, 0.0f);
    for (float v : {force.x, force.y, force.z, force.w})
        EXPECT_FALSE(std::isnan(v));
    EXPECT_EQ(0.0f, force.x);
    EXPECT_GT(force.w, 0.0f) << "the turbulence still blows";
    // A zero radius reaches nothing instead of dividing by zero.
    zone.m_Radius = 0.0f;
    // The zone stands inside the box, at distance 0, and still does not count once its radius is
    // 0.
    EXPECT_FALSE(zone.GetWindDirectionAndStrength(box, direction, strength));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), zone.ComputeWindForce(box, 0.0f));
}

TEST_F(WindZoneTest, OtherModesBlowSphericallyButAreNotSummedWithEither)
{
    // Mode 2 is neither of the two named modes. Each sum picks zones by its own mode and so passes
    // this one over, while the zone's own methods still treat it as spherical.
    WindZone& zone = MakeZone(2, Vector3f(0, 0, -5));
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Vector3f direction;
    float strength = 0.0f;
    ASSERT_TRUE(zone.GetWindDirectionAndStrength(box, direction, strength));
    // From (0, 0, -5) to the raised centre (0, 0.5, 0) is (0, 0.5, 5), whose z is about 0.995 once
    // normalised.
    EXPECT_GT(direction.z, 0.9f) << "outward from the zone, not along its forward axis";
    EXPECT_EQ(Vector3f(0, 0, 0), SumWindZones(box, kWindZoneDirectional));
    EXPECT_EQ(Vector3f(0, 0, 0), SumWindZones(box, kWindZoneSpherical));
    EXPECT_GT(zone.ComputeWindForce(box, 0.0f).z, 0.0f);
}

// Other subsystems read the zones through WindZoneServices, in list order,
// with the world position and the third column of the local-to-world matrix.
TEST_F(WindZoneTest, TheServiceListsTheEnabledZonesWithTheirWorldFrame)
{
    WindZoneServices& wind = GetWindZoneServices();
    ASSERT_EQ(&GetSceneWindZoneServices(), &wind) << "the module installs the scene's zones";
    EXPECT_EQ(0u, wind.GetWindZoneCount());
    WindZone& first = MakeZone(kWindZoneDirectional, Vector3f(1, 2, 3), kFacingPlusX);
    // The scale reaches the sampled forward vector, so its length is 2 here; a reader that needs a
    // unit direction has to normalise it.
    first.GetGameObject().GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    first.m_WindMain = 4.0f;
    first.m_WindPulseMagnitude = 0.25f;
    first.m_WindPulseFrequency = 0.5f;
    WindZone& second = MakeZone(kWindZoneSpherical, Vector3f(-5, 0, 0));
    second.m_Radius = 9.0f;

    ASSERT_EQ(2u, wind.GetWindZoneCount());
    const WindZoneSample a = wind.GetWindZone(0);
    EXPECT_LT(Magnitude(a.position - Vector3f(1, 2, 3)), 1e-5f);
    EXPECT_LT(Magnitude(a.forward - Vector3f(2, 0, 0)), 1e-5f) << "turned onto +x and scaled by 2";
    EXPECT_EQ(kWindZoneDirectional, a.mode);
    EXPECT_EQ(4.0f, a.windMain);
    EXPECT_EQ(0.25f, a.windPulseMagnitude);
    EXPECT_EQ(0.5f, a.windPulseFrequency);
    const WindZoneSample b = wind.GetWindZone(1);
    EXPECT_NEAR(-5.0f, b.position.x, 1e-5f);
    EXPECT_EQ(kWindZoneSpherical, b.mode);
    EXPECT_EQ(9.0f, b.radius);

    first.SetEnabled(false);
    ASSERT_EQ(1u, wind.GetWindZoneCount());
    // The second zone has moved from index 1 to 0. An index names a zone only until the list of
    // enabled zones changes.
    EXPECT_EQ(kWindZoneSpherical, wind.GetWindZone(0).mode);
}
}
