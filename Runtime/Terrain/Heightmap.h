#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

struct AABB;
class Heightmap;

// Where a normalized position falls: in samples, the cell's first corner and
// the position inside the cell (0 to 1).
struct HeightmapCell
{
    float fx, fy;
    int ix, iy;
    float tx, ty;
};

inline HeightmapCell HeightmapCellAt(float u, float v, int width, int height)
{
    const float fx = u * (width - 1);
    const float fy = v * (height - 1);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    return {fx, fy, ix, iy, fx - ix, fy - iy};
}

// A terrain next to another one, as the height lookups across seams see it:
// its heightmap and its own four neighbours (so diagonal lookups work).
class ITerrainNeighbor
{
public:
    virtual ~ITerrainNeighbor() {}
    // Null when the terrain has no data.
    virtual const Heightmap* GetNeighborHeightmap() const = 0;
    virtual const ITerrainNeighbor* GetNeighbor(int side) const = 0;
};

// Neighbour sides: 0 past the last y (top), 1 past the last x (right),
// 2 before y 0 (bottom), 3 before x 0 (left). Entries may be null.
struct TerrainNeighbors
{
    const ITerrainNeighbor* side[4] = {nullptr, nullptr, nullptr, nullptr};
};

// What a change touched, handed to the owning terrain data's users.
enum TerrainChangedFlags
{
    kTerrainHeightmap = 1,
    kTerrainTreeInstances = 2,
    kTerrainDelayedHeightmapUpdate = 4,
    kTerrainFlushEverythingImmediately = 8,
    kTerrainRemoveDirtyDetailsImmediately = 16,
    kTerrainWillBeDestroyed = 256,
};

// Stored height 32766 is the terrain's full height (m_Scale.y).
const float kHeightmapScale = 32766.0f;

// The height field of one terrain data asset: m_Width x m_Height 16-bit
// samples, x-major (sample (x, y) is element x * m_Height + y), with a
// power-of-two patch hierarchy whose error and min/max tables drive the
// renderer's level of detail and culling. Main thread.
class Heightmap
{
public:
    // Called with TerrainChangedFlags whenever the heights or their layout change.
    typedef void (*ChangedCallback)(void* context, int flags);
    // Called when the physics height field was rebuilt or patched, so colliders recreate their shapes.
    typedef void (*ShapeCallback)(void* context);

    Heightmap();
    virtual ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    void SetChangedCallback(ChangedCallback callback, void* context);
    void AddShapeListener(ShapeCallback callback, void* context);
    void RemoveShapeListener(ShapeCallback callback, void* context);

    // The resolution SetResolution gives for a request: 16 x 2^levels + 1,
    // at least 33 and at most 32769.
    static int GetAdjustedSize(int size);
    static int GetAdjustedLevels(int size);
    // False, with an error and the map as it was, when its samples cannot be
    // allocated.
    bool SetResolution(int resolution);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    float GetThickness() const { return m_Thickness; }
    const Vector3f& GetScale() const { return m_Scale; }
    Vector3f GetSize() const;
    void SetSize(const Vector3f& size);
    void SetThickness(float thickness);

    // Local height of sample (x, y), indices clamped into the map.
    float GetHeight(int x, int y) const;
    int16_t GetRawHeight(int x, int y) const;
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f ComputeNormal(int x, int y) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    float GetSteepness(float u, float v) const;
    float GetHeightRespectingNeighbors(int x, int y, const TerrainNeighbors& neighbors) const;
    Vector3f ComputeNormalWithNeighbors(int x, int y, const TerrainNeighbors& neighbors) const;

    // True when the rectangle lies inside the map (non-negative sizes).
    bool IsValidArea(int xBase, int yBase, int width, int height) const;
    // out[j * width + i] = stored(xBase + i, yBase + j) / 32766. A rectangle
    // outside the map is reported and refused (false).
    bool GetHeights(int xBase, int yBase, int width, int height, float* out) const;
    // Quantises values[j * width + i] into sample (xBase + i, yBase + j).
    // A rectangle outside the map is reported and refused (false).
    bool SetHeights(int xBase, int yBase, int width, int height, const float* values, bool delayLOD);
    // Recomputes every patch waiting after a delayed write; out gets their indices.
    void RecomputeDelayedPatches(std::vector<int>& out);

