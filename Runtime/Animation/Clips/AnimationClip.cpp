/*
 * Holds an animation clip's curves, events and muscle clip blob, and covers loading, saving,
 * validation, time range and event firing. Transfer reads the curves first, then the blob and the
 * bindings that describe it, and CheckLoadedBlob drops the blob if FindMuscleClipFault objects to
 * it. Code that plays the blob gets it from GetRuntimeMuscleClip, which returns null after such a
 * rejection. Most edits end in NotifyClipChanged, which tells the motion's users, forgets the
 * cached range and calls the change hook. Events are kept sorted by time, and both GetRange and
 * FireAnimationEvents depend on that order.
 */
#include "Runtime/Animation/Clips/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Animation/Blobs/BlobTransfer.h"
#include "Runtime/Animation/Clips/MuscleClipTransfer.h"
#include "Runtime/Animation/Curves/CurveTools.h"
#include "Runtime/Animation/Kernel/Clips/AnimationSetCurveNames.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

// Other modules fill these two slots. Each use in this class tests for an empty slot first, so a
// clip works without them: changes go unreported and events are dropped.
ORVIX_DEFINE_HOOK_SLOT(AnimationClipChanged, AnimationClipChangedCallback)
ORVIX_DEFINE_HOOK_SLOT(AnimationEventDispatch, AnimationEventDispatchFunction)

namespace
{
// A range that starts at plus infinity and stops at minus infinity is empty. The same pair in the
// cached range means "not computed yet".
const float kClipInfinity = std::numeric_limits<float>::infinity();
const size_t kBlobBlockSize = 4096;
const int kAnimationClipVersion = 6;
// Leaves the compressed rotation curves out of the stored form.
const uint32_t kTransferSkipCompressedRotations = 0x02000000;
// The blob's index array slots 0-13 are motion and root curves; above them
// goals and muscles, which only a human motion has.
const int32_t kLastRootCurveIndex = 13;

Object* AnimationClipFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AnimationClip>(label);
}

// The clip's bounds as the stored "AABB" record.
struct StoredBounds
{
    // Points at the clip's own box, so that a read fills it in place.
    AABB* box;

    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(box->m_Center, "m_Center");
        transfer.Transfer(box->m_Extent, "m_Extent");
    }
};

// Overload resolution prefers this plain function for a TypeTreeReader and falls back to the
// template for every other transfer type. Steps that upgrade older data are run only where this
// returns true.
bool IsTypeTreeRead(const TypeTreeReader&) { return true; }
template<class TransferFunction>
bool IsTypeTreeRead(const TransferFunction&) { return false; }

void WidenRange(float& start, float& stop, std::pair<float, float> range)
{
    // Starting from plus and minus infinity, the first range replaces both ends: (0, 1.5) gives
    // exactly that, and a later (0.5, 2) widens it to (0, 2).
    start = std::min(start, range.first);
    stop = std::max(stop, range.second);
}

