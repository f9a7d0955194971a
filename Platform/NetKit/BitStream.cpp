/*
 * Packs and unpacks values at arbitrary bit positions in one growing byte buffer, with separate
 * write and read positions counted in bits. Single bits and partial bytes go one bit at a time,
 * while fixed-width values and byte runs are shifted in larger pieces. Writers OR into bytes that
 * must still be zero, an invariant that growth and reset keep. Multi-bit readers check the
 * remaining length before they move the read position, so a failed read can be followed by another
 * attempt from the same place.
 */
#include "Platform/NetKit/BitStream.h"

#include <cstring>

namespace RakNet
{
// The write position starts behind the copied bytes, so later writes append to them while reading
// starts at bit 0.
BitStream::BitStream(const unsigned char* data, size_t bytes) : m_Data(data, data + bytes), m_WriteBit(bytes * 8)
{
}

void BitStream::Reset()
{
    // Rewinding alone would leave old bits for later writes to OR into; emptying the buffer makes
    // Grow fill it with zeros again.
    m_Data.clear();
    m_WriteBit = 0;
    m_ReadBit = 0;
}

bool BitStream::ReadBit(bool& bit)
{
    if (m_ReadBit >= m_WriteBit)
        return false;
    // Position 10 is byte 1 with mask 0x80 >> 2 = 0x20, the third bit from the top.
    bit = (m_Data[m_ReadBit / 8] & (0x80u >> (m_ReadBit % 8))) != 0;
    ++m_ReadBit;
    return true;
}

void BitStream::WriteBits(const unsigned char* data, uint32_t bitCount, bool rightAligned)
{
    for (uint32_t byte = 0; bitCount > 0; ++byte)
    {
        const uint32_t take = bitCount < 8 ? bitCount : 8;
        // Brings the wanted bits to the low end in both forms. Twelve bits take all of byte 0,
        // then the low four bits of byte 1 when right-aligned or its high four otherwise.
        const unsigned value = rightAligned ? data[byte] : (data[byte] >> (8 - take));
        for (uint32_t i = take; i > 0; --i)
            WriteBit(((value >> (i - 1)) & 1u) != 0);
        bitCount -= take;
    }
}

bool BitStream::ReadBits(unsigned char* data, uint32_t bitCount, bool rightAligned)
{
    if (GetNumberOfUnreadBits() < bitCount)
        return false;
    for (uint32_t byte = 0; bitCount > 0; ++byte)
    {
        const uint32_t take = bitCount < 8 ? bitCount : 8;
        unsigned value = 0;
        for (uint32_t i = 0; i < take; ++i)
        {
            bool bit = false;
            (void)ReadBit(bit); // the count was checked against the unread bits above
            value = (value << 1) | (bit ? 1u : 0u);
        }
        // The whole byte is overwritten: the places a partial last byte does not fill become zero.
        data[byte] = static_cast<unsigned char>(rightAligned ? value : (value << (8 - take)));
        bitCount -= take;
    }
    return true;
}

void BitStream::WriteBitsValue(uint32_t value, uint32_t bitCount)
{
    // Splitting by shifts gives the low byte first on any host. Twelve bits of 0x123 go out as
    // 0x23 and then the four bits 0x1.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    WriteBits(bytes, bitCount > 32 ? 32 : bitCount, true);
}

bool BitStream::ReadBitsValue(uint32_t& value, uint32_t bitCount)
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    // Counts over 32 would overrun the four bytes; here they fail, while WriteBitsValue clamps
    // them.
    if (bitCount > 32 || !ReadBits(bytes, bitCount, true))
        return false;
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

void BitStream::Grow(size_t bits)
{
    const size_t bytes = (bits + 7) / 8;
    // Doubling keeps the cost of many small writes low. An empty buffer needing 1 byte gets 64;
    // one of 64 bytes gets 128 when it needs 65, and 200 when it needs 200.
    m_Data.resize(bytes > 2 * m_Data.size() ? (bytes > 64 ? bytes : 64) : 2 * m_Data.size(), 0);
}

void BitStream::WriteBigEndian(uint64_t v, uint32_t bytes)
{
    if (bytes > 4)
    {
        // WriteBitsMSBFirst takes at most 57 bits, so eight bytes go as two halves, the high one
        // first.
        WriteBitsMSBFirst(v >> 32, (bytes - 4) * 8);
        bytes = 4;
    }
    WriteBitsMSBFirst(v & 0xFFFFFFFFu, bytes * 8);
}

bool BitStream::ReadBigEndian(uint64_t& v, uint32_t bytes)
{
    if (GetNumberOfUnreadBits() < bytes * 8u)
        return false;
    v = 0;
    // Stays fixed through the loop, since each step advances a whole byte. With offset 3 a result
    // byte is the low five bits of one stored byte and the top three of the next; at offset 0 the
    // next byte is not touched, as it may lie past the end.
    const uint32_t offset = static_cast<uint32_t>(m_ReadBit % 8);
    for (uint32_t i = 0; i < bytes; ++i)
    {
        const size_t at = m_ReadBit / 8;
        uint32_t b = m_Data[at];
        if (offset != 0)
            b = ((b << offset) | (m_Data[at + 1] >> (8 - offset))) & 0xFFu;
        v = (v << 8) | b;
        m_ReadBit += 8;
    }
    return true;
}

void BitStream::WriteU8(uint8_t v) { WriteBigEndian(v, 1); }
void BitStream::WriteU16(uint16_t v) { WriteBigEndian(v, 2); }
void BitStream::WriteU32(uint32_t v) { WriteBigEndian(v, 4); }
void BitStream::WriteU64(uint64_t v) { WriteBigEndian(v, 8); }

void BitStream::WriteFloat(float v)
{
    uint32_t bits;
    memcpy(&bits, &v, sizeof(bits));
    WriteU32(bits);
}

// Whole runs: a copy on a byte boundary; otherwise eight bytes at a time
// shifted into the partial byte, the bits shifted out carried into the next.
void BitStream::WriteBytes(const void* data, size_t bytes)
{
    if (bytes == 0)
        return;
    const unsigned char* in = static_cast<const unsigned char*>(data);
    const size_t first = m_WriteBit / 8;
    const uint32_t shift = static_cast<uint32_t>(m_WriteBit % 8);
    // A word of room past the run for the last partial store.
    Reserve((first + bytes + 8) * 8);
    // Taken after Reserve, which may move the buffer.
    unsigned char* out = m_Data.data() + first;
    m_WriteBit += bytes * 8;
    if (shift == 0)
    {
        memcpy(out, in, bytes);
        return;
    }
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8)
    {
        const uint64_t word = LoadBigEndian64(in + i);
        StoreBigEndian64(out + i, LoadBigEndian64(out + i) | (word >> shift));
        // With shift 3, the word's last three bits land at the top of this byte. Plain assignment
        // is enough because nothing has been written there yet, and the next round ORs in behind
        // them.
        out[i + 8] = static_cast<unsigned char>(word << (8 - shift));
    }
    if (i == bytes)
        return;
    // The tail is under eight bytes, so its shifted bits stay within one word.
    unsigned char tail[8] = {};
    memcpy(tail, in + i, bytes - i);
    StoreBigEndian64(out + i, LoadBigEndian64(out + i) | (LoadBigEndian64(tail) >> shift));
}

