/*
 * Tracks which surfaces are rendered to and turns each distinct set of them into a cached GL
 * framebuffer. Changes are lazy: SetRenderTargets and its relatives fill the pending set, and
 * Apply later binds it, makes it the active set and sends the viewport and scissor if they
 * changed. Leaving a set discards the attachments its store actions mark as unneeded. The back
 * buffer is a special set whose framebuffer may be 0 or a name owned by the platform's display.
 * The cache is keyed by surface addresses, so a surface has to pass through DestroySurface or
 * ForgetDisplaySurface before its record is freed.
 */
#include "Runtime/GfxDeviceGLES/RenderTargetsGLES.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"

namespace
{
// Sets without a particular face carry -1, while GL needs one of six targets: -1 becomes 0 and 7
// becomes 5.
int ClampCubeFace(int face)
{
    return face < 0 ? 0 : face > 5 ? 5 : face;
}

bool IsStencilDepthFormat(GLenum format)
{
    return format == GL_DEPTH_STENCIL || format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8;
}

// Asks GL instead of reading m_BoundFramebuffer, because other code, such as the resolve helpers,
// binds framebuffers without going through this class.
GLuint CurrentFramebufferBinding()
{
    GLint binding = 0;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return static_cast<GLuint>(binding);
}

// The first colour surface decides the size, and depth counts when there is none. A set with
// neither gives an empty rectangle.
RectInt FullSurfaceRect(const RenderTargetSetup& setup)
{
    const RenderSurfaceBase* surface = setup.colorCount > 0 && setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    return surface != nullptr ? RectInt(0, 0, surface->width, surface->height) : RectInt();
}
}

