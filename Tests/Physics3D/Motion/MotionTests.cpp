#include <cmath>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace motion_tests
{
using namespace PhysicsTest;

class MotionTest : public PhysicsFixture
{
protected:
    Rigidbody* FloatingBody(const char* name, const Vector3f& position, float mass)
    {
        GameObject* go = Make(name, position);
        Rigidbody* body = AddBody(*go);
        body->SetUseGravity(false);
        body->SetAngularDrag(0.0f);
        body->SetMass(mass);
        return body;
    }

    // A box falling from 10 m with a script that takes no message yet, two steps on.
    PhysicsListener* FallingBodyWithScript(GameObject*& faller)
    {
        faller = Make("Faller", Vector3f(0.0f, 10.0f, 0.0f));
        AddBox(*faller);
        AddBody(*faller);
        PhysicsListener* script = AddListener(*faller, "script", 0);
        Step(2);
        return script;
    }

    // One frame of `seconds` on a clock that advances exactly (capture frame rate).
    int Frame()
    {
        time->Update();
        int steps = 0;
        while (time->StepFixedTime())
        {
            manager->FixedUpdate();
            ++steps;
        }
        manager->InterpolateBodies();
        return steps;
    }
};

TEST_F(MotionTest, FreeFallFollowsTheFixedStep)
{
    GameObject* go = Make("Faller", Vector3f(0.0f, 10.0f, 0.0f));
    AddBody(*go);
    Step(50);
    EXPECT_NEAR(4.99690f, go->GetTransform().GetPosition().y, 1e-4f);
    EXPECT_NEAR(50.0 * static_cast<double>(0.02f), manager->GetPhysicsTime(), 1e-12) << "summed in double";
}

TEST_F(MotionTest, FreeFallAlsoRunsOnJobWorkers)
{
    ASSERT_TRUE(CreateJobScheduler(2));
    GameObject* go = Make("Faller", Vector3f(0.0f, 10.0f, 0.0f));
    AddBody(*go);
    Step(50);
    EXPECT_NEAR(4.99690f, go->GetTransform().GetPosition().y, 1e-4f);
    DestroyJobScheduler();
}

TEST_F(MotionTest, AStaticSceneStepsIdleThenABodyAddedLaterLandsAndRests)
{
    AddBox(*Make("Floor", Vector3f(0.0f, -0.5f, 0.0f)), Vector3f(20.0f, 1.0f, 20.0f));
    for (int i = 0; i < 20; ++i)
        AddBox(*Make("Tile", Vector3f(float(i) - 10.0f, 0.05f, 5.0f)), Vector3f(1.0f, 0.1f, 1.0f));
    Step(30);
    EXPECT_NEAR(30.0 * static_cast<double>(0.02f), manager->GetPhysicsTime(), 1e-12);

    GameObject* crate = Make("Crate", Vector3f(0.0f, 3.0f, 0.0f));
    AddBox(*crate);
    Rigidbody* body = AddBody(*crate);
    Step(150);
    EXPECT_NEAR(0.5f, crate->GetTransform().GetPosition().y, 0.02f) << "on the floor, not through it";
    EXPECT_TRUE(body->IsSleeping()) << "the islands run again once a body is there";
}

TEST_F(MotionTest, ParentBodiesAreWrittenBackBeforeTheirChildren)
{
    GameObject* parent = Make("Parent", Vector3f(0.0f, 10.0f, 0.0f));
    AddBody(*parent);
    GameObject* child = Make("Child", Vector3f(0.0f, 12.0f, 0.0f), &parent->GetTransform());
    Rigidbody* childBody = AddBody(*child);
    childBody->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    Step(5);
    // The child's transform ends where its own actor is, whatever the parent's move did to it.
    const Vector3f actor = childBody->GetPosition();
    const Vector3f transform = child->GetTransform().GetPosition();
    EXPECT_NEAR(actor.x, transform.x, 1e-5f);
    EXPECT_NEAR(actor.y, transform.y, 1e-5f);
    EXPECT_LT(transform.y, 12.0f);
}

// The write-back reads one line of a body and one of its transform only when
// both start on a line: every one made must, not just some by chance.
TEST_F(MotionTest, BodiesAndTheirTransformsAreMadeOnALineBoundary)
{
    for (int i = 0; i < 8; ++i)
    {
        GameObject* go = Make("Aligned", Vector3f(float(i), 0.0f, 0.0f));
        const Rigidbody* body = AddBody(*go);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(body) % Rigidbody::kAlignment, 0u) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&go->GetTransform()) % Transform::kAlignment, 0u) << i;
    }
}

