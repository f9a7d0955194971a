/*
 * Gives engine code free functions over the installed scripting runtime: raising managed
 * exceptions, converting strings, and handling arrays, classes, fields, methods, collector
 * handles, threads and exception text. Most fetch the runtime with GetScriptingRuntime() and
 * forward a single call, adding a null test, a fallback value or an error log around it. Nothing
 * is cached here, so the state lives behind IScriptingRuntime. Raising functions meet in
 * RaiseFormatted, which does nothing until a runtime is installed; the other functions expect one
 * to be there. Method lookups end in MakeScriptingMethod, and exception text flows from the
 * runtime through string conversion into the stack frame parser.
 */
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"

namespace
{
// Error mode of "Thread is not attached to scripting runtime".
const int kThreadNotAttachedLogMode = 0x40001;

// Null for a %s conversion or a string append is undefined behaviour, so names pass through here
// before they go into a log text.
const char* NameOrEmpty(const char* name)
{
    return name != nullptr ? name : "";
}

// Drops a UTF-8 sequence that the cut at `length` split, so the runtime gets
// valid text. Returns the new length.
size_t TrimPartialUtf8Sequence(const char* text, size_t length)
{
    // Steps back over continuation bytes (10xxxxxx) to the byte that should lead them. For 'a' E2
    // 82 with length 3, lead stops at 2 and E2 announces three bytes; only two are there, so the
    // new length is 1. With the final AC present the length 4 is kept.
    size_t lead = length;
    size_t continuationBytes = 0;
    // The limit of four bounds the walk on malformed text. A run that long reaches the final test
    // with more bytes than a sequence can need, so the text stays uncut.
    while (lead > 0 && continuationBytes < 4 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
    {
        --lead;
        ++continuationBytes;
    }
    // Empty text, or nothing but continuation bytes: there is no lead byte to judge by.
    if (lead == 0)
        return length;
    unsigned char first = static_cast<unsigned char>(text[lead - 1]);
    size_t sequenceLength;
    // The tests must run from the largest lead byte down, because each lower bound also admits the
    // longer sequences.
    if (first >= 0xF0)
        sequenceLength = 4;
    else if (first >= 0xE0)
        sequenceLength = 3;
    else if (first >= 0xC0)
        sequenceLength = 2;
    else
        return length; // the text ends with a whole character
    return continuationBytes + 1 < sequenceLength ? lead - 1 : length;
}

// Formats into `buffer` (kScriptingExceptionMessageBufferSize bytes).
void FormatExceptionMessage(char* buffer, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
void FormatExceptionMessage(char* buffer, const char* format, va_list args)
{
    // vsnprintf returns the length the whole text would have had, without the terminator. A result
    // equal to the buffer size therefore already means that the last byte was cut.
    int written = vsnprintf(buffer, kScriptingExceptionMessageBufferSize, format, args);
    if (written < 0)
    {
        // A negative result is a formatting error, after which the buffer content can't be relied
        // on. The exception is still raised, with an empty message.
        buffer[0] = '\0';
        return;
    }
    if (written >= kScriptingExceptionMessageBufferSize)
    {
        // Size minus one is the number of text bytes that vsnprintf kept in front of its
        // terminator.
        size_t length = TrimPartialUtf8Sequence(buffer, kScriptingExceptionMessageBufferSize - 1);
        buffer[length] = '\0';
    }
}

// Takes text that is already formatted, so a percent sign in it has no effect here. The flag picks
// the image that the exception class is created from: the engine's own or the core library's.
void RaiseFormatted(bool engineImage, const char* namespaze, const char* name, const char* message)
{
    // Without a runtime no managed caller exists to receive the exception.
    if (!IsScriptingRuntimeInstalled())
        return;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    ScriptingImagePtr image = engineImage ? runtime.GetEngineImage() : runtime.GetCorlibImage();
    ScriptingExceptionPtr exception = runtime.CreateException(image, namespaze, name, message);
    if (exception == nullptr)
    {
        // The misuse must not vanish with the exception that could not be made.
        EngineString text("Could not create the managed exception ");
        // Gives, for example, "Could not create the managed exception System.ArgumentException:
        // bad size".
        text += NameOrEmpty(namespaze);
        text += '.';
        text += NameOrEmpty(name);
        text += ": ";
        text += message;
        ErrorString(text.c_str());
        return;
    }
    runtime.RaisePendingException(exception);
}

void RaiseFormattedV(bool engineImage, const char* namespaze, const char* name, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
// Formats on the stack and hands the text on. The va_list stays the caller's: whoever called
// va_start also calls va_end, and must not read further arguments from the list after this.
void RaiseFormattedV(bool engineImage, const char* namespaze, const char* name, const char* format, va_list args)
{
    char message[kScriptingExceptionMessageBufferSize];
    FormatExceptionMessage(message, format, args);
    RaiseFormatted(engineImage, namespaze, name, message);
}
}

// --- Raising ------------------------------------------------------------------------

void RaiseScriptingExceptionV(const char* namespaze, const char* name, const char* format, va_list args)
{
    // For callers that are variadic themselves. The class is looked up in the core library image,
    // so an engine exception type has to go through RaiseOrvixException.
    RaiseFormattedV(false, namespaze, name, format, args);
}

// The format must be a real printf format: text that comes from outside belongs in an argument
// behind "%s", or its percent signs would be read as conversions.
void RaiseScriptingException(const char* namespaze, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormattedV(false, namespaze, name, format, args);
    va_end(args);
}

// The name is given without its namespace, such as "ArgumentException", because "System" is
// supplied here.
void RaiseSystemException(const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormattedV(false, "System", name, format, args);
    va_end(args);
}

// The managed type is IndexOutOfRangeException and not ArgumentOutOfRangeException, which matters
// to a managed catch clause.
void RaiseOutOfRangeException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormattedV(false, "System", "IndexOutOfRangeException", format, args);
    va_end(args);
}

void RaiseNullException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormattedV(false, "System", "NullReferenceException", format, args);
    va_end(args);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormattedV(false, "System", "ArgumentException", format, args);
    va_end(args);
}

// This type lives in the nested namespace System.Security, so RaiseSystemException can't stand in
// for it.
void RaiseSecurityException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormattedV(false, "System.Security", "SecurityException", format, args);
    va_end(args);
}

