/*
 * Keeps radiosity systems, probe sets and cube maps solved on the CPU. The manager turns requests
 * into commands and posts them to the worker, which queues them for its update thread or, when
 * that thread is not running, executes them at once on the caller's. An update step solves the
 * changed or unsettled systems first, perhaps across a thread group, then the probe sets and cube
 * maps that read those systems' exitance. The worker's tables have no lock, so while the thread
 * runs they should be reached through commands. Probe and cube map results are published as copies
 * guarded by a mutex.
 */
#include "Platform/GIKit/UpdateManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "Platform/GIKit/GpuTexture.h"
#include "Platform/GIKit/KitObjects.h"

namespace Enlighten
{
void BaseSystem::SetEnvironmentGuid(const Geo::GeoGuid& guid)
{
    // Setting the same GUID again must not mark the system changed, or it would be solved anew for
    // nothing.
    if (guid != m_EnvironmentGuid)
        m_Changed = true;
    m_EnvironmentGuid = guid;
}

void BaseSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    m_AlbedoData = data;
    m_Changed = true;
}

namespace
{
// Reads the solver table of a core's first block; every count is checked
// against the bytes left.
class TableReader
{
public:
    TableReader(const DataBlock& block) : m_Bytes(static_cast<const uint8_t*>(block.data)), m_Left(block.length) {}
    template<class T>
    bool Read(T& value)
    {
        // On failure neither the value nor the position changes. The copy below goes through
        // memcpy because a field may start at an unaligned address.
        if (m_Bytes == nullptr || m_Left < sizeof(T))
            return false;
        memcpy(&value, m_Bytes, sizeof(T));
        m_Bytes += sizeof(T);
        m_Left -= sizeof(T);
        return true;
    }
    size_t Left() const { return m_Left; }
    const uint8_t* Position() const { return m_Bytes; }

private:
    const uint8_t* m_Bytes;
    size_t m_Left;
};

// `rows` rows of a u32 item count and that many items of itemBytes each,
// read by `read` (false refuses); start[r] is row r's first item.
template<class Item, class ReadItem>
bool ReadCountedRows(TableReader& reader, size_t rows, size_t itemBytes, std::vector<uint32_t>& start,
                     std::vector<Item>& items, ReadItem read)
{
    // Each row needs at least its four-byte count, so a row number too large for the data is
    // refused before start is allocated.
    if (rows * 4 > reader.Left())
        return false;
    // Counts of 2, 0 and 3 give start = 0, 2, 2, 5. A refusal can leave both vectors half filled,
    // so callers read into locals and swap them in on success.
    start.assign(rows + 1, 0);
    items.clear();
    for (size_t r = 0; r < rows; ++r)
    {
        uint32_t n = 0;
        // Checked here for the whole row, so the item readers need not test each Read. This holds
        // only while itemBytes equals the bytes that `read` consumes.
        if (!reader.Read(n) || static_cast<uint64_t>(n) * itemBytes > reader.Left())
            return false;
        for (uint32_t k = 0; k < n; ++k)
        {
            Item item{};
            if (!read(item))
                return false;
            items.push_back(item);
        }
        start[r + 1] = static_cast<uint32_t>(items.size());
    }
    return true;
}

float SampleFalloff(const LightFalloffTable* table, float t)
{
    if (table == nullptr)
        return 1.0f;
    // The sixteen values span 0 to 1: t = 0.5 gives x = 7.5 and the mean of values 7 and 8.
    // Capping i at 14 lets t = 1 end on value 15 without reading beyond it.
    const float x = std::min(std::max(t, 0.0f), 1.0f) * 15.0f;
    const int i = std::min(static_cast<int>(x), 14);
    const float f = x - static_cast<float>(i);
    return table->values[i] * (1.0f - f) + table->values[i + 1] * f;
}

// Whether the light arrives at a point with that normal: the unit direction
// towards the light and the weight of its colour there (the cosine, the
// falloff and the cone), before the point's albedo scales it.
bool LightIncidence(const InputLight& light, const float* p, const float* n, float* l, float& weight)
{
    float scale = 1.0f;
    if (light.type == kInputLightTypeDirectional)
    {
        // The length is not normalised here, so the light must carry a unit direction for the
        // cosine below to be right.
        l[0] = -light.direction[0];
        l[1] = -light.direction[1];
        l[2] = -light.direction[2];
    }
    else if (light.type == kInputLightTypePoint || light.type == kInputLightTypeSpot)
    {
        float d[3] = {light.position[0] - p[0], light.position[1] - p[1], light.position[2] - p[2]};
        const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (distance <= 0.0f || distance >= light.range)
            return false;
        for (int c = 0; c < 3; ++c)
            l[c] = d[c] / distance;
        scale = SampleFalloff(light.falloff, distance / light.range);
        if (light.type == kInputLightTypeSpot)
        {
            // Both spot angles are full cone angles in radians, so their halves are compared. With
            // cosOuter 0.5, cosInner 0.9 and cosAngle 0.7 the fade is 0.2 / 0.4 = 0.5.
            const float cosAngle = -(l[0] * light.direction[0] + l[1] * light.direction[1] + l[2] * light.direction[2]);
            const float cosOuter = std::cos(light.spotAngle * 0.5f);
            const float cosInner = std::cos(light.spotInnerAngle * 0.5f);
            if (cosAngle <= cosOuter)
                return false;
            if (cosInner > cosOuter)
                scale *= std::min((cosAngle - cosOuter) / (cosInner - cosOuter), 1.0f);
        }
    }
    else
    {
        return false;
    }
    const float lambert = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
    if (lambert <= 0.0f)
        return false;
    weight = lambert * scale;
    return true;
}

// The rays of a light cast earlier still hold: it stands where it stood and
// reaches as far and as wide.
bool SameLightPlacement(const InputLight& a, const InputLight& b)
{
    // Colour and falloff are left out: they change a light's strength but not whether
    // LightIncidence accepts a point, so a light that only changes colour keeps its rays.
    return a.type == b.type && std::equal(a.position, a.position + 3, b.position) &&
           std::equal(a.direction, a.direction + 3, b.direction) && a.range == b.range && a.spotAngle == b.spotAngle &&
           a.spotInnerAngle == b.spotInnerAngle;
}
}

