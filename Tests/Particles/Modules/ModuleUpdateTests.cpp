/*
 * Exercises the particle modules on hand-filled storage, without a running particle system, and
 * compares what they write with values worked out by hand. FillStorage supplies a known start
 * state, a module gets its curves, and Update runs over a half-open index range with the system's
 * settings and runtime state beside it. Velocity modules write animatedVelocity, forces and the
 * clamp write velocity, rotation writes the kept spin, and size and colour scale arrays passed in
 * by the caller. TurnEmitter matters where module space and simulation space differ, since an
 * unturned emitter would hide a missing conversion.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "Runtime/Core/Services/WindZoneServices.h"
#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/ColorModules.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/RotationModules.h"
#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace module_update_tests
{
// n particles at rest, half way through a life of 2 s, seeds 1, 2, ...
void FillStorage(ParticleStorage& storage, size_t n)
{
    // Resizing comes first because the loop writes by index. A test may call this again on the
    // same storage to restart from rest; the rotational speed is not reset here.
    storage.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        storage.position[i] = Vector3f::zero;
        storage.velocity[i] = Vector3f::zero;
        storage.animatedVelocity[i] = Vector3f::zero;
        storage.rotation[i] = 0.0f;
        storage.size[i] = 1.0f;
        storage.color[i] = ColorRGBA32(255, 255, 255, 255);
        // Seeds differ per particle and are fixed, so a test can repeat a module's random draw
        // from the seed alone.
        storage.randomSeed[i] = static_cast<uint32_t>(i + 1);
        // lifetime is the time left, so the age is startLifetime - lifetime = 2 - 1 = 1 s.
        storage.lifetime[i] = 1.0f;
        storage.startLifetime[i] = 2.0f;
    }
}

// An emitter turned 90 degrees about y (x -> -z, z -> x).
void TurnEmitter(ParticleSystemRuntimeState& state)
{
    const float h = std::sqrt(0.5f);
    // The offset of 4 along x must not show up in any velocity or force: directions are turned,
    // never moved.
    state.localToWorld.SetTR(Vector3f(4.0f, 0.0f, 0.0f), Quaternionf(0.0f, h, 0.0f, h));
    // The fixtures' matrices are rigid moves, which always invert.
    (void)InvertMatrix3x4(state.localToWorld, state.worldToLocal);
}

void SetConstant(MinMaxCurve& curve, float v) { curve.SetScalar(v); }

TEST(VelocityModuleTest, ConstantsAddToTheAnimatedVelocityInTheRightSpace)
{
    // A conversion is due only when the two spaces differ. Module local and system world turns x
    // by localToWorld into (0, 0, -1); module world and system local uses the inverse and gives
    // (0, 0, 1). When both agree the vector stays (1, 0, 0).
    struct Case
    {
        bool moduleWorld;
        bool systemLocal;
        Vector3f expected;
    } cases[] = {{false, true, Vector3f(1, 0, 0)}, {true, false, Vector3f(1, 0, 0)}, {false, false, Vector3f(0, 0, -1)},
                 {true, true, Vector3f(0, 0, 1)}};
    for (const Case& c : cases)
    {
        VelocityModule module;
        SetConstant(module.x, 1.0f);
        SetConstant(module.y, 0.0f);
        SetConstant(module.z, 0.0f);
        module.inWorldSpace = c.moduleWorld;
        ParticleSystemMainState main;
        main.moveWithTransform = c.systemLocal;
        ParticleSystemRuntimeState state;
        TurnEmitter(state);
        ParticleStorage storage;
        FillStorage(storage, 3);
        // A non-zero own velocity on one particle shows that the module writes animatedVelocity
        // alone.
        storage.velocity[1] = Vector3f(0.0f, 7.0f, 0.0f);
        module.Update(main, state, storage, 0, 3);
        for (int i = 0; i < 3; ++i)
        {
            // The turn uses a rounded square root, so the components are compared with a
            // tolerance.
            EXPECT_NEAR(c.expected.x, storage.animatedVelocity[i].x, 1e-6f);
            EXPECT_NEAR(c.expected.z, storage.animatedVelocity[i].z, 1e-6f);
        }
        EXPECT_EQ(Vector3f(0.0f, 7.0f, 0.0f), storage.velocity[1]) << "the own velocity is untouched";
    }
}

TEST(VelocityModuleTest, TwoCurvesKeepEachParticlesPlaceBetweenThem)
{
    VelocityModule module;
    module.x.minMaxState = kMinMaxTwoCurves;
    MinMaxCurve::SetConstantCurve(module.x.minCurve, module.x.minForm, 0.0f);
    MinMaxCurve::SetConstantCurve(module.x.maxCurve, module.x.maxForm, 2.0f);
    for (MinMaxCurve* c : {&module.y, &module.z})
    {
        c->minMaxState = kMinMaxTwoCurves;
        MinMaxCurve::SetConstantCurve(c->maxCurve, c->maxForm, 0.0f);
    }
    // Built after the curves are assigned, since the result describes those curves; isOptimized
    // records whether the build succeeded.
    for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
        c->isOptimized = c->BuildOptimized();
    ParticleSystemMainState main;
    ParticleSystemRuntimeState state;
    ParticleStorage storage;
    FillStorage(storage, 4);
    module.Update(main, state, storage, 0, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        // Repeats the module's draw: the particle's seed plus the same offset, then the first
        // float. Between curves at 0 and 2 the value is 0 + 2 x r, so a draw of 0.25 gives 0.5.
        // The offset here has to match the one the module uses, or the two draws part.
        ParticleRandom random(storage.randomSeed[i] + 0xE0FBD834u);
        EXPECT_NEAR(2.0f * random.GetFloat(), storage.animatedVelocity[i].x, 1e-5f) << i;
    }
}

// The analytic rebuild evaluates each axis by its own curve and random value:
// an axis between two curves keeps its blend although the others hold one curve.
TEST(VelocityModuleTest, TheRebuildGivesEachAxisItsOwnCurvesValue)
{
    VelocityModule module;
    module.x.minMaxState = kMinMaxTwoCurves;
    MinMaxCurve::SetConstantCurve(module.x.minCurve, module.x.minForm, 0.0f);
    MinMaxCurve::SetConstantCurve(module.x.maxCurve, module.x.maxForm, 2.0f);
    for (MinMaxCurve* c : {&module.y, &module.z})
    {
        // y and z hold one curve while x holds two, so a state read from one axis and applied to
        // the others would lose the blend on x.
        c->minMaxState = kMinMaxCurve;
        MinMaxCurve::SetConstantCurve(c->maxCurve, c->maxForm, 0.0f);
    }
    for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
        c->isOptimized = c->BuildOptimized();
    ParticleSystemMainState main;
    ParticleSystemRuntimeState state;
    ParticleStorage storage;
    FillStorage(storage, 4);
    // Takes no index range and no time step: it covers the whole storage and works from each
    // particle's age. With an age of 1 s and a constant velocity, the distance travelled has the
    // same number as the velocity.
    module.UpdateProcedural(main, state, storage);
    for (size_t i = 0; i < 4; ++i)
    {
        ParticleRandom random(storage.randomSeed[i] + 0xE0FBD834u);
        const float r = random.GetFloat();
        EXPECT_NEAR(2.0f * r, storage.animatedVelocity[i].x, 1e-5f) << i;
        EXPECT_NEAR(2.0f * r, storage.position[i].x, 1e-5f) << "one second at that speed, " << i;
    }
}

TEST(ForceModuleTest, AConstantForceChangesEveryVelocityByItsStep)
{
    ForceModule module;
    SetConstant(module.x, 0.0f);
    SetConstant(module.y, -9.81f);
    SetConstant(module.z, 0.0f);
    ParticleSystemMainState main;
    ParticleSystemRuntimeState state;
    ParticleStorage storage;
    FillStorage(storage, 5);
    // The change is force x step: -9.81 x 0.02 = -0.1962. The particles start at rest, so the
    // velocity afterwards is the change itself.
    module.Update(main, state, storage, 0, 5, 0.02f);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(-0.1962f, storage.velocity[i].y, 1e-6f);
}

TEST(ForceModuleTest, AWorldForceOnALocalSystemTurnsIntoTheEmittersFrame)
{
    ForceModule module;
    SetConstant(module.x, 1.0f);
    SetConstant(module.y, 0.0f);
    SetConstant(module.z, 0.0f);
    module.inWorldSpace = true;
    ParticleSystemMainState main; // local simulation
    ParticleSystemRuntimeState state;
    TurnEmitter(state);
    ParticleStorage storage;
    FillStorage(storage, 1);
    // A step of 1 s makes the velocity equal the force as seen by the emitter. The emitter's z
    // axis points along world x, so a world push along x arrives as local +z.
    module.Update(main, state, storage, 0, 1, 1.0f);
    EXPECT_NEAR(0.0f, storage.velocity[0].x, 1e-6f);
    EXPECT_NEAR(1.0f, storage.velocity[0].z, 1e-6f);
}

TEST(ForceModuleTest, RandomizingPerFrameDrawsFreshValuesEachStep)
{
    for (bool perFrame : {false, true})
    {
        ForceModule module;
        module.randomizePerFrame = perFrame;
        for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
        {
            c->minMaxState = kMinMaxTwoScalars;
            MinMaxCurve::SetConstantCurve(c->minCurve, c->minForm, 0.0f);
            MinMaxCurve::SetConstantCurve(c->maxCurve, c->maxForm, 10.0f);
            c->isOptimized = c->BuildOptimized();
        }
        ParticleSystemMainState main;
        ParticleSystemRuntimeState state;
        ParticleStorage storage;
        FillStorage(storage, 1);
        // Nothing about the particle changes between the two calls: same seed, same age, same
        // step. Without randomizePerFrame both therefore draw the same force.
        module.Update(main, state, storage, 0, 1, 1.0f);
        const float first = storage.velocity[0].x;
        module.Update(main, state, storage, 0, 1, 1.0f);
        // Velocity accumulates, so the first step's share is taken off to leave the second step's
        // own change.
        const float second = storage.velocity[0].x - first;
        if (perFrame)
            EXPECT_NE(first, second);
        else
            EXPECT_FLOAT_EQ(first, second);
    }
}

TEST(ExternalForcesModuleTest, WindZonesPushByStrengthAndFadeWithDistance)
{
    ExternalForcesModule module;
    module.multiplier = 0.5f;
    ParticleSystemMainState main;
    main.moveWithTransform = false;
    ParticleSystemRuntimeState state;
    state.bounds = MinMaxAABB(Vector3f(-20, -20, -20), Vector3f(20, 20, 20));
    // The fields are position, direction, mode, radius and strength; mode 0 is directional and
    // mode 1 spherical. The radius of 0 does not stop a directional zone. Its push is strength x
    // multiplier x step = 2 x 0.5 x 0.1 = 0.1 along z.
    ParticleWindZone directional = {Vector3f::zero, Vector3f(0, 0, 1), 0, 0.0f, 2.0f};
    state.windZones.push_back(directional);
    ParticleStorage storage;
    FillStorage(storage, 1);
    module.Update(main, state, storage, 0, 1, 0.1f);
    EXPECT_NEAR(0.1f, storage.velocity[0].z, 1e-6f);

    state.windZones.clear();
    ParticleWindZone sphere = {Vector3f::zero, Vector3f(0, 0, 1), 1, 10.0f, 4.0f};
    state.windZones.push_back(sphere);
    // Refilled so that the push from the directional zone does not carry over into the sphere's
    // results.
    FillStorage(storage, 3);
    storage.position[0] = Vector3f(5.0f, 0.0f, 0.0f);
    storage.position[1] = Vector3f(12.0f, 0.0f, 0.0f);
    storage.position[2] = Vector3f::zero;
    module.Update(main, state, storage, 0, 3, 1.0f);
    // Strength x multiplier is 4 x 0.5 = 2. At distance 5 of radius 10 the factor 0.75 fits 1 -
    // (5/10)^2; a linear fade would give 0.5.
    EXPECT_NEAR(-0.75f * 2.0f, storage.velocity[0].x, 1e-5f) << "towards the centre, 0.75 of the strength";
    EXPECT_EQ(Vector3f::zero, storage.velocity[1]) << "outside the radius";
    // At the centre there is no direction to push along, so the result has to be exactly zero and
    // not a NaN from normalizing a zero vector.
    EXPECT_EQ(Vector3f::zero, storage.velocity[2]) << "at the centre";

    // The particle lies well inside the sphere, yet gets no push: the zone is tested against
    // state.bounds before any particle is looked at. The bounds must therefore be current when
    // Update runs.
    state.bounds = MinMaxAABB(Vector3f(100, 100, 100), Vector3f(101, 101, 101));
    FillStorage(storage, 1);
    storage.position[0] = Vector3f(5.0f, 0.0f, 0.0f);
    module.Update(main, state, storage, 0, 1, 1.0f);
    EXPECT_EQ(Vector3f::zero, storage.velocity[0]) << "the sphere misses the system's box";
}

// The scene's wind zones as a fixed list.
class ListedWindZones : public WindZoneServices
{
public:
    size_t GetWindZoneCount() override { return zones.size(); }
    // The index is not checked, so callers must stay below GetWindZoneCount. The sample is
    // returned by value, and later edits to zones do not reach a sample already taken.
    WindZoneSample GetWindZone(size_t index) override { return zones[index]; }
    std::vector<WindZoneSample> zones;
};

TEST(ExternalForcesModuleTest, TheSceneZonesBecomeRecordsWithTheirPulsedStrength)
{
    ListedWindZones scene;
    // Without pulse frequency the pulse stands at its peak, 1 + magnitude x 0.999.
    scene.zones.push_back({Vector3f(9, 9, 9), Vector3f(1, 0, 0), 0, 5.0f, 2.0f, 0.0f, 0.0f});
    scene.zones.push_back({Vector3f(1, 2, 3), Vector3f(0, 0, 2), 1, 7.0f, 3.0f, 0.5f, 0.0f});
    // scene is declared before the override, so it is destroyed after it and the slot never refers
    // to a dead object.
    ScopedServiceOverride<WindZoneServices> scoped(GetWindZoneServicesSlot(), scene);
    ExternalForcesModule module;
    module.multiplier = 0.5f;
    ParticleSystemRuntimeState state;
    // Replaces the records in the state with the scene's current zones. The multiplier is not
    // folded in: the directional zone keeps strength 2 although the multiplier is 0.5, which
    // Update applies later.
    module.CollectWindZones(state);
    ASSERT_EQ(2u, state.windZones.size());
    // Both references point into state.windZones and must not be used after the second
    // CollectWindZones below, which changes that vector.
    const ParticleWindZone& directional = state.windZones[0];
    EXPECT_EQ(Vector3f(9, 9, 9), directional.position);
    EXPECT_EQ(Vector3f(1, 0, 0), directional.direction);
    EXPECT_EQ(0, directional.mode);
    EXPECT_EQ(5.0f, directional.radius);
    EXPECT_FLOAT_EQ(2.0f, directional.strength);
    const ParticleWindZone& sphere = state.windZones[1];
    EXPECT_EQ(Vector3f(1, 2, 3), sphere.position);
    // The direction is copied as given, with its length of 2, and not normalized.
    EXPECT_EQ(Vector3f(0, 0, 2), sphere.direction);
    EXPECT_EQ(1, sphere.mode);
    EXPECT_EQ(7.0f, sphere.radius);
    // 3 x (1 + 0.5 x 0.999) = 4.4985.
    EXPECT_FLOAT_EQ(3.0f * (1.0f + 0.5f * 0.999f), sphere.strength);

    // Directional wind 2 at multiplier 0.5 adds the direction x 1 x dt; the
    // sphere does not reach the box.
    ParticleSystemMainState main;
    main.moveWithTransform = false;
    state.bounds = MinMaxAABB(Vector3f(100, 100, 100), Vector3f(101, 101, 101));
    ParticleStorage storage;
    FillStorage(storage, 2);
    module.Update(main, state, storage, 0, 2, 0.1f);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(0.1f, storage.velocity[i].x, 1e-6f) << i;
        EXPECT_EQ(0.0f, storage.velocity[i].y) << i;
        EXPECT_EQ(0.0f, storage.velocity[i].z) << i;
    }

    // A scene without zones leaves no records.
    scene.zones.clear();
    // Collecting again drops the two earlier records instead of adding to them.
    module.CollectWindZones(state);
    EXPECT_TRUE(state.windZones.empty());
}

TEST(ClampVelocityModuleTest, TheExcessIsDampenedEachStep)
{
    ClampVelocityModule module;
    SetConstant(module.magnitude, 5.0f);
    module.dampen = 0.5f;
    ParticleSystemMainState main;
    ParticleSystemRuntimeState state;
    ParticleStorage storage;
    FillStorage(storage, 1);
    storage.velocity[0] = Vector3f(0.0f, 8.0f, 0.0f);
    // The new speed is limit + (speed - limit) x (1 - dampen): 5 + 3 x 0.5 = 6.5, then 5 + 1.5 x
    // 0.5 = 5.75, then 5.375. The speed nears the limit without reaching it while dampen is below
    // 1.
    const float expected[] = {6.5f, 5.75f, 5.375f};
    for (float e : expected)
    {
        // No time step is passed, so the dampening counts per call: more calls per second slow a
        // particle sooner.
        module.Update(main, state, storage, 0, 1);
        EXPECT_NEAR(e, storage.velocity[0].y, 1e-5f);
    }

    module.dampen = 1.0f;
    storage.velocity[0] = Vector3f(0.0f, 0.0f, 6.0f);
    // The limit applies to own plus animated velocity: 6 + 4 = 10 is cut to 5, and taking off the
    // animated 4 leaves 1 to store.
    storage.animatedVelocity[0] = Vector3f(0.0f, 0.0f, 4.0f);
    module.Update(main, state, storage, 0, 1);
    EXPECT_NEAR(1.0f, storage.velocity[0].z, 1e-5f) << "the total is clamped, the animated part taken off again";

    // Each axis now has its own limit on its absolute value, and the sign is kept: 3 becomes 1,
    // -0.5 stays, -4 becomes -1. dampen is still 1, so the excess goes in one step.
    module.separateAxis = true;
    SetConstant(module.x, 1.0f);
    SetConstant(module.y, 1.0f);
    SetConstant(module.z, 1.0f);
    storage.velocity[0] = Vector3f(3.0f, -0.5f, -4.0f);
    // Cleared because the animated 4 on z would otherwise count towards the total of that axis.
    storage.animatedVelocity[0] = Vector3f::zero;
    module.Update(main, state, storage, 0, 1);
    EXPECT_EQ(Vector3f(1.0f, -0.5f, -1.0f), storage.velocity[0]);
}

TEST(ClampVelocityModuleTest, PerAxisLimitsInAnotherSpaceKeepAParticleUnderThemUnchanged)
{
    ClampVelocityModule module;
    module.separateAxis = true;
    module.inWorldSpace = true;
    SetConstant(module.x, 100.0f);
    SetConstant(module.y, 100.0f);
    SetConstant(module.z, 1.0f);
    ParticleSystemMainState main; // local simulation, module in world space
    ParticleSystemRuntimeState state;
    TurnEmitter(state);
    ParticleStorage storage;
    FillStorage(storage, 2);
    // In world space this is (0, 2, -0.5), under all three limits, so the way there and back must
    // return it unchanged.
    storage.velocity[0] = Vector3f(0.5f, 2.0f, 0.0f);
    storage.velocity[1] = Vector3f(3.0f, 0.0f, 0.0f); // local +x is world -z: over the z limit
    module.Update(main, state, storage, 0, 2);
    EXPECT_NEAR(0.5f, storage.velocity[0].x, 1e-5f);
    EXPECT_NEAR(2.0f, storage.velocity[0].y, 1e-5f);
    // World z of -3 is cut to -1 and turned back into local x = 1. Compared in local space, 3
    // would pass the x limit of 100 untouched.
    EXPECT_NEAR(1.0f, storage.velocity[1].x, 1e-5f);
}

TEST(ClampVelocityModuleTest, ValidationClampsDampenAndLimits)
{
    struct Case
    {
        float dampen, expected;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}};
    for (const Case& c : cases)
    {
        ClampVelocityModule module;
        module.dampen = c.dampen;
        // A negative limit has no meaning for a speed, so Validate raises it to 0.
        module.magnitude.scalar = -3.0f;
        module.Validate();
        EXPECT_FLOAT_EQ(c.expected, module.dampen);
        EXPECT_FLOAT_EQ(0.0f, module.magnitude.GetScalar());
    }
}

TEST(RotationModulesTest, BothModulesAddToTheSpinWhenItIsKept)
{
    RotationModule rotation;
    SetConstant(rotation.curve, 1.0f);
    RotationBySpeedModule bySpeed;
    SetConstant(bySpeed.curve, 2.0f);
    ParticleStorage storage;
    FillStorage(storage, 2);
    rotation.Update(storage, 0, 2);
    EXPECT_FALSE(storage.usesRotationalSpeed) << "no spin kept: nothing to add to";
    // Spin must be switched on before a module can add to it. The total of 3 is 0 + 1 + 2, so the
    // spin starts at 0 and the earlier Update left nothing behind.
    storage.SetUsesRotationalSpeed();
    rotation.Update(storage, 0, 2);
    bySpeed.Update(storage, 0, 2);
    EXPECT_FLOAT_EQ(3.0f, storage.rotationalSpeed[0]);

    bySpeed.range = Vector2f(3.0f, 1.0f);
    bySpeed.Validate();
    // An upper end below the lower one is moved to 0.001 above it (3 + 0.001), which keeps the
    // width positive for mapping a speed into the range.
    EXPECT_FLOAT_EQ(3.001f, bySpeed.range.y);
}

TEST(RotationModulesTest, SpeedIsMappedThroughTheRange)
{
    RotationBySpeedModule bySpeed;
    bySpeed.curve.minMaxState = kMinMaxCurve;
    Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    keys[0].outSlope = keys[1].inSlope = 1.0f;
    bySpeed.curve.maxCurve.Assign(keys, keys + 2);
    bySpeed.curve.isOptimized = bySpeed.curve.BuildOptimized();
    // The curve is read at (speed - 2) / (4 - 2), held to 0..1: speed 1 gives 0, speed 3 gives
    // 0.5, speed 9 gives 1. All three particles have the same age, so the differences come from
    // speed alone.
    bySpeed.range = Vector2f(2.0f, 4.0f);
    ParticleStorage storage;
    FillStorage(storage, 3);
    storage.SetUsesRotationalSpeed();
    storage.velocity[0] = Vector3f(1.0f, 0.0f, 0.0f);
    storage.velocity[1] = Vector3f(3.0f, 0.0f, 0.0f);
    storage.velocity[2] = Vector3f(9.0f, 0.0f, 0.0f);
    bySpeed.Update(storage, 0, 3);
    EXPECT_NEAR(0.0f, storage.rotationalSpeed[0], 1e-6f);
    EXPECT_NEAR(0.5f, storage.rotationalSpeed[1], 1e-5f);
    EXPECT_NEAR(1.0f, storage.rotationalSpeed[2], 1e-6f);
}

TEST(RenderValueModulesTest, SizeAndColourMultiplyTheDrawnValues)
{
    SizeModule size;
    SetConstant(size.curve, 0.5f);
    ParticleStorage storage;
    FillStorage(storage, 2);
    float sizes[2] = {2.0f, 4.0f};
    // Scales the caller's array in place, so a second call works on the result of the first.
    size.Update(storage, sizes, 0, 2);
    EXPECT_FLOAT_EQ(1.0f, sizes[0]);
    EXPECT_FLOAT_EQ(2.0f, sizes[1]);
    SetConstant(size.curve, -1.0f);
    size.Update(storage, sizes, 0, 2);
    EXPECT_FLOAT_EQ(0.0f, sizes[0]) << "a negative factor counts as 0";

    ColorModule color;
    color.gradient.maxColor = ColorRGBA32(255, 0, 127, 255);
    ColorRGBA32 colors[1] = {ColorRGBA32(200, 200, 200, 200)};
    // The range ends before index 1, which matches the one-element array although the storage
    // holds two particles. Each channel is multiplied as a fraction of 255: 200 x 127 / 255 =
    // 99.6, stored as 100, and alpha is scaled the same way.
    color.Update(storage, colors, 0, 1);
    EXPECT_EQ(ColorRGBA32(200, 0, 100, 200), colors[0]);
}
}
