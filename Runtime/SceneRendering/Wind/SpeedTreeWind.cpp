/*
 * Simulates the wind that sways trees and packs the result into a table of four-float vectors for
 * shaders. SetWindVector stores a new target and works out how long the change takes; Step then
 * advances gusts, direction, strength and phases, and writes the table. The order inside Step
 * matters, because CurveAt reads the response curves at the final strength computed there. Each
 * instance has its own wind state, but all draw their gusts from one shared random generator.
 */
#include "Runtime/SceneRendering/Wind/SpeedTreeWind.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Utilities/Hashing/CRC32.h"

namespace
{
// The four words of a xorshift generator. They must not all be zero, since such a state would
// produce nothing but zeros.
struct WindRandomState
{
    uint32_t x, y, z, w;
};

WindRandomState& RandomState()
{
    // WindRandomReset repeats these values; the two must stay equal for a reset to give the same
    // sequence as a fresh start.
    static WindRandomState state = {0u, 1u, 0x6C078966u, 0x714ACB3Fu};
    return state;
}

// a × r + b × (1 − r) with a fresh r.
float RandomMix(float a, float b)
{
    // A draw of 1 gives a and a draw of 0 gives b. With a = 2, b = 6 and r = 0.25 the result is
    // 0.5 + 4.5 = 5.
    const float r = WindRandomDraw();
    return a * r + b * (1.0f - r);
}

void Normalize3(const float in[3], float out[3])
{
    const float length = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    // A zero vector stays zero instead of turning into NaN.
    for (int i = 0; i < 3; ++i)
        out[i] = length > 0.0f ? in[i] / length : 0.0f;
}

void Copy3(const float in[3], float out[3]) { std::memcpy(out, in, 3 * sizeof(float)); }

void Fill(float* values, int count, float value) { std::fill(values, values + count, value); }

void SetBranchDefaults(SBranchWindLevel& level)
{
    // Clears the response curves too, so a level with only these defaults has no distance or whip
    // movement.
    std::memset(&level, 0, sizeof(level));
    level.m_fTurbulence = 0.3f;
    level.m_fTwitch = 0.75f;
    level.m_fTwitchFreqScale = 0.3f;
}

void SetGroupDefaults(SWindGroup& group)
{
    std::memset(&group, 0, sizeof(group));
    group.m_fTwitchSharpness = 20.0f;
    group.m_fRollMaxScale = 1.0f;
    group.m_fRollMinScale = 1.0f;
    group.m_fRollSpeed = 0.3f;
    group.m_fRollSeparation = 0.005f;
    group.m_fLeewardScalar = 1.0f;
}
} // namespace

float WindRandomDraw()
{
    // Main thread only; the state is a function-local static set up once.
    WindRandomState& s = RandomState();
    // One xorshift step: the words move down by one place and the new last word is mixed from the
    // old first and last ones. The shifts and their order determine the sequence.
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    // Keeps the low 23 bits, as many as a float's fraction stores, and scales them to the range 0
    // to 1.
    return static_cast<float>(s.w & 0x7FFFFFu) * 1.1920930e-7f;
}

// Affects all wind instances, as they share the generator; gusts drawn afterwards repeat the
// sequence from its beginning.
void WindRandomReset() { RandomState() = {0u, 1u, 0x6C078966u, 0x714ACB3Fu}; }

void ClearWindInstancePhases(float record[11]) { Fill(record, 11, 0.0f); }

uint32_t ComputeWindParamsHash(const SpeedTreeWindParams& params)
{
    // Hashes the raw bytes, any padding included. ResetParams clears the whole struct first, so
    // structs built from it do not differ by leftover bytes.
    return ComputeCRC32(&params, sizeof(params));
}

