/*
 * Plays legacy clips on a game object: each clip gets an AnimationState, and the enabled states
 * are advanced, blended and written to the bound transforms and properties. States are built from
 * m_Animations on first use; the play, fade and queue calls then change states and m_Queue without
 * writing a pose. UpdateAnimation syncs layers, advances states, starts queued entries and then
 * samples. SampleStates first redoes whatever m_Dirty flags, bindings before order, then mixes by
 * layer, adds the additive states on top and notifies the transforms. The component owns its
 * states through raw pointers, so m_Queue and m_ActiveStates must drop a state when it is deleted.
 */
#include "Runtime/Animation/Legacy/Animation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Curves/CurveTools.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Animation/RendererCulling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kHideInEditorMetaFlag = 2048;
// Serves twice: a state at or below this weight is not sampled, and a blend share at or below it
// is dropped.
const float kWeightEpsilon = 0.0001f;
// Fades of this length or shorter are applied at once instead of being handed to FadeTo.
const float kNoFade = 0.001f;
// Tied to the 32-bit masks in m_StateMasks, which hold one bit per active state. With more
// playable states, SampleStates takes the general blend, which uses no masks.
const size_t kMaxActiveStates = 32;
const char* const kQueuedCloneSuffix = " - Queued Clone";

Object* AnimationFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<Animation>(label); }

// Decides whether a state is sampled, not whether it advances: an enabled state at weight 0 still
// moves its time in UpdateAnimation.
bool IsPlayable(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kWeightEpsilon;
}

// The clip's own mode wins; the component's mode fills in when the clip leaves it at default.
int StateWrapMode(const AnimationClip& clip, int componentWrapMode)
{
    return clip.GetWrapMode() != kWrapDefault ? clip.GetWrapMode() : componentWrapMode;
}

// Higher layers first; within a layer, names in descending byte order.
bool StateComesFirst(const AnimationState* a, const AnimationState* b)
{
    // ComputeLayerWeights starts a group wherever the layer changes between neighbours, so states
    // of one layer must be adjacent. The name order only makes the result repeatable: "walk" comes
    // before "run".
    if (a->GetLayer() != b->GetLayer())
        return a->GetLayer() > b->GetLayer();
    return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) > 0;
}

// Layer weighting over states in list order: higher layers take weight
// first, lower layers share what is left, and the result sums to 1.
// `counted[j]` false gives state j no weight.
// Scratch of one blend: on the stack for the usual state counts, else on the heap.
template<class T>
struct BlendScratch
{
    // `data` points into the object itself while the stack array is in use, so a copy would still
    // refer to the original's storage. Elements start zeroed, which the blend code relies on for
    // its sums and flags.
    explicit BlendScratch(size_t count) : data(stack)
    {
        if (count > kStackCount)
        {
            heap.resize(count);
            data = heap.data();
        }
        std::fill(data, data + std::max(count, size_t(1)), T());
    }
    enum { kStackCount = 64 };
    T stack[kStackCount];
    std::vector<T> heap;
    T* data;
};

void ComputeLayerWeights(AnimationState* const* states, size_t count, const char* counted, float* weights)
{
    BlendScratch<int> groups(count);
    // One more than the states, since the scaling loop reads group 0 even for an empty list.
    BlendScratch<float> layerSums(count + 1);
    int group = 0;
    const AnimationState* previous = nullptr;
    for (size_t j = 0; j < count; ++j)
    {
        weights[j] = 0.0f;
        if (!counted[j])
            continue;
        // A new layer starts where the last counted state's ends: an uncounted
        // state between two layers must not merge them.
        if (previous != nullptr && states[j]->GetLayer() != previous->GetLayer())
            ++group;
        previous = states[j];
        weights[j] = states[j]->GetWeight();
        groups.data[j] = group;
        layerSums.data[group] += weights[j];
    }
    // Scales in place of the sums: remaining weight over each group's sum.
    float remaining = 1.0f;
    for (int g = 0; g <= group; ++g)
    {
        const float sum = layerSums.data[g];
        // A layer summing to less than 1 is not scaled up here and passes the rest down; one
        // summing to more than 1 is scaled to fit what remains.
        layerSums.data[g] = remaining / std::max(1.0f, sum);
        remaining = std::max(0.0f, remaining - remaining * sum);
    }
    float total = 0.0f;
    for (size_t j = 0; j < count; ++j)
    {
        weights[j] *= layerSums.data[groups.data[j]];
        total += weights[j];
    }
    // A lone state at weight 0.3 ends up with 1, so it writes its full pose rather than a fraction
    // of it. A total near zero gives all zeros instead of a division by almost nothing.
    for (size_t j = 0; j < count; ++j)
        weights[j] = total > kWeightEpsilon ? weights[j] / total : 0.0f;
}

// Weighted rotations can cancel to nearly zero length; identity stands in then, as dividing would
// give huge or invalid components.
inline __attribute__((always_inline)) Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : q / length;
}

// The transform-kind curves bind the clip's vector or quaternion curve, the
// others a float curve; each is evaluated clamped at the state's wrapped time.
Vector3f SampleVector(void* curve, float time) { return static_cast<AnimationCurveVec3*>(curve)->EvaluateClamp(time); }
Quaternionf SampleRotation(void* curve, float time) { return static_cast<AnimationCurveQuat*>(curve)->EvaluateClamp(time); }
float SampleFloat(void* curve, float time) { return static_cast<AnimationCurve*>(curve)->EvaluateClamp(time); }

// The cast holds for the transform kinds alone. For other kinds the result must not be
// dereferenced, so callers test the kind first.
Transform* BoundTransform(const BoundCurve& bound) { return static_cast<Transform*>(bound.targetPointer); }

