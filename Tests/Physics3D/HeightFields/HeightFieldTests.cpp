/*
 * Checks height fields from the samples handed to the physics module up to a body resting on one
 * in the scene. MakeField creates fields through the module and records them for release, and
 * HeightBelow reads the surface with a ray straight down. The tests rely on rows running along x
 * and columns along z, with the pose placing the first sample. They cover scaling, how a cell is
 * split, changing a block of samples, refused sizes and the references a shape holds.
 */
#include <vector>

#include "Platform/PhysicsKit/PxExtensions.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace height_field_tests
{
using namespace PhysicsTest;
using namespace physx;

class HeightFieldTest : public PhysicsFixture
{
protected:
    void TearDown() override
    {
        // Fields go back through the module that made them, and before the base class takes the
        // physics down.
        for (void* field : fields)
            GetPhysicsModuleSlot().Get().ReleaseHeightField(field);
        PhysicsFixture::TearDown();
    }

    // Row-major samples through the module, as a terrain makes them.
    PxHeightField* MakeField(int rows, int columns, const std::vector<int16_t>& heights)
    {
        // The struct points into the caller's vector, which has to stay alive during the call. The
        // count travels separately, so the module can compare it with rows times columns.
        const HeightFieldSamples samples = {rows, columns, heights.data(), heights.size()};
        void* field = GetPhysicsModuleSlot().Get().CreateHeightField(samples);
        // A refused field is not recorded, so TearDown hands back only fields that exist.
        if (field != nullptr)
            fields.push_back(field);
        return static_cast<PxHeightField*>(field);
    }

    // Where a ray straight down at (x, z) meets the field; NaN for a miss.
    static float HeightBelow(const PxHeightFieldGeometry& geometry, const PxTransform& pose, float x, float z)
    {
        PxRaycastHit hit;
        // The ray runs from y = 1000 down to -4000, which covers the surfaces in these tests; the
        // highest is at 605. A miss gives NaN, which fails a comparison with EXPECT_NEAR and so
        // cannot pass for a height.
        if (PxGeometryQuery::raycast(PxVec3(x, 1000.0f, z), PxVec3(0.0f, -1.0f, 0.0f), geometry, pose, 5000.0f, PxHitFlag::eDEFAULT, 1,
                                     &hit) == 0)
            return std::numeric_limits<float>::quiet_NaN();
        return hit.position.y;
    }

    std::vector<void*> fields;
};

TEST_F(HeightFieldTest, SamplesScaleIntoHeightsWithTheFirstSampleAtTheOrigin)
{
    // Rows along x, columns along z: sample (row 2, column 1) is 32766.
    std::vector<int16_t> heights(12, 0);
    // Row-major index: row 2 times 3 columns plus column 1 is 7.
    heights[2 * 3 + 1] = 32766;
    PxHeightField* field = MakeField(4, 3, heights);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(32766, field->getSampleHeight(2, 1));
    const float terrainHeight = 600.0f;
    const PxHeightFieldGeometry geometry(field, 0, terrainHeight / 32766.0f, 2.0f, 3.0f);
    const PxTransform pose(PxVec3(100.0f, 5.0f, -50.0f));
    // Row 2 at a spacing of 2 gives x = 100 + 4, column 1 at a spacing of 3 gives z = -50 + 3. The
    // sample times the height scale is 600, on top of the pose's 5.
    EXPECT_NEAR(5.0f + terrainHeight, HeightBelow(geometry, pose, 104.0f, -47.0f), 1e-2f);
    EXPECT_NEAR(5.0f, HeightBelow(geometry, pose, 100.0f, -50.0f), 1e-3f);
    EXPECT_NEAR(5.0f + terrainHeight * 0.5f, HeightBelow(geometry, pose, 103.0f, -47.0f), 1e-2f) << "halfway along x";
    EXPECT_TRUE(std::isnan(HeightBelow(geometry, pose, 99.0f, -50.0f))) << "outside the grid";
    // Four rows make three cells of 2, so the grid ends at x = 106.
    EXPECT_TRUE(std::isnan(HeightBelow(geometry, pose, 106.5f, -47.0f)));
    // An inflation of 1 leaves the bounds at their exact size. Three columns make two cells of 3,
    // hence the largest z of -50 + 6 = -44.
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, pose, 1.0f);
    EXPECT_FLOAT_EQ(100.0f, bounds.minimum.x);
    EXPECT_FLOAT_EQ(106.0f, bounds.maximum.x);
    EXPECT_FLOAT_EQ(-44.0f, bounds.maximum.z);
}

TEST_F(HeightFieldTest, ASaddleCellIsSplitAlongTheDiagonalFromItsFirstCorner)
{
    // Corners (0,0) and (1,1) low, (0,1) and (1,0) high.
    PxHeightField* field = MakeField(2, 2, {0, 1000, 1000, 0});
    ASSERT_NE(nullptr, field);
    const PxHeightFieldGeometry geometry(field, 0, 0.001f, 1.0f, 1.0f);
    const PxTransform pose(PxVec3(0.0f));
    // Split along the other diagonal, the centre would be at height 1, so this point tells the two
    // splits apart.
    EXPECT_NEAR(0.0f, HeightBelow(geometry, pose, 0.5f, 0.5f), 1e-4f) << "on the low diagonal";
    // On both triangles the height is the distance between x and z: 0.75 - 0.25 = 0.5 here, and
    // 0.9 - 0.1 = 0.8 below.
    EXPECT_NEAR(0.5f, HeightBelow(geometry, pose, 0.25f, 0.75f), 1e-4f);
    EXPECT_NEAR(0.5f, HeightBelow(geometry, pose, 0.75f, 0.25f), 1e-4f);
    EXPECT_NEAR(0.8f, HeightBelow(geometry, pose, 0.9f, 0.1f), 1e-4f);
}