uint32_t ComputeWindGlobalParamsHash(const SpeedTreeWindParams& params)
{
    const SParams& p = params.m_sParams;
    // Covers only the values for the movement of the whole tree, so changing a branch or leaf
    // setting leaves this hash alone. Each 40-byte block is a curve of ten floats. The order of
    // the updates is part of the result.
    uint32_t crc = CRC32Init();
    crc = CRC32Update(crc, &p.m_fGlobalHeight, 4);
    crc = CRC32Update(crc, &p.m_fGlobalHeightExponent, 4);
    crc = CRC32Update(crc, p.m_afGlobalDistance, 40);
    crc = CRC32Update(crc, p.m_afGlobalDirectionAdherence, 40);
    crc = CRC32Update(crc, p.Oscillation[0], 40);
    crc = CRC32Update(crc, &params.m_Options[GLOBAL_WIND], 1);
    crc = CRC32Update(crc, &params.m_Options[GLOBAL_PRESERVE_SHAPE], 1);
    return CRC32Finish(crc);
}

void SpeedTreeWind::ResetParams(SpeedTreeWindParams& params)
{
    // Must come first: it turns all options off and sets the curves to zero, and the lines below
    // fill in only what differs from that.
    std::memset(&params, 0, sizeof(params));
    SParams& p = params.m_sParams;
    p.m_fStrengthResponse = 5.0f;
    p.m_fDirectionResponse = 2.5f;
    p.m_fAnchorDistanceScale = 1.0f;
    p.m_fGlobalHeight = 50.0f;
    p.m_fGlobalHeightExponent = 2.0f;
    SetBranchDefaults(p.BranchLevel1);
    SetBranchDefaults(p.BranchLevel2);
    SetGroupDefaults(p.LeafGroup1);
    SetGroupDefaults(p.LeafGroup2);
    p.m_fFrondRippleTile = 10.0f;
    p.m_fFrondRippleLightingScalar = 1.0f;
    p.m_fRollingNoiseSize = 0.005f;
    p.m_fRollingNoiseTwist = 9.0f;
    p.m_fRollingNoiseTurbulence = 32.0f;
    p.m_fRollingNoisePeriod = 0.4f;
    p.m_fRollingNoiseSpeed = 0.05f;
    p.m_fRollingBranchFieldMin = 0.5f;
    p.m_fRollingBranchLightingAdjust = 0.5f;
    p.m_fRollingBranchVerticalOffset = -0.5f;
    p.m_fRollingLeafRippleMin = 0.5f;
    p.m_fRollingLeafTumbleMin = 0.5f;
    // At 0 no gust ever starts while time moves forward, even with gusting enabled.
    p.m_fGustFrequency = 0.0f;
    p.m_fGustStrengthMin = 0.5f;
    p.m_fGustStrengthMax = 1.0f;
    p.m_fGustDurationMin = 1.0f;
    p.m_fGustDurationMax = 4.0f;
    p.m_fGustRiseScalar = 1.0f;
    p.m_fGustFallScalar = 1.0f;
}

SpeedTreeWind::SpeedTreeWind()
{
    ResetParams(m_Params);
    static const float kX[3] = {1.0f, 0.0f, 0.0f};
    m_CurrentStrength = 0.0f;
    Copy3(kX, m_CurrentDirection);
    // Marks that no step has run yet; Step checks for exactly this value and uses a time
    // difference of 0.
    m_LastTime = -1.0;
    m_DeltaTime = 0.0;
    m_GustingEnabled = false;
    m_GustValue = 0.0f;
    m_GustTarget = 0.0;
    m_GustRiseEnd = 0.0;
    m_GustEnd = 0.0;
    m_GustStart = 0.0;
    m_GustStartValue = 1.0;
    m_GustFallStart = 0.0;
    m_TargetStrength = 0.0f;
    m_StrengthStart = 0.0;
    m_StrengthEnd = 0.0;
    m_PreviousStrength = 0.0f;
    Copy3(kX, m_TargetDirection);
    Copy3(kX, m_MidDirection);
    m_DirectionStart = 0.0;
    m_DirectionEnd = 0.0;
    Copy3(kX, m_PreviousDirection);
    m_FinalStrength = 0.0f;
    Fill(m_PhaseIncrements, 10, 0.0f);
    Fill(m_Phases, 10, 0.0f);
    Fill(m_ShaderConstants, kWindShaderVectorCount * 4, 0.0f);
}