// Older clips named the root curves of generic clips after the motion.
void RenameMotionCurvesToRoot(std::vector<FloatCurve>& curves)
{
    static const char* const kPairs[][2] = {{"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"}, {"MotionT.z", "RootT.z"},
                                            {"MotionQ.x", "RootQ.x"}, {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"},
                                            {"MotionQ.w", "RootQ.w"}};
    for (FloatCurve& curve : curves)
    {
        // Curves on other classes keep their attribute, even if it happens to have one of these
        // names.
        if (curve.classID != ClassID_Animator)
            continue;
        for (const auto& pair : kPairs)
        {
            if (curve.attribute == pair[0])
            {
                curve.attribute = pair[1];
                break;
            }
        }
    }
}

uint32_t BindingValueCount(const GenericBinding& binding)
{
    // A rotation takes four curves of the clip, a position or scale three and anything else one.
    // FindMuscleClipFault adds these up to see whether the clip has enough curves for its
    // bindings.
    if (binding.classID == ClassID_Transform)
        return binding.attribute == kBindTransformRotation ? 4 : (binding.attribute == kBindTransformPosition || binding.attribute == kBindTransformScale ? 3 : 1);
    return 1;
}

// Stream framing of the kernel's streamed clips: a frame is (time, key
// count) and key count x (curve, four coefficients), 32-bit words.
const uint32_t kFrameHeaderWords = 2;
const uint32_t kKeyWords = 5;

// Returns the name of the field at fault, or null when the stream can be walked from start to end.
// An empty stream is valid.
const char* FindStreamFault(const trovel::StreamedClip& streamed)
{
    if (streamed.dataSize == 0)
        return nullptr;
    if (streamed.data.IsNull())
        return "m_StreamedClip.data";
    const uint32_t* words = streamed.data.Get();
    uint32_t position = 0;
    float previous = -kClipInfinity;
    float lastTime = -kClipInfinity;
    while (position < streamed.dataSize)
    {
        if (streamed.dataSize - position < kFrameHeaderWords)
            return "m_StreamedClip.data";
        float time;
        std::memcpy(&time, &words[position], sizeof(time));
        const uint32_t keyCount = words[position + 1];
        // NaN has to be tested by itself, since it compares false with everything. Two frames may
        // share a time, but time may not run backwards. The first frame may start at minus
        // infinity.
        if (std::isnan(time) || time < previous || keyCount == 0)
            return "m_StreamedClip.data";
        // A frame with 2 keys takes 2 + 2 * 5 = 12 words. The sum is made in 64 bits because a
        // large key count would wrap in 32: 858993460 * 5 would come out as 4 and pass the length
        // test.
        const uint64_t frameWords = kFrameHeaderWords + static_cast<uint64_t>(keyCount) * kKeyWords;
        if (frameWords > streamed.dataSize - position)
            return "m_StreamedClip.data";
        for (uint32_t k = 0; k < keyCount; ++k)
        {
            // The first word of a key is the index of its curve; the four coefficients follow it.
            if (words[position + kFrameHeaderWords + k * kKeyWords] >= streamed.curveCount)
                return "m_StreamedClip.curveCount";
        }
        previous = lastTime = time;
        position += static_cast<uint32_t>(frameWords);
    }
    // The sampler stops at the first frame it has not reached; the last frame
    // must lie beyond every finite time, so the stream ends with its sentinel.
    if (lastTime != kClipInfinity)
        return "m_StreamedClip.sentinel";
    return nullptr;
}
}

// Returns the name of the first bad field, or null. The order matters: pointers are checked before
// anything behind them is read, and the curve total is bounded before indices are compared with
// it.
const char* FindMuscleClipFault(const trovel::ClipMuscleConstant* muscleClip, const AnimationClipBindingConstant& bindings)
{
    if (muscleClip == nullptr)
        return "m_MuscleClip";
    const trovel::Clip* clip = muscleClip->m_Clip.Get();
    if (clip == nullptr)
        return "m_MuscleClip.m_Clip";
    if (const char* fault = FindStreamFault(clip->m_StreamedClip))
        return fault;
    const trovel::DenseClip& dense = clip->m_DenseClip;
    // The dense part holds one sample per curve and frame, so 30 frames of 4 curves need at least
    // 120 samples. The frame count is tested for being positive before the cast, as a negative one
    // would turn into a huge unsigned number.
    if (dense.m_CurveCount != 0 &&
        (dense.m_FrameCount <= 0 || dense.m_SampleArray.IsNull() ||
         static_cast<uint64_t>(dense.m_FrameCount) * dense.m_CurveCount > dense.m_SampleArraySize))
        return "m_DenseClip.m_SampleArray";
    if (clip->m_ConstantClip.dataSize != 0 && clip->m_ConstantClip.data.IsNull())
        return "m_ConstantClip.data";
    if (muscleClip->m_ValueArrayDeltaCount != 0 && muscleClip->m_ValueArrayDelta.IsNull())
        return "m_ValueArrayDelta";
    // Streamed, dense and constant curves are counted together, in 64 bits so that the sum cannot
    // wrap.
    const uint64_t curveCount = static_cast<uint64_t>(clip->m_StreamedClip.curveCount) + dense.m_CurveCount + clip->m_ConstantClip.dataSize;
    if (curveCount > trovel::kMaxClipCurveCount)
        return "m_Clip: more curves than a clip may have";
    for (int32_t index : muscleClip->m_IndexArray)
    {
        // -1 is accepted as the one value that names no curve. The cast to a signed type is needed
        // for it: compared as unsigned, -1 would be larger than any count and be refused.
        if (index < -1 || index >= static_cast<int64_t>(curveCount))
            return "m_IndexArray";
    }
    const trovel::ValueArrayConstant* binding = clip->m_Binding.Get();
    if (binding != nullptr && binding->m_Count != 0 && binding->m_ValueArray.IsNull())
        return "m_Binding.m_ValueArray";
    uint64_t boundValues = 0;
    for (const GenericBinding& generic : bindings.genericBindings)
        boundValues += BindingValueCount(generic);
    // One position and one rotation binding need 3 + 4 = 7 curves. A clip may have more curves
    // than its bindings use, but not fewer.
    if (boundValues > curveCount)
        return "m_ClipBindingConstant.genericBindings";
    for (const GenericBinding& generic : bindings.genericBindings)
    {
        if (generic.isPPtrCurve == 0)
            continue;
        // Object-reference curves sample an index into the mapping table; a
        // table is needed as soon as one such curve exists.
        if (bindings.pptrCurveMapping.empty())
            return "m_ClipBindingConstant.pptrCurveMapping";
    }
    return nullptr;
}

