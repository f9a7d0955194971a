#pragma once
#include <cstdint>
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

class AsyncOperation;
class MonoBehaviour;
class Object;
class WWW;

// Membership in a behaviour's list of coroutines: a circular list whose
// sentinel lives in the behaviour, so a record unlinks itself without
// knowing its owner.
struct CoroutineListNode
{
    CoroutineListNode* prev = nullptr; // both null while unlinked
    CoroutineListNode* next = nullptr;

    bool IsInList() const { return next != nullptr; }
    void Unlink();
    // Links this node in front of `position` (at the end when it is the sentinel).
    void InsertBefore(CoroutineListNode& position);
    void MakeSentinel() { prev = next = this; }
};

// The native record of a running coroutine: a managed enumerator stepped one
// MoveNext at a time, its Current deciding what to wait for next.
//
// The record is owned jointly by its holders (the step in progress, a
// scheduled continuation, a waiting coroutine, an awaited operation); it
// finishes when the last one lets go. A managed OrvixEngine.Coroutine handle
// is no holder: it only keeps a finished record from being deleted until the
// handle is released. Main thread only, except ReleaseManagedHandleFromAnyThread.
struct Coroutine : CoroutineListNode
{
    ScriptingObjectPtr enumerator = nullptr;
    uint32_t enumeratorHandle = 0;     // strong; freed when the coroutine finishes
    ScriptingMethod creatingMethod;    // null when started from an enumerator
    ScriptingMethod moveNext;
    ScriptingMethod getCurrent;
    MonoBehaviour* owner = nullptr;    // null once cancelled or the owner is gone
    int32_t refCount = 0;
    int32_t hasManagedHandle = 0;
    uint8_t finished = 0;
    Coroutine* waiter = nullptr;       // the one coroutine waiting for this one
    Coroutine* awaited = nullptr;      // the coroutine this one waits for
    AsyncOperation* awaitedOperation = nullptr; // retained while waited for

    // A cleared record, reused from the finished ones when there are any
    // (main thread only); the records end with DeleteCoroutinesHeldOnlyByHandles.
    static Coroutine* Create();
    // One step: MoveNext, then the wait its Current asks for.
    static void Run(Coroutine* coroutine);
    // The continuation every wait schedules (delayed calls, operations).
    static void ContinueCallback(Object* behaviour, void* userData);
    static void ContinueAfterOperation(Object* behaviour, void* userData);
    // Drops one reference; at 0 the coroutine finishes (see the source).
    static void Release(void* userData);
    // Stop: leaves the owner's list and drops the reference of the wait it
    // is in (a waiter link or an operation); delayed calls are cancelled by
    // the caller through the delayed-call manager.
    static void Cancel(Coroutine* coroutine);
    // The managed handle went away.
    static void ReleaseManagedHandle(Coroutine* coroutine);
    // The same from a finalizer: queued for the main thread.
    static void ReleaseManagedHandleFromAnyThread(Coroutine* coroutine);

    // True when the enumerator's creating method has exactly this name.
    bool HasMethodName(const char* name) const;

private:
    static void ProcessCurrent(Coroutine* coroutine);
    static void HandleYieldedObject(Coroutine* coroutine, ScriptingObjectPtr yielded);
    static void ScheduleDelayed(Coroutine* coroutine, float delay, int mode);
    static void Delete(Coroutine* coroutine);
};

// Finished records that only their managed handle still keeps. The runtime
// runs no finalizers when it shuts down, so these are freed afterwards.
size_t CountCoroutinesHeldOnlyByHandles();
// Frees them; only once the script runtime is gone (no handle can be released later).
void DeleteCoroutinesHeldOnlyByHandles();

// The texts of the coroutine machinery that tests compare against.
extern const char* const kCoroutineAlreadyWaitedForMessage;
extern const char* const kAsyncOperationYieldedTwiceMessage;

// A delayed-call test: the call's record has this creating method name
// (cancel data: const char*).
bool CoroutineCallHasMethodName(void* callUserData, void* cancelUserData);
// A delayed-call test: the call's record runs this enumerator.
bool CoroutineCallHasEnumerator(void* callUserData, void* cancelUserData);
// A delayed-call test: the call's record is exactly this record.
bool CoroutineCallIsRecord(void* callUserData, void* cancelUserData);

// The wait on a web request: retains it and polls it once per frame (a
// repeating delayed call on the behaviour, mode 10); once it is done the
// continuation runs with (behaviour, userData) and the poll ends, its
// clean-up releasing the request and calling release(userData).
void RegisterWWWWait(WWW& request, void (*continuation)(Object*, void*), Object* behaviour, void* userData,
                     void (*release)(void*));
// The poll's delayed-call function (stopping coroutines cancels it).
void WWWCompletionPoll(Object* behaviour, void* waitRecord);
// Delayed-call tests of the polls of coroutine waits: the same three as above,
// applied to the waiting coroutine.
bool WWWWaitHasMethodName(void* callUserData, void* cancelUserData);
bool WWWWaitHasEnumerator(void* callUserData, void* cancelUserData);
bool WWWWaitIsForRecord(void* callUserData, void* cancelUserData);
