// Script methods called by name (SendMessage, StartCoroutine by name,
// Invoke) and the coroutines of a script behaviour.

#include <cstdio>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"

namespace
{
// Invoke accepts a repeat rate of 0 (once) or above this.
const float kMinimumInvokeRepeatRate = 0.00001f;
// Due in the fixed-step or the per-frame pass, whichever comes first.
const int kInvokeDelayedCallMode = kRunFixedFrameRate | kRunDynamicFrameRate;

// Runtime element-type codes of method parameters.
enum
{
    // AddAdaptedArgument treats the whole span from this code through kTypeCodeDouble as
    // primitives, so a code added for another kind must stay outside 2 to 13.
    kTypeCodeBoolean = 2,
    kTypeCodeDouble = 13,
    kTypeCodeSingle = 12,
    kTypeCodeInt32 = 8,
    kTypeCodeString = 14,
    kTypeCodeValueType = 17,
    kTypeCodeClass = 18,
    kTypeCodeObject = 28
};

// The cleanup handed over with each scheduled invoke. It has to stay the array form of delete
// because CopyInvokeName allocates with new[].
void FreeInvokeName(void* userData)
{
    delete[] static_cast<char*>(userData);
}

// Byte-wise, so case-sensitive.
bool InvokeNameMatches(void* callUserData, void* cancelUserData)
{
    return strcmp(static_cast<const char*>(callUserData), static_cast<const char*>(cancelUserData)) == 0;
}

// The name must not be null. The copied length includes the terminating zero, which strcmp later
// relies on: "Fire" takes 5 bytes.
char* CopyInvokeName(const char* name)
{
    const size_t length = strlen(name);
    char* copy = new char[length + 1];
    memcpy(copy, name, length + 1);
    return copy;
}

// The 0 for a null class lies below kTypeCodeBoolean and equals none of the codes above, so such a
// class never counts as a primitive or a string.
int TypeCodeOfClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingTypeGetKind(ScriptingClassGetType(klass)) : 0;
}

// The argument adapted to a one-parameter method; false when it does not fit
// (the call then goes through the reflection fallback). `scratch` holds a
// converted value for the duration of the call.
bool AddAdaptedArgument(ScriptingInvocation& invocation, ScriptingTypePtr parameterType, ScriptingObjectPtr argument,
                        double& scratchDouble, float& scratchFloat, int& scratchInt)
{
    // The argument must not be null here, since its class is read at once; CallMethodWithArgument
    // turns null away before it gets this far.
    const int parameterKind = ScriptingTypeGetKind(parameterType);
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    const int argumentKind = TypeCodeOfClass(argumentClass);
    // Both tests are needed: the code range picks the primitives, and the value-type test makes
    // sure there is a boxed value to unbox.
    const bool argumentIsPrimitive = argumentKind >= kTypeCodeBoolean && argumentKind <= kTypeCodeDouble &&
                                     ScriptingClassIsValueType(argumentClass);
    if (parameterKind >= kTypeCodeBoolean && parameterKind <= kTypeCodeDouble)
    {
        if (!argumentIsPrimitive)
            return false;
        // This points at the value inside the boxed argument, so the casts below are valid only
        // for the type that argumentKind names.
        void* value = ScriptingValueUnbox(argument);
        // Equal kinds pass the boxed value straight through. This is the one way a bool, or any
        // primitive other than int, float and double, is accepted.
        if (argumentKind == parameterKind)
        {
            invocation.AddStruct(value);
            return true;
        }
        // Conversion happens only among int, float and double. An int argument of 3 reaches a
        // double parameter as 3.0.
        if (parameterKind == kTypeCodeDouble && (argumentKind == kTypeCodeSingle || argumentKind == kTypeCodeInt32))
        {
            scratchDouble = argumentKind == kTypeCodeSingle ? *static_cast<float*>(value) : *static_cast<int*>(value);
            invocation.AddStruct(&scratchDouble);
            return true;
        }
        // Narrowing from double, or from a large int, can lose precision: the int 16777217 arrives
        // as 16777216.
        if (parameterKind == kTypeCodeSingle && (argumentKind == kTypeCodeDouble || argumentKind == kTypeCodeInt32))
        {
            scratchFloat = argumentKind == kTypeCodeDouble ? static_cast<float>(*static_cast<double*>(value))
                                                           : static_cast<float>(*static_cast<int*>(value));
            invocation.AddStruct(&scratchFloat);
            return true;
        }
        if (parameterKind == kTypeCodeInt32 && (argumentKind == kTypeCodeDouble || argumentKind == kTypeCodeSingle))
        {
            // Truncates toward zero: 2.7 gives 2, -2.7 gives -2.
            scratchInt = argumentKind == kTypeCodeDouble ? static_cast<int>(*static_cast<double*>(value))
                                                         : static_cast<int>(*static_cast<float*>(value));
            invocation.AddStruct(&scratchInt);
            return true;
        }
        // Primitive pairs without a rule end here, for example a bool given to an int parameter.
        // Nothing has been added to the invocation at this point.
        return false;
    }
    ScriptingClassPtr parameterClass = ScriptingTypeGetClass(parameterType);
    switch (parameterKind)
    {
        // No text conversion is made: an int given to a string parameter is a misfit, not "5".
        case kTypeCodeString:
            if (argumentKind != kTypeCodeString)
                return false;
            invocation.AddObject(argument);
            return true;
        // An object parameter takes any argument as it is; a boxed value stays boxed.
        case kTypeCodeObject:
            invocation.AddObject(argument);
            return true;
        case kTypeCodeValueType:
            // Structs must match exactly, because the callee reads the raw bytes by its own
            // layout.
            if (argumentClass != parameterClass)
                return false;
            invocation.AddStruct(ScriptingValueUnbox(argument));
            return true;
        case kTypeCodeClass:
            // The equality test comes first and settles the common case; otherwise the argument's
            // class must derive from the parameter's.
            if (argumentClass != parameterClass && !ScriptingClassIsSubclassOf(argumentClass, parameterClass))
                return false;
            invocation.AddObject(argument);
            return true;
        // Parameter kinds without a case above are left to the reflection fallback.
        default:
            return false;
    }
}
}

