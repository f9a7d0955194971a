#pragma once
#include <cstddef>
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

// Managed classes that stand for one native record (curves, gradients,
// styles and their states and offsets) keep the record's address in their
// first field, directly after the managed object header; the managed
// declarations are sequential so that field comes first.

// The record's address; null for a null object or an object without one.
void* GetNativeHandleRecord(ScriptingObjectPtr object);
// The same, raising System.NullReferenceException "GetRef" when there is none.
void* GetNativeHandleRecordOrRaise(ScriptingObjectPtr object);
// Where the field is; null for a null object.
void* GetNativeHandleFieldAddress(ScriptingObjectPtr object);
// Stores the address; nothing for a null object.
void SetNativeHandleRecord(ScriptingObjectPtr object, void* record);

// Records the objects own are freed by the objects' finalizers. The runtime
// runs no finalizers when it shuts down, so each owned record is also listed
// until its finalizer frees it, and what is left is freed after shutdown.
void TrackOwnedNativeHandleRecord(void* record, void (*deleter)(void*));
// Unlists a record (nothing for one that is not listed).
void ForgetOwnedNativeHandleRecord(void* record);
size_t CountOwnedNativeHandleRecords();
// Frees the listed records; only once the script runtime is gone (no
// finalizer can run later).
void DeleteOwnedNativeHandleRecords();

template<class Record>
void DeleteOwnedNativeHandleRecordOfType(void* record)
{
    delete static_cast<Record*>(record);
}

// Gives the object a record it owns (freed by DeleteNativeHandleRecord).
template<class Record>
void SetOwnedNativeHandleRecord(ScriptingObjectPtr object, Record* record)
{
    SetNativeHandleRecord(object, record);
    TrackOwnedNativeHandleRecord(record, &DeleteOwnedNativeHandleRecordOfType<Record>);
}

// The finalizer's release of a record the object owns; the field is cleared
// so nothing reaches the freed record.
template<class Record>
void DeleteNativeHandleRecord(ScriptingObjectPtr object)
{
    Record* record = static_cast<Record*>(GetNativeHandleRecord(object));
    ForgetOwnedNativeHandleRecord(record);
    delete record;
    SetNativeHandleRecord(object, nullptr);
}

// Managed classes that stand for one native record keep its address in a
// pointer-sized instance field. The field's address, by name; null for a
// null object or a class without such a field.
void** GetScriptingObjectPointerField(ScriptingObjectPtr object, const char* fieldName);

// Puts an owned record into such a field (listed as above), freeing the one
// the field held; null only frees (the finalizer's release).
template<class Record>
void ReplaceOwnedPointerFieldRecord(void** field, Record* record)
{
    Record* previous = static_cast<Record*>(*field);
    ForgetOwnedNativeHandleRecord(previous);
    delete previous;
    *field = record;
    if (record != nullptr)
        TrackOwnedNativeHandleRecord(record, &DeleteOwnedNativeHandleRecordOfType<Record>);
}
