/*
 * Stores animation values in six typed parts and copies, masks and checks them. A
 * ValueArrayConstant describes the values: each entry's type selects a part and its m_Index a
 * position in it, and CreateValueArray and CreateValueArrayMask size their storage by counting
 * those types. The part helpers let one loop serve all six parts, so the copy and mask operations
 * need no code per type. The operations trust the indices they are given, so loaded data should go
 * through ValueArrayConstantIsValid first.
 */
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace trovel
{
namespace
{
// The position in this list is the public index, and the header's constants point into it:
// GravityWeight sits at 43, PositionX at 92, QuaternionX at 95 and ScaleX at 99. Inserting or
// reordering names shifts those indices, while the IDs, being hashes of the names, change only
// with the spelling.
const char* const kWellKnownValueNames[kWellKnownValueCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value",
    "MinMin", "MinMax", "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE",
    "WeightA", "WeightB", "WeightC", "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE",
    "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX",
    "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed",
    "StateExitTime", "DoTransition", "NextStateStartTime", "TransitionDuration", "TransitionOffset",
    "TransitionStartTime", "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet",
    "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource",
    "LookAt", "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ",
    "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ",
    "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX", "RightFootSafeX",
    "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW",
    "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve"};

struct WellKnownValueTable
{
    uint32_t ids[kWellKnownValueCount];
};

// Built once, under a guard, by whichever evaluation job asks first.
const WellKnownValueTable& GetWellKnownValueTable()
{
    static WellKnownValueTable table;
    static std::once_flag once;
    // Callers that arrive while the table is being filled wait here until it is complete. Nothing
    // writes to it afterwards, so the returned reference can be read from many threads without a
    // lock.
    std::call_once(once, [] {
        for (int i = 0; i < kWellKnownValueCount; ++i)
            table.ids[i] = ComputeCRC32(kWellKnownValueNames[i], std::strlen(kWellKnownValueNames[i]));
    });
    return table;
}

// The six parts of a ValueArray (or mask) in order: bool, int, float, position, quaternion, scale.
enum ValuePart { kPartBool, kPartInt, kPartFloat, kPartPosition, kPartQuaternion, kPartScale, kPartCount, kPartNone = -1 };

// Maps a type code to the part that stores it. Triggers share the bool part, so a constant with
// two bools and one trigger needs three bool slots. kLastType and unknown codes give kPartNone,
// which callers must filter out before using the part helpers, since those treat an unlisted part
// as scale.
int ValuePartOfType(uint32_t type)
{
    switch (type)
    {
        case kBoolType:
        case kTriggerType: return kPartBool;
        case kIntType: return kPartInt;
        case kFloatType: return kPartFloat;
        case kPositionType: return kPartPosition;
        case kQuaternionType: return kPartQuaternion;
        case kScaleType: return kPartScale;
        default: return kPartNone;
    }
}

// Bytes per value in a ValueArray, indexed by ValuePart. Mask flags take one byte in every part,
// so this table does not apply to them.
const size_t kValuePartElementSize[kPartCount] = {1, 4, 4, 16, 16, 16};

// Count and data of one part, seen as bytes. Both records keep the parts as
// (count, pointer) pairs in the same order.
template<class Record>
uint32_t& ValuePartCount(Record* r, int part)
{
    // Returns a reference so that creation code can also set the count through it. The parameter
    // is therefore non-const, and callers that only read from a const record cast the const away.
    switch (part)
    {
        case kPartBool: return r->m_BoolCount;
        case kPartInt: return r->m_IntCount;
        case kPartFloat: return r->m_FloatCount;
        case kPartPosition: return r->m_PositionCount;
        case kPartQuaternion: return r->m_QuaternionCount;
        default: return r->m_ScaleCount;
    }
}

uint8_t* ValuePartData(const ValueArray* v, int part)
{
    switch (part)
    {
        case kPartBool: return v->m_BoolValues.Get();
        case kPartInt: return reinterpret_cast<uint8_t*>(v->m_IntValues.Get());
        case kPartFloat: return reinterpret_cast<uint8_t*>(v->m_FloatValues.Get());
        case kPartPosition: return reinterpret_cast<uint8_t*>(v->m_PositionValues.Get());
        case kPartQuaternion: return reinterpret_cast<uint8_t*>(v->m_QuaternionValues.Get());
        default: return reinterpret_cast<uint8_t*>(v->m_ScaleValues.Get());
    }
}

uint8_t* MaskPartData(const ValueArrayMask* m, int part)
{
    switch (part)
    {
        case kPartBool: return m->m_BoolValues.Get();
        case kPartInt: return m->m_IntValues.Get();
        case kPartFloat: return m->m_FloatValues.Get();
        case kPartPosition: return m->m_PositionValues.Get();
        case kPartQuaternion: return m->m_QuaternionValues.Get();
        default: return m->m_ScaleValues.Get();
    }
}

void SetMaskPartData(ValueArrayMask* m, int part, uint8_t* p)
{
    switch (part)
    {
        case kPartBool: m->m_BoolValues.Set(p); break;
        case kPartInt: m->m_IntValues.Set(p); break;
        case kPartFloat: m->m_FloatValues.Set(p); break;
        case kPartPosition: m->m_PositionValues.Set(p); break;
        case kPartQuaternion: m->m_QuaternionValues.Set(p); break;
        default: m->m_ScaleValues.Set(p); break;
    }
}

void CountValuesPerPart(const ValueArrayConstant* constant, uint32_t counts[kPartCount])
{
    // Cleared before the null test, so a null constant yields six zero counts and thus an array or
    // mask without values.
    std::fill(counts, counts + kPartCount, 0u);
    if (constant == nullptr)
        return;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        const int part = ValuePartOfType(constant->m_ValueArray[i].m_Type);
        if (part != kPartNone)
            ++counts[part];
    }
}

// Combines two flags by operation: 0 copies the other, 1 is or, 2 is and, anything else inverts.
// Inversion flips only the lowest bit, so flags are expected to be 0 or 1.
uint8_t MaskCombine(int op, uint8_t flag, uint8_t other)
{
    switch (op)
    {
        case 0: return other;
        case 1: return flag ? 1 : other;
        case 2: return flag ? other : 0;
        default: return flag ^ 1;
    }
}

// Applies one operation to every flag of the mask. The mask's own counts drive the loop and the
// other's counts are not consulted, so both masks should be laid out from the same constant. A
// null other, or a part of it without storage, reads as all zero: copy and and then clear the
// flags, while or keeps them.
void CombineMasks(ValueArrayMask* mask, const ValueArrayMask* other, int op)
{
    for (int part = kPartBool; part < kPartCount; ++part)
    {
        const uint32_t count = ValuePartCount(mask, part);
        uint8_t* flags = MaskPartData(mask, part);
        const uint8_t* otherFlags = other != nullptr ? MaskPartData(other, part) : nullptr;
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = MaskCombine(op, flags[i], otherFlags != nullptr ? otherFlags[i] : 0);
    }
}

// Copies the values whose flag matches `wanted`. The range is limited by the destination and the
// mask but not by the source, which must hold at least as many values in each masked part.
void CopyWhereMask(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask, uint8_t wanted)
{
    for (int part = kPartBool; part < kPartCount; ++part)
    {
        const uint32_t count = ValuePartCount(destination, part);
        const uint32_t maskCount = ValuePartCount(const_cast<ValueArrayMask*>(mask), part);
        const uint8_t* flags = MaskPartData(mask, part);
        const size_t size = kValuePartElementSize[part];
        const uint8_t* from = ValuePartData(source, part);
        uint8_t* to = ValuePartData(destination, part);
        // A mask without flags for a part (bools) leaves that part alone.
        if (maskCount == 0 || flags == nullptr)
            continue;
        // Both sides are reduced to set or unset before comparing. With flags 1, 0, 1, a wanted of
        // 1 copies values 0 and 2, and a wanted of 0 copies value 1. In the quaternion part, value
        // 2 is the 16 bytes at offset 32.
        for (uint32_t i = 0; i < count && i < maskCount; ++i)
            if ((flags[i] != 0) == (wanted != 0))
                std::memcpy(to + i * size, from + i * size, size);
    }
}

void CopyMappedValue(const ValueConstant& from, const ValueArray* source, const ValueConstant& to, ValueArray* destination)
{
    // Compares types and not parts, so a trigger is not copied to a bool although both live in the
    // bool part.
    if (from.m_Type != to.m_Type)
        return;
    const int part = ValuePartOfType(from.m_Type);
    if (part == kPartNone)
        return;
    const size_t size = kValuePartElementSize[part];
    // m_Index counts within the part, not within the constant. A float going from index 2 to index
    // 5 moves bytes 8 to 11 of the source part to bytes 20 to 23 of the destination part. Neither
    // index is checked against the part's count here.
    std::memcpy(ValuePartData(destination, part) + to.m_Index * size, ValuePartData(source, part) + from.m_Index * size, size);
}
}

