#include "Tools/DataBuilder/Baking/GIBake.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/GIKit/Occluders.h"

namespace
{
const uint32_t kKitTag = 0xAD105174u;
const float kPi = 3.14159265f;

struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& U16(uint16_t v)
    {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& F32(float v)
    {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        return U32(bits);
    }
    Bytes& Guid(const Hash128& guid)
    {
        data.insert(data.end(), guid.hashData.u8, guid.hashData.u8 + 16);
        return *this;
    }
    Bytes& Zeros(size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
    // A data block: two words, the length, the bytes.
    Bytes& Block(const std::vector<uint8_t>& bytes)
    {
        U16(1).U16(2).U32(static_cast<uint32_t>(bytes.size()));
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes& Append(const Bytes& more)
    {
        data.insert(data.end(), more.data.begin(), more.data.end());
        return *this;
    }
    Bytes& Header(uint32_t version, size_t headerSize) { return U32(kKitTag).U32(version).Zeros(headerSize); }
};

typedef GIBakePoint Point;

// The surface's grid: over the two axes its bounds extend most along.
struct Layout
{
    int cols = 0;
    int rows = 0;
    int x = 0; // offset in the atlas
};

bool RayHits(const std::vector<GIBakeSurface>& surfaces, const Vector3f& from, const Vector3f& to)
{
    for (const GIBakeSurface& s : surfaces)
    {
        for (size_t t = 0; t + 2 < s.indices.size(); t += 3)
        {
            if (Enlighten::SegmentCrossesTriangle(from.GetPtr(), to.GetPtr(), s.vertices[s.indices[t]].GetPtr(),
                                                  s.vertices[s.indices[t + 1]].GetPtr(),
                                                  s.vertices[s.indices[t + 2]].GetPtr()))
                return true;
        }
    }
    return false;
}

// The visibility data: every surface's triangles as the kit's occluders, so
// that the lights the level has at run time are shaded by them.
Bytes OccluderTable(const std::vector<GIBakeSurface>& surfaces)
{
    size_t triangles = 0;
    for (const GIBakeSurface& s : surfaces)
        triangles += s.indices.size() / 3;
    Bytes table;
    table.U32(Enlighten::kOccluderTableMark).U32(static_cast<uint32_t>(triangles));
    for (const GIBakeSurface& s : surfaces)
        for (int index : s.indices)
            table.F32(s.vertices[index].x).F32(s.vertices[index].y).F32(s.vertices[index].z);
    return table;
}

// Farther than any two points of the surfaces are apart.
float SceneReach(const std::vector<GIBakeSurface>& surfaces)
{
    Vector3f lo = surfaces[0].vertices[0], hi = lo;
    for (const GIBakeSurface& s : surfaces)
        for (const Vector3f& v : s.vertices)
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
    return 2.0f * Magnitude(hi - lo) + 1.0f;
}

// The environment face (+X, -X, +Y, -Y, +Z, -Z) a direction points at.
int EnvironmentFace(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x >= 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y >= 0.0f ? 2 : 3;
    return d.z >= 0.0f ? 4 : 5;
}

// Each face's share of the point's irradiance from an unblocked sky:
// cosine-weighted rays over its hemisphere (a fixed 8 x 8 pattern), each
// that leaves the surfaces adding 1/64 to the face it points at.
void EnvironmentShares(const std::vector<GIBakeSurface>& surfaces, const GIBakePoint& p, float reach, float shares[6])
{
    const Vector3f n = p.normal;
    const Vector3f helper = std::fabs(n.x) < 0.9f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
    const Vector3f t = NormalizeSafe(Cross(helper, n), Vector3f(1, 0, 0));
    const Vector3f b = Cross(n, t);
    const int side = 8;
    for (int i = 0; i < side; ++i)
    {
        for (int j = 0; j < side; ++j)
        {
            const float u = (i + 0.5f) / side;
            const float phi = 2.0f * kPi * (j + 0.5f) / side;
            const float r = std::sqrt(u);
            const Vector3f d = t * (r * std::cos(phi)) + b * (r * std::sin(phi)) + n * std::sqrt(1.0f - u);
            const Vector3f from = p.position + n * 1e-3f;
            if (!RayHits(surfaces, from, from + d * reach))
                shares[EnvironmentFace(d)] += 1.0f / (side * side);
        }
    }
}

// The point of the surface under (u, v) of its grid plane, if any.
bool PointOnSurface(const GIBakeSurface& s, int axisU, int axisV, float u, float v, Point& out)
{
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3)
    {
        const Vector3f& a = s.vertices[s.indices[t]];
        const Vector3f& b = s.vertices[s.indices[t + 1]];
        const Vector3f& c = s.vertices[s.indices[t + 2]];
        const float x0 = b[axisU] - a[axisU], y0 = b[axisV] - a[axisV];
        const float x1 = c[axisU] - a[axisU], y1 = c[axisV] - a[axisV];
        const float det = x0 * y1 - x1 * y0;
        if (std::fabs(det) < 1e-12f)
            continue;
        const float px = u - a[axisU], py = v - a[axisV];
        const float wb = (px * y1 - x1 * py) / det;
        const float wc = (x0 * py - px * y0) / det;
        if (wb < -1e-5f || wc < -1e-5f || wb + wc > 1.0f + 1e-5f)
            continue;
        out.position = a + (b - a) * wb + (c - a) * wc;
        out.normal = NormalizeSafe(Cross(b - a, c - a), Vector3f(0, 1, 0));
        out.valid = true;
        return true;
    }
    return false;
}

// Each surface's rectangle of texels, side by side along the system's
// width, on the two axes it spreads most along. False with the reason.
bool LayOutSurfaces(const std::vector<GIBakeSurface>& surfaces, float texelSize, std::vector<Layout>& layouts,
                    std::vector<Vector3f>& minimum, std::vector<int>& axesU, std::vector<int>& axesV, int& width,
                    int& height, std::string& error)
{
    for (size_t i = 0; i < surfaces.size(); ++i)
    {
        const GIBakeSurface& s = surfaces[i];
        if (s.indices.empty() || s.indices.size() % 3 != 0)
        {
            error = s.name + ": no triangles for GI";
            return false;
        }
        for (int index : s.indices)
        {
            if (index < 0 || static_cast<size_t>(index) >= s.vertices.size())
            {
                error = s.name + ": a triangle names a vertex that does not exist";
                return false;
            }
        }
        Vector3f lo = s.vertices[0], hi = s.vertices[0];
        for (const Vector3f& v : s.vertices)
        {
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        }
        int axes[3] = {0, 1, 2};
        std::sort(axes, axes + 3, [&](int a, int b) { return hi[a] - lo[a] > hi[b] - lo[b]; });
        axesU[i] = std::min(axes[0], axes[1]);
        axesV[i] = std::max(axes[0], axes[1]);
        const float cols = std::ceil((hi[axesU[i]] - lo[axesU[i]]) / texelSize);
        const float rows = std::ceil((hi[axesV[i]] - lo[axesV[i]]) / texelSize);
        if (cols > kGIBakeMaxTexelsPerSide || rows > kGIBakeMaxTexelsPerSide)
        {
            error = s.name + ": too large for the GI texel size";
            return false;
        }
        layouts[i].cols = std::max(1, static_cast<int>(cols));
        layouts[i].rows = std::max(1, static_cast<int>(rows));
        layouts[i].x = width;
        minimum[i] = lo;
        width += layouts[i].cols;
        height = std::max(height, layouts[i].rows);
    }
    if (width == 0)
    {
        error = "no static surfaces for GI";
        return false;
    }
    return true;
}

// Points: one per texel of the width x height system, row-major.
void PlaceSystemPoints(const std::vector<GIBakeSurface>& surfaces, const std::vector<Layout>& layouts,
                       const std::vector<Vector3f>& minimum, const std::vector<int>& axesU, const std::vector<int>& axesV,
                       int width, float texelSize, std::vector<Point>& points, std::vector<uint16_t>& material)
{
    for (size_t i = 0; i < surfaces.size(); ++i)
    {
        for (int r = 0; r < layouts[i].rows; ++r)
        {
            for (int c = 0; c < layouts[i].cols; ++c)
            {
                const size_t texel = static_cast<size_t>(r) * width + layouts[i].x + c;
                const float u = minimum[i][axesU[i]] + (c + 0.5f) * texelSize;
                const float v = minimum[i][axesV[i]] + (r + 0.5f) * texelSize;
                if (PointOnSurface(surfaces[i], axesU[i], axesV[i], u, v, points[texel]))
                    material[texel] = static_cast<uint16_t>(i);
            }
        }
    }
}

// The solver table and the output table (texel i shows point i), then the
// points' shares of the environment.
void WriteSolverTable(const std::vector<GIBakeSurface>& surfaces, const std::vector<Point>& points, size_t count,
                      int width, int height, float area, Bytes& table, std::vector<float>& shares)
{
    table.U32(static_cast<uint32_t>(count));
    for (const Point& p : points)
    {
        table.F32(p.position.x).F32(p.position.y).F32(p.position.z);
        table.F32(p.normal.x).F32(p.normal.y).F32(p.normal.z);
    }
    for (size_t i = 0; i < count; ++i)
    {
        std::vector<std::pair<uint32_t, float> > row;
        for (size_t j = 0; j < count && points[i].valid; ++j)
        {
            if (j == i || !points[j].valid)
                continue;
            const Vector3f d = points[j].position - points[i].position;
            const float r2 = SqrMagnitude(d);
            const float r = std::sqrt(r2);
            const float cosI = Dot(points[i].normal, d) / r;
            const float cosJ = -Dot(points[j].normal, d) / r;
            if (cosI <= 0.0f || cosJ <= 0.0f)
                continue;
            const float factor = cosI * cosJ * area / (kPi * r2 + area);
            if (factor < 1e-5f)
                continue;
            // Start just off both surfaces so that the points' own triangles do not block.
            if (RayHits(surfaces, points[i].position + points[i].normal * 1e-3f, points[j].position + points[j].normal * 1e-3f))
                continue;
            row.push_back(std::make_pair(static_cast<uint32_t>(j), factor));
        }
        table.U32(static_cast<uint32_t>(row.size()));
        for (const auto& entry : row)
            table.U32(entry.first).F32(entry.second);
    }
    table.U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height));
    for (size_t i = 0; i < count; ++i)
    {
        if (points[i].valid)
            table.U32(1).U32(static_cast<uint32_t>(i)).F32(1.0f);
        else
            table.U32(0);
    }
    table.U32(6);
    const float reach = SceneReach(surfaces);
    shares.assign(count * 6, 0.0f);
    for (size_t i = 0; i < count; ++i)
    {
        if (points[i].valid)
            EnvironmentShares(surfaces, points[i], reach, &shares[i * 6]);
    }
    for (float share : shares)
        table.F32(share);
}

