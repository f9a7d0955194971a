// The "avatar" target: a serialized file of avatars, read as the objects
// target reads any file (the load-time check refuses a blob that does not
// hold together), then used as an Animator uses one: its evaluation records
// made, and for a human a bent pose retargeted onto its skeleton with a hand
// goal solved and the result brought into the avatar skeleton; every human
// bone is asked for its joint frame.
//
// Input: a serialized file; the writer's forms of a built human and a built
// generic avatar are the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarConstantCheck.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarPasses.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
// The constant must already have passed FindAvatarConstantFault, as it has in UseAvatar; nothing
// is checked again here. All four records come from one local heap and are handed back to that
// heap before it goes out of scope.
void EvaluateAvatar(const trovel::AvatarConstant* constant)
{
    using namespace trovel;
    memory::TrovelAllocator heap(kMemAnimation);
    AvatarInput* input = CreateAvatarInput(heap);
    AvatarMemory* memory = CreateAvatarMemory(constant, heap);
    AvatarOutput* output = CreateAvatarOutput(constant, true, heap);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(constant, heap);
    // A record that cannot be made counts as a finding, so this aborts instead of returning, for
    // generic avatars too.
    if (input == nullptr || memory == nullptr || output == nullptr || workspace == nullptr)
        abort();
    // A generic avatar skips this block: for it the run is only the making and destroying of its
    // records.
    if (AvatarIsHuman(constant) && output->m_HumanPoseOutput != nullptr)
    {
        ControllerConstant controller;
        controller.m_LayerCount = 1;
        HumanPose pose;
        // The values cycle through -0.4, -0.2, 0, 0.2 and 0.4, so neighbouring muscles bend
        // differently and in both directions. Muscle 7, for example, gives 7 % 5 = 2 and 2 * 0.2 -
        // 0.4 = 0.
        for (int muscle = 0; muscle < kBodyMuscleCount; ++muscle)
            pose.m_DoFArray[muscle] = (muscle % 5) * 0.2f - 0.4f;
        pose.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
        // Both the base pose and the output pose are filled before RetargetPass, so the passes
        // start from the same bent pose in either place.
        CopyHumanPose(output->m_HumanPoseBaseOutput, &pose, false);
        CopyHumanPose(output->m_HumanPoseOutput, &pose, false);
        workspace->m_IKOnFeet = true;
        RetargetPass(constant, input, output, memory, workspace, &controller);
        // The goal is set between the two passes: earlier, RetargetPass could overwrite it; later,
        // IKPass would run without it. Only the position and its weight are written here, the
        // rotation side of the goal stays as the retarget left it.
        HumanGoal& hand = output->m_HumanPoseOutput->m_GoalArray[kLeftHandGoal];
        hand.m_X.t = float4(-0.3f, 1.2f, 0.2f, 0.0f);
        hand.m_WeightT = 1.0f;
        output->m_HumanPoseOutput->m_LookAtWeight = float4(1.0f, 0.5f, 0.5f, 0.5f);
        IKPass(constant, input, output, memory, workspace, &controller, true);
        HumanToAvatarSkeletonPose(constant, input, output, memory, workspace);
    }
    // The records go in the reverse order of their creation.
    DestroyAvatarWorkspace(workspace, heap);
    DestroyAvatarOutput(output, heap);
    DestroyAvatarMemory(memory, heap);
    DestroyAvatarInput(input, heap);
}

// Objects of other types and avatars that are not valid are passed over, since a file may hold
// either. A valid avatar that still shows a fault is an error of the load-time check and aborts.
void UseAvatar(Object& object)
{
    Avatar* avatar = ObjectCast<Avatar>(&object);
    if (avatar == nullptr || !avatar->IsValid())
        return;
    // What is kept passed the load-time check; the Animator trusts it from here on.
    if (trovel::FindAvatarConstantFault(avatar->GetAsset()) != nullptr)
        abort();
    EvaluateAvatar(avatar->GetAsset());
    // The range runs one step past both ends of the bone indexes, so -1 and kHumanBoneCount must
    // be answered without a crash. Generic avatars are asked as well.
    for (int bone = -1; bone <= trovel::kHumanBoneCount; ++bone)
    {
        static_cast<void>(avatar->GetAxisLength(bone));
        static_cast<void>(avatar->GetPreRotation(bone));
        static_cast<void>(avatar->GetLimitSign(bone));
        static_cast<void>(avatar->HasCollider(bone));
    }
}

