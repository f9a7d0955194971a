/*
 * Stores a terrain's heights as 16-bit samples and derives patch errors, height ranges, normals,
 * vertices and a physics height field from them. A write to the samples or the scale refreshes the
 * patch tables, replaces the physics field if there is one, and ends with the callbacks. The
 * tables and the version numbers share one patch index, which starts with the finest level.
 * Loading bypasses this path: SetLoadedLayout and the array accessors change state silently, and
 * AwakeFromLoad then creates the physics field and tells the shape listeners.
 */
#include "Runtime/Terrain/Heightmap.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IPhysics.h"

namespace
{
// Samples along a patch side: 16 cells plus the closing row, which the next patch repeats as its
// first.
const int kPatchSamples = 17;
// Caps GetAdjustedLevels at 11 levels, as 2048 is 2^11; the side is then 16 * 2048 + 1 = 32769
// samples.
const int kMaxLevelsK = 2048;

inline int Clampi(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A zero vector comes back unchanged, since dividing by its length would fill it with NaN.
Vector3f NormalizeOrKeep(const Vector3f& n)
{
    float sum = SqrMagnitude(n);
    if (sum == 0.0f)
        return n;
    return n * (1.0f / std::sqrt(sum));
}
}

// h[i][j] is the local height at (x + i - 1, y + j - 1); the normal is
// (-dx, 8, -dy), left unnormalised only when degenerate.
Vector3f Heightmap::SobelNormal(const float h[3][3]) const
{
    // The weights 1, 2, 1 across two sample steps add up to 8 times the rise per sample, hence the
    // 8 in the y component. A rise of 1 per sample at a spacing of 2 gives dx = 8 and the vector
    // (-4, 8, 0), a slope of one half.
    float dx = h[2][0] + 2.0f * h[2][1] + h[2][2] - h[0][0] - 2.0f * h[0][1] - h[0][2];
    float dy = h[0][2] + 2.0f * h[1][2] + h[2][2] - h[0][0] - 2.0f * h[1][0] - h[2][0];
    return NormalizeOrKeep(Vector3f(-dx / m_Scale.x, 8.0f, -dy / m_Scale.z));
}

Heightmap::Heightmap() {}

Heightmap::~Heightmap()
{
    ReleasePhysicsHeightField();
}

void Heightmap::SetChangedCallback(ChangedCallback callback, void* context)
{
    m_Changed = callback;
    m_ChangedContext = context;
}

// A pair added twice is called twice and needs two removals, because RemoveShapeListener erases
// only the first match.
void Heightmap::AddShapeListener(ShapeCallback callback, void* context)
{
    m_ShapeListeners.push_back(ShapeListener{callback, context});
}

void Heightmap::RemoveShapeListener(ShapeCallback callback, void* context)
{
    for (size_t i = 0; i < m_ShapeListeners.size(); ++i)
    {
        if (m_ShapeListeners[i].callback == callback && m_ShapeListeners[i].context == context)
        {
            m_ShapeListeners.erase(m_ShapeListeners.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void Heightmap::NotifyShapeListeners()
{
    // A listener may unlink itself while being told.
    std::vector<ShapeListener> listeners = m_ShapeListeners;
    // Because the loop runs over the copy, a listener that another one removes during this pass is
    // still called, so its context has to stay valid until the pass ends.
    for (const ShapeListener& l : listeners)
        l.callback(l.context);
}

void Heightmap::NotifyChanged(int flags)
{
    if (m_Changed != nullptr)
        m_Changed(m_ChangedContext, flags);
}

// Finds the smallest power of two not below size / 17 and returns its exponent, at least 1. For
// 100, k is 5, the power is 8 and the result 3, a side of 129. The integer division lets a request
// slightly above a valid side fall back to it: 68 gives k = 4, so 2 levels and 65 samples.
int Heightmap::GetAdjustedLevels(int size)
{
    int k = size / 17;
    if (size > 17 * kMaxLevelsK)
        k = kMaxLevelsK;
    int levels = -1;
    if (k > 0)
    {
        int pot = 1;
        levels = 0;
        while (pot < k)
        {
            pot <<= 1;
            ++levels;
        }
    }
    return levels < 2 ? 1 : levels;
}

int Heightmap::GetAdjustedSize(int size)
{
    return 16 * (1 << GetAdjustedLevels(size)) + 1;
}

// The new map is flat, so zeros are already the right errors and ranges and no patch has to be
// computed. m_Scale is kept, so the terrain's extent follows the sample count: going from 33 to 65
// samples at a spacing of 2 takes GetSize().x from 64 to 128. Call SetSize afterwards to set the
// extent.
bool Heightmap::SetResolution(int resolution)
{
    int levels = GetAdjustedLevels(resolution);
    int size = 16 * (1 << levels) + 1;
    // The largest maps take gigabytes: a size the allocator cannot give is
    // refused before anything changes.
    const size_t samples = static_cast<size_t>(size) * size;
    dynamic_array<int16_t> heights;
    if (!heights.try_reserve(samples))
    {
        char message[200];
        snprintf(message, sizeof(message),
                 "A height map of %d x %d samples cannot be allocated (%zu bytes); the terrain keeps its %d x %d.", size,
                 size, samples * sizeof(int16_t), m_Width, m_Height);
        ErrorString(message);
        return false;
    }
    heights.resize_initialized(samples, 0);
    m_Width = m_Height = size;
    m_Levels = levels;
    m_Heights.swap(heights);
    // GetPatchCount reads m_Levels, so the tables can be sized only once the new level count is
    // stored.
    size_t patches = static_cast<size_t>(GetPatchCount());
    m_PrecomputedError.clear_dealloc();
    m_PrecomputedError.resize_initialized(patches, 0.0f);
    m_MinMaxPatchHeights.clear_dealloc();
    m_MinMaxPatchHeights.resize_initialized(patches * 2, 0.0f);
    // Every patch changed, also when the layout did not: drawn patches rebuild.
    m_PatchVersions.resize(patches);
    for (uint32_t& version : m_PatchVersions)
        version = m_NextPatchVersion++;
    if (m_PhysicsHeightField != nullptr)
        RebuildPhysicsHeightField();
    NotifyShapeListeners();
    NotifyChanged(kTerrainHeightmap);
    return true;
}

// Sends no notice and recomputes nothing. The patch tables are read with indices that follow from
// levels, so the arrays filled in by the owner have to belong to the same layout.
void Heightmap::SetLoadedLayout(int width, int height, int levels, float thickness, const Vector3f& scale)
{
    m_Width = width;
    m_Height = height;
    m_Levels = levels;
    m_Thickness = thickness;
    m_Scale = scale;
}

Vector3f Heightmap::GetSize() const
{
    return Vector3f(m_Scale.x * (m_Width - 1), m_Scale.y, m_Scale.z * (m_Height - 1));
}

// Needs a layout with at least two samples per side, as the spacing is the size divided by the
// cell count. Errors are stored in scaled height units, so a new y scale makes all of them stale;
// the recomputation also gives the patches new versions, which tells renderers that their vertices
// are out of date.
void Heightmap::SetSize(const Vector3f& size)
{
    m_Scale = Vector3f(size.x / (m_Width - 1), size.y, size.z / (m_Height - 1));
    RecomputeAllPatches();
    if (m_PhysicsHeightField != nullptr)
        RebuildPhysicsHeightField();
    NotifyShapeListeners();
    NotifyChanged(kTerrainHeightmap);
}

void Heightmap::SetThickness(float thickness)
{
    // An unchanged value must not cost a physics rebuild or make colliders recreate their shapes.
    // The patch tables do not depend on the thickness and stay as they are.
    if (thickness == m_Thickness)
        return;
    m_Thickness = thickness;
    if (m_PhysicsHeightField != nullptr)
        RebuildPhysicsHeightField();
    NotifyShapeListeners();
    NotifyChanged(kTerrainHeightmap);
}

int16_t Heightmap::GetRawHeight(int x, int y) const
{
    if (m_Heights.empty())
        return 0;
    x = Clampi(x, 0, m_Width - 1);
    y = Clampi(y, 0, m_Height - 1);
    size_t index = static_cast<size_t>(x) * m_Height + y;
    // The layout and the sample array can be set separately, so an index that is valid for the
    // layout may still lie past a shorter array; the last sample is used then.
    if (index >= m_Heights.size())
        index = m_Heights.size() - 1;
    return m_Heights[index];
}

float Heightmap::GetHeight(int x, int y) const
{
    return GetRawHeight(x, y) * (m_Scale.y / kHeightmapScale);
}

// Off the map's last row or column, or with samples short of the map's size:
// the clamped lookups.
float Heightmap::GetInterpolatedHeightClamped(const HeightmapCell& cell) const
{
    const auto [fx, fy, ix, iy, tx, ty] = cell;
    float h00 = GetHeight(ix, iy);
    float h11 = GetHeight(ix + 1, iy + 1);
    // The cell is split along the diagonal from (0, 0) to (1, 1), and this has to match the inline
    // GetInterpolatedHeight or heights would jump where the two meet. With h00 = 0, h01 = 4, h11 =
    // 8, tx = 0.25 and ty = 0.75 the result is 0.25 * 4 + 0.75 * 4 = 4.
    if (tx <= ty)
    {
        float h01 = GetHeight(ix, iy + 1);
        return h00 + tx * (h11 - h01) + ty * (h01 - h00);
    }
    float h10 = GetHeight(ix + 1, iy);
    return h00 + tx * (h10 - h00) + ty * (h11 - h10);
}

// Lookups off the map are clamped, so at an edge the difference spans one sample step instead of
// two. ComputeNormalWithNeighbors reads the adjoining terrain there instead.
Vector3f Heightmap::ComputeNormal(int x, int y) const
{
    float h[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            h[i][j] = GetHeight(x + i - 1, y + j - 1);
    return SobelNormal(h);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const auto [fx, fy, ix, iy, tx, ty] = HeightmapCellAt(u, v, m_Width, m_Height);
    Vector3f n00 = ComputeNormal(ix, iy);
    Vector3f n10 = ComputeNormal(ix + 1, iy);
    Vector3f n01 = ComputeNormal(ix, iy + 1);
    Vector3f n11 = ComputeNormal(ix + 1, iy + 1);
    Vector3f n = (1.0f - ty) * ((1.0f - tx) * n00 + tx * n10) + ty * ((1.0f - tx) * n01 + tx * n11);
    // A blend of unit vectors is shorter than 1 where they differ, and GetSteepness needs a unit y
    // for its acos.
    return NormalizeOrKeep(n);
}

float Heightmap::GetSteepness(float u, float v) const
{
    float y = GetInterpolatedNormal(u, v).y;
    // Rounding can leave y just above 1, for which acos returns NaN. The next line converts
    // radians to degrees: y = 0.5 gives 60.
    y = std::min(1.0f, std::max(-1.0f, y));
    return std::acos(y) * 0.5f / 3.1415927f * 360.0f;
}

// Crosses at most one terrain per axis, x first. The height is in the local units of the map it
// ends on; no offset between terrains is added.
float Heightmap::GetHeightRespectingNeighbors(int x, int y, const TerrainNeighbors& neighbors) const
{
    const Heightmap* map = this;
    TerrainNeighbors current = neighbors;
    // Steps into a neighbour; false leaves the coordinate to the final clamp.
    auto step = [&](int side) -> bool {
        const ITerrainNeighbor* n = current.side[side];
        const Heightmap* next = n != nullptr ? n->GetNeighborHeightmap() : nullptr;
        if (next == nullptr)
            return false;
        map = next;
        // From here on the sides are those of the terrain just entered, so the y crossing can
        // reach a diagonal neighbour.
        for (int s = 0; s < 4; ++s)
            current.side[s] = n->GetNeighbor(s);
        return true;
    };
    // Across one axis: before 0 onto the neighbour's far edge (the shared row
    // counted once), past the end onto its near edge.
    const auto cross = [&](int& c, int Heightmap::*extent, int lowSide, int highSide) {
        if (c < 0)
        {
            // The extent is read after the step and is therefore the neighbour's: -1 against a
            // side of 33 becomes 31, since its sample 32 coincides with our 0.
            if (step(lowSide))
                c += map->*extent - 1;
        }
        else if (c >= map->*extent)
        {
            // Here our own extent is needed, so it is saved before step switches the map. With a
            // side of 33, 33 becomes 1, as the neighbour's 0 coincides with our 32.
            const int size = map->*extent;
            if (step(highSide))
                c = c + 1 - size;
        }
    };
    cross(x, &Heightmap::m_Width, 3, 1);
    cross(y, &Heightmap::m_Height, 2, 0);
    return map->GetHeight(x, y);
}

Vector3f Heightmap::ComputeNormalWithNeighbors(int x, int y, const TerrainNeighbors& neighbors) const
{
    float h[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            h[i][j] = GetHeightRespectingNeighbors(x + i - 1, y + j - 1, neighbors);
    return SobelNormal(h);
}

bool Heightmap::IsValidArea(int xBase, int yBase, int width, int height) const
{
    // Subtracting the width instead of adding it to xBase keeps a huge base from overflowing. An
    // empty rectangle is valid even when it starts at m_Width.
    return xBase >= 0 && yBase >= 0 && width >= 0 && height >= 0 && xBase <= m_Width - width &&
           yBase <= m_Height - height;
}

bool Heightmap::GetHeights(int xBase, int yBase, int width, int height, float* out) const
{
    if (!IsValidArea(xBase, yBase, width, height))
    {
        ErrorString("Trying to access out-of-bounds terrain height information.");
        return false;
    }
    const float inv = 1.0f / kHeightmapScale;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            out[j * width + i] = m_Heights[static_cast<size_t>(xBase + i) * m_Height + yBase + j] * inv;
    return true;
}

bool Heightmap::SetHeights(int xBase, int yBase, int width, int height, const float* values, bool delayLOD)
{
    // A block past the map's edge would wrap into the next row and write past the end.
    if (!IsValidArea(xBase, yBase, width, height))
    {
        ErrorString("Trying to access out-of-bounds terrain height information.");
        return false;
    }
    for (int i = 0; i < width; ++i)
    {
        for (int j = 0; j < height; ++j)
        {
            // Adding one half rounds to the nearest step: 0.5 becomes 16383.5 and is stored as
            // 16383. Results outside the range end at 0 or 32766.
            float q = values[j * width + i] * kHeightmapScale + 0.5f;
            if (q < 0.0f)
                q += -0.99999994f;
            // Clamp before converting: NaN and huge values must not overflow the int.
            int stored;
            // Written as a negation so that NaN, which fails every comparison, lands here and is
            // stored as 0.
            if (!(q > 0.0f))
                stored = 0;
            else if (q >= kHeightmapScale)
                stored = 32766;
            else
                stored = static_cast<int>(q);
            m_Heights[static_cast<size_t>(xBase + i) * m_Height + yBase + j] = static_cast<int16_t>(stored);
        }
    }
    if (m_PhysicsHeightField != nullptr)
    {
        // The kit has no sub-rectangle update: the whole field is rebuilt.
        RebuildPhysicsHeightField();
        NotifyShapeListeners();
    }
    // Runs after the samples are written, because it reads them back, and before NotifyChanged, so
    // that the callback finds current tables. With delayLOD only the errors wait; ranges and
    // versions are updated at once.
    UpdatePatches(xBase, yBase, width, height, delayLOD);
    NotifyChanged(delayLOD ? kTerrainDelayedHeightmapUpdate : kTerrainHeightmap);
    return true;
}

// Skips the 4^(m_Levels - k) patches of each finer level, then counts px fastest. With 2 levels,
// level 1 starts at 16 and its patch (1, 1) is 16 + 1 + 2 = 19.
int Heightmap::GetPatchIndex(int px, int py, int level) const
{
    int index = 0;
    for (int k = 0; k < level; ++k)
        index += 1 << (2 * (m_Levels - k));
    return index + px + py * (1 << (m_Levels - level));
}

int Heightmap::GetPatchCount() const
{
    if (m_Levels < 0)
        return 0;
    // The sum of the powers of 4 up to 4^m_Levels: 2 levels give 16 + 4 + 1 = 63 / 3 = 21.
    return ((1 << (2 * (m_Levels + 1))) - 1) / 3;
}

// Infinity means that the patch still waits for RecomputeDelayedPatches; an index past the table
// gives 0.
float Heightmap::GetPatchError(int px, int py, int level) const
{
    size_t index = static_cast<size_t>(GetPatchIndex(px, py, level));
    return index < m_PrecomputedError.size() ? m_PrecomputedError[index] : 0.0f;
}

AABB Heightmap::GetPatchBounds(int px, int py, int level) const
{
    size_t k = static_cast<size_t>(GetPatchIndex(px, py, level));
    float span = static_cast<float>((1 << level) * 16);
    float minY = 0.0f, maxY = 0.0f;
    if (2 * k + 1 < m_MinMaxPatchHeights.size())
    {
        minY = m_MinMaxPatchHeights[2 * k] * m_Scale.y;
        maxY = m_MinMaxPatchHeights[2 * k + 1] * m_Scale.y;
    }
    Vector3f min(px * span * m_Scale.x, minY, py * span * m_Scale.z);
    Vector3f max((px + 1) * span * m_Scale.x, maxY, (py + 1) * span * m_Scale.z);
    AABB box;
    box.FromMinMax(min, max);
    // A flat patch would otherwise give a box without any height.
    if (box.m_Extent.y < 0.0001f)
        box.m_Extent.y = 0.0001f;
    return box;
}

AABB Heightmap::GetBounds() const
{
    return GetPatchBounds(0, 0, m_Levels);
}

void Heightmap::GetPatchHeights(int px, int py, int level, float grid[17 * 17]) const
{
    int step = 1 << level;
    for (int i = 0; i < kPatchSamples; ++i)
        for (int j = 0; j < kPatchSamples; ++j)
            grid[i * kPatchSamples + j] = GetHeight((px * 16 + i) * step, (py * 16 + j) * step);
}

// The largest vertical distance between the patch's own 17 x 17 grid, interpolated bilinearly, and
// the full-resolution samples under it. At level 0 the grid is the samples, so the error is 0. The
// cost grows fourfold with each level, which is what a delayed write puts off.
float Heightmap::ComputeMaxPatchError(int px, int py, int level) const
{
    if (level == 0)
        return 0.0f;
    float grid[17 * 17];
    GetPatchHeights(px, py, level, grid);
    int step = 1 << level;
    float invStep = 1.0f / step;
    int x0 = px * 16 * step;
    int y0 = py * 16 * step;
    float maxError = 0.0f;
    for (int i = 0; i <= 16 * step; ++i)
    {
        int gi = i / step;
        // On the closing row gi is already 16 and the next one would lie outside the grid; fi is 0
        // there, so the repeated row adds nothing.
        int gi1 = std::min(gi + 1, 16);
        float fi = i * invStep - gi;
        for (int j = 0; j <= 16 * step; ++j)
        {
            int gj = j / step;
            int gj1 = std::min(gj + 1, 16);
            float fj = j * invStep - gj;
            float a = grid[gi * 17 + gj] * (1.0f - fj) + grid[gi * 17 + gj1] * fj;
            float b = grid[gi1 * 17 + gj] * (1.0f - fj) + grid[gi1 * 17 + gj1] * fj;
            float interpolated = a * (1.0f - fi) + b * fi;
            float error = std::fabs(interpolated - GetHeight(x0 + i, y0 + j));
            maxError = std::max(maxError, error);
        }
    }
    return maxError;
}

void Heightmap::UpdatePatchMinMax(int px, int py, int level)
{
    float grid[17 * 17];
    GetPatchHeights(px, py, level, grid);
    float lo = grid[0], hi = grid[0];
    for (float h : grid)
    {
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    size_t k = static_cast<size_t>(GetPatchIndex(px, py, level));
    // Loading does not size the versions, so they grow here, and patches not yet written get 0.
    // The counter starts at 1, which keeps 0 apart from the first numbers handed out.
    if (m_PatchVersions.size() <= k)
        m_PatchVersions.resize(std::max(k + 1, static_cast<size_t>(GetPatchCount())), 0);
    m_PatchVersions[k] = m_NextPatchVersion++;
    if (2 * k + 1 >= m_MinMaxPatchHeights.size())
        return;
    // Ranges are stored as fractions of the full height, and GetPatchBounds multiplies them by
    // m_Scale.y again. A zero scale stores 0 instead of dividing by it.
    float inv = m_Scale.y != 0.0f ? 1.0f / m_Scale.y : 0.0f;
    m_MinMaxPatchHeights[2 * k] = lo * inv;
    m_MinMaxPatchHeights[2 * k + 1] = hi * inv;
}

uint32_t Heightmap::GetPatchVersion(int patchIndex) const
{
    return patchIndex >= 0 && static_cast<size_t>(patchIndex) < m_PatchVersions.size()
               ? m_PatchVersions[static_cast<size_t>(patchIndex)]
               : 0;
}

void Heightmap::UpdatePatches(int xStart, int yStart, int width, int height, bool delay)
{
    for (int level = 0; level <= m_Levels; ++level)
    {
        int count = 1 << (m_Levels - level);
        int span = 16 << level;
        // One sample more than the patch covers at level 0, because the normals of its border
        // vertices read one sample beyond it. Writing only y = 15 therefore also updates the patch
        // starting at 16, whose first row of normals reads 15.
        int reach = 17 << level;
        for (int py = 0; py < count; ++py)
        {
            int t = py * span;
            if (!(yStart <= t + reach && t <= yStart + height))
                continue;
            for (int px = 0; px < count; ++px)
            {
                int s = px * span;
                if (!(xStart <= s + reach && s <= xStart + width))
                    continue;
                size_t index = static_cast<size_t>(GetPatchIndex(px, py, level));
                if (index < m_PrecomputedError.size())
                    m_PrecomputedError[index] =
                        delay ? std::numeric_limits<float>::infinity() : ComputeMaxPatchError(px, py, level);
                UpdatePatchMinMax(px, py, level);
            }
        }
    }
}

void Heightmap::RecomputeAllPatches()
{
    UpdatePatches(0, 0, m_Width, m_Height, false);
}

// Replacing the infinite error also clears the mark, so a patch is reported once per delayed
// write. Nothing is announced through the changed callback; the caller learns of the patches from
// out, in ascending index order.
void Heightmap::RecomputeDelayedPatches(std::vector<int>& out)
{
    out.clear();
    for (int level = 0; level <= m_Levels; ++level)
    {
        int count = 1 << (m_Levels - level);
        for (int py = 0; py < count; ++py)
        {
            for (int px = 0; px < count; ++px)
            {
                int index = GetPatchIndex(px, py, level);
                if (static_cast<size_t>(index) >= m_PrecomputedError.size() ||
                    !std::isinf(m_PrecomputedError[static_cast<size_t>(index)]))
                    continue;
                m_PrecomputedError[static_cast<size_t>(index)] = ComputeMaxPatchError(px, py, level);
                UpdatePatchMinMax(px, py, level);
                out.push_back(index);
            }
        }
    }
}

// Vertices run with y fastest, and positions are relative to the terrain, not the patch. At level
// 1, px = 1 and i = 3 give sample (16 + 3) * 2 = 38, which on a side of 65 is u = 38 / 64.
void Heightmap::FillPatchVertices(float* positions, int positionStride, float* normals, int normalStride, float* uvs,
                                  int uvStride, int px, int py, int level, const TerrainNeighbors& neighbors) const
{
    int step = 1 << level;
    for (int i = 0; i < kPatchSamples; ++i)
    {
        for (int j = 0; j < kPatchSamples; ++j)
        {
            int vertex = i * kPatchSamples + j;
            int sx = (px * 16 + i) * step;
            int sy = (py * 16 + j) * step;
            if (positions != nullptr)
            {
                float* p = reinterpret_cast<float*>(reinterpret_cast<char*>(positions) + vertex * positionStride);
                p[0] = sx * m_Scale.x;
                p[1] = GetHeight(sx, sy);
                p[2] = sy * m_Scale.z;
            }
            if (uvs != nullptr)
            {
                float* t = reinterpret_cast<float*>(reinterpret_cast<char*>(uvs) + vertex * uvStride);
                t[0] = static_cast<float>(sx) / (m_Width - 1);
                t[1] = static_cast<float>(sy) / (m_Height - 1);
            }
            if (normals != nullptr)
            {
                // Normals use adjacent full-resolution samples at each level, so patches of
                // different levels agree at the vertices they share.
                Vector3f n = ComputeNormalWithNeighbors(sx, sy, neighbors);
                float* o = reinterpret_cast<float*>(reinterpret_cast<char*>(normals) + vertex * normalStride);
                o[0] = n.x;
                o[1] = n.y;
                o[2] = n.z;
            }
        }
    }
}

void Heightmap::CreatePhysicsHeightField()
{
    if (!GetPhysicsModuleSlot().IsInstalled())
        return;
    // The old field has to go first, as the assignment below would lose the only pointer to it.
    ReleasePhysicsHeightField();
    HeightFieldSamples samples;
    // A row is a run of m_Height consecutive samples at one x, matching the x-major storage.
    samples.rows = m_Width;
    samples.columns = m_Height;
    samples.heights = m_Heights.data();
    samples.count = m_Heights.size();
    m_PhysicsHeightField = GetPhysicsModuleSlot().Get().CreateHeightField(samples);
}

// Replaces a field that exists but never creates the first one. The pointer may change, which is
// why callers notify the shape listeners afterwards.
void Heightmap::RebuildPhysicsHeightField()
{
    if (m_PhysicsHeightField == nullptr)
        return;
    CreatePhysicsHeightField();
}

void Heightmap::ReleasePhysicsHeightField()
{
    if (m_PhysicsHeightField == nullptr)
        return;
    GetPhysicsModuleSlot().Get().ReleaseHeightField(m_PhysicsHeightField);
    m_PhysicsHeightField = nullptr;
}

void Heightmap::AwakeFromLoad()
{
    CreatePhysicsHeightField();
    NotifyShapeListeners();
}

void* Heightmap::GetPhysicsHeightField()
{
    // The result is valid only until the next rebuild or release, so holders have to fetch it
    // again when their shape listener is called.
    if (m_PhysicsHeightField == nullptr)
        CreatePhysicsHeightField();
    return m_PhysicsHeightField;
}