// Reads the points, their rows of form factors, then an optional output table and an optional
// environment table, all from the first block. m_HasSolver drops first and is set again only at
// the end, so after a refusal Solve and GetPendingWork treat the system as idle.
bool CpuSystem::LoadSolver(const RadSystemCore& core)
{
    m_HasSolver = false;
    if (core.blocks.empty())
        return false;
    TableReader reader(core.blocks[0]);
    uint32_t count = 0;
    // 28 bytes are the least a point can take: six floats of position and normal, and the count of
    // its factor row. The reads of the next loop therefore cannot run out of data.
    if (!reader.Read(count) || static_cast<uint64_t>(count) * 28 > reader.Left())
        return false;
    m_Positions.assign(static_cast<size_t>(count) * 3, 0.0f);
    m_Normals.assign(static_cast<size_t>(count) * 3, 0.0f);
    for (uint32_t i = 0; i < count; ++i)
    {
        for (int c = 0; c < 3; ++c)
            reader.Read(m_Positions[i * 3 + c]);
        for (int c = 0; c < 3; ++c)
            reader.Read(m_Normals[i * 3 + c]);
    }
    std::vector<std::vector<FormFactor>> rows(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t factors = 0;
        if (!reader.Read(factors) || static_cast<uint64_t>(factors) * 8 > reader.Left())
            return false;
        rows[i].resize(factors);
        for (FormFactor& factor : rows[i])
        {
            reader.Read(factor.source);
            reader.Read(factor.value);
            // Build would drop such a factor silently; here it refuses the whole core.
            if (factor.source >= count)
                return false;
        }
    }
    m_OutputWidth = m_OutputHeight = 0;
    m_OutputStart.clear();
    m_OutputWeights.clear();
    m_EnvironmentShares.clear();
    size_t used = 0;
    // Both tables are checked against the point count in m_Positions, which must be filled by now.
    // LoadOutputTable reports in `used` where the environment table starts; a core that ends there
    // simply has none.
    if ((reader.Left() > 0 && !LoadOutputTable(reader.Position(), reader.Left(), used)) ||
        (reader.Left() > used && !LoadEnvironmentTable(reader.Position() + used, reader.Left() - used)))
    {
        m_OutputWidth = m_OutputHeight = 0;
        m_OutputStart.clear();
        m_OutputWeights.clear();
        m_EnvironmentShares.clear();
        return false;
    }
    m_Solver.Build(static_cast<int>(count), rows);
    // Rays cast from the old points say nothing about the new ones.
    m_LightVisibility.clear();
    m_Albedo.assign(static_cast<size_t>(count) * 3, 0.0f);
    int32_t width = 0;
    int32_t height = 0;
    m_AlbedoTexels = GetTextureAlbedoSize(core, width, height) ? static_cast<size_t>(width) * height : 0;
    m_HasSolver = true;
    MarkChanged();
    return true;
}

bool CpuSystem::LoadOccluders(const VisibilityData& visibility)
{
    // Cached rays were tested against the old triangles. The system is marked changed even if the
    // new table is refused, since the set is then empty.
    m_LightVisibility.clear();
    MarkChanged();
    return m_Occluders.Load(visibility.data, visibility.length);
}

bool CpuSystem::LoadPrecomputed(const RadSystemCore* core, const VisibilityData* visibility)
{
    // An unreadable core leaves the system without a solver (HasSolver), not failed.
    if (core != nullptr)
        (void)LoadSolver(*core);
    return visibility == nullptr || LoadOccluders(*visibility);
}

// Returns one byte a point, 1 where the light arrives unblocked, and casts rays again only when
// the light's placement or the number of points differs from the cached entry. The reference
// points into m_LightVisibility and lasts until that entry is erased.
const std::vector<uint8_t>& CpuSystem::LightReach(const Geo::GeoGuid& id, const InputLight& light)
{
    LightVisibility& entry = m_LightVisibility[id];
    const size_t count = m_Positions.size() / 3;
    if (entry.reached.size() == count && SameLightPlacement(entry.light, light))
        return entry.reached;
    entry.light = light;
    entry.reached.assign(count, 0);
    const float* lo = m_Occluders.GetMinimum();
    const float* hi = m_Occluders.GetMaximum();
    for (size_t i = 0; i < count; ++i)
    {
        const float* p = &m_Positions[i * 3];
        const float* n = &m_Normals[i * 3];
        float l[3];
        float weight = 0.0f;
        // Points that face away or lie out of range stay 0 without costing a ray.
        if (!LightIncidence(light, p, n, l, weight))
            continue;
        // A sun's ray runs past every occluder: farther than the farthest
        // corner of their bounds.
        float extent = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            // For a point at the origin and bounds from -3 to 4 on each axis, d is 4 three times,
            // extent is 48 and sunReach about 7.9.
            const float d = std::max(std::fabs(p[k] - lo[k]), std::fabs(p[k] - hi[k]));
            extent += d * d;
        }
        const float sunReach = std::sqrt(extent) + 1.0f;
        // Just off the point's own surface, so that it does not shade itself.
        float from[3], to[3];
        // Holds the squared length until the margin takes its root; a ray 100 long gets a margin
        // of 1e-5, one of 0.5 the full 1e-3.
        float length = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            from[k] = p[k] + n[k] * 1e-3f;
            to[k] = light.type == kInputLightTypeDirectional ? from[k] + l[k] * sunReach : light.position[k];
            length += (to[k] - from[k]) * (to[k] - from[k]);
        }
        // Ends kept clear by a millimetre at most, however long the ray: a
        // shelf just over a point shades it from a far light too.
        const float margin = std::min(1e-3f, 1e-3f / std::max(std::sqrt(length), 1e-6f));
        entry.reached[i] = m_Occluders.Blocks(from, to, margin) ? 0 : 1;
    }
    return entry.reached;
}

void CpuSystem::DropGoneLights(const std::map<Geo::GeoGuid, InputLight>& lights)
{
    for (auto it = m_LightVisibility.begin(); it != m_LightVisibility.end();)
        it = lights.count(it->first) != 0 ? std::next(it) : m_LightVisibility.erase(it);
}

bool CpuSystem::LoadOutputTable(const uint8_t* bytes, size_t length, size_t& used)
{
    DataBlock block;
    block.data = const_cast<uint8_t*>(bytes);
    block.length = static_cast<uint32_t>(length);
    TableReader reader(block);
    uint32_t width = 0;
    uint32_t height = 0;
    // The cap bounds the table at 4096 * 4096 rows. A zero side is refused because m_OutputWidth
    // == 0 stands for no output table.
    if (!reader.Read(width) || !reader.Read(height) || width == 0 || height == 0 || width > 4096 || height > 4096)
        return false;
    const uint32_t points = static_cast<uint32_t>(m_Positions.size() / 3);
    std::vector<uint32_t> start;
    std::vector<FormFactor> weights;
    // Each item is a point index and its weight, eight bytes. The index must name a point, since
    // WriteOutputs uses it on the incident light without a check.
    const bool read = ReadCountedRows(reader, static_cast<size_t>(width) * height, 8, start, weights, [&](FormFactor& weight) {
        reader.Read(weight.source);
        reader.Read(weight.value);
        return weight.source < points;
    });
    if (!read)
        return false;
    used = length - reader.Left();
    m_OutputWidth = static_cast<int>(width);
    m_OutputHeight = static_cast<int>(height);
    m_OutputStart.swap(start);
    m_OutputWeights.swap(weights);
    return true;
}

