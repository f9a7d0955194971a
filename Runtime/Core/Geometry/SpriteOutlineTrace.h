#pragma once
#include <cstddef>
#include "Runtime/Core/Geometry/SpriteOutline.h"

// The tracing half of outline generation: alpha threshold, dilation, the corner
// grid and the Moore-neighbour walk that takes contours out of it one by one.

// A pixel corner; corner (x, y) is the lower-left corner of pixel (x, y).
struct ContourCorner
{
    int x, y;
};

// Neighbour ring, counter-clockwise with y up, starting west.
extern const int kContourRingDX[8];
extern const int kContourRingDY[8];

// Sets pixel (x, y) of `pixelsSet` (already sized width x height) when its alpha
// byte is above alphaTolerance.
void ThresholdAlpha(const ColorRGBA32* pixels, int alphaTolerance, BitGrid& pixelsSet);

// City-block distance of every pixel to the nearest set pixel (two passes).
// `distances` holds width * height ints. Unset pixels start at width + height,
// which no real distance reaches.
void CityBlockDistanceTransform(const BitGrid& grid, int* distances);

// Sets every pixel within `dilation` (city-block) of a set pixel. False when the
// distance buffer cannot be had.
[[nodiscard]] bool DilateBitGrid(BitGrid& grid, int dilation, MemLabelIdentifier label);

// Builds the (width + 1) x (height + 1) corner grid of the pixels whose alpha is
// above the tolerance, dilated first when dilation > 0. False when memory ran out.
[[nodiscard]] bool BuildAlphaCornerGrid(const ColorRGBA32* pixels, int width, int height, int alphaTolerance, int dilation,
                          BitGrid& corners, MemLabelIdentifier label);

// The search start for the next step: the ring index after the direction from
// `from` to `to` (by sign, so any offset has a direction); -1 when they coincide.
int ContourStartDirection(int fromX, int fromY, int toX, int toY);

// The first neighbour of current, in ring order from the one after previous,
// that is set in the grid; false when none is.
bool NextContourCorner(const BitGrid& grid, ContourCorner current, ContourCorner previous, ContourCorner& next);

// Walks the boundary from start (whose west neighbour is the virtual previous
// point) until it comes back to start or runs out of neighbours. Returns the
// signed area (counter-clockwise positive).
double TraceContour(const BitGrid& grid, ContourCorner start, dynamic_array<ContourCorner>& points);

// Toggles the rows inside the contour against the start's column and clears the
// contour itself: solid interiors vanish, hole interiors become set.
void RemoveContourFromGrid(BitGrid& grid, const ContourCorner* points, size_t count);

// Takes the next contour of |area| >= 4 out of the working grid. scanFrom is the
// scan position, advanced by the call (start at 0). kind: '+' when the start
// corner is set in the reference grid, '-' otherwise. Outer contours come out
// counter-clockwise, holes clockwise; area is the absolute area.
bool FindNextContour(BitGrid& working, const BitGrid& reference, size_t& scanFrom,
                     dynamic_array<ContourCorner>& points, int& kind, float& area);
