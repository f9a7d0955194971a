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
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// The four floats of a MatchTargetWeightMask.
struct MatchTargetWeightMaskRecord
{
    // A static member takes no room in the record, so the size check below counts only the two
    // data fields.
    static constexpr const char* kManagedName = "OrvixEngine.MatchTargetWeightMask";
    // The order of the fields is part of the contract. MatchTarget reads this record through a
    // pointer handed over by the script side, with the three position weights at bytes 0 to 11 and
    // the rotation weight at bytes 12 to 15.
    Vector3f positionXYZWeight;
    float rotationWeight;
};
// Three floats of 4 bytes plus one more make 16. An added field or some padding stops the build
// here, before script memory could be read with the wrong layout.
static_assert(sizeof(MatchTargetWeightMaskRecord) == 16, "four floats");

// Turns a name into the ID under which parameters are looked up. StringToHash and the by-name
// parameter calls both come through here, so a hash that a script worked out beforehand reaches
// the same parameter as the name does. The UTF-16 characters are hashed directly, without a
// conversion to UTF-8.
int32_t AnimatorHashOfString(ScriptingStringPtr name)
{
    // A null string has no characters to fetch, so it is answered with 0 before the runtime is
    // asked for anything.
    if (name == nullptr)
        return 0;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    return StringToHashUTF16(runtime.GetStringChars(name), runtime.GetStringLength(name));
}

// A failed access is reported as a warning while the Animator logs warnings.
void ReportParameterAccess(const Animator& animator, ParameterAccessResult result, const std::string& name)
{
    // An empty message means there is nothing to report, which lets callers hand over every
    // outcome without sorting successes from failures first. The text is built before the warning
    // switch is looked at, so switching warnings off does not save that work.
    const std::string message = ParameterAccessMessage(result, name);
    // The Animator's instance ID goes along with the text, so the log entry can be traced to the
    // object concerned.
    if (!message.empty() && animator.GetLogWarnings())
        ReportMessageAtLine(message.c_str(), kLogModeWarning, __LINE__, animator.GetInstanceID());
}

// Stands in for the name in calls made by ID, where only the number is known. An ID of 42 reads
// "Hash 42" in a warning, and -7 reads "Hash -7".
std::string ParameterHashName(int32_t id)
{
    // The longest possible text is "Hash -2147483648", which is 16 characters plus the terminator,
    // so 32 bytes are enough for any int32_t.
    char text[32];
    std::snprintf(text, sizeof(text), "Hash %d", id);
    return text;
}

// By-name calls hash the name and report with the name itself.
struct ParameterCall
{
    // Null when the managed Animator has lost its native object. The exception has been raised by
    // then, and each helper that takes a ParameterCall tests this pointer first and leaves the
    // parameter store alone.
    Animator* animator;
    // The key used for the access itself.
    int32_t id;
    // Used only in warnings; the lookup does not depend on it.
    std::string name;
};

// Resolves the Animator and the parameter ID in one step, so that the by-name and by-ID entry
// points can share the same read and write helpers. The name is hashed only once the Animator is
// found. A null name is not rejected here; it is looked up as ID 0.
ParameterCall AnimatorParameterByName(ScriptingRef<Animator> self, ScriptingStringPtr name)
{
    // The braces fill the fields in the order they are declared: animator, id, name. Reordering
    // the struct means changing this line and its twin in AnimatorParameterByID.
    ParameterCall call{self.NativeOrRaise(), 0, std::string()};
    if (call.animator != nullptr)
    {
        call.id = AnimatorHashOfString(name);
        // The UTF-8 text is copied into the std::string, so the name stays valid after the
        // converted temporary is gone.
        call.name = ScriptingStringToUtf8(name).c_str();
    }
    return call;
}

ParameterCall AnimatorParameterByID(ScriptingRef<Animator> self, int32_t id)
{
    ParameterCall call{self.NativeOrRaise(), id, std::string()};
    if (call.animator != nullptr)
        call.name = ParameterHashName(id);
    return call;
}

// One typed read or write through the parameter store, reporting its outcome.
template<class T>
T ReadParameter(const ParameterCall& call, ParameterAccessResult (*reader)(const AnimatorParameterView&, int32_t, T&))
{
    // The value starts as T(), that is 0, 0.0f or false. A destroyed Animator gives that default
    // back, and so does a failed read in which the reader does not write to the value.
    T value = T();
    // The reader runs first, as an argument of the report call: it fills value and returns the
    // outcome, which is then reported. A failed read does not stop the script; it shows up as a
    // warning at most.
    if (call.animator != nullptr)
        ReportParameterAccess(*call.animator, reader(call.animator->GetParameterView(), call.id, value), call.name);
    return value;
}

// The callers name T explicitly, so the setter's address and the value must agree on one type. A
// mismatch such as SetParameterInt with T as float does not build.
template<class T>
void WriteParameter(const ParameterCall& call, ParameterAccessResult (*writer)(const AnimatorParameterView&, int32_t, T),
                    T value)
{
    // The outcome goes only to the log. The bindings built on this return void, so a script cannot
    // tell from the call itself whether the write was accepted.
    if (call.animator != nullptr)
        ReportParameterAccess(*call.animator, writer(call.animator->GetParameterView(), call.id, value), call.name);
}

// Needs a helper of its own because the damped setter takes two extra times and so does not fit
// the function pointer that WriteParameter expects. The handling of a missing Animator and of the
// outcome is the same.
void WriteDampedFloatParameter(const ParameterCall& call, float value, float dampTime, float deltaTime)
{
    if (call.animator != nullptr)
        ReportParameterAccess(*call.animator,
                              SetParameterFloatDamp(call.animator->GetParameterView(), call.id, value, dampTime, deltaTime),
                              call.name);
}

// Asks whether a curve drives the parameter. Here kParameterControlledByCurve is the answer being
// looked for and not a failure, so the outcome cannot simply be passed on for reporting as the
// read and write helpers do.
bool ParameterIsCurveControlled(const ParameterCall& call)
{
    if (call.animator == nullptr)
        return false;
    const ParameterAccessResult result = IsParameterControlledByCurve(call.animator->GetParameterView(), call.id);
    // Only an unknown parameter leads to a warning. Any other outcome is turned into true or false
    // without a word.
    if (result == kParameterNotFound)
        ReportParameterAccess(*call.animator, result, call.name);
    // An unknown parameter, after its warning, also ends as false, so false alone does not prove
    // that the parameter exists.
    return result == kParameterControlledByCurve;
}
}