bool CpuSystem::LoadEnvironmentTable(const uint8_t* bytes, size_t length)
{
    DataBlock block;
    block.data = const_cast<uint8_t*>(bytes);
    block.length = static_cast<uint32_t>(length);
    TableReader reader(block);
    uint32_t faces = 0;
    const size_t points = m_Positions.size() / 3;
    // The table must fill the remaining bytes exactly: ten points need 10 * 6 * 4 = 240 after the
    // face count.
    if (!reader.Read(faces) || faces != 6 || reader.Left() != points * 6 * sizeof(float))
        return false;
    std::vector<float> shares(points * 6, 0.0f);
    for (float& share : shares)
    {
        reader.Read(share);
        // Written as a negation so that NaN, which fails both comparisons, is refused too.
        if (!(share >= 0.0f && share <= 1.0f))
            return false;
    }
    m_EnvironmentShares.swap(shares);
    return true;
}

void* CpuSystem::GetOutputAddress(int)
{
    // Null means no output memory, which makes WriteOutputs return before it encodes anything.
    return nullptr;
}

int CpuSystem::GetOutputPitch(int) const
{
    return 0;
}

void CpuSystem::SetOutputUpdated(int) {}

// Blends each texel from the incident light of its weighted points, so it must follow Step, which
// fills that array. Nothing is written without an output table, without memory, or when a row of
// texels does not fit the pitch.
void CpuSystem::WriteOutputs(float scale)
{
    if (m_OutputWidth == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(GetOutputAddress(0));
    const int pitch = GetOutputPitch(0);
    if (out == nullptr || pitch < m_OutputWidth * 4)
        return;
    const std::vector<float>& incident = m_Solver.GetIncident();
    for (int y = 0; y < m_OutputHeight; ++y)
    {
        for (int x = 0; x < m_OutputWidth; ++x)
        {
            const size_t t = static_cast<size_t>(y) * m_OutputWidth + x;
            float rgb[3] = {0.0f, 0.0f, 0.0f};
            for (uint32_t k = m_OutputStart[t]; k < m_OutputStart[t + 1]; ++k)
            {
                const FormFactor& weight = m_OutputWeights[k];
                for (int c = 0; c < 3; ++c)
                    rgb[c] += weight.value * incident[weight.source * 3 + c] * scale;
            }
            EncodeRGBM(rgb, static_cast<float>(kOutputRGBMRange), out + static_cast<size_t>(y) * pitch + x * 4);
        }
    }
    SetOutputUpdated(0);
    EndUpdate();
}

namespace
{
// The environment's radiance in a direction: the texel of the cube face the
// direction points at (faces +X, -X, +Y, -Y, +Z, -Z, each with its right
// and up axes).
void SampleEnvironment(const EnvironmentUpdate& environment, const float* d, float* out)
{
    const int n = environment.resolution;
    if (environment.buffer == nullptr || n <= 0)
        return;
    static const float kAxes[6][2][3] = {{{0, 0, -1}, {0, -1, 0}}, {{0, 0, 1}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, 1}},
                                         {{1, 0, 0}, {0, 0, -1}},  {{1, 0, 0}, {0, -1, 0}}, {{-1, 0, 0}, {0, -1, 0}}};
    const float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    int face = 0;
    float major = ax;
    // The largest component picks the face, with ties going to X, then Y: (0.2, -0.9, 0.1) gives
    // face 3 with major 0.9.
    if (ax >= ay && ax >= az)
        face = d[0] >= 0.0f ? 0 : 1;
    else if (ay >= az)
    {
        face = d[1] >= 0.0f ? 2 : 3;
        major = ay;
    }
    else
    {
        face = d[2] >= 0.0f ? 4 : 5;
        major = az;
    }
    if (major <= 0.0f)
        return;
    const float* right = kAxes[face][0];
    const float* up = kAxes[face][1];
    const float u = (d[0] * right[0] + d[1] * right[1] + d[2] * right[2]) / major;
    const float v = (d[0] * up[0] + d[1] * up[1] + d[2] * up[2]) / major;
    // u and v run from -1 to 1, so u = 1 maps to n itself and has to be clamped to the last texel.
    const int x = std::min(std::max(static_cast<int>((u * 0.5f + 0.5f) * n), 0), n - 1);
    const int y = std::min(std::max(static_cast<int>((v * 0.5f + 0.5f) * n), 0), n - 1);
    const float* texel = environment.buffer + ((static_cast<size_t>(face) * n + y) * n + x) * 4;
    // Adds to `out` rather than setting it, so the light already gathered there stays.
    for (int c = 0; c < 3; ++c)
        out[c] += texel[c];
}

// The mean radiance of each face, three floats a face; zero without an
// environment.
void MeanEnvironmentFaces(const EnvironmentUpdate& environment, float* out)
{
    std::fill(out, out + 18, 0.0f);
    const int n = environment.resolution;
    if (environment.buffer == nullptr || n <= 0)
        return;
    const size_t texels = static_cast<size_t>(n) * n;
    for (int face = 0; face < 6; ++face)
    {
        const float* texel = environment.buffer + face * texels * 4;
        for (size_t t = 0; t < texels; ++t)
            for (int c = 0; c < 3; ++c)
                out[face * 3 + c] += texel[t * 4 + c];
        for (int c = 0; c < 3; ++c)
            out[face * 3 + c] /= static_cast<float>(texels);
    }
}
}

void CpuSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    // Point i takes texel i, four bytes each, so no more than the smaller of the two counts is
    // read from the caller. LoadSolver must have run before, or the count is zero and nothing is
    // kept.
    const size_t bytes = std::min(m_Positions.size() / 3, m_AlbedoTexels) * 4;
    const auto keep = [bytes](const void* texels, std::vector<uint8_t>& copy) {
        const uint8_t* from = static_cast<const uint8_t*>(texels);
        if (from != nullptr)
            copy.assign(from, from + bytes);
        else
            copy.clear();
    };
    keep(data.albedo, m_AlbedoInput);
    keep(data.emission, m_EmissionInput);
    SystemAlbedoData own = data;
    // The stored record must not keep the caller's pointers; it names the copies, which live as
    // long as this system or until the next call.
    own.albedo = m_AlbedoInput.empty() ? nullptr : m_AlbedoInput.data();
    own.emission = m_EmissionInput.empty() ? nullptr : m_EmissionInput.data();
    BaseSystem::SetAlbedoData(own);
}

