/*
 * These tests build small cars out of game objects, rigid bodies and wheel colliders and compare
 * what the wheel component reports with what the PhysX vehicle behind it holds. A wheel attaches
 * to a body above it as soon as it is added, and the body owns one vehicle whose slots match the
 * wheels' indices. Tests therefore create the body first, add wheels next, and read slots,
 * registry entries and filter data straight from the vehicle. Ground contact, wheel pose under
 * load and driving are checked after stepping the simulation. Settings are stored in the component
 * and survive without a vehicle, while steer, torque and brake inputs live in the vehicle and are
 * lost with it.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/Physics3D/Joints/JointTransfer.h"
#include "Runtime/Physics3D/Wheels/VehicleRegistry.h"
#include "Runtime/Physics3D/Wheels/WheelCollider.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"
#include "Tests/Physics3D/StoredFieldFlags.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace wheel_collider_tests
{
using namespace PhysicsTest;

// Gives the tests a wide static floor to stand on and helpers for wheels and cars. Tests that do
// not want ground contact place their objects at y = 5 or higher.
class WheelColliderTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // A floor whose top is y = 0.
        GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        // The collider is kept so that a ground hit can be compared by pointer, which proves which
        // object a wheel found and not just at what height.
        floorBox = AddBox(*floor, Vector3f(200.0f, 1.0f, 200.0f));
    }

    // The position is in world space although the object becomes a child: callers add the car's
    // own position to the wheel's offset. The wheel looks for its body while it is being added, so
    // the parent needs its Rigidbody before this call.
    WheelCollider* AddWheel(GameObject& parent, const char* name, const Vector3f& at)
    {
        GameObject* go = Make(name, at, &parent.GetTransform());
        return Add<WheelCollider>(*go, ClassID_WheelCollider);
    }

    // A 1000 kg car: a 2 x 0.5 x 4 box body whose wheels (radius 0.4, travel
    // 0.3, rest at half travel) sit at its corners, level with its centre.
    // At rest each wheel centre is 0.15 below its transform, so the body
    // rests at y = 0.55.
    GameObject* MakeCar(const char* name, const Vector3f& at, std::vector<WheelCollider*>& wheels, Rigidbody** body = nullptr)
    {
        // The rest height of 0.55 is the wheel radius 0.4, which puts the wheel centre that far
        // above the floor, plus the 0.15 the centre hangs below its transform.
        GameObject* car = Make(name, at);
        Rigidbody* rb = AddBody(*car);
        AddBox(*car, Vector3f(2.0f, 0.5f, 4.0f));
        rb->SetMass(1000.0f);
        const float xs[] = {-0.9f, 0.9f};
        const float zs[] = {-1.5f, 1.5f};
        // The outer loop runs over z, so slots 0 and 1 are the rear pair at z = -1.5 and slots 2
        // and 3 the front pair, left (x = -0.9) before right. Callers that index the vector depend
        // on this order.
        for (float z : zs)
            for (float x : xs)
            {
                WheelCollider* wheel = AddWheel(*car, "Wheel", at + Vector3f(x, 0.0f, z));
                // A new wheel has radius 0.5, so without this line the car would rest 0.1 higher
                // than the tests expect.
                wheel->SetRadius(0.4f);
                wheels.push_back(wheel);
            }
        // The body is an optional output; a caller that has no use for it passes nothing.
        if (body != nullptr)
            *body = rb;
        return car;
    }

    // Reads world z, which equals the car's forward speed as long as the car has not turned from
    // the heading it was made with.
    static float ForwardSpeed(const Rigidbody& body) { return body.GetVelocity().z; }

    BoxCollider* floorBox = nullptr;
};

// The vehicle is replaced by a larger one when a wheel is added to a full one. The test follows
// the spin of wheel 0 through three such replacements and checks that the registry still has a
// single entry for the body.
TEST_F(WheelColliderTest, WheelsGrowTheVehicleOneSlotAtATimeAndKeepTheirSlotsAndSpin)
{
    GameObject* car = Make("Car", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody* body = AddBody(*car);
    std::vector<WheelCollider*> wheels;
    physx::PxVehicleNoDrive* previous = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        // The spin is written to the old vehicle before the next wheel replaces it. The value
        // changes with the round (4, 5, then 6), so a number left over from an earlier round
        // cannot pass for the one just carried over.
        if (previous != nullptr)
            previous->mWheelsDynData.setWheelRotationSpeed(0, 3.0f + float(i));
        wheels.push_back(AddWheel(*car, "Wheel", Vector3f(float(i), 5.0f, 0.0f)));
        physx::PxVehicleNoDrive* vehicle = body->GetVehicle();
        ASSERT_NE(nullptr, vehicle);
        // A new vehicle each time, one wheel larger, still the body's only entry.
        EXPECT_NE(previous, vehicle);
        EXPECT_EQ(physx::PxU32(i + 1), vehicle->mWheelsSimData.getNbWheels());
        EXPECT_EQ(1u, GetVehicleCount());
        // The index stored in the body must lead back to the same vehicle in the registry; a
        // replaced vehicle left in the registry would show up here.
        EXPECT_EQ(vehicle, GetRegisteredVehicle(uint32_t(body->GetVehicleIndex())));
        if (previous != nullptr)
        {
            EXPECT_FLOAT_EQ(3.0f + float(i), vehicle->mWheelsDynData.getWheelRotationSpeed(0));
        }
        // The pointer has to be renewed each round, since the vehicle it named before has been
        // replaced and must not be read again.
        previous = vehicle;
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(i, wheels[i]->GetWheelIndex());
        EXPECT_TRUE(wheels[i]->IsAttached());
        // The user data of a slot leads back to its component, so slot number and component must
        // agree in both directions.
        EXPECT_EQ(wheels[i], previous->mWheelsDynData.getUserData(physx::PxU32(i)));
    }
    // Rays for the four wheels, rounded to a multiple of 4.
    EXPECT_EQ(4u, GetVehicleRaycastCount());
}

// Disabling a wheel leaves the vehicle at its size and marks the slot as free, so enabling it
// again needs no new vehicle. The vehicle goes away when its last active wheel does.
TEST_F(WheelColliderTest, ADisabledSlotIsReusedAndTheLastWheelGoneFreesTheVehicle)
{
    GameObject* car = Make("Car", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody* body = AddBody(*car);
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 4; ++i)
        wheels.push_back(AddWheel(*car, "Wheel", Vector3f(float(i), 5.0f, 0.0f)));
    physx::PxVehicleNoDrive* vehicle = body->GetVehicle();
    // Set before the wheel is disabled, so that the check after it returns can tell a kept slot
    // from one started afresh.
    wheels[1]->SetMotorTorque(40.0f);
    wheels[1]->SetEnabled(false);
    // A detached wheel has index -1, while the vehicle pointer stays the same: the slot is
    // switched off, not removed.
    EXPECT_EQ(-1, wheels[1]->GetWheelIndex());
    EXPECT_TRUE(vehicle->mWheelsSimData.getIsWheelDisabled(1));
    EXPECT_EQ(vehicle, body->GetVehicle());

    // Changed while detached: the slot it takes again gets the stored rate, not the default.
    wheels[1]->SetWheelDampingRate(3.0f);
    wheels[1]->SetEnabled(true);
    EXPECT_EQ(1, wheels[1]->GetWheelIndex());
    EXPECT_FLOAT_EQ(3.0f, vehicle->mWheelsSimData.getWheelData(1).mDampingRate);
    // The same pointer and still four wheels show that slot 1 was taken again; a fifth slot would
    // have meant a new, larger vehicle.
    EXPECT_EQ(vehicle, body->GetVehicle());
    EXPECT_EQ(4u, vehicle->mWheelsSimData.getNbWheels());
    // The slot kept its drive for the wheel that took it again.
    EXPECT_FLOAT_EQ(40.0f, wheels[1]->GetMotorTorque());

    for (WheelCollider* wheel : wheels)
        wheel->SetEnabled(false);
    EXPECT_EQ(nullptr, body->GetVehicle());
    EXPECT_EQ(nullptr, body->GetWheelResults());
    EXPECT_EQ(-1, body->GetVehicleIndex());
    EXPECT_EQ(0u, GetVehicleCount());
    // The torque of 40 was held by the vehicle, so with the vehicle gone the getter answers zero
    // instead of reading through a null pointer.
    EXPECT_EQ(0.0f, wheels[0]->GetMotorTorque());
}

// A wheel that cannot attach still exists as a component: it logs the reason, keeps index -1, and
// its vehicle-side getters return zero or false.
TEST_F(WheelColliderTest, TheTwentyFirstWheelIsRefusedAndAWheelWithoutABodyIsReported)
{
    GameObject* car = Make("Car", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody* body = AddBody(*car);
    for (int i = 0; i < 20; ++i)
        AddWheel(*car, "Wheel", Vector3f(float(i), 5.0f, 0.0f));
    ASSERT_EQ(20u, body->GetVehicle()->mWheelsSimData.getNbWheels());
    {
        CapturedConsole console;
        WheelCollider* extra = AddWheel(*car, "Extra", Vector3f(0.0f, 5.0f, 3.0f));
        EXPECT_TRUE(console.Contains("Could not create wheel collider.  Maximum number of wheels per actor is 20."));
        EXPECT_FALSE(extra->IsAttached());
        EXPECT_EQ(-1, extra->GetWheelIndex());
        // The refusal must leave the full vehicle as it was, with its 20 wheels.
        EXPECT_EQ(20u, body->GetVehicle()->mWheelsSimData.getNbWheels());
    }
    {
        CapturedConsole console;
        GameObject* loose = Make("Loose", Vector3f(10.0f, 5.0f, 0.0f));
        WheelCollider* wheel = Add<WheelCollider>(*loose, ClassID_WheelCollider);
        EXPECT_TRUE(console.Contains("WheelCollider requires an attached Rigidbody to function."));
        EXPECT_FALSE(wheel->IsAttached());
        // Vehicle-side values of a detached wheel: silent zeros.
        wheel->SetSteerAngle(30.0f);
        EXPECT_EQ(0.0f, wheel->GetSteerAngle());
        EXPECT_EQ(0.0f, wheel->GetRpm());
        EXPECT_FALSE(wheel->IsGrounded());
    }
    {
        CapturedConsole console;
        GameObject* loose = Make("Loose2", Vector3f(12.0f, 5.0f, 0.0f));
        WheelCollider* wheel = Add<WheelCollider>(*loose, ClassID_WheelCollider);
        // A second capture is opened after the wheel is added, so it covers the substep call
        // alone. A threshold of 0 is reported as invalid on an attached wheel; without a vehicle
        // the call returns before that check and stays silent.
        CapturedConsole quiet;
        wheel->ConfigureVehicleSubsteps(0.0f, 5, 1);
        EXPECT_FALSE(quiet.Contains("Invalid configuration of vehicle substeps."));
    }
}

// Inputs pass through the vehicle's own units on their way back. The angle is compared with a
// tolerance because the component speaks degrees and PhysX radians.
TEST_F(WheelColliderTest, ScriptValuesRoundTripThroughTheVehicle)
{
    GameObject* car = Make("Car", Vector3f(0.0f, 5.0f, 0.0f));
    AddBody(*car);
    WheelCollider* wheel = AddWheel(*car, "Wheel", Vector3f(0.0f, 5.0f, 0.0f));
    ASSERT_TRUE(wheel->IsAttached());
    wheel->SetSteerAngle(30.0f);
    EXPECT_NEAR(30.0f, wheel->GetSteerAngle(), 1e-4f);
    wheel->SetBrakeTorque(700.0f);
    EXPECT_FLOAT_EQ(700.0f, wheel->GetBrakeTorque());

    physx::PxVehicleNoDrive* vehicle = static_cast<Rigidbody*>(wheel->GetRigidbody())->GetVehicle();
    // PhysX keeps wheel spin in radians per second. One full turn, 2 pi, per second is 60 turns
    // per minute.
    vehicle->mWheelsDynData.setWheelRotationSpeed(0, 2.0f * physx::PxPi);
    EXPECT_NEAR(60.0f, wheel->GetRpm(), 1e-4f);

    // Columns are the speed threshold, the substeps below it and the substeps above it. Each row
    // breaks one rule: zero threshold, zero steps below, zero steps above, negative threshold. The
    // counts are stored as floats for the table's sake and cast back to int for the call.
    const float ranges[][3] = {{0.0f, 5.0f, 1.0f}, {5.0f, 0.0f, 1.0f}, {5.0f, 5.0f, 0.0f}, {-1.0f, 5.0f, 1.0f}};
    for (const auto& r : ranges)
    {
        CapturedConsole console;
        wheel->ConfigureVehicleSubsteps(r[0], int(r[1]), int(r[2]));
        EXPECT_TRUE(console.Contains("Invalid configuration of vehicle substeps.")) << r[0] << " " << r[1] << " " << r[2];
        // A refused call must not change the vehicle; 5 is the threshold it had before.
        EXPECT_EQ(5.0f, vehicle->mWheelsSimData.getSubStepThreshold());
    }
    wheel->ConfigureVehicleSubsteps(8.0f, 3, 2);
    EXPECT_EQ(8.0f, vehicle->mWheelsSimData.getSubStepThreshold());
    EXPECT_EQ(3u, vehicle->mWheelsSimData.getSubStepsBelow());
    EXPECT_EQ(2u, vehicle->mWheelsSimData.getSubStepsAbove());

    // A second wheel re-allocates the vehicle: the inputs start again at zero.
    AddWheel(*car, "Second", Vector3f(1.0f, 5.0f, 0.0f));
    // Steer and brake are not carried into the new vehicle, unlike the wheel spin. Code that adds
    // wheels while driving has to set its inputs again.
    EXPECT_EQ(0.0f, wheel->GetSteerAngle());
    EXPECT_EQ(0.0f, wheel->GetBrakeTorque());
}

// Checks both ends of each setter: what the component returns and what arrives in slot 0 of the
// vehicle. Too small values are raised to a minimum, and NaN leaves a usable value in place.
TEST_F(WheelColliderTest, SettingsAreClampedAndNonFiniteValuesNeverReachTheVehicle)
{
    GameObject* car = Make("Car", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody* body = AddBody(*car);
    WheelCollider* wheel = AddWheel(*car, "Wheel", Vector3f(0.0f, 5.0f, 0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    wheel->SetMass(0.0f);
    EXPECT_FLOAT_EQ(0.00001f, wheel->GetMass());
    wheel->SetWheelDampingRate(0.0f);
    EXPECT_FLOAT_EQ(0.001f, wheel->GetWheelDampingRate());
    // A snapshot taken by value. Later setters do not show in it, which is why the slot is read
    // again further down.
    const physx::PxVehicleWheelData data = body->GetVehicle()->mWheelsSimData.getWheelData(0);
    EXPECT_FLOAT_EQ(0.00001f, data.mMass);
    EXPECT_FLOAT_EQ(0.001f, data.mDampingRate);

    wheel->SetRadius(nan);
    wheel->SetSuspensionDistance(nan);
    wheel->SetMass(nan);
    wheel->SetForwardFriction({nan, 1.0f, 0.8f, 0.5f, 1.0f});
    // The spring is read first and one member spoiled, so the damper and target stay valid and NaN
    // in a single member is what the setter has to catch.
    JointSpring spring = wheel->GetSuspensionSpring();
    spring.spring = nan;
    wheel->SetSuspensionSpring(spring);
    // None of these four settings had been given a valid value earlier in the test, so the numbers
    // expected here are those of a new wheel.
    EXPECT_FLOAT_EQ(0.5f, wheel->GetRadius());
    EXPECT_FLOAT_EQ(0.3f, wheel->GetSuspensionDistance());
    EXPECT_FLOAT_EQ(0.4f, wheel->GetForwardFriction().extremumSlip);
    EXPECT_FLOAT_EQ(35000.0f, wheel->GetSuspensionSpring().spring);

    // A negative radius is taken by size; the slot never sees a negative or NaN value.
    wheel->SetRadius(-0.7f);
    const physx::PxVehicleWheelData after = body->GetVehicle()->mWheelsSimData.getWheelData(0);
    EXPECT_FLOAT_EQ(0.7f, after.mRadius);
    // A NaN mass or radius would carry on into an inertia computed from them, so this also covers
    // the NaN mass set above.
    EXPECT_TRUE(std::isfinite(after.mMOI));
}

// The wheel has no body here, which shows that the settings belong to the component and can be
// saved and loaded without a vehicle.
TEST_F(WheelColliderTest, SettingsRoundTripInEveryForm)
{
    GameObject* go = Make("Wheel", Vector3f(0.0f, 50.0f, 0.0f));
    WheelCollider* wheel = Add<WheelCollider>(*go, ClassID_WheelCollider);
    wheel->SetCenter(Vector3f(0.0f, 0.2f, 0.1f));
    wheel->SetRadius(0.45f);
    wheel->SetSuspensionSpring({20000.0f, 3000.0f, 0.25f});
    wheel->SetMass(15.0f);
    // The curve's members are extremum slip and value, asymptote slip and value, then stiffness,
    // so the asymptote value looked for below is 1.5.
    wheel->SetSidewaysFriction({0.3f, 2.0f, 0.6f, 1.5f, 0.5f});
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A fresh copy for each form starts from default values, so a field one form fails to
        // carry cannot be hidden by the result of the form before it.
        GameObject* other = Make("Copy", Vector3f(0.0f, 60.0f, 0.0f));
        WheelCollider* copy = Add<WheelCollider>(*other, ClassID_WheelCollider);
        SceneTransferTest::CopyThrough(*wheel, *copy, cases[i]);
        EXPECT_EQ(Vector3f(0.0f, 0.2f, 0.1f), copy->GetCenter()) << cases[i].label;
        EXPECT_EQ(0.45f, copy->GetRadius()) << cases[i].label;
        EXPECT_EQ(3000.0f, copy->GetSuspensionSpring().damper) << cases[i].label;
        EXPECT_EQ(0.25f, copy->GetSuspensionSpring().targetPosition) << cases[i].label;
        EXPECT_EQ(15.0f, copy->GetMass()) << cases[i].label;
        EXPECT_EQ(1.5f, copy->GetSidewaysFriction().asymptoteValue) << cases[i].label;
        // Forward friction was never set on the source: a field left at its default has to come
        // through unchanged as well.
        EXPECT_EQ(0.4f, copy->GetForwardFriction().extremumSlip) << cases[i].label;
    }
}

TEST_F(WheelColliderTest, StoredFieldsCarryTheirMetaFlags)
{
    GameObject* go = Make("Wheel", Vector3f(0.0f, 50.0f, 0.0f));
    WheelCollider* wheel = Add<WheelCollider>(*go, ClassID_WheelCollider);
    // Alignment bits are left out of the table because the helper masks them off before comparing.
    // The dotted path names a member inside the spring, whose flags are checked separately from
    // those of the spring itself.
    const StoredFieldFlags fields[] = {
        {"m_Center", 0x200000},
        {"m_Radius", 0x800},
        {"m_SuspensionSpring", 0x800},
        {"m_SuspensionSpring.damper", 0x800},
        {"m_Mass", 0x800},
        {"m_ForwardFriction", 0},
        {"m_Enabled", 0x101},
    };
    ExpectStoredFieldFlags(*wheel, fields, sizeof(fields) / sizeof(fields[0]));
}

// A wheel's fields as a damaged file could hold them.
struct CorruptWheel
{
    // The values mix NaN, infinity, negatives and one valid number, the damper of 10, so the test
    // can tell repairing a single member from resetting the whole spring.
    Vector3f center = Vector3f(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    float radius = std::numeric_limits<float>::infinity();
    JointSpring spring = {std::numeric_limits<float>::quiet_NaN(), 10.0f, -3.0f};
    float mass = -5.0f;
    WheelFrictionCurve forward = {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.8f, 0.5f, 1.0f};
    // Carries the real component's type name, so the generated tree describes the data as a
    // WheelCollider.
    static const char* GetTypeString() { return "WheelCollider"; }
    // The same function serves to describe the tree and to write the bytes, so the two agree in
    // order and layout. The names must match the component's stored names, because the guided read
    // finds fields through the tree.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(spring, "m_SuspensionSpring");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(forward, "m_ForwardFriction");
    }
};

TEST_F(WheelColliderTest, NonFiniteOrNegativeStoredValuesAreRepairedOnLoad)
{
    GameObject* go = Make("Loaded", Vector3f(0.0f, 50.0f, 0.0f));
    WheelCollider* wheel = Add<WheelCollider>(*go, ClassID_WheelCollider);
    CorruptWheel stored;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
    SceneTransferTest::ReadObjectGuided(*wheel, tree, bytes, 0);
    // The expected values hold after the read and this call together; code that loads a wheel must
    // run it before using the settings.
    wheel->CheckConsistency();
    EXPECT_EQ(Vector3f::zero, wheel->GetCenter());
    EXPECT_FLOAT_EQ(0.5f, wheel->GetRadius());
    EXPECT_FLOAT_EQ(35000.0f, wheel->GetSuspensionSpring().spring);
    // The valid damper survives next to a repaired spring and target: members are mended one by
    // one. The target of -3 is raised to 0, and the mass of -5 to the same minimum the setter
    // uses.
    EXPECT_FLOAT_EQ(10.0f, wheel->GetSuspensionSpring().damper);
    EXPECT_FLOAT_EQ(0.0f, wheel->GetSuspensionSpring().targetPosition);
    EXPECT_FLOAT_EQ(0.00001f, wheel->GetMass());
    EXPECT_FLOAT_EQ(0.4f, wheel->GetForwardFriction().extremumSlip);
}

// With y scaled by 2, the radius 0.5 becomes 1.0 and the travel 0.3 becomes 0.6, split evenly into
// 0.3 of compression and 0.3 of droop. Using x or z instead would give a radius of 2.5 or 3.5.
TEST_F(WheelColliderTest, ScaleOnYAloneSizesTheWheel)
{
    GameObject* car = Make("Car", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody* body = AddBody(*car);
    GameObject* go = Make("Wheel", Vector3f(0.0f, 5.0f, 0.0f), &car->GetTransform());
    // The scale is set before the wheel is added, so it is already in place when the wheel
    // attaches.
    go->GetTransformComponent()->SetLocalScale(Vector3f(5.0f, 2.0f, 7.0f));
    WheelCollider* wheel = Add<WheelCollider>(*go, ClassID_WheelCollider);
    ASSERT_TRUE(wheel->IsAttached());
    const physx::PxVehicleWheelsSimData& sim = body->GetVehicle()->mWheelsSimData;
    EXPECT_FLOAT_EQ(1.0f, sim.getWheelData(0).mRadius);
    EXPECT_FLOAT_EQ(0.3f, sim.getSuspensionData(0).mMaxCompression);
    EXPECT_FLOAT_EQ(0.3f, sim.getSuspensionData(0).mMaxDroop);
    // The resting centre is half the travel (0.6 scaled) below the top.
    EXPECT_NEAR(-0.3f, sim.getWheelCentreOffset(0).y, 1e-5f);
}

// The sprung mass is the part of the body's mass a wheel carries. It is split so that the wheels
// balance about the centre of mass: 1000 kg over four symmetric corners gives 250 each.
TEST_F(WheelColliderTest, SprungMassesBalanceTheBodyOrShareItEquallyWhenTheyCannot)
{
    std::vector<WheelCollider*> wheels;
    Rigidbody* body = nullptr;
    MakeCar("Car", Vector3f(0.0f, 5.0f, 0.0f), wheels, &body);
    for (WheelCollider* wheel : wheels)
        EXPECT_NEAR(250.0f, wheel->GetSprungMass(), 0.01f);
    // The shares must follow a change of the body's mass without wheels being added or removed.
    body->SetMass(2000.0f);
    for (WheelCollider* wheel : wheels)
        EXPECT_NEAR(500.0f, wheel->GetSprungMass(), 0.01f);

    // Two wheels both ahead of the centre cannot balance it: equal shares.
    GameObject* cart = Make("Cart", Vector3f(20.0f, 5.0f, 0.0f));
    Rigidbody* cartBody = AddBody(*cart);
    AddBox(*cart);
    cartBody->SetMass(100.0f);
    // With wheels at z = 1 and z = 2 and the centre at 0, no split into positive shares balances,
    // so each gets 100 / 2 = 50.
    WheelCollider* a = AddWheel(*cart, "A", Vector3f(20.0f, 5.0f, 1.0f));
    WheelCollider* b = AddWheel(*cart, "B", Vector3f(20.0f, 5.0f, 2.0f));
    EXPECT_NEAR(50.0f, a->GetSprungMass(), 0.01f);
    EXPECT_NEAR(50.0f, b->GetSprungMass(), 0.01f);

    // Unequal spacing: the nearer wheels carry more.
    float out[3];
    const physx::PxVec3 points[3] = {physx::PxVec3(-1.0f, 0.0f, 1.0f), physx::PxVec3(1.0f, 0.0f, 1.0f), physx::PxVec3(0.0f, 0.0f, -2.0f)};
    // The 1 names y as the gravity axis, so x and z decide the split. Balance in x makes the front
    // two equal, and balance in z needs m0 + m1 = 2 * m2; with a total of 90 that gives 30 each.
    physx::PxVehicleComputeSprungMasses(3, points, physx::PxVec3(0.0f), 90.0f, 1, out);
    EXPECT_NEAR(30.0f, out[0], 1e-3f);
    EXPECT_NEAR(30.0f, out[1], 1e-3f);
    EXPECT_NEAR(30.0f, out[2], 1e-3f);
    const physx::PxVec3 shifted[3] = {physx::PxVec3(-1.0f, 0.0f, 1.0f), physx::PxVec3(1.0f, 0.0f, 1.0f), physx::PxVec3(0.0f, 0.0f, -1.0f)};
    // With the rear point at z = -1, balance needs m0 + m1 = m2, so the rear carries 45 and the
    // front two 22.5 each.
    physx::PxVehicleComputeSprungMasses(3, shifted, physx::PxVec3(0.0f), 90.0f, 1, out);
    EXPECT_NEAR(22.5f, out[0], 1e-3f);
    EXPECT_NEAR(45.0f, out[2], 1e-3f);
}

// One car goes through settling, driving and braking in turn, each phase starting from the state
// the last one left.
TEST_F(WheelColliderTest, ACarRestsOnItsSuspensionDrivesUnderMotorTorqueAndStopsUnderTheBrake)
{
    std::vector<WheelCollider*> wheels;
    Rigidbody* body = nullptr;
    GameObject* car = MakeCar("Car", Vector3f(0.0f, 0.6f, 0.0f), wheels, &body);
    // The car starts 0.05 above its rest height, so it has to drop and its springs to settle
    // before forces and heights mean anything.
    Step(150);
    for (WheelCollider* wheel : wheels)
    {
        EXPECT_TRUE(wheel->IsGrounded());
        WheelGroundHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_EQ(floorBox, hit.collider);
        EXPECT_NEAR(0.0f, hit.point.y, 1e-3f);
        // At rest the spring carries the sprung mass.
        EXPECT_NEAR(250.0f * 9.81f, hit.force, 250.0f);
    }
    EXPECT_NEAR(0.55f, car->GetTransform().GetPosition().y, 0.03f);
    EXPECT_NEAR(0.0f, car->GetTransform().GetPosition().z, 0.01f);
    Vector3f pose;
    Quaternionf rotation;
    // A wheel standing on the floor at y = 0 has its centre one radius, 0.4, above it.
    wheels[0]->GetWorldPose(pose, rotation);
    EXPECT_NEAR(0.4f, pose.y, 0.03f);

    for (WheelCollider* wheel : wheels)
        wheel->SetMotorTorque(400.0f);
    Step(100);
    // Four wheels at 400 each, over a radius of 0.4, push with 4000 N, about 4 m/s² for 1000 kg
    // before losses. The bounds below are loose on purpose: they check direction and rough size,
    // not an exact speed.
    const float driven = ForwardSpeed(*body);
    EXPECT_GT(driven, 2.0f);
    EXPECT_GT(car->GetTransform().GetPosition().z, 1.0f);
    EXPECT_GT(wheels[0]->GetRpm(), 0.0f);
    EXPECT_LT(std::fabs(body->GetVelocity().x), 0.1f);
    EXPECT_NEAR(0.55f, car->GetTransform().GetPosition().y, 0.05f);

    for (WheelCollider* wheel : wheels)
    {
        // Motor torque is a held input, set once above for 100 steps, so it must be cleared or the
        // motor would keep working against the brake.
        wheel->SetMotorTorque(0.0f);
        wheel->SetBrakeTorque(3000.0f);
    }
    Step(200);
    EXPECT_LT(std::fabs(ForwardSpeed(*body)), 0.1f);
    EXPECT_NEAR(0.0f, wheels[0]->GetRpm(), 1.0f);
    // A low speed alone could hide slow creeping, so the position is compared again 50 steps
    // later.
    const float stoppedAt = car->GetTransform().GetPosition().z;
    Step(50);
    EXPECT_NEAR(stoppedAt, car->GetTransform().GetPosition().z, 0.05f);
}

// Covers what a suspension ray must ignore and what it must hit. A wheel reaches down from its
// transform by travel plus radius, 0.3 + 0.5 = 0.8 for these default wheels.
TEST_F(WheelColliderTest, SuspensionRaysPassThroughTheirOwnCarAndTriggersButHitAnotherCar)
{
    // A trigger box between the wheels and the floor.
    GameObject* trigger = Make("Trigger", Vector3f(0.0f, 0.1f, 0.0f));
    AddBox(*trigger, Vector3f(10.0f, 0.2f, 10.0f))->SetIsTrigger(true);
    // The car's own body box wraps its wheels' rays.
    GameObject* car = Make("Car", Vector3f(0.0f, 0.6f, 0.0f));
    Rigidbody* body = AddBody(*car);
    AddBox(*car, Vector3f(3.0f, 1.4f, 3.0f));
    // Kinematic bodies stay where they are put. This box reaches down to 0.6 - 0.7 = -0.1, into
    // the floor, and contact would push a dynamic car out of it.
    body->SetIsKinematic(true);
    WheelCollider* wheel = AddWheel(*car, "Wheel", Vector3f(0.0f, 0.6f, 0.0f));
    // Another car's body under the second car's wheel.
    GameObject* other = Make("Other", Vector3f(20.0f, 0.25f, 0.0f));
    Rigidbody* otherBody = AddBody(*other);
    BoxCollider* otherBox = AddBox(*other, Vector3f(2.0f, 0.5f, 2.0f));
    otherBody->SetIsKinematic(true);
    // The wheel makes this body a vehicle too, so the test shows that a ray skips its own car and
    // not vehicles in general.
    AddWheel(*other, "OtherWheel", Vector3f(20.0f, 0.25f, 0.0f));
    GameObject* top = Make("Top", Vector3f(20.0f, 1.15f, 0.0f));
    Rigidbody* topBody = AddBody(*top);
    topBody->SetIsKinematic(true);
    // The wheel reaches down to 1.15 - 0.8 = 0.35. That is below the other car's top at 0.5 but
    // well above the floor, so a hit can come from the car alone.
    WheelCollider* topWheel = AddWheel(*top, "TopWheel", Vector3f(20.0f, 1.15f, 0.0f));
    Step(1);

    WheelGroundHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_EQ(floorBox, hit.collider);
    ASSERT_TRUE(topWheel->GetGroundHit(hit));
    EXPECT_EQ(otherBox, hit.collider);
}

TEST_F(WheelColliderTest, AWheelInTheAirFindsNoGroundAndLeavesTheRecordAlone)
{
    GameObject* car = Make("Car", Vector3f(0.0f, 50.0f, 0.0f));
    AddBody(*car)->SetIsKinematic(true);
    WheelCollider* wheel = AddWheel(*car, "Wheel", Vector3f(0.0f, 50.0f, 0.0f));
    Step(1);
    EXPECT_FALSE(wheel->IsGrounded());
    WheelGroundHit hit;
    // Recognisable values are put in first, so that a failed query that cleared or half filled the
    // record would be noticed.
    hit.force = 123.0f;
    hit.point = Vector3f(1.0f, 2.0f, 3.0f);
    hit.collider = nullptr;
    EXPECT_FALSE(wheel->GetGroundHit(hit));
    EXPECT_EQ(123.0f, hit.force);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), hit.point);
}

// The registry stays dense: removing entry 0 moves the last entry, 2, into its place. The moved
// body's index and the tags in its filter data must then follow.
TEST_F(WheelColliderTest, RemovingAVehicleMovesTheLastIntoItsPlaceAndRetagsIt)
{
    std::vector<Rigidbody*> bodies;
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 3; ++i)
    {
        GameObject* car = Make("Car", Vector3f(10.0f * float(i), 5.0f, 0.0f));
        bodies.push_back(AddBody(*car));
        AddBox(*car);
        wheels.push_back(AddWheel(*car, "Wheel", Vector3f(10.0f * float(i), 5.0f, 0.0f)));
    }
    Step(1);
    ASSERT_EQ(3u, GetVehicleCount());
    EXPECT_EQ(2, bodies[2]->GetVehicleIndex());
    // The upper 16 bits of word2 hold the vehicle's index plus one, so index 2 gives 3 and index 0
    // still gives a nonzero tag. The mask leaves the lower bits out of the comparison.
    EXPECT_EQ(3u << 16, bodies[2]->GetVehicle()->mWheelsSimData.getSceneQueryFilterData(0).word2 & 0xFFFF0000u);

    wheels[0]->SetEnabled(false);
    EXPECT_EQ(2u, GetVehicleCount());
    EXPECT_EQ(0, bodies[2]->GetVehicleIndex());
    EXPECT_EQ(bodies[2]->GetVehicle(), GetRegisteredVehicle(0));
    // The index is right at once, while the tags are looked at after a step, before which they may
    // still show the old place.
    Step(1);
    EXPECT_EQ(1u << 16, bodies[2]->GetVehicle()->mWheelsSimData.getSceneQueryFilterData(0).word2 & 0xFFFF0000u);
    physx::PxShape* shape = nullptr;
    bodies[2]->GetActor()->getShapes(&shape, 1, 0);
    ASSERT_NE(nullptr, shape);
    // The body's shape must carry the same tag as the wheel's query data; if one were left at 3,
    // the two would no longer name the same vehicle.
    EXPECT_EQ(1u << 16, shape->getQueryFilterData().word2 & 0xFFFF0000u);
}

TEST_F(WheelColliderTest, ABodyLosingItsActorHandsItsWheelsToTheNextBodyUp)
{
    GameObject* outer = Make("Outer", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody* outerBody = AddBody(*outer);
    GameObject* inner = Make("Inner", Vector3f(0.0f, 5.0f, 0.0f), &outer->GetTransform());
    Rigidbody* innerBody = AddBody(*inner);
    WheelCollider* wheel = AddWheel(*inner, "Wheel", Vector3f(0.0f, 5.0f, 0.0f));
    // With a body on its own parent and another above that, the wheel takes the nearer one.
    ASSERT_EQ(innerBody, wheel->GetRigidbody());
    // This destroys the component alone, so the inner object and its wheel live on. The innerBody
    // pointer must not be used after this line.
    DestroyObjectWithChecks(innerBody);
    EXPECT_EQ(outerBody, wheel->GetRigidbody());
    EXPECT_TRUE(wheel->IsAttached());
    // One vehicle remains: the inner body's is gone and the outer body has one for the wheel it
    // took over.
    EXPECT_EQ(1u, GetVehicleCount());
}
}
