#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// Handles of the managed runtime, opaque to native code. The names match the
// runtime's own structures so the bridge hands them over without casts.
typedef struct _MonoObject* ScriptingObjectPtr;
typedef struct _MonoString* ScriptingStringPtr;
typedef struct _MonoArray* ScriptingArrayPtr;
typedef struct _MonoClass* ScriptingClassPtr;
typedef struct _MonoImage* ScriptingImagePtr;
typedef struct _MonoDomain* ScriptingDomainPtr;
typedef struct _MonoThread* ScriptingThreadPtr;
typedef struct _MonoMethod* ScriptingMethodPtr;
typedef struct _MonoException* ScriptingExceptionPtr;
typedef struct _MonoClassField* ScriptingFieldPtr;
typedef struct _MonoType* ScriptingTypePtr;

// Reports the objects a liveness walk found (for the unused-asset
// collection): `count` objects of the walk's filter class per call.
typedef void (*ScriptingLivenessCallback)(ScriptingObjectPtr* objects, int count, void* userData);
struct ScriptingLivenessState;

// Method attribute bits as the runtime's metadata stores them.
enum ScriptingMethodAttributes
{
    kScriptingMethodAttributeStatic = 0x0010,
    kScriptingMethodAttributeAbstract = 0x0400,
    kScriptingMethodAttributeSpecialName = 0x0800
};

// Type attribute bits as the runtime's metadata stores them.
enum ScriptingTypeAttributes
{
    kScriptingTypeAttributeInterface = 0x0020,
    kScriptingTypeAttributeAbstract = 0x0080
};

// Field attribute bits as the runtime's metadata stores them.
enum ScriptingFieldAttributes
{
    kScriptingFieldAttributeStatic = 0x0010
};

// Everything native code asks of the managed runtime, in the engine's terms.
// The scripting bridge installs the implementation over the embedded runtime;
// the helpers of ScriptingHelpers.h add the engine's policies on top.
//
// Object layouts (string characters, array elements, the engine object's
// instance-ID field) are read through the runtime, never with fixed offsets:
// the runtime's headers are wider on a 64-bit host.
//
// Managed exceptions never unwind native frames: RaisePendingException only
// records the exception, and the runtime throws it once the internal call has
// returned to managed code.
class IScriptingRuntime
{
public:
    virtual ~IScriptingRuntime() {}

    // --- Strings: null when the runtime cannot make one ----------------------
    virtual ScriptingStringPtr NewStringUtf8(const char* utf8, size_t byteCount) = 0;
    virtual ScriptingStringPtr NewStringUtf16(const uint16_t* units, size_t count) = 0;
    virtual ScriptingStringPtr GetEmptyString() = 0;
    virtual size_t GetStringLength(ScriptingStringPtr string) = 0;
    // The string's UTF-16 code units (GetStringLength of them).
    virtual const uint16_t* GetStringChars(ScriptingStringPtr string) = 0;
    // A NUL-terminated UTF-8 copy in the runtime's memory, released with
    // FreeRuntimeBuffer; null when the conversion fails.
    virtual char* StringToUtf8(ScriptingStringPtr string) = 0;
    virtual void FreeRuntimeBuffer(void* buffer) = 0;

