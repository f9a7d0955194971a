#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// What stands between the lights and a system's input points. A system's
// visibility data holds its occluders: u32 kOccluderTableMark, u32 triangle
// count, then nine floats a triangle (its three corners, world space).
// Visibility data that does not begin with the mark holds none, so every
// light reaches every point that faces it.
namespace Enlighten
{
enum : uint32_t
{
    kOccluderTableMark = 0x4C43434Fu // "OCCL"
};

// The segment crosses the triangle away from both of its ends (more than
// `margin` of its length in), so the surfaces the ends lie on do not count.
bool SegmentCrossesTriangle(const float* from, const float* to, const float* a, const float* b, const float* c,
                            float margin = 1e-3f);

class OccluderSet
{
public:
    // False (and no occluders) for a marked table whose count does not
    // match its bytes or that holds a corner that is not finite.
    [[nodiscard]] bool Load(const void* data, size_t length);
    bool IsEmpty() const { return m_Triangles.empty(); }
    size_t GetTriangleCount() const { return m_Triangles.size() / 9; }
    // Some triangle crosses the segment (SegmentCrossesTriangle).
    bool Blocks(const float* from, const float* to, float margin = 1e-3f) const;
    // The corners' bounds, 3 floats each; zero when empty.
    const float* GetMinimum() const { return m_Minimum; }
    const float* GetMaximum() const { return m_Maximum; }

private:
    std::vector<float> m_Triangles; // 9 a triangle
    float m_Minimum[3] = {0, 0, 0};
    float m_Maximum[3] = {0, 0, 0};
};
}
