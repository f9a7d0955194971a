/*
 * Draws small alpha images and measures the outlines and meshes made from them, for the sprite
 * outline tests. Images come from rectangles and discs or from a seeded random generator, and
 * Triangulate turns a finished outline into a TestMesh. Path areas, triangle areas and point
 * coverage are computed here without the outline code, so they can be checked against each other
 * and against the opaque pixels. Pixel (x, y) fills the unit square from (x, y) to (x + 1, y + 1),
 * which puts its centre at +0.5.
 */
#pragma once
#include <cmath>
#include <random>
#include <vector>
#include "Runtime/Core/Geometry/SpriteOutline.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"

// A test image: width x height RGBA32 pixels, all transparent at first.
struct TestImage
{
    int width;
    int height;
    std::vector<ColorRGBA32> pixels;

    TestImage(int w, int h) : width(w), height(h), pixels(size_t(w) * h, ColorRGBA32(255, 255, 255, 0)) {}

    // There is no bounds check: x and y must lie inside the image, because an x past the end of a
    // row would address the next row.
    uint8_t Alpha(int x, int y) const { return pixels[size_t(y) * width + x].a; }
    void SetAlpha(int x, int y, uint8_t a) { pixels[size_t(y) * width + x].a = a; }
    // Pixels [x0, x1) x [y0, y1).
    void FillRect(int x0, int y0, int x1, int y1, uint8_t a = 255)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                SetAlpha(x, y, a);
    }
    void FillDisc(float cx, float cy, float r, uint8_t a = 255)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Distance is taken from the pixel centre and compared strictly, so a pixel whose
                // centre is exactly r away stays untouched.
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                if (dx * dx + dy * dy < r * r)
                    SetAlpha(x, y, a);
            }
    }
    int OpaqueCount() const
    {
        int n = 0;
        for (const ColorRGBA32& c : pixels)
            n += c.a != 0;
        return n;
    }
};

// Overlapping discs, some of them cutting holes: shapes with concave parts and holes.
inline TestImage RandomBlobImage(int w, int h, unsigned seed)
{
    // The seed alone decides the image, so a failing seed can be replayed with the same standard
    // library; the float distribution may map values differently in another one.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> field(size_t(w) * h, 0.0f);
    for (int i = 0; i < 6; ++i)
    {
        // For w = 40 the radius lies between 2 and 12.
        const float cx = u(rng) * w, cy = u(rng) * h, r = 2.0f + u(rng) * w / 4.0f;
        // About three discs in ten subtract, which is what cuts holes and notches.
        const float sign = u(rng) < 0.3f ? -1.0f : 1.0f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                if (dx * dx + dy * dy < r * r)
                    field[size_t(y) * w + x] += sign;
            }
    }
    TestImage image(w, h);
    // A pixel is opaque when adding discs outnumber cutting ones: two against one leaves 1 and
    // counts, one against one leaves 0 and does not.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetAlpha(x, y, field[size_t(y) * w + x] > 0.5f ? 255 : 0);
    return image;
}

inline double SignedArea(const dynamic_array<OutlinePoint>& p)
{
    // Shoelace sum: positive for counter-clockwise points with y up, negative for clockwise ones,
    // and 0 for an empty path.
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        const OutlinePoint& u = p[i];
        const OutlinePoint& v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(u.y) * v.x;
    }
    return 0.5 * a;
}

// Outer areas minus hole areas.
inline double NetPathArea(const SpriteOutline& outline)
{
    // Holes run clockwise and have negative areas, so a plain sum already subtracts them.
    double a = 0.0;
    for (int i = 0; i < outline.GetPathCount(); ++i)
        a += SignedArea(outline.GetPath(i).points);
    return a;
}

struct TestMesh
{
    dynamic_array<Vector2f> vertices;
    dynamic_array<int> indices;

    double TriangleArea(size_t t) const
    {
        const Vector2f& a = vertices[indices[t * 3]];
        const Vector2f& b = vertices[indices[t * 3 + 1]];
        const Vector2f& c = vertices[indices[t * 3 + 2]];
        return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
    }
    double AbsArea() const
    {
        // Overlapping triangles are counted twice, so comparing this with the path area also
        // reveals overlaps.
        double a = 0.0;
        for (size_t t = 0; t < indices.size() / 3; ++t)
            a += std::fabs(TriangleArea(t));
        return a;
    }
    // Whether (x, y) lies in some triangle (edges included).
    bool Covers(double x, double y) const
    {
        for (size_t t = 0; t < indices.size() / 3; ++t)
        {
            const Vector2f& a = vertices[indices[t * 3]];
            const Vector2f& b = vertices[indices[t * 3 + 1]];
            const Vector2f& c = vertices[indices[t * 3 + 2]];
            // Each value tells on which side of one edge the point lies. Three equal signs mean
            // inside for either winding, and a zero means the point is on that edge's line.
            const double d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
            const double d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
            const double d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0))
                return true;
        }
        return false;
    }
};

inline TestMesh Triangulate(const SpriteOutline& outline)
{
    TestMesh mesh;
    // Cases check the outputs, which tell a refusal too (left empty).
    (void)TriangulateSpriteOutline(outline, mesh.vertices, mesh.indices);
    return mesh;
}

// Size of the 8-connected opaque component of every pixel (0 for transparent pixels).
inline std::vector<int> OpaqueComponentSizes(const TestImage& image)
{
    const int w = image.width, h = image.height;
    std::vector<int> component(size_t(w) * h, -1), sizes;
    for (int start = 0; start < w * h; ++start)
    {
        if (image.pixels[start].a == 0 || component[start] >= 0)
            continue;
        const int id = int(sizes.size());
        sizes.push_back(0);
        std::vector<int> stack{start};
        // Pixels are marked when pushed, not when popped; otherwise several neighbours could push
        // the same pixel and it would be counted more than once.
        component[start] = id;
        while (!stack.empty())
        {
            const int c = stack.back();
            stack.pop_back();
            ++sizes[id];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int x = c % w + dx, y = c / w + dy;
                    // The check must come before the index is formed, since x = -1 would become
                    // the last pixel of the row below.
                    if (x < 0 || y < 0 || x >= w || y >= h)
                        continue;
                    const int n = y * w + x;
                    if (image.pixels[n].a != 0 && component[n] < 0)
                    {
                        component[n] = id;
                        stack.push_back(n);
                    }
                }
        }
    }
    // A size is final only when its fill has ended, so the sizes are spread to the pixels in a
    // second pass.
    std::vector<int> result(size_t(w) * h, 0);
    for (int i = 0; i < w * h; ++i)
        result[i] = component[i] >= 0 ? sizes[component[i]] : 0;
    return result;
}
