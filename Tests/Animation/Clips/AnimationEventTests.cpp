/*
 * Checks how an AnimationEvent starts out, is stored, has its object reference remapped and is
 * ordered by time. MakeEvent fills events with known values, and EventList wraps a vector of them
 * as one root value, so the same list can pass through the writer, both readers, the type tree and
 * the remapper. The ordering tests sort an array in place and look up insert positions in the
 * sorted result. A NaN time comes after the numbers in both the sort and the lookup.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace animation_event_tests
{
struct EventList
{
    std::vector<AnimationEvent> m_Events;

    static const char* GetTypeString() { return "EventList"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(m_Events, "m_Events");
    }
};

AnimationEvent MakeEvent(float time, const char* function, const char* data, int reference)
{
    AnimationEvent e;
    e.time = time;
    e.functionName = function;
    e.data = data;
    e.objectReferenceParameter.SetInstanceID(reference);
    // Derived from the time so that the tests can predict it: time 0.5 gives 1.0 and time 1.0
    // gives 2.0.
    e.floatParameter = time * 2.0f;
    e.intParameter = -7;
    e.messageOptions = 1;
    return e;
}

TEST(AnimationEvent, NewEventIsEmpty)
{
    AnimationEvent e;
    EXPECT_EQ(0.0f, e.time);
    EXPECT_TRUE(e.functionName.empty());
    EXPECT_TRUE(e.data.empty());
    EXPECT_EQ(0, e.objectReferenceParameter.GetInstanceID());
    EXPECT_EQ(0, e.intParameter);
    EXPECT_EQ(0, e.messageOptions);
    EXPECT_EQ(nullptr, e.eventState);
    EXPECT_EQ(nullptr, e.eventStateInfo);
    EXPECT_EQ(nullptr, e.eventClipInfo);
}

TEST(AnimationEvent, StoredBytesAreTheSevenFieldsInOrder)
{
    AnimationEvent e = MakeEvent(0.5f, "Step", "abcde", 0);
    AnimatorClipInfo clip = {3, 1.0f};
    e.eventClipInfo = &clip; // run-time only: never stored
    const dynamic_array<uint8_t> bytes = WriteSequential(e, 0);
    // time 4; "Step" 4 + 4; "abcde" 4 + 5 + 3 padding; reference 4 + 8; three values 12.
    ASSERT_EQ(4u + 8u + 12u + 12u + 12u, bytes.size());
    float time = 0;
    std::memcpy(&time, &bytes[0], 4);
    EXPECT_EQ(0.5f, time);
    // Offset 8 skips the time (4) and the length of the name (4); offset 16 below also skips the
    // four letters and the second length.
    EXPECT_EQ(0, std::memcmp(&bytes[8], "Step", 4));
    EXPECT_EQ(0, std::memcmp(&bytes[16], "abcde", 5));
    int32_t tail[3];
    // The tail starts at 4 + 8 + 12 + 12 = 36 and holds the float, the int and the message
    // options, in that order.
    std::memcpy(tail, &bytes[36], 12);
    EXPECT_EQ(1.0f, *reinterpret_cast<float*>(&tail[0]));
    EXPECT_EQ(-7, tail[1]);
    EXPECT_EQ(1, tail[2]);
}

TEST(AnimationEvent, RoundTripInEveryTransferKind)
{
    EventList source;
    source.m_Events = {MakeEvent(0.25f, "Left", "", 0), MakeEvent(1.0f, "Right", "x", 0)};
    TypeTree tree;
    GenerateValueTree(source, tree);
    EXPECT_STREQ("PPtr<Object>", tree.Root().FindByPath("m_Events.Array.data.objectReferenceParameter").Type());
    EXPECT_STREQ("string", tree.Root().FindByPath("m_Events.Array.data.functionName").Type());
    EXPECT_STREQ("int", tree.Root().FindByPath("m_Events.Array.data.messageOptions").Type());
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        const dynamic_array<uint8_t> bytes = WriteSequential(source, flags);
        EventList sequential, guided;
        // Starting with four elements shows that the guided read shrinks the list to the stored
        // two and does not just overwrite its front.
        guided.m_Events.resize(4);
        EXPECT_EQ(bytes.size(), ReadSequential(sequential, bytes, flags));
        ReadGuided(guided, tree, bytes, flags);
        for (const EventList* back : {&sequential, &guided})
        {
            ASSERT_EQ(2u, back->m_Events.size());
            EXPECT_EQ(1.0f, back->m_Events[1].time);
            EXPECT_STREQ("Right", back->m_Events[1].functionName.c_str());
            EXPECT_STREQ("x", back->m_Events[1].data.c_str());
            EXPECT_EQ(2.0f, back->m_Events[1].floatParameter);
            EXPECT_EQ(-7, back->m_Events[0].intParameter);
            EXPECT_EQ(1, back->m_Events[0].messageOptions);
        }
    }
}

TEST(AnimationEvent, RemapVisitsOnlyTheObjectReference)
{
    EventList list;
    list.m_Events = {MakeEvent(0, "A", "", 5), MakeEvent(1, "B", "", 0)};
    AnimationTest::RecordingRemap functor;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(list, "Base");
    // One entry per event, in list order: the empty reference 0 is visited too, while names and
    // numbers never reach the functor.
    EXPECT_EQ((std::vector<int32_t>{5, 0}), functor.seen);
    EXPECT_EQ(1005, list.m_Events[0].objectReferenceParameter.GetInstanceID());
}

std::vector<float> Times(const std::vector<AnimationEvent>& events)
{
    std::vector<float> times;
    for (const AnimationEvent& e : events)
        times.push_back(e.time);
    return times;
}

TEST(AnimationEvent, SortOrdersByTimeAndInsertGoesBeforeEqualTimes)
{
    std::vector<AnimationEvent> events = {MakeEvent(2, "b", "", 0), MakeEvent(1, "a", "", 0), MakeEvent(3, "c", "", 0)};
    SortAnimationEvents(events.data(), events.data() + events.size());
    EXPECT_EQ((std::vector<float>{1, 2, 3}), Times(events));
    // An equal time gives the index of the existing event, so 2.0 yields 1 and 3.0 yields 2; 9.0
    // and NaN both yield the count, 3.
    const struct
    {
        float time;
        size_t index;
    } cases[] = {{2.0f, 1}, {0.5f, 0}, {1.5f, 1}, {3.0f, 2}, {9.0f, 3}, {std::numeric_limits<float>::quiet_NaN(), 3}};
    for (const auto& c : cases)
        EXPECT_EQ(c.index, FindAnimationEventInsertIndex(events.data(), events.size(), c.time)) << c.time;
    // With a count of zero the index is 0, and the array pointer may be null.
    EXPECT_EQ(0u, FindAnimationEventInsertIndex(nullptr, 0, 1.0f));
}

// Times that are not numbers (from a script) would break a plain `<`
// ordering, and with it the sort's bounds.
TEST(AnimationEvent, TimesThatAreNotNumbersSortLast)
{
    std::vector<AnimationEvent> events;
    // The multiples of 7 from 0 to 196 give 29 NaN events among the 200. The other times repeat
    // after 101 steps, so the sort also meets equal values.
    for (int i = 0; i < 200; ++i)
        events.push_back(MakeEvent(i % 7 == 0 ? std::numeric_limits<float>::quiet_NaN() : float((i * 37) % 101), "f", "", 0));
    SortAnimationEvents(events.data(), events.data() + events.size());
    size_t firstNaN = events.size();
    for (size_t i = 0; i < events.size(); ++i)
        if (std::isnan(events[i].time))
        {
            firstNaN = i;
            break;
        }
    // The 200 - 29 = 171 numbers come first; the loops below check the order before this border
    // and that nothing but NaN follows it.
    ASSERT_EQ(events.size() - 29, firstNaN);
    for (size_t i = 1; i < firstNaN; ++i)
        ASSERT_LE(events[i - 1].time, events[i].time) << i;
    for (size_t i = firstNaN; i < events.size(); ++i)
        ASSERT_TRUE(std::isnan(events[i].time)) << i;
}
}