bool BitStream::ReadU8(uint8_t& v)
{
    uint64_t x;
    if (!ReadBigEndian(x, 1))
        return false;
    v = static_cast<uint8_t>(x);
    return true;
}

bool BitStream::ReadU16(uint16_t& v)
{
    uint64_t x;
    if (!ReadBigEndian(x, 2))
        return false;
    v = static_cast<uint16_t>(x);
    return true;
}

bool BitStream::ReadU32(uint32_t& v)
{
    uint64_t x;
    if (!ReadBigEndian(x, 4))
        return false;
    v = static_cast<uint32_t>(x);
    return true;
}

bool BitStream::ReadI32(int32_t& v)
{
    uint32_t x;
    if (!ReadU32(x))
        return false;
    v = static_cast<int32_t>(x);
    return true;
}

bool BitStream::ReadU64(uint64_t& v) { return ReadBigEndian(v, 8); }

bool BitStream::ReadFloat(float& v)
{
    uint32_t bits;
    if (!ReadU32(bits))
        return false;
    memcpy(&v, &bits, sizeof(v));
    return true;
}

bool BitStream::ReadBytes(void* data, size_t bytes)
{
    // Divided, not multiplied: a huge length cannot wrap round the check.
    if (bytes > GetNumberOfUnreadBits() / 8)
        return false;
    if (bytes == 0)
        return true;
    unsigned char* out = static_cast<unsigned char*>(data);
    const unsigned char* in = m_Data.data() + m_ReadBit / 8;
    const uint32_t shift = static_cast<uint32_t>(m_ReadBit % 8);
    // The source pointer and shift are already taken from the old position, so it can advance
    // before the copying.
    m_ReadBit += bytes * 8;
    if (shift == 0)
    {
        memcpy(out, in, bytes);
        return true;
    }
    // Unaligned, the run's bits span bytes + 1 stored bytes, the last of
    // which may end the buffer: each word takes its low bits from the byte
    // after it.
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8)
        StoreBigEndian64(out + i, (LoadBigEndian64(in + i) << shift) | (in[i + 8] >> (8 - shift)));
    if (i == bytes)
        return true;
    // Under eight bytes: their bits and the byte after fit one word.
    unsigned char tail[8] = {};
    memcpy(tail, in + i, bytes - i + 1);
    unsigned char word[8];
    // Goes through a local word because storing eight bytes straight to out would run past the
    // caller's buffer.
    StoreBigEndian64(word, LoadBigEndian64(tail) << shift);
    memcpy(out + i, word, bytes - i);
    return true;
}

bool BitStream::IgnoreBits(uint32_t bitCount)
{
    if (GetNumberOfUnreadBits() < bitCount)
        return false;
    m_ReadBit += bitCount;
    return true;
}
} // namespace RakNet