// Orders sets by what gets attached. Load and store actions are left out, so sets that differ in
// those alone share one framebuffer, and the back-buffer entry can still be found while its load
// actions change during a frame.
bool FramebufferSetLess::operator()(const RenderTargetSetup& a, const RenderTargetSetup& b) const
{
    if (a.colorCount != b.colorCount)
        return a.colorCount < b.colorCount;
    for (int i = 0; i < a.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
    {
        // Compared as integers, since the built-in < on pointers to unrelated objects has no
        // guaranteed order.
        const uintptr_t pa = reinterpret_cast<uintptr_t>(a.color[i]);
        const uintptr_t pb = reinterpret_cast<uintptr_t>(b.color[i]);
        if (pa != pb)
            return pa < pb;
    }
    const uintptr_t da = reinterpret_cast<uintptr_t>(a.depth);
    const uintptr_t db = reinterpret_cast<uintptr_t>(b.depth);
    if (da != db)
        return da < db;
    if (a.mipLevel != b.mipLevel)
        return a.mipLevel < b.mipLevel;
    return a.cubemapFace < b.cubemapFace;
}

// Leaves the object without a device or any surfaces. Setup has to run before calls that use
// m_Device, such as DestroySurface.
RenderTargetsGLES::RenderTargetsGLES()
    : m_Device(nullptr), m_PendingFramebuffer(0), m_BoundFramebuffer(0), m_Applied(false)
{
    InitRenderSurface(m_BackColor);
    InitRenderSurface(m_BackDepth);
    m_BackColor.renderbuffer = m_BackDepth.renderbuffer = 0;
    m_BackColor.internalFormat = m_BackDepth.internalFormat = 0;
    m_BackBufferSet = MakeRenderTargetSetup();
    m_Pending = m_Active = m_BackBufferSet;
}

bool RenderTargetsGLES::IsNoBufferSurface(const RenderSurfaceBase* surface)
{
    return surface == nullptr || (surface->flags & kSurfaceCreateNeverUsed) != 0;
}

// Starts over with the back buffer as both pending and active set, mapped to framebuffer 0. Cached
// framebuffer names are dropped without being deleted. Nothing is bound here: m_Applied is false,
// so the next Apply does it.
void RenderTargetsGLES::Setup(GfxDeviceGLES& device, int backBufferWidth, int backBufferHeight)
{
    m_Device = &device;
    InitRenderSurface(m_BackColor);
    InitRenderSurface(m_BackDepth);
    m_BackColor.width = m_BackDepth.width = backBufferWidth;
    m_BackColor.height = m_BackDepth.height = backBufferHeight;
    m_BackColor.colorSurface = true;
    m_BackDepth.colorSurface = false;
    m_BackColor.backBuffer = m_BackDepth.backBuffer = true;
    m_BackColor.renderbuffer = m_BackDepth.renderbuffer = 0;
    m_BackColor.internalFormat = m_BackDepth.internalFormat = 0;
    m_BackBufferSet = MakeRenderTargetSetup();
    m_BackBufferSet.color[0] = &m_BackColor;
    m_BackBufferSet.depth = &m_BackDepth;
    m_BackBufferSet.colorCount = 1;
    m_BackBufferSet.cubemapFace = -1;
    m_Framebuffers.clear();
    m_Framebuffers[m_BackBufferSet] = 0;
    m_DisplayFramebuffers.clear();
    m_Pending = m_Active = m_BackBufferSet;
    m_PendingFramebuffer = m_BoundFramebuffer = 0;
    m_Applied = false;
    m_PendingViewport = m_PendingScissor = FullSurfaceRect(m_Pending);
    // Empty rectangles differ from those of a back buffer with a real size, so the first Apply
    // sends both to GL.
    m_AppliedViewport = m_AppliedScissor = RectInt();
}

// A request that matches the pending set returns early, which saves the discard and the
// framebuffer lookup. Otherwise the change is counted and made pending, and the new binding
// follows in Apply.
void RenderTargetsGLES::SetRenderTargets(const RenderTargetSetup& requested)
{
    RenderTargetSetup setup = requested;
    // Clamping the count keeps Apply's draw-buffer list inside its fixed array. The face is
    // limited from above alone: a negative one stays as it is until ClampCubeFace turns it into
    // face 0.
    if (setup.colorCount < 0)
        setup.colorCount = 0;
    if (setup.colorCount > RenderTargetSetup::kMaxColorSurfaces)
        setup.colorCount = RenderTargetSetup::kMaxColorSurfaces;
    if (setup.cubemapFace > 5)
        setup.cubemapFace = 5;
    if (SameRenderTargets(setup, m_Pending))
        return;
    GetUnderlyingGfxDevice().GetFrameStats().AddRenderTargetChange();
    MakePending(setup);
}

// LeaveActiveSet comes first, while the old set is still the active one. The viewport and scissor
// go back to the full surface, so a caller that wants a smaller rectangle has to set it after
// changing targets.
void RenderTargetsGLES::MakePending(const RenderTargetSetup& setup)
{
    LeaveActiveSet();
    m_Pending = setup;
    m_Applied = false;
    m_PendingViewport = m_PendingScissor = FullSurfaceRect(setup);
    m_PendingFramebuffer = GetFramebuffer(setup);
}

// Gathers the colour slots with a nonzero store action into a bit mask: slots 0 and 2 give 1 + 4 =
// 5. Depth and stencil share one store action and are dropped together.
void RenderTargetsGLES::LeaveActiveSet()
{
    int colorMask = 0;
    for (int i = 0; i < m_Active.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
    {
        if (m_Active.colorStoreAction[i] != 0)
            colorMask |= 1 << i;
    }
    Discard(colorMask, m_Active.depthStoreAction != 0);
}

void RenderTargetsGLES::Discard(int colorMask, bool depth)
{
    if (!GetGraphicsCaps().gles.hasDiscardFramebuffer || GL().glInvalidateFramebuffer == nullptr)
        return;
    if (colorMask == 0 && !depth)
        return;
    // The attachments are the active set's, so its framebuffer is the one
    // they are named for and dropped from. The shell's present binds
    // framebuffers of its own behind the device (the window's, for the
    // blit): discarding then would name one framebuffer's attachments on
    // another, which GL refuses (GL_INVALID_ENUM), or drop another's contents.
    if (CurrentFramebufferBinding() != m_BoundFramebuffer)
        GL().glBindFramebuffer(GL_FRAMEBUFFER, m_BoundFramebuffer);
    // Room for every colour slot plus depth and stencil.
    GLenum attachments[RenderTargetSetup::kMaxColorSurfaces + 2];
    GLsizei count = 0;
    // GL names the buffers of framebuffer 0 directly as colour, depth and stencil, and those of a
    // framebuffer object by attachment point; the wrong kind is refused.
    const bool objectBound = m_BoundFramebuffer != 0;
    for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
    {
        if (colorMask & (1 << i))
            attachments[count++] = objectBound ? GL_COLOR_ATTACHMENT0 + i : GL_COLOR_EXT;
    }
    if (depth)
    {
        attachments[count++] = objectBound ? GL_DEPTH_ATTACHMENT : GL_DEPTH_EXT;
        attachments[count++] = objectBound ? GL_STENCIL_ATTACHMENT : GL_STENCIL_EXT;
    }
    if (count > 0)
        GL().glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

// Brings GL in line with the pending set; a repeated call without a change returns at once. The
// new framebuffer is bound before contents are discarded or cleared, since both act on the bound
// one. Mipmaps for the surface just left come last.
void RenderTargetsGLES::Apply()
{
    if (m_Applied)
        return;
    GLFunctions& gl = GL();
    const GpuCapabilities& caps = GetGraphicsCaps();
    RenderSurfaceBase* previousColor = m_Active.colorCount > 0 ? m_Active.color[0] : nullptr;

    m_Active = m_Pending;
    m_BoundFramebuffer = m_PendingFramebuffer;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_BoundFramebuffer);
    // Framebuffer 0 is skipped unless gles30DrawSwitch is set. In a framebuffer object, slot i may
    // name its own attachment or GL_NONE: with a placeholder in slot 1 of three, the list is
    // attachment 0, GL_NONE, attachment 2.
    if (caps.gles.hasDrawBuffers && gl.glDrawBuffers != nullptr && !(m_BoundFramebuffer == 0 && !caps.gles.gles30DrawSwitch))
    {
        GLenum buffers[RenderTargetSetup::kMaxColorSurfaces];
        const int count = m_Active.colorCount;
        for (int i = 0; i < count; ++i)
        {
            if (m_BoundFramebuffer == 0)
                buffers[i] = GL_BACK;
            else
                buffers[i] = IsNoBufferSurface(m_Active.color[i]) ? GL_NONE : GL_COLOR_ATTACHMENT0 + i;
        }
        gl.glDrawBuffers(count, buffers);
    }

    // The applied rectangles mirror what GL last received, so an unchanged one is not sent again.
    // Code that changes them behind this class has to be followed by
    // ForgetAppliedViewportAndScissor.
    if (m_PendingViewport != m_AppliedViewport)
    {
        m_AppliedViewport = m_PendingViewport;
        gl.glViewport(m_AppliedViewport.x, m_AppliedViewport.y, m_AppliedViewport.width, m_AppliedViewport.height);
    }
    if (m_PendingScissor != m_AppliedScissor)
    {
        m_AppliedScissor = m_PendingScissor;
        gl.glScissor(m_AppliedScissor.x, m_AppliedScissor.y, m_AppliedScissor.width, m_AppliedScissor.height);
    }

    // A nonzero load action means the old contents are not needed. Depending on the device switch
    // this becomes a discard or a clear; with neither switch set the buffers are left as they are.
    const bool loadColor = m_Active.colorLoadAction[0] != 0;
    const bool loadDepth = m_Active.depthLoadAction != 0;
    if (loadColor || loadDepth)
    {
        if (caps.gles.adrenoSwitch)
            Discard(loadColor ? 1 : 0, loadDepth);
        if (caps.gles.powerVROrMaliSwitch)
        {
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            const uint32_t flags = (loadColor ? kGfxClearColor : 0) | (loadDepth ? kGfxClearDepthStencil : 0);
            m_Device->ClearBuffers(flags, black, 1.0f, 0);
        }
        // The request is used up now: left in place, a later apply of the same set would throw
        // away what had been drawn since.
        m_Active.colorLoadAction[0] = 0;
        m_Active.depthLoadAction = 0;
        m_Pending.colorLoadAction[0] = 0;
        m_Pending.depthLoadAction = 0;
        if (m_Active.colorCount > 0 && m_Active.color[0] != nullptr)
            m_Active.color[0]->loadAction = 0;
        if (m_Active.depth != nullptr)
            m_Active.depth->loadAction = 0;
        // Coming back to the back buffer later in the frame keeps what was drawn.
        if (m_Active.color[0] == &m_BackColor)
            m_BackBufferSet.colorLoadAction[0] = 0;
        if (m_Active.depth == &m_BackDepth)
            m_BackBufferSet.depthLoadAction = 0;
    }

    // A render texture that asks for mipmaps gets them when rendering into it has ended.
    const uint32_t autoMips = kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips;
    // previousColor is dereferenced here, so a freed surface must not remain in m_Active;
    // DestroySurface and ForgetDisplaySurface see to that. SetTexture runs before glGenerateMipmap
    // because the latter works on the bound texture.
    if (previousColor != nullptr && previousColor != m_Active.color[0] && (previousColor->flags & autoMips) == autoMips &&
        previousColor->textureID.IsValid())
    {
        const TextureDimension dim = static_cast<TextureDimension>(previousColor->dimension);
        m_Device->SetTexture(kShaderFragment, 0, 0, previousColor->textureID, dim, std::numeric_limits<float>::infinity());
        gl.glGenerateMipmap(GetGLTextureTarget(dim));
    }
    m_Applied = true;
}

// Ends the temporary bindings that copies make. GL_FRAMEBUFFER sets the draw and the read side at
// once.
void RenderTargetsGLES::RestoreFramebufferBinding()
{
    GL().glBindFramebuffer(GL_FRAMEBUFFER, m_BoundFramebuffer);
}

namespace
{
// GL refuses a negative width or height (GL_INVALID_VALUE) and keeps the
// rectangle it had; a script's rectangle whose far edge lies before its
// origin covers no pixel instead.
RectInt WithoutNegativeSize(const RectInt& rect)
{
    RectInt out = rect;
    if (out.width < 0)
        out.width = 0;
    if (out.height < 0)
        out.height = 0;
    return out;
}
}

// While a set waits to be applied the rectangle is just stored, and Apply sends it; afterwards a
// changed one goes to GL at once. SetScissor works the same way.
void RenderTargetsGLES::SetViewport(const RectInt& rect)
{
    m_PendingViewport = WithoutNegativeSize(rect);
    if (m_Applied && m_PendingViewport != m_AppliedViewport)
    {
        m_AppliedViewport = m_PendingViewport;
        GL().glViewport(m_AppliedViewport.x, m_AppliedViewport.y, m_AppliedViewport.width, m_AppliedViewport.height);
    }
}

void RenderTargetsGLES::SetScissor(const RectInt& rect)
{
    m_PendingScissor = WithoutNegativeSize(rect);
    if (m_Applied && m_PendingScissor != m_AppliedScissor)
    {
        m_AppliedScissor = m_PendingScissor;
        GL().glScissor(m_AppliedScissor.x, m_AppliedScissor.y, m_AppliedScissor.width, m_AppliedScissor.height);
    }
}

void RenderTargetsGLES::ForgetAppliedViewportAndScissor()
{
    // Unknown values and a fresh apply: whatever changed GL behind the
    // device's back, the next draw binds the target and sends both again.
    m_AppliedViewport = RectInt(-1, -1, -1, -1);
    // SetViewport and SetScissor never store a negative width or height, so these values cannot
    // equal a rectangle that came from them.
    m_AppliedScissor = RectInt(-1, -1, -1, -1);
    m_Applied = false;
}

// Makes no GL call itself. The load action is noted on the surface, and the store action on the
// active set makes LeaveActiveSet discard the buffer when that set is left. The first colour slot
// and depth are the ones examined.
void RenderTargetsGLES::DiscardContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    const GpuCapabilities& caps = GetGraphicsCaps();
    surface->loadAction = caps.discardUnneededContents ? kSurfaceActionDontCare : kSurfaceActionKeep;
    if (!caps.gles.hasDiscardFramebuffer)
        return;
    if (m_Active.colorCount > 0 && m_Active.color[0] == surface)
        m_Active.colorStoreAction[0] = 1;
    if (m_Active.depth == surface)
        m_Active.depthStoreAction = 1;
}

// Compares addresses and does not read the surface. A null surface would match a set without
// depth, so DestroySurface and ForgetDisplaySurface reject null beforehand.
bool RenderTargetsGLES::SetUsesSurface(const RenderTargetSetup& setup, const RenderSurfaceBase* surface) const
{
    if (setup.depth == surface)
        return true;
    for (int i = 0; i < setup.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
    {
        if (setup.color[i] == surface)
            return true;
    }
    return false;
}

// Removes the cached framebuffers that use the surface, moves the pending and active sets off it,
// then frees it and nulls the caller's pointer. A back-buffer record is ignored and its pointer
// stays as it was.
void RenderTargetsGLES::DestroySurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    GLFunctions& gl = GL();
    const GLuint previous = CurrentFramebufferBinding();
    bool previousDeleted = false;
    for (std::map<RenderTargetSetup, GLuint, FramebufferSetLess>::iterator it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        // Framebuffer 0 and the display's framebuffers are not owned by this class, so their
        // entries are passed over.
        if (it->second == 0 || !SetUsesSurface(it->first, surface) || IsDisplayFramebuffer(it->second))
        {
            ++it;
            continue;
        }
        GLuint framebuffer = it->second;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        for (int i = 0; i < it->first.colorCount; ++i)
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        if (it->first.depth != nullptr)
        {
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        // Once the framebuffer that was bound on entry is among the deleted ones, its name must
        // not be bound again, so 0 takes its place for the rest of the loop.
        previousDeleted = previousDeleted || framebuffer == previous;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, previousDeleted ? 0 : previous);
        gl.glDeleteFramebuffers(1, &framebuffer);
        it = m_Framebuffers.erase(it);
    }

    // Both answers are taken before either set changes, because MakePending and Apply below
    // overwrite them.
    const bool inPending = SetUsesSurface(m_Pending, surface);
    const bool inActive = SetUsesSurface(m_Active, surface);
    if (inActive)
    {
        // Its framebuffer is gone: nothing of it is left to discard.
        memset(m_Active.colorStoreAction, 0, sizeof(m_Active.colorStoreAction));
        m_Active.depthStoreAction = 0;
    }
    if (inPending)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        MakePending(m_BackBufferSet);
        // Applied now and not at the next draw: Apply may still read the surface as the previous
        // target, so it has to run before the record is freed.
        if (inActive)
            Apply();
    }
    else if (inActive)
    {
        // The surface was just in the set being left, so the pending set takes over as the active
        // one. m_Applied is still false, and the next Apply completes the change with viewport,
        // scissor and load actions.
        m_BoundFramebuffer = m_PendingFramebuffer;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_PendingFramebuffer);
        m_Active = m_Pending;
    }
    DestroySurfaceGLES(*m_Device, surface);
    surface = nullptr;
}

