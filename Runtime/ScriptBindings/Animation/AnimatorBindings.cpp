// Internal calls of OrvixEngine.Animator. Every body but StringToHash and
// IsControlled fetches the native Animator first (a destroyed one raises the
// null-reference exception). Goal, hint, look-at and body calls answer as for
// a generic rig: defaults out, writes ignored, a goal index above 3 reported.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorParameters.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// The four floats of a MatchTargetWeightMask.
struct MatchTargetWeightMaskRecord
{
    static constexpr const char* kManagedName = "OrvixEngine.MatchTargetWeightMask";
    Vector3f positionXYZWeight;
    float rotationWeight;
};
static_assert(sizeof(MatchTargetWeightMaskRecord) == 16, "four floats");

int32_t AnimatorHashOfString(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    return StringToHashUTF16(runtime.GetStringChars(name), runtime.GetStringLength(name));
}

// A failed access is reported as a warning while the Animator logs warnings.
void ReportParameterAccess(const Animator& animator, ParameterAccessResult result, const std::string& name)
{
    const std::string message = ParameterAccessMessage(result, name);
    if (!message.empty() && animator.GetLogWarnings())
        ReportMessageAtLine(message.c_str(), kLogModeWarning, __LINE__, animator.GetInstanceID());
}

std::string ParameterHashName(int32_t id)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Hash %d", id);
    return text;
}

// By-name calls hash the name and report with the name itself.
struct ParameterCall
{
    Animator* animator;
    int32_t id;
    std::string name;
};

ParameterCall AnimatorParameterByName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ParameterCall call{NativeOrRaise<Animator>(self), 0, std::string()};
    if (call.animator != nullptr)
    {
        call.id = AnimatorHashOfString(name);
        call.name = ScriptingStringToUtf8(name).c_str();
    }
    return call;
}

ParameterCall AnimatorParameterByID(ScriptingObjectPtr self, int32_t id)
{
    ParameterCall call{NativeOrRaise<Animator>(self), id, std::string()};
    if (call.animator != nullptr)
        call.name = ParameterHashName(id);
    return call;
}

// One typed read or write through the parameter store, reporting its outcome.
template<class T>
T ReadParameter(const ParameterCall& call, ParameterAccessResult (*reader)(const AnimatorParameterView&, int32_t, T&))
{
    T value = T();
    if (call.animator != nullptr)
        ReportParameterAccess(*call.animator, reader(call.animator->GetParameterView(), call.id, value), call.name);
    return value;
}

template<class T>
void WriteParameter(const ParameterCall& call, ParameterAccessResult (*writer)(const AnimatorParameterView&, int32_t, T),
                    T value)
{
    if (call.animator != nullptr)
        ReportParameterAccess(*call.animator, writer(call.animator->GetParameterView(), call.id, value), call.name);
}

void WriteDampedFloatParameter(const ParameterCall& call, float value, float dampTime, float deltaTime)
{
    if (call.animator != nullptr)
        ReportParameterAccess(*call.animator,
                              SetParameterFloatDamp(call.animator->GetParameterView(), call.id, value, dampTime, deltaTime),
                              call.name);
}

bool ParameterIsCurveControlled(const ParameterCall& call)
{
    if (call.animator == nullptr)
        return false;
    const ParameterAccessResult result = IsParameterControlledByCurve(call.animator->GetParameterView(), call.id);
    if (result == kParameterNotFound)
        ReportParameterAccess(*call.animator, result, call.name);
    return result == kParameterControlledByCurve;
}
}

// --- Parameters ------------------------------------------------------------------------------------

