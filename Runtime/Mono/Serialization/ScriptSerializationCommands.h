#pragma once
// What the command-list builder (ScriptSerialization.cpp) and the command
// executors (ScriptSerializationExecutors.cpp) share; only they include it.
#include <cstdint>
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Serialization/ScriptSerialization.h"

class PPtrRemapTransfer;
class SequentialReader;
class SequentialWriter;
class TypeTreeGenerator;
class TypeTreeReader;

// Mono's object header in front of every boxed instance's fields; struct
// storage inside another object has none.
const int kScriptObjectHeaderSize = static_cast<int>(sizeof(MonoObject));
const int kMaxSerializationDepth = 8;
const uint32_t kScriptFieldMetaFlag = 0x800;
const uint32_t kBooleanMetaFlag = 0x100;
const uint32_t kCharMetaFlag = 0x2000000;

enum
{
    kCodeBoolean = MONO_TYPE_BOOLEAN,
    kCodeChar = MONO_TYPE_CHAR,
    kCodeInt8 = MONO_TYPE_I1,
    kCodeUInt8 = MONO_TYPE_U1,
    kCodeInt16 = MONO_TYPE_I2,
    kCodeUInt16 = MONO_TYPE_U2,
    kCodeInt32 = MONO_TYPE_I4,
    kCodeUInt32 = MONO_TYPE_U4,
    kCodeInt64 = MONO_TYPE_I8,
    kCodeUInt64 = MONO_TYPE_U8,
    kCodeSingle = MONO_TYPE_R4,
    kCodeDouble = MONO_TYPE_R8,
    kCodeString = MONO_TYPE_STRING,
    kCodeValueType = MONO_TYPE_VALUETYPE,
    kCodeClass = MONO_TYPE_CLASS,
    kCodeGenericInstance = MONO_TYPE_GENERICINST,
    kCodeArray = MONO_TYPE_SZARRAY
};

struct CommandRange
{
    const SerializationCommand* begin;
    const SerializationCommand* current;
    const SerializationCommand* end;
};

// The managed array behind an array or list field; count -1: none.
struct ArrayFieldValue
{
    ScriptingArrayPtr array;
    int32_t count;
};

struct CommandExecutionContext
{
    uint8_t isObject;  // 1: instance is a boxed object; 0: raw struct storage
    void* instance;    // may be null only under the type tree
    ScriptingClassPtr klass;
    CommandRange* commands;
    void* transfer;
    ArrayFieldValue* arrayValue; // element executors only
};

inline bool DerivesFromOrIs(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
}

// Runs the commands of the range against one instance (or struct storage).
void RunCommandRange(CommandRange& range, void* transfer, uint8_t isObject, void* instance, ScriptingClassPtr klass);

// The executors of one transfer class, instantiated for the five transfers.
template<class TransferFunction>
struct ScriptFieldExecutors
{
    // A leaf or element executor for the class and type code; none for
    // nested classes and unsupported types. `metaFlags` may gain bits.
    static CommandFunction Choose(bool element, ScriptingClassPtr klass, int typeCode, const char* fieldName,
                                  ScriptingClassPtr declaringClass, const CommonScriptingClasses& common, uint32_t& metaFlags,
                                  bool& canHoldReferences);
    // An array or list field; its elements run `elementExecute`.
    static CommandFunction ArrayField();
    // The element executor of an array of nested classes (their commands follow).
    static CommandFunction ClassArray();
    // A nested class field (its commands follow).
    static CommandFunction NestedClass();
    // An ISerializationCallbackReceiver call before writing or after reading.
    static CommandFunction Callback();
};
extern template struct ScriptFieldExecutors<SequentialReader>;
extern template struct ScriptFieldExecutors<SequentialWriter>;
extern template struct ScriptFieldExecutors<TypeTreeGenerator>;
extern template struct ScriptFieldExecutors<TypeTreeReader>;
extern template struct ScriptFieldExecutors<PPtrRemapTransfer>;