    // Writes the 17 x 17 vertices of patch (px, py, level) through the given
    // pointers and byte strides; any output may be null.
    void FillPatchVertices(float* positions, int positionStride, float* normals, int normalStride, float* uvs,
                           int uvStride, int px, int py, int level, const TerrainNeighbors& neighbors) const;
    int GetPatchIndex(int px, int py, int level) const;
    int GetPatchCount() const;
    float GetPatchError(int px, int py, int level) const;
    AABB GetPatchBounds(int px, int py, int level) const;
    AABB GetBounds() const;
    // Changes each time the patch's heights are written; renderers compare
    // it with the one their vertices were built from.
    uint32_t GetPatchVersion(int patchIndex) const;

    // Creates the physics height field and tells the colliders to recreate their shapes.
    void AwakeFromLoad();
    // Created on first request when 3D physics is present; null without it.
    void* GetPhysicsHeightField();

    // Stored form; sizes are checked by the owner before use.
    dynamic_array<int16_t>& GetHeightsArray() { return m_Heights; }
    dynamic_array<float>& GetPrecomputedErrorArray() { return m_PrecomputedError; }
    dynamic_array<float>& GetMinMaxPatchHeightsArray() { return m_MinMaxPatchHeights; }
    const dynamic_array<int16_t>& GetHeightsArray() const { return m_Heights; }
    const dynamic_array<float>& GetPrecomputedErrorArray() const { return m_PrecomputedError; }
    const dynamic_array<float>& GetMinMaxPatchHeightsArray() const { return m_MinMaxPatchHeights; }
    // Sets the layout as loaded (no array is touched).
    void SetLoadedLayout(int width, int height, int levels, float thickness, const Vector3f& scale);

    // Recomputes every patch error and min/max (data building, repair of a bad table).
    void RecomputeAllPatches();

protected:
    // No caller; kept for subclasses.
    virtual void OnHeightmapHook() {}

private:
    Vector3f SobelNormal(const float h[3][3]) const;
    void GetPatchHeights(int px, int py, int level, float grid[17 * 17]) const;
    float ComputeMaxPatchError(int px, int py, int level) const;
    void UpdatePatchMinMax(int px, int py, int level);
    void UpdatePatches(int xStart, int yStart, int width, int height, bool delay);
    void CreatePhysicsHeightField();
    void RebuildPhysicsHeightField();
    void ReleasePhysicsHeightField();
    void NotifyShapeListeners();
    void NotifyChanged(int flags);
    float GetInterpolatedHeightClamped(const HeightmapCell& cell) const;

    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    std::vector<uint32_t> m_PatchVersions; // by patch index, grown on first write
    uint32_t m_NextPatchVersion = 1;
    struct ShapeListener
    {
        ShapeCallback callback;
        void* context;
    };
    std::vector<ShapeListener> m_ShapeListeners;
    ChangedCallback m_Changed = nullptr;
    void* m_ChangedContext = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    int m_Levels = 0;
    float m_Thickness = 1.0f;
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    void* m_PhysicsHeightField = nullptr;
};

// Inline, as samples are taken in bulk and each is a few multiplies.
inline float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    const HeightmapCell cell = HeightmapCellAt(u, v, m_Width, m_Height);
    const auto [fx, fy, ix, iy, tx, ty] = cell;
    // Inside the map the four samples are read directly and scaled once.
    if (!(fx >= 0.0f && fy >= 0.0f && ix < m_Width - 1 && iy < m_Height - 1 &&
          m_Heights.size() == static_cast<size_t>(m_Width) * m_Height))
        return GetInterpolatedHeightClamped(cell);
    // Without a branch: the cell's triangle is picked by selects, which
    // random sample points would otherwise mispredict.
    const int16_t* column = m_Heights.data() + static_cast<size_t>(ix) * m_Height + iy;
    const float a = column[0], b = column[m_Height], c = column[1], d = column[m_Height + 1];
    // The samples are whole numbers, so b + (c - b) x 0 or 1 is b or c
    // exactly; min and max pick the weights as the comparison would.
    const float upper = tx <= ty ? 1.0f : 0.0f;
    const float e = b + (c - b) * upper;
    const float s0 = std::min(tx, ty);
    const float s1 = std::max(tx, ty);
    return (a + s0 * (d - e) + s1 * (e - a)) * (m_Scale.y / kHeightmapScale);
}