// Makes one node of the test hierarchy. The coordinates are local to the parent, with z at 0; a
// null parent leaves the node a root.
Orvix::GameObject* MakeBone(const char* name, Orvix::GameObject* parent, float x, float y)
{
    Orvix::GameObject* go = CreateGameObjectWithComponents(name, true, 0, "Transform", nullptr);
    if (go == nullptr)
        abort();
    if (parent != nullptr)
        go->GetTransform().SetParent(&parent->GetTransform(), kLocalPositionStays);
    go->GetTransform().SetLocalPosition(Vector3f(x, y, 0.0f));
    return go;
}
}

void RunAvatarFuzzTarget(const uint8_t* data, size_t size)
{
    RunStoredForm("avatar", UseAvatar, data, size);
}

// Builds a scene hierarchy and a description that mirrors it, then makes a human and a generic
// avatar from that same hierarchy.
void MakeAvatarFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write)
{
    // A 15-bone human with two fingers on its left hand.
    struct Bone
    {
        const char* name;
        int parent; // index into this table, -1 for the armature
        float x, y;
    };
    // A parent must stand before its children, because the loop below reads made[parent] while
    // filling the array. Inserting a row shifts the indexes of those after it. Positions are
    // offsets from the parent: the left foot ends at 1 - 0.05 - 0.45 - 0.45 = 0.05 above the
    // origin.
    const Bone bones[] = {
        {"Hips", -1, 0, 1},          {"Spine", 0, 0, 0.2f},         {"Head", 1, 0, 0.5f},
        {"LeftUpperLeg", 0, -0.1f, -0.05f}, {"LeftLowerLeg", 3, 0, -0.45f}, {"LeftFoot", 4, 0, -0.45f},
        {"RightUpperLeg", 0, 0.1f, -0.05f}, {"RightLowerLeg", 6, 0, -0.45f}, {"RightFoot", 7, 0, -0.45f},
        {"LeftUpperArm", 1, -0.2f, 0.4f}, {"LeftLowerArm", 9, -0.3f, 0},   {"LeftHand", 10, -0.25f, 0},
        {"RightUpperArm", 1, 0.2f, 0.4f}, {"RightLowerArm", 12, 0.3f, 0},  {"RightHand", 13, 0.25f, 0},
        {"Left Index Proximal", 11, -0.05f, 0}, {"Left Index Intermediate", 15, -0.03f, 0},
    };
    const int count = int(sizeof(bones) / sizeof(bones[0]));
    Orvix::GameObject* unit = MakeBone("unit", nullptr, 0, 0);
    Orvix::GameObject* armature = MakeBone("Armature", unit, 0, 0);
    Orvix::GameObject* made[sizeof(bones) / sizeof(bones[0])];
    HumanDescription description;
    // These two nodes sit above the hips, so they belong to the skeleton but get no entry among
    // the human bones.
    for (const char* name : {"unit", "Armature"})
        description.skeleton.push_back(SkeletonBoneDescription{name, trovel::float4(), trovel::float4(0, 0, 0, 1),
                                                               trovel::float4(1, 1, 1, 1)});
    for (int i = 0; i < count; ++i)
    {
        made[i] = MakeBone(bones[i].name, bones[i].parent < 0 ? armature : made[bones[i].parent], bones[i].x, bones[i].y);
        HumanBoneDescription human;
        human.boneName = bones[i].name;
        human.humanName = bones[i].name;
        description.human.push_back(human);
        // The position repeats the one given to the transform, with no rotation and unit scale, so
        // description and scene agree.
        description.skeleton.push_back(SkeletonBoneDescription{bones[i].name, trovel::float4(bones[i].x, bones[i].y, 0, 0),
                                                               trovel::float4(0, 0, 0, 1), trovel::float4(1, 1, 1, 1)});
    }
    Avatar* human = ObjectCast<Avatar>(Object::CreateByClassID(ClassID_Avatar, 0, kMemBaseObject, kCreateObjectDefault));
    Avatar* generic = ObjectCast<Avatar>(Object::CreateByClassID(ClassID_Avatar, 0, kMemBaseObject, kCreateObjectDefault));
    // The builders return an error text, and an empty one means success. The null tests come first
    // because the builders take references.
    if (human == nullptr || generic == nullptr || !BuildHumanAvatar(*human, *unit, description).empty() ||
        !BuildGenericAvatar(*generic, *unit, "Hips").empty())
        abort();
    // Both avatars go into each file, which gives two seeds: one without type trees and one with
    // them.
    for (bool typeTrees : {false, true})
        seeds.Add(write({human, generic}, typeTrees));
    // The avatars must live until the last write, which takes pointers to them.
    DeleteObject(human);
    DeleteObject(generic);
    DestroyObjectWithChecks(unit);
}
