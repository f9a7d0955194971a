#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/EngineString.h"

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

// Method attribute bits as the runtime's metadata stores them.
enum ScriptingMethodAttributes
{
    kScriptingMethodAttributeStatic = 0x0010,
    kScriptingMethodAttributeAbstract = 0x0400,
    kScriptingMethodAttributeSpecialName = 0x0800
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
    virtual bool MethodGetSignature(ScriptingMethodPtr method, int& outParameterCount, bool& outIsInstance) = 0;
    // `exception` receives a managed exception the method threw, or null.
    virtual ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments,
                                            ScriptingExceptionPtr* exception) = 0;

    // --- Domains and threads --------------------------------------------------
    virtual ScriptingDomainPtr GetCurrentDomain() = 0;
    // Null when the calling thread is not attached.
    virtual ScriptingThreadPtr GetCurrentThread() = 0;
    virtual ScriptingThreadPtr ThreadAttach(ScriptingDomainPtr domain) = 0;
    virtual void ThreadDetach(ScriptingThreadPtr thread) = 0;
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
};

// The installed runtime, or the null runtime when none is.
IScriptingRuntime& GetScriptingRuntime();
// Installs a runtime (not owned; it must outlive its installation). Null
// restores the null runtime. Install on the main thread before other threads
// use the helpers.
void SetScriptingRuntime(IScriptingRuntime* runtime);
bool IsScriptingRuntimeInstalled();