float Animator_GetFloatString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return ReadParameter<float>(AnimatorParameterByName(self, name), &GetParameterFloat);
}
float Animator_GetFloatID(ScriptingObjectPtr self, int id)
{
    return ReadParameter<float>(AnimatorParameterByID(self, id), &GetParameterFloat);
}
void Animator_SetFloatString(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    WriteParameter<float>(AnimatorParameterByName(self, name), &SetParameterFloat, value);
}
void Animator_SetFloatID(ScriptingObjectPtr self, int id, float value)
{
    WriteParameter<float>(AnimatorParameterByID(self, id), &SetParameterFloat, value);
}
void Animator_SetFloatStringDamp(ScriptingObjectPtr self, ScriptingStringPtr name, float value, float dampTime, float deltaTime)
{
    WriteDampedFloatParameter(AnimatorParameterByName(self, name), value, dampTime, deltaTime);
}
void Animator_SetFloatIDDamp(ScriptingObjectPtr self, int id, float value, float dampTime, float deltaTime)
{
    WriteDampedFloatParameter(AnimatorParameterByID(self, id), value, dampTime, deltaTime);
}
bool Animator_GetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return ReadParameter<bool>(AnimatorParameterByName(self, name), &GetParameterBool);
}
bool Animator_GetBoolID(ScriptingObjectPtr self, int id)
{
    return ReadParameter<bool>(AnimatorParameterByID(self, id), &GetParameterBool);
}
void Animator_SetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name, bool value)
{
    WriteParameter<bool>(AnimatorParameterByName(self, name), &SetParameterBool, value);
}
void Animator_SetBoolID(ScriptingObjectPtr self, int id, bool value)
{
    WriteParameter<bool>(AnimatorParameterByID(self, id), &SetParameterBool, value);
}
int Animator_GetIntegerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return ReadParameter<int32_t>(AnimatorParameterByName(self, name), &GetParameterInt);
}
int Animator_GetIntegerID(ScriptingObjectPtr self, int id)
{
    return ReadParameter<int32_t>(AnimatorParameterByID(self, id), &GetParameterInt);
}
void Animator_SetIntegerString(ScriptingObjectPtr self, ScriptingStringPtr name, int value)
{
    WriteParameter<int32_t>(AnimatorParameterByName(self, name), &SetParameterInt, value);
}
void Animator_SetIntegerID(ScriptingObjectPtr self, int id, int value)
{
    WriteParameter<int32_t>(AnimatorParameterByID(self, id), &SetParameterInt, value);
}
void Animator_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    WriteParameter<bool>(AnimatorParameterByName(self, name), &SetParameterBool, true);
}
void Animator_SetTriggerID(ScriptingObjectPtr self, int id)
{
    WriteParameter<bool>(AnimatorParameterByID(self, id), &SetParameterBool, true);
}
void Animator_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    WriteParameter<bool>(AnimatorParameterByName(self, name), &SetParameterBool, false);
}
void Animator_ResetTriggerID(ScriptingObjectPtr self, int id)
{
    WriteParameter<bool>(AnimatorParameterByID(self, id), &SetParameterBool, false);
}
bool Animator_IsParameterControlledByCurveString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return ParameterIsCurveControlled(AnimatorParameterByName(self, name));
}
bool Animator_IsParameterControlledByCurveID(ScriptingObjectPtr self, int id)
{
    return ParameterIsCurveControlled(AnimatorParameterByID(self, id));
}

int Animator_StringToHash(ScriptingStringPtr name) { return AnimatorHashOfString(name); }

ScriptingStringPtr Animator_ResolveHash(ScriptingObjectPtr self, int hash)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? ScriptingStringNew(animator->ResolveHash(hash).c_str()) : nullptr;
}

namespace
{
// Writes one field of a managed object by its Mono offset.
template<class T>
void SetManagedField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
{
    IScriptingRuntime& runtime = GetScriptingRuntime();
    ScriptingFieldPtr field = runtime.ClassGetFieldFromName(klass, name);
    if (field != nullptr)
        *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + runtime.FieldGetOffset(field)) = value;
}
}

ScriptingArrayPtr Animator_get_parameters(ScriptingObjectPtr self)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    if (animator == nullptr)
        return nullptr;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    ScriptingClassPtr klass = runtime.FindAssemblyClass("OrvixEngine.dll", "OrvixEngine", "AnimatorControllerParameter");
    if (klass == nullptr)
        return nullptr;
    std::vector<AnimatorParameterRecord> parameters;
    animator->GetParameters(parameters);
    ScriptingArrayPtr array = runtime.NewArray(klass, parameters.size());
    for (size_t i = 0; array != nullptr && i < parameters.size(); ++i)
    {
        const AnimatorParameterRecord& record = parameters[i];
        ScriptingObjectPtr parameter = runtime.ObjectNew(klass);
        if (parameter == nullptr)
            return nullptr;
        ScriptingArraySetObject(array, i, parameter);
        ScriptingFieldPtr nameField = runtime.ClassGetFieldFromName(klass, "m_Name");
        if (nameField != nullptr)
            ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(parameter) +
                                                                          runtime.FieldGetOffset(nameField)),
                                    reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(record.name.c_str())));
        SetManagedField(parameter, klass, "m_Type", record.type);
        SetManagedField(parameter, klass, "m_DefaultFloat", record.defaultFloat);
        SetManagedField(parameter, klass, "m_DefaultInt", record.defaultInt);
        SetManagedField(parameter, klass, "m_DefaultBool", record.defaultBool);
    }
    return array;
}

// --- Controller and avatar -------------------------------------------------------------------------

