/*
 * Moves the fields of managed script objects through a transfer: a sequential read or write, a
 * type tree description, a type-tree-guided read or a remapping of references. Choose and its
 * sibling functions pick a function for a field's kind, and RunCommandRange later calls such
 * functions from a flat list of commands, in order. A nested class or class array is followed in
 * that list by its child commands, which its executor takes out of the shared range and runs
 * itself. An array field is loaded into an ArrayFieldValue, handed to the element executor and
 * stored back afterwards.
 */
#include "Runtime/Mono/Serialization/ScriptSerializationCommands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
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
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Serialization/Transfer/TypeTreeReader.h"

// --- Values as they are stored ---------------------------------------------------------------

// Matrix4x4 fields are stored row by row (e00, e01, ... e33) under every
// transfer kind, read from and written to the managed structure's
// column-major storage. Kept here, in one place.
struct ScriptMatrix4x4
{
    float m[16]; // column-major: row r, column c at r + 4c
};

// ExecuteValue and ExecuteValueElements copy sizeof(T) bytes straight between this struct and
// managed memory, so its member order and size must stay those of the managed field. The same
// holds for the other structs here.
struct ScriptRect
{
    float x, y, width, height;
};

struct ScriptBounds
{
    Vector3f center, extent;
};

struct ScriptLayerMask
{
    uint32_t bits;
};

