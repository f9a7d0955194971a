#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

class MonoScriptCache;
struct CommonScriptingClasses;

// Script fields are serialized by command lists compiled once per script
// class and transfer kind: each command holds the executor for its field's
// type under that kind and the data the executor needs. A transfer of an
// instance runs the list front to back; the commands of a nested class or of
// an array's element class follow their parent command directly.

enum TransferKind
{
    kTransferStreamRead = 1,
    kTransferStreamReadSwapped = 2, // never cached: built for every read
    kTransferStreamWrite = 3,
    kTransferTypeTreeRead = 5,
    kTransferTypeTree = 6,
    kTransferRemapPPtrs = 7
};

struct CommandListKey
{
    uint8_t transferKind;
    uint8_t referencesOnly; // 1 for reference remapping: only fields that can hold references
};

struct SerializationCommand;
struct CommandExecutionContext;
typedef void (*CommandFunction)(const SerializationCommand& command, CommandExecutionContext& context);

struct SerializationCommand
{
    CommandFunction execute;
    ScriptingFieldPtr field;
    const char* name;           // owned by the runtime
    const char* typeName;       // the declared type's class name, no namespace
    ScriptingClassPtr fieldClass;
    int32_t typeCode;           // element-type code of the declared type
    int32_t offset;             // in a boxed instance (object header included)
    uint32_t metaFlags;         // 0x800 on every script field
    ScriptingClassPtr klass;    // the field's class, or the element class of an array or list
    int32_t elementTypeCode;
    const char* elementTypeName; // arrays of nested classes: the element class's name
    CommandFunction elementExecute;
    int32_t childCount;         // commands that follow and belong to this one
    uint32_t elementStoredBytes; // stream reads of arrays of nested classes: the fewest bytes one element takes
    ScriptingMethod method;     // callback commands only
    uint8_t callBeforeWrite;
    uint8_t callAfterRead;
};

struct SerializationCommandList
{
    dynamic_array<SerializationCommand> commands;
    uint8_t depthLimitReported = 0; // the depth message was logged while building
    SerializationCommandList();
};

// The compiled lists of one script class, owned by its MonoScriptCache.
struct ScriptSerializationCache;

// The class's list for the key, building the cache on first use; null for
// a null script cache and for keys that are never cached. `depthLimitReported`
// is ORed with the flags of the lists built by this call.
const SerializationCommandList* GetScriptSerializationCommands(MonoScriptCache* scriptCache, CommandListKey key,
                                                               uint8_t& depthLimitReported);
void DestroyScriptSerializationCache(ScriptSerializationCache* cache);

// 1 for single-dimension arrays and the core library's List`1.
bool IsArrayOrList(ScriptingClassPtr klass);

// The fields of one script instance under a transfer (SequentialWriter,
// SequentialReader swapped or not, TypeTreeGenerator, TypeTreeReader,
// PPtrRemapTransfer). `instance` may be null only for the type tree.
template<class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                            MonoScriptCache* scriptCache);

// The message of the depth limit, with %s for the class name.
extern const char* const kSerializationDepthLimitMessage;