TEST_F(MotionTest, TooDeepABodyIsReportedOnceAndStillWrittenBack)
{
    Transform* parent = nullptr;
    GameObject* deepest = nullptr;
    for (int depth = 0; depth <= 70; ++depth)
    {
        deepest = Make("Level", Vector3f::zero, parent);
        parent = &deepest->GetTransform();
    }
    CapturedConsole console;
    AddBody(*deepest);
    EXPECT_EQ(1, console.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));
    Step(2);
    EXPECT_LT(deepest->GetTransform().GetPosition().y, 0.0f);
    EXPECT_EQ(1, console.Count("Too deep hierarchy"));
}

// The write-back leaves out the handlers that would ignore the move (the
// body's own collider and body); every other listener still hears each step,
// in component order, then the children's.
TEST_F(MotionTest, WriteBackTellsTransformListenersAddedBeforeAndAfterTheBody)
{
    GameObject* faller = Make("Faller", Vector3f(0.0f, 10.0f, 0.0f));
    AddBox(*faller);
    AddBody(*faller);
    GameObject* rider = Make("Rider", Vector3f(0.0f, 11.0f, 0.0f), &faller->GetTransform());
    AddListener(*rider, "rider", 0)->recordsTransformChanges = true;
    GameObject* listened = Make("Listened", Vector3f(5.0f, 10.0f, 0.0f));
    AddBox(*listened);
    AddListener(*listened, "early", 0)->recordsTransformChanges = true;
    AddBody(*listened);
    Step(2);
    AddListener(*faller, "late", 0)->recordsTransformChanges = true;
    Step(1);
    const std::vector<std::string> expected = {"OnTransformChanged:rider", "OnTransformChanged:early",
                                               "OnTransformChanged:rider", "OnTransformChanged:early",
                                               "OnTransformChanged:late",  "OnTransformChanged:rider",
                                               "OnTransformChanged:early"};
    EXPECT_EQ(expected, HeardTexts());
    EXPECT_LT(faller->GetTransform().GetPosition().y, 10.0f);
    EXPECT_NEAR(faller->GetTransform().GetPosition().y + 1.0f, rider->GetTransform().GetPosition().y, 1e-5f);
}

// The write-back keeps what it learnt of a body's game object between steps:
// a listener added to a simulated body's game object hears from the next step
// on, and one removed hears no more.
TEST_F(MotionTest, WriteBackListenersAddedAndRemovedOnASimulatedBodyTakeEffectTheNextStep)
{
    struct Case
    {
        uint32_t bits;
        bool recordsTransformChanges;
        const char* heard;
    };
    const Case cases[] = {
        {0, true, "OnTransformChanged:late"},
        {kSupportsVelocityChange, false, "OnDidVelocityChange:late"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.heard);
        GameObject* faller = Make("Faller", Vector3f(0.0f, 10.0f, 0.0f));
        AddBox(*faller);
        Rigidbody* body = AddBody(*faller);
        Step(2);
        Heard().clear();
        PhysicsListener* late = AddListener(*faller, "late", c.bits);
        late->recordsTransformChanges = c.recordsTransformChanges;
        Step(1);
        EXPECT_EQ(std::vector<std::string>{c.heard}, HeardTexts());
        faller->RemoveComponentAtIndex(static_cast<size_t>(faller->GetComponentIndex(late)));
        DeleteObject(late);
        Heard().clear();
        const float before = faller->GetTransform().GetPosition().y;
        Step(1);
        EXPECT_TRUE(Heard().empty());
        EXPECT_LT(faller->GetTransform().GetPosition().y, before);
        EXPECT_EQ(body->GetPosition(), faller->GetTransform().GetPosition());
        SceneTest::DeleteMadeGameObjects(made);
    }
}

