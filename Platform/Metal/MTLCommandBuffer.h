#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Metal/MTLResources.h"

// Queues, command buffers and encoders of the recording Metal layer. Encoder
// calls are recorded; `commit` runs them in order on the CPU (load and store
// actions, resolves, blits, mipmaps; draws are logged, not rasterised),
// writes the frame log, then runs the completion handlers on a helper thread.

class MTLCommandBuffer;
class CAMetalDrawable;

class MTLCommandQueue : public MTLObject
{
public:
    explicit MTLCommandQueue(MTLDeviceRef device) : m_Device(std::move(device)) {}
    std::shared_ptr<MTLCommandBuffer> commandBuffer();
    const MTLDeviceRef& device() const { return m_Device; }

private:
    MTLDeviceRef m_Device;
};
typedef std::shared_ptr<MTLCommandQueue> MTLCommandQueueRef;

// Shared by both encoder kinds: end, and the buffer they record into.
class MTLCommandEncoder : public MTLObject
{
public:
    explicit MTLCommandEncoder(MTLCommandBuffer* buffer) : m_Buffer(buffer) {}
    void endEncoding();
    bool isEnded() const { return m_Ended; }

protected:
    // Appends a command: `text` is its log line (or `lazyText`, read after
    // `run` has done the command's CPU work at commit).
    void Record(std::string text, std::function<void()> run = nullptr, std::shared_ptr<std::string> lazyText = nullptr);
    virtual void OnEnd() {}
    MTLCommandBuffer* m_Buffer;
    bool m_Ended = false;
};

class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    MTLRenderCommandEncoder(MTLCommandBuffer* buffer, const MTLRenderPassDescriptor& pass);

    void setRenderPipelineState(const MTLRenderPipelineStateRef& state);
    void setDepthStencilState(const MTLDepthStencilStateRef& state);
    void setStencilReferenceValue(uint32_t value);
    void setCullMode(MTLCullMode mode);
    void setFrontFacingWinding(MTLWinding winding);
    void setDepthBias(float bias, float slopeScale, float clamp);
    void setTriangleFillMode(MTLTriangleFillMode mode);
    void setViewport(const MTLViewport& viewport);
    void setScissorRect(const MTLScissorRect& rect);
    void setVertexBuffer(const MTLBufferRef& buffer, size_t offset, int index);
    void setFragmentBuffer(const MTLBufferRef& buffer, size_t offset, int index);
    void setVertexTexture(const MTLTextureRef& texture, int index);
    void setFragmentTexture(const MTLTextureRef& texture, int index);
    void setVertexSamplerState(const MTLSamplerStateRef& sampler, int index);
    void setFragmentSamplerState(const MTLSamplerStateRef& sampler, int index);
    void drawPrimitives(MTLPrimitiveType type, int vertexStart, int vertexCount);
    void drawIndexedPrimitives(MTLPrimitiveType type, int indexCount, MTLIndexType indexType,
                               const MTLBufferRef& indexBuffer, size_t indexBufferOffset);

private:
    struct BufferBinding
    {
        MTLBufferRef buffer;
        size_t offset = 0;
    };
    std::string DrawState() const;
    void RecordDraw(std::string head, const MTLBufferRef& indices, size_t indexOffset);
    void OnEnd() override;

    MTLRenderPassDescriptor m_Pass;
    MTLRenderPipelineStateRef m_Pipeline;
    MTLDepthStencilStateRef m_DepthStencil;
    BufferBinding m_VertexBuffers[kMTLMaxBufferArguments];
    BufferBinding m_FragmentBuffers[kMTLMaxBufferArguments];
    MTLTextureRef m_VertexTextures[kMTLMaxTextures];
    MTLTextureRef m_FragmentTextures[kMTLMaxTextures];
    MTLSamplerStateRef m_VertexSamplers[kMTLMaxSamplers];
    MTLSamplerStateRef m_FragmentSamplers[kMTLMaxSamplers];
};
typedef std::shared_ptr<MTLRenderCommandEncoder> MTLRenderCommandEncoderRef;

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLBlitCommandEncoder(MTLCommandBuffer* buffer) : MTLCommandEncoder(buffer) {}
    void copyFromTexture(const MTLTextureRef& source, int sourceSlice, int sourceLevel, MTLOrigin sourceOrigin,
                         MTLSize sourceSize, const MTLTextureRef& destination, int destinationSlice,
                         int destinationLevel, MTLOrigin destinationOrigin);
    void copyFromBuffer(const MTLBufferRef& source, size_t sourceOffset, const MTLBufferRef& destination,
                        size_t destinationOffset, size_t size);
    // Every level below the first from a 2x2 box filter of the one above.
    void generateMipmapsForTexture(const MTLTextureRef& texture);

private:
    void OnEnd() override { Record("blitEncoder.endEncoding"); }
};
typedef std::shared_ptr<MTLBlitCommandEncoder> MTLBlitCommandEncoderRef;

// Runs a texture's mipmap chain now (what generateMipmapsForTexture does at commit).
void MTLGenerateMipmapsNow(MTLTexture& texture);
// Averages the samples of a multisampled level into a single-sampled one of
// the same format and size; false (after a report) when they do not match.
[[nodiscard]] bool MTLResolveNow(const MTLTexture& source, int sourceSlice, int sourceLevel, MTLTexture& destination,
                   int destinationSlice, int destinationLevel);

class MTLCommandBuffer : public MTLObject
{
public:
    explicit MTLCommandBuffer(MTLDeviceRef device) : m_Device(std::move(device)) {}

    // Null (after a report) while another encoder is open or after commit.
    MTLRenderCommandEncoderRef renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass);
    MTLBlitCommandEncoderRef blitCommandEncoder();
    void presentDrawable(const std::shared_ptr<CAMetalDrawable>& drawable);
    void addCompletedHandler(std::function<void(MTLCommandBuffer&)> handler);
    // Runs the recorded work, writes the frame log and queues the completion
    // handlers; a second commit is reported and ignored.
    void commit();
    // Returns once the completion handlers have run and the helper thread let
    // go of them (at once before commit).
    void waitUntilCompleted();
    MTLCommandBufferStatus status() const;

    // The lines of the committed frame (one call a line).
    const std::vector<std::string>& logLines() const { return m_Lines; }
    const MTLDeviceRef& device() const { return m_Device; }

private:
    friend class MTLCommandEncoder;
    struct Command
    {
        std::string text;
        std::function<void()> run;
        std::shared_ptr<std::string> lazyText;
    };
    bool CanOpenEncoder(const char* what);
    void RunCompletion();

    MTLDeviceRef m_Device;
    std::vector<Command> m_Commands;
    std::vector<std::string> m_Lines;
    std::vector<std::function<void(MTLCommandBuffer&)>> m_Handlers;
    std::shared_ptr<MTLCommandEncoder> m_OpenEncoder;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Completed;
    MTLCommandBufferStatus m_Status = MTLCommandBufferStatusNotEnqueued;
    bool m_HandlersDone = false;
    uint64_t m_CompletionTicket = 0; // the helper thread's, once committed
};
typedef std::shared_ptr<MTLCommandBuffer> MTLCommandBufferRef;