// An argument whose native object is gone counts as null.
ORVIX_BINDING_GET(Animator, Animator_get_runtimeAnimatorController, ScriptingRef<RuntimeAnimatorController>,
                  ObjectToScriptingObject(native->GetRuntimeAnimatorController()))
ORVIX_BINDING_SET(Animator, Animator_set_runtimeAnimatorController, ScriptingRef<RuntimeAnimatorController>,
                  native->SetRuntimeAnimatorController(ObjectCast<RuntimeAnimatorController>(ScriptingObjectToObject(value))))
ORVIX_BINDING_GET(Animator, Animator_get_avatar, ScriptingRef<Avatar>, ObjectToScriptingObject(native->GetAvatar()))
ORVIX_BINDING_SET(Animator, Animator_set_avatar, ScriptingRef<Avatar>,
                  native->SetAvatar(ObjectCast<Avatar>(ScriptingObjectToObject(value))))

// --- Layers and states -----------------------------------------------------------------------------

ORVIX_BINDING_GET(Animator, Animator_get_layerCount, int, native->GetLayerCount())

ScriptingStringPtr Animator_GetLayerName(ScriptingObjectPtr self, int layer)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? ScriptingStringNew(animator->GetLayerName(layer).c_str()) : nullptr;
}

int Animator_GetLayerIndex(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? animator->GetLayerIndex(ScriptingStringToUtf8(name).c_str()) : -1;
}

float Animator_GetLayerWeight(ScriptingObjectPtr self, int layer)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? animator->GetLayerWeight(layer) : 0.0f;
}

void Animator_SetLayerWeight(ScriptingObjectPtr self, int layer, float weight)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetLayerWeight(layer, weight);
}

namespace
{
AnimatorStateInfoRecord AnimatorStateInfoOf(ScriptingObjectPtr self, int layer, Animator::StateInfoKind kind)
{
    AnimatorStateInfoRecord info = {};
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->GetAnimatorStateInfo(layer, kind, info);
    return info;
}
}

AnimatorStateInfoRecord Animator_GetCurrentAnimatorStateInfo(ScriptingObjectPtr self, int layer)
{
    return AnimatorStateInfoOf(self, layer, Animator::kCurrentState);
}

AnimatorStateInfoRecord Animator_GetNextAnimatorStateInfo(ScriptingObjectPtr self, int layer)
{
    return AnimatorStateInfoOf(self, layer, Animator::kNextState);
}

AnimatorTransitionInfoRecord Animator_GetAnimatorTransitionInfo(ScriptingObjectPtr self, int layer)
{
    AnimatorTransitionInfoRecord info = {};
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->GetAnimatorTransitionInfo(layer, info);
    return info;
}

namespace
{
ScriptingArrayPtr AnimatorClipInfoArray(ScriptingObjectPtr self, int layer, Animator::StateInfoKind kind)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    if (animator == nullptr)
        return nullptr;
    dynamic_array<AnimatorClipInfoRecord> clips(kMemTempAlloc);
    animator->GetAnimatorClipInfo(layer, kind, clips);
    IScriptingRuntime& runtime = GetScriptingRuntime();
    ScriptingClassPtr klass = runtime.FindAssemblyClass("OrvixEngine.dll", "OrvixEngine", "AnimatorClipInfo");
    ScriptingArrayPtr array = klass != nullptr ? runtime.NewArray(klass, clips.size()) : nullptr;
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < clips.size(); ++i)
    {
        AnimatorClipInfoRecord info = clips[i];
        // A clip destroyed since the step reads as none.
        if (info.m_ClipInstanceID != 0 && Object::IDToPointer(info.m_ClipInstanceID) == nullptr)
            info.m_ClipInstanceID = 0;
        *static_cast<AnimatorClipInfoRecord*>(GetScriptingArrayElementPtr(array, i, sizeof(info))) = info;
    }
    return array;
}
}

ScriptingArrayPtr Animator_GetCurrentAnimatorClipInfo(ScriptingObjectPtr self, int layer)
{
    return AnimatorClipInfoArray(self, layer, Animator::kCurrentState);
}

ScriptingArrayPtr Animator_GetNextAnimatorClipInfo(ScriptingObjectPtr self, int layer)
{
    return AnimatorClipInfoArray(self, layer, Animator::kNextState);
}

ScriptingRef<AnimationClip> AnimatorClipInfo_ClipInstanceToScriptingObject(int instanceID)
{
    return InstanceIDToScriptingObject(instanceID);
}

bool Animator_IsInTransition(ScriptingObjectPtr self, int layer)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr && animator->IsInTransition(layer);
}

