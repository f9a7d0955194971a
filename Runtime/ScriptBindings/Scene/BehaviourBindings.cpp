// Internal calls of OrvixEngine.Behaviour and OrvixEngine.MonoBehaviour.

#include "Runtime/Core/Utilities/EngineString.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/NativeHandleObjects.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
Behaviour* BehaviourOrRaise(ScriptingObjectPtr self)
{
    return static_cast<Behaviour*>(ScriptingObjectToObjectOrRaise(self));
}

MonoBehaviour* MonoBehaviourOrRaise(ScriptingObjectPtr self)
{
    return static_cast<MonoBehaviour*>(ScriptingObjectToObjectOrRaise(self));
}

// Coroutine calls check the class of the native object before anything else.
MonoBehaviour* CoroutineOwnerOrRaise(ScriptingObjectPtr self, const char* message)
{
    Object* object = ScriptingObjectToObjectOrRaise(self);
    if (object == nullptr)
        return nullptr;
    if (!Object::IsDerivedFromClassID(object->GetClassID(), ClassID_MonoBehaviour))
    {
        RaiseArgumentException("%s", message);
        return nullptr;
    }
    return static_cast<MonoBehaviour*>(object);
}

const char* const kStartCoroutineOnlyOnScripts = "Coroutines can only be started from a MonoBehaviour";
const char* const kStopCoroutineOnlyOnScripts = "Coroutines can only be stopped on a MonoBehaviour";
}

// --- OrvixEngine.Behaviour -----------------------------------------------------------------

bool Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    Behaviour* behaviour = BehaviourOrRaise(self);
    return behaviour != nullptr && behaviour->GetEnabled();
}

void Behaviour_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value)
{
    if (Behaviour* behaviour = BehaviourOrRaise(self))
        behaviour->SetEnabled(value);
}

bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ScriptingObjectPtr self)
{
    Behaviour* behaviour = BehaviourOrRaise(self);
    return behaviour != nullptr && behaviour->IsAddedToManager();
}

// --- OrvixEngine.MonoBehaviour ---------------------------------------------------------------

// The script component already exists when its managed object is made.
void MonoBehaviour_CUSTOM_CtorImpl(ScriptingObjectPtr /*self*/)
{
}

void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time, float repeatRate)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = MonoBehaviourOrRaise(self);
    if (behaviour == nullptr)
        return;
    // A null name matches no method: nothing is scheduled.
    const EngineString name = ICallStringToCpp(methodName);
    if (!behaviour->ScheduleInvoke(methodName != nullptr ? name.c_str() : nullptr, time, repeatRate))
        RaiseOrvixException("Invoke repeat rate has to be larger than 0.00001F)");
    ORVIX_ICALL_GUARD_END
}

void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
{
    MonoBehaviour_CUSTOM_InvokeRepeating(self, methodName, time, 0.0f);
}

void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = MonoBehaviourOrRaise(self);
    if (behaviour != nullptr && methodName != nullptr)
        behaviour->CancelInvoke(ICallStringToCpp(methodName).c_str());
    ORVIX_ICALL_GUARD_END
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    if (MonoBehaviour* behaviour = MonoBehaviourOrRaise(self))
        behaviour->CancelAllInvokes();
}

bool MonoBehaviour_CUSTOM_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = MonoBehaviourOrRaise(self);
    return behaviour != nullptr && methodName != nullptr && behaviour->IsInvoking(ICallStringToCpp(methodName).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

bool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    MonoBehaviour* behaviour = MonoBehaviourOrRaise(self);
    return behaviour != nullptr && behaviour->IsInvokingAny();
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    MonoBehaviour* behaviour = CoroutineOwnerOrRaise(self, kStartCoroutineOnlyOnScripts);
    return behaviour != nullptr ? behaviour->StartCoroutineFromEnumerator(enumerator) : nullptr;
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                       ScriptingObjectPtr value)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = CoroutineOwnerOrRaise(self, kStartCoroutineOnlyOnScripts);
    if (behaviour == nullptr)
        return nullptr;
    return behaviour->StartCoroutineByName(ICallStringToCpp(methodName).c_str(), value);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (MonoBehaviour* behaviour = CoroutineOwnerOrRaise(self, kStopCoroutineOnlyOnScripts))
        behaviour->StopCoroutineByName(ICallStringToCpp(methodName).c_str());
    ORVIX_ICALL_GUARD_END
}

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    if (MonoBehaviour* behaviour = CoroutineOwnerOrRaise(self, kStopCoroutineOnlyOnScripts))
        behaviour->StopCoroutineByEnumerator(enumerator);
}