// The one raiser that passes true for the engine image, since its class belongs to the engine and
// not to the core library.
void RaiseOrvixException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormattedV(true, "OrvixEngine", "OrvixException", format, args);
    va_end(args);
}

// Skips the formatting step, as the message is empty; the type alone tells managed code what
// happened.
void RaiseMissingObjectException()
{
    RaiseFormatted(false, "System", "NullReferenceException", "");
}

// Hands the pointer back even when it is null. With no runtime installed the raise simply returns,
// so native code after this call must still cope with null.
void* ThrowIfNullPointer(void* pointer)
{
    if (pointer == nullptr)
        RaiseNullException("(null)");
    return pointer;
}

// The integer counterpart of ThrowIfNullPointer: zero plays the part of null and is likewise
// returned after the raise.
int ThrowIfNullInt(int value)
{
    if (value == 0)
        RaiseNullException("(null)");
    return value;
}

// --- Strings --------------------------------------------------------------------------

bool IsAsciiUtf16(const uint16_t* units, size_t count)
{
    // An empty range counts as ASCII, because no unit contradicts it.
    for (size_t i = 0; i < count; ++i)
    {
        // Units below 128 are exactly those that take one byte with the same value in UTF-8.
        if (units[i] >= 128)
            return false;
    }
    return true;
}

// Needs room for `count` bytes and writes no terminator. On false the destination already holds
// the units before the offending one, so its content must be ignored.
bool CopyUtf16ToAscii(char* destination, const uint16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (units[i] >= 128)
            return false;
        destination[i] = static_cast<char>(units[i]);
    }
    return true;
}

// Succeeds only for a string that fits and is pure ASCII. For a null string `length` is left as
// the caller set it; otherwise it receives the string's length even when the copy is refused.
bool CopyShortAsciiString(ScriptingStringPtr string, char* destination, size_t capacity, size_t& length)
{
    if (string == nullptr)
        return false;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    length = runtime.GetStringLength(string);
    const uint16_t* units = runtime.GetStringChars(string);
    // The order of the tests matters: the capacity is checked before anything is written. A length
    // equal to the capacity is fine because no terminator is added, and null characters are
    // accepted only for an empty string.
    return length <= capacity && (units != nullptr || length == 0) && CopyUtf16ToAscii(destination, units, length);
}

// Null and the empty string both come out as empty text, so a caller that must tell them apart has
// to test the pointer first.
EngineString ScriptingStringToUtf8(ScriptingStringPtr string)
{
    if (string == nullptr)
        return EngineString();
    IScriptingRuntime& runtime = GetScriptingRuntime();

    // Names and paths are short ASCII: copy them without the runtime's buffer.
    char local[kScriptingStringFastPathLength];
    size_t length = 0;
    // The local buffer has no terminator, which is why the length goes to the constructor.
    if (CopyShortAsciiString(string, local, sizeof(local), length))
        return EngineString(local, length);

    // Reached by strings that are too long for the local buffer or hold a unit of 128 or more. The
    // returned buffer belongs to the runtime's allocator and must go back through
    // FreeRuntimeBuffer, after its text was copied.
    char* utf8 = runtime.StringToUtf8(string);
    if (utf8 == nullptr)
        return EngineString();
    EngineString result(utf8);
    runtime.FreeRuntimeBuffer(utf8);
    return result;
}

// This and the next two functions are further names for ScriptingStringToUtf8 and share its
// treatment of null.
EngineString ScriptingStringToCpp(ScriptingStringPtr string)
{
    return ScriptingStringToUtf8(string);
}

EngineString ScriptingStringArgToCpp(ScriptingStringPtr argument)
{
    return ScriptingStringToUtf8(argument);
}

EngineString ICallStringToCpp(ScriptingStringPtr argument)
{
    return ScriptingStringToUtf8(argument);
}

namespace
{
// Replaces null, whether from a null input or a failed creation, with the runtime's empty string,
// so that managed code receives "" instead of a null reference.
ScriptingStringPtr OrEmptyString(ScriptingStringPtr string)
{
    return string != nullptr ? string : GetScriptingRuntime().GetEmptyString();
}
}

ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    // strlen needs a real pointer, so null becomes "" before the length is taken.
    if (utf8 == nullptr)
        utf8 = "";
    return OrEmptyString(GetScriptingRuntime().NewStringUtf8(utf8, strlen(utf8)));
}

// The count is in bytes, not characters: "é" in UTF-8 needs 2. A count that ends inside a sequence
// would hand the runtime broken text.
ScriptingStringPtr ScriptingStringNewLength(const char* utf8, size_t byteCount)
{
    if (utf8 == nullptr)
        return OrEmptyString(nullptr);
    return OrEmptyString(GetScriptingRuntime().NewStringUtf8(utf8, byteCount));
}

