// Internal calls of OrvixEngine.AvatarBuilder and OrvixEngine.Avatar (with
// HumanTrait.HasCollider, which asks an avatar): the managed human
// description read field by field and handed to the builder.

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Avatars/HierarchyOptimizer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
// The managed description records hold references, so their layout is the
// runtime's: every field is found by name, its offset taken without the
// header a boxed value carries.
const int kBoxHeaderSize = static_cast<int>(sizeof(MonoObject));

// Looks up one managed class by name and turns its field names into byte offsets. When the class
// is not found klass stays null and Offset answers -1 for each field, so DescriptionLayout can
// find out about a missing class by looking at the offsets alone.
struct ManagedRecord
{
    ScriptingClassPtr klass = nullptr;

    explicit ManagedRecord(const char* name) : klass(GetOrvixEngineClass(name, false)) {}

    // -1 when the class or field is missing.
    int Offset(const char* field) const
    {
        // The runtime counts a field's offset from the start of a boxed object, while struct data
        // in an array or passed by address has no header. On a 64-bit runtime the header is 16
        // bytes, so a field reported at 24 lies at 8. A first field comes out at 0, which is why a
        // missing one has to be -1.
        ScriptingFieldPtr found = klass != nullptr ? ScriptingClassGetField(klass, field) : nullptr;
        return found != nullptr ? ScriptingFieldGetOffset(found) - kBoxHeaderSize : -1;
    }
};

// The offsets and element sizes needed to walk a managed HumanDescription from raw memory.
// ConvertHumanDescription keeps one instance and must not use the offsets unless complete is true,
// because a missing field is stored as -1.
struct DescriptionLayout
{
    // twist is filled in the order of the names in the constructor and read back in the order of
    // the settings table in ConvertHumanDescription; the two lists must keep the same order.
    int human, skeleton, twist[7];
    // limitMin, limitMax and useDefault count from the start of the HumanLimit nested in a bone,
    // so a reader has to add limit to them.
    int boneName, humanName, limit, limitMin, limitMax, useDefault, humanBoneSize;
    int skeletonName, position, rotation, scale, skeletonBoneSize;
    bool complete;

    DescriptionLayout()
    {
        const ManagedRecord description("HumanDescription"), bone("HumanBone"), limitRecord("HumanLimit"),
            skeletonBone("SkeletonBone");
        human = description.Offset("human");
        skeleton = description.Offset("skeleton");
        const char* const floats[7] = {"m_ArmTwist", "m_ForeArmTwist", "m_UpperLegTwist", "m_LegTwist",
                                       "m_ArmStretch", "m_LegStretch", "m_FeetSpacing"};
        complete = human >= 0 && skeleton >= 0;
        // The assignment stands to the left of &&, so each offset is stored even after an earlier
        // field was missing. With the operands swapped, the first failure would leave the
        // remaining entries unset.
        for (int i = 0; i < 7; ++i)
            complete = (twist[i] = description.Offset(floats[i])) >= 0 && complete;
        boneName = bone.Offset("m_BoneName");
        humanName = bone.Offset("m_HumanName");
        limit = bone.Offset("limit");
        limitMin = limitRecord.Offset("m_Min");
        limitMax = limitRecord.Offset("m_Max");
        useDefault = limitRecord.Offset("m_UseDefaultValues");
        skeletonName = skeletonBone.Offset("name");
        position = skeletonBone.Offset("position");
        rotation = skeletonBone.Offset("rotation");
        scale = skeletonBone.Offset("scale");
        // A missing class gives size 0, which passes the test below; the layout still comes out
        // incomplete, because the offsets taken from that class are -1.
        humanBoneSize = bone.klass != nullptr ? ScriptingClassArrayElementSize(bone.klass) : 0;
        skeletonBoneSize = skeletonBone.klass != nullptr ? ScriptingClassArrayElementSize(skeletonBone.klass) : 0;
        for (int offset : {boneName, humanName, limit, limitMin, limitMax, useDefault, skeletonName, position, rotation,
                           scale, humanBoneSize, skeletonBoneSize})
            complete = complete && offset >= 0;
        // Logged from the constructor, so once for the static layout and not on each conversion.
        if (!complete)
            ErrorString("The managed human description does not have the fields the avatar builder reads");
    }
};

