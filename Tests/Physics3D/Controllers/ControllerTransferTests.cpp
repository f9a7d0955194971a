/*
 * Checks how a CharacterController's settings survive being stored and read back. One test copies
 * a configured controller through the shared list of round-trip forms and compares the values, one
 * feeds a controller data laid out by OldController and expects the slope limit to come out cut
 * down, and one compares the flags stored with the fields. The controllers come from
 * NewController, while the writing and reading is left to the shared transfer helpers.
 */
#include "Runtime/Physics3D/Controllers/CharacterController.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"
#include "Tests/Physics3D/StoredFieldFlags.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace controller_transfer_tests
{
using PhysicsTest::GameObject;
using PhysicsTest::PhysicsFixture;

// The controller's fields as the first class version stored them.
struct OldController
{
    // The slope limit of 60 lies above the 45 that old data may keep, so the clamp shows. The skin
    // width of 0.05 differs from the 0.08 of a new controller, so a skipped field would show too.
    float height = 3.0f, radius = 0.7f, slopeLimit = 60.0f, stepOffset = 0.2f, skinWidth = 0.05f, minMoveDistance = 0.01f;
    Vector3f center = Vector3f(0.0f, 1.0f, 0.0f);
    static const char* GetTypeString() { return "CharacterController"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slopeLimit, "m_SlopeLimit");
        transfer.Transfer(stepOffset, "m_StepOffset");
        transfer.Transfer(skinWidth, "m_SkinWidth");
        transfer.Transfer(minMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(center, "m_Center");
    }
};

class ControllerTransferTest : public PhysicsFixture
{
protected:
    CharacterController* NewController(const char* name)
    {
        GameObject* go = Make(name, Vector3f(0.0f, 50.0f, 0.0f));
        return Add<CharacterController>(*go, ClassID_CharacterController);
    }
};

TEST_F(ControllerTransferTest, SettingsRoundTripInEveryForm)
{
    CharacterController* controller = NewController("controller");
    ASSERT_NE(nullptr, controller);
    controller->SetHeight(3.0f);
    controller->SetRadius(0.6f);
    controller->SetSlopeLimit(70.0f);
    controller->SetStepOffset(0.5f);
    controller->SetCenter(Vector3f(0.0f, 1.5f, 0.0f));
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A new copy for each form keeps values read through one form from hiding a field that the
        // next form loses.
        CharacterController* copy = NewController("copy");
        SceneTransferTest::CopyThrough(*controller, *copy, cases[i]);
        EXPECT_EQ(3.0f, copy->GetHeight()) << cases[i].label;
        EXPECT_EQ(0.6f, copy->GetRadius()) << cases[i].label;
        EXPECT_EQ(70.0f, copy->GetSlopeLimit()) << cases[i].label << ": only old data is clamped";
        EXPECT_EQ(0.5f, copy->GetStepOffset()) << cases[i].label;
        // Skin width and minimum move distance are not set above, so 0.08 and 0.001 are a new
        // controller's own values.
        EXPECT_EQ(0.08f, copy->GetSkinWidth()) << cases[i].label;
        EXPECT_EQ(0.001f, copy->GetMinMoveDistance()) << cases[i].label;
        EXPECT_EQ(Vector3f(0.0f, 1.5f, 0.0f), copy->GetCenter()) << cases[i].label;
    }
}

TEST_F(ControllerTransferTest, FirstVersionDataClampsTheSlopeLimitTo45)
{
    CharacterController* controller = NewController("old");
    ASSERT_NE(nullptr, controller);
    OldController old;
    TypeTree tree;
    // Tree and bytes come from the same object, so the tree describes exactly the layout that the
    // guided read walks through.
    GenerateValueTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
    SceneTransferTest::ReadObjectGuided(*controller, tree, bytes, 0);
    // Stored as 60, read as 45; the remaining checks show that the neighbouring fields keep their
    // old values.
    EXPECT_EQ(45.0f, controller->GetSlopeLimit());
    EXPECT_EQ(3.0f, controller->GetHeight());
    EXPECT_EQ(0.05f, controller->GetSkinWidth());
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), controller->GetCenter());
}

TEST_F(ControllerTransferTest, StoredFieldsCarryTheirMetaFlags)
{
    CharacterController* controller = NewController("flags");
    ASSERT_NE(nullptr, controller);
    const PhysicsTest::StoredFieldFlags fields[] = {
        {"m_Height", 0x800},    {"m_Radius", 0x800},          {"m_SlopeLimit", 0x800}, {"m_StepOffset", 0x800},
        {"m_SkinWidth", 0x800}, {"m_MinMoveDistance", 0},     {"m_Center", 0x200000},
    };
    PhysicsTest::ExpectStoredFieldFlags(*controller, fields, sizeof(fields) / sizeof(fields[0]));
}
}
