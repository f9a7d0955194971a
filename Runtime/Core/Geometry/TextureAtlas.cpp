/*
 * Packs a list of textures into one atlas texture and reports where each one landed as a 0..1
 * rectangle. PackTextures folds repeated pointers into one entry and hands the distinct list to
 * PackTexturesIntoAtlas, which measures, places, writes rectangles, creates the atlas and copies
 * the contents. These steps share an AtlasPackingState and a packing mode that starts at block
 * copying and can drop to pixel scaling while measuring or placing, so the atlas format is chosen
 * only after placement. FinishPackedAtlas then rebuilds mip maps where needed and runs the upload
 * hook.
 */
#include "Runtime/Core/Geometry/TextureAtlas.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

namespace
{
// Texture format codes the packer tells apart.
const int kPackFormatARGB4444 = 2;   // 16-bit, four channels
const int kPackFormatARGB32 = 5;     // four bytes per pixel; also "no pixel data"
const int kPackFormatDXT1 = 10;      // 8-byte 4x4 blocks
const int kPackFormatDXT5 = 12;      // 16-byte 4x4 blocks
const int kPackFormatRGBA4444 = 13;  // 16-bit, four channels

enum PackingMode
{
    kPackPixels = 0,       // scale every mip level into its rectangle
    kPackDXT1Blocks = 1,   // all inputs DXT1: copy blocks
    kPackDXT5Blocks = 2    // DXT1 and DXT5 inputs: copy blocks into DXT5
};

// PackTexturesIntoAtlas raises any smaller size limit to this, so zero or negative limits still
// give a usable atlas side.
const int kMinAtlasSize = 8;
// Bounds the shrinking in PlaceAtlasTextures. Textures with a side under 5 no longer shrink, so
// without this cap a list that cannot fit would loop forever.
const int kMaxShrinkRounds = 100;

bool IsBlockCompressedFormat(int format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 41 && format <= 59);
}

// Smallest power of two not below v, and 1 for zero or negative v. For example, 600 gives 1024.
// The cap at 1 << 30 keeps the shift from overflowing an int.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

size_t BlockBytes(int format)
{
    // Any format other than DXT1 counts as 16 bytes, so this must only be asked about DXT1 and
    // DXT5.
    return format == kPackFormatDXT1 ? 8 : 16;
}

// Bytes of one level of a 4x4-block format.
size_t BlockLevelByteSize(int width, int height, int format)
{
    // Partial blocks take a whole block: a 5x5 DXT1 level is 2 x 2 blocks of 8 bytes, 32 bytes in
    // all.
    return (size_t)((width + 3) / 4) * (size_t)((height + 3) / 4) * BlockBytes(format);
}

TexturePackNode* NewPackNode()
{
    void* memory = MallocInternal(sizeof(TexturePackNode), alignof(TexturePackNode), kMemDefault, 0, "", __LINE__);
    // The empty parentheses value-initialise the node. Insert relies on the null children and the
    // cleared used flag to see a free leaf.
    return new (memory) TexturePackNode(); // zeroed
}

// Recurses with DeleteTree, so the subtrees go before the node itself. The memory label must match
// the one in NewPackNode.
void DeletePackNode(TexturePackNode* node)
{
    if (node == nullptr)
        return;
    node->DeleteTree();
    FreeWithLabel(node, kMemDefault);
}

// The working state of one packing call; the tree is freed with it on every exit.
struct AtlasPackingState
{
    // Held by value, and Insert may return its address when one texture fills the whole atlas, so
    // the state must stay in place while nodes is in use.
    TexturePackNode root;
    // The sizes and nodes are indexed by position in the texture list; order holds those
    // positions, sorted by area.
    dynamic_array<int> widths;
    dynamic_array<int> heights;
    dynamic_array<int> order;
    // Borrowed pointers into the tree below root. Resetting root frees the nodes behind them.
    dynamic_array<TexturePackNode*> nodes;

