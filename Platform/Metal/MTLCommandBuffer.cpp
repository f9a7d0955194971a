/*
 * Records Metal command buffers as lines of text paired with optional closures, then replays them
 * on the CPU at commit. Encoders append commands to their buffer; commit runs the closures in
 * recorded order on the calling thread, gathers the lines and writes them to a file when the
 * device supplies a path. Clears, blits, mipmaps and resolves change texture or buffer bytes,
 * while draws only log their state and digests of the data bound to them. Completion handlers run
 * later on one shared worker thread, and waitUntilCompleted waits for that thread. Only one
 * encoder may be open on a buffer at a time, and nothing can be encoded through a new encoder
 * after commit.
 */
#include "Platform/Metal/MTLCommandBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <thread>

#include "Platform/Log/PlatformLog.h"
#include "Platform/Metal/MTLLayer.h"

namespace
{

std::string Id(const MTLObject* object)
{
    // Lines refer to objects by id, as "#12", so the same object can be followed through a log; a
    // null one reads "nil".
    return object != nullptr ? "#" + std::to_string(object->objectId()) : std::string("nil");
}

// FNV-1a over the first bytes a binding reads, so that a log shows which
// bytes a draw saw when the frame ran.
std::string Digest(const MTLBuffer& buffer, size_t offset)
{
    // An offset at or past the end hashes no bytes and gives the start value, 811c9dc5. Only the
    // first 256 bytes count, so a change further on leaves the digest as it was. The
    // multiplication is meant to wrap at 32 bits.
    uint32_t hash = 2166136261u;
    if (offset < buffer.length())
    {
        const size_t count = std::min<size_t>(buffer.length() - offset, 256);
        const uint8_t* p = static_cast<const uint8_t*>(buffer.contents()) + offset;
        for (size_t i = 0; i < count; ++i)
            hash = (hash ^ p[i]) * 16777619u;
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", hash);
    return text;
}

std::string Number(double value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 1.0 prints as "1", 0.25 as "0.25"
    // and 1234567 as "1.23457e+06".
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

void FillImage(MTLTexture& texture, int level, int slice, const uint8_t* pixel, size_t pixelBytes)
{
    uint8_t* image = texture.imageBytes(level, slice);
    const size_t size = texture.imageSize(level, slice);
    // A pixel size of 0 would keep the loop below from ever advancing.
    if (image == nullptr || pixelBytes == 0)
        return;
    // Only whole pixels are written; a remainder shorter than one pixel stays as it was.
    for (size_t i = 0; i + pixelBytes <= size; i += pixelBytes)
        std::memcpy(image + i, pixel, pixelBytes);
}

// Written over an attachment whose load action is DontCare. Metal leaves such contents undefined,
// so a pass that relies on what was there before gets these bytes instead of the old image.
const uint8_t kPoison = 0xCD;

// Applies one attachment's load action to the bytes of its level and slice. `clear` holds up to
// four components; depth and stencil use only the first. A Load action changes nothing.
void RunLoadAction(const MTLRenderPassAttachmentDescriptor& a, const float clear[4], bool stencilOnly)
{
    if (!a.texture)
        return;
    MTLTexture& texture = *a.texture;
    if (a.loadAction == MTLLoadActionDontCare)
    {
        if (uint8_t* image = texture.imageBytes(a.level, a.slice))
            std::memset(image, kPoison, texture.imageSize(a.level, a.slice));
        return;
    }
    if (a.loadAction != MTLLoadActionClear)
        return;
    MTLPixelFormatInfo info;
    // A clear is skipped for unknown and block-compressed formats, which have no single pixel to
    // repeat.
    if (!MTLGetPixelFormatInfo(texture.pixelFormat(), info) || info.compressed)
        return;
    if (stencilOnly && texture.pixelFormat() == MTLPixelFormatDepth32Float_Stencil8)
    {
        uint8_t* image = texture.imageBytes(a.level, a.slice);
        const size_t size = texture.imageSize(a.level, a.slice);
        // In this format a pixel takes 8 bytes, with the depth in the first 4 and the stencil at
        // byte 4. The loop touches bytes 4, 12, 20 and so on, so the depth values survive a
        // stencil clear.
        for (size_t i = 4; image != nullptr && i < size; i += 8)
            image[i] = uint8_t(clear[0]);
        return;
    }
    // Room for the widest pixel of four 32-bit components. A format that cannot be encoded leaves
    // the image untouched.
    uint8_t pixel[16] = {};
    if (MTLEncodePixel(texture.pixelFormat(), clear, pixel))
        FillImage(texture, a.level, a.slice, pixel, size_t(info.bytesPerBlock));
}

std::string AttachmentText(const char* name, const MTLRenderPassAttachmentDescriptor& a)
{
    // The texture is dereferenced below, so callers test it first. Sample count, level and slice
    // are printed only when they differ from the plain case.
    std::string text = std::string(" ") + name + "=" + Id(a.texture.get());
    text += " " + std::to_string(a.texture->width()) + "x" + std::to_string(a.texture->height());
    if (a.texture->sampleCount() > 1)
        text += "x" + std::to_string(a.texture->sampleCount());
    if (a.level != 0 || a.slice != 0)
        text += " level=" + std::to_string(a.level) + " slice=" + std::to_string(a.slice);
    text += std::string(" load=") + MTLLoadActionName(a.loadAction) + " store=" + MTLStoreActionName(a.storeAction);
    if (a.storeAction == MTLStoreActionMultisampleResolve)
        text += " resolve=" + Id(a.resolveTexture.get());
    return text;
}

std::string VertexDescriptorText(const MTLVertexDescriptor* d)
{
    if (d == nullptr)
        return "[]";
    std::string text = "[";
    for (int i = 0; i < kMTLMaxVertexAttributes; ++i)
    {
        // Unused slots are left out. An attribute in slot 0 with format 30, offset 12 and buffer 1
        // prints as "a0:30@12/b1".
        const MTLVertexAttributeDescriptor& a = d->attributes[i];
        if (a.format == MTLVertexFormatInvalid)
            continue;
        // The text starts as "[", so a length above 1 means an entry is already there and a comma
        // is due. The layout loop shares the test, which puts a comma between the last attribute
        // and the first layout.
        text += (text.size() > 1 ? "," : "") + std::string("a") + std::to_string(i) + ":" + std::to_string(a.format) +
                "@" + std::to_string(a.offset) + "/b" + std::to_string(a.bufferIndex);
    }
    for (int i = 0; i < kMTLMaxBufferArguments; ++i)
    {
        const MTLVertexBufferLayoutDescriptor& l = d->layouts[i];
        // A stride of 0 marks an unused layout unless its step function is constant, where 0 is
        // meaningful: such a layout in slot 2 prints as "l2:0c".
        if (l.stride == 0 && l.stepFunction != MTLVertexStepFunctionConstant)
            continue;
        text += (text.size() > 1 ? "," : "") + std::string("l") + std::to_string(i) + ":" + std::to_string(l.stride) +
                (l.stepFunction == MTLVertexStepFunctionConstant ? "c" : "");
    }
    return text + "]";
}

// " name=[index:#id,...]" for the slots that hold an object.
template <typename Ref>
std::string BindingList(const char* name, const Ref* list, int count)
{
    std::string text = std::string(" ") + name + "=[";
    bool first = true;
    for (int i = 0; i < count; ++i)
    {
        if (!list[i])
            continue;
        text += (first ? "" : ",") + std::to_string(i) + ":" + Id(list[i].get());
        first = false;
    }
    return text + "]";
}

// Runs completion handlers off the committing thread, one buffer at a time.
class CompletionWorker
{
public:
    static CompletionWorker& Get()
    {
        // Built on first use, which starts the thread; the destructor joins it at program exit.
        static CompletionWorker s_Worker;
        return s_Worker;
    }
    // Returns the work's ticket, for WaitFor.
    uint64_t Queue(std::function<void()> work)
    {
        uint64_t ticket;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Queue.push_back(std::move(work));
            // The ticket is the number of works queued before this one. One thread takes them in
            // order, so work n is finished once the finished count exceeds n: the first gets
            // ticket 0 and is done when the count reaches 1.
            ticket = m_Queued++;
        }
        m_Wake.notify_one();
        return ticket;
    }
    // Returns once the ticket's work has run and been let go of, with all
    // that it held: nothing this thread does for it is left to overlap the
    // caller's next steps (a device's teardown, the heap's at shutdown).
    void WaitFor(uint64_t ticket)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Must not be reached from the worker's own thread: the count rises only after the running
        // work returns, so that work would wait for itself.
        m_Finished.wait(lock, [this, ticket] { return m_FinishedCount > ticket; });
    }
    ~CompletionWorker()
    {
        {
            // Set under the lock, so the worker cannot test the condition, miss the change and
            // then sleep through the notification.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_one();
        m_Thread.join();
    }

private:
    // The thread may enter Run before this constructor ends, so it relies on the members declared
    // above m_Thread being built already.
    CompletionWorker() : m_Thread([this] { Run(); }) {}
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
            // Stop alone does not end the loop: works still queued are run first, and the thread
            // leaves only when the queue is empty.
            if (m_Queue.empty())
                return;
            std::function<void()> work = std::move(m_Queue.front());
            m_Queue.pop_front();
            // Work runs without the lock, so a handler can commit another command buffer, which
            // calls Queue, and other threads can queue meanwhile.
            lock.unlock();
            work();
            // Destroys the captures before the work counts as finished, which WaitFor promises. It
            // is done unlocked because their destructors may run arbitrary code.
            work = nullptr;
            lock.lock();
            ++m_FinishedCount;
            // Waiters hold different tickets, so all are woken and each tests its own.
            m_Finished.notify_all();
        }
    }
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Finished;
    std::deque<std::function<void()>> m_Queue;
    uint64_t m_Queued = 0;
    uint64_t m_FinishedCount = 0;
    bool m_Stop = false;
    // Keep this last: members are built in declaration order, and the thread uses the mutex,
    // condition variables and counters as soon as it starts.
    std::thread m_Thread;
};
} // namespace

