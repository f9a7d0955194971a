/*
 * Default-filled records that describe textures, samplers, pipelines and render passes, with the
 * object base they share. A caller makes one directly or through a looked-up class, changes the
 * fields that differ from the defaults and hands it on; nothing here validates the values. The
 * base gives each newly built object an id and, through its weak self reference, lets a plain
 * pointer become a shared one again. Sub-descriptors in arrays are part of their parent, while
 * textures, functions and stencil descriptors are shared references that may be null.
 */
#pragma once
#include <memory>
#include <string>

#include "Platform/Metal/MTLTypes.h"

// The descriptor classes of the recording Metal layer. Callers that must start
// without Metal look them up by name (MTLLookupClass) instead of naming them.

class MTLTexture;
class MTLFunction;

class MTLObject : public std::enable_shared_from_this<MTLObject>
{
public:
    MTLObject();
    virtual ~MTLObject() = default;
    // Unique per process; the log names objects by it ("#12").
    uint32_t objectId() const { return m_ObjectId; }
    std::string label;

private:
    uint32_t m_ObjectId;
};
typedef std::shared_ptr<MTLObject> MTLObjectRef;

// A strong reference to an object handed over as a plain pointer (a native
// texture pointer, say); none for null or an object no reference owns.
template <class T>
std::shared_ptr<T> MTLRetain(T* object)
{
    // The lock gives null for an object embedded in another, such as a colour attachment.
    // Otherwise the result joins the existing reference count; building a new shared_ptr from the
    // plain pointer would start a second count and delete the object twice.
    return object != nullptr ? std::static_pointer_cast<T>(object->weak_from_this().lock()) : std::shared_ptr<T>();
}

// A class found by name; `New` makes an instance with default values.
struct MTLClass
{
    const char* name;
    MTLObjectRef (*make)();
    MTLObjectRef New() const { return make(); }
};
// Null when the layer has no class of that name.
const MTLClass* MTLLookupClass(const char* name);

template <typename T>
std::shared_ptr<T> MTLNewInstance(const MTLClass* cls)
{
    // The cast is unchecked, so T must be the class that cls makes or a base of it. A null cls
    // passes through, so a caller can test once after both lookup and creation.
    return cls != nullptr ? std::static_pointer_cast<T>(cls->New()) : nullptr;
}

class MTLTextureDescriptor : public MTLObject
{
public:
    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatRGBA8Unorm;
    int width = 1;
    int height = 1;
    int depth = 1;
    int mipmapLevelCount = 1;
    int sampleCount = 1;
    int arrayLength = 1;
};

class MTLSamplerDescriptor : public MTLObject
{
public:
    MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMinMagFilter magFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMipFilter mipFilter = MTLSamplerMipFilterNotMipmapped;
    MTLSamplerAddressMode sAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode tAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode rAddressMode = MTLSamplerAddressModeClampToEdge;
    int maxAnisotropy = 1;
    float lodMinClamp = 0.0f;
    // The largest finite float, so by default there is no practical upper limit on the level of
    // detail.
    float lodMaxClamp = 3.402823466e+38f;
};

class MTLStencilDescriptor : public MTLObject
{
public:
    MTLCompareFunction stencilCompareFunction = MTLCompareFunctionAlways;
    MTLStencilOperation stencilFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthStencilPassOperation = MTLStencilOperationKeep;
    // All bits set: the whole stencil value takes part in comparisons and writes.
    uint32_t readMask = 0xffffffffu;
    uint32_t writeMask = 0xffffffffu;
};
typedef std::shared_ptr<MTLStencilDescriptor> MTLStencilDescriptorRef;

class MTLDepthStencilDescriptor : public MTLObject
{
public:
    MTLCompareFunction depthCompareFunction = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    // Null until the caller sets one, unlike attachment descriptors, which exist as soon as their
    // parent does.
    MTLStencilDescriptorRef frontFaceStencil;
    MTLStencilDescriptorRef backFaceStencil;
};

class MTLRenderPipelineColorAttachmentDescriptor : public MTLObject
{
public:
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    bool blendingEnabled = false;
    // These defaults replace the target: source 0.6 over destination 0.3 gives 0.6 * 1 + 0.3 * 0 =
    // 0.6, the same as with blending off.
    MTLBlendFactor sourceRGBBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationRGBBlendFactor = MTLBlendFactorZero;
    MTLBlendOperation rgbBlendOperation = MTLBlendOperationAdd;
    MTLBlendFactor sourceAlphaBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationAlphaBlendFactor = MTLBlendFactorZero;
    MTLBlendOperation alphaBlendOperation = MTLBlendOperationAdd;
    uint32_t writeMask = MTLColorWriteMaskAll;
};

class MTLVertexAttributeDescriptor : public MTLObject
{
public:
    MTLVertexFormat format = MTLVertexFormatInvalid;
    int offset = 0;
    int bufferIndex = 0;
};

class MTLVertexBufferLayoutDescriptor : public MTLObject
{
public:
    int stride = 0;
    MTLVertexStepFunction stepFunction = MTLVertexStepFunctionPerVertex;
    int stepRate = 1;
};

// Array sizes for these descriptors and the render encoder's binding tables, so valid indexes stop
// one short: attributes run from 0 to 30.
enum { kMTLMaxVertexAttributes = 31, kMTLMaxBufferArguments = 31, kMTLMaxColorAttachments = 8, kMTLMaxTextures = 31,
       kMTLMaxSamplers = 16 };

// Every element is an object with its own id, so building one vertex descriptor uses up 63: its
// own, 31 attributes and 31 layouts.
class MTLVertexDescriptor : public MTLObject
{
public:
    MTLVertexAttributeDescriptor attributes[kMTLMaxVertexAttributes];
    MTLVertexBufferLayoutDescriptor layouts[kMTLMaxBufferArguments];
};
typedef std::shared_ptr<MTLVertexDescriptor> MTLVertexDescriptorRef;

class MTLRenderPipelineDescriptor : public MTLObject
{
public:
    std::shared_ptr<MTLFunction> vertexFunction;
    std::shared_ptr<MTLFunction> fragmentFunction;
    MTLVertexDescriptorRef vertexDescriptor;
    MTLRenderPipelineColorAttachmentDescriptor colorAttachments[kMTLMaxColorAttachments];
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    int sampleCount = 1;
};

class MTLRenderPassAttachmentDescriptor : public MTLObject
{
public:
    std::shared_ptr<MTLTexture> texture;
    int level = 0;
    int slice = 0;
    int depthPlane = 0;
    // DontCare gives no promise about the old contents; a pass that draws over an existing image
    // must ask for a load.
    MTLLoadAction loadAction = MTLLoadActionDontCare;
    MTLStoreAction storeAction = MTLStoreActionDontCare;
    std::shared_ptr<MTLTexture> resolveTexture;
    int resolveLevel = 0;
    int resolveSlice = 0;
};

class MTLRenderPassColorAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    MTLClearColor clearColor = {0.0, 0.0, 0.0, 1.0};
};

class MTLRenderPassDepthAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    double clearDepth = 1.0;
};

class MTLRenderPassStencilAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    uint32_t clearStencil = 0;
};

class MTLRenderPassDescriptor : public MTLObject
{
public:
    MTLRenderPassColorAttachmentDescriptor colorAttachments[kMTLMaxColorAttachments];
    MTLRenderPassDepthAttachmentDescriptor depthAttachment;
    MTLRenderPassStencilAttachmentDescriptor stencilAttachment;
};