void CpuSystem::ReadSurfaceInputs()
{
    const size_t count = static_cast<size_t>(m_Solver.GetPointCount());
    std::vector<float> albedo(count * 3, 0.0f);
    std::vector<float> emission(count * 3, 0.0f);
    for (size_t i = 0; i < count; ++i)
    {
        // Points beyond the copied texels keep zero albedo, and likewise zero emission below.
        if ((i + 1) * 4 <= m_AlbedoInput.size())
        {
            for (int c = 0; c < 3; ++c)
                albedo[i * 3 + c] = m_AlbedoInput[i * 4 + c] / 255.0f;
        }
        if ((i + 1) * 4 <= m_EmissionInput.size())
            DecodeRGBM(&m_EmissionInput[i * 4], static_cast<float>(kEmissionRGBMRange), &emission[i * 3]);
    }
    m_Solver.SetAlbedo(albedo.data());
    m_Solver.SetEmission(emission.data());
    m_Albedo.swap(albedo);
}

// Takes one bounce step and writes the outputs. Threads may solve different systems at the same
// time, so the lights and the environment, which they share, must only be read here.
void CpuSystem::Solve(const WorkerProperties& properties, const std::map<Geo::GeoGuid, InputLight>& lights,
                      const EnvironmentUpdate& environment)
{
    // Settled and unchanged: another step would change nothing, so neither
    // the solve nor the outputs are redone.
    if (!m_HasSolver || GetPendingWork(properties.temporalCoherenceThreshold) == 0)
        return;
    // Must come before the direct light is worked out, which needs the new m_Albedo; the changed
    // flag is cleared only after the step.
    if (IsChanged())
        ReadSurfaceInputs();
    const size_t count = static_cast<size_t>(m_Solver.GetPointCount());
    std::vector<float> direct(count * 3, 0.0f);
    float faces[18];
    const bool shared = !m_EnvironmentShares.empty();
    if (shared)
        MeanEnvironmentFaces(environment, faces);
    // Each light's rays, in the lights' order; none without occluders.
    DropGoneLights(lights);
    // Holds pointers into m_LightVisibility: DropGoneLights runs before they are taken, and adding
    // later lights must not move the entries.
    std::vector<const std::vector<uint8_t>*> reach;
    reach.reserve(lights.size());
    for (const auto& light : lights)
        reach.push_back(m_Occluders.IsEmpty() ? nullptr : &LightReach(light.first, light.second));
    for (size_t i = 0; i < count; ++i)
    {
        float irradiance[3] = {0.0f, 0.0f, 0.0f};
        size_t index = 0;
        for (const auto& light : lights)
        {
            // The index advances before either test can skip the light, which keeps reach in step
            // with the map's order.
            const std::vector<uint8_t>* reached = reach[index++];
            float l[3];
            float weight = 0.0f;
            if ((reached != nullptr && (*reached)[i] == 0) ||
                !LightIncidence(light.second, &m_Positions[i * 3], &m_Normals[i * 3], l, weight))
                continue;
            for (int c = 0; c < 3; ++c)
                irradiance[c] += light.second.color[c] * weight;
        }
        // With shares, each face's mean light counts by the part stored for this point; without
        // them, the one texel along the normal stands for the whole environment.
        if (shared)
        {
            for (int face = 0; face < 6; ++face)
                for (int c = 0; c < 3; ++c)
                    irradiance[c] += m_EnvironmentShares[i * 6 + face] * faces[face * 3 + c];
        }
        else
        {
            SampleEnvironment(environment, &m_Normals[i * 3], irradiance);
        }
        // The solver expects light leaving the point, so albedo is applied to the direct light
        // here; Step applies it only to bounced light.
        for (int c = 0; c < 3; ++c)
            direct[i * 3 + c] = m_Albedo[i * 3 + c] * irradiance[c];
    }
    if (direct != m_InputLighting)
    {
        m_InputLighting = direct;
        m_Solver.SetDirect(direct.data());
    }
    m_Solver.Step(properties.bounceScale);
    // GetPendingWork reads this flag, so from here on only the size of the step's change keeps the
    // system pending.
    ClearChanged();
    WriteOutputs(properties.indirectOutputScale);
}

int CpuSystem::GetPendingWork(float threshold) const
{
    // The threshold counts in steps of 1/255: at 1, a largest change of 0.01 is still pending and
    // one of 0.002 is settled. Without a solver there is no work, changed or not.
    return m_HasSolver && (IsChanged() || m_Solver.HasPendingWork(threshold / 255.0f)) ? 1 : 0;
}

bool CpuProbeSet::Load(const RadProbeSetCore& core)
{
    m_ProbeCount = 0;
    m_SampleStart.assign(1, 0);
    m_Samples.clear();
    if (core.blocks.empty())
        return false;
    TableReader reader(core.blocks[0]);
    uint32_t count = 0;
    std::vector<uint32_t> start;
    std::vector<Sample> samples;
    // 36 bytes a sample: a 16-byte GUID, the point, three floats of direction and the weight.
    // System and point are not checked here, as the system may not be in the worker yet; Solve
    // does that.
    const bool read = reader.Read(count) && ReadCountedRows(reader, count, 36, start, samples, [&](Sample& sample) {
        reader.Read(sample.system.A);
        reader.Read(sample.system.B);
        reader.Read(sample.point);
        for (float& d : sample.direction)
            reader.Read(d);
        return reader.Read(sample.weight);
    });
    if (!read)
        return false;
    m_ProbeCount = static_cast<int>(count);
    m_SampleStart.swap(start);
    m_Samples.swap(samples);
    m_Back.assign(static_cast<size_t>(count) * kProbeCoefficientCount, 0.0f);
    // Makes the next UpdateStep solve the set even if no system changes.
    m_Solved = false;
    return true;
}