// ---- Queue and encoders -----------------------------------------------------------------

MTLCommandBufferRef MTLCommandQueue::commandBuffer()
{
    return std::make_shared<MTLCommandBuffer>(m_Device);
}

// Appends one command to the buffer. `run` may be empty for calls that are only logged. When
// `lazyText` is given, commit takes the line from it after running the command, and `text` is not
// used except to report nothing more than an empty line.
void MTLCommandEncoder::Record(std::string text, std::function<void()> run, std::shared_ptr<std::string> lazyText)
{
    if (m_Ended)
    {
        MTLReportError("Metal: encoder call after endEncoding: " + (lazyText ? *lazyText : text));
        return;
    }
    m_Buffer->m_Commands.push_back(MTLCommandBuffer::Command{std::move(text), std::move(run), std::move(lazyText)});
}

void MTLCommandEncoder::endEncoding()
{
    if (m_Ended)
        return;
    // OnEnd comes before m_Ended is set, because it may call Record, which refuses calls once the
    // encoder has ended.
    OnEnd();
    m_Ended = true;
    // The buffer's reference may be the last one, in which case the reset destroys this encoder.
    // Nothing may touch members after it.
    if (m_Buffer->m_OpenEncoder.get() == this)
        m_Buffer->m_OpenEncoder.reset();
}

