#pragma once
#include <cstdint>
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

class Object;

// One call of a managed method from native code: the method, the object it
// runs on, an argument block, and what to do with a managed exception. Lives
// on the caller's stack; nothing is allocated but the managed strings of
// string arguments. Managed exceptions never cross into native code: they end
// the call, are kept in `exception` and, unless logging is off, logged once
// with the script's stack trace, file and line.
class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs();
    explicit ScriptingInvocationNoArgs(const ScriptingMethod& method);
    virtual ~ScriptingInvocationNoArgs() {}

    // Refuses a null method, an instance method without object and a static
    // method with one (logged, with the log context as context object).
    virtual bool Check();
    // Returns the managed result (value types boxed by the generic invoke) or
    // null; `outException` receives the exception (may be null).
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* outException);
    ScriptingObjectPtr Invoke();
    // True when no exception occurred and the method returned true.
    bool InvokeBoolean(ScriptingExceptionPtr* outException);
    bool InvokeBoolean();
    ScriptingObjectPtr CheckAndInvoke();

    ScriptingMethod method;
    ScriptingObjectPtr object;  // the instance; null for a static method
    Object* logContext;         // context object of a logged exception (may be null)
    bool logException;          // default true
    ScriptingExceptionPtr exception; // of the last invoke; null when none

protected:
    virtual void** GetArgumentPointers() { return nullptr; }

private:
    bool m_ResultFromThunk; // the last invoke went through the direct-call entry
};

// Gives `method` (an instance method without parameters, e.g. an enumerator's
// MoveNext) the runtime's direct-call entry, so a value-type result comes back
// unboxed: nothing is allocated per call. An exception thrown inside keeps its
// stack trace. Left without one when the runtime offers none.
void ScriptingMethodUseDirectCall(ScriptingMethod& method);

// The argument block: at most kMaxArguments arguments. One more is refused
// (logged) and marks the block, so the call it was meant for is refused too.
struct ScriptingArguments
{
    enum { kMaxArguments = 10 };
    enum Kind
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
        kInt64 = 8
    };

    uint64_t values[kMaxArguments];   // copied values of by-value arguments
    void* pointers[kMaxArguments];    // what the runtime receives per argument
    int32_t kinds[kMaxArguments];
    int32_t count;
    bool overflowed; // an argument beyond kMaxArguments was refused

    ScriptingArguments() { Clear(); }
    void Clear();
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(const ScriptingMethod& method);
    // By names: the class (quietly null when missing), then the method with
    // any parameter count in the class and its bases.
    ScriptingInvocation(const char* assemblyFile, const char* namespaze, const char* className, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    void AddBoolean(bool value);
    void AddInt(int value);
    void AddFloat(float value);
    // A managed string is made; invalid UTF-8 gives the empty string.
    void AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr value);
    // The address of value-type data.
    void AddStruct(void* data);
    void AddArray(ScriptingArrayPtr value);
    void AddInt64(int64_t value);
    int GetArgumentCount() const { return arguments.count; }
    // Lowers the count to the method's parameter count when it takes fewer.
    void AdjustArgumentCountToMethod();

    // Also requires one argument per parameter, and an object argument of
    // the parameter's class or one derived from it (interfaces do not count),
    // and refuses a call that was given more than kMaxArguments arguments.
    bool Check() override;

    ScriptingArguments arguments;

protected:
    void** GetArgumentPointers() override { return arguments.pointers; }

private:
    // The slot of the next argument; -1 (logged) when the block is full.
    int ReserveArgument(int kind);
    // A by-value argument: its bytes in its slot, the slot's address passed.
    void AddValue(const void* bytes, size_t size, int kind);
    // A reference argument: the pointer itself is passed.
    void AddPointer(void* pointer, int kind);
};

// The static method found by FindEngineStaticMethod in the engine
// namespaces, called with a ready array of argument pointers (may be null).
ScriptingObjectPtr CallStaticMethodByName(const char* className, const char* methodName, void** args);
// A method of exactly this class, any parameter count, called statically.
ScriptingObjectPtr CallMethodByName(ScriptingClassPtr klass, const char* methodName, void** args);
// One argument: the managed object of the native object; the exception is discarded.
ScriptingObjectPtr CallMethodWithObjectArgument(const ScriptingMethod& method, Object* nativeObject);

// Calls the method with the elements of a managed object array as its
// arguments (boxed values are unboxed for value parameters).
ScriptingObjectPtr InvokeMethodWithArgumentArray(ScriptingMethodPtr method, ScriptingObjectPtr object,
                                                 ScriptingArrayPtr arguments, ScriptingExceptionPtr* exception);

// Logs a managed exception as one exception entry: the message (after
// `prefix` when given), the post-processed and the raw stack traces, and the
// file and line the trace names, with the context object's instance ID.
void LogScriptingException(ScriptingExceptionPtr exception, Object* contextObject, const char* prefix = nullptr);
// The same with a context instance ID.
void LogScriptingExceptionWithInstanceID(ScriptingExceptionPtr exception, int contextInstanceID, const char* prefix = nullptr);

// True when the calling thread is attached; otherwise logs
// "Thread is not attached to scripting runtime" and answers false.
bool CheckScriptingThreadAttached();
