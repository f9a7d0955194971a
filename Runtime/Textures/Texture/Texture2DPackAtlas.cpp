// Texture2D::PackAtlas: the core atlas packer over Texture2D objects.

#include <algorithm>
#include <vector>

#include "Runtime/Core/Geometry/TextureAtlas.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// What the packer asks of a texture, answered by a Texture2D.
class PackableTexture2D : public PackableTexture
{
public:
    // The wrapper keeps a reference and owns nothing, so the texture has to outlive it.
    explicit PackableTexture2D(Texture2D& texture) : m_Texture(texture) {}

    int GetDataWidth() const override { return m_Texture.GetDataWidth(); }
    int GetDataHeight() const override { return m_Texture.GetDataHeight(); }
    int GetTextureFormat() const override { return m_Texture.GetTextureFormatOrDefault(); }
    bool HasPixelData() const override { return m_Texture.GetTextureData() != nullptr; }
    bool HasMipMap() const override { return m_Texture.HasMipMap(); }
    int GetMipCount() const override { return m_Texture.GetMipCount(); }
    const char* GetName() const override { return m_Texture.GetName(); }
    const uint8_t* GetRawImageData() const override
    {
        const Orvix::SharedTextureData* data = m_Texture.GetTextureData();
        return data != nullptr ? data->GetData() : nullptr;
    }
    size_t GetRawImageDataSize() const override
    {
        const Orvix::SharedTextureData* data = m_Texture.GetTextureData();
        return data != nullptr ? size_t(data->GetImageSize()) : 0;
    }

    // Of flags just bit 0 is looked at: 1 and 3 both ask for mips, 2 does not. The data pointer is
    // ignored, so pixels have to be written afterwards.
    bool InitTexture(int width, int height, int format, int flags, int imageCount, const void*) override
    {
        return m_Texture.InitTexture(width, height, format, (flags & 1) != 0 ? kTextureInitMipMaps : 0, imageCount, 0);
    }
    void MakeDataUnique() override { m_Texture.MakeDataUnique(); }
    uint8_t* GetWritableRawImageData() override
    {
        Orvix::SharedTextureData* data = m_Texture.MakeDataUnique();
        return data != nullptr ? data->GetWritableData() : nullptr;
    }
    void CopyPixelsFrom(PackableTexture& from, int level, int x, int y, int width, int height, int, int) override
    {
        // The cast is unchecked. It holds because PackAtlas hands the packer PackableTexture2D
        // objects for the sources and the target alike.
        Texture2D& source = static_cast<PackableTexture2D&>(from).m_Texture;
        std::vector<ColorRGBAf> pixels(size_t(width) * height);
        const int sourceWidth = std::max(source.GetDataWidth() >> level, 1);
        const int sourceHeight = std::max(source.GetDataHeight() >> level, 1);
        // A straight read needs the source level to have exactly the requested size. A 64x64
        // source at level 1 is 32x32: a 32x32 request is copied, a 16x16 request is sampled. A
        // failed GetPixels ends in the sampling branch too.
        if (sourceWidth != width || sourceHeight != height ||
            !source.GetPixels(0, 0, width, height, level, pixels.data(), 0))
        {
            // Scaled: level 0 sampled at the centre of each atlas texel.
            for (int j = 0; j < height; ++j)
                for (int i = 0; i < width; ++i)
                    pixels[size_t(j) * width + i] = source.GetPixelBilinear(0, (i + 0.5f) / width, (j + 0.5f) / height);
        }
        const int levelWidth = std::max(m_Texture.GetDataWidth() >> level, 1);
        const int levelHeight = std::max(m_Texture.GetDataHeight() >> level, 1);
        // Cuts what reaches past the far edges of the atlas level: in a level 32 wide, x = 24 with
        // width 16 leaves w = 8. A start at or past the edge gives zero or less, and nothing is
        // written.
        const int w = std::min(width, levelWidth - x), h = std::min(height, levelHeight - y);
        if (w <= 0 || h <= 0)
            return;
        // SetPixels takes no row stride, so the kept part of each row is packed together first.
        std::vector<ColorRGBAf> clipped(size_t(w) * h);
        for (int j = 0; j < h; ++j)
            std::copy_n(pixels.begin() + size_t(j) * width, w, clipped.begin() + size_t(j) * w);
        m_Texture.SetPixels(x, y, w, h, int(clipped.size()), clipped.data(), level, 0);
    }
    void RebuildMipMap() override { m_Texture.RebuildMipMap(); }
    void ClearReadableFlags() override { m_Texture.MarkNoLongerReadable(); }
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override { m_Texture.OnCreatedOrLoaded(mode); }

    int GetDeviceMaxTextureSize() const override
    {
        // Without a device, or when it reports no limit, the answer is 16384.
        return IsGfxDevicePresent() && GetGraphicsCaps().maxTextureSize > 0 ? GetGraphicsCaps().maxTextureSize : 1 << 14;
    }
    bool IsDeviceFormatSupported(int format) const override
    {
        // The range test has to precede the table lookup, which format indexes directly. With no
        // device every format counts as unsupported.
        return IsGfxDevicePresent() && format >= 0 && format < kTextureFormatCodeCount &&
               GetGraphicsCaps().supportsTextureFormat[format];
    }

private:
    Texture2D& m_Texture;
};
}

bool Texture2D::PackAtlas(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                          int padding, bool apply, bool makeUnreadable)
{
    std::vector<PackableTexture2D> wrapped;
    // list stores pointers into wrapped, so the vector must not grow beyond this reservation: a
    // reallocation would leave the earlier pointers dangling. At most count wrappers are added. A
    // negative count reserves nothing and skips the loop.
    wrapped.reserve(size_t(std::max(count, 0)));
    std::vector<PackableTexture*> list(size_t(std::max(count, 0)), nullptr);
    // A texture listed twice is wrapped once: the packer knows repeats by pointer.
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
            continue;
        // Looks for an earlier slot with the same texture and stops once one is found. For {A, B,
        // A}, slot 2 takes the pointer of slot 0 and two wrappers exist. Null textures keep a null
        // slot, so indices still match the caller's array.
        for (int j = 0; j < i && list[i] == nullptr; ++j)
            if (textures[j] == textures[i])
                list[i] = list[j];
        if (list[i] == nullptr)
        {
            wrapped.emplace_back(*textures[i]);
            list[i] = &wrapped.back();
        }
    }
    PackableTexture2D target(atlas);
    // The wrappers are locals, so the pointers given to the packer are good for the length of this
    // call.
    return PackTextures(&target, maxAtlasSize, count, list.data(), rects, padding, apply ? 1 : 0, makeUnreadable);
}
