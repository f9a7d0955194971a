/*
 * Tests 2D bodies, colliders, joints and effectors through managed probes that return an empty
 * text when their checks hold. Tests that need motion have three parts: a probe builds the scene,
 * native code steps the physics manager, and a second probe reads the outcome. The scene stays in
 * the player between the two calls, so the set-up probe has to come first. The other tests make a
 * single call, and one of them also looks for console messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace physics2d_script_tests
{
using namespace MonoTest;

// 2D bodies and colliders as scripts see them (Tests/Mono/Scripts/Physics2DChecks.cs).
TEST(Physics2DScriptTest, BodiesAndEdgesAnswerScripts)
{
    // Built before the launch, so its text is at hand when a later check fails.
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("Physics2DChecks", "Bodies")) << console.Text();
}

// Holding bodies kinematic releases, on the next call, only the bodies it
// made kinematic.
TEST(Physics2DScriptTest, HoldingBodiesKinematicReleasesOnlyTheBodiesItHeld)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("Physics2DChecks", "HeldBodies")) << console.Text();
}

TEST(Physics2DScriptTest, PolygonCollidersAnswerScripts)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("Physics2DChecks", "Polygons")) << console.Text();
    // An empty report alone would not show that the bad side count and the bad scale were refused
    // with these messages, so the console is searched too.
    EXPECT_TRUE(console.Contains("Cannot create a 2D polygon primitive collider with less than two sides."));
    EXPECT_TRUE(console.Contains("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero."));
}

TEST(Physics2DScriptTest, QueriesAndSettingsAnswerScripts)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("Physics2DChecks", "Queries")) << console.Text();
}

// 2D collision and trigger messages hand scripts a Collision2D for each side
// and the other collider.
TEST(Physics2DScriptTest, ALandingCrateAndItsFloorEachGetOneMirroredCollision2D)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("Physics2DChecks", "SetUpLanding")) << console.Text();
    Physics2DManager* manager = GetPhysics2DManager();
    ASSERT_NE(nullptr, manager);
    // Stepping the manager directly moves only the simulation, without running frames: 60 steps of
    // 0.02 s give 1.2 s for the crate to fall and settle.
    for (int step = 0; step < 60; ++step)
        manager->FixedUpdate(0.02f);
    // Reads what the scripts received during the steps, so it depends on both the set-up and the
    // loop above.
    EXPECT_EQ("", CallStringProbe("Physics2DChecks", "Landed")) << console.Text();
}

// The 2D joints as scripts drive them (Tests/Mono/Scripts/Joint2DChecks.cs).
TEST(Physics2DScriptTest, JointSettingsAnswerScripts)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("Joint2DChecks", "Settings")) << console.Text();
}

TEST(Physics2DScriptTest, ConstantForceSettingsAnswerScripts)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("Joint2DChecks", "ConstantForce")) << console.Text();
}

// The effectors as scripts set them (Tests/Mono/Scripts/Effector2DChecks.cs).
TEST(Physics2DScriptTest, EffectorSettingsAnswerScripts)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("Effector2DChecks", "Settings")) << console.Text();
}

TEST(Physics2DScriptTest, AHingeMotorSetByAScriptTurnsItsBody)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("Joint2DChecks", "SetUpMotorHinge")) << console.Text();
    Physics2DManager* manager = GetPhysics2DManager();
    ASSERT_NE(nullptr, manager);
    // 20 steps of 0.02 s give the motor 0.4 s to turn the body before its state is read.
    for (int step = 0; step < 20; ++step)
        manager->FixedUpdate(0.02f);
    EXPECT_EQ("", CallStringProbe("Joint2DChecks", "MotorHingeTurned")) << console.Text();
}
}
