/*
 * Maps math and value types to their stored form through SerializeTraits specializations, each
 * giving a type string, two compile-time facts and a static Transfer. The same Transfer serves
 * reading and writing: the transfer object decides the direction, and the code asks IsReading or
 * IsOldVersion only where a value needs work afterwards. Field names and call order define the
 * layout, so changing either changes the stored format. Types with private fields forward to their
 * own Transfer member.
 */
#pragma once
// How the engine's math and value types are transferred. Their core headers
// know nothing of serialization: the layouts live here (public fields), or in
// the serialization library's definition of the type's `Transfer` member
// template (AnimationCurve, Gradient, NamedObject: CoreClassTransfers.cpp).
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/SwapEndian.h"

// Plain float structures: no references inside.
#define ORVIX_FLOAT_STRUCT_TRAITS(Type, typeString, ...)                   \
    template<>                                                               \
    struct SerializeTraits<Type>                                             \
    {                                                                        \
        static const char* GetTypeString() { return typeString; }           \
        static constexpr bool kIsBasicType = false;                          \
        static constexpr bool kMightContainPPtr = false;                     \
        template<class TransferFunction>                                     \
        static void Transfer(Type& data, TransferFunction& transfer) __VA_ARGS__ \
    };

// The body arrives as __VA_ARGS__ because commas inside braces, as in the name arrays below, would
// otherwise split it into several macro arguments; the variadic form puts them back together. In
// the matrix, names follow row * 4 + column, so row 2, column 1 uses index 9, "e21", whatever
// order the matrix keeps in memory.
ORVIX_FLOAT_STRUCT_TRAITS(Vector2f, CommonString(Vector2f), {
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
})
ORVIX_FLOAT_STRUCT_TRAITS(Vector3f, CommonString(Vector3f), {
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.z, "z");
})
ORVIX_FLOAT_STRUCT_TRAITS(Vector4f, CommonString(Vector4f), {
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.z, "z");
    transfer.Transfer(data.w, "w");
})
ORVIX_FLOAT_STRUCT_TRAITS(Quaternionf, CommonString(Quaternionf), {
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.z, "z");
    transfer.Transfer(data.w, "w");
})
ORVIX_FLOAT_STRUCT_TRAITS(ColorRGBAf, CommonString(ColorRGBA), {
    transfer.Transfer(data.r, "r");
    transfer.Transfer(data.g, "g");
    transfer.Transfer(data.b, "b");
    transfer.Transfer(data.a, "a");
})
ORVIX_FLOAT_STRUCT_TRAITS(Matrix4x4f, CommonString(Matrix4x4f), {
    static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                           "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
})
ORVIX_FLOAT_STRUCT_TRAITS(SphericalHarmonicsL2, "SphericalHarmonicsL2", {
    static const char* const kNames[27] = {
        "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
        "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
        "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        transfer.Transfer(data.sh[i], kNames[i]);
})
ORVIX_FLOAT_STRUCT_TRAITS(AABB, CommonString(AABB), {
    transfer.Transfer(data.m_Center, "m_Center", kMetaFlagVectorValue);
    transfer.Transfer(data.m_Extent, "m_Extent", kMetaFlagVectorValue);
})
#undef ORVIX_FLOAT_STRUCT_TRAITS

// 16 single bytes "bytes[0]" .. "bytes[15]" of type UInt8.
template<>
struct SerializeTraits<Hash128>
{
    static const char* GetTypeString() { return "Hash128"; }
    static constexpr bool kIsBasicType = false;
    // States that no object reference lies inside. It has to become true if a field that can hold
    // one is ever added.
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(Hash128& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]",
                                               "bytes[6]", "bytes[7]", "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        // Going byte by byte means there is no multi-byte value to reverse, so the hash reads the
        // same from files of either byte order.
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(data.hashData.u8[i], kNames[i]);
    }
};

