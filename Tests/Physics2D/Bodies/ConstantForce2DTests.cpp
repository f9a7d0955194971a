/*
 * Checks that a constant-force component pushes the rigidbody on its own game object at each fixed
 * step, and that its values survive loading and copying. The fixture builds bodies without gravity
 * or angular drag, so the velocities read back come from the tested push alone. FixedFrame runs
 * the behaviours' fixed update before the physics step, because a force has to be queued before
 * the step that integrates it. Expected speeds are force / mass * 0.02 s * steps, with mass 1. The
 * last test leaves simulation aside and works on serialized data, first damaged and then good.
 */
#include <cmath>
#include <limits>

#include "Runtime/Physics2D/Bodies/ConstantForce2D.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace constant_force2d_tests
{
using namespace Physics2DTest;

// Force fields as damaged data might hold them.
struct DamagedForces
{
    // One bad component spoils the pair: force is expected to load as (0, 0) although its y of 1
    // is finite. relativeForce is finite and must come through untouched.
    Vector2f force = Vector2f(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    Vector2f relativeForce = Vector2f(1.0f, 2.0f);
    float torque = std::numeric_limits<float>::infinity();
    static const char* GetTypeString() { return "ConstantForce2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(force, "m_Force");
        transfer.Transfer(relativeForce, "m_RelativeForce");
        transfer.Transfer(torque, "m_Torque");
    }
};

class ConstantForce2DTest : public Physics2DFixture
{
protected:
    // A weightless body of mass 1 at `position`, turned by `degrees`.
    Rigidbody2D* MakeFloatingBody(const char* name, const Vector3f& position, float degrees = 0.0f)
    {
        GameObject* go = Make(name, position);
        go->GetTransform().SetRotation(Physics2DRotationZ(degrees * 3.14159265f / 180.0f));
        Rigidbody2D* body = AddBody(*go);
        AddBox(*go);
        body->SetGravityScale(0.0f);
        body->SetAngularDrag(0.0f);
        return body;
    }

    ConstantForce2D* AddConstantForce(GameObject& go) { return Add<ConstantForce2D>(go, ClassID_ConstantForce2D); }

    // The scripts' fixed pass, then the 2D step, as the player loop runs them.
    void FixedFrame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            GetFixedBehaviourManager().Update();
            Step(1);
        }
    }
};

TEST_F(ConstantForce2DTest, ForcesPushInWorldAndBodySpaceEveryFixedStep)
{
    Rigidbody2D* body = MakeFloatingBody("Rocket", Vector3f::zero, 90.0f);
    ConstantForce2D* push = AddConstantForce(*body->GetGameObjectPtr());
    ASSERT_NE(nullptr, push);
    push->SetRelativeForce(Vector2f(2.0f, 0.0f)); // the body's x axis points along world y
    FixedFrame(10);
    EXPECT_NEAR(0.0f, body->GetVelocity().x, 1e-3f);
    // Mass 1 under force 2 for ten steps of 0.02 s gains 2 * 0.2 = 0.4 along world y.
    EXPECT_NEAR(2.0f * 0.02f * 10.0f, body->GetVelocity().y, 1e-3f);

    // Clearing the relative force leaves the 0.4 already gained along y; the world force then adds
    // 3 * 0.2 = 0.6 along x, whatever the body's turn.
    push->SetRelativeForce(Vector2f(0.0f, 0.0f));
    push->SetForce(Vector2f(3.0f, 0.0f));
    FixedFrame(10);
    EXPECT_NEAR(3.0f * 0.02f * 10.0f, body->GetVelocity().x, 1e-3f);
}