// Looks the set up and creates its framebuffer on the first request. The cache keeps ownership of
// the name, so callers must not delete it.
GLuint RenderTargetsGLES::GetFramebuffer(const RenderTargetSetup& setup)
{
    // The back buffer's surfaces are the display's framebuffer whatever face
    // or mip level a caller names; an object made of them would be empty.
    const bool backColor = setup.colorCount == 1 && setup.color[0] == &m_BackColor;
    const bool backDepth = setup.depth == nullptr || setup.depth == &m_BackDepth;
    if (backColor && backDepth)
        return m_Framebuffers[m_BackBufferSet];
    std::map<RenderTargetSetup, GLuint, FramebufferSetLess>::iterator it = m_Framebuffers.find(setup);
    if (it != m_Framebuffers.end())
        return it->second;
    const GLuint framebuffer = CreateFramebuffer(setup);
    m_Framebuffers[setup] = framebuffer;
    return framebuffer;
}

// Wraps one surface in a set of its own, as colour or depth according to its record. The
// framebuffer is cached like the others and goes when the surface is destroyed.
GLuint RenderTargetsGLES::GetSingleSurfaceFramebuffer(RenderSurfaceBase* surface)
{
    RenderTargetSetup setup = MakeRenderTargetSetup();
    if (surface != nullptr && surface->colorSurface)
    {
        setup.color[0] = surface;
        setup.colorCount = 1;
    }
    else
        setup.depth = surface;
    setup.cubemapFace = -1;
    return GetFramebuffer(setup);
}