// One system in one square atlas; each renderer's rectangle of it.
void MapSystemRenderers(const std::vector<GIBakeSurface>& surfaces, const std::vector<Layout>& layouts, int width,
                        int height, const Hash128& systemGuid, const Hash128& kitGuid, EnlightenSceneMapping& mapping)
{
    mapping = EnlightenSceneMapping();
    const int atlasSize = std::max(width, height);
    for (size_t i = 0; i < surfaces.size(); ++i)
    {
        EnlightenRendererInformation renderer;
        renderer.renderer.SetInstanceID(surfaces[i].rendererInstanceID);
        // Its rectangle of the system's width x height texels (albedo and
        // emission are drawn over the system alone).
        renderer.dynamicLightmapSTInSystem =
            Vector4f(static_cast<float>(layouts[i].cols) / width, static_cast<float>(layouts[i].rows) / height,
                     static_cast<float>(layouts[i].x) / width, 0.0f);
        renderer.systemId = 0;
        renderer.instanceHash = surfaces[i].instanceHash;
        mapping.m_Renderers.push_back(renderer);
    }
    EnlightenSystemInformation system;
    system.rendererIndex = 0;
    system.rendererSize = static_cast<uint32_t>(surfaces.size());
    system.inputSystemHash = kitGuid;
    system.radiositySystemHash = systemGuid;
    mapping.m_Systems.push_back(system);
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = atlasSize;
    atlas.atlasHash = systemGuid;
    mapping.m_SystemAtlases.push_back(atlas);
    mapping.BuildRendererLookup();
}
}

