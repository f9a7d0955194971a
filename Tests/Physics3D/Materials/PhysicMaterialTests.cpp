/*
 * Checks physics materials on three levels: the values scripts set and read back, the PxMaterial
 * that carries them into the simulation, and the motion of bodies that touch. Materials come from
 * the fixture, which lists them and destroys them at teardown; copies that a collider makes are
 * added to that list by hand. Several tests read both the material and its PxMaterial, because a
 * setter may change the first and leave the second behind until a sync. The last two tests step
 * the world and judge by speed and height.
 */
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Physics3D/Materials/PhysicMaterial.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace physic_material_tests
{
using namespace PhysicsTest;

// A material as an older file stored it, with the misspelt bounciness key.
struct OldMaterial
{
    float bouncyness = 0.75f;
    // Carries the type name of the real class, so that the tree and bytes made from this struct
    // stand for a stored PhysicMaterial with a single field.
    static const char* GetTypeString() { return "PhysicMaterial"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bouncyness, "bouncyness");
    }
};

class PhysicMaterialTest : public PhysicsFixture
{
protected:
    void TearDown() override
    {
        // Materials go while the base fixture is still up. A pointer must be listed once only,
        // since a second entry would destroy the same object twice.
        for (PhysicMaterial* material : materials)
            DestroySingleObject(material);
        PhysicsFixture::TearDown();
    }

