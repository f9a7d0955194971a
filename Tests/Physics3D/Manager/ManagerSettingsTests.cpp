/*
 * Pins down how the physics manager's settings behave: their defaults, how they are stored and
 * loaded, how the setters treat bad input, and how they reach the kit's scene, shapes and filter
 * shader. The loading tests write a stand-alone struct or the manager itself to bytes, read them
 * into a manager and compare through its getters. The tests work on one shared manager object, so
 * changes made early in a test still hold for its later checks. The last test stands apart and
 * feeds the error stream directly.
 */
#include <string>
#include <vector>

#include "Runtime/Physics3D/Reports/PhysicsFiltering.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace manager_settings_tests
{
using namespace PhysicsTest;

// Settings as an older file stored them: the misspelt bounce key, and no
// fields the test does not care about.
struct OldPhysicsSettings
{
    // This and the threshold below differ from the manager's defaults (-9.81 and 2), so a load
    // that skips them shows up.
    Vector3f gravity = Vector3f(0.0f, -20.0f, 0.0f);
    float bounceThreshold = 3.5f;
    int solverIterationCount = 0;
    // Its length is free, so a file can hold fewer rows than the manager's 32.
    dynamic_array<uint32_t> matrix;

    static const char* GetTypeString() { return "PhysicsManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gravity, "m_Gravity");
        // The manager writes this field as m_BounceThreshold, so the value arrives only if its
        // reading accepts this key too.
        transfer.Transfer(bounceThreshold, "m_BounceTreshold");
        transfer.Transfer(solverIterationCount, "m_SolverIterationCount");
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

// Lists direct children only, in stored order; the parts of a nested value such as the gravity
// vector do not appear.
std::vector<std::string> ChildNames(TypeTreeIterator node)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}

class ManagerSettingsTest : public PhysicsFixture
{
};

TEST_F(ManagerSettingsTest, DefaultsAndTheStoredFieldOrder)
{
    EXPECT_EQ(Vector3f(0.0f, -9.81f, 0.0f), manager->GetGravity());
    EXPECT_FLOAT_EQ(2.0f, manager->GetBounceThreshold());
    EXPECT_FLOAT_EQ(0.005f, manager->GetSleepThreshold());
    EXPECT_FLOAT_EQ(0.01f, manager->GetDefaultContactOffset());
    EXPECT_EQ(6, manager->GetSolverIterationCount());
    EXPECT_TRUE(manager->GetRaycastsHitTriggers());
    EXPECT_FALSE(manager->GetEnableAdaptiveForce());
    // A set bit means the two layers collide, so by default every row is full.
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(0xFFFFFFFFu, manager->GetLayerCollisionMatrix()[layer]);

    TypeTree tree;
    GenerateTypeTree(*manager, tree, 0);
    // Compared as a sequence: renaming, adding, dropping or moving a stored field fails here, even
    // if all values still load.
    const std::vector<std::string> expected = {"m_Gravity", "m_DefaultMaterial", "m_BounceThreshold", "m_SleepThreshold",
                                               "m_DefaultContactOffset", "m_SolverIterationCount", "m_RaycastsHitTriggers",
                                               "m_EnableAdaptiveForce", "m_LayerCollisionMatrix"};
    EXPECT_EQ(expected, ChildNames(tree.Root()));
}

TEST_F(ManagerSettingsTest, OldSettingsLoadThroughTheRenamedKeyAndTheClamps)
{
    struct Case
    {
        int stored;
        int loaded;
    } cases[] = {{0, 1}, {500, 100}, {12, 12}};
    // The count is held to 1 to 100. The same manager takes each case in turn, going from 6 to 1,
    // 100 and 12, so a load that left the count alone could not pass.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        OldPhysicsSettings old;
        old.solverIterationCount = c.stored;
        // All ones but bit 3: 0xFFFFFFFF - 8 = 0xFFFFFFF7. It is the only row stored.
        old.matrix.push_back(0xFFFFFFF7u); // layer 0 ignores layer 3
        TypeTree tree;
        GenerateValueTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        // The tree must describe the same struct the bytes came from. It lets fields be matched by
        // name: the old data has the bounce value second, where the manager's own layout has
        // m_DefaultMaterial.
        SceneTransferTest::ReadObjectGuided(*manager, tree, bytes, 0);
        EXPECT_EQ(c.loaded, manager->GetSolverIterationCount());
        EXPECT_FLOAT_EQ(3.5f, manager->GetBounceThreshold());
        EXPECT_EQ(Vector3f(0.0f, -20.0f, 0.0f), manager->GetGravity());
        EXPECT_EQ(0xFFFFFFF7u, manager->GetLayerCollisionMatrix()[0]);
        EXPECT_EQ(0xFFFFFFFFu, manager->GetLayerCollisionMatrix()[1]) << "rows the file lacks keep their value";
    }
}

TEST_F(ManagerSettingsTest, SettingsRoundTripInEveryForm)
{
    // None of these three is a default, so a copy that received nothing fails the checks below.
    manager->IgnoreLayerCollision(4, 9, true);
    manager->SetSolverIterationCount(17);
    manager->SetBounceThreshold(1.25f);
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Each form gets a new copy, so a value carried by one form cannot hide its loss in the
        // next.
        PhysicsManager* copy = ObjectCast<PhysicsManager>(CreateManagerFromCode(ClassID_PhysicsManager));
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*manager, *copy, cases[i]);
        EXPECT_EQ(17, copy->GetSolverIterationCount()) << cases[i].label;
        EXPECT_FLOAT_EQ(1.25f, copy->GetBounceThreshold()) << cases[i].label;
        // Asked with the layers the other way round from the call that set them.
        EXPECT_TRUE(copy->GetIgnoreLayerCollision(9, 4)) << cases[i].label;
        DestroySingleObject(copy);
    }
}

