#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"

// Bit-packed vectors, stored under the one type name "PackedBitVector" in
// three forms: floats quantised over a range, unsigned integers, and unit
// quaternions in 32 bits each. Item i of bit size s occupies bits i*s ..
// i*s + s - 1 of m_Data, least significant bit first. Used by compressed
// meshes and compressed rotation curves.
//
// Decoders never read past m_Data: bits beyond it read as 0. Callers that
// take stored vectors check HoldsItems first and report what does not fit.
//
// A stored vector is refused as it is read (the reader's corrupted-data
// report, the vector left empty) unless m_Data holds the bits of its items and
// it claims at most kPackedBitVectorMaxItems items. The limit is needed
// because items of bit size 0 (all equal) take no bytes at all, so nothing
// behind the count bounds what a decoder sizes from it.
const uint32_t kPackedBitVectorMaxItems = 1u << 24;

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // chunkCount chunks of itemsPerChunk floats, chunk j at data + j * chunkStride bytes.
    void PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool widen);
    // chunkCount -1: as many chunks as the vector holds.
    void UnpackFloats(float* data, int itemsPerChunk, int chunkStride, int firstItem = 0, int chunkCount = -1) const;
    // True when m_Data holds the bits of m_NumItems items, at most
    // kPackedBitVectorMaxItems of them.
    bool HoldsItems() const;
};

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PackInts(const uint32_t* values, uint32_t count);
    void PackInts(const uint16_t* values, uint32_t count);
    void UnpackInts(uint32_t* output) const; // m_NumItems values
    void UnpackInts(uint16_t* output) const;
    bool HoldsItems() const;
};

struct PackedQuatVector
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Quaternions as four floats x, y, z, w each.
    void PackQuats(const float* quaternions, uint32_t count);
    void UnpackQuats(float* output) const; // m_NumItems quaternions
    bool HoldsItems() const;
};