// A script that comes to take OnDidVelocityChange (or stops) changes only its
// game object's message mask; the next step follows it.
TEST_F(MotionTest, WriteBackFollowsAMessageMaskChangedOnASimulatedBody)
{
    GameObject* faller = nullptr;
    PhysicsListener* script = FallingBodyWithScript(faller);
    EXPECT_TRUE(Heard().empty());
    script->bits = kSupportsVelocityChange;
    faller->UpdateMessageBits();
    Step(1);
    EXPECT_EQ(std::vector<std::string>{"OnDidVelocityChange:script"}, HeardTexts());
    script->bits = 0;
    faller->UpdateMessageBits();
    Heard().clear();
    Step(1);
    EXPECT_TRUE(Heard().empty());
}

// A script that starts taking OnDidVelocityChange while it hears the pose
// written back is told the velocity in the same step.
TEST_F(MotionTest, AVelocityListenerAddedByAMoveHandlerHearsInTheSameStep)
{
    GameObject* faller = nullptr;
    PhysicsListener* script = FallingBodyWithScript(faller);
    script->bitsOnTransformChange = kSupportsVelocityChange;
    Heard().clear();
    Step(1);
    EXPECT_EQ(std::vector<std::string>{"OnDidVelocityChange:script"}, HeardTexts());
}

// A script's move between steps reaches the body through its own handler,
// which the write-back leaves out: the body goes on from where it was put.
TEST_F(MotionTest, AnAwakeBodyMovedByScriptBetweenStepsGoesOnFromThere)
{
    AddBox(*Make("Floor", Vector3f(0.0f, -0.5f, 0.0f)), Vector3f(20.0f, 1.0f, 20.0f));
    GameObject* go = Make("Falling", Vector3f(0.0f, 5.0f, 0.0f));
    AddBox(*go);
    Rigidbody* body = AddBody(*go);
    Step(3);
    ASSERT_FALSE(body->IsSleeping());
    go->GetTransform().SetPosition(Vector3f(3.0f, 8.0f, 0.0f));
    EXPECT_EQ(Vector3f(3.0f, 8.0f, 0.0f), body->GetPosition()) << "the actor followed the script at once";
    Step(1);
    const Vector3f after = go->GetTransform().GetPosition();
    EXPECT_FLOAT_EQ(3.0f, after.x);
    EXPECT_LT(after.y, 8.0f);
    EXPECT_GT(after.y, 7.5f);
    EXPECT_EQ(body->GetPosition(), after) << "the write-back put the transform where the actor is";
}

TEST_F(MotionTest, InterpolationPlacesTheBodyBetweenTheLastTwoSteps)
{
    time->SetCaptureFramerate(100); // every frame 0.01 s
    GameObject* go = Make("Smooth", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody* body = AddBody(*go);
    body->SetInterpolation(kInterpolate);
    bool checked = false;
    for (int frame = 0; frame < 12 && !checked; ++frame)
    {
        const float before = body->GetPosition().y;
        if (Frame() != 1)
            continue;
        const float after = body->GetPosition().y;
        const double since = time->GetCurTime() - time->GetFixedTime();
        if (std::fabs(since - 0.01) > 1e-6 || before == after)
            continue;
        EXPECT_NEAR((before + after) * 0.5f, go->GetTransform().GetPosition().y, 1e-5f);
        checked = true;
    }
    EXPECT_TRUE(checked) << "a frame 0.01 s after a step";
}

TEST_F(MotionTest, AScriptPlacedBodyIsNotInterpolatedUntilTheNextStep)
{
    GameObject* go = Make("Placed", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody* body = AddBody(*go);
    body->SetInterpolation(kExtrapolate);
    Step(1);
    body->SetPosition(Vector3f(5.0f, 5.0f, 5.0f));
    go->GetTransform().SetPosition(Vector3f(1.0f, 1.0f, 1.0f));
    manager->InterpolateBodies();
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), go->GetTransform().GetPosition()) << "the reset record is left alone";
}