// "ColorRGBA" version 2 with one "rgba" unsigned int: the four bytes r, g, b, a
// keep their memory order in both byte orders (the word is reversed before
// and after the transfer, so a reversed value lands as the bytes, and a
// reader that finds no stored word leaves the colour as it was).
template<>
struct SerializeTraits<ColorRGBA32>
{
    // The same type string as the float colour ColorRGBAf; the version and the single "rgba" field
    // tell the two layouts apart.
    static const char* GetTypeString() { return CommonString(ColorRGBA); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        static_assert(sizeof(ColorRGBA32) == 4, "four bytes");
        transfer.SetVersion(2);
        uint32_t word;
        // Copied through memcpy rather than a pointer cast, which avoids aliasing and alignment
        // trouble. It runs when reading too, so `word` never reaches the transfer uninitialized.
        memcpy(&word, static_cast<const void*>(&data), 4);
        // On a little-endian host, bytes 11 22 33 44 load as 0x44332211. With swapping on, the
        // word becomes 0x11223344 here, and the transfer reverses it again while writing, so the
        // file holds 11 22 33 44.
        const bool swap = transfer.ConvertEndianess();
        if (swap)
            word = SwapEndian32(word);
        transfer.Transfer(word, "rgba", kMetaFlagHideInEditor);
        if (transfer.IsReading())
        {
            // Undoes the reversal above. Stored bytes 11 22 33 44 come out of a swapping read as
            // 0x11223344, and this turns them into 0x44332211, which is 11 22 33 44 in memory.
            if (swap)
                word = SwapEndian32(word);
            // Only a read stores back; when writing, `word` may still be reversed and must not
            // reach the colour.
            memcpy(static_cast<void*>(&data), &word, 4);
        }
    }
};

// "Keyframe": time, then value, inSlope and outSlope of the curve's value type.
template<class T>
struct SerializeTraits<KeyframeTpl<T> >
{
    // One type string for all value types; the difference shows only in the types of the nested
    // value and slope fields.
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(KeyframeTpl<T>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        // The value and both slopes are of type T and go through T's own traits: a Vector3f key
        // stores nine floats besides its time, a Quaternionf key twelve.
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
    }
};

// One specialization covers every curve value type. It only forwards, because the fields are
// private to the curve; the member it calls is instantiated in CoreClassTransfers.cpp for float,
// Vector3f and Quaternionf.
template<class T>
struct SerializeTraits<AnimationCurveTpl<T> >
{
    static const char* GetTypeString() { return CommonString(AnimationCurve); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(AnimationCurveTpl<T>& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

template<>
struct SerializeTraits<Gradient>
{
    // The stored type name differs from the C++ class name. Type trees and readers see this
    // string, so it must not be changed to match the class.
    static const char* GetTypeString() { return CommonString(GradientNEW); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(Gradient& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// "BitField" version 2: "m_Bits". A version-1 mask with bit 5 set gains the
// upper half: layers 16 to 31 did not exist when it was written.
template<>
struct SerializeTraits<BitField>
{
    static const char* GetTypeString() { return CommonString(BitField); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(BitField& data, TransferFunction& transfer)
    {
        // The version has to be declared before the field and before the IsOldVersion test below,
        // which compares stored data against it.
        transfer.SetVersion(2);
        transfer.Transfer(data.m_Bits, "m_Bits", kMetaFlagHideInEditor | 0x400000);
        // Tested after the transfer because it looks at the bits just read. An old mask of
        // 0x00000021 becomes 0xFFFF0021, while 0x00000001 lacks bit 5 and stays unchanged. Current
        // data skips this, so a version 2 mask with bit 5 set keeps its upper half as stored.
        if (transfer.IsOldVersion(1) && (data.m_Bits & 0x20u) != 0)
            data.m_Bits |= 0xFFFF0000u;
    }
};

// "Rectf" version 2: x, y, width, height.
template<>
struct SerializeTraits<Rectf>
{
    static const char* GetTypeString() { return CommonString(Rectf); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        // The extent is stored as a size and not as a second corner: a rectangle from (10, 20) to
        // (110, 70) is written as 10, 20, 100, 50.
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};