    // --- Arrays ---------------------------------------------------------------
    virtual ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, size_t length) = 0;
    // An array of rank 2 or 3 (lengths holds `rank` entries).
    virtual ScriptingArrayPtr NewArrayWithRank(ScriptingClassPtr elementClass, const size_t* lengths, int rank) = 0;
    virtual size_t GetArrayLength(ScriptingArrayPtr array) = 0;
    // Address of element 0.
    virtual void* GetArrayData(ScriptingArrayPtr array) = 0;
    // Stores an object reference the way the collector needs to see it.
    virtual void ArraySetObject(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr object) = 0;
    // The same for any reference slot in managed memory: a field of a value
    // inside an array or an object, or a by-reference argument.
    virtual void StoreReference(ScriptingObjectPtr* slot, ScriptingObjectPtr object) = 0;
    virtual ScriptingClassPtr GetArrayClass(ScriptingClassPtr elementClass, int rank) = 0;
    virtual int GetArrayElementSize(ScriptingClassPtr arrayClass) = 0;
    virtual int GetClassArrayElementSize(ScriptingClassPtr klass) = 0;

    // --- Exceptions -----------------------------------------------------------
    // The core library's image and the engine's managed library (the first
    // assembly image of the scripting manager).
    virtual ScriptingImagePtr GetCorlibImage() = 0;
    virtual ScriptingImagePtr GetEngineImage() = 0;
    virtual ScriptingExceptionPtr CreateException(ScriptingImagePtr image, const char* namespaze, const char* name,
                                                  const char* message) = 0;
    // Makes the exception pending on this thread; it is thrown when control
    // returns to managed code.
    virtual void RaisePendingException(ScriptingExceptionPtr exception) = 0;
    // Logs a managed exception (message, class, stack trace) as an error
    // with an optional context object (instance ID, 0 for none).
    virtual void LogException(ScriptingExceptionPtr exception, int contextInstanceID) = 0;
    // Logs the runtime's pending loader exception the same way.
    virtual void LogLoaderException() = 0;
    // Runs the scripting manager's helper that extracts an exception's
    // message and stack trace. False when the manager or its helper is
    // missing; `thrown` receives an exception the helper itself threw.
    virtual bool GetExceptionMessageAndStackTrace(ScriptingExceptionPtr exception, ScriptingStringPtr& message,
                                                  ScriptingStringPtr& stackTrace, ScriptingExceptionPtr& thrown) = 0;
    // The scripting manager's post-processing of a raw managed stack trace;
    // the text as given when it cannot run.
    virtual EngineString PostprocessStacktrace(const char* rawStackTrace) = 0;

    // --- Classes --------------------------------------------------------------
    // "mscorlib.dll" means the core library; null when not found.
    virtual ScriptingClassPtr FindAssemblyClass(const char* assemblyFile, const char* namespaze, const char* name) = 0;
    virtual ScriptingClassPtr ClassFromImage(ScriptingImagePtr image, const char* namespaze, const char* name) = 0;
    // A class of the engine's managed library; quiet when missing.
    virtual ScriptingClassPtr GetEngineClass(const char* namespaze, const char* name) = 0;
    virtual const char* ClassGetName(ScriptingClassPtr klass) = 0;
    virtual const char* ClassGetNamespace(ScriptingClassPtr klass) = 0;
    virtual ScriptingClassPtr ClassGetParent(ScriptingClassPtr klass) = 0;
    virtual ScriptingImagePtr ClassGetImage(ScriptingClassPtr klass) = 0;
    // Derives from or implements `other`.
    virtual bool ClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other) = 0;
    // The class's user slot (the engine keeps its class-ID tag there).
    virtual void ClassSetUserData(ScriptingClassPtr klass, uintptr_t value) = 0;

    // --- Objects --------------------------------------------------------------
    virtual ScriptingClassPtr ObjectGetClass(ScriptingObjectPtr object) = 0;
    // Allocates without running a constructor.
    virtual ScriptingObjectPtr ObjectNew(ScriptingClassPtr klass) = 0;
    // The engine object's first field: the native object's instance ID.
    virtual int GetObjectInstanceID(ScriptingObjectPtr object) = 0;

    // --- Methods --------------------------------------------------------------
    // Walks the class's own methods in the runtime's order; start with a null
    // iterator, null ends the walk.
    virtual ScriptingMethodPtr ClassGetMethods(ScriptingClassPtr klass, void** iterator) = 0;
    virtual const char* MethodGetName(ScriptingMethodPtr method) = 0;
    // ScriptingMethodAttributes bits.
    virtual uint32_t MethodGetFlags(ScriptingMethodPtr method) = 0;
    // False when the signature cannot be loaded.
    [[nodiscard]] virtual bool MethodGetSignature(ScriptingMethodPtr method, int& outParameterCount, bool& outIsInstance) = 0;
    // `exception` receives a managed exception the method threw, or null.
    virtual ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments,
                                            ScriptingExceptionPtr* exception) = 0;

    // --- Domains and threads --------------------------------------------------
    virtual ScriptingDomainPtr GetCurrentDomain() = 0;
    // Null when the calling thread is not attached.
    virtual ScriptingThreadPtr GetCurrentThread() = 0;
    virtual ScriptingThreadPtr ThreadAttach(ScriptingDomainPtr domain) = 0;
    virtual void ThreadDetach(ScriptingThreadPtr thread) = 0;

    // --- The engine object's fields, values and handles -----------------------
    virtual void SetObjectInstanceID(ScriptingObjectPtr object, int instanceID) = 0;
    // The engine object's second field: the cached native pointer.
    virtual void SetObjectCachedPtr(ScriptingObjectPtr object, void* nativeObject) = 0;
    virtual void* GetObjectCachedPtr(ScriptingObjectPtr object) = 0;
    // Runs the parameterless constructor (the class must have one).
    virtual void ObjectInitDefault(ScriptingObjectPtr object) = 0;
    virtual ScriptingObjectPtr ValueBox(ScriptingClassPtr valueClass, void* data) = 0;
    // Address of a boxed value's data.
    virtual void* ValueUnbox(ScriptingObjectPtr object) = 0;
    // Strong handles of the pinned kind; 0 for none.
    virtual uint32_t GCHandleNew(ScriptingObjectPtr object) = 0;
    virtual void GCHandleFree(uint32_t handle) = 0;
    virtual ScriptingObjectPtr GCHandleGetTarget(uint32_t handle) = 0;

    // --- More of classes and types --------------------------------------------
    virtual const char* ClassGetImageName(ScriptingClassPtr klass) = 0;
    virtual ScriptingTypePtr ClassGetType(ScriptingClassPtr klass) = 0;
    // The element class of an array or enum; null when the class is its own.
    virtual ScriptingClassPtr ClassGetElementClass(ScriptingClassPtr klass) = 0;
    virtual bool ClassIsEnum(ScriptingClassPtr klass) = 0;
    virtual bool ClassIsValueType(ScriptingClassPtr klass) = 0;
    // ScriptingTypeAttributes bits.
    virtual uint32_t ClassGetFlags(ScriptingClassPtr klass) = 0;
    virtual int ClassGetInstanceSize(ScriptingClassPtr klass) = 0;
    // The managed System.Type object of a class, and back; null for null.
    virtual ScriptingObjectPtr ClassToSystemType(ScriptingClassPtr klass) = 0;
    virtual ScriptingClassPtr SystemTypeToClass(ScriptingObjectPtr systemType) = 0;
    virtual ScriptingClassPtr TypeGetClass(ScriptingTypePtr type) = 0;
    // The type's element-kind code (ECMA-335 element types).
    virtual int TypeGetKind(ScriptingTypePtr type) = 0;
    virtual bool TypeIsGenericParameter(ScriptingTypePtr type) = 0;
    // The runtime's full name of the type.
    virtual EngineString TypeGetName(ScriptingTypePtr type) = 0;
    virtual uintptr_t ClassGetUserData(ScriptingClassPtr klass) = 0;

    // --- Fields ---------------------------------------------------------------
    // Walks the class's own fields in declaration order; start with a null iterator.
    virtual ScriptingFieldPtr ClassGetFields(ScriptingClassPtr klass, void** iterator) = 0;
    virtual ScriptingFieldPtr ClassGetFieldFromName(ScriptingClassPtr klass, const char* name) = 0;
    // Offset from the object's start (the runtime's header included).
    virtual int FieldGetOffset(ScriptingFieldPtr field) = 0;
    virtual const char* FieldGetName(ScriptingFieldPtr field) = 0;
    virtual ScriptingTypePtr FieldGetType(ScriptingFieldPtr field) = 0;
    // ScriptingFieldAttributes bits.
    virtual uint32_t FieldGetFlags(ScriptingFieldPtr field) = 0;
    virtual ScriptingClassPtr FieldGetParent(ScriptingFieldPtr field) = 0;
    virtual bool FieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attribute) = 0;

    // --- More of methods ------------------------------------------------------
    virtual ScriptingTypePtr MethodGetReturnType(ScriptingMethodPtr method) = 0;
    virtual ScriptingTypePtr MethodGetParamType(ScriptingMethodPtr method, int index) = 0;
    virtual bool MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute) = 0;
    virtual bool ClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute) = 0;
    // The implementation the object's class gives a virtual method.
    virtual ScriptingMethodPtr ObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method) = 0;
    // A direct-call entry (object, exception slot) for an instance method
    // without parameters; null when the runtime offers none.
    virtual void* MethodGetThunk(ScriptingMethodPtr method) = 0;

    // --- The scripting manager's tables ---------------------------------------
    // A class of the manager's common-class table by its index; null when missing.
    virtual ScriptingClassPtr GetCommonClass(int index) = 0;

    // --- Liveness (the unused-asset collection's managed roots) ----------------
    virtual ScriptingLivenessState* BeginLiveness(ScriptingClassPtr filter, size_t hint, ScriptingLivenessCallback callback,
                                                  void* userData) = 0;
    virtual void LivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state) = 0;
    virtual void LivenessFromStatics(ScriptingLivenessState* state) = 0;
    virtual void EndLiveness(ScriptingLivenessState* state) = 0;
};

