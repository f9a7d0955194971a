#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorParameters.h"
#include "Runtime/Animation/Animator/AvatarPlayback.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/Prefetch.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/GameObject/ListenerList.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Avatar;
class Renderer;
class Transform;
class RuntimeAnimatorController;
struct AnimatorControllerRecords;
namespace trovel { struct HumanPose; struct LayerConstant; struct SkeletonPose; struct xform; }
ORVIX_PPTR_TYPE_STRING(Avatar)
ORVIX_PPTR_TYPE_STRING(RuntimeAnimatorController)

// What scripts receive of a layer's state (AnimatorStateInfo; 28 bytes).
struct AnimatorStateInfoRecord
{
    int32_t m_NameID;
    int32_t m_PathID;
    int32_t m_FullPathID;
    float m_NormalizedTime;
    float m_Length;
    int32_t m_TagID;
    int32_t m_Loop;
};
static_assert(sizeof(AnimatorStateInfoRecord) == 28, "seven words, as the managed record");

// The running transition of a layer (AnimatorTransitionInfo; 24 bytes).
struct AnimatorTransitionInfoRecord
{
    int32_t m_FullPathID;
    int32_t m_UserID;
    int32_t m_ID;
    float m_NormalizedTime;
    bool m_AnyState;
    int32_t m_TransitionType;
};
static_assert(sizeof(AnimatorTransitionInfoRecord) == 24, "sequential managed layout");

// One clip of a state and its weight (AnimatorClipInfo; 8 bytes).
struct AnimatorClipInfoRecord
{
    int32_t m_ClipInstanceID; // 0 when the clip is gone
    float m_Weight;
};
static_assert(sizeof(AnimatorClipInfoRecord) == 8, "instance ID and weight");

// The window of a target match on a state at normalized time `stateTime`: start..end of its
// present loop, from now when the window has begun, or of the next loop when it has passed.
void MatchTargetWindow(float stateTime, float start, float end, float& begin, float& finish);

// A parameter as `Animator.parameters` lists it, with its declared default.
struct AnimatorParameterRecord
{
    std::string name;
    int32_t type = 1;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

// Class 95: plays an animator controller on its game object. Holds the
// script-facing settings, the root-motion readouts of the last evaluation,
// and the layer, state-request and parameter operations over the runtime
// records that binding the controller creates.
class Animator : public Behaviour
{
public:
    explicit Animator(MemLabelIdentifier label);
    ~Animator() override;
    void MainThreadCleanup() override;

    ORVIX_DECLARE_CLASS_ID(Animator)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;

    enum CullingMode { kCullAlwaysAnimate = 0, kCullUpdateTransforms = 1, kCullCompletely = 2 };
    enum UpdateMode { kUpdateNormal = 0, kUpdateAnimatePhysics = 1, kUpdateUnscaledTime = 2 };

    // --- Assets ---------------------------------------------------------------------------------
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    // A different controller drops the bindings, binds anew and re-registers.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    Avatar* GetAvatar() const;
    // The same for the avatar.
    void SetAvatar(Avatar* avatar);