uint32_t GetWellKnownValueID(int index)
{
    // An index outside 0 to 102 gives 0, the same number ValueConstant uses for having no
    // well-known name.
    if (index < 0 || index >= kWellKnownValueCount)
        return 0;
    return GetWellKnownValueTable().ids[index];
}

const char* GetWellKnownValueName(int index)
{
    if (index < 0 || index >= kWellKnownValueCount)
        return "";
    return kWellKnownValueNames[index];
}

// Linear search in which the first match wins when an ID occurs twice. The result is a position in
// the constant, as the copy maps use, and the entry's m_Index still has to be read to reach the
// value itself. A null constant or an absent ID gives -1.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}

// Fills the constant with `count` entries of one type. The IDs stay 0 from the ValueConstant
// constructor, for the caller to fill in. An array the constant already points to is not released.
void InitValueArrayConstant(ValueArrayConstant* constant, uint32_t type, uint32_t count, memory::Allocator& alloc)
{
    constant->m_Count = count;
    ValueConstant* values = alloc.ConstructArray<ValueConstant>(count);
    if (values != nullptr)
        for (uint32_t i = 0; i < count; ++i)
        {
            values[i].m_Type = type;
            // The running number is a valid part index only because all entries share one type. If
            // an entry's type is changed later, its m_Index must be renumbered within the new
            // part.
            values[i].m_Index = i;
        }
    constant->m_ValueArray.Set(values);
}

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& alloc)
{
    ValueArrayConstant* constant = alloc.Construct<ValueArrayConstant>();
    if (constant == nullptr)
        return nullptr;
    constant->m_Count = 0;
    InitValueArrayConstant(constant, type, count, alloc);
    return constant;
}