// --- Parameters ------------------------------------------------------------------------------------

float Animator_GetFloatString(ScriptingRef<Animator> self, ScriptingStringPtr name)
{
    // The entry points in this section come in pairs that differ only in how the ParameterCall is
    // made, from a name or from an ID. The temporary ParameterCall lives until the whole
    // expression is done, so the helper may hold it by reference.
    return ReadParameter<float>(AnimatorParameterByName(self, name), &GetParameterFloat);
}
float Animator_GetFloatID(ScriptingRef<Animator> self, int id)
{
    return ReadParameter<float>(AnimatorParameterByID(self, id), &GetParameterFloat);
}
void Animator_SetFloatString(ScriptingRef<Animator> self, ScriptingStringPtr name, float value)
{
    // The same path as the read, with the setter in place of the reader. Neither a null name nor
    // an unusual value is checked here; the parameter store judges the access.
    WriteParameter<float>(AnimatorParameterByName(self, name), &SetParameterFloat, value);
}
void Animator_SetFloatID(ScriptingRef<Animator> self, int id, float value)
{
    WriteParameter<float>(AnimatorParameterByID(self, id), &SetParameterFloat, value);
}
// The damping time and the time step come from the script unchanged. Nothing here takes the step
// from the engine's clock.
void Animator_SetFloatStringDamp(ScriptingRef<Animator> self, ScriptingStringPtr name, float value, float dampTime, float deltaTime)
{
    WriteDampedFloatParameter(AnimatorParameterByName(self, name), value, dampTime, deltaTime);
}
void Animator_SetFloatIDDamp(ScriptingRef<Animator> self, int id, float value, float dampTime, float deltaTime)
{
    WriteDampedFloatParameter(AnimatorParameterByID(self, id), value, dampTime, deltaTime);
}
bool Animator_GetBoolString(ScriptingRef<Animator> self, ScriptingStringPtr name)
{
    // The bool reader is the only one this section has for yes-or-no values; there is no separate
    // call for reading a trigger.
    return ReadParameter<bool>(AnimatorParameterByName(self, name), &GetParameterBool);
}
bool Animator_GetBoolID(ScriptingRef<Animator> self, int id)
{
    return ReadParameter<bool>(AnimatorParameterByID(self, id), &GetParameterBool);
}
void Animator_SetBoolString(ScriptingRef<Animator> self, ScriptingStringPtr name, bool value)
{
    WriteParameter<bool>(AnimatorParameterByName(self, name), &SetParameterBool, value);
}
void Animator_SetBoolID(ScriptingRef<Animator> self, int id, bool value)
{
    WriteParameter<bool>(AnimatorParameterByID(self, id), &SetParameterBool, value);
}
int Animator_GetIntegerString(ScriptingRef<Animator> self, ScriptingStringPtr name)
{
    // T is int32_t here while the binding returns int. The explicit type matches the signature of
    // GetParameterInt.
    return ReadParameter<int32_t>(AnimatorParameterByName(self, name), &GetParameterInt);
}
int Animator_GetIntegerID(ScriptingRef<Animator> self, int id)
{
    return ReadParameter<int32_t>(AnimatorParameterByID(self, id), &GetParameterInt);
}
void Animator_SetIntegerString(ScriptingRef<Animator> self, ScriptingStringPtr name, int value)
{
    WriteParameter<int32_t>(AnimatorParameterByName(self, name), &SetParameterInt, value);
}
void Animator_SetIntegerID(ScriptingRef<Animator> self, int id, int value)
{
    WriteParameter<int32_t>(AnimatorParameterByID(self, id), &SetParameterInt, value);
}
// Setting a trigger is a write of true through SetParameterBool, the very call that SetBool makes.
// At this level nothing tells a trigger from a bool, so a change to that setter affects both.
void Animator_SetTriggerString(ScriptingRef<Animator> self, ScriptingStringPtr name)
{
    WriteParameter<bool>(AnimatorParameterByName(self, name), &SetParameterBool, true);
}
void Animator_SetTriggerID(ScriptingRef<Animator> self, int id)
{
    WriteParameter<bool>(AnimatorParameterByID(self, id), &SetParameterBool, true);
}
// The counterpart of SetTrigger: the same bool setter, this time with false.
void Animator_ResetTriggerString(ScriptingRef<Animator> self, ScriptingStringPtr name)
{
    WriteParameter<bool>(AnimatorParameterByName(self, name), &SetParameterBool, false);
}
void Animator_ResetTriggerID(ScriptingRef<Animator> self, int id)
{
    WriteParameter<bool>(AnimatorParameterByID(self, id), &SetParameterBool, false);
}
// Takes the curve helper and not ReadParameter because the answer lies in the outcome of the
// access and not in a value read from the store.
bool Animator_IsParameterControlledByCurveString(ScriptingRef<Animator> self, ScriptingStringPtr name)
{
    return ParameterIsCurveControlled(AnimatorParameterByName(self, name));
}
bool Animator_IsParameterControlledByCurveID(ScriptingRef<Animator> self, int id)
{
    return ParameterIsCurveControlled(AnimatorParameterByID(self, id));
}

// Needs no Animator, so scripts can work out a hash once and keep it. GetFloatID with the hash of
// a name reads the same parameter as GetFloatString with that name. A null name gives 0.
int Animator_StringToHash(ScriptingStringPtr name) { return AnimatorHashOfString(name); }

// The way back from a hash to text. A hash cannot be reversed by arithmetic, so this takes an
// Animator to look the text up in, unlike StringToHash.
ScriptingStringPtr Animator_ResolveHash(ScriptingRef<Animator> self, int hash)
{
    Animator* animator = self.NativeOrRaise();
    return animator != nullptr ? ScriptingStringNew(animator->ResolveHash(hash).c_str()) : nullptr;
}

namespace
{
// Writes one field of a managed object by its Mono offset.
template<class T>
void SetManagedField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
{
    // The value is stored with a plain assignment into the object's memory, so T must have the
    // size of the managed field; a wider T would overwrite the field next to it. This suits plain
    // values only. A managed reference has to go through ScriptingStoreReference, as m_Name does
    // below.
    IScriptingRuntime& runtime = GetScriptingRuntime();
    // The field is found by its name at run time. If the managed class has no such field, the
    // write is skipped silently and the object keeps what its creation gave it, so renaming a
    // managed field breaks this without any error.
    ScriptingFieldPtr field = runtime.ClassGetFieldFromName(klass, name);
    if (field != nullptr)
        *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + runtime.FieldGetOffset(field)) = value;
}
}

