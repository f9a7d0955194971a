// Internal calls of OrvixEngine.AsyncOperation: the handle's first field
// holds the native operation and one reference to it.

#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/Interop/AsyncOperationObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
AsyncOperation* AsyncOperationOrRaise(ScriptingObjectPtr self)
{
    AsyncOperation* operation = GetAsyncOperationOfObject(self);
    if (operation == nullptr)
        RaiseNullException("GetRef");
    return operation;
}

void ReleaseAsyncOperationOnMainThread(void* operation)
{
    static_cast<AsyncOperation*>(operation)->Release();
}
}

// The finalizer: a handle made by a script's constructor holds nothing and
// raises nothing. The last reference may free engine state, so the release
// happens on the main thread.
void AsyncOperation_CUSTOM_InternalDestroy(ScriptingObjectPtr self)
{
    AsyncOperation* operation = TakeAsyncOperationOfObject(self);
    if (operation == nullptr)
        return;
    if (CurrentThreadIsMainThread())
        operation->Release();
    else
        QueueMainThreadRelease(&ReleaseAsyncOperationOnMainThread, operation);
}

bool AsyncOperation_Get_Custom_PropIsDone(ScriptingObjectPtr self)
{
    AsyncOperation* operation = AsyncOperationOrRaise(self);
    return operation != nullptr && operation->IsDone();
}

float AsyncOperation_Get_Custom_PropProgress(ScriptingObjectPtr self)
{
    AsyncOperation* operation = AsyncOperationOrRaise(self);
    return operation != nullptr ? operation->GetProgress() : 0.0f;
}

int AsyncOperation_Get_Custom_PropPriority(ScriptingObjectPtr self)
{
    AsyncOperation* operation = AsyncOperationOrRaise(self);
    return operation != nullptr ? operation->GetPriority() : 0;
}

void AsyncOperation_Set_Custom_PropPriority(ScriptingObjectPtr self, int priority)
{
    if (AsyncOperation* operation = AsyncOperationOrRaise(self))
        SetAsyncOperationPriorityChecked(*operation, priority);
}

bool AsyncOperation_Get_Custom_PropAllowSceneActivation(ScriptingObjectPtr self)
{
    AsyncOperation* operation = AsyncOperationOrRaise(self);
    return operation != nullptr && operation->GetAllowSceneActivation();
}

void AsyncOperation_Set_Custom_PropAllowSceneActivation(ScriptingObjectPtr self, bool allow)
{
    if (AsyncOperation* operation = AsyncOperationOrRaise(self))
        operation->SetAllowSceneActivation(allow);
}

void RegisterInternalCalls_OrvixEngineAsyncOperation()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.AsyncOperation::InternalDestroy", &AsyncOperation_CUSTOM_InternalDestroy),
        BindInternalCall("OrvixEngine.AsyncOperation::get_isDone", &AsyncOperation_Get_Custom_PropIsDone),
        BindInternalCall("OrvixEngine.AsyncOperation::get_progress", &AsyncOperation_Get_Custom_PropProgress),
        BindInternalCall("OrvixEngine.AsyncOperation::get_priority", &AsyncOperation_Get_Custom_PropPriority),
        BindInternalCall("OrvixEngine.AsyncOperation::set_priority", &AsyncOperation_Set_Custom_PropPriority),
        BindInternalCall("OrvixEngine.AsyncOperation::get_allowSceneActivation",
                         &AsyncOperation_Get_Custom_PropAllowSceneActivation),
        BindInternalCall("OrvixEngine.AsyncOperation::set_allowSceneActivation",
                         &AsyncOperation_Set_Custom_PropAllowSceneActivation),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