bool BakeGISystem(const std::vector<GIBakeSurface>& surfaces, float texelSize, const Hash128& systemGuid,
                  const Hash128& kitGuid, GIBakeResult& out, std::string& error)
{
    if (!(texelSize > 0.0f))
    {
        error = "the GI texel size must be positive";
        return false;
    }
    std::vector<Layout> layouts(surfaces.size());
    std::vector<Vector3f> minimum(surfaces.size());
    std::vector<int> axesU(surfaces.size()), axesV(surfaces.size());
    int width = 0;
    int height = 0;
    if (!LayOutSurfaces(surfaces, texelSize, layouts, minimum, axesU, axesV, width, height, error))
        return false;

    const size_t count = static_cast<size_t>(width) * height;
    std::vector<Point> points(count);
    std::vector<uint16_t> material(count, 0xFFFF);
    PlaceSystemPoints(surfaces, layouts, minimum, axesU, axesV, width, texelSize, points, material);

    const float area = texelSize * texelSize;
    Bytes table;
    std::vector<float> shares;
    WriteSolverTable(surfaces, points, count, width, height, area, table, shares);

    out.files.clear();
    out.points = points;
    out.environmentShares = shares;
    out.texelArea = area;
    out.kitGuid = kitGuid;
    const auto add = [&](const char* kind, bool tagged, const Bytes& bytes) {
        GIBakeFile file;
        file.guid = systemGuid;
        file.kind = kind;
        file.tagged = tagged;
        file.bytes = bytes.data;
        out.files.push_back(file);
    };
    Bytes core;
    core.U32(kKitTag).U32(32).U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height)).U32(8).U32(0);
    core.Guid(kitGuid).Zeros(16);
    core.Block(table.data).Block(std::vector<uint8_t>(4, 0)).Block(std::vector<uint8_t>());
    add("rsc", true, core);
    add("iws", true, Bytes().Header(15, 16).Block(std::vector<uint8_t>(4, 0)).Block({}).Block({}).Block({0, 0}).Block({}).Block({}));
    const Bytes occluders = OccluderTable(surfaces);
    add("vis", false, Bytes().U32(static_cast<uint32_t>(occluders.data.size())).Append(occluders));
    add("rnt", false, Bytes().U32(1).U32(1).U32(3));
    add("ecm", false, Bytes().U32(0).U32(0));
    Bytes materials;
    materials.U32(static_cast<uint32_t>(surfaces.size()));
    for (const GIBakeSurface& s : surfaces)
        materials.Guid(s.instanceHash);
    materials.U32(static_cast<uint32_t>(count));
    for (uint16_t m : material)
        materials.U16(m);
    add("taw", false, Bytes().Header(3, 16).Block(materials.data).Block({}));

    MapSystemRenderers(surfaces, layouts, width, height, systemGuid, kitGuid, out.mapping);
    out.systemWidth = width;
    out.systemHeight = height;
    return true;
}

