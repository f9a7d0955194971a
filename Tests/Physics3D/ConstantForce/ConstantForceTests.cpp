/*
 * A ConstantForce is driven by hand against a real body, and the velocity it leaves is checked.
 * Gravity is off, so any speed comes from the force alone. FixedUpdate hands the force to the body
 * and the following simulation step turns it into velocity, so the two have to run in that order.
 * The last test checks when the component is registered for the fixed updates.
 */
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics3D/ConstantForce/ConstantForce.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace constant_force_tests
{
using PhysicsTest::GameObject;
using PhysicsTest::PhysicsFixture;

class ConstantForceFixture : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        manager->SetGravity(Vector3f::zero);
    }

    // A unit-mass body with a unit box and a constant force on it.
    ConstantForce* MakePushed(const char* name, Rigidbody** bodyOut)
    {
        GameObject* go = Make(name, Vector3f(0.0f, 10.0f, 0.0f));
        AddBox(*go);
        *bodyOut = AddBody(*go);
        return Add<ConstantForce>(*go, ClassID_ConstantForce);
    }

    // One fixed step as the player runs it: behaviours first, then the simulation.
    void FixedStep(ConstantForce& force)
    {
        force.FixedUpdate();
        Step();
    }
};

TEST_F(ConstantForceFixture, WorldForceAcceleratesTheBodyEachStep)
{
    Rigidbody* body = nullptr;
    ConstantForce* force = MakePushed("pushed", &body);
    ASSERT_NE(nullptr, force);
    force->SetForce(Vector3f(0.0f, 0.0f, 10.0f));
    FixedStep(*force);
    // A force of 10 on unit mass over a step of 0.02 adds 0.2. The second step adds the same
    // again, so the force is applied anew each step and does not build up.
    EXPECT_NEAR(0.2f, body->GetVelocity().z, 1e-3f);
    FixedStep(*force);
    EXPECT_NEAR(0.4f, body->GetVelocity().z, 1e-3f);
}

TEST_F(ConstantForceFixture, RelativeForceFollowsTheBodysForwardAxis)
{
    Rigidbody* body = nullptr;
    ConstantForce* force = MakePushed("turned", &body);
    body->GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707964f));
    // The turn is made on the transform, and the body has to take it over before the force is
    // resolved along its axes. A quarter turn about y carries the body's forward axis from +z to
    // +x.
    body->SyncPoseFromTransform();
    force->SetRelativeForce(Vector3f(0.0f, 0.0f, 1.0f));
    FixedStep(*force);
    const Vector3f v = body->GetVelocity();
    EXPECT_NEAR(0.02f, v.x, 1e-3f);
    EXPECT_NEAR(0.0f, v.z, 1e-4f);
}

TEST_F(ConstantForceFixture, TorquesSpinTheBody)
{
    Rigidbody* body = nullptr;
    ConstantForce* force = MakePushed("spun", &body);
    // The world torque acts about y and the relative one about x. The body is not turned, so its
    // own x is also the world's, and nothing should appear about z.
    force->SetTorque(Vector3f(0.0f, 5.0f, 0.0f));
    force->SetRelativeTorque(Vector3f(1.0f, 0.0f, 0.0f));
    FixedStep(*force);
    const Vector3f w = body->GetAngularVelocity();
    EXPECT_GT(w.y, 0.0f);
    EXPECT_GT(w.x, 0.0f);
    EXPECT_NEAR(0.0f, w.z, 1e-4f);
}

TEST_F(ConstantForceFixture, BodyOnTheParentOnlyIsReportedEveryStepAndNothingMoves)
{
    GameObject* parent = Make("parent", Vector3f::zero);
    AddBox(*parent);
    Rigidbody* body = AddBody(*parent);
    GameObject* child = Make("child", Vector3f::zero, parent->GetTransformComponent());
    // Attached directly, as loaded data can have it: adding it the usual way
    // would give the child a body of its own.
    ConstantForce* force = NewObjectWithLabel<ConstantForce>(kMemBaseObject);
    // The object is built by hand here, so it needs its instance ID before it is attached.
    Object::AssignNewInstanceID(force);
    child->AddComponentInternal(force);
    // This confirms the setup: the only body is on the parent, which the force must not fall back
    // to.
    ASSERT_EQ(nullptr, child->QueryComponentExactClassID(ClassID_Rigidbody));
    force->SetForce(Vector3f(100.0f, 0.0f, 0.0f));
    CapturedConsole console;
    FixedStep(*force);
    FixedStep(*force);
    EXPECT_EQ(2, console.Count("ConstantForce requires a Rigidbody component, but non is present."));
    EXPECT_EQ(0.0f, body->GetVelocity().x);
}

TEST_F(ConstantForceFixture, JoinsTheFixedUpdatesOnlyWhileEnabledAndActive)
{
    Rigidbody* body = nullptr;
    ConstantForce* force = MakePushed("toggled", &body);
    EXPECT_TRUE(force->IsAddedToManager());
    // The enabled flag and the object's active state are switched off one at a time, since either
    // alone has to take the force out of the updates.
    force->SetEnabled(false);
    EXPECT_FALSE(force->IsAddedToManager());
    force->SetEnabled(true);
    force->GetGameObjectPtr()->SetActive(false);
    EXPECT_FALSE(force->IsAddedToManager());
    force->GetGameObjectPtr()->SetActive(true);
    EXPECT_TRUE(force->IsAddedToManager());
    force->Reset();
    EXPECT_EQ(Vector3f::zero, force->GetForce());
}
}