// Finds each curve's slot by adding its ID to the set again: RebuildBindings has already added the
// IDs of all clips, and an ID's index in the set is also its index in `bound`. The slot keeps a
// pointer to the record's curve, so the clip's curve list must not change until the bindings are
// rebuilt.
template<class Record>
void StoreClipCurves(CurveIDSet& set, std::vector<Record>& records, const char* attribute, AnimationState& state,
                     const std::vector<BoundCurve>& bound)
{
    for (Record& record : records)
    {
        if (record.curve.GetKeyCount() == 0)
            continue;
        CurveID id;
        id.path = record.path.c_str();
        id.classID = ClassID_Transform;
        id.attribute = attribute;
        // A stored hash of 0 counts as not computed.
        id.hash = record.hash != 0 ? record.hash : ComputeCurveIDHash(id.path, attribute);
        const size_t index = static_cast<size_t>(set.Add(id));
        // An index past the end means the ID was not there when the bindings were made, so no
        // binding exists for it. With no root transform, `bound` is empty and every curve ends
        // here.
        if (index >= bound.size())
            continue;
        Transform* transform = BoundTransform(bound[index]);
        // The state's mixing filter is asked only when there is a live transform to ask about.
        if (GetCurveBindKind(bound[index]) != kCurveUnbound && transform != nullptr && !state.ShouldMixTransform(*transform))
            continue;
        state.SetCurve(index, &record.curve);
    }
}

// A state that takes weight in a run of bindings: its curve table (never
// null here), wrapped time and weight, read once for the run.
struct BlendTaker
{
    void* const* curves = nullptr;
    float time = 0.0f;
    float weight = 0.0f;
};

// Anything but position is taken as scale, so callers must pass one of these two kinds. The
// deferred setters leave the change notice to the end of SampleStates.
inline __attribute__((always_inline)) void SetVectorDeferred(Transform& transform, int kind, const Vector3f& value)
{
    if (kind == kCurveTransformPosition)
        transform.SetLocalPositionDeferred(value);
    else
        transform.SetLocalScaleDeferred(value);
}

// Blends one binding over the takers, in list order, and writes the result.
void WriteBlendedBinding(const BoundCurve& bound, int kind, size_t binding, const BlendTaker* takers, size_t count)
{
    Transform* transform = BoundTransform(bound);
    if (kind == kCurveTransformRotation)
    {
        Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
        bool any = false;
        for (size_t k = 0; k < count; ++k)
        {
            void* curve = takers[k].curves[binding];
            if (curve == nullptr)
                continue;
            Quaternionf q = SampleRotation(curve, takers[k].time);
            // q and -q are the same rotation, but added with opposite signs they cancel. Each
            // sample is flipped to the side of the running sum; the first is compared with zero
            // and stays as it is.
            if (Dot(q, sum) < 0.0f)
                q = q * -1.0f;
            sum = sum + q * takers[k].weight;
            any = true;
        }
        // Without a contributing taker the transform keeps its present rotation rather than being
        // reset to identity.
        if (any)
            transform->SetLocalRotationDeferred(NormalizedOrIdentity(sum));
        return;
    }
    if (kind == kCurveTransformPosition || kind == kCurveTransformScale)
    {
        Vector3f sum = Vector3f::zero;
        bool any = false;
        for (size_t k = 0; k < count; ++k)
        {
            void* curve = takers[k].curves[binding];
            if (curve == nullptr)
                continue;
            // The weights sum to 1 apart from dropped tiny shares, so no division follows.
            sum = sum + SampleVector(curve, takers[k].time) * takers[k].weight;
            any = true;
        }
        if (any)
            SetVectorDeferred(*transform, kind, sum);
        return;
    }
    float sum = 0.0f;
    bool any = false;
    for (size_t k = 0; k < count; ++k)
    {
        void* curve = takers[k].curves[binding];
        if (curve == nullptr)
            continue;
        sum += SampleFloat(curve, takers[k].time) * takers[k].weight;
        any = true;
    }
    if (any)
        // A property on a material that has gone is not written, as there is nothing to write to.
        (void)SetBoundFloat(bound, sum);
}
}

// Starts out invisible: under visibility culling the component isn't linked to the manager until a
// renderer is found visible.
Animation::Animation(MemLabelIdentifier label)
    : Behaviour(label), m_WrapMode(kWrapDefault), m_PlayAutomatically(true), m_AnimatePhysics(false), m_Visible(false),
      m_CullingType(kAnimateAlways), m_TransformChangeMask(0), m_CullingRenderers(kMemAnimation), m_ActiveStateCount(0),
      m_Dirty(0), m_AdvancingState(false), m_TargetsCheckedAt(0), m_ManagerNode(this)
{
    std::fill(m_ActiveStates, m_ActiveStates + kMaxActiveStates, nullptr);
}

// After MainThreadCleanup the renderer list is already empty, so the Cleanup call here has no
// listeners left to remove.
Animation::~Animation()
{
    Cleanup();
    m_ManagerNode.Unlink();
}

namespace
{
template<class TransferFunction>
bool IsGuidedAnimationRead(const TransferFunction&) { return false; }
// Overload resolution prefers this non-template version for TypeTreeReader, so the version 2 flag
// is read through that reader and skipped by the other transfer types.
bool IsGuidedAnimationRead(const TypeTreeReader&) { return true; }
}

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Animation, "m_Animation", kHideInEditorMetaFlag);
    transfer.Transfer(m_Animations, "m_Animations", kHideInEditorMetaFlag);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    // Version 2 kept culling as a flag; a stored m_CullingType read below wins.
    if (IsGuidedAnimationRead(transfer) && transfer.IsOldVersion(2))
    {
        bool onlyIfVisible = false;
        transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = onlyIfVisible ? kAnimateWhenVisible : kAnimateAlways;
    }
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kHideInEditorMetaFlag);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    // The two bools before this leave the stream off a four-byte boundary, and the integer
    // m_CullingType comes next.
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    // Stored values 2 and 3 are folded into kAnimateWhenVisible, as SetCullingType does, so the
    // rest of the code needn't handle them.
    if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
        m_CullingType = kAnimateWhenVisible;
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)
INSTANTIATE_OBJECT_TRANSFER(Animation)

// The renderers' listener lists are main-thread state: undone here, before
// the destructor runs on the delete thread.
void Animation::MainThreadCleanup()
{
    ClearCullingRenderers();
    m_ManagerNode.Unlink();
    Behaviour::MainThreadCleanup();
}

// m_Queue and m_ActiveStates point at the deleted states, so the queue is emptied and the active
// count zeroed in the same call.
void Animation::Cleanup()
{
    ClearCullingRenderers();
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_Queue.clear();
    m_ActiveStateCount = 0;
    ReleaseBoundCurves();
}