ScriptingStringPtr ScriptingStringFromEngineString(const EngineString& text)
{
    // Passing size() keeps zero bytes inside the text from ending it early, as strlen would.
    return OrEmptyString(GetScriptingRuntime().NewStringUtf8(text.c_str(), text.size()));
}

ScriptingStringPtr ScriptingStringNewUtf16(const uint16_t* units)
{
    if (units == nullptr)
        return OrEmptyString(nullptr);
    // Counts 16-bit units up to the zero unit, which must exist. A character outside the basic
    // plane is a surrogate pair and counts as 2.
    size_t count = 0;
    while (units[count] != 0)
        ++count;
    return ScriptingStringNewUtf16(units, count);
}

// No terminator is looked for: the count decides how many units are taken, zero units included.
ScriptingStringPtr ScriptingStringNewUtf16(const uint16_t* units, size_t count)
{
    if (units == nullptr)
        return OrEmptyString(nullptr);
    return OrEmptyString(GetScriptingRuntime().NewStringUtf16(units, count));
}

// --- Arrays -------------------------------------------------------------------------

size_t GetScriptingArrayLength(ScriptingArrayPtr array)
{
    // Null counts as an empty array, so a loop bounded by this length does nothing for it.
    return array != nullptr ? GetScriptingRuntime().GetArrayLength(array) : 0;
}

// For callers that have already ruled out null; the array goes to the runtime untested.
size_t GetScriptingArrayLengthUnchecked(ScriptingArrayPtr array)
{
    return GetScriptingRuntime().GetArrayLength(array);
}

// Index 3 with element size 4 gives the address 12 bytes into the data. The index isn't compared
// with the array's length, and the size must be that of the real element type, so both are the
// caller's duty.
void* GetScriptingArrayElementPtr(ScriptingArrayPtr array, size_t index, size_t elementSize)
{
    char* data = static_cast<char*>(GetScriptingRuntime().GetArrayData(array));
    return data != nullptr ? data + index * elementSize : nullptr;
}

// Reads the slot as a reference, so it suits only arrays of reference types. Null can mean an
// empty slot as well as missing array data.
ScriptingObjectPtr ScriptingArrayGetObject(ScriptingArrayPtr array, size_t index)
{
    void* element = GetScriptingArrayElementPtr(array, index, sizeof(ScriptingObjectPtr));
    return element != nullptr ? *static_cast<ScriptingObjectPtr*>(element) : nullptr;
}

void ScriptingArraySetObject(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr object)
{
    // The store goes through the runtime rather than to the element address, because a garbage
    // collector may have to be told about new references through a write barrier.
    GetScriptingRuntime().ArraySetObject(array, index, object);
}

// For reference slots outside arrays. As with array elements, assigning *slot directly would
// bypass the runtime's bookkeeping for the collector.
void ScriptingStoreReference(ScriptingObjectPtr* slot, ScriptingObjectPtr object)
{
    GetScriptingRuntime().StoreReference(slot, object);
}

void* ScriptingArrayElementPtr4(ScriptingArrayPtr array, size_t index)
{
    return GetScriptingArrayElementPtr(array, index, 4);
}

// Returns the raw 32 bits of the element, whatever 4-byte type it has. Missing data gives 0, which
// can't be told from a stored 0.
uint32_t ScriptingArrayReadElement4(ScriptingArrayPtr array, size_t index)
{
    const void* element = ScriptingArrayElementPtr4(array, index);
    uint32_t value = 0;
    // memcpy reads the bits without treating, say, a float element as an integer object, which the
    // aliasing rules of C++ forbid.
    if (element != nullptr)
        memcpy(&value, element, sizeof(value));
    return value;
}

uint32_t ScriptingArrayReadElement4Alt(ScriptingArrayPtr array, size_t index)
{
    return ScriptingArrayReadElement4(array, index);
}

void ScriptingArraySetElement(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr object)
{
    ScriptingArraySetObject(array, index, object);
}

// The element size is accepted but not used: class and length alone describe the array to the
// runtime.
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, size_t /*elementSize*/, size_t length)
{
    return GetScriptingRuntime().NewArray(elementClass, length);
}

// Makes one rectangular array of rank 2, not an array of arrays: lengths 2 and 3 give six
// elements.
ScriptingArrayPtr ScriptingArrayNew2D(ScriptingClassPtr elementClass, size_t /*elementSize*/, size_t length0, size_t length1)
{
    const size_t lengths[2] = {length0, length1};
    return GetScriptingRuntime().NewArrayWithRank(elementClass, lengths, 2);
}

ScriptingArrayPtr ScriptingArrayNew3D(ScriptingClassPtr elementClass, size_t /*elementSize*/, size_t length0, size_t length1,
                                      size_t length2)
{
    // The order of the lengths is the order of the dimensions, and their number must match the
    // rank passed along.
    const size_t lengths[3] = {length0, length1, length2};
    return GetScriptingRuntime().NewArrayWithRank(elementClass, lengths, 3);
}

ScriptingClassPtr ScriptingArrayClassGet(ScriptingClassPtr elementClass, int rank)
{
    return GetScriptingRuntime().GetArrayClass(elementClass, rank);
}

int ScriptingArrayElementSize(ScriptingClassPtr arrayClass)
{
    return GetScriptingRuntime().GetArrayElementSize(arrayClass);
}

int ScriptingClassArrayElementSize(ScriptingClassPtr klass)
{
    return GetScriptingRuntime().GetClassArrayElementSize(klass);
}

// --- Objects and classes ----------------------------------------------------------------

