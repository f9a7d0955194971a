/*
 * Describes how the controller's records are stored, with a BlobRecord Transfer specialization per
 * record that passes its fields to a transfer object. TransferControllerConstant starts at the
 * root, and the helpers for links, embedded records and arrays lead on to the nested records. The
 * names and the order of the calls form the stored layout, so a change to either changes what the
 * readers expect. The blend tree node and state records also declare a version and adapt version 1
 * data when the type-tree-guided reader is at work.
 */
#pragma once
// The controller blob's records and their stored fields, shared by the two
// sources that instantiate the blob's transfer functions (split so that each
// compiles in half the time). Only those sources include this.
#include <cstdint>
#include "Runtime/Animation/Controllers/ControllerConstantTransfer.h"
#include "Runtime/Animation/Blobs/BlobTransfer.h"
// Before the records: its overloads (the shared count) are found where the records name them.
#include "Runtime/Animation/Blobs/CloneBlob.h"
#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace controllerrecords
{
using namespace trovel;

// Only the type-tree-guided reader knows the stored version; the sequential
// readers hold the current form.
template<class TransferFunction>
bool IsControllerTypeTreeRead(const TransferFunction&) { return false; }
// Picks out the one reader for which the version branches in the records below can run; for other
// transfer types the general template returns false.
template<>
inline bool IsControllerTypeTreeRead<TypeTreeReader>(const TypeTreeReader&) { return true; }

// Two floats, stored as "Vector2f" (x, y).
struct StoredVector2
{
    float x, y;
    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};
// Runs of float2 are transferred as runs of StoredVector2, so a difference in size would put each
// element after the first at the wrong place.
static_assert(sizeof(StoredVector2) == sizeof(float2), "a stored pair is the held pair");

// Four floats stored as x, y, z, w under the type name "float4"; the element type of the position,
// quaternion and scale runs in ValueArray.
struct StoredFloat4
{
    float x, y, z, w;
    static const char* GetTypeString() { return "float4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
static_assert(sizeof(StoredFloat4) == sizeof(float4), "a stored float4 is the held float4");

// float4 runs keep their 16-byte alignment, bools their byte alignment.
const size_t kFloat4Alignment = 16;
// Passed for the bool run of ValueArray, which the controller builder likewise allocates with
// alignment 1.
const size_t kBoolAlignment = 1;
} // namespace controllerrecords

namespace blobtransfer
{
using namespace trovel;
using namespace controllerrecords;

// Gives a record its stored type name by turning the macro argument into text, so LayerConstant is
// named "LayerConstant". Renaming a C++ record therefore also changes its stored type name.
#define ORVIX_BLOB_RECORD_NAME(Record) \
    template<>                         \
    inline const char* BlobRecord<Record>::GetTypeString() { return #Record; }

// The names are specialized here, ahead of the Transfer bodies, because an explicit specialization
// must be declared before a use that would instantiate it.
ORVIX_BLOB_RECORD_NAME(ControllerConstant)
ORVIX_BLOB_RECORD_NAME(LayerConstant)
ORVIX_BLOB_RECORD_NAME(HumanPoseMask)
ORVIX_BLOB_RECORD_NAME(SkeletonMask)
ORVIX_BLOB_RECORD_NAME(SkeletonMaskElement)
ORVIX_BLOB_RECORD_NAME(StateMachineConstant)
ORVIX_BLOB_RECORD_NAME(StateConstant)
ORVIX_BLOB_RECORD_NAME(LeafInfoConstant)
ORVIX_BLOB_RECORD_NAME(SelectorStateConstant)
ORVIX_BLOB_RECORD_NAME(SelectorTransitionConstant)
ORVIX_BLOB_RECORD_NAME(TransitionConstant)
ORVIX_BLOB_RECORD_NAME(ConditionConstant)
ORVIX_BLOB_RECORD_NAME(BlendTreeConstant)
ORVIX_BLOB_RECORD_NAME(BlendTreeNodeConstant)
ORVIX_BLOB_RECORD_NAME(Blend1dDataConstant)
ORVIX_BLOB_RECORD_NAME(Blend2dDataConstant)
ORVIX_BLOB_RECORD_NAME(MotionNeighborList)
ORVIX_BLOB_RECORD_NAME(BlendDirectDataConstant)
ORVIX_BLOB_RECORD_NAME(ValueArrayConstant)
ORVIX_BLOB_RECORD_NAME(ValueConstant)
ORVIX_BLOB_RECORD_NAME(ValueArray)
#undef ORVIX_BLOB_RECORD_NAME

template<>
template<class TransferFunction>
void BlobRecord<ConditionConstant>::Transfer(TransferFunction& transfer)
{
    // The calls run in stored order, which need not be the order of the members in the struct. The
    // controller builder fills the first three fields and leaves m_ExitTime as constructed.
    transfer.Transfer(record->m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(record->m_EventID, "m_EventID");
    transfer.Transfer(record->m_EventThreshold, "m_EventThreshold");
    transfer.Transfer(record->m_ExitTime, "m_ExitTime");
}

template<>
template<class TransferFunction>
void BlobRecord<TransitionConstant>::Transfer(TransferFunction& transfer)
{
    TransitionConstant& r = *record;
    // The count and the link array travel together under the array's one name; the count has no
    // field name of its own.
    TransferBlobLinkArray(transfer, r.m_ConditionConstantCount, r.m_ConditionConstantArray, "m_ConditionConstantArray");
    transfer.Transfer(r.m_DestinationState, "m_DestinationState");
    transfer.Transfer(r.m_FullPathID, "m_FullPathID");
    transfer.Transfer(r.m_ID, "m_ID");
    transfer.Transfer(r.m_UserID, "m_UserID");
    transfer.Transfer(r.m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(r.m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(r.m_ExitTime, "m_ExitTime");
    // The align flag sits on the last bool of each run. This one stands alone before an integer,
    // while m_OrderedInterruption below leaves it to m_CanTransitionToSelf, which ends the pair.
    transfer.Transfer(r.m_HasExitTime, "m_HasExitTime", kMetaFlagAlignBytes);
    transfer.Transfer(r.m_InterruptionSource, "m_InterruptionSource");
    transfer.Transfer(r.m_OrderedInterruption, "m_OrderedInterruption");
    transfer.Transfer(r.m_CanTransitionToSelf, "m_CanTransitionToSelf", kMetaFlagAlignBytes);
}

template<>
template<class TransferFunction>
void BlobRecord<SelectorTransitionConstant>::Transfer(TransferFunction& transfer)
{
    // The destination comes before the conditions here, whereas TransitionConstant stores its
    // conditions first; the order has to be kept for each record separately.
    transfer.Transfer(record->m_Destination, "m_Destination");
    TransferBlobLinkArray(transfer, record->m_ConditionConstantCount, record->m_ConditionConstantArray, "m_ConditionConstantArray");
}

template<>
template<class TransferFunction>
void BlobRecord<SelectorStateConstant>::Transfer(TransferFunction& transfer)
{
    // A selector state holds its transitions by links, and each of those holds its conditions the
    // same way, so one call here covers the whole branch below it.
    TransferBlobLinkArray(transfer, record->m_TransitionConstantCount, record->m_TransitionConstantArray, "m_TransitionConstantArray");
    transfer.Transfer(record->m_FullPathID, "m_FullPathID");
    transfer.Transfer(record->m_IsEntry, "m_IsEntry", kMetaFlagAlignBytes);
}

template<>
template<class TransferFunction>
void BlobRecord<LeafInfoConstant>::Transfer(TransferFunction& transfer)
{
    // The ID array precedes the offset in storage. For built controllers the offset equals the
    // first ID, or 0 if there are none.
    TransferBlobValueArray<uint32_t>(transfer, record->m_IDCount, record->m_IDArray, "m_IDArray");
    transfer.Transfer(record->m_IndexOffset, "m_IndexOffset");
}

template<>
template<class TransferFunction>
void BlobRecord<MotionNeighborList>::Transfer(TransferFunction& transfer)
{
    // The neighbours are places in the parent's child list, as Build2dData numbers them, not node
    // indices of the tree.
    TransferBlobValueArray<uint32_t>(transfer, record->m_NeighborCount, record->m_NeighborArray, "m_NeighborArray");
}

template<>
template<class TransferFunction>
void BlobRecord<Blend1dDataConstant>::Transfer(TransferFunction& transfer)
{
    // One threshold per child in child order; the controller builder accepts them only in
    // ascending order.
    TransferBlobValueArray<float>(transfer, record->m_ChildThresholdCount, record->m_ChildThresholdArray, "m_ChildThresholdArray");
}

template<>
template<class TransferFunction>
void BlobRecord<Blend2dDataConstant>::Transfer(TransferFunction& transfer)
{
    // The five arrays carry separate counts. For n children the builder gives positions,
    // magnitudes and neighbour lists n entries, and the two pair arrays n * n: with 3 children 3
    // and 9.
    Blend2dDataConstant& r = *record;
    // The element type is the stored pair rather than float2, so that each element has the x and y
    // fields and the type name "Vector2f".
    TransferBlobValueArray<StoredVector2>(transfer, r.m_ChildPositionCount, r.m_ChildPositionArray, "m_ChildPositionArray");
    TransferBlobValueArray<float>(transfer, r.m_ChildMagnitudeCount, r.m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
    TransferBlobValueArray<StoredVector2>(transfer, r.m_ChildPairVectorCount, r.m_ChildPairVectorArray, "m_ChildPairVectorArray");
    TransferBlobValueArray<float>(transfer, r.m_ChildPairAvgMagInvCount, r.m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
    // The neighbour lists lie side by side as whole records, so this uses the record array helper
    // and not the link array helper used for conditions or nodes.
    TransferBlobRecordArray(transfer, r.m_ChildNeighborListCount, r.m_ChildNeighborListArray, "m_ChildNeighborListArray");
}

template<>
template<class TransferFunction>
void BlobRecord<BlendDirectDataConstant>::Transfer(TransferFunction& transfer)
{
    // The array holds one parameter hash per child instead of a single one for the node. The
    // controller builder does not make this record, as it refuses blend types above the 2D kinds.
    TransferBlobValueArray<uint32_t>(transfer, record->m_ChildBlendEventIDCount, record->m_ChildBlendEventIDArray, "m_ChildBlendEventIDArray");
    transfer.Transfer(record->m_NormalizedBlendValues, "m_NormalizedBlendValues", kMetaFlagAlignBytes);
}

template<>
template<class TransferFunction>
void BlobRecord<BlendTreeNodeConstant>::Transfer(TransferFunction& transfer)
{
    // Version 2 is the current form, with the thresholds in the linked 1D record; the branch at
    // the end handles version 1.
    transfer.SetVersion(2);
    BlendTreeNodeConstant& r = *record;
    transfer.Transfer(r.m_BlendType, "m_BlendType");
    transfer.Transfer(r.m_BlendEventID, "m_BlendEventID");
    transfer.Transfer(r.m_BlendEventYID, "m_BlendEventYID");
    // The indices are places in the tree's m_NodeArray, so the order of that array must not change
    // without them.
    TransferBlobValueArray<uint32_t>(transfer, r.m_ChildCount, r.m_ChildIndices, "m_ChildIndices");
    // A built inner node has one of the three data links set, the 1D or the 2D one by its type; a
    // built leaf has none.
    TransferBlobLink(transfer, r.m_Blend1dData, "m_Blend1dData");
    TransferBlobLink(transfer, r.m_Blend2dData, "m_Blend2dData");
    TransferBlobLink(transfer, r.m_BlendDirectData, "m_BlendDirectData");
    transfer.Transfer(r.m_ClipID, "m_ClipID");
    transfer.Transfer(r.m_Duration, "m_Duration");
    transfer.Transfer(r.m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(r.m_Mirror, "m_Mirror", kMetaFlagAlignBytes);
    // Version 1 kept a one-dimensional node's thresholds in the node itself.
    if (IsControllerTypeTreeRead(transfer) && transfer.IsVersionSmallerOrEqual(1))
    {
        // The thresholds need a record to go into. This runs after the m_Blend1dData transfer
        // above, so the null test sees what that transfer left in the link.
        memory::Allocator* allocator = blobtransfer::GetBlobAllocator(transfer);
        // An existing record is kept and filled. A new one is made only if the link is null and
        // the transfer has an allocator to give.
        if (r.m_Blend1dData.IsNull() && allocator != nullptr)
            r.m_Blend1dData.Set(allocator->Construct<Blend1dDataConstant>(blobtransfer::BlobAlignment<Blend1dDataConstant>()));
        // Without a record and without an allocator the link is still null here, and the old
        // thresholds are not read.
        if (!r.m_Blend1dData.IsNull())
            TransferBlobValueArray<float>(transfer, r.m_Blend1dData->m_ChildThresholdCount,
                                          r.m_Blend1dData->m_ChildThresholdArray, "m_ChildThresholdArray");
    }
}

template<>
template<class TransferFunction>
void BlobRecord<BlendTreeConstant>::Transfer(TransferFunction& transfer)
{
    // Node 0 is the root, and the children name their nodes by place in this array.
    TransferBlobLinkArray(transfer, record->m_NodeCount, record->m_NodeArray, "m_NodeArray");
}

template<>
template<class TransferFunction>
void BlobRecord<StateConstant>::Transfer(TransferFunction& transfer)
{
    // Version 2 is the current form; version 1 differs here in how m_CycleOffset is treated after
    // the read.
    transfer.SetVersion(2);
    StateConstant& r = *record;
    TransferBlobLinkArray(transfer, r.m_TransitionConstantCount, r.m_TransitionConstantArray, "m_TransitionConstantArray");
    // The two per-motion-set arrays share one count; each stored size sets it.
    TransferBlobValueArray<int32_t>(transfer, r.m_BlendTreeCount, r.m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray");
    // The leaf array works on a copy of the count, so its transfer does not write to the field the
    // index array has just used. The copy starts with that count, which is what a transfer that
    // writes needs to know the array's length.
    uint32_t leafCount = r.m_BlendTreeCount;
    // Has to come directly before the leaf array, whose size belongs to the same count as the
    // index array's.
    blobtransfer::NoteSharedCount(transfer);
    TransferBlobRecordArray(transfer, leafCount, r.m_LeafInfoArray, "m_LeafInfoArray");
    // After a read this makes the leaf array's size the final count; when both arrays have 2
    // entries, the count is 2 before and after.
    r.m_BlendTreeCount = leafCount;
    // This array has a count of its own, because motion sets without a tree have no entry in it:
    // index entries 0, -1, 1 go with two trees.
    TransferBlobLinkArray(transfer, r.m_BlendTreeConstantCount, r.m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
    transfer.Transfer(r.m_NameID, "m_NameID");
    transfer.Transfer(r.m_PathID, "m_PathID");
    transfer.Transfer(r.m_FullPathID, "m_FullPathID");
    transfer.Transfer(r.m_TagID, "m_TagID");
    transfer.Transfer(r.m_Speed, "m_Speed");
    transfer.Transfer(r.m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(r.m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(r.m_WriteDefaultValues, "m_WriteDefaultValues");
    transfer.Transfer(r.m_Loop, "m_Loop");
    // The four bools form one run, so the align flag is on this last one. A bool added to the run
    // has to go before it or take the flag over.
    transfer.Transfer(r.m_Mirror, "m_Mirror", kMetaFlagAlignBytes);
    // Whatever the read put in m_CycleOffset is dropped for version 1 data, so such states start
    // with no offset.
    if (IsControllerTypeTreeRead(transfer) && transfer.IsVersionSmallerOrEqual(1))
        r.m_CycleOffset = 0.0f;
}

template<>
template<class TransferFunction>
void BlobRecord<StateMachineConstant>::Transfer(TransferFunction& transfer)
{
    StateMachineConstant& r = *record;
    TransferBlobLinkArray(transfer, r.m_StateConstantCount, r.m_StateConstantArray, "m_StateConstantArray");
    // Transitions from any state belong to the machine rather than to a state; each state's own
    // are stored within its record.
    TransferBlobLinkArray(transfer, r.m_AnyStateTransitionConstantCount, r.m_AnyStateTransitionConstantArray,
                          "m_AnyStateTransitionConstantArray");
    // The controller builder sets neither this array nor its count, so a built machine stores them
    // as constructed.
    TransferBlobLinkArray(transfer, r.m_SelectorStateConstantCount, r.m_SelectorStateConstantArray,
                          "m_SelectorStateConstantArray");
    // An index into m_StateConstantArray. A machine without states may still carry a value here,
    // since the builder checks it only when there are states.
    transfer.Transfer(r.m_DefaultState, "m_DefaultState");
    // In a built machine this equals the m_BlendTreeCount of each of its states: one for the
    // owning layer plus one per synchronized layer.
    transfer.Transfer(r.m_MotionSetCount, "m_MotionSetCount");
}

template<>
template<class TransferFunction>
void BlobRecord<HumanPoseMask>::Transfer(TransferFunction& transfer)
{
    // The mask is stored as two raw words, so the meaning of each bit is part of the stored form.
    transfer.Transfer(record->word0, "word0");
    transfer.Transfer(record->word1, "word1");
}

template<>
template<class TransferFunction>
void BlobRecord<SkeletonMaskElement>::Transfer(TransferFunction& transfer)
{
    // Ties a weight to a path by hash; the path's text is not stored in the element.
    transfer.Transfer(record->m_PathHash, "m_PathHash");
    transfer.Transfer(record->m_Weight, "m_Weight");
}

template<>
template<class TransferFunction>
void BlobRecord<SkeletonMask>::Transfer(TransferFunction& transfer)
{
    // The elements are stored in place as an array of records, so each one's Transfer above runs
    // in turn.
    TransferBlobRecordArray(transfer, record->m_Count, record->m_Data, "m_Data");
}

template<>
template<class TransferFunction>
void BlobRecord<LayerConstant>::Transfer(TransferFunction& transfer)
{
    LayerConstant& r = *record;
    // An index into the controller's m_StateMachineArray. A synchronized layer shares the index of
    // the layer it follows and differs in the motion set index after it.
    transfer.Transfer(r.m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(r.m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    // The body mask is a member of the layer and is transferred in place, while the skeleton mask
    // below is reached through a link.
    TransferBlobEmbedded(transfer, r.m_BodyMask, "m_BodyMask");
    TransferBlobLink(transfer, r.m_SkeletonMask, "m_SkeletonMask");
    transfer.Transfer(r.m_Binding, "m_Binding");
    // The cast is part of the stored field name. Tidying the string would change the name under
    // which the field is stored and looked up.
    transfer.Transfer(r.m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    transfer.Transfer(r.m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(r.m_IKPass, "m_IKPass");
    // Carries the align flag for the pair of bools that begins with m_IKPass.
    transfer.Transfer(r.m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming", kMetaFlagAlignBytes);
}

template<>
template<class TransferFunction>
void BlobRecord<ValueConstant>::Transfer(TransferFunction& transfer)
{
    // The hash of the parameter's name, by which conditions and blend nodes refer to this value.
    transfer.Transfer(record->m_ID, "m_ID");
    transfer.Transfer(record->m_TypeID, "m_TypeID");
    transfer.Transfer(record->m_Type, "m_Type");
    // The place within the run of the value's own type, so two values of different types may hold
    // the same index.
    transfer.Transfer(record->m_Index, "m_Index");
}

template<>
template<class TransferFunction>
void BlobRecord<ValueArrayConstant>::Transfer(TransferFunction& transfer)
{
    // The layout only describes the values; the defaults themselves are in the separate ValueArray
    // record, under the controller's m_DefaultValues.
    TransferBlobRecordArray(transfer, record->m_Count, record->m_ValueArray, "m_ValueArray");
}

template<>
template<class TransferFunction>
void BlobRecord<ValueArray>::Transfer(TransferFunction& transfer)
{
    ValueArray& r = *record;
    // Stored as bools, one byte each, with the align flag because 4-byte integers follow: 3 bools
    // would otherwise leave the next field off a 4-byte boundary.
    TransferBlobValueArray<bool>(transfer, r.m_BoolCount, r.m_BoolValues, "m_BoolValues", kMetaFlagAlignBytes, kBoolAlignment);
    TransferBlobValueArray<int32_t>(transfer, r.m_IntCount, r.m_IntValues, "m_IntValues");
    TransferBlobValueArray<float>(transfer, r.m_FloatCount, r.m_FloatValues, "m_FloatValues");
    // The flags argument is spelled out only to reach the alignment after it. The three float4
    // runs ask for 16 bytes instead of the helper's default.
    TransferBlobValueArray<StoredFloat4>(transfer, r.m_PositionCount, r.m_PositionValues, "m_PositionValues",
                                         kNoTransferMetaFlags, kFloat4Alignment);
    TransferBlobValueArray<StoredFloat4>(transfer, r.m_QuaternionCount, r.m_QuaternionValues, "m_QuaternionValues",
                                         kNoTransferMetaFlags, kFloat4Alignment);
    TransferBlobValueArray<StoredFloat4>(transfer, r.m_ScaleCount, r.m_ScaleValues, "m_ScaleValues",
                                         kNoTransferMetaFlags, kFloat4Alignment);
}

template<>
template<class TransferFunction>
void BlobRecord<ControllerConstant>::Transfer(TransferFunction& transfer)
{
    ControllerConstant& r = *record;
    // Layers name their machines by index, not by link, so storing the layers before the machines
    // leaves nothing to resolve during the read.
    TransferBlobLinkArray(transfer, r.m_LayerCount, r.m_LayerArray, "m_LayerArray");
    TransferBlobLinkArray(transfer, r.m_StateMachineCount, r.m_StateMachineArray, "m_StateMachineArray");
    // The layout and the defaults belong together: m_Index in the one selects an entry of a run in
    // the other, so neither can be replaced alone.
    TransferBlobLink(transfer, r.m_Values, "m_Values");
    TransferBlobLink(transfer, r.m_DefaultValues, "m_DefaultValues");
}
}

// Entry point for the whole blob. The definition is in this header so that each source that
// includes it can instantiate the template for its own transfer types.
template<class TransferFunction>
void TransferControllerConstant(TransferFunction& transfer, trovel::ControllerConstant*& constant, uint32_t& size,
                                trovel::memory::ChainedAllocator& allocator, const char*& readFault)
{
    // The root helper receives both stored names, one for the size and one for the blob, and gets
    // `constant`, `size` and `readFault` by reference so that it can set them for the caller.
    blobtransfer::TransferBlobRoot(transfer, constant, size, "m_ControllerSize", "m_Controller", allocator, readFault);
}
