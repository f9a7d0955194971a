/*
 * Plays another controller's state machines with some clips swapped, looking up the source on each
 * request and falling back to empty or default answers when there is none. Substitution starts
 * from the source's effective clips, so override controllers can be chained and each link adds its
 * own swaps. The animation set is built by the first GetAnimationSet after a change and lives in
 * this controller's own allocator. Changes come in through the setters or as messages from the
 * source and the clips. In each case the users are told first and the set is dropped afterwards.
 */
#include "Runtime/Animation/Controllers/AnimatorOverrideController.h"

#include <cstring>
#include <vector>
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* AnimatorOverrideControllerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AnimatorOverrideController>(label);
}

// Handles both registered messages: a changed source and a changed clip have the same effect here.
void ForwardOverrideChange(Object* receiver, int, MessageData&)
{
    if (AnimatorOverrideController* controller = ObjectCast<AnimatorOverrideController>(receiver))
        controller->OnSourceOrClipChanged();
}

// A reference stored as "PPtr<...>" under the given type name.
template<class TransferFunction>
void TransferOverrideReference(TransferFunction& transfer, int32_t& instanceID, const char* name, const char* typeName)
{
    // The reference travels as a plain Object pointer and takes its stored type from typeName, so
    // one helper serves both clips and controllers.
    PPtr<Object> reference(instanceID);
    transfer.TransferWithTypeString(reference, name, typeName, kNoTransferMetaFlags);
    instanceID = reference.GetInstanceID();
}

// Holds instance IDs, so storing an override never dereferences a clip. Entries created by a read
// start at 0.
struct StoredClipOverride
{
    int32_t original = 0;
    int32_t replacement = 0;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferOverrideReference(transfer, original, "m_OriginalClip", "PPtr<AnimationClip>");
        TransferOverrideReference(transfer, replacement, "m_OverrideClip", "PPtr<AnimationClip>");
    }
};

// The getter returns a reference, so the answer for a missing source needs an object that outlives
// the call. This one is made on first use and shared by all override controllers.
const StateMachineBehaviourVector& EmptyBehaviourList()
{
    static const StateMachineBehaviourVector empty(kMemAnimation);
    return empty;
}

const StateMachineBehaviourVectorDescription& EmptyBehaviourDescription()
{
    static const StateMachineBehaviourVectorDescription empty;
    return empty;
}
}

AnimatorOverrideController::AnimatorOverrideController(MemLabelIdentifier label)
    : RuntimeAnimatorController(label), m_Clips(kMemAnimation), m_AnimationSetBindings(nullptr),
      m_ControllerAllocator(kMemAnimation), m_ControllerNode(this), m_EffectiveClips(kMemAnimation)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // Does nothing when MainThreadCleanup has already dropped the set; otherwise the set must go
    // while its allocator member still exists.
    ClearAnimationSetBindings();
}

void AnimatorOverrideController::MainThreadCleanup()
{
    // Leaves the source's user list first, so the source no longer reaches this controller while
    // it is being taken down. The set is dropped last, after the base class has done its cleanup.
    m_ControllerNode.Clear();
    RuntimeAnimatorController::MainThreadCleanup();
    ClearAnimationSetBindings();
}

void AnimatorOverrideController::OnCreatedOrLoaded(AwakeFromLoadMode)
{
    // Transfer restores only the source's ID, so the link into its user list is made here. Without
    // it, changes of the source would not arrive.
    if (RuntimeAnimatorController* source = GetSourceController())
        source->GetUserList().AddNode(m_ControllerNode);
    NotifyUsers();
}

RuntimeAnimatorController* AnimatorOverrideController::GetSourceController() const
{
    // Resolved anew on each call and not cached, so callers have to allow for null every time.
    RuntimeAnimatorController* source = m_Controller.Dereference();
    // An override controller never plays itself.
    return source != this ? source : nullptr;
}

const trovel::ControllerConstant* AnimatorOverrideController::GetControllerConstant()
{
    // With a chain of override controllers the call passes from link to link until a controller
    // answers with its own blob. The blob stays the property of that controller.
    RuntimeAnimatorController* source = GetSourceController();
    return source != nullptr ? source->GetControllerConstant() : nullptr;
}

AnimationSetBindings* AnimatorOverrideController::GetAnimationSet()
{
    // Without a source the build leaves the set null, so the next request simply tries again.
    if (m_AnimationSetBindings == nullptr)
        BuildAnimationSetBindings();
    return m_AnimationSetBindings;
}

AnimationClipVector AnimatorOverrideController::GetOriginalClipList()
{
    RuntimeAnimatorController* source = GetSourceController();
    AnimationClipVector clips(kMemAnimation);
    if (source != nullptr)
    {
        // If the source is itself an override controller, this is its list after its own swaps.
        // When the inner one plays Run for Walk, the outer one sees Run as the original and must
        // override that.
        const AnimationClipVector& original = source->GetAnimationClips();
        clips.assign(original.begin(), original.end());
    }
    return clips;
}