// Attaches what the surface records describe and leaves the binding as it was on entry.
// GetFramebuffer stores the returned name, which is how it is found again for deletion.
GLuint RenderTargetsGLES::CreateFramebuffer(const RenderTargetSetup& setup)
{
    GLFunctions& gl = GL();
    const GpuCapabilities& caps = GetGraphicsCaps();
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    const GLuint previous = CurrentFramebufferBinding();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    for (int i = 0; i < setup.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
    {
        const GLRenderSurface* surface = static_cast<const GLRenderSurface*>(setup.color[i]);
        if (surface == nullptr)
            continue;
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
        const GLuint texture = GetGLTextureName(surface->textureID);
        // A surface without a GL texture name or internal format is attached through its
        // renderbuffer. For a placeholder that is 0, which in GL attaches nothing.
        if (texture != 0 && surface->internalFormat != 0)
        {
            // A cube map attaches one face. The multisample call renders with several samples into
            // a single-sample texture and lets the driver resolve them; without it the texture is
            // attached plainly.
            if (surface->dimension == kTexDimCUBE)
                gl.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampCubeFace(setup.cubemapFace),
                                          texture, setup.mipLevel);
            else if (surface->samples >= 2 && caps.gles.hasMSAAToTexture && GLExt().glFramebufferTexture2DMultisample != nullptr)
                GLExt().glFramebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, setup.mipLevel,
                                                          surface->samples);
            else
                gl.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, setup.mipLevel);
        }
        else
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface->renderbuffer);
    }
    if (const GLRenderSurface* depth = static_cast<const GLRenderSurface*>(setup.depth))
    {
        // Packed formats keep stencil in the same object as depth, so that object is attached a
        // second time at the stencil point. For other formats 0 leaves the point empty. A texture
        // also needs packed depth-stencil support.
        const bool withStencil = caps.hasStencil && IsStencilDepthFormat(depth->internalFormat);
        const GLuint texture = GetGLTextureName(depth->textureID);
        if (texture != 0)
        {
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                      caps.hasPackedDepthStencil && withStencil ? texture : 0, 0);
        }
        else
        {
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                         withStencil ? depth->renderbuffer : 0);
        }
    }
    // An incomplete framebuffer stays in use (GL refuses to draw into it),
    // but it is reported, once: it is made once per set.
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        char message[128];
        snprintf(message, sizeof(message), "OpenGL ES framebuffer %u is incomplete (status 0x%04X)", framebuffer, status);
        ErrorString(message);
    }
    if (caps.gles.hasDebugLabel)
        LabelFramebuffer(framebuffer, setup);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, previous);
    return framebuffer;
}