// Projects the exitance of each probe's sampled points onto L1 coefficients. The systems must have
// finished their step, since their exitance is read directly, without a lock.
void CpuProbeSet::Solve(const MultithreadCpuWorker& worker, float outputScale)
{
    std::vector<float> directions, weights, rgb;
    for (int probe = 0; probe < m_ProbeCount; ++probe)
    {
        directions.clear();
        weights.clear();
        rgb.clear();
        for (uint32_t k = m_SampleStart[probe]; k < m_SampleStart[probe + 1]; ++k)
        {
            const Sample& sample = m_Samples[k];
            const CpuSystem* system = dynamic_cast<const CpuSystem*>(worker.FindSystem(sample.system));
            const std::vector<float>* exitance = system != nullptr ? &system->GetSolver().GetExitance() : nullptr;
            // A sample whose system is absent or has too few points adds nothing; its weight is
            // not shared out among the others.
            if (exitance == nullptr || static_cast<size_t>(sample.point) * 3 + 2 >= exitance->size())
                continue;
            directions.insert(directions.end(), sample.direction, sample.direction + 3);
            weights.push_back(sample.weight * outputScale);
            rgb.insert(rgb.end(), exitance->begin() + sample.point * 3, exitance->begin() + sample.point * 3 + 3);
        }
        // ProjectL1 writes twelve floats, so kProbeCoefficientCount must not be less. A probe with
        // no usable sample gets zeros.
        ProjectL1(directions.data(), weights.data(), rgb.data(), static_cast<int>(weights.size()),
                  &m_Back[static_cast<size_t>(probe) * kProbeCoefficientCount]);
    }
    m_Solved = true;
    // The solve fills m_Back without the lock, which covers only the copy into m_Published, so a
    // reader does not wait for a whole solve.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Published = m_Back;
    m_Fresh = true;
}

bool CpuProbeSet::TakeOutput(std::vector<float>& coefficients)
{
    // Each result is handed out once. The swap saves a copy and leaves the caller's old vector in
    // m_Published, which the next Solve overwrites.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Fresh)
        return false;
    m_Fresh = false;
    coefficients.swap(m_Published);
    return true;
}

CpuCubeMap::~CpuCubeMap()
{
    if (m_Texture != nullptr)
        m_Texture->Release();
}

// Faces larger than this are refused: the table would not fit a file anyway.
enum { kMaxCubeMapFaceSize = 1024 };

bool CpuCubeMap::Load(const RadCubeMapCore& core)
{
    m_FaceSize = 0;
    m_SampleStart.assign(1, 0);
    m_Samples.clear();
    if (core.blocks.empty())
        return false;
    TableReader reader(core.blocks[0]);
    uint32_t size = 0;
    if (!reader.Read(size) || size == 0 || size > kMaxCubeMapFaceSize)
        return false;
    std::vector<uint32_t> start;
    std::vector<Sample> samples;
    // One row per texel, face by face: a size of 16 gives 6 * 256 = 1536 rows.
    const size_t texels = static_cast<size_t>(6) * size * size;
    const bool read = ReadCountedRows(reader, texels, 24, start, samples, [&](Sample& sample) {
        reader.Read(sample.system.A);
        reader.Read(sample.system.B);
        reader.Read(sample.point);
        return reader.Read(sample.weight);
    });
    // Left-over bytes mean that the size and the data disagree, so they refuse the load.
    if (!read || reader.Left() != 0)
        return false;
    m_FaceSize = static_cast<int>(size);
    m_SampleStart.swap(start);
    m_Samples.swap(samples);
    m_Back.assign(texels * 4, 0);
    m_Solved = false;
    return true;
}

// Takes over the caller's reference to the texture, even when it is refused: a texture without an
// updater, or whose updater rejects the format, is released at once and the cube map goes without
// one.
void CpuCubeMap::SetTexture(IGpuTexture* texture, int format)
{
    if (m_Texture != nullptr)
        m_Texture->Release();
    m_Texture = nullptr;
    if (texture == nullptr)
        return;
    IGpuTextureUpdater* updater = texture->GetUpdater();
    if (updater == nullptr || !updater->AcceptsFormat(format))
    {
        texture->Release();
        return;
    }
    m_Texture = texture;
}

void CpuCubeMap::Solve(const MultithreadCpuWorker& worker, const EnvironmentUpdate& environment, float outputScale)
{
    const int n = m_FaceSize;
    const int er = environment.buffer != nullptr ? environment.resolution : 0;
    for (int face = 0; face < 6; ++face)
    {
        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                const size_t texel = (static_cast<size_t>(face) * n + y) * n + x;
                float rgb[3] = {0.0f, 0.0f, 0.0f};
                float seen = 0.0f;
                for (uint32_t k = m_SampleStart[texel]; k < m_SampleStart[texel + 1]; ++k)
                {
                    const Sample& sample = m_Samples[k];
                    // Counted even when the system is absent, so the environment does not shine
                    // through where a surface was seen. Weights of 0.25 and 0.5 leave a sky share
                    // of 0.25.
                    seen += sample.weight;
                    const CpuSystem* system = dynamic_cast<const CpuSystem*>(worker.FindSystem(sample.system));
                    const std::vector<float>* exitance = system != nullptr ? &system->GetSolver().GetExitance() : nullptr;
                    if (exitance == nullptr || static_cast<size_t>(sample.point) * 3 + 2 >= exitance->size())
                        continue;
                    for (int c = 0; c < 3; ++c)
                        rgb[c] += sample.weight * (*exitance)[sample.point * 3 + c];
                }
                const float sky = std::max(0.0f, 1.0f - seen);
                if (er > 0 && sky > 0.0f)
                {
                    // The environment texel at the same place of the same face.
                    const int ex = static_cast<int>((x + 0.5f) * er / n);
                    const int ey = static_cast<int>((y + 0.5f) * er / n);
                    // Taking the texel's centre keeps both indices below er: with n = 4 and er =
                    // 8, x = 1 reads column 3 and x = 3 reads column 7.
                    const float* env = environment.buffer + ((static_cast<size_t>(face) * er + ey) * er + ex) * 4;
                    for (int c = 0; c < 3; ++c)
                        rgb[c] += sky * env[c];
                }
                for (float& value : rgb)
                    value *= outputScale;
                EncodeRGBM(rgb, static_cast<float>(kOutputRGBMRange), &m_Back[texel * 4]);
            }
        }
    }
    m_Solved = true;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Published = m_Back;
    m_Fresh = true;
}

// Leaves m_Fresh alone, so WriteTexture still uploads a result that was copied here.
bool CpuCubeMap::CopyPublished(std::vector<uint8_t>& texels)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Published.empty())
        return false;
    texels = m_Published;
    return true;
}

