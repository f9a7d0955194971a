/*
 * Holds one model's animation blob in the avatar's own allocator and answers questions about its
 * human rig. The blob arrives as a copy through SetAsset or from a stream through Transfer, which
 * empties the avatar when the data proves faulty. The user list is messaged after a load, after
 * SetAsset and at cleanup, so that users drop what they built on the old blob. Human queries go
 * from a bone number through GetHumanBoneNode to a skeleton node, and from there through
 * HumanBoneAxes to its joint frame; a missing link yields a neutral answer.
 */
#include "Runtime/Animation/Avatars/Avatar.h"

#include <cstring>
#include <vector>
#include "Runtime/Animation/Avatars/AvatarConstantTransfer.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarConstantCheck.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Skeleton/AxesConversion.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const size_t kAvatarBlockSize = 4096;
// Human bones are numbered in three runs: body 0-23, left hand 24-38, right hand 39-53.
// kLastHumanBone is inclusive, so range tests against it use >.
const int kLeftHandFirstBone = 24;
const int kRightHandFirstBone = 39;
const int kLastHumanBone = 53;
const float kMuscleDegToRad = 0.017453292f;

// Normalizes before the change of type, so the getters below return unit quaternions even when the
// stored or computed one has another length.
Quaternionf NormalizedQuaternion(const trovel::float4& q)
{
    const trovel::float4 n = trovel::QuatNormalize(q);
    return Quaternionf(n.x, n.y, n.z, n.w);
}

Object* AvatarFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Avatar>(label);
}
}

Avatar::Avatar(MemLabelIdentifier label)
    : NamedObject(label), m_Allocator(kAvatarBlockSize), m_Avatar(nullptr), m_AvatarSize(0), m_Users(this)
{
}

