#pragma once
// The networking kit's bit stream: bits packed most significant first within
// each byte, multi-byte values big-endian. Reads past the end fail and leave
// the read position unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace RakNet
{
class BitStream
{
public:
    BitStream() {}
    // A stream over a copy of received bytes, ready for reading.
    BitStream(const unsigned char* data, size_t bytes);

    // Inline: state packing writes a change bit per value.
    void WriteBit(bool bit)
    {
        Reserve(m_WriteBit + 1);
        if (bit)
            m_Data[m_WriteBit / 8] |= static_cast<unsigned char>(0x80u >> (m_WriteBit % 8));
        ++m_WriteBit;
    }
    [[nodiscard]] bool ReadBit(bool& bit);
    // The low `count` bits of value (at most 57), most significant first:
    // one write for a change bit and the value behind it.
    void WriteBitsMSBFirst(uint64_t value, uint32_t count)
    {
        if (count == 0)
            return;
        const size_t first = m_WriteBit / 8;
        Reserve(first * 8 + 64);
        // The value's top bit lands at the write position within the first
        // of eight big-endian bytes, whose bits past the end are zero.
        const uint64_t placed = (value << (64 - count)) >> (m_WriteBit % 8);
        unsigned char* out = m_Data.data() + first;
        StoreBigEndian64(out, LoadBigEndian64(out) | placed);
        m_WriteBit += count;
    }

    // n bits of data. Right-aligned: the last partial byte's bits are its
    // low-order ones (the kit's bits(n) form over little-endian memory).
    void WriteBits(const unsigned char* data, uint32_t bitCount, bool rightAligned = true);
    [[nodiscard]] bool ReadBits(unsigned char* data, uint32_t bitCount, bool rightAligned = true);

    // bits(n) of a 32-bit value, taken in little-endian memory order.
    void WriteBitsValue(uint32_t value, uint32_t bitCount);
    [[nodiscard]] bool ReadBitsValue(uint32_t& value, uint32_t bitCount);

    void WriteU8(uint8_t v);
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteU64(uint64_t v);
    void WriteFloat(float v);
    void WriteBytes(const void* data, size_t bytes);

    [[nodiscard]] bool ReadU8(uint8_t& v);
    [[nodiscard]] bool ReadU16(uint16_t& v);
    [[nodiscard]] bool ReadU32(uint32_t& v);
    [[nodiscard]] bool ReadI32(int32_t& v);
    [[nodiscard]] bool ReadU64(uint64_t& v);
    [[nodiscard]] bool ReadFloat(float& v);
    [[nodiscard]] bool ReadBytes(void* data, size_t bytes);

    [[nodiscard]] bool IgnoreBits(uint32_t bitCount);
    void ResetReadPointer() { m_ReadBit = 0; }
    void Reset();

    const unsigned char* GetData() const { return m_Data.data(); }
    size_t GetNumberOfBytesUsed() const { return (m_WriteBit + 7) / 8; }
    size_t GetNumberOfBitsUsed() const { return m_WriteBit; }
    size_t GetNumberOfUnreadBits() const { return m_WriteBit - m_ReadBit; }
    size_t GetReadOffset() const { return m_ReadBit; }

private:
    // Room for `bits` written bits. The bytes past the written bits are
    // always zero, so writes OR bits in; the room may run past the used bytes.
    void Reserve(size_t bits)
    {
        if (bits > m_Data.size() * 8)
            Grow(bits);
    }
    void Grow(size_t bits);
    static uint64_t LoadBigEndian64(const unsigned char* p)
    {
        uint64_t v;
        memcpy(&v, p, 8);
        return __builtin_bswap64(v);
    }
    static void StoreBigEndian64(unsigned char* p, uint64_t v)
    {
        v = __builtin_bswap64(v);
        memcpy(p, &v, 8);
    }
    [[nodiscard]] bool ReadBigEndian(uint64_t& v, uint32_t bytes);
    void WriteBigEndian(uint64_t v, uint32_t bytes);

    std::vector<unsigned char> m_Data;
    size_t m_WriteBit = 0;
    size_t m_ReadBit = 0;
};
} // namespace RakNet