// Copies the first `count` entries, so the source must hold at least that many; a smaller count
// takes a prefix.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant* source, uint32_t count, memory::Allocator& alloc)
{
    ValueArrayConstant* constant = alloc.Construct<ValueArrayConstant>();
    if (constant == nullptr)
        return nullptr;
    constant->m_Count = count;
    ValueConstant* values = alloc.ConstructArray<ValueConstant>(count);
    // Entries are four plain words without offsets, so a byte copy is enough. The record's own
    // pointer is set separately to the new array.
    if (values != nullptr)
        std::memcpy(values, source->m_ValueArray.Get(), sizeof(ValueConstant) * count);
    constant->m_ValueArray.Set(values);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    // The entries go first because their address is read from the record freed next.
    alloc.Deallocate(constant->m_ValueArray.Get());
    alloc.Deallocate(constant);
}

// Counts the constant's types and allocates one array per part. Types float, trigger, bool,
// quaternion give two bool slots, one float and one quaternion. Order within a part is not decided
// here: each entry's m_Index says which slot it uses.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& alloc)
{
    ValueArray* values = alloc.Construct<ValueArray>();
    if (values == nullptr)
        return nullptr;
    uint32_t counts[kPartCount];
    CountValuesPerPart(constant, counts);
    values->m_BoolCount = counts[kPartBool];
    values->m_IntCount = counts[kPartInt];
    values->m_FloatCount = counts[kPartFloat];
    values->m_PositionCount = counts[kPartPosition];
    values->m_QuaternionCount = counts[kPartQuaternion];
    values->m_ScaleCount = counts[kPartScale];

    if (uint8_t* bools = alloc.ConstructArray<uint8_t>(counts[kPartBool], 1))
        values->m_BoolValues.Set(bools);
    if (int32_t* ints = alloc.ConstructArray<int32_t>(counts[kPartInt], 4))
        values->m_IntValues.Set(ints);
    if (float* floats = alloc.ConstructArray<float>(counts[kPartFloat], 4))
        values->m_FloatValues.Set(floats);
    if (float4* positions = alloc.ConstructArray<float4>(counts[kPartPosition], 16))
        values->m_PositionValues.Set(positions);
    if (float4* rotations = alloc.ConstructArray<float4>(counts[kPartQuaternion], 16))
    {
        // A quaternion of zeros is no rotation, so values start at the identity and are usable
        // before anything is written to them.
        for (uint32_t i = 0; i < counts[kPartQuaternion]; ++i)
            rotations[i] = QuatIdentity();
        values->m_QuaternionValues.Set(rotations);
    }
    if (float4* scales = alloc.ConstructArray<float4>(counts[kPartScale], 16))
    {
        // Scale starts at one, which leaves sizes unchanged; zero would collapse whatever it is
        // applied to.
        for (uint32_t i = 0; i < counts[kPartScale]; ++i)
            scales[i] = float4(1.0f);
        values->m_ScaleValues.Set(scales);
    }
    // A part whose storage could not be had counts as empty.
    for (int part = kPartBool; part < kPartCount; ++part)
        if (ValuePartData(values, part) == nullptr)
            ValuePartCount(values, part) = 0;
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& alloc)
{
    if (values == nullptr)
        return;
    // Parts are freed before the record, as their pointers live in it.
    for (int part = kPartBool; part < kPartCount; ++part)
        alloc.Deallocate(ValuePartData(values, part));
    alloc.Deallocate(values);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& alloc)
{
    ValueArrayMask* mask = alloc.Construct<ValueArrayMask>();
    if (mask == nullptr)
        return nullptr;
    uint32_t counts[kPartCount];
    CountValuesPerPart(constant, counts);
    // With no bool flags, CopyWhereMask passes over the bool part, so the masked and unmasked
    // copies both leave bools and triggers as they were. ValueArrayCopy and the two map copies do
    // transfer them.
    counts[kPartBool] = 0; // bools and triggers are never masked
    for (int part = kPartBool; part < kPartCount; ++part)
    {
        uint8_t* flags = alloc.ConstructArray<uint8_t>(counts[part], 1);
        SetMaskPartData(mask, part, flags);
        // A part without storage gets a count of zero, so the loops over its flags do nothing.
        ValuePartCount(mask, part) = flags != nullptr ? counts[part] : 0;
    }
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& alloc)
{
    if (mask == nullptr)
        return;
    for (int part = kPartBool; part < kPartCount; ++part)
        alloc.Deallocate(MaskPartData(mask, part));
    alloc.Deallocate(mask);
}