TEST_F(MotionTest, MassIsKeptInItsRange)
{
    Rigidbody* body = FloatingBody("Body", Vector3f::zero, 1.0f);
    const struct
    {
        float set;
        float stored;
    } cases[] = {{0.0f, 1e-7f}, {-3.0f, 1e-7f}, {1e12f, 1e9f}, {2.5f, 2.5f}, {std::nanf(""), 1e-7f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set);
        body->SetMass(c.set);
        EXPECT_FLOAT_EQ(c.stored, body->GetMass());
        EXPECT_FLOAT_EQ(c.stored, body->GetActor()->getMass());
    }
}

TEST_F(MotionTest, ScriptsReadTheActorsValuesNotTheStoredFields)
{
    Rigidbody* body = FloatingBody("Body", Vector3f(0.0f, 40.0f, 0.0f), 2.0f);
    AddBox(*body->GetGameObjectPtr());
    body->SetDensity(10.0f);
    EXPECT_FLOAT_EQ(2.0f, body->GetMass()) << "the density leaves the stored mass";
    EXPECT_FLOAT_EQ(10.0f, body->GetActorMass()) << "a unit box of density 10";
    body->SetDrag(-1.0f);
    body->SetAngularDrag(-2.0f);
    EXPECT_EQ(0.0f, body->GetActorDrag()) << "the kit keeps damping at 0 or more";
    EXPECT_EQ(0.0f, body->GetActorAngularDrag());
    EXPECT_FALSE(body->GetActorUseGravity());
    body->SetUseGravity(true);
    EXPECT_TRUE(body->GetActorUseGravity());
}

TEST_F(MotionTest, ForceModesScaleByMassAsTheyShould)
{
    const float dt = 0.02f;
    struct Case
    {
        int mode;
        float expected; // velocity after one step of a unit vector on mass 2
    } cases[] = {{kScriptForce, 0.5f * dt}, {kScriptImpulse, 0.5f}, {kScriptVelocityChange, 1.0f},
                 {kScriptAcceleration, dt}, {3, 0.5f * dt}, {4, 0.5f * dt}, {99, 0.5f * dt}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Rigidbody* body = FloatingBody("Pushed", Vector3f(x, 0.0f, 0.0f), 2.0f);
        x += 10.0f;
        body->AddForce(Vector3f::xAxis, c.mode);
        Step(1);
        EXPECT_NEAR(c.expected, body->GetVelocity().x, 1e-6f);
    }
}

TEST_F(MotionTest, TorqueModesPassAccelerationThrough)
{
    Rigidbody* force = FloatingBody("Force", Vector3f::zero, 2.0f);
    Rigidbody* acceleration = FloatingBody("Acceleration", Vector3f(10.0f, 0.0f, 0.0f), 2.0f);
    for (Rigidbody* body : {force, acceleration})
        body->SetInertiaTensor(Vector3f(4.0f, 4.0f, 4.0f));
    force->AddTorque(Vector3f::zAxis, kScriptForce);
    acceleration->AddTorque(Vector3f::zAxis, kScriptAcceleration);
    Step(1);
    EXPECT_NEAR(0.02f / 4.0f, force->GetAngularVelocity().z, 1e-6f);
    EXPECT_NEAR(0.02f, acceleration->GetAngularVelocity().z, 1e-6f);
}