// The table entry answers as the physics manager only when it is one, be it
// the newest manager alive, an older one, or an object of another class.
TEST_F(ManagerSettingsTest, TheTableEntryIsThePhysicsManagerOnlyWhenItIsOne)
{
    EXPECT_EQ(manager, GetPhysicsManagerPtr());
    PhysicsManager* newer = ObjectCast<PhysicsManager>(CreateManagerFromCode(ClassID_PhysicsManager));
    ASSERT_NE(nullptr, newer);
    SetManagerInContext(kPhysicsManagerIndex, newer);
    EXPECT_EQ(newer, GetPhysicsManagerPtr());
    SetManagerInContext(kPhysicsManagerIndex, manager);
    EXPECT_EQ(manager, GetPhysicsManagerPtr()) << "an older manager still alive";
    // The slot takes a manager of any class, so the getter has to check the class and answer null.
    SetManagerInContext(kPhysicsManagerIndex, time);
    EXPECT_EQ(nullptr, GetPhysicsManagerPtr()) << "another manager's class";
    SetManagerInContext(kPhysicsManagerIndex, nullptr);
    EXPECT_EQ(nullptr, GetPhysicsManagerPtr());
    // The slot is empty at this point, so it never points at the destroyed manager.
    DestroySingleObject(newer);
    SetManagerInContext(kPhysicsManagerIndex, manager);
    EXPECT_EQ(manager, GetPhysicsManagerPtr()) << "after the newest one is gone";
}

TEST_F(ManagerSettingsTest, IgnoringLayersChangesBothRowsAndChecksTheRange)
{
    manager->IgnoreLayerCollision(3, 5, true);
    // Row 3 loses bit 5 (0xFFFFFFDF) and row 5 loses bit 3 (0xFFFFFFF7), which keeps the matrix
    // symmetric.
    EXPECT_EQ(0xFFFFFFFFu & ~(1u << 5), manager->GetLayerCollisionMatrix()[3]);
    EXPECT_EQ(0xFFFFFFFFu & ~(1u << 3), manager->GetLayerCollisionMatrix()[5]);
    EXPECT_TRUE(manager->GetIgnoreLayerCollision(5, 3));
    EXPECT_FALSE(manager->GetIgnoreLayerCollision(3, 4));
    {
        CapturedConsole console;
        // One layer just past the top and, below, one under the bottom: each call logs the message
        // once, hence the count of 2.
        manager->IgnoreLayerCollision(31, 32, true);
        EXPECT_FALSE(manager->GetIgnoreLayerCollision(-1, 2));
        EXPECT_EQ(2, console.Count("layer numbers must be between 0 and 31"));
    }
    // Layer 31 is valid by itself, but one bad layer refuses the whole call, so its row stays
    // full.
    EXPECT_EQ(0xFFFFFFFFu, manager->GetLayerCollisionMatrix()[31]);
    manager->IgnoreLayerCollision(5, 3, false);
    EXPECT_EQ(0xFFFFFFFFu, manager->GetLayerCollisionMatrix()[3]);
}

TEST_F(ManagerSettingsTest, SettersClampAndRefuseWhatTheyMust)
{
    manager->SetSolverIterationCount(0);
    EXPECT_EQ(1, manager->GetSolverIterationCount());
    manager->SetSolverIterationCount(500);
    EXPECT_EQ(100, manager->GetSolverIterationCount());
    CapturedConsole console;
    // Zero is refused, not clamped as the iteration count is: the old 0.01 stays.
    manager->SetDefaultContactOffset(0.0f);
    EXPECT_TRUE(console.Contains("The default contact offset must be greater than zero"));
    EXPECT_FLOAT_EQ(0.01f, manager->GetDefaultContactOffset());
    manager->SetDefaultContactOffset(0.03f);
    EXPECT_FLOAT_EQ(0.03f, manager->GetDefaultContactOffset());
    EXPECT_FLOAT_EQ(0.03f, AddBox(*Make("Box"))->GetShape()->getContactOffset()) << "new colliders take the default";
}