TEST_F(HeightFieldTest, ModifyingSamplesChangesOnlyTheirBlock)
{
    PxHeightField* field = MakeField(4, 4, std::vector<int16_t>(16, 100));
    ASSERT_NE(nullptr, field);
    const PxHeightFieldGeometry geometry(field, 0, 0.01f, 1.0f, 1.0f);
    const PxTransform pose(PxVec3(0.0f));
    EXPECT_NEAR(1.0f, HeightBelow(geometry, pose, 1.5f, 2.0f), 1e-4f);

    // Two rows by one column at row 1, column 2.
    PxHeightFieldSample block[2] = {{500, 0, 0}, {700, 0, 0}};
    PxHeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 1;
    desc.samples.data = block;
    desc.samples.stride = sizeof(PxHeightFieldSample);
    // The start column comes before the start row here, while getSampleHeight takes the row first.
    ASSERT_TRUE(field->modifySamples(2, 1, desc));
    for (PxU32 row = 0; row < 4; ++row)
    {
        for (PxU32 column = 0; column < 4; ++column)
        {
            const int expected = column == 2 && row == 1 ? 500 : column == 2 && row == 2 ? 700 : 100;
            EXPECT_EQ(expected, field->getSampleHeight(row, column)) << row << "," << column;
        }
    }
    // Row 1, column 2 holds 500, and 500 * 0.01 = 5. The geometry was built before the change and
    // still sees it, as it refers to the field itself.
    EXPECT_NEAR(5.0f, HeightBelow(geometry, pose, 1.0f, 2.0f), 1e-4f) << "read in place by the query";
    EXPECT_NEAR(7.0f, HeightBelow(geometry, pose, 2.0f, 2.0f), 1e-4f);

    // A block past the edge changes nothing.
    CapturedConsole console;
    // Starting at row 3, the two-row block would need a row 4 that does not exist. It is refused
    // whole, so even the sample inside the grid keeps its 100.
    EXPECT_FALSE(field->modifySamples(3, 3, desc));
    EXPECT_FALSE(field->modifySamples(-1, 0, desc));
    EXPECT_EQ(100, field->getSampleHeight(3, 3));
}

TEST_F(HeightFieldTest, SamplesThatDoNotFillTheGridAreRefused)
{
    // The last two cases have counts equal to rows times columns, even -2 * -2 = 4, so comparing
    // the product alone would let them in.
    struct Case
    {
        const char* name;
        int rows;
        int columns;
        size_t count;
    } cases[] = {
        {"too few", 3, 3, 8},
        {"too many", 2, 2, 5},
        {"one row", 1, 4, 4},
        {"negative", -2, -2, 4},
    };
    const std::vector<int16_t> heights(16, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CapturedConsole console;
        // The module is called directly, since MakeField would pass the vector's full size as the
        // count.
        const HeightFieldSamples samples = {c.rows, c.columns, heights.data(), c.count};
        EXPECT_EQ(nullptr, GetPhysicsModuleSlot().Get().CreateHeightField(samples));
        EXPECT_TRUE(console.Contains("Height field samples do not match its size.")) << console.Text();
    }
}

TEST_F(HeightFieldTest, ABoxComesToRestOnAHeightFieldInTheScene)
{
    PxPhysics* sdk = GetPhysicsSDK();
    PxScene* scene = GetPhysicsScene();
    ASSERT_NE(nullptr, sdk);
    PxHeightField* field = MakeField(8, 8, std::vector<int16_t>(64, 1000));
    ASSERT_NE(nullptr, field);
    PxMaterial* material = sdk->createMaterial(0.6f, 0.6f, 0.0f);
    // Eight samples make seven cells of 1, so shifting by -3.5 centres the field under the box.
    PxRigidStatic* ground = sdk->createRigidStatic(PxTransform(PxVec3(-3.5f, 0.0f, -3.5f)));
    ASSERT_NE(nullptr, ground->createShape(PxHeightFieldGeometry(field, 0, 0.001f, 1.0f, 1.0f), *material));
    // One reference dates from the field's creation, the second belongs to the shape.
    EXPECT_EQ(2u, field->getReferenceCount()) << "the shape holds the field";
    PxRigidDynamic* box = sdk->createRigidDynamic(PxTransform(PxVec3(0.2f, 3.0f, -0.3f)));
    ASSERT_NE(nullptr, box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material));
    PxRigidBodyExt::updateMassAndInertia(*box, 1.0f);
    scene->addActor(*ground);
    scene->addActor(*box);
    Step(150);
    const PxTransform pose = box->getGlobalPose();
    // The surface is at 1000 * 0.001 = 1, and the box's half extent of 0.5 puts its centre at 1.5.
    EXPECT_NEAR(1.5f, pose.p.y, 0.05f);
    EXPECT_NEAR(0.2f, pose.p.x, 0.05f);
    EXPECT_NEAR(0.0f, box->getLinearVelocity().magnitude(), 0.05f);
    box->release();
    ground->release();
    material->release();
    // Releasing the ground gave up its shape's reference. The remaining one is for TearDown to
    // release.
    EXPECT_EQ(1u, field->getReferenceCount());
}
}
