#include "Runtime/Mono/Interop/ScriptingInvocation.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"

namespace
{
// Error mode of "Thread is not attached to scripting runtime".
const int kNotAttachedLogMode = 0x40001;
// A managed exception with its stack-trace texts.
const int kScriptingExceptionLogMode = 0x20104;

typedef MonoObject* (*InstanceThunk)(MonoObject* self, MonoException** exception);

int InstanceIDOf(Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

const char* MethodNameOf(const ScriptingMethod& method)
{
    return method.method != nullptr ? mono_method_get_name(AsMethod(method.method)) : "";
}

ScriptingMethod FindMethodInClassAndBases(ScriptingClassPtr klass, const char* methodName)
{
    ScriptingMethod record;
    if (klass != nullptr && methodName != nullptr)
        FindScriptingMethod(record, klass, methodName, -1, kScriptingMethodSearchAny);
    return record;
}
}

bool CheckScriptingThreadAttached()
{
    if (mono_domain_get() != nullptr)
        return true;
    ReportMessageAtLine("Thread is not attached to scripting runtime", kNotAttachedLogMode, __LINE__);
    return false;
}

// --- ScriptingInvocationNoArgs -----------------------------------------------------------

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs()
    : object(nullptr)
    , logContext(nullptr)
    , logException(true)
    , exception(nullptr)
    , m_ResultFromThunk(false)
{
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(const ScriptingMethod& m)
    : method(m)
    , object(nullptr)
    , logContext(nullptr)
    , logException(true)
    , exception(nullptr)
    , m_ResultFromThunk(false)
{
}

bool ScriptingInvocationNoArgs::Check()
{
    if (method.method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    char message[512];
    if (method.isInstance && object == nullptr)
    {
        snprintf(message, sizeof(message), "Failed to call instance function %s because the no object was provided",
                 MethodNameOf(method));
        ErrorStringWithContext(message, InstanceIDOf(logContext));
        return false;
    }
    if (!method.isInstance && object != nullptr)
    {
        snprintf(message, sizeof(message), "Failed to call static function %s because an object was provided",
                 MethodNameOf(method));
        ErrorStringWithContext(message, InstanceIDOf(logContext));
        return false;
    }
    return true;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* outException)
{
    exception = nullptr;
    MonoObject* thrown = nullptr;
    MonoObject* result = nullptr;
    m_ResultFromThunk = method.thunk != nullptr;
    if (m_ResultFromThunk)
    {
        MonoException* thunkException = nullptr;
        result = reinterpret_cast<InstanceThunk>(method.thunk)(reinterpret_cast<MonoObject*>(object), &thunkException);
        thrown = reinterpret_cast<MonoObject*>(thunkException);
    }
    else
    {
        result = mono_runtime_invoke(AsMethod(method.method), object, GetArgumentPointers(), &thrown);
    }
    if (thrown != nullptr)
    {
        exception = reinterpret_cast<ScriptingExceptionPtr>(thrown);
        if (outException != nullptr)
            *outException = exception;
        if (logException)
            LogScriptingException(exception, logContext);
        return nullptr;
    }
    if (outException != nullptr)
        *outException = nullptr;
    return reinterpret_cast<ScriptingObjectPtr>(result);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke()
{
    return Invoke(nullptr);
}

void ScriptingMethodUseDirectCall(ScriptingMethod& method)
{
    if (method.method == nullptr || !method.isInstance || method.thunk != nullptr)
        return;
    method.thunk = mono_method_get_unmanaged_thunk(AsMethod(method.method));
}

bool ScriptingInvocationNoArgs::InvokeBoolean(ScriptingExceptionPtr* outException)
{
    ScriptingObjectPtr result = Invoke(outException);
    if (exception != nullptr)
        return false;
    if (m_ResultFromThunk)
        return (reinterpret_cast<uintptr_t>(result) & 0xFF) != 0;
    if (result == nullptr)
        return false;
    return *static_cast<const uint8_t*>(mono_object_unbox(reinterpret_cast<MonoObject*>(result))) != 0;
}

bool ScriptingInvocationNoArgs::InvokeBoolean()
{
    return InvokeBoolean(nullptr);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::CheckAndInvoke()
{
    return Check() ? Invoke() : nullptr;
}

// --- ScriptingInvocation ----------------------------------------------------------------------

void ScriptingArguments::Clear()
{
    memset(values, 0, sizeof(values));
    memset(pointers, 0, sizeof(pointers));
    memset(kinds, 0, sizeof(kinds));
    count = 0;
    overflowed = false;
}

ScriptingInvocation::ScriptingInvocation()
{
}

ScriptingInvocation::ScriptingInvocation(const ScriptingMethod& m)
    : ScriptingInvocationNoArgs(m)
{
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyFile, const char* namespaze, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(FindMethodInClassAndBases(ScriptingClassFromName(assemblyFile, namespaze, className),
                                                          methodName))
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(FindMethodInClassAndBases(klass, methodName))
{
}

int ScriptingInvocation::ReserveArgument(int kind)
{
    if (arguments.count >= ScriptingArguments::kMaxArguments)
    {
        arguments.overflowed = true;
        char message[320];
        snprintf(message, sizeof(message), "Failed to add an argument to function %s: it takes at most %d arguments",
                 MethodNameOf(method), static_cast<int>(ScriptingArguments::kMaxArguments));
        ErrorStringWithContext(message, InstanceIDOf(logContext));
        return -1;
    }
    const int i = arguments.count++;
    arguments.kinds[i] = kind;
    return i;
}

void ScriptingInvocation::AddValue(const void* bytes, size_t size, int kind)
{
    const int i = ReserveArgument(kind);
    if (i < 0)
        return;
    arguments.values[i] = 0;
    memcpy(&arguments.values[i], bytes, size);
    arguments.pointers[i] = &arguments.values[i];
}

void ScriptingInvocation::AddPointer(void* pointer, int kind)
{
    const int i = ReserveArgument(kind);
    if (i >= 0)
        arguments.pointers[i] = pointer;
}

void ScriptingInvocation::AddBoolean(bool value)
{
    const mono_bool flag = value ? 1 : 0;
    AddValue(&flag, sizeof(flag), ScriptingArguments::kBoolean);
}

void ScriptingInvocation::AddInt(int value)
{
    AddValue(&value, sizeof(value), ScriptingArguments::kInt);
}

void ScriptingInvocation::AddFloat(float value)
{
    AddValue(&value, sizeof(value), ScriptingArguments::kFloat);
}

void ScriptingInvocation::AddString(const char* utf8)
{
    // The managed string is made only for an argument that has a slot.
    const int i = ReserveArgument(ScriptingArguments::kString);
    if (i >= 0)
        arguments.pointers[i] = ScriptingStringNew(utf8);
}

void ScriptingInvocation::AddObject(ScriptingObjectPtr value)
{
    AddPointer(value, ScriptingArguments::kObject);
}

void ScriptingInvocation::AddStruct(void* data)
{
    AddPointer(data, ScriptingArguments::kStruct);
}

void ScriptingInvocation::AddArray(ScriptingArrayPtr value)
{
    AddPointer(value, ScriptingArguments::kArray);
}

void ScriptingInvocation::AddInt64(int64_t value)
{
    AddValue(&value, sizeof(value), ScriptingArguments::kInt64);
}

void ScriptingInvocation::AdjustArgumentCountToMethod()
{
    if (method.method == nullptr)
        return;
    MonoMethodSignature* signature = mono_method_signature(AsMethod(method.method));
    if (signature == nullptr)
        return;
    const int parameters = static_cast<int>(mono_signature_get_param_count(signature));
    if (parameters < arguments.count)
        arguments.count = parameters;
}

bool ScriptingInvocation::Check()
{
    if (!ScriptingInvocationNoArgs::Check() || arguments.overflowed)
        return false;
    MonoMethodSignature* signature = mono_method_signature(AsMethod(method.method));
    if (signature == nullptr || static_cast<int>(mono_signature_get_param_count(signature)) != arguments.count)
        return false;
    void* iterator = nullptr;
    for (int i = 0; i < arguments.count; ++i)
    {
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        if (arguments.kinds[i] != ScriptingArguments::kObject || arguments.pointers[i] == nullptr)
            continue;
        MonoClass* expected = mono_class_from_mono_type(parameter);
        MonoClass* actual = mono_object_get_class(static_cast<MonoObject*>(arguments.pointers[i]));
        // Derivation only: an implemented interface does not count.
        if (actual != expected && !mono_class_is_subclass_of(actual, expected, false))
            return false;
    }
    return true;
}

// --- Calls by name ----------------------------------------------------------------------------

namespace
{
ScriptingObjectPtr InvokeStaticWithArguments(ScriptingMethodPtr method, void** args)
{
    if (!CheckScriptingThreadAttached())
        return nullptr;
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke(AsMethod(method), nullptr, args, &thrown);
    if (thrown != nullptr)
    {
        LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(thrown), nullptr);
        return nullptr;
    }
    return reinterpret_cast<ScriptingObjectPtr>(result);
}
}

ScriptingObjectPtr CallStaticMethodByName(const char* className, const char* methodName, void** args)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethodPtr method = manager != nullptr ? manager->FindEngineStaticMethod(className, methodName) : nullptr;
    if (method == nullptr)
    {
        char message[512];
        snprintf(message, sizeof(message), "Couldn't call method %s because the class %s or method couldn't be found.",
                 methodName, className);
        ErrorString(message);
        return nullptr;
    }
    return InvokeStaticWithArguments(method, args);
}

ScriptingObjectPtr CallMethodByName(ScriptingClassPtr klass, const char* methodName, void** args)
{
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(reinterpret_cast<MonoClass*>(klass), methodName, -1)
                                          : nullptr;
    if (method == nullptr)
    {
        char message[512];
        snprintf(message, sizeof(message), "Couldn't call method %s in class %s because it wasn't found.", methodName,
                 klass != nullptr ? mono_class_get_name(reinterpret_cast<MonoClass*>(klass)) : "");
        ErrorString(message);
        return nullptr;
    }
    return InvokeStaticWithArguments(reinterpret_cast<ScriptingMethodPtr>(method), args);
}

ScriptingObjectPtr CallMethodWithObjectArgument(const ScriptingMethod& method, Object* nativeObject)
{
    ScriptingInvocation invocation(method);
    invocation.AddObject(ObjectToScriptingObject(nativeObject));
    return invocation.Invoke();
}

ScriptingObjectPtr InvokeMethodWithArgumentArray(ScriptingMethodPtr method, ScriptingObjectPtr object,
                                                 ScriptingArrayPtr arguments, ScriptingExceptionPtr* exception)
{
    MonoObject* thrown = nullptr;
    MonoObject* result =
        mono_runtime_invoke_array(AsMethod(method), object, reinterpret_cast<MonoArray*>(arguments), &thrown);
    if (exception != nullptr)
        *exception = reinterpret_cast<ScriptingExceptionPtr>(thrown);
    return thrown != nullptr ? nullptr : reinterpret_cast<ScriptingObjectPtr>(result);
}

// --- Exceptions ----------------------------------------------------------------------------------

void LogScriptingExceptionWithInstanceID(ScriptingExceptionPtr exception, int contextInstanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    ScriptingExceptionText text;
    ExtractScriptingExceptionText(exception, text);
    EngineString message;
    if (prefix != nullptr && prefix[0] != '\0')
        message = prefix;
    message += text.message;
    LogMessageCore(message.c_str(), text.processedStackTrace.c_str(), text.rawStackTrace.c_str(), 0, text.file.c_str(),
                   text.line, kScriptingExceptionLogMode, contextInstanceID, 0, 0);
}

void LogScriptingException(ScriptingExceptionPtr exception, Object* contextObject, const char* prefix)
{
    LogScriptingExceptionWithInstanceID(exception, InstanceIDOf(contextObject), prefix);
}