// A body left alone for some steps, then pushed once in each mode, linear
// or turning: the push shows in the next step and is not repeated after it.
TEST_F(MotionTest, APushAfterQuietStepsActsOnceInEveryMode)
{
    const float dt = 0.02f;
    struct Case
    {
        int mode;
        bool turn;
        float expected; // speed after the push on mass 2, inertia 4
    } cases[] = {{kScriptForce, false, 0.5f * dt},   {kScriptImpulse, false, 0.5f},      {kScriptVelocityChange, false, 1.0f},
                 {kScriptAcceleration, false, dt},    {kScriptForce, true, 0.25f * dt},   {kScriptImpulse, true, 0.25f},
                 {kScriptVelocityChange, true, 1.0f}, {kScriptAcceleration, true, dt}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << (c.turn ? " turning" : " linear"));
        Rigidbody* body = FloatingBody("Pushed", Vector3f(x, 0.0f, 0.0f), 2.0f);
        body->SetInertiaTensor(Vector3f(4.0f, 4.0f, 4.0f));
        x += 10.0f;
        Step(3);
        if (c.turn)
            body->AddTorque(Vector3f::zAxis, c.mode);
        else
            body->AddForce(Vector3f::xAxis, c.mode);
        Step(1);
        const float speed = c.turn ? body->GetAngularVelocity().z : body->GetVelocity().x;
        EXPECT_NEAR(c.expected, speed, 1e-6f);
        Step(2);
        EXPECT_NEAR(c.expected, c.turn ? body->GetAngularVelocity().z : body->GetVelocity().x, 1e-6f) << "pushed once only";
    }
}

TEST_F(MotionTest, KinematicAndOutOfSceneBodiesTakeNoForce)
{
    Rigidbody* body = FloatingBody("Kinematic", Vector3f::zero, 1.0f);
    body->SetIsKinematic(true);
    body->AddForce(Vector3f::xAxis, kScriptVelocityChange);
    Step(1);
    EXPECT_EQ(Vector3f::zero, body->GetVelocity());
    EXPECT_EQ(Vector3f::zero, body->GetPosition());
}

TEST_F(MotionTest, RotationsMustBeUnitLength)
{
    Rigidbody* body = FloatingBody("Turned", Vector3f::zero, 1.0f);
    CapturedConsole console;
    body->SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.005f));
    EXPECT_FALSE(console.Contains("Rotation quaternions must be unit length."));
    body->SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.02f));
    body->MoveRotation(Quaternionf(0.0f, 0.0f, std::nanf(""), 1.0f));
    EXPECT_EQ(2, console.Count("Rotation quaternions must be unit length."));
}

TEST_F(MotionTest, KinematicBodiesFollowTheirTargetsAndTheirTransform)
{
    GameObject* go = Make("Platform");
    Rigidbody* body = AddBody(*go);
    body->SetIsKinematic(true);
    body->MovePosition(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Vector3f::zero, body->GetPosition()) << "a move reaches its target in the step";
    Step(1);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), body->GetPosition());
    go->GetTransform().SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3f(2.0f, 0.0f, 0.0f), body->GetPosition());
    EXPECT_EQ(1, body->GetKinematicPoseFlags() & 1);
}

TEST_F(MotionTest, ExplosionsPushAwayFromTheCentreWithFalloff)
{
    GameObject* go = Make("Crate", Vector3f(3.0f, 0.0f, 0.0f));
    Rigidbody* body = AddBody(*go);
    body->SetUseGravity(false);
    AddBox(*go);
    body->AddExplosionForce(100.0f, Vector3f::zero, 5.0f, 0.0f, kScriptImpulse);
    Step(1);
    // The nearest point of the bounds is 2.5 away: half the force, along +x.
    EXPECT_NEAR(50.0f, body->GetVelocity().x, 1e-3f);
    EXPECT_NEAR(0.0f, body->GetVelocity().y, 1e-4f);
}

