#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

// Native code reaches the managed runtime only through these helpers, which
// add the engine's policies to the installed IScriptingRuntime: how a managed
// exception is raised, how managed strings become UTF-8, how methods are found
// by name, and how an exception becomes a log message with file and line.
// Without an installed runtime every creation answers null and nothing is
// raised.

// --- Raising managed exceptions ---------------------------------------------------
//
// A raise formats the message into a buffer of this many bytes (longer
// messages are cut to 5,119 bytes, never inside a UTF-8 sequence), creates the
// exception by namespace and class name and makes it pending.
//
// A raise returns to its caller. Throwing across the native frames of an
// internal call would skip their destructors and unwind C++ code with a
// managed exception, so the exception only becomes pending here and the
// runtime throws it when the internal call returns to managed code. The caller
// must therefore leave its native state consistent before raising and return
// at once afterwards (with a null or zero result):
//
//     if (object == nullptr) { RaiseMissingObjectException(); return nullptr; }
enum { kScriptingExceptionMessageBufferSize = 5120 };

// In the core library's image.
void RaiseScriptingException(const char* namespaze, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void RaiseScriptingExceptionV(const char* namespaze, const char* name, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
// "System" and the given class.
void RaiseSystemException(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
// System.IndexOutOfRangeException
void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.NullReferenceException
void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.ArgumentException
void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.Security.SecurityException
void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// OrvixEngine.OrvixException, from the engine's managed library.
void RaiseOrvixException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.NullReferenceException with an empty message: the managed engine
// object handed to an internal call has no native object.
void RaiseMissingObjectException();

// Return the argument; null or 0 raises a NullReferenceException "(null)".
void* ThrowIfNullPointer(void* pointer);
int ThrowIfNullInt(int value);

// --- Strings ------------------------------------------------------------------------
// Up to this many ASCII characters convert without the runtime's allocation.
enum { kScriptingStringFastPathLength = 256 };

// UTF-8 text of a managed string; null gives the empty string.
EngineString ScriptingStringToUtf8(ScriptingStringPtr string);
EngineString ScriptingStringToCpp(ScriptingStringPtr string);
// The same for a string argument of an internal call.
EngineString ScriptingStringArgToCpp(ScriptingStringPtr argument);
EngineString ICallStringToCpp(ScriptingStringPtr argument);

// New managed strings in the current domain. When the runtime makes none the
// managed empty string is returned (null without a runtime).
ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewLength(const char* utf8, size_t byteCount);
ScriptingStringPtr ScriptingStringFromEngineString(const EngineString& text);
ScriptingStringPtr ScriptingStringNewUtf16(const uint16_t* units);
// From `count` code units, which need no terminator.
ScriptingStringPtr ScriptingStringNewUtf16(const uint16_t* units, size_t count);

// True when every unit is below 128 (true for count 0).
bool IsAsciiUtf16(const uint16_t* units, size_t count);
// Narrows each unit into destination; false at the first unit of 128 or
// more, with the units before it already copied. Writes no terminator.
[[nodiscard]] bool CopyUtf16ToAscii(char* destination, const uint16_t* units, size_t count);
// The text of a string of at most `capacity` ASCII units into destination,
// its length into `length`; false (destination undefined) for a null,
// longer or non-ASCII string. Writes no terminator.
[[nodiscard]] bool CopyShortAsciiString(ScriptingStringPtr string, char* destination, size_t capacity, size_t& length);

// --- Arrays -------------------------------------------------------------------------
// 0 for null.
size_t GetScriptingArrayLength(ScriptingArrayPtr array);
size_t GetScriptingArrayLengthUnchecked(ScriptingArrayPtr array);
// Address of element `index` of `elementSize` bytes; no bounds check.
void* GetScriptingArrayElementPtr(ScriptingArrayPtr array, size_t index, size_t elementSize);
// Element `index` of an array of object references; no bounds check.
ScriptingObjectPtr ScriptingArrayGetObject(ScriptingArrayPtr array, size_t index);
void ScriptingArraySetObject(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr object);
// Stores a reference into managed memory (a field of a value in an array or
// object, a by-reference argument) through the collector's write barrier.
void ScriptingStoreReference(ScriptingObjectPtr* slot, ScriptingObjectPtr object);
// The 4-byte forms: address, read (two spellings), store of a pointer.
void* ScriptingArrayElementPtr4(ScriptingArrayPtr array, size_t index);
uint32_t ScriptingArrayReadElement4(ScriptingArrayPtr array, size_t index);
uint32_t ScriptingArrayReadElement4Alt(ScriptingArrayPtr array, size_t index);
void ScriptingArraySetElement(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr object);

// Arrays of the element class (the element size is the runtime's business
// and is not used).
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, size_t elementSize, size_t length);
ScriptingArrayPtr ScriptingArrayNew2D(ScriptingClassPtr elementClass, size_t elementSize, size_t length0, size_t length1);
ScriptingArrayPtr ScriptingArrayNew3D(ScriptingClassPtr elementClass, size_t elementSize, size_t length0, size_t length1,
                                      size_t length2);
ScriptingClassPtr ScriptingArrayClassGet(ScriptingClassPtr elementClass, int rank);
int ScriptingArrayElementSize(ScriptingClassPtr arrayClass);
int ScriptingClassArrayElementSize(ScriptingClassPtr klass);

// --- Objects and classes --------------------------------------------------------------
// The engine object's instance-ID field; 0 for null.
int GetInstanceIDFromScriptingObject(ScriptingObjectPtr object);
void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int instanceID);
// The engine object's second field.
void SetScriptingObjectCachedPtr(ScriptingObjectPtr object, void* nativeObject);
void* GetScriptingObjectCachedPtr(ScriptingObjectPtr object);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
// Runs the parameterless constructor through the runtime (the class must have one).
void ScriptingObjectInitDefault(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingValueBox(ScriptingClassPtr valueClass, void* data);
void* ScriptingValueUnbox(ScriptingObjectPtr object);
// The null managed object, for internal calls that answer null.
inline ScriptingObjectPtr ScriptingNullObject()
{
    return nullptr;
}
// A new object (no constructor) of the scripting manager's common class of
// that index; null when the class is missing.
ScriptingObjectPtr InstantiateCommonScriptingClass(int index);

// Runs the object's parameterless constructor when it has one; `exception`
// receives what it threw, or null.
void RunDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
// The same for a non-null object, logging a thrown exception.
void RunDefaultConstructorLogged(ScriptingObjectPtr object);

// Through the scripting manager: "mscorlib.dll" names the core library.
ScriptingClassPtr ScriptingClassFromName(const char* assemblyFile, const char* namespaze, const char* name);
ScriptingClassPtr ScriptingClassFromImage(ScriptingImagePtr image, const char* namespaze, const char* name);
// Classes of the engine's managed library ("OrvixEngine" namespace by
// default). A missing class that is not optional logs
// "Mono Class %s couldn't be found! This might lead to random crashes later on!".
ScriptingClassPtr GetOrvixEngineClass(const char* name, bool optional);
ScriptingClassPtr GetOrvixEngineClassInNamespace(const char* name, const char* namespaze, bool optional);

const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
// "Namespace.Class", or the class name alone outside any namespace.
EngineString ScriptingClassGetFullName(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other);
// Stores (value << 2) | 1, plus 2 when `flag` is set, in the class's user slot.
void ScriptingClassSetTag(ScriptingClassPtr klass, int value, bool flag);
uintptr_t ScriptingClassGetTag(ScriptingClassPtr klass);

const char* ScriptingClassGetImageName(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
// Null when the class is its own element class.
ScriptingClassPtr ScriptingClassGetElementType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterfaceOrGenericParameter(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
int ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
// The managed System.Type of a class and back; null for null.
ScriptingObjectPtr ScriptingClassToSystemType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type);
int ScriptingTypeGetKind(ScriptingTypePtr type);
ScriptingClassPtr ScriptingFieldGetTypeClass(ScriptingFieldPtr field);

// --- Fields ---------------------------------------------------------------------------
int ScriptingFieldGetOffset(ScriptingFieldPtr field);
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name);
// Appends every field the class itself declares, in declaration order.
void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& outFields);
bool ScriptingFieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attribute);
// The core library's generic list ("List`1"): its size field. Null for any
// other class.
ScriptingFieldPtr GetListSizeField(ScriptingClassPtr klass);
extern const char* const kListSizeFieldName; // "_size"

