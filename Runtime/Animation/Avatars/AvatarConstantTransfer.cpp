/*
 * Moves the avatar blob through every kind of transfer by walking its records with one set of
 * templated field lists, so each kind meets the same fields in the same order.
 * TransferAvatarConstant hands the root to TransferBlobRoot, and from AvatarConstant each link or
 * array leads on to the nested skeleton, pose and human records. Small stored-form wrappers split
 * float4 and xform values into named parts, while the BlobCloner overloads pass them whole. After
 * a guided read of older data, the AvatarConstant step derives some members from others already
 * read, so those upgrades must come after the field transfers.
 */
#include "Runtime/Animation/Avatars/AvatarConstantTransfer.h"

#include <algorithm>
#include "Runtime/Animation/Blobs/BlobTransfer.h"
#include "Runtime/Animation/Blobs/CloneBlob.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

using namespace trovel;
using blobtransfer::BlobRecord;
using blobtransfer::TransferBlobEmbedded;
using blobtransfer::TransferBlobLink;
using blobtransfer::TransferBlobRecordArray;
using blobtransfer::TransferBlobValueArray;

// Records made during a transfer take the defaults their types list.
namespace trovel
{
void InitializeBlobRecord(Human& human) { ResetHuman(&human); }
// Zero is a valid bone index, so an unset hand slot has to be -1 rather than zero-filled.
void InitializeBlobRecord(Hand& hand) { std::fill(hand.m_HandBoneIndex, hand.m_HandBoneIndex + kHandBoneCount, -1); }
// A zero-filled node would name node 0 as its parent and entry 0 as its axes; -1 stands for
// neither.
void InitializeBlobRecord(Node& node) { node.m_ParentId = node.m_AxesId = -1; }
void InitializeBlobRecord(Handle& handle)
{
    handle.m_X = xform();
    // All bits set is the unsigned counterpart of the -1 used above: index 0 would be a real
    // entry.
    handle.m_ParentHumanIndex = handle.m_ID = 0xFFFFFFFFu;
}
void InitializeBlobRecord(Collider& collider)
{
    collider.m_X = xform();
    collider.m_Type = 1;
}
}