TEST_F(ManagerSettingsTest, OnlyANewGravityWakesBodies)
{
    GameObject* go = Make("Body");
    Rigidbody* body = AddBody(*go);
    body->GetActor()->putToSleep();
    ASSERT_TRUE(body->GetActor()->isSleeping());
    // Setting the value it already has must not wake anything, or code that sets gravity every
    // frame would keep bodies from ever sleeping.
    manager->SetGravity(manager->GetGravity());
    EXPECT_TRUE(body->GetActor()->isSleeping());
    manager->SetGravity(Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_FALSE(body->GetActor()->isSleeping());
    EXPECT_EQ(physx::PxVec3(0.0f, -1.0f, 0.0f), GetPhysicsScene()->getGravity());
}

TEST_F(ManagerSettingsTest, FilterShaderFlagsFollowTheFilterWords)
{
    using physx::PxFilterData;
    const physx::PxFilterObjectAttributes dynamicBody = physx::PxFilterObjectType::eRIGID_DYNAMIC;
    const physx::PxFilterObjectAttributes staticActor = physx::PxFilterObjectType::eRIGID_STATIC;
    const physx::PxFilterObjectAttributes trigger = staticActor | physx::PxFilterObjectFlag::eTRIGGER;
    // Only the last case uses layers 1 and 2; the others have 0 in the low bits of word0 and are
    // not affected.
    manager->IgnoreLayerCollision(1, 2, true);
    struct Case
    {
        const char* name;
        physx::PxFilterObjectAttributes attributes0;
        PxFilterData data0;
        physx::PxFilterObjectAttributes attributes1;
        PxFilterData data1;
        physx::PxFilterFlags result;
        physx::PxPairFlags flags;
    };
    // In word2, 4 asks for continuous collision against statics and 8 more extends it to bodies: 6
    // against 6 stays at 1025, while 14 against 2 adds 2049. Report requests sit in word0 above
    // the layer, eight bits up: 0x21C00 >> 8 = 0x21C, which joins the usual 1025.
    const Case cases[] = {
        {"two plain shapes", dynamicBody, PxFilterData(0, 0, 2, 0), staticActor, PxFilterData(0, 0, 1, 0), 0, 1025},
        {"continuous body against a static one", dynamicBody, PxFilterData(0, 0, 6, 0), staticActor, PxFilterData(0, 0, 1, 0), 0,
         1025 | 2049},
        {"two bodies continuous against statics only", dynamicBody, PxFilterData(0, 0, 6, 0), dynamicBody, PxFilterData(0, 0, 6, 0),
         0, 1025},
        {"continuous dynamic against a body", dynamicBody, PxFilterData(0, 0, 14, 0), dynamicBody, PxFilterData(0, 0, 2, 0), 0,
         1025 | 2049},
        {"a trigger", trigger, PxFilterData(0, 0, 1, 0), dynamicBody, PxFilterData(0, 0, 2, 0), 0, 20},
        {"stay report requested", dynamicBody, PxFilterData(0x21C00, 0, 2, 0), staticActor, PxFilterData(0, 0, 1, 0), 0, 0x21C | 1025},
        {"collisions disabled", dynamicBody, PxFilterData(0, 0, 2 | 16, 0), staticActor, PxFilterData(0, 0, 1, 0),
         physx::PxFilterFlag::eSUPPRESS, 0},
        {"ignored layers", dynamicBody, PxFilterData(1, 0, 2, 0), staticActor, PxFilterData(2, 0, 1, 0), physx::PxFilterFlag::eSUPPRESS,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        physx::PxPairFlags flags = 0;
        // No constant block is passed, so the shader has to find the ignored layers elsewhere.
        EXPECT_EQ(c.result, PhysicsFilterShader(c.attributes0, c.data0, c.attributes1, c.data1, flags, nullptr, 0));
        // For a suppressed pair the flags do not matter, so the 0 in those cases is not compared.
        if (c.result == 0)
        {
            EXPECT_EQ(c.flags, flags);
        }
    }
}

// A plain TEST, as the stream needs nothing from the fixture. Performance warnings are dropped;
// the other two kinds each reach the log once.
TEST(PhysicsErrorStreamTest, KitMessagesGoToTheLogByTheirKind)
{
    ErrorStream stream;
    CapturedConsole console;
    stream.reportError(physx::PxErrorCode::eDEBUG_INFO, "kit information", "Kit.cpp", 10);
    stream.reportError(physx::PxErrorCode::ePERF_WARNING, "kit performance note", "Kit.cpp", 11);
    stream.reportError(physx::PxErrorCode::eINVALID_PARAMETER, "kit refused a parameter", "Kit.cpp", 12);
    EXPECT_EQ(1, console.Count("kit information")) << "information is logged once, not also as an error";
    EXPECT_EQ(0, console.Count("kit performance note"));
    EXPECT_EQ(1, console.Count("kit refused a parameter"));
}
}
