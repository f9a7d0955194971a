/*
 * Holds a rectangle as an origin corner and a size, and derives the far edges on demand.
 */
#pragma once

// Rectangle x, y, width, height (floats, 16 bytes), the managed Rect's layout.
struct Rectf
{
    float x, y, width, height;

    constexpr Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    float GetXMin() const { return x; }
    float GetYMin() const { return y; }
    // Nothing normalises a negative width, so the maximum can lie below the minimum: x = 10 with
    // width -4 gives 6.
    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    void Set(float inX, float inY, float inWidth, float inHeight) { x = inX; y = inY; width = inWidth; height = inHeight; }

    // Exact comparison without tolerance; a rectangle holding a not-a-number differs even from
    // itself.
    bool operator==(const Rectf& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Rectf& o) const { return !(*this == o); }
};
static_assert(sizeof(Rectf) == 16, "Rectf is four packed floats");