bool Animator_HasState(ScriptingObjectPtr self, int layer, int stateID)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr && animator->HasState(layer, stateID);
}

void Animator_Play(ScriptingObjectPtr self, int stateID, int layer, float normalizedTime)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->GotoState(layer, stateID, normalizedTime, 0.0f);
}

void Animator_CrossFade(ScriptingObjectPtr self, int stateID, float transitionDuration, int layer, float normalizedTime)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->GotoState(layer, stateID, normalizedTime, transitionDuration);
}

namespace
{
// The Animator's behaviours whose script class is `klass` or derives from it, in list order;
// at most `limit` of them. A match without a managed object raises the null-reference exception.
bool CollectBehaviours(Animator& animator, ScriptingClassPtr klass, size_t limit,
                       dynamic_array<ScriptingObjectPtr>& matches)
{
    IScriptingRuntime& runtime = GetScriptingRuntime();
    for (int32_t id : animator.GetStateMachineBehaviours())
    {
        if (matches.size() >= limit)
            break;
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(Object::IDToPointer(id));
        ScriptingClassPtr own = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        if (own == nullptr || (own != klass && !runtime.ClassIsSubclassOf(own, klass)))
            continue;
        ScriptingObjectPtr managed = ObjectToScriptingObject(behaviour);
        if (managed == nullptr)
        {
            RaiseNullException("The state machine behaviour has no script object");
            return false;
        }
        matches.push_back(managed);
    }
    return true;
}

ScriptingClassPtr BehaviourClassOrRaise(ScriptingObjectPtr type)
{
    if (type == nullptr)
    {
        RaiseNullException("type is null");
        return nullptr;
    }
    return GetScriptingRuntime().SystemTypeToClass(type);
}
}

ScriptingRef<ManagedClass::ScriptableObject> Animator_GetBehaviour(ScriptingObjectPtr self, ScriptingRef<ManagedClass::Type> type)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    if (animator == nullptr)
        return nullptr;
    ScriptingClassPtr klass = BehaviourClassOrRaise(type);
    dynamic_array<ScriptingObjectPtr> matches(kMemTempAlloc);
    if (klass == nullptr || !CollectBehaviours(*animator, klass, 1, matches) || matches.empty())
        return nullptr;
    return matches[0];
}

ScriptingArrayOf<ManagedClass::ScriptableObject> Animator_GetBehaviours(ScriptingObjectPtr self, ScriptingRef<ManagedClass::Type> type)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    if (animator == nullptr)
        return nullptr;
    ScriptingClassPtr klass = BehaviourClassOrRaise(type);
    dynamic_array<ScriptingObjectPtr> matches(kMemTempAlloc);
    if (klass == nullptr || !CollectBehaviours(*animator, klass, SIZE_MAX, matches))
        return nullptr;
    return CreateScriptingArray(matches.data(), matches.size(), klass);
}

// --- Settings --------------------------------------------------------------------------------------

ORVIX_BINDING_GET(Animator, Animator_get_applyRootMotion, bool, native->GetApplyRootMotion())
ORVIX_BINDING_SET(Animator, Animator_set_applyRootMotion, bool, native->SetApplyRootMotion(value))
ORVIX_BINDING_GET(Animator, Animator_get_linearVelocityBlending, bool, native->GetLinearVelocityBlending())
ORVIX_BINDING_SET(Animator, Animator_set_linearVelocityBlending, bool, native->SetLinearVelocityBlending(value))
ORVIX_BINDING_GET(Animator, Animator_get_updateMode, ScriptingEnum<ManagedEnum::AnimatorUpdateMode>, native->GetUpdateMode())
ORVIX_BINDING_SET(Animator, Animator_set_updateMode, ScriptingEnum<ManagedEnum::AnimatorUpdateMode>, native->SetUpdateMode(value))
ORVIX_BINDING_GET(Animator, Animator_get_hasTransformHierarchy, bool, native->GetHasTransformHierarchy())
ORVIX_BINDING_GET(Animator, Animator_get_allowConstantClipSamplingOptimization, bool,
                  native->GetAllowConstantClipSamplingOptimization())
ORVIX_BINDING_SET(Animator, Animator_set_allowConstantClipSamplingOptimization, bool,
                  native->SetAllowConstantClipSamplingOptimization(value))
ORVIX_BINDING_GET(Animator, Animator_get_cullingMode, ScriptingEnum<ManagedEnum::AnimatorCullingMode>, native->GetCullingMode())
ORVIX_BINDING_SET(Animator, Animator_set_cullingMode, ScriptingEnum<ManagedEnum::AnimatorCullingMode>, native->SetCullingMode(value))
ORVIX_BINDING_GET(Animator, Animator_get_speed, float, native->GetSpeed())
ORVIX_BINDING_SET(Animator, Animator_set_speed, float, native->SetSpeed(value))

