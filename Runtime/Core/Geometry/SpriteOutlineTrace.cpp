/*
 * Turns an alpha image into closed corner contours, one call at a time. BuildAlphaCornerGrid
 * thresholds the pixels, optionally dilates them and marks the four corners of each remaining
 * pixel in a BitGrid, a row-major bitmap packed into 32-bit words. FindNextContour then scans a
 * working grid for its first set bit, walks the boundary from there and toggles the enclosed rows,
 * so that solid interiors disappear and holes light up for a later scan. This relies on the
 * working grid starting as a copy of the reference grid and on the caller passing the same
 * scanFrom back each time.
 */
#include "Runtime/Core/Geometry/SpriteOutlineTrace.h"
#include <cstring>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// The two tables are read in parallel: index 3 is (1, -1), south-east. kDirection in
// ContourStartDirection uses the same numbering, so a change of order has to be made in both
// places.
const int kContourRingDX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const int kContourRingDY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// ---------------------------------------------------------------------------
// BitGrid

BitGrid::BitGrid(MemLabelIdentifier label)
    : m_Width(0), m_Height(0), m_Label(label), m_Words(nullptr), m_BitCount(0), m_WordCount(0)
{
}

BitGrid::~BitGrid()
{
    Release();
}

// Zeroing the sizes along with the pointer makes later Set, Toggle and ToggleRow calls stop at
// their range checks, so the null word array is not touched.
void BitGrid::Release()
{
    if (m_Words != nullptr)
        FreeWithLabel(m_Words, m_Label);
    m_Words = nullptr;
    m_Width = m_Height = 0;
    m_BitCount = m_WordCount = 0;
}

