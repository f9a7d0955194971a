/*
 * Runs one-bounce steps over a sparse set of form factors, and holds the helpers that pack colours
 * as RGBM and project light onto L1 harmonics. Build fixes the point count and sizes the arrays,
 * so it must come before the setters, which read three floats for each point from the caller. Each
 * Step reads the previous bounce and writes the next, so repeated calls add further bounces.
 */
#include "Platform/GIKit/RadiositySolver.h"

#include <algorithm>
#include <cmath>

namespace Enlighten
{
void RadiositySolver::Build(int pointCount, const std::vector<std::vector<FormFactor>>& rows)
{
    m_PointCount = pointCount < 0 ? 0 : pointCount;
    const size_t n = static_cast<size_t>(m_PointCount);
    // Row i occupies factors m_RowStart[i] up to m_RowStart[i + 1]: rows of 2, 0 and 3 factors
    // give 0, 2, 2, 5. A point without a row gets an empty one, and a factor whose source is out
    // of range is dropped, as Step indexes m_Bounce by it unchecked.
    m_RowStart.assign(n + 1, 0);
    m_Factors.clear();
    for (size_t i = 0; i < n; ++i)
    {
        if (i < rows.size())
        {
            for (const FormFactor& factor : rows[i])
            {
                if (factor.source < n)
                    m_Factors.push_back(factor);
            }
        }
        m_RowStart[i + 1] = static_cast<uint32_t>(m_Factors.size());
    }
    m_Albedo.assign(n * 3, 0.0f);
    m_Emission.assign(n * 3, 0.0f);
    m_Direct.assign(n * 3, 0.0f);
    m_Source.assign(n * 3, 0.0f);
    m_Bounce.assign(n * 3, 0.0f);
    m_Next.assign(n * 3, 0.0f);
    m_Incident.assign(n * 3, 0.0f);
    m_LastChange = 0.0f;
    m_InputsChanged = true;
}

void RadiositySolver::SetAlbedo(const float* rgb)
{
    m_Albedo.assign(rgb, rgb + m_Albedo.size());
    m_InputsChanged = true;
}

void RadiositySolver::SetEmission(const float* rgb)
{
    m_Emission.assign(rgb, rgb + m_Emission.size());
    m_InputsChanged = true;
}

void RadiositySolver::SetDirect(const float* rgb)
{
    m_Direct.assign(rgb, rgb + m_Direct.size());
    m_InputsChanged = true;
}

float RadiositySolver::Step(float bounceScale)
{
    const size_t n = static_cast<size_t>(m_PointCount);
    for (size_t k = 0; k < n * 3; ++k)
        m_Source[k] = m_Emission[k] + m_Direct[k];
    float change = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        float gathered[3] = {0.0f, 0.0f, 0.0f};
        for (uint32_t f = m_RowStart[i]; f < m_RowStart[i + 1]; ++f)
        {
            const float* from = &m_Bounce[m_Factors[f].source * 3];
            const float value = m_Factors[f].value;
            gathered[0] += value * from[0];
            gathered[1] += value * from[1];
            gathered[2] += value * from[2];
        }
        for (int c = 0; c < 3; ++c)
        {
            m_Incident[i * 3 + c] = gathered[c];
            const float next = m_Source[i * 3 + c] + m_Albedo[i * 3 + c] * bounceScale * gathered[c];
            change = std::max(change, std::fabs(next - m_Bounce[i * 3 + c]));
            m_Next[i * 3 + c] = next;
        }
    }
    // Every point gathered from the old bounce; swapping only now keeps the result independent of
    // the order of the points.
    m_Bounce.swap(m_Next);
    m_LastChange = change;
    m_InputsChanged = false;
    return change;
}

void EncodeRGBM(const float* rgb, float range, uint8_t* out)
{
    const float peak = std::max(std::max(rgb[0], rgb[1]), std::max(rgb[2], 1e-6f));
    float m = std::min(peak / range, 1.0f);
    // Unless the peak exceeds the range, rounding up keeps each channel over m * range at most 1:
    // with range 8 and peak 2, 63.75 becomes 64, the peak is stored as 254, and decoding returns
    // about 2.0.
    m = std::ceil(m * 255.0f) / 255.0f;
    if (m <= 0.0f)
        m = 1.0f / 255.0f;
    for (int c = 0; c < 3; ++c)
    {
        const float v = std::min(std::max(rgb[c] / (m * range), 0.0f), 1.0f);
        out[c] = static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
    out[3] = static_cast<uint8_t>(m * 255.0f + 0.5f);
}

void DecodeRGBM(const uint8_t* in, float range, float* rgb)
{
    const float m = in[3] / 255.0f * range;
    for (int c = 0; c < 3; ++c)
        rgb[c] = in[c] / 255.0f * m;
}

void ProjectL1(const float* directions, const float* weights, const float* rgb, int count, float* coefficients12)
{
    // Band 0 and the three band-1 basis functions, in the order y, z, x.
    const float kY0 = 0.282095f;
    const float kY1 = 0.488603f;
    // The loops below only add, so a count of zero gives twelve zeros.
    for (int k = 0; k < 12; ++k)
        coefficients12[k] = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float* d = directions + i * 3;
        const float basis[4] = {kY0, kY1 * d[1], kY1 * d[2], kY1 * d[0]};
        for (int c = 0; c < 3; ++c)
        {
            const float value = rgb[i * 3 + c] * weights[i];
            for (int b = 0; b < 4; ++b)
                coefficients12[c * 4 + b] += value * basis[b];
        }
    }
}
}