Avatar::~Avatar()
{
    // Cleared before Reset because the blob lives in the allocator's blocks and the pointer would
    // dangle.
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

void Avatar::MainThreadCleanup()
{
    // Sent while the blob still exists, since this method frees nothing itself, so users can still
    // read it as they unbind.
    m_Users.SendMessage(kOnDidModifyAvatar);
    NamedObject::MainThreadCleanup();
}

void Avatar::OnCreatedOrLoaded(AwakeFromLoadMode)
{
    m_Users.SendMessage(kOnDidModifyAvatar);
}

bool Avatar::IsHuman() const
{
    return trovel::AvatarIsHuman(m_Avatar);
}

bool Avatar::HasRootMotionBone() const
{
    return m_Avatar != nullptr && m_Avatar->m_RootMotionBoneIndex != -1;
}

float Avatar::GetHumanScale() const
{
    return IsHuman() ? m_Avatar->m_Human->m_Scale : 1.0f;
}

int32_t Avatar::GetHumanBoneNode(int32_t bone) const
{
    // Numbers outside 0-53 are refused here because the bone becomes an array index below.
    if (bone < 0 || bone > kLastHumanBone || !IsHuman())
        return -1;
    const trovel::Human* human = m_Avatar->m_Human.Get();
    if (bone < kLeftHandFirstBone)
        return human->m_HumanBoneIndex[bone];
    const trovel::Hand* hand = bone < kRightHandFirstBone ? human->m_LeftHand.Get() : human->m_RightHand.Get();
    if (hand == nullptr)
        return -1;
    // Hand arrays start at 0 on both sides: bone 40 lies past the left-hand run, so it reads the
    // right hand at 40 - 39 = 1.
    return hand->m_HandBoneIndex[bone - (bone < kRightHandFirstBone ? kLeftHandFirstBone : kRightHandFirstBone)];
}

void Avatar::SetAsset(trovel::AvatarConstant* constant, const std::map<uint32_t, EngineString>& tos)
{
    // Reset drops the old blob before the copy is made, so `constant` must not point into this
    // avatar's own blob. A null `constant` leaves the avatar empty.
    m_Avatar = nullptr;
    m_AvatarSize = 0;
    m_Allocator.Reset();
    if (constant != nullptr)
    {
        uint32_t size = 0;
        m_Avatar = CloneAvatarConstant(constant, m_Allocator, size);
        m_AvatarSize = m_Avatar != nullptr ? size : 0;
    }
    // GetTOS hands out m_TOS itself, so a caller may pass the same map back; there is then nothing
    // to copy.
    if (&tos != &m_TOS)
        m_TOS = tos;
    // Sent last, so users see the new blob and the new table together.
    m_Users.SendMessage(kOnDidModifyAvatar);
}

void Avatar::CheckConsistency()
{
    if (!IsHuman())
        return;
    const trovel::Skeleton* humanSkeleton = m_Avatar->m_Human->m_Skeleton.Get();
    const uint32_t count = humanSkeleton->m_Count;
    // Only the counts are compared: an array of the right length is kept as it is, whatever its
    // entries are.
    if (m_Avatar->m_HumanSkeletonIndexCount == count)
        return;
    // Taken from the same allocator as the blob, so it lives until the next Reset. On failure the
    // old array and its count stay together.
    int32_t* index = m_Allocator.ConstructArray<int32_t>(count, 4);
    if (index == nullptr)
        return;
    const trovel::Skeleton* skeleton = m_Avatar->m_AvatarSkeleton.Get();
    // Entry i is the avatar-skeleton node with the ID of human-skeleton node i; without an avatar
    // skeleton the entries are -1.
    for (uint32_t i = 0; i < count; ++i)
        index[i] = skeleton != nullptr ? trovel::SkeletonFindNode(skeleton, humanSkeleton->m_ID[i]) : -1;
    m_Avatar->m_HumanSkeletonIndexArray.Set(index);
    m_Avatar->m_HumanSkeletonIndexCount = count;
}

// Follows bone to node to axes index to joint frame and returns null at the first missing link.
// The pointer leads into the blob, so a write through it edits the avatar, and SetAsset
// invalidates it.
trovel::Axes* Avatar::HumanBoneAxes(int bone) const
{
    const int32_t node = GetHumanBoneNode(bone);
    if (node < 0)
        return nullptr;
    trovel::Skeleton* skeleton = m_Avatar->m_Human->m_Skeleton.Get();
    const int32_t axes = skeleton->m_Node[node].m_AxesId;
    return axes >= 0 ? &skeleton->m_AxesArray[axes] : nullptr;
}

void Avatar::SetParameter(int id, float value)
{
    if (!IsHuman())
        return;
    trovel::Human* human = m_Avatar->m_Human.Get();
    // The position in this table is the public id: id 4 writes m_ArmStretch. Reordering it would
    // change what callers set.
    float* const settings[7] = {&human->m_ArmTwist, &human->m_ForeArmTwist, &human->m_UpperLegTwist, &human->m_LegTwist,
                                &human->m_ArmStretch, &human->m_LegStretch, &human->m_FeetSpacing};
    if (id >= 0 && id < 7)
        *settings[id] = value;
}

void Avatar::SetMuscleMinMax(int muscle, float minDegrees, float maxDegrees)
{
    const int bone = trovel::BoneFromMuscle(muscle);
    trovel::Axes* axes = HumanBoneAxes(bone);
    if (axes == nullptr)
        return;
    // BoneFromMuscle gives only the bone, so the axis is found by asking which of the three maps
    // back to this muscle. Limits are stored in radians: 90 degrees becomes about 1.5708.
    for (int axis = 0; axis < 3; ++axis)
        if (trovel::MuscleFromBone(bone, axis) == muscle)
        {
            axes->m_Limit.m_Min[axis] = minDegrees * kMuscleDegToRad;
            axes->m_Limit.m_Max[axis] = maxDegrees * kMuscleDegToRad;
            return;
        }
}

float Avatar::GetAxisLength(int bone) const
{
    const trovel::Axes* axes = HumanBoneAxes(bone);
    return axes != nullptr ? axes->m_Length : 0.0f;
}

Quaternionf Avatar::GetPreRotation(int bone) const
{
    const trovel::Axes* axes = HumanBoneAxes(bone);
    return axes != nullptr ? NormalizedQuaternion(axes->m_PreQ) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

Quaternionf Avatar::GetPostRotation(int bone) const
{
    const trovel::Axes* axes = HumanBoneAxes(bone);
    return axes != nullptr ? NormalizedQuaternion(axes->m_PostQ) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

Vector3f Avatar::GetLimitSign(int bone) const
{
    const trovel::Axes* axes = HumanBoneAxes(bone);
    return axes != nullptr ? Vector3f(axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z) : Vector3f(1.0f, 1.0f, 1.0f);
}

Quaternionf Avatar::GetZYRoll(int bone, const Vector3f& muscles) const
{
    const trovel::Axes* axes = HumanBoneAxes(bone);
    if (axes == nullptr)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return NormalizedQuaternion(trovel::AxesZYRoll(*axes, trovel::float4(muscles.x, muscles.y, muscles.z, 0.0f)));
}

Quaternionf Avatar::GetZYPostQ(int bone, const Quaternionf& parentRotation, const Quaternionf& rotation) const
{
    const trovel::Axes* axes = HumanBoneAxes(bone);
    if (axes == nullptr)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    const trovel::float4 parent(parentRotation.x, parentRotation.y, parentRotation.z, parentRotation.w);
    const trovel::float4 q(rotation.x, rotation.y, rotation.z, rotation.w);
    return NormalizedQuaternion(trovel::AxesZYPostQ(*axes, parent, q));
}

bool Avatar::HasCollider(int bone) const
{
    // The range test precedes the array read; hand bones lie past the body bones and answer false.
    return bone >= 0 && bone < trovel::kLastBodyBone && IsHuman() && m_Avatar->m_Human->m_ColliderIndex[bone] != -1;
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    const char* readFault = nullptr;
    // This call may already report a fault. The path table is transferred all the same, so the
    // fields are still consumed in their order.
    TransferAvatarConstant(transfer, m_Avatar, m_AvatarSize, m_Allocator, readFault);
    TransferPathTable(transfer, m_TOS);
    // The check runs only when the transfer itself reported nothing, so the first reason found is
    // the one logged.
    if (transfer.IsReading() && readFault == nullptr)
        readFault = trovel::FindAvatarConstantFault(m_Avatar);
    if (transfer.IsReading() && readFault != nullptr)
    {
        ErrorString(Format("Avatar '%s': the avatar blob is invalid (%s); the avatar is empty", GetName(), readFault).c_str());
        // Dropping the pointer is enough to make IsValid false; the allocator keeps its blocks
        // until the next Reset, and m_TOS keeps what was read.
        m_Avatar = nullptr;
        m_AvatarSize = 0;
    }
}
IMPLEMENT_OBJECT_SERIALIZE(Avatar)
INSTANTIATE_OBJECT_TRANSFER(Avatar)

void RegisterClass_Avatar()
{
    // Registers the base class first when it is missing, because the call below names it as the
    // parent.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Avatar, ClassID_NamedObject, "Avatar", sizeof(Avatar), &AvatarFactory, false, false);
}

void InitializeClass_Avatar()
{
    RegisterAvatarConstantRenames();
}
