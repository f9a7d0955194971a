/*
 * Loads, holds and hands out a compiled controller blob together with the clips, path strings and
 * behaviours that go with it. Transfer reads them in stored order and CheckLoadedConstant then
 * decides whether the blob is kept. OnCreatedOrLoaded or the first GetAnimationSet turns blob and
 * clips into the animation set through BuildControllerAnimationSet, which takes the allocator as
 * an argument and so serves other controllers too. Blob and set share m_Allocator, so the set has
 * to be destroyed before that allocator is reset. The small Stored structs at the top only give
 * the serialized data its type names and layout.
 */
#include "Runtime/Animation/Controllers/AnimatorController.h"

#include <algorithm>
#include <vector>
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Avatars/PathTable.h"
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Controllers/ControllerConstantTransfer.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const size_t kControllerBlockSize = 4096;
// Written through SetVersion. Transfer tests for version 4 and older to find the former behaviour
// list, so the two numbers belong together.
const int kAnimatorControllerVersion = 5;

Object* AnimatorControllerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AnimatorController>(label);
}

// A reference stored under its class's type name; the reference walk sees it.
template<class T>
struct StoredReference
{
    PPtr<T> reference;
    static const char* GetTypeString();
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Only the instance ID crosses, so storing a reference never dereferences it. The ID is
        // put back afterwards because a read or a remap may have changed it.
        int32_t instanceID = reference.GetInstanceID();
        transfer.TransferPPtr(instanceID);
        reference.SetInstanceID(instanceID);
    }
};
// There is no general definition of GetTypeString, so TransferReferences links only for the types
// specialized here. Another reference type needs its own line.
template<>
const char* StoredReference<AnimationClip>::GetTypeString() { return "PPtr<AnimationClip>"; }
// Behaviours are held as plain Object references in memory but are stored under the MonoBehaviour
// type name.
template<>
const char* StoredReference<Object>::GetTypeString() { return "PPtr<MonoBehaviour>"; }

// Passes a reference list through a temporary copy whose elements carry the stored type name.
// Reading five entries into a list of three leaves five: the copy takes the stored length and the
// list is resized to match.
template<class T, class TransferFunction>
void TransferReferences(TransferFunction& transfer, dynamic_array<PPtr<T> >& references, const char* name)
{
    std::vector<StoredReference<T> > stored(references.size());
    for (size_t i = 0; i < references.size(); ++i)
        stored[i].reference = references[i];
    transfer.Transfer(stored, name);
    // A plain write leaves the list as it was. A remap is not a read, yet it changes IDs in the
    // copy, so it has to go on to the copy back.
    if (!transfer.IsReading() && !transfer.IsRemapPPtrTransfer())
        return;
    references.resize_initialized(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        references[i] = stored[i].reference;
}

struct StoredStateKey
{
    // Points at the key to be filled, so a read writes straight into it and needs no copy back.
    // The wrapper must not outlive that key.
    StateKey* key;
    static const char* GetTypeString() { return "StateKey"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key->m_StateID, "m_StateID");
        transfer.Transfer(key->m_LayerIndex, "m_LayerIndex");
    }
};

struct StoredStateRange
{
    StateRange* range;
    static const char* GetTypeString() { return "StateRange"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(range->m_StartIndex, "m_StartIndex");
        transfer.Transfer(range->m_Count, "m_Count");
    }
};

struct StoredRangePair
{
    StateKey first;
    StateRange second;
    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Both wrappers point at this pair's own members, so the pair can sit in a vector and
        // still be moved: the pointers are made afresh on each transfer.
        StoredStateKey key = {&first};
        StoredStateRange range = {&second};
        transfer.Transfer(key, "first");
        transfer.Transfer(range, "second");
    }
};