int GetInstanceIDFromScriptingObject(ScriptingObjectPtr object)
{
    // Instance ID 0 stands for "no object", here as the answer for null.
    return object != nullptr ? GetScriptingRuntime().GetObjectInstanceID(object) : 0;
}

void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int instanceID)
{
    if (object != nullptr)
        GetScriptingRuntime().SetObjectInstanceID(object, instanceID);
}

void SetScriptingObjectCachedPtr(ScriptingObjectPtr object, void* nativeObject)
{
    if (object != nullptr)
        GetScriptingRuntime().SetObjectCachedPtr(object, nativeObject);
}

// Null is returned both for a null object and when the runtime has no pointer for the object, so
// it doesn't prove that the managed object is missing.
void* GetScriptingObjectCachedPtr(ScriptingObjectPtr object)
{
    return object != nullptr ? GetScriptingRuntime().GetObjectCachedPtr(object) : nullptr;
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return object != nullptr ? GetScriptingRuntime().ObjectGetClass(object) : nullptr;
}

void ScriptingObjectInitDefault(ScriptingObjectPtr object)
{
    if (object != nullptr)
        GetScriptingRuntime().ObjectInitDefault(object);
}

// `data` must point at a value of exactly this class, as the runtime has only the class to tell
// how many bytes it covers.
ScriptingObjectPtr ScriptingValueBox(ScriptingClassPtr valueClass, void* data)
{
    return valueClass != nullptr ? GetScriptingRuntime().ValueBox(valueClass, data) : nullptr;
}

void* ScriptingValueUnbox(ScriptingObjectPtr object)
{
    return object != nullptr ? GetScriptingRuntime().ValueUnbox(object) : nullptr;
}

ScriptingObjectPtr InstantiateCommonScriptingClass(int index)
{
    // A null class for the index needs no test here, since ScriptingObjectNew turns it into a null
    // object.
    return ScriptingObjectNew(GetScriptingRuntime().GetCommonClass(index));
}

// Runs no constructor itself; a caller that wants the parameterless one calls
// RunDefaultConstructor on the result.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    return klass != nullptr ? GetScriptingRuntime().ObjectNew(klass) : nullptr;
}

// Looks for a ".ctor" without parameters among the methods listed for the object's own class and
// invokes it. The parents aren't walked, and when there is no such constructor the object is left
// alone without a message.
void RunDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    // Cleared before the first early return, so the caller can test it whichever way this function
    // ends.
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr)
        return;

    IScriptingRuntime& runtime = GetScriptingRuntime();
    ScriptingClassPtr klass = runtime.ObjectGetClass(object);
    if (klass == nullptr)
        return;

    // A null iterator starts the enumeration; the runtime advances it on each call and returns
    // null at the end.
    void* iterator = nullptr;
    while (ScriptingMethodPtr method = runtime.ClassGetMethods(klass, &iterator))
    {
        const char* methodName = runtime.MethodGetName(method);
        int parameterCount = 0;
        bool isInstance = false;
        // One method with an unreadable signature is logged and passed over, so that it doesn't
        // hide a usable constructor further on.
        if (!runtime.MethodGetSignature(method, parameterCount, isInstance))
        {
            char message[1024];
            snprintf(message, sizeof(message), "Error looking up signature for method %s.%s",
                     NameOrEmpty(runtime.ClassGetName(klass)), NameOrEmpty(methodName));
            ErrorString(message);
            continue;
        }
        // The static constructor is named ".cctor" and so fails the name test.
        if (methodName == nullptr || strcmp(methodName, ".ctor") != 0 || parameterCount != 0)
            continue;

        // Managed code may run only on an attached thread. The test comes after a constructor was
        // found, so a class without one causes no message.
        if (runtime.GetCurrentThread() == nullptr)
        {
            ReportMessageAtLine("Thread is not attached to scripting runtime", kThreadNotAttachedLogMode, __LINE__);
            return;
        }
        // The null argument list fits because only a constructor with zero parameters gets this
        // far.
        runtime.InvokeMethod(method, object, nullptr, exception);
        return;
    }
}

// For callers with no use for the exception themselves: it ends in the log and isn't passed on.
void RunDefaultConstructorLogged(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    RunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        GetScriptingRuntime().LogException(exception, 0);
}

ScriptingClassPtr ScriptingClassFromName(const char* assemblyFile, const char* namespaze, const char* name)
{
    return GetScriptingRuntime().FindAssemblyClass(assemblyFile, namespaze, name);
}

ScriptingClassPtr ScriptingClassFromImage(ScriptingImagePtr image, const char* namespaze, const char* name)
{
    return GetScriptingRuntime().ClassFromImage(image, namespaze, name);
}

ScriptingClassPtr GetOrvixEngineClass(const char* name, bool optional)
{
    return GetOrvixEngineClassInNamespace(name, "OrvixEngine", optional);
}

ScriptingClassPtr GetOrvixEngineClassInNamespace(const char* name, const char* namespaze, bool optional)
{
    // `optional` silences only the log entry. The result is null for a missing class in either
    // case, so callers test it.
    ScriptingClassPtr klass = GetScriptingRuntime().GetEngineClass(namespaze, name);
    if (klass == nullptr && !optional)
    {
        char message[1024];
        snprintf(message, sizeof(message), "Mono Class %s couldn't be found! This might lead to random crashes later on!",
                 NameOrEmpty(name));
        ErrorString(message);
    }
    return klass;
}

// The class isn't tested for null here, nor in the namespace, parent and image getters below;
// callers must hold a real class.
const char* ScriptingClassGetName(ScriptingClassPtr klass)
{
    return GetScriptingRuntime().ClassGetName(klass);
}