void ValueArrayMaskFill(ValueArrayMask* mask, bool flag)
{
    // Starts at the int part, since masks made by CreateValueArrayMask hold no bool flags.
    for (int part = kPartInt; part < kPartCount; ++part)
    {
        uint8_t* flags = MaskPartData(mask, part);
        const uint32_t count = ValuePartCount(mask, part);
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = flag ? 1 : 0;
    }
}

void ValueArrayMaskCopy(ValueArrayMask* mask, const ValueArrayMask* other) { CombineMasks(mask, other, 0); }
void ValueArrayMaskOr(ValueArrayMask* mask, const ValueArrayMask* other) { CombineMasks(mask, other, 1); }
void ValueArrayMaskAnd(ValueArrayMask* mask, const ValueArrayMask* other) { CombineMasks(mask, other, 2); }
// Inversion looks only at the mask's own flag, so no second mask is needed.
void ValueArrayMaskInvert(ValueArrayMask* mask) { CombineMasks(mask, nullptr, 3); }

// Copies the values both arrays have in each part, without regard to IDs. With 3 source floats and
// 5 destination floats, the first 12 bytes are copied and the last two floats keep their values.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    for (int part = kPartBool; part < kPartCount; ++part)
    {
        const uint32_t count = std::min(ValuePartCount(const_cast<ValueArray*>(source), part), ValuePartCount(destination, part));
        // An empty part may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (count != 0)
            std::memcpy(ValuePartData(destination, part), ValuePartData(source, part), count * kValuePartElementSize[part]);
    }
}