    AtlasPackingState()
        : widths(kMemTexture), heights(kMemTexture), order(kMemTexture), nodes(kMemTexture)
    {
        // The node type has no initialisers of its own, and Reset deletes whatever the child
        // pointers hold, so they must be null before the first Reset.
        std::memset(static_cast<void*>(&root), 0, sizeof(root));
    }
    ~AtlasPackingState() { root.Reset(); }
};

// Block copy of one texture, mip level by mip level, while the node keeps to block
// boundaries. Sources and destinations are bounds-checked: a level that would not fit
// ends the walk instead of writing past the data.
void CopyBlocksIntoAtlas(PackableTexture& atlas, int atlasFormat, int atlasWidth, int atlasHeight,
                         PackableTexture& texture, const TexturePackNode& node, int width, int height)
{
    // A texture may claim pixel data yet give no bytes (released after upload);
    // the ends are only formed from real pointers.
    const uint8_t* src = texture.GetRawImageData();
    uint8_t* dstLevel = atlas.GetWritableRawImageData();
    if (src == nullptr || dstLevel == nullptr)
        return;
    const uint8_t* srcEnd = src + texture.GetRawImageDataSize();
    const uint8_t* dstEnd = dstLevel + atlas.GetRawImageDataSize();

    const int textureFormat = texture.GetTextureFormat();
    const size_t dstBlockBytes = BlockBytes(atlasFormat);
    const size_t srcBlockBytes = BlockBytes(textureFormat);
    // Only levels that both textures have are walked.
    const int levels = std::min(texture.GetMipCount(), atlas.GetMipCount());
    int x = (int)node.x, y = (int)node.y;
    int nodeWidth = (int)node.width, nodeHeight = (int)node.height;
    int srcW = width, srcH = height;
    int dstW = atlasWidth, dstH = atlasHeight;

    for (int level = 0; level < levels; level++)
    {
        const size_t srcLevelBytes = BlockLevelByteSize(srcW, srcH, textureFormat);
        const size_t dstLevelBytes = BlockLevelByteSize(dstW, dstH, atlasFormat);
        const size_t dstPitch = (size_t)((dstW + 3) / 4) * dstBlockBytes;
        const size_t blockRows = (size_t)((srcH + 3) / 4);
        const size_t blocksPerRow = (size_t)((srcW + 3) / 4);
        // Byte position of the node's first block: whole block rows above it, then blocks to its
        // left. With a 256 wide DXT5 level and the node at (32, 64), that is 256 * 16 / 4 + 8 =
        // 1032 blocks, or 16512 bytes.
        uint8_t* dst = dstLevel + ((size_t)(dstW * (y / 4)) / 4 + (size_t)(x / 4)) * dstBlockBytes;

        if ((size_t)(srcEnd - src) < srcLevelBytes || (size_t)(dstEnd - dstLevel) < dstLevelBytes)
            break;
        // Tests the end of the last block row against this level, not the whole image, so a copy
        // cannot run into the next mip level. The zero check keeps the unsigned blockRows - 1 from
        // wrapping.
        if (blockRows != 0 && dst + (blockRows - 1) * dstPitch + blocksPerRow * dstBlockBytes > dstLevel + dstLevelBytes)
            break;

        // Source rows are tightly packed while atlas rows are dstPitch apart, so each block row is
        // copied on its own.
        if (textureFormat == atlasFormat)
        {
            for (size_t row = 0; row < blockRows; row++)
                std::memcpy(dst + row * dstPitch, src + row * blocksPerRow * srcBlockBytes, blocksPerRow * srcBlockBytes);
        }
        else if (textureFormat == kPackFormatDXT1 && atlasFormat == kPackFormatDXT5)
        {
            // Each colour block gains an opaque alpha block in front of it.
            for (size_t row = 0; row < blockRows; row++)
            {
                const uint8_t* s = src + row * blocksPerRow * 8;
                uint8_t* d = dst + row * dstPitch;
                for (size_t b = 0; b < blocksPerRow; b++, s += 8, d += 16)
                {
                    // With both alpha endpoints at 255 and every 3-bit index at 7, DXT5 decodes
                    // each pixel to alpha 255. The DXT1 colour block then follows unchanged as the
                    // second half.
                    std::memset(d, 0xFF, 8);
                    std::memcpy(d + 8, s, 8);
                }
            }
        }

        src += srcLevelBytes;
        dstLevel += dstLevelBytes;
        // The next level is written only if the halved position is still a multiple of 4 and the
        // halved node still holds a full block. A node at x = 8 goes on to x = 4 and stops there,
        // because x = 2 would lie inside a block.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || nodeWidth < 8 || nodeHeight < 8)
            break;
        x /= 2;
        y /= 2;
        nodeWidth /= 2;
        nodeHeight /= 2;
        // A mip level smaller than 4 pixels still occupies one block, so the sizes stop at 4 to
        // keep the byte counts and the block offset right.
        srcW = std::max(srcW / 2, 4);
        srcH = std::max(srcH / 2, 4);
        dstW = std::max(dstW / 2, 4);
        dstH = std::max(dstH / 2, 4);
    }
}

