/*
 * Pins down the order and timing of behaviour updates when members join, leave or die while a
 * manager is walking its list. Behaviours record each call as an event line, and a test runs a
 * frame, compares the lines, clears them and runs another. Changes are made inside a running
 * member through its onUpdate callback. Newly added nodes wait in a pending list, so they take
 * part from the next run and stand at the end of their execution order's bucket. The last two
 * tests work on bare list nodes and a manager of their own.
 */
#include <gtest/gtest.h>

#include "Tests/Scene/PlayerLoop/PlayerTestSupport.h"

namespace behaviour_tests
{
using namespace PlayerTest;

namespace
{
// Runs only the Update phase and filters its lines from the shared event log. The prefix "Update:"
// does not match "FixedUpdate:" or "LateUpdate:" lines, since those begin differently.
class BehaviourTest : public PlayerFixture
{
protected:
    void RunUpdate() { GetBehaviourManager().Update(); }
    std::vector<std::string> Updates() { return EventsStartingWith("Update:"); }
    // Expected lists are written as (Lines{...}) with outer parentheses, because the commas inside
    // the braces would otherwise split the macro's arguments.
    typedef std::vector<std::string> Lines;
};

TEST_F(BehaviourTest, ClassIsRegisteredAbstractUnderComponentAndOwnsTheManagers)
{
    const ClassRecord* record = Object::GetClassRecord(ClassID_Behaviour);
    ASSERT_NE(nullptr, record);
    EXPECT_STREQ("Behaviour", record->name);
    EXPECT_TRUE(record->isAbstract);
    ASSERT_NE(nullptr, record->base);
    EXPECT_EQ(ClassID_Component, record->base->classID);
    // An abstract class has a record but cannot be instantiated, so creation by its ID returns
    // null.
    EXPECT_EQ(nullptr, Object::CreateByClassID(ClassID_Behaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // Script components derive from it.
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID_MonoBehaviour, ClassID_Behaviour));
    EXPECT_NE(nullptr, GetBehaviourManagerPtr());
    EXPECT_NE(nullptr, GetFixedBehaviourManagerPtr());
    EXPECT_NE(nullptr, GetLateBehaviourManagerPtr());
    EXPECT_NE(nullptr, GetUpdateManagerPtr());
}

TEST_F(BehaviourTest, LowerExecutionOrderRunsFirstAndEqualOrdersRunInAddOrder)
{
    // The add order differs from the run order on purpose of the check: -1 runs before both zeros,
    // which keep their add order, and 10 comes last.
    NewBehaviour("late", 10);
    NewBehaviour("a", 0);
    NewBehaviour("early", -1);
    NewBehaviour("b", 0);
    RunUpdate();
    EXPECT_EQ((Lines{"Update:early", "Update:a", "Update:b", "Update:late"}), Updates());
    // The order holds frame after frame.
    Events().clear();
    RunUpdate();
    EXPECT_EQ((Lines{"Update:early", "Update:a", "Update:b", "Update:late"}), Updates());
}

TEST_F(BehaviourTest, EachManagerRunsItsOwnPhase)
{
    // One behaviour is registered with several managers at once. Here two phases run and log their
    // own line, and the Update line is absent because that manager is not run.
    TestBehaviour* b = NewBehaviour("x");
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    GetUpdateManager().Update(); // no class joins it
    EXPECT_EQ((Lines{"FixedUpdate:x", "LateUpdate:x"}), Events());
    EXPECT_EQ(0, GetUpdateManager().GetMemberCount());
    (void)b;
}

TEST_F(BehaviourTest, DisablingTheNextBehaviourDuringUpdateSkipsItsCall)
{
    TestBehaviour* first = NewBehaviour("first");
    TestBehaviour* second = NewBehaviour("second");
    NewBehaviour("third");
    // The second member is next in line when it leaves the list, so the walk has to go on to the
    // third without calling it.
    first->onUpdate = [second](TestBehaviour&) { second->SetEnabled(false); };
    RunUpdate();
    EXPECT_EQ((Lines{"Update:first", "Update:third"}), Updates());
    EXPECT_FALSE(second->IsAddedToManager());
    Events().clear();
    first->onUpdate = nullptr;
    second->SetEnabled(true);
    RunUpdate();
    // Re-enabled: it joins at the end of its bucket.
    EXPECT_EQ((Lines{"Update:first", "Update:third", "Update:second"}), Updates());
}

TEST_F(BehaviourTest, DisablingTheCurrentOrAnEarlierBehaviourSkipsNothingElse)
{
    TestBehaviour* first = NewBehaviour("first");
    TestBehaviour* second = NewBehaviour("second");
    NewBehaviour("third");
    // The running member removes the one before it and then itself. The walk must still find the
    // third, although the node it stands on is no longer linked. The second line is logged because
    // that call had already begun.
    second->onUpdate = [first](TestBehaviour& self) {
        first->SetEnabled(false);
        self.SetEnabled(false);
    };
    RunUpdate();
    EXPECT_EQ((Lines{"Update:first", "Update:second", "Update:third"}), Updates());
    Events().clear();
    RunUpdate();
    EXPECT_EQ((Lines{"Update:third"}), Updates());
}

TEST_F(BehaviourTest, ABehaviourEnabledDuringUpdateRunsFromTheNextFrame)
{
    TestBehaviour* first = NewBehaviour("first");
    TestBehaviour* sameOrder = NewBehaviour("sameOrder");
    // Taken out before the run, so that enabling it from the callback is a real add to a bucket
    // that already exists.
    sameOrder->SetEnabled(false);
    // No other test uses order 7, and this one joins only when its game
    // object activates: the bucket is made during the run.
    GameObject* laterGO = NewGameObject("newOrder", false);
    AddBehaviour(*laterGO, "newOrder", 7);
    // Covers both ways of joining in mid-run: by the enabled flag into an existing bucket, and by
    // activating a game object into a bucket of a new order. Neither may run in the current frame.
    first->onUpdate = [&](TestBehaviour&) {
        sameOrder->SetEnabled(true);
        laterGO->SetActive(true);
    };
    RunUpdate();
    EXPECT_EQ((Lines{"Update:first"}), Updates());
    Events().clear();
    first->onUpdate = nullptr;
    RunUpdate();
    EXPECT_EQ((Lines{"Update:first", "Update:sameOrder", "Update:newOrder"}), Updates());
}

TEST_F(BehaviourTest, ABehaviourThatTogglesItselfRunsOnceNowAndAgainNextFrame)
{
    TestBehaviour* a = NewBehaviour("a");
    NewBehaviour("b");
    // The counter limits the toggle to the first call. Without it the member would leave and
    // rejoin in the second frame as well.
    int toggles = 0;
    a->onUpdate = [&toggles](TestBehaviour& self) {
        if (toggles++ == 0)
        {
            self.SetEnabled(false);
            self.SetEnabled(true);
        }
    };
    RunUpdate();
    EXPECT_EQ((Lines{"Update:a", "Update:b"}), Updates());
    Events().clear();
    RunUpdate();
    // It moved to the pending list, so it now follows b.
    EXPECT_EQ((Lines{"Update:b", "Update:a"}), Updates());
}

TEST_F(BehaviourTest, RemovedAndReaddedBeforeItsTurnIsNotCalledThisFrame)
{
    TestBehaviour* first = NewBehaviour("first");
    TestBehaviour* second = NewBehaviour("second");
    // Unlike a member that toggles itself, this one had not run yet. Rejoining puts it among the
    // pending nodes, so its turn in this frame is lost and it returns in the next.
    first->onUpdate = [second](TestBehaviour&) {
        second->SetEnabled(false);
        second->SetEnabled(true);
    };
    RunUpdate();
    EXPECT_EQ((Lines{"Update:first"}), Updates());
    Events().clear();
    first->onUpdate = nullptr;
    RunUpdate();
    EXPECT_EQ((Lines{"Update:first", "Update:second"}), Updates());
}

TEST_F(BehaviourTest, RedundantEnableOrDisableTouchesNoManager)
{
    // The two counters record actual registrations and removals. Enabling an enabled behaviour
    // leaves addCount at 1, and disabling twice raises removeCount only once.
    TestBehaviour* b = NewBehaviour("b");
    ASSERT_TRUE(b->IsAddedToManager());
    ASSERT_EQ(1, b->addCount);
    b->SetEnabled(true);
    EXPECT_EQ(1, b->addCount);
    EXPECT_EQ(0, b->removeCount);
    b->SetEnabled(false);
    b->SetEnabled(false);
    EXPECT_EQ(1, b->removeCount);
    EXPECT_FALSE(b->GetEnabled());
    EXPECT_FALSE(b->IsAddedToManager());
}

TEST_F(BehaviourTest, DisablingOnAnInactiveGameObjectOnlyChangesTheFlag)
{
    // Registration needs both an active game object and a set enabled flag. With the object
    // inactive, clearing the flag has nothing to unregister, and the later activation finds the
    // flag cleared and adds nothing.
    GameObject* go = NewGameObject("inactive", false);
    TestBehaviour* b = AddBehaviour(*go, "b");
    EXPECT_TRUE(b->GetEnabled());
    EXPECT_FALSE(b->IsAddedToManager());
    b->SetEnabled(false);
    EXPECT_EQ(0, b->addCount);
    EXPECT_EQ(0, b->removeCount);
    go->SetActive(true);
    EXPECT_FALSE(b->IsAddedToManager());
    EXPECT_EQ(0, b->addCount);
    RunUpdate();
    EXPECT_TRUE(Updates().empty());
    // Enabling now registers it.
    b->SetEnabled(true);
    EXPECT_TRUE(b->IsAddedToManager());
}

TEST_F(BehaviourTest, GameObjectActivityRegistersAndUnregisters)
{
    GameObject* go = NewGameObject("go");
    TestBehaviour* b = AddBehaviour(*go, "b");
    go->SetActive(false);
    EXPECT_FALSE(b->IsAddedToManager());
    // Deactivating the object leaves the behaviour's own flag alone, which is why activation alone
    // is enough to register it again.
    EXPECT_TRUE(b->GetEnabled());
    RunUpdate();
    EXPECT_TRUE(Updates().empty());
    go->SetActive(true);
    EXPECT_TRUE(b->IsAddedToManager());
    RunUpdate();
    EXPECT_EQ((Lines{"Update:b"}), Updates());
}

TEST_F(BehaviourTest, ADetachedBehaviourNeverRegisters)
{
    // Built by hand and never attached to a game object, so neither the awake call nor toggling
    // the flag may register it. No game object deletes it either, so the test does so itself at
    // the end.
    TestBehaviour* b = NewObjectWithLabel<TestBehaviour>(kMemBaseObject);
    ASSERT_NE(nullptr, b);
    Object::AssignNewInstanceID(b);
    b->OnCreatedOrLoaded(kAwakeDefault);
    EXPECT_FALSE(b->IsAddedToManager());
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_EQ(0, b->addCount);
    DeleteObject(b);
}

TEST_F(BehaviourTest, DestroyingABehaviourDuringTheRunOfAnotherIsSafe)
{
    TestBehaviour* first = NewBehaviour("first");
    GameObject* doomed = NewGameObject("doomed");
    AddBehaviour(*doomed, "doomed");
    NewBehaviour("last");
    // The doomed member is still ahead in the list when it is destroyed. Its node has to be
    // unlinked before the memory goes, or the walk would step into it on the way to the last
    // member.
    first->onUpdate = [doomed](TestBehaviour&) { DeleteGameObjectNow(doomed); };
    RunUpdate();
    EXPECT_EQ((Lines{"Update:first", "Update:last"}), Updates());
}

// A bucket much longer than the walk fetches ahead, run twice first so the
// walk's lookahead is settled, then once with one change made by one member.
class LongBucketTest : public BehaviourTest
{
protected:
    enum { kMembers = 64 };
    // Also called from inside a test to start afresh, so the old pointers are dropped before 64
    // new members are made. The events of the two settling runs are cleared so that a test sees
    // only its own frames.
    void SetUp() override
    {
        BehaviourTest::SetUp();
        members.clear();
        for (int i = 0; i < kMembers; ++i)
            members.push_back(NewBehaviour(Name(i).c_str()));
        RunUpdate();
        RunUpdate();
        Events().clear();
    }
    static std::string Name(int i) { return "m" + std::to_string(i); }
    // Turns a list of member indices into the expected log, for example {0, 2} into "Update:m0"
    // and "Update:m2".
    static Lines UpdatesOf(const std::vector<int>& order)
    {
        Lines lines;
        for (int i : order)
            lines.push_back("Update:" + Name(i));
        return lines;
    }
    // Index i is also the place in the run order, since the members share one execution order and
    // are added in sequence. An entry dangles once its behaviour is destroyed.
    std::vector<TestBehaviour*> members;
};

TEST_F(LongBucketTest, ConsequencesHoldForChangesAroundTheRunningMember)
{
    // A toggle is a disable followed by an enable, which moves the target to the pending list.
    enum Change { kDisable, kToggle, kDestroy };
    struct Case
    {
        int actor;
        int target;
        Change change;
    };
    // Targets just ahead, far ahead, just behind and up to 31 behind the
    // actor (each distance from 15 to 24 and 31 among them), and the actor
    // itself.
    const Case cases[] = {
        {40, 41, kDisable}, {40, 60, kDestroy}, {40, 39, kDestroy}, {40, 25, kDestroy}, {40, 24, kDestroy},
        {40, 23, kDestroy}, {40, 22, kDestroy}, {40, 21, kDestroy}, {40, 20, kDestroy}, {40, 19, kDestroy},
        {40, 18, kDestroy}, {40, 17, kDestroy}, {40, 16, kDestroy}, {40, 9, kDestroy},  {40, 30, kDisable},
        {40, 50, kToggle},  {40, 35, kToggle},  {40, 40, kToggle},  {40, 40, kDestroy}, {63, 0, kDestroy},
        {0, 63, kDestroy},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("actor " + std::to_string(c.actor) + ", target " + std::to_string(c.target) + ", change " +
                     std::to_string(c.change));
        // Every case needs an undisturbed bucket, because the one before removed or moved a
        // member. Tearing down first keeps the calls paired with the SetUp before the test body
        // and the TearDown after it.
        TearDown();
        SetUp();
        TestBehaviour* target = members[c.target];
        // Fetched before the run, while the target is sure to exist. The closure holds its own
        // copies of the pointers and of the change.
        GameObject* targetGO = target->GetGameObjectPtr();
        const Change change = c.change;
        members[c.actor]->onUpdate = [change, target, targetGO](TestBehaviour&) {
            // Destroying the actor itself ends this closure too: nothing of
            // it is read after.
            if (change == kDestroy)
                return DeleteGameObjectNow(targetGO);
            target->SetEnabled(false);
            if (change == kToggle)
                target->SetEnabled(true);
        };
        RunUpdate();
        // A target not yet run when it left is not run; nothing else is skipped.
        std::vector<int> expected;
        // The target drops out only if it lies ahead of the actor. With actor 40, target 41 is
        // missing, while target 25 had already run and target 40 is the running member, so both
        // stay in the list.
        for (int i = 0; i < kMembers; ++i)
            if (i != c.target || c.target <= c.actor)
                expected.push_back(i);
        EXPECT_EQ(UpdatesOf(expected), Updates());

        // Next frame: a toggled target runs last, a gone one not at all.
        Events().clear();
        // An actor that destroyed itself no longer exists, so its callback must not be touched. In
        // the other cases it is cleared to keep the change from being repeated in the second
        // frame.
        if (c.change != kDestroy || c.actor != c.target)
            members[c.actor]->onUpdate = nullptr;
        RunUpdate();
        expected.clear();
        // The target loses its old place whatever the change was. For a toggle it is appended at
        // the end, so with target 50 the order is 0 to 49, 51 to 63, then 50.
        for (int i = 0; i < kMembers; ++i)
            if (i != c.target)
                expected.push_back(i);
        if (c.change == kToggle)
            expected.push_back(c.target);
        EXPECT_EQ(UpdatesOf(expected), Updates());
    }
}

TEST_F(LongBucketTest, TheWalkWritesNothingIntoAMemberThatLeftTheList)
{
    // Each member behind the actor that it disables could be gone for good:
    // the walk must not touch it again, not even its lookahead.
    members[40]->onUpdate = [this](TestBehaviour&) {
        // Members 8 to 39 are the 32 directly behind the actor. Setting ahead to null after the
        // removal plants a marker: if the walk wrote its lookahead into one of them later, the
        // pointer would no longer be null.
        for (int i = 8; i < 40; ++i)
        {
            members[i]->SetEnabled(false);
            members[i]->GetUpdateNode().ahead = nullptr;
        }
    };
    RunUpdate();
    for (int i = 8; i < 40; ++i)
    {
        EXPECT_FALSE(members[i]->GetUpdateNode().IsLinked()) << i;
        EXPECT_EQ(nullptr, members[i]->GetUpdateNode().ahead) << i;
    }
}

// A manager of its own, so the members can outlive it.
TEST(BehaviourManagerLists, DeletingAManagerUnlinksItsMembers)
{
    // The nodes carry no behaviour, so the test uses list operations only and never runs the
    // manager's Update.
    BehaviourListNode a(nullptr), b(nullptr), c(nullptr);
    BehaviourManager* manager = new BehaviourManager();
    manager->AddBehaviour(a, 0);
    manager->AddBehaviour(b, 5);
    // Moves a and b out of the pending list into their buckets, while c is added afterwards and
    // stays pending. The deletion is thus checked for both kinds of list, and the member count of
    // 3 includes the pending node.
    manager->IntegrateLists();
    manager->AddBehaviour(c, 5); // pending
    EXPECT_EQ(3, manager->GetMemberCount());
    delete manager;
    // A node still linked here would hold pointers into the deleted manager's lists, and the
    // removal below would follow them.
    EXPECT_FALSE(a.IsLinked());
    EXPECT_FALSE(b.IsLinked());
    EXPECT_FALSE(c.IsLinked());
    // Removing an unlinked node is harmless.
    BaseBehaviourManager::RemoveBehaviour(a);
    EXPECT_FALSE(a.IsLinked());
}

TEST(BehaviourManagerLists, AddingALinkedNodeMovesIt)
{
    // The second add takes the node out of order 0 before linking it under order 3, so the count
    // stays at 1. Removal is static and needs only the node, yet the manager's count falls to 0.
    BehaviourManager manager;
    BehaviourListNode a(nullptr);
    manager.AddBehaviour(a, 0);
    manager.AddBehaviour(a, 3);
    EXPECT_EQ(1, manager.GetMemberCount());
    BaseBehaviourManager::RemoveBehaviour(a);
    EXPECT_EQ(0, manager.GetMemberCount());
}
}
} // namespace behaviour_tests
