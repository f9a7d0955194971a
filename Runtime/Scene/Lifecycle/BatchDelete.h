#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

class Object;

// Up to kMaxDeleteBatchSize objects that leave the instance-ID map together
// (EndDeleteBatch) and are then deleted by the batch-delete thread. While
// the thread runs, the pointer slots live inside its command stream; without
// the thread they live in `localSlots` and EndDeleteBatch deletes on the spot.
// Batches are made on the main thread.
enum { kMaxDeleteBatchSize = 256 };
struct DeleteBatch
{
    uint32_t capacity;   // at most kMaxDeleteBatchSize
    uint32_t count;
    void* slots;         // `capacity` object pointers; in the stream they may sit
                         // at 4-byte positions, so they are copied in and out
    bool inStream;       // slots reserved in the batch-delete stream
    Object* localSlots[kMaxDeleteBatchSize];
};
void BeginDeleteBatch(DeleteBatch& batch, size_t objectCount);
// A persistent object is first detached from its file (recorded as destroyed).
// A full batch is ended and a new one begun.
void AddToDeleteBatch(Object* object, DeleteBatch& batch);
// Every object leaves the map under the object registry lock; then the batch
// goes to the thread.
void EndDeleteBatch(DeleteBatch& batch);
// Deletes the loaded objects of the IDs (never loads), in batches of at most 256.
void DeleteObjectsByInstanceID(const int* instanceIDs, size_t count);

// The "BatchDeleteObjects" thread: started during engine initialisation,
// stopped (after it deleted everything handed to it) during engine cleanup.
// Starting a running thread does nothing.
void StartBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();

// Diagnostics: called on the main thread with the number of objects of each
// batch handed over (EndDeleteBatch), while the hook holds one.
typedef void (*DeleteBatchObserver)(uint32_t objectCount);
EngineHookSlot<DeleteBatchObserver>& GetDeleteBatchObserverHook();
