// Internal calls of OrvixEngine.HumanTrait: the human model's fixed tables.

#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// A new string array of `count` names, in index order.
ScriptingArrayPtr NewNameArray(int count, const char* (*name)(int))
{
    // Without a manager there is no string class to create the array from, so the caller gets null
    // instead of an array.
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // The elements are references to strings, hence the pointer-sized element.
    ScriptingArrayPtr array = ScriptingArrayNew(manager->GetCommonClasses().systemString, sizeof(void*), size_t(count));
    // The null test in the condition skips the filling when the array could not be created, and
    // null is then returned. Entry i holds name(i), so a script can use a muscle or bone index
    // directly as an index into the array.
    for (int i = 0; array != nullptr && i < count; ++i)
        ScriptingArraySetObject(array, size_t(i), reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(name(i))));
    return array;
}
}

int HumanTrait_Get_Custom_PropMuscleCount()
{
    return trovel::kHumanMuscleCount;
}

int HumanTrait_Get_Custom_PropBoneCount()
{
    return trovel::kHumanBoneCount;
}

int HumanTrait_Get_Custom_PropRequiredBoneCount()
{
    return trovel::kRequiredHumanBoneCount;
}

// Builds a new array on each read, so a script that changes its copy does not affect later reads;
// a loop over the names should fetch the array once.
ScriptingArrayOf<ScriptingStringPtr> HumanTrait_Get_Custom_PropMuscleName()
{
    return NewNameArray(trovel::kHumanMuscleCount, &trovel::GetHumanMuscleName);
}

ScriptingArrayOf<ScriptingStringPtr> HumanTrait_Get_Custom_PropBoneName()
{
    // Count and name function must belong together, as the function is called for each index from
    // 0 to the count minus 1.
    return NewNameArray(trovel::kHumanBoneCount, &trovel::GetHumanBoneName);
}

int HumanTrait_CUSTOM_MuscleFromBone(int bone, int axis)
{
    // Both indices pass through unchanged; how a pair without a muscle is answered is decided by
    // the human model.
    return trovel::MuscleFromBone(bone, axis);
}

int HumanTrait_CUSTOM_BoneFromMuscle(int muscle)
{
    return trovel::BoneFromMuscle(muscle);
}

bool HumanTrait_CUSTOM_RequiredBone(int bone)
{
    return trovel::IsRequiredHumanBone(bone);
}

float HumanTrait_CUSTOM_GetMuscleDefaultMin(int muscle)
{
    // The muscle index is the one used by the name array above, and the same holds for the
    // maximum.
    return trovel::GetMuscleDefaultMin(muscle);
}

float HumanTrait_CUSTOM_GetMuscleDefaultMax(int muscle)
{
    return trovel::GetMuscleDefaultMax(muscle);
}

void RegisterInternalCalls_OrvixEngineHumanTrait()
{
    // The table mixes property getters, registered under their get_ names, with plain methods. The
    // number of entries is taken from the array itself, so a new line here is registered without
    // further changes.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.HumanTrait::get_MuscleCount", &HumanTrait_Get_Custom_PropMuscleCount),
        BindInternalCall("OrvixEngine.HumanTrait::get_MuscleName", &HumanTrait_Get_Custom_PropMuscleName),
        BindInternalCall("OrvixEngine.HumanTrait::get_BoneCount", &HumanTrait_Get_Custom_PropBoneCount),
        BindInternalCall("OrvixEngine.HumanTrait::get_BoneName", &HumanTrait_Get_Custom_PropBoneName),
        BindInternalCall("OrvixEngine.HumanTrait::get_RequiredBoneCount", &HumanTrait_Get_Custom_PropRequiredBoneCount),
        BindInternalCall("OrvixEngine.HumanTrait::MuscleFromBone", &HumanTrait_CUSTOM_MuscleFromBone),
        BindInternalCall("OrvixEngine.HumanTrait::BoneFromMuscle", &HumanTrait_CUSTOM_BoneFromMuscle),
        BindInternalCall("OrvixEngine.HumanTrait::RequiredBone", &HumanTrait_CUSTOM_RequiredBone),
        BindInternalCall("OrvixEngine.HumanTrait::GetMuscleDefaultMin", &HumanTrait_CUSTOM_GetMuscleDefaultMin),
        BindInternalCall("OrvixEngine.HumanTrait::GetMuscleDefaultMax", &HumanTrait_CUSTOM_GetMuscleDefaultMax),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
