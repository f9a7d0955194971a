/*
 * Creates a texture object that has a size and an identity but no pixels, starting at 0 x 0 until
 * its owner sets the size.
 */
#include "Runtime/Textures/Blitting/LowerResBlitTexture.h"

#include "Runtime/Core/Memory/MemoryLabels.h"

LowerResBlitTexture::LowerResBlitTexture(MemLabelIdentifier label) : Texture(label), m_Width(0), m_Height(0)
{
}

LowerResBlitTexture::~LowerResBlitTexture()
{
}

LowerResBlitTexture* LowerResBlitTexture::Create()
{
    // Under its label, where destroying an object frees it.
    LowerResBlitTexture* texture = NewObjectWithLabel<LowerResBlitTexture>(kMemTexture);
    // The instance ID is assigned before the reset and the after-create step run on the object.
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return nullptr;
    texture->Reset();
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
    texture->SetHideFlags(61);
    return texture;
}