MTLRenderCommandEncoder::MTLRenderCommandEncoder(MTLCommandBuffer* buffer, const MTLRenderPassDescriptor& pass)
    : MTLCommandEncoder(buffer), m_Pass(pass)
{
    std::string text = "commandBuffer.renderCommandEncoder";
    for (int i = 0; i < kMTLMaxColorAttachments; ++i)
    {
        const MTLRenderPassColorAttachmentDescriptor& a = m_Pass.colorAttachments[i];
        if (!a.texture)
            continue;
        text += AttachmentText(("color" + std::to_string(i)).c_str(), a);
        if (a.loadAction == MTLLoadActionClear)
            text += " clear=(" + Number(a.clearColor.red) + "," + Number(a.clearColor.green) + "," +
                    Number(a.clearColor.blue) + "," + Number(a.clearColor.alpha) + ")";
    }
    if (m_Pass.depthAttachment.texture)
    {
        text += AttachmentText("depth", m_Pass.depthAttachment);
        if (m_Pass.depthAttachment.loadAction == MTLLoadActionClear)
            text += " clear=" + Number(m_Pass.depthAttachment.clearDepth);
    }
    if (m_Pass.stencilAttachment.texture)
    {
        text += AttachmentText("stencil", m_Pass.stencilAttachment);
        if (m_Pass.stencilAttachment.loadAction == MTLLoadActionClear)
            text += " clear=" + std::to_string(m_Pass.stencilAttachment.clearStencil);
    }
    // The closure has its own copy of the pass, which keeps the attachments' textures referenced
    // until commit has run it, even if the encoder is gone by then.
    const MTLRenderPassDescriptor passCopy = m_Pass;
    Record(std::move(text), [passCopy] {
        for (const MTLRenderPassColorAttachmentDescriptor& a : passCopy.colorAttachments)
        {
            const float c[4] = {float(a.clearColor.red), float(a.clearColor.green), float(a.clearColor.blue),
                                float(a.clearColor.alpha)};
            RunLoadAction(a, c, false);
        }
        const float depth[4] = {float(passCopy.depthAttachment.clearDepth), 0.0f, 0.0f, 0.0f};
        RunLoadAction(passCopy.depthAttachment, depth, false);
        // Stencil goes after depth and passes true, so that in a combined depth-stencil texture
        // only the stencil bytes are written by its clear.
        const float stencil[4] = {float(passCopy.stencilAttachment.clearStencil), 0.0f, 0.0f, 0.0f};
        RunLoadAction(passCopy.stencilAttachment, stencil, true);
    });
}

void MTLRenderCommandEncoder::OnEnd()
{
    // Resolves are recorded as part of the end command, so at commit they run after every command
    // of this pass and before those of the next encoder.
    const MTLRenderPassDescriptor passCopy = m_Pass;
    Record("renderEncoder.endEncoding", [passCopy] {
        for (const MTLRenderPassColorAttachmentDescriptor& a : passCopy.colorAttachments)
        {
            if (a.texture && a.storeAction == MTLStoreActionMultisampleResolve && a.resolveTexture)
                // A mismatched pair is reported inside; the other attachments still resolve.
                (void)MTLResolveNow(*a.texture, a.slice, a.level, *a.resolveTexture, a.resolveSlice, a.resolveLevel);
        }
    });
}

void MTLRenderCommandEncoder::setRenderPipelineState(const MTLRenderPipelineStateRef& state)
{
    // Kept as well as logged, because draw lines repeat the current pipeline, its vertex layout
    // and its blending through DrawState.
    m_Pipeline = state;
    Record("renderEncoder.setRenderPipelineState " + Id(state.get()) + (state && !state->label.empty() ? " " + state->label : ""));
}

void MTLRenderCommandEncoder::setDepthStencilState(const MTLDepthStencilStateRef& state)
{
    m_DepthStencil = state;
    Record("renderEncoder.setDepthStencilState " + Id(state.get()) + (state ? " " + state->label : ""));
}

void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    // This and the other fixed-function settings down to the scissor rectangle are logged only
    // where they are set. Draw lines do not repeat them, so a reader of the log must look back for
    // the latest value.
    Record("renderEncoder.setStencilReferenceValue " + std::to_string(value));
}

void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode)
{
    Record("renderEncoder.setCullMode " + std::to_string(mode));
}

