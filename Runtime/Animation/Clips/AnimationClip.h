#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Animation/Clips/AnimationClipBindingConstant.h"
#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Clips/Motion.h"
#include "Runtime/Animation/Curves/AnimationCurveRecords.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/IntrusiveList.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class AnimationState;
namespace Orvix { class Component; }
namespace trovel { struct ClipMuscleConstant; }

// Counts of a clip's curves by what they drive, and of its blob's curves by
// how they are stored (eleven words).
struct ClipCurveStatistics
{
    uint32_t size = 0; // m_MuscleClipSize
    uint32_t positionCurves = 0;
    uint32_t rotationCurves = 0;
    uint32_t scaleCurves = 0;
    uint32_t muscleCurves = 0;
    uint32_t genericCurves = 0;
    uint32_t pptrCurves = 0;
    uint32_t totalCurves = 0;
    uint32_t constantCurves = 0;
    uint32_t denseCurves = 0;
    uint32_t streamCurves = 0;

    // Field by field, as the statistics of several clips are summed.
    ClipCurveStatistics& operator+=(const ClipCurveStatistics& other);
};
static_assert(sizeof(ClipCurveStatistics) == 44, "eleven words");

// The legacy states that play a clip link themselves here.
typedef IntrusiveList<AnimationState> AnimationClipUserList;
// Told of every change of a clip (null clip: the clip is going away).
typedef void (*AnimationClipChangedCallback)(AnimationClip* clip, AnimationClipUserList& users);
// Hands one crossed event to the scripts of the player's game object. The
// scripting module installs it; without it events are crossed but call nothing.
typedef void (*AnimationEventDispatchFunction)(AnimationEvent& event, Orvix::Component& player,
                                               const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo);
// The legacy animation installs the change hook, the scripting module the dispatch.
EngineHookSlot<AnimationClipChangedCallback>& GetAnimationClipChangedHook();
EngineHookSlot<AnimationEventDispatchFunction>& GetAnimationEventDispatchHook();

// Class 74: one animation. It carries the legacy curves that the legacy
// component samples and, for clips made for the Animator, the muscle clip
// blob with the bindings that say what each blob value drives. The blob only
// ever comes from a file. Main thread only; Animator jobs read the blob
// through GetRuntimeMuscleClip, and every change that drops it is announced
// with "OnDidModifyMotion" first.
class AnimationClip : public Motion
{
public:
    explicit AnimationClip(MemLabelIdentifier label);
    ~AnimationClip() override;

    ORVIX_DECLARE_CLASS_ID(AnimationClip)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void SetName(const char* name) override;

    float GetAverageDuration() override;
    float GetAverageAngularSpeed() override;
    Vector3f GetAverageSpeed() override;
    float GetApparentSpeed() override;
    bool IsLooping() override;
    bool IsHumanMotion() override;
    bool IsLegacy() override { return m_Legacy; }
    void AddDependency(ListenerList& controllerDependencies) override;
    dynamic_array<AnimationClip*> CollectClips() override;

    // (start, stop); (0, 1) for a clip with no keys and no events. Cached
    // until the next change notification.
    std::pair<float, float> GetRange();
    // The blob's span for a clip made for the Animator, else the range's stop.
    float GetLength();
    // Drops the blob and its bindings when resetBlob, tells the users, forgets
    // the cached range and calls the clip-changed hook.
    void NotifyClipChanged(bool resetBlob);
    // Hands one event to the installed dispatch (legacy states fire their own).
    static void DispatchAnimationEvent(AnimationEvent& event, Orvix::Component& player);

    // The blob when one was stored with a size; null otherwise.
    const trovel::ClipMuscleConstant* GetRuntimeMuscleClip() const;
    ClipCurveStatistics GetClipCurveStatistics() const;
    void SetLegacy(bool legacy) { m_Legacy = legacy; }

    // Removes every curve (the events stay) and drops the blob.
    void ClearCurves();
    // Assigns (or, with a null curve, removes) the curve of one property of a
    // legacy clip: a component of a transform's position, rotation or scale
    // merges into that transform's curve; any other property is a float
    // curve. `scriptInstanceID` names the script asset of a script
    // component, 0 otherwise. Drops the blob.
    void SetCurve(const char* path, int classID, int scriptInstanceID, const char* property, const AnimationCurve* curve);
    // Keeps every rotation curve's keys in one hemisphere; tells the legacy
    // states, keeps the blob.
    void EnsureQuaternionContinuity();

    bool HasEvents() const { return !m_Events.empty(); }
    const std::vector<AnimationEvent>& GetEvents() const { return m_Events; }
    // Inserts before every event at the same or a later time.
    void AddEvent(const AnimationEvent& event);
    // Replaces the events and sorts them by time.
    void SetEvents(const AnimationEvent* events, size_t count);
    // Fires, through the installed dispatch, every event crossed by a step of
    // the clip time from `from` to `to` (a step with from > to going forward,
    // or from < to in reverse, wrapped past the clip's end or start).
    void FireAnimationEvents(float from, float to, Orvix::Component& player, const AnimatorStateInfo* stateInfo,
                             const AnimatorClipInfo* clipInfo, bool inclusiveStart, bool reverse);

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }

    std::vector<QuaternionCurve>& GetRotationCurves() { return m_RotationCurves; }
    std::vector<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }
    std::vector<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }
    std::vector<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }
    std::vector<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }
    const AnimationClipBindingConstant& GetBindingConstant() const { return m_ClipBindingConstant; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    AnimationClipUserList& GetUserList() { return m_UserList; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }

    // Takes a blob laid out in this clip's blob allocator (or null) with its
    // stored size; for builders and tests that assemble a clip in memory.
    trovel::memory::ChainedAllocator& GetBlobAllocator() { return m_BlobAllocator; }
    void SetMuscleClip(trovel::ClipMuscleConstant* muscleClip, uint32_t size);

private:
    void ReleaseBlob();
    // Checks the blob just read against this clip's bindings; a bad one is
    // reported with the clip's name and the faulty field, then dropped, as is
    // one whose read ran out of data.
    void CheckLoadedBlob(bool readRanOut);

    trovel::memory::ChainedAllocator m_BlobAllocator; // owns the blob and its arrays
    AnimationClipUserList m_UserList;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    std::vector<AnimationEvent> m_Events; // ascending by time
    bool m_Legacy = false;
    trovel::ClipMuscleConstant* m_MuscleClip = nullptr; // inside m_BlobAllocator; may be null
    uint32_t m_MuscleClipSize = 0;                      // as stored
    AnimationClipBindingConstant m_ClipBindingConstant;
    float m_CachedRangeStart;  // +infinity with a stop of -infinity: not computed
    float m_CachedRangeStop;
    AABB m_Bounds;
};

void RegisterClass_AnimationClip();
void InitializeClass_AnimationClip();

// Checks a muscle clip blob against the bindings stored with it: the
// sub-records exist, array counts fit their arrays, the streamed keys name
// streamed curves and end with the sentinel frame, the index array names
// curves of the clip, the bindings' values cover the clip's curves. The
// faulty field's name, or null when the blob is sound.
const char* FindMuscleClipFault(const trovel::ClipMuscleConstant* muscleClip, const AnimationClipBindingConstant& bindings);