void CopyPixelsIntoAtlas(PackableTexture& atlas, PackableTexture& texture, const TexturePackNode& node,
                         int width, int height, int padding)
{
    // The node can be larger than the texture, since Insert accepts some slack, so the copy is
    // capped at the measured size. A node 70 wide with padding 4 and a texture 64 wide gives
    // min(66, 64) = 64.
    int copyW = std::min(std::max(1, (int)node.width - padding), width);
    int copyH = std::min(std::max(1, (int)node.height - padding), height);
    int x = (int)node.x, y = (int)node.y;
    int fallbackW = width, fallbackH = height;
    const int levels = std::min(texture.GetMipCount(), atlas.GetMipCount());
    for (int level = 0; level < levels; level++)
    {
        // The copy size may halve down to zero, which ends the texture's contribution: a 4 wide
        // texture is copied at widths 4, 2 and 1, then skipped. The fallback size stops at 1
        // instead, as it describes a whole image.
        if (copyW > 0 && copyH > 0)
            atlas.CopyPixelsFrom(texture, level, x, y, copyW, copyH, fallbackW, fallbackH);
        x /= 2;
        y /= 2;
        copyW /= 2;
        copyH /= 2;
        fallbackW = std::max(fallbackW / 2, 1);
        fallbackH = std::max(fallbackH / 2, 1);
    }
}
} // namespace

// --- Packing tree -------------------------------------------------------------------

