#pragma once
#include <atomic>

#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

class AsyncOperation;

// The managed handles of native asynchronous operations: an
// OrvixEngine.AsyncOperation (or a request class derived from it) whose
// first field holds the operation. The handle owns one reference, given back
// by its finalizer (InternalDestroy). Main thread, except the release.

// A new handle of the common class of that index (no constructor runs) that
// takes over the caller's reference; null, with the reference released, when
// the class is missing. A null operation gives null.
ScriptingObjectPtr CreateAsyncOperationObject(AsyncOperation* operation, int commonClassIndex);
// The handle's pointer field, read and swapped atomically (the finalizer
// thread takes it); null for a null handle or a class without the field.
std::atomic<AsyncOperation*>* AsyncOperationSlotOfObject(ScriptingObjectPtr handle);
// Stores a reference into the named instance field of the handle's class (or a base).
void SetScriptingObjectReferenceField(ScriptingObjectPtr object, const char* fieldName, ScriptingObjectPtr value);