// Copies the bytes out instead of casting the pointer, which keeps the read valid whatever the
// record's alignment. T must be trivially copyable.
template<class T>
T Read(const char* record, int offset)
{
    T value;
    memcpy(&value, record + offset, sizeof(T));
    return value;
}

// The field holds a reference to a managed string; the text is copied into the result, which then
// no longer depends on the managed object.
std::string ReadString(const char* record, int offset)
{
    return ScriptingStringToCpp(Read<ScriptingStringPtr>(record, offset)).c_str();
}

// Reads count floats and leaves the others at their defaults: x, y and z at 0, w at the argument.
// A scale of (2, 2, 2) read with count 3 and w 1 becomes (2, 2, 2, 1). The count must not exceed
// 4, the size of the local array.
trovel::float4 ReadFloats(const char* record, int offset, int count, float w)
{
    float values[4] = {0.0f, 0.0f, 0.0f, w};
    memcpy(values, record + offset, sizeof(float) * count);
    return trovel::float4(values[0], values[1], values[2], values[3]);
}

// Fills native from the bytes of a managed HumanDescription: first the human bones, then the
// skeleton bones, then the seven floats. The arrays hold structs inline, so an element's address
// is the start of its record.
void ConvertHumanDescription(const char* managed, HumanDescription& native)
{
    // Built on the first conversion and reused afterwards, which saves the lookups by name on
    // later calls.
    static const DescriptionLayout layout;
    // Reset before the checks, so an incomplete layout or a null description leaves a default
    // description instead of what the caller had in it.
    native = HumanDescription();
    if (!layout.complete || managed == nullptr)
        return;
    ScriptingArrayPtr human = Read<ScriptingArrayPtr>(managed, layout.human);
    native.human.resize(GetScriptingArrayLength(human));
    for (size_t i = 0; i < native.human.size(); ++i)
    {
        const char* bone = static_cast<const char*>(GetScriptingArrayElementPtr(human, i, size_t(layout.humanBoneSize)));
        HumanBoneDescription& out = native.human[i];
        out.boneName = ReadString(bone, layout.boneName);
        out.humanName = ReadString(bone, layout.humanName);
        // Two offsets are added because the limit is a struct inside the bone: with limit at 16
        // and m_Min at 4, the three floats start at byte 20.
        out.limitMin = ReadFloats(bone, layout.limit + layout.limitMin, 3, 0.0f);
        out.limitMax = ReadFloats(bone, layout.limit + layout.limitMax, 3, 0.0f);
        // The managed flag says that defaults are used, the native one that they are not, so the
        // sense is turned round: 1 gives false, 0 gives true.
        out.modified = Read<int32_t>(bone, layout.limit + layout.useDefault) != 1;
    }
    ScriptingArrayPtr skeleton = Read<ScriptingArrayPtr>(managed, layout.skeleton);
    native.skeleton.resize(GetScriptingArrayLength(skeleton));
    for (size_t i = 0; i < native.skeleton.size(); ++i)
    {
        const char* bone = static_cast<const char*>(GetScriptingArrayElementPtr(skeleton, i, size_t(layout.skeletonBoneSize)));
        SkeletonBoneDescription& out = native.skeleton[i];
        out.name = ReadString(bone, layout.skeletonName);
        out.position = ReadFloats(bone, layout.position, 3, 0.0f);
        // All four components come from the record here, so the default w of 0 is overwritten.
        out.rotation = ReadFloats(bone, layout.rotation, 4, 0.0f);
        out.scale = ReadFloats(bone, layout.scale, 3, 1.0f);
    }
    // Paired by index with the seven names in DescriptionLayout; entry 0 is the arm twist in both.
    float* const settings[7] = {&native.armTwist, &native.foreArmTwist, &native.upperLegTwist, &native.legTwist,
                                &native.armStretch, &native.legStretch, &native.feetSpacing};
    for (int i = 0; i < 7; ++i)
        *settings[i] = Read<float>(managed, layout.twist[i]);
}

// Creates an avatar with an instance ID and default values. OnCreatedOrLoaded is left to
// BuildScriptAvatar, which calls it once the avatar has been built.
Avatar* NewScriptAvatar()
{
    Avatar* avatar = NewObjectWithLabel<Avatar>(kMemAnimation);
    Object::AssignNewInstanceID(avatar);
    avatar->Reset();
    return avatar;
}

