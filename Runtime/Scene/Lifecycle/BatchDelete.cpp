#include "Runtime/Scene/Lifecycle/BatchDelete.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/Core/Threads/Thread.h"

// Stream format: a 32-bit count n, then n object pointers (null allowed); a
// count of 0 ends the thread. The count and the pointer block are two blocks
// of the stream, read back with the same sizes. Pointer slots sit at 4-byte
// positions, so they are copied, never dereferenced in place.

namespace
{
const uint32_t kBatchDeleteStreamSize = 0x80000;

struct BatchDeleteThread
{
    Thread thread;
    CommandStreamBuffer stream;
};

BatchDeleteThread* s_BatchDeleteThread = nullptr;
// One batch at a time lives in the stream: a batch begun while another is
// open (a destroy from a destroy-event callback) would publish the open one
// unfinished, so it stays local and is deleted on the spot.
bool s_StreamBatchOpen = false;

int BatchDeleteThreadMain(void* userData)
{
    CommandStreamBuffer& stream = static_cast<BatchDeleteThread*>(userData)->stream;
    for (;;)
    {
        const uint32_t count = stream.ReadValueType<uint32_t>();
        if (count == 0)
        {
            stream.ReleaseReadData();
            return 0;
        }
        const uint8_t* slots = stream.GetReadDataPointer(count * static_cast<uint32_t>(sizeof(Object*)));
        for (uint32_t i = 0; i < count; ++i)
        {
            Object* object;
            memcpy(&object, slots + i * sizeof(Object*), sizeof(Object*));
            // Out of the instance-ID map already: only the destructor and the memory are left.
            if (object != nullptr)
                DeleteObjectWithoutCleanup(object);
        }
        stream.ReleaseReadData();
    }
}

Object* BatchSlot(const DeleteBatch& batch, uint32_t index)
{
    Object* object;
    memcpy(&object, static_cast<const uint8_t*>(batch.slots) + index * sizeof(Object*), sizeof(Object*));
    return object;
}

void SetBatchSlot(DeleteBatch& batch, uint32_t index, Object* object)
{
    memcpy(static_cast<uint8_t*>(batch.slots) + index * sizeof(Object*), &object, sizeof(Object*));
}
}

void BeginDeleteBatch(DeleteBatch& batch, size_t objectCount)
{
    const uint32_t capacity = static_cast<uint32_t>(std::min<size_t>(objectCount, kMaxDeleteBatchSize));
    batch.capacity = capacity;
    batch.count = 0;
    batch.inStream = false;
    batch.slots = batch.localSlots;
    // A count of 0 in the stream would end the thread: an empty batch stays local.
    if (capacity != 0 && s_BatchDeleteThread != nullptr && !s_StreamBatchOpen)
    {
        CommandStreamBuffer& stream = s_BatchDeleteThread->stream;
        stream.WriteValueType<uint32_t>(capacity);
        batch.slots = stream.GetWriteDataPointer(capacity * static_cast<uint32_t>(sizeof(Object*)));
        batch.inStream = true;
        s_StreamBatchOpen = true;
    }
}

void AddToDeleteBatch(Object* object, DeleteBatch& batch)
{
    if (object != nullptr && object->IsPersistent())
        GetPersistentManagerServices().DetachObject(object->GetInstanceID(), true);
    if (batch.count == batch.capacity)
    {
        EndDeleteBatch(batch);
        BeginDeleteBatch(batch, kMaxDeleteBatchSize);
    }
    SetBatchSlot(batch, batch.count, object);
    ++batch.count;
}

void EndDeleteBatch(DeleteBatch& batch)
{
    if (batch.capacity == 0)
        return;
    // The slots are final before any destroy event runs.
    for (uint32_t i = batch.count; i < batch.capacity; ++i)
        SetBatchSlot(batch, i, nullptr);
    LockObjectRegistry();
    for (uint32_t i = 0; i < batch.count; ++i)
    {
        Object* object = BatchSlot(batch, i);
        if (object != nullptr)
            Object::PreDeleteCleanup(object);
    }
    UnlockObjectRegistry();

    if (batch.inStream && s_BatchDeleteThread != nullptr)
    {
        s_BatchDeleteThread->stream.SubmitWrites();
        s_StreamBatchOpen = false;
    }
    else
    {
        for (uint32_t i = 0; i < batch.count; ++i)
            DeleteObjectWithoutCleanup(BatchSlot(batch, i));
    }
    if (DeleteBatchObserver observer = GetDeleteBatchObserverHook().Get())
        observer(batch.count);
    batch.capacity = 0;
    batch.count = 0;
    batch.inStream = false;
}

void DeleteObjectsByInstanceID(const int* instanceIDs, size_t count)
{
    for (size_t start = 0; start < count; start += kMaxDeleteBatchSize)
    {
        const size_t chunk = std::min<size_t>(count - start, kMaxDeleteBatchSize);
        DeleteBatch batch;
        BeginDeleteBatch(batch, chunk);
        for (size_t i = 0; i < chunk; ++i)
            AddToDeleteBatch(Object::IDToPointer(instanceIDs[start + i]), batch);
        EndDeleteBatch(batch);
    }
}

void StartBatchDeleteThread()
{
    if (s_BatchDeleteThread != nullptr)
        return;
    void* memory = MallocInternal(sizeof(BatchDeleteThread), alignof(BatchDeleteThread), kMemThread, 0, "", __LINE__);
    if (memory == nullptr)
        return;
    BatchDeleteThread* state = new (memory) BatchDeleteThread();
    if (!state->stream.Create(CommandStreamBuffer::kModeThreaded, kBatchDeleteStreamSize))
    {
        state->~BatchDeleteThread();
        FreeWithLabel(memory, kMemThread);
        return;
    }
    state->thread.SetName("BatchDeleteObjects");
    state->thread.SetPriority(Thread::kBelowNormalPriority);
    if (!state->thread.Run(&BatchDeleteThreadMain, state))
    {
        state->~BatchDeleteThread();
        FreeWithLabel(memory, kMemThread);
        return;
    }
    s_BatchDeleteThread = state;
}

void StopBatchDeleteThread()
{
    BatchDeleteThread* state = s_BatchDeleteThread;
    if (state == nullptr)
        return;
    state->stream.WriteValueType<uint32_t>(0);
    state->stream.SubmitWrites();
    state->thread.WaitForExit(false);
    s_BatchDeleteThread = nullptr;
    state->stream.Destroy();
    state->~BatchDeleteThread();
    FreeWithLabel(state, kMemThread);
}

bool IsBatchDeleteThreadRunning()
{
    return s_BatchDeleteThread != nullptr;
}

ORVIX_DEFINE_HOOK_SLOT(DeleteBatchObserver, DeleteBatchObserver)
