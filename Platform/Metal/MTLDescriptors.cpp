/*
 * Hands out object ids and maps class names to factories, so a caller holding only a string can
 * get a descriptor: the lookup finds the table entry, and its factory builds a default instance.
 */
#include "Platform/Metal/MTLDescriptors.h"

#include <atomic>
#include <cstring>

namespace
{
// Atomic, so objects built on different threads get different ids; counting starts at 1.
std::atomic<uint32_t> s_NextObjectId(1);

template <typename T>
MTLObjectRef Make()
{
    return std::make_shared<T>();
}

// MTLNewInstance casts the result unchecked, so each name must stay paired with the factory of the
// class it names.
const MTLClass kClasses[] = {
    {"MTLDepthStencilDescriptor", &Make<MTLDepthStencilDescriptor>},
    {"MTLStencilDescriptor", &Make<MTLStencilDescriptor>},
    {"MTLRenderPipelineDescriptor", &Make<MTLRenderPipelineDescriptor>},
    {"MTLRenderPipelineColorAttachmentDescriptor", &Make<MTLRenderPipelineColorAttachmentDescriptor>},
    {"MTLRenderPassDescriptor", &Make<MTLRenderPassDescriptor>},
    {"MTLRenderPassAttachmentDescriptor", &Make<MTLRenderPassAttachmentDescriptor>},
    {"MTLRenderPassColorAttachmentDescriptor", &Make<MTLRenderPassColorAttachmentDescriptor>},
    {"MTLRenderPassDepthAttachmentDescriptor", &Make<MTLRenderPassDepthAttachmentDescriptor>},
    {"MTLRenderPassStencilAttachmentDescriptor", &Make<MTLRenderPassStencilAttachmentDescriptor>},
    {"MTLSamplerDescriptor", &Make<MTLSamplerDescriptor>},
    {"MTLVertexDescriptor", &Make<MTLVertexDescriptor>},
    {"MTLVertexAttributeDescriptor", &Make<MTLVertexAttributeDescriptor>},
    {"MTLVertexBufferLayoutDescriptor", &Make<MTLVertexBufferLayoutDescriptor>},
    {"MTLTextureDescriptor", &Make<MTLTextureDescriptor>},
};
} // namespace

MTLObject::MTLObject() : m_ObjectId(s_NextObjectId.fetch_add(1)) {}

const MTLClass* MTLLookupClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The match is exact and case-sensitive. The entry returned has static storage, so callers may
    // keep the pointer.
    for (const MTLClass& cls : kClasses)
    {
        if (std::strcmp(cls.name, name) == 0)
            return &cls;
    }
    return nullptr;
}