void MTLRenderCommandEncoder::setFrontFacingWinding(MTLWinding winding)
{
    Record("renderEncoder.setFrontFacingWinding " + std::to_string(winding));
}

void MTLRenderCommandEncoder::setDepthBias(float bias, float slopeScale, float clamp)
{
    Record("renderEncoder.setDepthBias " + Number(bias) + " " + Number(slopeScale) + " " + Number(clamp));
}

void MTLRenderCommandEncoder::setTriangleFillMode(MTLTriangleFillMode mode)
{
    Record("renderEncoder.setTriangleFillMode " + std::to_string(mode));
}

void MTLRenderCommandEncoder::setViewport(const MTLViewport& v)
{
    Record("renderEncoder.setViewport " + Number(v.originX) + " " + Number(v.originY) + " " + Number(v.width) + " " +
           Number(v.height) + " " + Number(v.znear) + " " + Number(v.zfar));
}

void MTLRenderCommandEncoder::setScissorRect(const MTLScissorRect& r)
{
    Record("renderEncoder.setScissorRect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
           std::to_string(r.width) + " " + std::to_string(r.height));
}

void MTLRenderCommandEncoder::setVertexBuffer(const MTLBufferRef& buffer, size_t offset, int index)
{
    // The index is tested before it is used on the binding array. A rejected call is reported and
    // neither changes the slot nor leaves a line.
    if (index < 0 || index >= kMTLMaxBufferArguments)
        return MTLReportError("Metal: setVertexBuffer index out of range");
    // Binding a null buffer empties the slot, and later draws leave it out. The slot keeps a
    // reference, so a bound buffer outlives the caller's own.
    m_VertexBuffers[index] = BufferBinding{buffer, offset};
    Record("renderEncoder.setVertexBuffer " + Id(buffer.get()) + " " + std::to_string(offset) + " " + std::to_string(index));
}

void MTLRenderCommandEncoder::setFragmentBuffer(const MTLBufferRef& buffer, size_t offset, int index)
{
    if (index < 0 || index >= kMTLMaxBufferArguments)
        return MTLReportError("Metal: setFragmentBuffer index out of range");
    m_FragmentBuffers[index] = BufferBinding{buffer, offset};
    Record("renderEncoder.setFragmentBuffer " + Id(buffer.get()) + " " + std::to_string(offset) + " " + std::to_string(index));
}

void MTLRenderCommandEncoder::setVertexTexture(const MTLTextureRef& texture, int index)
{
    if (index < 0 || index >= kMTLMaxTextures)
        return MTLReportError("Metal: setVertexTexture index out of range");
    // Replaces what the slot held; draws recorded earlier are unaffected, since their text was
    // built when they were encoded.
    m_VertexTextures[index] = texture;
    Record("renderEncoder.setVertexTexture " + Id(texture.get()) + " " + std::to_string(index));
}

void MTLRenderCommandEncoder::setFragmentTexture(const MTLTextureRef& texture, int index)
{
    if (index < 0 || index >= kMTLMaxTextures)
        return MTLReportError("Metal: setFragmentTexture index out of range");
    m_FragmentTextures[index] = texture;
    Record("renderEncoder.setFragmentTexture " + Id(texture.get()) + " " + std::to_string(index));
}

void MTLRenderCommandEncoder::setVertexSamplerState(const MTLSamplerStateRef& sampler, int index)
{
    if (index < 0 || index >= kMTLMaxSamplers)
        return MTLReportError("Metal: setVertexSamplerState index out of range");
    // Samplers follow the same pattern as textures, with their own index limit and one table for
    // each stage.
    m_VertexSamplers[index] = sampler;
    Record("renderEncoder.setVertexSamplerState " + Id(sampler.get()) + " " + std::to_string(index));
}

void MTLRenderCommandEncoder::setFragmentSamplerState(const MTLSamplerStateRef& sampler, int index)
{
    if (index < 0 || index >= kMTLMaxSamplers)
        return MTLReportError("Metal: setFragmentSamplerState index out of range");
    m_FragmentSamplers[index] = sampler;
    Record("renderEncoder.setFragmentSamplerState " + Id(sampler.get()) + " " + (sampler ? sampler->label : "") + " " +
           std::to_string(index));
}