struct StoredBehaviourDescription
{
    StateMachineBehaviourVectorDescription* description;
    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The ranges are copied into wrappers because the stored form is a map of pairs with its
        // own type names, while memory holds a flat list of key and range.
        std::vector<StoredRangePair> ranges(description->m_StateMachineBehaviourRanges.size());
        for (size_t i = 0; i < ranges.size(); ++i)
        {
            ranges[i].first = description->m_StateMachineBehaviourRanges[i].first;
            ranges[i].second = description->m_StateMachineBehaviourRanges[i].second;
        }
        transfer.TransferWithTypeString(ranges, "m_StateMachineBehaviourRanges", CommonString(map), kNoTransferMetaFlags);
        if (transfer.IsReading())
        {
            // The old ranges go first, since push_back would otherwise add the loaded ones behind
            // them. The order of the stored entries is kept.
            description->m_StateMachineBehaviourRanges.clear();
            for (const StoredRangePair& pair : ranges)
                description->m_StateMachineBehaviourRanges.push_back(std::make_pair(pair.first, pair.second));
        }
        transfer.Transfer(description->m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    }
};

// The former behaviour list entry of version 4 and older.
struct StoredBehaviourInfo
{
    StoredReference<Object> m_Behaviour;
    static const char* GetTypeString() { return "StateMachineBehaviourInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Behaviour, "m_Behaviour"); }
};

// Tells Transfer at compile time whether it runs on the type tree reader. Every other transfer
// type gets this general answer, so it never touches the former behaviour list.
template<class TransferFunction>
bool IsAnimatorControllerTypeTreeRead(const TransferFunction&) { return false; }
template<>
bool IsAnimatorControllerTypeTreeRead<TypeTreeReader>(const TypeTreeReader&) { return true; }

void ForwardMotionChange(Object* receiver, int, MessageData&)
{
    if (AnimatorController* controller = ObjectCast<AnimatorController>(receiver))
        controller->NotifyUsers();
}
}

AnimatorController::AnimatorController(MemLabelIdentifier label)
    : RuntimeAnimatorController(label), m_AnimationClips(kMemAnimation), m_Allocator(kControllerBlockSize),
      m_Controller(nullptr), m_ControllerSize(0), m_AnimationSet(nullptr), m_MultiThreadedStateMachine(true),
      m_StateMachineBehaviours(kMemAnimation)
{
}

AnimatorController::~AnimatorController()
{
    // The set lives in m_Allocator, so it is taken down while that memory is still there. After
    // MainThreadCleanup the pointer is already null and this step is skipped.
    if (m_AnimationSet != nullptr)
        DestroyAnimationSetBindings(m_AnimationSet, m_Allocator);
    m_AnimationSet = nullptr;
    m_Controller = nullptr;
    m_Allocator.Reset();
}

void AnimatorController::Reset()
{
    // Same order as in the destructor: set first, then the pointers, then the memory they pointed
    // into. Nothing may keep a blob or set pointer past the allocator's Reset.
    if (m_AnimationSet != nullptr)
        DestroyAnimationSetBindings(m_AnimationSet, m_Allocator);
    m_AnimationSet = nullptr;
    m_Controller = nullptr;
    m_ControllerSize = 0;
    m_TOS.clear();
    m_Allocator.Reset();
    m_AnimationClips.clear();
    m_StateMachineBehaviours.clear();
    m_StateMachineBehaviourVectorDescription = StateMachineBehaviourVectorDescription();
    m_MultiThreadedStateMachine = true;
}

void AnimatorController::MainThreadCleanup()
{
    // Users unbind on the message and may still read the controller then, so
    // it is emptied only after they have heard it.
    NotifyUsers();
    Reset();
    UnlinkAll();
    NamedObject::MainThreadCleanup();
}

void AnimatorController::OnCreatedOrLoaded(AwakeFromLoadMode)
{
    // An existing set is kept, so a second call builds nothing. Without a blob, as after a refused
    // load, there is nothing to build from.
    if (m_AnimationSet != nullptr || m_Controller == nullptr)
        return;
    RegisterClipDependencies();

    m_AnimationSet = BuildControllerAnimationSet(m_Controller, m_AnimationClips, m_Allocator);
}