bool CpuCubeMap::WriteTexture()
{
    IGpuTextureUpdater* updater = m_Texture != nullptr ? m_Texture->GetUpdater() : nullptr;
    if (updater == nullptr)
        return false;
    // Copied out under the lock so that a solve can publish while the texture is being written.
    std::vector<uint8_t> faces;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Fresh)
            return false;
        m_Fresh = false;
        faces = m_Published;
    }
    const int n = m_FaceSize;
    const int pitch = updater->GetRowPitch();
    if (pitch < n * 4)
        return false;
    const size_t faceBytes = static_cast<size_t>(n) * n * 4;
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* out = static_cast<uint8_t*>(updater->GetFaceAddress(face));
        if (out == nullptr)
            continue;
        // Level 0, then each smaller level (rows packed) right after the
        // one before, as a mipmapped face lies in the texture's data.
        std::vector<uint8_t> level(faces.begin() + face * faceBytes, faces.begin() + (face + 1) * faceBytes);
        for (int y = 0; y < n; ++y)
            memcpy(out + static_cast<size_t>(y) * pitch, &level[static_cast<size_t>(y) * n * 4], static_cast<size_t>(n) * 4);
        // With n = 4 and a pitch of 16, level 1 starts at byte 64 and level 2 at byte 80; each
        // face's memory must have room for the levels written.
        uint8_t* next = out + static_cast<size_t>(pitch) * n;
        int size = n;
        for (int mip = 1; mip < updater->GetMipLevelCount() && size > 1; ++mip)
        {
            const int half = size / 2;
            std::vector<uint8_t> smaller(static_cast<size_t>(half) * half * 4);
            for (int y = 0; y < half; ++y)
                for (int x = 0; x < half; ++x)
                    for (int c = 0; c < 4; ++c)
                    {
                        const auto at = [&](int sx, int sy) { return level[(static_cast<size_t>(sy) * size + sx) * 4 + c]; };
                        // Each byte is the mean of a 2 by 2 square of the larger level, rounded
                        // down: 10, 11, 11 and 11 give 43 / 4 = 10.
                        smaller[(static_cast<size_t>(y) * half + x) * 4 + c] = static_cast<uint8_t>(
                            (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4);
                    }
            memcpy(next, smaller.data(), smaller.size());
            next += smaller.size();
            level.swap(smaller);
            size = half;
        }
    }
    updater->EndUpdate();
    return true;
}

MultithreadCpuWorker::MultithreadCpuWorker(IThreadGroup* threadGroup) : m_ThreadGroup(threadGroup)
{
    // Create reports a refusal itself; a constructor cannot pass it on.
    (void)m_WakeEvent.Create();
}

MultithreadCpuWorker::~MultithreadCpuWorker()
{
    // The thread must be gone before the tables are touched here. Running what is left lets queued
    // Add commands hand their raw pointers to the tables, which then delete the objects; dropping
    // those commands would leak them.
    StopUpdateThread();
    ExecutePendingCommands();
    ClearTables();
    m_Lights.clear();
    m_SpareLights.clear();
}

bool MultithreadCpuWorker::EnqueueCommand(const Command& command)
{
    // Callers pass temporaries, so the queue keeps a clone; it is made before the lock is taken to
    // hold that only briefly.
    std::unique_ptr<Command> copy = command.Clone();
    if (copy == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_RingMutex);
    m_Ring.push_back(std::move(copy));
    return true;
}

// Runs the command later on the update thread or, without one, right now on the caller's. False
// means it neither ran nor was queued, so an object it carries still belongs to the caller.
bool MultithreadCpuWorker::Post(const Command& command)
{
    if (IsUpdateThreadRunning())
    {
        if (!EnqueueCommand(command))
            return false;
        SetWakeEvent(1);
        return true;
    }
    command.Execute(*this);
    return true;
}

void MultithreadCpuWorker::SetWakeEvent(int value)
{
    if (value != 0)
        m_WakeEvent.Signal();
}

// The table keeps ownership; the pointer is good until the entry is replaced or removed.
BaseSystem* MultithreadCpuWorker::FindSystem(const Geo::GeoGuid& id) const
{
    auto it = m_Systems.find(id);
    return it != m_Systems.end() ? it->second.get() : nullptr;
}

BaseProbeSet* MultithreadCpuWorker::FindProbeSet(const Geo::GeoGuid& id) const
{
    auto it = m_ProbeSets.find(id);
    return it != m_ProbeSets.end() ? it->second.get() : nullptr;
}

BaseCubeMap* MultithreadCpuWorker::FindCubeMap(const Geo::GeoGuid& id) const
{
    auto it = m_CubeMaps.find(id);
    return it != m_CubeMaps.end() ? it->second.get() : nullptr;
}

void MultithreadCpuWorker::AddSystem(BaseSystem* const& system)
{
    // The table takes ownership, and another system already under this id is deleted. The
    // parameter is a reference to a const pointer so that AddToWorker can take the method as its
    // `add`.
    if (system != nullptr)
        m_Systems[system->GetId()].reset(system);
}

void MultithreadCpuWorker::RemoveSystem(const Geo::GeoGuid& id)
{
    m_Systems.erase(id);
}

void MultithreadCpuWorker::AddProbeSet(BaseProbeSet* const& probeSet)
{
    if (probeSet != nullptr)
        m_ProbeSets[probeSet->GetId()].reset(probeSet);
}

void MultithreadCpuWorker::RemoveProbeSet(const Geo::GeoGuid& id)
{
    m_ProbeSets.erase(id);
}

void MultithreadCpuWorker::AddCubeMap(BaseCubeMap* const& cubeMap)
{
    if (cubeMap != nullptr)
        m_CubeMaps[cubeMap->GetId()].reset(cubeMap);
}

void MultithreadCpuWorker::RemoveCubeMap(const Geo::GeoGuid& id)
{
    m_CubeMaps.erase(id);
}

void MultithreadCpuWorker::CopyInputLighting(const CopyInputLightingBufferInfo& info)
{
    if (info.output == nullptr)
        return;
    *info.output = nullptr;
    const BaseSystem* system = FindSystem(info.system);
    if (system == nullptr || system->GetInputLighting().empty())
        return;
    const size_t bytes = system->GetInputLighting().size() * sizeof(float);
    // The block becomes the caller's to free. Ten points give 30 floats, 120 bytes.
    void* copy = Geo::GeoAlignedMalloc(bytes, 16, "input lighting copy");
    if (copy == nullptr)
        return;
    memcpy(copy, system->GetInputLighting().data(), bytes);
    *info.output = copy;
}

void MultithreadCpuWorker::UpdateLight(const InputLightUpdate& update)
{
    auto found = m_Lights.find(update.light);
    if (found != m_Lights.end())
        found->second = update.record;
    else if (!m_SpareLights.empty())
    {
        // A node taken out of the map may have its key changed, so a removed light's node serves
        // the new one without allocating another.
        auto node = std::move(m_SpareLights.back());
        m_SpareLights.pop_back();
        node.key() = update.light;
        node.mapped() = update.record;
        m_Lights.insert(std::move(node));
    }
    else
        m_Lights.emplace(update.light, update.record);
    ForceUpdateAll();
}