// --- Calls by name ---------------------------------------------------------------------------------

ScriptingMethod MonoBehaviour::FindMessageMethod(const char* name) const
{
    // An empty ScriptingMethod stands for "not found", so callers test its method member for null
    // before using it.
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return ScriptingMethod();
    return m_ScriptCache->FindMethodByName(name);
}

// A method without parameters is called whatever argument was given, which is simply dropped. A
// null result with no exception can mean a void method, a method that returned null, or a refused
// call that was only logged.
ScriptingObjectPtr MonoBehaviour::CallMethodWithArgument(const ScriptingMethod& method, ScriptingObjectPtr argument,
                                                         ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    const int parameterCount = ScriptingMethodGetParamCount(method.method);
    const char* methodName = ScriptingMethodGetName(method.method);
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    // With logging off, an exception reaches the caller through the out parameter, and the caller
    // decides how to report it.
    invocation.logException = false;
    if (parameterCount == 0)
        return invocation.Invoke(exception);
    // Null means "no argument", so a one-parameter method cannot be handed a null this way. A
    // two-parameter method called with an argument logs "with 1 parameter but the function
    // requires 2".
    if (parameterCount < 0 || parameterCount > 1 || argument == nullptr)
    {
        char text[1024];
        snprintf(text, sizeof(text), "Failed to call function %s of class %s\nCalling function %s with %s but the function requires %d.",
                 methodName, GetScriptClassName().c_str(), methodName, argument == nullptr ? "no parameters" : "1 parameter",
                 parameterCount);
        ErrorStringWithContext(text, GetInstanceID());
        return nullptr;
    }
    // The scratch values live in this frame, not in AddAdaptedArgument, because the invocation
    // refers to them until Invoke has run.
    double scratchDouble = 0.0;
    float scratchFloat = 0.0f;
    int scratchInt = 0;
    if (AddAdaptedArgument(invocation, ScriptingMethodGetParamType(method.method, 0), argument, scratchDouble, scratchFloat,
                           scratchInt))
        return invocation.Invoke(exception);

    // No direct fit: the managed side calls it by reflection.
    ScriptingInvocation fallback(GetMonoManager().GetCommonClasses().setupCoroutine_InvokeMember);
    fallback.logException = false;
    // The order of these three is the managed helper's signature: target, method name, argument.
    // The helper gets only the name, not the method already found.
    fallback.AddObject(instance);
    fallback.AddString(methodName);
    fallback.AddObject(argument);
    return fallback.Invoke(exception);
}

