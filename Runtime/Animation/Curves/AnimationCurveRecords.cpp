/*
 * Stores the curve records of a clip field by field and converts rotation curves to and from their
 * packed form. One Transfer body per record serves every transfer class, so the order and names of
 * its calls define the stored form in both directions. Compression turns key times into
 * differences and lays values and slopes out as flat float arrays. Decompression checks the
 * counts, unpacks the same arrays and sums the differences back into times, so a change to the
 * layout on one side must be made on the other.
 */
#include "Runtime/Animation/Curves/AnimationCurveRecords.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

template<class TransferFunction>
void QuaternionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
    if (transfer.IsReading())
        hash = 0; // the cached ID belonged to the path read over
}
INSTANTIATE_OBJECT_TRANSFER(QuaternionCurve)

template<class TransferFunction>
void Vector3Curve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
    if (transfer.IsReading())
        hash = 0; // the cached ID belonged to the path read over
}
INSTANTIATE_OBJECT_TRANSFER(Vector3Curve)

template<class TransferFunction>
void FloatCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
    // Zero marks the ID as not computed, so a new one is made for the fields just read. Writing
    // leaves the cached ID alone.
    if (transfer.IsReading())
        hash = 0;
}
INSTANTIATE_OBJECT_TRANSFER(FloatCurve)

template<class TransferFunction>
void PPtrKeyframe::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
}
INSTANTIATE_OBJECT_TRANSFER(PPtrKeyframe)

template<class TransferFunction>
void PPtrCurve::Transfer(TransferFunction& transfer)
{
    // This record caches no curve ID, so reading has nothing to reset.
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
}
INSTANTIATE_OBJECT_TRANSFER(PPtrCurve)

template<class TransferFunction>
void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Path, "m_Path");
    transfer.Transfer(m_Times, "m_Times");
    // The alignment flag belongs to the stored form just as the field order does; changing it
    // could put reading out of step with data already stored.
    transfer.Transfer(m_Values, "m_Values", kMetaFlagAlignBytes);
    transfer.Transfer(m_Slopes, "m_Slopes");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
}
INSTANTIATE_OBJECT_TRANSFER(CompressedAnimationCurve)

namespace
{
// The comparison is exact, so the smallest difference counts, and a NaN slope counts as differing
// because it never equals itself.
bool CurveSlopesDiffer(const QuaternionKeyframe& key)
{
    for (int c = 0; c < 4; ++c)
        if (key.inSlope[c] != key.outSlope[c])
            return true;
    return false;
}
}