namespace
{
// " blend=[index:off/mask,...]" or "index:on,srcRGB,dstRGB,opRGB,srcA,dstA,opA/mask" per colour
// attachment the pipeline writes, in the layer's enum values.
std::string BlendText(const MTLRenderPipelineDescriptor& d)
{
    std::string text = " blend=[";
    bool first = true;
    for (int i = 0; i < kMTLMaxColorAttachments; ++i)
    {
        const MTLRenderPipelineColorAttachmentDescriptor& a = d.colorAttachments[i];
        // A slot without a pixel format is not written by the pipeline and is left out, but
        // indices are kept: with only slot 1 in use the list starts at "1:".
        if (a.pixelFormat == MTLPixelFormatInvalid)
            continue;
        text += (first ? "" : ",") + std::to_string(i) + ":";
        first = false;
        if (a.blendingEnabled)
            text += "on," + std::to_string(a.sourceRGBBlendFactor) + "," + std::to_string(a.destinationRGBBlendFactor) + "," +
                    std::to_string(a.rgbBlendOperation) + "," + std::to_string(a.sourceAlphaBlendFactor) + "," +
                    std::to_string(a.destinationAlphaBlendFactor) + "," + std::to_string(a.alphaBlendOperation);
        else
            text += "off";
        // The write mask follows in both cases: an attachment in slot 0 without blending and with
        // mask 15 prints as "0:off/15".
        text += "/" + std::to_string(a.writeMask);
    }
    return text + "]";
}

std::string StencilText(const MTLStencilDescriptor* s)
{
    // A face without its own descriptor prints "none", which keeps it apart from one that is
    // present with default values.
    if (s == nullptr)
        return "none";
    return std::to_string(s->stencilCompareFunction) + "," + std::to_string(s->stencilFailureOperation) + "," +
           std::to_string(s->depthFailureOperation) + "," + std::to_string(s->depthStencilPassOperation) + "," +
           std::to_string(s->readMask) + "," + std::to_string(s->writeMask);
}

// " depthState=[compare,write front=... back=...]": compare, stencil fail, depth fail, pass, read and write masks.
std::string DepthStencilText(const MTLDepthStencilDescriptor& d)
{
    return " depthState=[" + std::to_string(d.depthCompareFunction) + "," + (d.depthWriteEnabled ? "1" : "0") +
           " front=" + StencilText(d.frontFaceStencil.get()) + " back=" + StencilText(d.backFaceStencil.get()) + "]";
}
} // namespace

std::string MTLRenderCommandEncoder::DrawState() const
{
    // Describes what is bound at the moment of the call, so a draw line can be read without
    // replaying earlier set calls. Without a pipeline the vertex descriptor prints as "[]" and the
    // blend part is missing; without a depth-stencil state only "nil" appears for it.
    std::string text = " pipeline=" + Id(m_Pipeline.get());
    text += " vertexDescriptor=" + VertexDescriptorText(m_Pipeline ? m_Pipeline->descriptor.vertexDescriptor.get() : nullptr);
    if (m_Pipeline)
        text += BlendText(m_Pipeline->descriptor);
    text += " depthStencil=" + Id(m_DepthStencil.get());
    if (m_DepthStencil)
        text += DepthStencilText(m_DepthStencil->descriptor);
    text += BindingList("vertexTextures", m_VertexTextures, kMTLMaxTextures);
    text += BindingList("fragmentTextures", m_FragmentTextures, kMTLMaxTextures);
    text += BindingList("vertexSamplers", m_VertexSamplers, kMTLMaxSamplers);
    text += BindingList("fragmentSamplers", m_FragmentSamplers, kMTLMaxSamplers);
    return text;
}

namespace
{
// The buffers bound when the draw was encoded; their bytes are read when the frame runs.
struct BoundBuffers
{
    // Each entry is a slot, then the buffer and its byte offset. The references keep the buffers
    // alive until the draw is replayed, even if they are unbound or dropped in between.
    std::vector<std::pair<int, std::pair<MTLBufferRef, size_t>>> vertex;
    std::vector<std::pair<int, std::pair<MTLBufferRef, size_t>>> fragment;
    std::string Text() const
    {
        auto list = [](const char* name, const std::vector<std::pair<int, std::pair<MTLBufferRef, size_t>>>& l) {
            // An entry reads slot:#id+offset:digest, so buffer #12 bound to slot 0 at offset 64
            // starts with "0:#12+64:". The buffer is dereferenced, which holds because RecordDraw
            // stores only non-null ones.
            std::string t = std::string(" ") + name + "=[";
            for (size_t i = 0; i < l.size(); ++i)
                t += (i ? "," : "") + std::to_string(l[i].first) + ":" + Id(l[i].second.first.get()) + "+" +
                     std::to_string(l[i].second.second) + ":" + Digest(*l[i].second.first, l[i].second.second);
            return t + "]";
        };
        return list("vertexBuffers", vertex) + list("fragmentBuffers", fragment);
    }
};
} // namespace