// With kIsBasicType false, a field of this type goes through TransferNamed, and array elements are
// read without comparing their stored element type.
template<>
struct SerializeTraits<ScriptMatrix4x4>
{
    static const char* GetTypeString() { return CommonString(Matrix4x4f); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(ScriptMatrix4x4& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        // The name index runs row first, the storage index column first. For row 1, column 2 the
        // value is m[1 + 4 * 2] = m[9] and the name is kNames[1 * 4 + 2] = kNames[6], "e12".
        // Swapping the loops would change the order of the stored values.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.m[row + 4 * column], kNames[row * 4 + column]);
    }
};

template<>
struct SerializeTraits<ScriptRect>
{
    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(ScriptRect& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

template<>
struct SerializeTraits<ScriptBounds>
{
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(ScriptBounds& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.center, "m_Center", 0x200000);
        transfer.Transfer(data.extent, "m_Extent", 0x200000);
    }
};

// "BitField" version 2; a version-1 mask with bit 5 set had its upper half
// implied, so it reads with the upper 16 bits set.
template<>
struct SerializeTraits<ScriptLayerMask>
{
    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(ScriptLayerMask& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.bits, "m_Bits", 0x400001);
        if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        {
            // A version-1 mask of 0x00000021 has bit 5 set and becomes 0xFFFF0021, while
            // 0x00000011 stays as it is. The test needs the bits already read, so it must follow
            // the transfer of m_Bits.
            if (transfer.IsVersion(1) && (data.bits & 0x20) != 0)
                data.bits |= 0xFFFF0000u;
        }
    }
};

// The flag the type tree gives the node of a vector-like value type (leaf
// or array element); no other node of the field carries it.
template<class T>
constexpr uint32_t RowNodeFlags()
{
    // ColorRGBA32, rectangles, bounds, matrices and plain numbers give 0. ExecuteValue adds the
    // result to the field's own flags; DescribeArrayNamed uses it alone, for the element node.
    return std::is_same<T, Vector2f>::value || std::is_same<T, Vector3f>::value || std::is_same<T, Vector4f>::value ||
                   std::is_same<T, Quaternionf>::value || std::is_same<T, ColorRGBAf>::value
               ? static_cast<uint32_t>(kMetaFlagVectorValue)
               : 0u;
}

namespace
{
// --- Field access -----------------------------------------------------------------------------

char* FieldAddress(const SerializationCommand& command, const CommandExecutionContext& context)
{
    // Without an instance there is no memory to read or fill, as when array elements are merely
    // described for a type tree. Callers get a null slot and skip the copy.
    if (context.instance == nullptr)
        return nullptr;
    // command.offset counts from the start of a managed object, header included. Struct data has
    // no header, so its size is taken off: a field at header size + 4 lies at instance + 4 inside
    // a struct.
    return static_cast<char*>(context.instance) + command.offset - (context.isObject ? 0 : kScriptObjectHeaderSize);
}

// Gives null for a null slot, so executors can call it without first testing whether there is an
// instance. StoreReference likewise ignores a null slot.
ScriptingObjectPtr LoadReference(const void* slot)
{
    ScriptingObjectPtr value = nullptr;
    if (slot != nullptr)
        memcpy(&value, slot, sizeof(value));
    return value;
}

void StoreReference(void* slot, ScriptingObjectPtr value)
{
    if (slot != nullptr)
        memcpy(slot, &value, sizeof(value));
}

// context.transfer is a void pointer, so nothing checks this cast. It holds as long as an executor
// instantiated for one transfer class is run with a transfer of that same class.
template<class TransferFunction>
TransferFunction& TransferOf(const CommandExecutionContext& context)
{
    return *static_cast<TransferFunction*>(context.transfer);
}

// A reading transfer produced a value for the field just transferred: the
// type-tree-guided read leaves absent fields alone, and a sequential read
// that ran past its data (a damaged count) leaves the field as it was.
template<class TransferFunction>
bool FieldWasRead(TransferFunction& transfer)
{
    // For the guided read the answer concerns the last property, so callers must ask right after
    // their transfer and before they start another one.
    if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        return transfer.DidReadLastProperty();
    else if constexpr (std::is_same<TransferFunction, SequentialReader>::value)
        return !transfer.GetCache().IsOutOfBounds();
    else
        return transfer.IsReading();
}

// A field whose stored type name the type-tree-guided read does not compare.
template<class TransferFunction, class T>
void TransferNamed(TransferFunction& transfer, T& data, const char* name, const char* typeName, uint32_t metaFlags)
{
    if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
    {
        const int found = transfer.BeginTransfer(name, typeName, nullptr, true);
        // An absent field returns without EndTransfer, which closes a successful BeginTransfer,
        // and leaves data with the value the caller put in.
        if (found == TypeTreeReader::kFieldAbsent)
            return;
        SerializeTraits<T>::Transfer(data, transfer);
        transfer.EndTransfer();
    }
    else
    {
        transfer.TransferWithTypeString(data, name, typeName, metaFlags);
    }
}

// An element field ("vector"); true when a reading transfer produced its
// elements. The type-tree-guided read finds the field by name alone and reads
// nothing when it lacks its "Array" node, so the managed array stays as it is.
template<class TransferFunction, class Container>
bool TransferElements(TransferFunction& transfer, Container& elements, const SerializationCommand& command,
                      bool compareElementType = true)
{
    if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
    {
        if (transfer.BeginTransfer(command.name, CommonString(vector), nullptr, true) == TypeTreeReader::kFieldAbsent)
            return false;
        const bool read = transfer.TransferSTLStyleArray(elements, kNoTransferMetaFlags, compareElementType);
        transfer.EndTransfer();
        return read;
    }
    else
    {
        transfer.Transfer(elements, command.name, command.metaFlags);
        return FieldWasRead(transfer);
    }
}

// The object of the ID as a value of the field's class: an object of
// another class (stored data that does not match the script) reads as none,
// never as a managed value of the wrong type.
ScriptingObjectPtr ReferenceFromInstanceID(int instanceID, uint32_t transferFlags, ScriptingClassPtr fieldClass)
{
    if (instanceID == 0)
        return nullptr;
    // The direct lookup is used on the main thread, or on any thread when the transfer has no
    // flags. Otherwise the native object is found through the thread-safe lookup and its managed
    // object taken from it. If nothing is found, the result stays null.
    ScriptingObjectPtr value = nullptr;
    if (transferFlags == 0 || CurrentThreadIsMainThread())
        value = InstanceIDToScriptingObject(instanceID);
    else if (Object* object = Object::IDToPointerThreadSafe(instanceID, true))
        value = ObjectToScriptingObject(object);
    if (value == nullptr || fieldClass == nullptr)
        return value;
    // The field's class and classes derived from it pass; an object of an unrelated class gives
    // null. A null fieldClass has already switched this check off.
    ScriptingClassPtr valueClass = ScriptingObjectGetClass(value);
    return valueClass == fieldClass || ScriptingClassIsSubclassOf(valueClass, fieldClass) ? value : nullptr;
}

// "PPtr<$" + class name + ">", the class name cut to fit the buffer.
void ReferenceTypeName(char (&buffer)[128], ScriptingClassPtr klass)
{
    // The cut fits exactly: 6 characters of prefix, at most 120 of the name, 1 for the closing
    // bracket and 1 for the terminator make 128. A null class gives an empty name.
    snprintf(buffer, sizeof(buffer), "PPtr<$%.120s>", klass != nullptr ? ScriptingClassGetName(klass) : "");
}

}

// --- Running ranges -----------------------------------------------------------------------------

void RunCommandRange(CommandRange& range, void* transfer, uint8_t isObject, void* instance, ScriptingClassPtr klass)
{
    while (range.current != range.end)
    {
        const SerializationCommand& command = *range.current;
        // Stepping on before the call leaves range.current at the command's first child, which is
        // where TakeChildren begins. Executors with children move current further, so the loop has
        // to look at it afresh after each call.
        ++range.current;
        CommandExecutionContext context = {isObject, instance, klass, &range, transfer, nullptr};
        command.execute(command, context);
    }
}

namespace
{
// The child commands of the running command, taken out of its range.
CommandRange TakeChildren(const SerializationCommand& command, CommandExecutionContext& context)
{
    // childCount covers all descendants, since nested classes take theirs out of this range in
    // turn. If the parent is command 5 with a childCount of 3, the children are 6 to 8 and the
    // outer range goes on at 9. An executor with children must call this exactly once, even when
    // it then does nothing, or the outer loop would run the children against the wrong instance.
    CommandRange children;
    children.begin = children.current = context.commands->current;
    children.end = children.begin + command.childCount;
    context.commands->current = children.end;
    return children;
}

// Works on a rewound copy of the range, so the same children can be run again for the next array
// element.
void RunChildren(const CommandRange& children, void* transfer, uint8_t isObject, void* instance, ScriptingClassPtr klass)
{
    CommandRange range = children;
    range.current = range.begin;
    RunCommandRange(range, transfer, isObject, instance, klass);
}

// Unlike a bare ScriptingObjectNew, this runs the default constructor, so the class's own defaults
// are in place before stored data is laid over them. An exception is logged and the object still
// returned, in whatever state the constructor left it.
ScriptingObjectPtr NewConstructed(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object != nullptr)
    {
        ScriptingExceptionPtr exception = nullptr;
        RunDefaultConstructor(object, &exception);
        if (exception != nullptr)
            LogScriptingException(exception, nullptr);
    }
    return object;
}

struct NestedContext
{
    uint8_t isObject;
    void* instance;
    ScriptingClassPtr klass;
};

// Struct fields are worked on in place inside their owner. A class field needs an object to work
// on, so a null one is constructed and stored in the owner at once, for writing transfers as well
// as for reading ones.
NestedContext GetNestedContext(const SerializationCommand& command, const CommandExecutionContext& context)
{
    const bool isStruct = command.elementTypeCode == kCodeValueType;
    // Without an owner there is no slot to use: a struct keeps a null instance, and a class gets a
    // temporary object whose constructor is not run and which is stored nowhere.
    if (context.instance == nullptr)
        return {1, isStruct ? nullptr : ScriptingObjectNew(command.fieldClass), command.fieldClass};
    char* slot = FieldAddress(command, context);
    if (isStruct)
        return {0, slot, command.fieldClass};
    ScriptingObjectPtr object = LoadReference(slot);
    if (object == nullptr)
    {
        object = NewConstructed(command.fieldClass);
        StoreReference(slot, object);
    }
    return {1, object, command.fieldClass};
}

// Value fields hold no references: their remapping executor does nothing.
void ExecuteNothing(const SerializationCommand&, CommandExecutionContext&)
{
}

// --- Executors: values -------------------------------------------------------------------------

template<class TransferFunction, class T>
void ExecuteValue(const SerializationCommand& command, CommandExecutionContext& context)
{
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    char* slot = FieldAddress(command, context);
    // The transfer works on a local copy, zero when there is no slot. It starts as the field's
    // current content, so components that a guided read does not find keep their value, and a
    // failed read does not reach managed memory.
    T value;
    memset(static_cast<void*>(&value), 0, sizeof(value));
    if (slot != nullptr)
        memcpy(static_cast<void*>(&value), slot, sizeof(T));
    if constexpr (SerializeTraits<T>::kIsBasicType)
        transfer.Transfer(value, command.name, command.metaFlags);
    else
        TransferNamed(transfer, value, command.name, SerializeTraits<T>::GetTypeString(), command.metaFlags | RowNodeFlags<T>());
    if (slot != nullptr && FieldWasRead(transfer))
        memcpy(slot, static_cast<const void*>(&value), sizeof(T));
}

// The old text is converted only when the transfer is not reading. A read makes a new managed
// string, with the length passed along instead of being found from a terminator, and an absent
// field leaves the slot alone.
template<class TransferFunction>
void ExecuteString(const SerializationCommand& command, CommandExecutionContext& context)
{
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    char* slot = FieldAddress(command, context);
    EngineString text;
    if (slot != nullptr && !transfer.IsReading())
        text = ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(LoadReference(slot)));
    transfer.Transfer(text, command.name, command.metaFlags);
    if (slot != nullptr && FieldWasRead(transfer))
        StoreReference(slot, reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewLength(text.c_str(), text.size())));
}

