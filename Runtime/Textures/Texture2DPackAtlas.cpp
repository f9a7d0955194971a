// Texture2D::PackAtlas: many textures into one, in rows of decreasing height.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCapabilities.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormats.h"

namespace
{
// Where one distinct texture goes in the atlas. PlaceInRows writes x and y, and PackAtlas halves
// width and height when the textures do not fit.
struct Placement
{
    Texture2D* texture;
    int width, height; // as packed, after any scaling
    int x, y;
};

// Rows (shelves) left to right, bottom to top, tallest first. False when
// the textures do not fit in width x height.
bool PlaceInRows(std::vector<Placement*>& order, int width, int height, int padding)
{
    // The next free corner and the height of the current row. In a width of 64 with padding 2, a
    // 32 x 32 texture goes to x 0 and a 30 wide one to x 34; a 16 wide one then starts a new row
    // at y 34.
    int x = 0, y = 0, rowHeight = 0;
    for (Placement* p : order)
    {
        // This also means that a texture moved to the start of a new row fits its width, so x
        // needs no second test below.
        if (p->width > width || p->height > height)
            return false;
        if (x + p->width > width)
        {
            y += rowHeight + padding;
            x = 0;
            rowHeight = 0;
        }
        if (y + p->height > height)
            return false;
        // Positions are written even if a later texture fails; the next attempt with a larger size
        // overwrites them.
        p->x = x;
        p->y = y;
        // Padding lies between neighbours, not at the atlas border, so x may pass the right edge
        // after the last texture of a row.
        x += p->width + padding;
        rowHeight = std::max(rowHeight, p->height);
    }
    return true;
}

int SmallestPowerOfTwoAtLeast(int value)
{
    // 48 gives 64, 64 stays 64, and values of 1 or less give 1.
    int side = 1;
    while (side < value)
        side *= 2;
    return side;
}

// Doubles the shorter side that may still grow.
void GrowAtlas(int& width, int& height, int maxSize)
{
    // Equal sides grow in width first: 64 x 64, 128 x 64, 128 x 128. Callers make sure that at
    // least one side is below maxSize, otherwise the height would grow past it.
    if (width < maxSize && (width <= height || height >= maxSize))
        width *= 2;
    else
        height *= 2;
}

// The atlas size for the placements at their current sizes: the smallest
// power-of-two sides, grown one side at a time, that hold them; false when
// even the largest allowed does not.
bool FindAtlasSize(std::vector<Placement*>& order, int padding, int maxSize, int& width, int& height)
{
    // Summed in 64 bits, since many large textures can exceed an int. Three 64 x 64 textures
    // without padding need 12288 texels, so the search moves from 64 x 64 through 128 x 64 to 128
    // x 128 before any placing is tried.
    int64_t area = 0;
    int widest = 1, tallest = 1;
    for (const Placement* p : order)
    {
        area += int64_t(p->width + padding) * (p->height + padding);
        widest = std::max(widest, p->width);
        tallest = std::max(tallest, p->height);
    }
    width = SmallestPowerOfTwoAtLeast(widest);
    height = SmallestPowerOfTwoAtLeast(tallest);
    while (int64_t(width) * height < area && (width < maxSize || height < maxSize))
        GrowAtlas(width, height, maxSize);
    while (width <= maxSize && height <= maxSize)
    {
        if (PlaceInRows(order, width, height, padding))
            return true;
        // Both sides have reached the limit, so growing further is not allowed. If maxSize is not
        // a power of two, a doubled side passes it instead and the loop condition ends the search.
        if (width >= maxSize && height >= maxSize)
            break;
        GrowAtlas(width, height, maxSize);
    }
    return false;
}

// The texture's pixels into the atlas at the placement, resampled when the
// placement is smaller than the texture.
bool CopyInto(Texture2D& atlas, const Placement& p, std::vector<ColorRGBAf>& buffer)
{
    Texture2D& source = *p.texture;
    // PackAtlas passes in a buffer of the atlas's size, and no placement is larger than that, so
    // this resize does not have to allocate.
    buffer.resize(size_t(p.width) * p.height);
    if (p.width == source.GetDataWidth() && p.height == source.GetDataHeight())
    {
        if (!source.GetPixels(0, 0, p.width, p.height, 0, buffer.data(), 0))
            return false;
    }
    else
    {
        // GetPixelBilinear returns a colour and has no way to report failure, so missing texel
        // data is caught here.
        if (source.GetTextureData() == nullptr)
            return false;
        // Samples are taken at texel centres: a packed width of 4 reads u at 0.125, 0.375, 0.625
        // and 0.875.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                buffer[size_t(y) * p.width + x] =
                    source.GetPixelBilinear(0, (x + 0.5f) / float(p.width), (y + 0.5f) / float(p.height));
    }
    return atlas.SetPixels(p.x, p.y, p.width, p.height, int(buffer.size()), buffer.data(), 0, 0);
}
}

