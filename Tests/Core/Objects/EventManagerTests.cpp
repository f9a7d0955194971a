/*
 * Checks the listener lists that the shared EventManager keeps for objects, using one object and
 * up to four listeners. Record logs each call in g_Calls, and Listeners() reduces that log to the
 * listener numbers in call order, newest listener first. Nodes come from a pool, so tests compare
 * the allocated count with the one taken in SetUp. TearDown deletes the object, which must give
 * back the nodes a test left attached.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/Object.h"

namespace event_manager_tests
{
namespace
{
struct Call
{
    int listener;
    int kind;
    // Whether the object's ID still led to the object at the moment of the call.
    bool objectStillRegistered;
};

std::vector<Call> g_Calls;

// User data of a listener: its number, and optionally a node to remove when called.
struct Listener
{
    int number;
    Object* owner;
    Listener* removeWhenCalled;
};

void Record(void* userData, Object* object, int kind)
{
    Listener* listener = static_cast<Listener*>(userData);
    // Log before removing, so that a listener which removes its own node still appears in g_Calls.
    g_Calls.push_back(Call{listener->number, kind, Object::IDToPointer(object->GetInstanceID()) == object});
    if (listener->removeWhenCalled != nullptr)
        GetEventManager().RemoveEvent(listener->owner, Record, listener->removeWhenCalled);
}

// Differs from Record only in its address and logs nothing; it serves to test matching by
// callback.
void Other(void*, Object*, int) {}

class ObjectEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous TearDown may have logged calls while deleting its object, so the log has to
        // be emptied here.
        g_Calls.clear();
        m_Object = Object::AssignNewInstanceID(NewObjectWithLabel<EditorExtension>(kMemBaseObject));
        a = Listener{1, m_Object, nullptr};
        b = Listener{2, m_Object, nullptr};
        c = Listener{3, m_Object, nullptr};
        // The manager is shared, so checks are made relative to this count and not to zero.
        m_NodesBefore = GetEventManager().GetAllocatedNodeCount();
    }
    void TearDown() override
    {
        // Tests that delete the object themselves set m_Object to null, which keeps it from being
        // deleted a second time here.
        DeleteObjectLocked(m_Object);
        EXPECT_EQ(m_NodesBefore, GetEventManager().GetAllocatedNodeCount()) << "nodes went back to the pool";
    }

    std::vector<int> Listeners() const
    {
        std::vector<int> numbers;
        for (const Call& c : g_Calls)
            numbers.push_back(c.listener);
        return numbers;
    }

    Object* m_Object = nullptr;
    size_t m_NodesBefore = 0;
    // Listeners outlive the object: its deletion in TearDown still calls them.
    Listener a, b, c;
};
}

TEST_F(ObjectEvents, DestroyCallbacksRunNewestFirstWithKind2BeforeTheIDLeaves)
{
    EventManager& events = GetEventManager();
    events.AddEvent(m_Object, Record, &a);
    events.AddEvent(m_Object, Record, &b);
    events.AddEvent(m_Object, Record, &c);
    EXPECT_EQ(m_NodesBefore + 3, events.GetAllocatedNodeCount());

    DeleteObjectLocked(m_Object);
    m_Object = nullptr;

    EXPECT_EQ((std::vector<int>{3, 2, 1}), Listeners());
    for (const Call& call : g_Calls)
    {
        EXPECT_EQ(kEventObjectDestroyed, call.kind);
        EXPECT_TRUE(call.objectStillRegistered);
    }
}

TEST_F(ObjectEvents, InvokePassesTheKind)
{
    GetEventManager().AddEvent(m_Object, Record, &a);
    m_Object->InvokeEvent(kEventBecameVisible);
    m_Object->InvokeEvent(kEventAnimatorDataReleased);
    ASSERT_EQ(2u, g_Calls.size());
    EXPECT_EQ(kEventBecameVisible, g_Calls[0].kind);
    EXPECT_EQ(kEventAnimatorDataReleased, g_Calls[1].kind);
}

TEST_F(ObjectEvents, DuplicateListenersAreRemovedOneAtATime)
{
    EventManager& events = GetEventManager();
    events.AddEvent(m_Object, Record, &a);
    events.AddEvent(m_Object, Record, &a);
    // Two equal nodes exist and one call takes away one of them: HasEvent stays true and the next
    // event logs one call, not two.
    events.RemoveEvent(m_Object, Record, &a);
    EXPECT_TRUE(events.HasEvent(m_Object, Record, &a));
    m_Object->InvokeEvent(kEventBecameInvisible);
    EXPECT_EQ(1u, g_Calls.size());
    events.RemoveEvent(m_Object, Record, &a);
    EXPECT_FALSE(events.HasEvent(m_Object, Record, &a));
}

TEST_F(ObjectEvents, MatchesNeedBothCallbackAndUserData)
{
    EventManager& events = GetEventManager();
    events.AddEvent(m_Object, Record, &a);
    events.AddEvent(m_Object, Other, &b);
    // The attached pairs are Record with a and Other with b; both queries cross them, so matching
    // on one half alone would wrongly succeed.
    EXPECT_FALSE(events.HasEvent(m_Object, Record, &b));
    EXPECT_FALSE(events.HasEvent(m_Object, Other, &a));
    events.RemoveEvent(m_Object, Record, &b); // no match: nothing changes
    m_Object->InvokeEvent(kEventBecameVisible);
    EXPECT_EQ(std::vector<int>{1}, Listeners());
}

TEST_F(ObjectEvents, RemovingInTheMiddleKeepsTheOrderOfTheRest)
{
    EventManager& events = GetEventManager();
    events.AddEvent(m_Object, Record, &a);
    events.AddEvent(m_Object, Record, &b);
    events.AddEvent(m_Object, Record, &c);
    // The list runs c, b, a, so this unlinks the middle node and c must now lead to a.
    events.RemoveEvent(m_Object, Record, &b);
    m_Object->InvokeEvent(kEventBecameVisible);
    EXPECT_EQ((std::vector<int>{3, 1}), Listeners());
}

// Callbacks that remove nodes while the list is walked: their own, the next
// one, or one already called. The walk must neither stop early nor call a
// removed listener, and every removed node must return to the pool.
TEST_F(ObjectEvents, CallbacksMayRemoveAnyNodeDuringTheWalk)
{
    struct Case
    {
        const char* what;
        int remover;  // listener that removes (1-4, called 4 first)
        int removed;  // listener it removes
        std::vector<int> expectedCalls;
        std::vector<int> expectedAfter;
    };
    // Calls go 4, 3, 2, 1. In "node after next", 4 removes 2 before its turn, leaving 4, 3, 1. In
    // "already called", 2 removes 4 too late to matter for this walk, so all four are logged and 4
    // is missing only from the next one.
    const Case cases[] = {
        {"own node", 3, 3, {4, 3, 2, 1}, {4, 2, 1}},
        {"next node", 3, 2, {4, 3, 1}, {4, 3, 1}},
        {"node after next", 4, 2, {4, 3, 1}, {4, 3, 1}},
        {"already called", 2, 4, {4, 3, 2, 1}, {3, 2, 1}},
        {"last node", 4, 1, {4, 3, 2}, {4, 3, 2}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The nodes hold pointers into this local array, so they must all be removed before the
        // iteration ends; otherwise deleting the object in TearDown would call listeners that no
        // longer exist.
        Listener listeners[4] = {{1, m_Object, nullptr}, {2, m_Object, nullptr}, {3, m_Object, nullptr}, {4, m_Object, nullptr}};
        listeners[test.remover - 1].removeWhenCalled = &listeners[test.removed - 1];
        EventManager& events = GetEventManager();
        for (Listener& l : listeners)
            events.AddEvent(m_Object, Record, &l);

        g_Calls.clear();
        m_Object->InvokeEvent(kEventBecameVisible);
        EXPECT_EQ(test.expectedCalls, Listeners());
        // Four were added and one removed during the walk, so the freed node must be back in the
        // pool by the time the event returns.
        EXPECT_EQ(m_NodesBefore + 3, events.GetAllocatedNodeCount());

        // Disarm the remover so that the second event just reads out which listeners are left.
        listeners[test.remover - 1].removeWhenCalled = nullptr;
        g_Calls.clear();
        m_Object->InvokeEvent(kEventBecameVisible);
        EXPECT_EQ(test.expectedAfter, Listeners());

        // One of the four is already gone; removing it again finds no match and does nothing.
        for (Listener& l : listeners)
            events.RemoveEvent(m_Object, Record, &l);
        EXPECT_EQ(m_NodesBefore, events.GetAllocatedNodeCount());
    }
}

TEST_F(ObjectEvents, ObjectWithoutListenersIsDeletedWithoutThePool)
{
    DeleteObjectLocked(m_Object);
    m_Object = nullptr;
    EXPECT_EQ(m_NodesBefore, GetEventManager().GetAllocatedNodeCount());
    EXPECT_TRUE(g_Calls.empty());
}
} // namespace event_manager_tests
