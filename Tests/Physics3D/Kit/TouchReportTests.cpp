// What a step reports of its touching pairs, in full: which shapes and
// actors, in which order and slots, with which flags and points, for touches
// found, kept and lost, including those of shapes that left the scene and of
// actors released while touching (their addresses are keys only then).
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Tests/Physics3D/Kit/KitTestScene.h"

namespace kit_touch_report_tests
{
using namespace PhysicsTest;
using namespace physx;

// Word0 7 on either shape drops the pair; every pair reports found, persists
// and lost, contact pairs with their points.
PxFilterFlags ReportAll(PxFilterObjectAttributes attributes0, PxFilterData data0, PxFilterObjectAttributes attributes1,
                        PxFilterData data1, PxPairFlags& pairFlags, const void*, PxU32)
{
    if (data0.word0 == 7 || data1.word0 == 7)
        return PxFilterFlag::eSUPPRESS;
    const PxPairFlags touches = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST;
    if ((attributes0 | attributes1) & PxFilterObjectFlag::eTRIGGER)
        pairFlags = touches;
    else
        pairFlags = touches | PxPairFlag::eNOTIFY_CONTACT_POINTS | PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

const char* EventName(PxU32 events)
{
    switch (events)
    {
    case PxPairFlag::eNOTIFY_TOUCH_FOUND: return "found";
    case PxPairFlag::eNOTIFY_TOUCH_PERSISTS: return "persists";
    case PxPairFlag::eNOTIFY_TOUCH_LOST: return "lost";
    default: return "?";
    }
}

// Writes every report as one line, objects by the names the test gave them.
class ReportLog : public PxSimulationEventCallback
{
public:
    void onConstraintBreak(PxConstraintInfo*, PxU32) override {}
    void onWake(PxActor**, PxU32) override {}
    void onSleep(PxActor**, PxU32) override {}
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            const PxContactPair& pair = pairs[i];
            std::string line = std::string("contact ") + EventName(pair.events) + " " + Name(header.actors[0]) + "/" +
                               Name(pair.shapes[0]) + " " + Name(header.actors[1]) + "/" + Name(pair.shapes[1]) +
                               " header " + std::to_string(header.flags) + " flags " + std::to_string(pair.flags) +
                               " points " + std::to_string(pair.contactCount);
            // The points of a cube on the floor lie on the floor's top, the normal up from it.
            for (PxU32 p = 0; p < pair.contactCount; ++p)
            {
                const PxContactPairPoint& point = pair.contactPoints[p];
                if (std::fabs(point.position.y) > 0.05f || std::fabs(std::fabs(point.normal.y) - 1.0f) > 1e-3f ||
                    point.separation > 0.05f)
                    line += " (bad point)";
            }
            lines.push_back(line);
        }
    }
    void onTrigger(PxTriggerPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            const PxTriggerPair& pair = pairs[i];
            lines.push_back(std::string("trigger ") + EventName(pair.status) + " " + Name(pair.triggerActor) + "/" +
                            Name(pair.triggerShape) + " " + Name(pair.otherActor) + "/" + Name(pair.otherShape) + " flags " +
                            std::to_string(pair.flags));
        }
    }
    std::string Name(const void* object) const
    {
        const auto found = names.find(object);
        return found != names.end() ? found->second : "unknown";
    }

    std::map<const void*, std::string> names;
    std::vector<std::string> lines;
};

const float kStep = 0.02f;

class KitTouchReportTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        scene = KitTest::MakeScene(&ReportAll, &log);
        ASSERT_NE(nullptr, scene);
        material = GetPhysicsSDK()->createMaterial(0.5f, 0.5f, 0.0f);
        floor = Static("floor", PxTransform(PxVec3(0.0f, -0.5f, 0.0f)), PxBoxGeometry(PxVec3(20.0f, 0.5f, 20.0f)), false);
        zone = Static("zone", PxTransform(PxVec3(10.0f, 1.0f, 0.0f)), PxBoxGeometry(PxVec3(2.0f, 1.0f, 2.0f)), true);
    }
    void TearDown() override
    {
        for (PxRigidActor* actor : made)
            actor->release();
        scene->release();
        material->release();
        PhysicsFixture::TearDown();
    }

    PxRigidStatic* Static(const char* name, const PxTransform& pose, const PxGeometry& geometry, bool trigger)
    {
        PxRigidStatic* actor = GetPhysicsSDK()->createRigidStatic(pose);
        PxShapeFlags flags = trigger ? PxShapeFlags(PxShapeFlag::eTRIGGER_SHAPE) : PxShapeFlags(PxShapeFlag::eSIMULATION_SHAPE);
        Name(actor, actor->createShape(geometry, *material, flags), name);
        scene->addActor(*actor);
        made.push_back(actor);
        return actor;
    }
    // A unit cube at x resting on the floor, or for `twoShapes` two side by side about x.
    PxRigidDynamic* Cube(const char* name, float x, bool twoShapes = false)
    {
        PxRigidDynamic* actor = GetPhysicsSDK()->createRigidDynamic(PxTransform(PxVec3(x, 0.5f, 0.0f)));
        PxShape* shape = actor->createShape(PxBoxGeometry(PxVec3(0.5f)), *material);
        Name(actor, shape, name);
        if (twoShapes)
        {
            PxShape* side = actor->createShape(PxBoxGeometry(PxVec3(0.5f)), *material);
            shape->setLocalPose(PxTransform(PxVec3(-0.5f, 0.0f, 0.0f)));
            side->setLocalPose(PxTransform(PxVec3(0.5f, 0.0f, 0.0f)));
            log.names[side] = std::string(name, 1) + "2";
        }
        scene->addActor(*actor);
        made.push_back(actor);
        return actor;
    }
    void Name(PxRigidActor* actor, PxShape* shape, const std::string& name)
    {
        log.names[actor] = name;
        log.names[shape] = name.substr(0, 1);
    }
    PxShape* FirstShape(PxRigidActor& actor)
    {
        PxShape* shape = nullptr;
        actor.getShapes(&shape, 1, 0);
        return shape;
    }
    void Forget(PxRigidActor* actor)
    {
        made.erase(std::find(made.begin(), made.end(), actor));
    }
    std::vector<std::string> Step()
    {
        log.lines.clear();
        scene->simulate(kStep);
        scene->fetchResults(true);
        return log.lines;
    }

    ReportLog log;
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
    PxRigidStatic* floor = nullptr;
    PxRigidStatic* zone = nullptr;
    std::vector<PxRigidActor*> made;
};

typedef std::vector<std::string> Lines;

// Contact pairs with their points, of single shapes and of a compound's
// children (which name the compound first), found and then kept; a trigger
// pair entered. Triggers come first, then contacts in key order.
TEST_F(KitTouchReportTest, FoundAndKeptTouchesNameTheirShapesActorsAndPoints)
{
    Cube("apple", 0.0f);
    Cube("berry", 10.0f);
    Cube("cherry", -5.0f, true);
    const Lines found = {
        "trigger found zone/z berry/b flags 0",
        "contact found floor/f apple/a header 0 flags 0 points 4",
        "contact found floor/f berry/b header 0 flags 0 points 4",
        "contact found cherry/c floor/f header 0 flags 0 points 4",
        "contact found cherry/c2 floor/f header 0 flags 0 points 4",
    };
    EXPECT_EQ(found, Step());
    const Lines kept = {
        "contact persists floor/f apple/a header 0 flags 0 points 4",
        "contact persists floor/f berry/b header 0 flags 0 points 4",
        "contact persists cherry/c floor/f header 0 flags 0 points 4",
        "contact persists cherry/c2 floor/f header 0 flags 0 points 4",
    };
    EXPECT_EQ(kept, Step());
}

// A shape detached and an actor released while touching: their touches are
// lost at the next report, ahead of the step's own, naming the actors they
// had and which side left.
TEST_F(KitTouchReportTest, TouchesOfShapesThatLeftAreLostWithTheirActorsAndRemovedSides)
{
    PxRigidDynamic* apple = Cube("apple", 0.0f);
    PxRigidDynamic* berry = Cube("berry", 10.0f);
    Cube("cherry", -5.0f);
    Step();
    Step();
    apple->detachShape(*FirstShape(*apple), true);
    Forget(berry);
    berry->release();
    const Lines lost = {
        "trigger lost zone/z berry/b flags 2",
        "contact lost floor/f apple/a header 2 flags 2 points 0",
        "contact lost floor/f berry/b header 2 flags 2 points 0",
        "contact persists floor/f cherry/c header 0 flags 0 points 4",
    };
    EXPECT_EQ(lost, Step());
    // The floor leaves: the pair names the floor's side as removed.
    scene->removeActor(*floor, false);
    const Lines floorGone = {"contact lost floor/f cherry/c header 1 flags 1 points 0"};
    EXPECT_EQ(floorGone, Step());
    scene->addActor(*floor);
}