void MultithreadCpuWorker::RemoveLight(const Geo::GeoGuid& light)
{
    // A few spare nodes cover the lights that change together; the rest go.
    const size_t kMostSpareLights = 32;
    // extract returns an empty node for an unknown light, and then no system is marked.
    auto node = m_Lights.extract(light);
    if (!node.empty())
    {
        if (m_SpareLights.size() < kMostSpareLights)
            m_SpareLights.push_back(std::move(node));
        ForceUpdateAll();
    }
}

const InputLight* MultithreadCpuWorker::FindLight(const Geo::GeoGuid& light) const
{
    auto it = m_Lights.find(light);
    return it != m_Lights.end() ? &it->second : nullptr;
}

void MultithreadCpuWorker::UpdateEnvironment(const EnvironmentUpdate& update)
{
    // Six faces of four floats a texel: a resolution of 16 gives 6144. The floats are copied, so
    // the caller's buffer is needed only during the call; a null buffer or a resolution of zero or
    // less clears the environment.
    const size_t floats = update.buffer != nullptr && update.resolution > 0
                              ? static_cast<size_t>(6) * update.resolution * update.resolution * 4
                              : 0;
    m_Environment.assign(update.buffer, update.buffer + floats);
    m_EnvironmentResolution = floats > 0 ? update.resolution : 0;
    ++m_EnvironmentChanges;
    ForceUpdateAll();
    // Cube maps see the environment directly, so they must be solved even when no system has work.
    MarkCubeMapsUnsolved();
}

void MultithreadCpuWorker::MarkEnvironmentChanged(const Geo::GeoGuid&)
{
    ++m_EnvironmentChanges;
}

void MultithreadCpuWorker::InvalidateAll(const int&)
{
    ++m_Invalidations;
    for (auto& entry : m_Systems)
        entry.second->MarkChanged();
    MarkCubeMapsUnsolved();
}

void MultithreadCpuWorker::MarkCubeMapsUnsolved()
{
    for (auto& entry : m_CubeMaps)
    {
        if (CpuCubeMap* cubeMap = dynamic_cast<CpuCubeMap*>(entry.second.get()))
            cubeMap->MarkUnsolved();
    }
}

namespace
{
// Hands the systems of one update step to the threads, one at a time.
class SystemSolveProcessor : public TaskProcessor
{
public:
    // Keeps references only, so what it is given must live until the last task is done;
    // SolveSystems holds it all on its stack and leaves only after that.
    SystemSolveProcessor(const std::vector<CpuSystem*>& systems, const WorkerProperties& properties,
                         const std::map<Geo::GeoGuid, InputLight>& lights, const EnvironmentUpdate& environment)
        : m_Systems(systems), m_Properties(properties), m_Lights(lights), m_Environment(environment)
    {
    }
    bool ProcessNextTask(int) override
    {
        // The atomic counter hands each index to one thread; counting on past the end does no
        // harm, as the test below only compares.
        const size_t i = m_Next.fetch_add(1);
        if (i >= m_Systems.size())
            return false;
        m_Systems[i]->Solve(m_Properties, m_Lights, m_Environment);
        return true;
    }

private:
    const std::vector<CpuSystem*>& m_Systems;
    const WorkerProperties& m_Properties;
    const std::map<Geo::GeoGuid, InputLight>& m_Lights;
    const EnvironmentUpdate& m_Environment;
    std::atomic<size_t> m_Next{0};
};
}

void MultithreadCpuWorker::SetProperties(const WorkerProperties& properties)
{
    m_Properties = properties;
}

void MultithreadCpuWorker::UpdateStep(const int&)
{
    ++m_UpdateSteps;
    // Asked before the solve, because Solve clears the flags this count depends on.
    const bool systemsChange = GetPendingWorkCount() > 0;
    SolveSystems();
    // Probes follow the systems: solved again only when a system was.
    for (auto& entry : m_ProbeSets)
    {
        CpuProbeSet* probeSet = dynamic_cast<CpuProbeSet*>(entry.second.get());
        if (probeSet != nullptr && (systemsChange || !probeSet->IsSolved()))
            probeSet->Solve(*this, m_Properties.indirectOutputScale);
    }
    // So do cube maps, and they see the environment too.
    EnvironmentUpdate environment;
    environment.resolution = m_EnvironmentResolution;
    environment.buffer = m_Environment.empty() ? nullptr : m_Environment.data();
    for (auto& entry : m_CubeMaps)
    {
        CpuCubeMap* cubeMap = dynamic_cast<CpuCubeMap*>(entry.second.get());
        if (cubeMap != nullptr && (systemsChange || !cubeMap->IsSolved()))
            cubeMap->Solve(*this, environment, m_Properties.indirectOutputScale);
    }
}

void MultithreadCpuWorker::SolveSystems()
{
    std::vector<CpuSystem*> systems;
    for (auto& entry : m_Systems)
    {
        if (CpuSystem* system = dynamic_cast<CpuSystem*>(entry.second.get()))
            systems.push_back(system);
    }
    EnvironmentUpdate environment;
    environment.resolution = m_EnvironmentResolution;
    environment.buffer = m_Environment.empty() ? nullptr : m_Environment.data();
    SystemSolveProcessor processor(systems, m_Properties, m_Lights, environment);
    const int threads = m_ThreadGroup != nullptr ? m_ThreadGroup->GetNumThreads() : 0;
    // The group's threads are started by the update thread, so its tasks are run only from there;
    // a step run on a caller's thread solves the systems one after another.
    if (threads > 0 && m_UpdateThread.IsCurrentThread())
    {
        std::vector<ThreadGroupTask> tasks(static_cast<size_t>(threads));
        for (int i = 0; i < threads; ++i)
        {
            tasks[static_cast<size_t>(i)].processor = &processor;
            tasks[static_cast<size_t>(i)].threadIndex = i;
        }
        m_ThreadGroup->ExecuteTasks(tasks.data(), "solve");
        return;
    }
    while (processor.ProcessNextTask(0))
    {
    }
}

int MultithreadCpuWorker::GetPendingWorkCount() const
{
    int pending = 0;
    for (const auto& entry : m_Systems)
    {
        if (const CpuSystem* system = dynamic_cast<const CpuSystem*>(entry.second.get()))
            pending += system->GetPendingWork(m_Properties.temporalCoherenceThreshold);
    }
    return pending;
}

void MultithreadCpuWorker::ForceUpdateAll()
{
    for (auto& entry : m_Systems)
        entry.second->MarkChanged();
}

void MultithreadCpuWorker::ExecutePendingCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    {
        // Only the swap is locked: the commands run in the order they were posted, and one that
        // posts another does not deadlock on m_RingMutex.
        std::lock_guard<std::mutex> lock(m_RingMutex);
        commands.swap(m_Ring);
    }
    for (const std::unique_ptr<Command>& command : commands)
        command->Execute(*this);
}