// Builds into a new avatar whatever the outcome; a failure is logged and leaves it invalid.
// The game object is checked first, so a raised call leaves no registered avatar behind.
ScriptingObjectPtr BuildScriptAvatar(ScriptingObjectPtr go, const HumanDescription& description, bool human)
{
    Orvix::GameObject* native = NativeOrRaise<Orvix::GameObject>(go);
    if (native == nullptr)
        return nullptr;
    Avatar* avatar = NewScriptAvatar();
    // The builders answer with an error text, and an empty one means success. The generic build
    // takes just the root motion bone name from the description.
    const std::string message = human ? BuildHumanAvatar(*avatar, *native, description)
                                      : BuildGenericAvatar(*avatar, *native, description.rootMotionBoneName);
    if (!message.empty())
        ErrorString(message.c_str());
    // Runs after the build, so the avatar wakes with its final contents, and also after a failed
    // build, so the script still receives a complete object.
    avatar->OnCreatedOrLoaded(kAwakeInstantiated);
    return ObjectToScriptingObject(avatar);
}
}

void AnimatorUtility_CUSTOM_OptimizeTransformHierarchy(ScriptingRef<Orvix::GameObject> go, ScriptingArrayOf<ScriptingStringPtr> exposedTransforms)
{
    // The names are copied out of the managed array before the game object is resolved; an empty
    // array gives an empty list.
    std::vector<std::string> names(GetScriptingArrayLength(exposedTransforms));
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObject(exposedTransforms, i))).c_str();
    if (Orvix::GameObject* native = NativeOrRaise<Orvix::GameObject>(go))
        OptimizeTransformHierarchy(*native, names);
}

void AnimatorUtility_CUSTOM_DeoptimizeTransformHierarchy(ScriptingRef<Orvix::GameObject> go)
{
    if (Orvix::GameObject* native = NativeOrRaise<Orvix::GameObject>(go))
        DeoptimizeTransformHierarchy(*native);
}

// The description arrives as the address of the managed struct, hence the untyped pointer. It is
// converted before the game object is checked, and BuildScriptAvatar raises if that object is
// gone.
ScriptingRef<Avatar> AvatarBuilder_CUSTOM_INTERNAL_CALL_BuildHumanAvatar(ScriptingRef<Orvix::GameObject> go, void* description)
{
    HumanDescription native;
    ConvertHumanDescription(static_cast<const char*>(description), native);
    return BuildScriptAvatar(go, native, true);
}

ScriptingRef<Avatar> AvatarBuilder_CUSTOM_BuildGenericAvatar(ScriptingRef<Orvix::GameObject> go, ScriptingStringPtr rootMotionTransformName)
{
    HumanDescription native;
    native.rootMotionBoneName = ICallStringToCpp(rootMotionTransformName).c_str();
    return BuildScriptAvatar(go, native, false);
}

// An avatar whose build failed reads false from both properties, because isHuman asks for validity
// before it asks IsHuman.
ORVIX_BINDING_GET(Avatar, Avatar_Get_Custom_PropIsValid, bool, native->IsValid())
ORVIX_BINDING_GET(Avatar, Avatar_Get_Custom_PropIsHuman, bool, native->IsValid() && native->IsHuman())

void Avatar_CUSTOM_SetMuscleMinMax(ScriptingRef<Avatar> self, int muscle, float minDegrees, float maxDegrees)
{
    if (Avatar* native = self.NativeOrRaise())
        native->SetMuscleMinMax(muscle, minDegrees, maxDegrees);
}

void Avatar_CUSTOM_SetParameter(ScriptingRef<Avatar> self, int parameter, float value)
{
    if (Avatar* native = self.NativeOrRaise())
        native->SetParameter(parameter, value);
}

float Avatar_CUSTOM_GetAxisLength(ScriptingRef<Avatar> self, int bone)
{
    Avatar* native = self.NativeOrRaise();
    return native != nullptr ? native->GetAxisLength(bone) : 0.0f;
}

