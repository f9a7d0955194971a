#pragma once
#include "Runtime/Textures/Texture/Texture.h"

// A texture without pixels: it gives a device texture that its owner fills
// (the screen's lower-resolution rendering) a texture ID, sampling settings
// and a size, so materials bind it like any texture. Not a registered
// class: it answers Texture's class ID, and nothing here ever reaches the
// device (its owner made the device texture).
class LowerResBlitTexture : public Texture
{
public:
    explicit LowerResBlitTexture(MemLabelIdentifier label);
    ~LowerResBlitTexture() override;

    // Made the way its owner makes it: new instance ID, reset, after-create step.
    static LowerResBlitTexture* Create();

    int GetDimension() const override { return kTexDim2D; }
    [[nodiscard]] bool ExtractImage(const Orvix::ImageView& /*destination*/, int /*imageIndex*/) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // Written by the owner after it sized its device texture.
    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }
    // The owner's too: it knows its device texture's size and row order.
    using Texture::SetTexelSize;

private:
    int m_Width;
    int m_Height;
};
