// The step reads a shape's flags, contact offset, material and actor from its
// scene's list of entries. A change made while the shape is in the scene must
// act exactly as the same change made before it came in, and a shape that
// takes over a released shape's serial must not inherit its entry.
#include <cmath>
#include <cstring>
#include <vector>

#include "Tests/Physics3D/Kit/KitTestScene.h"

namespace kit_shape_step_tests
{
using namespace PhysicsTest;
using namespace physx;

PxFilterFlags ReportEverything(PxFilterObjectAttributes attributes0, PxFilterData, PxFilterObjectAttributes attributes1,
                               PxFilterData, PxPairFlags& pairFlags, const void*, PxU32)
{
    const PxPairFlags touches = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST;
    if ((attributes0 | attributes1) & PxFilterObjectFlag::eTRIGGER)
        pairFlags = touches;
    else
        pairFlags = touches | PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

// Counts what a step reports, per kind.
class Reports : public PxSimulationEventCallback
{
public:
    void onConstraintBreak(PxConstraintInfo*, PxU32) override {}
    void onWake(PxActor**, PxU32) override {}
    void onSleep(PxActor**, PxU32) override {}
    void onContact(const PxContactPairHeader&, const PxContactPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            found += (pairs[i].events & PxPairFlag::eNOTIFY_TOUCH_FOUND) ? 1 : 0;
            persists += (pairs[i].events & PxPairFlag::eNOTIFY_TOUCH_PERSISTS) ? 1 : 0;
            lost += (pairs[i].events & PxPairFlag::eNOTIFY_TOUCH_LOST) ? 1 : 0;
        }
    }
    void onTrigger(PxTriggerPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
            triggers += pairs[i].status == PxPairFlag::eNOTIFY_TOUCH_FOUND ? 1 : 0;
    }
    void Clear() { found = persists = lost = triggers = 0; }

    int found = 0;
    int persists = 0;
    int lost = 0;
    int triggers = 0;
};

const float kStep = 0.02f;

class KitShapeStepTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        scene = KitTest::MakeScene(&ReportEverything, &reports);
        ASSERT_NE(nullptr, scene);
        PxPhysics* sdk = GetPhysicsSDK();
        grip = sdk->createMaterial(1.0f, 1.0f, 0.0f);
        ice = sdk->createMaterial(0.0f, 0.0f, 0.0f);
        floor = sdk->createRigidStatic(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)));
        // Friction combines as the average: a cube with grip slides a while, one on ice far.
        floorShape = floor->createShape(PxBoxGeometry(PxVec3(20.0f, 0.5f, 20.0f)), *ice);
    }
    void TearDown() override
    {
        if (cube != nullptr)
            cube->release();
        floor->release();
        scene->release();
        grip->release();
        ice->release();
        PhysicsFixture::TearDown();
    }

    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            scene->simulate(kStep);
            scene->fetchResults(true);
        }
    }

    // A unit cube at `pose`, with one shape of `material` unless asked for none.
    PxShape* MakeCube(const PxTransform& pose, PxMaterial& material, bool withShape = true)
    {
        cube = GetPhysicsSDK()->createRigidDynamic(pose);
        return withShape ? cube->createShape(PxBoxGeometry(PxVec3(0.5f)), material) : nullptr;
    }

    static bool SamePose(const PxTransform& a, const PxTransform& b)
    {
        return std::memcmp(&a, &b, sizeof(PxTransform)) == 0;
    }

    Reports reports;
    PxScene* scene = nullptr;
    PxMaterial* grip = nullptr;
    PxMaterial* ice = nullptr;
    PxRigidStatic* floor = nullptr;
    PxShape* floorShape = nullptr;
    PxRigidDynamic* cube = nullptr;
};

// One change to the cube or the floor, made before the actors enter the
// scene or once they are in it (the floor first, the cube dropped onto it
// with a slide): the cube must end exactly where it ends either way, and
// where the change puts it.
TEST_F(KitShapeStepTest, AChangeInTheSceneActsAsTheSameChangeBeforeIt)
{
    struct Case
    {
        const char* name;
        void (*change)(PxShape& cubeShape, PxShape& floorShape, PxMaterial& ice);
        bool (*expected)(const PxTransform& pose);
    };
    const Case cases[] = {
        {"the cube made a trigger with setFlags",
         [](PxShape& c, PxShape&, PxMaterial&) { c.setFlags(PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE); },
         [](const PxTransform& p) { return p.p.y < -1.0f; }},
        {"the floor made a trigger with setFlag",
         [](PxShape&, PxShape& f, PxMaterial&) {
             f.setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
             f.setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
         },
         [](const PxTransform& p) { return p.p.y < -1.0f; }},
        {"the cube on ice",
         [](PxShape& c, PxShape&, PxMaterial& ice) {
             PxMaterial* m = &ice;
             c.setMaterials(&m, 1);
         },
         [](const PxTransform& p) { return p.p.x > 3.0f && std::fabs(p.p.y - 0.5f) < 0.05f; }},
        {"nothing changed",
         [](PxShape&, PxShape&, PxMaterial&) {},
         [](const PxTransform& p) { return p.p.x < 2.0f && std::fabs(p.p.y - 0.5f) < 0.05f; }},
    };
    for (const Case& c : cases)
    {
        PxTransform ends[2];
        for (int inScene = 0; inScene < 2; ++inScene)
        {
            PxShape* cubeShape = MakeCube(PxTransform(PxVec3(0.0f, 0.7f, 0.0f)), *grip);
            if (!inScene)
                c.change(*cubeShape, *floorShape, *ice);
            scene->addActor(*floor);
            scene->addActor(*cube);
            if (inScene)
                c.change(*cubeShape, *floorShape, *ice);
            cube->setLinearVelocity(PxVec3(4.0f, 0.0f, 0.0f), true);
            Step(60);
            ends[inScene] = cube->getGlobalPose();
            EXPECT_TRUE(c.expected(ends[inScene])) << c.name << (inScene ? ", in the scene: " : ", before: ") << ends[inScene].p.x
                                                   << ", " << ends[inScene].p.y;
            cube->release();
            cube = nullptr;
            scene->removeActor(*floor, false);
            // Back as it was made, for the next run.
            floorShape->setFlags(PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE);
        }
        EXPECT_TRUE(SamePose(ends[0], ends[1])) << c.name;
    }
}