TEST_F(ConstantForce2DTest, TorqueIsGivenInDegreeUnits)
{
    Rigidbody2D* driven = MakeFloatingBody("Driven", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* scripted = MakeFloatingBody("Scripted", Vector3f(10.0f, 0.0f, 0.0f));
    ConstantForce2D* push = AddConstantForce(*driven->GetGameObjectPtr());
    ASSERT_NE(nullptr, push);
    push->SetTorque(90.0f);
    for (int i = 0; i < 5; ++i)
    {
        // A scripted force lasts for one step, so it is added again before each frame, while the
        // component repeats its own. The two bodies are alike and 10 units apart, so the ratio of
        // their spins is the ratio of the torques: pi / 180, as the component turns 90 into about
        // 1.5708.
        scripted->AddTorque(90.0f, kForceMode2DForce);
        FixedFrame(1);
    }
    ASSERT_GT(std::fabs(scripted->GetAngularVelocity()), 0.0f);
    EXPECT_NEAR(0.0174533f, driven->GetAngularVelocity() / scripted->GetAngularVelocity(), 1e-5f);
}

TEST_F(ConstantForce2DTest, OnlyAnEnabledComponentOnTheBodysOwnObjectPushes)
{
    Rigidbody2D* body = MakeFloatingBody("Cart", Vector3f::zero);
    GameObject* child = Make("Sail", Vector3f::zero, &body->GetGameObjectPtr()->GetTransform());
    // Attached directly: adding it as a component would bring a rigidbody along.
    ConstantForce2D* onChild = NewObjectWithLabel<ConstantForce2D>(kMemBaseObject);
    Object::AssignNewInstanceID(onChild);
    child->AddComponentInternal(onChild);
    ASSERT_TRUE(onChild->IsAddedToManager());
    ASSERT_EQ(nullptr, child->QueryComponentExactClassID(ClassID_Rigidbody2D));
    onChild->SetForce(Vector2f(5.0f, 0.0f));
    FixedFrame(5);
    EXPECT_EQ(0.0f, body->GetVelocity().x);

    ConstantForce2D* own = AddConstantForce(*body->GetGameObjectPtr());
    ASSERT_NE(nullptr, own);
    own->SetForce(Vector2f(1.0f, 0.0f));
    own->SetEnabled(false);
    FixedFrame(5);
    EXPECT_EQ(0.0f, body->GetVelocity().x);
    own->SetEnabled(true);
    FixedFrame(5);
    // The five enabled steps alone count: 1 * 0.02 * 5 = 0.1. A push during the disabled frames
    // would have doubled it.
    EXPECT_NEAR(0.1f, body->GetVelocity().x, 1e-4f);
    body->SetIsKinematic(true); // a kinematic body takes no force
    FixedFrame(5);
    EXPECT_EQ(0.0f, body->GetVelocity().x);
}

TEST_F(ConstantForce2DTest, DamagedDataBecomesZeroAndGoodDataRoundTrips)
{
    GameObject* go = Make("Rocket");
    ConstantForce2D* push = AddConstantForce(*go);
    ASSERT_NE(nullptr, push);
    DamagedForces damaged;
    TypeTree tree;
    GenerateValueTree(damaged, tree);
    SceneTransferTest::ReadObjectGuided(*push, tree, WriteSequential(damaged, 0), 0);
    push->CheckConsistency();
    EXPECT_EQ(Vector2f(0.0f, 0.0f), push->GetForce());
    EXPECT_EQ(Vector2f(1.0f, 2.0f), push->GetRelativeForce());
    EXPECT_EQ(0.0f, push->GetTorque());

    push->SetForce(Vector2f(-1.0f, 4.0f));
    push->SetTorque(12.5f);
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        ConstantForce2D* copy = AddConstantForce(*Make("Copy"));
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*push, *copy, cases[i]);
        EXPECT_EQ(Vector2f(-1.0f, 4.0f), copy->GetForce()) << cases[i].label;
        // push still holds the (1, 2) from the damaged load, as only force and torque were set
        // since.
        EXPECT_EQ(Vector2f(1.0f, 2.0f), copy->GetRelativeForce()) << cases[i].label;
        EXPECT_EQ(12.5f, copy->GetTorque()) << cases[i].label;
    }
    push->Reset();
    EXPECT_EQ(Vector2f(0.0f, 0.0f), push->GetRelativeForce());
    EXPECT_EQ(0.0f, push->GetTorque());
}
}