AnimationSetBindings* AnimatorController::GetAnimationSet()
{
    // A null set beside a valid blob means that SetAnimationClips or SetControllerConstant dropped
    // it, or that it was never built. Without a blob the result is null, and callers have to
    // expect that.
    if (m_AnimationSet != nullptr || m_Controller == nullptr)
        return m_AnimationSet;
    // Users keep pointers to the clips: each clip's change or end reaches them through here.
    RegisterClipDependencies();
    m_AnimationSet = BuildControllerAnimationSet(m_Controller, m_AnimationClips, m_Allocator);
    return m_AnimationSet;
}

void AnimatorController::SetAnimationClips(const AnimationClipVector& clips)
{
    m_AnimationClips = clips;
    if (m_AnimationSet != nullptr)
        DestroyAnimationSetBindings(m_AnimationSet, m_Allocator);
    m_AnimationSet = nullptr;
    // Bound Animators point into the old set.
    NotifyUsers();
}

// Resolves the clips, flattens each layer's skeleton mask into two parallel arrays and passes both
// on to BuildAnimationSet. The result belongs to the given allocator and has to be destroyed with
// the same one. A null constant gives null.
AnimationSetBindings* BuildControllerAnimationSet(const trovel::ControllerConstant* constant,
                                                  const AnimationClipVector& clips, trovel::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return nullptr;
    // Every slot starts as null and is filled by position. A clip that does not resolve stays as a
    // null entry instead of being left out, so the clips after it keep their index.
    std::vector<AnimationClip*> resolved(clips.size(), nullptr);
    for (size_t i = 0; i < clips.size(); ++i)
        resolved[i] = clips[i].Dereference();
    const uint32_t layerCount = constant->m_LayerCount;
    std::vector<AnimationSetLayerMask> masks(layerCount);
    // The outer vectors get their full size here and never grow, so the data pointers taken for
    // one layer stay valid while later layers are filled.
    std::vector<std::vector<uint32_t> > hashes(layerCount);
    std::vector<std::vector<float> > weights(layerCount);
    for (uint32_t l = 0; l < layerCount; ++l)
    {
        const trovel::SkeletonMask* mask = constant->m_LayerArray[l]->m_SkeletonMask.Get();
        // A layer without a mask gets a count of zero and empty arrays. A mask of three entries
        // gives three hashes and three weights, where hash e and weight e belong together.
        const uint32_t count = mask != nullptr ? mask->m_Count : 0;
        for (uint32_t e = 0; e < count; ++e)
        {
            hashes[l].push_back(mask->m_Data[e].m_PathHash);
            weights[l].push_back(mask->m_Data[e].m_Weight);
        }
        masks[l] = {count, hashes[l].data(), weights[l].data()};
    }
    // The input holds only pointers to the local vectors above and to the blob's parameters. The
    // vectors end with this function, so the input is good for this one call.
    AnimationSetBuildInput input;
    input.clips = resolved.data();
    input.clipCount = static_cast<uint32_t>(resolved.size());
    input.layers = masks.data();
    input.layerCount = layerCount;
    input.parameters = constant->m_Values.Get();
    return BuildAnimationSet(input, allocator);
}

EngineString AnimatorController::StringFromID(uint32_t id)
{
    // Uses find, not the index operator, so asking for an unknown ID gives an empty string without
    // adding an entry to the table.
    std::map<uint32_t, EngineString>::const_iterator it = m_TOS.find(id);
    return it != m_TOS.end() ? it->second : EngineString();
}

AnimationClipVector AnimatorController::CopyAnimationClips()
{
    // The caller gets its own list and may change it without touching the controller's clips.
    AnimationClipVector copy(kMemAnimation);
    copy.assign(m_AnimationClips.begin(), m_AnimationClips.end());
    return copy;
}