float SpeedTreeWind::CurveAt(const float curve[10]) const
{
    // Spreads strength 0 to 1 over the ten samples. At 0.5 this is 4.5, so the result lies halfway
    // between samples 4 and 5.
    const float f = 9.0f * m_FinalStrength;
    const int i = static_cast<int>(f);
    // At full strength the index is 9, and interpolating would read a sample past the end.
    if (i > 8)
        return curve[9];
    if (i < 0)
        return curve[0];
    const float frac = f - static_cast<float>(i);
    return curve[i + 1] * frac + curve[i] * (1.0f - frac);
}

void SpeedTreeWind::SetWindVector(float x, float y, float z, float strength)
{
    const float d[3] = {x, y, z};
    const SParams& p = m_Params.m_sParams;
    // The comparison is exact, so repeating the same direction each frame does not restart a
    // running change. The vector should have unit length, because the dot product below is used as
    // a cosine.
    if (d[0] != m_TargetDirection[0] || d[1] != m_TargetDirection[1] || d[2] != m_TargetDirection[2])
    {
        Copy3(d, m_TargetDirection);
        const float k = (m_CurrentDirection[0] * x + m_CurrentDirection[1] * y + m_CurrentDirection[2] * z + 1.0f) * 0.5f;
        const float a = 1.0f - k;
        m_DirectionStart = m_LastTime;
        // The time grows with the angle, from half the response for no turn to the full response
        // for a reversal. With a response of 2.5, a right-angle turn has a = 0.5 and takes 1.25 +
        // 0.625 = 1.875.
        m_DirectionEnd = m_LastTime + p.m_fDirectionResponse * a + p.m_fDirectionResponse * 0.5f * (1.0f - a);
        Copy3(m_CurrentDirection, m_PreviousDirection);
        float mid[3];
        for (int i = 0; i < 3; ++i)
            mid[i] = (m_CurrentDirection[i] + d[i]) * 0.5f;
        // The turn is blended in two legs through this middle direction, which keeps it closer to
        // an arc than one straight blend would.
        Normalize3(mid, m_MidDirection);
    }
    if (strength != m_TargetStrength)
    {
        m_StrengthStart = m_LastTime;
        const float c = std::fabs(strength - m_CurrentStrength);
        // Same rule as for the direction: with a response of 5, a change of 0.4 takes 2 + 1.5 =
        // 3.5.
        m_StrengthEnd = m_LastTime + p.m_fStrengthResponse * c + p.m_fStrengthResponse * 0.5f * (1.0f - c);
        // Starts from the strength reached so far, so a new target in the middle of a change
        // causes no jump.
        m_PreviousStrength = m_CurrentStrength;
        m_TargetStrength = strength;
    }
}

bool SpeedTreeWind::IsTransitioning() const
{
    // Gusts are not considered: this can be false while a gust is still changing the final
    // strength.
    return m_CurrentStrength != m_TargetStrength || m_CurrentDirection[0] != m_TargetDirection[0] ||
           m_CurrentDirection[1] != m_TargetDirection[1] || m_CurrentDirection[2] != m_TargetDirection[2];
}

void SpeedTreeWind::AccumulatePhases(float phases[10]) const
{
    // Adds the increments of the latest enabled step to the caller's own phases, so call it once
    // after each such step; a second call would advance them twice.
    for (int k = 0; k < 10; ++k)
        phases[k] += m_PhaseIncrements[k];
}

