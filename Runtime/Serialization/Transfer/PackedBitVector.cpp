/*
 * Packs floats, unsigned integers and quaternions into a byte array at bit granularity and unpacks
 * them again. Packing first settles the bit width, then sizes and zeroes m_Data, then streams the
 * codes through PackedBitWriter; unpacking reads the same widths in the same order through
 * PackedBitReader, so a change to one side must be mirrored in the other. The Transfer functions
 * end by checking a vector that was just read and emptying it when its data cannot back its count.
 */
#include "Runtime/Serialization/Transfer/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
class PackedBitWriter
{
public:
    explicit PackedBitWriter(dynamic_array<uint8_t>& data) : m_Data(data), m_Bit(0) {}
    // Bits are only ORed in, so m_Data must already be zeroed and large enough for everything
    // written. Writing 5 in 3 bits at bit 6 sets bit 6 of byte 0, leaves bit 7 clear and sets bit
    // 0 of byte 1.
    void Write(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++m_Bit)
            if ((value >> i) & 1u)
                m_Data[m_Bit / 8] |= uint8_t(1u << (m_Bit % 8));
    }

private:
    dynamic_array<uint8_t>& m_Data;
    uint64_t m_Bit;
};

class PackedBitReader
{
public:
    PackedBitReader(const dynamic_array<uint8_t>& data, uint64_t firstBit) : m_Data(data), m_Bit(firstBit) {}
    // The shift by i limits bits to 32. The position advances past the end of the data too, so
    // later reads keep yielding 0.
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++m_Bit)
        {
            const uint64_t byte = m_Bit / 8;
            if (byte < m_Data.size() && ((m_Data[byte] >> (m_Bit % 8)) & 1u))
                value |= 1u << i;
        }
        return value;
    }

private:
    const dynamic_array<uint8_t>& m_Data;
    uint64_t m_Bit;
};

// Position of the highest set bit, counted from 1: 0 gives 0, 5 gives 3, 256 gives 9.
int PackedBitLength(uint32_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// Rounds up to whole bytes: 3 items of 5 bits make 15 bits and need 2 bytes. Callers widen to 64
// bits before multiplying, so a large count cannot wrap to a small size.
bool PackedHoldsBits(const dynamic_array<uint8_t>& data, uint32_t items, uint64_t bits)
{
    return items <= kPackedBitVectorMaxItems && (bits + 7) / 8 <= data.size();
}

// A vector just read that does not hold what it claims is reported as the
// readers report an oversized count, and read as empty; so is one whose read
// ran out of data (its later fields read as zeros, not as stored).
template<class TransferFunction, class Vector>
void RefuseUnheldItems(TransferFunction& transfer, Vector& vector)
{
    // For other transfer types this branch is discarded at compile time, so they need no GetCache
    // and their vectors stay unchanged.
    if constexpr (std::is_same<TransferFunction, SequentialReader>::value || std::is_same<TransferFunction, TypeTreeReader>::value)
    {
        if (vector.HoldsItems() && !transfer.GetCache().IsOutOfBounds())
            return;
        ReportStoredCountExceedsData(transfer.GetCache());
        vector.m_NumItems = 0;
        vector.m_Data.clear();
    }
}

// The largest value sets one width for all items: 3, 9, 4 need 4 bits each, 12 bits in all, so 2
// bytes. If all values are 0 the width is 0 and the count alone restores them.
template<class T>
void PackIntsInto(PackedIntVector& vector, const T* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    vector.m_NumItems = count;
    vector.m_BitSize = uint8_t(PackedBitLength(largest));
    vector.m_Data.clear();
    vector.m_Data.resize_initialized((uint64_t(count) * vector.m_BitSize + 7) / 8, 0);
    PackedBitWriter writer(vector.m_Data);
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(values[i], vector.m_BitSize);
}

// The output must have room for m_NumItems values.
template<class T>
void UnpackIntsInto(const PackedIntVector& vector, T* output)
{
    PackedBitReader reader(vector.m_Data, 0);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        output[i] = T(reader.Read(vector.m_BitSize));
}
}