void MTLRenderCommandEncoder::RecordDraw(std::string head, const MTLBufferRef& indices, size_t indexOffset)
{
    // Bindings are copied now, because the encoder's tables can change before commit. Empty slots
    // are skipped.
    auto bound = std::make_shared<BoundBuffers>();
    for (int i = 0; i < kMTLMaxBufferArguments; ++i)
    {
        if (m_VertexBuffers[i].buffer)
            bound->vertex.push_back({i, {m_VertexBuffers[i].buffer, m_VertexBuffers[i].offset}});
        if (m_FragmentBuffers[i].buffer)
            bound->fragment.push_back({i, {m_FragmentBuffers[i].buffer, m_FragmentBuffers[i].offset}});
    }
    // The line is completed when the frame runs: the digests show the bytes
    // the draw reads then, not those present when it was encoded.
    auto line = std::make_shared<std::string>(std::move(head) + DrawState());
    MTLBufferRef indexBuffer = indices;
    // The string is shared by the closure, which appends to it, and by the command, from which
    // commit takes the finished line. The plain text can therefore be empty.
    Record(std::string(), [line, bound, indexBuffer, indexOffset] {
        if (indexBuffer)
            *line += " indices=" + Digest(*indexBuffer, indexOffset);
        *line += bound->Text();
    }, line);
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, int vertexStart, int vertexCount)
{
    // Passes no index buffer, so the line gets no "indices=" part.
    RecordDraw(std::string("renderEncoder.drawPrimitives ") + MTLPrimitiveTypeName(type) + " start=" +
                   std::to_string(vertexStart) + " count=" + std::to_string(vertexCount),
               nullptr, 0);
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, int indexCount, MTLIndexType indexType,
                                                    const MTLBufferRef& indexBuffer, size_t indexBufferOffset)
{
    if (!indexBuffer)
        return MTLReportError("Metal: drawIndexedPrimitives without an index buffer");
    // An index takes 2 or 4 bytes. With 36 UInt16 indices from offset 12 the draw reads up to byte
    // 12 + 36 * 2 = 84, so the buffer needs at least 84 bytes; ending exactly at its length is
    // allowed.
    const size_t indexBytes = indexType == MTLIndexTypeUInt16 ? 2 : 4;
    if (indexBufferOffset + size_t(indexCount) * indexBytes > indexBuffer->length())
        return MTLReportError("Metal: drawIndexedPrimitives reads past the index buffer");
    RecordDraw(std::string("renderEncoder.drawIndexedPrimitives ") + MTLPrimitiveTypeName(type) + " indexCount=" +
                   std::to_string(indexCount) + (indexType == MTLIndexTypeUInt16 ? " indexType=UInt16" : " indexType=UInt32") +
                   " indexBuffer=" + Id(indexBuffer.get()) + "+" + std::to_string(indexBufferOffset),
               indexBuffer, indexBufferOffset);
}

// ---- Blits, mipmaps and resolves ------------------------------------------------------------

void MTLBlitCommandEncoder::copyFromTexture(const MTLTextureRef& source, int sourceSlice, int sourceLevel,
                                            MTLOrigin sourceOrigin, MTLSize sourceSize, const MTLTextureRef& destination,
                                            int destinationSlice, int destinationLevel, MTLOrigin destinationOrigin)
{
    if (!source || !destination)
        return MTLReportError("Metal: copyFromTexture without a texture");
    // The line is recorded in any case; formats are compared only when the command runs, so a
    // mismatch is reported at commit and the copy is left out.
    Record("blitEncoder.copyFromTexture " + Id(source.get()) + " " + std::to_string(sourceOrigin.x) + " " +
               std::to_string(sourceOrigin.y) + " " + std::to_string(sourceSize.width) + "x" +
               std::to_string(sourceSize.height) + " to " + Id(destination.get()) + " " +
               std::to_string(destinationOrigin.x) + " " + std::to_string(destinationOrigin.y),
           [=] {
               MTLPixelFormatInfo info;
               if (source->pixelFormat() != destination->pixelFormat() ||
                   !MTLGetPixelFormatInfo(source->pixelFormat(), info))
                   return MTLReportError("Metal: copyFromTexture between different formats");
               // Goes through a temporary block of tightly packed rows, so source and destination
               // may be the same texture. At 4 bytes a pixel, 64 x 32 takes 8192 bytes with a row
               // step of 256.
               std::vector<uint8_t> rows(size_t(sourceSize.width) * sourceSize.height * info.bytesPerBlock);
               const MTLRegion from{sourceOrigin, {sourceSize.width, sourceSize.height, 1}};
               const MTLRegion to{destinationOrigin, {sourceSize.width, sourceSize.height, 1}};
               // If the source region cannot be read, the destination is not written.
               if (source->getBytes(rows.data(), size_t(sourceSize.width) * info.bytesPerBlock, from, sourceLevel, sourceSlice))
                   destination->replaceRegion(to, destinationLevel, destinationSlice, rows.data(),
                                              size_t(sourceSize.width) * info.bytesPerBlock, 0);
           });
}

void MTLBlitCommandEncoder::copyFromBuffer(const MTLBufferRef& source, size_t sourceOffset,
                                           const MTLBufferRef& destination, size_t destinationOffset, size_t size)
{
    // Both ranges are checked while encoding, and a rejected copy leaves no command. A range may
    // end exactly at the buffer's length.
    if (!source || !destination || sourceOffset + size > source->length() ||
        destinationOffset + size > destination->length())
        return MTLReportError("Metal: copyFromBuffer outside a buffer");
    Record("blitEncoder.copyFromBuffer " + Id(source.get()) + "+" + std::to_string(sourceOffset) + " to " +
               Id(destination.get()) + "+" + std::to_string(destinationOffset) + " " + std::to_string(size),
           [=] {
               // memmove, because both ranges may overlap in one buffer. The bytes are read at
               // commit, so writes made to the source after encoding are copied too.
               std::memmove(static_cast<uint8_t*>(destination->contents()) + destinationOffset,
                            static_cast<const uint8_t*>(source->contents()) + sourceOffset, size);
           });
}

void MTLBlitCommandEncoder::generateMipmapsForTexture(const MTLTextureRef& texture)
{
    if (!texture)
        return MTLReportError("Metal: generateMipmapsForTexture without a texture");
    // The captured reference keeps the texture alive until commit builds the levels.
    Record("blitEncoder.generateMipmapsForTexture " + Id(texture.get()), [texture] { MTLGenerateMipmapsNow(*texture); });
}