void SpeedTreeWind::StepGust(double time)
{
    const SParams& p = m_Params.m_sParams;
    // A new gust may start when the last one is over or while it holds its peak, but not during
    // its rise or fall.
    if (time > m_GustEnd || (m_GustRiseEnd < time && time < m_GustFallStart))
    {
        const float r = WindRandomDraw();
        // For a positive time difference it cancels out, leaving a chance of m_fGustFrequency
        // percent per step: a frequency of 2 needs r above 0.98. With a difference of 0 both sides
        // are 0 and no gust starts.
        if (m_DeltaTime * (1.0f - r) < m_DeltaTime * p.m_fGustFrequency * 0.01f)
        {
            m_GustStart = time;
            m_GustStartValue = m_GustValue;
            m_GustTarget = RandomMix(p.m_fGustStrengthMin, p.m_fGustStrengthMax);
            // Leaves room for the steady wind, so that strength and gust together do not aim above
            // 1.
            if (m_GustTarget > 1.0 - m_CurrentStrength)
                m_GustTarget = 1.0 - m_CurrentStrength;
            const double c = std::fabs(m_GustTarget - m_CurrentStrength);
            // The base time for this gust. With a response of 5 and a difference of 0.2 it is 1 +
            // 2 = 3, so before scaling the rise takes 3 to 6 and the fall 6 to 9.
            const double b = p.m_fStrengthResponse * c + p.m_fStrengthResponse * 0.5 * (1.0 - c);
            // A gust that starts during another's peak can have a lower target; its "rise" then
            // goes down and uses the fall scalar.
            const float scalar = m_GustTarget <= m_GustValue ? p.m_fGustFallScalar : p.m_fGustRiseScalar;
            m_GustRiseEnd = time + scalar * RandomMix(static_cast<float>(b), static_cast<float>(2.0 * b));
            // Each mark builds on the one before, which keeps them in the order the branches below
            // rely on. Between the end of the rise and the start of the fall neither branch runs,
            // and the value holds.
            m_GustFallStart = m_GustRiseEnd + RandomMix(p.m_fGustDurationMin, p.m_fGustDurationMax);
            m_GustEnd = m_GustFallStart + p.m_fGustFallScalar * RandomMix(static_cast<float>(2.0 * b), static_cast<float>(3.0 * b));
        }
    }

    if (time < m_GustRiseEnd)
    {
        // A rise of no length (time == start) would divide zero by zero.
        const double span = m_GustRiseEnd - m_GustStart;
        const double t = span > 0.0 ? (time - m_GustStart) / span : 1.0;
        // An S-curve that runs from about 0.0025 at t = 0 through 0.5 to about 0.9975 at t = 1, so
        // the gust starts and ends its rise gently.
        const double g = 1.0 / (1.0 + std::exp(-(12.0 * t - 6.0)));
        m_GustValue = static_cast<float>(m_GustTarget * g + m_GustStartValue * (1.0 - g));
    }
    else if (time > m_GustFallStart && m_GustEnd > 0.0 && m_GustEnd > m_GustFallStart)
    {
        const double t = (time - m_GustFallStart) / (m_GustEnd - m_GustFallStart);
        // The average of a straight line and the same S-curve, which makes the fall more even than
        // the rise.
        const double g = 0.5 * t + 0.5 / (1.0 + std::exp(-(12.0 * t - 6.0)));
        m_GustValue = static_cast<float>(m_GustTarget * (1.0 - g));
    }
    // Also ends the gust: after m_GustEnd the fall branch keeps running with t above 1, g passes 1
    // and the value turns negative until it is raised to 0 here.
    m_GustValue = std::min(std::max(m_GustValue, 0.0f), 1.0f);
}

void SpeedTreeWind::Step(bool enabled, double time)
{
    m_DeltaTime = m_LastTime == -1.0 ? 0.0 : time - m_LastTime;
    m_LastTime = time;
    // The clock has already moved on, so the first step after switching back on sees a normal time
    // difference. Wind direction, strength and phases stay as they were.
    if (!enabled)
    {
        WriteRestingTable();
        return;
    }
    if (m_GustingEnabled)
        StepGust(time);

    // With no change of direction scheduled, t stays 1 and the target direction applies at once.
    float t = 1.0f;
    if (m_DirectionEnd != m_DirectionStart)
        t = static_cast<float>(std::min(std::max((time - m_DirectionStart) / (m_DirectionEnd - m_DirectionStart), 0.0), 1.0));
    // The average of linear and smoothstep progress: t = 0.25 gives 0.125 + 0.078 = 0.203. Below
    // 0.5 the blend runs from the previous to the middle direction, above it from the middle to
    // the target.
    const float u = 0.5f * t + 0.5f * t * t * (3.0f - 2.0f * t);
    float dir[3];
    if (u < 0.5f)
    {
        for (int i = 0; i < 3; ++i)
            dir[i] = (1.0f - 2.0f * u) * m_PreviousDirection[i] + 2.0f * u * m_MidDirection[i];
    }
    else
    {
        const float a = 2.0f * (u - 0.5f);
        for (int i = 0; i < 3; ++i)
            dir[i] = (1.0f - a) * m_MidDirection[i] + a * m_TargetDirection[i];
    }
    Normalize3(dir, m_CurrentDirection);

    // Until the first change of strength the window is empty and s stays 0, which yields the
    // previous strength.
    float s = 0.0f;
    if (m_StrengthEnd != m_StrengthStart)
        s = static_cast<float>(std::min(std::max((time - m_StrengthStart) / (m_StrengthEnd - m_StrengthStart), 0.0), 1.0));
    const float v = s * s * (3.0f - 2.0f * s);
    m_CurrentStrength = m_TargetStrength * v + m_PreviousStrength * (1.0f - v);
    // Must be set before any CurveAt call below, as the curves are read at this value.
    m_FinalStrength = std::min(std::max(m_CurrentStrength + m_GustValue, 0.0f), 1.0f);

    for (int k = 0; k < 10; ++k)
    {
        // Each phase adds up rate times elapsed time, so a change in wind speed alters the pace
        // without making the movement jump. A step of 0.02 at rate 3 adds 0.06.
        m_PhaseIncrements[k] = static_cast<float>(m_DeltaTime * CurveAt(m_Params.m_sParams.Oscillation[k]));
        m_Phases[k] += m_PhaseIncrements[k];
    }
    WriteShaderTable();
}

