/*
 * Finds the managed objects reachable from a root object or from static fields and reports those
 * of a chosen class to a callback. BeginLivenessWalk makes the shared state and disables garbage
 * collection, the walk calls seed a work stack, scan it until it is empty and report what was
 * added, and EndLivenessWalk enables collection again and frees the state. The visited list lasts
 * across walks on one state, so an object recorded by an earlier walk is neither scanned nor
 * reported again.
 */
#include "Runtime/Mono/Serialization/LivenessWalker.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"

// A pending entry: an object to scan, or an array whose elements from
// `nextIndex` on are still to be added. Large arrays are taken a batch of
// elements at a time and put back behind what that batch added, so the stack
// stays small without recursion.
struct LivenessWorkEntry
{
    // A raw pointer in native memory, which does not keep the object alive; it stays valid because
    // collection is off during the walk.
    MonoObject* object;
    uintptr_t nextIndex;
};

struct ScriptingLivenessState
{
    MonoClass* filter;                        // null: report every object
    ScriptingLivenessCallback callback;
    void* userData;
    size_t reportStart;                       // first entry of `visited` the current walk reports
    std::vector<MonoObject*> visited;         // in visiting order
    // Holds the same objects as `visited`, for a fast duplicate test; the two must be filled
    // together.
    std::unordered_set<MonoObject*> visitedSet;
    std::vector<LivenessWorkEntry> stack;
    std::unordered_map<MonoClass*, bool> hasReferences; // per class: can an instance hold references
    size_t peakStackDepth;
};

namespace
{
const uintptr_t kLivenessArrayDrainStep = 64;

bool ClassHoldsReferences(ScriptingLivenessState& state, MonoClass* klass);

bool TypeHoldsReferences(ScriptingLivenessState& state, MonoType* type)
{
    // A reference settles the answer without looking at the class it points to, so cyclic class
    // graphs cause no recursion here. Only structs are followed, as their fields lie inside the
    // holder.
    if (mono_type_is_reference(type))
        return true;
    if (mono_type_is_struct(type))
        return ClassHoldsReferences(state, mono_class_from_mono_type(type));
    return false;
}

bool ClassHoldsReferences(ScriptingLivenessState& state, MonoClass* klass)
{
    auto cached = state.hasReferences.find(klass);
    if (cached != state.hasReferences.end())
        return cached->second;
    // A struct cannot contain itself, so the recursion ends; the entry is
    // written first all the same.
    state.hasReferences[klass] = false;
    bool result = false;
    if (mono_class_get_rank(klass) > 0)
    {
        MonoClass* element = mono_class_get_element_class(klass);
        // An array of references counts at once, while an array of values depends on its element:
        // int[] gives false, an array of structs with a string field gives true.
        result = !mono_class_is_valuetype(element) || ClassHoldsReferences(state, element);
    }
    else
    {
        // The parents are searched as well, because mono_class_get_fields lists only the fields a
        // class declares itself.
        for (MonoClass* current = klass; current != nullptr && !result; current = mono_class_get_parent(current))
        {
            void* iterator = nullptr;
            while (MonoClassField* field = mono_class_get_fields(current, &iterator))
            {
                if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
                    continue;
                if (TypeHoldsReferences(state, mono_field_get_type(field)))
                {
                    result = true;
                    break;
                }
            }
        }
    }
    // Looked up again by key rather than through a saved iterator, since the recursion may have
    // inserted entries and rehashed the map.
    state.hasReferences[klass] = result;
    return result;
}

bool IsOfFilterClass(const ScriptingLivenessState& state, MonoClass* klass)
{
    return state.filter == nullptr || klass == state.filter || mono_class_is_subclass_of(klass, state.filter, false);
}

// The single entry point for found objects. It ignores null and already recorded ones, which is
// what ends the walk on cyclic references.
void AddObject(ScriptingLivenessState& state, MonoObject* object)
{
    if (object == nullptr || state.visitedSet.count(object) != 0)
        return;
    MonoClass* klass = mono_object_get_class(object);
    const bool holdsReferences = ClassHoldsReferences(state, klass);
    // An object that can lead nowhere and would not be reported is not recorded at all. One that
    // holds references is recorded even if it fails the filter, since matching objects may lie
    // behind it; Report leaves it out later.
    if (!holdsReferences && !IsOfFilterClass(state, klass))
        return;
    state.visited.push_back(object);
    state.visitedSet.insert(object);
    if (holdsReferences)
    {
        state.stack.push_back(LivenessWorkEntry{object, 0});
        if (state.stack.size() > state.peakStackDepth)
            state.peakStackDepth = state.stack.size();
    }
}

MonoObject* ReadReference(const char* address)
{
    MonoObject* value = nullptr;
    memcpy(&value, address, sizeof(value));
    return value;
}

// The instance fields of `klass` (value type or class, bases included) laid
// out at `data`; `headerSize` is what the field offsets count before `data`
// (the object header for a class, and for the fields of a value type too).
void ScanFields(ScriptingLivenessState& state, MonoClass* klass, const char* data, size_t headerSize)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iterator))
        {
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
                continue;
            MonoType* type = mono_field_get_type(field);
            // For a boxed or class object, data is the object itself and headerSize is 0. A struct
            // stored inline has no header although its offsets count one: with a 16-byte header,
            // its first field at offset 16 is read at data + 16 - 16, the start of the struct.
            const char* address = data + mono_field_get_offset(field) - headerSize;
            if (mono_type_is_reference(type))
                AddObject(state, ReadReference(address));
            else if (mono_type_is_struct(type))
            {
                MonoClass* valueClass = mono_class_from_mono_type(type);
                if (ClassHoldsReferences(state, valueClass))
                    ScanFields(state, valueClass, address, sizeof(MonoObject));
            }
        }
    }
}