Coroutine* MonoBehaviour::CallMethodMaybeCoroutine(const ScriptingMethod& method, ScriptingObjectPtr argument)
{
    // Taken before the call, so that it can be compared afterwards and still identifies the object
    // in the log if the script unbinds it.
    ScriptingObjectPtr instance = GetInstance();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingExceptionWithInstanceID(exception, GetInstanceIDFromScriptingObject(instance));
        return nullptr;
    }
    // A script that destroyed or rebound its own object during the call gets no coroutine, even if
    // it returned an enumerator.
    if (result == nullptr || GetInstance() != instance)
        return nullptr;
    return StartCoroutineIfEnumerator(method, result);
}

// True means that a method of that name was found, not that it ran or succeeded: a refused call
// and one that threw both return true.
bool MonoBehaviour::InvokeMethodByName(const char* name)
{
    ScriptingClassPtr klass = GetClass();
    if (klass == nullptr || name == nullptr)
        return false;
    ScriptingMethod method;
    if (!FindScriptingMethod(method, klass, name, 0, kScriptingMethodNoParameters))
        return false;
    // A static method is refused by the invocation's instance check, which logs it.
    ScriptingInvocationNoArgs check(method);
    check.object = GetInstance();
    check.logContext = this;
    if (!check.Check())
        return true;
    CallMethod(method);
    return true;
}

// The address of this function is also the key by which CancelInvoke, CancelAllInvokes and the
// IsInvoking queries pick out invokes among the object's delayed calls. The user data is the name
// copied by ScheduleInvoke.
void MonoBehaviourInvokeCallback(Object* object, void* userData)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    // The instance may have been released between scheduling and this call; the entry then does
    // nothing.
    if (behaviour->GetInstance() != nullptr)
        behaviour->InvokeMethodByName(static_cast<const char*>(userData));
}

// The result judges the rate alone. A rate of 0.000005 is refused, 0 and 0.5 are accepted.
bool MonoBehaviour::ScheduleInvoke(const char* name, float delay, float repeatRate)
{
    // Written as a negated acceptance so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(repeatRate > kMinimumInvokeRepeatRate || repeatRate == 0.0f))
        return false;
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    // The name is copied because the caller's string need not last until the call is due. The copy
    // is made only once a manager exists to take it over together with FreeInvokeName.
    if (calls != nullptr && name != nullptr)
        calls->ScheduleDelayedCall(MonoBehaviourInvokeCallback, this, delay, CopyInvokeName(name), repeatRate, FreeInvokeName,
                                   kInvokeDelayedCallMode);
    return true;
}

void MonoBehaviour::CancelInvoke(const char* name)
{
    // The const_cast only satisfies the void pointer parameter; InvokeNameMatches reads the name
    // and never writes it.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCall(this, MonoBehaviourInvokeCallback, InvokeNameMatches, const_cast<char*>(name));
}

void MonoBehaviour::CancelAllInvokes()
{
    // Without a match function the names are not compared. Filtering by the invoke callback leaves
    // the waits of coroutines alone, as they are scheduled under other callbacks.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCall(this, MonoBehaviourInvokeCallback, nullptr, nullptr);
}

bool MonoBehaviour::IsInvoking(const char* name) const
{
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    // A missing manager or a null name answers false; the null test also keeps strcmp from
    // receiving it.
    return calls != nullptr && name != nullptr &&
           calls->HasDelayedCall(const_cast<MonoBehaviour*>(this), MonoBehaviourInvokeCallback, InvokeNameMatches,
                                 const_cast<char*>(name));
}

bool MonoBehaviour::IsInvokingAny() const
{
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    return calls != nullptr && calls->HasDelayedCall(const_cast<MonoBehaviour*>(this), MonoBehaviourInvokeCallback, nullptr, nullptr);
}

