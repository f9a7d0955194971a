#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"

#include <cstring>
#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

const char* const kCoroutineAlreadyWaitedForMessage =
    "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!";
const char* const kAsyncOperationYieldedTwiceMessage =
    "This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only "
    "be yielded once.";

namespace
{
// A coroutine's (or any caller's) wait on a web request.
struct WWWWaitRecord
{
    WWW* request; // retained
    void (*continuation)(Object*, void*);
    void* userData;
    void (*release)(void*);
};

bool IsWWWWaitRecord(void* callUserData, void* cancelUserData)
{
    return callUserData == cancelUserData;
}

void EndWWWWait(void* userData)
{
    WWWWaitRecord* record = static_cast<WWWWaitRecord*>(userData);
    record->request->Release();
    if (record->release != nullptr)
        record->release(record->userData);
    delete record;
}

// Finished records kept only by their managed handle.
CoroutineListNode& CoroutinesHeldByHandles()
{
    static CoroutineListNode* s_Sentinel = nullptr;
    if (s_Sentinel == nullptr)
    {
        s_Sentinel = new CoroutineListNode();
        s_Sentinel->MakeSentinel();
    }
    return *s_Sentinel;
}

// Waits and the delayed-call modes they use.
const int kCoroutineNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame; // null, seconds, anything else
const int kCoroutineFixedUpdateMode = kRunFixedFrameRate;
const int kCoroutineEndOfFrameMode = kEndOfFrame;
const float kCoroutineEndOfFrameDelay = -1.0f;

// Walked with the runtime's field iterator: read on every WaitForSeconds a
// coroutine yields, so it collects no field lists.
void* FirstInstanceFieldAddress(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    for (ScriptingClassPtr klass = ScriptingObjectGetClass(object); klass != nullptr; klass = ScriptingClassGetParent(klass))
    {
        void* iterator = nullptr;
        while (ScriptingFieldPtr field = runtime.ClassGetFields(klass, &iterator))
        {
            if ((ScriptingFieldGetFlags(field) & 0x10) == 0) // not static
                return reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field);
        }
    }
    return nullptr;
}

bool DerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
}

int OwnerInstanceID(const Coroutine* coroutine)
{
    return coroutine->owner != nullptr ? coroutine->owner->GetInstanceID() : 0;
}

// An invocation on the enumerator that logs its exception with the owner as context.
ScriptingObjectPtr InvokeOnEnumerator(const Coroutine* coroutine, const ScriptingMethod& method,
                                      ScriptingExceptionPtr* exception)
{
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = coroutine->enumerator;
    invocation.logException = false;
    ScriptingObjectPtr result = invocation.Invoke(exception);
    if (*exception != nullptr)
        LogScriptingExceptionWithInstanceID(*exception, OwnerInstanceID(coroutine));
    return result;
}

void ReleaseManagedHandleOnMainThread(void* userData)
{
    Coroutine::ReleaseManagedHandle(static_cast<Coroutine*>(userData));
}
}

// --- The list -----------------------------------------------------------------------------------

void CoroutineListNode::Unlink()
{
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

void CoroutineListNode::InsertBefore(CoroutineListNode& position)
{
    Unlink();
    prev = position.prev;
    next = &position;
    position.prev->next = this;
    position.prev = this;
}

// --- Stepping ------------------------------------------------------------------------------------

void Coroutine::Run(Coroutine* coroutine)
{
    ++coroutine->refCount; // the step's reference
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocationNoArgs invocation(coroutine->moveNext);
    invocation.object = coroutine->enumerator;
    invocation.logException = false;
    const bool more = invocation.InvokeBoolean(&exception);
    if (exception != nullptr)
        LogScriptingExceptionWithInstanceID(exception, OwnerInstanceID(coroutine));

    const bool stoppedDuringStep = coroutine->refCount == 1;
    Release(coroutine);
    if (stoppedDuringStep || exception != nullptr)
        return;
    if (more)
    {
        if (coroutine->owner != nullptr)
            ProcessCurrent(coroutine);
        return;
    }
    if (Coroutine* waiter = coroutine->waiter)
    {
        coroutine->waiter = nullptr;
        waiter->awaited = nullptr;
        if (waiter->owner != nullptr)
            Run(waiter);
        Release(waiter);
    }
}

void Coroutine::ProcessCurrent(Coroutine* coroutine)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr current = InvokeOnEnumerator(coroutine, coroutine->getCurrent, &exception);
    if (exception != nullptr)
        return;
    if (current == nullptr)
    {
        ++coroutine->refCount;
        ScheduleDelayed(coroutine, 0.0f, kCoroutineNextFrameMode);
        return;
    }
    HandleYieldedObject(coroutine, current);
}

void Coroutine::ScheduleDelayed(Coroutine* coroutine, float delay, int mode)
{
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    if (calls == nullptr)
    {
        Release(coroutine);
        return;
    }
    calls->ScheduleDelayedCall(ContinueCallback, coroutine->owner, delay, coroutine, 0.0f, Release, mode);
}

