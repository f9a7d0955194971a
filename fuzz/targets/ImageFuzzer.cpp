// Fuzz target "image": PNG and JPEG bytes loaded into a texture's data, as
// a script's LoadImage does (with and without the mip chain rebuilt), and,
// for inputs whose mode byte has bit 7 set, the stored Texture2D form read
// and its pixels used (StoredFormFuzzer.cpp).
//
// Input: a mode byte (bit 0: mip maps; bit 7: stored form), then the bytes.
//
// Checked: the load leaves data of a known shape, decoded or the
// placeholder: a buffer that holds every image with its chain, and an
// upload holding the old data keeps its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Images/TextureImageLoading.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const size_t kImageFuzzMaxBytes = 1 << 20;
}

void InitializeImageFuzzTarget()
{
    InitializeStoredFormFuzzTarget();
}

void RunImageFuzzTarget(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    if (input.RestSize() > kImageFuzzMaxBytes)
        return;
    if ((mode & 0x80) != 0)
    {
        RunStoredTexture2DFuzzInput(input.Rest(), input.RestSize());
        return;
    }
    using namespace Orvix;
    SharedTextureData* texture = SharedTextureData::Create(2, 2, kTexFormatAlpha8, 4, 1, false, true, kMemTexture);
    if (texture == nullptr)
        abort();
    SharedTextureData* upload = texture;
    upload->AddRef();
    static_cast<void>(LoadImageIntoTextureData(input.Rest(), input.RestSize(), (mode & 1) != 0, texture));
    if (texture == nullptr || texture == upload || upload->GetRefCount() != 1 || upload->GetData()[0] != 0xCD)
        abort();
    const int64_t needed = texture->GetImageSize() * texture->GetImageCount();
    if (texture->GetWidth() <= 0 || texture->GetHeight() <= 0 || needed <= 0 ||
        static_cast<int64_t>(texture->GetBufferSize()) < needed)
        abort();
    texture->Release();
    upload->Release();
}