void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr handle)
{
    Coroutine* coroutine = static_cast<Coroutine*>(GetNativeHandleRecord(handle));
    if (coroutine == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    if (MonoBehaviour* behaviour = CoroutineOwnerOrRaise(self, kStopCoroutineOnlyOnScripts))
        behaviour->StopCoroutineByHandle(coroutine);
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(ScriptingObjectPtr self)
{
    if (MonoBehaviour* behaviour = CoroutineOwnerOrRaise(self, kStopCoroutineOnlyOnScripts))
        behaviour->StopAllCoroutines();
}

bool MonoBehaviour_Get_Custom_PropUseGUILayout(ScriptingObjectPtr self)
{
    MonoBehaviour* behaviour = MonoBehaviourOrRaise(self);
    return behaviour != nullptr && behaviour->GetUseGUILayout();
}

void MonoBehaviour_Set_Custom_PropUseGUILayout(ScriptingObjectPtr self, bool value)
{
    if (MonoBehaviour* behaviour = MonoBehaviourOrRaise(self))
        behaviour->SetUseGUILayout(value);
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineBehaviour()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Behaviour::get_enabled", reinterpret_cast<const void*>(&Behaviour_Get_Custom_PropEnabled)},
        {"OrvixEngine.Behaviour::set_enabled", reinterpret_cast<const void*>(&Behaviour_Set_Custom_PropEnabled)},
        {"OrvixEngine.Behaviour::get_isActiveAndEnabled",
         reinterpret_cast<const void*>(&Behaviour_Get_Custom_PropIsActiveAndEnabled)},
        {"OrvixEngine.MonoBehaviour::.ctor", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_CtorImpl)},
        {"OrvixEngine.MonoBehaviour::Internal_CancelInvokeAll",
         reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_Internal_CancelInvokeAll)},
        {"OrvixEngine.MonoBehaviour::Internal_IsInvokingAll",
         reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_Internal_IsInvokingAll)},
        {"OrvixEngine.MonoBehaviour::Invoke", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_Invoke)},
        {"OrvixEngine.MonoBehaviour::InvokeRepeating", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_InvokeRepeating)},
        {"OrvixEngine.MonoBehaviour::CancelInvoke", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_CancelInvoke)},
        {"OrvixEngine.MonoBehaviour::IsInvoking", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_IsInvoking)},
        {"OrvixEngine.MonoBehaviour::StartCoroutine_Auto", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StartCoroutine_Auto)},
        {"OrvixEngine.MonoBehaviour::StartCoroutine", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StartCoroutine)},
        {"OrvixEngine.MonoBehaviour::StopCoroutine", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StopCoroutine)},
        {"OrvixEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
         reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto)},
        {"OrvixEngine.MonoBehaviour::StopCoroutine_Auto", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StopCoroutine_Auto)},
        {"OrvixEngine.MonoBehaviour::StopAllCoroutines", reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StopAllCoroutines)},
        {"OrvixEngine.MonoBehaviour::get_useGUILayout", reinterpret_cast<const void*>(&MonoBehaviour_Get_Custom_PropUseGUILayout)},
        {"OrvixEngine.MonoBehaviour::set_useGUILayout", reinterpret_cast<const void*>(&MonoBehaviour_Set_Custom_PropUseGUILayout)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