// Merges duplicates, finds a size, clears the atlas, copies the textures in and then writes the
// rects. If a copy fails, the atlas has already been resized and cleared, and the rects are left
// unwritten.
bool Texture2D::PackAtlas(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                          int padding, bool apply, bool makeUnreadable)
{
    int maxSize = std::max(maxAtlasSize, 1);
    if (IsGfxDevicePresent() && GetGraphicsCaps().maxTextureSize > 0)
        maxSize = std::min(maxSize, GetGraphicsCaps().maxTextureSize);
    padding = std::max(padding, 0);

    // One placement per distinct texture; an entry refers to its texture's.
    std::vector<Placement> placements;
    std::vector<int> placementOf(size_t(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        Texture2D* texture = textures[i];
        if (texture == nullptr)
            continue;
        // A texture listed twice is packed once, and both entries get the same rect.
        int found = -1;
        for (size_t j = 0; j < placements.size() && found < 0; ++j)
            if (placements[j].texture == texture)
                found = int(j);
        if (found < 0)
        {
            found = int(placements.size());
            placements.push_back({texture, std::max(texture->GetDataWidth(), 1), std::max(texture->GetDataHeight(), 1), 0, 0});
        }
        placementOf[i] = found;
    }
    // The pointers are taken after the last push_back, because a growing vector would move the
    // placements and leave them dangling.
    std::vector<Placement*> order;
    for (Placement& p : placements)
        order.push_back(&p);
    // Textures of equal height keep their input order, so the layout is repeatable. Halving every
    // height later cannot reverse this order, so one sort is enough.
    std::stable_sort(order.begin(), order.end(), [](const Placement* a, const Placement* b) { return a->height > b->height; });

    // Too large for the biggest atlas: every texture is halved until they fit.
    int width = 1, height = 1;
    while (!FindAtlasSize(order, padding, maxSize, width, height))
    {
        bool shrunk = false;
        for (Placement& p : placements)
        {
            shrunk = shrunk || p.width > 1 || p.height > 1;
            p.width = std::max(p.width / 2, 1);
            p.height = std::max(p.height / 2, 1);
        }
        // Everything was already 1 x 1 in this round, so another halving would change nothing and
        // the loop would never end.
        if (!shrunk)
        {
            ErrorString("Unable to init atlas texture");
            return false;
        }
    }
    if (!atlas.Resize(width, height, Orvix::kTexFormatARGB32, atlas.HasMipMap()))
    {
        ErrorString("Unable to init atlas texture");
        return false;
    }
    // Transparent black fills the padding and the unused space. CopyInto reuses the buffer
    // afterwards.
    std::vector<ColorRGBAf> buffer(size_t(width) * height, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    atlas.SetPixels(0, 0, width, height, int(buffer.size()), buffer.data(), 0, 0);
    for (const Placement& p : placements)
        if (!CopyInto(atlas, p, buffer))
        {
            char message[512];
            snprintf(message, sizeof(message),
                     "Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the "
                     "texture importer advanced settings\n",
                     p.texture->GetName());
            ErrorString(message);
            return false;
        }
    for (int i = 0; i < count; ++i)
    {
        // Null entries have no placement and get an empty rect, which keeps rects parallel to
        // textures.
        if (placementOf[i] < 0)
        {
            rects[i] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        const Placement& p = placements[size_t(placementOf[i])];
        // Rects are fractions of the atlas: a 64 wide texture at x 128 in an atlas 256 wide gets x
        // 0.5 and width 0.25.
        rects[i] = Rectf(p.x / float(width), p.y / float(height), p.width / float(width), p.height / float(height));
    }
    // makeUnreadable is passed on here alone, so it has no effect when apply is false.
    if (apply)
        atlas.ApplyFromScript(true, makeUnreadable);
    return true;
}