TEST_F(MotionTest, FrozenPositionAxesStayWhereTheTransformHoldsThem)
{
    GameObject* go = Make("Rail", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody* body = AddBody(*go);
    body->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    body->SetConstraints(kFreezePositionY);
    Step(10);
    EXPECT_NEAR(10.0f, go->GetTransform().GetPosition().y, 1e-5f);
    EXPECT_GT(go->GetTransform().GetPosition().x, 0.1f);
    body->SetFreezeRotation(true);
    EXPECT_EQ(kFreezePositionY | kFreezeRotation, body->GetConstraints());
    EXPECT_TRUE(body->GetFreezeRotation());
}

TEST_F(MotionTest, PointVelocitiesUseTheSpin)
{
    Rigidbody* body = FloatingBody("Spinner", Vector3f::zero, 1.0f);
    body->SetAngularVelocity(Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f v = body->GetPointVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(1.0f, v.y, 1e-6f);
    EXPECT_NEAR(1.0f, body->GetRelativePointVelocity(Vector3f(1.0f, 0.0f, 0.0f)).y, 1e-6f);
}

// A 5 x 5 x 5 pile of boxes dropped onto a floor comes to rest and sleeps
// with the default threshold (0.005); with threshold 0 no body may sleep.
// Sleeping bodies stay stacked where they settled.
class PileSleepTest : public MotionTest
{
protected:
    std::vector<Rigidbody*> MakePile(float threshold)
    {
        AddBox(*Make("Floor", Vector3f(0.0f, -0.5f, 0.0f)), Vector3f(40.0f, 1.0f, 40.0f));
        std::vector<Rigidbody*> pile;
        for (int layer = 0; layer < 5; ++layer)
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 5; ++column)
                {
                    GameObject* go = Make("Box", Vector3f(float(column) * 1.05f, 0.55f + float(layer) * 1.05f, float(row) * 1.05f));
                    AddBox(*go);
                    Rigidbody* body = AddBody(*go);
                    body->SetSleepThreshold(threshold);
                    pile.push_back(body);
                }
        return pile;
    }

    static int Sleeping(const std::vector<Rigidbody*>& pile)
    {
        int count = 0;
        for (Rigidbody* body : pile)
            count += body->IsSleeping() ? 1 : 0;
        return count;
    }
};

TEST_F(PileSleepTest, ASettledPileSleepsWithTheDefaultThreshold)
{
    std::vector<Rigidbody*> pile = MakePile(manager->GetSleepThreshold());
    ASSERT_FLOAT_EQ(0.005f, pile[0]->GetSleepThreshold());
    EXPECT_EQ(0, Sleeping(pile)) << "falling bodies are awake";
    int steps = 0;
    while (Sleeping(pile) < int(pile.size()) && steps < 1000)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(int(pile.size()), Sleeping(pile)) << "after " << steps << " steps";
    for (int i = 0; i < int(pile.size()); ++i)
    {
        const Vector3f p = pile[i]->GetGameObject().GetTransform().GetPosition();
        EXPECT_NEAR(0.5f + float(i / 25), p.y, 0.1f) << "box " << i << " rests on its layer";
    }
    // Asleep, the pile stays put step after step.
    const Vector3f top = pile.back()->GetGameObject().GetTransform().GetPosition();
    Step(50);
    EXPECT_EQ(int(pile.size()), Sleeping(pile));
    EXPECT_EQ(top, pile.back()->GetGameObject().GetTransform().GetPosition());
    // A push wakes the body, and it settles back to sleep.
    pile.back()->AddForce(Vector3f(0.0f, 3.0f, 0.0f), kScriptVelocityChange);
    EXPECT_FALSE(pile.back()->IsSleeping());
    Step();
    EXPECT_GT(pile.back()->GetGameObject().GetTransform().GetPosition().y, top.y);
    steps = 0;
    while (Sleeping(pile) < int(pile.size()) && steps < 1000)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(int(pile.size()), Sleeping(pile)) << "after the push, " << steps << " steps";
}

TEST_F(PileSleepTest, WithThresholdZeroNoBodySleeps)
{
    std::vector<Rigidbody*> pile = MakePile(0.0f);
    Step(400);
    EXPECT_EQ(0, Sleeping(pile));
}

// The sleep test is on the mass-normalised kinetic energy v^2/2 + w.Iw/(2m)
// against the threshold (0.005): a unit box drifting or spinning freely in
// space sleeps below it and stays awake above it, whatever its mass. The spin
// weighs by the inertia (a sixth of the mass for the unit box), so 0.2 rad/s
// (energy 0.0033) sleeps though 0.2 m/s (0.02) does not.
TEST_F(MotionTest, TheSleepEnergyIsMassNormalisedAndWeighsTheSpinByTheInertia)
{
    struct Case
    {
        float mass;
        Vector3f velocity, spin;
        bool sleeps;
    } cases[] = {
        {1.0f, Vector3f(0.15f, 0.0f, 0.0f), Vector3f::zero, false},
        {1.0f, Vector3f(0.05f, 0.0f, 0.0f), Vector3f::zero, true},
        {10.0f, Vector3f(0.0f, 0.0f, 0.05f), Vector3f::zero, true},
        {1.0f, Vector3f::zero, Vector3f(0.0f, 0.4f, 0.0f), false},
        {10.0f, Vector3f::zero, Vector3f(0.4f, 0.0f, 0.0f), false},
        {1.0f, Vector3f::zero, Vector3f(0.0f, 0.2f, 0.0f), true},
        {1.0f, Vector3f(0.08f, 0.0f, 0.0f), Vector3f(0.0f, 0.18f, 0.0f), false}, // 0.0032 + 0.0027
    };
    std::vector<Rigidbody*> bodies;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        Rigidbody* body = FloatingBody("Drifter", Vector3f(float(i) * 5.0f, 0.0f, 0.0f), cases[i].mass);
        AddBox(body->GetGameObject());
        body->SetVelocity(cases[i].velocity);
        body->SetAngularVelocity(cases[i].spin);
        bodies.push_back(body);
    }
    Step(100);
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(cases[i].sleeps, bodies[i]->IsSleeping()) << "case " << i;
}