// An engine object is stored as a reference, not by its content: the managed object becomes an
// instance ID, the ID passes through the transfer as a PPtr, and the result is turned back into a
// managed object. command.klass supplies both the stored type name and the class check.
template<class TransferFunction>
void ExecuteReference(const SerializationCommand& command, CommandExecutionContext& context)
{
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    char* slot = FieldAddress(command, context);
    PPtr<Object> reference(GetInstanceIDFromScriptingObject(LoadReference(slot)));
    char typeName[128];
    ReferenceTypeName(typeName, command.klass);
    TransferNamed(transfer, reference, command.name, typeName, command.metaFlags);
    // The remapping walk stores only when the transfer says it writes references; a plain look at
    // them must leave the field untouched. The other transfers store when a value was read.
    const bool store = std::is_same<TransferFunction, PPtrRemapTransfer>::value ? transfer.IsWritingPPtr() : FieldWasRead(transfer);
    if (slot != nullptr && store)
        StoreReference(slot, ReferenceFromInstanceID(reference.GetInstanceID(), transfer.GetFlags(), command.klass));
}

// --- Executors: arrays of values ------------------------------------------------------------------

ScriptingArrayPtr NewManagedArray(ScriptingClassPtr elementClass, size_t count)
{
    return ScriptingArrayNew(elementClass, 0, count);
}

// A new managed array only when the length differs.
void ResizeManagedArray(ArrayFieldValue& value, ScriptingClassPtr elementClass, size_t count)
{
    // The count is compared, not the real length of the array, which matters for lists with spare
    // room. With 3 items in 4 slots, reading 3 reuses the array, while reading 5 makes a new one
    // of exactly 5. Old elements are not carried over, so the caller has to fill it.
    if (value.array == nullptr || value.count != static_cast<int32_t>(count))
    {
        value.array = NewManagedArray(elementClass, count);
        value.count = static_cast<int32_t>(count);
    }
}

// An array field's nodes with a given element type name. The element node
// alone carries the row's own flag; the byte row also aligns its "Array"
// node, as native byte arrays do.
template<class T>
void DescribeArrayNamed(TypeTreeGenerator& generator, const SerializationCommand& command, const char* elementType)
{
    T element = T();
    // The align flag is held back from the field node here and applied through Align once that
    // node is closed. The Begin and End calls must stay paired, since their nesting forms the
    // tree: field, Array, data.
    generator.BeginTransfer(command.name, CommonString(vector), nullptr, command.metaFlags & ~kMetaFlagAlignBytes);
    generator.BeginArrayTransfer(CommonString(Array), CommonString(Array), nullptr, 0);
    generator.TransferWithTypeString(element, CommonString(data), elementType, RowNodeFlags<T>());
    generator.EndArrayTransfer();
    if (std::is_same<T, uint8_t>::value)
        generator.Align();
    generator.EndTransfer();
    if (command.metaFlags & kMetaFlagAlignBytes)
        generator.Align();
}

template<class TransferFunction, class T>
void ExecuteValueElements(const SerializationCommand& command, CommandExecutionContext& context)
{
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    if constexpr (std::is_same<TransferFunction, TypeTreeGenerator>::value)
    {
        DescribeArrayNamed<T>(transfer, command, SerializeTraits<T>::GetTypeString());
        return;
    }
    // Set only below ExecuteArrayField; a command run directly by RunCommandRange has a null
    // arrayValue, so this function cannot serve as a plain field executor.
    ArrayFieldValue& value = *context.arrayValue;
    const size_t elementSize = sizeof(T);
    dynamic_array<T> elements(kMemTempAlloc);
    // The block copy relies on T having the size and layout of a managed array element. The count
    // is tested because -1 means no array. For a read the buffer starts empty, so stored elements
    // replace the old ones.
    if (value.array != nullptr && value.count > 0 && !transfer.IsReading())
    {
        elements.resize_uninitialized(value.count);
        memcpy(static_cast<void*>(elements.data()), GetScriptingArrayElementPtr(value.array, 0, elementSize),
               value.count * elementSize);
    }
    // Elements of engine value types are matched by their components' names,
    // as a field of that type is; plain values by their type (and converters).
    if (!TransferElements(transfer, elements, command, SerializeTraits<T>::kIsBasicType))
        return;
    // An empty result still resizes, so a stored length of 0 empties the field, but the copy is
    // skipped as there is no first element to address.
    ResizeManagedArray(value, command.klass, elements.size());
    if (!elements.empty())
        memcpy(GetScriptingArrayElementPtr(value.array, 0, elementSize), static_cast<const void*>(elements.data()),
               elements.size() * elementSize);
}

