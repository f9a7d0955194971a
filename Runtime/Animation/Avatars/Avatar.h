#pragma once
#include <cstdint>
#include <map>
#include "Runtime/Animation/Avatars/PathTable.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Scene/GameObject/ListenerList.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

namespace trovel { struct AvatarConstant; struct Axes; }

// Class 90: how animation maps onto one model: its skeleton, poses, node
// hashes and root-motion data (and, for humanoids, the human rig) in one
// blob, with the path table of the hashes in it. Animators register as users
// and drop their bindings when it tells them that it changed. Main thread
// only; Animator jobs read the blob.
class Avatar : public NamedObject
{
public:
    explicit Avatar(MemLabelIdentifier label);
    ~Avatar() override;

    ORVIX_DECLARE_CLASS_ID(Avatar)
    DECLARE_OBJECT_SERIALIZE()
    // Tells the users, which unbind.
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // Rebuilds the human index array when it does not fit the human skeleton.
    void CheckConsistency() override;

    const trovel::AvatarConstant* GetAsset() const { return m_Avatar; }
    bool IsValid() const { return m_Avatar != nullptr; }
    bool IsHuman() const;
    bool HasRootMotionBone() const;
    float GetHumanScale() const;
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    const std::map<uint32_t, EngineString>& GetTOS() const { return m_TOS; }
    // Adopts a copy of `constant` (released blocks first) and the table, then tells the users.
    void SetAsset(trovel::AvatarConstant* constant, const std::map<uint32_t, EngineString>& tos);
    // The human-skeleton node of a human bone (0-53), -1 for none.
    int32_t GetHumanBoneNode(int32_t bone) const;

    // Human queries and settings; without the bone's joint frame the queries answer
    // 0, the identity or (1, 1, 1) and the setters change nothing. The setters edit
    // the blob in place and tell no user.
    // Ids 0-6: arm twist, forearm twist, upper-leg twist, leg twist, arm stretch, leg stretch, feet spacing.
    void SetParameter(int id, float value);
    void SetMuscleMinMax(int muscle, float minDegrees, float maxDegrees);
    float GetAxisLength(int bone) const;
    Quaternionf GetPreRotation(int bone) const;
    Quaternionf GetPostRotation(int bone) const;
    Vector3f GetLimitSign(int bone) const;
    // The joint-frame rotation of three muscle values, roll first.
    Quaternionf GetZYRoll(int bone, const Vector3f& muscles) const;
    // The bone's world rotation `rotation` (its parent's `parentRotation`) with its roll taken out.
    Quaternionf GetZYPostQ(int bone, const Quaternionf& parentRotation, const Quaternionf& rotation) const;
    // Whether body bone 0-23 has a ragdoll collider.
    bool HasCollider(int bone) const;
    ListenerList& GetUserList() { return m_Users; }

private:
    trovel::Axes* HumanBoneAxes(int bone) const;

    trovel::memory::ChainedAllocator m_Allocator; // every block of the blob
    trovel::AvatarConstant* m_Avatar;             // inside m_Allocator; null for an empty avatar
    std::map<uint32_t, EngineString> m_TOS;
    uint32_t m_AvatarSize;
    ListenerList m_Users;
};

void RegisterClass_Avatar();
void InitializeClass_Avatar();