// "Unsupported enum type '%s' used for field '%s' in class '%s'".
void FormatUnsupportedEnumMessage(EngineString& outText, ScriptingFieldPtr field);

// Field attribute bits: true for a public field.
inline bool IsPublicFieldAttributes(int attributes)
{
    return (attributes & 15) == 6;
}

// --- Methods --------------------------------------------------------------------------
// A found method; `method` null means none was found.
struct ScriptingMethod
{
    ScriptingMethodPtr method;
    // A direct-call entry for instance methods without parameters (never
    // abstract or special-named ones); null: calls go through the runtime's
    // generic invoke.
    void* thunk;
    bool isInstance; // the signature carries the hidden instance argument

    ScriptingMethod() : method(nullptr), thunk(nullptr), isInstance(false) {}
};

// Search flags of FindScriptingMethod, combinable.
enum ScriptingMethodSearchFlags
{
    kScriptingMethodSearchAny = 0,
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodDontSearchBaseClasses = 8
};

// Fills the record from a method; empty for null or for a method whose
// signature cannot be loaded (the loader's exception is logged).
void MakeScriptingMethod(ScriptingMethod& record, ScriptingMethodPtr method);
// The first method of the class (then of its bases, unless flag 8) with that
// name and parameter count (-1: any) that the flags admit. Abstract methods
// are skipped unless they have the special-name attribute. Answers whether
// the record holds a method.
bool FindScriptingMethod(ScriptingMethod& record, ScriptingClassPtr klass, const char* name, int parameterCount,
                         int flags);
ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments,
                                         ScriptingExceptionPtr* exception);