void ScanArrayFrom(ScriptingLivenessState& state, MonoArray* array, uintptr_t first)
{
    MonoClass* element = mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    const uintptr_t length = mono_array_length(array);
    // With 150 elements the batches are 0 to 63, 64 to 127 and 128 to 149, and the array goes back
    // on the stack with nextIndex 64, then 128. An empty array gives end 0 and adds nothing.
    const uintptr_t end = first + kLivenessArrayDrainStep < length ? first + kLivenessArrayDrainStep : length;
    const bool valueElements = mono_class_is_valuetype(element) != 0;
    const int elementSize = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    // The rest waits below what this batch adds: those are scanned first.
    if (end < length)
        state.stack.push_back(LivenessWorkEntry{reinterpret_cast<MonoObject*>(array), end});
    for (uintptr_t i = first; i < end; ++i)
    {
        const char* address = mono_array_addr_with_size(array, elementSize, i);
        if (valueElements)
            ScanFields(state, element, address, sizeof(MonoObject));
        else
            AddObject(state, ReadReference(address));
    }
}

void Scan(ScriptingLivenessState& state)
{
    while (!state.stack.empty())
    {
        // Copied before the pop, because scanning pushes new entries that may overwrite or
        // reallocate this slot.
        const LivenessWorkEntry entry = state.stack.back();
        state.stack.pop_back();
        MonoClass* klass = mono_object_get_class(entry.object);
        if (mono_class_get_rank(klass) > 0)
            ScanArrayFrom(state, reinterpret_cast<MonoArray*>(entry.object), entry.nextIndex);
        else
            ScanFields(state, klass, reinterpret_cast<const char*>(entry.object), 0);
    }
}

void Report(ScriptingLivenessState& state)
{
    ScriptingObjectPtr batch[kLivenessReportBatch];
    int count = 0;
    // Starting at reportStart leaves out the objects of earlier walks on the same state.
    for (size_t i = state.reportStart; i < state.visited.size(); ++i)
    {
        MonoObject* object = state.visited[i];
        if (!IsOfFilterClass(state, mono_object_get_class(object)))
            continue;
        batch[count++] = reinterpret_cast<ScriptingObjectPtr>(object);
        if (count == kLivenessReportBatch)
        {
            // The batch buffer is reused after the call, so the callback has to copy the pointers
            // it wants to keep.
            state.callback(batch, count, state.userData);
            count = 0;
        }
    }
    if (count != 0)
        state.callback(batch, count, state.userData);
}

// Generic definitions (and types nested in them) have no static storage of their own.
bool IsGenericDefinition(MonoClass* klass)
{
    // Mono puts a backtick and the parameter count in a generic type's name, as in List`1. A type
    // nested in one may lack the mark, so the enclosing types are checked too.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_nesting_type(current))
    {
        if (strchr(mono_class_get_name(current), '`') != nullptr)
            return true;
    }
    return false;
}

// The values of such fields are kept per thread or per context, outside the class's static block,
// so an address computed from that block would not be theirs.
bool IsThreadOrContextStatic(MonoClass* klass, MonoClassField* field)
{
    MonoCustomAttrInfo* info = mono_custom_attrs_from_field(klass, field);
    if (info == nullptr)
        return false;
    static MonoClass* threadStatic = mono_class_from_name(mono_get_corlib(), "System", "ThreadStaticAttribute");
    static MonoClass* contextStatic = mono_class_from_name(mono_get_corlib(), "System", "ContextStaticAttribute");
    const bool special = (threadStatic != nullptr && mono_custom_attrs_has_attr(info, threadStatic)) ||
                         (contextStatic != nullptr && mono_custom_attrs_has_attr(info, contextStatic));
    mono_custom_attrs_free(info);
    return special;
}