// What runs while no runtime is installed: no managed object exists, so
// every creation and lookup answers null (or 0, false, empty), raising and
// logging do nothing, and no thread counts as attached.
class NullScriptingRuntime : public IScriptingRuntime
{
public:
    ScriptingStringPtr NewStringUtf8(const char*, size_t) override { return nullptr; }
    ScriptingStringPtr NewStringUtf16(const uint16_t*, size_t) override { return nullptr; }
    ScriptingStringPtr GetEmptyString() override { return nullptr; }
    size_t GetStringLength(ScriptingStringPtr) override { return 0; }
    const uint16_t* GetStringChars(ScriptingStringPtr) override { return nullptr; }
    char* StringToUtf8(ScriptingStringPtr) override { return nullptr; }
    void FreeRuntimeBuffer(void*) override {}

    ScriptingArrayPtr NewArray(ScriptingClassPtr, size_t) override { return nullptr; }
    ScriptingArrayPtr NewArrayWithRank(ScriptingClassPtr, const size_t*, int) override { return nullptr; }
    size_t GetArrayLength(ScriptingArrayPtr) override { return 0; }
    void* GetArrayData(ScriptingArrayPtr) override { return nullptr; }
    void ArraySetObject(ScriptingArrayPtr, size_t, ScriptingObjectPtr) override {}
    void StoreReference(ScriptingObjectPtr*, ScriptingObjectPtr) override {}
    ScriptingClassPtr GetArrayClass(ScriptingClassPtr, int) override { return nullptr; }
    int GetArrayElementSize(ScriptingClassPtr) override { return 0; }
    int GetClassArrayElementSize(ScriptingClassPtr) override { return 0; }