// Every method the class itself declares, as records.
void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethod>& outMethods);
// The object's implementation of a virtual method.
void ScriptingObjectGetVirtualMethod(ScriptingMethod& record, ScriptingObjectPtr object, ScriptingMethodPtr method);
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
// -1 when the signature cannot be loaded.
int ScriptingMethodGetParamCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int index);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute);
inline bool ScriptingMethodIsInstance(const ScriptingMethod& record)
{
    return record.isInstance;
}

// --- Garbage-collector handles ----------------------------------------------------------
// Strong handles of the pinned kind; 0 means none.
uint32_t ScriptingGCHandleNew(ScriptingObjectPtr object);
void ScriptingGCHandleFree(uint32_t handle);
ScriptingObjectPtr ScriptingGCHandleGetTarget(uint32_t handle);

// --- Liveness ---------------------------------------------------------------------------
// A walk of the managed heap reporting objects of the filter class (all with
// null) to the callback; see the runtime's liveness walker.
ScriptingLivenessState* BeginScriptingLiveness(ScriptingClassPtr filter, size_t hint, ScriptingLivenessCallback callback,
                                              void* userData);
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void EndScriptingLiveness(ScriptingLivenessState* state);

// --- Internal-call argument slots ---------------------------------------------------------
// A reference argument is the slot's content here: the runtime passes
// references directly.
inline bool ScriptingObjectIsNullRef(ScriptingObjectPtr slot)
{
    return slot == nullptr;
}
inline ScriptingObjectPtr ScriptingRefGet(ScriptingObjectPtr* slot)
{
    return *slot;
}
inline void ScriptingRefStore(ScriptingObjectPtr* slot, ScriptingObjectPtr value)
{
    *slot = value;
}
size_t ScriptingRefGetStringLength(ScriptingStringPtr slot);

// --- Domains and threads ----------------------------------------------------------------
ScriptingDomainPtr GetCurrentScriptingDomain();
// Null when the calling thread is not attached.
ScriptingThreadPtr GetCurrentScriptingThread();
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain);
void ScriptingThreadDetach(ScriptingThreadPtr thread);

// --- Exception text ---------------------------------------------------------------------
struct ScriptingExceptionText
{
    EngineString message;
    EngineString processedStackTrace;
    EngineString rawStackTrace;
    int reserved; // always 0
    EngineString file; // empty when the stack trace names none
    int line;          // 0 when the stack trace names none

    ScriptingExceptionText() : reserved(0), line(0) {}
};

// Message, stack traces, file and line of a managed exception. The record is
// left as it was when the extraction itself throws (that is logged).
void ExtractScriptingExceptionText(ScriptingExceptionPtr exception, ScriptingExceptionText& outText);

// File and line of the first "(at file:line)" frame of a processed stack
// trace, backslashes turned into slashes. A file with a drive letter outside
// currentDirectory gives way to the first later frame without one. False
// (empty file, line 0) when the trace names no frame.
[[nodiscard]] bool ExtractFileAndLineFromStackTrace(const char* stackTrace, const char* currentDirectory, EngineString& outFile,
                                      int& outLine);
