// A step's poses reach the actors at fetchResults, from the bodies: what
// is done between a finished step and its results decides what they get.
#include <cstring>

#include "Tests/Physics3D/Kit/KitTestScene.h"

namespace kit_step_result_tests
{
using namespace PhysicsTest;
using namespace physx;

PxFilterFlags Collide(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData, PxPairFlags& pairFlags,
                      const void*, PxU32)
{
    pairFlags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

class KitStepResultTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        scene = KitTest::MakeScene(&Collide, nullptr);
        ASSERT_NE(nullptr, scene);
        material = GetPhysicsSDK()->createMaterial(0.5f, 0.5f, 0.0f);
    }
    void TearDown() override
    {
        scene->release();
        material->release();
        PhysicsFixture::TearDown();
    }
    PxRigidDynamic* FallingCube(float x)
    {
        PxRigidDynamic* cube = GetPhysicsSDK()->createRigidDynamic(PxTransform(PxVec3(x, 5.0f, 0.0f)));
        cube->createShape(PxBoxGeometry(PxVec3(0.5f)), *material);
        // Off its centre of mass, so the actor's pose is not the body's.
        cube->setCMassLocalPose(PxTransform(PxVec3(0.1f, 0.2f, 0.0f)));
        scene->addActor(*cube);
        return cube;
    }
    static bool Same(const PxTransform& a, const PxTransform& b) { return std::memcmp(&a, &b, sizeof(PxTransform)) == 0; }

    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
};

// Falling cubes move each step; one whose pose is set, and one removed,
// between the step and its results keep the pose they were given, while
// the others take the step's.
TEST_F(KitStepResultTest, APoseSetOrAnActorRemovedBeforeTheResultsAreFetchedKeepsItsPose)
{
    PxRigidDynamic* moved = FallingCube(0.0f);
    PxRigidDynamic* placed = FallingCube(3.0f);
    PxRigidDynamic* removed = FallingCube(6.0f);
    for (int i = 0; i < 3; ++i)
    {
        scene->simulate(0.02f);
        scene->fetchResults(true);
    }
    const PxTransform before = moved->getGlobalPose();
    const PxTransform removedBefore = removed->getGlobalPose();
    const PxTransform place(PxVec3(3.0f, 9.0f, 1.0f), PxQuat(0.3f, PxVec3(0.0f, 1.0f, 0.0f)));
    scene->simulate(0.02f);
    ASSERT_TRUE(scene->checkResults(true));
    EXPECT_TRUE(Same(before, moved->getGlobalPose())) << "the step's pose waits for fetchResults";
    placed->setGlobalPose(place, true);
    const PxTransform placedPose = placed->getGlobalPose();
    scene->removeActor(*removed, false);
    scene->fetchResults(true);
    EXPECT_LT(moved->getGlobalPose().p.y, before.p.y);
    EXPECT_TRUE(Same(placedPose, placed->getGlobalPose()));
    EXPECT_NEAR(9.0f, placed->getGlobalPose().p.y, 1e-5f);
    EXPECT_TRUE(Same(removedBefore, removed->getGlobalPose()));
    for (PxRigidDynamic* cube : {moved, placed, removed})
        cube->release();
}
}