// Gives the framebuffer the label its surfaces share: two surfaces labelled Bloom name it Bloom,
// while Bloom and Shadow leave it unlabelled. Placeholders are skipped and do not spoil a match.
void RenderTargetsGLES::LabelFramebuffer(GLuint framebuffer, const RenderTargetSetup& setup)
{
    GLExtensionFunctions& ext = GLExt();
    if (ext.glGetObjectLabelEXT == nullptr || ext.glLabelObjectEXT == nullptr)
        return;
    char first[129] = {};
    bool haveFirst = false;
    bool allEqual = true;
    auto readLabel = [&](const GLRenderSurface* surface) {
        if (surface == nullptr || IsNoBufferSurface(surface))
            return;
        // Starts zeroed, and GL is allowed 128 characters including the terminator, so the string
        // ends inside the array and a missing label reads as empty.
        char label[129] = {};
        GLsizei length = 0;
        if (surface->textureID.IsValid())
            ext.glGetObjectLabelEXT(GL_TEXTURE, GetGLTextureName(surface->textureID), 128, &length, label);
        else
            ext.glGetObjectLabelEXT(GL_RENDERBUFFER, surface->renderbuffer, 128, &length, label);
        if (!haveFirst)
        {
            memcpy(first, label, sizeof(first));
            haveFirst = true;
        }
        else if (strcmp(first, label) != 0)
            allEqual = false;
    };
    for (int i = 0; i < setup.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        readLabel(static_cast<const GLRenderSurface*>(setup.color[i]));
    readLabel(static_cast<const GLRenderSurface*>(setup.depth));
    // Length 0 tells GL that the label is null-terminated.
    if (haveFirst && allEqual)
        ext.glLabelObjectEXT(GL_FRAMEBUFFER, framebuffer, 0, first);
}

// Empties the cache and maps the back buffer to framebuffer 0 again. With deleteThem false the
// names are dropped without a GL call.
void RenderTargetsGLES::ForgetFramebuffers(bool deleteThem)
{
    if (deleteThem)
    {
        // The back buffer's framebuffer belongs to the platform's display.
        const GLuint display = m_Framebuffers[m_BackBufferSet];
        for (auto& entry : m_Framebuffers)
        {
            if (entry.second != 0 && entry.second != display && !IsDisplayFramebuffer(entry.second))
                GL().glDeleteFramebuffers(1, &entry.second);
        }
    }
    m_Framebuffers.clear();
    m_Framebuffers[m_BackBufferSet] = 0;
    m_DisplayFramebuffers.clear();
}

// Enters a platform framebuffer under its pair of surfaces, so GetFramebuffer finds it instead of
// building one. Membership in m_DisplayFramebuffers bars the name from deletion; 0 needs no such
// mark, as the deletion loops skip it themselves.
void RenderTargetsGLES::RegisterDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint name)
{
    const RenderTargetSetup setup = MakeSurfacePairSetup(color, depth);
    m_Framebuffers[setup] = name;
    if (name != 0)
        m_DisplayFramebuffers.insert(name);
}