    // --- Settings -------------------------------------------------------------------------------
    int GetCullingMode() const { return m_CullingMode; }
    // A change refreshes the culling state.
    void SetCullingMode(int mode);
    int GetUpdateMode() const { return m_UpdateMode; }
    // A listed Animator moves to the manager list of its new mode.
    void SetUpdateMode(int mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetLinearVelocityBlending(bool blend) { m_LinearVelocityBlending = blend; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    // A change drops the bindings; the next pass binds for the new form.
    void SetHasTransformHierarchy(bool has);
    // The transform that plays the avatar's root: the descendant that best matches the avatar
    // skeleton, else the game object's own Transform; null without a game object.
    Transform* GetAvatarRoot() const;
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool log) { m_LogWarnings = log; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }
    RecorderMode GetRecorderMode() const { return m_RecorderMode; }

    // --- Recorder: every update's runtime state kept, then replayed at a chosen time ---------
    // Bound and not playing back: drops the frames, prepares `frameCount` slots (0 or less: no
    // limit) and records.
    void StartRecording(int frameCount);
    void StopRecording() { m_RecorderMode = kRecorderIdle; }
    // Playback, unless recording.
    void StartPlayback();
    void StopPlayback() { m_RecorderMode = kRecorderIdle; }
    // The last time set while playing back, -1 otherwise.
    float GetPlaybackTime() const { return m_RecorderMode == kRecorderPlayback ? m_RecorderTime : -1.0f; }
    // Restores the frame for `time`, only while playing back.
    void SetPlaybackTime(float time);
    float GetRecorderStartTime() const { return m_Playback.GetFirstFrameTime(); }
    float GetRecorderStopTime() const { return m_Playback.GetLastFrameTime(); }
    const AvatarPlayback& GetPlayback() const { return m_Playback; }
    // After the write-back: a frame, when recording with a speed of 0 or more.
    void CaptureRecorderFrame(float deltaTime);
    // Puts the frame for `time` back into the runtime state; the next
    // evaluation advances it by what remains to `time`.
    void RestoreFrame(float time);
    float GetPendingPlaybackStep() const { return m_PendingPlaybackStep; }

    // --- Evaluation settings and readouts of a bound Animator (0, false or neutral unbound) -------
    float GetFeetPivotActive() const;
    void SetFeetPivotActive(float value);
    bool GetStabilizeFeet() const;
    void SetStabilizeFeet(bool value);
    bool GetLayersAffectMassCenter() const;
    void SetLayersAffectMassCenter(bool value);
    float GetPivotWeight() const;
    float GetGravityWeight() const;
    // The human avatar's foot-bottom height of that side; 0 without one.
    float GetFeetBottomHeight(bool left) const;
    // The avatar root in the world, where root motion has taken it.
    Vector3f GetRootPosition() const;
    void SetRootPosition(const Vector3f& position);
    Quaternionf GetRootRotation() const;
    void SetRootRotation(const Quaternionf& rotation);

    // --- Root motion readouts (left by the last evaluation) -------------------------------------
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Vector3f& GetAngularVelocity() const { return m_AngularVelocity; }
    const Vector3f& GetPivotPosition() const { return m_PivotPosition; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    // A goal's (targets 2-5) in the bone's frame, as its IK rotation.
    Quaternionf GetTargetRotation() const;
    bool IsMatchingTarget() const { return m_MatchStartTime >= 0.0f; }
    // Starts matching `target` (0 root, 1 body, 2-5 the goals) at `position` and `rotation` over
    // the window start..end of layer 0's current state, in its present loop or, when the window
    // has passed, the next one. Target 6 or above logs "Invalid Target Index"; ignored while a
    // match runs, unbound, while layer 0 is in a transition, or past the end of a state that
    // does not loop.
    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int target, const Vector3f& positionWeight,
                     float rotationWeight, float start, float end);
    // Target 6 or above logs "Invalid Target Index" and stores nothing.
    void SetTarget(int target, float normalizedTime);
    float GetMatchStartTime() const { return m_MatchStartTime; }
    int GetMatchTargetIndex() const { return m_MatchTargetIndex; }
    float GetMatchTargetTime() const { return m_MatchTargetTime; }
    const Quaternionf& GetMatchRotation() const { return m_MatchRotation; }
    // True: the next evaluation puts the part on its target and ends the match; false: it ends now.
    void InterruptMatchTarget(bool completeMatch);
    // Pass flag bit 2 is set while a layer's IK pass runs.
    bool CheckIfInIKPass() const { return (m_PassFlags & kIKPassFlag) != 0; }

    // --- Layers and state requests --------------------------------------------------------------
    // Bound: the controller's runtime memory exists.
    bool IsBound() const { return m_Records != nullptr; }
    // A pass over many Animators waits on memory more than it works: a step
    // starts by chasing the Animator, then its records and game object. A
    // pass asks for these lines a few Animators ahead, the Animator's own
    // first (the second reads the records' address from it).
    // Only the hot lines, those up to m_Behaviours (see the fields).
    void PrefetchObject() const
    {
        PrefetchBytes(this, reinterpret_cast<const char*>(&m_Behaviours + 1) - reinterpret_cast<const char*>(this));
    }
    void PrefetchRecords() const;
    // What the transform write reads beyond the records, asked for in stages
    // a write pass runs an Animator apart, each reading what the one before
    // asked for: 0 the bindings and the evaluation, 1 the write targets and
    // the lean clip's memory, 2 the first transforms.
    void PrefetchForWrite(int stage) const;
    // The same for the first pass's steps: 0 the records' arrays, the
    // evaluation and the game object's component list, 1 the state
    // machines' memory, output and scratch, and the Transform's pose.
    void PrefetchForEvaluation(int stage) const;
    // Changes whenever the runtime memory is made or dropped: a pass that
    // runs script code checks it to know its records are still the ones it took.
    uint32_t GetBindingGeneration() const { return m_BindingGeneration; }
    // Builds the controller's runtime records; nothing without an active
    // game object or a controller with a blob.
    void Bind();
    void ClearBindings();
    int GetLayerCount() const;
    // An invalid layer reads 1 for layer 0 and 0 otherwise.
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    // Play (duration 0) and CrossFade: the layer's request for the next evaluation.
    void GotoState(int layer, int stateID, float normalizedTime, float transitionDuration);

    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateID) const;
    // The layer's name from the controller's name table; empty for an invalid layer.
    std::string GetLayerName(int layer) const;
    // The first layer whose name ID is the CRC-32 of `name` cut to 127 bytes; -1 for none.
    int GetLayerIndex(const std::string& name) const;
    enum StateInfoKind { kCurrentState = 0, kNextState = 1, kExitState = 2 };
    // Fills the record of the layer's current, next or last exited state; false (record zeroed) when
    // there is none. The exited state reports normalized time 1.
    bool GetAnimatorStateInfo(int layer, StateInfoKind kind, AnimatorStateInfoRecord& info) const;
    bool GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfoRecord& info) const;
    // The clips of the layer's current or next state (not the exited one), weighted by the transition's progress.
    void GetAnimatorClipInfo(int layer, StateInfoKind kind, dynamic_array<AnimatorClipInfoRecord>& clips) const;
    // The name the controller's table holds for a hash; empty when unknown.
    std::string ResolveHash(int hash) const;