void Animation::ReleaseBoundCurves()
{
    // Empty bindings return early without raising the dirty flag. A caller that needs a rebuild in
    // any case must set the flag itself, as SampleStates does.
    if (m_BoundCurves.empty())
        return;
    m_BoundCurves.clear();
    m_StateMasks.clear();
    m_AffectedTransforms.clear();
    m_Dirty |= AnimationState::kDirtyBindings;
}

void Animation::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // The list is rebuilt from the present hierarchy, as renderers may differ from those of an
    // earlier load.
    ClearCullingRenderers();
    if (m_CullingType == kAnimateWhenVisible && !m_States.empty())
    {
        CollectCullingRenderers();
        if (IsAddedToManager())
            AddToManager();
    }
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (m_PlayAutomatically && (static_cast<int>(mode) & 0xD) != 0 && go != nullptr && go->IsActiveInHierarchy() &&
        IsPlayModeActive())
        PlayDefaultAnimation(kPlayModeAll);
}

void Animation::Deactivate(int operation)
{
    Behaviour::Deactivate(operation);
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
    ReleaseBoundCurves();
}

// Works as a re-evaluation: it unlinks first and links again only if every condition holds.
// Callers can therefore run it after any change to visibility, culling type or the physics flag,
// and a component that no longer qualifies ends up unlinked.
void Animation::AddToManager()
{
    m_ManagerNode.Unlink();
    LegacyAnimationManager* manager = GetLegacyAnimationManagerPtr();
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (manager == nullptr || !GetEnabled() || go == nullptr || !go->IsActiveInHierarchy() || m_States.empty())
        return;
    if (!m_Visible && m_CullingType != kAnimateAlways)
        return;
    manager->Add(*this, m_AnimatePhysics);
}

void Animation::RemoveFromManager() { m_ManagerNode.Unlink(); }

AnimationClip* Animation::GetClip() const { return m_Animation; }

// Sets the default clip without adding it to m_Animations. PlayDefaultAnimation finds no state for
// a clip missing from that list and logs a message.
void Animation::SetClip(AnimationClip* clip) { m_Animation = clip; }

void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    // Overwrites the mode in every state, including those that took theirs from the clip when they
    // were built.
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

void Animation::SetAnimatePhysics(bool physics)
{
    m_AnimatePhysics = physics;
    // The flag is handed over at link time, so a linked component is linked anew. An unlinked one
    // passes the new value when it next joins.
    if (m_ManagerNode.IsLinked())
        AddToManager();
}

void Animation::SetCullingType(int type)
{
    if (type == 2 || type == 3)
        type = kAnimateWhenVisible;
    // Leaving kAnimateAlways takes the component out of the manager; for kAnimateWhenVisible, the
    // SetVisible call at the end puts it back if a renderer is visible.
    if (m_CullingType == kAnimateAlways && type != kAnimateAlways)
        RemoveFromManager();
    if (m_CullingType == kAnimateWhenVisible && type != kAnimateWhenVisible)
        ClearCullingRenderers();
    // Stored before AddToManager runs, because that method reads m_CullingType to decide whether
    // an invisible component may link.
    m_CullingType = type;
    if (type == kAnimateAlways && !m_ManagerNode.IsLinked())
        AddToManager();
    if (type == kAnimateWhenVisible && !m_States.empty())
    {
        CollectCullingRenderers();
        // Passing the value just found by CollectCullingRenderers is not redundant: SetVisible
        // also links the component and samples it when it newly joins.
        SetVisible(m_Visible);
    }
}

void Animation::CollectCullingRenderers()
{
    ClearCullingRenderers();
    // The leading :: picks the free function, which fills the list; without it the name would mean
    // this method.
    if (Transform* transform = GetTransformPtr())
        ::CollectCullingRenderers(*transform, m_CullingRenderers);
    for (Renderer* renderer : m_CullingRenderers)
        if (!GetEventManager().AddEvent(renderer, &Animation::OnRendererEvent, this))
            ErrorString("Animation could not listen to a culling renderer: out of event memory");
    m_Visible = AnyRendererVisible(m_CullingRenderers);
}

void Animation::ClearCullingRenderers()
{
    // The list is the sole record of which renderers carry a listener, so listeners come off
    // before it is cleared.
    for (Renderer* renderer : m_CullingRenderers)
        GetEventManager().RemoveEvent(renderer, &Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animation::OnRendererEvent(void* userData, Object* object, int eventKind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    // A destroyed renderer must leave the list before visibility is recomputed, or the scan would
    // read a dying object.
    if (eventKind == kEventObjectDestroyed)
        RemoveCullingRenderer(animation.m_CullingRenderers, object);
    else if (eventKind != kEventBecameVisible && eventKind != kEventBecameInvisible)
        return;
    // One renderer going invisible doesn't hide the component: with two visible renderers and one
    // lost, the scan still finds the other. A became-visible event settles it without a scan.
    animation.SetVisible(eventKind == kEventBecameVisible || AnyRendererVisible(animation.m_CullingRenderers));
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool wasLinked = m_ManagerNode.IsLinked();
    AddToManager();
    // A component that has just joined is updated at once, so it doesn't show the pose it had when
    // culling stopped it.
    if (!wasLinked && m_ManagerNode.IsLinked())
        UpdateAnimation(GetLegacyGlobalTime());
}

// Null is refused quietly; a clip not marked legacy is refused with a warning that names it.
bool Animation::IsLegacyClip(AnimationClip* clip)
{
    if (clip == nullptr)
        return false;
    if (clip->IsLegacy())
        return true;
    WarningStringWithContext(Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                                    clip->GetName(), GetName())
                                 .c_str(),
                             clip->GetInstanceID());
    return false;
}

// Does nothing once states exist, so accessors can call it freely. Later changes to the clip list
// are applied to the states by AddClip and RemoveClip instead.
void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    Cleanup();
    m_States.reserve(m_Animations.size());
    // One time for all states, so clips started together share the same base.
    const double now = GetLegacyGlobalTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (!IsLegacyClip(clip))
            continue;
        AnimationState* state = new AnimationState();
        state->Init(clip->GetName(), clip, now, StateWrapMode(*clip, m_WrapMode), false);
        m_States.push_back(state);
    }
    if (m_CullingType == kAnimateWhenVisible)
        CollectCullingRenderers();
    m_Dirty |= AnimationState::kDirtyBindings;
    // Comes after the states are stored and visibility is known, since AddToManager refuses a
    // component without states and reads m_Visible.
    AddToManager();
}

