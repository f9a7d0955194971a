#pragma once
#include <cstddef>
#include <cstdint>

struct Rectf;
enum AwakeFromLoadMode : int; // Runtime/Core/Objects/Object.h

// What the atlas packer needs of a texture and of the device it uploads to. The
// texture system implements it for Texture2D; the packer itself knows only this.
// A texture that appears several times in a packing list must be passed as the same
// pointer every time: pointer identity is what makes it pack once.
class PackableTexture
{
public:
    virtual ~PackableTexture() {}

    // --- As a source -------------------------------------------------------------
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    // Format code of the pixel data (engine texture format numbering); 5 when there is none.
    virtual int GetTextureFormat() const = 0;
    virtual bool HasPixelData() const = 0;
    virtual bool HasMipMap() const = 0;
    virtual int GetMipCount() const = 0; // 1 without mip maps
    virtual const char* GetName() const = 0;
    // All mip levels of image 0, one after the other; null without pixel data.
    virtual const uint8_t* GetRawImageData() const = 0;
    virtual size_t GetRawImageDataSize() const = 0;

    // --- As the atlas ---------------------------------------------------------------
    // flags bit 0: mip maps. On success the texture owns fresh pixel data.
    [[nodiscard]] virtual bool InitTexture(int width, int height, int format, int flags, int imageCount, const void* data) = 0;
    virtual void MakeDataUnique() = 0;
    virtual uint8_t* GetWritableRawImageData() = 0;
    // Pixel copy of one mip level: level `level` of `source` into this texture's level
    // `level` at (x, y), (width, height) large and clipped to the level; a plain copy when
    // the source level has exactly that size, scaled otherwise. A source level without
    // addressable pixels is replaced by the source's level 0 converted to a four-byte
    // image of (fallbackWidth, fallbackHeight).
    virtual void CopyPixelsFrom(PackableTexture& source, int level, int x, int y, int width, int height,
                                int fallbackWidth, int fallbackHeight) = 0;
    virtual void RebuildMipMap() = 0;
    // Clears the readable flag and the texture's second readability state flag.
    virtual void ClearReadableFlags() = 0;
    // The after-create-or-load hook; kAwakeDefault uploads the texture to the device.
    virtual void OnCreatedOrLoaded(AwakeFromLoadMode mode) = 0;

    // --- The device the atlas is uploaded to -----------------------------------------
    virtual int GetDeviceMaxTextureSize() const = 0;
    virtual bool IsDeviceFormatSupported(int format) const = 0;
};

// Node of the binary packing tree: a free leaf, a used leaf, or a rectangle split in two.
// Children are heap nodes owned by their parent; the root is a local of the packer.
struct TexturePackNode
{
    TexturePackNode* child[2];
    float x, y, width, height;
    bool used;

    // Places a width x height rectangle (plus padding) in this subtree; null when it
    // does not fit. With alignTo4 the split offsets are multiples of 4.
    TexturePackNode* Insert(int width, int height, int padding, bool alignTo4);
    // Root reuse: deletes both subtrees and clears the used flag.
    void Reset();
    // Deletes both subtrees depth first.
    void DeleteTree();
};

// Packs count textures (null entries allowed, repeats packed once) into the atlas and
// writes one rectangle per entry in atlas texture coordinates, (0, 0, 0, 0) for null
// entries. With finish == 1 the atlas is finished (mip maps, readability, upload).
[[nodiscard]] bool PackTextures(PackableTexture* atlas, int maxAtlasSize, int count, PackableTexture* const* textures,
                  Rectf* outRects, int padding, int finish, bool makeNoLongerReadable);

// Packs count distinct, non-null textures; rectangles in list order.
[[nodiscard]] bool PackTexturesIntoAtlas(PackableTexture* atlas, int maxAtlasSize, int count, PackableTexture* const* textures,
                           Rectf* outRects, int padding, bool forceMipMaps);

void FinishPackedAtlas(PackableTexture* atlas, bool makeNoLongerReadable);
