#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Core/Utilities/Strings/SharedNameString.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"

// How a field type is transferred, independent of the transfer class:
//  - GetTypeString: the type name recorded in type trees (common names by
//    their interned pointer);
//  - kIsBasicType: a fixed-width number moved as raw bytes;
//  - kMightContainPPtr: whether the reference walk needs to visit it;
//  - Transfer: the field's body, run against any transfer object.
// A compound type either has static GetTypeString() and a Transfer member
// template, or specialises this template.
template<class T>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

#define ORVIX_BASIC_SERIALIZE_TRAITS(Type, commonName)                                             \
    template<>                                                                                      \
    struct SerializeTraits<Type>                                                                    \
    {                                                                                               \
        static const char* GetTypeString() { return CommonString(commonName); }                     \
        static constexpr bool kIsBasicType = true;                                                  \
        static constexpr bool kMightContainPPtr = false;                                            \
        template<class TransferFunction>                                                            \
        static void Transfer(Type& data, TransferFunction& transfer) { transfer.TransferBasicData(data); } \
    };

ORVIX_BASIC_SERIALIZE_TRAITS(float, float)
ORVIX_BASIC_SERIALIZE_TRAITS(double, double)
ORVIX_BASIC_SERIALIZE_TRAITS(int32_t, int)
ORVIX_BASIC_SERIALIZE_TRAITS(uint32_t, unsigned_int)
ORVIX_BASIC_SERIALIZE_TRAITS(int64_t, SInt64)
ORVIX_BASIC_SERIALIZE_TRAITS(uint64_t, UInt64)
ORVIX_BASIC_SERIALIZE_TRAITS(int16_t, SInt16)
ORVIX_BASIC_SERIALIZE_TRAITS(uint16_t, UInt16)
ORVIX_BASIC_SERIALIZE_TRAITS(int8_t, SInt8)
ORVIX_BASIC_SERIALIZE_TRAITS(uint8_t, UInt8)
ORVIX_BASIC_SERIALIZE_TRAITS(char, char)
ORVIX_BASIC_SERIALIZE_TRAITS(bool, bool)
#undef ORVIX_BASIC_SERIALIZE_TRAITS

// Containers as the array transfers see them: a count, resizing and a
// contiguous run of elements.
template<class T, size_t A>
inline void ResizeSerializedContainer(dynamic_array<T, A>& container, size_t count) { container.resize_initialized(count); }
inline void ResizeSerializedContainer(EngineString& container, size_t count) { container.resize(count); }
template<class T, class A>
inline void ResizeSerializedContainer(std::vector<T, A>& container, size_t count) { container.resize(count); }
// For a container of basic elements whose every byte the caller writes next
// (a raw array read): a dynamic_array skips initialising what is overwritten.
template<class Container>
inline void ResizeSerializedContainerForOverwrite(Container& container, size_t count) { ResizeSerializedContainer(container, count); }
template<class T, size_t A>
inline void ResizeSerializedContainerForOverwrite(dynamic_array<T, A>& container, size_t count) { container.resize_uninitialized(count); }

template<class T, size_t A>
inline T* SerializedContainerData(dynamic_array<T, A>& container) { return container.data(); }
inline char* SerializedContainerData(EngineString& container) { return container.empty() ? nullptr : &container[0]; }
template<class T, class A>
inline T* SerializedContainerData(std::vector<T, A>& container) { return container.data(); }

// A string: its length, its characters (no terminator), alignment to 4.
// Type tree: "string" > "Array" (meta flag 0x1) > "size" int, "data" char.
template<>
struct SerializeTraits<EngineString>
{
    static const char* GetTypeString() { return CommonString(string); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(EngineString& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kMetaFlagHideInEditor);
        transfer.Align();
    }
};

// A shared name is stored as a string; what is read is shared again (common
// texts point into the built-in table, others get a counted copy).
template<>
struct SerializeTraits<SharedNameString>
{
    static const char* GetTypeString() { return CommonString(string); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(SharedNameString& data, TransferFunction& transfer)
    {
        EngineString text(data.c_str());
        SerializeTraits<EngineString>::Transfer(text, transfer);
        if (transfer.IsReading())
            data.assign(text.c_str(), kMemString);
    }
};

// A growable array: "vector" > "Array" > "size" int, "data" element.
template<class T, size_t A>
struct SerializeTraits<dynamic_array<T, A> >
{
    static const char* GetTypeString() { return CommonString(vector); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(dynamic_array<T, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferMetaFlags);
    }
};

// A standard vector (elements that are not trivially copyable, such as
// strings): the same stored form as a growable array.
template<class T, class A>
struct SerializeTraits<std::vector<T, A> >
{
    static const char* GetTypeString() { return CommonString(vector); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(std::vector<T, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferMetaFlags);
    }
};
