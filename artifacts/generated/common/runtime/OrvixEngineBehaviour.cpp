// Internal calls of OrvixEngine.Behaviour and OrvixEngine.MonoBehaviour.

#include <cstring>
#include "Runtime/Core/Utilities/EngineString.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
// Invoke and InvokeRepeating accept a repeat rate of 0 (once) or above this.
const float kMinimumInvokeRepeatRate = 0.00001f;
// Game time, or the delayed-call manager's other clock when that is earlier.
const int kInvokeDelayedCallMode = kRunFixedFrameRate | kRunDynamicFrameRate;

// The downcast is unchecked, so this lookup may only serve calls whose managed class guarantees
// the native type. Callers still test the result for null and then return false or do nothing.
Behaviour* BehaviourOrRaise(ScriptingObjectPtr self)
{
    return static_cast<Behaviour*>(ScriptingObjectToObjectOrRaise(self));
}

MonoBehaviour* MonoBehaviourOrRaise(ScriptingObjectPtr self)
{
    return static_cast<MonoBehaviour*>(ScriptingObjectToObjectOrRaise(self));
}

// The delayed call of Invoke: the method name it owns, called by name when due.
void InvokeMethodDelayedCall(Object* object, void* userData)
{
    // Both casts hold because InvokeRepeating schedules this callback with a MonoBehaviour and an
    // EngineString. The callback's address also acts as the tag by which the cancel and query
    // calls below pick out Invoke's entries.
    static_cast<MonoBehaviour*>(object)->CallMethodByName(static_cast<EngineString*>(userData)->c_str());
}

// Handed to the manager as the release function of each scheduled name. It pairs with the new in
// InvokeRepeating, so it must only receive a heap EngineString; the local names used for
// cancelling and querying must not reach it.
void FreeInvokeMethodName(void* userData)
{
    delete static_cast<EngineString*>(userData);
}

// Byte-wise and case-sensitive.
bool InvokeMethodNameMatches(void* callUserData, void* cancelUserData)
{
    return *static_cast<EngineString*>(callUserData) == *static_cast<EngineString*>(cancelUserData);
}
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
    // Answers from the behaviour's place in its manager, not from GetEnabled, so this property and
    // get_enabled can differ for the same behaviour.
    return behaviour != nullptr && behaviour->IsAddedToManager();
}

// --- OrvixEngine.MonoBehaviour ---------------------------------------------------------------

// The script component already exists when its managed object is made.
void MonoBehaviour_CUSTOM_CtorImpl(ScriptingObjectPtr /*self*/)
{
}

// Invoke arrives here as well. The checks run in order: behaviour, repeat rate, then name and
// manager, so a bad rate raises even when the name is null.
void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time, float repeatRate)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = MonoBehaviourOrRaise(self);
    if (behaviour == nullptr)
        return;
    // Written as a negated acceptance test so that NaN, which fails both comparisons, is refused
    // too. The bound is strict: 0.00001 and -1 are refused, 0.5 and 0 pass.
    if (!(repeatRate > kMinimumInvokeRepeatRate || repeatRate == 0.0f))
    {
        RaiseOrvixException("Invoke repeat rate has to be larger than 0.00001F)");
        return;
    }
    // A null name matches no method: nothing is scheduled.
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    if (methodName == nullptr || calls == nullptr)
        return;
    // The name is copied to the heap because it has to outlast this call, and it goes to the
    // manager together with its free function. The behaviour passed here is what CancelInvoke and
    // IsInvoking search by later.
    calls->ScheduleDelayedCall(InvokeMethodDelayedCall, behaviour, time, new EngineString(ICallStringToCpp(methodName)),
                               repeatRate, FreeInvokeMethodName, kInvokeDelayedCallMode);
    ORVIX_ICALL_GUARD_END
}

void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
{
    // A rate of 0 passes the check in InvokeRepeating and stands for a single call, so both share
    // one set of null checks.
    MonoBehaviour_CUSTOM_InvokeRepeating(self, methodName, time, 0.0f);
}

void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = MonoBehaviourOrRaise(self);
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    if (behaviour == nullptr || methodName == nullptr || calls == nullptr)
        return;
    EngineString name = ICallStringToCpp(methodName);
    // An entry must belong to this behaviour, use Invoke's callback and carry an equal name.
    // Cancelling "Fire" therefore leaves "fire" scheduled, and another behaviour's "Fire" too. The
    // name is a local used for comparing, so no free function goes with it.
    calls->CancelDelayedCall(behaviour, InvokeMethodDelayedCall, InvokeMethodNameMatches, &name);
    ORVIX_ICALL_GUARD_END
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    MonoBehaviour* behaviour = MonoBehaviourOrRaise(self);
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    // With no matcher there is no name to compare: behaviour and callback alone select the
    // entries.
    if (behaviour != nullptr && calls != nullptr)
        calls->CancelDelayedCall(behaviour, InvokeMethodDelayedCall, nullptr, nullptr);
}

bool MonoBehaviour_CUSTOM_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ORVIX_ICALL_GUARD_BEGIN
    MonoBehaviour* behaviour = MonoBehaviourOrRaise(self);
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    if (behaviour == nullptr || methodName == nullptr || calls == nullptr)
        return false;
    EngineString name = ICallStringToCpp(methodName);
    // Selects by the same three keys as CancelInvoke, so the two must be kept in step; otherwise a
    // name could be reported as pending that cannot be cancelled.
    return calls->HasDelayedCall(behaviour, InvokeMethodDelayedCall, InvokeMethodNameMatches, &name);
    // A path that leaves the guarded block without a value falls to the return below and answers
    // false.
    ORVIX_ICALL_GUARD_END
    return false;
}

bool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    MonoBehaviour* behaviour = MonoBehaviourOrRaise(self);
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    return behaviour != nullptr && calls != nullptr && calls->HasDelayedCall(behaviour, InvokeMethodDelayedCall, nullptr, nullptr);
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
    // Each row pairs a managed name with a native body. The casts erase the signatures, so the
    // compiler cannot notice a parameter or return type that differs from the managed declaration;
    // change both sides together.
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
        {"OrvixEngine.MonoBehaviour::get_useGUILayout", reinterpret_cast<const void*>(&MonoBehaviour_Get_Custom_PropUseGUILayout)},
        {"OrvixEngine.MonoBehaviour::set_useGUILayout", reinterpret_cast<const void*>(&MonoBehaviour_Set_Custom_PropUseGUILayout)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
