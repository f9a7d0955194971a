/*
 * Compiles the serialized fields of a script class into flat lists of commands, one list per kind
 * of transfer, and runs such a list against an instance. Building walks from the base classes down
 * to the class itself, filters each field, and turns it into a leaf command, an array command or a
 * nested class command whose children follow it directly. The lists are built together on first
 * use and published through an atomic pointer in the MonoScriptCache, so concurrent first users
 * settle on one cache. A transfer whose key has no cached list builds a temporary one for that
 * single run. The depth message flag is handed from list to list during a build to hold back
 * repeated messages.
 */
#include "Runtime/Mono/Serialization/ScriptSerialization.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/SequentialWriter.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Serialization/Transfer/TypeTreeReader.h"
#include "Runtime/Mono/Serialization/ScriptSerializationCommands.h"


const char* const kSerializationDepthLimitMessage =
    "Serialization depth limit exceeded at '%s'. There may be an object composition cycle in one or more of your "
    "serialized classes.";

// Holds the lists by value, so pointers handed out by the lookup stay good exactly as long as the
// cache object does.
struct ScriptSerializationCache
{
    struct Entry
    {
        CommandListKey key;
        SerializationCommandList list;
    };
    // Counts the filled entries; the lookup stops here and never looks at the unused tail of the
    // array.
    int entryCount = 0;
    // Fixed capacity with no bounds check where it is filled: BuildCache uses five of the seven
    // places, so more than two further keys need a larger array.
    Entry entries[7];
};

SerializationCommandList::SerializationCommandList() : commands(kMemDynamicArray)
{
}

namespace
{
// --- Building ---------------------------------------------------------------------------------------

struct SerializedFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    int typeCode = 0;
    uint32_t fieldFlags = 0;
    const char* name = nullptr;
    uint32_t metaFlags = 0;
    // Nesting level of the declaring class: 0 for the script's own and inherited fields, one more
    // for each nested class or array element class.
    int depth = 0;
    ScriptingClassPtr elementClass = nullptr;
    int elementTypeCode = 0;
};

// What stays the same while one class is compiled. A base class gets a copy with only klass
// changed; a nested class gets depth + 1 and the same key.
struct CommandBuildContext
{
    ScriptingClassPtr klass;
    const CommonScriptingClasses* common;
    int depth;
    CommandListKey key;
};

// A null class yields 0, which matches none of the kCode constants the callers compare with.
int TypeCodeOfClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_type_get_type(mono_class_get_type(AsClass(klass))) : 0;
}