// Five-high stacks whose boxes each turn a different way about the vertical
// settle and stand still on one another; their contacts keep jittering a
// little, yet they fall asleep about as soon as aligned stacks do.
class StackSleepTest : public PileSleepTest
{
protected:
    std::vector<Rigidbody*> MakeStacks(int stacks, float degreesPerLayer)
    {
        AddBox(*Make("Floor", Vector3f(0.0f, -0.5f, 0.0f)), Vector3f(60.0f, 1.0f, 60.0f));
        std::vector<Rigidbody*> boxes;
        for (int stack = 0; stack < stacks; ++stack)
            for (int layer = 0; layer < 5; ++layer)
            {
                // A small gap under each box: the stack lands and settles first.
                GameObject* go = Make("Box", Vector3f(float(stack % 4) * 3.0f, 0.55f + float(layer) * 1.05f, float(stack / 4) * 3.0f));
                const float degrees = degreesPerLayer * float(layer) + 7.0f * float(stack);
                go->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), degrees * 0.0174533f));
                AddBox(*go);
                boxes.push_back(AddBody(*go));
            }
        return boxes;
    }

    // Steps until every box sleeps, at most `limit` steps; the steps taken.
    int StepUntilAsleep(const std::vector<Rigidbody*>& boxes, int limit)
    {
        int steps = 0;
        while (Sleeping(boxes) < int(boxes.size()) && steps < limit)
        {
            Step();
            ++steps;
        }
        return steps;
    }
};