void AddStatics(ScriptingLivenessState& state, MonoDomain* domain, MonoImage* image)
{
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Row 1 is the module's own pseudo-class.
    for (int row = 2; row <= rows; ++row)
    {
        // A type token is the table number combined with the row, so row 2 becomes 0x02000002.
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row));
        if (klass == nullptr || IsGenericDefinition(klass))
            continue;
        MonoVTable* vtable = mono_class_vtable(domain, klass);
        char* staticData = vtable != nullptr ? static_cast<char*>(mono_vtable_get_static_field_data(vtable)) : nullptr;
        if (staticData == nullptr)
            continue;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            const uint32_t flags = mono_field_get_flags(field);
            // Literals are compile-time constants that exist only in metadata and have no slot in
            // the static data.
            if ((flags & MONO_FIELD_ATTR_STATIC) == 0 || (flags & MONO_FIELD_ATTR_LITERAL) != 0)
                continue;
            MonoType* type = mono_field_get_type(field);
            // The type test comes first, so attributes are loaded only for fields that could lead
            // to an object.
            if (!TypeHoldsReferences(state, type) || IsThreadOrContextStatic(klass, field))
                continue;
            const char* address = staticData + mono_field_get_offset(field);
            if (mono_type_is_reference(type))
                AddObject(state, ReadReference(address));
            else
                ScanFields(state, mono_class_from_mono_type(type), address, sizeof(MonoObject));
        }
    }
}
}

ScriptingLivenessState* BeginLivenessWalk(ScriptingClassPtr filter, size_t hint, ScriptingLivenessCallback callback,
                                          void* userData)
{
    // Returns before collection is disabled, so a null state needs no matching end; the other
    // calls accept null and do nothing.
    if (callback == nullptr)
        return nullptr;
    ScriptingLivenessState* state = new ScriptingLivenessState();
    state->filter = reinterpret_cast<MonoClass*>(filter);
    state->callback = callback;
    state->userData = userData;
    state->reportStart = 0;
    // The hint only sizes the containers: 10 is raised to 1000 and reserves 4000 visited entries,
    // 5000 reserves 20000. Larger walks still grow them.
    const size_t base = hint > 1000 ? hint : 1000;
    state->visited.reserve(base * 4);
    state->visitedSet.reserve(base * 4);
    state->stack.reserve(base);
    state->peakStackDepth = 0;
    // The containers are native memory that the collector does not scan, so a collection during
    // the walk could free objects they point to. Each successful begin needs its EndLivenessWalk,
    // or collection stays off.
    GC_disable();
    return state;
}

void WalkFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    // Marks where this walk's own entries begin, so it must be set before the root is added. A
    // root recorded earlier adds nothing, and the callback is then not called.
    state->reportStart = state->visited.size();
    state->stack.clear();
    AddObject(*state, reinterpret_cast<MonoObject*>(root));
    Scan(*state);
    Report(*state);
}

void WalkFromStatics(ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    state->reportStart = state->visited.size();
    state->stack.clear();
    MonoDomain* domain = mono_domain_get();
    MonoManager* manager = GetMonoManagerPtr();
    if (domain != nullptr && manager != nullptr)
    {
        // The core library's classes are left out: their statics hold the
        // runtime's own caches, not script data.
        for (size_t i = 0; i < manager->m_AssemblyNames.size(); ++i)
        {
            MonoImage* image = reinterpret_cast<MonoImage*>(manager->GetAssemblyImage(static_cast<int>(i)));
            if (image != nullptr)
                AddStatics(*state, domain, image);
        }
    }
    // The statics of all images are on the stack by now, so one scan covers them together, and an
    // object shared between assemblies is reported once.
    Scan(*state);
    Report(*state);
}

void EndLivenessWalk(ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    GC_enable();
    delete state;
}

size_t GetLivenessWalkPeakStackDepth(const ScriptingLivenessState* state)
{
    return state != nullptr ? state->peakStackDepth : 0;
}

// --- The runtime's own calls --------------------------------------------------------------

ScriptingStringPtr ManagedRuntime_CUSTOM_GetRuntimeName()
{
    // Made on first use and kept for the run.
    static const std::string* s_Name = new std::string("mono");
    return mono_string_new(mono_domain_get(), s_Name->c_str());
}

void ManagedRuntime_CUSTOM_WriteToStandardOutput(ScriptingStringPtr text)
{
    if (text == nullptr)
        return;
    MonoError error;
    char* utf8 = mono_string_to_utf8_checked(text, &error);
    // On failure there is no converted text to print or free; the error's own data is released and
    // the text is dropped.
    if (!mono_error_ok(&error))
    {
        mono_error_cleanup(&error);
        return;
    }
    fputs(utf8, stdout);
    // Flushed at once so the text does not wait in the stdio buffer; no newline is added.
    fflush(stdout);
    mono_free(utf8);
}