// Builds a snapshot: the native records are copied into new managed objects, one for each
// parameter and in the same order. Null comes back for a destroyed Animator, a missing managed
// class or a failed allocation; only the first of these raises an exception here.
ScriptingArrayPtr Animator_get_parameters(ScriptingRef<Animator> self)
{
    Animator* animator = self.NativeOrRaise();
    if (animator == nullptr)
        return nullptr;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    ScriptingClassPtr klass = runtime.FindAssemblyClass("OrvixEngine.dll", "OrvixEngine", "AnimatorControllerParameter");
    if (klass == nullptr)
        return nullptr;
    // The records are gathered into a local list first, so the number of parameters is known
    // before the managed array is created.
    std::vector<AnimatorParameterRecord> parameters;
    animator->GetParameters(parameters);
    ScriptingArrayPtr array = runtime.NewArray(klass, parameters.size());
    // The array test belongs to the loop condition, so a failed array allocation skips the loop
    // and returns null. With no parameters the loop does not run either, and the result is an
    // array of length 0.
    for (size_t i = 0; array != nullptr && i < parameters.size(); ++i)
    {
        const AnimatorParameterRecord& record = parameters[i];
        ScriptingObjectPtr parameter = runtime.ObjectNew(klass);
        // If one object cannot be made, the whole call gives null, so a script never receives an
        // array with gaps at its end.
        if (parameter == nullptr)
            return nullptr;
        // The object goes into the array before its fields are filled. Creating the name string
        // below may start a garbage collection, and by then the new object can already be reached
        // through the array.
        ScriptingArraySetObject(array, i, parameter);
        // The name is a managed reference, so it is written through ScriptingStoreReference and
        // not through SetManagedField. A missing field is skipped here just as it is there.
        ScriptingFieldPtr nameField = runtime.ClassGetFieldFromName(klass, "m_Name");
        if (nameField != nullptr)
            ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(parameter) +
                                                                          runtime.FieldGetOffset(nameField)),
                                    reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(record.name.c_str())));
        // All three defaults are written whatever the parameter's type is, so m_Type is what tells
        // a reader which one counts. The types of the record's members decide how many bytes each
        // of these writes covers.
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

ScriptingStringPtr Animator_GetLayerName(ScriptingRef<Animator> self, int layer)
{
    // The layer index is not checked in this section; the Animator itself deals with one that is
    // out of range. A destroyed Animator gives a null string after its exception.
    Animator* animator = self.NativeOrRaise();
    return animator != nullptr ? ScriptingStringNew(animator->GetLayerName(layer).c_str()) : nullptr;
}

int Animator_GetLayerIndex(ScriptingRef<Animator> self, ScriptingStringPtr name)
{
    // A destroyed Animator answers -1 and not 0, because 0 is a real index, that of the first
    // layer.
    Animator* animator = self.NativeOrRaise();
    return animator != nullptr ? animator->GetLayerIndex(ScriptingStringToUtf8(name).c_str()) : -1;
}

float Animator_GetLayerWeight(ScriptingRef<Animator> self, int layer)
{
    Animator* animator = self.NativeOrRaise();
    return animator != nullptr ? animator->GetLayerWeight(layer) : 0.0f;
}

void Animator_SetLayerWeight(ScriptingRef<Animator> self, int layer, float weight)
{
    // Neither the layer nor the weight is limited here; both reach the Animator as the script gave
    // them.
    if (Animator* animator = self.NativeOrRaise())
        animator->SetLayerWeight(layer, weight);
}

namespace
{
// Shared by the current-state and next-state calls, which differ only in the kind they pass. The
// record is returned by value, so a script holds a snapshot that does not follow the Animator as
// it moves on.
AnimatorStateInfoRecord AnimatorStateInfoOf(ScriptingRef<Animator> self, int layer, Animator::StateInfoKind kind)
{
    // The record is zeroed first, because it is returned even when the Animator is gone or its
    // query writes nothing. Without this the script would be given leftover stack contents.
    AnimatorStateInfoRecord info = {};
    if (Animator* animator = self.NativeOrRaise())
        animator->GetAnimatorStateInfo(layer, kind, info);
    return info;
}
}

AnimatorStateInfoRecord Animator_GetCurrentAnimatorStateInfo(ScriptingRef<Animator> self, int layer)
{
    return AnimatorStateInfoOf(self, layer, Animator::kCurrentState);
}

// Goes through the same helper as the current state. Only the kind differs, so a change to the
// helper reaches both calls.
AnimatorStateInfoRecord Animator_GetNextAnimatorStateInfo(ScriptingRef<Animator> self, int layer)
{
    return AnimatorStateInfoOf(self, layer, Animator::kNextState);
}

AnimatorTransitionInfoRecord Animator_GetAnimatorTransitionInfo(ScriptingRef<Animator> self, int layer)
{
    // Zeroed for the same reason as the state record: the struct is returned on every path,
    // including the one where no Animator was found.
    AnimatorTransitionInfoRecord info = {};
    if (Animator* animator = self.NativeOrRaise())
        animator->GetAnimatorTransitionInfo(layer, info);
    return info;
}

namespace
{
// Lists the clips of the current or the next state as a managed array of structs. Unlike
// get_parameters, it makes no object for each entry: the records are copied straight into the
// array's own storage. AnimatorClipInfoRecord must therefore have the same layout as the managed
// AnimatorClipInfo.
ScriptingArrayPtr AnimatorClipInfoArray(ScriptingRef<Animator> self, int layer, Animator::StateInfoKind kind)
{
    Animator* animator = self.NativeOrRaise();
    if (animator == nullptr)
        return nullptr;
    // The list is scratch space from the temporary allocator. It is needed only until its records
    // have been copied into the managed array.
    dynamic_array<AnimatorClipInfoRecord> clips(kMemTempAlloc);
    animator->GetAnimatorClipInfo(layer, kind, clips);
    IScriptingRuntime& runtime = GetScriptingRuntime();
    ScriptingClassPtr klass = runtime.FindAssemblyClass("OrvixEngine.dll", "OrvixEngine", "AnimatorClipInfo");
    // A missing class and a failed allocation both end in a null array and share the return below.
    // A state without clips still gives an array of length 0.
    ScriptingArrayPtr array = klass != nullptr ? runtime.NewArray(klass, clips.size()) : nullptr;
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < clips.size(); ++i)
    {
        // Works on a copy of the record, so clearing the ID of a vanished clip changes only what
        // the script receives.
        AnimatorClipInfoRecord info = clips[i];
        // A clip destroyed since the step reads as none.
        if (info.m_ClipInstanceID != 0 && Object::IDToPointer(info.m_ClipInstanceID) == nullptr)
            info.m_ClipInstanceID = 0;
        *static_cast<AnimatorClipInfoRecord*>(GetScriptingArrayElementPtr(array, i, sizeof(info))) = info;
    }
    return array;
}
}

