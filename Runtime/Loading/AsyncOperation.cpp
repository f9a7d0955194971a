/*
 * Counts the references to an operation and looks after the one coroutine that may wait on it.
 * NotifyWaiter and DropWaiter both empty the stored fields before they call out, so one attached
 * waiter is cleaned up at most once, even if its callback comes back into the operation.
 */
#include "Runtime/Loading/AsyncOperation.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"

AsyncOperation::AsyncOperation()
    : m_RefCount(1)
    , m_CoroutineCallback(nullptr)
    , m_CoroutineCleanup(nullptr)
    , m_CoroutineData(nullptr)
    , m_WaitingBehaviour(0)
{
}

AsyncOperation::~AsyncOperation()
{
}

void AsyncOperation::Retain()
{
    // The caller must already hold a reference: one added after the count fell to 0 would not stop
    // the delete.
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    // fetch_sub answers the old value: exactly one caller sees 1.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::AttachWaiter(CoroutineCallback callback, Object* behaviour, void* data, CoroutineCleanup cleanup)
{
    // Replaces whatever waiter was stored, without running the earlier one's cleanup.
    m_CoroutineCallback = callback;
    m_CoroutineCleanup = cleanup;
    m_CoroutineData = data;
    m_WaitingBehaviour = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
}

void AsyncOperation::NotifyWaiter()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Forget the waiter before calling out: the callback may attach a new one
    // or complete other operations.
    CoroutineCallback callback = m_CoroutineCallback;
    CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* data = m_CoroutineData;
    int behaviourID = m_WaitingBehaviour;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineData = nullptr;
    m_WaitingBehaviour = 0;

    // An ID of 0 or a behaviour that is gone skips the callback but not the cleanup below.
    Object* behaviour = behaviourID != 0 ? Object::IDToPointer(behaviourID) : nullptr;
    if (behaviour != nullptr)
        callback(behaviour, data);
    // Comes after the callback, which still receives the same data, and uses only local copies.
    if (cleanup != nullptr)
        cleanup(data);
}

void AsyncOperation::DropWaiter()
{
    if (m_CoroutineCallback == nullptr)
        return;
    CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* data = m_CoroutineData;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineData = nullptr;
    m_WaitingBehaviour = 0;
    if (cleanup != nullptr)
        cleanup(data);
}

void SetAsyncOperationPriorityChecked(AsyncOperation& operation, int priority)
{
    // For example, -3 is reported and stored as 0, while 0 itself passes without a report.
    if (priority < 0)
    {
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    operation.SetPriority(priority);
}

PreloadManagerOperation::PreloadManagerOperation()
    : m_Status(kStatusQueued)
    , m_Priority(0)
    , m_Progress(0.0f)
{
}