// Points farther apart than the two shapes' contact offsets make no touch:
// a cube held just above the floor keeps its touch while the sum of offsets
// reaches it, and loses it when an offset set in the scene shrinks the sum.
TEST_F(KitShapeStepTest, AContactOffsetSetInTheSceneDecidesWhichPointsTouch)
{
    floorShape->setContactOffset(0.0f);
    PxShape* cubeShape = MakeCube(PxTransform(PxVec3(0.0f, 0.6f, 0.0f)), *grip);
    scene->addActor(*floor);
    scene->addActor(*cube);
    Step(40);
    ASSERT_NEAR(0.5f, cube->getGlobalPose().p.y, 0.02f);
    // Held 1 cm up: the resting points stay in Bullet's manifold a while.
    cube->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    cube->setGlobalPose(PxTransform(cube->getGlobalPose().p + PxVec3(0.0f, 0.01f, 0.0f), cube->getGlobalPose().q), true);
    cube->setLinearVelocity(PxVec3(0.0f), true);
    cube->setAngularVelocity(PxVec3(0.0f), true);
    reports.Clear();
    Step(1);
    ASSERT_EQ(1, reports.persists) << "within the cube's 0.02 the held cube still touches";
    ASSERT_EQ(0, reports.lost);
    cubeShape->setContactOffset(0.005f);
    reports.Clear();
    Step(1);
    EXPECT_EQ(1, reports.lost) << "0.005 falls short of the 1 cm gap";
    EXPECT_EQ(0, reports.persists);
}

// Serials are reused lowest first. A shape that takes over a trigger's
// serial, on an actor entering the scene or on one already in it, is the
// plain shape it was made as: the cube rests on the floor.
TEST_F(KitShapeStepTest, AShapeTakingOverATriggersSerialIsNotATrigger)
{
    for (int shapeMadeInScene = 0; shapeMadeInScene < 2; ++shapeMadeInScene)
    {
        scene->addActor(*floor);
        PxShape* trigger = MakeCube(PxTransform(PxVec3(0.0f, 0.7f, 0.0f)), *grip);
        trigger->setFlags(PxShapeFlag::eTRIGGER_SHAPE);
        scene->addActor(*cube);
        Step(2);
        const PxU32 serial = static_cast<KitShape*>(trigger)->serial;
        cube->release();
        PxShape* plain = MakeCube(PxTransform(PxVec3(0.0f, 0.7f, 0.0f)), *grip, !shapeMadeInScene);
        if (shapeMadeInScene)
        {
            scene->addActor(*cube);
            plain = cube->createShape(PxBoxGeometry(PxVec3(0.5f)), *grip);
        }
        else
        {
            scene->addActor(*cube);
        }
        ASSERT_EQ(serial, static_cast<KitShape*>(plain)->serial) << "the test needs the serial taken over";
        reports.Clear();
        Step(40);
        EXPECT_NEAR(0.5f, cube->getGlobalPose().p.y, 0.02f) << (shapeMadeInScene ? "made on an actor in the scene" : "made before");
        EXPECT_EQ(0, reports.triggers);
        EXPECT_EQ(1, reports.found);
        cube->release();
        cube = nullptr;
        scene->removeActor(*floor, false);
    }
}

// The narrow phase finds a shape's entry through its Bullet shape, also
// after the geometry was replaced by a new Bullet shape.
TEST_F(KitShapeStepTest, TheBulletShapeLeadsToTheEntryAfterAGeometryChange)
{
    PxShape* shape = MakeCube(PxTransform(PxVec3(0.0f, 3.0f, 0.0f)), *grip);
    scene->addActor(*cube);
    const KitShape& kit = *static_cast<KitShape*>(shape);
    EXPECT_EQ(static_cast<int>(kit.serial), kit.bulletShape->getUserIndex());
    shape->setGeometry(PxBoxGeometry(PxVec3(0.25f)));
    EXPECT_EQ(static_cast<int>(kit.serial), kit.bulletShape->getUserIndex());
    const KitShapeStep* entry = static_cast<KitScene*>(scene)->ShapeStepAt(kit.bulletShape->getUserIndex());
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(static_cast<PxRigidActor*>(cube), entry->owner);
    EXPECT_EQ(kit.serial, entry->serial);
}
}
