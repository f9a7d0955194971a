#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Hashing/Hash128.h"

class Light;
class RenderSettings;
namespace Orvix
{
class Material;
}

// The change-detection hashes of global illumination: a chain of 128-bit
// SpookyHash steps from zero, each step seeded with the value so far.
class GIHashChain
{
public:
    GIHashChain() = default;
    explicit GIHashChain(const Hash128& start) : m_H1(start.hashData.u64[0]), m_H2(start.hashData.u64[1]) {}

    void Add(const void* bytes, size_t length);
    template<class T>
    void AddValue(const T& value)
    {
        Add(&value, sizeof(value));
    }
    void AddHash(const Hash128& hash) { Add(hash.hashData.u8, 16); }
    // Every hash of this subsystem ends with the 32-bit 0x0C02ADB3.
    void Terminate();
    Hash128 Result() const;

private:
    uint64_t m_H1 = 0;
    uint64_t m_H2 = 0;
};

enum : uint32_t { kGIHashTerminator = 0x0C02ADB3u };

// Each float as the int truncate(v * 1000 + 0.5), hashed as one range from
// zero: tiny jitter below a thousandth is not a change.
Hash128 QuantisedHash(const float* values, int count);

// What of a light matters to GI: type, placement (a directional light's
// position is ignored), range, spot angle, colour, intensity, bounce
// intensity and shadow type.
Hash128 ComputeLightHash(const Light& light);

// Zero for no material. The saved texture (scale and offset only), float and
// colour properties, in an order-free way, then the GI flags and keywords.
Hash128 ComputeMaterialHash(const Orvix::Material* material);

// Zero when the ambient intensity is 0 or less, or for a black flat
// ambient; else the sky material with the sun direction, intensity and
// colour space, or the flat colour times the intensity.
Hash128 ComputeEnvironmentHash(const RenderSettings& settings);