const char* ScriptingClassGetNamespace(ScriptingClassPtr klass)
{
    return GetScriptingRuntime().ClassGetNamespace(klass);
}

// Gives "System.String" for a class in a namespace and just "Player" for one in the global
// namespace, with no leading dot.
EngineString ScriptingClassGetFullName(ScriptingClassPtr klass)
{
    const char* namespaze = ScriptingClassGetNamespace(klass);
    if (namespaze == nullptr || namespaze[0] == '\0')
        return EngineString(ScriptingClassGetName(klass));
    return EngineString(namespaze) + "." + ScriptingClassGetName(klass);
}

ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass)
{
    return GetScriptingRuntime().ClassGetParent(klass);
}

ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass)
{
    return GetScriptingRuntime().ClassGetImage(klass);
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    return GetScriptingRuntime().ClassIsSubclassOf(klass, other);
}

// Packs both values into one word: bit 0 is always set, bit 1 holds the flag and the value starts
// at bit 2. Value 5 gives 5 << 2 = 20, plus 1 = 21, or 23 with the flag. Bit 0 keeps the tag of
// value 0 apart from an empty user data word.
void ScriptingClassSetTag(ScriptingClassPtr klass, int value, bool flag)
{
    // The step through unsigned int stops a negative value from spreading its sign over the upper
    // half of a 64-bit word.
    uintptr_t tag = (static_cast<uintptr_t>(static_cast<unsigned int>(value)) << 2) | 1u;
    if (flag)
        tag |= 2u;
    GetScriptingRuntime().ClassSetUserData(klass, tag);
}

// Returns the packed word, not the value: shift right by 2 for the value and test bit 1 for the
// flag. A tag written by ScriptingClassSetTag is never 0, so 0 means null or untagged.
uintptr_t ScriptingClassGetTag(ScriptingClassPtr klass)
{
    return klass != nullptr ? GetScriptingRuntime().ClassGetUserData(klass) : 0;
}

const char* ScriptingClassGetImageName(ScriptingClassPtr klass)
{
    return GetScriptingRuntime().ClassGetImageName(klass);
}

ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    return klass != nullptr ? GetScriptingRuntime().ClassGetType(klass) : nullptr;
}

ScriptingClassPtr ScriptingClassGetElementType(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    ScriptingClassPtr element = GetScriptingRuntime().ClassGetElementClass(klass);
    // When the runtime answers with the class itself, there is no separate element type, and
    // callers get null instead of a class that seems to contain itself.
    return element != klass ? element : nullptr;
}

bool ScriptingClassIsEnum(ScriptingClassPtr klass)
{
    return klass != nullptr && GetScriptingRuntime().ClassIsEnum(klass);
}

bool ScriptingClassIsValueType(ScriptingClassPtr klass)
{
    return klass != nullptr && GetScriptingRuntime().ClassIsValueType(klass);
}

// Null yields no flags, which is why ScriptingClassIsAbstract can do without a null test of its
// own.
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass)
{
    return klass != nullptr ? GetScriptingRuntime().ClassGetFlags(klass) : 0;
}

bool ScriptingClassIsAbstract(ScriptingClassPtr klass)
{
    return (ScriptingClassGetFlags(klass) & kScriptingTypeAttributeAbstract) != 0;
}

bool ScriptingClassIsInterfaceOrGenericParameter(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    // The flag settles the interface case first; the type is fetched only when that fails, because
    // a generic parameter is recognised by its type and not by a flag.
    if ((ScriptingClassGetFlags(klass) & kScriptingTypeAttributeInterface) != 0)
        return true;
    ScriptingTypePtr type = ScriptingClassGetType(klass);
    return type != nullptr && GetScriptingRuntime().TypeIsGenericParameter(type);
}

int ScriptingClassGetInstanceSize(ScriptingClassPtr klass)
{
    return klass != nullptr ? GetScriptingRuntime().ClassGetInstanceSize(klass) : 0;
}

ScriptingObjectPtr ScriptingClassToSystemType(ScriptingClassPtr klass)
{
    return klass != nullptr ? GetScriptingRuntime().ClassToSystemType(klass) : nullptr;
}

ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    return systemType != nullptr ? GetScriptingRuntime().SystemTypeToClass(systemType) : nullptr;
}

ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type)
{
    return type != nullptr ? GetScriptingRuntime().TypeGetClass(type) : nullptr;
}

ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type)
{
    return ScriptingClassFromType(type);
}

int ScriptingTypeGetKind(ScriptingTypePtr type)
{
    // Kind 0 is the answer for a null type.
    return type != nullptr ? GetScriptingRuntime().TypeGetKind(type) : 0;
}

// A null type is tolerated, since ScriptingClassFromType tests for it, but the field itself must
// be real.
ScriptingClassPtr ScriptingFieldGetTypeClass(ScriptingFieldPtr field)
{
    return ScriptingClassFromType(ScriptingFieldGetType(field));
}

// --- Fields ---------------------------------------------------------------------------

const char* const kListSizeFieldName = "_size";

// The field getters from here to ScriptingFieldGetParent forward the field untested, so a null
// from ScriptingClassGetField has to be caught before they are called.
int ScriptingFieldGetOffset(ScriptingFieldPtr field)
{
    return GetScriptingRuntime().FieldGetOffset(field);
}

const char* ScriptingFieldGetName(ScriptingFieldPtr field)
{
    return GetScriptingRuntime().FieldGetName(field);
}

ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field)
{
    return GetScriptingRuntime().FieldGetType(field);
}

uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field)
{
    return GetScriptingRuntime().FieldGetFlags(field);
}

ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field)
{
    return GetScriptingRuntime().FieldGetParent(field);
}

ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && name != nullptr ? GetScriptingRuntime().ClassGetFieldFromName(klass, name) : nullptr;
}

// Appends to outFields without clearing it, so one array can gather the fields of several classes.
void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& outFields)
{
    if (klass == nullptr)
        return;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    void* iterator = nullptr;
    while (ScriptingFieldPtr field = runtime.ClassGetFields(klass, &iterator))
        outFields.push_back(field);
}

bool ScriptingFieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    return klass != nullptr && field != nullptr && attribute != nullptr &&
           GetScriptingRuntime().FieldHasAttribute(klass, field, attribute);
}

// Returns null for every class that isn't the core library's own generic list, so the result also
// answers whether a class is one.
ScriptingFieldPtr GetListSizeField(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    const char* name = runtime.ClassGetName(klass);
    // "List`1" is the metadata name of List<T>, with one type parameter. Comparing the image as
    // well keeps out a class of the same name from another assembly.
    if (name == nullptr || strcmp(name, "List`1") != 0 || runtime.ClassGetImage(klass) != runtime.GetCorlibImage())
        return nullptr;
    // By name: the installed class library's list declares a constant before
    // its items and its size, so the size is not its second field.
    return runtime.ClassGetFieldFromName(klass, kListSizeFieldName);
}

void FormatUnsupportedEnumMessage(EngineString& outText, ScriptingFieldPtr field)
{
    IScriptingRuntime& runtime = GetScriptingRuntime();
    // Kept in a named string because the c_str() pointer below must stay valid until snprintf is
    // done.
    const EngineString typeName = runtime.TypeGetName(runtime.FieldGetType(field));
    char message[1024];
    snprintf(message, sizeof(message), "Unsupported enum type '%s' used for field '%s' in class '%s'", typeName.c_str(),
             NameOrEmpty(runtime.FieldGetName(field)), NameOrEmpty(runtime.ClassGetName(runtime.FieldGetParent(field))));
    // Replaces earlier content of outText. Very long names are cut at 1023 bytes by the buffer.
    outText = message;
}

// --- Methods --------------------------------------------------------------------------

void MakeScriptingMethod(ScriptingMethod& record, ScriptingMethodPtr method)
{
    // Reset first, so each early return leaves an empty record. Callers recognise failure by a
    // null record.method.
    record = ScriptingMethod();
    if (method == nullptr)
        return;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    int parameterCount = 0;
    bool isInstance = false;
    // A method whose signature can't be read is treated as unusable: the loader's error is logged
    // and the record stays empty.
    if (!runtime.MethodGetSignature(method, parameterCount, isInstance))
    {
        runtime.LogLoaderException();
        return;
    }
    record.method = method;
    record.isInstance = isInstance;
    const uint32_t attributes = runtime.MethodGetFlags(method);
    // A thunk is fetched only for instance methods without parameters that are neither abstract
    // nor special-named, as property accessors are. Other methods keep the thunk of a fresh
    // record, so callers must look at it before use.
    const uint32_t noThunk = kScriptingMethodAttributeAbstract | kScriptingMethodAttributeSpecialName;
    if (isInstance && parameterCount == 0 && (attributes & noThunk) == 0)
        record.thunk = runtime.MethodGetThunk(method);
}

namespace
{
bool MethodMatches(IScriptingRuntime& runtime, ScriptingMethodPtr method, const char* name, int parameterCount, int flags)
{
    const char* methodName = runtime.MethodGetName(method);
    // Comparing the first character rejects most names before strcmp is called. It also reads
    // name[0], so `name` must not be null, which FindScriptingMethod ensures.
    if (methodName == nullptr || methodName[0] != name[0] || strcmp(methodName, name) != 0)
        return false;

    // A parameterCount of -1 accepts any count. The signature is read only when a count matters,
    // so a method with a broken one can still match by name here and is then refused by
    // MakeScriptingMethod.
    const bool needSignature = parameterCount != -1 || (flags & kScriptingMethodNoParameters) != 0;
    int signatureCount = 0;
    bool isInstance = false;
    if (needSignature && !runtime.MethodGetSignature(method, signatureCount, isInstance))
        return false;
    if (parameterCount != -1 && signatureCount != parameterCount)
        return false;

    const uint32_t attributes = runtime.MethodGetFlags(method);
    // An abstract method has no body to run and is passed over, but an abstract special-named one,
    // such as a property accessor, still matches.
    if ((attributes & kScriptingMethodAttributeAbstract) != 0 && (attributes & kScriptingMethodAttributeSpecialName) == 0)
        return false;

    const bool isStatic = (attributes & kScriptingMethodAttributeStatic) != 0;
    if ((flags & kScriptingMethodStaticOnly) != 0 && !isStatic)
        return false;
    if ((flags & kScriptingMethodInstanceOnly) != 0 && isStatic)
        return false;
    // signatureCount is valid here because this flag also forces the signature to be read.
    // Together with a parameterCount above 0 the flag matches nothing.
    if ((flags & kScriptingMethodNoParameters) != 0 && signatureCount != 0)
        return false;
    return true;
}
}

