#pragma once
#include <cstdint>
#include <vector>

// The kit's CPU solver for one system: input points with albedo, emission
// and direct light, sparse form factors between them, and one bounce per
// step: B = E + albedo * bounceScale * sum_j F_ij * B_prev_j, where E is the
// emission plus the direct light. Colours are linear RGB.
namespace Enlighten
{
struct FormFactor
{
    uint32_t source;
    float value;
};

class RadiositySolver
{
public:
    // Points, each with its row of form factors (sources must be < count).
    void Build(int pointCount, const std::vector<std::vector<FormFactor>>& rows);
    int GetPointCount() const { return m_PointCount; }

    // 3 floats a point.
    void SetAlbedo(const float* rgb);
    void SetEmission(const float* rgb);
    void SetDirect(const float* rgb);

    // One bounce from the previous result; the largest change of any channel.
    float Step(float bounceScale);
    // The last step's change exceeds the threshold, or the inputs changed
    // since: another step would still change the result.
    bool HasPendingWork(float threshold) const { return m_InputsChanged || m_LastChange > threshold; }

    // 3 floats a point: the light leaving each point.
    const std::vector<float>& GetExitance() const { return m_Bounce; }
    // 3 floats a point: the bounced light the last step gathered at each
    // point, before its albedo (what a lightmap of indirect light shows).
    const std::vector<float>& GetIncident() const { return m_Incident; }

private:
    int m_PointCount = 0;
    std::vector<uint32_t> m_RowStart;
    std::vector<FormFactor> m_Factors;
    std::vector<float> m_Albedo;
    std::vector<float> m_Source; // emission + direct
    std::vector<float> m_Emission;
    std::vector<float> m_Direct;
    std::vector<float> m_Bounce;
    std::vector<float> m_Next;
    std::vector<float> m_Incident;
    float m_LastChange = 0.0f;
    bool m_InputsChanged = true;
};

// RGBM with the given range: the multiplier is max(r, g, b) / range rounded
// up to 1/255 (clamped to 1), the colour divided by it; 4 bytes r, g, b, m.
void EncodeRGBM(const float* rgb, float range, uint8_t* out);
void DecodeRGBM(const uint8_t* in, float range, float* rgb);

// L1 spherical harmonics of light arriving from the given unit directions
// with the given weights: 4 coefficients per channel (r then g then b).
void ProjectL1(const float* directions, const float* weights, const float* rgb, int count, float* coefficients12);
}