    ScriptingImagePtr GetCorlibImage() override { return nullptr; }
    ScriptingImagePtr GetEngineImage() override { return nullptr; }
    ScriptingExceptionPtr CreateException(ScriptingImagePtr, const char*, const char*, const char*) override { return nullptr; }
    void RaisePendingException(ScriptingExceptionPtr) override {}
    void LogException(ScriptingExceptionPtr, int) override {}
    void LogLoaderException() override {}
    bool GetExceptionMessageAndStackTrace(ScriptingExceptionPtr, ScriptingStringPtr&, ScriptingStringPtr&,
                                          ScriptingExceptionPtr&) override { return false; }
    EngineString PostprocessStacktrace(const char* rawStackTrace) override { return EngineString(rawStackTrace ? rawStackTrace : ""); }

    ScriptingClassPtr FindAssemblyClass(const char*, const char*, const char*) override { return nullptr; }
    ScriptingClassPtr ClassFromImage(ScriptingImagePtr, const char*, const char*) override { return nullptr; }
    ScriptingClassPtr GetEngineClass(const char*, const char*) override { return nullptr; }
    const char* ClassGetName(ScriptingClassPtr) override { return ""; }
    const char* ClassGetNamespace(ScriptingClassPtr) override { return ""; }
    ScriptingClassPtr ClassGetParent(ScriptingClassPtr) override { return nullptr; }
    ScriptingImagePtr ClassGetImage(ScriptingClassPtr) override { return nullptr; }
    bool ClassIsSubclassOf(ScriptingClassPtr, ScriptingClassPtr) override { return false; }
    void ClassSetUserData(ScriptingClassPtr, uintptr_t) override {}

    ScriptingClassPtr ObjectGetClass(ScriptingObjectPtr) override { return nullptr; }
    ScriptingObjectPtr ObjectNew(ScriptingClassPtr) override { return nullptr; }
    int GetObjectInstanceID(ScriptingObjectPtr) override { return 0; }

