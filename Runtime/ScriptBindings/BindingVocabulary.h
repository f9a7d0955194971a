#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Interop/InternalCalls.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"
#include "Runtime/ScriptBindings/ManagedTypeNames.h"

// The words every internal-call binding is written in:
//   - NativeOrRaise<T>(self): the one checked lookup of the native object
//     behind a managed receiver;
//   - ORVIX_BINDING_GET / _SET: a property by value (get_x / set_x);
//   - ORVIX_BINDING_GET_REF / _SET_REF: a property whose value type travels
//     by pointer (INTERNAL_get_x / INTERNAL_set_x);
//   - a read-only property is a getter without a setter; a method is a plain
//     function that starts with NativeOrRaise;
//   - ScriptingRecordRef<Tag, Record>: a receiver of a managed-only class
//     whose native record it looks up (RecordOrRaise());
//     ScriptingSharedHandleRef<Tag, Stored, Locate>: the same for a pointer
//     field the finalizer thread may take (HandleOrRaise(), Take());
//     ReadNativeField / WriteNativeField: a property that is one field;
//   - ScriptingRef<T> / ScriptingArrayOf<T> / ScriptingEnum<T>: a parameter
//     or result of one managed class, array or enum type (ScriptingRef<Transform>::Native() is the
//     checked lookup of an argument); the value structs and records carry
//     their managed names too (ManagedTypeNames.h);
//   - BindInternalCall(name, &body): one table entry, carrying the body's
//     C++ signature with the managed type names, so a test can hold it
//     against the managed extern;
//     BindQuickInternalCall for a short body that never blocks;
//     ORVIX_BIND_PROPERTY: the two entries of a property.
// Inside the property macros the native object is named `native` and a
// setter's value `value`.

// The native object behind a managed engine object. A destroyed one, or one
// that is not a T, raises the managed NullReferenceException and answers null;
// the body then returns at once with a neutral value.
template<class T>
T* NativeOrRaise(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectOrRaise(self);
    if (object == nullptr)
        return nullptr;
    // Every engine object is an Object: nothing to test.
    if constexpr (std::is_same<T, Object>::value)
        return object;
    T* native = ObjectCast<T>(object);
    if (native == nullptr)
        RaiseMissingObjectException();
    return native;
}

#define ORVIX_BINDING_GET(Class, Function, Type, Expression)              \
    Type Function(ScriptingRef<Class> self)                               \
    {                                                                     \
        Class* native = self.NativeOrRaise();                             \
        return native != nullptr ? static_cast<Type>(Expression) : Type(); \
    }
#define ORVIX_BINDING_SET(Class, Function, Type, Statement)   \
    void Function(ScriptingRef<Class> self, Type value)       \
    {                                                         \
        if (Class* native = self.NativeOrRaise())             \
        {                                                     \
            Statement;                                        \
        }                                                     \
    }
#define ORVIX_BINDING_GET_REF(Class, Function, Type, Expression) \
    void Function(ScriptingRef<Class> self, Type* value)         \
    {                                                            \
        if (Class* native = self.NativeOrRaise())                \
            *value = (Expression);                               \
    }
#define ORVIX_BINDING_SET_REF(Class, Function, Type, Statement) \
    void Function(ScriptingRef<Class> self, const Type* value)  \
    {                                                           \
        if (Class* native = self.NativeOrRaise())               \
        {                                                       \
            Statement;                                          \
        }                                                       \
    }

// --- Managed type names ----------------------------------------------------------------------
// One managed handle word with the managed type it stands for: the typed
// wrappers below travel exactly as the pointer they hold, so a body takes or
// returns them in its place, and the type's managed name goes into the
// entry's signature.
template<class Handle>
class ScriptingHandleOf
{
public:
    ScriptingHandleOf() = default;
    ScriptingHandleOf(Handle handle) : m_Handle(handle) {}
    operator Handle() const { return m_Handle; }
    Handle Get() const { return m_Handle; }

private:
    Handle m_Handle = nullptr;
};

// A managed reference of one known class, as a parameter or a result. T is
// an engine class (Native() is its checked lookup) or a tag naming a
// managed-only class.
template<class T>
class ScriptingRef : public ScriptingHandleOf<ScriptingObjectPtr>
{
public:
    using ScriptingHandleOf<ScriptingObjectPtr>::ScriptingHandleOf;
    // A reference of a derived class is one of its base.
    template<class Derived, class = std::enable_if_t<std::is_base_of<T, Derived>::value>>
    ScriptingRef(ScriptingRef<Derived> derived) : ScriptingHandleOf<ScriptingObjectPtr>(derived.Get())
    {
    }
    // The native T behind it; null for a null or destroyed object, or one
    // that is not a T, with no exception (an optional argument).
    T* Native() const
    {
        if constexpr (std::is_same<T, Object>::value)
            return ScriptingObjectToObject(Get());
        else
            return ObjectCast<T>(ScriptingObjectToObject(Get()));
    }
    // The same, raising the managed NullReferenceException when there is none.
    T* NativeOrRaise() const { return ::NativeOrRaise<T>(Get()); }
};