bool AnimatorController::SetControllerConstant(trovel::ControllerConstant* constant, uint32_t size)
{
    // The check comes before any member is touched. A refused blob therefore leaves the old blob,
    // its size and its set in place, and the users are not told.
    if (const char* fault = trovel::FindControllerConstantFault(constant))
    {
        ErrorString(Format("AnimatorController '%s': the controller blob is invalid (%s); it was not taken", GetName(), fault).c_str());
        return false;
    }
    if (m_AnimationSet != nullptr)
        DestroyAnimationSetBindings(m_AnimationSet, m_Allocator);
    m_AnimationSet = nullptr;
    m_Controller = constant;
    m_ControllerSize = size;
    NotifyUsers();
    return true;
}

void AnimatorController::SetStateMachineBehaviours(const StateMachineBehaviourVector& behaviours,
                                                   const StateMachineBehaviourVectorDescription& description)
{
    m_StateMachineBehaviours = behaviours;
    m_StateMachineBehaviourVectorDescription = description;
}

void AnimatorController::CheckLoadedConstant(const char* readFault)
{
    // A read fault takes precedence, and the blob check is then not run at all, so a blob that was
    // only partly read is never walked.
    const char* fault = readFault != nullptr ? readFault : trovel::FindControllerConstantFault(m_Controller);
    if (fault == nullptr)
        return;
    ErrorString(Format("AnimatorController '%s': the controller blob is invalid (%s); the controller plays nothing",
                       GetName(), fault).c_str());
    // The records stay in the allocator until it is released; nothing points at them.
    m_Controller = nullptr;
    // Cleared along with the pointer, so a refused blob does not go on reporting a size.
    m_ControllerSize = 0;
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kAnimatorControllerVersion);
    const char* readFault = nullptr;
    // Sets readFault when the blob could not be read whole. The fault is only noted here, because
    // the fields behind the blob must still be read in their order; CheckLoadedConstant acts on it
    // at the end.
    TransferControllerConstant(transfer, m_Controller, m_ControllerSize, m_Allocator, readFault);

    TransferPathTable(transfer, m_TOS);

    TransferReferences(transfer, m_AnimationClips, "m_AnimationClips");
    StoredBehaviourDescription description = {&m_StateMachineBehaviourVectorDescription};
    transfer.Transfer(description, "m_StateMachineBehaviourVectorDescription");
    TransferReferences(transfer, m_StateMachineBehaviours, "m_StateMachineBehaviours");
    // Version 4 passes this test and version 5 does not. The former entries are appended to
    // whatever the current list has just read.
    if (IsAnimatorControllerTypeTreeRead(transfer) && transfer.IsVersionSmallerOrEqual(4))
    {
        std::vector<StoredBehaviourInfo> former;
        transfer.Transfer(former, "m_Behaviours");
        for (const StoredBehaviourInfo& info : former)
            m_StateMachineBehaviours.push_back(info.m_Behaviour.reference);
    }
    transfer.Align();
    transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", kMetaFlagHideInEditor);
    if (transfer.IsReading())
        CheckLoadedConstant(readFault);
}
IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)
INSTANTIATE_OBJECT_TRANSFER(AnimatorController)

void RegisterClass_AnimatorController()
{
    // The base class has to be known before it can be named as parent. Both controller classes
    // make this check, so either may be registered first.
    if (Object::GetClassRecord(ClassID_RuntimeAnimatorController) == nullptr)
        RegisterClassByID(ClassID_RuntimeAnimatorController);
    Object::RegisterClass(ClassID_AnimatorController, ClassID_RuntimeAnimatorController, "AnimatorController",
                          sizeof(AnimatorController), &AnimatorControllerFactory, false, false);
}

void InitializeClass_AnimatorController()
{
    // A clip's change message goes on to this controller's own users through NotifyUsers.
    RegisterMessageHandler(ClassID_AnimatorController, kOnDidModifyMotion, &ForwardMotionChange, 0);
    RegisterControllerConstantRenames();
}