AnimationClip::AnimationClip(MemLabelIdentifier label)
    : Motion(label), m_BlobAllocator(kBlobBlockSize), m_CachedRangeStart(kClipInfinity), m_CachedRangeStop(-kClipInfinity)
{
}

AnimationClip::~AnimationClip()
{
    ReleaseBlob();
}

void AnimationClip::ReleaseBlob()
{
    // The blob lives in the memory of m_BlobAllocator, so the pointer must not outlast the reset.
    // The bindings describe the values of that blob and go with it.
    m_MuscleClip = nullptr;
    m_BlobAllocator.Reset();
    m_ClipBindingConstant.Clear();
}

// Keeps the pointer as given and notifies nobody. With a size of 0 the clip counts as having no
// runtime blob.
void AnimationClip::SetMuscleClip(trovel::ClipMuscleConstant* muscleClip, uint32_t size)
{
    m_MuscleClip = muscleClip;
    m_MuscleClipSize = size;
}

void AnimationClip::MainThreadCleanup()
{
    // A null clip tells the callback that this clip is going away. It has to run before the list
    // is cleared, while the users can still be reached through it.
    if (AnimationClipChangedCallback changed = GetAnimationClipChangedHook().Get())
        changed(nullptr, m_UserList);
    m_UserList.Clear();
    NotifyMotionUsers(kOnDidModifyMotion);
    Motion::MainThreadCleanup();
}

void AnimationClip::OnCreatedOrLoaded(AwakeFromLoadMode)
{
    NotifyClipChanged(false);
}

void AnimationClip::SetName(const char* name)
{
    // Compared before the base class stores the new name, as afterwards GetName would already
    // return it. A null name counts as empty.
    const bool changed = std::strcmp(name != nullptr ? name : "", GetName()) != 0;
    Motion::SetName(name);
    if (changed)
        NotifyMotionUsers(kOnDidModifyMotion);
}

float AnimationClip::GetAverageDuration()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed()
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(m_MuscleClip->m_AverageSpeed.x, m_MuscleClip->m_AverageSpeed.y, m_MuscleClip->m_AverageSpeed.z);
}

// The length of the average velocity times 1 + (angular speed / 2) squared. A velocity of (3, 0,
// 4) with an angular speed of 2 gives 5 * (1 + 1) = 10; without turning it is just the length, 5.
float AnimationClip::GetApparentSpeed()
{
    const Vector3f speed = GetAverageSpeed();
    const double angular = 0.5 * static_cast<double>(GetAverageAngularSpeed());
    const double length = std::sqrt(static_cast<double>(speed.x) * speed.x + static_cast<double>(speed.y) * speed.y +
                                    static_cast<double>(speed.z) * speed.z);
    return static_cast<float>(static_cast<float>(length) * (1.0 + angular * angular));
}

bool AnimationClip::IsLooping()
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

bool AnimationClip::IsHumanMotion()
{
    // Only the float curves are examined, so a clip whose curves were cleared is not reported as
    // human, whatever its blob holds.
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (curve.classID != ClassID_Animator)
            continue;
        const uint32_t id = ComputeCRC32(curve.attribute.c_str(), curve.attribute.size());
        if (trovel::FindAnimationSetCurveIndex(id) > kLastRootCurveIndex)
            return true;
    }
    return false;
}