// A managed object of a class that lives in managed code and keeps the
// address of its native record in its first field (SetOwnedNativeHandleRecord):
// Tag names the class, Record is the record's C++ type.
template<class Tag, class Record>
class ScriptingRecordRef : public ScriptingRef<Tag>
{
public:
    using ScriptingRef<Tag>::ScriptingRef;
    // The record; null for a null object or one without a record.
    Record* NativeRecord() const { return static_cast<Record*>(GetNativeHandleRecord(this->Get())); }
    // The same, with the managed NullReferenceException raised when there is none.
    Record* RecordOrRaise() const { return static_cast<Record*>(GetNativeHandleRecordOrRaise(this->Get())); }
};

// The same for a class that keeps the address in the pointer field named
// Field (a namespace-scope constant) rather than in its first field.
template<class Tag, class Record, const char* Field>
class ScriptingFieldRecordRef : public ScriptingRef<Tag>
{
public:
    using ScriptingRef<Tag>::ScriptingRef;
    // The field; null for a null object or a class without it.
    void** Slot() const { return GetScriptingObjectPointerField(this->Get(), Field); }
    // The record; null for a null object or one without a record.
    Record* NativeRecord() const
    {
        void** slot = Slot();
        return slot != nullptr ? static_cast<Record*>(*slot) : nullptr;
    }
    // The same, raising the managed NullReferenceException with `message` when there is none.
    Record* RecordOrRaise(const char* message) const
    {
        Record* record = NativeRecord();
        if (record == nullptr)
            RaiseNullException("%s", message);
        return record;
    }
};

// A managed object of a class that keeps a native pointer in a field its
// finalizer may take on the finalizer thread, so the field is read and
// swapped atomically. Tag names the class; Stored is what the field holds;
// Locate finds the field of an object (null for a null object or a class
// without it); Native is what the body wants: Stored, or a class derived
// from it (another class's pointer reads as none).
template<class Tag, class Stored, std::atomic<Stored*>* (*Locate)(ScriptingObjectPtr), class Native = Stored>
class ScriptingSharedHandleRef : public ScriptingRef<Tag>
{
public:
    using ScriptingRef<Tag>::ScriptingRef;
    std::atomic<Stored*>* Slot() const { return Locate(this->Get()); }
    // The pointer; null for a null object, a cleared field or another class's pointer.
    Native* NativeHandle() const
    {
        std::atomic<Stored*>* slot = Slot();
        Stored* stored = slot != nullptr ? slot->load() : nullptr;
        if constexpr (std::is_same<Native, Stored>::value)
            return stored;
        else
            return dynamic_cast<Native*>(stored);
    }
    // The same, raising the managed NullReferenceException with `message` when there is none.
    Native* HandleOrRaise(const char* message) const
    {
        Native* native = NativeHandle();
        if (native == nullptr)
            RaiseNullException("%s", message);
        return native;
    }
    // Clears the field and answers what it held; null for a null object.
    Stored* Take() const
    {
        std::atomic<Stored*>* slot = Slot();
        return slot != nullptr ? slot->exchange(nullptr) : nullptr;
    }
};

// The field of a class whose first (and only) instance field holds the
// pointer; a derived class keeps its offset.
template<class Stored>
std::atomic<Stored*>* FirstFieldSharedHandle(ScriptingObjectPtr object)
{
    static_assert(sizeof(std::atomic<Stored*>) == sizeof(void*), "a plain pointer field");
    return object != nullptr ? static_cast<std::atomic<Stored*>*>(GetNativeHandleFieldAddress(object)) : nullptr;
}

// A field of a looked-up native object or record, read as the managed Type;
// Type() when there is none.
template<class Type, class Native, class Owner, class Field>
Type ReadNativeField(Native* native, Field Owner::*field)
{
    return native != nullptr ? static_cast<Type>(native->*field) : Type();
}

// The same field written; false when there is none.
template<class Native, class Owner, class Field, class Type>
bool WriteNativeField(Native* native, Field Owner::*field, Type value)
{
    if (native == nullptr)
        return false;
    native->*field = static_cast<Field>(value);
    return true;
}

// A managed array of one known element type.
template<class Element>
class ScriptingArrayOf : public ScriptingHandleOf<ScriptingArrayPtr>
{
public:
    using ScriptingHandleOf<ScriptingArrayPtr>::ScriptingHandleOf;
};

