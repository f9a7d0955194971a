/*
 * Implements the scripting runtime interface in memory, so the helpers can be tested with no
 * managed runtime present. A test first registers classes, methods, objects and strings through
 * the Add and Make functions, which return pointers into deques or the same pointers cast to
 * opaque handles. The overrides cast those handles back, read the records behind them, and bump
 * counters or append to lists that the test inspects afterwards. Switches and preset results are
 * public fields and have to be set before the helper call they should influence. No function here
 * removes a record, so handles stay valid for the life of the fake.
 */
#pragma once
// A recording stand-in for the managed runtime: objects are plain C++
// records behind the opaque handles, and every call the helpers make that
// matters to a test is recorded.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

// Stays consistent only when built through AddMethod, which derives isInstance from the static bit
// in flags. Clearing signatureLoads afterwards makes MethodGetSignature fail for this one method.
struct FakeMethod
{
    std::string name;
    uint32_t flags = 0;
    int parameterCount = 0;
    bool isInstance = true;
    bool signatureLoads = true;
};

// Holds just the methods declared on this class, in registration order. Inherited ones are reached
// by following parent, which is null at the root.
struct FakeClass
{
    std::string namespaze;
    std::string name;
    FakeClass* parent = nullptr;
    std::vector<FakeMethod*> methods;
    uintptr_t userData = 0;
};

struct FakeObject
{
    FakeClass* klass = nullptr;
    int instanceID = 0;
};

struct FakeString
{
    std::u16string units;
};

// length is the product of all entries in lengths, so a 2 x 3 x 5 array has length 30 and elements
// lie in one flat block.
struct FakeArray
{
    FakeClass* elementClass = nullptr;
    std::vector<size_t> lengths;
    std::vector<uint64_t> storage; // 8-byte aligned element bytes
    size_t length = 0;
};

// Filled in two ways: MakeException sets the class but no namespace or image, while
// CreateException sets names and image but leaves object.klass null.
struct FakeException
{
    FakeObject object; // first, so the exception is also an object
    std::string namespaze;
    std::string name;
    std::string message;
    void* image = nullptr;
};

