#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"

namespace trovel
{
namespace memory { class Allocator; }

// Value type codes of a ValueConstant and the part of a ValueArray that stores them.
enum ValueType
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9, // stored with the bools
    kLastType = 10    // a freshly allocated constant's type; stored nowhere
};

struct ValueConstant // 16 bytes
{
    uint32_t m_ID;
    uint32_t m_TypeID; // CRC32 of a well-known value name, or 0
    uint32_t m_Type;   // ValueType
    uint32_t m_Index;  // position in the part that stores it

    ValueConstant() : m_ID(0), m_TypeID(0), m_Type(kLastType), m_Index(0) {}
};
static_assert(sizeof(ValueConstant) == 16, "four words");

struct ValueArrayConstant
{
    uint32_t m_Count;
    OffsetPtr<ValueConstant> m_ValueArray;
};

struct ValueArray
{
    uint32_t m_BoolCount;
    OffsetPtr<uint8_t> m_BoolValues;
    uint32_t m_IntCount;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_FloatCount;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_PositionCount;
    OffsetPtr<float4> m_PositionValues;
    uint32_t m_QuaternionCount;
    OffsetPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount;
    OffsetPtr<float4> m_ScaleValues;
};

struct ValueArrayMask
{
    uint32_t m_BoolCount;
    OffsetPtr<uint8_t> m_BoolValues;
    uint32_t m_IntCount;
    OffsetPtr<uint8_t> m_IntValues;
    uint32_t m_FloatCount;
    OffsetPtr<uint8_t> m_FloatValues;
    uint32_t m_PositionCount;
    OffsetPtr<uint8_t> m_PositionValues;
    uint32_t m_QuaternionCount;
    OffsetPtr<uint8_t> m_QuaternionValues;
    uint32_t m_ScaleCount;
    OffsetPtr<uint8_t> m_ScaleValues;
};

// The 103 well-known value names; their IDs are CRC32s of the names.
enum { kWellKnownValueCount = 103, kGravityWeightValue = 43, kPositionXValue = 92, kQuaternionXValue = 95, kScaleXValue = 99 };
uint32_t GetWellKnownValueID(int index);
const char* GetWellKnownValueName(int index);

int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

void InitValueArrayConstant(ValueArrayConstant* constant, uint32_t type, uint32_t count, memory::Allocator& alloc);
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& alloc);
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant* source, uint32_t count, memory::Allocator& alloc);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc);

ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& alloc);
void DestroyValueArray(ValueArray* values, memory::Allocator& alloc);

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& alloc);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& alloc);
void ValueArrayMaskFill(ValueArrayMask* mask, bool flag);
void ValueArrayMaskCopy(ValueArrayMask* mask, const ValueArrayMask* other);
void ValueArrayMaskOr(ValueArrayMask* mask, const ValueArrayMask* other);
void ValueArrayMaskAnd(ValueArrayMask* mask, const ValueArrayMask* other);
void ValueArrayMaskInvert(ValueArrayMask* mask);

void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
void ValueArrayCopyMasked(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);
void ValueArrayCopyUnmasked(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);
void ValueArrayCopyByDestinationMap(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                                    const ValueArrayConstant* destinationConstant, ValueArray* destination, const int32_t* map);
void ValueArrayCopyBySourceMap(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                               const ValueArrayConstant* destinationConstant, ValueArray* destination, const int32_t* map);

// Checks what the operations above trust: every entry's type is known and its
// m_Index lies inside the part of `values` that its type selects. Reports the
// first fault and returns false. For loaders, not for the evaluation itself.
[[nodiscard]] bool ValueArrayConstantIsValid(const ValueArrayConstant* constant, const ValueArray* values);
}