void SpeedTreeWind::ComputeBranchAnchor(float anchor[3]) const
{
    // The offset tilts the direction up or down before it is normalised, so it changes where the
    // anchor lies but not its distance from the base point.
    const float v[3] = {m_CurrentDirection[0], m_CurrentDirection[1] + m_Params.m_sParams.m_fAnchorOffset,
                        m_CurrentDirection[2]};
    float n[3];
    Normalize3(v, n);
    const float scale = m_Params.m_fMaxBranchLevel1Length * m_Params.m_sParams.m_fAnchorDistanceScale;
    for (int i = 0; i < 3; ++i)
        anchor[i] = m_Params.BranchWindAnchor[i] + n[i] * scale;
}

void SpeedTreeWind::WriteRestingTable()
{
    float* c = m_ShaderConstants;
    const float v0[4] = {1, 0, 0, 0};
    // Inverse height and exponent are 1, not 0, while phase and distance are 0: the tree rests,
    // with neutral scaling.
    const float v1[4] = {0, 0, 1, 1};
    std::memcpy(c + 0, v0, sizeof(v0));
    std::memcpy(c + 4, v1, sizeof(v1));
    Fill(c + 8, 8, 0.0f);   // vectors 2 and 3
    Fill(c + 16, 2, 0.0f);  // 4.xy
    Fill(c + 20, 3, 0.0f);  // 5.xyz
    Fill(c + 24, 3, 0.0f);  // 6.xyz
    Fill(c + 28, 2, 0.0f);  // 7.xy
    // The 1 is the leeward scalar of the first leaf group, in the slot WriteShaderTable uses for
    // it; vector 11 below does the same for the second group.
    c[32] = 0.0f, c[33] = 0.0f, c[34] = 1.0f;
    Fill(c + 36, 4, 0.0f);  // 9
    Fill(c + 40, 3, 0.0f);  // 10.xyz
    c[44] = 0.0f, c[45] = 0.0f, c[46] = 1.0f;
    Fill(c + 48, 4, 0.0f);  // 12
    Fill(c + 52, 3, 0.0f);  // 13.xyz
    const float v14[4] = {0, 0, 0, 1};
    std::memcpy(c + 56, v14, sizeof(v14));
}