ScriptingArrayPtr Animator_GetCurrentAnimatorClipInfo(ScriptingRef<Animator> self, int layer)
{
    return AnimatorClipInfoArray(self, layer, Animator::kCurrentState);
}

ScriptingArrayPtr Animator_GetNextAnimatorClipInfo(ScriptingRef<Animator> self, int layer)
{
    return AnimatorClipInfoArray(self, layer, Animator::kNextState);
}

// The second half of the clip info calls. The array carries only a clip's instance ID, and the
// clip object is looked up here when a script asks for it. No Animator is involved, since the ID
// is enough to find the object.
ScriptingRef<AnimationClip> AnimatorClipInfo_ClipInstanceToScriptingObject(int instanceID)
{
    return InstanceIDToScriptingObject(instanceID);
}

bool Animator_IsInTransition(ScriptingRef<Animator> self, int layer)
{
    Animator* animator = self.NativeOrRaise();
    // The null test comes first and && stops there, so a destroyed Animator answers false without
    // being used.
    return animator != nullptr && animator->IsInTransition(layer);
}

bool Animator_HasState(ScriptingRef<Animator> self, int layer, int stateID)
{
    Animator* animator = self.NativeOrRaise();
    // False can mean two things: the layer lacks the state, or the Animator is gone. Only the
    // second comes with an exception.
    return animator != nullptr && animator->HasState(layer, stateID);
}

// An immediate change of state is a cross-fade with a duration of 0, so Play and CrossFade share
// GotoState.
void Animator_Play(ScriptingRef<Animator> self, int stateID, int layer, float normalizedTime)
{
    // GotoState takes the layer before the state, the reverse of this function's own parameters.
    // Both are ints, so swapping them by mistake would still build.
    if (Animator* animator = self.NativeOrRaise())
        animator->GotoState(layer, stateID, normalizedTime, 0.0f);
}

void Animator_CrossFade(ScriptingRef<Animator> self, int stateID, float transitionDuration, int layer, float normalizedTime)
{
    // The arguments are reordered here as well. With state S, a duration of 0.25, layer 0 and a
    // start time of 0.5, the call becomes GotoState(0, S, 0.5, 0.25). The last two are both
    // floats, so the compiler would not notice a swap.
    if (Animator* animator = self.NativeOrRaise())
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
    // The Animator's list holds instance IDs and not pointers, so each behaviour is looked up
    // afresh on every call.
    for (int32_t id : animator.GetStateMachineBehaviours())
    {
        // The limit is tested before the next entry is looked at. With a limit of 1 the search
        // ends after the first match, and with SIZE_MAX it runs through the whole list.
        if (matches.size() >= limit)
            break;
        // An ID that leads to no MonoBehaviour, or to one without a script class, leaves `own`
        // null. Such an entry is skipped without an error, and the search goes on.
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(Object::IDToPointer(id));
        ScriptingClassPtr own = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        // An exact match is tested first, so the result does not depend on whether
        // ClassIsSubclassOf counts a class as its own subclass. The null test has to stay in front
        // of both.
        if (own == nullptr || (own != klass && !runtime.ClassIsSubclassOf(own, klass)))
            continue;
        // Only matching entries get this far, so a behaviour of another class that lacks a managed
        // object does no harm.
        ScriptingObjectPtr managed = ObjectToScriptingObject(behaviour);
        if (managed == nullptr)
        {
            RaiseNullException("The state machine behaviour has no script object");
            // False means that an exception was raised. Matches found earlier may still be in the
            // list, but both callers then return null and drop them.
            return false;
        }
        matches.push_back(managed);
    }
    // True with an empty list is a normal outcome, meaning that nothing matched. Callers have to
    // look at the list as well as at this result.
    return true;
}

// Turns the managed Type into a class for both behaviour searches. A null result has two sources:
// a null type, which raises here, or a type without a class, which raises nothing here. The
// callers answer both with null.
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

// Returns the first match in list order. The Animator is resolved before the type is tested, so
// with a destroyed Animator and a null type the exception is about the Animator.
ScriptingRef<ManagedClass::ScriptableObject> Animator_GetBehaviour(ScriptingRef<Animator> self, ScriptingRef<ManagedClass::Type> type)
{
    Animator* animator = self.NativeOrRaise();
    if (animator == nullptr)
        return nullptr;
    ScriptingClassPtr klass = BehaviourClassOrRaise(type);
    dynamic_array<ScriptingObjectPtr> matches(kMemTempAlloc);
    // The order of these tests matters: the search needs a class, and the list can be judged empty
    // only after the search has run. Together they make sure that matches[0] exists on the line
    // that returns it.
    if (klass == nullptr || !CollectBehaviours(*animator, klass, 1, matches) || matches.empty())
        return nullptr;
    return matches[0];
}