    // Takes the object through reset, naming and the awake call before handing it out, so a test
    // can use its PxMaterial at once. From then on the list owns it, and a test must not destroy
    // it.
    PhysicMaterial* NewMaterial(const char* name)
    {
        PhysicMaterial* material = ObjectCast<PhysicMaterial>(Object::CreateByClassID(ClassID_PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(nullptr, material);
        material->Reset();
        material->SetName(name);
        material->OnCreatedOrLoaded(kAwakeDefault);
        materials.push_back(material);
        return material;
    }

    std::vector<PhysicMaterial*> materials;
};

TEST_F(PhysicMaterialTest, OutOfRangeValuesAreReportedAndCorrected)
{
    PhysicMaterial* material = NewMaterial("Ice");
    CapturedConsole console;
    material->SetBounciness(1.5f);
    EXPECT_TRUE(console.Contains("Physics material Ice cannot have bounciness = 1.500000"));
    EXPECT_FLOAT_EQ(1.0f, material->GetBounciness());
    EXPECT_FLOAT_EQ(1.0f, material->GetPxMaterial()->getRestitution());
    material->SetBounciness(-1.0f);
    EXPECT_FLOAT_EQ(0.0f, material->GetBounciness());
    material->SetDynamicFriction(-2.0f);
    EXPECT_TRUE(console.Contains("Physics material Ice cannot have dynamicFriction = -2.000000"));
    EXPECT_FLOAT_EQ(0.0f, material->GetDynamicFriction());
    material->SetStaticFriction2(-1.0f);
    EXPECT_TRUE(console.Contains("Physics material Ice cannot have staticFriction2 = -1.000000"));
    material->SetBounciness(0.25f);
    // Four values were out of range (1.5, -1, -2 and -1), so there are four reports; 0.25 is
    // accepted and adds none.
    EXPECT_EQ(4, console.Count("Physics material Ice"));
}

TEST_F(PhysicMaterialTest, ScriptCombineModesSwapMultiplyAndMinimum)
{
    PhysicMaterial* material = NewMaterial("Rubber");
    // Scripts number multiply 1 and minimum 2, while the stored value and the PxMaterial have them
    // the other way round: script 1 is stored as 2 and reads back as 1. Numbers outside 0 to 3,
    // here 7 and -1, become 0, the average.
    struct Case
    {
        int script;
        int stored;
        int readBack;
    } cases[] = {{0, 0, 0}, {1, 2, 1}, {2, 1, 2}, {3, 3, 3}, {7, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        material->SetFrictionCombine(c.script);
        EXPECT_EQ(c.stored, material->GetStoredFrictionCombine());
        EXPECT_EQ(c.readBack, material->GetFrictionCombine());
        EXPECT_EQ(c.stored, static_cast<int>(material->GetPxMaterial()->getFrictionCombineMode()));
        material->SetBounceCombine(c.script);
        EXPECT_EQ(c.stored, material->GetStoredBounceCombine());
        EXPECT_EQ(c.readBack, material->GetBounceCombine());
    }
}

TEST_F(PhysicMaterialTest, AColliderGetsOneInstanceCopyOfItsMaterial)
{
    PhysicMaterial* shared = NewMaterial("Wood");
    shared->SetDynamicFriction(0.3f);
    BoxCollider* box = AddBox(*Make("Box"));
    box->SetMaterial(shared);
    PhysicMaterial* first = box->GetMaterialInstance();
    ASSERT_NE(nullptr, first);
    // The collider made this copy, so NewMaterial has not listed it; without this line TearDown
    // would leave it behind.
    materials.push_back(first);
    EXPECT_NE(shared, first);
    EXPECT_STREQ("Wood (Instance)", first->GetName());
    EXPECT_FLOAT_EQ(0.3f, first->GetDynamicFriction());
    // The collider's own reference now names the copy, not the shared material, so a later read
    // finds the copy there.
    EXPECT_EQ(first->GetInstanceID(), box->GetMaterialPPtr().GetInstanceID());
    EXPECT_EQ(first, box->GetMaterialInstance()) << "the second read returns the same copy";
    physx::PxMaterial* kit = nullptr;
    box->GetShape()->getMaterials(&kit, 1);
    EXPECT_EQ(first->GetPxMaterial(), kit);

    // With no material set, the copy is taken from the default one and carries its name.
    BoxCollider* plain = AddBox(*Make("Plain", Vector3f(3.0f, 0.0f, 0.0f)));
    PhysicMaterial* fallback = plain->GetMaterialInstance();
    ASSERT_NE(nullptr, fallback);
    materials.push_back(fallback);
    EXPECT_STREQ("Default (Instance)", fallback->GetName());
}

TEST_F(PhysicMaterialTest, TheDefaultMaterialGoesToCollidersWithoutOne)
{
    BoxCollider* box = AddBox(*Make("Box"));
    // Fetched once and kept: the later checks read this same PxMaterial, so they show that the
    // default changes in place and that existing shapes need no new one.
    physx::PxMaterial* kit = nullptr;
    box->GetShape()->getMaterials(&kit, 1);
    ASSERT_EQ(GetDefaultPhysicsMaterial(), kit);
    EXPECT_FLOAT_EQ(0.6f, kit->getDynamicFriction());
    EXPECT_FLOAT_EQ(0.0f, kit->getRestitution());

    PhysicMaterial* bouncy = NewMaterial("Bouncy");
    manager->SetDefaultMaterial(bouncy);
    bouncy->SetDynamicFriction(0.9f);
    EXPECT_FLOAT_EQ(0.6f, kit->getDynamicFriction()) << "friction waits for the next sync";
    // The sync that bounciness starts carries every pending value, so the friction of 0.9 set
    // earlier arrives with it.
    bouncy->SetBounciness(0.5f);
    EXPECT_FLOAT_EQ(0.5f, kit->getRestitution()) << "bounciness syncs at once";
    EXPECT_FLOAT_EQ(0.9f, kit->getDynamicFriction());
}

TEST_F(PhysicMaterialTest, MaterialsRoundTripAndReadTheOldBouncinessKey)
{
    PhysicMaterial* material = NewMaterial("Steel");
    material->SetStaticFriction(0.2f);
    // Script value 1 is stored as 2, which is what the copies are checked for below.
    material->SetFrictionCombine(1);
    material->SetFrictionDirection2(Vector3f(0.0f, 1.0f, 0.0f));
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        PhysicMaterial* copy = NewMaterial("Copy");
        SceneTransferTest::CopyThrough(*material, *copy, cases[i]);
        EXPECT_FLOAT_EQ(0.2f, copy->GetStaticFriction()) << cases[i].label;
        EXPECT_EQ(2, copy->GetStoredFrictionCombine()) << cases[i].label;
        EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), copy->GetFrictionDirection2()) << cases[i].label;
    }
    // The tree describes the bytes under the old key, so the guided read has to match "bouncyness"
    // to the bounciness field for 0.75 to arrive.
    OldMaterial old;
    TypeTree tree;
    GenerateValueTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
    PhysicMaterial* loaded = NewMaterial("Old");
    SceneTransferTest::ReadObjectGuided(*loaded, tree, bytes, 0);
    EXPECT_FLOAT_EQ(0.75f, loaded->GetBounciness());
}