// The old contents are released first, so a failed call leaves an empty grid, not the previous
// one. A zero width or height succeeds without allocating.
bool BitGrid::Init(int width, int height)
{
    Release();
    if (width < 0 || height < 0)
        return false;
    // Widening before the multiplication keeps the product out of int arithmetic. The word count
    // rounds up: 33 bits take 2 words.
    const size_t bits = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t words = (bits + 31) / 32;
    if (words != 0)
    {
        m_Words = static_cast<uint32_t*>(MallocInternal(words * sizeof(uint32_t), 16, m_Label,
                                                        kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
        if (m_Words == nullptr)
            return false;
        memset(m_Words, 0, words * sizeof(uint32_t));
    }
    m_Width = width;
    m_Height = height;
    m_BitCount = bits;
    m_WordCount = words;
    return true;
}

bool BitGrid::CopyFrom(const BitGrid& source)
{
    // Init releases the words before the copy, so copying a grid onto itself would lose its
    // contents.
    if (&source == this)
        return true;
    if (!Init(source.m_Width, source.m_Height))
        return false;
    if (m_WordCount != 0)
        memcpy(m_Words, source.m_Words, m_WordCount * sizeof(uint32_t));
    return true;
}

void BitGrid::Set(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t i = Index(x, y);
    m_Words[i >> 5] |= 1u << (i & 31);
}

void BitGrid::Toggle(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t i = Index(x, y);
    m_Words[i >> 5] ^= 1u << (i & 31);
}

void BitGrid::Clear(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t i = Index(x, y);
    m_Words[i >> 5] &= ~(1u << (i & 31));
}

// Flips the half-open span x0 to x1, clipped to the grid; x1 itself stays as it was, and an empty
// span does nothing.
void BitGrid::ToggleRow(int y, int x0, int x1)
{
    if (y < 0 || y >= m_Height)
        return;
    if (x0 < 0)
        x0 = 0;
    if (x1 > m_Width)
        x1 = m_Width;
    for (int x = x0; x < x1; ++x)
    {
        const size_t i = Index(x, y);
        m_Words[i >> 5] ^= 1u << (i & 31);
    }
}

ptrdiff_t BitGrid::FindFirstSet(size_t from) const
{
    if (from >= m_BitCount)
        return -1;
    size_t word = from >> 5;
    // Masks off the bits below the starting position in the first word only; from = 35 looks at
    // word 1 with its lowest 3 bits dropped.
    uint32_t bits = m_Words[word] & (~0u << (from & 31));
    for (;;)
    {
        // __builtin_ctz is undefined for 0, so empty words must be skipped before it is called.
        if (bits != 0)
        {
            const size_t i = (word << 5) + static_cast<size_t>(__builtin_ctz(bits));
            return i < m_BitCount ? static_cast<ptrdiff_t>(i) : -1;
        }
        if (++word >= m_WordCount)
            return -1;
        bits = m_Words[word];
    }
}

// ---------------------------------------------------------------------------
// Corner grid

void ThresholdAlpha(const ColorRGBA32* pixels, int alphaTolerance, BitGrid& pixelsSet)
{
    const int width = pixelsSet.GetWidth();
    const int height = pixelsSet.GetHeight();
    for (int y = 0; y < height; ++y)
    {
        const ColorRGBA32* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x)
        {
            // The comparison is strict: tolerance 0 keeps every pixel with non-zero alpha, and 255
            // keeps none.
            if (static_cast<int>(row[x].a) > alphaTolerance)
                pixelsSet.Set(x, y);
        }
    }
}

void CityBlockDistanceTransform(const BitGrid& grid, int* distances)
{
    const int width = grid.GetWidth();
    const int height = grid.GetHeight();
    // The longest real distance, corner to opposite corner, is width + height - 2, so this start
    // value cannot be mistaken for one.
    const int far = width + height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            distances[static_cast<size_t>(y) * width + x] = grid.Get(x, y) ? 0 : far;

    // Forward: rows upward, x rising, from below and from the left.
    for (int y = 0; y < height; ++y)
    {
        int* row = distances + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
        {
            int d = row[x];
            if (y > 0 && row[x - width] + 1 < d)
                d = row[x - width] + 1;
            if (x > 0 && row[x - 1] + 1 < d)
                d = row[x - 1] + 1;
            row[x] = d;
        }
    }
    // Backward: rows downward, x falling, from above and from the right.
    for (int y = height - 1; y >= 0; --y)
    {
        int* row = distances + static_cast<size_t>(y) * width;
        for (int x = width - 1; x >= 0; --x)
        {
            // The forward pass has already settled paths from below and from the left. In a 3 x 1
            // row with only x = 2 set, it leaves 4, 4, 0, and this pass turns that into 2, 1, 0.
            int d = row[x];
            if (y + 1 < height && row[x + width] + 1 < d)
                d = row[x + width] + 1;
            if (x + 1 < width && row[x + 1] + 1 < d)
                d = row[x + 1] + 1;
            row[x] = d;
        }
    }
}

bool DilateBitGrid(BitGrid& grid, int dilation, MemLabelIdentifier label)
{
    const int width = grid.GetWidth();
    const int height = grid.GetHeight();
    if (dilation <= 0 || grid.GetBitCount() == 0)
        return true;
    int* distances = static_cast<int*>(MallocInternal(grid.GetBitCount() * sizeof(int), 16, label,
                                                      kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (distances == nullptr)
        return false;
    // Distances are complete before any pixel is set, so newly set pixels do not spread further.
    CityBlockDistanceTransform(grid, distances);
    // Pixels no set pixel reaches keep the start value width + height; a dilation
    // that large must not turn an empty block solid.
    const int unreached = width + height;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const int d = distances[static_cast<size_t>(y) * width + x];
            if (d <= dilation && d < unreached)
                grid.Set(x, y);
        }
    }
    FreeWithLabel(distances, label);
    return true;
}

bool BuildAlphaCornerGrid(const ColorRGBA32* pixels, int width, int height, int alphaTolerance, int dilation,
                          BitGrid& corners, MemLabelIdentifier label)
{
    BitGrid pixelsSet(label);
    if (!pixelsSet.Init(width, height))
        return false;
    ThresholdAlpha(pixels, alphaTolerance, pixelsSet);
    if (dilation > 0 && !DilateBitGrid(pixelsSet, dilation, label))
        return false;

    // Corners outnumber pixels by one in each direction, so the right and top edges of the last
    // pixels have a place.
    if (!corners.Init(width + 1, height + 1))
        return false;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (!pixelsSet.Get(x, y))
                continue;
            corners.Set(x, y);
            corners.Set(x + 1, y);
            corners.Set(x, y + 1);
            corners.Set(x + 1, y + 1);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Tracing

int ContourStartDirection(int fromX, int fromY, int toX, int toY)
{
    // Ring index by the signs of the offset: [sy + 1][sx + 1].
    static const int kDirection[3][3] = {
        {1, 2, 3},  // below: south-west, south, south-east
        {0, -1, 4}, // same row: west, none, east
        {7, 6, 5}   // above: north-west, north, north-east
    };
    const int sx = (toX > fromX) - (toX < fromX);
    const int sy = (toY > fromY) - (toY < fromY);
    const int direction = kDirection[sy + 1][sx + 1];
    // Steps to the neighbour after the found direction, wrapping 7 to 0. An offset of (-3, 0)
    // gives west, 0, so the result is 1, south-west.
    return direction < 0 ? -1 : (direction + 1) & 7;
}

bool NextContourCorner(const BitGrid& grid, ContourCorner current, ContourCorner previous, ContourCorner& next)
{
    int start = ContourStartDirection(current.x, current.y, previous.x, previous.y);
    if (start < 0)
        start = 0;
    // For an adjacent previous corner, the eighth try is that corner itself, which lets the walk
    // turn back at the end of a one-corner-wide strand.
    for (int k = 0; k < 8; ++k)
    {
        const int d = (start + k) & 7;
        const int x = current.x + kContourRingDX[d];
        const int y = current.y + kContourRingDY[d];
        if (grid.Get(x, y))
        {
            next.x = x;
            next.y = y;
            return true;
        }
    }
    return false;
}

double TraceContour(const BitGrid& grid, ContourCorner start, dynamic_array<ContourCorner>& points)
{
    points.clear();
    // Every (corner, arrival direction) state occurs at most once on a closed
    // walk; the cap only guards against a walk that would never close.
    const size_t maxSteps = grid.GetBitCount() * 8 + 8;
    ContourCorner previous = {start.x - 1, start.y};
    ContourCorner current = start;
    int64_t twiceArea = 0;
    for (size_t step = 0; step < maxSteps; ++step)
    {
        points.push_back(current);
        ContourCorner next;
        if (!NextContourCorner(grid, current, previous, next))
            break;
        // Shoelace term, added before the closing test so that the edge back to start counts too.
        // A lone pixel at the origin sums to 2, giving area 1.
        twiceArea += static_cast<int64_t>(current.x) * next.y - static_cast<int64_t>(current.y) * next.x;
        if (next.x == start.x && next.y == start.y)
            break;
        previous = current;
        current = next;
    }
    return 0.5 * static_cast<double>(twiceArea);
}

// Expects the points in walking order, since the direction of each row crossing decides which end
// of a run is used. Crossings of a row at x = 2 and x = 5 with the start column at 0 toggle 0 to 2
// and 0 to 5, which leaves just 2 to 5 flipped.
void RemoveContourFromGrid(BitGrid& grid, const ContourCorner* points, size_t count)
{
    if (count == 0)
        return;
    const int x0 = points[0].x;
    // Seeded with the last point because the contour is closed: the first run is entered from
    // there.
    int previousY = points[count - 1].y;
    size_t i = 0;
    while (i < count)
    {
        // One run: consecutive points of one row.
        const int y = points[i].y;
        int representative = points[i].x;
        size_t j = i + 1;
        for (; j < count && points[j].y == y; ++j)
        {
            const bool right = points[j].x > points[j - 1].x;
            const bool left = points[j].x < points[j - 1].x;
            // A run entered from below keeps its rightmost x, one entered from above its leftmost,
            // so the flipped span covers the corners between both sides of the contour.
            if ((right && previousY < y) || (left && previousY > y))
                representative = points[j].x;
        }
        const int lo = representative < x0 ? representative : x0;
        const int hi = representative < x0 ? x0 : representative;
        grid.ToggleRow(y, lo, hi);
        // A local top or bottom crosses the row twice: toggle it back. The last
        // run is followed by the first one; left unchecked, a last run that
        // turns back (as on thin diagonal regions) leaves a stray row toggled.
        const int nextY = j < count ? points[j].y : points[0].y;
        if (previousY != y && nextY == previousY)
            grid.ToggleRow(y, lo, hi);
        previousY = y;
        i = j;
    }
    // Toggling leaves some contour corners set, such as those in a top row toggled twice, so they
    // are cleared explicitly, after all toggles.
    for (size_t k = 0; k < count; ++k)
        grid.Clear(points[k].x, points[k].y);
}

bool FindNextContour(BitGrid& working, const BitGrid& reference, size_t& scanFrom,
                     dynamic_array<ContourCorner>& points, int& kind, float& area)
{
    const int width = working.GetWidth();
    if (width <= 0)
        return false;
    for (;;)
    {
        // Removing a contour only toggles rows at or after its start, right of
        // the start in the start's row, so the scan never has to look back.
        const ptrdiff_t found = working.FindFirstSet(scanFrom);
        if (found < 0)
            return false;
        scanFrom = static_cast<size_t>(found);
        const ContourCorner start = {static_cast<int>(found % width), static_cast<int>(found / width)};
        // A start corner set here but not in the reference was switched on by an earlier removal,
        // which makes it part of a hole.
        kind = reference.Get(start.x, start.y) ? kOutlinePathOuter : kOutlinePathHole;

        const double signedArea = TraceContour(working, start, points);
        // Must run before the reversal below, while the points are still in walking order. It also
        // clears the start corner, so the scan moves on even when the contour is dropped.
        RemoveContourFromGrid(working, points.data(), points.size());
        // Small contours are skipped after removal: one pixel has area 1 and is dropped, a 2 x 2
        // block has exactly 4 and is kept.
        if (signedArea > -4.0 && signedArea < 4.0)
            continue;

        const bool reverse = (kind == kOutlinePathOuter) ? signedArea < 0.0 : signedArea > 0.0;
        if (reverse)
        {
            for (size_t a = 0, b = points.size() - 1; a < b; ++a, --b)
            {
                const ContourCorner t = points[a];
                points[a] = points[b];
                points[b] = t;
            }
        }
        area = static_cast<float>(signedArea < 0.0 ? -signedArea : signedArea);
        return true;
    }
}