// The same search without a practical limit. When nothing matches, a count of 0 goes to
// CreateScriptingArray, whereas GetBehaviour answers that case with null.
ScriptingArrayOf<ManagedClass::ScriptableObject> Animator_GetBehaviours(ScriptingRef<Animator> self, ScriptingRef<ManagedClass::Type> type)
{
    Animator* animator = self.NativeOrRaise();
    if (animator == nullptr)
        return nullptr;
    ScriptingClassPtr klass = BehaviourClassOrRaise(type);
    dynamic_array<ScriptingObjectPtr> matches(kMemTempAlloc);
    if (klass == nullptr || !CollectBehaviours(*animator, klass, SIZE_MAX, matches))
        return nullptr;
    // The array's element class is the type that was asked for and not the general
    // ScriptableObject of the return type, so the managed side can treat the result as an array of
    // the requested type.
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
void Animator_StopRecording(ScriptingRef<Animator> self)
{
    // Starting a recording takes an int and so fits the setter macro. Stopping it and the two
    // playback calls have no argument, so they are written out by hand with the same handling of a
    // destroyed Animator.
    if (Animator* native = self.NativeOrRaise())
        native->StopRecording();
}
void Animator_StartPlayback(ScriptingRef<Animator> self)
{
    if (Animator* native = self.NativeOrRaise())
        native->StartPlayback();
}
void Animator_StopPlayback(ScriptingRef<Animator> self)
{
    if (Animator* native = self.NativeOrRaise())
        native->StopPlayback();
}
// The playback time can be read and written and goes straight to the Animator. The recorder mode
// is given out as a plain int, not as a ScriptingEnum like the update and culling modes.
ORVIX_BINDING_GET(Animator, Animator_get_playbackTime, float, native->GetPlaybackTime())
ORVIX_BINDING_SET(Animator, Animator_set_playbackTime, float, native->SetPlaybackTime(value))
ORVIX_BINDING_GET(Animator, Animator_get_recorderStartTime, float, native->GetRecorderStartTime())
ORVIX_BINDING_GET(Animator, Animator_get_recorderStopTime, float, native->GetRecorderStopTime())
ORVIX_BINDING_GET(Animator, Animator_get_recorderMode, int, static_cast<int>(native->GetRecorderMode()))
// The recorder's start and stop times are read-only in effect: writes are dropped unchecked.
void Animator_set_recorderStartTime(ScriptingRef<Animator>, float) {}
// The empty body still has a purpose: the registration table binds the managed setter to it, so a
// script's assignment finds a function to call. The Animator is not looked up, so even a destroyed
// one raises nothing.
void Animator_set_recorderStopTime(ScriptingRef<Animator>, float) {}
// The log switch is the one ReportParameterAccess tests, so setting it to false silences the
// warnings about failed parameter access. Further down, hasRootMotion and
// isRootPositionOrRotationControlledByCurves have the constant false as their expression and do
// not depend on the Animator's state.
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

void Animator_Update(ScriptingRef<Animator> self, float deltaTime)
{
    // Steps the Animator at once, by the time the script gives. The step is not limited or checked
    // for its sign here.
    if (Animator* animator = self.NativeOrRaise())
        animator->Update(deltaTime);
}

void Animator_Rebind(ScriptingRef<Animator> self)
{
    if (Animator* animator = self.NativeOrRaise())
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
void Animator_INTERNAL_get_rootPosition(ScriptingRef<Animator> self, Vector3f* value)
{
    // The result goes out through the pointer and not as a return value. If the Animator is gone,
    // *value is left as the caller set it, and the raised exception is the only sign of failure.
    if (Animator* animator = self.NativeOrRaise())
        *value = animator->GetRootPosition();
}
// The REF form of the setter macro hands over a pointer, so the expression has to dereference
// value. The plain setters above use value directly.
ORVIX_BINDING_SET_REF(Animator, Animator_INTERNAL_set_rootPosition, Vector3f, native->SetRootPosition(*value))
void Animator_INTERNAL_get_rootRotation(ScriptingRef<Animator> self, Quaternionf* value)
{
    // Position and rotation of the root are read by two separate calls, so a script that needs a
    // matching pair should not let the Animator move between them.
    if (Animator* animator = self.NativeOrRaise())
        *value = animator->GetRootRotation();
}
ORVIX_BINDING_SET_REF(Animator, Animator_INTERNAL_set_rootRotation, Quaternionf, native->SetRootRotation(*value))
// The body of a human Animator's pose; zero and the identity otherwise.
void Animator_INTERNAL_get_bodyPosition(ScriptingRef<Animator> self, Vector3f* value)
{
    // Follows the same pattern as the root getters: nothing is written to *value when the Animator
    // is gone.
    if (Animator* animator = self.NativeOrRaise())
        *value = animator->GetBodyPosition();
}
ORVIX_BINDING_SET_REF(Animator, Animator_INTERNAL_set_bodyPosition, Vector3f, native->SetBodyPosition(*value))
void Animator_INTERNAL_get_bodyRotation(ScriptingRef<Animator> self, Quaternionf* value)
{
    if (Animator* animator = self.NativeOrRaise())
        *value = animator->GetBodyRotation();
}
ORVIX_BINDING_SET_REF(Animator, Animator_INTERNAL_set_bodyRotation, Quaternionf, native->SetBodyRotation(*value))

// Goals and hints: the Animator reports a bad index and answers outside its IK pass.
Vector3f Animator_GetIKPositionInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal)
{
    Animator* animator = self.NativeOrRaise();
    // The goal is passed on without a check. The zero vector here covers only a destroyed
    // Animator, whose exception has already been raised.
    return animator != nullptr ? animator->GetIKPosition(goal) : Vector3f::zero;
}
void Animator_INTERNAL_CALL_SetIKPositionInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal, const Vector3f* position)
{
    // The position arrives as a pointer and is read only once the Animator has been found.
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetIKPosition(goal, *position);
}
Quaternionf Animator_GetIKRotationInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal)
{
    Animator* animator = self.NativeOrRaise();
    // The fallback is the identity and not four zeros, because a quaternion of zeros is not a
    // rotation.
    return animator != nullptr ? animator->GetIKRotation(goal) : Quaternionf::identity();
}
void Animator_INTERNAL_CALL_SetIKRotationInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal, const Quaternionf* rotation)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetIKRotation(goal, *rotation);
}
float Animator_GetIKPositionWeightInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal)
{
    Animator* animator = self.NativeOrRaise();
    return animator != nullptr ? animator->GetIKPositionWeight(goal) : 0.0f;
}
void Animator_SetIKPositionWeightInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal, float weight)
{
    // The weight is not clamped on the way through; the Animator receives exactly what the script
    // passed.
    if (Animator* animator = self.NativeOrRaise())
        animator->SetIKPositionWeight(goal, weight);
}
float Animator_GetIKRotationWeightInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal)
{
    Animator* animator = self.NativeOrRaise();
    return animator != nullptr ? animator->GetIKRotationWeight(goal) : 0.0f;
}
void Animator_SetIKRotationWeightInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKGoal> goal, float weight)
{
    if (Animator* animator = self.NativeOrRaise())
        animator->SetIKRotationWeight(goal, weight);
}
Vector3f Animator_GetIKHintPositionInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKHint> hint)
{
    Animator* animator = self.NativeOrRaise();
    // Hints have an enum of their own, AvatarIKHint, so a goal and a hint with the same number are
    // different things and must not be mixed up.
    return animator != nullptr ? animator->GetIKHintPosition(hint) : Vector3f::zero;
}
void Animator_INTERNAL_CALL_SetIKHintPositionInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKHint> hint, const Vector3f* position)
{
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetIKHintPosition(hint, *position);
}
// The word order in this name is unusual, and the registration string repeats it. Tidying up only
// one of the strings would break the link to the managed method. The Animator call behind it is
// GetIKHintPositionWeight.
float Animator_GetHintWeightPositionInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKHint> hint)
{
    Animator* animator = self.NativeOrRaise();
    return animator != nullptr ? animator->GetIKHintPositionWeight(hint) : 0.0f;
}
void Animator_SetIKHintPositionWeightInternal(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarIKHint> hint, float weight)
{
    if (Animator* animator = self.NativeOrRaise())
        animator->SetIKHintPositionWeight(hint, weight);
}
void Animator_INTERNAL_CALL_SetLookAtPositionInternal(ScriptingRef<Animator> self, const Vector3f* position)
{
    // Sets only where to look. How strongly the pose follows is given by the separate weight call
    // below.
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->SetLookAtPosition(*position);
}
void Animator_SetLookAtWeightInternal(ScriptingRef<Animator> self, float weight, float bodyWeight, float headWeight,
                                      float eyesWeight, float clampWeight)
{
    // All five weights are floats and are passed on in the order they came in. Swapping two of
    // them would build without a warning, so the order here must stay the same as in the
    // Animator's method.
    if (Animator* animator = self.NativeOrRaise())
        animator->SetLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}