// Two runs of a box sliding on the floor, alike but for a change to its
// material while it slides: the step after the change shows it, though the
// same two materials met a moment before.
TEST_F(PhysicMaterialTest, AMaterialChangedMidContactActsOnTheNextStep)
{
    enum Change
    {
        kNone,
        kFrictionTo0,
        kFrictionTo1,
        kCombineByMinimum,
        kCombineByMaximum,
        kSlickMaterial
    };
    PhysicMaterial* slick = NewMaterial("Slick");
    slick->SetDynamicFriction(0.0f);
    // The slider's speed before and after the step that follows the change.
    auto slide = [&](float friction, Change change, float& before, float& after) {
        // Each run builds its own floor and slider and deletes them at the end, so that the next
        // run starts from the same scene. The materials stay listed until TearDown.
        GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        AddBox(*floor, Vector3f(40.0f, 1.0f, 40.0f));
        GameObject* slider = Make("Slider", Vector3f(-10.0f, 0.5f, 0.0f));
        Rigidbody* body = AddBody(*slider);
        BoxCollider* box = AddBox(*slider);
        PhysicMaterial* material = NewMaterial("Sliding");
        material->SetDynamicFriction(friction);
        box->SetMaterial(material);
        body->SetVelocity(Vector3f(6.0f, 0.0f, 0.0f));
        // These steps bring the two shapes into lasting contact, so the change meets a pair whose
        // friction is already in use.
        Step(6);
        before = body->GetVelocity().x;
        switch (change)
        {
            case kNone: break;
            case kFrictionTo0: material->SetDynamicFriction(0.0f); break;
            case kFrictionTo1: material->SetDynamicFriction(1.0f); break;
            case kCombineByMinimum: material->SetFrictionCombine(2); break;
            case kCombineByMaximum: material->SetFrictionCombine(3); break;
            case kSlickMaterial: box->SetMaterial(slick); break;
        }
        Step(1);
        after = body->GetVelocity().x;
        SceneTest::DeleteMadeGameObjects(made);
    };
    // Combined friction before and after each change: lowered 0.6 to 0.3, raised 0.4 to 0.8,
    // minimum 0.4 to 0.2, maximum 0.4 to 0.6, other material 0.6 to 0.3. The smallest shift, 0.2,
    // is worth about 0.04 m/s in a step, twice the margin of 0.02 asked for below.
    struct Case
    {
        const char* label;
        float friction; // averaged with the floor's default 0.6
        Change change;
        bool faster;
    } cases[] = {{"friction lowered", 0.6f, kFrictionTo0, true},
                 {"friction raised", 0.2f, kFrictionTo1, false},
                 {"combine by minimum", 0.2f, kCombineByMinimum, true},
                 {"combine by maximum", 0.2f, kCombineByMaximum, false},
                 {"another material", 0.6f, kSlickMaterial, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        float keptBefore, keptAfter, changedBefore, changedAfter;
        slide(c.friction, kNone, keptBefore, keptAfter);
        slide(c.friction, c.change, changedBefore, changedAfter);
        // Exact equality is intended: if the runs differed before the change, the speeds after it
        // could not be compared.
        ASSERT_EQ(keptBefore, changedBefore) << "the runs agree up to the change";
        ASSERT_GT(keptAfter, 1.0f) << "still sliding";
        // A step of friction 0.3 against 0.6 is about 0.06 m/s.
        if (c.faster)
            EXPECT_GT(changedAfter, keptAfter + 0.02f);
        else
            EXPECT_LT(changedAfter, keptAfter - 0.02f);
    }
}

TEST_F(PhysicMaterialTest, BouncyMaterialsBounce)
{
    PhysicMaterial* bouncy = NewMaterial("Bouncy");
    bouncy->SetBounciness(1.0f);
    // The floor keeps the default bounciness of 0, so averaging would halve the ball's 1 to 0.5;
    // the maximum keeps it at 1.
    bouncy->SetBounceCombine(3); // maximum
    GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddBox(*floor, Vector3f(20.0f, 1.0f, 20.0f));
    GameObject* ball = Make("Ball", Vector3f(0.0f, 3.0f, 0.0f));
    AddBody(*ball);
    SphereCollider* sphere = Add<SphereCollider>(*ball, ClassID_SphereCollider);
    sphere->SetMaterial(bouncy);
    // Starts above the drop height of 3, so the first sample replaces it.
    float lowest = 10.0f;
    bool wentUpAgain = false;
    for (int i = 0; i < 80; ++i)
    {
        Step(1);
        const float y = ball->GetTransform().GetPosition().y;
        // Compared with the lowest height of the earlier steps, before this step's height is
        // counted. After a low of 0.5, for example, the ball has to pass 1.5.
        wentUpAgain = wentUpAgain || (lowest < 1.0f && y > lowest + 1.0f);
        lowest = y < lowest ? y : lowest;
    }
    EXPECT_TRUE(wentUpAgain);
}
}