// A managed enum argument or result, named by a tag: it travels as the
// integer it holds and reads as that integer, or as a C++ enum by an
// explicit cast.
template<class Tag, class Underlying = int>
class ScriptingEnum
{
public:
    ScriptingEnum() = default;
    ScriptingEnum(Underlying value) : m_Value(value) {}
    template<class E, class = std::enable_if_t<std::is_enum<E>::value>>
    ScriptingEnum(E value) : m_Value(static_cast<Underlying>(value))
    {
    }
    operator Underlying() const { return m_Value; }
    template<class E, class = std::enable_if_t<std::is_enum<E>::value>>
    explicit operator E() const
    {
        return static_cast<E>(m_Value);
    }

private:
    Underlying m_Value = 0;
};

static_assert(sizeof(ScriptingRef<Object>) == sizeof(ScriptingObjectPtr) &&
                  std::is_trivially_copyable<ScriptingRef<Object>>::value,
              "a typed reference must travel exactly as the pointer it holds");
static_assert(sizeof(ScriptingArrayOf<float>) == sizeof(ScriptingArrayPtr) &&
                  std::is_trivially_copyable<ScriptingArrayOf<float>>::value,
              "a typed array must travel exactly as the pointer it holds");
static_assert(sizeof(ScriptingEnum<void>) == sizeof(int) && std::is_trivially_copyable<ScriptingEnum<void>>::value,
              "a typed enum must travel exactly as the integer it holds");

// --- Signatures -------------------------------------------------------------------------------
// The managed shape a C++ type stands for. Value structs (engine math
// types, plain records) are known by their size; enums by their underlying
// integer; pointers and references by what they point to, marked by-ref.
template<class T>
struct InternalCallTypeOf
{
    static_assert(std::is_class<T>::value || std::is_enum<T>::value, "no managed counterpart for this C++ type");
    static constexpr InternalCallType Get() { return GetOf(std::is_enum<T>()); }

private:
    static constexpr InternalCallType GetOf(std::true_type)
    {
        InternalCallType type = InternalCallTypeOf<std::underlying_type_t<T>>::Get();
        if (ManagedTypeName<T>::value != nullptr)
            type.managed = ManagedTypeName<T>::value;
        return type;
    }
    static constexpr InternalCallType GetOf(std::false_type)
    {
        return InternalCallType{kICallStruct, false, static_cast<uint16_t>(sizeof(T)), ManagedTypeName<T>::value};
    }
};

#define ORVIX_ICALL_TYPE(CppType, Kind, Name)                                                  \
    template<>                                                                                 \
    struct InternalCallTypeOf<CppType>                                                         \
    {                                                                                          \
        static constexpr InternalCallType Get() { return InternalCallType{Kind, false, 0, Name}; } \
    };
ORVIX_ICALL_TYPE(void, kICallVoid, "System.Void")
ORVIX_ICALL_TYPE(bool, kICallBool, "System.Boolean")
ORVIX_ICALL_TYPE(char, kICallInt8, "System.SByte")
ORVIX_ICALL_TYPE(signed char, kICallInt8, "System.SByte")
// Also MonoBoolean: a managed byte or bool.
ORVIX_ICALL_TYPE(unsigned char, kICallUInt8, nullptr)
ORVIX_ICALL_TYPE(short, kICallInt16, "System.Int16")
ORVIX_ICALL_TYPE(unsigned short, kICallUInt16, "System.UInt16")
ORVIX_ICALL_TYPE(char16_t, kICallUInt16, "System.Char")
ORVIX_ICALL_TYPE(int, kICallInt32, "System.Int32")
ORVIX_ICALL_TYPE(unsigned int, kICallUInt32, "System.UInt32")
ORVIX_ICALL_TYPE(long, kICallInt64, "System.Int64")
ORVIX_ICALL_TYPE(unsigned long, kICallUInt64, "System.UInt64")
ORVIX_ICALL_TYPE(long long, kICallInt64, "System.Int64")
ORVIX_ICALL_TYPE(unsigned long long, kICallUInt64, "System.UInt64")
ORVIX_ICALL_TYPE(float, kICallFloat, "System.Single")
ORVIX_ICALL_TYPE(double, kICallDouble, "System.Double")
ORVIX_ICALL_TYPE(void*, kICallNativeInt, "System.IntPtr")
ORVIX_ICALL_TYPE(const void*, kICallNativeInt, "System.IntPtr")
ORVIX_ICALL_TYPE(ScriptingObjectPtr, kICallObject, "System.Object")
ORVIX_ICALL_TYPE(ScriptingExceptionPtr, kICallObject, "System.Exception")
ORVIX_ICALL_TYPE(ScriptingStringPtr, kICallString, "System.String")
ORVIX_ICALL_TYPE(ScriptingArrayPtr, kICallArray, "System.Array")
#undef ORVIX_ICALL_TYPE