// Searches the class first and then its parents, so an override is found before the method it
// replaces. The record is empty whenever the result is false.
bool FindScriptingMethod(ScriptingMethod& record, ScriptingClassPtr klass, const char* name, int parameterCount, int flags)
{
    record = ScriptingMethod();
    if (name == nullptr)
        return false;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    for (ScriptingClassPtr current = klass; current != nullptr; current = runtime.ClassGetParent(current))
    {
        // Each class needs a fresh iterator, since it belongs to one enumeration.
        void* iterator = nullptr;
        while (ScriptingMethodPtr method = runtime.ClassGetMethods(current, &iterator))
        {
            if (MethodMatches(runtime, method, name, parameterCount, flags))
            {
                MakeScriptingMethod(record, method);
                // The first match ends the search even if its record can't be built; no overload
                // or base method is tried in its place.
                return record.method != nullptr;
            }
        }
        // Tested after the first round, so the class itself is searched in any case.
        if ((flags & kScriptingMethodDontSearchBaseClasses) != 0)
            break;
    }
    return false;
}

ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments,
                                         ScriptingExceptionPtr* exception)
{
    return GetScriptingRuntime().InvokeMethod(method, object, arguments, exception);
}

// Appends without clearing, and leaves out methods whose signature can't be read, so the array may
// be shorter than the class's method list.
void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethod>& outMethods)
{
    if (klass == nullptr)
        return;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    void* iterator = nullptr;
    while (ScriptingMethodPtr method = runtime.ClassGetMethods(klass, &iterator))
    {
        ScriptingMethod record;
        MakeScriptingMethod(record, method);
        if (record.method != nullptr)
            outMethods.push_back(record);
    }
}

// Finds the implementation that this object's class really runs for the method. A null answer from
// the runtime ends as an empty record, because MakeScriptingMethod accepts null.
void ScriptingObjectGetVirtualMethod(ScriptingMethod& record, ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    if (object == nullptr || method == nullptr)
    {
        record = ScriptingMethod();
        return;
    }
    MakeScriptingMethod(record, GetScriptingRuntime().ObjectGetVirtualMethod(object, method));
}

const char* ScriptingMethodGetName(ScriptingMethodPtr method)
{
    return GetScriptingRuntime().MethodGetName(method);
}

// Returns -1 when the signature can't be read, which keeps failure apart from 0 parameters. Don't
// feed it unchecked into FindScriptingMethod, where -1 accepts any count.
int ScriptingMethodGetParamCount(ScriptingMethodPtr method)
{
    int count = 0;
    bool isInstance = false;
    return GetScriptingRuntime().MethodGetSignature(method, count, isInstance) ? count : -1;
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method)
{
    return GetScriptingRuntime().MethodGetReturnType(method);
}

ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int index)
{
    return GetScriptingRuntime().MethodGetParamType(method, index);
}

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute)
{
    return method != nullptr && attribute != nullptr && GetScriptingRuntime().MethodHasAttribute(method, attribute);
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute)
{
    return klass != nullptr && attribute != nullptr && GetScriptingRuntime().ClassHasAttribute(klass, attribute);
}

// --- Garbage-collector handles ----------------------------------------------------------

uint32_t ScriptingGCHandleNew(ScriptingObjectPtr object)
{
    // Handle 0 means "no handle". Freeing it and asking for its target are both harmless, so a
    // null object can pass through all three functions.
    return object != nullptr ? GetScriptingRuntime().GCHandleNew(object) : 0;
}

// The handle comes by value, so the caller's variable keeps the old number and should be set to 0
// to rule out a second free.
void ScriptingGCHandleFree(uint32_t handle)
{
    if (handle != 0)
        GetScriptingRuntime().GCHandleFree(handle);
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(uint32_t handle)
{
    return handle != 0 ? GetScriptingRuntime().GCHandleGetTarget(handle) : nullptr;
}

// --- Liveness ---------------------------------------------------------------------------

ScriptingLivenessState* BeginScriptingLiveness(ScriptingClassPtr filter, size_t hint, ScriptingLivenessCallback callback,
                                              void* userData)
{
    // Starts a pass: the returned state goes to the root and statics functions as needed and
    // finally to EndScriptingLiveness. Those three ignore a null state, so a failed start needs no
    // special path.
    return GetScriptingRuntime().BeginLiveness(filter, hint, callback, userData);
}

void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    if (state != nullptr)
        GetScriptingRuntime().LivenessFromRoot(root, state);
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    if (state != nullptr)
        GetScriptingRuntime().LivenessFromStatics(state);
}

// Hands the state back to the runtime; it must not be used in another liveness call afterwards.
void EndScriptingLiveness(ScriptingLivenessState* state)
{
    if (state != nullptr)
        GetScriptingRuntime().EndLiveness(state);
}

// Takes the string reference itself rather than the address of a slot.
size_t ScriptingRefGetStringLength(ScriptingStringPtr slot)
{
    return slot != nullptr ? GetScriptingRuntime().GetStringLength(slot) : 0;
}

// --- Domains and threads ----------------------------------------------------------------

ScriptingDomainPtr GetCurrentScriptingDomain()
{
    return GetScriptingRuntime().GetCurrentDomain();
}

// Null means that the calling thread isn't attached, which is how RunDefaultConstructor uses the
// same query.
ScriptingThreadPtr GetCurrentScriptingThread()
{
    return GetScriptingRuntime().GetCurrentThread();
}

// The returned thread is what ScriptingThreadDetach expects later, so the caller should keep it.
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain)
{
    return GetScriptingRuntime().ThreadAttach(domain);
}

void ScriptingThreadDetach(ScriptingThreadPtr thread)
{
    GetScriptingRuntime().ThreadDetach(thread);
}

// --- Exception text ---------------------------------------------------------------------