void MultithreadCpuWorker::ClearTables()
{
    m_Systems.clear();
    m_ProbeSets.clear();
    m_CubeMaps.clear();
}

int MultithreadCpuWorker::UpdateThreadMain(void* userData)
{
    MultithreadCpuWorker& worker = *static_cast<MultithreadCpuWorker*>(userData);
    if (worker.m_ThreadGroup != nullptr)
        worker.m_ThreadGroup->StartThreads();
    for (;;)
    {
        worker.m_WakeEvent.WaitForSignal();
        worker.ExecutePendingCommands();
        // Checked after the commands, so those posted before the stop still run.
        if (worker.m_QuitRequested.load())
            break;
    }
    if (worker.m_ThreadGroup != nullptr)
        worker.m_ThreadGroup->StopThreads();
    return 0;
}

bool MultithreadCpuWorker::StartUpdateThread()
{
    if (m_UpdateThreadRunning.load())
        return true;
    if (!m_WakeEvent.IsCreated() && !m_WakeEvent.Create())
        return false;
    // An earlier stop left this set; the new thread would quit after its first wake.
    m_QuitRequested.store(false);
    m_UpdateThread.SetName("EnlightenUpdate");
    // Set before the thread runs: a command posted right after start is queued.
    m_UpdateThreadRunning.store(true);
    if (!m_UpdateThread.Run(&UpdateThreadMain, this))
    {
        m_UpdateThreadRunning.store(false);
        return false;
    }
    return true;
}

void MultithreadCpuWorker::StopUpdateThread()
{
    if (!m_UpdateThreadRunning.load())
        return;
    // Set before the signal: the other way round, the thread could wake, miss the request, sleep
    // again and never exit.
    m_QuitRequested.store(true);
    m_WakeEvent.Signal();
    m_UpdateThread.WaitForExit();
    m_UpdateThreadRunning.store(false);
    // Whatever was posted after the thread's last pass runs here.
    ExecutePendingCommands();
}

namespace
{
class FlushCommand : public Command
{
public:
    // The clone copies the pointer, so it signals the semaphore on Flush's stack, which is still
    // there because Flush waits for that signal.
    explicit FlushCommand(CountingSemaphore* reached) : m_Reached(reached) {}
    void Execute(MultithreadCpuWorker&) const override { m_Reached->Signal(); }
    std::unique_ptr<Command> Clone() const override { return std::unique_ptr<Command>(new FlushCommand(*this)); }

private:
    CountingSemaphore* m_Reached;
};
}

// Waits until the commands queued before it have run. On the update thread itself it would wait
// for ever, as no other thread executes its command.
void MultithreadCpuWorker::Flush()
{
    if (!m_UpdateThreadRunning.load())
    {
        ExecutePendingCommands();
        return;
    }
    CountingSemaphore reached;
    // A flush that could not be queued would wait for ever.
    if (!reached.Create() || !EnqueueCommand(FlushCommand(&reached)))
        return;
    SetWakeEvent(1);
    reached.WaitForSignal();
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Worker(properties.threadGroup), m_TextureAllocator(properties.textureAllocator)
{
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager() {}

void MultithreadCpuUpdateManager::Release()
{
    // The object must have been made with new. Destroying m_Worker stops the update thread and
    // deletes the objects in its tables.
    delete this;
}

bool MultithreadCpuUpdateManager::SetWorkerProperties(const WorkerProperties& properties)
{
    // The negated comparisons refuse NaN as well as negative numbers, before anything is stored.
    if (!(properties.bounceScale >= 0.0f) || !(properties.indirectOutputScale >= 0.0f) ||
        !(properties.temporalCoherenceThreshold >= 0.0f))
        return false;
    m_Properties = properties;
    // Kept in m_Properties; only a copy of a few numbers can fail here.
    (void)m_Worker.Post(WorkerFunctionParameterCommand<WorkerProperties>(&MultithreadCpuWorker::SetProperties, properties));
    return true;
}

BaseSystem* MultithreadCpuUpdateManager::AllocateSystem(const Geo::GeoGuid& id, const RadSystemCore* core,
                                                       const VisibilityData* visibility)
{
    std::unique_ptr<CpuSystem> system(new CpuSystem(id));
    // Only a refused visibility table gives null; an unreadable core still yields a system. The
    // caller owns it until AddSystem succeeds.
    return system->LoadPrecomputed(core, visibility) ? system.release() : nullptr;
}

CpuCubeMap* MultithreadCpuUpdateManager::AllocateCubeMap(const RadCubeMapCore& core, int format)
{
    CpuCubeMap* cubeMap = new CpuCubeMap(GetSystemGuid(core));
    if (!cubeMap->Load(core))
    {
        delete cubeMap;
        return nullptr;
    }
    // SetTexture copes with a null or unsuitable texture, so the cube map is returned either way
    // and its result can still be read through CopyPublished.
    if (m_TextureAllocator != nullptr)
        cubeMap->SetTexture(m_TextureAllocator->CreateCubeMapTexture(cubeMap->GetFaceSize(), format), format);
    return cubeMap;
}

namespace
{
// The zero GUID stands for no object, the invalid one for a reset name.
bool NamesAnObject(const Geo::GeoGuid& id)
{
    return id != Geo::GeoGuid() && id != Geo::GeoGuid::Invalid();
}

// On true the worker owns the object, or will once the command has run; on false the caller keeps
// it.
template<class Object>
bool AddToWorker(MultithreadCpuWorker& worker, void (MultithreadCpuWorker::*add)(Object* const&), Object* object)
{
    if (object == nullptr || !NamesAnObject(object->GetId()))
        return false;
    return worker.Post(WorkerFunctionParameterCommand<Object*>(add, object));
}
}

bool MultithreadCpuUpdateManager::AddSystem(BaseSystem* system)
{
    return AddToWorker(m_Worker, &MultithreadCpuWorker::AddSystem, system);
}

bool MultithreadCpuUpdateManager::AddProbeSet(BaseProbeSet* probeSet)
{
    return AddToWorker(m_Worker, &MultithreadCpuWorker::AddProbeSet, probeSet);
}

bool MultithreadCpuUpdateManager::AddCubeMap(BaseCubeMap* cubeMap)
{
    return AddToWorker(m_Worker, &MultithreadCpuWorker::AddCubeMap, cubeMap);
}

// Posts one step. With the update thread running, several calls queue as many steps; without it,
// the step is finished before this returns.
void MultithreadCpuUpdateManager::Update()
{
    // A step that cannot be queued is taken by the next Update.
    (void)m_Worker.Post(WorkerFunctionParameterCommand<int>(&MultithreadCpuWorker::UpdateStep, 0));
}
}