TEST_F(StackSleepTest, StacksOfMixedRotationsSleepLikeAlignedOnes)
{
    struct Case
    {
        const char* what;
        float degreesPerLayer;
    };
    const Case cases[] = {{"aligned", 0.0f}, {"mixed", 23.0f}, {"crossed", 45.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Rigidbody*> boxes = MakeStacks(8, c.degreesPerLayer);
        const int steps = StepUntilAsleep(boxes, 300);
        EXPECT_EQ(int(boxes.size()), Sleeping(boxes)) << "after " << steps << " steps";
        EXPECT_LE(steps, 150);
        for (int i = 0; i < int(boxes.size()); ++i)
            EXPECT_NEAR(0.5f + float(i % 5), boxes[i]->GetGameObject().GetTransform().GetPosition().y, 0.1f)
                << "box " << i << " stands on its layer";
        // Asleep they stay asleep; a push wakes the top box's stack, which settles again.
        Step(50);
        EXPECT_EQ(int(boxes.size()), Sleeping(boxes));
        boxes[4]->AddForce(Vector3f(0.0f, 2.0f, 0.0f), kScriptVelocityChange);
        Step();
        EXPECT_FALSE(boxes[4]->IsSleeping());
        EXPECT_LE(StepUntilAsleep(boxes, 300), 150) << "after the push";
        EXPECT_EQ(int(boxes.size()), Sleeping(boxes));
        SceneTest::DeleteMadeGameObjects(made);
    }
}

// Nobody listens to the pair, yet its touch is kept: the floor leaving the
// scene wakes the box asleep on it, which then falls.
TEST_F(MotionTest, ABoxAsleepOnAFloorWakesAndFallsWhenTheFloorGoes)
{
    GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddBox(*floor, Vector3f(10.0f, 1.0f, 10.0f));
    GameObject* box = Make("Box", Vector3f(0.0f, 0.5f, 0.0f));
    AddBox(*box);
    Rigidbody* body = AddBody(*box);
    for (int steps = 0; !body->IsSleeping() && steps < 1000; ++steps)
        Step();
    ASSERT_TRUE(body->IsSleeping());
    floor->SetActive(false);
    EXPECT_FALSE(body->IsSleeping());
    Step(20);
    EXPECT_LT(box->GetTransform().GetPosition().y, 0.0f);
}

// A 10 x 10 x 10 stack of unit boxes, its columns a little apart, on a floor
// one unit thick and wide enough to keep every box on it. With the default
// six solver iterations the columns lean and fall, so boxes strike the floor
// from up to ten units; none may sink half into it or pass through it.
TEST_F(MotionTest, BoxesFallingFromATallStackNeverPassThroughAThinFloor)
{
    AddBox(*Make("Floor", Vector3f(0.0f, -0.5f, 0.0f)), Vector3f(400.0f, 1.0f, 400.0f));
    std::vector<Transform*> boxes;
    for (int layer = 0; layer < 10; ++layer)
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 10; ++column)
            {
                GameObject* go = Make("Box", Vector3f(float(column) * 1.1f, 0.5f + float(layer), float(row) * 1.1f));
                AddBox(*go);
                AddBody(*go);
                boxes.push_back(&go->GetTransform());
            }
    float lowest = 1e30f;
    for (int step = 0; step < 1000; ++step)
    {
        Step();
        for (const Transform* box : boxes)
            lowest = std::min(lowest, box->GetPosition().y);
    }
    EXPECT_GT(lowest, 0.0f) << "the lowest box centre ever seen";
}

// A body as the first class version stored it: one freeze-rotation flag in
// place of the constraint bits.
struct StoredVersion1Body
{
    float mass = 3.0f, drag = 0.5f, angularDrag = 0.25f;
    bool useGravity = false, isKinematic = false;
    uint8_t interpolate = 1;
    bool freezeRotation = false;
    int collisionDetection = 2;
    static const char* GetTypeString() { return "Rigidbody"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Align();
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        transfer.Align();
        transfer.Transfer(collisionDetection, "m_CollisionDetection");
    }
};

TEST_F(MotionTest, FirstVersionBodiesTakeTheirConstraintsFromTheFreezeRotationFlag)
{
    struct Case
    {
        bool freezeRotation;
        int heldConstraints; // what the body held before the read
        int constraints;
    };
    const Case cases[] = {{true, 0, kFreezeRotation}, {false, kFreezePositionY, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.freezeRotation);
        Rigidbody* body = AddBody(*Make("Old"));
        body->SetConstraints(c.heldConstraints);
        StoredVersion1Body old;
        old.freezeRotation = c.freezeRotation;
        TypeTree tree;
        GenerateValueTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        EXPECT_EQ(bytes.size(), SceneTransferTest::ReadObjectGuided(*body, tree, bytes, 0)) << "the whole record is read";
        EXPECT_EQ(c.constraints, body->GetConstraints());
        EXPECT_EQ(3.0f, body->GetMass());
        EXPECT_EQ(0.25f, body->GetAngularDrag());
        EXPECT_FALSE(body->GetUseGravity());
        EXPECT_EQ(1, body->GetInterpolation());
        EXPECT_EQ(2, body->GetCollisionDetectionMode());
    }
}
}