TexturePackNode* TexturePackNode::Insert(int w, int h, int padding, bool alignTo4)
{
    // The padded size only decides where the second child starts. With alignTo4 it is rounded up,
    // so w = 30 and padding 1 give 31, then 32, and the neighbour begins on a block boundary.
    int paddedW = (int)((float)w + (float)padding);
    int paddedH = (int)((float)h + (float)padding);
    if (alignTo4)
    {
        paddedW = (paddedW + 3) & ~3;
        paddedH = (paddedH + 3) & ~3;
    }

    // Children are created in pairs, so a non-null first child means the second exists too. A
    // split node never holds a texture itself; the second half is tried only when the first
    // refuses.
    if (child[0] != nullptr)
    {
        TexturePackNode* placed = child[0]->Insert(w, h, padding, alignTo4);
        if (placed != nullptr)
            return placed;
        return child[1]->Insert(w, h, padding, alignTo4);
    }
    if (used)
        return nullptr;
    const float p = (float)padding;
    // The half pixel absorbs float rounding without admitting a texture one pixel too large: a 64
    // wide leaf with padding 2 takes w = 62 but refuses 63, since 62.5 < 63.
    if ((width - p) + 0.5f < (float)w || (height - p) + 0.5f < (float)h)
        return nullptr;

    const float dw = width - (float)w;
    const float dh = height - (float)h;
    // The whole leaf is taken when the leftover on both axes is at most two paddings, or under one
    // block when aligned, because a split would leave only a useless sliver. With no padding and
    // no alignment the fit must be exact.
    if ((dw <= 2.0f * p && dh <= 2.0f * p) || (alignTo4 && dw < 4.0f && dh < 4.0f))
    {
        used = true;
        return this;
    }

    // Cuts along the axis with more leftover, which keeps the larger remainder in one piece. A
    // 30x20 texture with padding 2 in a 128x64 leaf has 98 and 44 left over, so the left child
    // becomes 32x64. Inserting there again cuts off a 32x22 top, whose leftover of 2 and 2 is
    // accepted.
    child[0] = NewPackNode();
    child[1] = NewPackNode();
    TexturePackNode& a = *child[0];
    TexturePackNode& b = *child[1];
    if (dw > dh)
    {
        // Split left | right.
        a.x = x;
        a.y = y;
        // Texture plus padding, unrounded even when aligned, so the recursive call finds a
        // leftover of just the padding on this axis and does not cut it again.
        a.width = (p + ((float)w + x)) - x;
        a.height = height;
        b.x = x + (float)paddedW;
        b.y = y;
        b.width = x + width - (x + (float)paddedW);
        b.height = height;
    }
    else
    {
        // Split top / bottom.
        a.x = x;
        a.y = y;
        a.width = width;
        a.height = (p + ((float)h + y)) - y;
        b.x = x;
        b.y = y + (float)paddedH;
        b.width = width;
        b.height = y + height - (y + (float)paddedH);
    }
    // The first child was sized for this texture, so this ends after at most one more split, along
    // the other axis.
    return a.Insert(w, h, padding, alignTo4);
}

// Leaves the node itself and its used flag alone. Clearing the pointers turns the node back into a
// leaf for Insert and makes a second call harmless.
void TexturePackNode::DeleteTree()
{
    DeletePackNode(child[0]);
    DeletePackNode(child[1]);
    child[0] = nullptr;
    child[1] = nullptr;
}

// Keeps the rectangle, which the caller sets again before inserting. Pointers to child nodes from
// earlier Insert calls are dangling afterwards.
void TexturePackNode::Reset()
{
    DeleteTree();
    used = false;
}

// --- Packing ----------------------------------------------------------------------