    ScriptingMethodPtr ClassGetMethods(ScriptingClassPtr, void**) override { return nullptr; }
    const char* MethodGetName(ScriptingMethodPtr) override { return ""; }
    uint32_t MethodGetFlags(ScriptingMethodPtr) override { return 0; }
    bool MethodGetSignature(ScriptingMethodPtr, int&, bool&) override { return false; }
    ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr, ScriptingObjectPtr, void**, ScriptingExceptionPtr* exception) override
    {
        if (exception != nullptr)
            *exception = nullptr;
        return nullptr;
    }

    ScriptingDomainPtr GetCurrentDomain() override { return nullptr; }
    ScriptingThreadPtr GetCurrentThread() override { return nullptr; }
    ScriptingThreadPtr ThreadAttach(ScriptingDomainPtr) override { return nullptr; }
    void ThreadDetach(ScriptingThreadPtr) override {}

    void SetObjectInstanceID(ScriptingObjectPtr, int) override {}
    void SetObjectCachedPtr(ScriptingObjectPtr, void*) override {}
    void* GetObjectCachedPtr(ScriptingObjectPtr) override { return nullptr; }
    void ObjectInitDefault(ScriptingObjectPtr) override {}
    ScriptingObjectPtr ValueBox(ScriptingClassPtr, void*) override { return nullptr; }
    void* ValueUnbox(ScriptingObjectPtr) override { return nullptr; }
    uint32_t GCHandleNew(ScriptingObjectPtr) override { return 0; }
    void GCHandleFree(uint32_t) override {}
    ScriptingObjectPtr GCHandleGetTarget(uint32_t) override { return nullptr; }

    const char* ClassGetImageName(ScriptingClassPtr) override { return ""; }
    ScriptingTypePtr ClassGetType(ScriptingClassPtr) override { return nullptr; }
    ScriptingClassPtr ClassGetElementClass(ScriptingClassPtr) override { return nullptr; }
    bool ClassIsEnum(ScriptingClassPtr) override { return false; }
    bool ClassIsValueType(ScriptingClassPtr) override { return false; }
    uint32_t ClassGetFlags(ScriptingClassPtr) override { return 0; }
    int ClassGetInstanceSize(ScriptingClassPtr) override { return 0; }
    ScriptingObjectPtr ClassToSystemType(ScriptingClassPtr) override { return nullptr; }
    ScriptingClassPtr SystemTypeToClass(ScriptingObjectPtr) override { return nullptr; }
    ScriptingClassPtr TypeGetClass(ScriptingTypePtr) override { return nullptr; }
    int TypeGetKind(ScriptingTypePtr) override { return 0; }
    bool TypeIsGenericParameter(ScriptingTypePtr) override { return false; }
    EngineString TypeGetName(ScriptingTypePtr) override { return EngineString(); }
    uintptr_t ClassGetUserData(ScriptingClassPtr) override { return 0; }

    ScriptingFieldPtr ClassGetFields(ScriptingClassPtr, void**) override { return nullptr; }
    ScriptingFieldPtr ClassGetFieldFromName(ScriptingClassPtr, const char*) override { return nullptr; }
    int FieldGetOffset(ScriptingFieldPtr) override { return 0; }
    const char* FieldGetName(ScriptingFieldPtr) override { return ""; }
    ScriptingTypePtr FieldGetType(ScriptingFieldPtr) override { return nullptr; }
    uint32_t FieldGetFlags(ScriptingFieldPtr) override { return 0; }
    ScriptingClassPtr FieldGetParent(ScriptingFieldPtr) override { return nullptr; }
    bool FieldHasAttribute(ScriptingClassPtr, ScriptingFieldPtr, ScriptingClassPtr) override { return false; }

    ScriptingTypePtr MethodGetReturnType(ScriptingMethodPtr) override { return nullptr; }
    ScriptingTypePtr MethodGetParamType(ScriptingMethodPtr, int) override { return nullptr; }
    bool MethodHasAttribute(ScriptingMethodPtr, ScriptingClassPtr) override { return false; }
    bool ClassHasAttribute(ScriptingClassPtr, ScriptingClassPtr) override { return false; }
    ScriptingMethodPtr ObjectGetVirtualMethod(ScriptingObjectPtr, ScriptingMethodPtr) override { return nullptr; }
    void* MethodGetThunk(ScriptingMethodPtr) override { return nullptr; }

    ScriptingClassPtr GetCommonClass(int) override { return nullptr; }

    ScriptingLivenessState* BeginLiveness(ScriptingClassPtr, size_t, ScriptingLivenessCallback, void*) override { return nullptr; }
    void LivenessFromRoot(ScriptingObjectPtr, ScriptingLivenessState*) override {}
    void LivenessFromStatics(ScriptingLivenessState*) override {}
    void EndLiveness(ScriptingLivenessState*) override {}
};

// The installed runtime, or the null runtime when none is.
IScriptingRuntime& GetScriptingRuntime();
// Installs a runtime (not owned; it must outlive its installation). Null
// restores the null runtime. Install on the main thread before other threads
// use the helpers.
void SetScriptingRuntime(IScriptingRuntime* runtime);
bool IsScriptingRuntimeInstalled();