// The recorder.
ORVIX_BINDING_SET(Animator, Animator_StartRecording, int, native->StartRecording(value))
void Animator_StopRecording(ScriptingObjectPtr self)
{
    if (Animator* native = NativeOrRaise<Animator>(self))
        native->StopRecording();
}
void Animator_StartPlayback(ScriptingObjectPtr self)
{
    if (Animator* native = NativeOrRaise<Animator>(self))
        native->StartPlayback();
}
void Animator_StopPlayback(ScriptingObjectPtr self)
{
    if (Animator* native = NativeOrRaise<Animator>(self))
        native->StopPlayback();
}
ORVIX_BINDING_GET(Animator, Animator_get_playbackTime, float, native->GetPlaybackTime())
ORVIX_BINDING_SET(Animator, Animator_set_playbackTime, float, native->SetPlaybackTime(value))
ORVIX_BINDING_GET(Animator, Animator_get_recorderStartTime, float, native->GetRecorderStartTime())
ORVIX_BINDING_GET(Animator, Animator_get_recorderStopTime, float, native->GetRecorderStopTime())
ORVIX_BINDING_GET(Animator, Animator_get_recorderMode, int, static_cast<int>(native->GetRecorderMode()))
// The recorder's start and stop times are read-only in effect: writes are dropped unchecked.
void Animator_set_recorderStartTime(ScriptingObjectPtr, float) {}
void Animator_set_recorderStopTime(ScriptingObjectPtr, float) {}
ORVIX_BINDING_GET(Animator, Animator_get_logWarnings, bool, native->GetLogWarnings())
ORVIX_BINDING_SET(Animator, Animator_set_logWarnings, bool, native->SetLogWarnings(value))
ORVIX_BINDING_GET(Animator, Animator_get_fireEvents, bool, native->GetFireEvents())
ORVIX_BINDING_SET(Animator, Animator_set_fireEvents, bool, native->SetFireEvents(value))
ORVIX_BINDING_GET(Animator, Animator_get_isOptimizable, bool, native->IsOptimizable())
ORVIX_BINDING_GET(Animator, Animator_get_isHuman, bool, native->HasHumanAvatar())
ORVIX_BINDING_GET(Animator, Animator_get_hasRootMotion, bool, false)
ORVIX_BINDING_GET(Animator, Animator_get_isRootPositionOrRotationControlledByCurves, bool, false)
ORVIX_BINDING_GET(Animator, Animator_get_humanScale, float, native->GetHumanScale())
ORVIX_BINDING_GET(Animator, Animator_get_isInManagerList, bool, native->IsAddedToManager())

void Animator_Update(ScriptingObjectPtr self, float deltaTime)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->Update(deltaTime);
}

void Animator_Rebind(ScriptingObjectPtr self)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->Rebind();
}

// --- Root motion, body, IK and target matching -----------------------------------------------------

ORVIX_BINDING_GET(Animator, Animator_get_deltaPosition, Vector3f, native->GetDeltaPosition())
ORVIX_BINDING_GET(Animator, Animator_get_deltaRotation, Quaternionf, native->GetDeltaRotation())
ORVIX_BINDING_GET(Animator, Animator_get_velocity, Vector3f, native->GetVelocity())
ORVIX_BINDING_GET(Animator, Animator_get_angularVelocity, Vector3f, native->GetAngularVelocity())
ORVIX_BINDING_GET(Animator, Animator_get_pivotPosition, Vector3f, native->GetPivotPosition())
ORVIX_BINDING_GET(Animator, Animator_get_pivotWeight, float, native->GetPivotWeight())
ORVIX_BINDING_GET(Animator, Animator_get_gravityWeight, float, native->GetGravityWeight())
ORVIX_BINDING_GET(Animator, Animator_get_targetPosition, Vector3f, native->GetTargetPosition())
ORVIX_BINDING_GET(Animator, Animator_get_targetRotation, Quaternionf, native->GetTargetRotation())
ORVIX_BINDING_GET(Animator, Animator_get_isMatchingTarget, bool, native->IsMatchingTarget())
// Feet settings live with the bound evaluation; they read as 0 until it exists.
ORVIX_BINDING_GET(Animator, Animator_get_stabilizeFeet, bool, native->GetStabilizeFeet())
ORVIX_BINDING_SET(Animator, Animator_set_stabilizeFeet, bool, native->SetStabilizeFeet(value))
ORVIX_BINDING_GET(Animator, Animator_get_feetPivotActive, float, native->GetFeetPivotActive())
ORVIX_BINDING_SET(Animator, Animator_set_feetPivotActive, float, native->SetFeetPivotActive(value))
ORVIX_BINDING_GET(Animator, Animator_get_layersAffectMassCenter, bool, native->GetLayersAffectMassCenter())
ORVIX_BINDING_SET(Animator, Animator_set_layersAffectMassCenter, bool, native->SetLayersAffectMassCenter(value))
ORVIX_BINDING_GET(Animator, Animator_get_leftFeetBottomHeight, float, native->GetFeetBottomHeight(true))
ORVIX_BINDING_GET(Animator, Animator_get_rightFeetBottomHeight, float, native->GetFeetBottomHeight(false))
ORVIX_BINDING_GET(Animator, Animator_get_avatarRoot, ScriptingRef<Transform>, ObjectToScriptingObject(native->GetAvatarRoot()))
ORVIX_BINDING_GET(Animator, Animator_CheckIfInIKPassInternal, bool, native->CheckIfInIKPass())

