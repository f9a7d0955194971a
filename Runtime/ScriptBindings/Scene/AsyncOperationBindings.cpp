// Internal calls of OrvixEngine.AsyncOperation: the handle's first field
// holds the native operation and one reference to it.

#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/Interop/AsyncOperationObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

typedef ScriptingSharedHandleRef<ManagedClass::AsyncOperation, AsyncOperation, &AsyncOperationSlotOfObject>
    AsyncOperationHandleRef;

namespace
{
void ReleaseAsyncOperationOnMainThread(void* operation)
{
    static_cast<AsyncOperation*>(operation)->Release();
}
}

// The finalizer: a handle made by a script's constructor holds nothing and
// raises nothing. The last reference may free engine state, so the release
// happens on the main thread.
void AsyncOperation_CUSTOM_InternalDestroy(AsyncOperationHandleRef self)
{
    AsyncOperation* operation = self.Take();
    if (operation == nullptr)
        return;
    if (CurrentThreadIsMainThread())
        operation->Release();
    else
        QueueMainThreadRelease(&ReleaseAsyncOperationOnMainThread, operation);
}

bool AsyncOperation_Get_Custom_PropIsDone(AsyncOperationHandleRef self)
{
    AsyncOperation* operation = self.HandleOrRaise("GetRef");
    return operation != nullptr && operation->IsDone();
}

float AsyncOperation_Get_Custom_PropProgress(AsyncOperationHandleRef self)
{
    AsyncOperation* operation = self.HandleOrRaise("GetRef");
    return operation != nullptr ? operation->GetProgress() : 0.0f;
}

int AsyncOperation_Get_Custom_PropPriority(AsyncOperationHandleRef self)
{
    AsyncOperation* operation = self.HandleOrRaise("GetRef");
    return operation != nullptr ? operation->GetPriority() : 0;
}

void AsyncOperation_Set_Custom_PropPriority(AsyncOperationHandleRef self, int priority)
{
    if (AsyncOperation* operation = self.HandleOrRaise("GetRef"))
        SetAsyncOperationPriorityChecked(*operation, priority);
}

bool AsyncOperation_Get_Custom_PropAllowSceneActivation(AsyncOperationHandleRef self)
{
    AsyncOperation* operation = self.HandleOrRaise("GetRef");
    return operation != nullptr && operation->GetAllowSceneActivation();
}

void AsyncOperation_Set_Custom_PropAllowSceneActivation(AsyncOperationHandleRef self, bool allow)
{
    if (AsyncOperation* operation = self.HandleOrRaise("GetRef"))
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