// A string array holds references rather than text, so it cannot be copied as a block. A read
// makes a new string for each element, even where the array itself is reused.
template<class TransferFunction>
void ExecuteStringElements(const SerializationCommand& command, CommandExecutionContext& context)
{
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    ArrayFieldValue& value = *context.arrayValue;
    std::vector<EngineString> elements;
    if (value.array != nullptr && !transfer.IsReading())
    {
        for (int32_t i = 0; i < value.count; ++i)
            elements.push_back(ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObject(value.array, i))));
    }
    if (!TransferElements(transfer, elements, command))
        return;
    ResizeManagedArray(value, command.klass, elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
        ScriptingArraySetObject(value.array, i,
                                reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewLength(elements[i].c_str(), elements[i].size())));
}

template<class TransferFunction>
void ExecuteReferenceElements(const SerializationCommand& command, CommandExecutionContext& context)
{
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    ArrayFieldValue& value = *context.arrayValue;
    dynamic_array<PPtr<Object> > elements(kMemTempAlloc);
    // The remapping walk must be given the present references whatever IsReading answers for it,
    // because it maps existing IDs and does not produce them from stored data.
    const bool reading = transfer.IsReading() && !std::is_same<TransferFunction, PPtrRemapTransfer>::value;
    if (value.array != nullptr && !reading)
    {
        for (int32_t i = 0; i < value.count; ++i)
            elements.push_back(PPtr<Object>(GetInstanceIDFromScriptingObject(ScriptingArrayGetObject(value.array, i))));
    }
    if constexpr (std::is_same<TransferFunction, TypeTreeGenerator>::value)
    {
        char typeName[128];
        ReferenceTypeName(typeName, command.klass);
        DescribeArrayNamed<PPtr<Object> >(transfer, command, typeName);
        return;
    }
    // The elements' stored type names carry their class: not compared.
    const bool read = TransferElements(transfer, elements, command, false);
    const bool store = std::is_same<TransferFunction, PPtrRemapTransfer>::value ? transfer.IsWritingPPtr() : read;
    if (!store)
        return;
    ResizeManagedArray(value, command.klass, elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
        ScriptingArraySetObject(value.array, i,
                                ReferenceFromInstanceID(elements[i].GetInstanceID(), transfer.GetFlags(), command.klass));
}

// --- Executors: native values behind managed wrappers ---------------------------------------------
//
// AnimationCurve, Gradient, RectOffset and GUIStyle fields hold a managed
// object whose first field points at a native value; the field is stored as
// that native value, with the native type's own layout.

// The native value behind a wrapper; null for a null wrapper or one without a value.
template<class Native>
Native* NativeOfWrapper(ScriptingObjectPtr wrapper)
{
    return static_cast<Native*>(GetNativeHandleRecord(wrapper));
}

// The wrapper in a reference slot; a null slot gets a new default wrapper.
ScriptingObjectPtr WrapperInSlot(void* slot, ScriptingClassPtr klass)
{
    ScriptingObjectPtr wrapper = LoadReference(slot);
    if (wrapper == nullptr && slot != nullptr)
    {
        wrapper = NewConstructed(klass);
        StoreReference(slot, wrapper);
    }
    return wrapper;
}

// A style rebuilds its managed view of the native record after it changed.
void InvokeInternalOnAfterDeserialize(ScriptingObjectPtr style)
{
    // Nothing happens for a null style or when the method is not found.
    ScriptingMethod method;
    if (style == nullptr ||
        !FindScriptingMethod(method, GetMonoManager().GetCommonClasses().guiStyle, "InternalOnAfterDeserialize", 0,
                             kScriptingMethodInstanceOnly))
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = style;
    invocation.Invoke();
}

// Overwrites the native value in place, so the managed wrapper keeps its identity. For a null
// wrapper, or one without a native value, the value is dropped.
template<class Native>
void StoreIntoWrapper(ScriptingObjectPtr wrapper, const Native& value)
{
    if (Native* native = NativeOfWrapper<Native>(wrapper))
        *native = value;
}

// Must come after StoreIntoWrapper, because a style rebuilds its managed side from the native
// value that was just stored.
template<class Native>
void AfterWrapperStored(ScriptingObjectPtr wrapper)
{
    if constexpr (std::is_same<Native, GUIStyle>::value)
        InvokeInternalOnAfterDeserialize(wrapper);
    else
        (void)wrapper;
}

template<class TransferFunction, class Native>
void ExecuteWrappedValue(const SerializationCommand& command, CommandExecutionContext& context)
{
    constexpr bool remap = std::is_same<TransferFunction, PPtrRemapTransfer>::value;
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    char* slot = FieldAddress(command, context);
    // A null field is written as a default value and stays null; the
    // reference walk gives it a wrapper first.
    ScriptingObjectPtr wrapper = remap ? WrapperInSlot(slot, command.klass) : LoadReference(slot);
    Native value;
    // The guided read starts from the field's value, so parts the data lacks keep theirs.
    if (!std::is_same<TransferFunction, SequentialReader>::value)
    {
        if (const Native* current = NativeOfWrapper<Native>(wrapper))
            value = *current;
    }
    TransferNamed(transfer, value, command.name, SerializeTraits<Native>::GetTypeString(), command.metaFlags);
    // The remapping walk stores its copy back each time, since references inside it may have
    // changed; the other transfers store only after a read. From here on a null field does get a
    // wrapper, as there is now a value for it to hold.
    if (slot == nullptr || !(remap || FieldWasRead(transfer)))
        return;
    wrapper = WrapperInSlot(slot, command.klass);
    StoreIntoWrapper(wrapper, value);
    AfterWrapperStored<Native>(wrapper);
}

template<class TransferFunction, class Native>
void ExecuteWrappedElements(const SerializationCommand& command, CommandExecutionContext& context)
{
    constexpr bool remap = std::is_same<TransferFunction, PPtrRemapTransfer>::value;
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    ArrayFieldValue& value = *context.arrayValue;
    std::vector<Native> elements;
    if (value.array != nullptr && (remap || !transfer.IsReading()))
    {
        // A read does not come through here and starts from default elements, unlike the single
        // value in ExecuteWrappedValue, so parts missing from stored elements do not keep old
        // values. A null wrapper leaves its element at the default, which is then written.
        elements.resize(value.count);
        for (int32_t i = 0; i < value.count; ++i)
        {
            if (const Native* native = NativeOfWrapper<Native>(ScriptingArrayGetObject(value.array, i)))
                elements[i] = *native;
        }
    }
    if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        TransferNamed(transfer, elements, command.name, CommonString(vector), command.metaFlags);
    else
        transfer.Transfer(elements, command.name, command.metaFlags);
    if (!(remap || FieldWasRead(transfer)))
        return;
    // The remapping walk leaves the array object alone, while a read fits it to the stored count.
    // When the array is reused, its wrappers are reused too and just their native values are
    // replaced.
    if (!remap)
        ResizeManagedArray(value, command.klass, elements.size());
    if (value.array == nullptr)
        return;
    // Every element is stored before any style hears of it.
    for (size_t i = 0; i < elements.size(); ++i)
    {
        ScriptingObjectPtr wrapper = ScriptingArrayGetObject(value.array, i);
        if (wrapper == nullptr)
        {
            wrapper = NewConstructed(command.klass);
            ScriptingArraySetObject(value.array, i, wrapper);
        }
        StoreIntoWrapper(wrapper, elements[i]);
    }
    for (size_t i = 0; i < elements.size(); ++i)
        AfterWrapperStored<Native>(ScriptingArrayGetObject(value.array, i));
}

// --- Executors: arrays and lists -------------------------------------------------------------------

// The array behind an array field, or the item array of a list field.
struct ArrayFieldAccessor
{
    bool isList = false;
    char* fieldSlot = nullptr;        // the field in the owning instance
    ScriptingObjectPtr list = nullptr; // the list object (made when the field is null)
    // The list's internals are reached by field name and offset. Without _items or _size, Get
    // reports no array and Set does nothing; without _version, only the version step is skipped.
    ScriptingFieldPtr itemsField = nullptr;
    ScriptingFieldPtr sizeField = nullptr;
    ScriptingFieldPtr versionField = nullptr;

    void Make(const SerializationCommand& command, const CommandExecutionContext& context)
    {
        fieldSlot = FieldAddress(command, context);
        // An array class has a rank of at least 1, so rank 0 is taken to mean a list class. For
        // arrays, or without a slot, the list members stay null.
        isList = mono_class_get_rank(AsClass(command.fieldClass)) == 0;
        if (!isList || fieldSlot == nullptr)
            return;
        itemsField = ScriptingClassGetField(command.fieldClass, "_items");
        sizeField = ScriptingClassGetField(command.fieldClass, "_size");
        versionField = ScriptingClassGetField(command.fieldClass, "_version");
        // A list made for a null field is held here only. Set is what puts it into the field, so a
        // transfer that does not store back leaves the field null.
        list = LoadReference(fieldSlot);
        if (list == nullptr)
            list = NewConstructed(command.fieldClass);
    }

    // A count of -1 means there is no array, 0 an empty one. For a list the count comes from
    // _size, not from the length of the item array: 4 slots with a _size of 3 give a count of 3.
    ArrayFieldValue Get() const
    {
        ArrayFieldValue value = {nullptr, -1};
        if (fieldSlot == nullptr)
            return value;
        if (!isList)
        {
            value.array = reinterpret_cast<ScriptingArrayPtr>(LoadReference(fieldSlot));
            if (value.array != nullptr)
                value.count = static_cast<int32_t>(GetScriptingArrayLength(value.array));
            return value;
        }
        if (list == nullptr || itemsField == nullptr || sizeField == nullptr)
            return value;
        value.array = reinterpret_cast<ScriptingArrayPtr>(LoadReference(reinterpret_cast<char*>(list) + ScriptingFieldGetOffset(itemsField)));
        if (value.array != nullptr)
            memcpy(&value.count, reinterpret_cast<char*>(list) + ScriptingFieldGetOffset(sizeField), sizeof(int32_t));
        return value;
    }

    // For a list, items and size are both written, as a reused item array can be longer than the
    // count. The list goes into the field last, when its contents are already in place.
    void Set(const ArrayFieldValue& value) const
    {
        if (fieldSlot == nullptr)
            return;
        if (!isList)
        {
            StoreReference(fieldSlot, reinterpret_cast<ScriptingObjectPtr>(value.array));
            return;
        }
        if (list == nullptr || itemsField == nullptr || sizeField == nullptr)
            return;
        char* base = reinterpret_cast<char*>(list);
        StoreReference(base + ScriptingFieldGetOffset(itemsField), reinterpret_cast<ScriptingObjectPtr>(value.array));
        memcpy(base + ScriptingFieldGetOffset(sizeField), &value.count, sizeof(int32_t));
        // List enumerators compare this number to notice a changed list, so replacing the items
        // from outside has to advance it just as the list's own methods do.
        if (versionField != nullptr)
        {
            int32_t version = 0;
            memcpy(&version, base + ScriptingFieldGetOffset(versionField), sizeof(version));
            ++version;
            memcpy(base + ScriptingFieldGetOffset(versionField), &version, sizeof(version));
        }
        StoreReference(fieldSlot, list);
    }
};

template<class TransferFunction>
void ExecuteArrayField(const SerializationCommand& command, CommandExecutionContext& context)
{
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    ArrayFieldAccessor accessor;
    accessor.Make(command, context);
    ArrayFieldValue value = accessor.Get();
    // A null array is written and walked as an empty one, so the element executor gets a real
    // array and a count of 0. The writer does not store back, which leaves the field null there;
    // the remapping walk can leave the empty array in the field.
    const bool writes = std::is_same<TransferFunction, SequentialWriter>::value || std::is_same<TransferFunction, PPtrRemapTransfer>::value;
    if (writes && value.array == nullptr)
    {
        value.array = NewManagedArray(command.klass, 0);
        value.count = 0;
    }
    // Only the context is copied. Its commands pointer still leads to the shared range, so
    // children taken by ExecuteClassArray are gone from the outer range as well. arrayValue points
    // at a local variable and is good only during this call.
    CommandExecutionContext elementContext = context;
    elementContext.arrayValue = &value;
    command.elementExecute(command, elementContext);
    bool storeBack = transfer.IsReading();
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
        storeBack = transfer.IsWritingPPtr();
    // A count of -1 marks either a field that had no array and was given none, or one whose stored
    // count ExecuteClassArray rejected. Skipping Set leaves the field as it was.
    if (storeBack && value.count != -1)
        accessor.Set(value);
}

// Each element of an array of nested classes or structs; the element
// class's commands follow the array command.
struct ClassArrayElements
{
    // Held as a pointer so that Element sees the array ResizeManagedArray may have put in after
    // this struct was filled.
    ArrayFieldValue* value;
    ScriptingClassPtr elementClass;
    bool isValueType;
    int elementSize;

    // Struct elements are addressed inside the array and have no header; class elements are
    // separate objects. A null class element is constructed and entered into the array, on writing
    // too, so visiting an element can change the script's array.
    NestedContext Element(int32_t index) const
    {
        if (isValueType)
            return {0, GetScriptingArrayElementPtr(value->array, index, elementSize), elementClass};
        ScriptingObjectPtr object = ScriptingArrayGetObject(value->array, index);
        if (object == nullptr)
        {
            object = NewConstructed(elementClass);
            ScriptingArraySetObject(value->array, index, object);
        }
        return {1, object, elementClass};
    }
};

// Declared ahead because ElementsStoreBytes compares commands with the addresses of these two
// functions before they are defined.
template<class TransferFunction>
void ExecuteNestedClass(const SerializationCommand& command, CommandExecutionContext& context);
template<class TransferFunction>
void ExecuteCallback(const SerializationCommand& command, CommandExecutionContext& context);

// Whether one element stores any bytes: callbacks and nested classes store
// none of their own, every other field (an array's count included) some.
template<class TransferFunction>
bool ElementsStoreBytes(const CommandRange& children)
{
    // The range is flat, so the fields of a nested class turn up as commands of their own. A
    // nested class with one integer gives true through that integer; one with nothing but a
    // callback gives false.
    for (const SerializationCommand* child = children.begin; child != children.end; ++child)
    {
        if (child->execute != &ExecuteNestedClass<TransferFunction> && child->execute != &ExecuteCallback<TransferFunction>)
            return true;
    }
    return false;
}

// Elements that store nothing fit any count; this one bounds the objects a
// damaged count can make.
constexpr uint32_t kMaxElementsStoringNothing = 1u << 20;

// Whether a stored count of elements fits the data left; a count that does
// not is reported as damage. The stream read holds each element to the
// fewest bytes its type tree takes, the guided read to those of the stored
// tree. A reader stands right behind the count.
template<class TransferFunction>
bool StoredElementCountFits(TransferFunction& transfer, const SerializationCommand& command, const CommandRange& children,
                            int32_t count)
{
    bool storesBytes;
    if constexpr (std::is_same<TransferFunction, SequentialReader>::value)
        storesBytes = command.elementStoredBytes != 0;
    else
        storesBytes = ElementsStoreBytes<TransferFunction>(children);
    bool fits;
    // A negative count is caught first, so the casts to unsigned below cannot turn it into a huge
    // one. For elements that store nothing, 1048576 still fits and 1048577 does not. Where at
    // least 8 bytes are needed per element, 100 bytes left cannot hold 13 of them, which would
    // take 104.
    if (count < 0)
        fits = false;
    else if (!storesBytes)
        fits = static_cast<uint32_t>(count) <= kMaxElementsStoringNothing;
    else if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        return count == 0 || transfer.ValidateStoredArrayCount(static_cast<uint32_t>(count)) != 0; // reports itself
    else
        return count == 0 || BoundStoredCount(transfer.GetCache(), static_cast<uint32_t>(count), command.elementStoredBytes) != 0;
    // The branches that returned above leave reporting to the functions they call, so this covers
    // negative counts and elements that store nothing.
    if (!fits)
        ReportStoredCountExceedsData(transfer.GetCache());
    return fits;
}

template<class TransferFunction>
void ExecuteClassArray(const SerializationCommand& command, CommandExecutionContext& context)
{
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    // Taken before any return below: even if the field is absent or its count rejected, the
    // children must leave the outer range, or they would be run as fields of the owner.
    const CommandRange children = TakeChildren(command, context);
    ArrayFieldValue& value = *context.arrayValue;
    ClassArrayElements elements = {&value, command.klass, ScriptingClassIsValueType(command.klass),
                                   mono_class_array_element_size(AsClass(command.klass))};
    auto runElement = [&](int32_t index) {
        const NestedContext nested = elements.Element(index);
        RunChildren(children, context.transfer, nested.isObject, nested.instance, nested.klass);
    };

    if constexpr (std::is_same<TransferFunction, SequentialReader>::value)
    {
        int32_t count = 0;
        transfer.Transfer(count, "size");
        // A count the remaining data cannot hold is damage: nothing is read into the field.
        if (!StoredElementCountFits(transfer, command, children, count))
        {
            // The -1 tells ExecuteArrayField to skip Set, so the field keeps its old array.
            value.count = -1;
            return;
        }
        // The array is sized before the elements run. If the length is unchanged, the elements are
        // read into the objects already there.
        ResizeManagedArray(value, command.klass, count);
        for (int32_t i = 0; i < count; ++i)
            runElement(i);
    }
    else if constexpr (std::is_same<TransferFunction, SequentialWriter>::value)
    {
        // A negative count means there was no array and is written as 0. The number written must
        // equal the number of elements run, since the reader goes by it alone.
        int32_t count = value.count < 0 ? 0 : value.count;
        transfer.Transfer(count, "size");
        for (int32_t i = 0; i < count; ++i)
            runElement(i);
    }
    else if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
    {
        // The flags stay pushed while the elements run, so references inside them are walked under
        // this field's flags as well. Push and pop share the same test and must stay balanced.
        if (command.metaFlags != 0)
            transfer.PushMetaFlag(command.metaFlags);
        for (int32_t i = 0; i < value.count; ++i)
            runElement(i);
        if (command.metaFlags != 0)
            transfer.PopMetaFlag();
    }
    else if constexpr (std::is_same<TransferFunction, TypeTreeGenerator>::value)
    {
        // One element describes them all, so the children run once, without an instance. The three
        // nodes (field, Array, data) are closed in the reverse order of opening.
        transfer.BeginTransfer(command.name, command.elementTypeName, nullptr, command.metaFlags);
        transfer.BeginArrayTransfer(CommonString(Array), CommonString(Array), nullptr, 0);
        transfer.BeginTransfer(CommonString(data), "Generic Mono", nullptr, 0);
        RunChildren(children, context.transfer, 1, nullptr, nullptr);
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else
    {
        if (transfer.BeginTransfer(command.name, command.elementTypeName, nullptr, true) == TypeTreeReader::kFieldAbsent)
            return;
        int32_t count = value.count < 0 ? 0 : value.count;
        if (transfer.BeginArrayTransfer(CommonString(Array), CommonString(Array), count))
        {
            // Damage, as in the stream read: the field keeps its value.
            if (!StoredElementCountFits(transfer, command, children, count))
            {
                // The -1 keeps the field from being stored and the local 0 skips the loop, while
                // both End calls still run and close the nodes already entered.
                value.count = -1;
                count = 0;
            }
            else
                ResizeManagedArray(value, command.klass, count);
            for (int32_t i = 0; i < count; ++i)
            {
                // An element that is not found is skipped without EndTransfer and stays as the
                // array has it.
                if (transfer.BeginTransfer(CommonString(data), ScriptingClassGetName(command.klass), nullptr, true) ==
                    TypeTreeReader::kFieldAbsent)
                    continue;
                runElement(i);
                transfer.EndTransfer();
            }
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
}

// --- Executors: nested classes and callbacks --------------------------------------------------------

template<class TransferFunction>
void ExecuteNestedClass(const SerializationCommand& command, CommandExecutionContext& context)
{
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    const CommandRange children = TakeChildren(command, context);
    // This comes before the guided read looks for the field, so a null class field gets its object
    // even when the stored data lacks the field.
    const NestedContext nested = GetNestedContext(command, context);
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
    {
        if (command.metaFlags != 0)
            transfer.PushMetaFlag(command.metaFlags);
        RunChildren(children, context.transfer, nested.isObject, nested.instance, nested.klass);
        if (command.metaFlags != 0)
            transfer.PopMetaFlag();
    }
    else if constexpr (std::is_same<TransferFunction, TypeTreeGenerator>::value)
    {
        transfer.BeginTransfer(command.name, command.typeName, nullptr, command.metaFlags);
        RunChildren(children, context.transfer, nested.isObject, nested.instance, nested.klass);
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
    {
        if (transfer.BeginTransfer(command.name, command.typeName, nullptr, true) == TypeTreeReader::kFieldAbsent)
            return;
        RunChildren(children, context.transfer, nested.isObject, nested.instance, nested.klass);
        transfer.EndTransfer();
    }
    else
    {
        (void)transfer;
        // Sequential data has no mark for a nested class: its fields lie directly among those of
        // the owner, so a class with two fields takes the same bytes as those two fields on their
        // own.
        RunChildren(children, context.transfer, nested.isObject, nested.instance, nested.klass);
    }
}

// A callback is a command in the list, so its place among the field commands decides when it runs.
// The writer runs the before-write kind, the two readers the after-read kind, and the type tree
// generator none.
template<class TransferFunction>
void ExecuteCallback(const SerializationCommand& command, CommandExecutionContext& context)
{
    TransferFunction& transfer = TransferOf<TransferFunction>(context);
    bool run = false;
    if constexpr (std::is_same<TransferFunction, SequentialWriter>::value)
        run = command.callBeforeWrite != 0;
    else if constexpr (std::is_same<TransferFunction, SequentialReader>::value || std::is_same<TransferFunction, TypeTreeReader>::value)
        run = command.callAfterRead != 0;
    else if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
        run = command.callBeforeWrite != 0 || (command.callAfterRead != 0 && transfer.IsWritingPPtr());
    (void)transfer;
    if (!run || context.instance == nullptr)
        return;
    // The instance is passed on as a managed object, so a callback command needs an object as its
    // instance, not bare struct data.
    ScriptingInvocationNoArgs invocation(command.method);
    invocation.object = static_cast<ScriptingObjectPtr>(context.instance);
    invocation.Invoke();
}
}

// The executors are local to this file and leave it as function pointers. ExecuteArrayField has to
// be a command's execute function and ExecuteClassArray its elementExecute, because the latter
// needs the arrayValue that the former sets.
template<class TransferFunction>
CommandFunction ScriptFieldExecutors<TransferFunction>::ArrayField()
{
    return &ExecuteArrayField<TransferFunction>;
}

template<class TransferFunction>
CommandFunction ScriptFieldExecutors<TransferFunction>::ClassArray()
{
    return &ExecuteClassArray<TransferFunction>;
}

template<class TransferFunction>
CommandFunction ScriptFieldExecutors<TransferFunction>::NestedClass()
{
    return &ExecuteNestedClass<TransferFunction>;
}

template<class TransferFunction>
CommandFunction ScriptFieldExecutors<TransferFunction>::Callback()
{
    return &ExecuteCallback<TransferFunction>;
}

namespace
{
// The leaf executors of one transfer class.
template<class TransferFunction>
struct ExecutorRows
{
    template<class Native>
    static CommandFunction ValueRow(bool element)
    {
        // Decided at compile time, so the value executors are not instantiated for the remapping
        // transfer.
        if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
            return &ExecuteNothing;
        else
            return element ? &ExecuteValueElements<TransferFunction, Native> : &ExecuteValue<TransferFunction, Native>;
    }

    // Only styles hold references: the reference walk of the others does nothing.
    template<class Native>
    static CommandFunction WrappedRow(bool element)
    {
        if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value && !std::is_same<Native, GUIStyle>::value)
            return &ExecuteNothing;
        else
            return element ? &ExecuteWrappedElements<TransferFunction, Native> : &ExecuteWrappedValue<TransferFunction, Native>;
    }

    // A leaf or element executor for the class and type code; none for
    // nested classes and unsupported types. `metaFlags` may gain bits.
    static CommandFunction Choose(bool element, ScriptingClassPtr klass, int typeCode, const char* fieldName,
                                  ScriptingClassPtr declaringClass, const CommonScriptingClasses& common, uint32_t& metaFlags,
                                  bool& canHoldReferences)
    {
        typedef TransferFunction T;
        // Cleared first so that each return below leaves a defined answer. Just two kinds raise
        // it: styles and references to engine objects.
        canHoldReferences = false;
// The macro contains the return, which is why the cases below need no break and do not fall
// through.
#define ORVIX_SCRIPT_ROW(Native) return ValueRow<Native>(element)
        switch (typeCode)
        {
            // Types narrower than four bytes ask for alignment; the four- and eight-byte ones do
            // not. Booleans and characters share the executors of uint8_t and uint16_t and are
            // told apart by an added flag.
            case kCodeBoolean:
                metaFlags |= kBooleanMetaFlag | kMetaFlagAlignBytes;
                ORVIX_SCRIPT_ROW(uint8_t);
            case kCodeUInt8:
                metaFlags |= kMetaFlagAlignBytes;
                ORVIX_SCRIPT_ROW(uint8_t);
            case kCodeChar:
                metaFlags |= kCharMetaFlag | kMetaFlagAlignBytes;
                ORVIX_SCRIPT_ROW(uint16_t);
            case kCodeUInt16:
                metaFlags |= kMetaFlagAlignBytes;
                ORVIX_SCRIPT_ROW(uint16_t);
            case kCodeInt8:
                metaFlags |= kMetaFlagAlignBytes;
                ORVIX_SCRIPT_ROW(int8_t);
            case kCodeInt16:
                metaFlags |= kMetaFlagAlignBytes;
                ORVIX_SCRIPT_ROW(int16_t);
            case kCodeInt32: ORVIX_SCRIPT_ROW(int32_t);
            case kCodeUInt32: ORVIX_SCRIPT_ROW(uint32_t);
            case kCodeInt64: ORVIX_SCRIPT_ROW(int64_t);
            case kCodeUInt64: ORVIX_SCRIPT_ROW(uint64_t);
            case kCodeSingle: ORVIX_SCRIPT_ROW(float);
            case kCodeDouble: ORVIX_SCRIPT_ROW(double);
            case kCodeString:
                if constexpr (std::is_same<T, PPtrRemapTransfer>::value)
                    return &ExecuteNothing;
                else
                    return element ? &ExecuteStringElements<T> : &ExecuteString<T>;
            default: break;
        }
        // Numbers and strings were settled above by type code alone; from here on the class
        // decides.
        if (klass == nullptr)
            return nullptr;
        if (klass == common.vector3) ORVIX_SCRIPT_ROW(Vector3f);
        if (klass == common.vector2) ORVIX_SCRIPT_ROW(Vector2f);
        if (klass == common.vector4) ORVIX_SCRIPT_ROW(Vector4f);
        if (klass == common.rect) ORVIX_SCRIPT_ROW(ScriptRect);
        if (klass == common.quaternion) ORVIX_SCRIPT_ROW(Quaternionf);
        if (klass == common.matrix4x4) ORVIX_SCRIPT_ROW(ScriptMatrix4x4);
        if (klass == common.bounds) ORVIX_SCRIPT_ROW(ScriptBounds);
        if (klass == common.color) ORVIX_SCRIPT_ROW(ColorRGBAf);
        if (klass == common.color32) ORVIX_SCRIPT_ROW(ColorRGBA32);
        if (klass == common.layerMask) ORVIX_SCRIPT_ROW(ScriptLayerMask);
        // An enum takes the executor of its underlying integer, so it is stored like a plain int
        // or byte. One based on short matches neither and ends in the error message and a null
        // result.
        if (ScriptingClassIsEnum(klass))
        {
            const int underlying = mono_type_get_type(mono_class_enum_basetype(AsClass(klass)));
            if (underlying == kCodeInt32)
                ORVIX_SCRIPT_ROW(int32_t);
            if (underlying == kCodeUInt8)
            {
                metaFlags |= kMetaFlagAlignBytes;
                ORVIX_SCRIPT_ROW(uint8_t);
            }
            // The enum's full name: a nested enum has no namespace of its own.
            char text[1024];
            const EngineString typeName = GetScriptingRuntime().TypeGetName(ScriptingClassGetType(klass));
            snprintf(text, sizeof(text), "Unsupported enum type '%s' used for field '%s' in class '%s'", typeName.c_str(),
                     fieldName, ScriptingClassGetName(declaringClass));
            ErrorString(text);
            return nullptr;
        }
#undef ORVIX_SCRIPT_ROW
        if (klass == common.animationCurve)
            return WrappedRow<AnimationCurve>(element);
        if (klass == common.gradient)
            return WrappedRow<Gradient>(element);
        if (klass == common.rectOffset)
            return WrappedRow<RectOffset>(element);
        if (klass == common.guiStyle)
        {
            canHoldReferences = true;
            return WrappedRow<GUIStyle>(element);
        }
        // The engine's object class and classes derived from it are stored as references. Any
        // other class falls through to null, which tells the caller that no leaf executor exists
        // for it.
        if (typeCode == kCodeClass && DerivesFromOrIs(klass, common.engineObject))
        {
            canHoldReferences = true;
            return element ? &ExecuteReferenceElements<T> : &ExecuteReference<T>;
        }
        return nullptr;
    }
};
}

template<class TransferFunction>
CommandFunction ScriptFieldExecutors<TransferFunction>::Choose(bool element, ScriptingClassPtr klass, int typeCode,
                                                              const char* fieldName, ScriptingClassPtr declaringClass,
                                                              const CommonScriptingClasses& common, uint32_t& metaFlags,
                                                              bool& canHoldReferences)
{
    return ExecutorRows<TransferFunction>::Choose(element, klass, typeCode, fieldName, declaringClass, common, metaFlags,
                                                  canHoldReferences);
}

// The members are defined in this source file, so other source files can link only to the transfer
// classes listed here. A new one needs its line here and a look at the compile-time branches
// above: the final else in ExecuteClassArray, for instance, assumes the guided read.
template struct ScriptFieldExecutors<SequentialReader>;
template struct ScriptFieldExecutors<SequentialWriter>;
template struct ScriptFieldExecutors<TypeTreeGenerator>;
template struct ScriptFieldExecutors<TypeTreeReader>;
template struct ScriptFieldExecutors<PPtrRemapTransfer>;