// --- Coroutines --------------------------------------------------------------------------------------

Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, const ScriptingMethod& creatingMethod)
{
    const CommonScriptingClasses& classes = GetMonoManager().GetCommonClasses();
    ScriptingMethod moveNext;
    ScriptingMethod getCurrent;
    if (enumerator != nullptr)
    {
        // Looked up on the enumerator's own class, since the interface methods have no body to
        // call. A null enumerator skips this and leaves both methods empty, which leads to the
        // report below.
        ScriptingObjectGetVirtualMethod(moveNext, enumerator, classes.iEnumerator_MoveNext.method);
        // Stepped every frame: the direct call returns its bool without a box.
        ScriptingMethodUseDirectCall(moveNext);
        ScriptingObjectGetVirtualMethod(getCurrent, enumerator, classes.iEnumerator_Current.method);
    }
    if (moveNext.method == nullptr || getCurrent.method == nullptr)
    {
        char text[512];
        if (creatingMethod.method != nullptr)
            snprintf(text, sizeof(text), "Coroutine '%s' couldn't be started!", ScriptingMethodGetName(creatingMethod.method));
        else
            snprintf(text, sizeof(text), "Coroutine couldn't be started!");
        ReportMessageAtLine(text, kLogModeLog, __LINE__, GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = Coroutine::Create();
    coroutine->enumerator = enumerator;
    // The record is native memory, so this handle is what keeps the enumerator from being
    // collected while the coroutine waits.
    coroutine->enumeratorHandle = ScriptingGCHandleNew(enumerator);
    coroutine->creatingMethod = creatingMethod;
    coroutine->moveNext = moveNext;
    coroutine->getCurrent = getCurrent;
    coroutine->owner = this;
    // This reference belongs to the function itself. It keeps the record valid through the first
    // step, even when the script stops the coroutine from inside it.
    coroutine->refCount = 1;
    // Inserting before the sentinel appends at the end, which keeps the list in starting order.
    coroutine->InsertBefore(m_Coroutines);

    // The first step runs script code right here, before the caller gets its handle.
    Coroutine::Run(coroutine);
    // Nothing else holds it: it ended or was stopped in its first step.
    const bool heldElsewhere = coroutine->refCount >= 2;
    // The count had to be read before this, because the release may free the record. A waiting
    // coroutine goes from 2 to 1 and is returned; a finished one goes from 1 to 0 and must not be
    // touched again.
    Coroutine::Release(coroutine);
    return heldElsewhere ? coroutine : nullptr;
}

ScriptingObjectPtr MonoBehaviour::WrapCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingObjectPtr handle = ScriptingObjectNew(GetMonoManager().GetCommonClasses().coroutine);
    if (handle == nullptr)
        return nullptr;
    // Set only once the managed object exists, so a failed allocation leaves the record unmarked.
    coroutine->hasManagedHandle = 1;
    ScriptingFieldPtr field = ScriptingClassGetField(ScriptingObjectGetClass(handle), "m_Ptr");
    if (field != nullptr)
        memcpy(reinterpret_cast<char*>(handle) + ScriptingFieldGetOffset(field), &coroutine, sizeof(coroutine));
    return handle;
}

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(const ScriptingMethod& method, ScriptingObjectPtr result)
{
    if (result == nullptr || method.method == nullptr)
        return nullptr;
    // The declared return type decides, not the object returned: a method declared to return
    // object starts nothing, even if it hands back an enumerator.
    ScriptingClassPtr returned = ScriptingTypeGetClass(ScriptingMethodGetReturnType(method.method));
    if (returned == nullptr || returned != GetMonoManager().GetCommonClasses().iEnumerator)
        return nullptr;
    return CreateCoroutine(result, method);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    // Checked before the enumerator is touched, so a refused start runs none of its code.
    if (!IsActiveInHierarchy())
    {
        char text[512];
        snprintf(text, sizeof(text), "Coroutine couldn't be started because the the game object '%s' is inactive!", GetName());
        ErrorStringWithContext(text, GetInstanceID());
        return nullptr;
    }
    // The empty method means the record has no creating method. The result is also null when the
    // coroutine finishes within its first step, which is no error.
    return WrapCoroutine(CreateCoroutine(enumerator, ScriptingMethod()));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineByName(const char* methodName, ScriptingObjectPtr argument)
{
    char text[512];
    if (!IsActiveInHierarchy())
    {
        snprintf(text, sizeof(text), "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!",
                 methodName, GetName());
        ErrorStringWithContext(text, GetInstanceID());
        return nullptr;
    }
    ScriptingMethod method = FindMessageMethod(methodName);
    if (method.method == nullptr)
    {
        snprintf(text, sizeof(text), "Coroutine '%s' couldn't be started!", methodName);
        ErrorStringWithContext(text, GetInstanceID());
        return nullptr;
    }
    // The method is called whatever it returns. One that is not declared as IEnumerator still runs
    // to its end, and the caller gets null.
    return WrapCoroutine(CallMethodMaybeCoroutine(method, argument));
}

void MonoBehaviour::StopCoroutineByName(const char* methodName)
{
    // A waiting coroutine is resumed by one of two delayed calls, the general continuation or the
    // WWW poll, so both are withdrawn before the record itself is cancelled.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    {
        calls->CancelDelayedCall(this, Coroutine::ContinueCallback, CoroutineCallHasMethodName, const_cast<char*>(methodName));
        calls->CancelDelayedCall(this, WWWCompletionPoll, WWWWaitHasMethodName, const_cast<char*>(methodName));
    }
    // The list is a ring through the m_Coroutines sentinel: reaching the sentinel again ends the
    // walk, and an empty list ends it at once.
    for (CoroutineListNode* node = m_Coroutines.next; node != &m_Coroutines; node = node->next)
    {
        Coroutine* coroutine = static_cast<Coroutine*>(node);
        if (coroutine->HasMethodName(methodName))
        {
            // The walk must stop after this, as Cancel takes the record off the list and
            // node->next could no longer be trusted. Of several matches still listed, the oldest
            // is the one cancelled.
            Coroutine::Cancel(coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    {
        calls->CancelDelayedCall(this, Coroutine::ContinueCallback, CoroutineCallHasEnumerator, enumerator);
        calls->CancelDelayedCall(this, WWWCompletionPoll, WWWWaitHasEnumerator, enumerator);
    }
    for (CoroutineListNode* node = m_Coroutines.next; node != &m_Coroutines; node = node->next)
    {
        Coroutine* coroutine = static_cast<Coroutine*>(node);
        // Compared by object identity: a second enumerator obtained from the same method is a
        // different coroutine.
        if (coroutine->enumerator == enumerator)
        {
            Coroutine::Cancel(coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineByHandle(Coroutine* coroutine)
{
    // Only this behaviour's own coroutines: another's handle stops nothing.
    if (coroutine == nullptr || coroutine->owner != this)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    {
        calls->CancelDelayedCall(this, Coroutine::ContinueCallback, CoroutineCallIsRecord, coroutine);
        calls->CancelDelayedCall(this, WWWCompletionPoll, WWWWaitIsForRecord, coroutine);
    }
    Coroutine::Cancel(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    // With nothing running, the search through the delayed calls is spared.
    if (m_Coroutines.next == &m_Coroutines)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCallPair(this, Coroutine::ContinueCallback, WWWCompletionPoll);
    // The head is read afresh on each pass because Cancel unlinks it; the loop ends only because
    // of that.
    while (m_Coroutines.next != &m_Coroutines)
        Coroutine::Cancel(static_cast<Coroutine*>(m_Coroutines.next));
}

void MonoBehaviour::DetachCoroutines()
{
    // A null next pointer counts as an empty list, here and in the two walks below.
    while (m_Coroutines.next != nullptr && m_Coroutines.next != &m_Coroutines)
    {
        Coroutine* coroutine = static_cast<Coroutine*>(m_Coroutines.next);
        coroutine->Unlink();
        // No reference is dropped here, so the record stays valid for whatever still holds it; the
        // null owner tells those holders that the behaviour is gone.
        coroutine->owner = nullptr;
    }
}

void MonoBehaviour::VisitCoroutineEnumerators(void (*visit)(ScriptingObjectPtr enumerator, void* userData), void* userData) const
{
    // The next pointer is read after the visit, so the callback must not stop or start coroutines
    // of this behaviour.
    for (const CoroutineListNode* node = m_Coroutines.next; node != nullptr && node != &m_Coroutines; node = node->next)
    {
        if (ScriptingObjectPtr enumerator = static_cast<const Coroutine*>(node)->enumerator)
            visit(enumerator, userData);
    }
}

// Counted by walking the list, so the cost grows with the number of coroutines.
size_t MonoBehaviour::GetCoroutineCount() const
{
    size_t count = 0;
    for (const CoroutineListNode* node = m_Coroutines.next; node != nullptr && node != &m_Coroutines; node = node->next)
        ++count;
    return count;
}