// Keeps the length and order of the source's list, as the set is built by clip position. With
// clips A, B, C and an override of B by D the result is A, D, C. The returned reference is to
// m_EffectiveClips, which the next call refills.
const AnimationClipVector& AnimatorOverrideController::GetAnimationClips()
{
    AnimationClipVector original = GetOriginalClipList();
    m_EffectiveClips.clear();
    for (const PPtr<AnimationClip>& clip : original)
    {
        PPtr<AnimationClip> effective = clip;
        for (const AnimationClipOverride& entry : m_Clips)
        {
            if (entry.m_OriginalClip == clip)
            {
                // An override that is null or does not load leaves the original in place. The
                // first matching entry decides, even then.
                if (entry.m_OverrideClip.Dereference() != nullptr)
                    effective = entry.m_OverrideClip;
                break;
            }
        }
        m_EffectiveClips.push_back(effective);
    }
    return m_EffectiveClips;
}

// Unlike GetAnimationClips, this does not check whether the override loads. With clips A, B, C and
// a null override for B it gives A, null, C, where the effective list is A, B, C.
AnimationClipVector AnimatorOverrideController::CopyAnimationClips()
{
    AnimationClipVector clips = GetOriginalClipList();
    for (PPtr<AnimationClip>& clip : clips)
    {
        for (const AnimationClipOverride& entry : m_Clips)
        {
            if (entry.m_OriginalClip == clip)
            {
                clip = entry.m_OverrideClip;
                break;
            }
        }
    }
    return clips;
}

EngineString AnimatorOverrideController::StringFromID(uint32_t id)
{
    RuntimeAnimatorController* source = GetSourceController();
    return source != nullptr ? source->StringFromID(id) : EngineString();
}

const StateMachineBehaviourVector& AnimatorOverrideController::GetStateMachineBehaviours()
{
    RuntimeAnimatorController* source = GetSourceController();
    return source != nullptr ? source->GetStateMachineBehaviours() : EmptyBehaviourList();
}

const StateMachineBehaviourVectorDescription& AnimatorOverrideController::GetStateMachineBehaviourVectorDescription()
{
    RuntimeAnimatorController* source = GetSourceController();
    return source != nullptr ? source->GetStateMachineBehaviourVectorDescription() : EmptyBehaviourDescription();
}

bool AnimatorOverrideController::GetMultiThreadedStateMachine()
{
    RuntimeAnimatorController* source = GetSourceController();
    // Without a source the answer is true, the same value a new AnimatorController starts with.
    return source != nullptr ? source->GetMultiThreadedStateMachine() : true;
}

trovel::ControllerConstant* AnimatorOverrideController::BuildClipControllerConstant(AnimationClip* clip,
                                                                                   trovel::memory::Allocator& allocator)
{
    RuntimeAnimatorController* source = GetSourceController();
    return source != nullptr ? source->BuildClipControllerConstant(clip, allocator) : nullptr;
}

bool AnimatorOverrideController::SetSourceController(RuntimeAnimatorController* controller)
{
    const int32_t id = controller != nullptr ? controller->GetInstanceID() : 0;
    // Compares IDs, with 0 for no controller, so clearing an already empty source also returns
    // here, without telling the users or dropping the set.
    if (id == m_Controller.GetInstanceID())
        return true;
    // A source that leads back here would make every clip lookup and change
    // notification go round for ever.
    for (RuntimeAnimatorController* link = controller; link != nullptr;)
    {
        if (link == this)
        {
            ErrorStringWithContext("An override controller cannot override itself, directly or through its source",
                                   GetInstanceID());
            return false;
        }
        // The walk goes on only through override controllers; any other kind ends it. If A has
        // source B and B has source C, giving A to C as its source visits A, B, then C itself, and
        // is refused.
        AnimatorOverrideController* chained = ObjectCast<AnimatorOverrideController>(link);
        link = chained != nullptr ? chained->GetSourceController() : nullptr;
    }
    // The node moves from the old source's user list to the new one's. It has to leave before the
    // ID changes, or the old source would go on notifying this controller.
    m_ControllerNode.Clear();
    m_Controller.SetInstanceID(id);
    if (RuntimeAnimatorController* source = GetSourceController())
        source->GetUserList().AddNode(m_ControllerNode);
    NotifyUsers();
    ClearAnimationSetBindings();
    return true;
}

AnimationClip* AnimatorOverrideController::FindOriginalClipByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Searches the source's clips, not the overrides, so a replacement cannot be found by its own
    // name. The comparison is case-sensitive, references that do not load are passed over, and the
    // first of several clips with the same name wins.
    for (const PPtr<AnimationClip>& reference : GetOriginalClipList())
    {
        AnimationClip* clip = reference.Dereference();
        if (clip != nullptr && std::strcmp(clip->GetName(), name) == 0)
            return clip;
    }
    return nullptr;
}

