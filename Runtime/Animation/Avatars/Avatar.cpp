#include "Runtime/Animation/Avatars/Avatar.h"

#include <cstring>
#include <vector>
#include "Runtime/Animation/Avatars/AvatarConstantTransfer.h"
#include "Runtime/Animation/Kernel/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Skeleton.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Word.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
const size_t kAvatarBlockSize = 4096;
const int kLeftHandFirstBone = 24;
const int kRightHandFirstBone = 39;
const int kLastHumanBone = 53;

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
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

void Avatar::MainThreadCleanup()
{
    m_Users.SendMessage(kOnDidModifyAvatar);
    NamedObject::MainThreadCleanup();
}

void Avatar::OnCreatedOrLoaded(AwakeFromLoadMode)
{
    m_Users.SendMessage(kOnDidModifyAvatar);
}

bool Avatar::IsHuman() const
{
    return m_Avatar != nullptr && trovel::AvatarIsHuman(m_Avatar) && m_Avatar->m_Human->m_Skeleton->m_Count != 0;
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
    if (bone < 0 || bone > kLastHumanBone || !IsHuman())
        return -1;
    const trovel::Human* human = m_Avatar->m_Human.Get();
    if (bone < kLeftHandFirstBone)
        return human->m_HumanBoneIndex[bone];
    const trovel::Hand* hand = bone < kRightHandFirstBone ? human->m_LeftHand.Get() : human->m_RightHand.Get();
    if (hand == nullptr)
        return -1;
    return hand->m_HandBoneIndex[bone - (bone < kRightHandFirstBone ? kLeftHandFirstBone : kRightHandFirstBone)];
}

void Avatar::SetAsset(trovel::AvatarConstant* constant, const std::map<uint32_t, EngineString>& tos)
{
    m_Avatar = nullptr;
    m_AvatarSize = 0;
    m_Allocator.Reset();
    if (constant != nullptr)
    {
        uint32_t size = 0;
        m_Avatar = CloneAvatarConstant(constant, m_Allocator, size);
        m_AvatarSize = m_Avatar != nullptr ? size : 0;
    }
    if (&tos != &m_TOS)
        m_TOS = tos;
    m_Users.SendMessage(kOnDidModifyAvatar);
}

void Avatar::CheckConsistency()
{
    if (!IsHuman())
        return;
    const trovel::Skeleton* humanSkeleton = m_Avatar->m_Human->m_Skeleton.Get();
    const uint32_t count = humanSkeleton->m_Count;
    if (m_Avatar->m_HumanSkeletonIndexCount == count)
        return;
    int32_t* index = m_Allocator.ConstructArray<int32_t>(count, 4);
    if (index == nullptr)
        return;
    const trovel::Skeleton* skeleton = m_Avatar->m_AvatarSkeleton.Get();
    for (uint32_t i = 0; i < count; ++i)
        index[i] = skeleton != nullptr ? trovel::SkeletonFindNode(skeleton, humanSkeleton->m_ID[i]) : -1;
    m_Avatar->m_HumanSkeletonIndexArray.Set(index);
    m_Avatar->m_HumanSkeletonIndexCount = count;
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    const char* readFault = nullptr;
    TransferAvatarConstant(transfer, m_Avatar, m_AvatarSize, m_Allocator, readFault);
    TransferPathTable(transfer, m_TOS);
    if (transfer.IsReading() && readFault != nullptr)
    {
        ErrorString(Format("Avatar '%s': the avatar blob is invalid (%s); the avatar is empty", GetName(), readFault).c_str());
        m_Avatar = nullptr;
        m_AvatarSize = 0;
    }
}
IMPLEMENT_OBJECT_SERIALIZE(Avatar)
INSTANTIATE_OBJECT_TRANSFER(Avatar)

void RegisterClass_Avatar()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Avatar, ClassID_NamedObject, "Avatar", sizeof(Avatar), &AvatarFactory, false, false);
}

void InitializeClass_Avatar()
{
    RegisterAvatarConstantRenames();
}