Quaternionf Avatar_CUSTOM_GetPreRotation(ScriptingRef<Avatar> self, int bone)
{
    Avatar* native = self.NativeOrRaise();
    // The identity rotation stands in when there is no native avatar; by then the exception has
    // been raised. The other rotation getters do the same.
    return native != nullptr ? native->GetPreRotation(bone) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

Quaternionf Avatar_CUSTOM_GetPostRotation(ScriptingRef<Avatar> self, int bone)
{
    Avatar* native = self.NativeOrRaise();
    return native != nullptr ? native->GetPostRotation(bone) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

Vector3f Avatar_CUSTOM_GetLimitSign(ScriptingRef<Avatar> self, int bone)
{
    Avatar* native = self.NativeOrRaise();
    return native != nullptr ? native->GetLimitSign(bone) : Vector3f(1.0f, 1.0f, 1.0f);
}

// The rotations come in by address, as structs do in the INTERNAL_CALL entries, and are read after
// the avatar has been found.
Quaternionf Avatar_CUSTOM_INTERNAL_CALL_GetZYPostQ(ScriptingRef<Avatar> self, int bone, const Quaternionf* parentRotation,
                                                   const Quaternionf* rotation)
{
    Avatar* native = NativeOrRaise<Avatar>(self);
    return native != nullptr ? native->GetZYPostQ(bone, *parentRotation, *rotation) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

Quaternionf Avatar_CUSTOM_INTERNAL_CALL_GetZYRoll(ScriptingRef<Avatar> self, int bone, const Vector3f* muscles)
{
    Avatar* native = NativeOrRaise<Avatar>(self);
    return native != nullptr ? native->GetZYRoll(bone, *muscles) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

bool HumanTrait_CUSTOM_HasCollider(ScriptingRef<Avatar> avatar, int bone)
{
    Avatar* native = NativeOrRaise<Avatar>(avatar);
    return native != nullptr && native->HasCollider(bone);
}

void RegisterInternalCalls_OrvixEngineAvatarBuilder()
{
    // Each string must match the managed class and method, and each function the managed
    // signature, since the runtime calls through the pointer without comparing the two.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.AnimatorUtility::OptimizeTransformHierarchy", &AnimatorUtility_CUSTOM_OptimizeTransformHierarchy),
        BindInternalCall("OrvixEngine.AnimatorUtility::DeoptimizeTransformHierarchy", &AnimatorUtility_CUSTOM_DeoptimizeTransformHierarchy),
        BindInternalCall("OrvixEngine.AvatarBuilder::INTERNAL_CALL_BuildHumanAvatar", &AvatarBuilder_CUSTOM_INTERNAL_CALL_BuildHumanAvatar),
        BindInternalCall("OrvixEngine.AvatarBuilder::BuildGenericAvatar", &AvatarBuilder_CUSTOM_BuildGenericAvatar),
        BindInternalCall("OrvixEngine.Avatar::get_isValid", &Avatar_Get_Custom_PropIsValid),
        BindInternalCall("OrvixEngine.Avatar::get_isHuman", &Avatar_Get_Custom_PropIsHuman),
        BindInternalCall("OrvixEngine.Avatar::SetMuscleMinMax", &Avatar_CUSTOM_SetMuscleMinMax),
        BindInternalCall("OrvixEngine.Avatar::SetParameter", &Avatar_CUSTOM_SetParameter),
        BindInternalCall("OrvixEngine.Avatar::GetAxisLength", &Avatar_CUSTOM_GetAxisLength),
        BindInternalCall("OrvixEngine.Avatar::GetPreRotation", &Avatar_CUSTOM_GetPreRotation),
        BindInternalCall("OrvixEngine.Avatar::GetPostRotation", &Avatar_CUSTOM_GetPostRotation),
        BindInternalCall("OrvixEngine.Avatar::INTERNAL_CALL_GetZYPostQ", &Avatar_CUSTOM_INTERNAL_CALL_GetZYPostQ),
        BindInternalCall("OrvixEngine.Avatar::INTERNAL_CALL_GetZYRoll", &Avatar_CUSTOM_INTERNAL_CALL_GetZYRoll),
        BindInternalCall("OrvixEngine.Avatar::GetLimitSign", &Avatar_CUSTOM_GetLimitSign),
        BindInternalCall("OrvixEngine.HumanTrait::HasCollider", &HumanTrait_CUSTOM_HasCollider),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