namespace
{
// One float4 or xform value of the stored form.
struct StoredAvatarFloat4
{
    // Points at the live value instead of holding a copy, so a read through this wrapper lands
    // directly in the record.
    float4* value;
    static const char* GetTypeString() { return "float4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value->x, "x");
        transfer.Transfer(value->y, "y");
        transfer.Transfer(value->z, "z");
        transfer.Transfer(value->w, "w");
    }
};

// The wrapper is a temporary on the stack; only the float4 it points to outlives the call, so the
// transfer must finish with it before returning.
template<class TransferFunction>
void TransferFloat4(TransferFunction& transfer, float4& value, const char* name)
{
    StoredAvatarFloat4 field = {&value};
    transfer.Transfer(field, name);
}
// For a BlobCloner argument, overload resolution prefers this non-template function, so the value
// is cloned as one float4 and never split into four floats.
void TransferFloat4(BlobCloner& cloner, float4& value, const char* name) { cloner.Transfer(value, name); }

// An xform element of a pose: "xform" of three "float4".
struct StoredXform
{
    // Held by value, unlike StoredAvatarFloat4, because existing xform memory is viewed as this
    // type in place.
    xform value;
    static const char* GetTypeString() { return "xform"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order t, q, s and these names are part of the stored form; changing either changes
        // what is written and what older data matches.
        TransferFloat4(transfer, value.t, "t");
        TransferFloat4(transfer, value.q, "q");
        TransferFloat4(transfer, value.s, "s");
    }
    // Chosen over the template above when cloning, which keeps the xform in one piece.
    void Transfer(BlobCloner& cloner) { cloner.Transfer(value); }
};
// Guards the cast in TransferXform and the element stride of the pose array: an extra member here
// would make the second element start at the wrong byte.
static_assert(sizeof(StoredXform) == sizeof(xform), "a stored xform is the held xform");

template<class TransferFunction>
void TransferXform(TransferFunction& transfer, xform& value, const char* name)
{
    // Reinterprets the record's own memory, so reading fills the xform in place with no copy back.
    StoredXform* field = reinterpret_cast<StoredXform*>(&value);
    transfer.Transfer(*field, name);
}
void TransferXform(BlobCloner& cloner, xform& value, const char* name) { cloner.Transfer(value, name); }

// Requested for the pose array, whose elements are whole xforms; the plain integer arrays in this
// code ask for 4 or use the default.
const size_t kXformAlignment = 16;

// Version 1 derived root motion from the full skeleton: the root-motion
// skeleton, its pose and its index map become copies of the full ones.
void DeriveRootMotionFromFullSkeleton(AvatarConstant& r, memory::Allocator& allocator)
{
    const Skeleton* full = r.m_AvatarSkeleton.Get();
    // An index of -1 means the avatar has no root-motion bone, so the members stay as they were
    // read.
    if (r.m_RootMotionBoneIndex == -1 || full == nullptr)
        return;
    // All three allocations are made and checked before any link in the record is set. If one is
    // refused, the function returns with the record unchanged instead of holding a skeleton
    // without its pose or map.
    Skeleton* skeleton = SkeletonCreate(full->m_Count, full->m_AxesCount, allocator);
    SkeletonPose* pose = skeleton != nullptr ? SkeletonPoseCreate(skeleton, allocator) : nullptr;
    // An empty skeleton needs no map, so a null index counts as a failure only when there are
    // nodes.
    int32_t* index = full->m_Count != 0 ? allocator.ConstructArray<int32_t>(full->m_Count, 4) : nullptr;
    if (pose == nullptr || (full->m_Count != 0 && index == nullptr))
        return;
    SkeletonCopy(full, skeleton);
    // The reference pose is optional: without it the new pose keeps whatever SkeletonPoseCreate
    // gave it.
    if (const SkeletonPose* reference = r.m_AvatarSkeletonPose.Get())
        SkeletonPoseCopy(reference, pose);
    // The copy has the same nodes in the same order, so the map is the identity: three nodes give
    // 0, 1, 2.
    for (uint32_t i = 0; i < full->m_Count; ++i)
        index[i] = static_cast<int32_t>(i);
    r.m_RootMotionSkeleton.Set(skeleton);
    r.m_RootMotionSkeletonPose.Set(pose);
    r.m_RootMotionSkeletonIndexCount = full->m_Count;
    r.m_RootMotionSkeletonIndexArray.Set(index);
}

// Before version 3 the map from full-skeleton nodes to human-skeleton nodes
// was not stored reliably; it is the inverse of the human index array.
void RebuildHumanReverseIndex(AvatarConstant& r, memory::Allocator& allocator)
{
    const Skeleton* full = r.m_AvatarSkeleton.Get();
    const Human* human = r.m_Human.Get();
    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    if (full == nullptr || humanSkeleton == nullptr || humanSkeleton->m_Count == 0)
        return;
    int32_t* reverse = full->m_Count != 0 ? allocator.ConstructArray<int32_t>(full->m_Count, 4) : nullptr;
    if (full->m_Count != 0 && reverse == nullptr)
        return;
    // Full-skeleton nodes that no human node maps to keep -1. With no nodes, the pointer is null
    // and the range is empty, so nothing is written.
    std::fill(reverse, reverse + full->m_Count, -1);
    const int32_t* index = r.m_HumanSkeletonIndexArray.Get();
    // Bounded by both the human skeleton and the stored array, so a map shorter than the skeleton
    // is not read past its end; a missing map leaves every entry at -1.
    const uint32_t count = index != nullptr ? std::min(humanSkeleton->m_Count, r.m_HumanSkeletonIndexCount) : 0;
    // With five full nodes and a human map of 1, 3, 4, the result is -1, 0, -1, 1, 2. Entries that
    // are negative or beyond the full skeleton are skipped, and when two human nodes name the same
    // full node the later one wins.
    for (uint32_t n = 0; n < count; ++n)
        if (index[n] >= 0 && static_cast<uint32_t>(index[n]) < full->m_Count)
            reverse[index[n]] = static_cast<int32_t>(n);
    // The count is replaced together with the array, since a stored count may describe an array of
    // another length.
    r.m_HumanSkeletonReverseIndexCount = full->m_Count;
    r.m_HumanSkeletonReverseIndexArray.Set(reverse);
}
}

