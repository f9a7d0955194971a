/*
 * Checks that a material's friction and bounciness stay within 0 to 100000, whether they arrive
 * through setters or from loaded data, and that its values and name survive serialization. Tests
 * make their materials through the fixture, which lists them and destroys them at the end.
 * Out-of-range data is written from a separate plain struct, since the setters would clamp it on a
 * real material.
 */
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Physics2D/Materials/PhysicsMaterial2D.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace physics_material2d_tests
{
using namespace Physics2DTest;

// A material as a damaged file may hold it.
struct StoredMaterial2D
{
    // One value lies below the range and one above it, so a single load exercises both ends of the
    // clamp.
    float friction = -3.0f;
    float bounciness = 4e5f;
    // The type string and field names must match the material's own, or the guided read could not
    // pair the stored fields with it.
    static const char* GetTypeString() { return "PhysicsMaterial2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(friction, "friction");
        transfer.Transfer(bounciness, "bounciness");
    }
};

class PhysicsMaterial2DTest : public Physics2DFixture
{
protected:
    void TearDown() override
    {
        // Every listed material is destroyed here, so a test must not destroy one itself.
        for (PhysicsMaterial2D* material : materials)
            DestroySingleObject(material);
        Physics2DFixture::TearDown();
    }

    PhysicsMaterial2D* NewMaterial(const char* name)
    {
        PhysicsMaterial2D* material = PhysicsMaterial2D::Create(name);
        EXPECT_NE(nullptr, material);
        // The expectation above does not stop the test, so a null is kept out of the list and
        // callers still assert on the result.
        if (material != nullptr)
            materials.push_back(material);
        return material;
    }

    std::vector<PhysicsMaterial2D*> materials;
};

TEST_F(PhysicsMaterial2DTest, ANewMaterialHasTheDefaultsAndItsName)
{
    PhysicsMaterial2D* material = NewMaterial("Ice");
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("Ice", material->GetName());
    EXPECT_NE(0, material->GetInstanceID());
    EXPECT_FLOAT_EQ(0.4f, material->GetFriction());
    EXPECT_FLOAT_EQ(0.0f, material->GetBounciness());

    TypeTree tree;
    GenerateTypeTree(*material, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // Comparing whole vectors also pins the field order, so an added or moved field fails.
    const std::vector<std::string> expected = {"m_Name", "friction", "bounciness"};
    EXPECT_EQ(expected, names);
}

TEST_F(PhysicsMaterial2DTest, SettersKeepValuesInRange)
{
    PhysicsMaterial2D* material = NewMaterial("Rubber");
    ASSERT_NE(nullptr, material);
    struct Case
    {
        float given;
        // Both limits are inclusive. NaN compares false with everything, so it needs its own route
        // to 0.
        float stored;
    } cases[] = {{-1.0f, 0.0f}, {2e5f, 100000.0f}, {0.7f, 0.7f}, {100000.0f, 100000.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        material->SetFriction(c.given);
        material->SetBounciness(c.given);
        EXPECT_FLOAT_EQ(c.stored, material->GetFriction());
        EXPECT_FLOAT_EQ(c.stored, material->GetBounciness());
    }
}

TEST_F(PhysicsMaterial2DTest, ALoadedMaterialIsClampedAfterLoading)
{
    PhysicsMaterial2D* material = NewMaterial("Loaded");
    ASSERT_NE(nullptr, material);
    StoredMaterial2D stored;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
    SceneTransferTest::ReadObjectGuided(*material, tree, bytes, 0);
    // Run after the read, this leaves -3 as 0 and 400000 as 100000.
    material->CheckConsistency();
    EXPECT_FLOAT_EQ(0.0f, material->GetFriction());
    EXPECT_FLOAT_EQ(100000.0f, material->GetBounciness());
}

TEST_F(PhysicsMaterial2DTest, MaterialsRoundTripInEveryForm)
{
    PhysicsMaterial2D* material = NewMaterial("Bouncy");
    ASSERT_NE(nullptr, material);
    material->SetFriction(0.9f);
    material->SetBounciness(0.7f);
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A fresh copy starts with another name and the defaults 0.4 and 0, so a form that
        // transfers nothing fails.
        PhysicsMaterial2D* copy = NewMaterial("Copy");
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*material, *copy, cases[i]);
        EXPECT_FLOAT_EQ(0.9f, copy->GetFriction()) << cases[i].label;
        EXPECT_FLOAT_EQ(0.7f, copy->GetBounciness()) << cases[i].label;
        EXPECT_STREQ("Bouncy", copy->GetName()) << cases[i].label;
    }
}
}
