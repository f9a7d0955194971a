#pragma once
// A 15-bone human in a scene: "world" / "unit" / "Armature" / the required
// bones, each transform named after its human bone, with a description that
// maps them and gives their reference pose. Limb and torso lengths scale so
// that two rigs can differ in proportions.
#include <string>
#include <vector>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace HumanoidScene
{
using namespace trovel;

struct Proportions
{
    float legs = 1.0f;
    float arms = 1.0f;
    float torso = 1.0f;
};

// Longer legs and torso, shorter arms: another human for the same clip.
inline Proportions TallProportions()
{
    Proportions tall;
    tall.legs = 1.3f;
    tall.arms = 0.8f;
    tall.torso = 1.2f;
    return tall;
}

struct SceneHuman
{
    Orvix::GameObject* world = nullptr;
    Orvix::GameObject* unit = nullptr;
    std::vector<Orvix::GameObject*> bones; // by body bone, null when absent
    HumanDescription description;

    explicit SceneHuman(const Proportions& p = Proportions())
    {
        struct RigBone
        {
            int bone;
            int parentBone; // -1: the armature
            float x, y;
        };
        const RigBone rigBones[] = {
            {kHips, -1, 0.0f, 1.0f * p.legs},
            {kSpine, kHips, 0.0f, 0.2f * p.torso},
            {kHead, kSpine, 0.0f, 0.5f * p.torso},
            {kLeftUpperLeg, kHips, -0.1f, -0.05f},
            {kLeftLowerLeg, kLeftUpperLeg, 0.0f, -0.45f * p.legs},
            {kLeftFoot, kLeftLowerLeg, 0.0f, -0.45f * p.legs},
            {kRightUpperLeg, kHips, 0.1f, -0.05f},
            {kRightLowerLeg, kRightUpperLeg, 0.0f, -0.45f * p.legs},
            {kRightFoot, kRightLowerLeg, 0.0f, -0.45f * p.legs},
            {kLeftUpperArm, kSpine, -0.2f, 0.4f * p.torso},
            {kLeftLowerArm, kLeftUpperArm, -0.3f * p.arms, 0.0f},
            {kLeftHand, kLeftLowerArm, -0.25f * p.arms, 0.0f},
            {kRightUpperArm, kSpine, 0.2f, 0.4f * p.torso},
            {kRightLowerArm, kRightUpperArm, 0.3f * p.arms, 0.0f},
            {kRightHand, kRightLowerArm, 0.25f * p.arms, 0.0f},
        };
        AnimationTest::EnsureAnimationClassesReady();
        world = SceneTest::MakeGameObject("world");
        unit = SceneTest::MakeGameObject("unit", &world->GetTransform());
        Orvix::GameObject* armature = SceneTest::MakeGameObject("Armature", &unit->GetTransform());
        bones.assign(kLastBodyBone, nullptr);
        description.skeleton.push_back(SkeletonBoneDescription{"unit", float4(), float4(0, 0, 0, 1), float4(1, 1, 1, 1)});
        description.skeleton.push_back(SkeletonBoneDescription{"Armature", float4(), float4(0, 0, 0, 1), float4(1, 1, 1, 1)});
        for (const RigBone& b : rigBones)
        {
            const char* name = GetBodyBoneName(b.bone);
            Orvix::GameObject* parent = b.parentBone < 0 ? armature : bones[b.parentBone];
            bones[b.bone] = SceneTest::MakeGameObject(name, &parent->GetTransform());
            // The scene holds the rig at rest in another pose than the reference.
            bones[b.bone]->GetTransform().SetLocalPosition(Vector3f(b.x, b.y + 0.01f, 0.0f));
            HumanBoneDescription human;
            human.boneName = name;
            human.humanName = name;
            description.human.push_back(human);
            description.skeleton.push_back(SkeletonBoneDescription{name, float4(b.x, b.y, 0, 0), float4(0, 0, 0, 1),
                                                                   float4(1, 1, 1, 1)});
        }
    }

    ~SceneHuman() { SceneTest::DeleteHierarchyNow(world); }

    HumanBoneDescription* Mapping(const char* humanName)
    {
        for (HumanBoneDescription& bone : description.human)
            if (bone.humanName == humanName)
                return &bone;
        return nullptr;
    }
};

inline Avatar* NewAvatar()
{
    Avatar* avatar = NewObjectWithLabel<Avatar>(kMemAnimation);
    Object::AssignNewInstanceID(avatar);
    return avatar;
}
}