void ValueArrayCopyMasked(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    CopyWhereMask(source, destination, mask, 1);
}

// The complement of ValueArrayCopyMasked: with the same mask, each flagged position is copied by
// exactly one of the two.
void ValueArrayCopyUnmasked(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    CopyWhereMask(source, destination, mask, 0);
}

// The map has one element per destination entry, holding a source entry's position or -1 to leave
// that destination value alone. One source entry may feed several destinations. Pairs whose types
// differ are skipped.
void ValueArrayCopyByDestinationMap(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                                    const ValueArrayConstant* destinationConstant, ValueArray* destination, const int32_t* map)
{
    for (uint32_t i = 0; i < destinationConstant->m_Count; ++i)
        if (map[i] != -1)
            CopyMappedValue(sourceConstant->m_ValueArray[map[i]], source, destinationConstant->m_ValueArray[i], destination);
}

// Here the map has one element per source entry and names the destination entry. When several
// sources of the right type name the same destination, the last one in source order wins.
void ValueArrayCopyBySourceMap(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                               const ValueArrayConstant* destinationConstant, ValueArray* destination, const int32_t* map)
{
    for (uint32_t i = 0; i < sourceConstant->m_Count; ++i)
        if (map[i] != -1)
            CopyMappedValue(sourceConstant->m_ValueArray[i], source, destinationConstant->m_ValueArray[map[i]], destination);
}

bool ValueArrayConstantIsValid(const ValueArrayConstant* constant, const ValueArray* values)
{
    if (constant == nullptr || values == nullptr)
    {
        ErrorString("Value array or its constant is missing");
        return false;
    }
    // A constant with zero entries may have a null array; only a non-zero count needs one.
    if (constant->m_Count != 0 && constant->m_ValueArray.IsNull())
    {
        ErrorString(Format("Value array constant counts %u values but holds none", constant->m_Count).c_str());
        return false;
    }
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        const ValueConstant& value = constant->m_ValueArray[i];
        const int part = ValuePartOfType(value.m_Type);
        if (part == kPartNone)
            continue;
        const uint32_t count = ValuePartCount(const_cast<ValueArray*>(values), part);
        // Indices run from 0 to count - 1: with three floats, index 2 passes and index 3 fails. An
        // empty part rejects every index.
        if (value.m_Index >= count)
        {
            ErrorString(Format("Value %u (ID %u, type %u) has index %u beyond the %u values of its type",
                               i, value.m_ID, value.m_Type, value.m_Index, count).c_str());
            return false;
        }
    }
    return true;
}
}