// Drops the cached uses of a surface without freeing the record. Framebuffers this class made are
// deleted, and platform ones are merely taken out of the cache. A pending or active set that uses
// the surface gives way to the back buffer.
void RenderTargetsGLES::ForgetDisplaySurface(const RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    GLFunctions& gl = GL();
    const GLuint previous = CurrentFramebufferBinding();
    bool previousDeleted = false;
    // Names are collected first and unregistered after the loop, when it is known which of them
    // other entries still use.
    std::set<GLuint> forgotten;
    for (std::map<RenderTargetSetup, GLuint, FramebufferSetLess>::iterator it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!SetUsesSurface(it->first, surface))
        {
            ++it;
            continue;
        }
        GLuint framebuffer = it->second;
        if (IsDisplayFramebuffer(framebuffer))
            forgotten.insert(framebuffer);
        else if (framebuffer != 0)
        {
            previousDeleted = previousDeleted || framebuffer == previous;
            gl.glDeleteFramebuffers(1, &framebuffer);
        }
        it = m_Framebuffers.erase(it);
    }
    // A platform framebuffer stays registered while another set still draws
    // into it (the engine and system pairs of a display share its system
    // framebuffer when it has neither target nor multisample buffer):
    // unregistered, the next forget would delete the platform's object.
    for (const auto& entry : m_Framebuffers)
        forgotten.erase(entry.second);
    for (GLuint name : forgotten)
        m_DisplayFramebuffers.erase(name);
    if (previousDeleted)
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const bool inActive = SetUsesSurface(m_Active, surface);
    if (inActive)
    {
        // Its buffers go with the platform's objects: nothing to discard
        // when the pending set below leaves it.
        memset(m_Active.colorStoreAction, 0, sizeof(m_Active.colorStoreAction));
        m_Active.depthStoreAction = 0;
    }
    if (SetUsesSurface(m_Pending, surface) || inActive)
        MakePending(m_BackBufferSet);
    // The next apply must not read the freed record as the previous target.
    if (inActive)
        m_Active = m_BackBufferSet;
}