void AnimationClip::AddDependency(ListenerList& controllerDependencies)
{
    ListenerList::Link(controllerDependencies, GetMotionUsers());
}

dynamic_array<AnimationClip*> AnimationClip::CollectClips()
{
    dynamic_array<AnimationClip*> clips(kMemDynamicArray);
    clips.push_back(this);
    return clips;
}

std::pair<float, float> AnimationClip::GetRange()
{
    // It is enough that one end has left its starting value for the cache to count as filled.
    if (m_CachedRangeStart != kClipInfinity || m_CachedRangeStop != -kClipInfinity)
        return std::make_pair(m_CachedRangeStart, m_CachedRangeStop);
    float start = kClipInfinity, stop = -kClipInfinity;
    for (const QuaternionCurve& curve : m_RotationCurves)
        WidenRange(start, stop, curve.curve.GetRange());
    for (const Vector3Curve& curve : m_PositionCurves)
        WidenRange(start, stop, curve.curve.GetRange());
    for (const Vector3Curve& curve : m_ScaleCurves)
        WidenRange(start, stop, curve.curve.GetRange());
    for (const FloatCurve& curve : m_FloatCurves)
        WidenRange(start, stop, curve.curve.GetRange());
    for (const PPtrCurve& curve : m_PPtrCurves)
    {
        if (curve.curve.empty())
            continue;
        // An object-reference key holds for one frame.
        start = std::min(start, curve.curve.front().time);
        // At 60 samples per second, a last key at 2 seconds makes the range end at about 2.017.
        stop = std::max(stop, curve.curve.back().time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        // Taking just the first and last event is correct only because AddEvent and SetEvents keep
        // the list in time order.
        start = std::min(start, m_Events.front().time);
        stop = std::max(stop, m_Events.back().time);
    }
    // With nothing to measure, the clip reports 0 to 1 and not an infinite range.
    if (start == kClipInfinity && stop == -kClipInfinity)
    {
        start = 0.0f;
        stop = 1.0f;
    }
    m_CachedRangeStart = start;
    m_CachedRangeStop = stop;
    return std::make_pair(start, stop);
}

float AnimationClip::GetLength()
{
    // The two branches measure differently. A blob running from 1 to 3 seconds has a length of 2,
    // while curves from 1 to 3 give 3, the end of the range.
    if (!IsLegacy() && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    return GetRange().second;
}

// Pass true when the curves have changed, so that a blob which no longer matches them is not
// played, and false when the blob is unaffected, as for events.
void AnimationClip::NotifyClipChanged(bool resetBlob)
{
    if (resetBlob)
        ReleaseBlob(); // m_MuscleClipSize keeps the stored size
    NotifyMotionUsers(kOnDidModifyMotion);
    m_CachedRangeStart = kClipInfinity;
    m_CachedRangeStop = -kClipInfinity;
    // Runs after the cached range is dropped, so a callback that asks for the range gets one
    // computed from the current data.
    if (AnimationClipChangedCallback changed = GetAnimationClipChangedHook().Get())
        changed(this, m_UserList);
}

void AnimationClip::DispatchAnimationEvent(AnimationEvent& event, Orvix::Component& player)
{
    if (AnimationEventDispatchFunction dispatch = GetAnimationEventDispatchHook().Get())
        dispatch(event, player, nullptr, nullptr);
}

void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& record : m_RotationCurves)
        ::EnsureQuaternionContinuity(record.curve);
    if (AnimationClipChangedCallback changed = GetAnimationClipChangedHook().Get())
        changed(this, m_UserList);
}