// Decides whether a class without an executor of its own may be expanded field by field. The class
// must carry the flag bit tested here, must not be generic, and must come from an assembly the
// MonoManager knows.
bool IsSerializableClass(ScriptingClassPtr klass)
{
    if (klass == nullptr || (mono_class_get_flags(AsClass(klass)) & 0x2000) == 0)
        return false;
    // The runtime puts a backtick and the parameter count into the names of generic types, as in
    // List`1, so this turns down generic classes.
    if (strchr(ScriptingClassGetName(klass), '`') != nullptr)
        return false;
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    if (image == reinterpret_cast<ScriptingImagePtr>(mono_get_corlib()))
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

// An array knows its element class directly. A list is resolved through its backing array: for a
// list of int, the field _items is an int[], which gives int. Null means that the element class
// could not be found, and the caller then drops the field.
ScriptingClassPtr ElementClassOf(ScriptingClassPtr arrayOrList)
{
    if (mono_class_get_rank(AsClass(arrayOrList)) != 0)
        return ScriptingClassGetElementType(arrayOrList);
    ScriptingFieldPtr items = ScriptingClassGetField(arrayOrList, "_items");
    ScriptingClassPtr itemsClass = items != nullptr ? ScriptingFieldGetTypeClass(items) : nullptr;
    return itemsClass != nullptr ? ScriptingClassGetElementType(itemsClass) : nullptr;
}

void ReportDepthLimit(SerializationCommandList& list, ScriptingClassPtr klass)
{
    // One message per list is enough, since a cycle reaches the limit on many fields.
    if (list.depthLimitReported)
        return;
    list.depthLimitReported = 1;
    const char* namespaze = ScriptingClassGetNamespace(klass);
    std::string className = ScriptingClassGetName(klass);
    if (namespaze != nullptr && namespaze[0] != '\0')
        className = std::string(namespaze) + "::" + className;
    char text[1024];
    snprintf(text, sizeof(text), kSerializationDepthLimitMessage, className.c_str());
    // The script's instance ID is looked up only on the main thread; elsewhere, or when no script
    // is found, the message goes out with context 0.
    int context = 0;
    if (CurrentThreadIsMainThread())
    {
        if (MonoManager* manager = GetMonoManagerPtr())
        {
            if (MonoScript* script = manager->FindScriptByClass(klass))
                context = script->GetInstanceID();
        }
    }
    ErrorStringWithContext(text, context);
}

// The exclusions come first and hold even for public fields; only then does visibility or an
// attribute let the field in. Sets info.metaFlags as a side effect, which AddFieldCommands copies
// into the command.
bool ShouldSerializeField(SerializationCommandList& list, ScriptingClassPtr klass, SerializedFieldInfo& info,
                          const CommonScriptingClasses& common)
{
    info.metaFlags = kScriptFieldMetaFlag;
    // Any one of these bits rules the field out, whatever its visibility or attributes.
    if ((info.fieldFlags & (0x10 | 0x20 | 0x80)) != 0)
        return false;
    if (info.typeCode == kCodeClass)
    {
        if (DerivesFromOrIs(info.fieldClass, reinterpret_cast<ScriptingClassPtr>(mono_class_from_name(mono_get_corlib(), "System", "MulticastDelegate"))))
            return false;
        // A class holding a field of its own type, such as Node with a Node next, would expand
        // into itself without end. Classes derived from engineObject are exempt. Longer cycles,
        // and a list of Node inside Node, pass this test and are ended by the depth limit below.
        if (info.fieldClass == klass && !DerivesFromOrIs(klass, common.engineObject))
            return false;
    }
    // Ends recursive layouts. With a List of Node inside Node, the field is expanded at depths 0
    // to 7 and refused at depth 8. Value types still pass at the limit, because a struct cannot
    // contain itself by value.
    if (info.depth >= kMaxSerializationDepth && (info.typeCode == kCodeClass || IsArrayOrList(info.fieldClass)))
    {
        ReportDepthLimit(list, klass);
        return false;
    }
    if (strchr(info.name, '.') != nullptr)
        return false;
    if (IsPublicFieldAttributes(static_cast<int>(info.fieldFlags)))
        return true;
    // The attribute is looked for on the class that declares the field, as klass is the base class
    // while inherited fields are compiled.
    if (common.serializePrivateVariables != nullptr && ScriptingClassHasAttribute(klass, common.serializePrivateVariables))
        return true;
    return common.serializeField != nullptr && ScriptingFieldHasAttribute(klass, info.field, common.serializeField);
}

// Appends a zeroed command, so executors and flags that a caller leaves alone read as null or 0.
// The reference is valid only until the next append, which may move the array.
SerializationCommand& AppendCommand(SerializationCommandList& list)
{
    list.commands.push_back(SerializationCommand());
    SerializationCommand& command = list.commands.back();
    memset(static_cast<void*>(&command), 0, sizeof(command));
    // Set again after the memset, so that the member holds its own default value rather than raw
    // zero bytes.
    command.method = ScriptingMethod();
    return command;
}

template<class TransferFunction>
void BuildCommands(const CommandBuildContext& build, SerializationCommandList& list, bool topLevel);

// Adds a command only when the class implements the receiver interface. The implementation is
// resolved here, once, so that running the list needs no method lookup.
template<class TransferFunction>
void AddCallbackCommand(const CommandBuildContext& build, SerializationCommandList& list, const ScriptingMethod& interfaceMethod,
                        bool beforeWrite)
{
    const CommonScriptingClasses& common = *build.common;
    if (interfaceMethod.method == nullptr || common.iSerializationCallbackReceiver == nullptr ||
        !mono_class_is_assignable_from(AsClass(common.iSerializationCallbackReceiver), AsClass(build.klass)))
        return;
    // Virtual lookup needs an object of the concrete class; this one serves only to find the
    // override and is not kept in the command.
    ScriptingObjectPtr probe = ScriptingObjectNew(build.klass);
    if (probe == nullptr)
        return;
    ScriptingMethod method;
    ScriptingObjectGetVirtualMethod(method, probe, interfaceMethod.method);
    if (method.method == nullptr)
        return;
    SerializationCommand& command = AppendCommand(list);
    command.execute = ScriptFieldExecutors<TransferFunction>::Callback();
    command.method = method;
    command.callBeforeWrite = beforeWrite ? 1 : 0;
    command.callAfterRead = beforeWrite ? 0 : 1;
}

// Keeps the list flat: children go straight behind their parent, whose childCount says how many
// commands belong to it.
void AppendCopies(SerializationCommandList& list, const SerializationCommandList& children)
{
    for (const SerializationCommand& child : children.commands)
        list.commands.push_back(child);
}

// The fewest bytes one element of a nested class takes in a stream: the
// minimum stored size of the type tree its commands describe. A stored count
// of such elements needs that many bytes each (0: they store nothing). Script
// layouts do not vary with the transfer flags, so it is worked out once, with
// the read commands.
uint32_t MinimumStoredElementBytes(const CommandBuildContext& element, const char* typeName)
{
    // Builds type tree commands for the element rather than using the read commands, because they
    // can run without an instance or a stream.
    SerializationCommandList commands;
    commands.depthLimitReported = 1; // the read commands' own build reports it
    BuildCommands<TypeTreeGenerator>(element, commands, true);
    TypeTree tree;
    TypeTreeGenerator generator(0, tree, nullptr, 0);
    generator.BeginTransfer(CommonString(data), typeName, nullptr, 0);
    CommandRange range;
    range.begin = range.current = commands.commands.data();
    range.end = range.begin + commands.commands.size();
    // The null instance is allowed only because the transfer is a TypeTreeGenerator, which
    // describes fields without reading them.
    RunCommandRange(range, &generator, 1, nullptr, nullptr);
    generator.EndTransfer();
    return MinimumStoredSize(tree.Root());
}

// Tries the cases in order: array or list, field with its own executor, then serializable nested
// class. A field that fits none adds no command and is silently left out of the list.
template<class TransferFunction>
void AddFieldCommands(const CommandBuildContext& build, SerializedFieldInfo& info, SerializationCommandList& list)
{
    const CommonScriptingClasses& common = *build.common;
    SerializationCommand data;
    memset(static_cast<void*>(&data), 0, sizeof(data));
    data.method = ScriptingMethod();
    data.field = info.field;
    data.name = info.name;
    data.typeName = ScriptingClassGetName(info.fieldClass);
    data.fieldClass = info.fieldClass;
    data.typeCode = info.typeCode;
    data.offset = ScriptingFieldGetOffset(info.field);
    data.metaFlags = info.metaFlags;
    data.klass = info.fieldClass;
    // Starts out equal to the field's own type; the array case below replaces class and code with
    // those of the element.
    data.elementTypeCode = info.typeCode;
    const bool referencesOnly = build.key.referencesOnly != 0;

    if (IsArrayOrList(info.fieldClass))
    {
        ScriptingClassPtr element = ElementClassOf(info.fieldClass);
        if (element == nullptr)
            return;
        const int elementCode = TypeCodeOfClass(element);
        data.klass = element;
        data.elementTypeCode = elementCode;
        data.execute = ScriptFieldExecutors<TransferFunction>::ArrayField();
        bool references = false;
        // Arrays of arrays and arrays of lists get no element executor here and are turned away by
        // the next test, so only one level of array is supported per field.
        CommandFunction elementExecute = IsArrayOrList(element) ? nullptr
                                                                 : ScriptFieldExecutors<TransferFunction>::Choose(true, element, elementCode, info.name,
                                                                                                       build.klass, common, data.metaFlags, references);
        if (elementExecute != nullptr)
        {
            // A reference-only list skips arrays whose elements cannot hold references, such as an
            // array of int.
            if (referencesOnly && !references)
                return;
            data.elementExecute = elementExecute;
            list.commands.push_back(data);
            return;
        }
        if ((elementCode != kCodeValueType && elementCode != kCodeClass) || IsArrayOrList(element) || !IsSerializableClass(element))
            return;
        // Children are compiled into a list of their own because the parent must come before them
        // and needs their count first.
        SerializationCommandList children;
        children.depthLimitReported = list.depthLimitReported;
        CommandBuildContext nested = {element, build.common, info.depth + 1, build.key};
        BuildCommands<TransferFunction>(nested, children, true);
        if (referencesOnly && children.commands.empty())
            return;
        data.elementExecute = ScriptFieldExecutors<TransferFunction>::ClassArray();
        // Counts all descendants, not just direct fields, as the child list is already flat. An
        // element class with two leaf fields and a nested class of three leaves gives 2 + 1 + 3 =
        // 6, provided no callbacks are added.
        data.childCount = static_cast<int32_t>(children.commands.size());
        data.elementTypeName = ScriptingClassGetName(element);
        // Only the stream reader works from a stored element count, so the other transfers keep
        // the 0 from the memset.
        if constexpr (std::is_same<TransferFunction, SequentialReader>::value)
            data.elementStoredBytes = MinimumStoredElementBytes(nested, data.elementTypeName);
        list.commands.push_back(data);
        AppendCopies(list, children);
        return;
    }

    bool references = false;
    // Executors come first, so a class that has one is never expanded into its fields. Choose may
    // also add bits to data.metaFlags, which is why the command is appended only afterwards.
    if (CommandFunction execute = ScriptFieldExecutors<TransferFunction>::Choose(false, info.fieldClass, info.typeCode, info.name, build.klass,
                                                                      common, data.metaFlags, references))
    {
        if (referencesOnly && !references)
            return;
        data.execute = execute;
        list.commands.push_back(data);
        return;
    }
    if ((info.typeCode != kCodeValueType && info.typeCode != kCodeClass) || !IsSerializableClass(info.fieldClass))
        return;
    SerializationCommandList children;
    children.depthLimitReported = list.depthLimitReported;
    CommandBuildContext nested = {info.fieldClass, build.common, info.depth + 1, build.key};
    BuildCommands<TransferFunction>(nested, children, true);
    // For reference-only lists a nested class with nothing to visit is dropped. In the other lists
    // it stays, with a childCount of 0, so that the field still has its place in the layout.
    if (referencesOnly && children.commands.empty())
        return;
    data.execute = ScriptFieldExecutors<TransferFunction>::NestedClass();
    data.childCount = static_cast<int32_t>(children.commands.size());
    list.commands.push_back(data);
    AppendCopies(list, children);
    // Hands the flag up, so that fields compiled after this one do not log the message again.
    list.depthLimitReported |= children.depthLimitReported;
}

// Fixes the order of a list: the callback before writing, base class fields from the root down,
// the class's own fields, then the callback after reading. Readers and writers rely on the same
// order, so a change here changes the stored layout.
template<class TransferFunction>
void BuildCommands(const CommandBuildContext& build, SerializationCommandList& list, bool topLevel)
{
    const CommonScriptingClasses& common = *build.common;
    if (topLevel)
        AddCallbackCommand<TransferFunction>(build, list, common.iSerializationCallbackReceiver_OnBeforeSerialize, true);
    ScriptingClassPtr parent = ScriptingClassGetParent(build.klass);
    // The climb stops below these classes, so their own fields are never serialized.
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject && parent != common.systemObject)
    {
        // The depth is kept, since inheritance is not nesting. Passing false for topLevel keeps
        // the base from adding the callbacks a second time; the lookup for the concrete class
        // already finds inherited ones.
        CommandBuildContext base = build;
        base.klass = parent;
        BuildCommands<TransferFunction>(base, list, false);
    }
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(build.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        SerializedFieldInfo info;
        info.field = field;
        ScriptingTypePtr type = ScriptingFieldGetType(field);
        info.fieldClass = ScriptingTypeGetClass(type);
        info.typeCode = ScriptingTypeGetKind(type);
        info.fieldFlags = ScriptingFieldGetFlags(field);
        info.name = ScriptingFieldGetName(field);
        info.depth = build.depth;
        if (ShouldSerializeField(list, build.klass, info, common))
            AddFieldCommands<TransferFunction>(build, info, list);
    }
    if (topLevel)
        AddCallbackCommand<TransferFunction>(build, list, common.iSerializationCallbackReceiver_OnAfterDeserialize, false);
}

