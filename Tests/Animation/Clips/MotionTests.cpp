/*
 * Checks the two-way links between a motion and the controllers that play it, and the change
 * messages sent along them. A TestController rebuilds its dependency list by asking its non-null
 * motions to link themselves in, after which a motion's NotifyMotionUsers reaches the controller
 * through the motion's user list. The message handler writes what it heard into one log,
 * Received(), which the tests compare. That log is static and outlives a test, so the fixture
 * empties it before creating its two motions and two controllers. The handler is queued for
 * registration during static initialization, ahead of the tests.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Animation/Clips/Motion.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/ListenerList.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Common/ClassesReady.h"

namespace motion_tests
{
namespace
{
// The log is shared by the message handler and the tests. As a function-local static it is built
// on first use, so it does not depend on the order in which other static objects are set up.
std::vector<std::string>& Received()
{
    static std::vector<std::string> received;
    return received;
}

// The smallest concrete motion: only the user list matters here.
class TestMotion : public Motion
{
public:
    explicit TestMotion(MemLabelIdentifier label) : Motion(label) {}
    float GetAverageDuration() override { return 0.0f; }
    float GetAverageAngularSpeed() override { return 0.0f; }
    Vector3f GetAverageSpeed() override { return Vector3f(0.0f, 0.0f, 0.0f); }
    float GetApparentSpeed() override { return 0.0f; }
    bool IsLooping() override { return false; }
    bool IsHumanMotion() override { return false; }
    bool IsLegacy() override { return true; }
    // One call makes both halves of the link: an entry in the controller's list and one in this
    // motion's user list, each holding the other's position.
    void AddDependency(ListenerList& controllerDependencies) override
    {
        ListenerList::Link(controllerDependencies, GetMotionUsers());
    }
    dynamic_array<AnimationClip*> CollectClips() override { return dynamic_array<AnimationClip*>(kMemAnimation); }
};

// A controller asset: it links its dependency list with the users of every
// live motion it plays, and records the change messages it hears. It answers
// as the abstract controller base, whose handler no engine class inherits
// (both concrete controllers have their own): the engine controllers keep
// theirs in this process.
class TestController : public NamedObject
{
public:
    // The list gets this controller as its owner, just as a motion's user list has the motion as
    // its owner. DependsOn relies on the owner at the far end to tell which motion an entry leads
    // to.
    explicit TestController(MemLabelIdentifier label) : NamedObject(label), m_ClipDependencies(this) {}
    int GetClassIDVirtual() const override { return ClassID_RuntimeAnimatorController; }

    // Clearing first makes a repeated call replace the old links instead of adding to them, and
    // drops motions that have left the list.
    void GenerateDependencies()
    {
        m_ClipDependencies.Clear();
        // Null slots are counted here though they get no link: {walk, null, run} reserves 3 and
        // links 2.
        m_ClipDependencies.Reserve(motions.size());
        for (Motion* motion : motions)
        {
            if (motion != nullptr)
                motion->AddDependency(m_ClipDependencies);
        }
    }
    bool DependsOn(const Motion& motion) const
    {
        for (size_t i = 0; i < m_ClipDependencies.size(); ++i)
        {
            if (m_ClipDependencies.GetTargetOwner(i) == &motion)
                return true;
        }
        return false;
    }
    const ListenerList& GetClipDependencies() const { return m_ClipDependencies; }

    // Raw pointers that are not owned. Deleting a motion removes its link but not its pointer
    // here, so reassign this list before the next GenerateDependencies.
    std::vector<Motion*> motions;
    // When set, the handler rebuilds this controller's links while the send that called it is
    // still walking the motion's users.
    bool regenerateOnMessage = false;

private:
    ListenerList m_ClipDependencies;
};

// Appends "message name:object name", such as "OnDidModifyMotion:combat". Receivers that are not a
// TestController are passed over. The entry is written before any regeneration, so relinking
// cannot affect what was logged for this call.
void RecordMotionMessage(Object* receiver, int messageID, MessageData&)
{
    TestController* controller = dynamic_cast<TestController*>(receiver);
    if (controller == nullptr)
        return;
    Received().push_back(std::string(GetMessageHandlerTable().GetMessageName(messageID)) + ":" + controller->GetName());
    if (controller->regenerateOnMessage)
        controller->GenerateDependencies();
}

void RegisterMotionTestHandlers()
{
    // The class ID must be the one TestController::GetClassIDVirtual returns, or the controllers'
    // messages would not be looked up under this handler.
    RegisterMessageHandler(ClassID_RuntimeAnimatorController, kOnDidModifyMotion, RecordMotionMessage, 0);
}
// The comma expression exists for its side effect: initializing the constant pushes the registrar,
// and the value is simply true.
const bool kMotionHandlersAdded = (AnimationTest::MessageHandlerRegistrars().push_back(&RegisterMotionTestHandlers), true);

// The caller owns the result and must hand it to DeleteObject. A failed allocation aborts, since
// the tests use the pointer without checking it.
template<class T>
T* MakeNamed(const char* name)
{
    T* object = NewObjectWithLabel<T>(kMemBaseObject);
    if (object == nullptr)
        abort();
    Object::AssignNewInstanceID(object);
    object->SetName(name);
    return object;
}

// Every entry of the motion's user list names a controller list whose
// matching entry points back at it.
void ExpectLinksConsistent(const ListenerList& users)
{
    for (size_t i = 0; i < users.size(); ++i)
    {
        const ListenerList::Entry& entry = users.GetEntry(i);
        // An index of -1 is ruled out before the casts below, where it would turn into a huge
        // unsigned position. The ASSERT macros leave only this helper; the calling test carries
        // on.
        ASSERT_NE(entry.index, -1) << "entry " << i;
        const ListenerList* other = static_cast<const ListenerList*>(entry.target);
        ASSERT_LT(static_cast<size_t>(entry.index), other->size()) << "entry " << i;
        // If entry 0 of users holds index 1, then entry 1 of the other list must point at users
        // and hold index 0.
        EXPECT_EQ(other->GetEntry(static_cast<size_t>(entry.index)).target, static_cast<const void*>(&users));
        EXPECT_EQ(other->GetEntry(static_cast<size_t>(entry.index)).index, static_cast<int>(i));
    }
}

class MotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureAnimationClassesReady();
        Received().clear();
        m_Walk = MakeNamed<TestMotion>("walk");
        m_Run = MakeNamed<TestMotion>("run");
        m_Locomotion = MakeNamed<TestController>("locomotion");
        m_Combat = MakeNamed<TestController>("combat");
    }
    // A test that deletes an object itself must set the member to null, or it would be deleted a
    // second time here. Controllers go before the motions they link to.
    void TearDown() override
    {
        for (Object* object : std::vector<Object*>{m_Combat, m_Locomotion, m_Run, m_Walk})
        {
            if (object != nullptr)
                DeleteObject(object);
        }
    }

    TestMotion* m_Walk = nullptr;
    TestMotion* m_Run = nullptr;
    TestController* m_Locomotion = nullptr;
    TestController* m_Combat = nullptr;
};

TEST_F(MotionTest, RegistersAsAnAbstractNamedObject)
{
    const ClassRecord* record = Object::GetClassRecord(ClassID_Motion);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "Motion");
    EXPECT_TRUE(record->isAbstract);
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, ClassID_NamedObject);
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID_AnimationClip, ClassID_Motion));
    EXPECT_EQ(Object::CreateByClassID(ClassID_Motion, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    // TestMotion does not override the class ID, so it answers with that of the abstract class.
    EXPECT_EQ(m_Walk->GetClassID(), ClassID_Motion);
    EXPECT_EQ(m_Walk->GetMotionUsers().GetOwner(), m_Walk);
    EXPECT_TRUE(m_Walk->GetMotionUsers().empty());
}

TEST_F(MotionTest, OneMessageReachesEveryControllerLastLinkedFirst)
{
    m_Locomotion->motions = {m_Walk, m_Run};
    m_Combat->motions = {m_Run};
    // The order of these two calls matters: combat links to run last and is therefore expected
    // first in the log.
    m_Locomotion->GenerateDependencies();
    m_Combat->GenerateDependencies();
    ASSERT_EQ(m_Run->GetMotionUsers().size(), 2u);
    ExpectLinksConsistent(m_Run->GetMotionUsers());

    m_Run->NotifyMotionUsers(kOnDidModifyMotion);
    EXPECT_EQ(Received(), (std::vector<std::string>{"OnDidModifyMotion:combat", "OnDidModifyMotion:locomotion"}));
    Received().clear();
    m_Walk->NotifyMotionUsers(kOnDidModifyMotion);
    EXPECT_EQ(Received(), std::vector<std::string>{"OnDidModifyMotion:locomotion"});
}

TEST_F(MotionTest, CleanupUnlinksTheMotionFromEveryController)
{
    m_Locomotion->motions = {m_Walk, m_Run};
    // The opposite order puts run second in one controller and first in the other. Removing it
    // from combat moves walk from position 1 to 0, so the index walk holds for combat has to be
    // corrected too, which the consistency check below covers.
    m_Combat->motions = {m_Run, m_Walk};
    m_Locomotion->GenerateDependencies();
    m_Combat->GenerateDependencies();

    // Cleanup drops the links but leaves the object alive, so its user list can still be examined
    // and notified.
    m_Run->MainThreadCleanup();
    EXPECT_TRUE(m_Run->GetMotionUsers().empty());
    for (TestController* controller : {m_Locomotion, m_Combat})
    {
        SCOPED_TRACE(controller->GetName());
        EXPECT_FALSE(controller->DependsOn(*m_Run));
        EXPECT_TRUE(controller->DependsOn(*m_Walk));
        EXPECT_EQ(controller->GetClipDependencies().size(), 1u);
    }
    ExpectLinksConsistent(m_Walk->GetMotionUsers());
    m_Run->NotifyMotionUsers(kOnDidModifyMotion);
    EXPECT_TRUE(Received().empty());
}

TEST_F(MotionTest, EitherSideDyingLeavesNoLinkBehind)
{
    m_Locomotion->motions = {m_Walk, m_Run};
    m_Combat->motions = {m_Walk};
    m_Locomotion->GenerateDependencies();
    m_Combat->GenerateDependencies();

    DeleteObject(m_Walk);
    m_Walk = nullptr;
    // Locomotion keeps its link to run, while combat played only walk and ends up with nothing.
    EXPECT_EQ(m_Locomotion->GetClipDependencies().size(), 1u);
    EXPECT_TRUE(m_Combat->GetClipDependencies().empty());

    DeleteObject(m_Locomotion);
    m_Locomotion = nullptr;
    EXPECT_TRUE(m_Run->GetMotionUsers().empty());
    m_Run->NotifyMotionUsers(kOnDidModifyMotion);
    EXPECT_TRUE(Received().empty());
}

TEST_F(MotionTest, RegeneratingDependenciesLeavesOneEntryPerMotion)
{
    // From the second pass on, run is still linked from the pass before, so regeneration also
    // starts from a partly filled list.
    for (int regenerations = 1; regenerations <= 3; ++regenerations)
    {
        SCOPED_TRACE(regenerations);
        m_Locomotion->motions = {m_Walk, nullptr, m_Run};
        for (int i = 0; i < regenerations; ++i)
            m_Locomotion->GenerateDependencies();
        EXPECT_EQ(m_Walk->GetMotionUsers().size(), 1u);
        EXPECT_EQ(m_Run->GetMotionUsers().size(), 1u);
        EXPECT_EQ(m_Locomotion->GetClipDependencies().size(), 2u);
        ExpectLinksConsistent(m_Walk->GetMotionUsers());
        ExpectLinksConsistent(m_Run->GetMotionUsers());
        // Dropping a motion from the list unlinks it on the next regeneration.
        m_Locomotion->motions = {m_Run};
        m_Locomotion->GenerateDependencies();
        EXPECT_TRUE(m_Walk->GetMotionUsers().empty());
        EXPECT_EQ(m_Run->GetMotionUsers().size(), 1u);
    }
}

// A controller that hears of a change regenerates its dependencies, which
// unlinks and relinks it inside the send: every controller hears it once.
TEST_F(MotionTest, ControllersRegeneratingDuringTheSendAreEachReachedOnce)
{
    // This controller is not a fixture member, so TearDown does not know it and the test deletes
    // it at the end.
    TestController* third = MakeNamed<TestController>("third");
    for (TestController* controller : {m_Locomotion, m_Combat, third})
    {
        controller->motions = {m_Walk};
        controller->GenerateDependencies();
    }
    // The controllers take turns at being the one that relinks during the send, so the removal
    // happens at different points of the walk over the users.
    for (int regenerating = 0; regenerating < 3; ++regenerating)
    {
        SCOPED_TRACE(regenerating);
        TestController* controllers[] = {m_Locomotion, m_Combat, third};
        for (int i = 0; i < 3; ++i)
            controllers[i]->regenerateOnMessage = i == regenerating;
        Received().clear();
        m_Walk->NotifyMotionUsers(kOnDidModifyMotion);
        ASSERT_EQ(Received().size(), 3u);
        // Names are counted rather than compared in order, because relinking changes a
        // controller's place in the motion's list.
        for (const char* name : {"locomotion", "combat", "third"})
            EXPECT_EQ(std::count(Received().begin(), Received().end(), std::string("OnDidModifyMotion:") + name), 1);
        EXPECT_EQ(m_Walk->GetMotionUsers().size(), 3u);
        ExpectLinksConsistent(m_Walk->GetMotionUsers());
    }
    DeleteObject(third);
}
}
} // namespace motion_tests