namespace
{
// Each texture's size in the atlas (halved below the limit) and what the
// atlas can keep of them all: block data of one kind, 16-bit pixels, mips.
void MeasureAtlasTextures(PackableTexture* const* textures, int count, int limit, AtlasPackingState& state, int& mode,
                          bool& allSixteenBit, bool& someHaveMips)
{
    // The caller passes mode as DXT1 blocks, allSixteenBit as true and someHaveMips as false; the
    // loop only moves them away from those values. Once mode is kPackPixels, nothing here turns it
    // back.
    bool someLackMips = false;
    for (int i = 0; i < count; i++)
    {
        PackableTexture& texture = *textures[i];
        int w = texture.GetDataWidth();
        int h = texture.GetDataHeight();
        bool reduced = false;
        // Each side is halved on its own, so the proportions can change: 3000x1000 with a limit of
        // 1024 becomes 750x1000.
        if (w > limit && w >= 5)
        {
            while (w > limit)
                w /= 2;
            reduced = true;
        }
        if (h > limit && h >= 5)
        {
            while (h > limit)
                h /= 2;
            reduced = true;
        }
        // Reduced textures lose their top levels: block data no longer lines up.
        if (reduced)
            mode = kPackPixels;
        state.widths[i] = w;
        state.heights[i] = h;

        const int format = texture.GetTextureFormat();
        if (format == kPackFormatDXT1 || format == kPackFormatDXT5)
        {
            // One DXT5 texture lifts the whole atlas to DXT5. DXT1 textures before or after it
            // remain acceptable, because the block copy can widen them.
            if (mode == kPackDXT1Blocks && format == kPackFormatDXT5)
                mode = kPackDXT5Blocks;
        }
        else
            mode = kPackPixels;

        if (!texture.HasPixelData() || (format != kPackFormatARGB4444 && format != kPackFormatRGBA4444))
            allSixteenBit = false;
        if (texture.HasMipMap())
            someHaveMips = true;
        else
            someLackMips = true;
    }
    // Block copying would leave the lower levels of a texture without mips unfilled, and
    // FinishPackedAtlas does not rebuild them for compressed data. Pixel formats do get their mips
    // rebuilt.
    if (someHaveMips && someLackMips)
        mode = kPackPixels;
}

// The atlas's size and each texture's place in it, largest first; the
// atlas grows to the limit, then the textures shrink. False when they do
// not fit after the last shrink.
bool PlaceAtlasTextures(AtlasPackingState& state, int count, int limit, int padding, int& mode, int& width, int& height)
{
    // Largest first; equal areas in list order.
    for (int i = 0; i < count; i++)
        state.order[i] = i;
    // Large textures go in while the free leaves are still large; small ones can fill the
    // remainders. The products are widened to 64 bits so that big sides do not overflow the
    // comparison.
    std::stable_sort(state.order.begin(), state.order.end(), [&state](int a, int b)
    {
        return (int64_t)state.widths[a] * state.heights[a] > (int64_t)state.widths[b] * state.heights[b];
    });

    int64_t totalArea = 0;
    for (int i = 0; i < count; i++)
        totalArea += (int64_t)state.widths[i] * state.heights[i];
    // Starts from a size near the total area, ignoring padding. Two 256x256 textures have area
    // 131072, whose root is 362, so the width is 512 and the height 256. With padding 2 this first
    // try fails, as 254.5 < 256, and the height doubles to 512. The width is at least 1, so the
    // division below is defined.
    width = std::min(limit, NextPowerOfTwo((int)std::sqrt((float)totalArea)));
    height = std::min(limit, NextPowerOfTwo((int)std::min<int64_t>(totalArea / width, 1 << 30)));

    int shrinkRounds = 0;
    for (;;)
    {
        // Every try starts from an empty tree. Node pointers left from a failed try are stale, but
        // a successful one overwrites each of them.
        state.root.Reset();
        state.root.x = 0.0f;
        state.root.y = 0.0f;
        state.root.width = (float)width;
        state.root.height = (float)height;

        bool placedAll = true;
        for (int k = 0; k < count; k++)
        {
            int i = state.order[k];
            // Offsets are aligned only while blocks are copied; once shrinking has switched mode
            // to pixels, later tries pack without the rounding.
            state.nodes[i] = state.root.Insert(state.widths[i], state.heights[i], padding, mode != kPackPixels);
            if (state.nodes[i] == nullptr)
            {
                placedAll = false;
                break;
            }
        }
        if (placedAll)
            break;

        // Grow, or shrink the textures once the atlas is at the limit both ways.
        // Sides stop at the limit: a limit that is not a power of two is never passed.
        if (width >= limit && height >= limit)
        {
            for (int i = 0; i < count; i++)
            {
                // Both sides scale by 3/4, rounded down, so 100 goes to 75 and then 56. A texture
                // with either side under 5 keeps its size, which prevents sides from reaching
                // zero.
                if (state.widths[i] >= 5 && state.heights[i] >= 5)
                {
                    state.widths[i] = (3 * state.widths[i]) / 4;
                    state.heights[i] = (3 * state.heights[i]) / 4;
                }
            }
            // The stored blocks no longer match the shrunken sizes, so the contents must be scaled
            // as pixels.
            mode = kPackPixels;
            if (++shrinkRounds == kMaxShrinkRounds)
                return false;
        }
        else if (width >= limit)
            height = std::min(height * 2, limit);
        else if (height >= limit)
            width = std::min(width * 2, limit);
        else if (height <= width)
            height = std::min(height * 2, limit);
        else
            width = std::min(width * 2, limit);
    }
    return true;
}

// Each texture's rectangle in the atlas's 0..1 coordinates.
void WriteAtlasRects(const AtlasPackingState& state, int count, int width, int height, Rectf* outRects)
{
    for (int i = 0; i < count; i++)
    {
        // Needs the final tree and sizes, so it may run only after placement succeeded.
        const TexturePackNode& node = *state.nodes[i];
        const float fw = (float)width, fh = (float)height;
        const float x = node.x, y = node.y;
        const float w = (float)state.widths[i], h = (float)state.heights[i];
        outRects[i].x = x / fw;
        outRects[i].y = y / fh;
        // The size comes from the measured texture, not the node, so padding stays outside the
        // rectangle. A 64 wide texture at x = 128 in a 512 wide atlas gets x = 0.25 and width
        // 0.375 - 0.25 = 0.125.
        outRects[i].width = (w + x) / fw - x / fw;
        outRects[i].height = (h + y) / fh - y / fh;
    }
}

// Block data stays in its format; 16-bit pixels stay 16-bit where the
// device takes the format; anything else is ARGB32.
int ChooseAtlasFormat(PackableTexture& atlas, int mode, bool allSixteenBit)
{
    // The mode must be final here, because a shrink during placement can turn a block atlas into a
    // pixel one.
    int atlasFormat = kPackFormatARGB32;
    if (mode == kPackDXT1Blocks)
        atlasFormat = kPackFormatDXT1;
    else if (mode == kPackDXT5Blocks)
        atlasFormat = kPackFormatDXT5;
    else if (allSixteenBit && atlas.IsDeviceFormatSupported(kPackFormatARGB4444))
        atlasFormat = kPackFormatARGB4444;
    else if (allSixteenBit && atlas.IsDeviceFormatSupported(kPackFormatRGBA4444))
        atlasFormat = kPackFormatRGBA4444;
    return atlasFormat;
}

// Each texture's blocks or pixels copied to its place.
void CopyTexturesIntoAtlas(PackableTexture& atlas, int atlasFormat, int width, int height,
                           PackableTexture* const* textures, int count, const AtlasPackingState& state, int mode,
                           int padding)
{
    for (int k = 0; k < count; k++)
    {
        int i = state.order[k];
        PackableTexture& texture = *textures[i];
        if (mode != kPackPixels)
        {
            // An unreadable source is logged and skipped. Its rectangle has already been written
            // and stays reserved, and packing still succeeds.
            if (!texture.HasPixelData())
            {
                const char* name = texture.GetName();
                EngineString message("Could not read texture data for texture '");
                message += name != nullptr ? name : "";
                message += "'. Make sure that Read/Write access is enabled in the texture importer advanced settings\n";
                ErrorString(message.c_str());
                continue;
            }
            CopyBlocksIntoAtlas(atlas, atlasFormat, width, height, texture, *state.nodes[i], state.widths[i], state.heights[i]);
        }
        else
            CopyPixelsIntoAtlas(atlas, texture, *state.nodes[i], state.widths[i], state.heights[i], padding);
    }
}
}