    // --- Update and binding ---------------------------------------------------------------------
    // A manual step of `deltaTime` seconds (scripts' Animator.Update).
    void Update(float deltaTime);
    void Rebind();
    bool EnsureBound();
    // Clip statistics text; "Not initialized" while not bound.
    std::string GetStats();

    // --- Update pipeline (AnimatorManager) ------------------------------------------------------
    bool HasController() const;
    // Position in the manager's normal or physics list; -1 when not listed.
    int GetListIndex(bool physics) const { return physics ? m_PhysicsListIndex : m_NormalListIndex; }
    void SetListIndex(bool physics, int index) { (physics ? m_PhysicsListIndex : m_NormalListIndex) = index; }
    // The passes' steps for one Animator, in the order the manager runs them.
    // First pass: the step's input (main thread); the state machines (main
    // thread unless the controller steps them in the job); the evaluation job
    // (layers and root motion; touches only this Animator's records); clip
    // events (main thread).
    void PrepareInput(float deltaTime);
    bool StepsStateMachinesInJob() const;
    // Whether the state machines' step sends behaviours their messages, which runs script code.
    bool StateMachineStepRunsScripts() const;
    // Whether the pass after the evaluation may fire clip events or send
    // behaviours their state messages; neither changes without script code.
    bool HasEventsOrBehaviours() const;
    // Whether a script of the game object hears OnAnimatorMove.
    bool HasAnimatorMoveScripts() const;
    void EvaluateStateMachines();
    void EvaluateJob();
    void FireAnimationEvents();
    // Second pass: the transforms' write-back job, then the values that must
    // be written on the main thread and the transforms' change messages.
    void MarkWritePending();
    void WriteTransformsJob();
    void FinishWriteBack(float deltaTime);
    // After its write job: whether FinishWriteBack has nothing to do that
    // reaches beyond this Animator (its write settled every transform change;
    // no float or reference binding, rig or curve-only clip to pose).
    bool FinishesAloneAfterWrite() const;
    // Culling: always visible in mode 0; otherwise visible while one of the
    // renderers at or below the game object is. Invisible, mode 1 skips the
    // write-back and mode 2 the whole update (but for a first evaluation).
    bool IsVisibleForCulling() const { return m_Visible; }
    // Lists the renderers below the game object and listens to them again.
    void RefreshCulling();
    bool IsCulledCompletely() const;
    // The first evaluation with time ends in the second pass.
    void EndFirstEvaluation(float deltaTime);
    // Human avatars: the evaluated pose onto the skeleton (retarget, the feet's
    // IK), before the scripts' IK passes; job-safe.
    void RetargetJob();
    // OnAnimatorIK for `layer` when the Animator has a human rig whose layer asks for it.
    bool NeedsIKPass() const;
    bool LayerHasIKPass(int layer) const;
    void DoIKPass(int layer);
    // The controller or the avatar told its users it changed: the records go, the next pass binds anew.
    void OnControllerModified();
    // A script or body moved the Transform: the avatar root follows (Transform change bits).
    void OnTransformChanged(int mask);
    // Hands the step's root motion to a script's OnAnimatorMove, or to a body
    // or the Transform when the Animator applies root motion itself.
    void ApplyRootMotion();
    // Sends the state messages of `mask` (BehaviourMessageMask bits) that the
    // last step left on each layer's current and next state to their
    // state-machine behaviours; true when some behaviour method ran.
    bool SendStateMachineMessages(int32_t mask);
    // Instance IDs of the state-machine behaviours of the bound controller:
    // this Animator's copies, made on first use (see MakeBehaviourCopies).
    const dynamic_array<int32_t>& GetStateMachineBehaviours()
    {
        MakeBehaviourCopies();
        return m_Behaviours;
    }