template<class TransferFunction>
void BuildList(ScriptingClassPtr klass, CommandListKey key, SerializationCommandList& list)
{
    CommandBuildContext build = {klass, &GetMonoManager().GetCommonClasses(), 0, key};
    BuildCommands<TransferFunction>(build, list, true);
}

// Builds every cached list at once, whichever key was asked for. The flag runs through the loop,
// so once one list has logged the depth message, the later ones stay silent.
ScriptSerializationCache* BuildCache(ScriptingClassPtr klass, uint8_t& depthLimitReported)
{
    ScriptSerializationCache* cache = new ScriptSerializationCache();
    // These keys must equal what KeyOf returns, or the lookup misses and the transfer builds its
    // list anew on every run.
    const CommandListKey keys[5] = {{kTransferStreamRead, 0}, {kTransferStreamWrite, 0}, {kTransferTypeTree, 0},
                                    {kTransferRemapPPtrs, 1}, {kTransferTypeTreeRead, 0}};
    for (const CommandListKey& key : keys)
    {
        ScriptSerializationCache::Entry& entry = cache->entries[cache->entryCount++];
        entry.key = key;
        entry.list.depthLimitReported = depthLimitReported;
        switch (key.transferKind)
        {
            case kTransferStreamRead: BuildList<SequentialReader>(klass, key, entry.list); break;
            case kTransferStreamWrite: BuildList<SequentialWriter>(klass, key, entry.list); break;
            case kTransferTypeTree: BuildList<TypeTreeGenerator>(klass, key, entry.list); break;
            case kTransferRemapPPtrs: BuildList<PPtrRemapTransfer>(klass, key, entry.list); break;
            // Takes kTransferTypeTreeRead. A further key needs its own case above, or it would be
            // given TypeTreeReader executors.
            default: BuildList<TypeTreeReader>(klass, key, entry.list); break;
        }
        depthLimitReported |= entry.list.depthLimitReported;
    }
    return cache;
}