bool PackTexturesIntoAtlas(PackableTexture* atlas, int maxAtlasSize, int count, PackableTexture* const* textures,
                           Rectf* outRects, int padding, bool forceMipMaps)
{
    if (atlas == nullptr || count <= 0)
        return false;
    const int limit = std::max(maxAtlasSize, kMinAtlasSize);

    // Must live until the copies are done: the rectangles and the copy step both read nodes owned
    // by its tree.
    AtlasPackingState state;
    // The sizes and order can start uninitialised, since measuring and placing write every entry
    // before it is read.
    state.widths.resize_uninitialized(count);
    state.heights.resize_uninitialized(count);
    state.order.resize_uninitialized(count);
    state.nodes.resize_initialized(count, nullptr);

    // Most compact outcome first; measuring and placement weaken these assumptions as textures
    // contradict them.
    int mode = kPackDXT1Blocks;
    bool allSixteenBit = true;
    bool someHaveMips = false;
    MeasureAtlasTextures(textures, count, limit, state, mode, allSixteenBit, someHaveMips);
    const bool atlasMips = someHaveMips || forceMipMaps;

    int width = 0, height = 0;
    if (!PlaceAtlasTextures(state, count, limit, padding, mode, width, height))
        return false;

    // Written before the atlas is created, so outRects is already filled if InitTexture fails.
    WriteAtlasRects(state, count, width, height, outRects);

    const int atlasFormat = ChooseAtlasFormat(*atlas, mode, allSixteenBit);

    if (!atlas->InitTexture(width, height, atlasFormat, atlasMips ? 1 : 0, 1, nullptr))
    {
        ErrorString("Unable to init atlas texture");
        return false;
    }

    atlas->MakeDataUnique();
    uint8_t* atlasData = atlas->GetWritableRawImageData();
    // Padding gaps and areas that no copy reaches read as zero instead of leftover memory.
    if (atlasData != nullptr)
        std::memset(atlasData, 0, atlas->GetRawImageDataSize());

    CopyTexturesIntoAtlas(*atlas, atlasFormat, width, height, textures, count, state, mode, padding);
    return true;
}

