/*
 * Implements the scripting runtime interface on Mono's embedding API, by casting the opaque
 * handles to Mono's types and forwarding the calls. Calls that create managed objects use the
 * calling thread's current domain and answer null on a thread without one. SetEngineObjectClass
 * must run before the instance ID and cached pointer accessors have any effect, since it finds the
 * field offsets they use. Class tags live in a map with a per-thread table in front, kept in step
 * by a generation counter. The engine image and the common classes come from MonoManager, so
 * look-ups through them answer null while there is no manager.
 */
#include "Runtime/Mono/Embedding/ScriptingRuntimeMono.h"

#include <atomic>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Serialization/LivenessWalker.h"

namespace
{
MonoScriptingRuntime s_MonoScriptingRuntime;

MonoObject* AsObject(ScriptingObjectPtr object)
{
    return reinterpret_cast<MonoObject*>(object);
}

MonoType* AsType(ScriptingTypePtr type)
{
    return reinterpret_cast<MonoType*>(type);
}

MonoClassField* AsField(ScriptingFieldPtr field)
{
    return reinterpret_cast<MonoClassField*>(field);
}

// The domain belongs to the calling thread, and is null on a thread not attached to the runtime.
// The creating methods test for that before they call Mono.
MonoDomain* CurrentDomain()
{
    return mono_domain_get();
}

// Takes over `info` and frees it, so callers can pass the result of a mono_custom_attrs_from_ call
// straight in and must not use it again. Null means there are no attributes to look at.
bool HasCustomAttribute(MonoCustomAttrInfo* info, ScriptingClassPtr attribute)
{
    if (info == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(info, AsClass(attribute)) != 0;
    mono_custom_attrs_free(info);
    return has;
}
}

MonoScriptingRuntime& GetMonoScriptingRuntime()
{
    return s_MonoScriptingRuntime;
}

void MonoScriptingRuntime::SetEngineObjectClass(ScriptingClassPtr klass)
{
    // Both offsets are reset first. A null class, or one with fewer than two instance fields,
    // leaves -1 behind, and the accessors that need the offset then do nothing or answer 0 or
    // null.
    m_InstanceIDOffset = -1;
    m_CachedPtrOffset = -1;
    if (klass == nullptr)
        return;
    // The first two instance fields, in declaration order (the class is
    // laid out sequentially).
    void* iterator = nullptr;
    int found = 0;
    while (MonoClassField* field = mono_class_get_fields(AsClass(klass), &iterator))
    {
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
            continue;
        // For a class that declares a static, an int and a pointer, the static is skipped, the int
        // gives the instance ID offset and the pointer the cached one. Changing the order of the
        // managed fields would make the accessors read the wrong ones. Mono counts the offsets
        // from the start of the object, header included, so they are added directly to the
        // object's address.
        if (found == 0)
            m_InstanceIDOffset = static_cast<int>(mono_field_get_offset(field));
        else
            m_CachedPtrOffset = static_cast<int>(mono_field_get_offset(field));
        if (++found == 2)
            break;
    }
}

// --- Strings ------------------------------------------------------------------------

ScriptingStringPtr MonoScriptingRuntime::NewStringUtf8(const char* utf8, size_t byteCount)
{
    MonoDomain* domain = CurrentDomain();
    if (domain == nullptr)
        return nullptr;
    // The runtime answers null for text that is not valid UTF-8.
    return reinterpret_cast<ScriptingStringPtr>(mono_string_new_len(domain, utf8, static_cast<unsigned>(byteCount)));
}

// `count` is in UTF-16 units, not bytes or characters: a character outside the basic plane takes
// two.
ScriptingStringPtr MonoScriptingRuntime::NewStringUtf16(const uint16_t* units, size_t count)
{
    MonoDomain* domain = CurrentDomain();
    if (domain == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingStringPtr>(
        mono_string_new_utf16(domain, reinterpret_cast<const mono_unichar2*>(units), static_cast<int32_t>(count)));
}

ScriptingStringPtr MonoScriptingRuntime::GetEmptyString()
{
    MonoDomain* domain = CurrentDomain();
    return domain != nullptr ? reinterpret_cast<ScriptingStringPtr>(mono_string_empty(domain)) : nullptr;
}

// Counts UTF-16 units, matching the buffer GetStringChars returns. The string is not tested for
// null.
size_t MonoScriptingRuntime::GetStringLength(ScriptingStringPtr string)
{
    return static_cast<size_t>(mono_string_length(reinterpret_cast<MonoString*>(string)));
}

// Points into the managed string, not at a copy. The pointer is good only while the string is kept
// alive, and must not be written through, as strings are immutable to managed code.
const uint16_t* MonoScriptingRuntime::GetStringChars(ScriptingStringPtr string)
{
    return reinterpret_cast<const uint16_t*>(mono_string_chars(reinterpret_cast<MonoString*>(string)));
}

// The result is a buffer allocated by Mono that the caller must hand to FreeRuntimeBuffer. Null
// means the conversion failed, for instance on a surrogate without its partner.
char* MonoScriptingRuntime::StringToUtf8(ScriptingStringPtr string)
{
    MonoError error;
    char* text = mono_string_to_utf8_checked(reinterpret_cast<MonoString*>(string), &error);
    if (!mono_error_ok(&error))
    {
        // A failed MonoError can own memory of its own, which only the cleanup gives back.
        mono_error_cleanup(&error);
        return nullptr;
    }
    return text;
}

void MonoScriptingRuntime::FreeRuntimeBuffer(void* buffer)
{
    // Pairs with Mono's own allocator, so only buffers that came from Mono belong here, not ones
    // from the engine's allocators.
    mono_free(buffer);
}

// --- Arrays -------------------------------------------------------------------------

ScriptingArrayPtr MonoScriptingRuntime::NewArray(ScriptingClassPtr elementClass, size_t length)
{
    MonoDomain* domain = CurrentDomain();
    if (domain == nullptr || elementClass == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingArrayPtr>(mono_array_new(domain, AsClass(elementClass), length));
}

ScriptingArrayPtr MonoScriptingRuntime::NewArrayWithRank(ScriptingClassPtr elementClass, const size_t* lengths, int rank)
{
    MonoDomain* domain = CurrentDomain();
    // The limit of 3 is the size of the array below; a higher rank would write past its end.
    if (domain == nullptr || elementClass == nullptr || rank < 1 || rank > 3)
        return nullptr;
    uintptr_t sizes[3] = {0, 0, 0};
    // Lengths {4, 5} with rank 2 become {4, 5, 0}. Mono reads only as many sizes as the array
    // class has dimensions, so the last 0 is not used.
    for (int i = 0; i < rank; ++i)
        sizes[i] = lengths[i];
    MonoClass* arrayClass = mono_array_class_get(AsClass(elementClass), static_cast<uint32_t>(rank));
    // The null stands for the lower bounds, so every dimension starts at index 0.
    return reinterpret_cast<ScriptingArrayPtr>(mono_array_new_full(domain, arrayClass, sizes, nullptr));
}

size_t MonoScriptingRuntime::GetArrayLength(ScriptingArrayPtr array)
{
    // For an array of several dimensions this is the total number of elements: 20 for one of 4 by
    // 5.
    return mono_array_length(reinterpret_cast<MonoArray*>(array));
}

void* MonoScriptingRuntime::GetArrayData(ScriptingArrayPtr array)
{
    // Element 0 starts where the array's data does whatever the element
    // size, so the class and its element size need not be looked up: the
    // layout calls view several arrays each.
    return mono_array_addr_with_size(reinterpret_cast<MonoArray*>(array), 0, 0);
}

void MonoScriptingRuntime::ArraySetObject(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr object)
{
    MonoArray* monoArray = reinterpret_cast<MonoArray*>(array);
    // The slot lies at index times the pointer size, so index 3 is 24 bytes into the data on a
    // 64-bit build. The barrier tells the collector of the new reference; a plain write could let
    // it miss the object. Neither the index nor the object's type is checked, unlike in a managed
    // store.
    mono_gc_wbarrier_set_arrayref(monoArray, mono_array_addr_with_size(monoArray, sizeof(MonoObject*), index),
                                  AsObject(object));
}

void MonoScriptingRuntime::StoreReference(ScriptingObjectPtr* slot, ScriptingObjectPtr object)
{
    // For a reference slot inside a managed object. As with array elements, the store goes through
    // the barrier so that a generational collector learns of it.
    mono_gc_wbarrier_generic_store(slot, AsObject(object));
}

ScriptingClassPtr MonoScriptingRuntime::GetArrayClass(ScriptingClassPtr elementClass, int rank)
{
    return reinterpret_cast<ScriptingClassPtr>(mono_array_class_get(AsClass(elementClass), static_cast<uint32_t>(rank)));
}

// Takes the array class, while GetClassArrayElementSize takes the class of the element. For int[]
// the first is given int[], the second int, and both answer 4.
int MonoScriptingRuntime::GetArrayElementSize(ScriptingClassPtr arrayClass)
{
    return mono_array_element_size(AsClass(arrayClass));
}

int MonoScriptingRuntime::GetClassArrayElementSize(ScriptingClassPtr klass)
{
    return mono_class_array_element_size(AsClass(klass));
}

// --- Exceptions -----------------------------------------------------------------------

ScriptingImagePtr MonoScriptingRuntime::GetCorlibImage()
{
    return reinterpret_cast<ScriptingImagePtr>(mono_get_corlib());
}

ScriptingImagePtr MonoScriptingRuntime::GetEngineImage()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetEngineImage() : nullptr;
}

ScriptingExceptionPtr MonoScriptingRuntime::CreateException(ScriptingImagePtr image, const char* namespaze,
                                                            const char* name, const char* message)
{
    if (image == nullptr || CurrentDomain() == nullptr)
        return nullptr;
    MonoImage* monoImage = reinterpret_cast<MonoImage*>(image);
    // Creating an exception by name presumes that the class exists, so it is looked up first and a
    // missing one answers null. The exception is only made here, not raised.
    if (mono_class_from_name(monoImage, namespaze, name) == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingExceptionPtr>(mono_exception_from_name_msg(monoImage, namespaze, name, message));
}

// Does not unwind the native caller. The exception is left pending for the thread and surfaces in
// managed code once the internal call returns, so the calling body must still return by itself.
void MonoScriptingRuntime::RaisePendingException(ScriptingExceptionPtr exception)
{
    // The first raise of a body stands: later ones only follow from it.
    mono_runtime_set_pending_exception(reinterpret_cast<MonoException*>(exception), false);
}

void MonoScriptingRuntime::LogException(ScriptingExceptionPtr exception, int contextInstanceID)
{
    LogScriptingExceptionWithInstanceID(exception, contextInstanceID);
}

void MonoScriptingRuntime::LogLoaderException()
{
    ErrorString("A method's signature could not be loaded by the managed runtime");
}

bool MonoScriptingRuntime::GetExceptionMessageAndStackTrace(ScriptingExceptionPtr exception, ScriptingStringPtr& message,
                                                            ScriptingStringPtr& stackTrace, ScriptingExceptionPtr& thrown)
{
    // Cleared before the early exits, so a false answer leaves all three outputs null.
    message = nullptr;
    stackTrace = nullptr;
    thrown = nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    const ScriptingMethod& extract = manager->GetCommonClasses().stackTraceUtility_ExtractStringFromExceptionInternal;
    if (extract.method == nullptr)
        return false;
    // Mono's invoke takes a reference argument as the object pointer itself, and an out parameter
    // as the address of its slot. The helper therefore writes both strings straight into the
    // caller's variables.
    void* args[3] = {exception, &message, &stackTrace};
    MonoObject* helperException = nullptr;
    mono_runtime_invoke(AsMethod(extract.method), nullptr, args, &helperException);
    // True means only that the helper was invoked. If the helper itself threw, its exception is in
    // `thrown`, and the strings may not have been filled, so callers should look at that first.
    thrown = reinterpret_cast<ScriptingExceptionPtr>(helperException);
    return true;
}

EngineString MonoScriptingRuntime::PostprocessStacktrace(const char* rawStackTrace)
{
    // Starts as a copy of the raw text, which is the answer when there is no manager to rework it.
    // A null trace becomes an empty string.
    EngineString result(rawStackTrace != nullptr ? rawStackTrace : "");
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->PostprocessStackTrace(rawStackTrace, result);
    return result;
}

// --- Classes ------------------------------------------------------------------------------

ScriptingClassPtr MonoScriptingRuntime::FindAssemblyClass(const char* assemblyFile, const char* namespaze, const char* name)
{
    // Corlib comes straight from Mono, so its classes are found even without a manager. The
    // comparison is exact: the name must carry its extension and be in lower case.
    if (assemblyFile != nullptr && strcmp(assemblyFile, "mscorlib.dll") == 0)
        return reinterpret_cast<ScriptingClassPtr>(mono_class_from_name(mono_get_corlib(), namespaze, name));
    MonoManager* manager = GetMonoManagerPtr();
    // GetScriptingClass takes the name before the namespace, the reverse of this method's order.
    // Both are plain strings, so the compiler would not notice a swap.
    return manager != nullptr ? manager->GetScriptingClass(name, namespaze, assemblyFile) : nullptr;
}

ScriptingClassPtr MonoScriptingRuntime::ClassFromImage(ScriptingImagePtr image, const char* namespaze, const char* name)
{
    if (image == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingClassPtr>(mono_class_from_name(reinterpret_cast<MonoImage*>(image), namespaze, name));
}

ScriptingClassPtr MonoScriptingRuntime::GetEngineClass(const char* namespaze, const char* name)
{
    return ClassFromImage(GetEngineImage(), namespaze, name);
}

// Null gives an empty string and not a null pointer, so the result can go straight to strcmp or a
// log call. ClassGetNamespace, MethodGetName and FieldGetName do the same.
const char* MonoScriptingRuntime::ClassGetName(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_name(AsClass(klass)) : "";
}

const char* MonoScriptingRuntime::ClassGetNamespace(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_namespace(AsClass(klass)) : "";
}

ScriptingClassPtr MonoScriptingRuntime::ClassGetParent(ScriptingClassPtr klass)
{
    return klass != nullptr ? reinterpret_cast<ScriptingClassPtr>(mono_class_get_parent(AsClass(klass))) : nullptr;
}

ScriptingImagePtr MonoScriptingRuntime::ClassGetImage(ScriptingClassPtr klass)
{
    return klass != nullptr ? reinterpret_cast<ScriptingImagePtr>(mono_class_get_image(AsClass(klass))) : nullptr;
}

bool MonoScriptingRuntime::ClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    if (klass == nullptr || other == nullptr)
        return false;
    // The last argument makes implemented interfaces count as well. A class also counts as a
    // subclass of itself, so asking about the base class with itself answers true.
    return mono_class_is_subclass_of(AsClass(klass), AsClass(other), true) != 0;
}

namespace
{
// Moves on at every write of a tag, so the per-thread tables of recent
// look-ups in front of the map (ClassGetUserData) are refilled. One for the
// process: a runtime made after another must not meet its answers.
std::atomic<uint64_t> s_ClassUserDataGeneration{1};
}

void MonoScriptingRuntime::ClassSetUserData(ScriptingClassPtr klass, uintptr_t value)
{
    if (klass != nullptr)
    {
        // The map is written before the generation moves on. The other way round, a thread could
        // refill its table with the old tag under the new generation and go on answering it.
        m_ClassUserData[klass] = value;
        s_ClassUserDataGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
}

void MonoScriptingRuntime::ClearClassUserData()
{
    m_ClassUserData.clear();
    // The recent tables of other threads cannot be reached from here; each one empties itself when
    // its thread next asks and sees the new generation.
    s_ClassUserDataGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// Every component query by type asks for its class's tag, and a layout
// rebuild asks a few classes over and over: a small per-thread table of the
// recent answers stands in front of the map, emptied when a tag is written.
uintptr_t MonoScriptingRuntime::ClassGetUserData(ScriptingClassPtr klass)
{
    struct RecentTags
    {
        // Starts at 0 while the shared counter starts at 1, so the first query on a thread always
        // resets its table.
        uint64_t generation = 0;
        ScriptingClassPtr classes[8] = {};
        uintptr_t tags[8] = {};
    };
    thread_local RecentTags s_Recent;
    const uint64_t generation = s_ClassUserDataGeneration.load(std::memory_order_acquire);
    if (s_Recent.generation != generation)
        s_Recent = RecentTags{generation, {}, {}};
    // Handles are addresses of aligned structures, so their low four bits say little and are
    // dropped; the next three pick one of 8 slots. For example 0x7f10a0 gives slot 2, and so does
    // 0x7f1120, in which case the later query replaces the earlier answer.
    const size_t slot = (reinterpret_cast<uintptr_t>(klass) >> 4) & 7;
    // An empty slot holds a null class, so null is kept from matching one and goes to the map.
    // ClassSetUserData does not store null, so its answer is 0.
    if (klass != nullptr && s_Recent.classes[slot] == klass)
        return s_Recent.tags[slot];
    auto it = m_ClassUserData.find(klass);
    // 0 stands for a class without a tag, so a stored tag of 0 cannot be told from none. The
    // missing answer is remembered too, which is why even the first tag of a class must move the
    // generation on.
    const uintptr_t tag = it != m_ClassUserData.end() ? it->second : 0;
    s_Recent.classes[slot] = klass;
    s_Recent.tags[slot] = tag;
    return tag;
}

// --- Objects --------------------------------------------------------------------------------

ScriptingClassPtr MonoScriptingRuntime::ObjectGetClass(ScriptingObjectPtr object)
{
    return reinterpret_cast<ScriptingClassPtr>(mono_object_get_class(AsObject(object)));
}

// Allocates the object with its fields zeroed but runs no constructor. ObjectInitDefault runs the
// parameterless one as a separate step, so native code can set fields such as the instance ID in
// between.
ScriptingObjectPtr MonoScriptingRuntime::ObjectNew(ScriptingClassPtr klass)
{
    MonoDomain* domain = CurrentDomain();
    if (domain == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingObjectPtr>(mono_object_new(domain, AsClass(klass)));
}

int MonoScriptingRuntime::GetObjectInstanceID(ScriptingObjectPtr object)
{
    if (m_InstanceIDOffset < 0)
        return 0;
    int value = 0;
    // Reads raw memory at the offset without looking at the object's class. The object must be of
    // the class given to SetEngineObjectClass or one derived from it, or the bytes belong to some
    // other field.
    memcpy(&value, reinterpret_cast<char*>(object) + m_InstanceIDOffset, sizeof(value));
    return value;
}

void MonoScriptingRuntime::SetObjectInstanceID(ScriptingObjectPtr object, int instanceID)
{
    if (m_InstanceIDOffset >= 0)
        memcpy(reinterpret_cast<char*>(object) + m_InstanceIDOffset, &instanceID, sizeof(instanceID));
}

void MonoScriptingRuntime::SetObjectCachedPtr(ScriptingObjectPtr object, void* nativeObject)
{
    // The value is a native address and not a managed reference, so it needs no write barrier,
    // unlike StoreReference.
    if (m_CachedPtrOffset >= 0)
        memcpy(reinterpret_cast<char*>(object) + m_CachedPtrOffset, &nativeObject, sizeof(nativeObject));
}

// Null means either that the offsets are not known or that the object holds no native pointer; the
// two cannot be told apart here.
void* MonoScriptingRuntime::GetObjectCachedPtr(ScriptingObjectPtr object)
{
    if (m_CachedPtrOffset < 0)
        return nullptr;
    void* value = nullptr;
    memcpy(&value, reinterpret_cast<char*>(object) + m_CachedPtrOffset, sizeof(value));
    return value;
}

void MonoScriptingRuntime::ObjectInitDefault(ScriptingObjectPtr object)
{
    mono_runtime_object_init(AsObject(object));
}

// Copies the value out of `data` into a new object. The number of bytes read follows from
// valueClass, so the buffer must hold a whole value of that class.
ScriptingObjectPtr MonoScriptingRuntime::ValueBox(ScriptingClassPtr valueClass, void* data)
{
    MonoDomain* domain = CurrentDomain();
    if (domain == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingObjectPtr>(mono_value_box(domain, AsClass(valueClass), data));
}

// Returns the address of the value inside the box, not a copy, so it is good only as long as the
// boxed object lives. The object must be a boxed value type.
void* MonoScriptingRuntime::ValueUnbox(ScriptingObjectPtr object)
{
    return mono_object_unbox(AsObject(object));
}

uint32_t MonoScriptingRuntime::GCHandleNew(ScriptingObjectPtr object)
{
    // The `true` asks for a pinned handle: the object is kept alive and in place until
    // GCHandleFree, so its raw address stays usable. Handle 0 stands for no object, and the two
    // methods below accept it.
    return object != nullptr ? mono_gchandle_new(AsObject(object), true) : 0;
}

void MonoScriptingRuntime::GCHandleFree(uint32_t handle)
{
    if (handle != 0)
        mono_gchandle_free(handle);
}

ScriptingObjectPtr MonoScriptingRuntime::GCHandleGetTarget(uint32_t handle)
{
    return handle != 0 ? reinterpret_cast<ScriptingObjectPtr>(mono_gchandle_get_target(handle)) : nullptr;
}

// --- Methods ---------------------------------------------------------------------------------

ScriptingMethodPtr MonoScriptingRuntime::ClassGetMethods(ScriptingClassPtr klass, void** iterator)
{
    // Start with an iterator variable set to null and call until the answer is null. Only methods
    // the class declares itself are listed; inherited ones need a walk along ClassGetParent.
    return reinterpret_cast<ScriptingMethodPtr>(mono_class_get_methods(AsClass(klass), iterator));
}

const char* MonoScriptingRuntime::MethodGetName(ScriptingMethodPtr method)
{
    return method != nullptr ? mono_method_get_name(AsMethod(method)) : "";
}

uint32_t MonoScriptingRuntime::MethodGetFlags(ScriptingMethodPtr method)
{
    // The null skips Mono's second set of flags, the implementation flags. The method is not
    // tested for null here, as it is in MethodGetName.
    return mono_method_get_flags(AsMethod(method), nullptr);
}

bool MonoScriptingRuntime::MethodGetSignature(ScriptingMethodPtr method, int& outParameterCount, bool& outIsInstance)
{
    MonoMethodSignature* signature = mono_method_signature(AsMethod(method));
    // Without a signature the outputs are left untouched, so callers must test the answer before
    // reading them.
    if (signature == nullptr)
        return false;
    // The count leaves out `this`: an instance method declared with two parameters gives 2, with
    // outIsInstance true.
    outParameterCount = static_cast<int>(mono_signature_get_param_count(signature));
    outIsInstance = mono_signature_is_instance(signature) != 0;
    return true;
}

ScriptingObjectPtr MonoScriptingRuntime::InvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments,
                                                      ScriptingExceptionPtr* exception)
{
    MonoObject* thrown = nullptr;
    // `thrown` is passed even if the caller wants no exception, so that Mono catches it here and
    // does not treat it as unhandled. A caller that passes null then sees only a null result, the
    // same as from a void method. A value-type result comes back boxed and needs ValueUnbox.
    MonoObject* result = mono_runtime_invoke(AsMethod(method), object, arguments, &thrown);
    if (exception != nullptr)
        *exception = reinterpret_cast<ScriptingExceptionPtr>(thrown);
    return reinterpret_cast<ScriptingObjectPtr>(thrown != nullptr ? nullptr : result);
}

ScriptingTypePtr MonoScriptingRuntime::MethodGetReturnType(ScriptingMethodPtr method)
{
    MonoMethodSignature* signature = mono_method_signature(AsMethod(method));
    return signature != nullptr ? reinterpret_cast<ScriptingTypePtr>(mono_signature_get_return_type(signature)) : nullptr;
}

ScriptingTypePtr MonoScriptingRuntime::MethodGetParamType(ScriptingMethodPtr method, int index)
{
    MonoMethodSignature* signature = mono_method_signature(AsMethod(method));
    if (signature == nullptr || index < 0)
        return nullptr;
    void* iterator = nullptr;
    int position = 0;
    // Mono hands out the parameter types only through an iterator, so they are counted off. For
    // (int, string) and index 1, the first pass compares 0 and moves on, and the second returns
    // the type of string. An index past the last parameter ends the loop and answers null.
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
    {
        if (position++ == index)
            return reinterpret_cast<ScriptingTypePtr>(type);
    }
    return nullptr;
}

bool MonoScriptingRuntime::MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute)
{
    return HasCustomAttribute(mono_custom_attrs_from_method(AsMethod(method)), attribute);
}

bool MonoScriptingRuntime::ClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute)
{
    // Looks at the attributes placed on this class alone; one placed on a parent is not found, so
    // callers that want inheritance must walk the parents.
    return HasCustomAttribute(mono_custom_attrs_from_class(AsClass(klass)), attribute);
}

ScriptingMethodPtr MonoScriptingRuntime::ObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    // Picks the override that the object's own class supplies. Given a base class's virtual method
    // and an object of a derived class that overrides it, the derived method comes back.
    return reinterpret_cast<ScriptingMethodPtr>(mono_object_get_virtual_method(AsObject(object), AsMethod(method)));
}

// None: an exception caught by the runtime's unmanaged thunk loses its stack
// trace (the log could not name the script's file and line), and the thunk
// is no faster than the generic invoke here. Every call takes the generic invoke,
// but the coroutine step: its MoveNext takes the direct call
// (ScriptingMethodUseDirectCall) so its bool is not boxed every frame, and the
// coroutine tests check that its exception keeps the script's trace.
void* MonoScriptingRuntime::MethodGetThunk(ScriptingMethodPtr /*method*/)
{
    return nullptr;
}

// --- Domains and threads -----------------------------------------------------------------------

ScriptingDomainPtr MonoScriptingRuntime::GetCurrentDomain()
{
    return reinterpret_cast<ScriptingDomainPtr>(CurrentDomain());
}

ScriptingThreadPtr MonoScriptingRuntime::GetCurrentThread()
{
    // A thread the runtime does not know has no current domain; asking the
    // runtime for its thread object would attach it.
    if (CurrentDomain() == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingThreadPtr>(mono_thread_current());
}

// A native thread must attach before it runs managed code; from then on it has a current domain
// and the creating methods work on it. The returned thread is what ThreadDetach takes when the
// thread is done.
ScriptingThreadPtr MonoScriptingRuntime::ThreadAttach(ScriptingDomainPtr domain)
{
    return reinterpret_cast<ScriptingThreadPtr>(mono_thread_attach(reinterpret_cast<MonoDomain*>(domain)));
}

void MonoScriptingRuntime::ThreadDetach(ScriptingThreadPtr thread)
{
    mono_thread_detach(reinterpret_cast<MonoThread*>(thread));
}

// --- Classes and types ---------------------------------------------------------------------------

const char* MonoScriptingRuntime::ClassGetImageName(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return "";
    // This is the assembly's simple name, such as "mscorlib", without the extension that
    // FindAssemblyClass expects.
    const char* name = mono_image_get_name(mono_class_get_image(AsClass(klass)));
    return name != nullptr ? name : "";
}

ScriptingTypePtr MonoScriptingRuntime::ClassGetType(ScriptingClassPtr klass)
{
    return reinterpret_cast<ScriptingTypePtr>(mono_class_get_type(AsClass(klass)));
}

// For an array this is the class of its elements, and for an enum its underlying integer class.
ScriptingClassPtr MonoScriptingRuntime::ClassGetElementClass(ScriptingClassPtr klass)
{
    return reinterpret_cast<ScriptingClassPtr>(mono_class_get_element_class(AsClass(klass)));
}

bool MonoScriptingRuntime::ClassIsEnum(ScriptingClassPtr klass)
{
    return mono_class_is_enum(AsClass(klass)) != 0;
}

bool MonoScriptingRuntime::ClassIsValueType(ScriptingClassPtr klass)
{
    return mono_class_is_valuetype(AsClass(klass)) != 0;
}

uint32_t MonoScriptingRuntime::ClassGetFlags(ScriptingClassPtr klass)
{
    return mono_class_get_flags(AsClass(klass));
}

int MonoScriptingRuntime::ClassGetInstanceSize(ScriptingClassPtr klass)
{
    // The size includes the object header, even for a value type: a struct of one int gives 20 on
    // a 64-bit build, 16 of header and 4 of data. For the size of the bare value use
    // GetClassArrayElementSize.
    return mono_class_instance_size(AsClass(klass));
}

ScriptingObjectPtr MonoScriptingRuntime::ClassToSystemType(ScriptingClassPtr klass)
{
    MonoDomain* domain = CurrentDomain();
    if (domain == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingObjectPtr>(mono_type_get_object(domain, mono_class_get_type(AsClass(klass))));
}

namespace
{
// Where a System.RuntimeType keeps its type: the IntPtr of its handle field
// (System.Type._impl). Corlib is loaded once per process, so this is found
// once; it is trusted only when it agrees with the runtime's own look-up.
struct RuntimeTypeLayout
{
    // Set together with typeOffset, once every check has passed; an offset of -1 means that the
    // field must not be read directly.
    MonoClass* runtimeType = nullptr;
    int typeOffset = -1;
};

// Finds the field and then tries it out on one known type object. Any step that fails returns the
// untouched layout, which sends SystemTypeToClass to Mono's public look-up and so costs time, not
// correctness.
RuntimeTypeLayout FindRuntimeTypeLayout()
{
    RuntimeTypeLayout layout;
    MonoImage* corlib = mono_get_corlib();
    MonoClass* type = corlib != nullptr ? mono_class_from_name(corlib, "System", "Type") : nullptr;
    MonoClass* runtimeType = corlib != nullptr ? mono_class_from_name(corlib, "System", "RuntimeType") : nullptr;
    MonoClassField* handle = type != nullptr ? mono_class_get_field_from_name(type, "_impl") : nullptr;
    MonoDomain* domain = mono_domain_get();
    if (runtimeType == nullptr || handle == nullptr || domain == nullptr)
        return layout;
    const int offset = static_cast<int>(mono_field_get_offset(handle));
    MonoReflectionType* probe = mono_type_get_object(domain, mono_class_get_type(mono_get_object_class()));
    // The probe is the type object of System.Object. Its class must be exactly RuntimeType, as
    // that is the class the fast path compares with later.
    if (probe == nullptr || mono_object_get_class(reinterpret_cast<MonoObject*>(probe)) != runtimeType)
        return layout;
    MonoType* stored = nullptr;
    memcpy(&stored, reinterpret_cast<char*>(probe) + offset, sizeof(stored));
    // The pointer read at the offset must equal the one Mono's own call returns for the same
    // object. If the field held something else, the comparison would fail and the offset would be
    // dropped.
    if (stored == nullptr || stored != mono_reflection_type_get_type(probe))
        return layout;
    layout.runtimeType = runtimeType;
    layout.typeOffset = offset;
    return layout;
}
}

ScriptingClassPtr MonoScriptingRuntime::SystemTypeToClass(ScriptingObjectPtr systemType)
{
    // Every GetComponent<T> converts its type here. The runtime's public
    // look-up opens a handle frame per call, which cost more than the rest
    // of the component look-up; a runtime type holds its type in a field.
    static const RuntimeTypeLayout s_Layout = FindRuntimeTypeLayout();
    MonoObject* object = AsObject(systemType);
    MonoType* type = nullptr;
    // The classes are compared for equality, not ancestry: another class derived from System.Type
    // may not keep its type in this field, and goes to the public look-up below. The object is not
    // tested for null before its class is read.
    if (s_Layout.typeOffset >= 0 && mono_object_get_class(object) == s_Layout.runtimeType)
        memcpy(&type, reinterpret_cast<char*>(object) + s_Layout.typeOffset, sizeof(type));
    // Reached when the layout is unknown, the object is of another class, or the field held null.
    if (type == nullptr)
        type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(systemType));
    return type != nullptr ? reinterpret_cast<ScriptingClassPtr>(mono_class_from_mono_type(type)) : nullptr;
}

ScriptingClassPtr MonoScriptingRuntime::TypeGetClass(ScriptingTypePtr type)
{
    return reinterpret_cast<ScriptingClassPtr>(mono_class_from_mono_type(AsType(type)));
}

int MonoScriptingRuntime::TypeGetKind(ScriptingTypePtr type)
{
    // Answers one of Mono's type codes, such as MONO_TYPE_I4 for an int. It tells the kind of a
    // type but not which class or struct it is; TypeGetClass gives that.
    return mono_type_get_type(AsType(type));
}

bool MonoScriptingRuntime::TypeIsGenericParameter(ScriptingTypePtr type)
{
    return mono_type_is_generic_parameter(AsType(type)) != 0;
}

EngineString MonoScriptingRuntime::TypeGetName(ScriptingTypePtr type)
{
    if (type == nullptr)
        return EngineString();
    char* name = mono_type_get_name(AsType(type));
    EngineString result(name != nullptr ? name : "");
    // Mono allocates the name for the caller, so it is freed here, after its text has gone into
    // the result.
    mono_free(name);
    return result;
}

// --- Fields ----------------------------------------------------------------------------------------

ScriptingFieldPtr MonoScriptingRuntime::ClassGetFields(ScriptingClassPtr klass, void** iterator)
{
    // Used like ClassGetMethods, with an iterator that starts at null, and likewise lists only the
    // fields the class itself declares.
    return reinterpret_cast<ScriptingFieldPtr>(mono_class_get_fields(AsClass(klass), iterator));
}

ScriptingFieldPtr MonoScriptingRuntime::ClassGetFieldFromName(ScriptingClassPtr klass, const char* name)
{
    // Unlike the iteration above, the look-up by name goes on to the parent classes, so the field
    // found may belong to one of them; FieldGetParent tells which.
    return reinterpret_cast<ScriptingFieldPtr>(mono_class_get_field_from_name(AsClass(klass), name));
}

int MonoScriptingRuntime::FieldGetOffset(ScriptingFieldPtr field)
{
    // Counted from the start of the object with its header, for structs too. On a 64-bit build a
    // struct's first field answers 16 although it lies at 0 in the bare value, so code that works
    // on unboxed data must subtract the header.
    return static_cast<int>(mono_field_get_offset(AsField(field)));
}

const char* MonoScriptingRuntime::FieldGetName(ScriptingFieldPtr field)
{
    return field != nullptr ? mono_field_get_name(AsField(field)) : "";
}

ScriptingTypePtr MonoScriptingRuntime::FieldGetType(ScriptingFieldPtr field)
{
    return field != nullptr ? reinterpret_cast<ScriptingTypePtr>(mono_field_get_type(AsField(field))) : nullptr;
}

uint32_t MonoScriptingRuntime::FieldGetFlags(ScriptingFieldPtr field)
{
    return mono_field_get_flags(AsField(field));
}

ScriptingClassPtr MonoScriptingRuntime::FieldGetParent(ScriptingFieldPtr field)
{
    return field != nullptr ? reinterpret_cast<ScriptingClassPtr>(mono_field_get_parent(AsField(field))) : nullptr;
}

bool MonoScriptingRuntime::FieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    // `klass` must be the class that declares the field, since Mono searches that class's own
    // fields for it. For an inherited field pass the result of FieldGetParent.
    return HasCustomAttribute(mono_custom_attrs_from_field(AsClass(klass), AsField(field)), attribute);
}

// --- Tables and liveness ---------------------------------------------------------------------------

ScriptingClassPtr MonoScriptingRuntime::GetCommonClass(int index)
{
    MonoManager* manager = GetMonoManagerPtr();
    // The common classes are null until the manager's table has been filled, so a null answer can
    // also mean that it is too early to ask.
    return manager != nullptr ? GetCommonScriptingClassByIndex(manager->GetCommonClasses(), index) : nullptr;
}

ScriptingLivenessState* MonoScriptingRuntime::BeginLiveness(ScriptingClassPtr filter, size_t hint,
                                                            ScriptingLivenessCallback callback, void* userData)
{
    // The returned state carries the whole walk: it is passed to LivenessFromRoot and
    // LivenessFromStatics and goes to EndLiveness last, after which it must not be used.
    return BeginLivenessWalk(filter, hint, callback, userData);
}

void MonoScriptingRuntime::LivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    WalkFromRoot(root, state);
}

void MonoScriptingRuntime::LivenessFromStatics(ScriptingLivenessState* state)
{
    WalkFromStatics(state);
}

void MonoScriptingRuntime::EndLiveness(ScriptingLivenessState* state)
{
    EndLivenessWalk(state);
}