void Animator_INTERNAL_CALL_MatchTarget(ScriptingRef<Animator> self, const Vector3f* position, const Quaternionf* rotation,
                                        ScriptingEnum<ManagedEnum::AvatarTarget> target, const MatchTargetWeightMaskRecord* mask, float start, float end)
{
    // The mask is taken apart here: its position weights and its rotation weight go to the
    // Animator as separate arguments, so the native method does not need to know the managed
    // struct. The three pointers are read only after the Animator has been found.
    if (Animator* animator = NativeOrRaise<Animator>(self))
        animator->MatchTarget(*position, *rotation, target, mask->positionXYZWeight, mask->rotationWeight, start, end);
}

void Animator_InterruptMatchTarget(ScriptingRef<Animator> self, bool completeMatch)
{
    // The flag goes to the Animator untouched, which decides what completing the match involves.
    if (Animator* animator = self.NativeOrRaise())
        animator->InterruptMatchTarget(completeMatch);
}

void Animator_SetTarget(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::AvatarTarget> target, float normalizedTime)
{
    // Only chooses the target and the time. The outcome is read back through the separate target
    // position and rotation getters.
    if (Animator* animator = self.NativeOrRaise())
        animator->SetTarget(target, normalizedTime);
}

ScriptingRef<Transform> Animator_GetBoneTransform(ScriptingRef<Animator> self, ScriptingEnum<ManagedEnum::HumanBodyBones> humanBone)
{
    Animator* animator = self.NativeOrRaise();
    // Null is returned for a destroyed Animator after its exception. Whether the bone has a
    // Transform at all is decided by the Animator's own lookup.
    return animator != nullptr ? ObjectToScriptingObject(animator->GetBoneTransform(humanBone)) : nullptr;
}

bool Animator_IsBoneTransform(ScriptingRef<Animator> self, ScriptingRef<Transform> transform)
{
    Animator* animator = self.NativeOrRaise();
    // The two arguments are treated differently: a destroyed Animator raises, while a Transform
    // without a native object raises nothing here and is passed on as null.
    return animator != nullptr && animator->IsBoneTransform(ObjectCast<Transform>(ScriptingObjectToObject(transform)));
}

// Answers false without looking at either argument, so a destroyed Animator raises nothing here,
// unlike in IsBoneTransform above.
bool Animator_IsControlled(ScriptingRef<Animator>, ScriptingRef<Transform>) { return false; }

ScriptingStringPtr Animator_GetStats(ScriptingRef<Animator> self)
{
    Animator* animator = self.NativeOrRaise();
    // The statistics arrive as native text and are copied into a new managed string on each call.
    return animator != nullptr ? ScriptingStringNew(animator->GetStats().c_str()) : nullptr;
}