void CompressedAnimationCurve::CompressQuaternionCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat::KeyframeContainer& keys = source.curve.GetKeys();
    const uint32_t count = static_cast<uint32_t>(keys.size());

    // Starting from 0 means that only negative times shift the keys. A curve that begins at 0.5 s
    // keeps its offset as a first entry of 50.
    float earliest = 0.0f;
    for (const QuaternionKeyframe& key : keys)
        earliest = std::min(earliest, key.time);
    dynamic_array<uint32_t> times(kMemAnimation);
    times.resize_uninitialized(count);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float hundredths = (keys[i].time - earliest) * 100.0f;
        // Fractions of a hundredth are cut off. The upper limit is the largest float below 2^32,
        // since converting a larger one to uint32_t is undefined; zero, negative and NaN results
        // become 0.
        const uint32_t now = hundredths > 0.0f ? static_cast<uint32_t>(std::min(hundredths, 4294967040.0f)) : 0u;
        // Keys at 0.5 s and 0.75 s give the entries 50 and 25. The subtraction is unsigned, so
        // keys must come in ascending time order.
        times[i] = now - previous;
        previous = now;
    }
    m_Times.PackInts(times.data(), count);

    dynamic_array<float> values(kMemAnimation);
    values.resize_uninitialized(size_t(count) * 4);
    bool slopesDiffer = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        for (int c = 0; c < 4; ++c)
            values[i * 4 + c] = keys[i].value[c];
        // A single key with differing slopes switches the whole curve to eight slopes per key.
        slopesDiffer = slopesDiffer || CurveSlopesDiffer(keys[i]);
    }
    m_Values.PackQuats(values.data(), count);

    dynamic_array<float> slopes(kMemAnimation);
    // All in-slopes come first, then all out-slopes as a second block. With three keys and
    // differing slopes there are 24 floats: the out-slopes start at 12, and those of key 1 at 16.
    slopes.resize_uninitialized(size_t(count) * (slopesDiffer ? 8 : 4));
    for (uint32_t i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
        {
            slopes[i * 4 + c] = keys[i].inSlope[c];
            if (slopesDiffer)
                slopes[size_t(count) * 4 + i * 4 + c] = keys[i].outSlope[c];
        }
    m_Slopes.PackFloats(slopes.data(), 1, sizeof(float), static_cast<int>(slopes.size()), 6, false);

    m_PreInfinity = source.curve.GetPreInfinityInternal();
    m_PostInfinity = source.curve.GetPostInfinityInternal();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuaternionCurve(QuaternionCurve& destination) const
{
    const uint32_t count = m_Values.m_NumItems;
    // The products are taken in 64 bits because 1073741824 keys times 4 would wrap to 0 in 32 bits
    // and match an empty slope vector. These checks come before any array is sized or unpacked
    // from the stored counts. An empty curve passes with zero slopes.
    const bool slopeCountFits = m_Slopes.m_NumItems == uint64_t(count) * 4 || m_Slopes.m_NumItems == uint64_t(count) * 8;
    if (m_Times.m_NumItems != count || !slopeCountFits || !m_Times.HoldsItems() || !m_Values.HoldsItems() || !m_Slopes.HoldsItems())
    {
        ErrorString(Format("Corrupt compressed rotation curve \"%s\": %u times, %u rotations and %u slopes do not make whole keys",
                           m_Path.c_str(), m_Times.m_NumItems, count, m_Slopes.m_NumItems).c_str());
        return false;
    }
    // With no keys, four and eight slopes per key are both 0, so the count alone could not tell
    // the forms apart.
    const bool separateOutSlopes = m_Slopes.m_NumItems == uint64_t(count) * 8 && count != 0;

    dynamic_array<uint32_t> times(kMemAnimation);
    times.resize_uninitialized(count);
    m_Times.UnpackInts(times.data());
    dynamic_array<float> values(kMemAnimation);
    values.resize_uninitialized(size_t(count) * 4);
    m_Values.UnpackQuats(values.data());
    dynamic_array<float> slopes(kMemAnimation);
    slopes.resize_uninitialized(m_Slopes.m_NumItems);
    m_Slopes.UnpackFloats(slopes.data(), 1, sizeof(float), 0, -1);

    dynamic_array<QuaternionKeyframe> keys(kMemAnimation);
    keys.resize_uninitialized(count);
    // Whole hundredths are summed and scaled once per key, so rounding does not build up along the
    // curve: entries 50 and 25 sum to 50 and 75, giving 0.5 s and 0.75 s. The 64-bit sum leaves
    // room for many large differences.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        sum += times[i];
        QuaternionKeyframe& key = keys[i];
        key.time = static_cast<float>(double(sum) * 0.01);
        for (int c = 0; c < 4; ++c)
        {
            key.value[c] = values[i * 4 + c];
            key.inSlope[c] = slopes[i * 4 + c];
            // Without a second block the in-slope serves both sides, matching what compression
            // left out.
            key.outSlope[c] = separateOutSlopes ? slopes[size_t(count) * 4 + i * 4 + c] : key.inSlope[c];
        }
    }
    // The destination is first written here, after the checks and unpacking, which keeps it
    // untouched on failure. The cache is invalidated last because it may describe the replaced
    // keys.
    destination.curve.Assign(keys.begin(), keys.end());
    destination.curve.SetPreInfinityInternal(m_PreInfinity);
    destination.curve.SetPostInfinityInternal(m_PostInfinity);
    destination.curve.InvalidateCache();
    destination.path = m_Path;
    return true;
}