void MTLGenerateMipmapsNow(MTLTexture& texture)
{
    MTLPixelFormatInfo info;
    // Compressed pixels cannot be averaged one by one here, and multisampled textures are refused
    // as well. The texture is left unchanged.
    if (!MTLGetPixelFormatInfo(texture.pixelFormat(), info) || info.compressed || texture.sampleCount() > 1)
        return MTLReportError("Metal: generateMipmapsForTexture on a texture that cannot filter");
    const size_t bpp = size_t(info.bytesPerBlock);
    for (int slice = 0; slice < texture.sliceCount(); ++slice)
    {
        // Levels must be built in rising order, because each one is averaged from the level just
        // before it, not from level 0.
        for (int level = 1; level < texture.mipmapLevelCount(); ++level)
        {
            const int sw = texture.levelWidth(level - 1), sh = texture.levelHeight(level - 1);
            const int dw = texture.levelWidth(level), dh = texture.levelHeight(level);
            const uint8_t* src = texture.imageBytes(level - 1, slice);
            uint8_t* dst = texture.imageBytes(level, slice);
            for (int y = 0; y < dh; ++y)
            {
                for (int x = 0; x < dw; ++x)
                {
                    float sum[4] = {};
                    // Averages a 2 x 2 block: bit 0 of k selects the column and bit 1 the row. For
                    // x = 3, y = 1 the sources are columns 6 and 7 of rows 2 and 3, each weighted
                    // 0.25.
                    for (int k = 0; k < 4; ++k)
                    {
                        // The clamp matters when the source is one texel wide or high: for x = 0
                        // both columns become 0, so the same texel counts twice and nothing is
                        // read outside the level.
                        const int sx = std::min(2 * x + (k & 1), sw - 1);
                        const int sy = std::min(2 * y + (k >> 1), sh - 1);
                        float c[4];
                        MTLDecodePixel(texture.pixelFormat(), src + (size_t(sy) * sw + sx) * bpp, c);
                        for (int i = 0; i < 4; ++i)
                            sum[i] += c[i] * 0.25f;
                    }
                    MTLEncodePixel(texture.pixelFormat(), sum, dst + (size_t(y) * dw + x) * bpp);
                }
            }
        }
    }
}

// Averages the samples of each pixel into a single-sample texture. Returns false, without touching
// the destination, when the two do not match or an image has no bytes.
bool MTLResolveNow(const MTLTexture& source, int sourceSlice, int sourceLevel, MTLTexture& destination,
                   int destinationSlice, int destinationLevel)
{
    MTLPixelFormatInfo info;
    const int w = source.levelWidth(sourceLevel), h = source.levelHeight(sourceLevel);
    // There is no scaling or format conversion, so format and level size must be equal. The source
    // may have any sample count; with one sample its pixels pass through unchanged in value apart
    // from decoding and encoding.
    if (source.pixelFormat() != destination.pixelFormat() || destination.sampleCount() != 1 ||
        destination.levelWidth(destinationLevel) != w || destination.levelHeight(destinationLevel) != h ||
        !MTLGetPixelFormatInfo(source.pixelFormat(), info) || info.compressed)
    {
        MTLReportError("Metal: multisample resolve into a texture of another format or size");
        return false;
    }
    const uint8_t* src = source.imageBytes(sourceLevel, sourceSlice);
    uint8_t* dst = destination.imageBytes(destinationLevel, destinationSlice);
    if (src == nullptr || dst == nullptr)
        return false;
    const int samples = source.sampleCount();
    const size_t bpp = size_t(info.bytesPerBlock);
    for (size_t pixel = 0; pixel < size_t(w) * h; ++pixel)
    {
        float sum[4] = {};
        for (int s = 0; s < samples; ++s)
        {
            float c[4];
            // The samples of a pixel lie next to each other: with 4 samples, pixel 5 owns samples
            // 20 to 23, which at 4 bytes each start at byte 80.
            MTLDecodePixel(source.pixelFormat(), src + (pixel * samples + s) * bpp, c);
            for (int i = 0; i < 4; ++i)
                sum[i] += c[i] / float(samples);
        }
        MTLEncodePixel(source.pixelFormat(), sum, dst + pixel * bpp);
    }
    return true;
}

// ---- Command buffers ------------------------------------------------------------------------

bool MTLCommandBuffer::CanOpenEncoder(const char* what)
{
    // The lock is needed because the worker thread changes the status when it completes the
    // buffer.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Status != MTLCommandBufferStatusNotEnqueued)
    {
        MTLReportError(std::string("Metal: ") + what + " on a committed command buffer");
        return false;
    }
    // An encoder must be closed before the next one opens, since all of them append to the same
    // command list and their commands would mix.
    if (m_OpenEncoder && !m_OpenEncoder->isEnded())
    {
        MTLReportError(std::string("Metal: ") + what + " while another encoder is open");
        return false;
    }
    return true;
}

MTLRenderCommandEncoderRef MTLCommandBuffer::renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass)
{
    // Callers get null when the buffer is committed or another encoder is open, and must test for
    // it.
    if (!CanOpenEncoder("renderCommandEncoder"))
        return nullptr;
    auto encoder = std::make_shared<MTLRenderCommandEncoder>(this, pass);
    // The buffer keeps a reference to the open encoder so that commit can close it if the caller
    // did not. The opening line was already recorded by the encoder's constructor.
    m_OpenEncoder = encoder;
    return encoder;
}