// Binds the managed method names to the functions above. Each string has to match the managed
// declaration letter for letter, since Mono looks internal calls up by this text. A new binding
// needs both a function and a row here; without the row the function builds, but no script can
// reach it.
void RegisterInternalCalls_OrvixEngineAnimator()
{
    // Built once and kept for the life of the program, as the table is static. One row belongs to
    // another managed type: ClipInstanceToScriptingObject is registered under AnimatorClipInfo,
    // because it is that struct and not the Animator that holds the clip's ID.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Animator::GetFloatString", &Animator_GetFloatString),
        BindInternalCall("OrvixEngine.Animator::GetFloatID", &Animator_GetFloatID),
        BindInternalCall("OrvixEngine.Animator::SetFloatString", &Animator_SetFloatString),
        BindInternalCall("OrvixEngine.Animator::SetFloatID", &Animator_SetFloatID),
        BindInternalCall("OrvixEngine.Animator::SetFloatStringDamp", &Animator_SetFloatStringDamp),
        BindInternalCall("OrvixEngine.Animator::SetFloatIDDamp", &Animator_SetFloatIDDamp),
        BindInternalCall("OrvixEngine.Animator::GetBoolString", &Animator_GetBoolString),
        BindInternalCall("OrvixEngine.Animator::GetBoolID", &Animator_GetBoolID),
        BindInternalCall("OrvixEngine.Animator::SetBoolString", &Animator_SetBoolString),
        BindInternalCall("OrvixEngine.Animator::SetBoolID", &Animator_SetBoolID),
        BindInternalCall("OrvixEngine.Animator::GetIntegerString", &Animator_GetIntegerString),
        BindInternalCall("OrvixEngine.Animator::GetIntegerID", &Animator_GetIntegerID),
        BindInternalCall("OrvixEngine.Animator::SetIntegerString", &Animator_SetIntegerString),
        BindInternalCall("OrvixEngine.Animator::SetIntegerID", &Animator_SetIntegerID),
        BindInternalCall("OrvixEngine.Animator::SetTriggerString", &Animator_SetTriggerString),
        BindInternalCall("OrvixEngine.Animator::SetTriggerID", &Animator_SetTriggerID),
        BindInternalCall("OrvixEngine.Animator::ResetTriggerString", &Animator_ResetTriggerString),
        BindInternalCall("OrvixEngine.Animator::ResetTriggerID", &Animator_ResetTriggerID),
        BindInternalCall("OrvixEngine.Animator::IsParameterControlledByCurveString",
                         &Animator_IsParameterControlledByCurveString),
        BindInternalCall("OrvixEngine.Animator::IsParameterControlledByCurveID",
                         &Animator_IsParameterControlledByCurveID),
        BindInternalCall("OrvixEngine.Animator::StringToHash", &Animator_StringToHash),
        BindInternalCall("OrvixEngine.Animator::ResolveHash", &Animator_ResolveHash),
        BindInternalCall("OrvixEngine.Animator::get_parameters", &Animator_get_parameters),
        BindInternalCall("OrvixEngine.Animator::get_layerCount", &Animator_get_layerCount),
        BindInternalCall("OrvixEngine.Animator::GetLayerName", &Animator_GetLayerName),
        BindInternalCall("OrvixEngine.Animator::GetLayerIndex", &Animator_GetLayerIndex),
        BindInternalCall("OrvixEngine.Animator::GetLayerWeight", &Animator_GetLayerWeight),
        BindInternalCall("OrvixEngine.Animator::SetLayerWeight", &Animator_SetLayerWeight),
        BindInternalCall("OrvixEngine.Animator::GetCurrentAnimatorStateInfo", &Animator_GetCurrentAnimatorStateInfo),
        BindInternalCall("OrvixEngine.Animator::GetNextAnimatorStateInfo", &Animator_GetNextAnimatorStateInfo),
        BindInternalCall("OrvixEngine.Animator::GetAnimatorTransitionInfo", &Animator_GetAnimatorTransitionInfo),
        BindInternalCall("OrvixEngine.Animator::GetCurrentAnimatorClipInfo", &Animator_GetCurrentAnimatorClipInfo),
        BindInternalCall("OrvixEngine.Animator::GetNextAnimatorClipInfo", &Animator_GetNextAnimatorClipInfo),
        BindInternalCall("OrvixEngine.AnimatorClipInfo::ClipInstanceToScriptingObject",
                         &AnimatorClipInfo_ClipInstanceToScriptingObject),
        BindInternalCall("OrvixEngine.Animator::IsInTransition", &Animator_IsInTransition),
        BindInternalCall("OrvixEngine.Animator::HasState", &Animator_HasState),
        BindInternalCall("OrvixEngine.Animator::Play", &Animator_Play),
        BindInternalCall("OrvixEngine.Animator::CrossFade", &Animator_CrossFade),
        BindInternalCall("OrvixEngine.Animator::GetBehaviour", &Animator_GetBehaviour),
        BindInternalCall("OrvixEngine.Animator::GetBehaviours", &Animator_GetBehaviours),
        BindInternalCall("OrvixEngine.Animator::get_applyRootMotion", &Animator_get_applyRootMotion),
        BindInternalCall("OrvixEngine.Animator::set_applyRootMotion", &Animator_set_applyRootMotion),
        BindInternalCall("OrvixEngine.Animator::get_linearVelocityBlending", &Animator_get_linearVelocityBlending),
        BindInternalCall("OrvixEngine.Animator::set_linearVelocityBlending", &Animator_set_linearVelocityBlending),
        BindInternalCall("OrvixEngine.Animator::get_updateMode", &Animator_get_updateMode),
        BindInternalCall("OrvixEngine.Animator::set_updateMode", &Animator_set_updateMode),
        BindInternalCall("OrvixEngine.Animator::get_hasTransformHierarchy", &Animator_get_hasTransformHierarchy),
        BindInternalCall("OrvixEngine.Animator::get_allowConstantClipSamplingOptimization",
                         &Animator_get_allowConstantClipSamplingOptimization),
        BindInternalCall("OrvixEngine.Animator::set_allowConstantClipSamplingOptimization",
                         &Animator_set_allowConstantClipSamplingOptimization),
        BindInternalCall("OrvixEngine.Animator::get_cullingMode", &Animator_get_cullingMode),
        BindInternalCall("OrvixEngine.Animator::set_cullingMode", &Animator_set_cullingMode),
        BindInternalCall("OrvixEngine.Animator::get_speed", &Animator_get_speed),
        BindInternalCall("OrvixEngine.Animator::set_speed", &Animator_set_speed),
        BindInternalCall("OrvixEngine.Animator::StartRecording", &Animator_StartRecording),
        BindInternalCall("OrvixEngine.Animator::StopRecording", &Animator_StopRecording),
        BindInternalCall("OrvixEngine.Animator::StartPlayback", &Animator_StartPlayback),
        BindInternalCall("OrvixEngine.Animator::StopPlayback", &Animator_StopPlayback),
        BindInternalCall("OrvixEngine.Animator::get_playbackTime", &Animator_get_playbackTime),
        BindInternalCall("OrvixEngine.Animator::set_playbackTime", &Animator_set_playbackTime),
        BindInternalCall("OrvixEngine.Animator::get_recorderStartTime", &Animator_get_recorderStartTime),
        BindInternalCall("OrvixEngine.Animator::set_recorderStartTime", &Animator_set_recorderStartTime),
        BindInternalCall("OrvixEngine.Animator::get_recorderStopTime", &Animator_get_recorderStopTime),
        BindInternalCall("OrvixEngine.Animator::set_recorderStopTime", &Animator_set_recorderStopTime),
        BindInternalCall("OrvixEngine.Animator::get_recorderMode", &Animator_get_recorderMode),
        BindInternalCall("OrvixEngine.Animator::get_logWarnings", &Animator_get_logWarnings),
        BindInternalCall("OrvixEngine.Animator::set_logWarnings", &Animator_set_logWarnings),
        BindInternalCall("OrvixEngine.Animator::get_fireEvents", &Animator_get_fireEvents),
        BindInternalCall("OrvixEngine.Animator::set_fireEvents", &Animator_set_fireEvents),
        BindInternalCall("OrvixEngine.Animator::get_runtimeAnimatorController",
                         &Animator_get_runtimeAnimatorController),
        BindInternalCall("OrvixEngine.Animator::set_runtimeAnimatorController",
                         &Animator_set_runtimeAnimatorController),
        BindInternalCall("OrvixEngine.Animator::get_avatar", &Animator_get_avatar),
        BindInternalCall("OrvixEngine.Animator::set_avatar", &Animator_set_avatar),
        BindInternalCall("OrvixEngine.Animator::get_isOptimizable", &Animator_get_isOptimizable),
        BindInternalCall("OrvixEngine.Animator::get_isHuman", &Animator_get_isHuman),
        BindInternalCall("OrvixEngine.Animator::get_hasRootMotion", &Animator_get_hasRootMotion),
        BindInternalCall("OrvixEngine.Animator::get_isRootPositionOrRotationControlledByCurves",
                         &Animator_get_isRootPositionOrRotationControlledByCurves),
        BindInternalCall("OrvixEngine.Animator::get_humanScale", &Animator_get_humanScale),
        BindInternalCall("OrvixEngine.Animator::get_isInManagerList", &Animator_get_isInManagerList),
        BindInternalCall("OrvixEngine.Animator::Update", &Animator_Update),
        BindInternalCall("OrvixEngine.Animator::Rebind", &Animator_Rebind),
        BindInternalCall("OrvixEngine.Animator::get_deltaPosition", &Animator_get_deltaPosition),
        BindInternalCall("OrvixEngine.Animator::get_deltaRotation", &Animator_get_deltaRotation),
        BindInternalCall("OrvixEngine.Animator::get_velocity", &Animator_get_velocity),
        BindInternalCall("OrvixEngine.Animator::get_angularVelocity", &Animator_get_angularVelocity),
        BindInternalCall("OrvixEngine.Animator::get_pivotPosition", &Animator_get_pivotPosition),
        BindInternalCall("OrvixEngine.Animator::get_pivotWeight", &Animator_get_pivotWeight),
        BindInternalCall("OrvixEngine.Animator::get_gravityWeight", &Animator_get_gravityWeight),
        BindInternalCall("OrvixEngine.Animator::get_targetPosition", &Animator_get_targetPosition),
        BindInternalCall("OrvixEngine.Animator::get_targetRotation", &Animator_get_targetRotation),
        BindInternalCall("OrvixEngine.Animator::get_isMatchingTarget", &Animator_get_isMatchingTarget),
        BindInternalCall("OrvixEngine.Animator::get_stabilizeFeet", &Animator_get_stabilizeFeet),
        BindInternalCall("OrvixEngine.Animator::set_stabilizeFeet", &Animator_set_stabilizeFeet),
        BindInternalCall("OrvixEngine.Animator::get_feetPivotActive", &Animator_get_feetPivotActive),
        BindInternalCall("OrvixEngine.Animator::set_feetPivotActive", &Animator_set_feetPivotActive),
        BindInternalCall("OrvixEngine.Animator::get_layersAffectMassCenter", &Animator_get_layersAffectMassCenter),
        BindInternalCall("OrvixEngine.Animator::set_layersAffectMassCenter", &Animator_set_layersAffectMassCenter),
        BindInternalCall("OrvixEngine.Animator::get_leftFeetBottomHeight", &Animator_get_leftFeetBottomHeight),
        BindInternalCall("OrvixEngine.Animator::get_rightFeetBottomHeight", &Animator_get_rightFeetBottomHeight),
        BindInternalCall("OrvixEngine.Animator::get_avatarRoot", &Animator_get_avatarRoot),
        BindInternalCall("OrvixEngine.Animator::CheckIfInIKPassInternal", &Animator_CheckIfInIKPassInternal),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_get_rootPosition", &Animator_INTERNAL_get_rootPosition),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_set_rootPosition", &Animator_INTERNAL_set_rootPosition),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_get_rootRotation", &Animator_INTERNAL_get_rootRotation),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_set_rootRotation", &Animator_INTERNAL_set_rootRotation),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_get_bodyPosition", &Animator_INTERNAL_get_bodyPosition),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_set_bodyPosition", &Animator_INTERNAL_set_bodyPosition),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_get_bodyRotation", &Animator_INTERNAL_get_bodyRotation),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_set_bodyRotation", &Animator_INTERNAL_set_bodyRotation),
        BindInternalCall("OrvixEngine.Animator::GetIKPositionInternal", &Animator_GetIKPositionInternal),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_CALL_SetIKPositionInternal",
                         &Animator_INTERNAL_CALL_SetIKPositionInternal),
        BindInternalCall("OrvixEngine.Animator::GetIKRotationInternal", &Animator_GetIKRotationInternal),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_CALL_SetIKRotationInternal",
                         &Animator_INTERNAL_CALL_SetIKRotationInternal),
        BindInternalCall("OrvixEngine.Animator::GetIKPositionWeightInternal", &Animator_GetIKPositionWeightInternal),
        BindInternalCall("OrvixEngine.Animator::SetIKPositionWeightInternal", &Animator_SetIKPositionWeightInternal),
        BindInternalCall("OrvixEngine.Animator::GetIKRotationWeightInternal", &Animator_GetIKRotationWeightInternal),
        BindInternalCall("OrvixEngine.Animator::SetIKRotationWeightInternal", &Animator_SetIKRotationWeightInternal),
        BindInternalCall("OrvixEngine.Animator::GetIKHintPositionInternal", &Animator_GetIKHintPositionInternal),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_CALL_SetIKHintPositionInternal",
                         &Animator_INTERNAL_CALL_SetIKHintPositionInternal),
        BindInternalCall("OrvixEngine.Animator::GetHintWeightPositionInternal",
                         &Animator_GetHintWeightPositionInternal),
        BindInternalCall("OrvixEngine.Animator::SetIKHintPositionWeightInternal",
                         &Animator_SetIKHintPositionWeightInternal),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_CALL_SetLookAtPositionInternal",
                         &Animator_INTERNAL_CALL_SetLookAtPositionInternal),
        BindInternalCall("OrvixEngine.Animator::SetLookAtWeightInternal", &Animator_SetLookAtWeightInternal),
        BindInternalCall("OrvixEngine.Animator::INTERNAL_CALL_MatchTarget", &Animator_INTERNAL_CALL_MatchTarget),
        BindInternalCall("OrvixEngine.Animator::InterruptMatchTarget", &Animator_InterruptMatchTarget),
        BindInternalCall("OrvixEngine.Animator::SetTarget", &Animator_SetTarget),
        BindInternalCall("OrvixEngine.Animator::GetBoneTransform", &Animator_GetBoneTransform),
        BindInternalCall("OrvixEngine.Animator::IsBoneTransform", &Animator_IsBoneTransform),
        BindInternalCall("OrvixEngine.Animator::IsControlled", &Animator_IsControlled),
        BindInternalCall("OrvixEngine.Animator::GetStats", &Animator_GetStats),
    };
    // The number of rows is worked out from the array's size, so adding or removing a row needs no
    // change here. This works because kEntries is a true array in this scope; with a pointer the
    // division would give a wrong count.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