// A removed trigger shape is the trigger side of its lost pair; a pair the
// filter now drops is lost with nothing removed.
TEST_F(KitTouchReportTest, ARemovedTriggerAndARefilteredPairAreLostOnTheirOwnSides)
{
    Cube("berry", 10.0f);
    PxRigidDynamic* apple = Cube("apple", 0.0f);
    Step();
    Step();
    scene->removeActor(*zone, false);
    PxFilterData drop;
    drop.word0 = 7;
    FirstShape(*apple)->setSimulationFilterData(drop);
    scene->resetFiltering(*apple);
    const Lines lost = {
        "trigger lost zone/z berry/b flags 1",
        "contact lost floor/f apple/a header 0 flags 0 points 0",
        "contact persists floor/f berry/b header 0 flags 0 points 4",
    };
    EXPECT_EQ(lost, Step());
    scene->addActor(*zone);
}

// A shape that leaves after its step ran but before the results were
// fetched: the finished step's touches of it are not reported after its loss.
TEST_F(KitTouchReportTest, AShapeLeavingBeforeTheResultsAreFetchedIsOnlyLost)
{
    Cube("cherry", -5.0f);
    PxRigidDynamic* apple = Cube("apple", 0.0f);
    Step();
    log.lines.clear();
    scene->simulate(kStep);
    ASSERT_TRUE(scene->checkResults(true));
    scene->removeActor(*apple, false);
    scene->fetchResults(true);
    const Lines lost = {
        "contact lost floor/f apple/a header 2 flags 2 points 0",
        "contact persists floor/f cherry/c header 0 flags 0 points 4",
    };
    EXPECT_EQ(lost, log.lines);
    const Lines after = {"contact persists floor/f cherry/c header 0 flags 0 points 4"};
    EXPECT_EQ(after, Step());
}

// Asked to, a shape leaving wakes the sleeping actor on the other side of each of its touches.
TEST_F(KitTouchReportTest, ALeavingShapeWakesTheOtherSideOfItsTouchesWhenAsked)
{
    for (const bool wake : {true, false})
    {
        SCOPED_TRACE(wake ? "waking" : "not waking");
        PxRigidDynamic* apple = Cube("apple", 0.0f);
        PxRigidDynamic* berry = GetPhysicsSDK()->createRigidDynamic(PxTransform(PxVec3(0.0f, 1.5f, 0.0f)));
        berry->createShape(PxBoxGeometry(PxVec3(0.5f)), *material);
        scene->addActor(*berry);
        made.push_back(berry);
        Step();
        Step();
        apple->putToSleep();
        berry->putToSleep();
        Step();
        ASSERT_TRUE(berry->isSleeping());
        apple->detachShape(*FirstShape(*apple), wake);
        EXPECT_EQ(!wake, berry->isSleeping());
        for (PxRigidActor* actor : {static_cast<PxRigidActor*>(apple), static_cast<PxRigidActor*>(berry)})
        {
            Forget(actor);
            actor->release();
        }
    }
}

// A body whose shapes change between one in its own frame and a compound
// collides through another kind of pair, which names the two bodies in the
// other order; the touches of its shapes that stay, contacts and triggers,
// are kept (in the order the step saw), not lost and found again. The pair's
// points are made anew then, so their count is left out.
TEST_F(KitTouchReportTest, TouchesOfTheShapesThatStayAreKeptWhenABodyBecomesOrStopsBeingACompound)
{
    const auto withoutCounts = [](Lines lines) {
        for (std::string& line : lines)
            line = line.substr(0, line.find(" points "));
        return lines;
    };
    PxRigidDynamic* berry = Cube("berry", 10.0f);
    Step();
    const Lines single = {"contact persists floor/f berry/b header 0 flags 0 points 4"};
    EXPECT_EQ(single, Step());

    PxShape* side = berry->createShape(PxBoxGeometry(PxVec3(0.5f)), *material);
    side->setLocalPose(PxTransform(PxVec3(1.0f, 0.0f, 0.0f)));
    log.names[side] = "b2";
    const Lines compound = {
        "trigger found zone/z berry/b2 flags 0",
        "contact persists berry/b floor/f header 0 flags 0",
        "contact found berry/b2 floor/f header 0 flags 0",
    };
    EXPECT_EQ(compound, withoutCounts(Step()));
    const Lines compoundKept = {
        "contact persists berry/b floor/f header 0 flags 0 points 4",
        "contact persists berry/b2 floor/f header 0 flags 0 points 4",
    };
    EXPECT_EQ(compoundKept, Step());

    berry->detachShape(*side, true);
    const Lines back = {
        "trigger lost zone/z berry/b2 flags 2",
        "contact lost berry/b2 floor/f header 1 flags 1",
        "contact persists floor/f berry/b header 0 flags 0",
    };
    EXPECT_EQ(back, withoutCounts(Step()));
    EXPECT_EQ(single, Step());
}
}