// The transfer class settles the key at compile time, except for the reader, where byte swapping
// is known only at run time.
template<class TransferFunction>
CommandListKey KeyOf(TransferFunction& transfer)
{
    if constexpr (std::is_same<TransferFunction, SequentialReader>::value)
        return {static_cast<uint8_t>(transfer.ConvertEndianess() ? kTransferStreamReadSwapped : kTransferStreamRead), 0};
    else if constexpr (std::is_same<TransferFunction, SequentialWriter>::value)
        return {kTransferStreamWrite, 0};
    else if constexpr (std::is_same<TransferFunction, TypeTreeGenerator>::value)
        return {kTransferTypeTree, 0};
    else if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        return {kTransferTypeTreeRead, 0};
    else
        return {kTransferRemapPPtrs, 1};
}
}

// --- Public entry points --------------------------------------------------------------------------

bool IsArrayOrList(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    if (TypeCodeOfClass(klass) == kCodeArray)
        return true;
    // The image is compared as well as the name, so a generic List declared in a user assembly
    // does not count.
    return strcmp(ScriptingClassGetName(klass), "List`1") == 0 &&
           ScriptingClassGetImage(klass) == reinterpret_cast<ScriptingImagePtr>(mono_get_corlib());
}

// The returned list belongs to the cache; callers must neither free it nor use it after the cache
// is destroyed.
const SerializationCommandList* GetScriptSerializationCommands(MonoScriptCache* scriptCache, CommandListKey key,
                                                               uint8_t& depthLimitReported)
{
    if (scriptCache == nullptr || scriptCache->klass == nullptr)
        return nullptr;
    // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
    // sees the finished lists.
    ScriptSerializationCache* cache = scriptCache->serializationCache.load(std::memory_order_acquire);
    while (cache == nullptr)
    {
        ScriptSerializationCache* built = BuildCache(scriptCache->klass, depthLimitReported);
        ScriptSerializationCache* expected = nullptr;
        // Several threads may build at the same time, but only one exchange succeeds. A loser
        // finds the winner's pointer in expected, deletes its own copy, which nobody else has
        // seen, and goes on with the winner's.
        if (scriptCache->serializationCache.compare_exchange_strong(expected, built, std::memory_order_acq_rel))
            cache = built;
        else
        {
            DestroyScriptSerializationCache(built);
            cache = expected;
        }
    }
    for (int i = 0; i < cache->entryCount; ++i)
    {
        const ScriptSerializationCache::Entry& entry = cache->entries[i];
        if (entry.key.transferKind == key.transferKind && entry.key.referencesOnly == key.referencesOnly)
            return &entry.list;
    }
    return nullptr;
}

