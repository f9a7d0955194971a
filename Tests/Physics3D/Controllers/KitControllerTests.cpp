/*
 * Drives the physics kit's capsule controllers directly, without the engine's own component. The
 * fixture creates a controller manager on the test scene and a floor, and the tests add boxes,
 * make capsules through MakeController and push them with move. Results are read from the
 * collision flags a move returns, from the controller's centre and from the hits gathered in
 * HitLog. The expected positions follow from one capsule shape: radius 0.5, height 1 and a contact
 * offset of 0.08.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/PhysicsKit/PxCharacter.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace kit_controller_tests
{
using namespace PhysicsTest;
using namespace physx;

// Keeps every hit a move reports.
class HitLog : public PxUserControllerHitReport
{
public:
    void onShapeHit(const PxControllerShapeHit& hit) override { shapes.push_back(hit.shape); }
    void onControllersHit(const PxControllersHit& hit) override { controllers.push_back(hit.other); }

    // Hits are appended in the order they are reported and are not cleared between moves, so
    // back() is the latest one. The pointers are not owned.
    std::vector<PxShape*> shapes;
    std::vector<PxController*> controllers;
};

// Blocks everything but one shape.
class SkipShape : public PxQueryFilterCallback
{
public:
    explicit SkipShape(const PxShape* s) : skipped(s) {}
    // The kit asks this only when the query flags include ePREFILTER. Returning eNONE drops the
    // shape from the move, so it neither stops the capsule nor reaches the hit report.
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor*, PxHitFlags&) override
    {
        return shape == skipped ? PxQueryHitType::eNONE : PxQueryHitType::eBLOCK;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

    const PxShape* skipped;
};

class NoControllerBlocks : public PxControllerFilterCallback
{
public:
    // False means the pair does not collide, so controllers pass through one another.
    bool filter(const PxController&, const PxController&) override { return false; }
};

class KitControllerTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // The base SetUp has to run first, because the scene and the SDK are used from here on.
        controllers = PxCreateControllerManager(*GetPhysicsScene());
        // Borrows the first material the SDK already holds. It is not created here, so TearDown
        // does not release it.
        GetPhysicsSDK()->getMaterials(&material, 1, 0);
        // A floor whose top is y = 0.
        AddBlock(PxVec3(0.0f, -0.5f, 0.0f), PxVec3(50.0f, 0.5f, 50.0f));
    }
    void TearDown() override
    {
        // The manager and the blocks belong to the running physics, so they are released before
        // the base class takes its part down.
        controllers->release();
        for (PxRigidStatic* actor : blocks)
            actor->release();
        PhysicsFixture::TearDown();
    }

    // The box is given by its centre and half extents, so its top is at center.y + halfExtents.y.
    // The actor is also recorded in blocks, which TearDown releases; a test that frees one earlier
    // must take it out of that list.
    PxShape* AddBlock(const PxVec3& center, const PxVec3& halfExtents)
    {
        PxRigidStatic* actor = GetPhysicsSDK()->createRigidStatic(PxTransform(center));
        PxShape* shape = actor->createShape(PxBoxGeometry(halfExtents), *material);
        GetPhysicsScene()->addActor(*actor);
        blocks.push_back(actor);
        return shape;
    }

    // Radius 0.5, 1 between the cap centres, skin 0.08: resting on the floor its centre is at 1.08.
    PxCapsuleController* MakeController(const PxVec3& at, float stepOffset, PxUserControllerHitReport* report = nullptr)
    {
        PxCapsuleControllerDesc desc;
        desc.position = PxExtendedVec3(at.x, at.y, at.z);
        desc.radius = 0.5f;
        desc.height = 1.0f;
        desc.contactOffset = 0.08f;
        desc.stepOffset = stepOffset;
        // The kit takes the slope limit as a cosine: 0.7071 is the cosine of 45 degrees.
        desc.slopeLimit = 0.7071f;
        desc.material = material;
        desc.reportCallback = report;
        // The kit returns null for a description it finds invalid, and the cast passes that null
        // on, so callers check the result.
        return static_cast<PxCapsuleController*>(controllers->createController(desc));
    }

    static PxVec3 Center(const PxController& c)
    {
        // Controller positions are held in double precision; they are narrowed to float here for
        // comparing.
        return PxVec3(float(c.getPosition().x), float(c.getPosition().y), float(c.getPosition().z));
    }

    PxControllerManager* controllers = nullptr;
    PxMaterial* material = nullptr;
    std::vector<PxRigidStatic*> blocks;
    PxControllerFilters filters;
};

TEST_F(KitControllerTest, FallsOntoTheFloorAndStopsAtTheSkin)
{
    PxCapsuleController* c = MakeController(PxVec3(0.0f, 3.0f, 0.0f), 0.3f);
    ASSERT_NE(nullptr, c);
    PxControllerCollisionFlags flags = 0;
    // From y = 3 to 1.08 is a drop of 1.92, so the floor is met on about the 20th move of 0.1. The
    // bound of 40 ends the loop if the floor is missed.
    for (int i = 0; i < 40 && !(flags & PxControllerCollisionFlag::eCOLLISION_DOWN); ++i)
        flags = c->move(PxVec3(0.0f, -0.1f, 0.0f), 0.0f, 0.02f, filters);
    // Comparing the whole value, not one bit, also shows that no side or upper contact was
    // reported.
    EXPECT_EQ(PxU32(PxControllerCollisionFlag::eCOLLISION_DOWN), flags);
    EXPECT_NEAR(1.08f, Center(*c).y, 0.02f);
    // Its actor follows, so bodies and queries meet it where it is.
    EXPECT_NEAR(Center(*c).y, c->getActor()->getGlobalPose().p.y, 1e-5f);
    // The move of 0.0005 is below the minimum distance of 0.001 passed with it, so it yields no
    // flags and leaves x at 0.
    EXPECT_EQ(0u, c->move(PxVec3(0.0005f, 0.0f, 0.0f), 0.001f, 0.02f, filters)) << "shorter than the minimum distance";
    EXPECT_NEAR(0.0f, Center(*c).x, 1e-6f);
}

struct StepCase
{
    float stepHeight;
    bool climbs;
};

TEST_F(KitControllerTest, TheStepOffsetDecidesWhichLedgesItClimbs)
{
    // The controller's step offset is 0.4, so the two ledges lie on either side of it.
    const StepCase cases[] = {{0.3f, true}, {0.5f, false}};
    for (const StepCase& step : cases)
    {
        SCOPED_TRACE(step.stepHeight);
        PxRigidStatic* ledgeActor = nullptr;
        // The ledge spans x = 1.5 to 4.5 and its top is at stepHeight. Forty moves of 0.1 take a
        // climbing capsule to about x = 4, still on top of it.
        AddBlock(PxVec3(3.0f, step.stepHeight * 0.5f, 0.0f), PxVec3(1.5f, step.stepHeight * 0.5f, 2.0f));
        ledgeActor = blocks.back();
        PxCapsuleController* c = MakeController(PxVec3(0.0f, 1.1f, 0.0f), 0.4f);
        ASSERT_NE(nullptr, c);
        for (int i = 0; i < 40; ++i)
            c->move(PxVec3(0.1f, -0.05f, 0.0f), 0.0f, 0.02f, filters);
        if (step.climbs)
        {
            EXPECT_GT(Center(*c).x, 3.0f);
            EXPECT_NEAR(1.08f + step.stepHeight, Center(*c).y, 0.03f);
        }
        else
        {
            // The face is at x = 1.5, so the centre of a blocked capsule stays about one radius
            // short of it, near x = 1.
            EXPECT_LT(Center(*c).x, 1.5f - 0.5f + 0.01f);
            EXPECT_NEAR(1.08f, Center(*c).y, 0.03f);
        }
        c->release();
        // The ledge leaves the list before it is released, so TearDown does not release it again
        // and the next case meets only its own ledge.
        blocks.pop_back();
        ledgeActor->release();
    }
}

TEST_F(KitControllerTest, SlidingAlongAWallOnTheFloorTouchesSidesAndBelow)
{
    // A wall along x whose face is at z = 1.
    PxShape* wall = AddBlock(PxVec3(0.0f, 2.0f, 1.5f), PxVec3(20.0f, 2.0f, 0.5f));
    HitLog log;
    PxCapsuleController* c = MakeController(PxVec3(0.0f, 1.1f, 0.0f), 0.3f, &log);
    ASSERT_NE(nullptr, c);
    PxControllerCollisionFlags flags = 0;
    for (int i = 0; i < 20; ++i)
        flags = c->move(PxVec3(0.2f, -0.05f, 0.2f), 0.0f, 0.02f, filters);
    // These are the flags of the last move alone, when the capsule presses against the wall and
    // the floor together.
    EXPECT_EQ(PxU32(PxControllerCollisionFlag::eCOLLISION_SIDES | PxControllerCollisionFlag::eCOLLISION_DOWN), flags);
    EXPECT_LT(Center(*c).z, 0.5f) << "held off the wall";
    EXPECT_GT(Center(*c).z, 0.5f - 0.08f - 0.01f) << "by no more than the skin";
    EXPECT_GT(Center(*c).x, 3.0f) << "slid along it";
    EXPECT_NE(log.shapes.end(), std::find(log.shapes.begin(), log.shapes.end(), wall));
}

TEST_F(KitControllerTest, TheCeilingStopsARiseAndIsReportedAbove)
{
    AddBlock(PxVec3(0.0f, 3.5f, 0.0f), PxVec3(5.0f, 0.5f, 5.0f)); // underside at y = 3
    PxCapsuleController* c = MakeController(PxVec3(0.0f, 1.1f, 0.0f), 0.3f);
    ASSERT_NE(nullptr, c);
    const PxControllerCollisionFlags flags = c->move(PxVec3(0.0f, 5.0f, 0.0f), 0.0f, 0.02f, filters);
    // The capsule starts just above the floor and moves straight up, so neither a lower nor a side
    // contact is expected.
    EXPECT_EQ(PxU32(PxControllerCollisionFlag::eCOLLISION_UP), flags);
    // From the underside at 3, take half the capsule's full height, 1, and the skin: 1.92.
    EXPECT_NEAR(3.0f - 1.0f - 0.08f, Center(*c).y, 0.02f);
}

TEST_F(KitControllerTest, FiltersDecideWhatBlocks)
{
    PxShape* wall = AddBlock(PxVec3(2.0f, 2.0f, 0.0f), PxVec3(0.5f, 2.0f, 5.0f));
    HitLog log;
    PxCapsuleController* mover = MakeController(PxVec3(0.0f, 1.1f, 0.0f), 0.3f, &log);
    PxCapsuleController* other = MakeController(PxVec3(0.0f, 1.1f, 4.0f), 0.3f);
    ASSERT_NE(nullptr, mover);
    ASSERT_NE(nullptr, other);

    // The pre-filter lets the wall through.
    SkipShape skip(wall);
    PxControllerFilters passWall;
    passWall.mFilterCallback = &skip;
    // The wall covers x = 1.5 to 2.5, so reaching x = 4 means the capsule went right through it.
    mover->move(PxVec3(4.0f, 0.0f, 0.0f), 0.0f, 0.02f, passWall);
    EXPECT_NEAR(4.0f, Center(*mover).x, 1e-4f);
    EXPECT_TRUE(log.shapes.empty());

    // Without the pre-filter flag the callback is not asked and the wall blocks.
    passWall.mFilterFlags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC;
    // Coming back from x = 4, the capsule meets the far face at 2.5 and stops a radius plus the
    // skin away, at 3.08.
    mover->move(PxVec3(-4.0f, 0.0f, 0.0f), 0.0f, 0.02f, passWall);
    EXPECT_NEAR(2.5f + 0.5f + 0.08f, Center(*mover).x, 0.02f);
    ASSERT_FALSE(log.shapes.empty());
    EXPECT_EQ(wall, log.shapes.back());

    // Another controller blocks and is reported as one, unless the pair filter says no.
    other->setPosition(PxExtendedVec3(Center(*mover).x, 1.1, 3.0));
    // Two radii and the skin separate the centres: 3 - 1 - 0.08 = 1.92. The last move starts there
    // and passes through the other controller to 1.92 + 3 = 4.92.
    mover->move(PxVec3(0.0f, 0.0f, 3.0f), 0.0f, 0.02f, filters);
    EXPECT_NEAR(3.0f - 1.0f - 0.08f, Center(*mover).z, 0.02f);
    ASSERT_EQ(1u, log.controllers.size());
    EXPECT_EQ(other, log.controllers[0]);
    NoControllerBlocks none;
    PxControllerFilters passControllers;
    passControllers.mCCTFilterCallback = &none;
    mover->move(PxVec3(0.0f, 0.0f, 3.0f), 0.0f, 0.02f, passControllers);
    EXPECT_NEAR(4.92f, Center(*mover).z, 1e-3f);
}

TEST_F(KitControllerTest, InvalidDescriptionsMakeNoController)
{
    // Capturing starts before the first refused description, so its message is caught for the
    // check at the end.
    CapturedConsole console;
    EXPECT_EQ(nullptr, MakeController(PxVec3(0.0f, 1.1f, 0.0f), 2.0f + 1.0f + 0.01f)) << "step above height + 2 radius";
    // A step offset of 2 equals the height of 1 plus twice the radius of 0.5, and this limit
    // itself is still accepted.
    EXPECT_NE(nullptr, MakeController(PxVec3(0.0f, 1.1f, 0.0f), 2.0f));
    // The refused attempt left nothing behind in the manager.
    EXPECT_EQ(1u, controllers->getNbControllers());
    PxCapsuleControllerDesc desc;
    desc.radius = 0.5f;
    desc.height = 1.0f;
    desc.material = material;
    desc.position = PxExtendedVec3(std::nan(""), 0.0, 0.0);
    EXPECT_EQ(nullptr, controllers->createController(desc));
    PxCapsuleController* c = MakeController(PxVec3(0.0f, 1.1f, 0.0f), 0.3f);
    ASSERT_NE(nullptr, c);
    // A move that is not a number is dropped whole: no flags, and the position stays finite.
    EXPECT_EQ(0u, c->move(PxVec3(std::nanf(""), 0.0f, 0.0f), 0.0f, 0.02f, filters));
    EXPECT_TRUE(Center(*c).isFinite());
    EXPECT_FALSE(c->setRadius(-1.0f));
    // A refused setter leaves the old radius in place.
    EXPECT_FLOAT_EQ(0.5f, c->getRadius());
    EXPECT_TRUE(console.Contains("invalid description"));
}
}