bool BakeGIProbeSet(const std::vector<GIBakeSurface>& surfaces, const GIBakeResult& system,
                    const std::vector<Vector3f>& probes, const Hash128& setGuid, const Hash128& kitGuid,
                    GIBakeFile& out, std::string& error)
{
    if (probes.empty())
    {
        error = "no light probes for GI";
        return false;
    }
    Bytes table;
    table.U32(static_cast<uint32_t>(probes.size()));
    for (size_t p = 0; p < probes.size(); ++p)
    {
        const Vector3f& probe = probes[p];
        if (!std::isfinite(probe.x) || !std::isfinite(probe.y) || !std::isfinite(probe.z))
        {
            error = "light probe " + std::to_string(p) + " is not at a finite position";
            return false;
        }
        Bytes samples;
        uint32_t count = 0;
        for (size_t i = 0; i < system.points.size(); ++i)
        {
            const GIBakePoint& point = system.points[i];
            if (!point.valid)
                continue;
            const Vector3f d = point.position - probe;
            const float r2 = SqrMagnitude(d);
            if (r2 < 1e-8f)
                continue;
            const Vector3f direction = d / std::sqrt(r2);
            const float facing = -Dot(point.normal, direction);
            if (facing <= 0.0f)
                continue;
            if (RayHits(surfaces, probe, point.position + point.normal * 1e-3f))
                continue;
            const float solidAngle = facing * system.texelArea / (r2 + system.texelArea / kPi);
            samples.Guid(system.kitGuid).U32(static_cast<uint32_t>(i));
            samples.F32(direction.x).F32(direction.y).F32(direction.z).F32(solidAngle / kPi);
            ++count;
        }
        table.U32(count);
        table.data.insert(table.data.end(), samples.data.begin(), samples.data.end());
    }
    // Header: two unused words, the environment resolution, one more word,
    // the kit's GUID, then zeros to 128 bytes.
    Bytes core;
    core.U32(kKitTag).U32(27).U32(0).U32(0).U32(8).U32(0).Guid(kitGuid).Zeros(128 - 32);
    core.Block(table.data);
    for (int i = 0; i < 4; ++i)
        core.Block(std::vector<uint8_t>());
    out = GIBakeFile();
    out.guid = setGuid;
    out.kind = "rpc";
    out.tagged = true;
    out.bytes = core.data;
    return true;
}

Vector4f GIBakeAtlasST(const GIBakeResult& result, const EnlightenRendererInformation& renderer)
{
    const EnlightenSystemInformation* system =
        renderer.systemId >= 0 && static_cast<size_t>(renderer.systemId) < result.mapping.m_Systems.size()
            ? &result.mapping.m_Systems[static_cast<size_t>(renderer.systemId)]
            : nullptr;
    const EnlightenSystemAtlasInformation* atlas = result.mapping.GetSystemAtlas(system);
    if (atlas == nullptr || atlas->atlasSize <= 0)
        return renderer.dynamicLightmapSTInSystem;
    const float size = static_cast<float>(atlas->atlasSize);
    const float sx = result.systemWidth / size;
    const float sy = result.systemHeight / size;
    const Vector4f& st = renderer.dynamicLightmapSTInSystem;
    return Vector4f(st.x * sx, st.y * sy, st.z * sx + system->atlasOffsetX / size, st.w * sy + system->atlasOffsetY / size);
}
