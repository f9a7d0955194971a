/*
 * Tests 3D physics as scripts see it, and the memory layouts that native and managed code share.
 * The parameterised fixtures call one managed check per group and expect an empty report. Tests of
 * motion place native physics steps between a probe that sets up the scene and one that reads it.
 * The layout tests ask the Mono runtime for sizes and field offsets and compare them with native
 * structs or fixed numbers, because a mismatch would put values in the wrong fields. The player is
 * launched first in each test, since probes and class look-ups need its assemblies.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/ScriptBindings/Physics3D/PhysicsHitRecords.h"
#include "Runtime/Physics3D/Cloth/Cloth.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Reports/PhysicsReports.h"
#include "Runtime/Physics3D/Wheels/WheelTireForce.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace physics_script_tests
{
using namespace MonoTest;

// Each group of managed checks (Tests/Mono/Scripts/PhysicsChecks.cs) runs in
// the player over the built first level and returns its failed
// expectations, one per line.
class PhysicsScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    // Built before the test body launches the player, so it can be printed when a call gives no
    // report.
    CapturedConsole console;
};

TEST_P(PhysicsScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("PhysicsChecks", GetParam(), invocation);
    // Fatal, because ToText below needs a result to read.
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

// A name here is both the managed method to call and the suffix of the test name. A new group
// therefore needs a method of exactly that name, made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Groups, PhysicsScriptTest, ::testing::Values("Queries", "Colliders", "Casts", "Settings", "Shapes", "Filters",
                                                                            "MeshColliders"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Rigid bodies as scripts see them (Tests/Mono/Scripts/BodyChecks.cs).
class BodyScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(BodyScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("BodyChecks", GetParam(), invocation);
    // A missing report is told apart from a failed check: the first stops here, the second shows
    // as text in the comparison below.
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

INSTANTIATE_TEST_SUITE_P(Groups, BodyScriptTest, ::testing::Values("Settings", "Hits"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Joints and constant forces as scripts see them (Tests/Mono/Scripts/JointChecks.cs).
class JointScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(JointScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("JointChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

// The groups run as separate tests with their own launch call and console, so a failure in one
// does not stop the others.
INSTANTIATE_TEST_SUITE_P(Groups, JointScriptTest, ::testing::Values("Base", "Character", "Configurable", "Forces"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Character controllers and their hit messages as scripts see them
// (Tests/Mono/Scripts/ControllerChecks.cs): moves with their flags and hits,
// and a handler that moves again from inside its hit.
class ControllerScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(ControllerScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("ControllerChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
    // Only this group is expected to try making a controller a trigger, so the message is not
    // asked of the other.
    if (std::string(GetParam()) == "Moves")
    {
        EXPECT_TRUE(console.Contains("A Character Controller cannot be a trigger."));
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, ControllerScriptTest, ::testing::Values("Moves", "NestedMoves"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Wheel colliders from scripts (Tests/Mono/Scripts/WheelChecks.cs): the
// records, the values kept by the wheel and by its vehicle.
TEST(WheelScriptTest, RecordsAndValuesBehaveAsScriptsExpect)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("WheelChecks", "Records")) << console.Text();
    // Only an attached wheel reports a bad substep configuration.
    EXPECT_FALSE(console.Contains("Invalid configuration of vehicle substeps."));
}

TEST(WheelScriptTest, ACarBuiltByAScriptStandsAndDrivesOnItsWheels)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // Builds the car and leaves it in the scene for the steps below. An empty text only says that
    // the set-up worked.
    EXPECT_EQ("", CallStringProbe("WheelChecks", "SetUpCar")) << console.Text();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    ASSERT_NE(nullptr, manager);
    // The step length is the manager's own and is not passed in, so the simulated time covered by
    // the 100 steps depends on that setting.
    for (int step = 0; step < 100; ++step)
        manager->FixedUpdate();
    EXPECT_EQ("", CallStringProbe("WheelChecks", "CarDrove")) << console.Text();
}

// Cloth from scripts (Tests/Mono/Scripts/ClothChecks.cs): its switches, range
// checks, collider lists and the refused coefficient count.
TEST(ClothScriptTest, SettingsAndColliderListsBehaveAsScriptsExpect)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("ClothChecks", "Settings")) << console.Text();
    // The two range messages come from opposite bounds, so both a value too low and a value too
    // high have to be tried. The third belongs to a coefficient array whose length differs from
    // the vertex count.
    EXPECT_TRUE(console.Contains("value must be greater than or equal to 1"));
    EXPECT_TRUE(console.Contains("value must be smaller than or equal to 1"));
    EXPECT_TRUE(console.Contains("Number of coefficients must match number of vertices!"));
}

// Forces act over the next fixed step: the checks before it apply them, the
// ones after it read the velocities.
TEST(BodyScriptStep, ForceModesActOverTheStep)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ScriptingInvocation before;
    ScriptingObjectPtr report = CallProbe("BodyChecks", "BodiesBeforeStep", before);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
    PhysicsManager* manager = GetPhysicsManagerPtr();
    ASSERT_NE(nullptr, manager);
    // Exactly one step, so the velocities read afterwards are the effect of a single step on the
    // forces applied before it.
    manager->FixedUpdate();
    // A separate call with its own empty argument list. What links it to the first call is the
    // bodies left in the scene.
    ScriptingInvocation after;
    report = CallProbe("BodyChecks", "BodiesAfterStep", after);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

// Collision messages hand scripts a Collision for each side.
TEST(CollisionScriptTest, ALandingSphereAndItsGroundEachGetOneMirroredCollision)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    EXPECT_EQ("", CallStringProbe("CollisionChecks", "SetUpLanding"));
    PhysicsManager* manager = GetPhysicsManagerPtr();
    ASSERT_NE(nullptr, manager);
    // The sphere must have reached the ground within these 50 steps, or the probe below has no
    // collision to examine.
    for (int step = 0; step < 50; ++step)
        manager->FixedUpdate();
    EXPECT_EQ("", CallStringProbe("CollisionChecks", "Landed")) << console.Text();
}

struct ValueFieldOffset
{
    const char* field;
    // Counted from the start of the value, without an object header. With a 16-byte header, an
    // offset of 40 here is one the runtime reports as 56.
    size_t offset;
};

// The value type's size and its fields' offsets as the runtime lays them out.
void ExpectValueLayout(const char* className, size_t size, const ValueFieldOffset* fields, size_t count)
{
    MonoClass* klass = reinterpret_cast<MonoClass*>(EngineClass(className));
    // A fatal check leaves only this helper, and the calling test carries on with its next
    // statement.
    ASSERT_NE(nullptr, klass) << className;
    uint32_t alignment = 0;
    // This size leaves out the header of a boxed value, so it can be compared with a native sizeof
    // directly. The runtime also fills in the alignment, which is not compared.
    EXPECT_EQ(int(size), mono_class_value_size(klass, &alignment)) << className;
    // Only the listed fields are looked up. A managed field missing from the list is noticed only
    // if it changes the size.
    for (size_t i = 0; i < count; ++i)
    {
        // The look-up is by exact name, so renaming a managed field gives null and fails below.
        MonoClassField* field = mono_class_get_field_from_name(klass, fields[i].field);
        ASSERT_NE(nullptr, field) << fields[i].field;
        // Value-type field offsets count the object header of a boxed value.
        EXPECT_EQ(fields[i].offset, size_t(mono_field_get_offset(field)) - sizeof(MonoObject)) << fields[i].field;
    }
}

// What native code writes into managed memory, against the runtime's own
// metadata of the engine assembly: the hit record's fields and size, and
// where the elements of a hit array start.
TEST(PhysicsScriptLayout, RaycastHitIsLaidOutAsNativeCodeWritesIt)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // The offsets come from the native struct, so reordering it without the managed type, or the
    // reverse, fails here.
    const ValueFieldOffset fields[] = {{"m_Point", offsetof(ManagedRaycastHit, point)},   {"m_Normal", offsetof(ManagedRaycastHit, normal)},
                                       {"m_FaceID", offsetof(ManagedRaycastHit, faceID)}, {"m_Distance", offsetof(ManagedRaycastHit, distance)},
                                       {"m_UV", offsetof(ManagedRaycastHit, uv)},         {"m_Collider", offsetof(ManagedRaycastHit, collider)}};
    ExpectValueLayout("RaycastHit", sizeof(ManagedRaycastHit), fields, sizeof(fields) / sizeof(fields[0]));
    // A fixed number also catches both sides moving together. Two vectors of 12 bytes, two 4-byte
    // values and an 8-byte UV make 12 + 12 + 4 + 4 + 8 = 40, a multiple of 8, so the reference
    // follows without padding.
    EXPECT_EQ(40u, offsetof(ManagedRaycastHit, collider));

    MonoClass* klass = reinterpret_cast<MonoClass*>(EngineClass("RaycastHit"));
    ASSERT_NE(nullptr, klass);
    // Three elements, so the distance between elements is checked and not just where the first one
    // starts.
    MonoArray* array = mono_array_new(mono_domain_get(), klass, 3);
    ASSERT_NE(nullptr, array);
    for (size_t i = 0; i < 3; ++i)
    {
        // Mono's own address for an element is the reference. Index 0 tests the start of the data,
        // and 1 and 2 test that the native helper advances by a whole record.
        EXPECT_EQ(static_cast<void*>(mono_array_addr_with_size(array, int(sizeof(ManagedRaycastHit)), i)),
                  GetScriptingArrayElementPtr(reinterpret_cast<ScriptingArrayPtr>(array), i, sizeof(ManagedRaycastHit)))
            << i;
    }
}

// The contact array's elements are copied from the native ContactPoint; the
// Collision's fields are found by these names, references where references go.
TEST(PhysicsScriptLayout, WheelRecordsAreLaidOutAsNativeCodeWritesThem)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // Fixed offsets: four vectors of 12 bytes start at 0, 12, 24 and 36, and three floats follow
    // at 48, 52 and 56. The floats end at 60, so the 8-byte reference is aligned up to 64 and the
    // record ends at 72.
    const ValueFieldOffset hitFields[] = {{"m_Point", 0},         {"m_Normal", 12},      {"m_ForwardDir", 24},
                                          {"m_SidewaysDir", 36},  {"m_Force", 48},       {"m_ForwardSlip", 52},
                                          {"m_SidewaysSlip", 56}, {"m_Collider", 64}};
    ExpectValueLayout("WheelHit", 72, hitFields, sizeof(hitFields) / sizeof(hitFields[0]));
    // Unlike the hit above, the expected offsets are taken from the native struct, so they follow
    // it when it changes.
    const ValueFieldOffset curveFields[] = {{"m_ExtremumSlip", offsetof(WheelFrictionCurve, extremumSlip)},
                                            {"m_ExtremumValue", offsetof(WheelFrictionCurve, extremumValue)},
                                            {"m_AsymptoteSlip", offsetof(WheelFrictionCurve, asymptoteSlip)},
                                            {"m_AsymptoteValue", offsetof(WheelFrictionCurve, asymptoteValue)},
                                            {"m_Stiffness", offsetof(WheelFrictionCurve, stiffness)}};
    ExpectValueLayout("WheelFrictionCurve", sizeof(WheelFrictionCurve), curveFields, sizeof(curveFields) / sizeof(curveFields[0]));
}

TEST(PhysicsScriptLayout, ClothRecordsAreLaidOutAsNativeCodeWritesThem)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // Two references of 8 bytes, which gives offsets 0 and 8 and a size of 16. These numbers hold
    // for a 64-bit process.
    const ValueFieldOffset pairFields[] = {{"m_First", 0}, {"m_Second", 8}};
    ExpectValueLayout("ClothSphereColliderPair", 16, pairFields, 2);
    // These managed fields have no "m_" prefix, and the look-up needs the exact name.
    const ValueFieldOffset coefficientFields[] = {{"maxDistance", offsetof(ClothConstrainCoefficients, maxDistance)},
                                                  {"collisionSphereDistance", offsetof(ClothConstrainCoefficients, collisionSphereDistance)}};
    // The last argument must equal the length of the array above, as the helper reads that many
    // entries.
    ExpectValueLayout("ClothSkinningCoefficient", sizeof(ClothConstrainCoefficients), coefficientFields, 2);
}

TEST(PhysicsScriptLayout, ContactPointAndCollisionAreLaidOutAsNativeCodeWritesThem)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // Both colliders are held as instance IDs and not as references, which lets the elements be
    // copied as plain data.
    const ValueFieldOffset contactFields[] = {{"m_Point", offsetof(ContactPoint, point)},
                                              {"m_Normal", offsetof(ContactPoint, normal)},
                                              {"m_ThisColliderInstanceID", offsetof(ContactPoint, thisColliderInstanceID)},
                                              {"m_OtherColliderInstanceID", offsetof(ContactPoint, otherColliderInstanceID)}};
    ExpectValueLayout("ContactPoint", sizeof(ContactPoint), contactFields, sizeof(contactFields) / sizeof(contactFields[0]));

    // Collision is checked by the names and types of its fields, and not by size, because native
    // code finds the fields by name. A field that kept its name but changed its type would
    // otherwise go unnoticed.
    MonoClass* collision = reinterpret_cast<MonoClass*>(EngineClass("Collision"));
    ASSERT_NE(nullptr, collision);
    const struct
    {
        const char* field;
        // The full managed name with its namespace, and "[]" for an array, as mono_type_get_name
        // writes it.
        const char* typeName;
    } collisionFields[] = {{"m_RelativeVelocity", "OrvixEngine.Vector3"},
                           {"m_Rigidbody", "OrvixEngine.Rigidbody"},
                           {"m_Collider", "OrvixEngine.Collider"},
                           {"m_Contacts", "OrvixEngine.ContactPoint[]"}};
    for (const auto& f : collisionFields)
    {
        MonoClassField* field = mono_class_get_field_from_name(collision, f.field);
        ASSERT_NE(nullptr, field) << f.field;
        // The returned string is allocated for the caller and has to be released with mono_free.
        // The comparison in between is not fatal, so a mismatch still reaches the release.
        char* typeName = mono_type_get_name(mono_field_get_type(field));
        EXPECT_STREQ(f.typeName, typeName) << f.field;
        mono_free(typeName);
        // The offset is left as the runtime gives it, header included, so a field of an instance
        // cannot start before the end of the header.
        EXPECT_GE(size_t(mono_field_get_offset(field)), sizeof(MonoObject)) << f.field;
    }
}
} // namespace physics_script_tests