MTLBlitCommandEncoderRef MTLCommandBuffer::blitCommandEncoder()
{
    if (!CanOpenEncoder("blitCommandEncoder"))
        return nullptr;
    auto encoder = std::make_shared<MTLBlitCommandEncoder>(this);
    // A blit encoder does not record its own opening, so the line is added here, before the caller
    // can encode any copy.
    m_Commands.push_back(Command{"commandBuffer.blitCommandEncoder", nullptr, nullptr});
    m_OpenEncoder = encoder;
    return encoder;
}

void MTLCommandBuffer::presentDrawable(const std::shared_ptr<CAMetalDrawable>& drawable)
{
    if (!drawable)
        return MTLReportError("Metal: presentDrawable without a drawable");
    std::shared_ptr<CAMetalDrawable> kept = drawable;
    // The drawable is marked as presented when commit reaches this command, after everything
    // recorded before it. The capture keeps it alive until then.
    m_Commands.push_back(Command{"commandBuffer.presentDrawable " + Id(drawable.get()), [kept] { kept->MarkPresented(); },
                                 nullptr});
}

void MTLCommandBuffer::addCompletedHandler(std::function<void(MTLCommandBuffer&)> handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The worker takes the handler list once after commit, so a handler added later might never be
    // called; it is refused instead.
    if (m_Status != MTLCommandBufferStatusNotEnqueued)
        return MTLReportError("Metal: addCompletedHandler after commit");
    m_Handlers.push_back(std::move(handler));
}

void MTLCommandBuffer::commit()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Status != MTLCommandBufferStatusNotEnqueued)
            return MTLReportError("Metal: commit of a command buffer committed before");
        // Set before any command runs, so a second commit, a new encoder or a late handler is
        // refused from here on. The lock is then let go, and the commands run without it.
        m_Status = MTLCommandBufferStatusCommitted;
    }
    if (m_OpenEncoder && !m_OpenEncoder->isEnded())
    {
        MTLReportError("Metal: commit with an encoder still open");
        // Records the encoder's end command and with it any resolves, so it has to come before the
        // loop that runs the commands.
        m_OpenEncoder->endEncoding();
    }
    m_OpenEncoder.reset();
    m_Lines.reserve(m_Commands.size() + 1);
    for (Command& command : m_Commands)
    {
        // Run first, take the line second: the closure of a draw adds the digests to the string
        // that is moved out just below.
        if (command.run)
            command.run();
        m_Lines.push_back(command.lazyText ? std::move(*command.lazyText) : std::move(command.text));
    }
    // Drops the closures and, with them, their references to textures, buffers and drawables,
    // before any completion handler runs.
    m_Commands.clear();
    m_Lines.push_back("commandBuffer.commit");
    const std::string path = m_Device->NextFrameLogPath();
    // An empty path means this frame is not logged to a file; the lines remain in m_Lines either
    // way.
    if (!path.empty())
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : m_Lines)
            out << line << '\n';
        // Covers a file that did not open as well as a failed write. The frame itself has already
        // run, so the commit goes on to completion.
        if (!out)
            MTLReportError("Metal recording: cannot write " + path);
    }
    // The queued work holds this reference, so the caller may drop the command buffer right after
    // commit.
    std::shared_ptr<MTLCommandBuffer> self = MTLRetain(this);
    // The ticket is in place before the handlers can be marked done.
    std::lock_guard<std::mutex> lock(m_Mutex);
    // RunCompletion begins by taking m_Mutex, so the worker waits there until the ticket is
    // stored. The worker runs it without holding its own mutex, so taking that one inside m_Mutex
    // cannot deadlock.
    m_CompletionTicket = CompletionWorker::Get().Queue([self] { self->RunCompletion(); });
}

void MTLCommandBuffer::RunCompletion()
{
    std::vector<std::function<void(MTLCommandBuffer&)>> handlers;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The list is moved out so the handlers can run unlocked and call status() on this buffer,
        // which takes the same mutex. They already see it as completed.
        handlers.swap(m_Handlers);
        m_Status = MTLCommandBufferStatusCompleted;
    }
    for (auto& handler : handlers)
        handler(*this);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A flag apart from the status, which turns to completed before the handlers have run;
        // waitUntilCompleted needs to know that they are through.
        m_HandlersDone = true;
    }
    m_Completed.notify_all();
}

void MTLCommandBuffer::waitUntilCompleted()
{
    uint64_t ticket;
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // A buffer that was not committed has nothing to wait for, and waiting would never end.
        if (m_Status == MTLCommandBufferStatusNotEnqueued)
            return;
        // Not to be called from a completion handler of this buffer: the flag is set only after
        // all its handlers return.
        m_Completed.wait(lock, [this] { return m_HandlersDone; });
        // Already valid here: commit stores the ticket under the mutex that RunCompletion needs
        // before it can set the flag.
        ticket = m_CompletionTicket;
    }
    // The handlers' captures and the helper's hold on the work go after the
    // handlers ran: wait for those too.
    CompletionWorker::Get().WaitFor(ticket);
}

MTLCommandBufferStatus MTLCommandBuffer::status() const
{
    // Locked because the worker thread may be writing the status at the same time.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Status;
}
