#pragma once
#include <cstdint>
#include <type_traits>
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"
#include "Runtime/Scene/ScriptingRuntime.h"

// The words every internal-call binding is written in:
//   - NativeOrRaise<T>(self): the one checked lookup of the native object
//     behind a managed receiver;
//   - ORVIX_BINDING_GET / _SET: a property by value (get_x / set_x);
//   - ORVIX_BINDING_GET_REF / _SET_REF: a property whose value type travels
//     by pointer (INTERNAL_get_x / INTERNAL_set_x);
//   - a read-only property is a getter without a setter; a method is a plain
//     function that starts with NativeOrRaise;
//   - BindInternalCall(name, &body): one table entry, carrying the body's
//     C++ signature so a test can hold it against the managed extern;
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
    T* native = ObjectCast<T>(object);
    if (native == nullptr)
        RaiseMissingObjectException();
    return native;
}

#define ORVIX_BINDING_GET(Class, Function, Type, Expression)              \
    Type Function(ScriptingObjectPtr self)                                \
    {                                                                     \
        Class* native = NativeOrRaise<Class>(self);                       \
        return native != nullptr ? static_cast<Type>(Expression) : Type(); \
    }
#define ORVIX_BINDING_SET(Class, Function, Type, Statement)   \
    void Function(ScriptingObjectPtr self, Type value)        \
    {                                                         \
        if (Class* native = NativeOrRaise<Class>(self))       \
        {                                                     \
            Statement;                                        \
        }                                                     \
    }
#define ORVIX_BINDING_GET_REF(Class, Function, Type, Expression) \
    void Function(ScriptingObjectPtr self, Type* value)          \
    {                                                            \
        if (Class* native = NativeOrRaise<Class>(self))          \
            *value = (Expression);                               \
    }
#define ORVIX_BINDING_SET_REF(Class, Function, Type, Statement) \
    void Function(ScriptingObjectPtr self, const Type* value)   \
    {                                                           \
        if (Class* native = NativeOrRaise<Class>(self))         \
        {                                                       \
            Statement;                                          \
        }                                                       \
    }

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
    static constexpr InternalCallType GetOf(std::true_type) { return InternalCallTypeOf<std::underlying_type_t<T>>::Get(); }
    static constexpr InternalCallType GetOf(std::false_type)
    {
        return InternalCallType{kICallStruct, false, static_cast<uint16_t>(sizeof(T))};
    }
};

#define ORVIX_ICALL_TYPE(CppType, Kind)                                                        \
    template<>                                                                                 \
    struct InternalCallTypeOf<CppType>                                                         \
    {                                                                                          \
        static constexpr InternalCallType Get() { return InternalCallType{Kind, false, 0}; }   \
    };
ORVIX_ICALL_TYPE(void, kICallVoid)
ORVIX_ICALL_TYPE(bool, kICallBool)
ORVIX_ICALL_TYPE(char, kICallInt8)
ORVIX_ICALL_TYPE(signed char, kICallInt8)
ORVIX_ICALL_TYPE(unsigned char, kICallUInt8)
ORVIX_ICALL_TYPE(short, kICallInt16)
ORVIX_ICALL_TYPE(unsigned short, kICallUInt16)
ORVIX_ICALL_TYPE(char16_t, kICallUInt16)
ORVIX_ICALL_TYPE(int, kICallInt32)
ORVIX_ICALL_TYPE(unsigned int, kICallUInt32)
ORVIX_ICALL_TYPE(long, kICallInt64)
ORVIX_ICALL_TYPE(unsigned long, kICallUInt64)
ORVIX_ICALL_TYPE(long long, kICallInt64)
ORVIX_ICALL_TYPE(unsigned long long, kICallUInt64)
ORVIX_ICALL_TYPE(float, kICallFloat)
ORVIX_ICALL_TYPE(double, kICallDouble)
ORVIX_ICALL_TYPE(void*, kICallNativeInt)
ORVIX_ICALL_TYPE(const void*, kICallNativeInt)
ORVIX_ICALL_TYPE(ScriptingObjectPtr, kICallObject)
ORVIX_ICALL_TYPE(ScriptingExceptionPtr, kICallObject)
ORVIX_ICALL_TYPE(ScriptingStringPtr, kICallString)
ORVIX_ICALL_TYPE(ScriptingArrayPtr, kICallArray)
#undef ORVIX_ICALL_TYPE

template<class T>
struct InternalCallTypeOf<const T> : InternalCallTypeOf<T>
{
};

template<class T>
struct InternalCallRefTypeOf
{
    static constexpr InternalCallType Get()
    {
        return InternalCallType{InternalCallTypeOf<T>::Get().kind, true, InternalCallTypeOf<T>::Get().size};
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
