/*
 * Checks an AnimationClip from its curves and events to its stored form. The fixture gives each of
 * its tests a new clip; the event tests install a dispatch hook, let FireAnimationEvents call it
 * and compare the times gathered in FiredTimes. The serialization tests write a clip, read it back
 * in sequence or guided by a type tree, and look at what survives or is refused. The upgrade tests
 * read clips of older versions, count the messages of a compressed write and watch what a deleted
 * clip tells its users.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kernel/Clips/AnimationSetCurveNames.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Animation/Clips/ClipTestSupport.h"
#include "Tests/Scene/Lifecycle/LifecycleTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace animation_clip_tests
{
using namespace clip_test_support;
namespace
{
// The time of the frame that closes a streamed clip's data.
const float kInf = std::numeric_limits<float>::infinity();

AnimationEvent EventAt(float time, const char* function = "OnEvent")
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    return event;
}

// Each pair in `keys` is a time and a value; keys are added in the order given.
FloatCurve FloatCurveOf(int classID, const char* attribute, std::vector<std::pair<float, float>> keys)
{
    FloatCurve curve;
    curve.classID = classID;
    curve.attribute = attribute;
    for (const auto& key : keys)
        curve.curve.AddKey(Keyframe(key.first, key.second));
    return curve;
}

// The hook is a plain function that carries no data of its own, so the fired times go through this
// shared list. SetUp empties it, and tests with several walks to compare empty it between them.
std::vector<float>& FiredTimes()
{
    static std::vector<float> fired;
    return fired;
}
// The clip that ClearingEvent empties. It is not owned, and TearDown resets it so that no later
// test reaches a deleted clip.
AnimationClip* s_EditedClip = nullptr;

void RecordEvent(AnimationEvent& event, Orvix::Component&, const AnimatorStateInfo*, const AnimatorClipInfo*)
{
    FiredTimes().push_back(event.time);
}

// A method that empties the clip's events the first time it is called.
void ClearingEvent(AnimationEvent& event, Orvix::Component&, const AnimatorStateInfo*, const AnimatorClipInfo*)
{
    // The time is taken first, because emptying the clip may destroy the event itself.
    FiredTimes().push_back(event.time);
    if (s_EditedClip != nullptr && s_EditedClip->HasEvents())
        s_EditedClip->SetEvents(nullptr, 0);
}

class AnimationClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Clip.reset(MakeClip("walk"));
        FiredTimes().clear();
    }
    void TearDown() override
    {
        // The hook is global: left in place, it would record the events of later tests.
        ReplaceHook(GetAnimationEventDispatchHook(), nullptr);
        s_EditedClip = nullptr;
    }
    ClipPtr m_Clip;
};
}

TEST_F(AnimationClipTest, RangeAndLengthFromCurvesAndEvents)
{
    // A clip with no curves and no events has the range 0 to 1.
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), m_Clip->GetRange());
    EXPECT_FLOAT_EQ(1.0f, m_Clip->GetLength());

    m_Clip->SetLegacy(true);
    m_Clip->GetFloatCurves().push_back(FloatCurveOf(ClassID_Transform, "m_Foo", {{0.5f, 0}, {2.0f, 1}}));
    // The curve was pushed straight into the clip's list, so the notification is needed to make
    // the clip compute its range again.
    m_Clip->NotifyClipChanged(false);
    EXPECT_EQ(std::make_pair(0.5f, 2.0f), m_Clip->GetRange());
    EXPECT_FLOAT_EQ(2.0f, m_Clip->GetLength()); // the stop, not stop - start

    // AddEvent stretches the range by itself: the stop moves from 2 to 3 without a notification,
    // and the start stays at 0.5.
    m_Clip->AddEvent(EventAt(3.0f));
    EXPECT_EQ(std::make_pair(0.5f, 3.0f), m_Clip->GetRange());

    // Writing the sample rate keeps the cached range until the next notification.
    PPtrCurve references;
    references.curve.resize(2);
    references.curve[0].time = 0.0f;
    references.curve[1].time = 4.0f;
    m_Clip->GetPPtrCurves().push_back(references);
    // The new curve runs from 0 to 4, yet the cached range still answers.
    EXPECT_EQ(std::make_pair(0.5f, 3.0f), m_Clip->GetRange());
    m_Clip->NotifyClipChanged(false);
    EXPECT_FLOAT_EQ(0.0f, m_Clip->GetRange().first);
    // A reference curve reaches 1/60 of a second past its last key, hence 4 + 1/60. The float
    // curve above stopped exactly at its last key, 2.
    EXPECT_FLOAT_EQ(4.0f + 1.0f / 60.0f, m_Clip->GetRange().second);
}

TEST_F(AnimationClipTest, BlobGivesLengthSpeedsAndLooping)
{
    // The blob belongs to the clip and is edited in place, so the clip sees these values without
    // being told. Length and duration are 1.25 - 0.25 = 1.
    trovel::ClipMuscleConstant* blob = MakeBlob(*m_Clip, {}, 0);
    blob->m_StartTime = 0.25f;
    blob->m_StopTime = 1.25f;
    blob->m_AverageSpeed = trovel::float4(3, 4, 0, 0);
    blob->m_AverageAngularSpeed = 2.0f;
    blob->m_LoopTime = true;
    EXPECT_FLOAT_EQ(1.0f, m_Clip->GetLength());
    EXPECT_FLOAT_EQ(1.0f, m_Clip->GetAverageDuration());
    // The speed (3, 4, 0, 0) has length 5, which with the angular speed of 2 comes to 10.
    EXPECT_FLOAT_EQ(10.0f, m_Clip->GetApparentSpeed());
    EXPECT_TRUE(m_Clip->IsLooping());
    EXPECT_EQ(blob, m_Clip->GetRuntimeMuscleClip());
    m_Clip->SetLegacy(true);
    EXPECT_FLOAT_EQ(1.0f, m_Clip->GetLength()); // a legacy clip's length is its range's stop

    // A stored size of 0 hides the blob from the Animator.
    m_Clip->SetMuscleClip(blob, 0);
    EXPECT_EQ(nullptr, m_Clip->GetRuntimeMuscleClip());

    // A size other than 0 makes the blob visible again, so what hides it next is the notification
    // alone.
    m_Clip->SetMuscleClip(blob, 100);
    m_Clip->GetBindingConstant().genericBindings.push_back(AnimatorBinding(1));
    // With true, the notification drops the blob and the bindings derived for it, but leaves the
    // stored size at 100. A size other than 0 is therefore no proof that there is a blob. Looping
    // was read from the blob and goes with it.
    m_Clip->NotifyClipChanged(true);
    EXPECT_EQ(nullptr, m_Clip->GetRuntimeMuscleClip());
    EXPECT_TRUE(m_Clip->GetBindingConstant().genericBindings.empty());
    EXPECT_EQ(100u, m_Clip->GetMuscleClipSize());
    EXPECT_FALSE(m_Clip->IsLooping());
}

TEST_F(AnimationClipTest, HumanMotionOnlyWithGoalOrMuscleCurves)
{
    m_Clip->GetFloatCurves().push_back(FloatCurveOf(ClassID_Animator, "RootT.x", {{0, 0}}));
    m_Clip->GetFloatCurves().push_back(FloatCurveOf(ClassID_Animator, "MotionQ.w", {{0, 0}}));
    // A muscle's name on a Transform does not count: the class must be the Animator as well. The
    // root and motion curves above have the right class but are not muscles.
    m_Clip->GetFloatCurves().push_back(FloatCurveOf(ClassID_Transform, trovel::GetAnimationSetCurveName(40), {{0, 0}}));
    EXPECT_FALSE(m_Clip->IsHumanMotion());
    // The same name on the Animator turns the answer, with no notification in between.
    m_Clip->GetFloatCurves().push_back(FloatCurveOf(ClassID_Animator, trovel::GetAnimationSetCurveName(40), {{0, 0}}));
    EXPECT_TRUE(m_Clip->IsHumanMotion());
}

TEST_F(AnimationClipTest, EventsStayInTimeOrder)
{
    m_Clip->AddEvent(EventAt(0.0f, "a"));
    m_Clip->AddEvent(EventAt(1.0f, "b"));
    m_Clip->AddEvent(EventAt(2.0f, "c"));
    // An event added at a time already taken goes before the one that is there: "new" lands at
    // index 1 and pushes "b" to 2.
    m_Clip->AddEvent(EventAt(1.0f, "new"));
    const std::vector<AnimationEvent>& events = m_Clip->GetEvents();
    ASSERT_EQ(4u, events.size());
    EXPECT_STREQ("a", events[0].functionName.c_str());
    EXPECT_STREQ("new", events[1].functionName.c_str());
    EXPECT_STREQ("b", events[2].functionName.c_str());

    // SetEvents takes events in any order, replaces the four above and sorts by time.
    const AnimationEvent unsorted[] = {EventAt(2.0f), EventAt(1.0f), EventAt(3.0f)};
    m_Clip->SetEvents(unsorted, 3);
    ASSERT_EQ(3u, m_Clip->GetEvents().size());
    EXPECT_EQ(1.0f, m_Clip->GetEvents()[0].time);
    EXPECT_EQ(2.0f, m_Clip->GetEvents()[1].time);
    EXPECT_EQ(3.0f, m_Clip->GetEvents()[2].time);
}

// One walk over a clip's events: the event times, the interval, the two flags of
// FireAnimationEvents and the times expected, in the order of the calls.
struct FiringCase
{
    std::vector<float> events;
    float from, to;
    bool inclusiveStart, reverse;
    std::vector<float> fired;
};

TEST_F(AnimationClipTest, FiringOverIntervals)
{
    // A walk leaves out its start unless inclusiveStart is set and takes in its end: 0.5 to 1
    // fires 0.75 and 1. Equal ends fire nothing, even with the start included. A forward walk from
    // 0.9 to 0.1 wraps, firing 0.95 and then 0.05, and here the end, 0.1, is left out. In reverse
    // it is an end above the start that wraps: 0.1 to 0.9 fires 0.05, then 0.95. Events at the
    // same time fire one by one.
    const FiringCase cases[] = {
        {{0.5f, 0.75f, 1.0f}, 0.5f, 1.0f, false, false, {0.75f, 1.0f}},
        {{0.5f, 0.75f, 1.0f}, 0.5f, 1.0f, true, false, {0.5f, 0.75f, 1.0f}},
        {{0.5f, 0.75f, 1.0f}, 0.5f, 0.5f, true, false, {}},
        {{0.05f, 0.1f, 0.95f}, 0.9f, 0.1f, false, false, {0.95f, 0.05f}},
        {{0.5f, 0.75f, 1.0f}, 1.0f, 0.5f, false, true, {0.75f, 0.5f}},
        {{0.5f, 0.75f, 1.0f}, 1.0f, 0.5f, true, true, {1.0f, 0.75f, 0.5f}},
        {{0.05f, 0.5f, 0.95f}, 0.1f, 0.9f, false, true, {0.05f, 0.95f}},
        {{0.3f, 0.3f, 0.3f}, 0.0f, 1.0f, false, false, {0.3f, 0.3f, 0.3f}},
        {{0.2f, 0.4f, 2.0f}, 0.0f, 0.4f, false, false, {0.2f, 0.4f}},
    };
    ReplaceHook(GetAnimationEventDispatchHook(), &RecordEvent);
    // FireAnimationEvents takes the component by reference, so there has to be one, though
    // RecordEvent ignores it.
    Transform* player = NewObjectWithLabel<Transform>(kMemBaseObject);
    for (const FiringCase& c : cases)
    {
        std::vector<AnimationEvent> events;
        for (float t : c.events)
            events.push_back(EventAt(t));
        m_Clip->SetEvents(events.data(), events.size());
        // Emptied for each row; otherwise the times of earlier rows would be compared too.
        FiredTimes().clear();
        m_Clip->FireAnimationEvents(c.from, c.to, *player, nullptr, nullptr, c.inclusiveStart, c.reverse);
        EXPECT_EQ(c.fired, FiredTimes()) << "from " << c.from << " to " << c.to << (c.reverse ? " reverse" : "");
    }
    DeleteObject(player);
}

TEST_F(AnimationClipTest, AMethodThatEmptiesTheEventsEndsTheWalk)
{
    const AnimationEvent events[] = {EventAt(0.2f), EventAt(0.4f), EventAt(0.6f)};
    m_Clip->SetEvents(events, 3);
    // ClearingEvent leaves the clip alone while this pointer is null.
    s_EditedClip = m_Clip.get();
    ReplaceHook(GetAnimationEventDispatchHook(), &ClearingEvent);
    Transform* player = NewObjectWithLabel<Transform>(kMemBaseObject);
    m_Clip->FireAnimationEvents(0.0f, 1.0f, *player, nullptr, nullptr, false, false);
    // The first walk emptied the clip at 0.2, so the events are put back for the second.
    m_Clip->SetEvents(events, 3);
    // Nothing lies after 0.9, so the walk goes on from the clip's beginning and meets 0.2 first.
    // Had it not stopped there, 0.4 would have fired as well.
    m_Clip->FireAnimationEvents(0.9f, 0.5f, *player, nullptr, nullptr, false, false); // wrapped walk
    DeleteObject(player);
    EXPECT_EQ((std::vector<float>{0.2f, 0.2f}), FiredTimes()); // each walk stops after the first call
}

// Points at the owning pointer and not at the clip, so the hook can destroy the clip, and the test
// can then put a new one in the same place.
ClipPtr* s_ClipToUnload = nullptr;
void UnloadingEvent(AnimationEvent& event, Orvix::Component&, const AnimatorStateInfo*, const AnimatorClipInfo*)
{
    // Recorded before the reset, since the event may go with its clip.
    FiredTimes().push_back(event.time);
    if (s_ClipToUnload != nullptr)
        s_ClipToUnload->reset();
}

// A method may unload the clip whose events are firing: no walk reads it after that.
TEST_F(AnimationClipTest, AMethodThatDestroysTheClipEndsTheWalk)
{
    // One walk of each kind, with the first event it meets: forward from 0 fires 0.2; forward from
    // 0.3 to 0.1, which wraps, fires 0.4; reverse from 1 fires 0.6; reverse from 0.5 to 0.7, which
    // also wraps, fires 0.4. Each kind has to stop after that one call.
    const struct
    {
        float from, to;
        bool reverse;
        float first;
    } walks[] = {{0.0f, 1.0f, false, 0.2f}, {0.3f, 0.1f, false, 0.4f}, {1.0f, 0.0f, true, 0.6f}, {0.5f, 0.7f, true, 0.4f}};
    ReplaceHook(GetAnimationEventDispatchHook(), &UnloadingEvent);
    s_ClipToUnload = &m_Clip;
    Transform* player = NewObjectWithLabel<Transform>(kMemBaseObject);
    const AnimationEvent events[] = {EventAt(0.2f), EventAt(0.4f), EventAt(0.6f)};
    for (const auto& walk : walks)
    {
        // The previous walk destroyed the clip, so each one starts with its own.
        m_Clip.reset(MakeClip("doomed"));
        m_Clip->SetEvents(events, 3);
        FiredTimes().clear();
        m_Clip->FireAnimationEvents(walk.from, walk.to, *player, nullptr, nullptr, false, walk.reverse);
        EXPECT_EQ(std::vector<float>{walk.first}, FiredTimes()) << walk.from << " to " << walk.to;
    }
    // m_Clip goes with the fixture, so the pointer to it must not outlast the test.
    s_ClipToUnload = nullptr;
    DeleteObject(player);
}

TEST_F(AnimationClipTest, StatisticsCountBindingsAndStorage)
{
    MakeBlob(*m_Clip, {}, 0)->m_Clip->m_ConstantClip.dataSize = 0;
    GenericBinding position;
    position.classID = ClassID_Transform;
    position.attribute = kBindTransformPosition;
    GenericBinding rotation = position;
    rotation.attribute = kBindTransformRotation;
    // An Animator binding counts as a muscle through its custom type and as a reference through
    // isPPtrCurve. The plain AnimatorBinding(3) added below has neither mark and is counted as
    // generic.
    GenericBinding muscle = AnimatorBinding(7);
    muscle.customType = kBindMuscleCurve;
    GenericBinding reference = AnimatorBinding(9);
    reference.isPPtrCurve = 1;
    for (const GenericBinding& b : {position, rotation, muscle, reference, AnimatorBinding(3)})
        m_Clip->GetBindingConstant().genericBindings.push_back(b);
    const ClipCurveStatistics stats = m_Clip->GetClipCurveStatistics();
    EXPECT_EQ(1u, stats.positionCurves);
    EXPECT_EQ(1u, stats.rotationCurves);
    EXPECT_EQ(1u, stats.muscleCurves);
    EXPECT_EQ(1u, stats.pptrCurves);
    EXPECT_EQ(1u, stats.genericCurves);
    // The total counts single values: 3 for the position, 4 for the rotation and 1 each for the
    // muscle, the reference and the generic binding, so five bindings make 10.
    EXPECT_EQ(3u + 4u + 3u, stats.totalCurves);
}

TEST_F(AnimationClipTest, RoundTripKeepsCurvesEventsAndBlob)
{
    m_Clip->SetLegacy(false);
    m_Clip->SetSampleRate(30.0f);
    m_Clip->SetWrapMode(2);
    m_Clip->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    m_Clip->GetFloatCurves().push_back(FloatCurveOf(ClassID_Animator, "Speed", {{0, 1}, {1, 2}}));
    QuaternionCurve rotation;
    rotation.path = "a/b";
    rotation.curve.AddKey(QuaternionKeyframe(0.0f, Quaternionf(0, 0, 0, 1)));
    // A unit quaternion: 0.6 and 0.8 squared add up to 1.
    rotation.curve.AddKey(QuaternionKeyframe(1.0f, Quaternionf(0, 0.6f, 0, 0.8f)));
    m_Clip->GetRotationCurves().push_back(rotation);
    m_Clip->AddEvent(EventAt(0.5f, "Hit"));
    std::vector<uint32_t> stream;
    AppendFrame(stream, 0.0f, 0, 2.0f);
    // A stream ends with a frame at infinity; without it the blob would be refused on reading, as
    // BadBlobIsRefusedNamingClipAndField shows.
    AppendFrame(stream, kInf, 0, 2.0f);
    trovel::ClipMuscleConstant* blob = MakeBlob(*m_Clip, stream, 1);
    blob->m_StopTime = 2.0f;
    m_Clip->GetBindingConstant().genericBindings.push_back(AnimatorBinding(77));

    // Four reads in all: the plain and the compressed form, each read in sequence and guided by
    // the type tree.
    for (bool compressed : {false, true})
    {
        m_Clip->SetCompressed(compressed);
        ClipField source = {m_Clip.get()};
        TypeTree tree;
        GenerateValueTree(source, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
        for (bool guided : {false, true})
        {
            ClipPtr copy(MakeClip("copy"));
            ClipField target = {copy.get()};
            // Made for each read, so that a message is charged to the read that caused it.
            CapturedMessages messages;
            if (guided)
                ReadGuided(target, tree, bytes, 0);
            else
                EXPECT_EQ(bytes.size(), ReadSequential(target, bytes, 0));
            EXPECT_EQ(0u, messages.Count()) << (messages.Count() ? messages.All()[0] : "");
            EXPECT_STREQ("walk", copy->GetName());
            EXPECT_FALSE(copy->IsLegacy());
            EXPECT_EQ(compressed, copy->IsCompressed());
            EXPECT_EQ(30.0f, copy->GetSampleRate());
            EXPECT_EQ(2, copy->GetWrapMode());
            EXPECT_TRUE(copy->GetBounds() == m_Clip->GetBounds());
            ASSERT_EQ(1u, copy->GetRotationCurves().size());
            EXPECT_EQ("a/b", copy->GetRotationCurves()[0].path);
            // The number of keys is compared, not their values, for the compressed form as for the
            // plain one.
            EXPECT_EQ(2, copy->GetRotationCurves()[0].curve.GetKeyCount());
            ASSERT_EQ(1u, copy->GetFloatCurves().size());
            EXPECT_EQ(2, copy->GetFloatCurves()[0].curve.GetKeyCount());
            ASSERT_EQ(1u, copy->GetEvents().size());
            EXPECT_STREQ("Hit", copy->GetEvents()[0].functionName.c_str());
            ASSERT_NE(nullptr, copy->GetRuntimeMuscleClip());
            // The clip is not legacy, so this length comes from the blob's stop time of 2 and not
            // from the curves, which end at 1.
            EXPECT_FLOAT_EQ(2.0f, copy->GetLength());
            // Stored bindings are kept as they are, never doubled by the rebuilt ones.
            ASSERT_EQ(1u, copy->GetBindingConstant().genericBindings.size()) << (guided ? "guided" : "sequential");
            EXPECT_EQ(77u, copy->GetBindingConstant().genericBindings[0].attribute);
        }
    }
}

// One blob to be written and read back: its stream and curve count, the first entry of its index
// array, the number of bindings beside it and the field the message must name. A null field means
// that the blob is accepted.
struct BadBlobCase
{
    const char* name;
    std::vector<uint32_t> stream;
    uint32_t curves;
    int32_t index0;
    uint32_t bindings;
    const char* field;
};

TEST_F(AnimationClipTest, BadBlobIsRefusedNamingClipAndField)
{
    std::vector<uint32_t> good, badCurve, noSentinel, cut;
    AppendFrame(good, 0.0f, 0, 1.0f);
    AppendFrame(good, kInf, 0, 1.0f);
    // Curve 3 in a stream that declares a single curve.
    AppendFrame(badCurve, 0.0f, 3, 1.0f);
    AppendFrame(badCurve, kInf, 0, 1.0f);
    AppendFrame(noSentinel, 0.0f, 0, 1.0f);
    cut = good;
    // The last frame ends with its key count and the five words of its one key, so the count is
    // the sixth word from the end.
    cut[cut.size() - 6] = 1000; // key count past the end of the stream
    // Each of the first five rows breaks one thing. An index of -1 passes where 5 is refused for
    // one curve, and three bindings are too many for it. The last row, with index 0 and one
    // binding, is the control: it shows that the blob these rows share is accepted when nothing is
    // broken.
    const BadBlobCase cases[] = {
        {"curveIndex", badCurve, 1, -1, 1, "m_StreamedClip.curveCount"},
        {"sentinel", noSentinel, 1, -1, 1, "m_StreamedClip.sentinel"},
        {"keyCount", cut, 1, -1, 1, "m_StreamedClip.data"},
        {"indexArray", good, 1, 5, 1, "m_IndexArray"},
        {"bindings", good, 1, -1, 3, "m_ClipBindingConstant.genericBindings"},
        {"sound", good, 1, 0, 1, nullptr},
    };
    for (const BadBlobCase& c : cases)
    {
        ClipPtr clip(MakeClip(c.name));
        MakeBlob(*clip, c.stream, c.curves)->m_IndexArray[0] = c.index0;
        for (uint32_t i = 0; i < c.bindings; ++i)
            clip->GetBindingConstant().genericBindings.push_back(AnimatorBinding(i));
        ClipField source = {clip.get()};
        const dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
        ClipPtr copy(MakeClip("copy"));
        ClipField target = {copy.get()};
        CapturedMessages messages;
        ReadSequential(target, bytes, 0);
        if (c.field == nullptr)
        {
            EXPECT_EQ(0u, messages.Count()) << c.name;
            EXPECT_NE(nullptr, copy->GetRuntimeMuscleClip());
            continue;
        }
        // Exactly one message, so a refused blob does not set off others.
        ASSERT_EQ(1u, messages.Count()) << c.name;
        // The target was made as "copy", yet the message has the stored name: the name is read
        // before the blob is checked.
        EXPECT_NE(std::string::npos, messages.All()[0].find(std::string("'") + c.name + "'")) << messages.All()[0];
        EXPECT_NE(std::string::npos, messages.All()[0].find(c.field)) << messages.All()[0];
        EXPECT_EQ(nullptr, copy->GetRuntimeMuscleClip()) << c.name;
        // The bindings describe the blob's curves, so they are dropped with it.
        EXPECT_TRUE(copy->GetBindingConstant().genericBindings.empty()) << c.name;
    }
}

TEST_F(AnimationClipTest, GuidedReadWithoutStoredBindingsRebuildsThemOnce)
{
    trovel::ClipMuscleConstant* blob = MakeBlob(*m_Clip, {}, 0);
    // The arrays come from the clip's own blob allocator, like the blob they are linked into, so
    // they last as long as it does.
    trovel::memory::ChainedAllocator& a = m_Clip->GetBlobAllocator();
    blob->m_Clip->m_ConstantClip.dataSize = 2;
    // Room for two floats of 4 bytes, one for each of the two values bound below.
    blob->m_Clip->m_ConstantClip.data.Set(static_cast<float*>(a.Allocate(8, 4)));
    trovel::ValueArrayConstant* values = blob->m_Clip->m_Binding.Get();
    values->m_Count = 2;
    trovel::ValueConstant* entries = a.ConstructArray<trovel::ValueConstant>(2);
    // The rebuilt bindings take these IDs as their attributes, in the same order.
    entries[0].m_ID = 11;
    entries[1].m_ID = 12;
    values->m_ValueArray.Set(entries);
    // The blob has grown since MakeBlob, so its size is computed again before it is stored.
    m_Clip->SetMuscleClip(blob, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(blob)));
    ClipField source = {m_Clip.get()};
    TypeTree tree;
    GenerateValueTree(source, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    ClipPtr copy(MakeClip("copy"));
    ClipField target = {copy.get()};
    ReadGuided(target, tree, bytes, 0);
    // Two and not four: the bindings are rebuilt from the blob's two values a single time.
    ASSERT_EQ(2u, copy->GetBindingConstant().genericBindings.size());
    EXPECT_EQ(11u, copy->GetBindingConstant().genericBindings[0].attribute);
    EXPECT_EQ(12u, copy->GetBindingConstant().genericBindings[1].attribute);
}
}

namespace animation_clip_upgrade_tests
{
using namespace clip_test_support;
namespace
{
// A clip as version 5 stored it: the compression flag under its former
// name, no m_Legacy, the animation type, and motion curves of the Animator.
struct VersionFiveClip
{
    EngineString name = "old";
    bool useCompression = false;
    std::vector<FloatCurve> floatCurves;
    // Type 1 reads back as a legacy clip, type 2 as one that is not.
    int32_t animationType = 1;
    // Can be changed, so that the same fields can also be written as version 4.
    int version = 5;
    bool writeAnimationType = true;

    static const char* GetTypeString() { return "AnimationClip"; }
    template<class T>
    void Transfer(T& t)
    {
        t.SetVersion(version);
        t.Transfer(name, "m_Name");
        // The flag pads the single byte of the bool, so that the field after it starts aligned.
        t.Transfer(useCompression, "m_UseCompression", kMetaFlagAlignBytes);
        t.Transfer(floatCurves, "m_FloatCurves");
        if (writeAnimationType)
            t.Transfer(animationType, "m_AnimationType");
    }
};

FloatCurve AnimatorCurve(const char* attribute)
{
    FloatCurve curve;
    curve.classID = ClassID_Animator;
    curve.attribute = attribute;
    curve.curve.AddKey(Keyframe(0.0f, 1.0f));
    return curve;
}

// Reads `old` through its own type tree into a new clip.
ClipPtr ReadOld(VersionFiveClip& old)
{
    // The tree is made from `old` as it stands at this call, with its version and without the
    // animation type when that is switched off. The guided read needs it, since these fields are
    // not laid out as a present clip's are.
    TypeTree tree;
    GenerateValueTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
    ClipPtr clip(MakeClip("new"));
    ClipField target = {clip.get()};
    ReadGuided(target, tree, bytes, 0);
    return clip;
}
}

TEST(AnimationClipUpgrade, OlderClipsTakeTheirTypeFormerNamesAndRootCurves)
{
    // The registry is shared by the process and may already exist. The test removes it at the end
    // only if it was the one to create it.
    const bool ownRegistry = GetRenamedFieldRegistry() == nullptr;
    if (ownRegistry)
        InitializeRenamedFields();
    // Comes after the registry is there, which the former name m_UseCompression needs in order to
    // be found.
    InitializeClass_AnimationClip();

    VersionFiveClip legacy;
    legacy.useCompression = true;
    ClipPtr read = ReadOld(legacy);
    EXPECT_TRUE(read->IsLegacy());
    EXPECT_TRUE(read->IsCompressed()); // read under its former name

    VersionFiveClip generic;
    generic.animationType = 2;
    generic.floatCurves = {AnimatorCurve("MotionT.x"), AnimatorCurve("MotionQ.w")};
    read = ReadOld(generic);
    EXPECT_FALSE(read->IsLegacy());
    ASSERT_EQ(2u, read->GetFloatCurves().size());
    EXPECT_EQ("MotionT.x", read->GetFloatCurves()[0].attribute); // version 5: no renaming

    // The same two curves one version earlier: now MotionT becomes RootT and MotionQ becomes
    // RootQ.
    generic.version = 4;
    read = ReadOld(generic);
    EXPECT_EQ("RootT.x", read->GetFloatCurves()[0].attribute);
    EXPECT_EQ("RootQ.w", read->GetFloatCurves()[1].attribute);

    // A human motion keeps its motion curves.
    generic.floatCurves.push_back(AnimatorCurve(trovel::GetAnimationSetCurveName(40)));
    // Still version 4, so it is the added muscle curve alone that stops the renaming.
    read = ReadOld(generic);
    EXPECT_EQ("MotionT.x", read->GetFloatCurves()[0].attribute);

    // Without the animation type a version 5 clip is legacy.
    generic.version = 5;
    // The field still holds 2, but it is not written, so the reader has no type to go by.
    generic.writeAnimationType = false;
    read = ReadOld(generic);
    EXPECT_TRUE(read->IsLegacy());

    if (ownRegistry)
        CleanupRenamedFields();
}

TEST(AnimationClipUpgrade, CompressedWriteReportsNegativeTimesOncePerWrite)
{
    ClipPtr clip(MakeClip("early"));
    clip->SetCompressed(true);
    // Two curves with negative times, so that one message per write can be told from one per
    // curve.
    for (float first : {-0.5f, -1.0f})
    {
        QuaternionCurve rotation;
        rotation.curve.AddKey(QuaternionKeyframe(first, Quaternionf(0, 0, 0, 1)));
        rotation.curve.AddKey(QuaternionKeyframe(1.0f, Quaternionf(0, 0, 0, 1)));
        clip->GetRotationCurves().push_back(rotation);
    }
    ClipField source = {clip.get()};
    // The second write must report again: the message is held back within a write, not for the
    // life of the clip.
    for (int write = 0; write < 2; ++write)
    {
        CapturedMessages messages;
        Lifecycle::ReportCapture reports;
        WriteSequential(source, 0);
        EXPECT_EQ(1u, messages.CountOf("Animation Clip early contains negative time keys")) << write;
        ASSERT_EQ(1u, reports.All().size()) << write;
        EXPECT_EQ(clip->GetInstanceID(), reports.All()[0].context) << "the clip is the message's context";
        EXPECT_EQ(kLogModeLog, reports.All()[0].mode);
    }
}

TEST(AnimationClipUpgrade, CleanupForgetsLegacyStatesAndTellsUsers)
{
    // The callback is a plain function, so what it sees is kept in static storage. A local struct
    // cannot have static data members, hence the static inside Clips.
    struct Seen
    {
        static std::vector<AnimationClip*>& Clips()
        {
            static std::vector<AnimationClip*> clips;
            return clips;
        }
        static void Record(AnimationClip* clip, AnimationClipUserList& users)
        {
            Clips().push_back(clip);
            // The users are still linked while the callback runs, so it can walk the list and
            // reach them.
            EXPECT_FALSE(users.Empty());
        }
    };
    AnimationClip* clip = MakeClip("played");
    // The nodes carry no state; their links are all this test needs, and the callback put in below
    // does not look inside them.
    IntrusiveListNode<AnimationState> first(nullptr), second(nullptr);
    clip->GetUserList().PushBack(first);
    clip->GetUserList().PushBack(second);
    const AnimationClipChangedCallback installed = GetAnimationClipChangedHook().Get();
    ReplaceHook(GetAnimationClipChangedHook(), &Seen::Record);
    DeleteObject(clip);
    // Restored before the checks, because a failing ASSERT returns from the test at once and would
    // leave the recorder installed.
    ReplaceHook(GetAnimationClipChangedHook(), installed);
    // One call for the whole list, not one for each of the two users.
    ASSERT_EQ(1u, Seen::Clips().size());
    EXPECT_EQ(nullptr, Seen::Clips()[0]); // the states forget the clip
    // Both nodes outlive the clip, so they must be unlinked or they would still point into its
    // destroyed list.
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
}
}