// The root is the avatar frame, which exists once the Animator is bound.
void Animator_INTERNAL_get_rootPosition(ScriptingObjectPtr self, Vector3f* value)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        *value = animator->GetRootPosition();
}
ORVIX_BINDING_SET_REF(Animator, Animator_INTERNAL_set_rootPosition, Vector3f, native->SetRootPosition(*value))
void Animator_INTERNAL_get_rootRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        *value = animator->GetRootRotation();
}
ORVIX_BINDING_SET_REF(Animator, Animator_INTERNAL_set_rootRotation, Quaternionf, native->SetRootRotation(*value))
// The body of a human Animator's pose; zero and the identity otherwise.
void Animator_INTERNAL_get_bodyPosition(ScriptingObjectPtr self, Vector3f* value)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        *value = animator->GetBodyPosition();
}
ORVIX_BINDING_SET_REF(Animator, Animator_INTERNAL_set_bodyPosition, Vector3f, native->SetBodyPosition(*value))
void Animator_INTERNAL_get_bodyRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        *value = animator->GetBodyRotation();
}
ORVIX_BINDING_SET_REF(Animator, Animator_INTERNAL_set_bodyRotation, Quaternionf, native->SetBodyRotation(*value))

// Goals and hints: the Animator reports a bad index and answers outside its IK pass.
Vector3f Animator_GetIKPositionInternal(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? animator->GetIKPosition(goal) : Vector3f::zero;
}
void Animator_INTERNAL_CALL_SetIKPositionInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal, const Vector3f* position)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetIKPosition(goal, *position);
}
Quaternionf Animator_GetIKRotationInternal(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? animator->GetIKRotation(goal) : Quaternionf::identity();
}
void Animator_INTERNAL_CALL_SetIKRotationInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal, const Quaternionf* rotation)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetIKRotation(goal, *rotation);
}
float Animator_GetIKPositionWeightInternal(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? animator->GetIKPositionWeight(goal) : 0.0f;
}
void Animator_SetIKPositionWeightInternal(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal, float weight)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetIKPositionWeight(goal, weight);
}
float Animator_GetIKRotationWeightInternal(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? animator->GetIKRotationWeight(goal) : 0.0f;
}
void Animator_SetIKRotationWeightInternal(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal, float weight)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetIKRotationWeight(goal, weight);
}
Vector3f Animator_GetIKHintPositionInternal(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::AvatarIKHint> hint)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? animator->GetIKHintPosition(hint) : Vector3f::zero;
}
void Animator_INTERNAL_CALL_SetIKHintPositionInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKHint> hint, const Vector3f* position)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetIKHintPosition(hint, *position);
}
float Animator_GetHintWeightPositionInternal(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::AvatarIKHint> hint)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? animator->GetIKHintPositionWeight(hint) : 0.0f;
}
void Animator_SetIKHintPositionWeightInternal(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::AvatarIKHint> hint, float weight)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetIKHintPositionWeight(hint, weight);
}
void Animator_INTERNAL_CALL_SetLookAtPositionInternal(ScriptingRef<Animator> self, const Vector3f* position)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetLookAtPosition(*position);
}
void Animator_SetLookAtWeightInternal(ScriptingObjectPtr self, float weight, float bodyWeight, float headWeight,
                                      float eyesWeight, float clampWeight)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}

void Animator_INTERNAL_CALL_MatchTarget(ScriptingRef<Animator> self, const Vector3f* position, const Quaternionf* rotation,
                                        ScriptingEnum<ManagedEnum::AvatarTarget> target, const MatchTargetWeightMaskRecord* mask, float start, float end)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->MatchTarget(*position, *rotation, target, mask->positionXYZWeight, mask->rotationWeight, start, end);
}