void Coroutine::HandleYieldedObject(Coroutine* coroutine, ScriptingObjectPtr yielded)
{
    const CommonScriptingClasses& classes = GetMonoManager().GetCommonClasses();
    ScriptingClassPtr klass = ScriptingObjectGetClass(yielded);

    if (DerivesFrom(klass, classes.waitForSeconds))
    {
        float seconds = 0.0f;
        if (const void* field = FirstInstanceFieldAddress(yielded))
            memcpy(&seconds, field, sizeof(seconds));
        ++coroutine->refCount;
        ScheduleDelayed(coroutine, seconds, kCoroutineNextFrameMode);
        return;
    }
    if (DerivesFrom(klass, classes.waitForFixedUpdate))
    {
        ++coroutine->refCount;
        ScheduleDelayed(coroutine, 0.0f, kCoroutineFixedUpdateMode);
        return;
    }
    if (DerivesFrom(klass, classes.waitForEndOfFrame))
    {
        ++coroutine->refCount;
        ScheduleDelayed(coroutine, kCoroutineEndOfFrameDelay, kCoroutineEndOfFrameMode);
        return;
    }
    if (DerivesFrom(klass, classes.coroutine))
    {
        Coroutine* awaited = static_cast<Coroutine*>(GetNativeHandleRecord(yielded));
        if (awaited == nullptr || awaited->finished)
        {
            ContinueCallback(coroutine->owner, coroutine);
            return;
        }
        if (awaited->waiter != nullptr)
        {
            ReportMessageAtLine(kCoroutineAlreadyWaitedForMessage, kLogModeLog, __LINE__, OwnerInstanceID(coroutine));
            return;
        }
        ++coroutine->refCount;
        awaited->waiter = coroutine;
        coroutine->awaited = awaited;
        return;
    }
    if (classes.www != nullptr && DerivesFrom(klass, classes.www))
    {
        // A disposed request is waited for by nothing: the coroutine ends.
        WWW* request = static_cast<WWW*>(GetNativeHandleRecord(yielded));
        if (request == nullptr)
            return;
        ++coroutine->refCount;
        RegisterWWWWait(*request, ContinueCallback, coroutine->owner, coroutine, Release);
        return;
    }
    if (DerivesFrom(klass, classes.asyncOperation))
    {
        AsyncOperation* operation = static_cast<AsyncOperation*>(GetNativeHandleRecord(yielded));
        if (operation != nullptr)
        {
            ++coroutine->refCount;
            if (operation->IsDone())
            {
                ScheduleDelayed(coroutine, 0.0f, kCoroutineNextFrameMode);
            }
            else if (!operation->HasWaiter())
            {
                operation->AttachWaiter(ContinueAfterOperation, coroutine->owner, coroutine, Release);
                coroutine->awaitedOperation = operation;
                operation->Retain();
            }
            else
            {
                ErrorStringWithContext(kAsyncOperationYieldedTwiceMessage, OwnerInstanceID(coroutine));
                ScheduleDelayed(coroutine, 0.0f, kCoroutineNextFrameMode);
            }
            return;
        }
    }
    ++coroutine->refCount;
    ScheduleDelayed(coroutine, 0.0f, kCoroutineNextFrameMode);
}

void Coroutine::ContinueCallback(Object* behaviour, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (behaviour == nullptr || coroutine->owner != behaviour)
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    Run(coroutine);
}

// The operation resumes the coroutine, which awaits it no longer: a stop from the next
// steps has no wait to release, and a later yield retains only its own operation.
void Coroutine::ContinueAfterOperation(Object* behaviour, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    AsyncOperation* operation = coroutine->awaitedOperation;
    coroutine->awaitedOperation = nullptr;
    ContinueCallback(behaviour, userData);
    if (operation != nullptr)
        operation->Release();
}

// --- Ending ---------------------------------------------------------------------------------------