namespace
{
// Reads the next "(at file:line" frame from `cursor` on. A frame lies on one
// line; a drive letter's colon belongs to the file.
bool ReadStackFrame(const EngineString& trace, size_t& cursor, EngineString& file, int& line)
{
    // For "Foo () (at Assets/A.cs:12)" the file starts 4 characters after the opening bracket, the
    // text up to the colon is Assets/A.cs and the line is 12.
    size_t at = trace.find("(at ", cursor);
    if (at == EngineString::npos)
        return false;
    size_t fileStart = at + 4;
    size_t lineEnd = trace.find('\n', fileStart);
    // The last frame may have no newline behind it.
    if (lineEnd == EngineString::npos)
        lineEnd = trace.size();

    size_t searchFrom = fileStart;
    // In "C:/A.cs:7" the second character is a colon, so the search starts behind it and finds the
    // one before the 7.
    if (fileStart + 1 < lineEnd && trace[fileStart + 1] == ':')
        searchFrom = fileStart + 2;
    size_t colon = trace.find(':', searchFrom);
    // A colon beyond the line end belongs to another frame. On false the cursor, file and line
    // keep their values, and the caller's scan ends.
    if (colon == EngineString::npos || colon >= lineEnd)
        return false;

    file.assign(trace, fileStart, colon - fileStart);
    // Slashes are unified because the caller compares the path with the current directory by
    // prefix, which therefore has to use forward slashes too.
    for (char& c : file)
    {
        if (c == '\\')
            c = '/';
    }
    // atoi stops at the first character that isn't a digit, so "12)" gives 12, and a missing
    // number gives 0.
    line = atoi(trace.c_str() + colon + 1);
    // Moving past the colon makes the next call look for a later frame instead of finding this one
    // again.
    cursor = colon + 1;
    return true;
}

bool HasDriveLetter(const EngineString& file)
{
    // Looks only at the second character. A rooted path such as /usr/lib/A.cs has no drive letter
    // and is treated like a relative one.
    return file.size() >= 2 && file[1] == ':';
}
}

bool ExtractFileAndLineFromStackTrace(const char* stackTrace, const char* currentDirectory, EngineString& outFile,
                                      int& outLine)
{
    outFile.clear();
    outLine = 0;
    if (stackTrace == nullptr)
        return false;
    EngineString trace(stackTrace);
    size_t cursor = 0;
    EngineString file;
    int line = 0;
    if (!ReadStackFrame(trace, cursor, file, line))
        return false;

    // An absolute path outside the project (a library frame) gives way to the
    // first later frame that has no drive letter.
    const size_t directoryLength = currentDirectory != nullptr ? strlen(currentDirectory) : 0;
    // With a null or empty directory zero characters are compared, which counts as equal, so the
    // first frame is kept as it stands.
    const bool insideCurrentDirectory = file.compare(0, directoryLength, currentDirectory ? currentDirectory : "") == 0;
    if (!insideCurrentDirectory && HasDriveLetter(file))
    {
        // Held apart from `file`, so that the first frame remains the answer when no later one
        // qualifies. With directory C:/Game, the frames C:/Lib/X.cs:5 and Assets/A.cs:12 give
        // Assets/A.cs and 12.
        EngineString laterFile;
        int laterLine = 0;
        while (ReadStackFrame(trace, cursor, laterFile, laterLine))
        {
            if (!HasDriveLetter(laterFile))
            {
                file = laterFile;
                line = laterLine;
                break;
            }
        }
    }
    outFile = file;
    outLine = line;
    return true;
}

void ExtractScriptingExceptionText(ScriptingExceptionPtr exception, ScriptingExceptionText& outText)
{
    IScriptingRuntime& runtime = GetScriptingRuntime();
    ScriptingStringPtr messageString = nullptr;
    ScriptingStringPtr stackTraceString = nullptr;
    ScriptingExceptionPtr thrown = nullptr;
    runtime.GetExceptionMessageAndStackTrace(exception, messageString, stackTraceString, thrown);
    // Reading the message or trace can run managed code that throws in turn. That is logged with
    // the second exception's class, and outText keeps whatever the caller had in it.
    if (thrown != nullptr)
    {
        EngineString message("Couldn't extract exception string from exception (another exception of class '");
        message += NameOrEmpty(runtime.ClassGetName(runtime.ObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(thrown))));
        message += "' was thrown while processing the stack trace)";
        ErrorString(message.c_str());
        return;
    }

    // From here on each field is overwritten or reset, so a reused outText carries nothing over
    // from an earlier exception.
    outText.message = ScriptingStringToUtf8(messageString);
    outText.processedStackTrace.clear();
    outText.rawStackTrace.clear();
    outText.reserved = 0;
    outText.file.clear();
    outText.line = 0;

    // An exception without a trace ends here, with its message as the only text.
    if (stackTraceString == nullptr || runtime.GetStringLength(stackTraceString) == 0)
        return;
    outText.rawStackTrace = ScriptingStringToUtf8(stackTraceString);
    // The raw trace is kept beside the processed one; file and line are read from the processed
    // text.
    outText.processedStackTrace = runtime.PostprocessStacktrace(outText.rawStackTrace.c_str());

    // File and line need the file system: its current directory is the data
    // folder, known once the file system is up.
    EngineString currentDirectory = GetDataFolder();
    // Without a directory, library frames couldn't be told from project frames, so file and line
    // stay empty while the message and both traces are already filled in.
    if (currentDirectory.empty())
        return;
    // A trace that names no frame leaves an empty file and line 0, which is the answer.
    (void)ExtractFileAndLineFromStackTrace(outText.processedStackTrace.c_str(), currentDirectory.c_str(), outText.file,
                                     outText.line);
}