// Makes a pair of surfaces stand in for the back buffer. The assignments copy the base-class part
// of each record, and the attachments come from the pair's own framebuffer. A null surface leaves
// the matching back-buffer record unchanged.
void RenderTargetsGLES::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color != nullptr)
        static_cast<RenderSurfaceBase&>(m_BackColor) = *color;
    if (depth != nullptr)
        static_cast<RenderSurfaceBase&>(m_BackDepth) = *depth;
    const RenderTargetSetup pair = MakeSurfacePairSetup(color, depth);
    // The key stays the back-buffer set with its own record addresses; what changes is the
    // framebuffer it leads to. GetFramebuffer returns the registered name for a display pair or
    // creates one.
    m_Framebuffers[m_BackBufferSet] = GetFramebuffer(pair);
    RefreshPendingBackBuffer();
}

void RenderTargetsGLES::SetBackBufferFramebuffer(GLuint name, int width, int height, int samples)
{
    // Plain back-buffer records again: nothing a surface pair made the back
    // buffer before (its texture id, its flags) outlives the pair.
    for (GLRenderSurface* record : {&m_BackColor, &m_BackDepth})
    {
        InitRenderSurface(*record);
        record->backBuffer = true;
        record->width = width;
        record->height = height;
        record->samples = samples;
    }
    m_BackColor.colorSurface = true;
    // The name is not added to m_DisplayFramebuffers here; ForgetFramebuffers spares it by
    // comparing names with this back-buffer entry.
    m_Framebuffers[m_BackBufferSet] = name;
    RefreshPendingBackBuffer();
}