void FinishPackedAtlas(PackableTexture* atlas, bool makeNoLongerReadable)
{
    if (atlas == nullptr)
        return;
    // Block-compressed data keeps the mip levels that were copied in with the blocks; any other
    // atlas gets its lower levels rebuilt from the packed result.
    if (!atlas->HasPixelData() || !IsBlockCompressedFormat(atlas->GetTextureFormat()))
        atlas->RebuildMipMap();
    // Cleared before the hook below, so the hook runs with the final readability state.
    if (makeNoLongerReadable)
        atlas->ClearReadableFlags();
    atlas->OnCreatedOrLoaded(kAwakeDefault);
}

bool PackTextures(PackableTexture* atlas, int maxAtlasSize, int count, PackableTexture* const* textures,
                  Rectf* outRects, int padding, int finish, bool makeNoLongerReadable)
{
    if (atlas == nullptr)
        return false;
    // The device limit wins over a larger request.
    const int limit = std::min(maxAtlasSize, atlas->GetDeviceMaxTextureSize());

    // Distinct textures in first-occurrence order; every entry remembers its slot.
    dynamic_array<PackableTexture*> distinct(kMemTexture);
    // Maps each list entry to its distinct texture, with -1 for null. The list {A, null, B, A}
    // gives the textures {A, B} and the slots {0, -1, 1, 0}, so both A entries receive the same
    // rectangle.
    dynamic_array<int> slotOfEntry(kMemTexture);
    slotOfEntry.resize_initialized(count > 0 ? count : 0, -1);
    for (int i = 0; i < count; i++)
    {
        if (textures[i] == nullptr)
        {
            outRects[i] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        int slot = -1;
        // A linear search by pointer, so the cost grows with entries times distinct textures.
        for (size_t d = 0; d < distinct.size(); d++)
        {
            if (distinct[d] == textures[i])
            {
                slot = (int)d;
                break;
            }
        }
        if (slot < 0)
        {
            slot = (int)distinct.size();
            distinct.push_back(textures[i]);
        }
        slotOfEntry[i] = slot;
    }

    // A list with no textures skips packing but still counts as success, and the atlas is still
    // finished when asked for.
    if (!distinct.empty())
    {
        dynamic_array<Rectf> distinctRects(kMemTexture);
        distinctRects.resize_uninitialized(distinct.size());
        // On failure the rectangles of non-null entries are left untouched, and the atlas is not
        // finished.
        if (!PackTexturesIntoAtlas(atlas, limit, (int)distinct.size(), distinct.data(), distinctRects.data(), padding, false))
            return false;
        for (int i = 0; i < count; i++)
            if (slotOfEntry[i] >= 0)
                outRects[i] = distinctRects[slotOfEntry[i]];
    }

    if (finish == 1)
        FinishPackedAtlas(atlas, makeNoLongerReadable);
    return true;
}