template<class T>
struct InternalCallTypeOf<ScriptingRef<T>>
{
    static_assert(ManagedTypeName<T>::value != nullptr, "ScriptingRef<T>: T has no managed name");
    static constexpr InternalCallType Get() { return InternalCallType{kICallObject, false, 0, ManagedTypeName<T>::value}; }
};
template<class Tag, class Record>
struct InternalCallTypeOf<ScriptingRecordRef<Tag, Record>> : InternalCallTypeOf<ScriptingRef<Tag>>
{
};
template<class Tag, class Record, const char* Field>
struct InternalCallTypeOf<ScriptingFieldRecordRef<Tag, Record, Field>> : InternalCallTypeOf<ScriptingRef<Tag>>
{
};
template<class Tag, class Stored, std::atomic<Stored*>* (*Locate)(ScriptingObjectPtr), class Native>
struct InternalCallTypeOf<ScriptingSharedHandleRef<Tag, Stored, Locate, Native>> : InternalCallTypeOf<ScriptingRef<Tag>>
{
};
// An array's element by its managed name: a class or struct by its own, a
// scalar or handle as a parameter of that type (a byte array's element is a
// byte, never a MonoBoolean).
template<class Element, bool = std::is_class<Element>::value>
struct ManagedElementName
{
    static constexpr const char* value = ManagedTypeName<Element>::value;
};
template<class Element>
struct ManagedElementName<Element, false>
{
    static constexpr const char* value = InternalCallTypeOf<Element>::Get().managed;
};
template<>
struct ManagedElementName<unsigned char, false>
{
    static constexpr const char* value = "System.Byte";
};
template<class Element>
struct InternalCallTypeOf<ScriptingArrayOf<Element>>
{
    static_assert(ManagedElementName<Element>::value != nullptr, "ScriptingArrayOf<T>: T has no managed name");
    static constexpr InternalCallType Get() { return InternalCallType{kICallArray, false, 0, ManagedElementName<Element>::value}; }
};

template<class Tag, class Underlying>
struct InternalCallTypeOf<ScriptingEnum<Tag, Underlying>>
{
    static_assert(ManagedTypeName<Tag>::value != nullptr, "ScriptingEnum<T>: T has no managed name");
    static constexpr InternalCallType Get()
    {
        InternalCallType type = InternalCallTypeOf<Underlying>::Get();
        type.managed = ManagedTypeName<Tag>::value;
        return type;
    }
};

template<class T>
struct InternalCallTypeOf<const T> : InternalCallTypeOf<T>
{
};

template<class T>
struct InternalCallRefTypeOf
{
    static constexpr InternalCallType Get()
    {
        InternalCallType type = InternalCallTypeOf<T>::Get();
        type.byRef = true;
        return type;
    }
};
template<class T>
struct InternalCallTypeOf<T*> : InternalCallRefTypeOf<T>
{
};
template<class T>
struct InternalCallTypeOf<T&> : InternalCallRefTypeOf<T>
{
};

template<class R, class... Args>
InternalCallSignature InternalCallSignatureOf(R (*)(Args...))
{
    static const InternalCallType types[] = {InternalCallTypeOf<R>::Get(), InternalCallTypeOf<Args>::Get()...};
    return InternalCallSignature{types, sizeof(types) / sizeof(types[0])};
}

// One entry of a registrar's table: `body` is the address of the native function.
template<class R, class... Args>
InternalCallEntry BindInternalCall(const char* name, R (*body)(Args...))
{
    return InternalCallEntry{name, reinterpret_cast<const void*>(body), InternalCallSignatureOf(body)};
}

// The same for a quick body (see InternalCallEntry::quick).
template<class R, class... Args>
InternalCallEntry BindQuickInternalCall(const char* name, R (*body)(Args...))
{
    return InternalCallEntry{name, reinterpret_cast<const void*>(body), InternalCallSignatureOf(body), true};
}

// A property's two entries: ORVIX_BIND_PROPERTY("OrvixEngine.Light", "range", getter, setter)
// binds "OrvixEngine.Light::get_range" and "OrvixEngine.Light::set_range".
#define ORVIX_BIND_PROPERTY(ManagedClass, property, Getter, Setter) \
    BindInternalCall(ManagedClass "::get_" property, &Getter), BindInternalCall(ManagedClass "::set_" property, &Setter)

// Each bindings file's registrar, run by the bindings module in this order.
void RegisterAllInternalCalls();