// Needed after the back buffer's framebuffer or size changes, because the pending name and
// rectangles were taken from the old one. A viewport or scissor set earlier for the pending back
// buffer is replaced by the full surface.
void RenderTargetsGLES::RefreshPendingBackBuffer()
{
    // A pending back buffer binds its new framebuffer at the next apply.
    if (SetUsesSurface(m_Pending, &m_BackColor) || SetUsesSurface(m_Pending, &m_BackDepth))
    {
        m_PendingFramebuffer = GetFramebuffer(m_Pending);
        m_PendingViewport = m_PendingScissor = FullSurfaceRect(m_Pending);
        m_Applied = false;
    }
}

// Goes past the early return and the change counter in SetRenderTargets, so the pair becomes
// pending again even when it already was.
void RenderTargetsGLES::MakeSurfacePairPending(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    const RenderTargetSetup setup = MakeSurfacePairSetup(color, depth);
    MakePending(setup);
}

// The last frame's contents are not needed, so the back buffer starts with don't-care load
// actions, which the first Apply uses up. MakePending is called directly and clears m_Applied, so
// that Apply runs even if the back buffer was already pending.
void RenderTargetsGLES::BeginFrame()
{
    m_BackBufferSet.colorLoadAction[0] = kSurfaceActionDontCare;
    m_BackBufferSet.depthLoadAction = kSurfaceActionDontCare;
    m_BackColor.loadAction = kSurfaceActionDontCare;
    m_BackDepth.loadAction = kSurfaceActionDontCare;
    MakePending(m_BackBufferSet);
}

// Drops depth and stencil at the end of the frame and keeps colour. This happens when framebuffer
// 0 is the bound one; a back buffer with a nonzero name is left alone.
void RenderTargetsGLES::EndFrame()
{
    if (m_Active.depth == &m_BackDepth && m_BoundFramebuffer == 0)
        Discard(0, true);
}