AnimationClip* AnimatorOverrideController::GetClipByName(const char* name, bool effective)
{
    AnimationClip* original = FindOriginalClipByName(name);
    if (original == nullptr)
        return nullptr;
    for (const AnimationClipOverride& entry : m_Clips)
    {
        // Matching goes by the original's instance ID, so two clips that share a name keep
        // separate entries.
        if (entry.m_OriginalClip.GetInstanceID() != original->GetInstanceID())
            continue;
        AnimationClip* replacement = entry.m_OverrideClip.Dereference();
        // For an entry whose override is null, the effective lookup gives the original and the
        // other gives null. That null tells a caller that an entry exists but has no clip that
        // loads.
        if (effective)
            return replacement != nullptr ? replacement : original;
        return replacement;
    }
    return original;
}

// Passing a null clip does not remove the entry; it stays with a null override, and
// GetAnimationClips then plays the original again.
void AnimatorOverrideController::SetClipByName(const char* name, AnimationClip* clip)
{
    AnimationClip* original = FindOriginalClipByName(name);
    if (original == nullptr)
        return;
    bool found = false;
    for (AnimationClipOverride& entry : m_Clips)
    {
        if (entry.m_OriginalClip.GetInstanceID() == original->GetInstanceID())
        {
            entry.m_OverrideClip = PPtr<AnimationClip>(clip);
            found = true;
            break;
        }
    }
    // A new entry is added only when none matched, so this method keeps at most one entry per
    // original clip. The lookups rely on that, since they stop at the first match.
    if (!found)
    {
        AnimationClipOverride entry;
        entry.m_OriginalClip = PPtr<AnimationClip>(original);
        entry.m_OverrideClip = PPtr<AnimationClip>(clip);
        m_Clips.push_back(entry);
    }
    NotifyUsers();
    ClearAnimationSetBindings();
}

void AnimatorOverrideController::BuildAnimationSetBindings()
{
    // The pointer is about to be overwritten, so an older set is destroyed first. Calling this
    // twice therefore leaves one set, not two.
    ClearAnimationSetBindings();
    const trovel::ControllerConstant* constant = GetControllerConstant();
    // Without a source there is nothing to build. The overrides are kept: a
    // source that is still loading, or set again later, gets them back.
    if (constant == nullptr)
        return;
    RegisterClipDependencies();
    // Built over the effective clips and in this controller's own allocator, so it is separate
    // from any set the source builds for itself.
    m_AnimationSetBindings = BuildControllerAnimationSet(constant, GetAnimationClips(), m_ControllerAllocator);
}

void AnimatorOverrideController::ClearAnimationSetBindings()
{
    // May be called at any time, also with no set. Clearing the pointer is what makes the next
    // GetAnimationSet build again.
    if (m_AnimationSetBindings != nullptr)
        DestroyAnimationSetBindings(m_AnimationSetBindings, m_ControllerAllocator);
    m_AnimationSetBindings = nullptr;
}

// Users free their records, which still read the set, on the message: the
// set goes only after they have heard it (every change below does the same).
void AnimatorOverrideController::OnSourceOrClipChanged()
{
    NotifyUsers();
    ClearAnimationSetBindings();
}

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    int32_t source = m_Controller.GetInstanceID();
    TransferOverrideReference(transfer, source, "m_Controller", "PPtr<RuntimeAnimatorController>");
    // Sets only the ID. The link to the source waits for OnCreatedOrLoaded, when objects can be
    // looked up.
    m_Controller.SetInstanceID(source);
    std::vector<StoredClipOverride> stored(m_Clips.size());
    for (size_t i = 0; i < m_Clips.size(); ++i)
    {
        stored[i].original = m_Clips[i].m_OriginalClip.GetInstanceID();
        stored[i].replacement = m_Clips[i].m_OverrideClip.GetInstanceID();
    }
    transfer.Transfer(stored, "m_Clips");
    // A plain write ends here. A read brings new entries and a remap new IDs, so both have to be
    // copied back into m_Clips.
    if (!transfer.IsReading() && !transfer.IsRemapPPtrTransfer())
        return;
    m_Clips.resize_initialized(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
    {
        m_Clips[i].m_OriginalClip.SetInstanceID(stored[i].original);
        m_Clips[i].m_OverrideClip.SetInstanceID(stored[i].replacement);
    }
}
IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)
INSTANTIATE_OBJECT_TRANSFER(AnimatorOverrideController)

void RegisterClass_AnimatorOverrideController()
{
    if (Object::GetClassRecord(ClassID_RuntimeAnimatorController) == nullptr)
        RegisterClassByID(ClassID_RuntimeAnimatorController);
    Object::RegisterClass(ClassID_AnimatorOverrideController, ClassID_RuntimeAnimatorController,
                          "AnimatorOverrideController", sizeof(AnimatorOverrideController),
                          &AnimatorOverrideControllerFactory, false, false);
}

void InitializeClass_AnimatorOverrideController()
{
    // The first message reports a change of the source, the second a change of a clip. Both are
    // needed, since a replacement clip need not be among the source's clips.
    RegisterMessageHandler(ClassID_AnimatorOverrideController, kOnDidModifyAnimatorController, &ForwardOverrideChange, 0);
    RegisterMessageHandler(ClassID_AnimatorOverrideController, kOnDidModifyMotion, &ForwardOverrideChange, 0);
}