// Both the pointer and the size must be set. CheckLoadedBlob zeroes both when it rejects a blob.
const trovel::ClipMuscleConstant* AnimationClip::GetRuntimeMuscleClip() const
{
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

ClipCurveStatistics& ClipCurveStatistics::operator+=(const ClipCurveStatistics& other)
{
    // A counter added to the structure needs a line here as well, or it is lost when statistics
    // are summed.
    size += other.size;
    positionCurves += other.positionCurves;
    rotationCurves += other.rotationCurves;
    scaleCurves += other.scaleCurves;
    muscleCurves += other.muscleCurves;
    genericCurves += other.genericCurves;
    pptrCurves += other.pptrCurves;
    totalCurves += other.totalCurves;
    constantCurves += other.constantCurves;
    denseCurves += other.denseCurves;
    streamCurves += other.streamCurves;
    return *this;
}

// The counters per kind count bindings, while totalCurves counts single values: one position, one
// rotation and one muscle binding give 1, 1 and 1, but a total of 3 + 4 + 1 = 8. The last three
// counters come from how the blob stores its curves and not from the bindings.
ClipCurveStatistics AnimationClip::GetClipCurveStatistics() const
{
    ClipCurveStatistics stats;
    stats.size = m_MuscleClipSize;
    if (m_MuscleClip == nullptr || stats.size == 0)
        return stats;
    for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
    {
        if (binding.classID == ClassID_Transform)
        {
            if (binding.attribute == kBindTransformPosition)
            {
                stats.positionCurves += 1;
                stats.totalCurves += 3;
            }
            else if (binding.attribute == kBindTransformRotation)
            {
                stats.rotationCurves += 1;
                stats.totalCurves += 4;
            }
            else if (binding.attribute == kBindTransformScale)
            {
                stats.scaleCurves += 1;
                stats.totalCurves += 3;
            }
        }
        else
        {
            if (binding.isPPtrCurve != 0)
                stats.pptrCurves += 1;
            else if (binding.classID == ClassID_Animator && binding.customType == kBindMuscleCurve)
                stats.muscleCurves += 1;
            else
                stats.genericCurves += 1;
            stats.totalCurves += 1;
        }
    }
    const trovel::Clip* clip = m_MuscleClip->m_Clip.Get();
    if (clip != nullptr)
    {
        stats.constantCurves = clip->m_ConstantClip.dataSize;
        stats.denseCurves = clip->m_DenseClip.m_CurveCount;
        stats.streamCurves = clip->m_StreamedClip.curveCount;
    }
    return stats;
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    // The blob is released along with the curves, while the events stay.
    NotifyClipChanged(true);
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // Inserting at the right place keeps the list sorted without sorting it again.
    const size_t at = FindAnimationEventInsertIndex(m_Events.data(), m_Events.size(), event.time);
    m_Events.insert(m_Events.begin() + static_cast<std::ptrdiff_t>(at), event);
    NotifyClipChanged(false);
}

void AnimationClip::SetEvents(const AnimationEvent* events, size_t count)
{
    m_Events.assign(events, events + count);
    // The caller may pass the events in any order; they are sorted before anyone is notified.
    SortAnimationEvents(m_Events.data(), m_Events.data() + m_Events.size());
    NotifyClipChanged(false);
}

// Forward play passes from < to, and from > to then means that time ran past the end and started
// over. With reverse set, the two cases are mirrored and the list is walked from its back. Equal
// times fire nothing, even with inclusiveStart.
void AnimationClip::FireAnimationEvents(float from, float to, Orvix::Component& player, const AnimatorStateInfo* stateInfo,
                                        const AnimatorClipInfo* clipInfo, bool inclusiveStart, bool reverse)
{
    if (from == to)
        return;
    // A called method may change the list: each walk covers the positions
    // that existed at the start, reads the event at its position anew after
    // every call, and ends when the position leaves the list. The dispatch
    // gets a copy, so a list that grows under it cannot move the event away.
    const size_t initialCount = m_Events.size();
    // It may also unload the clip: false then, and nothing of it is read again.
    const int instanceID = GetInstanceID();
    // Returns false once the clip is gone, and each caller then has to leave without touching a
    // member. An instance ID of 0 cannot be looked up, so such a clip is taken to be still loaded.
    auto fire = [&](size_t index) {
        AnimationEvent event = m_Events[index];
        if (AnimationEventDispatchFunction dispatch = GetAnimationEventDispatchHook().Get())
            dispatch(event, player, stateInfo, clipInfo);
        return instanceID == 0 || Object::IDToPointer(instanceID) == this;
    };
    if (!reverse)
    {
        if (from < to)
        {
            for (size_t i = 0; i < initialCount && i < m_Events.size(); ++i)
            {
                const float t = m_Events[i].time;
                // The start is left out and the end included, so consecutive steps do not fire an
                // event twice: with steps 0 to 0.5 and 0.5 to 1, an event at 0.5 belongs to the
                // first. inclusiveStart also admits an event exactly at the start.
                if (((from < t || (inclusiveStart && from <= t)) && t <= to) && !fire(i))
                    return;
                if (t >= to)
                    break;
            }
            return;
        }
        // Time wrapped around: the events after from come first, then those before to. Going from
        // 0.8 to 0.2 fires an event at 0.9 and then one at 0.1.
        for (size_t i = 0; i < initialCount && i < m_Events.size(); ++i)
        {
            if (m_Events[i].time > from && !fire(i))
                return;
        }
        for (size_t i = 0; i < initialCount && i < m_Events.size(); ++i)
        {
            if (m_Events[i].time < to && !fire(i))
                return;
        }
        return;
    }
    if (from > to)
    {
        // The test comes before the decrement, so the unsigned index visits 0 last and an empty
        // list is never entered.
        for (size_t i = initialCount; i-- > 0;)
        {
            if (i >= m_Events.size())
                return;
            const float t = m_Events[i].time;
            if ((to <= t && (t < from || (inclusiveStart && t <= from))) && !fire(i))
                return;
            if (t <= to)
                break;
        }
        return;
    }
    // Reverse play wrapped past the start: going from 0.2 to 0.8 fires an event at 0.1 first and
    // then one at 0.9.
    for (size_t i = initialCount; i-- > 0;)
    {
        if (i >= m_Events.size())
            return;
        if (m_Events[i].time < from && !fire(i))
            return;
    }
    for (size_t i = initialCount; i-- > 0;)
    {
        if (i >= m_Events.size())
            return;
        if (m_Events[i].time > to && !fire(i))
            return;
    }
}

void AnimationClip::CheckLoadedBlob(bool readRanOut)
{
    if (m_MuscleClip == nullptr || m_MuscleClipSize == 0)
        return;
    // A read that met a count beyond its data went on with zeros: whatever
    // the blob holds then is not what was stored.
    const char* fault = readRanOut ? "its data claims more than the file holds"
                                   : FindMuscleClipFault(m_MuscleClip, m_ClipBindingConstant);
    if (fault == nullptr)
        return;
    ErrorString(Format("AnimationClip '%s': the muscle clip is invalid (%s); the clip plays nothing", GetName(), fault).c_str());
    // Only the blob and its bindings are given up. The curves and events stay, and GetLength falls
    // back to the range of the curves.
    ReleaseBlob();
    m_MuscleClipSize = 0;
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    // The same calls serve reading and writing, so their order and names are the stored layout;
    // moving or dropping one changes the format. The three flags come early because m_Compressed
    // decides how the rotation curves below are handled.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kAnimationClipVersion);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed");
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kMetaFlagAlignBytes);

    const bool skipCompressed = m_Compressed && (transfer.GetFlags() & kTransferSkipCompressedRotations) != 0;
    if (transfer.IsReading())
    {
        // Both rotation fields are read into locals first, and only then is one chosen. Each
        // stored field is consumed this way, whichever form the clip uses.
        std::vector<QuaternionCurve> storedRotations;
        transfer.Transfer(storedRotations, "m_RotationCurves");
        std::vector<CompressedAnimationCurve> compressed;
        bool compressedStored = false;
        if (!skipCompressed)
        {
            transfer.Transfer(compressed, "m_CompressedRotationCurves");
            // Must directly follow the transfer of the compressed curves, as it reports on the
            // last field only.
            compressedStored = blobtransfer::LastFieldWasStored(transfer);
        }
        if (!m_Compressed)
            m_RotationCurves.swap(storedRotations);
        else if (compressedStored)
        {
            std::vector<QuaternionCurve> rotations(compressed.size());
            for (size_t i = 0; i < compressed.size(); ++i)
            {
                // A curve that cannot be decompressed becomes an empty one, so the others keep
                // their positions in the list.
                if (!compressed[i].DecompressQuaternionCurve(rotations[i]))
                    rotations[i] = QuaternionCurve();
            }
            m_RotationCurves.swap(rotations);
        }
    }
    else if (m_Compressed)
    {
        // The plain list is stored empty for a compressed clip, so the field keeps its place
        // without holding the rotations twice.
        std::vector<QuaternionCurve> noRotations;
        transfer.Transfer(noRotations, "m_RotationCurves");
        if (!skipCompressed)
        {
            // Transfers that neither read nor write also come through this branch; they need only
            // the field and get an empty list.
            std::vector<CompressedAnimationCurve> compressed(transfer.IsWriting() ? m_RotationCurves.size() : 0);
            if (transfer.IsWriting())
            {
                bool reported = false;
                for (size_t i = 0; i < m_RotationCurves.size(); ++i)
                {
                    const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
                    // Keys are in time order, so looking at the first one is enough. The message
                    // appears at most once per transfer, however many curves are affected.
                    if (!reported && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
                    {
                        ReportMessageAtLine(Format("Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in compressed animation clips!",
                                                   GetName()).c_str(), kLogModeLog, __LINE__, GetInstanceID());
                        reported = true;
                    }
                    compressed[i].CompressQuaternionCurve(m_RotationCurves[i]);
                }
            }
            transfer.Transfer(compressed, "m_CompressedRotationCurves");
        }
    }
    else
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves");
        // An empty list keeps the compressed field in the layout of uncompressed clips too.
        std::vector<CompressedAnimationCurve> noCompressed;
        transfer.Transfer(noCompressed, "m_CompressedRotationCurves");
    }

    transfer.Transfer(m_PositionCurves, "m_PositionCurves");
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves");
    transfer.Transfer(m_FloatCurves, "m_FloatCurves");
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    StoredBounds bounds = {&m_Bounds};
    transfer.Transfer(bounds, "m_Bounds");

    const bool typeTreeRead = IsTypeTreeRead(transfer);
    // Has to come after the float curves are read, since both the human motion test and the
    // renaming work on them.
    if (typeTreeRead && transfer.IsVersionSmallerOrEqual(4) && !IsHumanMotion())
        RenameMotionCurvesToRoot(m_FloatCurves);
    if (typeTreeRead && transfer.IsVersionSmallerOrEqual(5))
    {
        // Data up to version 5 gives an animation type in place of the flag; type 1 means legacy,
        // and the result overrides the m_Legacy read above.
        int32_t animationType = 1;
        transfer.Transfer(animationType, "m_AnimationType");
        m_Legacy = animationType == 1;
    }

    TransferMuscleClip(transfer, m_MuscleClip, m_MuscleClipSize, m_BlobAllocator);
    // Taken right after the blob, before the bindings and events are read, so a failure in those
    // later fields is not blamed on the blob.
    const bool blobReadRanOut = blobtransfer::ReaderHasFailed(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    // Older files carry no bindings: they come from the blob. Bindings that
    // were stored already describe the blob; adding the rebuilt ones after
    // them would bind every value twice.
    if (typeTreeRead && m_MuscleClip != nullptr && m_ClipBindingConstant.genericBindings.empty())
        AppendBindingsFromMuscleClip(m_ClipBindingConstant, m_MuscleClip);
    transfer.Transfer(m_Events, "m_Events");
    if (transfer.IsReading())
    {
        // The curves and events were just replaced, so a range computed from the earlier ones no
        // longer applies.
        m_CachedRangeStart = kClipInfinity;
        m_CachedRangeStop = -kClipInfinity;
        // Comes last because the check compares the blob with its bindings, which may only just
        // have been rebuilt from it.
        CheckLoadedBlob(blobReadRanOut);
    }
}
IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
INSTANTIATE_OBJECT_TRANSFER(AnimationClip)

void RegisterClass_AnimationClip()
{
    // The base class has to be registered before a class that names it as its parent; the test
    // avoids registering it a second time.
    if (Object::GetClassRecord(ClassID_Motion) == nullptr)
        RegisterClassByID(ClassID_Motion);
    Object::RegisterClass(ClassID_AnimationClip, ClassID_Motion, "AnimationClip", sizeof(AnimationClip),
                          &AnimationClipFactory, false, false);
}

void InitializeClass_AnimationClip()
{
    // Lets data that stored the flag as m_UseCompression be read into the field now called
    // m_Compressed.
    RegisterRenamedField("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterRenamedField("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}