// Must be defined where the cache struct is complete, so that delete runs the destructors of the
// lists. Null is allowed.
void DestroyScriptSerializationCache(ScriptSerializationCache* cache)
{
    delete cache;
}

template<class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                            MonoScriptCache* scriptCache)
{
    if (klass == nullptr)
        return;
    const CommandListKey key = KeyOf(transfer);
    uint8_t depthLimitReported = 0;
    const SerializationCommandList* list = GetScriptSerializationCommands(scriptCache, key, depthLimitReported);
    // Declared outside the block below because list may point to it until RunCommandRange returns.
    SerializationCommandList temporary;
    if (list == nullptr)
    {
        BuildList<TransferFunction>(klass, key, temporary);
        list = &temporary;
    }
    // The range points into the list's storage, so the list must not grow while it runs. An empty
    // list gives begin equal to end.
    CommandRange range;
    range.begin = range.current = list->commands.data();
    range.end = range.begin + list->commands.size();
    // The 1 marks the instance as a boxed object, which matches command offsets that include the
    // object header.
    RunCommandRange(range, &transfer, 1, instance, klass);
}

// The template body is visible only here, so each transfer class used elsewhere needs a line in
// this block, or linking fails.
template void TransferScriptInstance<SequentialWriter>(SequentialWriter&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptInstance<SequentialReader>(SequentialReader&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptInstance<TypeTreeGenerator>(TypeTreeGenerator&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptInstance<TypeTreeReader>(TypeTreeReader&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptInstance<PPtrRemapTransfer>(PPtrRemapTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
