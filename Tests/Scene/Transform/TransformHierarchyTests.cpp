/*
 * Checks how a transform hierarchy moves, reports and looks things up: change masks, reparenting,
 * sibling order, deferred writes, path searches, consistency repair and world-space setters.
 * Recording components append each message they hear to the shared Events() log, and the tests
 * compare that log, order included, with exact strings such as OnTransformChanged:C:3, which is
 * message, object name and mask. Because the log is shared, a test clears it after building its
 * objects and before the step it measures. The fixtures keep a list of root objects and delete
 * them at the end, so a test that creates or destroys a root has to keep that list in step.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace transform_hierarchy_tests
{
using namespace SceneTest;

namespace
{
typedef std::vector<std::string> Strings;

// Messages that are not wake-ups or deactivations.
Strings Messages()
{
    // Filters the shared log by prefix and returns a copy, so the result stays as it was when
    // Events() is cleared later. Tests about activation read Events() directly, because the
    // entries they need are the ones dropped here.
    Strings out;
    for (const std::string& e : Events())
    {
        if (e.compare(0, 5, "awake") != 0 && e.compare(0, 10, "deactivate") != 0)
            out.push_back(e);
    }
    return out;
}

// Owns the objects of a test through its roots: whatever hangs below a registered root goes with
// it. A node that becomes a root during a test must be added to m_Roots, and a root destroyed by
// the test must be taken out, because TearDown dereferences each pointer in the list.
class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSceneReady();
        Events().clear();
    }
    void TearDown() override
    {
        // Objects may have moved under each other: delete what is still a root.
        for (GameObject* go : m_Roots)
            m_RootIDs.push_back(go->GetInstanceID());
        // All IDs are gathered before the first deletion, since deleting one hierarchy can take
        // another registered object with it. Looking the ID up again then gives null instead of a
        // dangling pointer.
        for (int id : m_RootIDs)
        {
            GameObject* go = static_cast<GameObject*>(Object::IDToPointer(id));
            // A registered object that now has a parent is skipped here; it is deleted together
            // with the root it ended up under.
            if (go != nullptr && go->GetTransform().GetParent() == nullptr)
                DeleteHierarchyNow(go);
        }
    }
    GameObject* Root(const char* name, bool active = true)
    {
        GameObject* go = MakeGameObject(name, nullptr, active);
        m_Roots.push_back(go);
        return go;
    }
    // A game object whose components hear every transform message.
    GameObject* Listening(const char* name, Transform* parent)
    {
        // Only an object without a parent goes through Root() and so into m_Roots. A child needs
        // no entry, as its root's deletion covers it.
        GameObject* go = parent ? MakeGameObject(name, parent) : Root(name);
        AddRecorder<BodyComponent>(*go, name);
        return go;
    }
    // Live roots, in order of creation. Tests that destroy the root they created last remove it
    // with pop_back.
    std::vector<GameObject*> m_Roots;
    std::vector<int> m_RootIDs;
};

// P -> C -> G, each listening.
class ChangeMaskTest : public TransformTest
{
protected:
    // Building the four objects already sends messages, so the log is emptied last and each test
    // starts from silence.
    void SetUp() override
    {
        TransformTest::SetUp();
        p = &Listening("P", nullptr)->GetTransform();
        c = &Listening("C", p)->GetTransform();
        g = &Listening("G", c)->GetTransform();
        q = &Listening("Q", nullptr)->GetTransform();
        Events().clear();
    }
    Transform* p;
    Transform* c;
    Transform* g;
    // A second root outside the P chain, used as the target of moves.
    Transform* q;
};

// Each change is made on P alone, and the masks seen by P, C and G are compared. A rotation sends
// 2 to P but 3 to the nodes below, because turning a parent also moves its descendants: 2 | 1 = 3.
// A position change is 1 for all of them, and a scale change is 11 (8 | 2 | 1) for all of them.
TEST_F(ChangeMaskTest, DescendantsReceiveTheBitsPlusPosition)
{
    ASSERT_EQ(p->GetPendingChangeMask(), 0) << "creation already sent the initial bits";
    ASSERT_TRUE(p->IsTransformListener());

    struct Case
    {
        const char* what;
        void (*change)(Transform&);
        Strings expected;
    };
    // The rows run in order on the same P, so each starts from the values the row before left
    // behind. "TRS keeping scale" sends 3 and not 11 only because the scale row has already set
    // (2, 2, 2). Moving or inserting a row can change the masks expected of the later ones.
    const Case cases[] = {
        {"rotation", [](Transform& t) { t.SetLocalRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f)); },
         {"OnTransformChanged:P:2", "OnTransformChanged:C:3", "OnTransformChanged:G:3"}},
        {"position", [](Transform& t) { t.SetLocalPosition(Vector3f(1, 2, 3)); },
         {"OnTransformChanged:P:1", "OnTransformChanged:C:1", "OnTransformChanged:G:1"}},
        {"scale", [](Transform& t) { t.SetLocalScale(Vector3f(2, 2, 2)); },
         {"OnTransformChanged:P:11", "OnTransformChanged:C:11", "OnTransformChanged:G:11"}},
        {"TRS keeping scale", [](Transform& t) { t.SetLocalTRS(Vector3f(4, 5, 6), Quaternionf(0, 0, 0, 2), Vector3f(2, 2, 2)); },
         {"OnTransformChanged:P:3", "OnTransformChanged:C:3", "OnTransformChanged:G:3"}},
        {"TRS with scale", [](Transform& t) { t.SetLocalTRS(Vector3f(4, 5, 6), Quaternionf(), Vector3f(1, 2, 3)); },
         {"OnTransformChanged:P:11", "OnTransformChanged:C:11", "OnTransformChanged:G:11"}},
        {"euler", [](Transform& t) { t.SetLocalEulerAngles(Vector3f(10, 20, 30)); },
         {"OnTransformChanged:P:2", "OnTransformChanged:C:3", "OnTransformChanged:G:3"}},
        {"reset", [](Transform& t) { t.Reset(); },
         {"OnTransformChanged:P:11", "OnTransformChanged:C:11", "OnTransformChanged:G:11"}},
    };
    for (const Case& k : cases)
    {
        Events().clear();
        k.change(*p);
        EXPECT_EQ(Messages(), k.expected) << k.what;
    }
    // The rotation (0, 0, 0, 2) passed in the table has length 2.
    EXPECT_EQ(p->GetLocalRotation(), Quaternionf(0, 0, 0, 1)) << "TRS normalizes, reset restores";
}

// Writing a value equal to the current one must neither send a message nor drop a cached matrix.
TEST_F(ChangeMaskTest, UnchangedValuesSendNothingAndKeepTheCache)
{
    p->SetLocalPosition(Vector3f(1, 2, 3));
    p->SetLocalRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    p->SetLocalScale(Vector3f(1, 2, 3));
    Matrix4x4f m;
    // Only G's matrix is asked for, yet P's cache is expected to be valid afterwards too:
    // computing a world matrix fills the caches of the ancestors on the way.
    g->CalculateLocalToWorldMatrix(m);
    ASSERT_TRUE(g->HasValidCachedMatrix());
    Events().clear();
    p->SetLocalPosition(Vector3f(1, 2, 3));
    p->SetLocalRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    p->SetLocalScale(Vector3f(1, 2, 3));
    p->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), Vector3f(1, 2, 3));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(p->HasValidCachedMatrix());
    EXPECT_TRUE(g->HasValidCachedMatrix());

    p->SetLocalPosition(Vector3f(1, 2, 4));
    EXPECT_FALSE(g->HasValidCachedMatrix()) << "a change invalidates the whole subtree";
}

// With the local values kept, the world pose of the moved subtree may change entirely, so both
// nodes get 43 = 32 (parent changed) + 11 (position, rotation and scale). The order is part of the
// expectation: the before messages reach the whole subtree ahead of the move, then each node hears
// its change and its new parent, and last the old parent and the new one hear about their
// children.
TEST_F(ChangeMaskTest, ReparentingWithoutKeepingThePose)
{
    EXPECT_TRUE(c->SetParent(q, kLocalPositionStays));
    EXPECT_EQ(Messages(), (Strings{"OnBeforeTransformParentChanged:C", "OnBeforeTransformParentChanged:G",
                                   "OnTransformChanged:C:43", "OnTransformParentChanged:C",
                                   "OnTransformChanged:G:43", "OnTransformParentChanged:G",
                                   "OnTransformChildrenChanged:P", "OnTransformChildrenChanged:Q"}));
    EXPECT_EQ(c->GetParent(), q);
    EXPECT_EQ(p->GetChildrenCount(), 0u);
    ASSERT_EQ(q->GetChildrenCount(), 1u);
    EXPECT_EQ(&q->GetChild(0), c);
}

// The default SetParent keeps the world pose, so C gets just 32. G gets 33, the same bit plus the
// position bit that descendants receive.
TEST_F(ChangeMaskTest, ReparentingKeepingThePoseAndSilently)
{
    EXPECT_TRUE(c->SetParent(q));
    Strings changed = EventsStartingWith("OnTransformChanged");
    EXPECT_EQ(changed, (Strings{"OnTransformChanged:C:32", "OnTransformChanged:G:33"}));

    // Fills G's cache and clears both changed flags, so that the checks after the silent move can
    // only pass if that move itself invalidates and marks the subtree.
    Matrix4x4f m;
    g->CalculateLocalToWorldMatrix(m);
    c->SetHasChanged(false);
    g->SetHasChanged(false);
    Events().clear();
    EXPECT_TRUE(c->SetParent(p, kSilentReparent));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(c->GetParent(), p);
    EXPECT_FALSE(g->HasValidCachedMatrix());
    EXPECT_TRUE(g->GetHasChanged());
    EXPECT_TRUE(c->GetHasChanged());
}

// A node cannot go under its own descendant or under itself. Naming the current parent again is
// different: it returns true, but does nothing and sends nothing.
TEST_F(ChangeMaskTest, RefusedReparentingChangesNothing)
{
    EXPECT_FALSE(p->SetParent(g));
    EXPECT_FALSE(p->SetParent(p));
    EXPECT_EQ(p->GetParent(), nullptr);
    EXPECT_EQ(g->GetParent(), c);
    EXPECT_TRUE(c->SetParent(p)) << "the current parent";
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(p->GetChildrenCount(), 1u);

    // From this call on, Q is refused both as a new parent and as a node to be moved, while C
    // stays where it was.
    q->GetGameObject().WillDestroyGameObject();
    EXPECT_FALSE(c->SetParent(q));
    EXPECT_FALSE(q->SetParent(p));
    EXPECT_EQ(c->GetParent(), p);
}

namespace
{
// What the moving node's receiver of OnBeforeTransformParentChanged does
// while the node is being moved under its new parent.
enum BeforeMoveAction
{
    // N is to move under T while N's child is NC. Putting T under NC first would give the chain T,
    // NC, N, T once the outer move went on.
    kMoveTheNewParentBelow, // the new parent under the node's child: the move would close a loop
    kDestroyTheNewParent,
    kDestroyTheMovingNode
};
// The callback receives only the receiver and the message ID, so the test hands it the action and
// the nodes through these variables. They must be set again before each round.
BeforeMoveAction s_BeforeMoveAction;
bool s_BeforeMoveActed;
Transform* s_NewParent;
Transform* s_MovingChild;

// Runs inside SetParent, between the before message and the actual relinking. The acted flag
// limits it to one action per round, so messages caused by the action itself cannot start it
// again.
void ActBeforeTheMove(RecordingComponent& receiver, int messageID)
{
    if (messageID != kOnBeforeTransformParentChanged.messageID || s_BeforeMoveActed)
        return;
    s_BeforeMoveActed = true;
    if (s_BeforeMoveAction == kMoveTheNewParentBelow)
        s_NewParent->SetParent(s_MovingChild);
    else if (s_BeforeMoveAction == kDestroyTheNewParent)
        DestroyObjectWithChecks(&s_NewParent->GetGameObject());
    else
        DestroyObjectWithChecks(&receiver.GetGameObject());
}

// Walks at most 16 parents, so a loop makes it return false instead of hanging the test. The
// longest chain checked here has four nodes: T, NC, N and P.
bool ParentChainEnds(const Transform* t)
{
    for (int steps = 0; t != nullptr && steps < 16; ++steps)
        t = t->GetParent();
    return t == nullptr;
}
}

// SetParent must notice that a receiver has changed the hierarchy under it and return false in all
// three rounds. Each round builds its own N, NC and T, and P has to be left with C as its only
// child for the next one.
TEST_F(ChangeMaskTest, ReceiversOfTheBeforeMessageCannotBreakTheMove)
{
    const BeforeMoveAction actions[] = {kMoveTheNewParentBelow, kDestroyTheNewParent, kDestroyTheMovingNode};
    for (BeforeMoveAction action : actions)
    {
        SCOPED_TRACE(static_cast<int>(action));
        GameObject* moving = Listening("N", p);
        Transform* node = &moving->GetTransform();
        Transform* child = &MakeGameObject("NC", node)->GetTransform();
        Transform* target = &Listening("T", nullptr)->GetTransform();
        // The IDs are taken while the objects are alive. After the move, the pointers to a
        // destroyed object may not be used, and only an ID lookup can tell that it is gone.
        const int movingID = moving->GetInstanceID();
        const int targetID = target->GetInstanceID();
        // The static_cast relies on the recorder added by Listening() being the component at index
        // 1.
        static_cast<RecordingComponent&>(moving->GetComponentAtIndex(1)).onMessage = &ActBeforeTheMove;
        s_BeforeMoveAction = action;
        s_BeforeMoveActed = false;
        s_NewParent = target;
        s_MovingChild = child;
        // The fixture deletes its roots at the end: a destroyed one must not be among them.
        if (action == kDestroyTheNewParent)
            m_Roots.pop_back();

        EXPECT_FALSE(node->SetParent(target));
        EXPECT_TRUE(s_BeforeMoveActed);
        // N and its child are gone here, so node, child and moving are dangling. The round ends
        // early to keep the checks and the deletion below from touching them.
        if (action == kDestroyTheMovingNode)
        {
            EXPECT_EQ(Object::IDToPointer(movingID), nullptr);
            EXPECT_EQ(target->GetChildrenCount(), 0u);
            EXPECT_EQ(p->GetChildrenCount(), 1u);
            continue;
        }
        // The refused move leaves N under its old parent, whatever became of T.
        EXPECT_EQ(node->GetParent(), p);
        EXPECT_TRUE(ParentChainEnds(node));
        if (action == kMoveTheNewParentBelow)
        {
            EXPECT_EQ(target->GetParent(), child);
            EXPECT_EQ(child->GetChildrenCount(), 1u);
            EXPECT_TRUE(ParentChainEnds(target));
            // T is still registered in m_Roots but hangs below N at this point. Without detaching
            // it, the deletion of N's hierarchy would take it along and leave TearDown with a
            // dangling pointer.
            target->SetParent(nullptr);
        }
        else
        {
            EXPECT_EQ(Object::IDToPointer(targetID), nullptr);
        }
        DeleteHierarchyNow(moving);
        EXPECT_EQ(p->GetChildrenCount(), 1u);
    }
}

namespace
{
// What the moved node's receiver of OnTransformParentChanged destroys.
enum AfterMoveAction
{
    kDestroyTheMovedNode,
    // By the time this message arrives N is already a child of T, so destroying T destroys N as
    // well.
    kDestroyTheNewParentWithTheNode
};
AfterMoveAction s_AfterMoveAction;
bool s_AfterMoveActed;
GameObject* s_NewParentObject;

// Called while SetParent is still sending its messages, after the relinking. Either choice removes
// the very node whose move is being reported; the flag again allows one action per round.
void ActAfterTheMove(RecordingComponent& receiver, int messageID)
{
    if (messageID != kOnTransformParentChanged.messageID || s_AfterMoveActed)
        return;
    s_AfterMoveActed = true;
    DestroyObjectWithChecks(s_AfterMoveAction == kDestroyTheMovedNode ? &receiver.GetGameObject() : s_NewParentObject);
}
}

// Unlike the before message, this one comes when the move is done, so the question is whether
// SetParent can finish its notifications after the moved node has vanished.
TEST_F(ChangeMaskTest, ReceiversOfTheMoveMayDestroyTheMovedNode)
{
    const AfterMoveAction actions[] = {kDestroyTheMovedNode, kDestroyTheNewParentWithTheNode};
    for (AfterMoveAction action : actions)
    {
        SCOPED_TRACE(static_cast<int>(action));
        GameObject* moving = Listening("N", p);
        MakeGameObject("NC", &moving->GetTransform());
        GameObject* target = Listening("T", nullptr);
        const int movingID = moving->GetInstanceID();
        const int targetID = target->GetInstanceID();
        static_cast<RecordingComponent&>(moving->GetComponentAtIndex(1)).onMessage = &ActAfterTheMove;
        s_AfterMoveAction = action;
        s_AfterMoveActed = false;
        s_NewParentObject = target;
        // T was the last root registered, so pop_back removes exactly that entry before the
        // callback destroys the object.
        if (action == kDestroyTheNewParentWithTheNode)
            m_Roots.pop_back();
        // Drops what was logged while N, NC and T were built, so the count of P's messages at the
        // end covers the move alone.
        Events().clear();

        moving->GetTransform().SetParent(&target->GetTransform());
        EXPECT_TRUE(s_AfterMoveActed);
        EXPECT_EQ(Object::IDToPointer(movingID), nullptr);
        // Compares two conditions: T must be gone in the round that destroys it and must still
        // exist in the other.
        EXPECT_EQ(Object::IDToPointer(targetID) == nullptr, action == kDestroyTheNewParentWithTheNode);
        if (action == kDestroyTheMovedNode)
        {
            EXPECT_EQ(target->GetTransform().GetChildrenCount(), 0u);
        }
        EXPECT_EQ(p->GetChildrenCount(), 1u);
        // The old parent outlived the move and hears that its children changed.
        const Strings changed = EventsStartingWith("OnTransformChildrenChanged");
        EXPECT_EQ(std::count(changed.begin(), changed.end(), "OnTransformChildrenChanged:P"), 1);
    }
}

// P starts with the children C, D, E. An index of -1 means last, which gives D, E, C. Only the
// node that was moved and its descendants are told, with 128 for C and 128 | 1 = 129 for G; D
// hears nothing although its own index changed.
TEST_F(ChangeMaskTest, SiblingOrder)
{
    Transform* d = &Listening("D", p)->GetTransform();
    GameObject* quiet = MakeGameObject("E", p);
    AddRecorder<AnimatorComponent>(*quiet, "E"); // hears parent changes, not OnTransformChanged
    Transform* e = &quiet->GetTransform();
    ASSERT_EQ(p->GetChildrenCount(), 3u);
    Events().clear();

    c->SetSiblingIndex(-1);
    EXPECT_EQ(&p->GetChild(2), c);
    EXPECT_EQ(&p->GetChild(0), d);
    EXPECT_EQ(c->GetSiblingIndex(), 2);
    EXPECT_EQ(Messages(), (Strings{"OnTransformChanged:C:128", "OnTransformParentChanged:C",
                                   "OnTransformChanged:G:129", "OnTransformParentChanged:G"}));

    Events().clear();
    c->SetSiblingIndex(2); // already there
    EXPECT_TRUE(Messages().empty());

    // An index past the end is clamped to the last place, so the order becomes D, C, E.
    e->SetSiblingIndex(1000);
    EXPECT_EQ(&p->GetChild(2), e);
    EXPECT_TRUE(Messages().empty()) << "a non-listener hears nothing of a sibling-order change";

    // E in front gives E, D, C, and sending D to the back then gives E, C, D, which leaves C in
    // the middle.
    e->SetAsFirstSibling();
    EXPECT_EQ(e->GetSiblingIndex(), 0);
    d->SetAsLastSibling();
    EXPECT_EQ(d->GetSiblingIndex(), 2);
    EXPECT_EQ(&p->GetChild(1), c);

    Events().clear();
    // A root has no sibling list here: the call is ignored and the index reads 0.
    p->SetSiblingIndex(3); // a root
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(p->GetSiblingIndex(), 0);
}

// E is two levels below the moved C and does not listen to OnTransformChanged. It still gets both
// parent messages, which shows that the walk through the subtree does not stop at or skip quiet
// nodes.
TEST_F(ChangeMaskTest, NonListenersStillHearParentChanges)
{
    GameObject* quiet = MakeGameObject("E", g);
    AddRecorder<AnimatorComponent>(*quiet, "E");
    Events().clear();
    c->SetParent(q);
    Strings e;
    for (const std::string& s : Messages())
    {
        // The name follows the colon in a log entry, so this picks the messages received by E.
        if (s.find(":E") != std::string::npos)
            e.push_back(s);
    }
    EXPECT_EQ(e, (Strings{"OnBeforeTransformParentChanged:E", "OnTransformParentChanged:E"}));
}

// Removes C from P's list of children and sends the messages of a pose-keeping move, without those
// for a new parent.
TEST_F(ChangeMaskTest, RemoveFromParentNotifies)
{
    c->RemoveFromParent(true);
    EXPECT_EQ(Messages(), (Strings{"OnBeforeTransformParentChanged:C", "OnBeforeTransformParentChanged:G",
                                   "OnTransformChanged:C:32", "OnTransformParentChanged:C",
                                   "OnTransformChanged:G:33", "OnTransformParentChanged:G",
                                   "OnTransformChildrenChanged:P"}));
    EXPECT_EQ(p->GetChildrenCount(), 0u);
    EXPECT_EQ(c->GetParent(), p) << "the parent pointer is the caller's";
    // Completes the detachment by hand. TearDown skips objects that still have a parent, and P no
    // longer lists C, so without this line and the registration after it C would never be deleted.
    c->SetParentInternal(nullptr);
    m_Roots.push_back(&c->GetGameObject());
}

// Starts at C, so P above it hears nothing.
TEST_F(ChangeMaskTest, BroadcastReachesTheSubtreeParentFirst)
{
    MessageData data;
    c->BroadcastMessageToHierarchy(kOnLayersChanged, data);
    EXPECT_EQ(Messages(), (Strings{"OnLayersChanged:C", "OnLayersChanged:G"}));
}

// Deferred setters store the value and collect bits in a pending mask; messages and cache
// invalidation wait for SendPendingChanges. Writes that make no real difference leave the mask at
// 0.
TEST_F(ChangeMaskTest, DeferredChangesWaitForSendPendingChanges)
{
    Matrix4x4f m;
    g->CalculateLocalToWorldMatrix(m);
    c->SetLocalPositionDeferred(c->GetLocalPosition() + Vector3f(0.000001f, 0, 0)); // below tolerance
    g->SetLocalRotationDeferred(Quaternionf(-0.0f, -0.0f, -0.0f, -1.0f));           // the same rotation, negated
    EXPECT_EQ(c->GetPendingChangeMask(), 0);
    EXPECT_EQ(g->GetPendingChangeMask(), 0);

    c->SetLocalPositionDeferred(Vector3f(5, 0, 0));
    g->SetLocalRotationDeferred(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    g->SetLocalScaleDeferred(Vector3f(1, 1, 3));
    // The scale kind is updated at once, even though the message for the new scale is still
    // pending.
    EXPECT_EQ(g->GetScaleKind(), 2);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(g->HasValidCachedMatrix());

    // Called on P, which has nothing pending itself and therefore stays silent. The walk finds C
    // and G below it and sends each a single message: G's 11 covers its own rotation and scale and
    // also the move passed down from C.
    p->SendPendingChanges();
    EXPECT_EQ(Messages(), (Strings{"OnTransformChanged:C:1", "OnTransformChanged:G:11"}));
    EXPECT_EQ(g->GetPendingChangeMask(), 0);
    EXPECT_FALSE(g->HasValidCachedMatrix());
}

// A deferred change settles where it is written only on a childless node no
// component listens to; the others keep it for SendPendingChanges.
TEST_F(ChangeMaskTest, OnlyAQuietLeafSettlesItsDeferredChangeAtOnce)
{
    Transform* leaf = &MakeGameObject("E", g)->GetTransform();       // quiet, no children
    Transform* branch = &MakeGameObject("F", p)->GetTransform();     // quiet, with a child
    Transform* below = &MakeGameObject("H", branch)->GetTransform();
    Transform* listener = &Listening("L", p)->GetTransform();        // listening leaf
    // Fills the caches and clears the flags of the two nodes under observation, so a later change
    // in either can be traced to the settling or the sending.
    Matrix4x4f m;
    leaf->CalculateLocalToWorldMatrix(m);
    below->CalculateLocalToWorldMatrix(m);
    leaf->SetHasChanged(false);
    below->SetHasChanged(false);
    EXPECT_TRUE(leaf->SettlePendingChangeIfQuiet()) << "nothing pending";
    Events().clear();

    leaf->SetLocalPositionDeferred(Vector3f(0, 7, 0));
    branch->SetLocalPositionDeferred(Vector3f(0, 0, 2));
    listener->SetLocalPositionDeferred(Vector3f(3, 0, 0));
    // Settling clears the mask, sets the changed flag and invalidates the matrix without a walk
    // through the hierarchy. The branch is refused because its child would miss the change, the
    // listener because its component has to be told.
    EXPECT_TRUE(leaf->SettlePendingChangeIfQuiet());
    EXPECT_FALSE(branch->SettlePendingChangeIfQuiet());
    EXPECT_FALSE(listener->SettlePendingChangeIfQuiet());
    EXPECT_EQ(0, leaf->GetPendingChangeMask());
    EXPECT_TRUE(leaf->GetHasChanged());
    EXPECT_FALSE(leaf->HasValidCachedMatrix());
    EXPECT_FLOAT_EQ(7.0f, leaf->GetPosition().y - g->GetPosition().y) << "the world pose follows the settled change";
    EXPECT_EQ(kPositionChanged, branch->GetPendingChangeMask());
    EXPECT_EQ(kPositionChanged, listener->GetPendingChangeMask());
    EXPECT_TRUE(below->HasValidCachedMatrix()) << "the branch's child waits with it";
    EXPECT_TRUE(Messages().empty());

    // The branch and its child are processed too, but only L has a component to report it, hence
    // the single message.
    p->SendPendingChanges();
    EXPECT_EQ(Messages(), (Strings{"OnTransformChanged:L:1"}));
    EXPECT_EQ(0, branch->GetPendingChangeMask());
    EXPECT_TRUE(below->GetHasChanged());
    EXPECT_FALSE(below->HasValidCachedMatrix());
}

// Both parents are scaled uniformly, so the pose can be kept without shear. N's world scale is 2 *
// (1, 3, 1) = (2, 6, 2); under a parent scaled by 0.5 the local scale has to become (4, 12, 4).
TEST_F(TransformTest, KeepingTheWorldPoseAcrossParents)
{
    Transform* a = &Root("A")->GetTransform();
    a->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), Vector3f(2, 2, 2));
    Transform* b = &Root("B")->GetTransform();
    b->SetLocalTRS(Vector3f(-4, 0, 1), Quaternionf(0.48f, 0.0f, 0.64f, 0.6f), Vector3f(0.5f, 0.5f, 0.5f));
    Transform* n = &MakeGameObject("N", a)->GetTransform();
    n->SetLocalTRS(Vector3f(0, 1, 0), Quaternionf(0.6f, 0.0f, 0.0f, 0.8f), Vector3f(1, 3, 1));

    const Vector3f position = n->GetPosition();
    const Quaternionf rotation = n->GetRotation();
    const Vector3f lossy = n->GetWorldScaleLossy();
    ASSERT_TRUE(n->SetParent(b));
    EXPECT_TRUE(CompareApproximately(n->GetPosition(), position, 1e-5f));
    EXPECT_TRUE(CompareApproximately(n->GetRotation(), rotation, 1e-5f));
    EXPECT_TRUE(CompareApproximately(n->GetWorldScaleLossy(), lossy, 1e-5f));
    EXPECT_TRUE(CompareApproximately(n->GetLocalScale(), Vector3f(4, 12, 4), 1e-4f));

    // Without keeping the pose the local values stay and the world pose moves.
    const Vector3f local = n->GetLocalPosition();
    ASSERT_TRUE(n->SetParent(a, kLocalPositionStays));
    EXPECT_EQ(n->GetLocalPosition(), local);
    EXPECT_FALSE(CompareApproximately(n->GetPosition(), position, 1e-3f));
}

// The position survives the move exactly enough for a tight tolerance, whereas the scale can only
// be approximated and turns non-uniform (kind 2).
TEST_F(TransformTest, NonUniformParentKeepsTheScaleApproximately)
{
    Transform* a = &Root("A")->GetTransform();
    a->SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(0.0f, 0.0f, 0.6f, 0.8f), Vector3f(1, 4, 1));
    Transform* n = &MakeGameObject("N", nullptr)->GetTransform();
    m_Roots.push_back(&n->GetGameObject());
    n->SetLocalTRS(Vector3f(1, 1, 1), Quaternionf(0.6f, 0.0f, 0.0f, 0.8f), Vector3f(1, 1, 1));
    const Vector3f position = n->GetPosition();
    ASSERT_TRUE(n->SetParent(a));
    EXPECT_TRUE(CompareApproximately(n->GetPosition(), position, 1e-5f));
    // The rotated, non-uniformly scaled parent shears: only a diagonal local scale is kept.
    EXPECT_NE(n->GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(n->GetScaleKind(), 2);
}

// Moving a node under an inactive parent deactivates it, and moving it back wakes it, each with
// exactly one log entry.
TEST_F(TransformTest, ReparentingFollowsTheActiveState)
{
    GameObject* hidden = Root("Hidden", false);
    GameObject* shown = Root("Shown");
    GameObject* n = MakeGameObject("N", &shown->GetTransform());
    AddRecorder<MeshComponent>(*n, "n");
    Events().clear();
    n->GetTransform().SetParent(&hidden->GetTransform());
    EXPECT_FALSE(n->IsActiveInHierarchy());
    EXPECT_EQ(Events(), (Strings{"deactivate:n:0"}));
    Events().clear();
    n->GetTransform().SetParent(&shown->GetTransform());
    EXPECT_TRUE(n->IsActiveInHierarchy());
    EXPECT_EQ(Events(), (Strings{"awake:n:8"}));
}

// Paths are relative to the starting node unless they begin with a slash. In mode 1 inactive
// objects are not found, in mode 0 they are.
TEST_F(TransformTest, FindByPath)
{
    Transform* r = &Root("R")->GetTransform();
    Transform* a = &MakeGameObject("A", r)->GetTransform();
    Transform* b = &MakeGameObject("B", a)->GetTransform();
    Transform* hidden = &MakeGameObject("A2", r)->GetTransform();
    hidden->GetGameObject().SetActive(false);

    struct Case
    {
        Transform* from;
        const char* path;
        int mode;
        Transform* expected;
    };
    // A trailing slash is ignored, and ".." climbs one level but gives null when it would go above
    // the root. Names must match whole and level by level: "B" is no direct child of R, and "AB"
    // is not A followed by B.
    const Case cases[] = {
        {r, "", 0, r},          {r, "A/B", 0, b},      {r, "A/", 0, a},       {r, "A/../A/B", 0, b},
        {r, "..", 0, nullptr},  {r, "../A", 0, nullptr}, {b, "..", 0, a},     {b, "../..", 0, r},
        {r, "B", 0, nullptr},   {r, "AB", 0, nullptr},  {r, "A2", 0, hidden}, {r, "A2", 1, nullptr},
        {r, "A", 1, a},         {b, "/R/A", 0, a},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from->Find(c.path, c.mode), c.expected) << c.path << " mode " << c.mode;
}

// A leading slash ties the first name to a root, so "/A/B" fails, while "A/B" may start at a node
// further down.
TEST_F(TransformTest, FindFromRootUsesActiveObjectsOnly)
{
    Transform* r = &Root("R")->GetTransform();
    Transform* a = &MakeGameObject("A", r)->GetTransform();
    Transform* b = &MakeGameObject("B", a)->GetTransform();
    Transform* hiddenRoot = &Root("Off", false)->GetTransform();
    MakeGameObject("X", hiddenRoot);
    // Together the two names spell "Camera". The lookup must not accept a root whose name is
    // merely the beginning of the path; a slash has to separate the parts.
    Transform* prefix = &Root("Ca")->GetTransform();
    MakeGameObject("mera", prefix);
    Transform* tagged = &Root("T")->GetTransform();
    tagged->GetGameObject().SetTag(5);

    struct Case
    {
        const char* path;
        Transform* expected;
    };
    const Case cases[] = {
        {"/R/A/B", b}, {"R/A/B", b}, {"R", r}, {"/R/", r}, {"A/B", b},  {"/A/B", nullptr},
        {"/", nullptr}, {"", nullptr}, {"Off/X", nullptr}, {"Camera", nullptr}, {"Ca/mera", &prefix->GetChild(0)},
        {"/T", tagged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transform::FindFromRoot(c.path), c.expected) << c.path;
}

// The chain has 2002 nodes. From chain[0], 2000 names lead to chain[2000]; one more name would
// lead to chain[2001], which exists, but the search gives up and returns null.
TEST_F(TransformTest, FindStopsBeyondTwoThousandLevels)
{
    // Detached Transforms are named after their class.
    std::vector<Transform*> chain;
    for (int i = 0; i < 2002; ++i)
    {
        Transform* t = static_cast<Transform*>(Object::CreateByClassID(ClassID_Transform, 0, kMemBaseObject, kCreateObjectDefault));
        t->Reset();
        if (!chain.empty())
        {
            ASSERT_TRUE(t->SetParent(chain.back(), kLocalPositionStays));
        }
        chain.push_back(t);
    }
    std::string path = "Transform";
    for (int i = 1; i < 2000; ++i)
        path += "/Transform";
    EXPECT_EQ(chain[0]->Find(path.c_str()), chain[2000]);
    path += "/Transform";
    EXPECT_EQ(chain[0]->Find(path.c_str()), nullptr);
    // Skipping 10 characters drops one "Transform/" and leaves 2000 names, so the same last node
    // is found when the search starts one level lower.
    EXPECT_EQ(chain[1]->Find(path.c_str() + 10), chain[2001]) << "the counter unwinds after each search";

    // These nodes belong to no fixture root and are deleted by hand, deepest first. Emptying the
    // child list before each delete keeps a node from reaching a child that is already gone.
    for (size_t i = chain.size(); i-- > 0;)
    {
        chain[i]->GetChildrenInternal().clear();
        DeleteObject(chain[i]);
    }
}

// A path from null begins with the root's name, a path from an ancestor leaves that ancestor out,
// and a path from the node itself is empty. FindDescendantByName and IsChildOf both count the node
// itself, and depth counts the parents above it.
TEST_F(TransformTest, PathsNamesAndAncestry)
{
    Transform* r = &Root("R")->GetTransform();
    Transform* a = &MakeGameObject("A", r)->GetTransform();
    Transform* b = &MakeGameObject("B", a)->GetTransform();
    Transform* c = &MakeGameObject("C", r)->GetTransform();
    EXPECT_EQ(b->GetPathFrom(nullptr), "R/A/B");
    EXPECT_EQ(b->GetPathFrom(r), "A/B");
    EXPECT_EQ(b->GetPathFrom(b), "");
    EngineString path;
    Transform::AppendPathComponent(path, "x");
    Transform::AppendPathComponent(path, "y");
    EXPECT_EQ(path, "x/y");
    EXPECT_EQ(r->FindDescendantByName("R"), r);
    EXPECT_EQ(r->FindDescendantByName("B"), b);
    EXPECT_EQ(r->FindDescendantByName("C"), c);
    EXPECT_EQ(a->FindDescendantByName("C"), nullptr);
    EXPECT_TRUE(b->IsChildOf(*r));
    EXPECT_TRUE(b->IsChildOf(*b));
    EXPECT_FALSE(b->IsChildOf(*c));
    EXPECT_EQ(&b->GetRoot(), r);
    EXPECT_EQ(b->GetDepth(), 2);
    EXPECT_EQ(r->GetDepth(), 0);
}

// The detached children become roots, so they have to be registered for deletion.
TEST_F(TransformTest, DetachChildrenKeepsWorldPositions)
{
    Transform* r = &Root("R")->GetTransform();
    r->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), Vector3f(2, 2, 2));
    Transform* a = &MakeGameObject("A", r)->GetTransform();
    Transform* b = &MakeGameObject("B", r)->GetTransform();
    a->SetLocalPosition(Vector3f(1, 0, 0));
    const Vector3f world = a->GetPosition();
    r->DetachChildren();
    EXPECT_EQ(r->GetChildrenCount(), 0u);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_TRUE(CompareApproximately(a->GetPosition(), world, 1e-5f));
    m_Roots.push_back(&a->GetGameObject());
    m_Roots.push_back(&b->GetGameObject());
}

// The child list is edited directly, past SetParent, to create states that normal calls would not.
// It then holds A, B, A, A, null, S and has to come back as A, B: the first link to a child is
// kept, and two surplus links to the same child give one message.
TEST_F(TransformTest, CheckConsistencyRepairsValuesAndLinks)
{
    Transform* r = &Root("R")->GetTransform();
    Transform* a = &MakeGameObject("A", r)->GetTransform();
    Transform* b = &MakeGameObject("B", r)->GetTransform();
    Transform* stranger = &Root("S")->GetTransform();
    Transform::TransformList& children = r->GetChildrenInternal();
    children.push_back(a);        // linked twice
    children.push_back(a);        // three times
    children.push_back(nullptr);  // not loadable
    children.push_back(stranger); // has another parent (none)

    CapturedConsole console;
    r->CheckConsistency();
    EXPECT_EQ(console.Count("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent"), 1);
    EXPECT_EQ(console.Count("CheckConsistency: Transform child can't be loaded"), 1);
    EXPECT_EQ(console.Count("CheckConsistency: Transform child has another parent"), 1);
    ASSERT_EQ(r->GetChildrenCount(), 2u);
    EXPECT_EQ(&r->GetChild(0), a);
    EXPECT_EQ(&r->GetChild(1), b);

    // A lost back link from the parent is restored.
    children.erase(children.begin());
    // A still names R as its parent but is missing from R's list. The repair appends it, so A now
    // comes after B.
    a->CheckConsistency();
    ASSERT_EQ(r->GetChildrenCount(), 2u);
    EXPECT_EQ(&r->GetChild(1), a);

    const float nan = std::nanf("");
    const float inf = INFINITY;
    a->SetLocalTRS(Vector3f(nan, 1, 2), Quaternionf(0, 0, 0, 1), Vector3f(1, inf, 1));
    a->SetLocalRotationDeferred(Quaternionf(nan, 0.0f, 0.0f, 2.0f));
    // Only the bad components of position and scale are replaced by 0; the others keep their
    // values. The scale kind is recomputed from the repaired (1, 0, 1), and the rotation ends as a
    // unit quaternion although w was given as 2.
    a->CheckConsistency();
    EXPECT_EQ(a->GetLocalPosition(), Vector3f(0, 1, 2));
    EXPECT_EQ(a->GetLocalScale(), Vector3f(1, 0, 1));
    EXPECT_EQ(a->GetScaleKind(), 2);
    EXPECT_EQ(a->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
}

// Kind 0 is a scale of one within a small tolerance (0.00005 passes, 0.0002 does not), 1 is
// uniform, 2 is non-uniform. An odd number of negative axes adds 4, so (-1, 2, 3) gives 6 but (-1,
// -2, 3) gives 2. A uniform negative scale also gives 6, not 5.
TEST_F(TransformTest, ScaleKinds)
{
    struct Case
    {
        Vector3f scale;
        int kind;
    };
    const Case cases[] = {
        {{1, 1, 1}, 0},       {{1.00005f, 1, 0.99995f}, 0}, {{2, 2, 2}, 1},   {{0, 0, 0}, 1},
        {{-1, -1, -1}, 6},    {{1, 2, 3}, 2},               {{-1, 2, 3}, 6},  {{-1, -2, 3}, 2},
        {{1, 1.0002f, 1}, 2}, {{-2, -2, -2}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transform::ComputeScaleKind(c.scale), c.kind) << c.scale.x << "," << c.scale.y << "," << c.scale.z;
}

TEST_F(TransformTest, EulerAnglesInDegrees)
{
    Transform* t = &Root("E")->GetTransform();
    t->SetLocalEulerAngles(Vector3f(30, 45, 60));
    // The factor is pi / 180. The stored rotation is compared exactly because it goes through the
    // same conversion and normalization; only the way back to degrees needs a tolerance.
    const Vector3f radians(30 * 0.017453294f, 45 * 0.017453294f, 60 * 0.017453294f);
    EXPECT_EQ(t->GetLocalRotation(), NormalizeSafe(EulerToQuaternion(radians)));
    EXPECT_TRUE(CompareApproximately(t->GetLocalEulerAngles(), Vector3f(30, 45, 60), 1e-3f));
}

// The parent is rotated and scaled unevenly, so a world value differs from the local one that has
// to be stored. Separate setters send one message each (1, then 2), the combined setter sends a
// single 3, and the silent ones send none.
TEST_F(TransformTest, WorldSettersRoundTrip)
{
    Transform* p = &Root("P")->GetTransform();
    p->SetLocalTRS(Vector3f(1, -2, 3), Quaternionf(0.48f, 0.0f, 0.64f, 0.6f), Vector3f(2, 3, 0.5f));
    Transform* n = &Listening("N", p)->GetTransform();
    Events().clear();

    n->SetPosition(Vector3f(7, 8, 9));
    EXPECT_TRUE(CompareApproximately(n->GetPosition(), Vector3f(7, 8, 9), 1e-4f));
    const Quaternionf wanted(0.0f, 0.6f, 0.0f, 0.8f);
    n->SetRotation(wanted);
    EXPECT_TRUE(CompareApproximately(n->GetRotation(), wanted, 1e-5f));
    EXPECT_EQ(Messages(), (Strings{"OnTransformChanged:N:1", "OnTransformChanged:N:2"}));

    Events().clear();
    n->SetPositionAndRotation(Vector3f(-1, 0, 1), Quaternionf(0.6f, 0.0f, 0.0f, 0.8f));
    EXPECT_EQ(Messages(), (Strings{"OnTransformChanged:N:3"}));
    EXPECT_TRUE(CompareApproximately(n->GetPosition(), Vector3f(-1, 0, 1), 1e-4f));

    Events().clear();
    n->SetPositionSilently(Vector3f(3, 3, 3));
    n->SetRotationSilently(wanted);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(CompareApproximately(n->GetPosition(), Vector3f(3, 3, 3), 1e-4f));

    // Under a rotated, uniformly scaled parent the wanted world matrix is met exactly.
    Transform* u = &Root("U")->GetTransform();
    const Quaternionf turn(0.48f, 0.0f, 0.64f, 0.6f);
    u->SetLocalTRS(Vector3f(0, 0, 0), turn, Vector3f(2, 2, 2));
    Transform* m = &MakeGameObject("M", u)->GetTransform();
    Matrix3x3f world;
    QuaternionToMatrix3x3(turn, world);
    // The wanted matrix has the parent's own rotation and a scale of (6, 4, 2). Dividing by the
    // parent's scale of 2 leaves a local scale of (3, 2, 1).
    world.Scale(Vector3f(6, 4, 2));
    Events().clear();
    m->SetWorldRotationAndScale(world);
    EXPECT_TRUE(CompareApproximately(m->GetLocalScale(), Vector3f(3, 2, 1), 1e-5f));
    EXPECT_EQ(m->GetScaleKind(), 2);
    EXPECT_TRUE(Messages().empty());
}
}
} // namespace transform_hierarchy_tests