    // --- Parameters -----------------------------------------------------------------------------
    AnimatorParameterView GetParameterView() const;
    // One record per declared parameter, in the controller's order; none while not bound.
    void GetParameters(std::vector<AnimatorParameterRecord>& parameters) const;

    // --- Goals of a humanoid: a generic Animator answers with the defaults ------------------------
    // Index above 3: "Invalid Goal Index" is reported and false returned.
    bool CheckGoalIndex(int goal) const;
    // Bound on a human avatar.
    bool IsHuman() const;
    // An avatar holding its runtime data is set: the hierarchy can be optimised.
    bool IsOptimizable() const;
    // The avatar has a human with a skeleton, bound or not; its scale (1 without one).
    bool HasHumanAvatar() const;
    float GetHumanScale() const;
    // Goals 0-3 (left foot, right foot, left hand, right hand) and their hints, read and
    // written only during the IK pass of a human Animator; otherwise getters give zero or the
    // identity and setters do nothing. A bad index is reported (CheckGoalIndex). Positions are
    // in the world; rotations in the bone's frame.
    Vector3f GetIKPosition(int goal) const;
    void SetIKPosition(int goal, const Vector3f& position);
    Quaternionf GetIKRotation(int goal) const;
    void SetIKRotation(int goal, const Quaternionf& rotation);
    float GetIKPositionWeight(int goal) const;
    void SetIKPositionWeight(int goal, float weight);
    float GetIKRotationWeight(int goal) const;
    void SetIKRotationWeight(int goal, float weight);
    Vector3f GetIKHintPosition(int hint) const;
    void SetIKHintPosition(int hint, const Vector3f& position);
    float GetIKHintPositionWeight(int hint) const;
    void SetIKHintPositionWeight(int hint, float weight);
    void SetLookAtPosition(const Vector3f& position);
    // Stored as (clamp, weight x body, weight x head, weight x eyes).
    void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight);
    // The human pose the last evaluation left (goals as scripts set them in the IK pass); null
    // unless human.
    const trovel::HumanPose* GetHumanPose() const { return ScriptPose(false); }
    // Without a transform hierarchy, the skeleton pose in the world that this frame's write-back
    // left (for skinning and the exposed transforms); null with a hierarchy or unbound. Before
    // the write-back, given `temporary`, the avatar's default pose placed at the root, which the
    // caller frees with ReleaseGlobalSkeletonPose; without `temporary`, null.
    const trovel::SkeletonPose* GetGlobalSkeletonPose(trovel::SkeletonPose** temporary = nullptr) const;
    // Null is ignored.
    static void ReleaseGlobalSkeletonPose(trovel::SkeletonPose* temporary);
    // The last job that reads this Animator's pose (a skinned mesh's skin
    // matrices). A renderer chains its job after the one held here and puts
    // its own in its place; the Animator waits for it before it evaluates,
    // writes its pose again or drops its records.
    JobFence& GetEvaluationFence() { return m_EvaluationFence; }
    void SyncEvaluationFence()
    {
        if (!m_EvaluationFence.IsEmpty())
            SyncFence(m_EvaluationFence);
    }
    // The transform a human bone (0-53) drives on a bound human Animator; null otherwise.
    Transform* GetBoneTransform(int humanBone) const;
    // Whether `transform` plays a node of the bound avatar's skeleton.
    bool IsBoneTransform(const Transform* transform) const;
    // The body (hips) frame of a human Animator's pose; zero and the identity otherwise.
    Vector3f GetBodyPosition() const;
    void SetBodyPosition(const Vector3f& position);
    Quaternionf GetBodyRotation() const;
    void SetBodyRotation(const Quaternionf& rotation);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Where root motion has taken the avatar root, in the world (unit scale).
    trovel::xform AvatarX() const;
    // Replaces the controller's behaviours in the list by this Animator's
    // copies, once per bind. Deferred from the bind: an Animator loaded with
    // its controller binds before the behaviours' scripts are ready, and a
    // copy of a behaviour without its script would hear nothing.
    void MakeBehaviourCopies();
    static void OnRendererEvent(void* userData, Object* object, int eventKind);
    void ClearCullingRenderers();
    // Links this Animator into the controller's and the avatar's user lists, or unlinks it.
    void RegisterAsControllerUser();
    // After a new controller or avatar: bind anew and take the manager list that fits.
    void RebindAndReregister();
    // Leaves the manager and, while the behaviour counts as added, joins the list of its mode.
    void Reregister();
    // Listed exactly while the behaviour counts as added and a controller is referenced.
    void UpdateManagerRegistration();
    enum { kIKPassFlag = 4 };
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // Clips without a muscle clip are posed from their curves (main thread).
    void PoseCurveOnlyClips();
    void Deactivate(int operation) override;
    // Valid: bound, inside the layer count, with a state machine. A bound
    // Animator reports an index outside the count.
    [[nodiscard]] bool ValidateLayerIndex(int layer) const;
    // The layer check alone (bound, inside the count, reported as above; a
    // machine index other than none): the layer, or null. Its machine index
    // may still lie past the controller's machines.
    const trovel::LayerConstant* CheckedLayer(int layer) const;
    // Layer 0 plays the state the running match began on, outside a transition.
    bool IsMatchedStatePlaying() const;
    // Inside the evaluation, after the layers: moves the step's root motion by its share of
    // the match window so the matched part nears its target, and ends the match at the window's end.
    void StepTargetMatch();
    // The human pose scripts edit: null unless human (and, when asked, in the IK pass).
    trovel::HumanPose* ScriptPose(bool inIKPass) const;

    // Hot first: what the passes read of every Animator on every frame lies
    // in the object's first lines, up to m_Behaviours, which the passes ask
    // for ahead of each Animator; the rest (the playback buffer, the match
    // and rig readouts, the links) is read by scripts or on binding. Walking
    // a thousand Animators several times a frame, every line more is one
    // more fetch per Animator and walk.
    int m_NormalListIndex;
    int m_PhysicsListIndex;
    int m_CullingMode;
    int m_UpdateMode;
    uint32_t m_PassFlags;
    bool m_ApplyRootMotion;
    bool m_LinearVelocityBlending;
    bool m_HasTransformHierarchy;
    bool m_AllowConstantClipSamplingOptimization;
    bool m_LogWarnings;
    bool m_FireEvents;
    float m_Speed;
    RecorderMode m_RecorderMode;
    float m_RecorderTime;
    float m_PendingPlaybackStep;
    AnimatorControllerRecords* m_Records; // null while not bound
    bool m_Visible;
    bool m_MatchCompleted;
    bool m_BehaviourCopiesPending;        // m_Behaviours still lists the controller's own
    uint32_t m_BindingGeneration;
    JobFence m_EvaluationFence;

    Vector3f m_DeltaPosition;
    Quaternionf m_DeltaRotation;
    Vector3f m_Velocity;
    Vector3f m_AngularVelocity;
    // The avatar root frame: where root motion has taken the object.
    Vector3f m_RootPosition;
    Quaternionf m_RootRotation;
    // The object's lossy world scale: root motion travels in it.
    Vector3f m_RootScale;
    float m_MatchStartTime; // -1: no match in progress
    // The evaluation's target request: what is matched and by which normalized time.
    int32_t m_MatchTargetIndex;
    float m_MatchTargetTime;
    dynamic_array<int32_t> m_Behaviours; // taken from the controller on every bind; the last hot field

    Vector3f m_PivotPosition;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    int32_t m_MatchedStateHash; // the current state's name when the match began; -1 none
    Vector3f m_MatchPosition;
    Quaternionf m_MatchRotation;
    Vector3f m_MatchPositionWeight;
    float m_MatchRotationWeight;
    AvatarPlayback m_Playback;

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    ListenerListNode m_ControllerNode;    // this Animator in its controller's user list
    ListenerListNode m_AvatarNode;        // and in its avatar's
    dynamic_array<Renderer*> m_CullingRenderers; // each listened to while listed
};

void RegisterClass_Animator();
// The Animator's message handlers.
void InitializeClass_Animator();