void Coroutine::Release(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->refCount > 0)
        return;
    coroutine->finished = 1;
    if (Coroutine* waiter = coroutine->waiter)
    {
        coroutine->waiter = nullptr;
        waiter->awaited = nullptr;
        Release(waiter);
    }
    if (Coroutine* awaited = coroutine->awaited)
    {
        awaited->waiter = nullptr;
        coroutine->awaited = nullptr;
    }
    coroutine->Unlink();
    if (AsyncOperation* operation = coroutine->awaitedOperation)
    {
        coroutine->awaitedOperation = nullptr;
        operation->AttachWaiter(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    ScriptingGCHandleFree(coroutine->enumeratorHandle);
    coroutine->enumeratorHandle = 0;
    coroutine->enumerator = nullptr;
    if (!coroutine->hasManagedHandle)
        Delete(coroutine);
    else
        coroutine->InsertBefore(CoroutinesHeldByHandles());
}

void Coroutine::Cancel(Coroutine* coroutine)
{
    coroutine->Unlink();
    coroutine->owner = nullptr;
    if (Coroutine* awaited = coroutine->awaited)
    {
        awaited->waiter = nullptr;
        coroutine->awaited = nullptr;
        Release(coroutine);
    }
    else if (coroutine->awaitedOperation != nullptr)
    {
        Release(coroutine);
    }
}

void Coroutine::ReleaseManagedHandle(Coroutine* coroutine)
{
    if (coroutine == nullptr || !coroutine->hasManagedHandle)
        return;
    if (coroutine->refCount != 0)
    {
        coroutine->hasManagedHandle = 0;
        return;
    }
    if (coroutine->IsInList())
    {
        // A finished record waits in the held list; any other list is a fault.
        if (!coroutine->finished)
            ErrorString("coroutine->IsInList()");
        coroutine->Unlink();
    }
    Delete(coroutine);
}

void Coroutine::ReleaseManagedHandleFromAnyThread(Coroutine* coroutine)
{
    if (coroutine != nullptr)
        QueueMainThreadRelease(ReleaseManagedHandleOnMainThread, coroutine);
}

// Finished records kept for the next coroutines: one starts with nearly
// every wait of a script's turn flow, each a heap allocation otherwise.
// Records come back in batches (most wait for their managed handle's
// finalizer), hence the room for thousands (about 100 bytes each).
// Linked through `awaited`; main thread only.
namespace
{
Coroutine* s_SpareRecords = nullptr;
size_t s_SpareRecordCount = 0;
const size_t kMostSpareRecords = 4096;
}

Coroutine* Coroutine::Create()
{
    Coroutine* coroutine = s_SpareRecords;
    if (coroutine == nullptr)
        return new Coroutine();
    s_SpareRecords = coroutine->awaited;
    --s_SpareRecordCount;
    *coroutine = Coroutine();
    return coroutine;
}

void Coroutine::Delete(Coroutine* coroutine)
{
    if (s_SpareRecordCount >= kMostSpareRecords)
    {
        delete coroutine;
        return;
    }
    *coroutine = Coroutine();
    coroutine->awaited = s_SpareRecords;
    s_SpareRecords = coroutine;
    ++s_SpareRecordCount;
}

bool Coroutine::HasMethodName(const char* name) const
{
    if (creatingMethod.method == nullptr || name == nullptr)
        return false;
    return strcmp(ScriptingMethodGetName(creatingMethod.method), name) == 0;
}

// --- Helpers ---------------------------------------------------------------------------------------

size_t CountCoroutinesHeldOnlyByHandles()
{
    const CoroutineListNode& sentinel = CoroutinesHeldByHandles();
    size_t count = 0;
    for (const CoroutineListNode* node = sentinel.next; node != &sentinel; node = node->next)
        ++count;
    return count;
}

void DeleteCoroutinesHeldOnlyByHandles()
{
    CoroutineListNode& sentinel = CoroutinesHeldByHandles();
    while (sentinel.next != &sentinel)
    {
        Coroutine* coroutine = static_cast<Coroutine*>(sentinel.next);
        coroutine->Unlink();
        delete coroutine;
    }
    while (Coroutine* spare = s_SpareRecords)
    {
        s_SpareRecords = spare->awaited;
        delete spare;
    }
    s_SpareRecordCount = 0;
}

bool CoroutineCallHasMethodName(void* callUserData, void* cancelUserData)
{
    return static_cast<Coroutine*>(callUserData)->HasMethodName(static_cast<const char*>(cancelUserData));
}

bool CoroutineCallHasEnumerator(void* callUserData, void* cancelUserData)
{
    return static_cast<Coroutine*>(callUserData)->enumerator == cancelUserData;
}

bool CoroutineCallIsRecord(void* callUserData, void* cancelUserData)
{
    return callUserData == cancelUserData;
}

// --- Waiting for a web request ------------------------------------------------------------------

void RegisterWWWWait(WWW& request, void (*continuation)(Object*, void*), Object* behaviour, void* userData,
                     void (*release)(void*))
{
    request.Retain();
    WWWWaitRecord* record = new WWWWaitRecord{&request, continuation, userData, release};
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    if (calls == nullptr)
    {
        EndWWWWait(record);
        return;
    }
    // Repeat rate -1 keeps the entry due; "not before the next frame" makes it once per frame.
    calls->ScheduleDelayedCall(WWWCompletionPoll, behaviour, 0.0f, record, -1.0f, EndWWWWait, kCoroutineNextFrameMode);
}

void WWWCompletionPoll(Object* behaviour, void* waitRecord)
{
    WWWWaitRecord* record = static_cast<WWWWaitRecord*>(waitRecord);
    if (!record->request->IsDone())
        return;
    record->continuation(behaviour, record->userData);
    // The continuation may itself have stopped this wait (its record is then
    // gone and nothing matches here).
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCall(behaviour, WWWCompletionPoll, IsWWWWaitRecord, waitRecord);
}

bool WWWWaitHasMethodName(void* callUserData, void* cancelUserData)
{
    return CoroutineCallHasMethodName(static_cast<WWWWaitRecord*>(callUserData)->userData, cancelUserData);
}

bool WWWWaitHasEnumerator(void* callUserData, void* cancelUserData)
{
    return CoroutineCallHasEnumerator(static_cast<WWWWaitRecord*>(callUserData)->userData, cancelUserData);
}

bool WWWWaitIsForRecord(void* callUserData, void* cancelUserData)
{
    return static_cast<WWWWaitRecord*>(callUserData)->userData == cancelUserData;
}