// Expects well-formed UTF-8, since the lead byte alone decides the sequence length. For E2 82 AC
// the lead gives 2 with two bytes to follow, then 0x82, then 0x20AC, which is pushed as one unit.
// Embedded NULs are kept because length rules, not a terminator.
inline std::u16string Utf8ToUtf16(const char* text, size_t length)
{
    std::u16string out;
    for (size_t i = 0; i < length;)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code;
        size_t extra;
        if (c < 0x80) { code = c; extra = 0; }
        else if (c < 0xE0) { code = c & 0x1F; extra = 1; }
        else if (c < 0xF0) { code = c & 0x0F; extra = 2; }
        else { code = c & 0x07; extra = 3; }
        // The second condition stops a sequence cut off by length from reading past the end; the
        // bytes present still form a code.
        for (size_t k = 1; k <= extra && i + k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += extra + 1;
        if (code >= 0x10000)
        {
            // Codes above the 16-bit range become a surrogate pair. U+1F600 leaves 0xF600, whose
            // upper bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
        {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// Inverse of Utf8ToUtf16 for well-formed text: 0x00E9 becomes C3 A9, and the pair D83D DE00
// becomes F0 9F 98 80.
inline std::string Utf16ToUtf8(const std::u16string& units)
{
    std::string out;
    for (size_t i = 0; i < units.size(); ++i)
    {
        uint32_t code = units[i];
        // A high surrogate consumes the next unit too, which is taken to be the low half without a
        // check. The size test keeps a high surrogate at the very end from reading beyond the
        // string.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size())
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        if (code < 0x80)
            out.push_back(static_cast<char>(code));
        else if (code < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

// Calls not overridden here fall back to the NullScriptingRuntime behaviour.
class FakeScriptingRuntime : public NullScriptingRuntime
{
public:
    // --- Handles ------------------------------------------------------------
    template<class T, class Handle>
    static T* As(Handle handle) { return reinterpret_cast<T*>(handle); }

    // Bypasses newStringCalls and failNewString, so a test can prepare strings without disturbing
    // the counts or being stopped by a simulated failure.
    ScriptingStringPtr MakeString(const std::u16string& units)
    {
        strings.push_back(FakeString{units});
        return reinterpret_cast<ScriptingStringPtr>(&strings.back());
    }
    ScriptingStringPtr MakeString(const char* utf8) { return MakeString(Utf8ToUtf16(utf8, strlen(utf8))); }
    static std::string Text(ScriptingStringPtr string) { return Utf16ToUtf8(As<FakeString>(string)->units); }

    // Two classes may share a name and namespace; GetEngineClass then finds the one added first.
    // The parent has to belong to a fake that lives as long as this one.
    FakeClass* AddClass(const char* namespaze, const char* name, FakeClass* parent = nullptr)
    {
        classes.push_back(FakeClass());
        classes.back().namespaze = namespaze;
        classes.back().name = name;
        classes.back().parent = parent;
        return &classes.back();
    }
    // Order of registration is the order ClassGetMethods reports, so it decides which overload a
    // search meets first.
    FakeMethod* AddMethod(FakeClass* klass, const char* name, int parameterCount, uint32_t flags = 0)
    {
        methods.push_back(FakeMethod());
        FakeMethod& method = methods.back();
        method.name = name;
        method.parameterCount = parameterCount;
        method.flags = flags;
        // Derived once, here; changing flags on the returned record later does not update it.
        method.isInstance = (flags & kScriptingMethodAttributeStatic) == 0;
        klass->methods.push_back(&method);
        return &method;
    }
    static ScriptingClassPtr Handle(FakeClass* klass) { return reinterpret_cast<ScriptingClassPtr>(klass); }
    static ScriptingMethodPtr Handle(FakeMethod* method) { return reinterpret_cast<ScriptingMethodPtr>(method); }

    ScriptingObjectPtr MakeObject(FakeClass* klass, int instanceID = 0)
    {
        objects.push_back(FakeObject{klass, instanceID});
        return reinterpret_cast<ScriptingObjectPtr>(&objects.back());
    }
    // Use this one, not CreateException, when the code under test will ask for the exception's
    // class, because only here is object.klass set.
    ScriptingExceptionPtr MakeException(FakeClass* klass, const char* message = "")
    {
        exceptions.push_back(FakeException());
        exceptions.back().object.klass = klass;
        exceptions.back().name = klass ? klass->name : "";
        exceptions.back().message = message;
        return reinterpret_cast<ScriptingExceptionPtr>(&exceptions.back());
    }

    // --- Strings --------------------------------------------------------------
    ScriptingStringPtr NewStringUtf8(const char* utf8, size_t byteCount) override
    {
        // Counted before the failure switch is looked at, so refused requests show up in the
        // counter as well.
        ++newStringCalls;
        if (failNewString)
            return nullptr;
        return MakeString(Utf8ToUtf16(utf8, byteCount));
    }
    ScriptingStringPtr NewStringUtf16(const uint16_t* units, size_t count) override
    {
        ++newStringCalls;
        if (failNewString)
            return nullptr;
        return MakeString(std::u16string(reinterpret_cast<const char16_t*>(units), count));
    }
    // Made on first use and then shared, so tests can compare handles for identity. It goes
    // through MakeString, which keeps it available while failNewString is set.
    ScriptingStringPtr GetEmptyString() override
    {
        if (emptyString == nullptr)
            emptyString = MakeString(u"");
        return emptyString;
    }
    size_t GetStringLength(ScriptingStringPtr string) override { return As<FakeString>(string)->units.size(); }
    const uint16_t* GetStringChars(ScriptingStringPtr string) override
    {
        return reinterpret_cast<const uint16_t*>(As<FakeString>(string)->units.data());
    }
    // Each buffer returned is entered in liveBuffers and must come back through FreeRuntimeBuffer.
    // The extra byte copies the terminator, since callers receive no length.
    char* StringToUtf8(ScriptingStringPtr string) override
    {
        ++stringToUtf8Calls;
        if (failStringToUtf8)
            return nullptr;
        std::string text = Text(string);
        char* buffer = static_cast<char*>(malloc(text.size() + 1));
        memcpy(buffer, text.c_str(), text.size() + 1);
        liveBuffers.push_back(buffer);
        return buffer;
    }
    // Releases a buffer only if it is still listed as live. A second free of the same pointer, or
    // a pointer from elsewhere, is counted in badFrees and never reaches free, so the mistake
    // surfaces as a test failure and not as heap corruption.
    void FreeRuntimeBuffer(void* buffer) override
    {
        for (size_t i = 0; i < liveBuffers.size(); ++i)
        {
            if (liveBuffers[i] == buffer)
            {
                liveBuffers.erase(liveBuffers.begin() + i);
                free(buffer);
                return;
            }
        }
        ++badFrees;
    }

    // --- Arrays ---------------------------------------------------------------
    ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, size_t length) override
    {
        const size_t lengths[1] = {length};
        return NewArrayWithRank(elementClass, lengths, 1);
    }
    // Multiplies the lengths into one flat size; lengths 3 and 4 give 12 elements. A zero in any
    // dimension gives an array of length 0.
    ScriptingArrayPtr NewArrayWithRank(ScriptingClassPtr elementClass, const size_t* lengths, int rank) override
    {
        arrays.push_back(FakeArray());
        FakeArray& array = arrays.back();
        array.elementClass = As<FakeClass>(elementClass);
        array.length = 1;
        for (int i = 0; i < rank; ++i)
        {
            array.lengths.push_back(lengths[i]);
            array.length *= lengths[i];
        }
        // Two words per element, all zero, so unset object slots read as null. The additional word
        // keeps the data pointer non-null for an empty array. Element size is not passed in, hence
        // the fixed allowance.
        array.storage.assign(array.length * 2 + 1, 0); // room for 16-byte elements
        return reinterpret_cast<ScriptingArrayPtr>(&array);
    }
    size_t GetArrayLength(ScriptingArrayPtr array) override
    {
        ++arrayLengthCalls;
        return As<FakeArray>(array)->length;
    }
    void* GetArrayData(ScriptingArrayPtr array) override { return As<FakeArray>(array)->storage.data(); }
    // Writes with a pointer-sized stride and without a bounds check; the counter proves the store
    // went through the runtime.
    void ArraySetObject(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr object) override
    {
        ++arraySetObjectCalls;
        reinterpret_cast<ScriptingObjectPtr*>(GetArrayData(array))[index] = object;
    }

    // --- Exceptions -------------------------------------------------------------
    ScriptingImagePtr GetCorlibImage() override { return corlibImage; }
    ScriptingImagePtr GetEngineImage() override { return engineImage; }
    // The failure switch gives null and records nothing. On success the image and names are kept
    // as passed, without looking up a registered class.
    ScriptingExceptionPtr CreateException(ScriptingImagePtr image, const char* namespaze, const char* name,
                                          const char* message) override
    {
        if (failCreateException)
            return nullptr;
        exceptions.push_back(FakeException());
        FakeException& exception = exceptions.back();
        exception.image = image;
        exception.namespaze = namespaze;
        exception.name = name;
        exception.message = message;
        return reinterpret_cast<ScriptingExceptionPtr>(&exception);
    }
    // Only notes the exception and returns normally, so control goes back to the code that raised
    // it.
    void RaisePendingException(ScriptingExceptionPtr exception) override
    {
        raised.push_back(As<FakeException>(exception));
    }
    void LogException(ScriptingExceptionPtr exception, int contextInstanceID) override
    {
        loggedExceptions.push_back(As<FakeException>(exception));
        loggedExceptionContexts.push_back(contextInstanceID);
    }
    void LogLoaderException() override { ++loaderExceptionLogs; }
    // When the helper is switched off the out parameters are left untouched. Otherwise all three
    // are written, including nulls, and a non-null thrown is how a test simulates the helper
    // itself failing.
    bool GetExceptionMessageAndStackTrace(ScriptingExceptionPtr, ScriptingStringPtr& message,
                                          ScriptingStringPtr& stackTrace, ScriptingExceptionPtr& thrown) override
    {
        if (!hasExceptionHelper)
            return false;
        message = exceptionMessage;
        stackTrace = exceptionStackTrace;
        thrown = exceptionHelperThrows;
        return true;
    }
    EngineString PostprocessStacktrace(const char* rawStackTrace) override
    {
        // Stored as a std::string copy, so the record outlives the runtime buffer the caller may
        // free right after.
        postprocessInputs.push_back(rawStackTrace);
        return EngineString(processedStackTrace.c_str());
    }

    // --- Classes and objects ------------------------------------------------------
    ScriptingClassPtr GetEngineClass(const char* namespaze, const char* name) override
    {
        // Namespace and name must both match exactly. Any registered class can be found, whatever
        // its namespace.
        for (FakeClass& klass : classes)
        {
            if (klass.namespaze == namespaze && klass.name == name)
                return Handle(&klass);
        }
        return nullptr;
    }
    const char* ClassGetName(ScriptingClassPtr klass) override { return klass ? As<FakeClass>(klass)->name.c_str() : nullptr; }
    ScriptingClassPtr ClassGetParent(ScriptingClassPtr klass) override { return Handle(As<FakeClass>(klass)->parent); }
    void ClassSetUserData(ScriptingClassPtr klass, uintptr_t value) override { As<FakeClass>(klass)->userData = value; }
    ScriptingClassPtr ObjectGetClass(ScriptingObjectPtr object) override { return Handle(As<FakeObject>(object)->klass); }
    int GetObjectInstanceID(ScriptingObjectPtr object) override { return As<FakeObject>(object)->instanceID; }

    // --- Methods ------------------------------------------------------------------
    ScriptingMethodPtr ClassGetMethods(ScriptingClassPtr klass, void** iterator) override
    {
        // The iterator slot holds the index of the next method disguised as a pointer: null means
        // 0, and after the first call it holds 1. At the end it is left as it is, so further calls
        // keep returning null.
        FakeClass* fake = As<FakeClass>(klass);
        size_t next = reinterpret_cast<size_t>(*iterator);
        if (next >= fake->methods.size())
            return nullptr;
        *iterator = reinterpret_cast<void*>(next + 1);
        return Handle(fake->methods[next]);
    }
    const char* MethodGetName(ScriptingMethodPtr method) override { return As<FakeMethod>(method)->name.c_str(); }
    uint32_t MethodGetFlags(ScriptingMethodPtr method) override { return As<FakeMethod>(method)->flags; }
    // On failure the outputs are not written, so the caller may not read them.
    bool MethodGetSignature(ScriptingMethodPtr method, int& outParameterCount, bool& outIsInstance) override
    {
        FakeMethod* fake = As<FakeMethod>(method);
        if (!fake->signatureLoads)
            return false;
        outParameterCount = fake->parameterCount;
        outIsInstance = fake->isInstance;
        return true;
    }
    // Runs no code: it records the pair of method and target at the same index in two lists,
    // ignores the arguments and returns null.
    ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, void**,
                                    ScriptingExceptionPtr* exception) override
    {
        invokedMethods.push_back(As<FakeMethod>(method));
        invokedObjects.push_back(object);
        // Overwritten even when nothing is to be thrown, which clears a stale value in the
        // caller's variable.
        if (exception != nullptr)
            *exception = invokeThrows;
        return nullptr;
    }

    // --- Threads --------------------------------------------------------------------
    ScriptingThreadPtr GetCurrentThread() override
    {
        return threadAttached ? reinterpret_cast<ScriptingThreadPtr>(&threadToken) : nullptr;
    }

    // --- Configuration and records ------------------------------------------------------
    ScriptingImagePtr corlibImage = reinterpret_cast<ScriptingImagePtr>(&imageTokens[0]);
    // Both image handles are addresses of distinct tokens, enough to tell them apart. The tokens
    // are declared further down, which is fine because only their addresses are taken here.
    ScriptingImagePtr engineImage = reinterpret_cast<ScriptingImagePtr>(&imageTokens[1]);
    bool failNewString = false;
    bool failStringToUtf8 = false;
    bool failCreateException = false;
    bool threadAttached = true;
    bool hasExceptionHelper = true;
    ScriptingStringPtr exceptionMessage = nullptr;
    ScriptingStringPtr exceptionStackTrace = nullptr;
    ScriptingExceptionPtr exceptionHelperThrows = nullptr;
    ScriptingExceptionPtr invokeThrows = nullptr;
    std::string processedStackTrace;

    int newStringCalls = 0;
    int stringToUtf8Calls = 0;
    int arrayLengthCalls = 0;
    int arraySetObjectCalls = 0;
    int badFrees = 0;
    int loaderExceptionLogs = 0;
    std::vector<char*> liveBuffers;
    std::vector<FakeException*> raised;
    std::vector<FakeException*> loggedExceptions;
    std::vector<int> loggedExceptionContexts;
    std::vector<std::string> postprocessInputs;
    std::vector<FakeMethod*> invokedMethods;
    std::vector<ScriptingObjectPtr> invokedObjects;

    // Deques keep element addresses stable as they grow.
    std::deque<FakeString> strings;
    std::deque<FakeClass> classes;
    std::deque<FakeMethod> methods;
    std::deque<FakeObject> objects;
    std::deque<FakeArray> arrays;
    std::deque<FakeException> exceptions;

    // Frees what the code under test failed to return, so a failed test does not leak as well. The
    // fixture checks liveBuffers before this runs.
    ~FakeScriptingRuntime() override
    {
        for (char* buffer : liveBuffers)
            free(buffer);
    }

private:
    int imageTokens[2] = {0, 0};
    int threadToken = 0;
    ScriptingStringPtr emptyString = nullptr;
};