void PackedFloatVector::PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool widen)
{
    float minimum = INFINITY, maximum = -INFINITY;
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        // The stride is in bytes, so the floats can sit inside larger interleaved records.
        const float* items = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(data) + size_t(chunk) * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // The running value has to be the first argument: a comparison with NaN is false, so
            // std::min and std::max then return the first one and NaN items leave the range alone.
            minimum = std::min(minimum, items[i]);
            maximum = std::max(maximum, items[i]);
        }
    }
    m_Range = maximum - minimum;
    m_Start = minimum;
    m_NumItems = uint32_t(chunkCount * itemsPerChunk);
    // Widening ties the precision to absolute units instead of to the range: with bitSize 10 and a
    // range of 6, log2 is about 2.58, so 3 bits are added and the step is 6 / 8191, finer than 1 /
    // 1024. A range below 1 can remove bits.
    if (m_Range > 0.0f && widen)
        bitSize += int(std::ceil(std::log2(m_Range)));
    bitSize = std::min(bitSize, 32);
    // Widening a tiny range can push the width below zero. At width 0 nothing is stored and every
    // item decodes to m_Start.
    if (minimum == maximum || bitSize < 0)
        bitSize = 0;
    m_BitSize = uint8_t(bitSize);
    m_Data.clear();
    m_Data.resize_initialized((uint64_t(bitSize) * m_NumItems + 7) / 8, 0);
    if (bitSize == 0)
        return;
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const float top = bitSize == 32 ? 4294967295.0f : float((1ull << bitSize) - 1);
    PackedBitWriter writer(m_Data);
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        const float* items = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(data) + size_t(chunk) * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const float v = items[i];
            uint32_t code = 0;
            if (!std::isnan(v))
            {
                // NaN items skip this and keep code 0, which decodes to m_Start. The clamp absorbs
                // rounding just outside 0 to 1.
                const float unit = std::min(std::max((v - m_Start) * scale, 0.0f), 1.0f);
                const float scaled = unit * top + 0.5f;
                // As a float, 4294967295 rounds up to 2^32, which does not fit uint32_t, so the
                // top code is chosen without converting.
                code = scaled >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(scaled);
            }
            writer.Write(code, bitSize);
        }
    }
}

void PackedFloatVector::UnpackFloats(float* data, int itemsPerChunk, int chunkStride, int firstItem, int chunkCount) const
{
    if (itemsPerChunk <= 0)
        return;
    if (chunkCount == -1)
        chunkCount = int(m_NumItems / uint32_t(itemsPerChunk));
    const int bits = std::min<int>(m_BitSize, 32);
    // Doubles are used because a float cannot hold every 32-bit code exactly. With 2 bits and a
    // range of 3 the step is 1, so code 2 gives m_Start + 2.
    const double step = bits != 0 ? double(m_Range) / (bits == 32 ? 4294967295.0 : double((1ull << bits) - 1)) : double(m_Range);
    // firstItem counts single floats, not chunks.
    PackedBitReader reader(m_Data, uint64_t(firstItem) * bits);
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        float* items = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(data) + size_t(chunk) * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
            items[i] = float(double(reader.Read(bits)) * step + double(m_Start));
    }
}

bool PackedFloatVector::HoldsItems() const
{
    return m_BitSize <= 32 && PackedHoldsBits(m_Data, m_NumItems, uint64_t(m_NumItems) * m_BitSize);
}

void PackedIntVector::PackInts(const uint32_t* values, uint32_t count) { PackIntsInto(*this, values, count); }
void PackedIntVector::PackInts(const uint16_t* values, uint32_t count) { PackIntsInto(*this, values, count); }
void PackedIntVector::UnpackInts(uint32_t* output) const { UnpackIntsInto(*this, output); }
void PackedIntVector::UnpackInts(uint16_t* output) const { UnpackIntsInto(*this, output); }

