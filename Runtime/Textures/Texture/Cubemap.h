#pragma once
#include <vector>

#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Textures/Texture/Texture2D.h"

// Class 89: a Texture2D whose data holds exactly six square, power-of-two
// images, the faces +X, -X, +Y, -Y, +Z, -Z (image index = face). Uploaded
// in one device call, always sampled with clamped wrapping; the master
// texture limit does not apply.
class Cubemap : public Texture2D
{
public:
    explicit Cubemap(MemLabelIdentifier label);
    ~Cubemap() override;

    ORVIX_DECLARE_CLASS_ID(Cubemap)
    DECLARE_OBJECT_SERIALIZE()

    int GetDimension() const override { return kTexDimCUBE; }
    // Width and height must be equal powers of two; the image count is always 6.
    [[nodiscard]] bool InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture) override;
    void UploadTexture(bool ignoreUploaded) override;
    void RebuildMipMap() override;
    // Blends the faces across their seams over regionWidth texels, on every
    // mip level; nothing without a width or a mip chain. Nothing is uploaded.
    void SmoothEdges(int regionWidth);

    const std::vector<PPtr<Texture2D> >& GetSourceTextures() const { return m_SourceTextures; }

private:
    std::vector<PPtr<Texture2D> > m_SourceTextures; // the 2D textures it was built from; six entries
};

void RegisterClass_Cubemap();