AnimationState* Animation::FindStateByClip(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

// The component keeps ownership: the pointer is valid until the state is removed or cleaned up.
AnimationState* Animation::GetState(const char* name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

// Indices follow m_States, which SortStates reorders, so an index may name another state after a
// sample.
AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    if (index < 0 || index >= static_cast<int>(m_States.size()))
        return nullptr;
    return m_States[static_cast<size_t>(index)];
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return static_cast<int>(m_States.size());
}

bool Animation::ContainsState(const AnimationState& state) const
{
    // Compares addresses without reading the state's fields.
    return std::find(m_States.begin(), m_States.end(), &state) != m_States.end();
}

void Animation::ReportStateNotFound(const char* name)
{
    ErrorStringWithContext(Format("The animation state %s could not be played because it couldn't be found!\n"
                                  "Please attach an animation clip with the name '%s' or call this function only for "
                                  "existing animations.",
                                  name, name)
                               .c_str(),
                           GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState& state)
{
    ErrorStringWithContext(Format("The animation state %s could not be played because it is not attached to the "
                                  "animation component!\nYou have to provide an animation state that is attached to "
                                  "the same animation component.",
                                  state.GetName().c_str())
                               .c_str(),
                           GetInstanceID());
}

// The result is true even for an unknown name; that case is reported through the error log
// instead.
bool Animation::Play(const char* name, int mode)
{
    if (mode == kPlayModeQueued)
        CrossFadeQueued(name, 0.0f, kQueueAfterOthers, kPlayModeLayer);
    else
        CrossFade(name, 0.0f, mode);
    return true;
}

bool Animation::PlayDefaultAnimation(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    AnimationState* state = FindStateByClip(clip);
    if (state == nullptr)
    {
        ReportMessageAtLine("Default clip could not be found in attached animations list.", kLogModeLog, __LINE__, GetInstanceID());
        return false;
    }
    PlayState(*state, mode);
    return true;
}

void Animation::PlayState(AnimationState& state, int mode)
{
    if (mode == kPlayModeQueued)
        QueueCrossFadeState(state, 0.0f, kQueueAfterOthers, kPlayModeLayer);
    else
        CrossFadeState(state, 0.0f, mode, true);
}

void Animation::CrossFade(const char* name, float fadeLength, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
        ReportStateNotFound(name);
    else
        CrossFadeState(*state, fadeLength, mode, true);
}

void Animation::Blend(const char* name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
        ReportStateNotFound(name);
    else
        BlendState(*state, targetWeight, fadeLength);
}

AnimationState* Animation::CrossFadeQueued(const char* name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportStateNotFound(name);
        return nullptr;
    }
    return QueueCrossFadeState(*state, fadeLength, queueMode, playMode);
}

AnimationState* Animation::PlayQueued(const char* name, int queueMode, int playMode)
{
    return CrossFadeQueued(name, 0.0f, queueMode, playMode);
}

// Brings the target to full weight and takes the others to zero, on all layers or on the target's
// layer only. With a fade of 0.3 both changes run over 0.3 seconds; at or below kNoFade they
// happen at once and the others are stopped.
void Animation::CrossFadeState(AnimationState& target, float fadeLength, int playMode, bool clearQueue)
{
    const bool allLayers = (playMode & kPlayModeAll) != 0;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            target.SetEnabled(true);
            if (fadeLength > kNoFade)
                target.FadeTo(1.0f, fadeLength, false);
            else
                target.SetWeightImmediate(1.0f, false);
            target.SetFadeOutLength(fadeLength);
        }
        else if (fadeLength > kNoFade)
            state->FadeTo(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    // ProcessQueue passes false: it is walking m_Queue and removes the started entry itself, and
    // entries waiting behind it must survive.
    if (clearQueue)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (!allLayers && queued->GetLayer() != target.GetLayer())
            {
                ++i;
                continue;
            }
            // The clone is not deleted here. It is marked, and the next UpdateAnimation walk
            // destroys it, even though it is disabled by then.
            queued->Stop();
            queued->RequestCleanup();
            m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (!ContainsState(target))
        ReportNotAttached(target);
}

// Unlike CrossFadeState, leaves all other states as they are, so several blends can run side by
// side.
void Animation::BlendState(AnimationState& target, float targetWeight, float fadeLength)
{
    if (!ContainsState(target))
    {
        ReportNotAttached(target);
        return;
    }
    target.SetEnabled(true);
    target.FadeTo(targetWeight, fadeLength, false);
    target.SetFadeOutLength(fadeLength);
}

// Plays a clone instead of the source, so a clip can be queued behind itself while the source
// keeps its own time and weight. The clone starts now or waits in m_Queue until ProcessQueue takes
// it.
AnimationState* Animation::QueueCrossFadeState(AnimationState& source, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = CloneState(source);
    if (clone == nullptr)
        return nullptr;
    clone->SetAutoCleanup();
    if (queueMode != kQueueAfterOthers)
        CrossFadeState(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back(QueuedAnimation{playMode, 0, fadeLength, clone});
    return clone;
}

AnimationState* Animation::CloneState(AnimationState& source)
{
    if (!ContainsState(source))
    {
        ReportNotAttached(source);
        return nullptr;
    }
    AnimationState* clone = new AnimationState();
    clone->Init((source.GetName() + kQueuedCloneSuffix).c_str(), source.GetClip(), GetLegacyGlobalTime(),
                source.GetWrapMode(), true);
    clone->SetParentName(source.GetName());
    clone->SetLayer(source.GetLayer());
    // With the source's curve table shared, a clone needs no new bindings, just a new sort. If the
    // source has no table yet, RebuildBindings shares it later by parent name.
    if (source.HasCurves())
        clone->ShareCurves(source);
    // The returned flags are dropped on purpose: setting up the clone may have raised some, and
    // the order flag set below covers what is needed.
    clone->TakeDirtyMask();
    m_States.push_back(clone);
    m_Dirty |= AnimationState::kDirtyOrder;
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

void Animation::Stop(const char* name)
{
    for (AnimationState* state : m_States)
    {
        // Clones carry a suffixed name, so they are matched through the name of their source.
        if (state->GetName() == name || (state->IsClone() && state->GetParentName() == name))
            state->Stop();
    }
    for (size_t i = 0; i < m_Queue.size();)
    {
        if (m_Queue[i].state->GetParentName() == name)
            m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0);
}

void Animation::Rewind(const char* name)
{
    // Without states there is nothing to rewind, and GetState would build them just for this.
    if (m_States.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0.0);
}

// An enabled state counts even at weight 0. This version is const and doesn't build states: before
// first use it returns false.
bool Animation::IsPlaying() const
{
    for (const AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(const char* name)
{
    BuildAnimationStates();
    for (const AnimationState* state : m_States)
    {
        if (!state->GetEnabled())
            continue;
        if (state->GetName() == name || (state->IsClone() && state->GetParentName() == name))
            return true;
    }
    return false;
}

void Animation::AddClip(AnimationClip* clip, const char* newName, int firstFrame, int lastFrame, bool addLoopFrame)
{
    if (!IsLegacyClip(clip))
        return;
    BuildAnimationStates();
    const char* name = newName != nullptr ? newName : "";
    // INT_MIN and INT_MAX stand for an uncut range.
    const bool cut = addLoopFrame || firstFrame != INT_MIN || lastFrame != INT_MAX;
    AnimationClip* used = clip;
    // A cut or a new name needs a copy, so the caller's clip stays untouched; otherwise the clip
    // itself is used.
    if (cut || std::strcmp(clip->GetName(), name) != 0)
    {
        used = NewObjectWithLabel<AnimationClip>(kMemAnimation);
        Object::AssignNewInstanceID(used);
        // The same class on both sides, so the copy cannot be refused.
        (void)CopySerialized(*clip, *used);
        used->SetName(name);
        if (cut)
        {
            // The copy keeps the clip's settings but starts without curves, so it holds just those
            // of the requested range.
            used->ClearCurves();
            const float rate = clip->GetSampleRate();
            // Frames become seconds: at 30 frames per second, frames 30 to 60 give 1.0 to 2.0.
            CopyAnimationClipRange(*clip, *used, firstFrame / rate, lastFrame / rate, addLoopFrame);
            used->NotifyClipChanged(true);
        }
    }
    bool replaced = false;
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* existing = entry;
        if (existing != nullptr && std::strcmp(existing->GetName(), name) == 0)
        {
            // A clip of the same name is replaced in its slot, so the list order stays and the
            // name isn't duplicated.
            entry = used;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(used));
    // With no states yet, the next accessor builds them from the updated list.
    if (m_States.empty())
        return;
    m_Dirty |= AnimationState::kDirtyBindings;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        if (m_States[i]->GetName() == name)
        {
            DestroyState(i);
            break;
        }
    }
    AnimationState* state = new AnimationState();
    state->Init(name, used, GetLegacyGlobalTime(), StateWrapMode(*used, m_WrapMode), false);
    m_States.push_back(state);
}

// Queue entries go first because they hold raw pointers to the state. What follows depends on
// m_AdvancingState, so after this call the state may still be in m_States, stopped and marked.
void Animation::DestroyState(size_t index)
{
    AnimationState* state = m_States[index];
    for (size_t i = 0; i < m_Queue.size();)
    {
        if (m_Queue[i].state == state)
            m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // An event handler that removes a state runs inside some state's update:
    // the state is stopped now and destroyed when the walk of the states reaches it.
    if (m_AdvancingState)
    {
        state->Stop();
        state->RequestCleanup();
        m_Dirty |= AnimationState::kDirtyBindings;
        return;
    }
    // Clones share the curves of their source: they must not outlive them.
    for (AnimationState* other : m_States)
        if (other != state && other->IsClone() && other->GetClip() == state->GetClip() && other->HasCurves() &&
            !state->IsClone())
            other->ReleaseCurves();
    delete state;
    m_States.erase(m_States.begin() + static_cast<std::ptrdiff_t>(index));
    // Drops the cached active list, which may still name the deleted state, and forces new masks
    // on the next sample.
    m_ActiveStateCount = 0;
    m_Dirty |= AnimationState::kDirtyBindings;
}

void Animation::RemoveClip(AnimationClip* clip)
{
    const size_t before = m_Animations.size();
    // Entries are compared by instance ID, so no reference has to be resolved. A null clip becomes
    // 0 and removes the entries whose ID is 0.
    const int id = clip != nullptr ? clip->GetInstanceID() : 0;
    m_Animations.erase(std::remove_if(m_Animations.begin(), m_Animations.end(),
                                      [id](const PPtr<AnimationClip>& entry) { return entry.GetInstanceID() == id; }),
                       m_Animations.end());
    if (m_Animations.size() == before)
        return;
    // Runs backwards because DestroyState erases at i: the indices still to be visited don't
    // shift.
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == clip)
            DestroyState(i);
    m_Dirty |= AnimationState::kDirtyBindings;
}

void Animation::RemoveClip(const char* name)
{
    const size_t before = m_Animations.size();
    m_Animations.erase(std::remove_if(m_Animations.begin(), m_Animations.end(),
                                      [name](const PPtr<AnimationClip>& entry) {
                                          AnimationClip* clip = entry;
                                          return clip != nullptr && std::strcmp(clip->GetName(), name) == 0;
                                      }),
                       m_Animations.end());
    if (m_Animations.size() == before)
        return;
    // Queued clones have another name and stay, but DestroyState takes their curves away when
    // their source goes.
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetName() == name)
            DestroyState(i);
    m_Dirty |= AnimationState::kDirtyBindings;
}

// Only records the layer; UpdateAnimation aligns its states before each advance.
void Animation::SyncLayer(int layer) { m_SyncedLayers.insert(layer); }

namespace
{
// A clip that ends at 0 has no normalised time to share.
bool IsSynchronised(const AnimationState& state, int layer)
{
    return state.GetEnabled() && state.GetLayer() == layer && state.GetLength() != 0.0f;
}
}

// Gives the layer one weighted mean of speed and time, both measured in clip lengths. Two states
// at equal weight and speed 1 with lengths 1 and 2 run 1 and 0.5 cycles per second, so the mean is
// 0.75; effective speeds become 0.75 and 1.5, and both finish a cycle together.
void Animation::SyncLayerNow(int layer)
{
    float weightSum = 0.0f, speedSum = 0.0f, timeSum = 0.0f;
    for (AnimationState* state : m_States)
    {
        if (!IsSynchronised(*state, layer))
            continue;
        // A negative weight counts as 0, so it can't pull the mean outside the states' own values.
        const float w = std::max(0.0f, state->GetWeight());
        weightSum += w;
        speedSum += w * state->GetSpeed() / state->GetLength();
        timeSum += w * static_cast<float>(state->GetTime() / state->GetLength());
    }
    // Prevents a division by almost zero; a layer this faint keeps its own times.
    if (weightSum <= kWeightEpsilon)
        return;
    const float speed = speedSum / weightSum, time = timeSum / weightSum;
    for (AnimationState* state : m_States)
    {
        if (!IsSynchronised(*state, layer))
            continue;
        state->SetEffectiveSpeed(state->GetLength() * speed);
        state->SetTime(static_cast<double>(state->GetLength()) * time);
    }
}

// Starts a queued entry once its fade is at least as long as the longest time left among the
// enabled states it looks at. A 1.0 second clip at 0.8 has 0.2 left, so a fade of 0.3 starts now,
// while a fade of 0 waits for the end.
void Animation::ProcessQueue(bool& needsSample)
{
    // Negative means not computed; real results start at 0.
    float allLayers = -1.0f, layerRemaining = -1.0f;
    int cachedLayer = 0;
    auto remaining = [this](bool all, int layer) {
        float longest = 0.0f;
        for (const AnimationState* state : m_States)
        {
            if (!state->GetEnabled() || (!all && state->GetLayer() != layer))
                continue;
            const int wrap = state->GetWrapMode();
            // Looping and other repeating modes never run out, so entries behind them wait until
            // those states are stopped. With nothing enabled the answer is 0 and an entry starts
            // at once.
            const float left = wrap == kWrapDefault || wrap == kWrapOnce
                                   ? state->GetLength() - static_cast<float>(state->GetTime())
                                   : std::numeric_limits<float>::infinity();
            longest = std::max(longest, left);
        }
        return longest;
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Taken by value, since the entry is erased from the vector below.
        const QueuedAnimation entry = m_Queue[i];
        const bool all = (entry.playMode & kPlayModeAll) != 0;
        const int layer = entry.state->GetLayer();
        if ((all ? allLayers : layerRemaining) < 0.0f || (!all && layer != cachedLayer))
        {
            allLayers = remaining(true, 0);
            layerRemaining = remaining(false, layer);
            cachedLayer = layer;
        }
        if (entry.fadeLength >= (all ? allLayers : layerRemaining))
        {
            CrossFadeState(*entry.state, entry.fadeLength, entry.playMode, false);
            m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
            needsSample = true;
            // The started state now counts as playing, so the times left are computed again and
            // the next entry waits for it.
            allLayers = layerRemaining = -1.0f;
            continue;
        }
        ++i;
    }
}

void Animation::UpdateAnimation(double globalTime)
{
    for (int layer : m_SyncedLayers)
        SyncLayerNow(layer);
    bool needsSample = false;
    std::vector<AnimationState*> stopped;
    // Goes by index and reads the size each time, because an event handler run by a state may
    // append clones.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        bool ranOut = false;
        if (state->GetEnabled())
        {
            const bool wasAdvancing = m_AdvancingState;
            // While this flag is up, DestroyState only marks states, so a handler can't delete the
            // one being updated or shrink the list under this loop.
            m_AdvancingState = true;
            ranOut = state->UpdateAnimationState(globalTime, *this);
            m_AdvancingState = wasAdvancing;
        }
        // A state that has just run out is kept for one last sample, so its end pose is written.
        if (ranOut && !state->IsCleanupRequested())
            stopped.push_back(state);
        if (IsPlayable(*state))
            needsSample = true;
        m_Dirty |= state->TakeDirtyMask();
        if (state->IsCleanupRequested())
        {
            // The list holds raw pointers and must not keep one to a state about to be deleted.
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            DestroyState(i);
            m_Dirty |= AnimationState::kDirtyOrder;
            // After the erase, slot i holds the following state, so i stays.
            continue;
        }
        ++i;
    }
    // Runs after the advance, so the times left are those of this update.
    ProcessQueue(needsSample);
    // SampleStates covers all playable states, so the final sample replaces the ordinary one.
    if (!stopped.empty())
        FinalSample(stopped);
    else if (needsSample)
        SampleStates();
}

void Animation::FinalSample(std::vector<AnimationState*>& stopped)
{
    // Both loops must cover the same states: the preparation lasts only for the one SampleStates
    // call between them.
    for (AnimationState* state : stopped)
        state->PrepareFinalSample();
    SampleStates();
    for (AnimationState* state : stopped)
        state->RestoreAfterFinalSample();
}

// Writes the pose at the states' present times without advancing them. Dirty flags are collected
// from every state, even after a playable one has been found.
void Animation::Sample()
{
    bool any = false;
    for (AnimationState* state : m_States)
    {
        any = any || IsPlayable(*state);
        m_Dirty |= state->TakeDirtyMask();
    }
    if (any)
        SampleStates();
}

void Animation::SortStates()
{
    std::stable_sort(m_States.begin(), m_States.end(), &StateComesFirst);
    // Mask bits are positions in the active list, so a new order makes the stored masks
    // meaningless; a count of 0 forces them to be rebuilt.
    m_ActiveStateCount = 0;
    m_Dirty &= ~AnimationState::kDirtyOrder;
}

// Gathers the curve IDs of all clips into one set, binds each once and gives every state a table
// with one slot per binding. If two clips move the same transform's position, they share a single
// index and each fills that slot in its own table.
void Animation::RebuildBindings()
{
    CurveIDSet set;
    Transform* root = GetTransformPtr();
    if (root != nullptr)
        for (AnimationState* state : m_States)
            if (state->GetClip() != nullptr)
                AddClipCurveIDs(set, *state->GetClip());
    m_BoundCurves.clear();
    m_AffectedTransforms.clear();
    m_TransformChangeMask = 0;
    if (root != nullptr)
        BindCurves(set, *root, m_BoundCurves, m_AffectedTransforms, m_TransformChangeMask);
    m_StateMasks.assign(m_BoundCurves.size(), 0);
    for (AnimationState* state : m_States)
    {
        // Clones take over their source's finished table in the loop at the end.
        if (state->IsClone())
            continue;
        state->AllocateCurves(m_BoundCurves.size());
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        // The attribute names are part of the ID. One that differed from the name used when the
        // IDs were gathered would get an index past the bindings and its curve would be dropped.
        StoreClipCurves(set, clip->GetRotationCurves(), "m_LocalRotation", *state, m_BoundCurves);
        StoreClipCurves(set, clip->GetPositionCurves(), "m_LocalPosition", *state, m_BoundCurves);
        StoreClipCurves(set, clip->GetScaleCurves(), "m_LocalScale", *state, m_BoundCurves);
        for (FloatCurve& record : clip->GetFloatCurves())
        {
            if (record.curve.GetKeyCount() == 0)
                continue;
            CurveID id;
            id.path = record.path.c_str();
            id.classID = record.classID;
            id.attribute = record.attribute.c_str();
            id.script = Object::IDToPointer(record.script.GetInstanceID());
            id.hash = record.hash != 0 ? record.hash : ComputeCurveIDHash(id.path, id.attribute);
            const size_t index = static_cast<size_t>(set.Add(id));
            if (index < m_BoundCurves.size())
                state->SetCurve(index, &record.curve);
        }
    }
    // Clones drive what their source drives.
    for (AnimationState* clone : m_States)
    {
        if (!clone->IsClone())
            continue;
        for (AnimationState* source : m_States)
            if (!source->IsClone() && source->GetName() == clone->GetParentName())
                clone->ShareCurves(*source);
    }
    // Masks were reset to 0 above, so the next sample has to recompute them even if the same
    // states are active.
    m_ActiveStateCount = 0;
    m_Dirty &= ~AnimationState::kDirtyBindings;
}

// Callers gather the states' dirty flags first. Bindings are checked before anything is written,
// because they hold raw pointers to their targets.
void Animation::SampleStates()
{
    // The targets are looked up only after some object left the instance ID
    // map; bindings of one target sit together, so each is looked up once per run.
    const uint64_t eraseCount = Object::GetInstanceIDEraseCount();
    if (eraseCount != m_TargetsCheckedAt)
    {
        m_TargetsCheckedAt = eraseCount;
        const Object* checked = nullptr;
        for (const BoundCurve& bound : m_BoundCurves)
        {
            if (bound.targetInstanceID == 0 || bound.targetObject == checked)
                continue;
            checked = bound.targetObject;
            // The ID no longer leads to the same object, so the stored pointer can't be used and
            // all bindings are dropped and made again.
            if (Object::IDToPointer(bound.targetInstanceID) != bound.targetObject)
            {
                ReleaseBoundCurves();
                m_Dirty |= AnimationState::kDirtyBindings;
                // The vector being walked has just been cleared, so the loop has to end.
                break;
            }
        }
    }
    if ((m_Dirty & AnimationState::kDirtyBindings) != 0)
        RebuildBindings();
    if ((m_Dirty & AnimationState::kDirtyOrder) != 0)
        SortStates();
    if (m_BoundCurves.empty())
        return;
    AnimationState* active[kMaxActiveStates];
    size_t count = 0;
    bool overflow = false;
    for (AnimationState* state : m_States)
    {
        if (!IsPlayable(*state) || state->GetBlendMode() != kBlendMix || !state->HasCurves())
            continue;
        // A further state has no mask bit, so the sample switches to the general blend and leaves
        // the cached list alone.
        if (count == kMaxActiveStates)
        {
            overflow = true;
            break;
        }
        active[count++] = state;
    }
    if (overflow)
        BlendMix(true);
    else
    {
        // While the same states stay active in the same order, the masks still hold and this loop
        // is saved.
        if (count != static_cast<size_t>(m_ActiveStateCount) || !std::equal(active, active + count, m_ActiveStates))
        {
            std::copy(active, active + count, m_ActiveStates);
            m_ActiveStateCount = static_cast<int>(count);
            for (size_t b = 0; b < m_BoundCurves.size(); ++b)
            {
                uint32_t mask = 0;
                for (size_t j = 0; j < count; ++j)
                    if (active[j]->GetCurve(b) != nullptr)
                        mask |= 1u << j;
                m_StateMasks[b] = mask;
            }
        }
        if (count > 0)
            BlendMix(false);
    }
    // Must follow the mix, since it adds to the values already on the transforms.
    BlendAdditive();
    const int mask = m_TransformChangeMask | (m_AnimatePhysics ? 0x10 : 0);
    // One notice per affected transform after all writes, however many of its properties changed.
    for (Transform* transform : m_AffectedTransforms)
        transform->NotifyTransformChanged(mask);
}

// Walks the bindings once and blends each over the states that drive it. The fast form takes the
// drivers from m_StateMasks and the cached active list; the general one looks through the curve
// tables of all states. Both must see states in layer order.
void Animation::BlendMix(bool general)
{
    AnimationState* const* states = general ? m_States.data() : m_ActiveStates;
    const size_t count = general ? m_States.size() : static_cast<size_t>(m_ActiveStateCount);
    BlendScratch<float> weightScratch(count);
    BlendScratch<char> countedScratch(count);
    BlendScratch<void* const*> mixedScratch(count);
    BlendScratch<BlendTaker> takerScratch(count);
    float* weights = weightScratch.data;
    char* counted = countedScratch.data;
    void* const** mixed = mixedScratch.data;
    BlendTaker* takers = takerScratch.data;
    // The general blend reads the curve tables of the playable mixing states; the others drive nothing.
    if (general)
        for (size_t j = 0; j < count; ++j)
        {
            const bool mixes = IsPlayable(*states[j]) && states[j]->GetBlendMode() == kBlendMix;
            mixed[j] = mixes ? states[j]->GetCurves() : nullptr;
        }
    // Neighbouring bindings are mostly driven by the same states: the weights
    // are computed once for each run of them.
    bool weighed = false;
    size_t takerCount = 0;
    uint32_t previousMask = 0;
    Object* lastWritten = nullptr;
    const BoundCurve* lastBound = nullptr;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const BoundCurve& bound = m_BoundCurves[b];
        const int kind = GetCurveBindKind(bound);
        if (kind == kCurveUnbound)
            continue;
        if (general)
        {
            bool any = false;
            for (size_t j = 0; j < count; ++j)
            {
                const char drives = mixed[j] != nullptr && mixed[j][b] != nullptr;
                // Weights stay valid only if every state drives this binding exactly as it did the
                // last one; a single difference makes them be computed again.
                weighed = weighed && drives == counted[j];
                counted[j] = drives;
                any = any || drives;
            }
            if (!any)
                continue;
        }
        else
        {
            const uint32_t mask = m_StateMasks[b];
            // Skipped without touching previousMask, so the weights carry over to the next binding
            // with the same drivers.
            if (mask == 0)
                continue;
            if (mask != previousMask)
            {
                for (size_t j = 0; j < count; ++j)
                    counted[j] = (mask & (1u << j)) != 0;
                previousMask = mask;
                weighed = false;
            }
        }
        if (!weighed)
        {
            ComputeLayerWeights(states, count, counted, weights);
            takerCount = 0;
            for (size_t j = 0; j < count; ++j)
            {
                // States fully covered by a higher layer get no share and are not evaluated.
                if (weights[j] <= kWeightEpsilon)
                    continue;
                BlendTaker& taker = takers[takerCount++];
                taker.curves = states[j]->GetCurves();
                taker.time = states[j]->GetWrappedTime();
                taker.weight = weights[j];
            }
            weighed = true;
        }
        WriteBlendedBinding(bound, kind, b, takers, takerCount);
        if (kind == kCurveFloat || kind == kCurveBool)
        {
            // Objects are told when the run of their bindings ends. For targets A, A, B, A is
            // notified on reaching B, and B after the loop.
            if (lastBound != nullptr && bound.targetObject != lastWritten)
                NotifyBoundObject(*lastBound, 0);
            lastWritten = bound.targetObject;
            lastBound = &bound;
        }
    }
    if (lastBound != nullptr)
        NotifyBoundObject(*lastBound, 0);
}

// Adds each additive state's change since its first key to the transform's present value. Weights
// are clamped to 0 to 1 and used directly, without sharing between layers. Only rotation, position
// and scale are handled; additive states don't drive float properties.
void Animation::BlendAdditive()
{
    size_t additiveCount = 0;
    for (AnimationState* state : m_States)
        additiveCount += state->GetBlendMode() == kBlendAdditive && IsPlayable(*state) && state->HasCurves();
    if (additiveCount == 0)
        return;
    BlendScratch<AnimationState*> additiveScratch(additiveCount);
    AnimationState** additive = additiveScratch.data;
    additiveCount = 0;
    for (AnimationState* state : m_States)
        if (state->GetBlendMode() == kBlendAdditive && IsPlayable(*state) && state->HasCurves())
            additive[additiveCount++] = state;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const int kind = GetCurveBindKind(m_BoundCurves[b]);
        Transform* transform = BoundTransform(m_BoundCurves[b]);
        if (kind == kCurveTransformRotation)
        {
            Quaternionf result = transform->GetLocalRotation();
            bool any = false;
            for (size_t a = 0; a < additiveCount; ++a)
            {
                AnimationState* state = additive[a];
                AnimationCurveQuat* curve = static_cast<AnimationCurveQuat*>(state->GetCurve(b));
                if (curve == nullptr)
                    continue;
                const float w = std::min(1.0f, std::max(0.0f, state->GetWeight()));
                // The rotation from the first key to the present one. Key 0 exists because
                // StoreClipCurves stores no curve without keys.
                Quaternionf relative = Conjugate(curve->GetKey(0).value) * curve->EvaluateClamp(state->GetWrappedTime());
                // Picks the sign that lies nearer to identity, so the weighting below takes the
                // shorter way round.
                if (relative.w < 0.0f)
                    relative = relative * -1.0f;
                // Blends linearly from identity to the relative rotation and then normalises:
                // weight 0 gives (0, 0, 0, 1), weight 1 the full rotation.
                const Quaternionf weighted =
                    NormalizedOrIdentity(Quaternionf(w * relative.x, w * relative.y, w * relative.z, w * (relative.w - 1.0f) + 1.0f));
                // Multiplication order matters for rotations, so the result depends on the order
                // of the states.
                result = result * weighted;
                any = true;
            }
            if (any)
                transform->SetLocalRotationDeferred(NormalizedOrIdentity(result));
        }
        else if (kind == kCurveTransformPosition || kind == kCurveTransformScale)
        {
            Vector3f result = kind == kCurveTransformPosition ? transform->GetLocalPosition() : transform->GetLocalScale();
            bool any = false;
            for (size_t a = 0; a < additiveCount; ++a)
            {
                AnimationState* state = additive[a];
                AnimationCurveVec3* curve = static_cast<AnimationCurveVec3*>(state->GetCurve(b));
                if (curve == nullptr)
                    continue;
                const float w = std::min(1.0f, std::max(0.0f, state->GetWeight()));
                // With 1.0 at the first key, 1.5 now and weight 0.5, this adds 0.25. Scale is
                // added the same way, not multiplied.
                result = result + (curve->EvaluateClamp(state->GetWrappedTime()) - curve->GetKey(0).value) * w;
                any = true;
            }
            if (any)
                SetVectorDeferred(*transform, kind, result);
        }
    }
}

void RegisterClass_Animation()
{
    // The base class must be on record before a class that names it as its parent.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Animation, ClassID_Behaviour, "Animation", sizeof(Animation), &AnimationFactory, false,
                          true);
    RegisterRenamedField("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    // Maps the older name onto the flag that Transfer reads for version 2 data.
    RegisterRenamedField("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}