bool PackedIntVector::HoldsItems() const
{
    // UnpackInts passes m_BitSize to the reader unclamped, so a width above 32 has to be refused
    // here.
    return m_BitSize <= 32 && PackedHoldsBits(m_Data, m_NumItems, uint64_t(m_NumItems) * m_BitSize);
}

namespace
{
// The component after the dropped one, wrapping from 3 to 0, gets 9 bits. With the 3-bit header
// that makes 3 + 9 + 10 + 10 = 32 bits, so quaternion q starts at byte 4 * q.
int PackedQuatComponentBits(int component, int dropped)
{
    return component == (dropped + 1) % 4 ? 9 : 10;
}
}

void PackedQuatVector::PackQuats(const float* quaternions, uint32_t count)
{
    m_NumItems = count;
    m_Data.clear();
    m_Data.resize_initialized(size_t(count) * 4, 0);
    PackedBitWriter writer(m_Data);
    for (uint32_t q = 0; q < count; ++q)
    {
        const float* c = quaternions + 4 * q;
        int dropped = 0;
        // The component of largest magnitude is dropped, and a tie keeps the lower index. In a
        // unit quaternion the squares of the other three then sum to at most 0.75, which keeps the
        // square root in decoding well away from zero.
        for (int i = 1; i < 4; ++i)
            if (std::fabs(c[i]) > std::fabs(c[dropped]))
                dropped = i;
        // The low two bits name the dropped component and the third holds its sign: (0, 0, 0, -1)
        // writes 3 | 4 = 7.
        writer.Write(uint32_t(dropped) | (c[dropped] < 0.0f ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == dropped)
                continue;
            const int bits = PackedQuatComponentBits(i, dropped);
            const float unit = std::min(std::max((c[i] + 1.0f) * 0.5f, 0.0f), 1.0f);
            // The code is truncated, not rounded: 0 in 9 bits maps to 0.5 * 511 = 255.5 and is
            // stored as 255.
            writer.Write(uint32_t(unit * float((1u << bits) - 1)), bits);
        }
    }
}

void PackedQuatVector::UnpackQuats(float* output) const
{
    PackedBitReader reader(m_Data, 0);
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        float* c = output + 4 * q;
        const uint32_t code = reader.Read(3);
        const int dropped = int(code & 3u);
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            if (i == dropped)
                continue;
            const int bits = PackedQuatComponentBits(i, dropped);
            c[i] = float(double(reader.Read(bits)) / (double((1u << bits) - 1) * 0.5) - 1.0);
            sum += double(c[i]) * c[i];
        }
        // Rebuilt from unit length, so the packed quaternions must be normalized. The root is
        // never negative, which is why the sign has its own bit.
        c[dropped] = float(std::sqrt(1.0 - sum));
        if (code & 4u)
            c[dropped] = -c[dropped];
    }
}

bool PackedQuatVector::HoldsItems() const
{
    return PackedHoldsBits(m_Data, m_NumItems, uint64_t(m_NumItems) * 32);
}

template<class TransferFunction>
void PackedFloatVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data", kMetaFlagAlignBytes);
    transfer.Transfer(m_BitSize, "m_BitSize", kMetaFlagAlignBytes);
    // Must follow the last field, since the check needs the count, the data and the width
    // together.
    RefuseUnheldItems(transfer, *this);
}
INSTANTIATE_OBJECT_TRANSFER(PackedFloatVector)

template<class TransferFunction>
void PackedIntVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data", kMetaFlagAlignBytes);
    transfer.Transfer(m_BitSize, "m_BitSize", kMetaFlagAlignBytes);
    RefuseUnheldItems(transfer, *this);
}
INSTANTIATE_OBJECT_TRANSFER(PackedIntVector)

template<class TransferFunction>
void PackedQuatVector::Transfer(TransferFunction& transfer)
{
    // No width is stored, because a quaternion takes a fixed 32 bits.
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data", kMetaFlagAlignBytes);
    RefuseUnheldItems(transfer, *this);
}
INSTANTIATE_OBJECT_TRANSFER(PackedQuatVector)
