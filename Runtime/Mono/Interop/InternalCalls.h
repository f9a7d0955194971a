#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// The internal-call table: every extern method of the managed engine
// interface has one native body, registered under its full managed name
// ("Namespace.Class::Member", no signature) before any assembly loads.
//
// The runtime finds a body by name alone and calls it with the managed
// arguments as they are: a body whose parameters differ from its extern's
// reads and writes the wrong memory. So every entry carries the shape of its
// C++ function type, taken from the function itself at registration, and a
// test compares it with the extern's managed signature.

// What one native parameter or return value is, as far as the managed side
// must agree with it.
enum InternalCallTypeKind : uint8_t
{
    kICallVoid,
    kICallBool,      // C++ bool: managed bool
    kICallInt8,
    kICallUInt8,     // also MonoBoolean: managed byte or bool
    kICallInt16,
    kICallUInt16,    // managed ushort or char
    kICallInt32,
    kICallUInt32,
    kICallInt64,
    kICallUInt64,
    kICallFloat,
    kICallDouble,
    kICallNativeInt, // void*: managed IntPtr or a pointer
    kICallObject,    // MonoObject*: any reference type
    kICallString,    // MonoString*: string
    kICallArray,     // MonoArray*: an array
    kICallStruct,    // a value struct of `size` bytes
};

struct InternalCallType
{
    InternalCallTypeKind kind;
    bool byRef;    // passed by pointer or reference: managed ref, out, or a `this` of a value type
    uint16_t size; // bytes of a struct; 0 otherwise
    // The managed type's full name as the runtime prints it ("System.Single",
    // "OrvixEngine.Transform"); for an array, its element's. A C++ type that
    // stands for a whole family (ScriptingObjectPtr for any class, int for any
    // enum over int) names the family's root ("System.Object", "System.Int32");
    // null where the C++ type says nothing more than its shape.
    const char* managed = nullptr;
};

// The return type first, then the parameters in order.
struct InternalCallSignature
{
    const InternalCallType* types;
    size_t count;
};

struct InternalCallEntry
{
    const char* name;
    const void* body;
    InternalCallSignature signature;
    // A short body that never blocks or waits on another thread (pose
    // accessors, component look-ups): the runtime calls it without
    // switching the thread's collector state, a switch that costs more
    // than such a body. Anything that may wait (I/O, locks held across
    // work, joins) stays false: a thread waiting in that state could hold
    // up the runtime's suspension of all threads.
    bool quick = false;
};

// Hands each entry to the runtime and records it. Main thread, after the
// root domain exists.
void RegisterInternalCalls(const InternalCallEntry* entries, size_t count);
// The function that registers every internal call (the bindings library
// installs it when its module registers); the runtime runs it once its root
// domain exists. Without one the runtime starts with no internal calls.
typedef void (*InternalCallRegistrar)();
EngineHookSlot<InternalCallRegistrar>& GetInternalCallRegistrarHook();
void RunInternalCallRegistrar();
// Every entry registered so far, in registration order.
const dynamic_array<InternalCallEntry>& GetRegisteredInternalCalls();

// A C++ exception must not unwind into managed frames: a body that works
// with engine strings or containers (whose length checks can throw) wraps
// its work, and the exception becomes a pending managed one:
//     ORVIX_ICALL_GUARD_BEGIN ... return value; ORVIX_ICALL_GUARD_END
//     return neutral;
void RaiseManagedFromNativeException(const char* what);
#define ORVIX_ICALL_GUARD_BEGIN try {
#define ORVIX_ICALL_GUARD_END                                                   \
    }                                                                           \
    catch (const std::exception& nativeException)                               \
    {                                                                           \
        RaiseManagedFromNativeException(nativeException.what());                \
    }                                                                           \
    catch (...)                                                                 \
    {                                                                           \
        RaiseManagedFromNativeException("unknown native exception");            \
    }
