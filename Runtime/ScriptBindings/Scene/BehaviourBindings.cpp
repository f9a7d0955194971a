// Internal calls of OrvixEngine.Behaviour and OrvixEngine.MonoBehaviour.

#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// Coroutine calls check the class of the native object before anything else.
MonoBehaviour* CoroutineOwnerOrRaise(ScriptingObjectPtr self, const char* message)
{
    Object* object = ScriptingObjectToObjectOrRaise(self);
    if (object == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(object);
    if (behaviour == nullptr)
        RaiseArgumentException("%s", message);
    return behaviour;
}

const char* const kStartCoroutineOnlyOnScripts = "Coroutines can only be started from a MonoBehaviour";
const char* const kStopCoroutineOnlyOnScripts = "Coroutines can only be stopped on a MonoBehaviour";

// Starting needs a routine (an enumerator or a method name).
MonoBehaviour* CoroutineCallerOrRaise(ScriptingObjectPtr self, const void* routine, const char* onlyOnScripts)
{
    if (ScriptingObjectToObjectOrRaise(self) == nullptr)
        return nullptr;
    if (routine == nullptr)
    {
        RaiseNullException("(null)");
        return nullptr;
    }
    return CoroutineOwnerOrRaise(self, onlyOnScripts);
}
}

// --- OrvixEngine.Behaviour -----------------------------------------------------------------

ORVIX_BINDING_GET(Behaviour, Behaviour_Get_Custom_PropEnabled, bool, native->GetEnabled())
ORVIX_BINDING_SET(Behaviour, Behaviour_Set_Custom_PropEnabled, bool, native->SetEnabled(value))
ORVIX_BINDING_GET(Behaviour, Behaviour_Get_Custom_PropIsActiveAndEnabled, bool, native->IsAddedToManager())

// --- OrvixEngine.MonoBehaviour ---------------------------------------------------------------

// The script component already exists when its managed object is made.
void MonoBehaviour_CUSTOM_CtorImpl(ScriptingRef<MonoBehaviour> /*self*/)
{
}

void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingRef<MonoBehaviour> self, ScriptingStringPtr methodName, float time, float repeatRate)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = self.NativeOrRaise();
    if (behaviour == nullptr)
        return;
    // A null name matches no method: nothing is scheduled.
    const EngineString name = ICallStringToCpp(methodName);
    if (!behaviour->ScheduleInvoke(methodName != nullptr ? name.c_str() : nullptr, time, repeatRate))
        RaiseOrvixException("Invoke repeat rate has to be larger than 0.00001F)");
    ORVIX_ICALL_GUARD_END
}

void MonoBehaviour_CUSTOM_Invoke(ScriptingRef<MonoBehaviour> self, ScriptingStringPtr methodName, float time)
{
    MonoBehaviour_CUSTOM_InvokeRepeating(self, methodName, time, 0.0f);
}

void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingRef<MonoBehaviour> self, ScriptingStringPtr methodName)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = self.NativeOrRaise();
    if (behaviour != nullptr && methodName != nullptr)
        behaviour->CancelInvoke(ICallStringToCpp(methodName).c_str());
    ORVIX_ICALL_GUARD_END
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingRef<MonoBehaviour> self)
{
    if (MonoBehaviour* behaviour = self.NativeOrRaise())
        behaviour->CancelAllInvokes();
}

bool MonoBehaviour_CUSTOM_IsInvoking(ScriptingRef<MonoBehaviour> self, ScriptingStringPtr methodName)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = self.NativeOrRaise();
    return behaviour != nullptr && methodName != nullptr && behaviour->IsInvoking(ICallStringToCpp(methodName).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

bool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingRef<MonoBehaviour> self)
{
    MonoBehaviour* behaviour = self.NativeOrRaise();
    return behaviour != nullptr && behaviour->IsInvokingAny();
}

ScriptingRef<ManagedClass::Coroutine> MonoBehaviour_CUSTOM_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingRef<ManagedClass::IEnumerator> enumerator)
{
    MonoBehaviour* behaviour = CoroutineCallerOrRaise(self, enumerator, kStartCoroutineOnlyOnScripts);
    return behaviour != nullptr ? behaviour->StartCoroutineFromEnumerator(enumerator) : nullptr;
}

ScriptingRef<ManagedClass::Coroutine> MonoBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                       ScriptingObjectPtr value)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = CoroutineCallerOrRaise(self, methodName, kStartCoroutineOnlyOnScripts);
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

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingRef<ManagedClass::IEnumerator> enumerator)
{
    if (MonoBehaviour* behaviour = CoroutineCallerOrRaise(self, enumerator, kStopCoroutineOnlyOnScripts))
        behaviour->StopCoroutineByEnumerator(enumerator);
}

void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingRef<ManagedClass::Coroutine> handle)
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

ORVIX_BINDING_GET(MonoBehaviour, MonoBehaviour_Get_Custom_PropUseGUILayout, bool, native->GetUseGUILayout())
ORVIX_BINDING_SET(MonoBehaviour, MonoBehaviour_Set_Custom_PropUseGUILayout, bool, native->SetUseGUILayout(value))

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineBehaviour()
{
    static const InternalCallEntry kEntries[] = {
        // The two flag reads run for every layout element of every rebuild.
        BindQuickInternalCall("OrvixEngine.Behaviour::get_enabled", &Behaviour_Get_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Behaviour::set_enabled", &Behaviour_Set_Custom_PropEnabled),
        BindQuickInternalCall("OrvixEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_Get_Custom_PropIsActiveAndEnabled),
        BindInternalCall("OrvixEngine.MonoBehaviour::.ctor", &MonoBehaviour_CUSTOM_CtorImpl),
        BindInternalCall("OrvixEngine.MonoBehaviour::Internal_CancelInvokeAll",
                         &MonoBehaviour_CUSTOM_Internal_CancelInvokeAll),
        BindInternalCall("OrvixEngine.MonoBehaviour::Internal_IsInvokingAll",
                         &MonoBehaviour_CUSTOM_Internal_IsInvokingAll),
        BindInternalCall("OrvixEngine.MonoBehaviour::Invoke", &MonoBehaviour_CUSTOM_Invoke),
        BindInternalCall("OrvixEngine.MonoBehaviour::InvokeRepeating", &MonoBehaviour_CUSTOM_InvokeRepeating),
        BindInternalCall("OrvixEngine.MonoBehaviour::CancelInvoke", &MonoBehaviour_CUSTOM_CancelInvoke),
        BindInternalCall("OrvixEngine.MonoBehaviour::IsInvoking", &MonoBehaviour_CUSTOM_IsInvoking),
        BindInternalCall("OrvixEngine.MonoBehaviour::StartCoroutine_Auto", &MonoBehaviour_CUSTOM_StartCoroutine_Auto),
        BindInternalCall("OrvixEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_CUSTOM_StartCoroutine),
        BindInternalCall("OrvixEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_CUSTOM_StopCoroutine),
        BindInternalCall("OrvixEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
                         &MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto),
        BindInternalCall("OrvixEngine.MonoBehaviour::StopCoroutine_Auto", &MonoBehaviour_CUSTOM_StopCoroutine_Auto),
        BindInternalCall("OrvixEngine.MonoBehaviour::StopAllCoroutines", &MonoBehaviour_CUSTOM_StopAllCoroutines),
        BindInternalCall("OrvixEngine.MonoBehaviour::get_useGUILayout", &MonoBehaviour_Get_Custom_PropUseGUILayout),
        BindInternalCall("OrvixEngine.MonoBehaviour::set_useGUILayout", &MonoBehaviour_Set_Custom_PropUseGUILayout),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
