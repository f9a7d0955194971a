#pragma once
#include <map>
#include <set>
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/IncludesGLES.h"

class GfxDeviceGLES;

// A render surface of the OpenGL ES device: the shared fields and the GL
// renderbuffer and internal format behind it (a texture surface keeps its
// texture under its texture id).
struct GLRenderSurface : RenderSurfaceBase
{
    GLuint renderbuffer;   // 0 when none
    GLenum internalFormat; // 0 when the surface has no texture format
};

// Orders render-target sets for the framebuffer cache: colour count, the
// colour surfaces up to the count, the depth surface, mip level, face;
// actions take no part.
struct FramebufferSetLess
{
    bool operator()(const RenderTargetSetup& a, const RenderTargetSetup& b) const;
};

// Which surfaces the device renders into. A change only records a pending
// set; the framebuffer is bound, draw buffers chosen and viewport and
// scissor sent when a draw, clear or read needs them.
class RenderTargetsGLES
{
public:
    RenderTargetsGLES();

    // Device construction: the back-buffer records (the given size) and set,
    // the cache entry of the default framebuffer, pending and active.
    void Setup(GfxDeviceGLES& device, int backBufferWidth, int backBufferHeight);
    // Nothing when the twelve words equal the pending set; else counts a
    // target change and makes the setup pending.
    void SetRenderTargets(const RenderTargetSetup& setup);
    void MakePending(const RenderTargetSetup& setup);
    void Apply();
    bool IsApplied() const { return m_Applied; }

    const RenderTargetSetup& GetPending() const { return m_Pending; }
    const RenderTargetSetup& GetActive() const { return m_Active; }
    GLuint GetBoundFramebuffer() const { return m_BoundFramebuffer; }
    // Binds the framebuffer the target code last bound (after a resolve or grab).
    void RestoreFramebufferBinding();

    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    const RectInt& GetPendingViewport() const { return m_PendingViewport; }
    const RectInt& GetPendingScissor() const { return m_PendingScissor; }
    // InvalidateState: the next apply sends viewport and scissor again.
    void ForgetAppliedViewportAndScissor();

    void DiscardContents(RenderSurfaceBase* surface);
    void DestroySurface(RenderSurfaceBase*& surface);
    // The framebuffer of a set, made when missing.
    GLuint GetFramebuffer(const RenderTargetSetup& setup);
    // The framebuffer of one colour surface (colour count 1) or one depth surface.
    GLuint GetSingleSurfaceFramebuffer(RenderSurfaceBase* surface);
    // Forgets every cached framebuffer, deleting them when the context lives.
    void ForgetFramebuffers(bool deleteThem);
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }

    // For the platform, which owns the display's own framebuffer.
    // A registered name is never deleted by the device.
    void RegisterDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint name);
    // Before the platform frees a surface of its own: every cached set that
    // uses it leaves the cache (framebuffers the device made for it are
    // deleted, registered ones only forgotten), and a pending or active set
    // holding it falls back to the back buffer.
    void ForgetDisplaySurface(const RenderSurfaceBase* surface);
    bool IsDisplayFramebuffer(GLuint name) const { return m_DisplayFramebuffers.count(name) != 0; }
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void MakeSurfacePairPending(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The back buffer draws into this framebuffer of the platform's (0: the
    // context's own surface), of this size and sample count; a pending back
    // buffer binds it at the next apply.
    void SetBackBufferFramebuffer(GLuint name, int width, int height, int samples);

    // Frame start: the back buffer's contents are not needed; it becomes pending.
    void BeginFrame();
    // Frame end: depth and stencil of the default framebuffer are discarded.
    void EndFrame();

    GLRenderSurface* GetBackBufferColor() { return &m_BackColor; }
    GLRenderSurface* GetBackBufferDepth() { return &m_BackDepth; }
    const RenderTargetSetup& GetBackBufferSet() const { return m_BackBufferSet; }
    static bool IsNoBufferSurface(const RenderSurfaceBase* surface);

private:
    void LeaveActiveSet();
    void RefreshPendingBackBuffer();
    void Discard(int colorMask, bool depth);
    GLuint CreateFramebuffer(const RenderTargetSetup& setup);
    void LabelFramebuffer(GLuint framebuffer, const RenderTargetSetup& setup);
    bool SetUsesSurface(const RenderTargetSetup& setup, const RenderSurfaceBase* surface) const;

    GfxDeviceGLES* m_Device;
    GLRenderSurface m_BackColor;
    GLRenderSurface m_BackDepth;
    RenderTargetSetup m_BackBufferSet;
    RenderTargetSetup m_Pending;
    RenderTargetSetup m_Active;
    GLuint m_PendingFramebuffer;
    GLuint m_BoundFramebuffer;
    bool m_Applied;
    RectInt m_PendingViewport;
    RectInt m_PendingScissor;
    RectInt m_AppliedViewport;
    RectInt m_AppliedScissor;
    std::map<RenderTargetSetup, GLuint, FramebufferSetLess> m_Framebuffers;
    std::set<GLuint> m_DisplayFramebuffers; // the platform's, registered above
};