void SpeedTreeWind::WriteShaderTable()
{
    const SParams& p = m_Params.m_sParams;
    const SBranchWindLevel& b1 = p.BranchLevel1;
    const SBranchWindLevel& b2 = p.BranchLevel2;
    const SWindGroup& l1 = p.LeafGroup1;
    const SWindGroup& l2 = p.LeafGroup2;
    float* c = m_ShaderConstants;
    // Vector 6, component 1 lands at float 25. WriteRestingTable addresses the same layout by
    // float index, so a slot moved here has to move there too.
    auto set = [c](int vector, int component, float value) { c[vector * 4 + component] = value; };
    // Divides by the oscillation rate, so a faster twitch gets a lower value: sharpness 20 at rate
    // 4 gives 50. A rate near zero returns 0 instead of dividing. The oscillation index matches
    // the phase written next to it, 5 for the first group and 8 for the second.
    auto sharpness = [this, &p](const SWindGroup& group, int oscillation) {
        const float rate = CurveAt(p.Oscillation[oscillation]);
        return rate < 1.1920929e-7f ? 0.0f : 10.0f * group.m_fTwitchSharpness / rate;
    };

    set(0, 0, m_CurrentDirection[0]), set(0, 1, m_CurrentDirection[1]), set(0, 2, m_CurrentDirection[2]);
    set(0, 3, m_FinalStrength);
    set(1, 0, m_Phases[0]), set(1, 1, CurveAt(p.m_afGlobalDistance));
    set(1, 2, p.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / p.m_fGlobalHeight), set(1, 3, p.m_fGlobalHeightExponent);
    set(2, 0, m_Phases[1]), set(2, 1, CurveAt(b1.m_afDistance)), set(2, 2, m_Phases[2]), set(2, 3, CurveAt(b2.m_afDistance));
    set(3, 0, b1.m_fTwitch), set(3, 1, b1.m_fTwitchFreqScale), set(3, 2, b2.m_fTwitch), set(3, 3, b2.m_fTwitchFreqScale);
    set(4, 0, CurveAt(b1.m_afWhip)), set(4, 1, CurveAt(b2.m_afWhip));

    float anchor[3];
    ComputeBranchAnchor(anchor);
    // The anchor is stored as a unit direction in xyz and its length in w; an anchor at the origin
    // gives four zeros.
    const float length = std::sqrt(anchor[0] * anchor[0] + anchor[1] * anchor[1] + anchor[2] * anchor[2]);
    for (int i = 0; i < 3; ++i)
        set(5, i, length > 0.0f ? anchor[i] / length : 0.0f);
    set(5, 3, length);

    // Scales a branch level's direction adherence only when its directional option is on;
    // otherwise the curve value is passed on unchanged.
    const float maxLength = m_Params.m_fMaxBranchLevel1Length;
    set(6, 0, CurveAt(p.m_afGlobalDirectionAdherence));
    set(6, 1, CurveAt(b1.m_afDirectionAdherence) * (m_Params.m_Options[BRANCH_DIRECTIONAL_1] ? maxLength : 1.0f));
    set(6, 2, CurveAt(b2.m_afDirectionAdherence) * (m_Params.m_Options[BRANCH_DIRECTIONAL_2] ? maxLength : 1.0f));
    set(7, 0, b1.m_fTurbulence), set(7, 1, b2.m_fTurbulence);

    set(8, 0, m_Phases[3]), set(8, 1, CurveAt(l1.m_afRippleDistance)), set(8, 2, l1.m_fLeewardScalar);
    set(9, 0, m_Phases[4]), set(9, 1, CurveAt(l1.m_afTumbleFlip)), set(9, 2, CurveAt(l1.m_afTumbleTwist));
    set(9, 3, CurveAt(l1.m_afTumbleDirectionAdherence));
    set(10, 0, CurveAt(l1.m_afTwitchThrow)), set(10, 1, sharpness(l1, 5)), set(10, 2, m_Phases[5]);
    set(11, 0, m_Phases[6]), set(11, 1, CurveAt(l2.m_afRippleDistance)), set(11, 2, l2.m_fLeewardScalar);
    set(12, 0, m_Phases[7]), set(12, 1, CurveAt(l2.m_afTumbleFlip)), set(12, 2, CurveAt(l2.m_afTumbleTwist));
    set(12, 3, CurveAt(l2.m_afTumbleDirectionAdherence));
    set(13, 0, CurveAt(l2.m_afTwitchThrow)), set(13, 1, sharpness(l2, 8)), set(13, 2, m_Phases[8]);
    set(14, 0, m_Phases[9]), set(14, 1, CurveAt(p.m_afFrondRippleDistance)), set(14, 2, p.m_fFrondRippleTile);
    set(14, 3, p.m_fFrondRippleLightingScalar);
}
