/*
 * Connects script behaviours to the animation system in two ways. MonoBehaviourPropertyBinding
 * turns a float curve on "m_Enabled" into SetEnabled calls; the register and cleanup functions
 * install and remove it, with s_MonoBehaviourPropertyBinding recording whether it is installed.
 * The hooks table serves curves on a script's own fields: one function finds the component running
 * a given script, the other turns a hashed field name into an offset and curve kind.
 */
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Core/Managers/Interfaces/IAnimation.h"
#include "Runtime/Core/Managers/Interfaces/IAnimationBinding.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Serialization/ScriptSerialization.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
// Curve values within this of zero read as "off".
const float kMonoBehaviourEnabledThreshold = 0.001f;

MonoBehaviour* BoundBehaviour(const BoundCurve& bind)
{
    return ObjectCast<MonoBehaviour>(bind.targetObject);
}

// Holds no state, so one instance serves every bound curve; the target comes in with each
// BoundCurve.
class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override
    {
        MonoBehaviour* behaviour = BoundBehaviour(bind);
        // A target that is gone or is no MonoBehaviour reads as 0, the same as a disabled one.
        return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bind, float value) const override
    {
        // Both signs count as on and the comparison is strict: 0.0005 and 0.001 switch off, 0.5
        // and -1 switch on. NaN fails both tests and switches off.
        if (MonoBehaviour* behaviour = BoundBehaviour(bind))
            behaviour->SetEnabled(value > kMonoBehaviourEnabledThreshold || value < -kMonoBehaviourEnabledThreshold);
    }
    // Nothing is left to apply here, as SetFloatValue has already gone through SetEnabled.
    void BoundValuesChanged(const BoundCurve&) const override {}
    int GetObjectReferenceValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool objectReferenceCurve, BoundCurve&) const override
    {
        return !objectReferenceCurve && attribute != nullptr && strcmp(attribute, "m_Enabled") == 0;
    }
    int GetValueType(const BoundCurve&) const override { return kMessageParameterBool; }
};

MonoBehaviourPropertyBinding s_Binding;
// The registered binding, from the scripting module's start to its stop.
MonoBehaviourPropertyBinding* s_MonoBehaviourPropertyBinding = nullptr;

Object* FindComponentRunningScript(Orvix::GameObject& gameObject, int scriptInstanceID)
{
    // Refused before the scan, so that 0 can't match a behaviour whose script reference holds 0.
    if (scriptInstanceID == 0)
        return nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&gameObject.GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->GetScript().GetInstanceID() == scriptInstanceID)
            return behaviour;
    }
    return nullptr;
}

// A top-level float or bool field of the script class, by the CRC32 of its
// name, at its offset in the script object (as its serialization reads it).
bool FindAnimatableScriptField(Object& component, uint32_t attributeID, AnimatableProperty& field)
{
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&component);
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return false;
    uint8_t depthLimitReported = 0;
    const SerializationCommandList* list =
        GetScriptSerializationCommands(behaviour->GetScriptCache(), {kTransferTypeTree, 0}, depthLimitReported);
    if (list == nullptr)
        return false;
    const dynamic_array<SerializationCommand>& commands = list->commands;
    // Steps over a command together with its children, so nested fields are not matched: a command
    // at index 2 with 3 children leads on to index 6. A negative count is taken as 0, which keeps
    // the loop moving forward.
    for (size_t i = 0; i < commands.size(); i += 1 + static_cast<size_t>(std::max(commands[i].childCount, 0)))
    {
        const SerializationCommand& command = commands[i];
        if (command.name == nullptr || command.offset < 0 || (command.metaFlags & kMetaFlagNotAnimatable) != 0)
            continue;
        const int32_t kind = command.typeCode == MONO_TYPE_R4 ? kCurveFloat
                             : command.typeCode == MONO_TYPE_BOOLEAN ? kCurveBool
                                                                     : kCurveUnbound;
        // The kind is tested first, so names of fields that can't be animated are not hashed.
        if (kind == kCurveUnbound || ComputeCRC32(command.name, std::strlen(command.name)) != attributeID)
            continue;
        field = {attributeID, static_cast<uint32_t>(command.offset), kind, -1};
        return true;
    }
    return false;
}

const ScriptBindingHooks kScriptBindingHooks = {&FindComponentRunningScript, &FindAnimatableScriptField};
}

const ScriptBindingHooks& GetMonoScriptBindingHooks()
{
    return kScriptBindingHooks;
}

void RegisterMonoBehaviourPropertyBinding()
{
    IAnimation* animation = GetAnimationModuleSlot().GetInstalled();
    // Does nothing without an animation module or when already registered, so a repeated call is
    // harmless.
    if (animation == nullptr || s_MonoBehaviourPropertyBinding != nullptr)
        return;
    s_MonoBehaviourPropertyBinding = &s_Binding;
    animation->RegisterBinding(ClassID_MonoBehaviour, kBindMonoBehaviourScriptProperty, s_MonoBehaviourPropertyBinding);
}

void CleanupMonoBehaviourPropertyBinding()
{
    if (s_MonoBehaviourPropertyBinding == nullptr)
        return;
    // A set pointer means the module was present at registration, hence Get without a null test.
    // Registering null takes the binding out.
    GetAnimationModuleSlot().Get().RegisterBinding(ClassID_MonoBehaviour, kBindMonoBehaviourScriptProperty, nullptr);
    s_MonoBehaviourPropertyBinding = nullptr;
}

IAnimationBinding* GetMonoBehaviourPropertyBinding()
{
    return s_MonoBehaviourPropertyBinding;
}