void Animator_InterruptMatchTarget(ScriptingObjectPtr self, bool completeMatch)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->InterruptMatchTarget(completeMatch);
}

void Animator_SetTarget(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::AvatarTarget> target, float normalizedTime)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetTarget(target, normalizedTime);
}

ScriptingRef<Transform> Animator_GetBoneTransform(ScriptingObjectPtr self, ScriptingEnum<ManagedEnum::HumanBodyBones> humanBone)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? ObjectToScriptingObject(animator->GetBoneTransform(humanBone)) : nullptr;
}

bool Animator_IsBoneTransform(ScriptingObjectPtr self, ScriptingRef<Transform> transform)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr && animator->IsBoneTransform(ObjectCast<Transform>(ScriptingObjectToObject(transform)));
}

bool Animator_IsControlled(ScriptingObjectPtr, ScriptingRef<Transform>) { return false; }

ScriptingStringPtr Animator_GetStats(ScriptingObjectPtr self)
{
    Animator* animator = NativeOrRaise<Animator>(self);
    return animator != nullptr ? ScriptingStringNew(animator->GetStats().c_str()) : nullptr;
}

#define ANIMATOR_CALL(name) BindInternalCall("OrvixEngine.Animator::" #name, &Animator_##name)

void RegisterInternalCalls_OrvixEngineAnimator()
{
    static const InternalCallEntry kEntries[] = {
        ANIMATOR_CALL(GetFloatString), ANIMATOR_CALL(GetFloatID), ANIMATOR_CALL(SetFloatString),
        ANIMATOR_CALL(SetFloatID), ANIMATOR_CALL(SetFloatStringDamp), ANIMATOR_CALL(SetFloatIDDamp),
        ANIMATOR_CALL(GetBoolString), ANIMATOR_CALL(GetBoolID), ANIMATOR_CALL(SetBoolString), ANIMATOR_CALL(SetBoolID),
        ANIMATOR_CALL(GetIntegerString), ANIMATOR_CALL(GetIntegerID), ANIMATOR_CALL(SetIntegerString),
        ANIMATOR_CALL(SetIntegerID), ANIMATOR_CALL(SetTriggerString), ANIMATOR_CALL(SetTriggerID),
        ANIMATOR_CALL(ResetTriggerString), ANIMATOR_CALL(ResetTriggerID),
        ANIMATOR_CALL(IsParameterControlledByCurveString), ANIMATOR_CALL(IsParameterControlledByCurveID),
        ANIMATOR_CALL(StringToHash), ANIMATOR_CALL(ResolveHash), ANIMATOR_CALL(get_parameters),
        ANIMATOR_CALL(get_layerCount), ANIMATOR_CALL(GetLayerName), ANIMATOR_CALL(GetLayerIndex),
        ANIMATOR_CALL(GetLayerWeight), ANIMATOR_CALL(SetLayerWeight), ANIMATOR_CALL(GetCurrentAnimatorStateInfo),
        ANIMATOR_CALL(GetNextAnimatorStateInfo), ANIMATOR_CALL(GetAnimatorTransitionInfo),
        ANIMATOR_CALL(GetCurrentAnimatorClipInfo), ANIMATOR_CALL(GetNextAnimatorClipInfo),
        BindInternalCall("OrvixEngine.AnimatorClipInfo::ClipInstanceToScriptingObject",
                         &AnimatorClipInfo_ClipInstanceToScriptingObject),
        ANIMATOR_CALL(IsInTransition), ANIMATOR_CALL(HasState), ANIMATOR_CALL(Play), ANIMATOR_CALL(CrossFade),
        ANIMATOR_CALL(GetBehaviour), ANIMATOR_CALL(GetBehaviours),
        ANIMATOR_CALL(get_applyRootMotion), ANIMATOR_CALL(set_applyRootMotion),
        ANIMATOR_CALL(get_linearVelocityBlending), ANIMATOR_CALL(set_linearVelocityBlending),
        ANIMATOR_CALL(get_updateMode), ANIMATOR_CALL(set_updateMode), ANIMATOR_CALL(get_hasTransformHierarchy),
        ANIMATOR_CALL(get_allowConstantClipSamplingOptimization), ANIMATOR_CALL(set_allowConstantClipSamplingOptimization),
        ANIMATOR_CALL(get_cullingMode), ANIMATOR_CALL(set_cullingMode), ANIMATOR_CALL(get_speed),
        ANIMATOR_CALL(set_speed), ANIMATOR_CALL(StartRecording), ANIMATOR_CALL(StopRecording),
        ANIMATOR_CALL(StartPlayback), ANIMATOR_CALL(StopPlayback), ANIMATOR_CALL(get_playbackTime),
        ANIMATOR_CALL(set_playbackTime), ANIMATOR_CALL(get_recorderStartTime), ANIMATOR_CALL(set_recorderStartTime),
        ANIMATOR_CALL(get_recorderStopTime), ANIMATOR_CALL(set_recorderStopTime), ANIMATOR_CALL(get_recorderMode),
        ANIMATOR_CALL(get_logWarnings), ANIMATOR_CALL(set_logWarnings),
        ANIMATOR_CALL(get_fireEvents), ANIMATOR_CALL(set_fireEvents), ANIMATOR_CALL(get_runtimeAnimatorController),
        ANIMATOR_CALL(set_runtimeAnimatorController), ANIMATOR_CALL(get_avatar), ANIMATOR_CALL(set_avatar),
        ANIMATOR_CALL(get_isOptimizable),
        ANIMATOR_CALL(get_isHuman), ANIMATOR_CALL(get_hasRootMotion),
        ANIMATOR_CALL(get_isRootPositionOrRotationControlledByCurves), ANIMATOR_CALL(get_humanScale),
        ANIMATOR_CALL(get_isInManagerList), ANIMATOR_CALL(Update), ANIMATOR_CALL(Rebind),
        ANIMATOR_CALL(get_deltaPosition), ANIMATOR_CALL(get_deltaRotation), ANIMATOR_CALL(get_velocity),
        ANIMATOR_CALL(get_angularVelocity), ANIMATOR_CALL(get_pivotPosition), ANIMATOR_CALL(get_pivotWeight),
        ANIMATOR_CALL(get_gravityWeight), ANIMATOR_CALL(get_targetPosition), ANIMATOR_CALL(get_targetRotation),
        ANIMATOR_CALL(get_isMatchingTarget), ANIMATOR_CALL(get_stabilizeFeet), ANIMATOR_CALL(set_stabilizeFeet),
        ANIMATOR_CALL(get_feetPivotActive), ANIMATOR_CALL(set_feetPivotActive),
        ANIMATOR_CALL(get_layersAffectMassCenter), ANIMATOR_CALL(set_layersAffectMassCenter),
        ANIMATOR_CALL(get_leftFeetBottomHeight), ANIMATOR_CALL(get_rightFeetBottomHeight),
        ANIMATOR_CALL(get_avatarRoot), ANIMATOR_CALL(CheckIfInIKPassInternal),
        ANIMATOR_CALL(INTERNAL_get_rootPosition), ANIMATOR_CALL(INTERNAL_set_rootPosition),
        ANIMATOR_CALL(INTERNAL_get_rootRotation), ANIMATOR_CALL(INTERNAL_set_rootRotation),
        ANIMATOR_CALL(INTERNAL_get_bodyPosition), ANIMATOR_CALL(INTERNAL_set_bodyPosition),
        ANIMATOR_CALL(INTERNAL_get_bodyRotation), ANIMATOR_CALL(INTERNAL_set_bodyRotation),
        ANIMATOR_CALL(GetIKPositionInternal), ANIMATOR_CALL(INTERNAL_CALL_SetIKPositionInternal),
        ANIMATOR_CALL(GetIKRotationInternal), ANIMATOR_CALL(INTERNAL_CALL_SetIKRotationInternal),
        ANIMATOR_CALL(GetIKPositionWeightInternal), ANIMATOR_CALL(SetIKPositionWeightInternal),
        ANIMATOR_CALL(GetIKRotationWeightInternal), ANIMATOR_CALL(SetIKRotationWeightInternal),
        ANIMATOR_CALL(GetIKHintPositionInternal), ANIMATOR_CALL(INTERNAL_CALL_SetIKHintPositionInternal),
        ANIMATOR_CALL(GetHintWeightPositionInternal), ANIMATOR_CALL(SetIKHintPositionWeightInternal),
        ANIMATOR_CALL(INTERNAL_CALL_SetLookAtPositionInternal), ANIMATOR_CALL(SetLookAtWeightInternal),
        ANIMATOR_CALL(INTERNAL_CALL_MatchTarget), ANIMATOR_CALL(InterruptMatchTarget), ANIMATOR_CALL(SetTarget),
        ANIMATOR_CALL(GetBoneTransform), ANIMATOR_CALL(IsBoneTransform), ANIMATOR_CALL(IsControlled),
        ANIMATOR_CALL(GetStats),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