namespace blobtransfer
{
// The stored type name is the record's C++ name turned into a string, so renaming a struct changes
// the stored form. RegisterAvatarConstantRenames spells the AvatarConstant name out as well and
// has to agree with it.
#define ORVIX_AVATAR_RECORD_NAME(Record) \
    template<>                           \
    const char* BlobRecord<Record>::GetTypeString() { return #Record; }
ORVIX_AVATAR_RECORD_NAME(AvatarConstant)
ORVIX_AVATAR_RECORD_NAME(Skeleton)
ORVIX_AVATAR_RECORD_NAME(SkeletonPose)
ORVIX_AVATAR_RECORD_NAME(Node)
ORVIX_AVATAR_RECORD_NAME(Axes)
ORVIX_AVATAR_RECORD_NAME(Limit)
ORVIX_AVATAR_RECORD_NAME(Human)
ORVIX_AVATAR_RECORD_NAME(Hand)
ORVIX_AVATAR_RECORD_NAME(Handle)
ORVIX_AVATAR_RECORD_NAME(Collider)
#undef ORVIX_AVATAR_RECORD_NAME

template<>
template<class TransferFunction>
void BlobRecord<Node>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(record->m_ParentId, "m_ParentId");
    transfer.Transfer(record->m_AxesId, "m_AxesId");
}

template<>
template<class TransferFunction>
void BlobRecord<Limit>::Transfer(TransferFunction& transfer)
{
    TransferFloat4(transfer, record->m_Min, "m_Min");
    TransferFloat4(transfer, record->m_Max, "m_Max");
}

template<>
template<class TransferFunction>
void BlobRecord<Axes>::Transfer(TransferFunction& transfer)
{
    TransferFloat4(transfer, record->m_PreQ, "m_PreQ");
    TransferFloat4(transfer, record->m_PostQ, "m_PostQ");
    TransferFloat4(transfer, record->m_Sgn, "m_Sgn");
    // The limit lies inside the axes record itself rather than behind a link, so it needs no
    // allocation of its own.
    TransferBlobEmbedded(transfer, record->m_Limit, "m_Limit");
    transfer.Transfer(record->m_Length, "m_Length");
    transfer.Transfer(record->m_Type, "m_Type");
}

template<>
template<class TransferFunction>
void BlobRecord<Skeleton>::Transfer(TransferFunction& transfer)
{
    TransferBlobRecordArray(transfer, record->m_Count, record->m_Node, "m_Node");
    // A separate variable, so that reading the IDs does not overwrite the node count before the
    // two are compared. When writing, both arrays go out with the same length.
    uint32_t idCount = record->m_Count;
    blobtransfer::NoteSharedCount(transfer);
    TransferBlobValueArray<uint32_t>(transfer, idCount, record->m_ID, "m_ID");
    // Both arrays share the count: a stored pair of differing sizes is refused
    // (the smaller is kept meanwhile, so nothing reads past either array).
    blobtransfer::NoteReadFault(transfer, idCount != record->m_Count, "m_ID");
    // Five nodes with four IDs leave a count of 4, and the mismatch has already been noted as a
    // read fault.
    record->m_Count = std::min(record->m_Count, idCount);
    // Axes have a count of their own, because nodes refer to them through m_AxesId and may have
    // none.
    TransferBlobRecordArray(transfer, record->m_AxesCount, record->m_AxesArray, "m_AxesArray");
}

template<>
template<class TransferFunction>
void BlobRecord<SkeletonPose>::Transfer(TransferFunction& transfer)
{
    TransferBlobValueArray<StoredXform>(transfer, record->m_Count, record->m_X, "m_X", kNoTransferMetaFlags, kXformAlignment);
}

template<>
template<class TransferFunction>
void BlobRecord<Hand>::Transfer(TransferFunction& transfer)
{
    // The length is fixed by the constant, so the record carries no count for this array.
    TransferBlobStaticArray(transfer, record->m_HandBoneIndex, kHandBoneCount, "m_HandBoneIndex");
}

template<>
template<class TransferFunction>
void BlobRecord<Handle>::Transfer(TransferFunction& transfer)
{
    TransferXform(transfer, record->m_X, "m_X");
    transfer.Transfer(record->m_ParentHumanIndex, "m_ParentHumanIndex");
    transfer.Transfer(record->m_ID, "m_ID");
}

template<>
template<class TransferFunction>
void BlobRecord<Collider>::Transfer(TransferFunction& transfer)
{
    Collider& r = *record;
    TransferXform(transfer, r.m_X, "m_X");
    transfer.Transfer(r.m_Type, "m_Type");
    transfer.Transfer(r.m_XMotionType, "m_XMotionType");
    transfer.Transfer(r.m_YMotionType, "m_YMotionType");
    transfer.Transfer(r.m_ZMotionType, "m_ZMotionType");
    transfer.Transfer(r.m_MinLimitX, "m_MinLimitX");
    transfer.Transfer(r.m_MaxLimitX, "m_MaxLimitX");
    transfer.Transfer(r.m_MaxLimitY, "m_MaxLimitY");
    transfer.Transfer(r.m_MaxLimitZ, "m_MaxLimitZ");
}

template<>
template<class TransferFunction>
void BlobRecord<Human>::Transfer(TransferFunction& transfer)
{
    Human& r = *record;
    TransferXform(transfer, r.m_RootX, "m_RootX");
    TransferBlobLink(transfer, r.m_Skeleton, "m_Skeleton");
    TransferBlobLink(transfer, r.m_SkeletonPose, "m_SkeletonPose");
    TransferBlobLink(transfer, r.m_LeftHand, "m_LeftHand");
    TransferBlobLink(transfer, r.m_RightHand, "m_RightHand");
    TransferBlobRecordArray(transfer, r.m_HandlesCount, r.m_Handles, "m_Handles");
    TransferBlobRecordArray(transfer, r.m_ColliderCount, r.m_ColliderArray, "m_ColliderArray");
    // These three arrays share the length kBodyBoneCount; changing that constant changes the
    // stored size of all of them.
    TransferBlobStaticArray(transfer, r.m_HumanBoneIndex, kBodyBoneCount, "m_HumanBoneIndex");
    TransferBlobStaticArray(transfer, r.m_HumanBoneMass, kBodyBoneCount, "m_HumanBoneMass");
    TransferBlobStaticArray(transfer, r.m_ColliderIndex, kBodyBoneCount, "m_ColliderIndex");
    transfer.Transfer(r.m_Scale, "m_Scale");
    transfer.Transfer(r.m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(r.m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(r.m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(r.m_LegTwist, "m_LegTwist");
    transfer.Transfer(r.m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(r.m_LegStretch, "m_LegStretch");
    transfer.Transfer(r.m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(r.m_HasLeftHand, "m_HasLeftHand");
    // The align flag pads the stream after this last field, so whatever follows the record starts
    // at an aligned offset.
    transfer.Transfer(r.m_HasRightHand, "m_HasRightHand", kMetaFlagAlignBytes);
}

template<>
template<class TransferFunction>
void BlobRecord<AvatarConstant>::Transfer(TransferFunction& transfer)
{
    // Declares the current version, which the checks at the end rely on: data of version 1 passes
    // both of them, data of version 2 only the second.
    transfer.SetVersion(3);
    AvatarConstant& r = *record;
    TransferBlobLink(transfer, r.m_AvatarSkeleton, "m_AvatarSkeleton");
    TransferBlobLink(transfer, r.m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    TransferBlobLink(transfer, r.m_DefaultPose, "m_DefaultPose");
    TransferBlobValueArray<uint32_t>(transfer, r.m_SkeletonNameIDCount, r.m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
    TransferBlobLink(transfer, r.m_Human, "m_Human");
    TransferBlobValueArray<int32_t>(transfer, r.m_HumanSkeletonIndexCount, r.m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
    // Read even from old data to keep the field order, then replaced below when the stored version
    // is 2 or less.
    TransferBlobValueArray<int32_t>(transfer, r.m_HumanSkeletonReverseIndexCount, r.m_HumanSkeletonReverseIndexArray,
                                    "m_HumanSkeletonReverseIndexArray");
    // Must be read before the version 1 upgrade, which tests it to decide whether there is root
    // motion to derive.
    transfer.Transfer(r.m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    TransferXform(transfer, r.m_RootMotionBoneX, "m_RootMotionBoneX");
    TransferBlobLink(transfer, r.m_RootMotionSkeleton, "m_RootMotionSkeleton");
    TransferBlobLink(transfer, r.m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
    TransferBlobValueArray<int32_t>(transfer, r.m_RootMotionSkeletonIndexCount, r.m_RootMotionSkeletonIndexArray,
                                    "m_RootMotionSkeletonIndexArray");
    memory::Allocator* allocator = blobtransfer::GetBlobAllocator(transfer);
    // Other kinds of transfer leave the record exactly as the fields above left it. The allocator
    // is needed because both upgrades create new arrays in the blob.
    if (!blobtransfer::IsGuidedRead(transfer) || allocator == nullptr)
        return;
    // The two upgrades touch separate members, one root motion and the other the human map, so
    // neither depends on the result of the other.
    if (transfer.IsVersionSmallerOrEqual(1))
        DeriveRootMotionFromFullSkeleton(r, *allocator);
    if (transfer.IsVersionSmallerOrEqual(2))
        RebuildHumanReverseIndex(r, *allocator);
}
}

// The pointer and the size are taken by reference because a read may replace the caller's blob and
// its size.
template<class TransferFunction>
void TransferAvatarConstant(TransferFunction& transfer, AvatarConstant*& constant, uint32_t& size,
                            memory::ChainedAllocator& allocator, const char*& readFault)
{
    blobtransfer::TransferBlobRoot(transfer, constant, size, "m_AvatarSize", "m_Avatar", allocator, readFault);
}

// The template's body is visible only in this source file, so each transfer type used elsewhere
// needs an instantiation here; a type left out fails at link time.
template void TransferAvatarConstant<SequentialWriter>(SequentialWriter&, AvatarConstant*&, uint32_t&, memory::ChainedAllocator&, const char*&);
template void TransferAvatarConstant<SequentialReader>(SequentialReader&, AvatarConstant*&, uint32_t&, memory::ChainedAllocator&, const char*&);
template void TransferAvatarConstant<PPtrRemapTransfer>(PPtrRemapTransfer&, AvatarConstant*&, uint32_t&, memory::ChainedAllocator&, const char*&);
template void TransferAvatarConstant<TypeTreeGenerator>(TypeTreeGenerator&, AvatarConstant*&, uint32_t&, memory::ChainedAllocator&, const char*&);
template void TransferAvatarConstant<TypeTreeReader>(TypeTreeReader&, AvatarConstant*&, uint32_t&, memory::ChainedAllocator&, const char*&);

AvatarConstant* CloneAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator, uint32_t& size)
{
    return static_cast<AvatarConstant*>(CloneBlob(constant, allocator, size, kBlobLayoutHost));
}

void RegisterAvatarConstantRenames()
{
    // The former name comes first, the current one second. The entries apply to AvatarConstant
    // only, so the fields of Human that are still called m_Skeleton and m_SkeletonPose are
    // unaffected.
    RegisterRenamedField("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterRenamedField("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}
